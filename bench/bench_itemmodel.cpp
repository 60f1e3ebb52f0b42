// Benchmarks of the item model over the full content in the resource folder
// (Resources/tu.dat beside the build's bin folder). When that file is
// missing, a synthetic content of the same shape is generated and used, and
// the output says so.

#include "AppState.h"
#include "BriefRun.h"
#include "Settings.h"
#include "DBUtils.h"
#include "ListItemSupervisor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The key passed to every SqlConnection::open in this file.
QByteArray key() { return QByteArray(Settings::DatabaseKey); }

// The shared state without the windows: the item model needs no GUI.
std::unique_ptr<AppState> g_app;
// Holds the synthetic content, the run's resource folder and its per-user folder; all of them are
// removed when the object is destroyed at program exit.
std::unique_ptr<QTemporaryDir> g_scratch;

// Valid only after setUp() has created the DBUtils.
DBUtils &db() { return *g_app->myDBUtils; }

// Points of every channel, extra points, charts and protocols, with texts of
// a realistic length.
bool writeSyntheticContent(const QString &file) {
    SqlConnection content;
    // Creates the file fresh; a failed open returns false and the caller stops the run.
    if (!content.open(file, key(), SqlConnection::OpenMode::Create))
        return false;
    content.exec("CREATE TABLE PointInformation (point_name text, type text, chinese_name text, english_name text, "
                 "location text, attributes text, tcmActions text, indications text, secondaryIndications text, "
                 "needle_info text, cautions text)");
    content.exec("CREATE TABLE Cookbook (id integer, condition text, primaryPoints text, secondaryPoints text, "
                 "conditionalPoints text)");
    // Each table's rows go into one transaction, so the many single-row inserts are committed
    // together.
    content.exec("BEGIN");
    // The paragraph is 110 characters, so para is 330 and gives each text field a realistic
    // length.
    const QString para = QString("Clears heat from the lung and descends rebellious qi; regulates the water passages "
                                 "and benefits the throat. ")
                             .repeated(3);
    const QString insert = "INSERT INTO PointInformation VALUES (?,?,?,?,?,?,?,?,?,?,?)";
    // The first 14 group names serve as channels. counts is paired with them by position.
    const QStringList channels = ListItemSupervisor::GroupNames.mid(0, 14);
    const int counts[] = {11, 20, 45, 21, 9, 19, 67, 27, 9, 23, 44, 14, 24, 28};
    QStringList names;
    for (int c = 0; c < channels.size(); ++c) {
        const QString &code = channels[c];
        // Each channel first gets an overview row named "<code> All", typed with the code and with
        // only the attributes filled, followed by its numbered points "<code> 1" upward.
        content.exec(insert, {code + " All", code, "", "", "", "<p>" + para + "</p>", "", "", "", "", ""});
        for (int i = 1; i <= counts[c]; ++i) {
            const QString name = QString("%1 %2").arg(code).arg(i);
            // names collects the 361 channel points (the sum of counts) for the protocols to draw
            // from.
            names << name;
            content.exec(insert, {name, code, "Zhongfu", "Central Treasury", "On the chest, " + para, para, para, para,
                                  para, "Oblique insertion 0.5 to 0.8 cun.", "Deep needling may cause harm."});
        }
    }
    // The 40 extra points are inserted in descending order, from Extra 40 down to Extra 1.
    for (int i = 1; i <= 40; ++i)
        content.exec(insert, {QString("Extra %1").arg(41 - i), "Extra", "Yintang", "Hall of Impression", para, para,
                              para, para, "", "Transverse 0.3 cun.", ""});
    // One row per chart in ChartPictureTable, typed Charts, whose text is a table four paragraphs
    // long.
    for (const auto &[chart, picture] : ListItem::ChartPictureTable)
        content.exec(insert, {chart, "Charts", "", "", "", "<table><tr><td>" + para.repeated(4) + "</td></tr></table>",
                              "", chart + " points", "", "", ""});
    content.exec("COMMIT");
    content.exec("BEGIN");
    // 120 protocols whose point lists are picked deterministically from names, so every generated
    // content is the same.
    for (int p = 1; p <= 120; ++p) {
        // The index is (p * 7 + k * 13) mod the count of names. For example, p = 1 and k = 2 give
        // 33 of 361, the 34th name.
        auto pick = [&](int k) { return names[(p * 7 + k * 13) % names.size()]; };
        // Conditional points take the form "Condition@points|…", here Heat with two points, Cold
        // with one and Damp with two.
        content.exec("INSERT INTO Cookbook VALUES (?,?,?,?,?)",
                     {p, QString("Condition %1").arg(p), QStringList{pick(0), pick(1), pick(2), pick(3)}.join(", "),
                      QStringList{pick(4), pick(5)}.join(", "),
                      QString("Heat@%1, %2|Cold@%3|Damp@%4, %5").arg(pick(6), pick(7), pick(8), pick(9), pick(10))});
    }
    content.exec("COMMIT");
    return true;
}

