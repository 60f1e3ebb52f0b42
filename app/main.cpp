#include "app/App.h"
#include "app/MenuBar1.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setApplicationVersion(App::versionString());

    App app;
    MenuBar1::instance();
    if (!app.Event_Open())
        return app.exitCode() != 0 ? app.exitCode() : 1;
    if (app.quitRequested())
        return app.exitCode();
    return QApplication::exec();
}
