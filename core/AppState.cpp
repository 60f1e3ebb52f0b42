/*
 * Process-wide application state. The object registers itself as the instance reachable through
 * instance() and unregisters on destruction only if still registered. Static helpers find the
 * resources folder, which can be overridden, and a working folder under the temp directory.
 * Quitting records the exit code before asking the event loop to exit, and beginClosing marks and
 * signals the start of shutdown.
 */
#include "AppState.h"

#include "Settings.h"
#include "Strings.h"
#include "Utilities.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTessaly, "tessaly")

namespace {
AppState *g_state = nullptr;
QString g_resourcesOverride;
} // namespace

// A later AppState replaces the earlier one as the instance.
AppState::AppState() { g_state = this; }

AppState::~AppState() {
    if (g_state == this)
        g_state = nullptr;
}

AppState *AppState::instance() { return g_state; }

// A non-empty override wins; otherwise, for an executable in /x/App/MacOS, the result is
// /x/App/Resources.
QDir AppState::getResourcesFolder() {
    if (!g_resourcesOverride.isEmpty())
        return QDir(g_resourcesOverride);
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    return QDir(dir.filePath(QStringLiteral("Resources")));
}

void AppState::setResourcesFolderOverride(const QString &path) { g_resourcesOverride = path; }

QString AppState::workingFolder() {
    return QDir(QDir::tempPath()).filePath(QString::fromLatin1(Settings::AppFolderName));
}

void AppState::prepareWorkingFolder() {
    const QString folder = workingFolder();
    const QFileInfo info(folder);
    // A file occupying the folder's name is removed first, so mkpath can create the directory.
    if (info.exists() && !info.isDir())
        Utilities::recursiveDelete(folder);
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
}

bool AppState::ShouldFlipImage() const {
    // An empty type, or "Charts" or "Channel" in any letter case, never flips, whatever flipImage
    // says.
    if (currItemType.isEmpty() || currItemType.compare(QStringLiteral("Charts"), Qt::CaseInsensitive) == 0 ||
        currItemType.compare(QStringLiteral("Channel"), Qt::CaseInsensitive) == 0)
        return false;
    return flipImage;
}

void AppState::debugLog(const QString &message) const {
    if (debug)
        qCDebug(lcTessaly).noquote() << message;
}

// Falls back to English when no AppState exists.
QString AppState::currLanguage() { return g_state ? g_state->currLang : Strings::English; }

QString AppState::versionString() {
    return QStringLiteral("%1.%2.%3").arg(TESSALY_VERSION_MAJOR).arg(TESSALY_VERSION_MINOR).arg(TESSALY_VERSION_PATCH);
}

void AppState::requestQuit(int exitCode) {
    // The flag and code are stored even when no application object exists to exit.
    m_quitRequested = true;
    m_exitCode = exitCode;
    if (QCoreApplication::instance())
        QCoreApplication::exit(exitCode);
}

void AppState::beginClosing() {
    // The flag is set before the signal, so connected slots already see the closing state.
    m_closing = true;
    emit closingBegan();
}
