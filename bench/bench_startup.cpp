// Start-up as the user sees it, against its floor.
//
// Tessaly is started as a process and timed from the start of the process to
// the first paint of its splash window, which it reports with the debug line
// "splash screen shown" on its standard error. The floor is what the order of
// start-up cannot avoid: a bare Qt window of the splash window's size started
// the same way (tessaly_bare_window), plus one key derivation of the pinned
// database format, timed here by opening a database file the program made.
// All three are measured N times, interleaved, in the same run, after one
// unmeasured run of each; the medians are printed with their ratio.
//
// The program writes a debug line as each stage of its start-up ends; with a
// time stamp on each line (QT_MESSAGE_PATTERN, milliseconds of the monotonic
// clock) they give the breakdown of where its time goes.
//
// Tessaly runs in a scratch folder of its own (per-user data, temporary
// folder, configuration): the unmeasured first run makes notes.dat, quiz.dat
// and currlang.dat, so the measured runs are those of a returning user. Each
// process is ended once it has shown its splash.
//
// Usage: tessaly_bench_startup [runs [platform]]
//   runs: 21 when not given; platform: a Qt platform plug-in, "xcb" when
//   DISPLAY is set and "offscreen" otherwise.

#include "Database.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QByteArray Marker = "splash screen shown";

// The stages the program reports, in their order, with what each is.
struct Stage {
    const char *line;
    const char *what;
};
const Stage Stages[] = {
    {"start-up: libraries loaded", "loading libraries (process start to main)"},
    {"start-up: application ready", "Qt application, X connection, menu bar"},
    {"start-up: language files read", "language files"},
    {"start-up: databases open", "key derivations (4 files side by side)"},
    {"start-up: splash window made", "splash window and its fonts"},
    {"splash screen shown", "first paint"},
};
constexpr int StageCount = int(std::size(Stages));

struct Run {
    double total = -1;          // ms to the marker, as it arrived
    std::vector<double> stamps; // ms from the start to each stage's end; -1 where not seen
};

double monotonicMs() { return QDeadlineTimer::current().deadlineNSecs() / 1e6; }

