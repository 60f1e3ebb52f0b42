/*
 * Builds a content database from the JSON content sources, then times how fast a real
 * `CustomListBox` opens its whole tree and redoes it under search terms. `initTestCase` writes
 * every channel's points, the charts and the protocols into one encrypted database in a temporary
 * directory, counting what it wrote. It then points the `App`'s resources folder at that directory
 * and creates `DBUtils`. Each test builds its own list against a `NullHost`, so only the list's
 * own work is timed. Each test takes the median of several timed runs and checks it against a
 * limit in microseconds.
 */
#include "App.h"
#include "Settings.h"
#include "DBUtils.h"
#include "CustomListBox.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The key that the content database written below is created with.
QByteArray key() { return QByteArray(Settings::DatabaseKey); }

// A host that shows nothing, so that only the list's own work is timed.
class NullHost : public ItemListHost {
public:
    // Counts calls to the four methods that would show an item; `timeOpenAll` resets it, and
    // `openEverything` expects exactly one per run.
    int loads = 0;
    void loadPoint(int) override { ++loads; }
    void loadChannel(const QString &) override { ++loads; }
    void loadChart(int) override { ++loads; }
    void drawPicture(const QImage &, const QString &) override { ++loads; }
    void loadEmptyPage() override {}
    void setNotesIconEnabled(bool) override {}
    void setNotesIcon(const QImage &) override {}
    void showNotesIcon(int) override {}
};

// A file that cannot be opened gives a null document, so `.object()` or `.array()` on the result
// comes out empty rather than failing.
QJsonDocument readJson(const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll());
}

// Joins with ", ", so ["A", "B"] becomes "A, B", the comma list the tree later splits; non-string
// entries become empty parts.
QString joined(const QJsonArray &names) {
    QStringList out;
    for (const QJsonValue v : names)
        out << v.toString();
    return out.join(", ");
}

