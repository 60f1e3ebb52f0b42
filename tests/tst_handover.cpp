#include "HandOverPlacement.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// Frames told when the test says so, as a window manager would tell them.
class TestFrames : public FrameSource {
public:
    explicit TestFrames(bool askable) : m_askable(askable) {}

    std::optional<QMargins> frame() const override { return m_frame; }
    bool requestBeforeShowing() override {
        ++asked;
        return m_askable;
    }
    void tell(const QMargins &frame) {
        m_frame = frame;
        emit told();
    }

    int asked = 0;

private:
    bool m_askable;
    std::optional<QMargins> m_frame;
};

// Every place the window had when it was shown or moved.
class PlaceLog : public QObject {
public:
    explicit PlaceLog(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    QList<QRect> places;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_window &&
            (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
            m_window->isVisible())
            places << m_window->geometry();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

// Counts the events of one kind that have reached a window.
class EventCount : public QObject {
public:
    EventCount(QObject *watched, QEvent::Type type) : m_type(type) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

const QRect Available(0, 0, 1280, 800);
const QRect SplashPlace(480, 170, 320, 460);
const QMargins Frame(1, 21, 1, 5);
// The window of 1024 x 669 centred on the splash window without a frame,
// and with the frame above around it.
const QRect Unframed(128, 65, 1024, 669);
const QRect Framed(128, 73, 1024, 669);

} // namespace

// The main window's placement as it takes over from the splash window, with
// frames told by the test in place of a window manager.
class TestHandOver : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> splash;
    std::unique_ptr<QWidget> window;
    // The placement owns its frame source and deletes it with itself once
    // its work is done.
    QPointer<TestFrames> frames;
    QPointer<HandOverPlacement> placement;

    // Starts a placement of a fresh window of 1024 x 669.
    void start(bool askable) {
        window = std::make_unique<QWidget>();
        window->resize(1024, 669);
        window->winId();
        auto source = std::make_unique<TestFrames>(askable);
        frames = source.get();
        placement =
            new HandOverPlacement(window.get(), splash.get(), Available, std::move(source), [this] { window->show(); });
        placement->start();
    }

private slots:
    void initTestCase() {
        splash = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        splash->setGeometry(SplashPlace);
    }

    void init() { splash->show(); }

    void cleanup() {
        window.reset();
        frames = nullptr;
    }

    // Where the window manager cannot be asked before the window shows, the
    // window shows at once, where it goes without a frame; a frame told
    // later puts it where it goes with that frame, and the splash window
    // goes once the main window is on the screen.
    void lateFramePlacesAgain() {
        start(false);
        QCOMPARE(frames->asked, 1);
        QVERIFY(window->isVisible());
        QCOMPARE(window->geometry(), Unframed);
        QTRY_VERIFY(!splash->isVisible());
        QVERIFY(window->windowHandle()->isExposed());

        frames->tell(Frame);
        QTRY_COMPARE(window->geometry(), Framed);
    }

    // Once the user has moved, resized or maximized the window, a frame told
    // late leaves it where the user put it.
    void userChangeEndsWatch_data() {
        // clang-format off
        QTest::addColumn<QString>("change");
        QTest::newRow("moved") << "moved";
        QTest::newRow("resized") << "resized";
        QTest::newRow("maximized") << "maximized";
        // clang-format on
    }
    void userChangeEndsWatch() {
        QFETCH(QString, change);
        start(false);
        QTRY_VERIFY(window->windowHandle()->isExposed());
        QCOMPARE(window->geometry(), Unframed);

        EventCount moves(window->windowHandle(), QEvent::Move);
        EventCount resizes(window->windowHandle(), QEvent::Resize);
        if (change == "moved") {
            window->move(40, 30);
            QTRY_VERIFY(moves.count > 0);
        } else if (change == "resized") {
            window->resize(900, 600);
            QTRY_VERIFY(resizes.count > 0);
        } else {
            window->showMaximized();
            QTRY_VERIFY(window->isMaximized() && resizes.count > 0);
        }
        const QRect userPlace = window->geometry();
        QVERIFY(userPlace != Unframed);

        if (frames)
            frames->tell(Frame);
        QCoreApplication::processEvents();
        QCOMPARE(window->geometry(), userPlace);
        QCOMPARE(window->isMaximized(), change == "maximized");
        QVERIFY(!placement || !placement->watching());
    }

    // Where the window manager can be asked, the window shows only once it
    // has told the frame, and then where it goes with that frame: it is not
    // seen anywhere else first. The frame told again as the window is
    // framed moves nothing.
    void frameToldBeforeShowing() {
        start(true);
        QCOMPARE(frames->asked, 1);
        PlaceLog log(window.get());
        QVERIFY(!window->isVisible());
        QVERIFY(splash->isVisible());

        frames->tell(Frame);
        QVERIFY(window->isVisible());
        QTRY_VERIFY(!splash->isVisible());
        frames->tell(Frame);
        QCoreApplication::processEvents();
        QCOMPARE(window->geometry(), Framed);
        QVERIFY(!log.places.isEmpty());
        for (const QRect &place : std::as_const(log.places))
            QCOMPARE(place, Framed);
    }

    // A window manager that is asked but never answers delays the window
    // only a while: it shows where it goes without a frame.
    void unansweredRequestStillShows() {
        start(true);
        QVERIFY(!window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), HandOverPlacement::FrameWaitMs + 30000);
        QCOMPARE(window->geometry(), Unframed);
        QTRY_VERIFY(!splash->isVisible());
    }
};

// One offscreen screen of 1280 x 800 whose windows have no frame of their
// own: every frame is the one the test tells.
int main(int argc, char *argv[]) {
    QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("no scratch folder");
    const QString config = QDir(folder.path()).filePath("screen.json");
    QFile file(config);
    const QByteArray screen = R"({"screens": [{"name": "main", "x": 0, "y": 0, "width": 1280, "height": 800,
                                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    if (!file.open(QIODevice::WriteOnly) || file.write(screen) != screen.size() || !file.flush())
        qFatal("cannot write %s", qPrintable(config));
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    QApplication app(argc, argv);
    TestHandOver tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_handover.moc"
