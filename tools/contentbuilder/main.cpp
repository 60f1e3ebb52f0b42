// contentbuilder: turns the readable content sources into the encrypted
// content database (tu.dat) and picture database (hinh.dat).
//
//   contentbuilder [--pictures FOLDER] SOURCE_FOLDER OUTPUT_FOLDER
//
// Bad sources are refused with exit code 1 and one line per problem naming
// the file, the entry and the rule; nothing in OUTPUT_FOLDER changes then.

#include "Pictures.h"
#include "Sources.h"
#include "Texts.h"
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

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("contentbuilder"));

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
        return 2;
    }
    const QString &sourceFolder = args.at(0), &outputFolder = args.at(1);
    QElapsedTimer timer;
    timer.start();

    QString missingFonts;
    if (!loadPictureFonts(&missingFonts))
        std::fprintf(stderr, "contentbuilder: warning: font files not found (%s); using the system font\n",
                     qPrintable(missingFonts));

    QList<SourceError> errors;
    const Sources sources = loadSources(sourceFolder, errors);
    if (errors.isEmpty()) {
        validateSources(sources, errors);
        checkSelfNaming(sources, errors);
        checkProtocolLabels(sources, errors);
    }
    if (!errors.isEmpty()) {
        printErrors(errors);
        return 1;
    }

    // Charts first: their tap areas come from the drawn cells and are checked
    // before the long work starts.
    QSet<QString> pointNames;
    for (const Channel &channel : sources.channels)
        for (const PointRow &row : channel.points)
            pointNames.insert(row.pointName);
    for (const PointRow &row : sources.extraPoints)
        pointNames.insert(row.pointName);

    QList<PictureJob> jobs;
    QList<ChartOutput> chartOutputs;
    for (const ChartSource &chart : sources.charts) {
        ChartOutput out;
        out.title = chart.title;
        for (const ChartPicture &mapping : chartPictureTable())
            if (chart.title == QLatin1String(mapping.title))
                out.pictureName = QString::fromLatin1(mapping.picture);
        PictureJob job{out.pictureName, "PNG", {}, renderChart(chart, pointNames, out.taps), {}};
        out.width = job.image.width();
        out.height = job.image.height();
        const QRect bounds(0, 0, out.width, out.height);
        for (const TapArea &tap : out.taps) {
            if (!bounds.contains(tap.rect))
                errors.append(
                    {QStringLiteral("charts.json"), chart.title,
                     QStringLiteral("the tap area of \"%1\" (%2, %3, %4 x %5) lies outside the %6 x %7 picture; "
                                    "the table is too large for one chart")
                         .arg(tap.target)
                         .arg(tap.rect.left())
                         .arg(tap.rect.top())
                         .arg(tap.rect.width())
                         .arg(tap.rect.height())
                         .arg(out.width)
                         .arg(out.height)});
        }
        chartOutputs << out;
        jobs << job;
    }
    if (!errors.isEmpty()) {
        printErrors(errors);
        return 1;
    }

    std::map<QString, ChannelLayout> layouts;
    for (const Channel &channel : sources.channels) {
        layouts[channel.code] = layoutChannel(channel.code, sources.pathways.at(channel.code));
        checkProportions(channel, layouts.at(channel.code), errors);
    }
    checkLevels(sources, layouts, errors);
    if (!errors.isEmpty()) {
        printErrors(errors);
        return 1;
    }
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

    // Each picture is painted on its own QImage, so the jobs can run side by side.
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

    // written before the pictures are checked, so that a refused picture can be looked at
    if (parser.isSet(picturesOption)) {
        const QDir dump(parser.value(picturesOption));
        QDir().mkpath(dump.path());
        for (const PictureJob &job : jobs)
            job.image.save(dump.filePath(fileNameFor(job.name)), "PNG");
    }

    QList<StoredPicture> pictures;
    qint64 pictureBytes = 0;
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
        pictureBytes += job.bytes.size();
    }
    if (!errors.isEmpty()) {
        printErrors(errors);
        return 1;
    }

    QString error;
    if (!writeDatabases(sources, chartOutputs, pictures, outputFolder, QByteArray(Settings::DatabaseKey), error)) {
        std::fprintf(stderr, "contentbuilder: error: %s\n", qPrintable(error));
        return 1;
    }
    int points = 0;
    for (const Channel &channel : sources.channels)
        points += int(channel.points.size());
    std::printf("contentbuilder: %d channel points, %lld extra points, %lld charts, %lld protocols, "
                "%lld pictures (%.1f MB) in %.1f s\n",
                points, static_cast<long long>(sources.extraPoints.size()),
                static_cast<long long>(sources.charts.size()), static_cast<long long>(sources.protocols.size()),
                static_cast<long long>(pictures.size()), pictureBytes / 1e6, timer.elapsed() / 1000.0);
    return 0;
}
