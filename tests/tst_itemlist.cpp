#include "App.h"
#include "ProjectPictures.h"
#include "Settings.h"
#include "DBUtils.h"
#include "CustomListBox.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

QByteArray key() { return QByteArray(Settings::DatabaseKey); }

// Records what the list asks the main window to do, one entry per call.
class RecordingHost : public ItemListHost {
public:
    QStringList calls;

    void loadPoint(int id) override { calls << QString("loadPoint(%1)").arg(id); }
    void loadChannel(const QString &code) override { calls << QString("loadChannel(%1)").arg(code); }
    void loadChart(int id) override { calls << QString("loadChart(%1)").arg(id); }
    void drawPicture(const QImage &picture, const QString &title) override {
        calls << QString("draw(%1x%2,'%3')").arg(picture.width()).arg(picture.height()).arg(title);
    }
    void loadEmptyPage() override { calls << "emptyPage"; }
    void setNotesIconEnabled(bool enabled) override { calls << (enabled ? "enable" : "disable"); }
    void setNotesIcon(const QImage &icon) override {
        if (!icon.isNull() && icon == notes_icon())
            calls << "icon=normal";
        else if (!icon.isNull() && icon == notes_icon_grey())
            calls << "icon=grey";
        else
            calls << "icon=?";
    }
    void showNotesIcon(int state) override { calls << QString("show(%1)").arg(state); }

    // The calls that show an item, without the notes icon's.
    QStringList loads() const {
        QStringList out;
        for (const QString &c : calls)
            if (c.startsWith("load") || c.startsWith("draw") || c == "emptyPage")
                out << c;
        return out;
    }
};

// The content: rowids are given in the comments.
const QStringList ContentRows = {
    // point_name, type, indications
    "LU All|LU|lung overview zebra",         // 1
    "LU 1 Zhongfu|LU|cough wheezing",        // 2
    "LU 7 Lieque|LU|stiff neck",             // 3
    "ST All|ST|stomach overview okapi",      // 4
    "ST 36 Zusanli|ST|nausea fatigue",       // 5
    "EX-HN 3 Yintang|Extra|insomnia worry",  // 6
    "Five Elements|Charts|element cycle",    // 7
    "Command Points|Charts|command regions", // 8
};

struct Recipe {
    int id;
    QString condition, primary, secondary, conditional;
};
const QList<Recipe> Recipes = {
    {1, "Headache", "LU 7 Lieque, EX-HN 3 Yintang", "ST 36 Zusanli",
     "With nausea@ST 36 Zusanli|With cough@LU 1 Zhongfu"},
    {2, "Cough", "LU 1 Zhongfu", "", ""},
    {3, "Empty", "", "", ""},
    {4, "Twin", "LU 1 Zhongfu", "", ""},
    {5, "Twin", "", "ST 36 Zusanli", "Late@LU 7 Lieque"},
    {6, "Odd labels", "", "", "Charts@LU 1 Zhongfu"},
};

const QStringList Channels = {"LU", "LI", "ST", "SP", "HT", "SI", "BL",   "KI",
                              "PC", "TE", "GB", "LR", "CV", "GV", "Extra"};

