/*
 * Checks how `ListItemSupervisor` builds the item tree from the content database and the notes
 * database. `useContent` writes a fresh content file with given point and protocol rows, reopens
 * `DBUtils`'s content connection on it, and returns the rowids so expected leaves can name them.
 * Each test then builds a tree and compares group order, group contents, leaf keywords, parsed
 * protocol columns, transaction state and behaviour on missing tables. The notes table is emptied
 * before each test so keywords never carry notes from an earlier one.
 */
#include "App.h"
#include "Settings.h"
#include "DBUtils.h"
#include "ListItemSupervisor.h"
#include "TestSupport.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

QByteArray key() { return QByteArray(Settings::DatabaseKey); }

// One `PointInformation` row with only these three columns set.
struct Point {
    QString name, type, indications;
};
// One `Cookbook` row, fields in the table's column order.
struct Recipe {
    int id;
    QString condition, primary, secondary, conditional;
};

} // namespace

// Needed so `QList<Point>` can be a `QTest` data column.
Q_DECLARE_METATYPE(QList<Point>)

namespace {

// "name#rowid:type" per leaf, to compare whole lists at once.
QString leaves(const QList<ListItem> &items) {
    QStringList out;
    for (const ListItem &item : items)
        out << QString("%1#%2:%3").arg(item.myName).arg(item.myID).arg(item.ItemType);
    return out.join(", ");
}
QString names(const QList<ListItem> &items) {
    QStringList out;
    for (const ListItem &item : items)
        out << item.myName;
    return out.join(",");
}
// For example, labels X with A,B and Y with C give "[X]A,B [Y]C".
QString groups(const ConditionalPointMap &map) {
    QStringList out;
    for (const auto &entry : map)
        out << "[" + entry.label + "]" + names(entry.points);
    return out.join(" ");
}

} // namespace

