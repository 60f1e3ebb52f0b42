#include "App.h"

#include "AboutBox.h"

#include "ApplicationStyle.h"
#include "LazyIconEngine.h"
#include "MessageBox.h"
#include "MsgBox.h"
#include "ReturnKeyFollower.h"
#include "Settings.h"
#include "SideJob.h"
#include "SplashScreen.h"
#include "Strings.h"
#include "Utilities.h"
#include "DBUtils.h"
#include "Window1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QLoggingCategory>

#include <limits>
#include <memory>

namespace {
App *g_app = nullptr;

// Loads the font database and finds the font that the splash window's text
// is drawn in.
void loadSplashFont() { QFontMetrics(SplashScreen::versionFont()).averageCharWidth(); }

// Every window, not only the main one: the update window, About, the
// licence, the quiz windows, a notes editor (whose modal showing ends as a
// cancel), menus and message boxes.
void hideEveryWindow() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (window->isVisible())
            window->hide();
}
} // namespace

App::App() {
    g_app = this;
    // The windows name Helvetica and Arial. Liberation Sans, which the
    // scripts install, has their metrics, so texts fit their fixed-size
    // controls the same way on every machine whatever else is installed.
    static const bool substituted = [] {
        for (const char *family : {"Helvetica", "Arial"})
            QFont::insertSubstitutions(QString::fromLatin1(family),
                                       {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        return true;
    }();
    Q_UNUSED(substituted);
    // Every window carries the program's icon, with all its sizes once the
    // splash window has been seen; the desktop finds the entry that goes with
    // the windows by its name.
    QGuiApplication::setDesktopFileName(QStringLiteral(TESSALY_APP_ID));
    QApplication::setWindowIcon(windowManagerIcon());
    // The program's style: scroll bars whose handle stands out from the
    // page, and menus that scroll when taller than the screen.
    ApplicationStyle::install();
    // Whether Return is held down, for the controls that act on its press.
    ReturnKeyFollower::install();
    setMsgBoxPresenter(showMessageBox);
    // File > About Tessaly in the main window opens the About window.
    Window1::showAboutWindow = [] {
        AboutBox *about = AboutBox::instance();
        about->show();
        about->raise();
        about->activateWindow();
    };
    connect(this, &AppState::closingBegan, this, &hideEveryWindow);
}

App::~App() {
    if (g_app == this)
        g_app = nullptr;
}

App *App::instance() { return g_app; }

namespace {
QIcon iconUpTo(int largest) {
    // Each file is read only when something draws that size.
    auto engine = std::make_unique<LazyIconEngine>();
    const QDir resources = App::getResourcesFolder();
    for (const int size : {TESSALY_APP_ICON_SIZES}) {
        const QString path = resources.filePath(QStringLiteral("AppIcon-%1.png").arg(size));
        if (size <= largest && QFileInfo::exists(path))
            engine->addFile(path, QSize(size, size), QIcon::Normal, QIcon::Off);
    }
    return engine->isNull() ? QIcon() : QIcon(engine.release());
}
} // namespace

QIcon App::programIcon() {
    // Every size that the build draws (the sizes a window manager asks for,
    // and the larger ones of the desktop's menus).
    return iconUpTo(std::numeric_limits<int>::max());
}

QIcon App::windowManagerIcon() { return iconUpTo(128); }

void App::useWholeProgramIcon() { QApplication::setWindowIcon(programIcon()); }

bool App::Event_Open() {
    prepareWorkingFolder();

    try {
        currLang = Strings::loadLangFilesFromDisk();
    } catch (const Strings::LangFileError &error) {
        MsgBox(QStringLiteral("Tessaly cannot start: %1.  Please re-install and try again.")
                   .arg(QString::fromUtf8(error.what())));
        requestQuit(1);
        return false;
    }
    debugLog(QStringLiteral("start-up: language files read"));

    // The splash window's text needs the system's font database, whose first
    // use reads the whole font configuration: about as long as a key
    // derivation. It loads on a thread of its own while this one waits for
    // the key derivations of the databases.
    SideJob fonts(&loadSplashFont);
    const bool connected = connectDatabases();
    fonts.wait();
    if (!connected)
        return false;
    debugLog(QStringLiteral("start-up: databases open"));

    connectionCheckCriticalSection = std::make_unique<QMutex>();
    openSplashScreen();
    return true;
}

bool App::connectDatabases() {
    myDBUtils = std::make_shared<DBUtils>();
    if (!myDBUtils->quitRequested()) {
        // A notes or quiz file that is damaged or cannot be opened does not
        // stop the reference: the user hears once which file it is and
        // where, so that it can be moved away or restored, and the program
        // goes on without writing to it.
        for (const QString &notice : myDBUtils->startNotices())
            MsgBox(notice);
        return true;
    }
    // The data layer says what failed; the user hears it once, and a program
    // that cannot open its databases has failed: it ends with a non-zero
    // status.
    if (!myDBUtils->failureMessage().isEmpty())
        MsgBox(myDBUtils->failureMessage());
    requestQuit(1);
    return false;
}

void App::openSplashScreen() {
    SplashScreen *splash = SplashScreen::instance();
    splash->show();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect();
    splash->move(area.x() + int(area.width() / 2.0 - splash->width() / 2.0),
                 area.y() + int(area.height() / 2.0 - splash->height() / 2.0));
    splash->setVisible(true);
    debugLog(QStringLiteral("start-up: splash window made"));
    splash->mainWindowTimer->setSingleShot(true);
    splash->mainWindowTimer->start();
    // The hand-over needs this application object; it never outlives it.
    connect(this, &QObject::destroyed, splash, [splash] { splash->mainWindowTimer->stop(); });
}