QImage solid(QRgb colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestItemList : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<App> app;
    std::unique_ptr<CustomListBox> list;
    RecordingHost host;

    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    DBUtils &db() { return *app->myDBUtils; }

    void setTerm(const QString &term) { db().searchTerm = term; }

    // A fresh list with the three top folders, nothing selected.
    void newList() {
        list = std::make_unique<CustomListBox>();
        list->setHost(&host);
        list->PopulateMe();
        host.calls.clear();
    }

    // The index of the first row with that text in column 0, from `from` on.
    int find(const QString &text, int from = 0) const {
        for (int r = from; r < list->ListCount(); ++r)
            if (list->cell(r, 0) == text)
                return r;
        return -1;
    }
    // Opens the rows named in turn, each found below the one before.
    int open(const QStringList &texts) {
        int row = -1;
        for (const QString &text : texts) {
            row = find(text, row + 1);
            if (row < 0)
                return -1;
            list->setExpanded(row, true);
        }
        return row;
    }
    int findPath(const QStringList &texts) const {
        int row = -1;
        for (const QString &text : texts)
            if ((row = find(text, row + 1)) < 0)
                return -1;
        return row;
    }

    // A row as "text|key|kind|extra|tag", indented two blanks per level below
    // `base`, with "+" before open folders and "-" before closed ones.
    QString describe(int row, int base = 0) const {
        const ItemRowModel *m = list->rowModel();
        const QString mark = m->isFolder(row) ? (m->isExpanded(row) ? "+" : "-") : "";
        return QString(2 * (m->depth(row) - base), u' ') + mark +
               QStringList{list->cell(row, 0), list->cell(row, 1), list->cell(row, 2), list->cell(row, 3),
                           list->RowTag(row)}
                   .join("|");
    }
    // The rows of a folder's subtree, one level below it at indent 0.
    QStringList subtree(int row) const {
        QStringList out;
        const int last = list->rowModel()->lastDescendant(row);
        for (int r = row + 1; r <= last; ++r)
            out << describe(r, list->rowModel()->depth(row) + 1);
        return out;
    }
    QStringList directChildren(int row) const {
        QStringList out;
        const int depth = list->rowModel()->depth(row);
        for (const QString &line : subtree(row))
            if (!line.startsWith(' '))
                out << line;
        Q_UNUSED(depth);
        return out;
    }
    QStringList allRows() const {
        QStringList out;
        for (int r = 0; r < list->ListCount(); ++r)
            out << describe(r);
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        app = std::make_unique<App>();
        app->debug = false;
        App::setResourcesFolderOverride(dir.path());
        ProjectPictures::clearCache();
        QVERIFY(solid(0xff40a040).save(path("notes_icon.png")));
        QVERIFY(solid(0xff808080).save(path("notes_icon_grey.png")));

        QVERIFY(TestSupport::createDatabase(path("tu.dat"),
                                            {TestSupport::PointInformationTable, TestSupport::CookbookTable}));
        SqlConnection content;
        QVERIFY(content.open(path("tu.dat"), key(), SqlConnection::OpenMode::ReadWrite));
        for (const QString &row : ContentRows) {
            const QStringList f = row.split('|');
            QVERIFY(content.exec("INSERT INTO PointInformation (point_name, type, indications) VALUES (?, ?, ?)",
                                 {f[0], f[1], f[2]}));
        }
        for (const Recipe &r : Recipes)
            QVERIFY(content.exec("INSERT INTO Cookbook VALUES (?, ?, ?, ?, ?)",
                                 {r.id, r.condition, r.primary, r.secondary, r.conditional}));
        content.close();
        QVERIFY(
            TestSupport::addPicture(path("hinh.dat"), "InstructionsScreen", TestSupport::encodeImage(40, 30, "PNG")));

        app->myDBUtils = std::make_unique<DBUtils>();
        QVERIFY(!db().quitRequested());
    }
    void init() {
        setTerm(QString());
        app->currPicture = QImage();
        app->currTitle = "old title";
        app->currItemType = "old type";
        app->currItemHTML = "old page";
        newList();
    }
    void cleanup() { list.reset(); }
    void cleanupTestCase() {
        list.reset();
        app.reset();
    }

    // --- rows ---------------------------------------------------------------

    void topFolders() {
        QCOMPARE(allRows(), (QStringList{"-Points||||folder", "-Protocols||||folder", "-Charts||||folder"}));
        QCOMPARE(list->ListIndex(), -1);
        QVERIFY(list->LIS);
        QVERIFY(host.calls.isEmpty());
    }

    // What a top folder opens into, with and without a search term.
    void openTopFolder_data() {
        // clang-format off
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("children");

        QStringList allChannels;
        for (const QString &c : Channels)
            allChannels << QString("-%1|%1|Channel|%2|folder").arg(c, c == "LU" ? "1" : c == "ST" ? "4" : "0");
        const QStringList allProtocols = {"-Headache|1|Protocol||folder", "-Cough|2|Protocol||folder",
                                          "-Empty|3|Protocol||folder",    "-Twin|4|Protocol||folder",
                                          "-Twin|5|Protocol||folder",     "-Odd labels|6|Protocol||folder"};
        const QStringList allCharts = {"Five Elements|7|Chart||", "Command Points|8|Chart||"};

        QTest::newRow("points, no term") << "" << "Points" << allChannels;
        QTest::newRow("points, blank term") << "   " << "Points" << allChannels;
        QTest::newRow("points, term in one point") << "nausea" << "Points" << QStringList{"-ST|ST|Channel|4|folder"};
        QTest::newRow("points, letter case ignored") << "NAUSEA" << "Points" << QStringList{"-ST|ST|Channel|4|folder"};
        QTest::newRow("points, term in points of two groups") << "i" << "Points" << QStringList{"-LU|LU|Channel|1|folder", "-ST|ST|Channel|4|folder", "-Extra|Extra|Channel|0|folder"};
        QTest::newRow("points, term only in a channel overview") << "zebra" << "Points" << QStringList{};
        QTest::newRow("points, term matches nothing") << "xyzzy" << "Points" << QStringList{};
        QTest::newRow("charts, no term") << "" << "Charts" << allCharts;
        QTest::newRow("charts, term") << "Cycle" << "Charts" << QStringList{"Five Elements|7|Chart||"};
        QTest::newRow("charts, term matches nothing") << "xyzzy" << "Charts" << QStringList{};
        QTest::newRow("protocols, no term") << "" << "Protocols" << allProtocols;
        QTest::newRow("protocols, by name only") << "twin" << "Protocols" << QStringList{"-Twin|4|Protocol||folder", "-Twin|5|Protocol||folder"};
        // "cough" is in LU 1's text and in the label "With cough" of
        // Headache, but only Cough has it in its name.
        QTest::newRow("protocols, points do not count") << "cough" << "Protocols" << QStringList{"-Cough|2|Protocol||folder"};
        QTest::newRow("protocols, term matches nothing") << "xyzzy" << "Protocols" << QStringList{};
        // clang-format on
    }
    void openTopFolder() {
        QFETCH(QString, term);
        QFETCH(QString, folder);
        QFETCH(QStringList, children);
        setTerm(term);
        const int row = open({folder});
        QVERIFY(row >= 0);
        QVERIFY(list->Expanded(row));
        QCOMPARE(directChildren(row), children);
        // The other top folders stay where they were, closed.
        QCOMPARE(list->ListCount(), 3 + children.size());
        for (const QString top : {"Points", "Protocols", "Charts"})
            if (top != folder)
                QVERIFY(!list->Expanded(find(top)));
    }

    // A channel row opens into its points, filtered by the term on their
    // keywords; a point row has four cells, the last its type.
    void openChannel_data() {
        // clang-format off
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QStringList>("points");
        QTest::newRow("LU, no term") << "" << "LU" << QStringList{"LU 1 Zhongfu|2|Point|LU|", "LU 7 Lieque|3|Point|LU|"};
        QTest::newRow("LU, term") << "neck" << "LU" << QStringList{"LU 7 Lieque|3|Point|LU|"};
        QTest::newRow("Extra") << "" << "Extra" << QStringList{"EX-HN 3 Yintang|6|Point|Extra|"};
        QTest::newRow("a group without points") << "" << "GV" << QStringList{};
        // clang-format on
    }
    void openChannel() {
        QFETCH(QString, term);
        QFETCH(QString, channel);
        QFETCH(QStringList, points);
        setTerm(term);
        const int row = open({"Points", channel});
        QVERIFY(row > 0);
        QCOMPARE(subtree(row), points);
    }

    // A protocol row opens its whole subtree at once, unfiltered.
    void openProtocol_data() {
        // clang-format off
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("nth"); // which row of that name
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QStringList>("tree");
        QTest::newRow("all three groups") << "" << 0 << "Headache" << QStringList{"+Primary Points|1|Primary||",         "  LU 7 Lieque|3|Point|LU|", "  EX-HN 3 Yintang|6|Point|Extra|",    "+Secondary Points|1|Secondary||", "  ST 36 Zusanli|5|Point|ST|",         "+Conditional Points|1|Conditional||", "  +With nausea|1|ConditionalLabel||", "    ST 36 Zusanli|5|Point|ST|", "  +With cough|1|ConditionalLabel||",  "    LU 1 Zhongfu|2|Point|LU|"};
        QTest::newRow("only primary points") << "" << 0 << "Cough" << QStringList{"+Primary Points|2|Primary||", "  LU 1 Zhongfu|2|Point|LU|"};
        QTest::newRow("no points at all") << "" << 0 << "Empty" << QStringList{};
        // Either row of a shared name gets the group folders of both
        // protocols, all with its own key, so they list its points only.
        QTest::newRow("two protocols of one name, first") << "" << 0 << "Twin" << QStringList{"+Primary Points|4|Primary||", "  LU 1 Zhongfu|2|Point|LU|", "+Secondary Points|4|Secondary||", "+Conditional Points|4|Conditional||"};
        QTest::newRow("two protocols of one name, second") << "" << 1 << "Twin" << QStringList{"+Primary Points|5|Primary||",  "+Secondary Points|5|Secondary||", "  ST 36 Zusanli|5|Point|ST|",  "+Conditional Points|5|Conditional||", "  +Late|5|ConditionalLabel||", "    LU 7 Lieque|3|Point|LU|"};
        // A label named like a top folder also gets that folder's rows.
        QTest::newRow("label named Charts") << "" << 0 << "Odd labels" << QStringList{"+Conditional Points|6|Conditional||", "  +Charts|6|ConditionalLabel||", "    Five Elements|7|Chart||", "    Command Points|8|Chart||", "    LU 1 Zhongfu|2|Point|LU|"};
        // Found by name, shown with points that do not hold the term.
        QTest::newRow("points not filtered") << "Headache" << 0 << "Headache" << QStringList{"+Primary Points|1|Primary||",         "  LU 7 Lieque|3|Point|LU|", "  EX-HN 3 Yintang|6|Point|Extra|",    "+Secondary Points|1|Secondary||", "  ST 36 Zusanli|5|Point|ST|",         "+Conditional Points|1|Conditional||", "  +With nausea|1|ConditionalLabel||", "    ST 36 Zusanli|5|Point|ST|", "  +With cough|1|ConditionalLabel||",  "    LU 1 Zhongfu|2|Point|LU|"};
        // clang-format on
    }
    void openProtocol() {
        QFETCH(QString, term);
        QFETCH(int, nth);
        QFETCH(QString, protocol);
        QFETCH(QStringList, tree);
        setTerm(term);
        list->setExpanded(find("Protocols"), true);
        int row = find(protocol);
        for (int i = 0; i < nth; ++i)
            row = find(protocol, row + 1);
        QVERIFY(row > 0);
        list->setExpanded(row, true);
        QCOMPARE(subtree(row), tree);

        // Closed and opened again, the subtree is built anew, open again.
        const int count = list->ListCount();
        list->setExpanded(row, false);
        QCOMPARE(list->ListCount(), count - tree.size());
        QVERIFY(subtree(row).isEmpty());
        list->setExpanded(row, true);
        QCOMPARE(subtree(row), tree);
    }

    // Rows open only once, plain rows never; rows that do not exist are
    // left alone.
    void openState() {
        const int lu = open({"Points", "LU"});
        const int count = list->ListCount();
        list->setExpanded(lu, true);
        list->setExpanded(lu + 1, true); // a point row
        list->setExpanded(-1, true);
        list->setExpanded(-1, false);
        list->setExpanded(count, true);
        QCOMPARE(list->ListCount(), count);
        QVERIFY(!list->Expanded(lu + 1));
        QVERIFY(!list->Expanded(-1));
        QVERIFY(!list->Expanded(count));
        QCOMPARE(list->cell(-1, 0), QString());
        QCOMPARE(list->cell(0, 4), QString());
        QCOMPARE(list->RowTag(count), QString());
    }

    // Closing a folder takes its whole subtree away and nothing else; the
    // rows below move up.
    void closeFolder() {
        open({"Points", "LU"});
        open({"Protocols", "Headache"});
        const QStringList before = allRows();
        const int points = find("Points");
        const int protocols = find("Protocols");
        list->setExpanded(points, false);
        QCOMPARE(allRows().size(), before.size() - (protocols - points - 1));
        QCOMPARE(allRows().mid(1), before.mid(protocols));
        list->setExpanded(find("Protocols"), false);
        QCOMPARE(allRows(), (QStringList{"-Points||||folder", "-Protocols||||folder", "-Charts||||folder"}));
    }

    // The walk over the rows reaches the folders that appear as their
    // parents open, and closing leaves only the top folders.
    void setAllExpanded_data() {
        // clang-format off
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("shown"); // column 0 of every row, in order
        QTest::newRow("no term") << "" << QStringList{"Points", "LU", "LU 1 Zhongfu", "LU 7 Lieque", "LI", "ST", "ST 36 Zusanli", "SP", "HT", "SI", "BL", "KI", "PC", "TE", "GB", "LR", "CV", "GV", "Extra", "EX-HN 3 Yintang", "Protocols", "Headache", "Primary Points", "LU 7 Lieque", "EX-HN 3 Yintang", "Secondary Points", "ST 36 Zusanli", "Conditional Points", "With nausea", "ST 36 Zusanli", "With cough", "LU 1 Zhongfu", "Cough", "Primary Points", "LU 1 Zhongfu", "Empty", "Twin", "Primary Points", "LU 1 Zhongfu", "Secondary Points", "Conditional Points", "Twin", "Primary Points", "Secondary Points", "ST 36 Zusanli", "Conditional Points", "Late", "LU 7 Lieque", "Odd labels", "Conditional Points", "Charts", "Five Elements", "Command Points", "LU 1 Zhongfu", "Charts", "Five Elements", "Command Points"};
        QTest::newRow("term") << "neck" << QStringList{"Points", "LU", "LU 7 Lieque", "Protocols", "Charts"};
        // clang-format on
    }
    void setAllExpanded() {
        QFETCH(QString, term);
        QFETCH(QStringList, shown);
        setTerm(term);
        list->setAllExpanded(true);
        QStringList texts;
        for (int r = 0; r < list->ListCount(); ++r) {
            texts << list->cell(r, 0);
            // Every folder the walk met is open; rows tagged "folder" under
            // a label folder ("Charts" in "Odd labels") have no tag.
            if (list->RowTag(r) == "folder")
                QVERIFY2(list->Expanded(r), qPrintable(describe(r)));
        }
        QCOMPARE(texts, shown);
        list->setAllExpanded(true); // already open: nothing changes
        QCOMPARE(list->ListCount(), shown.size());
        list->setAllExpanded(false);
        QCOMPARE(allRows(), (QStringList{"-Points||||folder", "-Protocols||||folder", "-Charts||||folder"}));
    }

    // A search: everything closed, then opened again under the new term.
    void searchReopens() {
        list->setAllExpanded(true);
        setTerm("nausea");
        list->setAllExpanded(false);
        list->setAllExpanded(true);
        QStringList texts;
        for (int r = 0; r < list->ListCount(); ++r)
            texts << list->cell(r, 0);
        QCOMPARE(texts, (QStringList{"Points", "ST", "ST 36 Zusanli", "Protocols", "Charts"}));
        // Folders opened before the term changed keep their rows until
        // they are opened again.
        setTerm("");
        QCOMPARE(list->ListCount(), 5);
        list->setExpanded(find("Charts"), false);
        list->setExpanded(find("Charts"), true);
        QCOMPARE(list->ListCount(), 7);
        QCOMPARE(list->cell(2, 0), QString("ST 36 Zusanli"));
        QCOMPARE(list->cell(3, 0), QString("Protocols"));
    }

    // A new item tree is used by the next opening only.
    void replacedTree() {
        open({"Points"});
        const QStringList before = allRows();
        list->LIS = std::make_unique<ListItemSupervisor>(db());
        QCOMPARE(allRows(), before);
        list->setExpanded(find("Charts"), true);
        QCOMPARE(list->ListCount(), before.size() + 2);
        // Without a tree, folders open empty.
        list->LIS.reset();
        list->setExpanded(find("Protocols"), true);
        QVERIFY(list->Expanded(find("Protocols")));
        QCOMPARE(list->ListCount(), before.size() + 2);
    }

    // --- what a selection shows ----------------------------------------------

    void dispatch_data() {
        // clang-format off
        QTest::addColumn<QStringList>("path"); // rows to open, the last is selected
        QTest::addColumn<QStringList>("calls");
        const QStringList off = {"disable", "icon=grey"};
        const QStringList on = {"enable", "icon=normal"};
        QTest::newRow("point") << QStringList{"Points", "LU", "LU 7 Lieque"} << off + QStringList{"loadPoint(3)"} + on + QStringList{"show(1)"};
        QTest::newRow("extra point") << QStringList{"Points", "Extra", "EX-HN 3 Yintang"} << off + QStringList{"loadPoint(6)"} + on + QStringList{"show(1)"};
        QTest::newRow("channel") << QStringList{"Points", "ST"} << off + QStringList{"loadChannel(ST)"} + on + QStringList{"show(1)"};
        QTest::newRow("chart") << QStringList{"Charts", "Command Points"} << off + on + QStringList{"loadChart(8)", "show(1)"};
        QTest::newRow("point under a protocol") << QStringList{"Protocols", "Headache", "Conditional Points", "With cough", "LU 1 Zhongfu"} << off + QStringList{"loadPoint(2)"} + on + QStringList{"show(1)"};
        QTest::newRow("Points folder") << QStringList{"Points"} << off + QStringList{"draw(40x30,'')", "emptyPage", "show(1)"};
        QTest::newRow("Protocols folder") << QStringList{"Protocols"} << off + QStringList{"show(1)"};
        QTest::newRow("Charts folder") << QStringList{"Charts"} << off + QStringList{"show(1)"};
        QTest::newRow("protocol") << QStringList{"Protocols", "Cough"} << off + QStringList{"show(1)"};
        QTest::newRow("group folder") << QStringList{"Protocols", "Headache", "Secondary Points"} << off + QStringList{"show(1)"};
        QTest::newRow("condition-label folder") << QStringList{"Protocols", "Headache", "Conditional Points", "With nausea"} << off + QStringList{"show(1)"};
        // clang-format on
    }
    void dispatch() {
        QFETCH(QStringList, path);
        QFETCH(QStringList, calls);
        for (const QString &text : path.mid(0, path.size() - 1))
            list->setExpanded(findPath(path.mid(0, path.indexOf(text) + 1)), true);
        const int row = findPath(path);
        QVERIFY(row >= 0);
        host.calls.clear();
        list->setListIndex(row);
        QCOMPARE(list->ListIndex(), row);
        QCOMPARE(host.calls, calls);

        if (path == QStringList{"Points"}) {
            QCOMPARE(app->currPicture.size(), QSize(40, 30));
            QCOMPARE(app->currTitle, QString());
            QCOMPARE(app->currItemType, QString());
            QCOMPARE(app->currItemHTML, QString("old page"));
        } else {
            // The list itself leaves the shown item to the main window.
            QVERIFY(app->currPicture.isNull());
            QCOMPARE(app->currTitle, QString("old title"));
            QCOMPARE(app->currItemType, QString("old type"));
        }
    }

    // The change handling runs for every setting of the selection, also of
    // the row already selected (the notes editor relies on it), and only
    // once when the host selects another row while one is being shown.
    void changeHandling() {
        open({"Points", "LU"});
        const int point = find("LU 1 Zhongfu");
        list->setListIndex(point);
        list->setListIndex(point);
        QCOMPARE(host.loads(), (QStringList{"loadPoint(2)", "loadPoint(2)"}));

        host.calls.clear();
        list->setListIndex(-1);
        QCOMPARE(list->ListIndex(), -1);
        list->setListIndex(list->ListCount());
        QCOMPARE(list->ListIndex(), -1);
        list->LoadCurrItem();
        list->Event_DoubleClick();
        QVERIFY(host.calls.isEmpty());

        // A host that selects another row while showing one.
        struct Reselecting : RecordingHost {
            CustomListBox *list = nullptr;
            int target = -1;
            void loadPoint(int id) override {
                RecordingHost::loadPoint(id);
                if (target >= 0)
                    list->setListIndex(std::exchange(target, -1));
            }
        } reselecting;
        reselecting.list = list.get();
        reselecting.target = find("LU 7 Lieque");
        list->setHost(&reselecting);
        list->setListIndex(point);
        QCOMPARE(list->ListIndex(), find("LU 7 Lieque"));
        QCOMPARE(reselecting.loads(), (QStringList{"loadPoint(2)", "loadPoint(3)"}));
    }

    // Opening a channel shows the selected row's item again; opening other
    // folders does not; closing any folder does.
    void reloadOnOpenAndClose() {
        const int points = find("Points");
        list->setExpanded(points, true);
        list->setListIndex(find("Charts"));
        list->setExpanded(find("Charts"), true);
        const int chart = find("Five Elements");
        list->setListIndex(chart);
        host.calls.clear();

        list->setExpanded(find("LU"), true);
        QCOMPARE(host.loads(), QStringList{"loadChart(7)"});
        list->setExpanded(find("Protocols"), true);
        QCOMPARE(host.loads(), QStringList{"loadChart(7)"});
        list->setExpanded(find("Protocols"), false);
        QCOMPARE(host.loads(), (QStringList{"loadChart(7)", "loadChart(7)"}));
        list->setExpanded(find("LU"), false);
        QCOMPARE(host.loads().size(), 3);
    }

    // Opening everything reloads the shown item once, not once per channel.
    void setAllExpandedReloadsOnce() {
        list->setExpanded(find("Points"), true);
        list->setListIndex(find("GV"));
        host.calls.clear();
        list->setAllExpanded(true);
        QCOMPARE(host.loads(), QStringList{"loadChannel(GV)"});
        host.calls.clear();
        list->setAllExpanded(false);
        // GV went away with "Points": no row is selected, GV stays shown.
        QCOMPARE(list->ListIndex(), -1);
        QCOMPARE(host.loads(), QStringList());
        list->setListIndex(-1);
        host.calls.clear();
        list->setAllExpanded(true);
        QVERIFY(host.calls.isEmpty());
    }

    // The selection stays on its row while rows come and go above it, a
    // folder directly above it included; when its row is taken away no row
    // is selected, nothing else is shown and the notes icon greys.
    void selectionFollowsRow() {
        list->setListIndex(find("Charts"));
        list->setExpanded(find("Points"), true);
        QCOMPARE(list->cell(list->ListIndex(), 0), QString("Charts"));
        QCOMPARE(list->ListIndex(), 2 + 15);
        list->setExpanded(find("Points"), false);
        QCOMPARE(list->ListIndex(), 2);

        open({"Points", "ST"});
        list->setListIndex(find("SP"));
        list->setExpanded(find("ST"), false);
        list->setExpanded(find("ST"), true); // the folder right above it
        QCOMPARE(list->cell(list->ListIndex(), 0), QString("SP"));
        list->setListIndex(find("ST 36 Zusanli"));
        host.calls.clear();
        list->setExpanded(find("ST"), false);
        QCOMPARE(list->ListIndex(), -1);
        QCOMPARE(host.loads(), QStringList());
        QCOMPARE(host.calls, (QStringList{"disable", "icon=grey", "show(1)"}));
        list->setExpanded(find("ST"), true);
        QCOMPARE(list->ListIndex(), -1);
        list->setExpanded(find("Points"), false);
        QCOMPARE(list->ListIndex(), -1);
        QCOMPARE(host.loads(), QStringList());
    }

    // A folder that opens directly above the selected row pushes the row
    // down; the selection goes with it, so that the notes icon still acts on
    // the item the user chose.
    void selectionStaysWhenFolderDirectlyAboveOpens_data() {
        // clang-format off
        QTest::addColumn<QStringList>("opened"); // opened first, in turn
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("folderAbove"); // the row just above the selection
        QTest::newRow("top folder") << QStringList{} << "Protocols" << "Points";
        QTest::newRow("top folder below an open one") << QStringList{"Points"} << "Charts" << "Protocols";
        QTest::newRow("channel") << QStringList{"Points"} << "LI" << "LU";
        QTest::newRow("protocol") << QStringList{"Protocols"} << "Cough" << "Headache";
        // clang-format on
    }
    void selectionStaysWhenFolderDirectlyAboveOpens() {
        QFETCH(QStringList, opened);
        QFETCH(QString, selected);
        QFETCH(QString, folderAbove);
        for (const QString &name : opened)
            list->setExpanded(find(name), true);
        const int row = find(selected);
        QVERIFY(row > 0);
        QCOMPARE(list->cell(row - 1, 0), folderAbove);
        list->setListIndex(row);
        const QString keyBefore = list->cell(row, 1);

        list->setExpanded(row - 1, true);
        QVERIFY(list->Expanded(find(folderAbove)));
        QVERIFY(find(selected) > row); // the folder's rows came in between
        QCOMPARE(list->ListIndex(), find(selected));
        QCOMPARE(list->cell(list->ListIndex(), 0), selected);
        QCOMPARE(list->cell(list->ListIndex(), 1), keyBefore);
    }

    // A double-click opens a closed folder, closes an open one, and changes
    // nothing on a plain row.
    void doubleClick() {
        const int points = find("Points");
        list->setListIndex(points);
        list->Event_DoubleClick();
        QVERIFY(list->Expanded(points));
        QCOMPARE(list->ListCount(), 3 + 15);
        list->Event_DoubleClick();
        QVERIFY(!list->Expanded(points));
        QCOMPARE(list->ListCount(), 3);

        open({"Charts"});
        list->setListIndex(find("Five Elements"));
        host.calls.clear();
        list->Event_DoubleClick();
        QCOMPARE(list->ListCount(), 5);
        QVERIFY(host.calls.isEmpty());
    }

    // --- painting --------------------------------------------------------------

    void rowLook() {
        open({"Points", "LU"});
        list->setListIndex(3);
        const ItemRowModel *m = list->rowModel();
        for (int r = 0; r < 6; ++r) {
            const QModelIndex i = m->index(r);
            const QColor expected = r == 3       ? QColor(204, 204, 204)
                                    : r % 2 == 0 ? QColor(249, 249, 249)
                                                 : QColor(240, 240, 255);
            QCOMPARE(i.data(Qt::BackgroundRole).value<QBrush>().color(), expected);
            const bool folder = list->RowTag(r) == "folder";
            QCOMPARE(i.data(Qt::DisplayRole).toString(), list->cell(r, 0));
            QCOMPARE(i.data(Qt::FontRole).value<QFont>().bold(), folder);
            QCOMPARE(i.data(Qt::ForegroundRole).isValid(), folder);
            if (folder)
                QCOMPARE(i.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(68, 153, 68));
        }
        // The colours follow the selection.
        list->setListIndex(4);
        QCOMPARE(m->index(3).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(240, 240, 255));
        QCOMPARE(m->index(4).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(204, 204, 204));
    }

    // --- through the widget -------------------------------------------------

    void widgetClicks() {
        list->resize(258, 549);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        list->setExpanded(0, true);
        list->setListIndex(0);
        host.calls.clear();
        auto rect = [&](int row) { return list->visualRect(list->rowModel()->index(row)); };
        auto textPoint = [&](int row) {
            const QRect r = rect(row);
            return QPoint(ItemRowDelegate::textLeft(r, list->rowModel()->depth(row)) + 10, r.center().y());
        };
        QVERIFY(rect(0).width() >= list->viewport()->width() - 1);

        // A click on a row selects it and shows it.
        const int st = find("ST");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, textPoint(st));
        QCOMPARE(list->ListIndex(), st);
        QCOMPARE(host.loads(), QStringList{"loadChannel(ST)"});

        // A click on a closed folder's arrow opens it and leaves the
        // selection; the channel's own item is shown again.
        const int lu = find("LU");
        host.calls.clear();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ItemRowDelegate::arrowRect(rect(lu), 1).center());
        QVERIFY(list->Expanded(lu));
        QCOMPARE(list->ListIndex(), find("ST"));
        QCOMPARE(host.loads(), QStringList{"loadChannel(ST)"});

        // A double-click on a folder opens it, and again closes it.
        const int charts = find("Charts");
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, textPoint(charts));
        QCOMPARE(list->ListIndex(), charts);
        QVERIFY(list->Expanded(charts));
        QCOMPARE(list->cell(charts + 1, 0), QString("Five Elements"));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, textPoint(charts));
        QVERIFY(!list->Expanded(charts));

        // A double-click on a point shows it and changes nothing else.
        const int count = list->ListCount();
        host.calls.clear();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, textPoint(lu + 2));
        QCOMPARE(list->ListIndex(), lu + 2);
        QCOMPARE(list->ListCount(), count);
        QCOMPARE(host.loads(), QStringList{"loadPoint(3)"});

        // A click below the last row keeps the selection.
        list->setExpanded(find("Points"), false);
        QCOMPARE(list->ListIndex(), -1);
        list->setListIndex(0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(50, list->viewport()->height() - 3));
        QCOMPARE(list->ListIndex(), 0);
        list->setListIndex(2);

        // What is drawn: the selected row grey, the others alternating.
        const QImage shot = list->viewport()->grab().toImage();
        auto colourAt = [&](int row) { return QColor(shot.pixel(rect(row).right() - 3, rect(row).center().y())); };
        QCOMPARE(colourAt(2), QColor(204, 204, 204));
        QCOMPARE(colourAt(0), QColor(249, 249, 249));
        QCOMPARE(colourAt(1), QColor(240, 240, 255));
    }

    void widgetKeys() {
        list->resize(258, 300);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        list->setFocus();

        // With nothing selected, only the down arrow acts: it selects row 0.
        QTest::keyClick(list.get(), Qt::Key_Up);
        QTest::keyClick(list.get(), Qt::Key_Right);
        QTest::keyClick(list.get(), Qt::Key_Left);
        QCOMPARE(list->ListIndex(), -1);
        QCOMPARE(list->ListCount(), 3);
        QVERIFY(host.calls.isEmpty());
        QTest::keyClick(list.get(), Qt::Key_Down);
        QCOMPARE(list->ListIndex(), 0);

        // Right opens, left closes, each only once.
        QTest::keyClick(list.get(), Qt::Key_Right);
        QVERIFY(list->Expanded(0));
        QTest::keyClick(list.get(), Qt::Key_Right);
        QCOMPARE(list->ListCount(), 18);
        QTest::keyClick(list.get(), Qt::Key_Left);
        QVERIFY(!list->Expanded(0));
        QTest::keyClick(list.get(), Qt::Key_Right);

        // Up at the first row and down at the last change nothing.
        QTest::keyClick(list.get(), Qt::Key_Up);
        QCOMPARE(list->ListIndex(), 0);
        host.calls.clear();
        for (int i = 1; i < list->ListCount(); ++i)
            QTest::keyClick(list.get(), Qt::Key_Down);
        QCOMPARE(list->ListIndex(), list->ListCount() - 1);
        QCOMPARE(list->cell(list->ListIndex(), 0), QString("Charts"));
        QCOMPARE(host.loads().first(), QString("loadChannel(LU)"));
        QCOMPARE(host.loads().size(), 15);
        QTest::keyClick(list.get(), Qt::Key_Down);
        QCOMPARE(list->ListIndex(), list->ListCount() - 1);
        // The selected row is scrolled into view.
        QVERIFY(list->viewport()->rect().contains(list->visualRect(list->rowModel()->index(list->ListIndex()))));
        QTest::keyClick(list.get(), Qt::Key_Home);
        QCOMPARE(list->ListIndex(), 0);
    }
};

TESSALY_TEST_MAIN(TestItemList)
#include "tst_itemlist.moc"
