// The content builder run as the build runs it, over small source folders
// written by the test: good sources give both databases, and every kind of
// bad source is refused with a message that names the file, the entry and
// the rule, without touching the output folder.

#include "Settings.h"
#include "Database.h"
#include "PictureDecoder.h"
#include "TestSupport.h"
#include "LabelPlacer.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <functional>

namespace {

// The fourteen channel codes. The fixture writes one channel file per code, and
// goodSourcesGiveBothDatabases expects each channel's rows to follow this order, whatever order
// the files were written in.
const QStringList Codes{"LU", "LI", "ST", "SP", "HT", "SI", "BL", "KI", "PC", "TE", "GB", "LR", "CV", "GV"};
// Eleven titles, in the order the fixture writes the charts. editChart takes an index into this
// list: 0 is "5 Element Yang Points", 9 is "Back Shu" and 10 is "Front Mu". A title outside the
// builder's set of chart pictures is refused, as the "Back Shu Points" row shows.
const QStringList ChartTitles{"5 Element Yang Points",
                              "5 Element Yin Points",
                              "The Master Plan 1",
                              "The Master Plan 2",
                              "8 Influential Points",
                              "Windows Of The Sky",
                              "4 Command Points",
                              "8 Extra Meridians",
                              "Group Points",
                              "Back Shu",
                              "Front Mu"};

// Every text column is filled with a short non-empty value, so a test can remove or blank exactly
// one column and expect the required-column message for that one. Only the name varies between
// points. The cautions text "Care." falls in no caution group, so a protocol built from these
// points keeps only its own conditional groups.
QJsonObject point(const QString &name) {
    return QJsonObject{{"point_name", name},       {"chinese_name", "穴名"},          {"english_name", "A Name"},
                       {"location", "Somewhere."}, {"attributes", "Attr."},           {"tcmActions", "Acts."},
                       {"indications", "Helps."},  {"secondaryIndications", "Also."}, {"needle_info", "0.5 cun."},
                       {"cautions", "Care."}};
}

// A complete set of small sources: two points per channel, one extra
// point, the eleven charts and one protocol.
struct Fixture {
    // Keyed by channel code. Tests reach each channel object through operator[], which creates an
    // empty entry for an unknown code.
    QMap<QString, QJsonObject> channels;
    // The extra points' file: an overview, the point list and, when a test adds them, "closeups".
    QJsonObject extra;
    QJsonArray charts;
    QJsonArray protocols;
    // Not built here but read from the shipped pathways file, so every test draws the small
    // channels along the real pathways. The edit helpers below change it in place.
    QJsonObject pathways;

    // Each channel gets an overview named "<code> All" and two points numbered 1 and 2, so names
    // are unique and numbers run in order. Both points sit on the first numbered nodes of the
    // channel's real pathway.
    Fixture() {
        for (const QString &code : Codes) {
            channels[code] = QJsonObject{
                {"code", code},
                {"overview", QJsonObject{{"point_name", code + " All"}, {"attributes", "<p>About " + code + ".</p>"}}},
                {"points", QJsonArray{point(code + " 1 First"), point(code + " 2 Second")}}};
        }
        // Extra points carry their own picture place, a view and a position, unlike channel
        // points, which take theirs from the pathway. The "extra point without a picture" row
        // removes "view" to break this.
        QJsonObject yintang = point("EX-HN 3 Yintang");
        yintang["view"] = "front";
        yintang["pos"] = QJsonArray{500, 62};
        extra = QJsonObject{{"overview", QJsonObject{{"point_name", "Extra All"}, {"attributes", "<p>Extras.</p>"}}},
                            {"points", QJsonArray{yintang}}};
        // Every chart gets the same two rows. One row names a channel point and one names the
        // extra point, so the tap-area check in goodSourcesGiveBothDatabases expects exactly these
        // two targets for each of the eleven charts.
        for (const QString &title : ChartTitles)
            charts.append(QJsonObject{
                {"title", title},
                {"intro", "<p>Intro.</p>"},
                {"indications", "search words"},
                {"columns", QJsonArray{"Channel", "Point"}},
                {"rows", QJsonArray{QJsonArray{"Lung", "LU 1 First"}, QJsonArray{"Extra", "EX-HN 3 Yintang"}}}});
        // Primary points come from a channel and from the extras, and the conditional group mixes
        // two channels. The database stores this group as "label@points".
        protocols.append(QJsonObject{
            {"id", 1},
            {"condition", "Headache"},
            {"primary", QJsonArray{"LU 1 First", "EX-HN 3 Yintang"}},
            {"secondary", QJsonArray{"LI 2 Second"}},
            {"conditional",
             QJsonArray{QJsonObject{{"label", "With fever"}, {"points", QJsonArray{"GV 1 First", "ST 2 Second"}}}}}});
        // If the shipped file cannot be opened, pathways stays an empty object. Every channel then
        // lacks a drawn pathway, which is the case the "channel without a drawn pathway" row
        // checks one channel at a time.
        QFile real(QStringLiteral(CONTENT_SOURCE_DIR "/pathways.json"));
        if (real.open(QIODevice::ReadOnly))
            pathways = QJsonDocument::fromJson(real.readAll()).object();
    }

    // mkpath creates the folder and its parents along with "channels". QVERIFY inside the lambda
    // returns from the lambda alone, so a failed open is recorded and write goes on with the
    // remaining files.
    void write(const QString &folder) const {
        QDir(folder).mkpath("channels");
        auto save = [&](const QString &name, const QJsonDocument &doc) {
            QFile f(QDir(folder).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(doc.toJson());
        };
        // One file per map entry. A channel removed from the map therefore simply has no file, and
        // an added one gets its own file.
        for (auto it = channels.begin(); it != channels.end(); ++it)
            save("channels/" + it.key() + ".json", QJsonDocument(it.value()));
        save("extra.json", QJsonDocument(extra));
        save("charts.json", QJsonDocument(charts));
        save("protocols.json", QJsonDocument(protocols));
        // The pathways are written back with any edits the test made through headPathwayForGV,
        // moveNode or drawChannel.
        save("pathways.json", QJsonDocument(pathways));
    }

    // Changes one entry of a channel's points.
    void editPoint(const QString &code, int index, const std::function<void(QJsonObject &)> &edit) {
        QJsonArray points = channels[code]["points"].toArray();
        QJsonObject p = points.at(index).toObject();
        edit(p);
        points[index] = p;
        channels[code]["points"] = points;
    }
    // The chart is copied, edited and stored back at the same index. The charts array is a member,
    // so one write is enough.
    void editChart(int index, const std::function<void(QJsonObject &)> &edit) {
        QJsonObject c = charts.at(index).toObject();
        edit(c);
        charts[index] = c;
    }
    // Three more extra points round Yintang, so close together that their
    // numbers cannot all stand free in the whole front view.
    void crowdTheFace() {
        QJsonArray points = extra["points"].toArray();
        int number = 4;
        for (const QJsonArray &pos : {QJsonArray{502, 62}, QJsonArray{500, 64}, QJsonArray{498, 63}}) {
            QJsonObject p = point(QString("EX-HN %1 Crowded").arg(number++));
            p["view"] = "front";
            p["pos"] = pos;
            points.append(p);
        }
        extra["points"] = points;
    }
    // The real head pathway of GV with its first two points renumbered 1
    // and 2 (0.5 and 1 cun within the posterior hairline) and the rest left
    // as shape.
    void headPathwayForGV() {
        // This relies on the shipped GV pathway putting its head segment first. All later segments
        // are dropped, so GV draws only its head part.
        QJsonObject gv = pathways["GV"].toObject();
        QJsonArray segments = gv["segments"].toArray();
        QJsonObject head = segments.at(0).toObject();
        QJsonArray nodes;
        int number = 0;
        // A numbered node is a three-element array starting with a number. The first two get
        // numbers 1 and 2, so they become GV 1 and GV 2. Later ones lose their number and keep
        // only x and y as shape. Nodes led by a name, such as a hairline, fail the isDouble test
        // and are kept as they are.
        for (const QJsonValue value : head["nodes"].toArray()) {
            QJsonArray node = value.toArray();
            if (node.size() == 3 && node.at(0).isDouble()) {
                if (++number <= 2)
                    node[0] = number;
                else
                    node.removeFirst();
            }
            nodes.append(node);
        }
        head["nodes"] = nodes;
        gv["segments"] = QJsonArray{head};
        pathways["GV"] = gv;
    }
    // The shipped sources in place of the small ones.
    void useShippedContent() {
        // A file that cannot be read gives an empty document, and so an empty object or array. The
        // pathways are not reread, because the constructor already loaded the shipped ones,
        // possibly with edits.
        auto read = [](const QString &name) {
            QFile f(QStringLiteral(CONTENT_SOURCE_DIR "/") + name);
            return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()) : QJsonDocument();
        };
        for (const QString &code : Codes)
            channels[code] = read("channels/" + code + ".json").object();
        extra = read("extra.json").object();
        charts = read("charts.json").array();
        protocols = read("protocols.json").array();
    }
    // Puts point `number` of the channel's pathway at (x, y) in every
    // segment that places it.
    void moveNode(const QString &code, int number, double x, double y) {
        // A node matches when it has three elements and its first equals the number. A named node
        // holds a string there, so it never matches. Each segment that places the point is
        // changed, and if none does, the pathway stays as it was.
        QJsonObject pathway = pathways[code].toObject();
        QJsonArray segments = pathway["segments"].toArray();
        for (int i = 0; i < segments.size(); ++i) {
            QJsonObject segment = segments.at(i).toObject();
            QJsonArray nodes = segment["nodes"].toArray();
            for (int n = 0; n < nodes.size(); ++n)
                if (nodes.at(n).toArray().size() == 3 && nodes.at(n).toArray().at(0) == QJsonValue(number))
                    nodes[n] = QJsonArray{number, x, y};
            segment["nodes"] = nodes;
            segments[i] = segment;
        }
        pathway["segments"] = segments;
        pathways[code] = pathway;
    }
    // The channel drawn as one segment of the given nodes in one view.
    void drawChannel(const QString &code, const QString &view, const QJsonArray &nodes) {
        // "closeups" is removed because a close-up window was set against the old drawing. A
        // close-up kept from it might fall beyond the new nodes or be refused as out of place.
        // Other keys of the pathway are kept.
        QJsonObject pathway = pathways[code].toObject();
        pathway["overview"] = QJsonArray{view};
        pathway.remove("closeups");
        // The new segment is the only one, so no shipped segment can still place a point of this
        // channel elsewhere.
        pathway["segments"] = QJsonArray{QJsonObject{{"view", view}, {"nodes", nodes}}};
        pathways[code] = pathway;
    }
    // The extra-point counterpart of editPoint, with the same copy-and-store-back steps. index
    // counts from 0 in the extras' point list.
    void editExtra(int index, const std::function<void(QJsonObject &)> &edit) {
        QJsonArray points = extra["points"].toArray();
        QJsonObject p = points.at(index).toObject();
        edit(p);
        points[index] = p;
        extra["points"] = points;
    }
};

// Spoils the sources: edits the fixture, or writes it into the folder and
// then spoils a written file.
using Breakage = std::function<void(Fixture &, const QString &folder)>;

// exitCode is -1 when the builder timed out or crashed, so badSourcesAreRefused, which wants
// exactly 1, fails in those cases too.
struct Run {
    int exitCode = -1;
    // Standard output followed by standard error. The tests search it line by line for a message.
    QString output;
};

// The builder draws pictures with Qt, and the offscreen platform lets it run without a display. It
// is given the source folder and then the output folder.
Run runBuilder(const QString &sources, const QString &out) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(CONTENTBUILDER_PATH), {sources, out});
    // Two minutes at most. On timeout the process is killed and a default Run is returned, with -1
    // and no output.
    if (!process.waitForFinished(120000)) {
        process.kill();
        return {};
    }
    // A crash gives NormalExit false and so -1. The two streams are read only after the process
    // ends and then joined, so their lines are not interleaved in the order they were printed.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

