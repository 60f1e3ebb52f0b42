#include "App.h"
#include "SplashScreen.h"
#include "CustomListBox.h"
#include "Window1.h"
#include "HandOverPlacement.h"
#include "TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

// Calls back when the watched window is hidden.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(std::function<void()> onHide) : m_onHide(std::move(onHide)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Hide)
            m_onHide();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onHide;
};

// Notes the icon that the splash window has given the window system when
// the window is first painted: what the window manager has by the time the
// user sees the window.
class FirstPaintWatcher : public QObject {
public:
    bool painted = false;
    QList<QSize> iconSizes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!painted && event->type() == QEvent::Paint && widget &&
            widget->window() == SplashScreen::existingInstance()) {
            painted = true;
            if (const QWindow *window = widget->window()->windowHandle())
                iconSizes = window->icon().availableSizes();
        }
        return QObject::eventFilter(watched, event);
    }
};

QList<QSize> squares(std::initializer_list<int> sides) {
    QList<QSize> sizes;
    for (const int side : sides)
        sizes << QSize(side, side);
    return sizes;
}

// The sizes of the program's icon that the build draws.
const QList<QSize> IconSizes = squares({16, 22, 24, 32, 48, 64, 128, 256, 512});

} // namespace

// The splash window and its hand-over to the main window.
class TestSplash : public QObject {
    Q_OBJECT
    QTemporaryDir resources;

private slots:
    void initTestCase() {
        TestSupport::writeFixtureResources(resources.path());
        for (const QSize &size : IconSizes) {
            QImage picture(size, QImage::Format_ARGB32);
            picture.fill(Qt::darkGreen);
            QVERIFY(picture.save(QDir(resources.path()).filePath(QStringLiteral("AppIcon-%1.png").arg(size.width()))));
        }
        App::setResourcesFolderOverride(resources.path());
        SplashScreen::handOver = [](SplashScreen *splash) { Window1::takeOverFromSplash(splash); };
    }

    // Where the main window of 1024 x 650 goes, for the splash window centred
    // on screens of three sizes.
    void handOverGeometry_data() {
        // clang-format off
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("splash");
        QTest::addColumn<QRect>("main");
        QTest::newRow("1440 x 900") << QRect(0, 0, 1440, 900) << QRect(560, 220, 320, 460) << QRect(208, 125, 1024, 650);
        QTest::newRow("1280 x 800") << QRect(0, 0, 1280, 800) << QRect(480, 170, 320, 460) << QRect(128, 75, 1024, 650);
        QTest::newRow("1024 x 600, lower than the window") << QRect(0, 0, 1024, 600) << QRect(352, 70, 320, 460) << QRect(0, 0, 1024, 600);
        QTest::newRow("narrower than the window") << QRect(0, 0, 800, 700) << QRect(240, 120, 320, 460) << QRect(-112, 25, 1024, 650);
        // clang-format on
    }
    void handOverGeometry() {
        QFETCH(QRect, screen);
        QFETCH(QRect, splash);
        QFETCH(QRect, main);
        QCOMPARE(HandOverPlacement::handOverGeometry(screen, splash, QSize(1024, 650)), main);
    }

    // Where the main window's own area goes for the frame that the window
    // manager tells, whatever it tells: a frame not made yet (told as the
    // window's size taken from a frame window of a few pixels) or none
    // counts as no frame, and the whole window stays inside the available
    // area of the screen. The window is 1024 x 669 with its menu bar.
    void handOverPlace_data() {
        // clang-format off
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("splash");
        QTest::addColumn<QMargins>("frame"); // as told: left, top, right, bottom
        QTest::addColumn<QRect>("place");
        const QRect screen(0, 0, 1280, 800);
        const QRect splash(480, 170, 320, 460);
        QTest::newRow("framed") << screen << splash << QMargins(1, 21, 1, 5) << QRect(128, 73, 1024, 669);
        QTest::newRow("no frame") << screen << splash << QMargins() << QRect(128, 65, 1024, 669);
        QTest::newRow("frame not made yet") << screen << splash << QMargins(0, 0, -1023, -668) << QRect(128, 65, 1024, 669);
        QTest::newRow("negative top") << screen << splash << QMargins(1, -21, 1, 5) << QRect(128, 65, 1024, 669);
        QTest::newRow("larger than any frame") << screen << splash << QMargins(0, 400, 0, 400) << QRect(128, 65, 1024, 669);
        QTest::newRow("splash near the corner, kept inside") << screen << QRect(1100, 700, 320, 460) << QMargins(1, 21, 1, 5) << QRect(255, 126, 1024, 669);
        QTest::newRow("panel at the top") << QRect(0, 30, 1280, 770) << QRect(480, 0, 320, 460) << QMargins(1, 21, 1, 5) << QRect(128, 51, 1024, 669);
        QTest::newRow("screen smaller than the window") << QRect(0, 0, 1024, 600) << QRect(352, 70, 320, 460) << QMargins(1, 21, 1, 5) << QRect(1, 21, 1022, 574);
        // clang-format on
    }
    void handOverPlace() {
        QFETCH(QRect, available);
        QFETCH(QRect, splash);
        QFETCH(QMargins, frame);
        QFETCH(QRect, place);
        QCOMPARE(HandOverPlacement::handOverPlace(available, splash, QSize(1024, 669), frame), place);
    }

