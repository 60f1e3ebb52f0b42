#pragma once

#include "AppState.h"

#include <QIcon>

// The application object: the shared state (AppState) and the start-up.
// Exactly one exists while the program runs; App::instance() reaches it.
class App : public AppState {
    Q_OBJECT
public:
    App();
    ~App() override;

    static App *instance();

    // The program's icon, drawn at its sizes into the resource folder. Null
    // when the resource folder lacks it. Each size's picture is read the
    // first time something draws that size.
    static QIcon programIcon();
    // The same icon at the sizes that window managers draw in title bars,
    // task bars and task switchers (up to 128 px).
    static QIcon windowManagerIcon();
    // Every window carries the program's icon, the application's. Until the
    // user sees the splash window it has the window manager's sizes only: a
    // window made sends every size of its icon to the X server, and the
    // larger ones cost their reading and over a megabyte to send. This gives
    // it every size, to the windows there are and to those to come.
    static void useWholeProgramIcon();

    // The start-up sequence: working folder, language, databases, then the
    // windows. False when start-up had to stop; the reason has been shown to
    // the user and exitCode() tells the status to end with.
    bool Event_Open();
    // The databases, step 6 of the start-up: creates myDBUtils. When they
    // cannot be used, shows what failed and asks the program to end; false
    // then. A user file found damaged is named to the user, and the start
    // goes on without writing to it.
    bool connectDatabases();
    void openSplashScreen();
};
