// Starts the real program again and again, each time with a fresh profile,
// on the X server and window manager that tests/x11/with-x-server provides,
// and reads where the window manager put the main window: as a user sees it,
// through the X server, frame included. What it waits for is the X server's
// state only, never a line of the program's log.

#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QMap>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <xcb/xcb.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Runs an X tool and gives its output; empty when it fails.
QByteArray xtool(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

QList<int> numbers(const QByteArray &text) {
    QList<int> values;
    static const QRegularExpression number(QStringLiteral("-?\\d+"));
    for (auto match = number.globalMatch(QString::fromLatin1(text)); match.hasNext();)
        values << match.next().captured().toInt();
    return values;
}

// One top-level window as the X server has it.
struct XWindow {
    QString id;
    bool viewable = false;
    QRect inner; // the window's own area, in root coordinates
    QRect whole; // with the window manager's frame around it
    QMargins frame;
    bool framed = false;     // the window manager has told its frame extents
    bool reparented = false; // it sits inside a frame window, not on the root
};

// The windows of the root window's tree with exactly this name.
QList<XWindow> windowsNamed(const QString &name) {
    QList<XWindow> found;
    const QByteArray tree = xtool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    const QByteArray quoted = '"' + name.toUtf8() + "\":";
    for (const QByteArray &line : tree.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const qsizetype blank = trimmed.indexOf(' ');
        if (blank < 0 || trimmed.mid(blank + 1, quoted.size()) != quoted)
            continue;
        XWindow window;
        window.id = QString::fromLatin1(trimmed.left(blank));
        const QByteArray info = xtool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window.id});
        window.viewable = info.contains("Map State: IsViewable");
        const QByteArray family =
            xtool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window.id, QStringLiteral("-children")});
        QByteArray rootId, parentId;
        for (const QByteArray &row : family.split('\n')) {
            const QList<QByteArray> words = row.trimmed().split(' ');
            if (row.trimmed().startsWith("Root window id:") && words.size() > 3)
                rootId = words[3];
            else if (row.trimmed().startsWith("Parent window id:") && words.size() > 3)
                parentId = words[3];
        }
        window.reparented = !parentId.isEmpty() && parentId != rootId;
        QMap<QByteArray, int> values;
        for (const QByteArray &row : info.split('\n')) {
            const qsizetype colon = row.indexOf(':');
            if (colon > 0)
                values[row.left(colon).trimmed()] = row.mid(colon + 1).trimmed().toInt();
        }
        window.inner = QRect(values.value("Absolute upper-left X"), values.value("Absolute upper-left Y"),
                             values.value("Width"), values.value("Height"));
        // left, right, top, bottom
        const QList<int> extents = numbers(
            xtool(QStringLiteral("xprop"), {QStringLiteral("-id"), window.id, QStringLiteral("_NET_FRAME_EXTENTS")}));
        window.framed = extents.size() == 4;
        if (window.framed)
            window.frame = QMargins(extents[0], extents[2], extents[1], extents[3]);
        window.whole = window.inner.marginsAdded(window.frame);
        found << window;
    }
    return found;
}

std::optional<XWindow> viewable(const QString &name) {
    for (const XWindow &window : windowsNamed(name))
        if (window.viewable)
            return window;
    return std::nullopt;
}

// The part of the screen that windows may take, as the window manager
// publishes it.
QRect workArea() {
    const QList<int> area =
        numbers(xtool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}));
    return area.size() >= 4 ? QRect(area[0], area[1], area[2], area[3]) : QRect();
}