    // Start-up shows the splash window centred with the version; about
    // 2000 ms later the main window appears once, the whole of it (menu bar
    // and frame included) fitted to the 1024 x 600 screen and centred on the
    // splash window, and only then the splash window goes: there is always a
    // window on the screen. Until it is first painted, the splash window
    // gives the window manager the program's icon at the sizes of title bars
    // and task switchers only, the larger pictures costing time before the
    // user sees anything; then every size, as the windows that follow.
    void startUpHandsOverOnce() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(screen.size(), QSize(1024, 600));

        App app;
        app.updateRequested = true; // no update check from the tests
        FirstPaintWatcher firstPaint;
        qApp->installEventFilter(&firstPaint);
        QVERIFY(app.Event_Open());
        SplashScreen *splash = SplashScreen::existingInstance();
        QVERIFY(splash);
        QTRY_VERIFY(firstPaint.painted);
        qApp->removeEventFilter(&firstPaint);
        QCOMPARE(firstPaint.iconSizes, squares({16, 22, 24, 32, 48, 64, 128}));
        QTRY_COMPARE(splash->windowHandle()->icon().availableSizes(), IconSizes);
        QVERIFY(splash->isVisible());
        QCOMPARE(splash->geometry(), QRect(352, 70, 320, 460));
        QCOMPARE(splash->windowTitle(), QString("Tessaly Starting..."));
        QCOMPARE(splash->VersionLabel->text(), "Version " + App::versionString());
        QVERIFY(splash->mainWindowTimer->isActive());
        QCOMPARE(splash->mainWindowTimer->interval(), 2000);
        QVERIFY(!Window1::existingInstance());
        QSignalSpy handOvers(splash->mainWindowTimer, &QTimer::timeout);
        // What is on the screen at the moment the splash window goes, and when.
        bool splashHidden = false, mainOnScreen = false;
        int handOversWhenHidden = -1;
        HideWatcher watcher([&] {
            splashHidden = true;
            handOversWhenHidden = int(handOvers.count());
            Window1 *main = Window1::existingInstance();
            mainOnScreen = main && main->isVisible() && main->windowHandle() && main->windowHandle()->isExposed();
        });
        splash->installEventFilter(&watcher);

        QTRY_VERIFY_WITH_TIMEOUT(Window1::existingInstance() && Window1::existingInstance()->isVisible(), 10000);
        Window1 *window = Window1::existingInstance();
        QTRY_VERIFY(splashHidden);
        QVERIFY(mainOnScreen);
        // It went only once its 2000 ms timer had run out.
        QCOMPARE(handOversWhenHidden, 1);
        QVERIFY(!splash->isVisible());
        QVERIFY(!splash->mainWindowTimer->isActive());
        // The frame of 2 pixels each side and the menu bar are part of the
        // 1024 x 600 pixels: the whole window fills the screen.
        const QRect whole = window->frameGeometry();
        QCOMPARE(whole, screen);
        QCOMPARE(window->Width(), 1024 - 4);
        QVERIFY(window->menuBar()->isVisible());
        QCOMPARE(window->Height(), 600 - 4 - window->menuBar()->height());
        QCOMPARE(window->Top(), 2);
        // Set up: the three folders with "Points" open on its groups.
        QCOMPARE(TestSupport::control<CustomListBox>(window, "ItemsList")->ListCount(), 18);
        QCOMPARE(TestSupport::control<CustomListBox>(window, "ItemsList")->ListIndex(), 0);

        // Only once: the single shot has fired and is not pending again.
        QCOMPARE(handOvers.count(), 1);
        QVERIFY(!splash->mainWindowTimer->isActive());
        QCOMPARE(Window1::existingInstance(), window);
        delete window;
    }

    // A splash window that was deleted is no longer the instance: the next
    // use makes a new one, which shows.
    void deletedSplashIsMadeAnew() {
        App app;
        delete SplashScreen::existingInstance();
        QCOMPARE(SplashScreen::existingInstance(), nullptr);
        delete SplashScreen::instance();
        QCOMPARE(SplashScreen::existingInstance(), nullptr);
        SplashScreen *splash = SplashScreen::instance();
        splash->show();
        QVERIFY(QTest::qWaitForWindowExposed(splash));
        QCOMPARE(splash->VersionLabel->text(), "Version " + App::versionString());
        delete splash;
        QCOMPARE(SplashScreen::existingInstance(), nullptr);
    }
};

// The tests run on one offscreen screen of 1024 x 600, lower than the main
// window, whose windows get a frame of 2 pixels each side unless they are
// frameless, as the splash window is.
int main(int argc, char *argv[]) {
    TestSupport::SandboxedFolders folders;
    const QString config = QDir(folders.root.path()).filePath("screen.json");
    QFile file(config);
    file.open(QIODevice::WriteOnly);
    file.write(
        R"({"windowFrameMargins": true, "screens": [{"name": "main", "x": 0, "y": 0, "width": 1024, "height": 600,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    TestSplash tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_splash.moc"