bool setUp() {
    // Order matters here. The content is found or generated, the resource folder is assembled, and
    // XDG_DATA_HOME and the resources override are set. Only then is DBUtils built, so it opens
    // the databases from these places.
    g_app = std::make_unique<AppState>();
    g_scratch = std::make_unique<QTemporaryDir>();
    const QDir scratch(g_scratch->path());

    // The real content is looked up in the normal resource folder before the override below
    // redirects that folder.
    QString tu = AppState::getResourcesFolder().filePath("tu.dat");
    if (QFileInfo::exists(tu)) {
        std::fprintf(stderr, "Full content: %s\n", qPrintable(QDir::toNativeSeparators(tu)));
    } else {
        std::fprintf(stderr,
                     "NOTE: the full content %s is missing (it is built by tools/contentbuilder);\n"
                     "      using a synthetic content of the same shape instead.\n",
                     qPrintable(QDir::toNativeSeparators(tu)));
        // The fallback file is made inside the scratch folder and is then linked into the
        // resources like the real one.
        tu = scratch.filePath("tu.dat");
        if (!writeSyntheticContent(tu)) {
            std::fprintf(stderr, "Cannot write the synthetic content.\n");
            return false;
        }
    }

    // The databases as the program opens them, from a resource folder of the
    // run's own (the content and an empty picture database) and with a
    // per-user folder of its own, so that the user's notes are never touched.
    const QString resources = scratch.filePath("resources");
    const QString picturesSQL = "CREATE TABLE image (name text, image blob)";
    SqlConnection pictures;
    // The content is symlinked into resources/tu.dat, and the picture database hinh.dat is created
    // with just an empty image table. If any step fails, the run ends.
    if (!scratch.mkpath("resources") || !scratch.mkpath("data") ||
        !QFile::link(QFileInfo(tu).absoluteFilePath(), QDir(resources).filePath("tu.dat")) ||
        !pictures.open(QDir(resources).filePath("hinh.dat"), key(), SqlConnection::OpenMode::Create) ||
        !pictures.exec(picturesSQL)) {
        std::fprintf(stderr, "Cannot make the resource folder of the run.\n");
        return false;
    }
    // Closed before DBUtils opens the same file.
    pictures.close();
    qputenv("XDG_DATA_HOME", scratch.filePath("data").toUtf8());
    AppState::setResourcesFolderOverride(resources);
    g_app->myDBUtils = std::make_unique<DBUtils>();
    // quitRequested() reports a failed open, and failureMessage() gives the reason that is
    // printed.
    if (db().quitRequested()) {
        std::fprintf(stderr, "Cannot open the databases: %s\n", qPrintable(db().failureMessage()));
        return false;
    }
    // A note on every tenth item, as a user who keeps notes has.
    SqlConnection *writer = db().notes.forWriting();
    // A missing writer or a failed BEGIN ends the setup as a failure.
    if (!writer || !writer->exec("BEGIN"))
        return false;
    // rowid % 10 = 0 picks rows 10, 20, 30 and so on. Each of them gets a two-line note keyed by
    // the row's id and type.
    for (SqlStatement q = db().txtDB.select("select rowid, type from PointInformation where rowid % 10 = 0");
         q.isValid() && !q.atEnd(); q.next())
        if (!writer->exec("insert into notes(item_id, item_type, value) values (?, ?, ?)",
                          {q.integer(0), q.text(1), "Worked well\r\nfor a stiff neck."}))
            return false;
    // A failed insert returns before COMMIT; otherwise the result of COMMIT is the result of
    // setUp.
    return writer->exec("COMMIT");
}

// Every item that the main window can show: charts, channel overviews and
// the points of every group.
QList<ListItem> everyItem() {
    // Builds the same tree as the main window's list, from the open databases.
    const ListItemSupervisor tree(db());
    QList<ListItem> items = tree.charts;
    for (const PointsLIWrapper &group : tree.Points) {
        // Groups with a non-zero rowID get an overview item "<channel> All" carrying that id ahead
        // of their points; with rowID 0, only the points are added.
        if (group.rowID != 0) {
            ListItem overview;
            overview.myName = group.channelName + " All";
            overview.myID = group.rowID;
            items << overview;
        }
        items << group.listItems;
    }
    return items;
}