QString text(const QRect &r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Keeps every core of the machine busy while it lives, as other programs do
// when the user starts this one.
class BusyLoops {
public:
    BusyLoops() {
        const int cores = qMax(2, QThread::idealThreadCount());
        for (int i = 0; i < cores; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyLoops() {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

// A connection of the test's own to the X server, to do what a user does
// through the window manager and to learn when others have caught up.
class XConnection {
public:
    XConnection() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Answers to pings come back to the root window, sent to those who
        // listen to its structure; the frames of top-level windows are its
        // children, whose maps and moves are recorded.
        const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        if (!checked(xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask)))
            return;
        // A window of the test's own, never mapped, for the window manager
        // to tell a frame on.
        m_probe = xcb_generate_id(m_connection);
        const quint32 probeMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        m_ok = checked(xcb_create_window_checked(m_connection, XCB_COPY_FROM_PARENT, m_probe, m_root, 0, 0, 10, 10, 0,
                                                 XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                                                 &probeMask));
    }
    ~XConnection() { xcb_disconnect(m_connection); }
    bool ok() const { return m_ok; }

    // Reads what has come so far; keeps the maps and moves of the root
    // window's children.
    void record() {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            keep(std::unique_ptr<xcb_generic_event_t, FreeDeleter>(event).get());
    }

    // The places at which the window's frame (the root window's child that
    // holds it) was seen since it was first mapped.
    QList<QPoint> framePlacesSinceMapped(xcb_window_t window) {
        record();
        xcb_window_t frame = window;
        for (;;) {
            const std::unique_ptr<xcb_query_tree_reply_t, FreeDeleter> tree(
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, frame), nullptr));
            if (!tree || tree->parent == m_root || tree->parent == XCB_NONE)
                break;
            frame = tree->parent;
        }
        QList<QPoint> places;
        bool mapped = false;
        QPoint place;
        for (const Change &change : std::as_const(m_changes)) {
            if (change.window != frame)
                continue;
            if (change.mapped)
                mapped = true;
            else
                place = change.place;
            if (mapped && (places.isEmpty() || places.last() != place))
                places << place;
        }
        return places;
    }

    // What a user's drag does: asks the window manager to move the window's
    // own area to x, y.
    bool userMove(xcb_window_t window, int x, int y) {
        // Gravity of the window's own (0), x and y given (bits 8 and 9),
        // from the user (source 2, bit 13).
        return message(m_root, window, atom("_NET_MOVERESIZE_WINDOW"),
                       {(1u << 8) | (1u << 9) | (2u << 12), quint32(x), quint32(y), 0, 0});
    }

    // What a user's "decorations off" does: the window asks for no frame
    // decorations, and the window manager frames it anew.
    bool undecorate(xcb_window_t window) {
        const xcb_atom_t hints = atom("_MOTIF_WM_HINTS");
        // flags: decorations given; functions 0; decorations none.
        const quint32 value[5] = {2, 0, 0, 0, 0};
        return checked(
            xcb_change_property_checked(m_connection, XCB_PROP_MODE_REPLACE, window, hints, hints, 32, 5, value));
    }

    // Returns once the program that owns the window has dealt with every
    // event sent to it before (it answers a ping in turn; three rounds, so
    // that what it put off to a later turn of its event loop has run too),
    // and the window manager with every request before (it answers a frame
    // request in turn); false when either does not answer in time.
    bool syncWith(xcb_window_t window) {
        const xcb_atom_t ping = atom("_NET_WM_PING");
        for (int round = 0; round < 3; ++round) {
            const quint32 stamp = ++m_stamp;
            if (!message(window, window, atom("WM_PROTOCOLS"), {ping, stamp, window, 0, 0}, 0))
                return false;
            const auto pinged = [&](const xcb_generic_event_t *event) {
                if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                    return false;
                const auto *reply = reinterpret_cast<const xcb_client_message_event_t *>(event);
                return reply->window == m_root && reply->data.data32[0] == ping && reply->data.data32[1] == stamp;
            };
            if (!waitFor(pinged))
                return false;
        }
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        xcb_delete_property(m_connection, m_probe, extents);
        if (!message(m_root, m_probe, atom("_NET_REQUEST_FRAME_EXTENTS"), {0, 0, 0, 0, 0}))
            return false;
        return waitFor([&](const xcb_generic_event_t *event) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            return change->window == m_probe && change->atom == extents && change->state == XCB_PROPERTY_NEW_VALUE;
        });
    }

private:
    xcb_atom_t atom(const char *name) {
        const std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(qstrlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    bool checked(xcb_void_cookie_t cookie) {
        const std::unique_ptr<xcb_generic_error_t, FreeDeleter> error(xcb_request_check(m_connection, cookie));
        return !error;
    }

    bool message(xcb_window_t to, xcb_window_t window, xcb_atom_t type, const std::array<quint32, 5> &data,
                 quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        for (int i = 0; i < 5; ++i)
            event.data.data32[i] = data[size_t(i)];
        return checked(xcb_send_event_checked(m_connection, 0, to, mask, reinterpret_cast<const char *>(&event)));
    }

    struct Change {
        xcb_window_t window;
        bool mapped; // mapped, or moved to place
        QPoint place;
    };

    void keep(const xcb_generic_event_t *event) {
        if ((event->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
            const auto *create = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            if (create->parent == m_root)
                m_changes << Change{create->window, false, QPoint(create->x, create->y)};
        } else if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (map->event == m_root)
                m_changes << Change{map->window, true, {}};
        } else if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
            const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            if (configure->event == m_root)
                m_changes << Change{configure->window, false, QPoint(configure->x, configure->y)};
        }
    }

    template <typename Match> bool waitFor(Match match) {
        const auto seen = [&] {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const std::unique_ptr<xcb_generic_event_t, FreeDeleter> owned(event);
                keep(event);
                if (match(event))
                    return true;
            }
            return false;
        };
        return QTest::qWaitFor(seen, 60000);
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_probe = XCB_NONE;
    quint32 m_stamp = 0;
    bool m_ok = false;
    QList<Change> m_changes;
};

// A fresh start of the real program, ended when the object goes. What the
// program logs is shown only when the test fails.
class Program {
public:
    bool start(bool busy) {
        if (!m_profile.isValid())
            return false;
        const std::optional<QProcessEnvironment> environment =
            TestSupport::freshProfile(QDir(m_profile.path()), QStringLiteral("xcb"));
        if (!environment)
            return false;
        QProcessEnvironment programEnvironment = *environment;
        // Its debug log, shown when the test fails, whatever the machine's
        // logging rules.
        programEnvironment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tessaly.debug=true"));
        programEnvironment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
        if (busy)
            m_loops = std::make_unique<BusyLoops>();
        m_process.setProcessEnvironment(programEnvironment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(TESSALY_PROGRAM), {});
        return m_process.waitForStarted();
    }
    ~Program() {
        m_loops.reset();
        if (QTest::currentTestFailed()) {
            // X's own view of the windows at the moment of the failure.
            qWarning("the X server's windows:\n%s",
                     xtool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}).constData());
            for (const XWindow &window : windowsNamed(QStringLiteral("Tessaly")))
                qWarning("%s: %s", qPrintable(window.id),
                         xtool(QStringLiteral("xprop"),
                               {QStringLiteral("-id"), window.id, QStringLiteral("_NET_FRAME_EXTENTS"),
                                QStringLiteral("_NET_WM_STATE")})
                             .constData());
        }
        m_process.kill();
        m_process.waitForFinished();
        m_log += m_process.readAll();
        if (QTest::currentTestFailed())
            qWarning("the program's log:\n%s", m_log.constData());
    }
    bool running() {
        m_log += m_process.readAll();
        return m_process.state() == QProcess::Running;
    }
    void stopLoops() { m_loops.reset(); }
    QString error() const { return m_process.errorString(); }

    // Waits until the splash window has shown and gone and the main window
    // is on the screen in the window manager's frame; the splash window's
    // place as it showed, and every place the main window had in a frame on
    // the way. False when the program ended or it did not come to that.
    bool waitForMainWindow(XConnection &x, QRect &splash, XWindow &main, QList<QRect> &placesSeen) {
        std::optional<XWindow> last;
        QList<std::pair<QString, QRect>> seen;
        const auto shown = [&] {
            x.record();
            if (!running())
                return true;
            if (const auto shownSplash = viewable(QStringLiteral("Tessaly Starting..."))) {
                splash = shownSplash->whole;
                return false;
            }
            last = viewable(QStringLiteral("Tessaly"));
            if (!last || !last->framed || !last->reparented)
                return false;
            if (seen.isEmpty() || seen.last() != std::pair{last->id, last->whole})
                seen << std::pair{last->id, last->whole};
            return splash.isValid();
        };
        if (!QTest::qWaitFor(shown, 90000) || !running() || !last)
            return false;
        main = *last;
        for (const auto &[id, whole] : std::as_const(seen))
            if (id == main.id)
                placesSeen << whole;
        return true;
    }