class TestItemTree : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<App> app;
    // Numbers the content files, so each `useContent` call creates a file that did not exist
    // before.
    int generation = 0;

    DBUtils &db() { return *app->myDBUtils; }
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // A fresh content database with these rows, in this rowid order, opened
    // as the program's content database. Returns the rowid of each point.
    QList<int> useContent(const QList<Point> &points, const QList<Recipe> &recipes = {}) {
        // Released first so the content connection can be reopened on the new file at the end.
        db().txtDB.close();
        const QString file = path(QString("tu%1.dat").arg(++generation));
        SqlConnection content;
        if (!content.open(file, key(), SqlConnection::OpenMode::Create))
            return {};
        content.exec(TestSupport::PointInformationTable);
        content.exec(TestSupport::CookbookTable);
        QList<int> rowids;
        for (const Point &p : points) {
            content.exec("INSERT INTO PointInformation (point_name, type, indications) VALUES (?, ?, ?)",
                         {p.name, p.type, p.indications});
            // The rowid actually assigned, so tests need not assume rows are numbered from 1.
            SqlStatement q = content.select("select last_insert_rowid()");
            rowids << q.integer(0);
        }
        for (const Recipe &r : recipes)
            content.exec("INSERT INTO Cookbook VALUES (?, ?, ?, ?, ?)",
                         {r.id, r.condition, r.primary, r.secondary, r.conditional});
        content.close();
        db().txtDB.open(file, key(), SqlConnection::OpenMode::ReadOnly);
        return rowids;
    }

    // `initTestCase` checks that `forWriting()` is not null before anything dereferences it.
    SqlConnection &notes() { return *db().notes.forWriting(); }
    void addNote(int id, const QString &type, const QString &value) {
        QVERIFY(notes().exec("insert into notes(item_id, item_type, value) values (?, ?, ?)", {id, type, value}));
    }

    // The points that the protocol tests look up.
    QList<Point> protocolPoints() {
        // Indices 0 to 2 are A, B, C. "Twin" exists under two types to test one name matching two
        // rows, and "Li's Point" carries a quote.
        return {{"A", "LU", ""},          {"B", "ST", ""},    {"C", "Extra", ""},
                {"Li's Point", "SP", ""}, {"Twin", "HT", ""}, {"Twin", "Extra", ""}};
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // Each test puts its own content in place of this one.
        QVERIFY(TestSupport::createDatabase(path("tu.dat"), {TestSupport::PointInformationTable}));
        QVERIFY(TestSupport::createDatabase(path("hinh.dat"), {"CREATE TABLE image (name text, image blob)"}));
        app = std::make_unique<App>();
        App::setResourcesFolderOverride(dir.path());
        app->myDBUtils = std::make_unique<DBUtils>();
        QVERIFY(!db().quitRequested());
        QVERIFY(db().notes.forWriting());
    }
    void init() { QVERIFY(notes().exec("delete from notes")); }
    void cleanupTestCase() { app.reset(); }

    // The groups come in the fixed order, and each group holds its own
    // points, whatever order the rows are stored in.
    void groupOrder_data() {
        // clang-format off
        QTest::addColumn<quint32>("seed");
        // Seed 0 keeps tree order, 1 reverses it, and larger seeds shuffle with a seeded
        // generator, so the order is the same on every run.
        QTest::newRow("stored in tree order") << 0u;
        QTest::newRow("stored reversed") << 1u;
        QTest::newRow("stored shuffled") << 7u;
        QTest::newRow("stored shuffled again") << 12345u;
        // clang-format on
    }
    void groupOrder() {
        QFETCH(quint32, seed);
        QList<Point> points;
        for (const QString &group : ListItemSupervisor::GroupNames) {
            // Each group gets an "All" row, which the tree leaves out, and one point, so each
            // group should list exactly "<group> 1".
            points << Point{group + " All", group, ""};
            points << Point{group + " 1", group, ""};
        }
        if (seed == 1)
            std::reverse(points.begin(), points.end());
        else if (seed > 1)
            std::shuffle(points.begin(), points.end(), QRandomGenerator(seed));
        useContent(points);

        const ListItemSupervisor tree(db());
        QStringList order;
        for (const PointsLIWrapper &group : tree.Points) {
            order << group.channelName;
            QCOMPARE(names(group.listItems), group.channelName + " 1");
            QCOMPARE(group.listItems.first().ItemType, group.channelName);
        }
        // The stored order must not matter: groups follow `GroupNames`, starting at LU and ending
        // at Extra.
        QCOMPARE(order, ListItemSupervisor::GroupNames);
        QCOMPARE(order.first(), QString("LU"));
        QCOMPARE(order.last(), QString("Extra"));
    }

    // A channel's points in rowid order, the extra points by name; names
    // ending in " all" in any letter case are left out; rowID is the
    // overview row's, or 0.
    void groupContents_data() {
        // clang-format off
        QTest::addColumn<QList<Point>>("points");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("overviewIndex"); // index in points, -1: none

        // Rowid order, not name order: "LU 10" stays before "LU 1". "LU All" at index 1 is the
        // overview.
        QTest::newRow("channel in rowid order") << QList<Point>{{"LU 2", "LU", ""}, {"LU All", "LU", ""}, {"LU 10", "LU", ""}, {"LU 1", "LU", ""}} << "LU" << QStringList{"LU 2", "LU 10", "LU 1"} << 1;
        QTest::newRow("extra points by name") << QList<Point>{{"Yintang", "Extra", ""}, {"Anmian", "Extra", ""}, {"Taiyang", "Extra", ""}} << "Extra" << QStringList{"Anmian", "Taiyang", "Yintang"} << -1;
        // Dropped: "ST ALL", "ST 2 all", "ST 3 aLl" and "ST All". "ST Ball" is kept because no
        // blank precedes "all", and "ST Allergy" because "all" is not at the end. Only index 6
        // matches the overview name exactly.
        QTest::newRow(" ALL in any letter case") << QList<Point>{{"ST 1", "ST", ""},     {"ST ALL", "ST", ""},  {"ST 2 all", "ST", ""}, {"ST 3 aLl", "ST", ""}, {"ST Ball", "ST", ""}, {"ST Allergy", "ST", ""}, {"ST All", "ST", ""}} << "ST" << QStringList{"ST 1", "ST Ball", "ST Allergy"} << 6;
        // "HT ALL" is still dropped as a point, but it does not match the exact overview name, so
        // rowID stays 0.
        QTest::newRow("overview found by exact name only") << QList<Point>{{"HT ALL", "HT", ""}, {"HT 1", "HT", ""}} << "HT" << QStringList{"HT 1"} << -1;
        QTest::newRow("overview of another type is not the group's") << QList<Point>{{"KI All", "BL", ""}, {"KI 1", "KI", ""}} << "KI" << QStringList{"KI 1"} << -1;
        QTest::newRow("group without rows") << QList<Point>{{"LU 1", "LU", ""}} << "GV" << QStringList{} << -1;
        // clang-format on
    }
    void groupContents() {
        QFETCH(QList<Point>, points);
        QFETCH(QString, group);
        QFETCH(QStringList, expected);
        QFETCH(int, overviewIndex);
        const QList<int> rowids = useContent(points);

        const ListItemSupervisor tree(db());
        // Groups sit at the same index as their name in `GroupNames`.
        const PointsLIWrapper &wrapper = tree.Points.at(ListItemSupervisor::GroupNames.indexOf(group));
        QCOMPARE(wrapper.channelName, group);
        // `SkipEmptyParts` turns the empty string of an empty group into an empty list rather than
        // [""].
        QCOMPARE(names(wrapper.listItems).split(",", Qt::SkipEmptyParts), expected);
        QCOMPARE(wrapper.rowID, overviewIndex < 0 ? 0 : rowids.at(overviewIndex));

        // Downstream readers of a group without an overview get an empty
        // channel page, not a crash.
        if (overviewIndex < 0) {
            // An overview with id 0 renders only the page frame and a centred title, and has no
            // picture.
            ListItem overview;
            overview.myID = wrapper.rowID;
            overview.myName = group + " All";
            QCOMPARE(overview.GetText(),
                     ListItem::PageHead + "<center><h2>" + group + " All</h2></center>" + ListItem::PageTail);
            QVERIFY(overview.GetPicture().isNull());
        }
    }

    void leavesCarryTheirKeywords() {
        const QList<int> rowids = useContent({{"Back Shu", "Charts", "abc"},
                                              {"LU 1", "LU", "cough"},
                                              {"Front Mu", "Charts", ""},
                                              {"Group Points", "Charts", "grp"}});
        // A note on a chart row is added to its keywords whatever its item_type.
        addNote(rowids[0], "Whatever", "xyz");
        addNote(rowids[1], "LU", "my\nnote");

        const ListItemSupervisor tree(db());
        // Chart leaves take the lower-case type "charts" and follow rowid order.
        QCOMPARE(leaves(tree.charts), QString("Back Shu#%1:charts, Front Mu#%2:charts, Group Points#%3:charts")
                                          .arg(rowids[0])
                                          .arg(rowids[2])
                                          .arg(rowids[3]));
        // Indications and note are joined with no separator: "abc" plus "xyz".
        QCOMPARE(tree.charts[0].keywords, QString("abcxyz"));
        QCOMPARE(tree.charts[1].keywords, QString());
        QCOMPARE(tree.charts[2].keywords, QString("grp"));
        // A point's keywords are its name, 6 blanks, indications, 3 blanks and the note, with
        // newlines turned into <BR>.
        QCOMPARE(tree.Points[0].listItems[0].keywords,
                 "LU 1" + QString(6, u' ') + "cough" + QString(3, u' ') + "my<BR>note");
    }

    // How the three point columns of a protocol are split and looked up.
    void protocolColumns_data() {
        // clang-format off
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("secondary");
        QTest::addColumn<QString>("conditional");
        QTest::addColumn<QString>("primaryNames");
        QTest::addColumn<QString>("secondaryNames");
        QTest::addColumn<QString>("groupsExpected");

        // Blanks around each name are trimmed and names keep their written order.
        QTest::newRow("blanks around names") << "A, B ,C" << " C,A " << "" << "A,B,C" << "C,A" << "";
        QTest::newRow("empty columns") << "" << "" << "" << "" << "" << "";
        // Empty parts between commas are skipped.
        QTest::newRow("empty parts") << "A,,B," << ",C" << "" << "A,B" << "C" << "";
        // Names matching no row add no leaf, but a label whose names all fail to match is still
        // kept, with no points.
        QTest::newRow("unknown names add nothing") << "A, Nope, B" << "Nope" << "X@Nope" << "A,B" << "" << "[X]";
        QTest::newRow("name with a quote") << "Li's Point" << "" << "X@ Li's Point" << "Li's Point" << "" << "[X]Li's Point";
        // Labels are not trimmed, so " X" keeps its leading blank.
        QTest::newRow("label kept as written") << "" << "" << "X@A| X@B" << "" << "" << "[X]A [ X]B";
        // Text from a second @ on is dropped, so only A and B are looked up.
        QTest::newRow("second @ ignored") << "" << "" << "X@A,B@C" << "" << "" << "[X]A,B";
        // A repeated label replaces the earlier group's points but keeps the earlier position.
        QTest::newRow("same label replaced in place") << "" << "" << "X@A|Y@C|X@B" << "" << "" << "[X]B [Y]C";
        QTest::newRow("labels in written order") << "" << "" << "Zeta@A|Mu@B|Alpha@C" << "" << "" << "[Zeta]A [Mu]B [Alpha]C";
        // Labels are case-sensitive, so x and X are two groups.
        QTest::newRow("labels differing in case") << "" << "" << "x@A|X@B" << "" << "" << "[x]A [X]B";
        // Parts with no @, and empty parts, are skipped.
        QTest::newRow("group without @ left out") << "" << "" << "X@A|junk||Y@B|" << "" << "" << "[X]A [Y]B";
        // An empty label and an empty name list are both allowed.
        QTest::newRow("empty label and list") << "" << "" << "@A|Z@" << "" << "" << "[]A [Z]";
        // One name matching two rows gives two leaves, in rowid order.
        QTest::newRow("name of two rows") << "Twin, A" << "" << "" << "Twin,Twin,A" << "" << "";
        // clang-format on
    }
    void protocolColumns() {
        QFETCH(QString, primary);
        QFETCH(QString, secondary);
        QFETCH(QString, conditional);
        QFETCH(QString, primaryNames);
        QFETCH(QString, secondaryNames);
        QFETCH(QString, groupsExpected);
        useContent(protocolPoints(), {{7, "Cough", primary, secondary, conditional}});

        const ListItemSupervisor tree(db());
        QCOMPARE(tree.protocols.listItems.size(), 1);
        const ProtocolListItem &protocol = tree.protocols.listItems.first();
        QCOMPARE(protocol.protocolID, 7);
        QCOMPARE(protocol.protocolName, QString("Cough"));
        QCOMPARE(names(protocol.primaryPoints), primaryNames);
        QCOMPARE(names(protocol.secondaryPoints), secondaryNames);
        QCOMPARE(groups(protocol.conditionalPoints), groupsExpected);
        // Checks that no label appears more than once.
        QCOMPARE(protocol.conditionalPoints.keys().size(), protocol.conditionalPoints.count());
    }

    // A protocol's leaves: the matching row's id and type, the name as
    // written, no keywords; one leaf per matching row.
    void protocolLeaves() {
        // " A " is trimmed, and Twin yields its HT row and then its Extra row.
        const QList<int> rowids = useContent(protocolPoints(), {{1, "Pain", " A ,Twin", "", "X@C"}});
        const ListItemSupervisor tree(db());
        const ProtocolListItem &protocol = tree.protocols.listItems.first();
        QCOMPARE(leaves(protocol.primaryPoints),
                 QString("A#%1:LU, Twin#%2:HT, Twin#%3:Extra").arg(rowids[0]).arg(rowids[4]).arg(rowids[5]));
        QCOMPARE(leaves(protocol.conditionalPoints.value("X")), QString("C#%1:Extra").arg(rowids[2]));
        // An unknown label gives an empty list.
        QVERIFY(protocol.conditionalPoints.value("nothing").isEmpty());
        for (const ListItem &leaf : protocol.primaryPoints)
            QVERIFY(leaf.keywords.isEmpty());
    }

    void protocolsInRowidOrderSharingIds() {
        useContent(protocolPoints(),
                   {{3, "Third", "A", "", ""}, {1, "First", "B", "", "X@A"}, {3, "Third again", "C", "B", "X@C|Y@A"}});
        const ListItemSupervisor tree(db());
        QStringList summary;
        // Protocols come out in rowid order, one entry per Cookbook row.
        for (const ProtocolListItem &p : tree.protocols.listItems)
            summary << QString("%1 %2 %3/%4 %5")
                           .arg(p.protocolID)
                           .arg(p.protocolName, names(p.primaryPoints), names(p.secondaryPoints),
                                groups(p.conditionalPoints));
        // Both rows of id 3 make one protocol each, named after the later
        // row and holding the points of both.
        QCOMPARE(summary,
                 QStringList({"3 Third again A,C/B [X]C [Y]A", "1 First B/ [X]A", "3 Third again A,C/B [X]C [Y]A"}));

        // Loaded on its own, a protocol comes out the same.
        ProtocolListItem alone;
        // Loading id 3 directly merges both id-3 rows, just as the full build does.
        alone.loadData(db(), 3);
        QCOMPARE(names(alone.primaryPoints), QString("A,C"));
        QCOMPARE(groups(alone.conditionalPoints), QString("[X]C [Y]A"));
    }

    // The build reads inside a transaction of its own, and leaves one that
    // was already open (the notes editor's) alone.
    void buildLeavesTransactionsAsFound() {
        // Builds once and discards the tree, only to check the state it leaves behind.
        useContent({{"LU 1", "LU", ""}, {"Back Shu", "Charts", ""}});
        { const ListItemSupervisor first(db()); }
        QVERIFY(!db().txtDB.inTransaction());
        QVERIFY(!notes().inTransaction());

        QVERIFY(notes().exec("BEGIN TRANSACTION"));
        // Item id 1 is the LU 1 row, the first row written to the fresh table.
        addNote(1, "LU", "pending");
        const ListItemSupervisor tree(db());
        QVERIFY(notes().inTransaction());
        // The build sees the uncommitted note in the open notes transaction and leaves that
        // transaction open.
        QVERIFY(tree.Points[0].listItems[0].keywords.endsWith("pending"));
        QVERIFY(notes().exec("COMMIT"));
    }

    void addListItemsByName() {
        useContent({{"Back Shu", "Charts", ""}}, {{1, "Cough", "", "", ""}});
        ListItemSupervisor tree(db());
        QCOMPARE(tree.charts.size(), 1);
        // The type is kept as written, so "CHARTS" adds a chart leaf of type "CHARTS".
        tree.addListItems("CHARTS");
        QCOMPARE(tree.charts.size(), 2);
        QCOMPARE(tree.charts.last().ItemType, QString("CHARTS"));
        // "points" adds nothing to the charts or to the protocols.
        tree.addListItems("points");
        QCOMPARE(tree.charts.size(), 2);
        QCOMPARE(tree.protocols.listItems.size(), 1);
    }

    void missingTablesGiveAnEmptyTree() {
        db().txtDB.close();
        // A database without the content tables.
        QVERIFY(TestSupport::createDatabase(path("empty.dat"), {"CREATE TABLE other (x)"}));
        QVERIFY(db().txtDB.open(path("empty.dat"), key(), SqlConnection::OpenMode::ReadOnly));
        const ListItemSupervisor tree(db());
        // Every group is still present, empty and with rowID 0, and there are no charts or
        // protocols.
        QCOMPARE(tree.Points.size(), 15);
        for (const PointsLIWrapper &group : tree.Points) {
            QVERIFY(group.listItems.isEmpty());
            QCOMPARE(group.rowID, 0);
        }
        QVERIFY(tree.charts.isEmpty());
        QVERIFY(tree.protocols.listItems.isEmpty());
    }
};

TESSALY_TEST_MAIN(TestItemTree)
#include "tst_itemtree.moc"
