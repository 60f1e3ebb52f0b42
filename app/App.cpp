#include "App.h"

#include "AboutBox.h"

#include "MessageBox.h"
#include "MsgBox.h"
#include "Settings.h"
#include "ScrollBarStyle.h"
#include "SplashScreen.h"
#include "Strings.h"
#include "Utilities.h"
#include "DBUtils.h"
#include "Window1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QLoggingCategory>

namespace {
App *g_app = nullptr;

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
    // Scroll bars whose handle stands out from the page.
    ScrollBarStyle::install();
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

    if (!connectDatabases())
        return false;

    connectionCheckCriticalSection = std::make_unique<QMutex>();
    openSplashScreen();
    return true;
}

bool App::connectDatabases() {
    myDBUtils = std::make_shared<DBUtils>();
    if (!myDBUtils->quitRequested())
        return true;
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
    splash->mainWindowTimer->setSingleShot(true);
    splash->mainWindowTimer->start();
    // The hand-over needs this application object; it never outlives it.
    connect(this, &QObject::destroyed, splash, [splash] { splash->mainWindowTimer->stop(); });
}