private:
    QTemporaryDir m_profile;
    QProcess m_process;
    QByteArray m_log;
    std::unique_ptr<BusyLoops> m_loops;
};

} // namespace

class TestX11Placement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "no X server: run through tests/x11/with-x-server");
        QVERIFY2(workArea().isValid(), "the window manager publishes no work area");
    }

    // On every fresh start the main window, frame and menu bar included,
    // lands centred on the splash window and wholly on the screen, and is
    // seen in its frame nowhere else first: while other programs keep the
    // processor busy too.
    void mainWindowPlace_data() {
        // clang-format off
        QTest::addColumn<bool>("busy");
        // TESSALY_X11_STARTS asks for more starts, to measure.
        const int starts = qEnvironmentVariableIntValue("TESSALY_X11_STARTS") > 0
                               ? qEnvironmentVariableIntValue("TESSALY_X11_STARTS")
                               : 20;
        for (int i = 1; i <= starts; ++i) {
            const bool busy = i % 2 == 0;
            QTest::addRow("start %d, %s", i, busy ? "busy" : "idle") << busy;
        }
        // clang-format on
    }
    void mainWindowPlace() {
        QFETCH(bool, busy);
        XConnection x;
        QVERIFY2(x.ok(), "no connection of the test's own to the X server");
        Program program;
        QVERIFY2(program.start(busy), qPrintable(program.error()));

        // The splash window while it shows; then the main window, once the
        // splash window has gone and the main window is on the screen in its
        // frame. Where the window manager can tell the frame before the
        // window shows, the window is placed once: every place it is seen
        // at in its frame is the final one.
        QRect splash;
        XWindow main;
        QList<QRect> placesSeen;
        QVERIFY2(program.waitForMainWindow(x, splash, main, placesSeen),
                 "the splash window and then the main window in a frame were not seen");
        program.stopLoops();

        const QRect area = workArea();
        const QString where = QStringLiteral("main window %1 (inside the frame %2), splash %3, work area %4")
                                  .arg(text(main.whole), text(main.inner), text(splash), text(area));
        qInfo("%s", qPrintable(where));
        QVERIFY2(area.contains(main.whole), qPrintable(where));
        // Centred on the splash window, within the rounding of halves; a
        // window too large to be centred there without leaving the work area
        // would be pushed inside instead, which this screen does not need.
        QVERIFY2(qAbs(main.whole.center().x() - splash.center().x()) <= 1 &&
                     qAbs(main.whole.center().y() - splash.center().y()) <= 1,
                 qPrintable(where));
        for (const QRect &seen : std::as_const(placesSeen))
            QVERIFY2(seen == main.whole, qPrintable(QStringLiteral("first seen at %1; %2").arg(text(seen), where)));
        // Nor did its frame move anywhere after it was mapped, however fast.
        const QList<QPoint> framePlaces = x.framePlacesSinceMapped(xcb_window_t(main.id.toUInt(nullptr, 16)));
        QStringList framePlacesText;
        for (const QPoint &place : framePlaces)
            framePlacesText << QStringLiteral("%1,%2").arg(place.x()).arg(place.y());
        QVERIFY2(framePlaces.size() == 1,
                 qPrintable(QStringLiteral("frame mapped at %1; %2").arg(framePlacesText.join(" then "), where)));
    }

    // The user moves the main window soon after it shows; a frame changed
    // after that (the decorations turned off) leaves it where the user put
    // it.
    void userMoveStays() {
        XConnection x;
        QVERIFY2(x.ok(), "no connection of the test's own to the X server");
        Program program;
        QVERIFY2(program.start(false), qPrintable(program.error()));
        QRect splash;
        XWindow main;
        QList<QRect> placesSeen;
        QVERIFY2(program.waitForMainWindow(x, splash, main, placesSeen),
                 "the splash window and then the main window in a frame were not seen");
        const auto id = xcb_window_t(main.id.toUInt(nullptr, 16));
        QVERIFY(id != XCB_NONE);

        const QPoint userPlace(40, 100);
        QVERIFY(x.userMove(id, userPlace.x(), userPlace.y()));
        XWindow now;
        const auto read = [&now] {
            const std::optional<XWindow> shown = viewable(QStringLiteral("Tessaly"));
            if (shown)
                now = *shown;
            return shown.has_value();
        };
        QTRY_VERIFY_WITH_TIMEOUT(read() && now.inner.topLeft() == userPlace, 60000);
        // The program has seen the move before the frame changes.
        QVERIFY(x.syncWith(id));
        const QMargins decorated = now.frame;

        QVERIFY(x.undecorate(id));
        QTRY_VERIFY_WITH_TIMEOUT(read() && now.framed && now.frame != decorated, 60000);
        // The program has dealt with the new frame, and the window manager
        // with whatever the program asked of it then.
        QVERIFY(x.syncWith(id));
        QVERIFY(read());
        const QString where = QStringLiteral("main window %1 (inside the frame %2), put at %3,%4 by the user")
                                  .arg(text(now.whole), text(now.inner))
                                  .arg(userPlace.x())
                                  .arg(userPlace.y());
        qInfo("%s", qPrintable(where));
        QVERIFY2(now.inner.topLeft() == userPlace, qPrintable(where));
    }
};

QTEST_GUILESS_MAIN(TestX11Placement)
#include "tst_x11_placement.moc"
