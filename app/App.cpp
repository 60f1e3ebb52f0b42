#include "app/App.h"

#include "app/MsgBox.h"
#include "app/Settings.h"
#include "app/SplashScreen.h"
#include "app/Strings.h"
#include "app/Utilities.h"
#include "content/DBUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTessaly, "tessaly")

namespace {
App *g_app = nullptr;
QString g_resourcesOverride;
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
}

App::~App() {
    if (g_app == this)
        g_app = nullptr;
}

App *App::instance() { return g_app; }

QDir App::getResourcesFolder() {
    if (!g_resourcesOverride.isEmpty())
        return QDir(g_resourcesOverride);
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    return QDir(dir.filePath(QStringLiteral("Resources")));
}

void App::setResourcesFolderOverride(const QString &path) { g_resourcesOverride = path; }

QString App::workingFolder() {
    return QDir(QDir::tempPath()).filePath(QString::fromLatin1(Settings::AppFolderName));
}

void App::prepareWorkingFolder() {
    const QString folder = workingFolder();
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        Utilities::recursiveDelete(folder);
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
}

bool App::ShouldFlipImage() const {
    if (currItemType.isEmpty() || currItemType.compare(QStringLiteral("Charts"), Qt::CaseInsensitive) == 0 ||
        currItemType.compare(QStringLiteral("Channel"), Qt::CaseInsensitive) == 0)
        return false;
    return flipImage;
}

void App::debugLog(const QString &message) const {
    if (debug)
        qCDebug(lcTessaly).noquote() << message;
}

QString App::currLanguage() { return g_app ? g_app->currLang : Strings::English; }

QString App::versionString() {
    return QStringLiteral("%1.%2.%3").arg(TESSALY_VERSION_MAJOR).arg(TESSALY_VERSION_MINOR).arg(TESSALY_VERSION_PATCH);
}

void App::requestQuit(int exitCode) {
    m_quitRequested = true;
    m_exitCode = exitCode;
    if (QCoreApplication::instance())
        QCoreApplication::exit(exitCode);
}

void App::beginClosing() {
    m_closing = true;
    // Every window, not only the main one: the update window, About, the
    // licence, the quiz windows, a notes editor (whose modal showing ends as
    // a cancel), menus and message boxes.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (window->isVisible())
            window->hide();
}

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

    myDBUtils = std::make_unique<DBUtils>();
    if (quitRequested())
        return false;

    connectionCheckCriticalSection = std::make_unique<QMutex>();
    openSplashScreen();
    return true;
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