// An unreadable or missing file gives an empty array. A comparison with the "previous build" text
// then fails.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Lets QTest::addColumn<Breakage> and QFETCH carry the std::function through the test data table.
Q_DECLARE_METATYPE(Breakage)

class TestContentBuilder : public QObject {
    Q_OBJECT

private slots:
    // On failure the builder's full output becomes the message, so a refused fixture shows its
    // reason.
    void goodSourcesGiveBothDatabases() {
        QTemporaryDir dir;
        const QString src = dir.filePath("src"), out = dir.filePath("out");
        Fixture().write(src);
        const Run run = runBuilder(src, out);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));

        SqlConnection db;
        // Both databases are opened read-only with the application's own key, as the main window
        // would open them.
        QVERIFY2(db.open(QDir(out).filePath("tu.dat"), Settings::DatabaseKey, SqlConnection::OpenMode::ReadOnly),
                 qPrintable(db.lastError()));
        // rowids: the charts in file order, each channel's overview then its
        // points, then the extra points
        QStringList expected = ChartTitles;
        // 11 charts, 14 channels with 3 rows each and 2 extra rows make 55 names in all.
        for (const QString &code : Codes)
            expected << code + " All" << code + " 1 First" << code + " 2 Second";
        expected << "Extra All"
                 << "EX-HN 3 Yintang";
        QStringList names;
        for (SqlStatement q = db.select("select rowid, point_name, type from PointInformation order by rowid");
             !q.atEnd(); q.next()) {
            // The rowid must equal the count read so far plus one. Rowids therefore start at 1 and
            // have no gaps, and the order of the names is checked along with the names.
            QCOMPARE(q.integer(0), names.size() + 1);
            names << q.text(1);
        }
        QCOMPARE(names, expected);
        // The extra points' overview is stored with type "Extra". The row's text is read without
        // moving first, so the statement starts on its first row.
        SqlStatement type = db.select("select type from PointInformation where point_name = ?", {"Extra All"});
        QCOMPARE(type.text(0), QString("Extra"));

        SqlStatement cook =
            db.select("select id, condition, primaryPoints, secondaryPoints, conditionalPoints from Cookbook");
        // Lists of points are joined with ", ". The conditional text holds only the protocol's own
        // group, because no fixture point has a caution that falls in a group.
        QCOMPARE(cook.integer(0), 1);
        QCOMPARE(cook.text(2), QString("LU 1 First, EX-HN 3 Yintang"));
        QCOMPARE(cook.text(3), QString("LI 2 Second"));
        QCOMPARE(cook.text(4), QString("With fever@GV 1 First, ST 2 Second"));

        // every chart has its stored size and an area over each point cell,
        // found the way the main window finds them: by a name beginning with the title
        for (const QString &title : ChartTitles) {
            // escapeLikePattern keeps any % or _ in a title literal, and the trailing % matches
            // names that begin with the title. One row comes back for each tap area of the chart,
            // joined to the chart's stored picture size.
            SqlStatement q =
                db.select("select ctc.*, c.original_width, c.original_height from Charts c, ChartTapCoords ctc "
                          "where ctc.chart_rowid = c.rowid and c.name like ? || '%' escape '\\'",
                          {escapeLikePattern(title)});
            QStringList targets;
            for (; !q.atEnd(); q.next()) {
                // Each area must have a size and lie wholly inside the chart's original width and
                // height. The "tap area outside its picture" row breaks the second rule with 80
                // rows.
                const QRect area(q.integer("left"), q.integer("top"), q.integer("width"), q.integer("height"));
                QVERIFY(!area.isEmpty());
                QVERIFY(QRect(0, 0, q.integer("original_width"), q.integer("original_height")).contains(area));
                targets << q.text("target_point_name");
            }
            // The areas come in row order, one for each point cell. The channel column's cells
            // such as "Lung" give none.
            QCOMPARE(targets, QStringList({"LU 1 First", "EX-HN 3 Yintang"}));
        }

        SqlConnection img;
        QVERIFY(img.open(QDir(out).filePath("hinh.dat"), Settings::DatabaseKey, SqlConnection::OpenMode::ReadOnly));
        // JPEG is tried first and PNG second, and a blob that neither decodes fails the test. The
        // check that follows wants at least one picture of each kind.
        int jpeg = 0, png = 0;
        QStringList pictureNames;
        for (SqlStatement q = img.select("select name, image from image"); !q.atEnd(); q.next()) {
            pictureNames << q.text(0);
            const QByteArray bytes = q.blob(1);
            if (!PictureDecoder::decodeJpeg(bytes).isNull())
                ++jpeg;
            else if (!PictureDecoder::decodePng(bytes).isNull())
                ++png;
            else
                QFAIL(qPrintable("undecodable picture " + q.text(0)));
        }
        QVERIFY(jpeg > 0 && png > 0);
        QVERIFY(pictureNames.contains("InstructionsScreen"));
        QVERIFY(pictureNames.contains("Chart_BackShu_Portrait"));
        // Every overview and point, all names except the chart titles, has a picture stored under
        // its own name: 44 in all.
        for (const QString &name : expected)
            if (!ChartTitles.contains(name))
                QVERIFY2(pictureNames.contains(name), qPrintable(name));

        // a point sits on one side of the figure, so mirroring its picture
        // changes it visibly (even for a point on the midline, whose label
        // stands to one side)
        for (const char *name : {"LU 1 First", "CV 1 First", "EX-HN 3 Yintang"}) {
            SqlStatement q = img.select("select image from image where name = ?", {name});
            const QImage picture = PictureDecoder::decodeJpeg(q.blob(0)).convertToFormat(QImage::Format_RGB32);
            const QImage mirror = picture.mirrored(true, false);
            qint64 differing = 0;
            for (int y = 0; y < picture.height(); y += 2)
                for (int x = 0; x < picture.width(); x += 2)
                    differing += qAbs(qGray(picture.pixel(x, y)) - qGray(mirror.pixel(x, y))) > 40;
            // About w*h/4 pixels are sampled, so the threshold is 1% of them. An 800 by 1000
            // picture gives 200,000 samples and needs more than 2,000 of them to differ.
            QVERIFY2(differing > picture.width() * picture.height() / 4 / 100, qPrintable(name));
        }
        // Hidden files are included, so no partly written "*.part" file of either database may
        // remain after a good build.
        QVERIFY(QDir(out).entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());
    }

    // The crowded points that a whole view cannot number get their numbers
    // in a close-up of the extra points' overview.
    void closeUpNumbersCrowdedExtraPoints() {
        QTemporaryDir dir;
        const QString src = dir.filePath("src"), out = dir.filePath("out");
        Fixture fixture;
        fixture.crowdTheFace();
        // The window is [left, top, right, bottom], from 480 to 520 across and 45 to 80 down. It
        // holds all four points at x 498 to 502 and y 62 to 64. Without it, the same crowded
        // points are refused in the "crowded numbers" row.
        fixture.extra["closeups"] =
            QJsonArray{QJsonObject{{"view", "front"}, {"window", QJsonArray{480, 45, 520, 80}}}};
        fixture.write(src);
        const Run run = runBuilder(src, out);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    }

    // A protocol lists the cautions of its points that concern pregnancy,
    // the lung, large vessels and arteries, as its points' own cautions texts give them;
    // a point may name other points, whose codes hold its own ("GB 2" in "GB 21").
    // A number reads as its own dot's only where every other dot stands
    // clearly farther from it: by a quarter and by 4 px. Where a picture
    // leaves the number one place only, an other dot nearer than that is
    // reported. Each other dot stands off the number's corner, so that it
    // neither touches it nor stands beside it.
    void numberNearerItsOwnDotOnlyClearly_data() {
        // The own dot stands straight left of the number's middle at this distance, so "other" is
        // measured from the same middle.
        QTest::addColumn<double>("own");    // the own dot's distance from the number's middle
        QTest::addColumn<QPointF>("other"); // the other dot, from the number's middle
        QTest::addColumn<bool>("reported");
        // clang-format off
        QTest::newRow("farther by a quarter and by 4 px") << 9.5 << QPointF(11, 9) << false;
        // √164 ≈ 12.8 is 1.35 times 9.5 but only 3.3 px farther, short of 4 px, so the dot is
        // reported.
        QTest::newRow("farther by a quarter, by less than 4 px") << 9.5 << QPointF(10, 8) << true;
        // √490.6 ≈ 22.2 is 4.2 px beyond 18 but only 1.23 times it, short of a quarter, so the dot
        // is reported.
        QTest::newRow("farther by 4 px, by less than a quarter") << 18.0 << QPointF(17, 14.2) << true;
        // √549 ≈ 23.4 is 1.30 times 18 and 5.4 px farther, so both margins hold at this larger
        // distance.
        QTest::newRow("farther by both, at a distance") << 18.0 << QPointF(18, 15) << false;
        // clang-format on
    }
    void numberNearerItsOwnDotOnlyClearly() {
        QFETCH(double, own);
        QFETCH(QPointF, other);
        QFETCH(bool, reported);
        // The picture is exactly the number's size: its one place.
        const QRectF only(0, 0, 12, 9);
        // The middle of a 12 by 9 picture is (6, 4.5). The own dot lies own units to its left, so
        // in the first row it stands at (-3.5, 4.5).
        const QPointF middle = only.center();
        const QPointF anchor = middle - QPointF(own, 0);
        cb::LabelPlacer placer(only);
        placer.takeDot(anchor, 2, "GB 17");
        placer.takeDot(middle + other, 2, "GB 16");
        // The placer must put the number over the whole picture, the one place it has. Every row
        // is thus judged at the same number position, and only the other dot's distance decides.
        QCOMPARE(placer.place(anchor, only.size(), {QPointF(1, 0)}, 3, "GB 17"), only);
        QStringList found;
        // Each overlap is a label and a description, joined here into the text the builder would
        // print.
        for (const auto &[label, what] : placer.overlaps())
            found << label + ": " + what;
        const QStringList expected{"GB 17: the dot of \"GB 16\", which stands as near to it as its own dot"};
        QCOMPARE(found, reported ? expected : QStringList());
    }

    void protocolsListTheirPointsCautions() {
        QTemporaryDir dir;
        const QString src = dir.filePath("src"), out = dir.filePath("out");
        Fixture fixture;
        // The lambda takes the channel code and the point's index, 0 or 1, and replaces only its
        // cautions text.
        auto cautions = [&](const QString &code, int index, const char *text) {
            fixture.editPoint(code, index, [text](QJsonObject &p) { p["cautions"] = text; });
        };
        cautions("LU", 0, "Contraindicated in pregnancy as it can promote contractions.");
        cautions("LI", 1, "Keep clear of the carotid artery and needle shallowly.");
        // The text says "great care" yet must land in "Avoid in pregnancy" alone, as the expected
        // list shows. Avoidance outweighs the word "care".
        cautions("GV", 0, "Traditionally avoided, or used only with great care, in pregnancy.");
        cautions("ST", 1, "Avoid the radial artery.");
        // One caution gives two groups: care in pregnancy and the lung.
        fixture.editExtra(0, [](QJsonObject &p) {
            p["cautions"] = "Use with care in pregnancy; deep needling may puncture the lung.";
        });
        // The needle text names "GB 21", whose code begins with GB 2's own, and the location names
        // GB 1. The build must still succeed, so neither counts as the point naming itself.
        fixture.editPoint("GB", 1, [](QJsonObject &p) {
            p["needle_info"] = "Oblique 0.5 cun towards GB 21, or through to the same point of the other side.";
            p["location"] = "Below GB 1 First.";
        });
        fixture.write(src);
        const Run run = runBuilder(src, out);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));

        SqlConnection db;
        QVERIFY2(db.open(QDir(out).filePath("tu.dat"), Settings::DatabaseKey, SqlConnection::OpenMode::ReadOnly),
                 qPrintable(db.lastError()));
        SqlStatement cook = db.select("select conditionalPoints from Cookbook where id = 1");
        // The protocol's own group comes first. Then come the caution groups in a fixed order,
        // each listing its points in protocol order: LU 1 is primary and GV 1 conditional.
        // "carotid artery" with "shallowly" gives large vessels, while "radial artery" gives
        // artery near.
        QCOMPARE(cook.text(0).split('|'),
                 QStringList({"With fever@GV 1 First, ST 2 Second", "Avoid in pregnancy@LU 1 First, GV 1 First",
                              "Use care in pregnancy@EX-HN 3 Yintang", "Lung below: not deep@EX-HN 3 Yintang",
                              "Large vessels: not deep@LI 2 Second", "Artery near: palpate first@ST 2 Second"}));
    }

    // A point is in the caution group of what its caution warns of, however
    // the text words it: the lung "towards the chest", an artery by its
    // pulse, the medulla, the spinal cord by its canal, the heart, the
    // kidney, the eye by its orbit; veins, nerves and a word that only holds
    // "orbit" give no group.
    void cautionGroupsFollowWhatTheCautionWarnsOf() {
        struct Row {
            const char *cautions;
            QStringList labels;
        };
        // Each row is a cautions text and the groups it must give. An empty list means no group at
        // all.
        const QList<Row> table{
            {"Contraindicated in pregnancy.", {"Avoid in pregnancy"}},
            {"Use with care in late pregnancy.", {"Use care in pregnancy"}},
            {"Do not needle deeply in a medial direction towards the chest.", {"Lung below: not deep"}},
            {"The chest wall is thin here; never needle deeply.", {"Lung below: not deep"}},
            {"Do not needle deeply: the pleura lies beneath.", {"Lung below: not deep"}},
            {"Deep medial needling risks pneumothorax.", {"Lung below: not deep"}},
            {"Never needle upwards or deeply, as the medulla lies beneath.", {"Medulla below: not deep"}},
            {"Never needle deeply upwards and inwards: the vertebral artery and the medulla lie in the depth.",
             {"Medulla below: not deep", "Large vessels: not deep"}},
            {"Avoid the axillary artery and do not direct the needle toward the chest wall.",
             {"Lung below: not deep", "Large vessels: not deep"}},
            {"The popliteal vessels lie deeper towards the centre of the knee.", {"Large vessels: not deep"}},
            {"Needle shallowly; the apex of the lung and large vessels lie below.",
             {"Lung below: not deep", "Large vessels: not deep"}},
            {"Locate the radial artery with a finger and take care not to pierce it.", {"Artery near: palpate first"}},
            {"Feel the radial pulse before needling and do not puncture the artery.", {"Artery near: palpate first"}},
            {"Avoid the posterior tibial vessels which lie in front of the point.", {"Artery near: palpate first"}},
            {"The dorsalis pedis artery lies nearby. Use with care in pregnancy.",
             {"Use care in pregnancy", "Artery near: palpate first"}},
            {"Avoid the cephalic vein.", {}},
            {"Do not needle deeply; the spinal cord lies beneath.", {"Spinal cord below: not deep"}},
            {"Needle obliquely upward and never deeper than stated: the spinal canal lies beneath.",
             {"Spinal cord below: not deep"}},
            {"On the chest level keep the needle shallow to protect the lung. Stay clear of the spinal canal.",
             {"Lung below: not deep", "Spinal cord below: not deep"}},
            {"Insert transversely only: perpendicular needling could reach the heart.", {"Heart below: not deep"}},
            {"Deep needling may injure the kidney; keep the insertion shallow.", {"Kidney below: not deep"}},
            {"Never angle the needle towards the orbit.", {"Eye near: take care"}},
            {"Press firmly after withdrawal to prevent a black eye.", {"Eye near: take care"}},
            {"Do not needle deeply into the infraorbital foramen.", {}},
            {"The sciatic nerve lies close by; stop if an electric sensation is felt.", {}},
            {"No particular cautions beyond normal safe technique.", {}},
        };
        QTemporaryDir dir;
        const QString src = dir.filePath("src"), out = dir.filePath("out");
        Fixture fixture;
        // each row's text on a point of its own, all of them in the protocol
        QStringList points;
        // Row i goes to point i / 14 of channel i % 14. The 26 rows fill the first points of all
        // 14 channels and the second points of the first 12, so the fixture's 28 points bound the
        // table. Row 15, for example, lands on "LI 2 Second".
        const int channels = int(Codes.size());
        for (int i = 0; i < table.size(); ++i) {
            const char *text = table.at(i).cautions;
            // The lambda captures text and points by reference. That holds because editPoint calls
            // it before returning.
            fixture.editPoint(Codes.at(i % channels), i / channels, [&](QJsonObject &p) {
                p["cautions"] = text;
                points << p["point_name"].toString();
            });
        }
        // The primary list holds every row's point in table order, which lets points.at(i) find
        // row i's point later. Emptying secondary and conditional leaves only the caution groups
        // in the output.
        QJsonObject protocol = fixture.protocols.at(0).toObject();
        protocol["primary"] = QJsonArray::fromStringList(points);
        protocol["secondary"] = QJsonArray();
        protocol["conditional"] = QJsonArray();
        fixture.protocols[0] = protocol;
        fixture.write(src);
        const Run run = runBuilder(src, out);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));

        SqlConnection db;
        QVERIFY2(db.open(QDir(out).filePath("tu.dat"), Settings::DatabaseKey, SqlConnection::OpenMode::ReadOnly),
                 qPrintable(db.lastError()));
        SqlStatement cook = db.select("select conditionalPoints from Cookbook where id = 1");
        QVERIFY2(!cook.atEnd(), qPrintable(db.lastError()));
        QMap<QString, QStringList> labelsOf;
        // Groups are split on '|', with empty parts skipped. A group's points follow its first '@'
        // and its label precedes it. A point in no group is absent from the map, and value() gives
        // it an empty list.
        for (const QString &group : cook.text(0).split('|', Qt::SkipEmptyParts))
            for (const QString &point : group.section('@', 1).split(", "))
                labelsOf[point] << group.section('@', 0, 0);
        QStringList wrong;
        for (int i = 0; i < table.size(); ++i) {
            QStringList expected = table.at(i).labels, actual = labelsOf.value(points.at(i));
            // Only which groups a point is in is checked, not their order, so both lists are
            // sorted before comparing.
            expected.sort();
            actual.sort();
            // Every mismatch is collected before failing, so one run shows all the wrongly grouped
            // texts.
            if (actual != expected)
                wrong << QStringLiteral("\"%1\" is in [%2], expected [%3]")
                             .arg(QString::fromLatin1(table.at(i).cautions), actual.join(" + "), expected.join(" + "));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    }

    void badSourcesAreRefused_data() {
        // clang-format off
        QTest::addColumn<Breakage>("breakage");
        // Matching is by substring. Every piece must occur in the same output line, while the rest
        // of the line is free.
        QTest::addColumn<QStringList>("expected"); // all must appear in one message line

        QTest::newRow("single quote in a name") << Breakage([](Fixture &f, const QString &) {
            f.editPoint("GB", 1, [](QJsonObject &p) { p["point_name"] = "GB 2 Sec'ond"; });
        }) << QStringList{"channels/GB.json: GB 2 Sec'ond:", "single quote"};
        QTest::newRow("point name ending in blank and all") << Breakage([](Fixture &f, const QString &) {
            f.editPoint("GB", 1, [](QJsonObject &p) { p["point_name"] = "GB 2 Second aLL"; });
        }) << QStringList{"channels/GB.json: GB 2 Second aLL:", "blank and \"all\""};
        // The first extra point is appended again, so the name repeats within one file.
        QTest::newRow("duplicate point name") << Breakage([](Fixture &f, const QString &) {
            QJsonArray points = f.extra["points"].toArray();
            points.append(points.at(0));
            f.extra["points"] = points;
        }) << QStringList{"extra.json: EX-HN 3 Yintang:", "duplicate point_name"};
        QTest::newRow("protocol names a missing point") << Breakage([](Fixture &f, const QString &) {
            QJsonObject p = f.protocols.at(0).toObject();
            p["secondary"] = QJsonArray{"TE 5 Waiguan"};
            f.protocols[0] = p;
        }) << QStringList{"protocols.json: Headache:", "\"TE 5 Waiguan\" does not exist"};
        QTest::newRow("conditional point missing") << Breakage([](Fixture &f, const QString &) {
            QJsonObject p = f.protocols.at(0).toObject();
            p["conditional"] =
                QJsonArray{QJsonObject{{"label", "With nausea"}, {"points", QJsonArray{"PC 6 Neiguan"}}}};
            f.protocols[0] = p;
        }) << QStringList{"protocols.json: Headache:", "conditional point \"PC 6 Neiguan\" does not exist"};
        // A protocol may not use a label that the builder itself gives a caution group. Otherwise
        // the two groups would be indistinguishable in the stored text.
        QTest::newRow("a protocol's own label that the cautions use") << Breakage([](Fixture &f, const QString &) {
            QJsonObject p = f.protocols.at(0).toObject();
            p["conditional"] =
                QJsonArray{QJsonObject{{"label", "Avoid in pregnancy"}, {"points", QJsonArray{"LU 2 Second"}}}};
            f.protocols[0] = p;
        }) << QStringList{"protocols.json: Headache:", "\"Avoid in pregnancy\" is the builder's own label"};
        // QJsonValue(...) keeps a one-row table nested: under some compilers
        // braces around a lone QJsonArray copy it instead of nesting it
        QTest::newRow("chart cell names a missing point") << Breakage([](Fixture &f, const QString &) {
            f.editChart(9, [](QJsonObject &c) {
                c["rows"] = QJsonArray{QJsonValue(QJsonArray{"Lung", "BL 13 Feishu"})};
            });
        }) << QStringList{"charts.json: Back Shu:", "\"BL 13 Feishu\"", "names no existing point"};
        QTest::newRow("chart cell names a missing extra point") << Breakage([](Fixture &f, const QString &) {
            f.editChart(0, [](QJsonObject &c) {
                c["rows"] = QJsonArray{QJsonValue(QJsonArray{"Head", "EX-HN 5 Taiyang"})};
            });
        }) << QStringList{"charts.json: 5 Element Yang Points:", "\"EX-HN 5 Taiyang\""};
        QTest::newRow("chart title not mapped to a picture") << Breakage([](Fixture &f, const QString &) {
            f.editChart(9, [](QJsonObject &c) { c["title"] = "Back Shu Points"; });
        }) << QStringList{"charts.json: Back Shu Points:", "not one of the chart picture titles"};
        // 80 rows make the chart tall enough that a point cell's tap area runs past the chart
        // picture's stored size.
        QTest::newRow("tap area outside its picture") << Breakage([](Fixture &f, const QString &) {
            f.editChart(10, [](QJsonObject &c) {
                QJsonArray rows;
                for (int i = 0; i < 80; ++i)
                    rows.append(QJsonArray{QString("Row %1").arg(i), "LU 1 First"});
                c["rows"] = rows;
            });
        }) << QStringList{"charts.json: Front Mu:", "tap area of \"LU 1 First\"", "outside the"};
        QTest::newRow("extra point without a picture")
            << Breakage([](Fixture &f, const QString &) { f.editExtra(0, [](QJsonObject &p) { p.remove("view"); }); })
            << QStringList{"extra.json: EX-HN 3 Yintang:", "no picture"};
        // Without GB's pathway the whole channel has no picture. The refusal names the pathways
        // file, not the channel's own file.
        QTest::newRow("channel without a drawn pathway")
            << Breakage([](Fixture &f, const QString &) { f.pathways.remove("GB"); })
            << QStringList{"pathways.json: GB:", "no picture"};
        // The only segment places GB 1, so GB 2 has no node and thus no picture. The channel file
        // is named for this point.
        QTest::newRow("point beyond its pathway") << Breakage([](Fixture &f, const QString &) {
            QJsonObject gb = f.pathways["GB"].toObject();
            gb["segments"] =
                QJsonArray{QJsonObject{{"view", "side"}, {"nodes", QJsonArray{QJsonValue(QJsonArray{1, 500, 100})}}}};
            f.pathways["GB"] = gb;
        }) << QStringList{"channels/GB.json: GB 2 Second:", "no picture"};
        QTest::newRow("close-up of an unknown view") << Breakage([](Fixture &f, const QString &) {
            QJsonObject bl = f.pathways["BL"].toObject();
            bl["closeups"] = QJsonArray{QJsonObject{{"view", "backside"}, {"window", QJsonArray{470, 160, 610, 335}}}};
            f.pathways["BL"] = bl;
        }) << QStringList{"pathways.json: BL:", "close-up of an unknown view \"backside\""};
        QTest::newRow("extra points' close-up of an unknown view") << Breakage([](Fixture &f, const QString &) {
            f.extra["closeups"] =
                QJsonArray{QJsonObject{{"view", "backside"}, {"window", QJsonArray{470, 160, 610, 335}}}};
        }) << QStringList{"extra.json: closeups:", "close-up of an unknown view \"backside\""};
        // an overview whose numbers hide each other is refused, not drawn unreadable
        QTest::newRow("crowded numbers in the extra points' overview")
            << Breakage([](Fixture &f, const QString &) { f.crowdTheFace(); })
            << QStringList{"(pictures): Extra All:", "the marks of \"HN", "cover each other", "give them a close-up"};
        // The two nodes are one unit apart, so their marks cannot both stand free in the overview.
        QTest::newRow("marks that cover each other in a channel's overview")
            << Breakage([](Fixture &f, const QString &) {
                   QJsonObject lu = f.pathways["LU"].toObject();
                   lu["overview"] = QJsonArray{"front"};
                   lu["segments"] = QJsonArray{QJsonObject{
                       {"view", "front"}, {"nodes", QJsonArray{QJsonArray{1, 430, 300}, QJsonArray{2, 431, 300}}}}};
                   f.pathways["LU"] = lu;
               })
            << QStringList{"(pictures): LU All:", "the marks of \"1\" and \"2\" cover each other",
                           "give them a close-up"};
        // the shipped sources without a close-up that their crowded points
        // need: a number that stands nearer another dot than its own reads as
        // that dot's, and dots that touch cannot each keep their own
        QTest::newRow("number nearer another dot than its own in the extra points' overview")
            << Breakage([](Fixture &f, const QString &) {
                   // The shipped sources are used with a single close-up removed, the one whose
                   // window matches exactly. Every other close-up is kept.
                   f.useShippedContent();
                   QJsonArray closeUps;
                   for (const QJsonValue closeUp : f.extra["closeups"].toArray())
                       if (closeUp.toObject()["window"] != QJsonValue(QJsonArray{396, 767, 476, 847}))
                           closeUps.append(closeUp);
                   f.extra["closeups"] = closeUps;
               })
            << QStringList{"(pictures): Extra All:", "the number \"LE 7\" overlaps a mark numbered elsewhere",
                           "as near to it as its own dot", "\"Front\""};
        // With its close-ups removed, the shipped BL drawing shows two marks that touch in the
        // named panel.
        QTest::newRow("marks that touch in a channel's overview")
            << Breakage([](Fixture &f, const QString &) {
                   QJsonObject bl = f.pathways["BL"].toObject();
                   bl.remove("closeups");
                   f.pathways["BL"] = bl;
               })
            << QStringList{"(pictures): BL All:",
                           "the marks of \"4\" and \"5\" touch in the panel \"Head, right side\""};
        // a number that hides its own dot leaves the dot unseen, or another
        // number's dot read as its own; here the dot sits in the close-up's
        // corner, hemmed in by three others
        QTest::newRow("number over its own dot in the extra points' overview") << Breakage([](Fixture &f,
                                                                                              const QString &) {
            QJsonArray points = f.extra["points"].toArray();
            // Four extra points on the back view, each within 3 units of the others. "EX-HN 15
            // Corner" sits in the top-left corner of the close-up window, whose left and top equal
            // its position.
            for (const auto &[name, x, y] : {std::tuple{"EX-HN 15 Corner", 512.0, 144.0},
                                             {"EX-B 1 Beside", 515.0, 145.5},
                                             {"EX-B 2 Below", 512.9, 147.0},
                                             {"EX-B 3 Across", 515.0, 147.0}}) {
                QJsonObject p = point(name);
                p["view"] = "back";
                p["pos"] = QJsonArray{x, y};
                points.append(p);
            }
            f.extra["points"] = points;
            // The expected message names the number as drawn, "HN 15", not the full point name.
            f.extra["closeups"] = QJsonArray{QJsonObject{{"view", "back"}, {"window", QJsonArray{512, 144, 532, 184}}}};
        }) << QStringList{"(pictures): Extra All:", "the number \"HN 15\" overlaps its own dot"};
        // the real extra points without the enlarged back of the hand: there
        // a number has no place but right beside a neighbour's dot
        QTest::newRow("number beside another dot in the extra points' overview")
            << Breakage([](Fixture &f, const QString &) {
                   // This reads the shipped extras directly, keeping channels and charts small.
                   // QVERIFY here leaves only the lambda on failure. The test still fails, but it
                   // goes on with an empty extras object.
                   QFile real(QStringLiteral(CONTENT_SOURCE_DIR "/extra.json"));
                   QVERIFY(real.open(QIODevice::ReadOnly));
                   f.extra = QJsonDocument::fromJson(real.readAll()).object();
                   QJsonArray closeUps;
                   for (const QJsonValue closeUp : f.extra["closeups"].toArray())
                       if (closeUp.toObject()["view"] != QJsonValue("hand-back"))
                           closeUps.append(closeUp);
                   f.extra["closeups"] = closeUps;
               })
            << QStringList{"(pictures): Extra All:", "the number \"UE", "the dot of \"UE", "\"Right hand, back\""};
        // The head's pathways name where they cross the hairlines, 12 cun
        // apart; the points on them are measured against their texts.
        QTest::newRow("point drawn away from the hairline distance its text gives")
            << Breakage([](Fixture &f, const QString &) {
                   // After renumbering, GV 2 is drawn 1 cun within the posterior hairline. A text
                   // of 3 cun is therefore 2 cun off.
                   f.headPathwayForGV();
                   f.editPoint("GV", 1, [](QJsonObject &p) {
                       p["location"] = "On the nape, 3 cun above the posterior hairline.";
                   });
               })
            << QStringList{
                   "channels/GV.json: GV 2 Second:", "cun from the posterior hairline along its head-side pathway",
                   "\"3 cun above the posterior hairline\""};
        QTest::newRow("point drawn away from the distance to its neighbour")
            << Breakage([](Fixture &f, const QString &) {
                   // GV 1 sits at 0.5 cun and GV 2 at 1, so they are drawn 0.5 cun apart against
                   // the text's 1.5.
                   f.headPathwayForGV();
                   f.editPoint("GV", 1, [](QJsonObject &p) { p["location"] = "On the nape, 1.5 cun above GV 1."; });
               })
            << QStringList{"channels/GV.json: GV 2 Second:", "drawn 0.5 cun from GV 1", "\"1.5 cun above GV 1\""};
        QTest::newRow("point drawn away from the nearer hairline")
            << Breakage([](Fixture &f, const QString &) {
                   // The text names no hairline, so the nearer one is used, drawn at 1 cun against
                   // the text's 2.
                   f.headPathwayForGV();
                   f.editPoint("GV", 1,
                               [](QJsonObject &p) { p["location"] = "On the nape, about 2 cun within the hairline."; });
               })
            << QStringList{"channels/GV.json: GV 2 Second:", "cun from the hairline along",
                           "\"2 cun within the hairline\""};
        // ST 1 and BL 2 lie 1.3 cun apart in height in the head-side view
        QTest::newRow("points level with one landmark drawn apart in height")
            << Breakage([](Fixture &f, const QString &) {
                   // Both texts say "level with the root of the nose", so the two points must be
                   // drawn at one height. They are not, so the later one, BL 2, is refused.
                   f.editPoint("ST", 0, [](QJsonObject &p) {
                       p["location"] = "Below the eye, level with the root of the nose.";
                   });
                   f.editPoint("BL", 1,
                               [](QJsonObject &p) { p["location"] = "Level with the root of the nose, on the brow."; });
               })
            << QStringList{"channels/BL.json: BL 2 Second:", "higher or lower than ST 1 First",
                           "level with the root of the nose"};
        // The whole figure's points are measured from the figure's landmarks
        // at the scale of the part of the body that holds them.
        QTest::newRow("point a cun off the kneecap that its text measures from")
            << Breakage([](Fixture &f, const QString &) {
                   // The channel is redrawn as two front-view nodes. The point's text measures
                   // from the kneecap, and the message gives the distance as drawn, 1.0 cun,
                   // against the text's 2.
                   f.drawChannel("ST", "front", QJsonArray{QJsonArray{1, 442, 703}, QJsonArray{2, 440, 744}});
                   f.editPoint("ST", 0, [](QJsonObject &p) {
                       p["location"] = "On the thigh, 2 cun above the outer upper corner of the kneecap.";
                   });
               })
            << QStringList{"channels/ST.json: ST 1 First:", "drawn 1.0 cun above the upper border of the kneecap",
                           "at the scale of the thigh", "\"2 cun above the outer upper corner of the kneecap\""};
        QTest::newRow("point a cun off another point of its view")
            << Breakage([](Fixture &f, const QString &) {
                   // Two back-view nodes put LI 2 5.0 cun below LI 1 at forearm scale, while the
                   // text asks for 4.
                   f.drawChannel("LI", "back", QJsonArray{QJsonArray{1, 664, 358}, QJsonArray{2, 679, 412}});
                   f.editPoint("LI", 1, [](QJsonObject &p) { p["location"] = "On the forearm, 4 cun below LI 1."; });
               })
            << QStringList{"channels/LI.json: LI 2 Second:", "drawn 5.0 cun below LI 1", "at the scale of the forearm",
                           "\"4 cun below LI 1\""};
        // a point of another view stands for the landmark that its text names
        QTest::newRow("point a cun off a point of another view, at its landmark")
            << Breakage([](Fixture &f, const QString &) {
                   QJsonObject bl = f.pathways["BL"].toObject();
                   bl["overview"] = QJsonArray{"foot-side", "back"};
                   // One node a segment: a list of one list, made by append, since
                   // Clang reads QJsonArray{QJsonArray{...}} as a copy of the inner list.
                   const auto oneNode = [](const QJsonArray &node) {
                       QJsonArray nodes;
                       nodes.append(node);
                       return nodes;
                   };
                   // BL 1 lies in the foot-side view and BL 2 in the back view. Measuring across
                   // views works because BL 1's text names the lateral malleolus, which the
                   // message reports as the landmark BL 1 stands for.
                   bl["segments"] =
                       QJsonArray{QJsonObject{{"view", "foot-side"}, {"nodes", oneNode({1, 350, 570})}},
                                  QJsonObject{{"view", "back"}, {"nodes", oneNode({2, 557, 866})}}};
                   f.pathways["BL"] = bl;
                   f.editPoint("BL", 0, [](QJsonObject &p) {
                       p["location"] =
                           "In the hollow between the tip of the lateral malleolus and the Achilles tendon.";
                   });
                   f.editPoint("BL", 1, [](QJsonObject &p) { p["location"] = "7 cun directly above BL 1."; });
               })
            << QStringList{"channels/BL.json: BL 2 Second:", "drawn 6.0 cun above BL 1 (at the lateral malleolus)",
                           "\"7 cun directly above BL 1\""};
        QTest::newRow("point a cun off the spinous process that its text puts it below")
            << Breakage([](Fixture &f, const QString &) {
                   // A back-view pair on the midline at x 500. GV 1's text puts it just below L4's
                   // spinous process, and it is drawn 1 cun off that.
                   f.drawChannel("GV", "back", QJsonArray{QJsonArray{1, 500, 402}, QJsonArray{2, 500, 460}});
                   f.editPoint("GV", 0, [](QJsonObject &p) {
                       p["location"] = "On the midline, in the depression below the spinous process of the fourth "
                                       "lumbar vertebra.";
                   });
               })
            << QStringList{"channels/GV.json: GV 1 First:", "drawn 1.0 cun below the spinous process of L4",
                           "at the scale of the back"};
        QTest::newRow("point a cun off the level of the landmark that its text puts it at")
            << Breakage([](Fixture &f, const QString &) {
                   // The extra point is moved onto the abdomen. Its text's level, the umbilicus,
                   // differs from the drawn level by 1 cun at the upper-abdomen scale.
                   f.editExtra(0, [](QJsonObject &p) {
                       p["pos"] = QJsonArray{460, 416};
                       p["location"] = "On the abdomen, 2 cun lateral to the centre of the navel.";
                   });
               })
            << QStringList{"extra.json: EX-HN 3 Yintang:", "drawn 1.0 cun above the umbilicus",
                           "at the scale of the upper abdomen", "\"2 cun lateral to the centre of the navel\""};
        // The shipped points that were drawn away from their texts, each put
        // back where it was: the measure of its text holds it in place.
        QTest::newRow("shipped ST 34 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            // Each shipped row loads the real sources, moves one numbered node to the given place
            // and expects a refusal that quotes the point's own measure.
            f.useShippedContent();
            f.moveNode("ST", 34, 442, 706);
        }) << QStringList{"channels/ST.json: ST 34 Liangqiu:", "\"2 cun above the outer upper corner of the kneecap\""};
        QTest::newRow("shipped ST 33 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("ST", 33, 440, 690);
        }) << QStringList{"channels/ST.json: ST 33 Yinshi:", "\"3 cun above the outer upper corner of the kneecap\""};
        QTest::newRow("shipped ST 39 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("ST", 39, 437, 878);
        }) << QStringList{"channels/ST.json: ST 39 Xiajuxu:", "\"9 cun below ST 35\""};
        QTest::newRow("shipped ST 40 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("ST", 40, 426, 858);
        }) << QStringList{"channels/ST.json: ST 40 Fenglong:", "\"8 cun above the tip of the lateral malleolus\""};
        QTest::newRow("shipped GB 39 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("GB", 39, 498, 922);
        }) << QStringList{"channels/GB.json: GB 39 Xuanzhong:", "\"3 cun above the tip of the lateral malleolus\""};
        QTest::newRow("shipped LI 8 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("LI", 8, 678, 414);
        }) << QStringList{"channels/LI.json: LI 8 Xialian:", "\"4 cun below LI 11\""};
        QTest::newRow("shipped LI 9 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("LI", 9, 674, 398);
        }) << QStringList{"channels/LI.json: LI 9 Shanglian:", "\"3 cun below LI 11\""};
        QTest::newRow("shipped LI 7 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("LI", 7, 685, 436);
        }) << QStringList{"channels/LI.json: LI 7 Wenliu:", "\"5 cun above LI 5\""};
        QTest::newRow("shipped TE 8 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("TE", 8, 672, 426);
        }) << QStringList{"channels/TE.json: TE 8 Sanyangluo:", "\"4 cun above the dorsal wrist crease\""};
        QTest::newRow("shipped TE 9 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("TE", 9, 662, 400);
        }) << QStringList{"channels/TE.json: TE 9 Sidu:", "\"5 cun below the tip of the olecranon\""};
        QTest::newRow("shipped SI 7 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("SI", 7, 656, 425);
        }) << QStringList{"channels/SI.json: SI 7 Zhizheng:", "\"5 cun proximal to the wrist crease\""};
        QTest::newRow("shipped BL 58 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("BL", 58, 557, 862);
        }) << QStringList{"channels/BL.json: BL 58 Feiyang:", "\"7 cun directly above BL 60\""};
        QTest::newRow("shipped BL 59 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("BL", 59, 348, 420);
        }) << QStringList{"channels/BL.json: BL 59 Fuyang:", "\"3 cun directly above BL 60\""};
        QTest::newRow("shipped GB 26 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("GB", 26, 480, 410);
        }) << QStringList{"channels/GB.json: GB 26 Daimai:", "\"level with the umbilicus\""};
        QTest::newRow("shipped GB 27 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("GB", 27, 520, 468);
        }) << QStringList{"channels/GB.json: GB 27 Wushu:", "\"3 cun below the level of the umbilicus\""};
        QTest::newRow("shipped KI 7 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("KI", 7, 655, 440);
        }) << QStringList{"channels/KI.json: KI 7 Fuliu:", "\"2 cun directly above KI 3\""};
        QTest::newRow("shipped LR 6 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("LR", 6, 481, 835);
        }) << QStringList{"channels/LR.json: LR 6 Zhongdu:", "\"7 cun above the tip of the medial malleolus\""};
        QTest::newRow("shipped LU 3 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("LU", 3, 365, 262);
        }) << QStringList{"channels/LU.json: LU 3 Tianfu:", "\"3 cun below the front end of the armpit fold\""};
        QTest::newRow("shipped HT 5 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("HT", 5, 328, 470);
        }) << QStringList{"channels/HT.json: HT 5 Tongli:", "\"1 cun above the wrist crease\""};
        QTest::newRow("shipped SP 16 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            f.moveNode("SP", 16, 440, 380);
        }) << QStringList{"channels/SP.json: SP 16 Fuai:", "\"3 cun above the centre of the navel\""};
        QTest::newRow("shipped EX-LE 1 back where it was drawn") << Breakage([](Fixture &f, const QString &) {
            f.useShippedContent();
            QJsonArray points = f.extra["points"].toArray();
            // The point is found by name among the shipped extras. If the name is absent, nothing
            // moves and the build succeeds, which fails the exit-code check.
            for (int i = 0; i < points.size(); ++i)
                if (points.at(i)["point_name"] == QJsonValue("EX-LE 1 Kuangu"))
                    f.editExtra(i, [](QJsonObject &p) { p["pos"] = QJsonArray{430, 706}; });
        }) << QStringList{"extra.json: EX-LE 1 Kuangu:", "\"1.5 cun medial to ST 34\""};
        // Across the trunk the texts measure from the midline at the breadth
        // of the part: the nipples 8 cun apart in front, the medial borders
        // of the scapulae 6 cun apart behind.
        QTest::newRow("point off the distance lateral to the midline that its text gives")
            << Breakage([](Fixture &f, const QString &) {
                   // Both ST points are drawn at x 470 in the front view. The message reports 2.0
                   // cun from the midline at the nipple-based breadth, against the text's 4.
                   f.drawChannel("ST", "front", QJsonArray{QJsonArray{1, 470, 400}, QJsonArray{2, 470, 420}});
                   f.editPoint("ST", 0,
                               [](QJsonObject &p) { p["location"] = "On the abdomen, 4 cun lateral to the front midline."; });
               })
            << QStringList{"channels/ST.json: ST 1 First:", "drawn 2.0 cun lateral to the midline in the front view",
                           "at the breadth of the chest and abdomen (8 cun from the nipple",
                           "\"4 cun lateral to the front midline\""};
        QTest::newRow("point off the distance lateral to a spinous process that its text gives")
            << Breakage([](Fixture &f, const QString &) {
                   // BL is drawn at x 517 in the back view, which the message reports as 1.5 cun
                   // lateral to T2 at a breadth where the scapulae stand 6 cun apart. The text
                   // asks for 3.
                   f.drawChannel("BL", "back", QJsonArray{QJsonArray{1, 517, 193}, QJsonArray{2, 517, 220}});
                   f.editPoint("BL", 0, [](QJsonObject &p) {
                       p["location"] = "3 cun lateral to the lower border of the spinous process of the second "
                                       "thoracic vertebra.";
                   });
               })
            << QStringList{"channels/BL.json: BL 1 First:", "drawn 1.5 cun lateral to the spinous process of T2",
                           "at the breadth of the back (6 cun",
                           "\"3 cun lateral to the lower border of the spinous process of the second thoracic"};
        // the intercostal spaces are heights that every column of the chest shares
        QTest::newRow("point off the intercostal space that its text puts it in")
            << Breakage([](Fixture &f, const QString &) {
                   // KI 1 is drawn 1.6 cun below the second intercostal space, measured at chest
                   // scale, while its text puts it in that space.
                   f.drawChannel("KI", "front", QJsonArray{QJsonArray{1, 470, 239}, QJsonArray{2, 470, 265}});
                   f.editPoint("KI", 0, [](QJsonObject &p) {
                       p["location"] = "In the second intercostal space, 2 cun lateral to the midline.";
                   });
               })
            << QStringList{"channels/KI.json: KI 1 First:", "drawn 1.6 cun below the second intercostal space",
                           "at the scale of the chest", "\"In the second intercostal space\""};
        QTest::newRow("point off the groin crease that its text puts it in")
            << Breakage([](Fixture &f, const QString &) {
                   // The text puts SP 1 in the groin crease, and the node is drawn a distance
                   // below the inguinal crease.
                   f.drawChannel("SP", "front", QJsonArray{QJsonArray{1, 448, 535}, QJsonArray{2, 440, 560}});
                   f.editPoint("SP", 0, [](QJsonObject &p) {
                       p["location"] = "In the groin crease, 3.5 cun lateral to the front midline.";
                   });
               })
            << QStringList{"channels/SP.json: SP 1 First:", "cun below the inguinal crease", "\"In the groin crease\""};
        QTest::newRow("point off the middle of the two places that its text puts it between")
            << Breakage([](Fixture &f, const QString &) {
                   // CV 1 is drawn 3.1 cun from the midpoint between the umbilicus and the
                   // xiphisternal junction.
                   f.drawChannel("CV", "front", QJsonArray{QJsonArray{1, 500, 330}, QJsonArray{2, 500, 400}});
                   f.editPoint("CV", 0, [](QJsonObject &p) {
                       p["location"] = "On the midline, midway between the umbilicus and the xiphisternal junction.";
                   });
               })
            << QStringList{"channels/CV.json: CV 1 First:",
                           "drawn 3.1 cun from the place half of the way from the umbilicus to the xiphisternal "
                           "junction",
                           "\"midway between the umbilicus and the xiphisternal junction\""};
        QTest::newRow("point off the third of the way that its text gives")
            << Breakage([](Fixture &f, const QString &) {
                   // The message names the point one third of the way along the stated line as the
                   // place SI 1 is measured from.
                   f.drawChannel("SI", "back", QJsonArray{QJsonArray{1, 562, 242}, QJsonArray{2, 600, 300}});
                   f.editPoint("SI", 0, [](QJsonObject &p) {
                       p["location"] = "One third of the way down the line from the middle of the spine of the "
                                       "scapula to the lower angle of the scapula.";
                   });
               })
            << QStringList{"channels/SI.json: SI 1 First:",
                           "from the place one third of the way from the middle of the spine of the scapula to the "
                           "lower angle of the scapula",
                           "at the scale of the back"};
        // on the side of the head, at the scale of its hairlines
        QTest::newRow("head point 0.8 cun off the line through the apex of the ear")
            << Breakage([](Fixture &f, const QString &) {
                   // TE 1 is drawn 0.8 cun in front of the vertical through the apex of the ear,
                   // at head scale, while its text puts it directly above the apex.
                   f.drawChannel("TE", "head-side", QJsonArray{QJsonArray{1, 436, 382}, QJsonArray{2, 440, 424}});
                   f.editPoint("TE", 0, [](QJsonObject &p) {
                       p["location"] = "On the side of the head, directly above the apex of the ear, at the hairline.";
                   });
               })
            << QStringList{"channels/TE.json: TE 1 First:",
                           "drawn 0.8 cun in front of the line through the apex of the ear in the head-side view",
                           "at the scale of the head (12 cun from the anterior to the posterior hairline)"};
        QTest::newRow("point drawn outside the figure's outline")
            << Breakage([](Fixture &f, const QString &) {
                   // The first node lies beyond the front figure's outline, which is checked
                   // before any measuring. The message gives the coordinates as written.
                   f.drawChannel("LU", "front", QJsonArray{QJsonArray{1, 400, 300}, QJsonArray{2, 430, 300}});
               })
            << QStringList{"channels/LU.json: LU 1 First:",
                           "drawn at (400, 300) in the front view, outside the figure's outline"};
        // The shipped points of the trunk, the shoulder blade, the hip and the
        // crown that were drawn away from their texts, each put back.
        const QList<std::tuple<const char *, int, QPointF, const char *, const char *>> shipped{
            {"SP", 17, {424, 292}, "SP 17 Shidou", "\"6 cun lateral to the front midline\""},
            {"SP", 18, {424, 266}, "SP 18 Tianxi", "\"6 cun lateral to the front midline\""},
            {"SP", 12, {456, 522}, "SP 12 Chongmen", "\"3.5 cun lateral to the front midline\""},
            {"SP", 13, {448, 503}, "SP 13 Fushe", "\"4 cun lateral to the front midline\""},
            {"LU", 1, {416, 212}, "LU 1 Zhongfu", "\"at the level of the first intercostal space\""},
            {"ST", 14, {440, 205}, "ST 14 Kufang", "\"In the first intercostal space\""},
            {"ST", 15, {440, 222}, "ST 15 Wuyi", "\"In the second intercostal space\""},
            {"GB", 24, {540, 300}, "GB 24 Riyue", "\"in the seventh intercostal space\""},
            {"GB", 29, {474, 530}, "GB 29 Juliao",
             "\"midway between the anterior superior iliac spine and the most prominent point of the greater "
             "trochanter\""},
            {"SI", 11, {562, 242}, "SI 11 Tianzong",
             "\"one third of the way down the line from the middle of the spine of the scapula to the lower angle "
             "of the scapula\""},
            {"TE", 15, {572, 190}, "TE 15 Tianliao", "\"midway between GB 21 and SI 13\""},
            {"GV", 20, {350, 131}, "GV 20 Baihui", "\"line joining the apices of the ears\""},
            {"ST", 9, {590, 760}, "ST 9 Renying", "in the head-side view, outside the figure's outline"},
            {"KI", 10, {484, 730}, "KI 10 Yingu", "in the front view, outside the figure's outline"},
            {"LR", 8, {486, 730}, "LR 8 Ququan", "in the front view, outside the figure's outline"},
        };
        // Structured bindings cannot be captured by a C++17 lambda, so each is copied into an
        // init-capture. The copies also outlive the loop iteration that made the row.
        for (const auto &[code, number, at, name, says] : shipped)
            QTest::addRow("shipped %s %d back where it was drawn", code, number)
                << Breakage([code = QString(code), number = number, at = at](Fixture &f, const QString &) {
                       f.useShippedContent();
                       f.moveNode(code, number, at.x(), at.y());
                   })
                << QStringList{QStringLiteral("channels/%1.json: %2:").arg(code, name), says};
        QTest::newRow("hairline node off the figure's hairline")
            << Breakage([](Fixture &f, const QString &) {
                   f.headPathwayForGV();
                   QJsonObject gv = f.pathways["GV"].toObject();
                   QJsonArray segments = gv["segments"].toArray();
                   QJsonObject head = segments.at(0).toObject();
                   QJsonArray nodes = head["nodes"].toArray();
                   // The node is found by the name in its first element. The other nodes keep the
                   // places headPathwayForGV left them.
                   for (int i = 0; i < nodes.size(); ++i)
                       if (nodes.at(i).toArray().at(0) == QJsonValue("anterior hairline"))
                           nodes[i] = QJsonArray{"anterior hairline", 708, 256}; // on the forehead
                   head["nodes"] = nodes;
                   segments[0] = head;
                   gv["segments"] = segments;
                   f.pathways["GV"] = gv;
               })
            << QStringList{"pathways.json: GV segment 1:",
                           "anterior hairline node does not lie where the curve crosses"};
        QTest::newRow("close-up window upside down") << Breakage([](Fixture &f, const QString &) {
            QJsonObject bl = f.pathways["BL"].toObject();
            // The window's top, 335, is below its bottom, 160, which breaks the [left, top, right,
            // bottom] order the message quotes.
            bl["closeups"] = QJsonArray{QJsonObject{{"view", "back"}, {"window", QJsonArray{470, 335, 610, 160}}}};
            f.pathways["BL"] = bl;
        }) << QStringList{"pathways.json: BL:", "window is [left, top, right, bottom]"};
        // Seven columns with two rows each give 14 rows. A removed column on SP 2 is one case, and
        // a whitespace-only value on the extra point is the other, since blank counts as missing.
        for (const char *column :
             {"chinese_name", "english_name", "location", "tcmActions", "indications", "needle_info", "cautions"}) {
            QTest::addRow("missing %s", column) << Breakage([column](Fixture &f, const QString &) {
                f.editPoint("SP", 1, [column](QJsonObject &p) { p.remove(column); });
            }) << QStringList{"channels/SP.json: SP 2 Second:", QString("required column '%1'").arg(column)};
            QTest::addRow("blank %s of an extra point", column) << Breakage([column](Fixture &f, const QString &) {
                f.editExtra(0, [column](QJsonObject &p) { p[column] = " \n "; });
            }) << QStringList{"extra.json: EX-HN 3 Yintang:", QString("required column '%1'").arg(column)};
        }
        // a Descriptions question shows these columns without the point's name
        QTest::newRow("a point's text names its own code") << Breakage([](Fixture &f, const QString &) {
            f.editPoint("GB", 1, [](QJsonObject &p) {
                // "gb2", lower case and without a space, is still read as the point's own code,
                // because these columns are shown in a question that hides the name.
                p["needle_info"] = "Transverse 1 cun, through to the gb2 of the other side.";
            });
        }) << QStringList{"channels/GB.json: GB 2 Second:", "the needle_info names the point itself (\"gb2\")"};
        QTest::newRow("an English name that repeats the pinyin") << Breakage([](Fixture &f, const QString &) {
            // "Sec Ond" repeats the name's last word "Second" with a different space and case, and
            // is refused.
            f.editPoint("BL", 1, [](QJsonObject &p) { p["english_name"] = "Sec Ond"; });
        }) << QStringList{"channels/BL.json: BL 2 Second:", "the english_name names the point itself (\"Sec Ond\")"};
        QTest::newRow("an extra point's pinyin inside a longer name") << Breakage([](Fixture &f, const QString &) {
            // "yintang" is found inside the longer word "Shangyintang", so a longer name that
            // contains the point's own is caught as well.
            f.editExtra(0, [](QJsonObject &p) { p["attributes"] = "Also called Shangyintang."; });
        }) << QStringList{"extra.json: EX-HN 3 Yintang:", "the attributes names the point itself (\"yintang\")"};
        QTest::newRow("featured point lacks a column") << Breakage([](Fixture &f, const QString &) {
            // The fixture's LI 2 is refused without secondaryIndications, which the
            // required-column rows do not cover. Its message lists what is missing.
            f.editPoint("LI", 1, [](QJsonObject &p) { p.remove("secondaryIndications"); });
        }) << QStringList{"channels/LI.json: LI 2 Second:", "missing: secondaryIndications"};
        QTest::newRow("points out of number order") << Breakage([](Fixture &f, const QString &) {
            // The numbers now run 1 then 3, which the builder refuses as out of number order.
            f.editPoint("HT", 1, [](QJsonObject &p) { p["point_name"] = "HT 3 Third"; });
        }) << QStringList{"channels/HT.json: HT 3 Third:", "number order"};
        QTest::newRow("broken JSON") << Breakage([](Fixture &fixture, const QString &folder) {
            // The folder is written first, so badSourcesAreRefused does not write it again over
            // the spoiled file.
            fixture.write(folder);
            QFile f(QDir(folder).filePath("protocols.json"));
            f.open(QIODevice::WriteOnly);
            // The file is truncated mid-object, and the message points to the line where parsing
            // failed.
            f.write("[\n  {\"id\": 1,\n");
        }) << QStringList{"protocols.json:", "not valid JSON (line"};
        QTest::newRow("missing file") << Breakage([](Fixture &fixture, const QString &folder) {
            fixture.write(folder);
            // Removing a channel file after writing makes the builder report it missing by its
            // path.
            QFile::remove(QDir(folder).filePath("channels/KI.json"));
        }) << QStringList{"channels/KI.json:", "missing"};
        // clang-format on
    }

    void badSourcesAreRefused() {
        QFETCH(Breakage, breakage);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString src = dir.filePath("src"), out = dir.filePath("out");
        Fixture fixture;
        // a breakage edits the fixture, or writes it and then spoils a file
        breakage(fixture, src);
        if (!QDir(src).exists())
            fixture.write(src);
        // an earlier build's files stay untouched
        QVERIFY(QDir().mkpath(out));
        // Both databases are seeded with a known text, so any write by the refused build would
        // show in the comparisons below.
        for (const char *name : {"tu.dat", "hinh.dat"}) {
            QFile f(QDir(out).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("previous build");
        }

        const Run run = runBuilder(src, out);
        // Exactly 1: a crash or timeout gives -1 and a success gives 0, and neither passes.
        QCOMPARE(run.exitCode, 1);
        bool found = false;
        // Each line is checked for all pieces at once, so pieces found on different lines do not
        // count.
        for (const QString &line : run.output.split('\n')) {
            bool all = true;
            for (const QString &piece : expected)
                all = all && line.contains(piece);
            found = found || all;
        }
        QVERIFY2(found, qPrintable(run.output));
        QCOMPARE(readFile(QDir(out).filePath("tu.dat")), QByteArray("previous build"));
        QCOMPARE(readFile(QDir(out).filePath("hinh.dat")), QByteArray("previous build"));
        // Hidden files count too, so only the two seeded files may remain, and no partly written
        // output may be left behind.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
};

TESSALY_TEST_MAIN(TestContentBuilder)
#include "tst_contentbuilder.moc"