// Takes the list by value so sorting leaves the caller's list alone; `values` must not be empty.
// With 5 runs index 2 is the true middle; with 4 it is the upper of the two middle values.
qint64 median(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

// The list over the whole of the program's content, built from the content
// sources: opening everything and searching must feel instant.
class TestItemListSpeed : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<App> app;
    NullHost host;
    // Counted from the sources while writing, then compared with the rows the list shows; a
    // channel's overview row is not counted.
    int pointCount = 0;
    int chartCount = 0;
    int protocolCount = 0;

    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // Lays the view out for its rows and paints it, as the next paint
    // event would.
    static void layOutAndPaint(CustomListBox &list) {
        // Scrolling to the last row makes the view lay out every row up to it, and `repaint()`
        // paints at once instead of queuing, so both costs fall inside the timed span.
        list.scrollTo(list.rowModel()->index(list.ListCount() - 1));
        list.viewport()->repaint();
    }

    // Opens everything from all closed, lays out and paints; microseconds.
    qint64 timeOpenAll(CustomListBox &list) {
        // Closed before the timer starts, so every run measures opening from the same all-closed
        // state.
        list.setAllExpanded(false);
        host.loads = 0;
        QElapsedTimer timer;
        timer.start();
        list.setAllExpanded(true);
        layOutAndPaint(list);
        return timer.nsecsElapsed() / 1000;
    }

private slots:
    void initTestCase() {
        // `QFINDTESTDATA` gives an empty string when the file is not found, which skips the whole
        // class.
        const QString sources = QFINDTESTDATA("../resources/content/protocols.json");
        if (sources.isEmpty())
            QSKIP("The content sources are not there.");
        const QDir content = QFileInfo(sources).dir();

        SqlConnection db;
        QVERIFY(db.open(path("tu.dat"), key(), SqlConnection::OpenMode::Create));
        QVERIFY(db.exec(TestSupport::PointInformationTable));
        QVERIFY(db.exec(TestSupport::CookbookTable));
        // One transaction around all inserts, so the hundreds of rows are committed once rather
        // than row by row.
        QVERIFY(db.exec("BEGIN"));
        // Values go in the table's column order: name, type, then nine text columns; a key missing
        // from the JSON gives an empty string.
        auto addPoint = [&](const QJsonObject &p, const QString &type) {
            QVariantList values{p["point_name"].toString(), type};
            for (const char *column : {"chinese_name", "english_name", "location", "attributes", "tcmActions",
                                       "indications", "secondaryIndications", "needle_info", "cautions"})
                values << p[column].toString();
            QVERIFY(db.exec("INSERT INTO PointInformation VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", values));
        };
        for (const QString &code : ListItemSupervisor::GroupNames) {
            const QString file =
                code == "Extra" ? content.filePath("extra.json") : content.filePath("channels/" + code + ".json");
            const QJsonObject channel = readJson(file).object();
            // An empty object means the file was missing or not valid JSON.
            QVERIFY2(!channel.isEmpty(), qPrintable(file));
            addPoint(channel["overview"].toObject(), code);
            for (const QJsonValue p : channel["points"].toArray()) {
                addPoint(p.toObject(), code);
                ++pointCount;
            }
        }
        for (const QJsonValue c : readJson(content.filePath("charts.json")).array()) {
            const QJsonObject chart = c.toObject();
            QVERIFY(db.exec("INSERT INTO PointInformation (point_name, type, indications) VALUES (?, 'Charts', ?)",
                            {chart["title"].toString(), chart["indications"].toString()}));
            ++chartCount;
        }
        for (const QJsonValue r : readJson(content.filePath("protocols.json")).array()) {
            const QJsonObject recipe = r.toObject();
            QStringList conditional;
            for (const QJsonValue g : recipe["conditional"].toArray())
                conditional << g.toObject()["label"].toString() + "@" + joined(g.toObject()["points"].toArray());
            QVERIFY(db.exec("INSERT INTO Cookbook VALUES (?, ?, ?, ?, ?)",
                            {recipe["id"].toInt(), recipe["condition"].toString(), joined(recipe["primary"].toArray()),
                             joined(recipe["secondary"].toArray()), conditional.join("|")}));
            ++protocolCount;
        }
        QVERIFY(db.exec("COMMIT"));
        db.close();
        // A guard that the sources were read in full, not just that they were found.
        QVERIFY(pointCount > 300);

        app = std::make_unique<App>();
        app->debug = false;
        // Set before `DBUtils` is created, with tu.dat and hinh.dat already in that directory.
        App::setResourcesFolderOverride(dir.path());
        QVERIFY(TestSupport::createDatabase(path("hinh.dat"), {"CREATE TABLE image (name text, image blob)"}));
        app->myDBUtils = std::make_unique<DBUtils>();
        QVERIFY(!app->myDBUtils->quitRequested());
    }
    void cleanupTestCase() { app.reset(); }

    // Everything opens in well under a third of a second, the whole tree is
    // there, and the item shown is shown again only once.
    void openEverything() {
        CustomListBox list;
        list.setHost(&host);
        // A fixed size keeps layout and paint work the same from run to run.
        list.resize(258, 549);
        list.show();
        // Without an exposed window the repaint would not actually paint.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.PopulateMe();
        list.setExpanded(0, true);
        // The "Points" folder stays selected while everything closes, and
        // each channel that opens asks for it to be shown again.
        list.setListIndex(0);

        QList<qint64> times;
        for (int run = 0; run < 5; ++run) {
            times << timeOpenAll(list);
            // Exactly one load per run: the reselected "Points" folder is shown once however many
            // channels open.
            QCOMPARE(host.loads, 1);
        }
        int points = 0, charts = 0, protocols = 0;
        // Column 2 holds the row's kind. Only depth-2 Point rows are counted, so Point rows at
        // other depths do not add to the total.
        for (int r = 0; r < list.ListCount(); ++r) {
            const QString kind = list.cell(r, 2);
            points += kind == "Point" && list.rowModel()->depth(r) == 2;
            charts += kind == "Chart";
            protocols += kind == "Protocol";
        }
        QCOMPARE(points, pointCount);
        QCOMPARE(charts, chartCount);
        QCOMPARE(protocols, protocolCount);
        qInfo("whole list opened: median %lld us over %d rows", median(times), list.ListCount());
        // 300'000 microseconds is 0.3 seconds.
        QVERIFY2(median(times) < 300'000, qPrintable(QString("%1 us").arg(median(times))));
    }

    // A search closes everything and opens it again under the term.
    void search() {
        CustomListBox list;
        list.setHost(&host);
        list.resize(258, 549);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.PopulateMe();
        list.setAllExpanded(true);

        QList<qint64> times;
        // Includes a term matching nothing and a short code; with 4 runs the median is the
        // third-fastest time.
        for (const QString term : {"headache", "xyzzy-nothing", "pain", "LU"}) {
            app->myDBUtils->searchTerm = term;
            QElapsedTimer timer;
            timer.start();
            list.setAllExpanded(false);
            list.setAllExpanded(true);
            layOutAndPaint(list);
            times << timer.nsecsElapsed() / 1000;
            qInfo("search for %s: %lld us, %d rows", qPrintable(term), times.last(), list.ListCount());
        }
        // Cleared so later tests see the unfiltered list.
        app->myDBUtils->searchTerm.clear();
        // 150'000 microseconds is 0.15 seconds.
        QVERIFY2(median(times) < 150'000, qPrintable(QString("%1 us").arg(median(times))));
    }
};

TESSALY_TEST_MAIN(TestItemListSpeed)
#include "tst_itemlist_speed.moc"
