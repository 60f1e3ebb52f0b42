// Start-up as the user sees it: the program started as a process on the
// offscreen platform, timed from the start of the process to the first paint
// of its splash window, which the program reports with the debug line
// "splash screen shown" on its standard error. Beside it, a bare Qt window of
// the same size started the same way (tessaly_bare_window), which is the
// floor: what Qt itself costs to put a window up. Both are run N times,
// interleaved, after one unmeasured run each; the medians and their ratio are
// printed.
//
// The program runs in a scratch folder of its own (per-user data, temporary
// folder, configuration), so the measured runs are ordinary starts: the
// unmeasured first run has made notes.dat, quiz.dat and currlang.dat. Each
// process is ended once it has shown its splash, before the main window and
// its usage record.
//
// Usage: tessaly_bench_startup [runs [platform]]
//   runs: 21 when not given; platform: a Qt platform plug-in, "offscreen"
//   when not given ("xcb" with DISPLAY set measures on an X server).

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double TargetRatio = 1.4;
const QByteArray Marker = "splash screen shown";

// Milliseconds from the start of the process to the marker, or -1.
double timeToSplash(const QString &program, const QProcessEnvironment &environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setStandardOutputFile(QProcess::nullDevice());
    QByteArray seen;
    double elapsed = -1;
    QElapsedTimer clock;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        seen += process.readAllStandardError();
        if (elapsed < 0 && seen.contains(Marker)) {
            elapsed = clock.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    clock.start();
    process.start();
    loop.exec();
    if (elapsed < 0)
        std::fprintf(stderr, "%s showed no splash: %s\n", qPrintable(program), seen.constData());
    process.kill();
    process.waitForFinished(5000);
    return elapsed;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 21;
    const QString platform = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("offscreen");
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString tessaly = bin.filePath(QStringLiteral("tessaly"));
    const QString bare = bin.filePath(QStringLiteral("tessaly_bare_window"));

    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *folder : {"home", "data", "config", "tmp", "runtime"})
        QDir(scratch.path()).mkpath(QString::fromLatin1(folder));
    const QDir root(scratch.path());
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // The marker is a debug line of the category "tessaly"; make sure no
    // rule of the machine hides it.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tessaly.debug=true"));

    // The first start makes the per-user files; it and the first bare
    // window also warm the file cache. Neither is counted.
    if (timeToSplash(tessaly, environment) < 0 || timeToSplash(bare, environment) < 0)
        return 1;

    std::vector<double> ours, floor;
    for (int i = 0; i < runs; ++i) {
        const double a = timeToSplash(tessaly, environment);
        const double b = timeToSplash(bare, environment);
        if (a < 0 || b < 0)
            return 1;
        ours.push_back(a);
        floor.push_back(b);
    }
    const double m = median(ours), f = median(floor);
    const double ratio = m / f;
    std::printf("Start-up to the splash window's first paint, %s platform, median of %d runs:\n",
                qPrintable(platform), runs);
    std::printf("  Tessaly          %7.1f ms   (fastest %.1f, slowest %.1f)\n", m,
                *std::min_element(ours.begin(), ours.end()), *std::max_element(ours.begin(), ours.end()));
    std::printf("  bare Qt window   %7.1f ms   (fastest %.1f, slowest %.1f)\n", f,
                *std::min_element(floor.begin(), floor.end()), *std::max_element(floor.begin(), floor.end()));
    std::printf("  ratio            %7.2f      (target at most %.2f: %s)\n", ratio, TargetRatio,
                ratio <= TargetRatio ? "met" : "NOT met");
    return 0;
}
