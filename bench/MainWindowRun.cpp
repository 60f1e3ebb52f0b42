/*
 * Builds an isolated, offscreen copy of the program for benchmarks. Environment variables send
 * user data and temporary files into a scratch folder before QApplication exists. Then the app
 * state, the language files, the databases and the main window are built, ready() runs, and the
 * registered benchmarks follow. Teardown deletes the notes window, then the main window, then the
 * app.
 */
#include "MainWindowRun.h"

#include "App.h"
#include "DBUtils.h"
#include "NotesEditWindow.h"
#include "Strings.h"
#include "Window1.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace Bench {

int runOverMainWindow(int argc, char **argv, void (*ready)(App *app, Window1 *window)) {
    QTemporaryDir scratch;
    if (!scratch.isValid() || !QDir(scratch.path()).mkpath(QStringLiteral("data")) ||
        !QDir(scratch.path()).mkpath(QStringLiteral("tmp"))) {
        std::fprintf(stderr, "No scratch folder for the user's files could be made.\n");
        return 1;
    }
    // These must be set before QApplication is constructed so that the offscreen platform is
    // chosen. QTemporaryDir removes the scratch folder, with every user file in it, when the
    // function returns.
    qputenv("XDG_DATA_HOME", QDir(scratch.path()).filePath(QStringLiteral("data")).toUtf8());
    qputenv("TMPDIR", QDir(scratch.path()).filePath(QStringLiteral("tmp")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The diagnostic lines would measure the terminal, not the window.
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.debug=false"));

    const QString tu = App::getResourcesFolder().filePath(QStringLiteral("tu.dat"));
    if (!QFileInfo::exists(tu)) {
        std::fprintf(stderr, "The content %s has not been built.\n", qPrintable(QDir::toNativeSeparators(tu)));
        return 1;
    }
    auto app = std::make_unique<App>();
    app->updateRequested = true; // no update check while measuring
    app->currLang = Strings::loadLangFilesFromDisk();
    app->myDBUtils = std::make_unique<DBUtils>();
    if (app->quitRequested())
        return 1;
    Window1 *window = Window1::instance();
    window->Setup(false);
    // Lets the events queued by Setup run before ready() and the measurements start.
    QCoreApplication::processEvents();
    ready(app.get(), window);

    // QApplication has already taken its own arguments out of argc/argv, so only the remaining
    // ones reach the benchmark flags.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete NotesEditWindow::existingInstance();
    delete window;
    app.reset();
    return 0;
}

} // namespace Bench
