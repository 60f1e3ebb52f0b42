/*
 * Tests ListItem's page text, pictures, notes and keywords, and PageHighlighter, against a
 * temporary resources folder holding a points database and a picture database. initTestCase writes
 * the fixture once, then creates the App and its DBUtils pointed at that folder. init empties the
 * notes table and the search term before every test, because both feed into the pages and
 * keywords. Most checks build a ListItem with only an id or a name set and compare whole pages of
 * PageHead plus body plus PageTail.
 */
#include "App.h"
#include "Settings.h"
#include "DBUtils.h"
#include "ListItem.h"
#include "PageHighlighter.h"
#include "TestSupport.h"

#include <QApplication>
#include <QtTest>

#include <memory>

namespace {

// Taken from PageHighlighter itself, so the expected strings follow whatever opening tag the
// highlighter inserts; hl builds a match exactly as the highlighter wraps it.
const QString Span = QString::fromUtf16(PageHighlighter::SpanOpen);
const QString EndSpan = QStringLiteral("</span>");
QString hl(const QString &text) { return Span + text + EndSpan; }

// Eleven columns in the order of every fixture row below, matching the eleven placeholders of the
// insert.
const QString PointColumns =
    QStringLiteral("point_name, type, chinese_name, english_name, location, attributes, tcmActions, indications, "
                   "secondaryIndications, needle_info, cautions");

// The rows of the fixture, in rowid order from 1.
enum Row { LungAll = 1, Lung1, Lung2, Extra1, BackShu, Unlisted, EmptyAll, Quoted, Sparse };

} // namespace

