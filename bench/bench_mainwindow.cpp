// Benchmarks of the main window through its real widgets, offscreen, over the
// full content in the build's resource folder: a selection of every row of
// the fully opened list, from the selection until picture and page have been
// painted; opening the whole list; one search over the full content; and the
// peak memory after browsing every item.
//
// The user's own folders are never touched: the per-user and temporary
// folders point into a scratch folder for the run.

#include "app/App.h"
#include "app/Strings.h"
#include "content/DBUtils.h"
#include "mainwindow/CustomListBox.h"
#include "mainwindow/Window1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<App> g_app;
Window1 *g_window = nullptr;

CustomListBox *list() { return g_window->ItemsList; }

// The peak resident size of the process so far, in MB.
double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

void openEverything() {
    g_app->myDBUtils->searchTerm.clear();
    list()->setAllExpanded(false);
    list()->setAllExpanded(true);
}

// Selects each row in turn and paints the canvas and the page, as the screen
// would show them.
void BM_SelectEveryRow(benchmark::State &state) {
    openEverything();
    const int rows = list()->ListCount();
    std::vector<double> times;
    times.reserve(size_t(rows));
    for (auto _ : state) {
        times.clear();
        for (int row = 0; row < rows; ++row) {
            QElapsedTimer clock;
            clock.start();
            list()->setListIndex(row);
            g_window->imageCanvas->repaint();
            g_window->ItemInformation->viewport()->repaint();
            times.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    state.counters["rows"] = rows;
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["max_ms"] = percentile(times, 1.0);
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_OpenWholeList(benchmark::State &state) {
    g_app->myDBUtils->searchTerm.clear();
    for (auto _ : state) {
        state.PauseTiming();
        list()->setAllExpanded(false);
        state.ResumeTiming();
        list()->setAllExpanded(true);
    }
    state.counters["rows"] = list()->ListCount();
}

// What a search does to the list: every folder closed, then opened again
// under the new term.
void BM_SearchFullContent(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        g_app->myDBUtils->searchTerm.clear();
        list()->setAllExpanded(false);
        list()->setExpanded(0, true);
        state.ResumeTiming();
        g_app->myDBUtils->searchTerm = QStringLiteral("headache");
        list()->setAllExpanded(false);
        list()->setAllExpanded(true);
        list()->scrollToTop();
    }
    state.counters["rows"] = list()->ListCount();
    g_app->myDBUtils->searchTerm.clear();
}

BENCHMARK(BM_SelectEveryRow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OpenWholeList)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchFullContent)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir scratch;
    QDir(scratch.path()).mkpath(QStringLiteral("data"));
    QDir(scratch.path()).mkpath(QStringLiteral("tmp"));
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
    g_app = std::make_unique<App>();
    g_app->updateRequested = true; // no update check while measuring
    g_app->currLang = Strings::loadLangFilesFromDisk();
    g_app->myDBUtils = std::make_unique<DBUtils>();
    if (g_app->quitRequested())
        return 1;
    g_window = Window1::instance();
    g_window->Setup(false);
    QCoreApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_window;
    g_app.reset();
    return 0;
}