void BM_BuildTree(benchmark::State &state) {
    qsizetype leaves = 0;
    // Each iteration rebuilds the whole tree. leaves counts the last build's charts, every group's
    // points, and every protocol's primary, secondary and conditional points.
    for (auto _ : state) {
        ListItemSupervisor tree(db());
        benchmark::DoNotOptimize(tree.Points.size());
        leaves = tree.charts.size();
        for (const PointsLIWrapper &group : tree.Points)
            leaves += group.listItems.size();
        for (const ProtocolListItem &protocol : tree.protocols.listItems) {
            leaves += protocol.primaryPoints.size() + protocol.secondaryPoints.size();
            for (const auto &entry : protocol.conditionalPoints)
                leaves += entry.points.size();
        }
    }
    state.counters["leaves"] = double(leaves);
}

// Builds the page of every item. Besides the time of all pages it reports
// the mean page and the slowest page, the latter as the largest of the
// items' median times, so that one preemption does not count as a slow page.
void pagesOfEveryItem(benchmark::State &state, const QString &searchTerm) {
    // The items are collected once, outside the timed loop.
    const QList<ListItem> items = everyItem();
    // Set for this run only and cleared afterwards, so the other benchmarks see no search term.
    db().searchTerm = searchTerm;
    // One list of times per item; each benchmark iteration appends one time to every list.
    std::vector<std::vector<double>> times(size_t(items.size()));
    for (auto _ : state) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Each call works on a copy, so the collected items stay as they were collected.
            ListItem item = items[i];
            const auto start = std::chrono::steady_clock::now();
            const QString page = item.GetText();
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            times[size_t(i)].push_back(took.count());
            benchmark::DoNotOptimize(page.size());
        }
    }
    db().searchTerm.clear();

    double total = 0, slowest = 0;
    size_t count = 0;
    for (std::vector<double> &itemTimes : times) {
        // An item without any times, for example when no iteration ran, is skipped.
        if (itemTimes.empty())
            continue;
        for (const double t : itemTimes)
            total += t;
        count += itemTimes.size();
        // nth_element puts the median at index size / 2. With 5 times that is the third smallest;
        // with 4 it is the upper middle one.
        std::nth_element(itemTimes.begin(), itemTimes.begin() + std::ptrdiff_t(itemTimes.size() / 2), itemTimes.end());
        slowest = std::max(slowest, itemTimes[itemTimes.size() / 2]);
    }
    state.counters["pages"] = double(items.size());
    // The mean over every timed page; zero when nothing was timed, which avoids dividing by zero.
    state.counters["mean_page_ms"] = count ? total / double(count) : 0.0;
    state.counters["slowest_page_ms"] = slowest;
}
void BM_PageOfEveryItem(benchmark::State &state) { pagesOfEveryItem(state, QString()); }
void BM_PageOfEveryItemWithSearch(benchmark::State &state) { pagesOfEveryItem(state, QStringLiteral("qi")); }

void BM_RefreshKeywordsOfEveryItem(benchmark::State &state) {
    QList<ListItem> items = everyItem();
    for (auto _ : state) {
        // Works by reference, so the stored items themselves are refreshed again in every
        // iteration.
        for (ListItem &item : items)
            item.refreshKeywords();
        // Requires at least one item.
        benchmark::DoNotOptimize(items.first().keywords.size());
    }
    state.counters["items"] = double(items.size());
}

} // namespace

// Ten repetitions with only the aggregates reported; in a brief run Bench::runs gives one
// repetition.
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond)->Repetitions(Bench::runs(10))->ReportAggregatesOnly(true);
BENCHMARK(BM_PageOfEveryItem)->Unit(benchmark::kMillisecond)->Repetitions(Bench::runs(10))->ReportAggregatesOnly(true);
BENCHMARK(BM_PageOfEveryItemWithSearch)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Bench::runs(10))
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RefreshKeywordsOfEveryItem)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Bench::runs(10))
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken its own flags, so any argument still left is reported and the
    // run ends with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Setup comes after the argument check, so a bad flag costs no database work.
    if (!setUp())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // g_scratch would be destroyed before g_app at exit, so the app is reset first and the
    // databases close before their files are removed.
    g_app.reset();
    return 0;
}