// Owns the fixture folder and the App; the Row enum depends on the rows being inserted in their
// listed order, so that rowids run from 1 to 9.
class TestListItem : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Made only after the fixture files exist and released in cleanupTestCase;
    // noDatabaseFindsNothing briefly takes its DBUtils away.
    std::unique_ptr<App> app;

    // Dereferences myDBUtils, so it must not be called while noDatabaseFindsNothing has moved it
    // out.
    DBUtils &db() { return *app->myDBUtils; }
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // Dereferences the writer without a check; initTestCase verifies that one is available.
    SqlConnection &noteWriter() { return *db().notes.forWriting(); }
    void clearNotes() { QVERIFY(noteWriter().exec("delete from notes")); }
    void addNote(int id, const QString &type, const QString &value) {
        // Bound parameters carry the values, so a type containing a quote is stored as it is.
        QVERIFY(noteWriter().exec("insert into notes(item_id, item_type, value) values (?, ?, ?)", {id, type, value}));
    }
    // Only the id is set; name and type are left for ListItem to fill from the row.
    static ListItem itemWithID(int id) {
        ListItem item;
        item.myID = id;
        return item;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // Both database files go in the same folder that the App is later pointed at.
        QVERIFY(TestSupport::createDatabase(path("tu.dat"), {TestSupport::PointInformationTable}));
        // The first row has a description only and stands for a channel overview; the chart row
        // holds ready-made HTML in its attributes column; "Zu's Point" tests a quote in a name;
        // "SP 1" has every column but name and type empty.
        const QList<QVariantList> rows = {
            {"LU All", "LU", "", "", "", "The lung channel.", "", "", "", "", ""},
            {"LU 1", "LU", "Zhongfu", "Central Treasury", "Chest", "Mu point", "Descends qi", "Cough", "Fullness",
             "Oblique 0.5", "Pneumothorax"},
            {"LU 2", "LU", "Yunmen", "", "Below clavicle", "", "", "Asthma", "", "", ""},
            {"Yintang", "Extra", "Yin Tang", "Hall of Impression", "Between the eyebrows", "", "", "Headache", "", "",
             ""},
            {"back shu", "Charts", "", "", "", "<p>Chart &amp; table</p>", "", "shu points", "", "", ""},
            {"Unlisted Chart", "Charts", "", "", "", "", "", "", "", "", ""},
            {"GV All", "GV", "", "", "", "", "", "", "", "", ""},
            {"Zu's Point", "ST", "Zu", "", "", "", "", "", "", "", ""},
            {"SP 1", "SP", "", "", "", "", "", "", "", "", ""},
        };
        QVERIFY(TestSupport::insertRows(
            path("tu.dat"), "INSERT INTO PointInformation (" + PointColumns + ") VALUES (?,?,?,?,?,?,?,?,?,?,?)",
            rows));

        // Pictures told apart by their colour; one is stored under the empty
        // name to see when that name is asked for.
        const QList<std::pair<QString, QRgb>> pictures = {
            {"Chart_BackShu_Portrait", 0xff0000ff}, {"LU 1", 0xff00ff00}, {"LU All", 0xffff0000}, {"", 0xff000000}};
        // Every colour has a full alpha byte, so none of them equals 0, which the pictures test
        // uses to mean no picture.
        for (const auto &[name, colour] : pictures)
            QVERIFY(TestSupport::addPicture(path("hinh.dat"), name, TestSupport::encodeImage(4, 4, "PNG", colour)));

        app = std::make_unique<App>();
        // The override is set before DBUtils is made, so the DBUtils made next looks in the
        // fixture folder.
        App::setResourcesFolderOverride(dir.path());
        app->myDBUtils = std::make_unique<DBUtils>();
        // Setup must not have asked to quit, and a notes writer must exist before any test writes
        // notes.
        QVERIFY(!db().quitRequested());
        QVERIFY(db().notes.forWriting());
    }

    void init() {
        clearNotes();
        // GetText highlights this term, so a term left over from one test would change the next
        // test's pages.
        db().searchTerm.clear();
    }

    void cleanupTestCase() { app.reset(); }

    void pageHeadIsTheFixedText() {
        // The head's exact length is pinned at 258 characters: any edit to the fixed text fails
        // here first, as well as in every page comparison.
        QCOMPARE(ListItem::PageHead.size(), 258);
        QVERIFY(ListItem::PageHead.startsWith("<html><head><META http-equiv=\"Content-Type\""));
        QVERIFY(ListItem::PageHead.endsWith("<body style=\"font-family:helvetica, sanserif\">"));
    }

    // The body of each layout, built from an item that has only its id (or,
    // for a channel, only its name) set, as the main window and the quiz do.
    void pageLayouts_data() {
        // clang-format off
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("includeName");
        QTest::addColumn<QString>("body");

        // A non-empty column gives "<h3>Label:</h3>value<br>", in this fixed order; the Chinese
        // name comes before these sections.
        const QString lu1Sections =
            "<h3>English Name:</h3>Central Treasury<br><h3>Location:</h3>Chest<br><h3>Attributes:</h3>Mu point<br>"
            "<h3>TCM Actions:</h3>Descends qi<br><h3>Indications:</h3>Cough<br><h3>Secondary Indications:</h3>"
            "Fullness<br><h3>Needle Information:</h3>Oblique 0.5<br><h3>Cautions:</h3>Pneumothorax<br>";
        QTest::newRow("point, titled") << int(Lung1) << "" << "" << true << "<center><h2>LU 1</h2></center><h3>Chinese Name:</h3>Zhongfu<br>" + lu1Sections;
        // For an ordinary point, leaving the name out drops only the centred title.
        QTest::newRow("point, untitled keeps Chinese name") << int(Lung1) << "" << "" << false << "<h3>Chinese Name:</h3>Zhongfu<br>" + lu1Sections;
        // LU 2's empty English name, attributes, actions, secondary indications, needling and
        // cautions produce no heading at all.
        QTest::newRow("point, empty columns have no section") << int(Lung2) << "" << "" << true << "<center><h2>LU 2</h2></center><h3>Chinese Name:</h3>Yunmen<br><h3>Location:</h3>Below clavicle<br>" "<h3>Indications:</h3>Asthma<br>";
        // With every column empty, only the title is left.
        QTest::newRow("point, every column empty") << int(Sparse) << "" << "" << true << "<center><h2>SP 1</h2></center>";
        const QString extraSections = "<h3>English Name:</h3>Hall of Impression<br><h3>Location:</h3>Between the "
                                      "eyebrows<br><h3>Indications:</h3>Headache<br>";
        QTest::newRow("extra point, titled has Chinese name") << int(Extra1) << "" << "" << true << "<center><h2>Yintang</h2></center><h3>Chinese Name:</h3>Yin Tang<br>" + extraSections;
        // For an Extra point the untitled form drops the Chinese name along with the title.
        QTest::newRow("extra point, untitled has no Chinese name") << int(Extra1) << "" << "" << false << extraSections;
        // A chart's attributes column is inserted as HTML, so its "&amp;" stays as written.
        QTest::newRow("chart, titled") << int(BackShu) << "" << "" << true << "<center><h2>back shu</h2></center><p>Chart &amp; table</p>";
        QTest::newRow("chart, untitled") << int(BackShu) << "" << "" << false << "<p>Chart &amp; table</p>";
        // The caller's lower-case "charts" type still gets the chart layout.
        QTest::newRow("tree chart typed 'charts'") << int(BackShu) << "back shu" << "charts" << false << "<p>Chart &amp; table</p>";
        // A chart with no page text gives an empty body when untitled.
        QTest::newRow("chart, empty page") << int(Unlisted) << "" << "" << false << "";
        QTest::newRow("channel, titled") << -1 << "LU All" << "" << true << "<center><h2>LU All</h2></center><h3>Description:</h3>The lung channel.<br>";
        // A channel keeps its title even when the name is left out, and its description comes from
        // the attributes column.
        QTest::newRow("channel, always titled") << -1 << "LU All" << "" << false << "<center><h2>LU All</h2></center><h3>Description:</h3>The lung " "channel.<br>";
        // The Description section stays even when the text is empty, unlike the point sections.
        QTest::newRow("channel, empty description still has its section") << -1 << "GV All" << "" << false << "<center><h2>GV All</h2></center><h3>Description:</h3><br>";
        // No "KI All" row exists, so the id stays -1 and only the title is built.
        QTest::newRow("channel without overview row") << -1 << "KI All" << "" << true << "<center><h2>KI All</h2></center>";
        // Id -1 with no name is not looked up, giving a title with empty text.
        QTest::newRow("new item") << -1 << "" << "" << true << "<center><h2></h2></center>";
        // Rowids start at 1, so id 0 finds no row and the untitled page has an empty body.
        QTest::newRow("id of no row") << 0 << "" << "" << false << "";
        // clang-format on
    }
    void pageLayouts() {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(bool, includeName);
        QFETCH(QString, body);

        ListItem item;
        item.myID = id;
        item.myName = name;
        item.ItemType = type;
        // Only channels, which have a name and no id, are looked up by name first, as the list
        // does for them.
        if (id == -1 && !name.isEmpty())
            item.populateMyIDBasedOnMyName();
        // GetText is the titled form; getTextIncludingName(false) is the untitled one.
        const QString page = includeName ? item.GetText() : item.getTextIncludingName(false);
        QCOMPARE(page, ListItem::PageHead + body + ListItem::PageTail);
    }

    void nameAndTypeAreFilledFromTheRow() {
        ListItem item = itemWithID(Lung2);
        // GetPicture fills the name and type from the row as it goes.
        item.GetPicture();
        QCOMPARE(item.myName, QString("LU 2"));
        QCOMPARE(item.ItemType, QString("LU"));

        // A name with a quote reaches its row.
        ListItem quoted;
        quoted.myName = "Zu's Point";
        // The apostrophe in the name must not break the lookup.
        quoted.populateMyIDBasedOnMyName();
        QCOMPARE(quoted.myID, int(Quoted));
        quoted.populateMyTypeBasedOnMyID();
        QCOMPARE(quoted.ItemType, QString("ST"));

        // No row: every field keeps its value.
        ListItem missing = itemWithID(4242);
        missing.myName = "Nowhere";
        missing.populateMyNameBasedOnMyID();
        missing.populateMyTypeBasedOnMyID();
        missing.populateMyIDBasedOnMyName();
        QCOMPARE(missing.myName, QString("Nowhere"));
        QCOMPARE(missing.ItemType, QString());
        QCOMPARE(missing.myID, 4242);
    }

    void pictures_data() {
        // clang-format off
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<uint>("colour"); // 0: no picture
        QTest::newRow("point by its name") << int(Lung1) << "" << "" << 0xff00ff00u;
        // "back shu" is matched to a ChartPictureTable entry regardless of letter case and gives
        // "Chart_BackShu_Portrait".
        QTest::newRow("chart through the table, any letter case") << int(BackShu) << "" << "" << 0xff0000ffu;
        QTest::newRow("tree chart typed 'charts'") << int(BackShu) << "back shu" << "charts" << 0xff0000ffu;
        // chartPictureName returns an empty name for a chart not in the table, and the picture
        // stored under the empty name (black) is fetched.
        QTest::newRow("chart not in the table asks for the empty name") << int(Unlisted) << "" << "" << 0xff000000u;
        // A channel's picture is stored under its overview row's name.
        QTest::newRow("channel by its overview name") << -1 << "LU All" << "LU" << 0xffff0000u;
        QTest::newRow("no such picture") << int(Lung2) << "" << "" << 0u;
        // clang-format on
    }
    void pictures() {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(uint, colour);
        ListItem item;
        item.myID = id;
        item.myName = name;
        item.ItemType = type;
        const QImage picture = item.GetPicture();
        if (colour == 0) {
            QVERIFY(picture.isNull());
        } else {
            QVERIFY(!picture.isNull());
            // The fixture pictures are 4 x 4 and of one colour, so any inner pixel tells which
            // picture came back.
            QCOMPARE(picture.pixel(1, 1), QRgb(colour));
        }
    }

    void chartPictureTableMatchesWithoutCase() {
        // Pins the table at 11 entries; keys are matched whole and without regard to case, so a
        // partial name such as "Windows" gives an empty string.
        QCOMPARE(ListItem::ChartPictureTable.size(), 11);
        QCOMPARE(ListItem::chartPictureName("WINDOWS OF THE SKY"), QString("Chart_Windows_of_the_sky_Portrait"));
        QCOMPARE(ListItem::chartPictureName("5 Element Yin Points"), QString("Chart_Five_Elements_Yin_Portrait"));
        QCOMPARE(ListItem::chartPictureName("Windows"), QString());
    }

    // Notes: a point's note needs id and type; a chart's is found by id
    // alone; the text is trimmed and its line endings become <BR>.
    void notes_data() {
        // clang-format off
        QTest::addColumn<int>("storedID");
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("ignoreType");
        QTest::addColumn<QString>("expected");
        QTest::newRow("point, id and type match") << int(Lung1) << "LU" << "mine" << int(Lung1) << "LU" << false << "mine";
        QTest::newRow("point, other type") << int(Lung1) << "ST" << "mine" << int(Lung1) << "LU" << false << "";
        QTest::newRow("point, other id") << int(Lung2) << "LU" << "mine" << int(Lung1) << "LU" << false << "";
        QTest::newRow("point, type ignored") << int(Lung1) << "ST" << "mine" << int(Lung1) << "LU" << true << "mine";
        // A chart's note is found by id even when the asked type differs from the stored one.
        QTest::newRow("chart, by id alone") << int(BackShu) << "Charts" << "chart" << int(BackShu) << "charts" << false << "chart";
        QTest::newRow("chart, stored with any type") << int(BackShu) << "Point" << "chart" << int(BackShu) << "" << false << "chart";
        // Whitespace at both ends is trimmed; "\r\n", a lone "\r" and a lone "\n" each become a
        // single <BR>.
        QTest::newRow("trimmed, line endings") << int(Lung1) << "LU" << " \t\r\none\r\ntwo\rthree\nfour \n" << int(Lung1) << "LU" << false << "one<BR>two<BR>three<BR>four";
        QTest::newRow("blank lines inside kept") << int(Lung1) << "LU" << "a\n\nb" << int(Lung1) << "LU" << false << "a<BR><BR>b";
        // Trimming leaves nothing, so the note is empty.
        QTest::newRow("blanks only") << int(Lung1) << "LU" << " \r\n\t " << int(Lung1) << "LU" << false << "";
        QTest::newRow("type with a quote") << int(Lung1) << "L'U" << "q" << int(Lung1) << "L'U" << false << "q";
        // clang-format on
    }
    void notes() {
        QFETCH(int, storedID);
        QFETCH(QString, storedType);
        QFETCH(QString, stored);
        QFETCH(int, id);
        QFETCH(QString, type);
        QFETCH(bool, ignoreType);
        QFETCH(QString, expected);
        addNote(storedID, storedType, stored);
        ListItem item = itemWithID(id);
        item.ItemType = type;
        QCOMPARE(item.GetNotes(ignoreType), expected);

        // The page shows the same note, after the title and before the
        // sections; an empty note gives no section.
        if (ignoreType)
            return;
        const QString page = item.GetText();
        // The Notes heading appears exactly when the note is not empty.
        QCOMPARE(page.contains("<h3>Notes</h3>"), !expected.isEmpty());
        if (!expected.isEmpty())
            QVERIFY(page.contains("</h2></center><h3>Notes</h3>" + expected + "<br>"));
    }

    void keywords_data() {
        // clang-format off
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("expected");
        // Column order: name, Chinese, English, location, attributes,
        // actions, indications, cautions, needling; no secondary
        // indications; the note right after the last blank.
        QTest::newRow("all columns, with note") << int(Lung1) << "line 1\nline 2" << "LU 1 Zhongfu Central Treasury Chest Mu point Descends qi Cough " "Pneumothorax Oblique 0.5 line 1<BR>line 2";
        QTest::newRow("no note ends in a blank") << int(Lung1) << "" << "LU 1 Zhongfu Central Treasury Chest Mu point Descends qi Cough Pneumothorax Oblique 0.5 ";
        // LU 2: "LU 2", "Yunmen", an empty English name, "Below clavicle", empty attributes and
        // actions, "Asthma", empty cautions and needling, then the note; each empty column still
        // adds its blank, hence the double and triple spaces.
        QTest::newRow("empty columns keep their blanks") << int(Lung2) << "n" << "LU 2 Yunmen  Below clavicle   Asthma   n";
        // Id 4242 finds no row, so refreshKeywords leaves the preset value.
        QTest::newRow("missing row keeps the old keywords") << 4242 << "n" << "old";
        // clang-format on
    }
    void keywords() {
        QFETCH(int, id);
        QFETCH(QString, note);
        QFETCH(QString, expected);
        if (!note.isEmpty())
            addNote(id, "LU", note);
        ListItem item = itemWithID(id);
        item.ItemType = "LU";
        // Preset so that a refresh that writes nothing shows up as "old".
        item.keywords = "old";
        item.refreshKeywords();
        QCOMPARE(item.keywords, expected);
    }

    // The highlight wraps the term only in the page's text, whatever its
    // letter case, and keeps the page's own letters.
    void highlight_data() {
        // clang-format off
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("expected");
        QTest::newRow("term in text") << "<h3>Location:</h3>on the chest, chest side<br>" << "chest" << "<h3>Location:</h3>on the " + hl("chest") + ", " + hl("chest") + " side<br>";
        QTest::newRow("other letter case keeps the page's letters") << "Chest and CHEST" << "cHeSt" << hl("Chest") + " and " + hl("CHEST");
        // "h3" inside tag names is skipped; only the text occurrence is wrapped.
        QTest::newRow("h3 only outside tags") << "<h3>Location:</h3>h3 here<br>" << "h3" << "<h3>Location:</h3>" + hl("h3") + " here<br>";
        QTest::newRow("span inside a span") << "<span class=\"span\">span</span>" << "SPAN" << "<span class=\"span\">" + hl("span") + "</span>";
        // Text is compared after decoding entities, so "<" matches the entity "&lt;", which is
        // wrapped whole.
        QTest::newRow("< finds only the escaped text") << "<b>a &lt; b</b><br>" << "<" << "<b>a " + hl("&lt;") + " b</b><br>";
        QTest::newRow("term with markup characters") << "use &lt;B&gt; tags, not <b>b</b>" << "<b>" << "use " + hl("&lt;B&gt;") + " tags, not <b>b</b>";
        QTest::newRow("ampersand") << "salt &amp; pepper & more" << "&" << "salt " + hl("&amp;") + " pepper " + hl("&") + " more";
        // "&quot;" and "&#34;" both decode to a quote, so together with "qi" they form one match.
        QTest::newRow("quote character") << "say &quot;qi&#34;" << "\"qi\"" << "say " + hl("&quot;qi&#34;");
        // Entity names are markup, not text, so "amp" finds nothing.
        QTest::newRow("entity name is not text") << "a &amp; b &nbsp; c" << "amp" << "a &amp; b &nbsp; c";
        QTest::newRow("attribute value untouched") << "<a title=\"lung > heart\" href='lung'>Lung</a>" << "lung" << "<a title=\"lung > heart\" href='lung'>" + hl("Lung") + "</a>";
        // A match never spans a tag, even when the text on both sides would spell the term.
        QTest::newRow("never across a tag") << "lu<b>ng</b>" << "lung" << "lu<b>ng</b>";
        QTest::newRow("comment untouched") << "<!-- lung <b> -->lung" << "lung" << "<!-- lung <b> -->" + hl("lung");
        QTest::newRow("style untouched") << "<style>h3{color:red}</style>h3" << "h3" << "<style>h3{color:red}</style>" + hl("h3");
        // A "<" that does not open a tag is treated as text and can be matched.
        QTest::newRow("bare < is text") << "a < b" << "< b" << "a " + hl("< b");
        QTest::newRow("no match") << "<p>lung</p>" << "heart" << "<p>lung</p>";
        // An empty term leaves the HTML unchanged.
        QTest::newRow("empty term") << "<p>lung</p>" << "" << "<p>lung</p>";
        // clang-format on
    }
    void highlight() {
        QFETCH(QString, html);
        QFETCH(QString, term);
        QFETCH(QString, expected);
        QCOMPARE(PageHighlighter::highlight(html, term), expected);
    }

    // Through the page: the head is never touched, the title is, and the
    // markup of the sections stays intact.
    void pageHighlightsTheSearchTerm_data() {
        // clang-format off
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("body");
        // "h3" occurs only in tag names on this page, so nothing is wrapped.
        QTest::newRow("h3") << "h3" << "<center><h2>LU 2</h2></center><h3>Chinese Name:</h3>Yunmen<br><h3>Location:</h3>Below " "clavicle<br><h3>Indications:</h3>Asthma<br>";
        QTest::newRow("name, other case") << "lu 2" << "<center><h2>" + hl("LU 2") + "</h2></center><h3>Chinese Name:</h3>Yunmen<br><h3>Location:</h3>" "Below clavicle<br><h3>Indications:</h3>Asthma<br>";
        // Heading text is page text, so the label inside <h3> is highlighted and its colon stays
        // outside.
        QTest::newRow("label text") << "location" << "<center><h2>LU 2</h2></center><h3>Chinese Name:</h3>Yunmen<br><h3>" + hl("Location") + ":</h3>Below clavicle<br><h3>Indications:</h3>Asthma<br>";
        // clang-format on
    }
    void pageHighlightsTheSearchTerm() {
        QFETCH(QString, term);
        QFETCH(QString, body);
        // GetText reads the term from DBUtils on each call; init clears it again.
        db().searchTerm = term;
        ListItem item = itemWithID(Lung2);
        QCOMPARE(item.GetText(), ListItem::PageHead + body + ListItem::PageTail);
    }

    void pageReadsTheDatabasesAfresh() {
        ListItem item = itemWithID(Lung2);
        const QString before = item.GetText();
        QVERIFY(!before.contains("Notes"));
        // Added after the first GetText, so it only shows if every call reads the notes again.
        addNote(Lung2, "LU", "fresh");
        db().searchTerm = "fresh";
        QVERIFY(item.GetText().contains("<h3>Notes</h3>" + hl("fresh") + "<br>"));
    }

    void noDatabaseFindsNothing() {
        // With myDBUtils null, each call below must cope without a database: a page whose title is
        // empty because the name was never filled, a null picture, no notes and untouched
        // keywords.
        auto saved = std::move(app->myDBUtils);
        ListItem item = itemWithID(Lung1);
        item.keywords = "kept";
        QCOMPARE(item.GetText(), ListItem::PageHead + "<center><h2></h2></center>" + ListItem::PageTail);
        QVERIFY(item.GetPicture().isNull());
        QCOMPARE(item.GetNotes(false), QString());
        item.refreshKeywords();
        QCOMPARE(item.keywords, QString("kept"));
        // Puts the DBUtils back so that later tests can use db().
        app->myDBUtils = std::move(saved);
    }
};

TESSALY_TEST_MAIN(TestListItem)
#include "tst_listitem.moc"
