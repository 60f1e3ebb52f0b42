// contentbuilder: turns the readable content sources into the encrypted
// content database (tu.dat) and picture database (hinh.dat).
//
//   contentbuilder [--pictures FOLDER] SOURCE_FOLDER OUTPUT_FOLDER
//
// Bad sources are refused with exit code 1 and one line per problem naming
// the file, the entry and the rule; nothing in OUTPUT_FOLDER changes then.

#include "Checks.h"
#include "Pictures.h"
#include "Sources.h"
#include "Writer.h"

#include "Settings.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>

#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

using namespace cb;

namespace {

struct PictureJob {
    QString name;
    const char *format;                          // "JPG" or "PNG"
    std::function<QImage(QStringList &)> render; // notes what makes the picture unreadable
    QImage image;
    QByteArray bytes;
    QStringList problems = {};
};

QByteArray encode(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool jpeg = qstrcmp(format, "JPG") == 0;
    if (!image.save(&buffer, format, jpeg ? 85 : -1))
        return {};
    return bytes;
}

void printErrors(const QList<SourceError> &errors) {
    for (const SourceError &e : errors)
        std::fprintf(stderr, "contentbuilder: error: %s\n", qPrintable(e.text()));
    std::fprintf(stderr, "contentbuilder: %lld problem(s) in the sources; nothing was written\n",
                 static_cast<long long>(errors.size()));
}

QString fileNameFor(const QString &pictureName) {
    QString name = pictureName;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
    return name + QStringLiteral(".png");
}

struct Options {
    QString sourceFolder, outputFolder;
    QString picturesFolder; // empty: no PNG copies
};

// The command line; nothing when it is wrong (the usage is printed then).
std::optional<Options> parseOptions(const QGuiApplication &app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds tu.dat and hinh.dat from the content sources."));
    parser.addHelpOption();
    QCommandLineOption picturesOption(QStringLiteral("pictures"),
                                      QStringLiteral("Also write every picture as a PNG file into <folder>."),
                                      QStringLiteral("folder"));
    parser.addOption(picturesOption);
    parser.addPositionalArgument(QStringLiteral("source"), QStringLiteral("The content source folder."));
    parser.addPositionalArgument(QStringLiteral("output"),
                                 QStringLiteral("The folder that receives tu.dat and hinh.dat."));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: contentbuilder [--pictures FOLDER] SOURCE_FOLDER OUTPUT_FOLDER\n");
        return std::nullopt;
    }
    return Options{args.at(0), args.at(1), parser.value(picturesOption)};
}

// The charts, drawn first: their tap areas come from the drawn cells and are
// checked before the long work starts.
QList<ChartOutput> drawCharts(const Sources &sources, QList<PictureJob> &jobs) {
    QSet<QString> pointNames;
    for (const Channel &channel : sources.channels)
        for (const PointRow &row : channel.points)
            pointNames.insert(row.pointName);
    for (const PointRow &row : sources.extraPoints)
        pointNames.insert(row.pointName);

    QList<ChartOutput> charts;
    for (const ChartSource &chart : sources.charts) {
        ChartOutput out;
        out.title = chart.title;
        for (const ChartPicture &mapping : chartPictureTable())
            if (chart.title == QLatin1String(mapping.title))
                out.pictureName = QString::fromLatin1(mapping.picture);
        PictureJob job{out.pictureName, "PNG", {}, renderChart(chart, pointNames, out.taps), {}};
        out.width = job.image.width();
        out.height = job.image.height();
        charts << out;
        jobs << job;
    }
    return charts;
}

std::map<QString, ChannelLayout> layOutChannels(const Sources &sources) {
    std::map<QString, ChannelLayout> layouts;
    for (const Channel &channel : sources.channels)
        layouts[channel.code] = layoutChannel(channel.code, sources.pathways.at(channel.code));
    return layouts;
}

// The jobs of every other picture: the instructions, each channel's overview
// and points, the extra points' overview and points. The jobs refer to the
// sources and layouts, which must outlive them.
void queuePictures(const Sources &sources, const std::map<QString, ChannelLayout> &layouts, QList<PictureJob> &jobs) {
    jobs << PictureJob{
        QStringLiteral("InstructionsScreen"), "PNG", [](QStringList &) { return renderInstructions(); }, {}, {}};
    for (const Channel &channel : sources.channels) {
        const ChannelLayout *layout = &layouts.at(channel.code);
        jobs << PictureJob{
            channel.overview.pointName,
            "PNG",
            [layout, &channel](QStringList &problems) { return renderChannelOverview(*layout, channel, &problems); },
            {},
            {}};
        for (const PointRow &row : channel.points)
            jobs << PictureJob{
                row.pointName, "JPG", [layout, &row](QStringList &) { return renderPoint(*layout, row); }, {}, {}};
    }
    jobs << PictureJob{sources.extraOverview.pointName,
                       "JPG",
                       [&sources](QStringList &problems) {
                           return renderExtraOverview(sources.extraPoints, sources.extraCloseUps, &problems);
                       },
                       {},
                       {}};
    for (const PointRow &row : sources.extraPoints)
        jobs << PictureJob{row.pointName, "JPG", [&row](QStringList &) { return renderExtraPoint(row); }, {}, {}};
}