Run startOnce(const QString &program, const QProcessEnvironment &environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setStandardOutputFile(QProcess::nullDevice());
    QByteArray seen;
    Run run;
    run.stamps.assign(StageCount, -1);
    QElapsedTimer clock;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        seen += process.readAllStandardError();
        if (run.total < 0 && seen.contains(Marker)) {
            run.total = clock.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    const double started = monotonicMs();
    clock.start();
    process.start();
    loop.exec();
    process.kill();
    process.waitForFinished(5000);
    if (run.total < 0) {
        std::fprintf(stderr, "%s showed no splash: %s\n", qPrintable(program), seen.constData());
        return run;
    }
    // Each line: "<seconds>.<milliseconds> <message>".
    for (const QByteArray &line : seen.split('\n')) {
        const qsizetype space = line.trimmed().indexOf(' ');
        if (space < 0)
            continue;
        bool ok = false;
        const double stamp = line.trimmed().left(space).toDouble(&ok) * 1000.0;
        const QByteArray message = line.trimmed().mid(space + 1);
        for (int i = 0; ok && i < StageCount; ++i)
            if (message == Stages[i].line)
                run.stamps[i] = stamp - started;
    }
    return run;
}

// One key derivation of the program's database format: opening a file that
// the program made, as the program opens it.
double keyDerivation(const QString &path) {
    QElapsedTimer clock;
    clock.start();
    SqlConnection db;
    if (!db.open(path, QByteArray(Settings::DatabaseKey), SqlConnection::OpenMode::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(db.lastError()));
        return -1;
    }
    const double elapsed = clock.nsecsElapsed() / 1e6;
    db.close();
    return elapsed;
}

double median(std::vector<double> values) {
    values.erase(std::remove(values.begin(), values.end(), -1.0), values.end());
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median length of each stage: from the end of the one before (the
// start of the process for the first) to its own end.
std::vector<double> stageMedians(const std::vector<Run> &runs) {
    std::vector<double> result;
    for (int i = 0; i < StageCount; ++i) {
        std::vector<double> lengths;
        for (const Run &run : runs) {
            const double end = i == StageCount - 1 ? run.total : run.stamps[i];
            double begin = 0;
            for (int j = i - 1; j >= 0; --j)
                if (run.stamps[j] >= 0) {
                    begin = run.stamps[j];
                    break;
                }
            lengths.push_back(end >= 0 ? std::max(0.0, end - begin) : -1.0);
        }
        result.push_back(median(lengths));
    }
    return result;
}

void printRow(const char *what, double ours, double bare) {
    if (bare >= 0)
        std::printf("    %-44s %7.1f ms   (bare window %5.1f ms)\n", what, ours, bare);
    else
        std::printf("    %-44s %7.1f ms\n", what, ours);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 21;
    const QString platform = argc > 2                                 ? QString::fromLocal8Bit(argv[2])
                             : qEnvironmentVariableIsEmpty("DISPLAY") ? QStringLiteral("offscreen")
                                                                      : QStringLiteral("xcb");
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
    // The stage lines are debug lines of the category "tessaly"; make sure no
    // rule of the machine hides them, and stamp each with the monotonic clock.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tessaly.debug=true"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time boot} %{message}"));

    // The first start makes the per-user files; it and the first bare
    // window also warm the file cache. Neither is counted.
    if (startOnce(tessaly, environment).total < 0 || startOnce(bare, environment).total < 0)
        return 1;
    const QString notes = root.filePath(QStringLiteral("data/Tessaly/notes.dat"));
    if (keyDerivation(notes) < 0)
        return 1;

    std::vector<Run> ours, floor;
    std::vector<double> derivations;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(startOnce(tessaly, environment));
        floor.push_back(startOnce(bare, environment));
        derivations.push_back(keyDerivation(notes));
        if (ours.back().total < 0 || floor.back().total < 0 || derivations.back() < 0)
            return 1;
    }

    std::vector<double> oursTotals, bareTotals;
    for (const Run &run : ours)
        oursTotals.push_back(run.total);
    for (const Run &run : floor)
        bareTotals.push_back(run.total);
    const double m = median(oursTotals), b = median(bareTotals), k = median(derivations);
    const double f = b + k;
    const std::vector<double> stages = stageMedians(ours), bareStages = stageMedians(floor);

    std::printf("Start-up to the splash window's first paint, %s platform, medians of %d runs:\n", qPrintable(platform),
                runs);
    std::printf("  floor                                          %7.1f ms\n", f);
    std::printf("    bare Qt window                               %7.1f ms   (fastest %.1f, slowest %.1f)\n", b,
                *std::min_element(bareTotals.begin(), bareTotals.end()),
                *std::max_element(bareTotals.begin(), bareTotals.end()));
    std::printf("    one key derivation                           %7.1f ms   (fastest %.1f, slowest %.1f)\n", k,
                *std::min_element(derivations.begin(), derivations.end()),
                *std::max_element(derivations.begin(), derivations.end()));
    std::printf("  Tessaly, returning user                        %7.1f ms   (fastest %.1f, slowest %.1f)\n", m,
                *std::min_element(oursTotals.begin(), oursTotals.end()),
                *std::max_element(oursTotals.begin(), oursTotals.end()));
    // The bare window has only the first two stages and its paint.
    for (int i = 0; i < StageCount; ++i) {
        const double bareStage = i == 0                ? bareStages[0]
                                 : i == 1              ? bareStages[1]
                                 : i == StageCount - 1 ? bareStages[StageCount - 1]
                                                       : -1;
        printRow(Stages[i].what, stages[i], bareStage);
    }
    std::printf("  ratio to the floor                             %7.2f\n", m / f);
    std::printf("\nStage times are medians of each stage on its own (millisecond stamps), so\n"
                "they need not add up to the median total. Beyond the program's reach:\n"
                "  - loading libraries beyond the bare window's: the program links Qt Network,\n"
                "    Print Support and XML, SQLCipher with OpenSSL and Hunspell, and the\n"
                "    dynamic loader maps and relocates them before main;\n"
                "  - the key derivations: four files are opened side by side, one thread each;\n"
                "    they take one derivation's time only when four processor cores are free;\n"
                "  - the fonts: the system's font configuration is read on first use of text.\n");
    return 0;
}
