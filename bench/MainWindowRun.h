#pragma once

class App;
class Window1;

namespace Bench {

// Runs the registered Google Benchmark cases over the real main window,
// offscreen, with a scratch folder for the user's files and the working
// folder: makes the application and the main window as a start does, hands
// them to ready(), runs the cases and takes everything down again. Returns
// the program's exit code (1 when the content has not been built or the
// databases cannot be opened).
int runOverMainWindow(int argc, char **argv, void (*ready)(App *app, Window1 *window));

} // namespace Bench