// Draws and encodes every picture not drawn yet. Each picture is painted on
// its own QImage, so the jobs can run side by side.
void drawPictures(QList<PictureJob> &jobs) {
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int i = next++; i < jobs.size(); i = next++) {
            PictureJob &job = jobs[i];
            if (job.image.isNull() && job.render)
                job.image = job.render(job.problems);
            if (!job.image.isNull())
                job.bytes = encode(job.image, job.format);
        }
    };
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread &t : pool)
        t.join();
}

// The PNG copies for checking the pictures by eye; false when one could not
// be written.
bool dumpPictures(const QList<PictureJob> &jobs, const QString &folder) {
    const QDir dump(folder);
    if (!QDir().mkpath(dump.path())) {
        std::fprintf(stderr, "contentbuilder: error: cannot create the folder %s\n", qPrintable(folder));
        return false;
    }
    for (const PictureJob &job : jobs) {
        if (!job.image.save(dump.filePath(fileNameFor(job.name)), "PNG")) {
            std::fprintf(stderr, "contentbuilder: error: cannot write the picture of %s into %s\n",
                         qPrintable(job.name), qPrintable(folder));
            return false;
        }
    }
    return true;
}

// The drawn pictures to store; a picture whose drawing failed or recorded a
// problem is an error.
QList<StoredPicture> collectPictures(const QList<PictureJob> &jobs, QList<SourceError> &errors) {
    QList<StoredPicture> pictures;
    for (const PictureJob &job : jobs) {
        for (const QString &problem : job.problems)
            errors.append({QStringLiteral("(pictures)"), job.name,
                           problem + QStringLiteral(": spread the points or give them a close-up")});
        if (job.bytes.isEmpty()) {
            errors.append(
                {QStringLiteral("(pictures)"), job.name, QStringLiteral("the item has no picture: drawing it failed")});
            continue;
        }
        pictures << StoredPicture{job.name, job.bytes};
    }
    return pictures;
}

void printSummary(const Sources &sources, const QList<StoredPicture> &pictures, qint64 elapsedMs) {
    int points = 0;
    for (const Channel &channel : sources.channels)
        points += int(channel.points.size());
    qint64 pictureBytes = 0;
    for (const StoredPicture &picture : pictures)
        pictureBytes += picture.bytes.size();
    std::printf("contentbuilder: %d channel points, %lld extra points, %lld charts, %lld protocols, "
                "%lld pictures (%.1f MB) in %.1f s\n",
                points, static_cast<long long>(sources.extraPoints.size()),
                static_cast<long long>(sources.charts.size()), static_cast<long long>(sources.protocols.size()),
                static_cast<long long>(pictures.size()), pictureBytes / 1e6, elapsedMs / 1000.0);
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("contentbuilder"));
    const std::optional<Options> options = parseOptions(app);
    if (!options)
        return 2;
    QElapsedTimer timer;
    timer.start();

    QString missingFonts;
    if (!loadPictureFonts(&missingFonts))
        std::fprintf(stderr, "contentbuilder: warning: font files not found (%s); using the system font\n",
                     qPrintable(missingFonts));

    // Each stage runs only on what the stages before it accepted.
    QList<SourceError> errors;
    const Sources sources = loadSources(options->sourceFolder, errors);
    if (errors.isEmpty())
        checkSources(sources, errors);
    if (!errors.isEmpty()) {
        printErrors(errors);
        return 1;
    }

    QList<PictureJob> jobs;
    const QList<ChartOutput> charts = drawCharts(sources, jobs);
    for (const ChartOutput &chart : charts)
        checkTapAreas(chart, errors);
    if (!errors.isEmpty()) {
        printErrors(errors);
        return 1;
    }

    const std::map<QString, ChannelLayout> layouts = layOutChannels(sources);
    checkLayouts(sources, layouts, errors);
    if (!errors.isEmpty()) {
        printErrors(errors);
        return 1;
    }

    queuePictures(sources, layouts, jobs);
    drawPictures(jobs);
    // written before the pictures are checked, so that a refused picture can be looked at
    if (!options->picturesFolder.isEmpty() && !dumpPictures(jobs, options->picturesFolder))
        return 1;
    const QList<StoredPicture> pictures = collectPictures(jobs, errors);
    if (!errors.isEmpty()) {
        printErrors(errors);
        return 1;
    }

    QString error;
    if (!writeDatabases(sources, charts, pictures, options->outputFolder, QByteArray(Settings::DatabaseKey), error)) {
        std::fprintf(stderr, "contentbuilder: error: %s\n", qPrintable(error));
        return 1;
    }
    printSummary(sources, pictures, timer.elapsed());
    return 0;
}
