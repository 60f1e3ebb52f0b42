#include "App.h"
#include "MenuBar1.h"
#include "SplashScreen.h"
#include "Window1.h"
#include "InstallationId.h"
#include "UpdateCheck.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    // The start-up's stages go to the debug log as they end; the start-up
    // benchmark reads their times from there.
    qCDebug(lcTessaly, "start-up: libraries loaded");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setApplicationVersion(App::versionString());
    // The splash window hides before the main window shows, and other windows
    // hide the main window for a while: the run ends when the main window is
    // closed (or Quit is chosen), not when no window happens to be visible.
    QApplication::setQuitOnLastWindowClosed(false);

    SplashScreen::handOver = [](SplashScreen *splash) { Window1::takeOverFromSplash(splash); };

    App app;
    MenuBar1::instance();
    app.debugLog(QStringLiteral("start-up: application ready"));
    if (!app.Event_Open())
        return app.exitCode() != 0 ? app.exitCode() : 1;
    if (app.quitRequested())
        return app.exitCode();
    // The per-user folder exists now; the main window's open event sends the
    // usage record with this id.
    app.licenseID = InstallationId::loadOrCreate();
    UpdateCheck::createHidden();
    return QApplication::exec();
}
