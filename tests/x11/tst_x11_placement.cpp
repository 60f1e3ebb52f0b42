// Starts the real program again and again, each time with a fresh profile,
// on the X server and window manager that tests/x11/with-x-server provides,
// and reads where the window manager put the main window: as a user sees it,
// through the X server, frame included.

#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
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
    bool framed = false;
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

// The last place the program's debug log says it gave the main window: its
// own area and the frame that it reckoned with.
std::optional<std::pair<QRect, QMargins>> lastPlacement(const QByteArray &log) {
    static const QRegularExpression placed(QStringLiteral(
        "main window placed at (-?\\d+),(-?\\d+) (\\d+)x(\\d+) in a frame of (-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+)"));
    std::optional<std::pair<QRect, QMargins>> last;
    for (auto match = placed.globalMatch(QString::fromUtf8(log)); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const auto n = [&m](int i) { return m.captured(i).toInt(); };
        last = std::pair{QRect(n(1), n(2), n(3), n(4)), QMargins(n(5), n(6), n(7), n(8))};
    }
    return last;
}

} // namespace

class TestX11Placement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "no X server: run through tests/x11/with-x-server");
        QVERIFY2(workArea().isValid(), "the window manager publishes no work area");
    }

    // On every fresh start the main window, frame and menu bar included,
    // lands centred on the splash window and wholly on the screen: however
    // late the window manager frames it, and while other programs keep the
    // processor busy.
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
        QTemporaryDir profile;
        QVERIFY(profile.isValid());
        const QDir root(profile.path());
        const std::optional<QProcessEnvironment> environment = TestSupport::freshProfile(root, QStringLiteral("xcb"));
        QVERIFY(environment);

        std::unique_ptr<BusyLoops> loops;
        if (busy)
            loops = std::make_unique<BusyLoops>();
        QProcessEnvironment programEnvironment = *environment;
        // The program tells each place it gives the main window in its debug
        // log, whatever the machine's logging rules.
        programEnvironment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tessaly.debug=true"));
        programEnvironment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
        QProcess program;
        program.setProcessEnvironment(programEnvironment);
        // What the program logs is shown only when the start fails.
        program.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray log;
        const auto showLog = qScopeGuard([&log] {
            if (QTest::currentTestFailed())
                qWarning("the program's log:\n%s", log.constData());
        });
        program.start(QStringLiteral(TESSALY_PROGRAM), {});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        auto stop = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished();
        });

        // The splash window while it shows; then the main window, once the
        // splash window has gone and the program has placed the main window
        // knowing the frame that the window manager gave it (the last place
        // it gives; a frame told late moves the window again), and the
        // window is there. The wait ends far beyond any start, or when the
        // program ends.
        QRect splash;
        std::optional<XWindow> main;
        const auto settled = [&] {
            log += program.readAll();
            if (program.state() != QProcess::Running)
                return true;
            if (const auto shown = viewable(QStringLiteral("Tessaly Starting..."))) {
                splash = shown->whole;
                return false;
            }
            main = viewable(QStringLiteral("Tessaly"));
            const auto placed = lastPlacement(log);
            return main && main->framed && placed && placed->first == main->inner && placed->second == main->frame;
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 90000);
        loops.reset();
        log += program.readAll();
        QVERIFY2(program.state() == QProcess::Running, "the program ended");
        QVERIFY2(main && main->framed, "the main window never showed in a frame of the window manager");
        QVERIFY2(splash.isValid(), "the splash window was not seen");

        const QRect area = workArea();
        const QString where = QStringLiteral("main window %1 (inside the frame %2), splash %3, work area %4")
                                  .arg(text(main->whole), text(main->inner), text(splash), text(area));
        qInfo("%s", qPrintable(where));
        QVERIFY2(area.contains(main->whole), qPrintable(where));
        // Centred on the splash window, within the rounding of halves; a
        // window too large to be centred there without leaving the work area
        // would be pushed inside instead, which this screen does not need.
        QVERIFY2(qAbs(main->whole.center().x() - splash.center().x()) <= 1 &&
                     qAbs(main->whole.center().y() - splash.center().y()) <= 1,
                 qPrintable(where));
    }
};

QTEST_GUILESS_MAIN(TestX11Placement)
#include "tst_x11_placement.moc"
