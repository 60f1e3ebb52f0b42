// Benchmarks of language files at and past their limits, offscreen:
//   - a lang.dat nested a million elements deep, and one of over 4 MB, each
//     refused by the start before it is parsed;
//   - a version text of 2 MB from lang.dat, shown on the splash window cut
//     to its label, until the window is shown.
// Each should take well under a second.
//
// The user's own folders are never touched: the per-user folder points into
// a scratch folder for the run.

#include "App.h"
#include "BriefRun.h"
#include "SplashScreen.h"
#include "Strings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

QTemporaryDir *g_resources = nullptr;

bool writeLangDat(const QByteArray &xml) {
    QFile file(QDir(g_resources->path()).filePath(QStringLiteral("lang.dat")));
    const QByteArray bytes = xml.toBase64();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

enum LangFile { MillionDeep, OverFourMegabytes };

void BM_LangFileRefused(benchmark::State &state) {
    const QByteArray xml =
        state.range(0) == MillionDeep
            ? "<Root><English>" + QByteArray("<a>").repeated(1000000)
            : "<Root><English><VERSION>" + QByteArray(5 * 1024 * 1024, 'v') + "</VERSION></English></Root>";
    if (!writeLangDat(xml)) {
        state.SkipWithError("lang.dat could not be written");
        return;
    }
    for (auto _ : state) {
        bool refused = false;
        try {
            Strings::loadLangFilesFromDisk();
        } catch (const Strings::LangFileError &) {
            refused = true;
        }
        if (!refused) {
            state.SkipWithError("the language file was not refused");
            return;
        }
    }
}

void BM_LongVersionOnSplash(benchmark::State &state) {
    if (!writeLangDat("<Root><English><VERSION>" + QByteArray(2 * 1024 * 1024, 'V') + "</VERSION></English></Root>")) {
        state.SkipWithError("lang.dat could not be written");
        return;
    }
    App app;
    app.currLang = Strings::loadLangFilesFromDisk();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        delete SplashScreen::existingInstance();
        SplashScreen *splash = SplashScreen::instance();
        splash->show();
        const bool shown = QTest::qWaitForWindowExposed(splash);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        delete splash;
        if (!shown) {
            state.SkipWithError("the splash window was not shown");
            return;
        }
    }
}

BENCHMARK(BM_LangFileRefused)
    ->ArgName("file")
    ->Arg(MillionDeep)
    ->Arg(OverFourMegabytes)
    ->Iterations(Bench::runs(5))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongVersionOnSplash)->UseManualTime()->Iterations(Bench::runs(5))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir scratch;
    QTemporaryDir resources;
    if (!scratch.isValid() || !resources.isValid()) {
        std::fprintf(stderr, "No scratch folder could be made.\n");
        return 1;
    }
    qputenv("XDG_DATA_HOME", scratch.path().toUtf8());
    g_resources = &resources;
    App::setResourcesFolderOverride(resources.path());
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
