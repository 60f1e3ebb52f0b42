// The content databases as the build made them: the invariants that the
// item tree, the item pages, the chart tap areas and the quizzes rely on.

#include "Settings.h"
#include "Utilities.h"
#include "Database.h"
#include "ListItem.h"
#include "PictureDecoder.h"
#include "TestSupport.h"

#include <QApplication>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Channel code and point count, in the order the tree groups follow the charts; the counts add up
// to the 361 checked below (11 + 20 + … + 28).
const QList<std::pair<QString, int>> Channels{{"LU", 11}, {"LI", 20}, {"ST", 45}, {"SP", 21}, {"HT", 9},
                                              {"SI", 19}, {"BL", 67}, {"KI", 27}, {"PC", 9},  {"TE", 23},
                                              {"GB", 44}, {"LR", 14}, {"CV", 24}, {"GV", 28}};

// The groups that the builder adds to a protocol's conditions for the
// cautions of its points.
const QStringList CautionLabels{"Avoid in pregnancy",          "Use care in pregnancy", "Medulla below: not deep",
                                "Spinal cord below: not deep", "Lung below: not deep",  "Heart below: not deep",
                                "Kidney below: not deep",      "Eye near: take care",   "Large vessels: not deep",
                                "Artery near: palpate first"};

// What each caution point of the protocols warns of, read from its cautions
// text: {protocol, caution group, the protocol's points in that group}. The
// lung is named in many ways ("towards the chest", "pneumothorax", "the
// pleura"); a large vessel lies deep, an artery beside the point has a pulse
// to find. Every other point of a protocol is in no caution group.
struct ExpectedCautions {
    // protocol is a Cookbook condition, label one of CautionLabels, points the full point names as
    // the protocol lists them.
    const char *protocol, *label;
    QStringList points;
};
// Expanded below into one expectation per (protocol, point); a point in several rows of one
// protocol collects every label, so GB 20 Fengchi under Headache (Temporal) expects both "Large
// vessels: not deep" and "Medulla below: not deep".
const QList<ExpectedCautions> ProtocolCautions{
    {"Headache (Frontal)", "Avoid in pregnancy", {"LI 4 Hegu"}},
    {"Headache (Frontal)", "Use care in pregnancy", {"CV 12 Zhongwan"}},
    {"Headache (Frontal)", "Eye near: take care", {"EX-HN 8 Shangyingxiang"}},
    {"Headache (Temporal)", "Use care in pregnancy", {"LR 3 Taichong"}},
    {"Headache (Temporal)", "Medulla below: not deep", {"GB 20 Fengchi"}},
    {"Headache (Temporal)", "Eye near: take care", {"GB 1 Tongziliao"}},
    {"Headache (Temporal)", "Large vessels: not deep", {"GB 20 Fengchi"}},
    {"Headache (Temporal)", "Artery near: palpate first", {"EX-HN 5 Taiyang", "LR 3 Taichong"}},
    {"Headache (Occipital)", "Avoid in pregnancy", {"BL 60 Kunlun", "GB 21 Jianjing"}},
    {"Headache (Occipital)", "Medulla below: not deep", {"GB 20 Fengchi", "BL 10 Tianzhu", "GV 16 Fengfu"}},
    {"Headache (Occipital)", "Spinal cord below: not deep", {"EX-HN 15 Jingbailao"}},
    {"Headache (Occipital)", "Lung below: not deep", {"BL 12 Fengmen", "GB 21 Jianjing"}},
    {"Headache (Occipital)", "Large vessels: not deep", {"GB 20 Fengchi", "BL 10 Tianzhu"}},
    {"Headache (Vertex)", "Use care in pregnancy", {"LR 3 Taichong"}},
    {"Headache (Vertex)", "Medulla below: not deep", {"GB 20 Fengchi"}},
    {"Headache (Vertex)", "Kidney below: not deep", {"BL 23 Shenshu"}},
    {"Headache (Vertex)", "Large vessels: not deep", {"GB 20 Fengchi"}},
    {"Headache (Vertex)", "Artery near: palpate first", {"LR 3 Taichong"}},
    {"Migraine", "Avoid in pregnancy", {"SP 6 Sanyinjiao"}},
    {"Migraine", "Use care in pregnancy", {"LR 3 Taichong", "CV 12 Zhongwan"}},
    {"Migraine", "Medulla below: not deep", {"GB 20 Fengchi"}},
    {"Migraine", "Large vessels: not deep", {"GB 20 Fengchi"}},
    {"Migraine", "Artery near: palpate first", {"EX-HN 5 Taiyang", "LR 3 Taichong"}},
    {"Insomnia", "Avoid in pregnancy", {"SP 6 Sanyinjiao"}},
    {"Insomnia", "Lung below: not deep", {"BL 15 Xinshu", "BL 20 Pishu"}},
    {"Insomnia", "Artery near: palpate first", {"HT 7 Shenmen", "KI 3 Taixi", "HT 6 Yinxi"}},
    {"Anxiety", "Use care in pregnancy", {"LR 3 Taichong", "CV 12 Zhongwan"}},
    {"Anxiety", "Heart below: not deep", {"CV 17 Danzhong"}},
    {"Anxiety", "Artery near: palpate first", {"HT 7 Shenmen", "LR 3 Taichong", "HT 5 Tongli"}},
    {"Low Back Pain", "Avoid in pregnancy", {"BL 60 Kunlun"}},
    {"Low Back Pain", "Spinal cord below: not deep", {"EX-B 2 Jiaji", "GV 4 Mingmen"}},
    {"Low Back Pain", "Lung below: not deep", {"EX-B 2 Jiaji"}},
    {"Low Back Pain", "Kidney below: not deep", {"BL 23 Shenshu"}},
    {"Low Back Pain", "Large vessels: not deep", {"BL 40 Weizhong"}},
    {"Low Back Pain", "Artery near: palpate first", {"KI 3 Taixi"}},
    {"Neck Stiffness", "Avoid in pregnancy", {"GB 21 Jianjing"}},
    {"Neck Stiffness", "Medulla below: not deep", {"GB 20 Fengchi", "BL 10 Tianzhu"}},
    {"Neck Stiffness", "Spinal cord below: not deep", {"EX-HN 15 Jingbailao"}},
    {"Neck Stiffness", "Lung below: not deep", {"GB 21 Jianjing"}},
    {"Neck Stiffness", "Large vessels: not deep", {"GB 20 Fengchi", "BL 10 Tianzhu"}},
    {"Neck Stiffness", "Artery near: palpate first", {"EX-HN 5 Taiyang"}},
    {"Shoulder Pain", "Avoid in pregnancy", {"GB 21 Jianjing", "LI 4 Hegu"}},
    {"Shoulder Pain", "Lung below: not deep", {"SI 9 Jianzhen", "GB 21 Jianjing", "SI 10 Naoshu"}},
    {"Knee Pain", "Use care in pregnancy", {"SP 10 Xuehai"}},
    {"Knee Pain", "Kidney below: not deep", {"BL 23 Shenshu"}},
    {"Knee Pain", "Large vessels: not deep", {"BL 40 Weizhong", "LR 8 Ququan"}},
    {"Nausea", "Use care in pregnancy", {"CV 12 Zhongwan"}},
    {"Nausea", "Medulla below: not deep", {"GB 20 Fengchi"}},
    {"Nausea", "Lung below: not deep", {"BL 21 Weishu"}},
    {"Nausea", "Large vessels: not deep", {"GB 20 Fengchi"}},
    {"Nausea", "Artery near: palpate first", {"HT 7 Shenmen"}},
    {"Indigestion", "Use care in pregnancy", {"CV 12 Zhongwan", "ST 25 Tianshu", "CV 6 Qihai", "LR 3 Taichong"}},
    {"Indigestion", "Lung below: not deep", {"BL 20 Pishu", "BL 21 Weishu", "EX-B 3 Weiwanxiashu"}},
    {"Indigestion", "Artery near: palpate first", {"LR 3 Taichong"}},
    {"Constipation", "Use care in pregnancy", {"ST 25 Tianshu", "SP 15 Daheng", "CV 6 Qihai"}},
    {"Diarrhoea", "Use care in pregnancy", {"ST 25 Tianshu", "CV 6 Qihai", "LR 3 Taichong", "CV 12 Zhongwan"}},
    {"Diarrhoea", "Spinal cord below: not deep", {"GV 4 Mingmen"}},
    {"Diarrhoea", "Kidney below: not deep", {"BL 23 Shenshu"}},
    {"Diarrhoea", "Artery near: palpate first", {"LR 3 Taichong"}},
    {"Menstrual Cramps", "Avoid in pregnancy", {"SP 6 Sanyinjiao", "CV 4 Guanyuan", "EX-CA 1 Zigong", "BL 32 Ciliao"}},
    {"Menstrual Cramps", "Use care in pregnancy", {"SP 8 Diji", "LR 3 Taichong", "SP 10 Xuehai"}},
    {"Menstrual Cramps", "Spinal cord below: not deep", {"EX-B 8 Shiqizhui"}},
    {"Menstrual Cramps", "Lung below: not deep", {"LR 14 Qimen"}},
    {"Menstrual Cramps", "Kidney below: not deep", {"BL 23 Shenshu"}},
    {"Menstrual Cramps", "Artery near: palpate first", {"LR 3 Taichong"}},
    {"Irregular Menstruation",
     "Avoid in pregnancy",
     {"SP 6 Sanyinjiao", "CV 4 Guanyuan", "EX-CA 1 Zigong", "ST 29 Guilai"}},
    {"Irregular Menstruation", "Use care in pregnancy", {"LR 3 Taichong", "SP 10 Xuehai", "CV 6 Qihai"}},
    {"Irregular Menstruation", "Artery near: palpate first", {"LR 3 Taichong", "KI 3 Taixi"}},
    {"Common Cold", "Avoid in pregnancy", {"LI 4 Hegu"}},
    {"Common Cold", "Medulla below: not deep", {"GB 20 Fengchi"}},
    {"Common Cold", "Spinal cord below: not deep", {"GV 14 Dazhui"}},
    {"Common Cold", "Lung below: not deep", {"BL 12 Fengmen"}},
    {"Common Cold", "Eye near: take care", {"EX-HN 8 Shangyingxiang"}},
    {"Common Cold", "Large vessels: not deep", {"GB 20 Fengchi"}},
    {"Cough", "Lung below: not deep", {"BL 13 Feishu", "CV 22 Tiantu", "LU 1 Zhongfu", "EX-B 1 Dingchuan"}},
    {"Cough", "Large vessels: not deep", {"CV 22 Tiantu"}},
    {"Cough", "Artery near: palpate first", {"LU 5 Chize", "LU 9 Taiyuan"}},
    {"Sinus Congestion", "Avoid in pregnancy", {"LI 4 Hegu"}},
    {"Sinus Congestion", "Eye near: take care", {"EX-HN 8 Shangyingxiang"}},
    {"Sore Throat", "Avoid in pregnancy", {"LI 4 Hegu"}},
    {"Sore Throat", "Spinal cord below: not deep", {"GV 14 Dazhui"}},
    {"Sore Throat", "Lung below: not deep", {"CV 22 Tiantu"}},
    {"Sore Throat", "Large vessels: not deep", {"CV 22 Tiantu", "SI 17 Tianrong"}},
    {"Sore Throat", "Artery near: palpate first", {"KI 3 Taixi"}},
    {"Fatigue", "Avoid in pregnancy", {"SP 6 Sanyinjiao", "CV 4 Guanyuan"}},
    {"Fatigue", "Use care in pregnancy", {"CV 6 Qihai", "CV 12 Zhongwan", "LR 3 Taichong"}},
    {"Fatigue", "Spinal cord below: not deep", {"GV 4 Mingmen"}},
    {"Fatigue", "Lung below: not deep", {"BL 20 Pishu"}},
    {"Fatigue", "Kidney below: not deep", {"BL 23 Shenshu"}},
    {"Fatigue", "Artery near: palpate first", {"KI 3 Taixi", "LR 3 Taichong"}},
    {"Hypertension Support", "Use care in pregnancy", {"LR 3 Taichong"}},
    {"Hypertension Support", "Medulla below: not deep", {"GB 20 Fengchi"}},
    {"Hypertension Support", "Large vessels: not deep", {"GB 20 Fengchi"}},
    {"Hypertension Support",
     "Artery near: palpate first",
     {"LR 3 Taichong", "KI 3 Taixi", "EX-HN 5 Taiyang", "HT 7 Shenmen"}},
    {"Dizziness", "Use care in pregnancy", {"LR 3 Taichong", "CV 6 Qihai"}},
    {"Dizziness", "Medulla below: not deep", {"GB 20 Fengchi"}},
    {"Dizziness", "Lung below: not deep", {"BL 20 Pishu"}},
    {"Dizziness", "Large vessels: not deep", {"GB 20 Fengchi"}},
    {"Dizziness", "Artery near: palpate first", {"LR 3 Taichong"}},
    {"Tinnitus", "Avoid in pregnancy", {"CV 4 Guanyuan"}},
    {"Tinnitus", "Use care in pregnancy", {"LR 3 Taichong"}},
    {"Tinnitus", "Kidney below: not deep", {"BL 23 Shenshu"}},
    {"Tinnitus", "Artery near: palpate first", {"KI 3 Taixi", "LR 3 Taichong"}},
    {"Toothache", "Avoid in pregnancy", {"LI 4 Hegu"}},
    {"Toothache", "Artery near: palpate first", {"ST 5 Daying", "KI 3 Taixi"}},
    {"Hiccup", "Use care in pregnancy", {"CV 12 Zhongwan", "LR 3 Taichong", "CV 6 Qihai"}},
    {"Hiccup", "Lung below: not deep", {"BL 17 Geshu", "CV 22 Tiantu"}},
    {"Hiccup", "Heart below: not deep", {"CV 17 Danzhong"}},
    {"Hiccup", "Large vessels: not deep", {"CV 22 Tiantu"}},
    {"Hiccup", "Artery near: palpate first", {"LR 3 Taichong"}},
    {"Smoking Cessation Support", "Avoid in pregnancy", {"LI 4 Hegu"}},
    {"Smoking Cessation Support", "Use care in pregnancy", {"LR 3 Taichong"}},
    {"Smoking Cessation Support", "Lung below: not deep", {"BL 13 Feishu"}},
    {"Smoking Cessation Support", "Artery near: palpate first", {"HT 7 Shenmen", "LR 3 Taichong", "LU 5 Chize"}},
    {"Stress", "Avoid in pregnancy", {"LI 4 Hegu", "GB 21 Jianjing"}},
    {"Stress", "Use care in pregnancy", {"LR 3 Taichong"}},
    {"Stress", "Lung below: not deep", {"GB 21 Jianjing", "LR 14 Qimen"}},
    {"Stress", "Heart below: not deep", {"CV 17 Danzhong"}},
    {"Stress", "Artery near: palpate first", {"LR 3 Taichong", "HT 7 Shenmen"}},
    {"Hot Flushes", "Avoid in pregnancy", {"SP 6 Sanyinjiao"}},
    {"Hot Flushes", "Artery near: palpate first", {"KI 3 Taixi", "HT 6 Yinxi", "KI 7 Fuliu"}},
    {"Carpal Tunnel Discomfort", "Avoid in pregnancy", {"LI 4 Hegu"}},
    {"Carpal Tunnel Discomfort", "Artery near: palpate first", {"LI 5 Yangxi"}},
    {"Eye Strain", "Avoid in pregnancy", {"LI 4 Hegu"}},
    {"Eye Strain", "Use care in pregnancy", {"LR 3 Taichong"}},
    {"Eye Strain", "Medulla below: not deep", {"GB 20 Fengchi"}},
    {"Eye Strain", "Eye near: take care", {"EX-HN 7 Qiuhou"}},
    {"Eye Strain", "Large vessels: not deep", {"GB 20 Fengchi"}},
    {"Eye Strain", "Artery near: palpate first", {"EX-HN 5 Taiyang", "LR 3 Taichong", "KI 3 Taixi"}},
    {"Asthma Support", "Use care in pregnancy", {"CV 6 Qihai"}},
    {"Asthma Support", "Lung below: not deep", {"EX-B 1 Dingchuan", "BL 13 Feishu"}},
    {"Asthma Support", "Heart below: not deep", {"CV 17 Danzhong"}},
    {"Asthma Support", "Kidney below: not deep", {"BL 23 Shenshu"}},
    {"Asthma Support", "Artery near: palpate first", {"LU 9 Taiyuan", "KI 3 Taixi"}},
    {"Sciatica", "Avoid in pregnancy", {"BL 60 Kunlun"}},
    {"Sciatica", "Spinal cord below: not deep", {"EX-B 2 Jiaji"}},
    {"Sciatica", "Lung below: not deep", {"EX-B 2 Jiaji"}},
    {"Sciatica", "Large vessels: not deep", {"BL 40 Weizhong"}},
    {"Haemorrhoids", "Avoid in pregnancy", {"SP 6 Sanyinjiao"}},
    {"Haemorrhoids", "Use care in pregnancy", {"SP 10 Xuehai", "ST 25 Tianshu"}},
    {"Haemorrhoids", "Lung below: not deep", {"BL 17 Geshu"}},
    {"Haemorrhoids", "Artery near: palpate first", {"EX-UE 2 Erbai"}},
    {"Rib-Side Pain", "Use care in pregnancy", {"LR 3 Taichong"}},
    {"Rib-Side Pain", "Lung below: not deep", {"LR 14 Qimen", "GB 24 Riyue", "BL 18 Ganshu", "BL 19 Danshu"}},
    {"Rib-Side Pain", "Artery near: palpate first", {"LR 3 Taichong"}},
    {"Lower Abdominal Pain", "Avoid in pregnancy", {"SP 6 Sanyinjiao", "CV 4 Guanyuan"}},
    {"Lower Abdominal Pain", "Use care in pregnancy", {"ST 25 Tianshu", "CV 6 Qihai", "LR 3 Taichong"}},
    {"Lower Abdominal Pain", "Artery near: palpate first", {"LR 3 Taichong"}},
    {"Numbness of the Hands and Feet", "Avoid in pregnancy", {"LI 4 Hegu", "SP 6 Sanyinjiao"}},
    {"Numbness of the Hands and Feet", "Use care in pregnancy", {"LR 3 Taichong", "CV 6 Qihai"}},
    {"Numbness of the Hands and Feet", "Spinal cord below: not deep", {"GV 14 Dazhui"}},
    {"Numbness of the Hands and Feet", "Lung below: not deep", {"BL 20 Pishu"}},
    {"Numbness of the Hands and Feet", "Kidney below: not deep", {"BL 23 Shenshu"}},
    {"Numbness of the Hands and Feet", "Artery near: palpate first", {"LR 3 Taichong"}},
};

// TESSALY_RESOURCES_PATH is a build definition; these tests read the databases the build produced,
// not a fixture.
QString resource(const char *name) { return QDir(QStringLiteral(TESSALY_RESOURCES_PATH)).filePath(name); }

// The names in a protocol column, split the way the item tree splits them.
QStringList listNames(const QString &column) {
    // An empty column gives no names rather than one empty name; "LI 4 Hegu, ST 36 Zusanli" gives
    // two trimmed names.
    QStringList names;
    if (column.isEmpty())
        return names;
    for (const QString &part : column.split(','))
        names << part.trimmed();
    return names;
}

// The caution groups that a protocol's conditionalPoints column lists after
// the protocol's own conditions: label -> points.
QMap<QString, QStringList> cautionGroups(const QString &conditionalPoints) {
    // Groups are split on '|' and each on '@'; only groups with exactly one '@' and a label from
    // CautionLabels count. "Fever@LI 11 Quchi|Avoid in pregnancy@LI 4 Hegu" gives {"Avoid in
    // pregnancy": ["LI 4 Hegu"]}; a repeated label keeps its last points.
    QMap<QString, QStringList> groups;
    for (const QString &group : conditionalPoints.split('|', Qt::SkipEmptyParts)) {
        const QStringList parts = group.split('@');
        if (parts.size() == 2 && CautionLabels.contains(parts.at(0)))
            groups[parts.at(0)] = listNames(parts.at(1));
    }
    return groups;
}

// Pixels whose colour differs clearly between two pictures of one size;
// below the threshold lies the noise of JPEG compression.
QList<QPoint> differingPixels(const QImage &a, const QImage &b) {
    QList<QPoint> out;
    // Both are converted to RGB32 so each scan line can be read as QRgb values; callers check that
    // the sizes match first, since the loops walk a's size over both.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            // d is the largest channel difference: (100, 100, 100) against (150, 170, 100) gives
            // 70, over the threshold of 60, so the pixel counts.
            const int d = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                    std::abs(qBlue(p[col]) - qBlue(q[col]))});
            if (d > 60)
                out << QPoint(col, row);
        }
    }
    return out;
}

// Groups pixels into spots no wider than `span` each.
QList<QRect> spotsOf(const QList<QPoint> &pixels, int span) {
    // Greedy: each pixel joins the first spot whose bounding box, grown by it, stays within span
    // both ways, otherwise it starts a new spot; spots are never merged later. With span 64, a
    // spot from x 10 to 40 takes a pixel at x 70 (width 61) but not at x 80 (width 71).
    QList<QRect> spots;
    for (const QPoint &p : pixels) {
        bool joined = false;
        for (QRect &spot : spots) {
            const QRect grown = spot.united(QRect(p, QSize(1, 1)));
            if (grown.width() <= span && grown.height() <= span) {
                spot = grown;
                joined = true;
                break;
            }
        }
        if (!joined)
            spots << QRect(p, QSize(1, 1));
    }
    return spots;
}

} // namespace

// txt is the content database and img the picture database, both opened read-only with the
// program's key and shared by every slot.
class TestContent : public QObject {
    Q_OBJECT
    SqlConnection txt, img;

    // Chart pictures are stored under the name ListItem::chartPictureName gives; every other item
    // under its own name.
    QString pictureNameOf(const QString &pointName, const QString &type) {
        return type == "Charts" ? ListItem::chartPictureName(pointName) : pointName;
    }

    // The stored picture of the point whose name begins with `prefix` ("BL 23").
    QImage pointPicture(const QString &prefix) {
        // The LIKE needs a space after the escaped prefix, so "LU 1" finds "LU 1 Zhongfu" but not
        // "LU 11 Shaoshang". The first match is used; a missing point or picture gives a null
        // image.
        SqlStatement name =
            txt.select("select point_name from PointInformation where point_name like ? || ' %' escape '\\'",
                       {escapeLikePattern(prefix)});
        if (name.atEnd())
            return {};
        SqlStatement q = img.select("select image from image where name = ?", {name.text(0)});
        return q.atEnd() ? QImage() : PictureDecoder::decodeJpeg(q.blob(0));
    }

private slots:
    void initTestCase() {
        QVERIFY2(txt.open(resource("tu.dat"), Settings::DatabaseKey, SqlConnection::OpenMode::ReadOnly),
                 qPrintable(txt.lastError()));
        QVERIFY2(img.open(resource("hinh.dat"), Settings::DatabaseKey, SqlConnection::OpenMode::ReadOnly),
                 qPrintable(img.lastError()));
        // 60 MiB is 62,914,560 bytes; the LL keeps the product in 64-bit arithmetic.
        QVERIFY(QFileInfo(resource("hinh.dat")).size() < 60LL * 1024 * 1024);
    }

    void fifteenGroupsInTreeOrder() {
        // the charts come first, then each channel's overview and points, then the extras
        QStringList order;
        // Runs of equal types in rowid order collapse into one entry each, so a type that came
        // back after another would appear twice and fail the comparison.
        for (SqlStatement q = txt.select("select type from PointInformation order by rowid"); !q.atEnd(); q.next())
            if (order.isEmpty() || order.last() != q.text(0))
                order << q.text(0);
        // Expected: "Charts", the fourteen channel codes in table order, then "Extra".
        QStringList expected{"Charts"};
        for (const auto &[code, count] : Channels)
            expected << code;
        expected << "Extra";
        QCOMPARE(order, expected);

        // Every group but Charts, Extra included, has exactly one overview row named "<type> All".
        for (const QString &group : expected.mid(1)) {
            SqlStatement q = txt.select("select count(*) from PointInformation where type = ? and point_name = ?",
                                        {group, group + " All"});
            QVERIFY2(q.integer(0) == 1, qPrintable(group));
        }
    }

    void channelPointsInNumberOrder() {
        int total = 0;
        for (const auto &[code, count] : Channels) {
            // the same selection as the item tree
            SqlStatement q =
                txt.select("select point_name from PointInformation where type = ? and point_name not like '% ALL' "
                           "order by rowid asc",
                           {code});
            int n = 0;
            for (; !q.atEnd(); q.next()) {
                ++n;
                // The nth row must begin "<code> <n> " with a trailing space, so the eleventh LU
                // row must be "LU 11 …" and "LU 1 …" cannot stand in for it.
                QVERIFY2(q.text(0).startsWith(QStringLiteral("%1 %2 ").arg(code).arg(n)), qPrintable(q.text(0)));
            }
            QCOMPARE(n, count);
            total += n;
        }
        QCOMPARE(total, 361);
        SqlStatement extras =
            txt.select("select count(*) from PointInformation where type = 'Extra' and point_name not like '% ALL'");
        QVERIFY(extras.integer(0) >= 40);
    }

    // Every point page tells where the point is, what it does, what it
    // treats, how it is needled and what to avoid.
    void everyPointIsFullyDescribed() {
        int channelPoints = 0, extraPoints = 0;
        // Columns 2 to 6 run from location to cautions; column 5 is needle_info.
        SqlStatement q = txt.select("select point_name, type, location, tcmActions, indications, needle_info, cautions "
                                    "from PointInformation where type <> 'Charts' and point_name not like '% ALL'");
        for (; !q.atEnd(); q.next()) {
            bool complete = true;
            for (int c = 2; c <= 6; ++c)
                complete = complete && !q.text(c).trimmed().isEmpty();
            QVERIFY2(complete, qPrintable(q.text(0)));
            // needling information gives a depth in cun, or says that the point is not needled
            QVERIFY2(q.text(5).contains("cun") || q.text(5).contains("not needled", Qt::CaseInsensitive),
                     qPrintable(q.text(0) + ": " + q.text(5)));
            // The ternary yields one of the two counters as an lvalue, and that counter is
            // incremented.
            ++(q.text(1) == "Extra" ? extraPoints : channelPoints);
        }
        QCOMPARE(channelPoints, 361);
        QVERIFY2(extraPoints >= 40, qPrintable(QString::number(extraPoints)));
    }

    void chineseNamesAreCharacters() {
        // Anchored at both ends, so the whole name must be Han characters; the letter check before
        // it names a romanised entry plainly in the failure.
        static const QRegularExpression han(QStringLiteral("^\\p{Han}+$"));
        int checked = 0;
        for (SqlStatement q = txt.select("select point_name, chinese_name from PointInformation "
                                         "where type <> 'Charts' and point_name not like '% ALL'");
             !q.atEnd(); q.next(), ++checked) {
            QVERIFY2(!q.text(1).contains(QRegularExpression("[A-Za-z]")), qPrintable(q.text(0) + ": " + q.text(1)));
            QVERIFY2(han.match(q.text(1)).hasMatch(), qPrintable(q.text(0) + ": " + q.text(1)));
        }
        // 401 is the 361 channel points plus the 40 extras required elsewhere.
        QVERIFY(checked >= 401);
    }

    // The standard point categories, each named in the attributes of every
    // point that belongs to it ("Lower He-Sea" alone does not count as
    // "He-Sea").
    void categoriesAreNamed_data() {
        // clang-format off
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("points");
        // {category, its pattern in the attributes (empty: the category's own name), points}
        struct Row {
            // An empty pattern means the category's own name is the pattern. The lookbehind on
            // He-Sea rejects attributes that name only "Lower He-Sea"; ST 36, in both lists, must
            // name both.
            const char *category, *pattern, *points;
        };
        const QList<Row> table{
            {"Jing-Well", "", "LU 11,LI 1,ST 45,SP 1,HT 9,SI 1,BL 67,KI 1,PC 9,TE 1,GB 44,LR 1"},
            {"Ying-Spring", "", "LU 10,LI 2,ST 44,SP 2,HT 8,SI 2,BL 66,KI 2,PC 8,TE 2,GB 43,LR 2"},
            {"Shu-Stream", "", "LU 9,LI 3,ST 43,SP 3,HT 7,SI 3,BL 65,KI 3,PC 7,TE 3,GB 41,LR 3"},
            {"Jing-River", "", "LU 8,LI 5,ST 41,SP 5,HT 4,SI 5,BL 60,KI 7,PC 5,TE 6,GB 38,LR 4"},
            {"He-Sea", "(?<!Lower )He-Sea", "LU 5,LI 11,ST 36,SP 9,HT 3,SI 8,BL 40,KI 10,PC 3,TE 10,GB 34,LR 8"},
            {"Yuan-Source", "", "LU 9,LI 4,ST 42,SP 3,HT 7,SI 4,BL 64,KI 3,PC 7,TE 4,GB 40,LR 3"},
            {"Luo-Connecting", "", "LU 7,LI 6,ST 40,SP 4,HT 5,SI 7,BL 58,KI 4,PC 6,TE 5,GB 37,LR 5,CV 15,GV 1,SP 21"},
            {"Xi-Cleft", "", "LU 6,LI 7,ST 34,SP 8,HT 6,SI 6,BL 63,KI 5,PC 4,TE 7,GB 36,LR 6,KI 8,KI 9,BL 59,GB 35"},
            {"Front-Mu", "", "LU 1,CV 17,CV 14,LR 14,GB 24,LR 13,CV 12,GB 25,ST 25,CV 4,CV 3,CV 5"},
            {"Back-Shu", "", "BL 13,BL 14,BL 15,BL 16,BL 17,BL 18,BL 19,BL 20,BL 21,BL 22,BL 23,BL 25,BL 27,BL 28"},
            {"Influential", "", "LR 13,CV 12,CV 17,BL 17,GB 34,GB 39,BL 11,LU 9"},
            {"Confluent", "", "SP 4,PC 6,SI 3,BL 62,GB 41,TE 5,LU 7,KI 6"},
            {"Lower He-Sea", "", "ST 36,ST 37,ST 39,BL 39,BL 40,GB 34"},
            {"Entry point", "", "LU 1,LI 4,ST 1,SP 1,HT 1,SI 1,BL 1,KI 1,PC 1,TE 1,GB 1,LR 1"},
            {"Exit point", "", "LU 7,LI 20,ST 42,SP 21,HT 9,SI 19,BL 67,KI 22,PC 8,TE 22,GB 41,LR 14"},
            {"Window of the Sky", "", "ST 9,LI 18,TE 16,BL 10,LU 3,GV 16,CV 22,SI 16,SI 17,PC 1"},
        };
        for (const Row &row : table)
            QTest::newRow(row.category) << QString(*row.pattern ? row.pattern : row.category) << QString(row.points).split(',');
        // clang-format on
    }

    void categoriesAreNamed() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, points);
        for (const QString &point : points) {
            // The escaped prefix with a required space matches "LU 1 Zhongfu" but not "LU 11
            // Shaoshang"; only the first matching row is checked.
            SqlStatement q =
                txt.select("select attributes from PointInformation where point_name like ? || ' %' escape '\\'",
                           {escapeLikePattern(point)});
            QVERIFY2(!q.atEnd(), qPrintable("no point " + point));
            // A case-insensitive search anywhere in the attributes, so "jing-well point" also
            // satisfies "Jing-Well".
            QVERIFY2(q.text(0).contains(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption)),
                     qPrintable(point + ": " + q.text(0)));
        }
    }

    void pointsHaveTheirRequiredColumns() {
        SqlStatement q = txt.select("select point_name, chinese_name, english_name, location from PointInformation "
                                    "where type <> 'Charts' and point_name not like '% ALL'");
        for (; !q.atEnd(); q.next())
            for (int c = 1; c <= 3; ++c)
                QVERIFY2(!q.text(c).trimmed().isEmpty(), qPrintable(q.text(0) + " " + q.columnName(c)));
    }

    // Names may carry no apostrophe and may not repeat, and a name ending in " all" (any case)
    // must be its group's overview unless it is a chart.
    void namesKeepTheRules() {
        QSet<QString> seen;
        static const QRegularExpression endsInAll("\\sall$", QRegularExpression::CaseInsensitiveOption);
        for (SqlStatement q = txt.select("select point_name, type from PointInformation"); !q.atEnd(); q.next()) {
            const QString name = q.text(0), type = q.text(1);
            QVERIFY2(!name.contains('\''), qPrintable(name));
            QVERIFY2(!seen.contains(name), qPrintable("duplicate " + name));
            seen.insert(name);
            const bool overview = name == type + " All";
            QVERIFY2(overview || type == "Charts" || !endsInAll.match(name).hasMatch(), qPrintable(name));
        }
        // only overview rows carry " All"
        SqlStatement all = txt.select("select point_name, type from PointInformation where point_name like '% all'");
        for (; !all.atEnd(); all.next())
            QCOMPARE(all.text(0), all.text(1) + " All");
    }

    void elevenChartsWithTapAreas() {
        QStringList titles;
        for (SqlStatement q = txt.select("select point_name, attributes, indications from PointInformation where type "
                                         "= 'Charts' order by rowid");
             !q.atEnd(); q.next()) {
            titles << q.text(0);
            // A chart page has an <h3> section per row of the chart and non-empty indications.
            QVERIFY(q.text(1).contains("<h3>")); // a section per row of the chart
            QVERIFY(!q.text(2).isEmpty());
        }
        QStringList mapped;
        for (const auto &[chart, picture] : ListItem::ChartPictureTable)
            mapped << chart;
        // Sorting both lists compares the chart titles with ChartPictureTable's keys as sets,
        // whatever their order.
        std::sort(titles.begin(), titles.end());
        std::sort(mapped.begin(), mapped.end());
        QCOMPARE(titles, mapped);

        for (const QString &title : titles) {
            // the main window's selection: every chart whose name begins with the title
            SqlStatement charts = txt.select("select count(*) from Charts where name like ? || '%' escape '\\'",
                                             {escapeLikePattern(title)});
            // The main window picks charts by prefix, so a second chart whose name began with this
            // title would make the count 2.
            QCOMPARE(charts.integer(0), 1);
            SqlStatement q =
                txt.select("select ctc.*, c.original_width, c.original_height from Charts c, ChartTapCoords ctc "
                           "where ctc.chart_rowid = c.rowid and c.name like ? || '%' escape '\\'",
                           {escapeLikePattern(title)});
            int areas = 0;
            for (; !q.atEnd(); q.next(), ++areas) {
                // Each tap area must be non-empty and lie inside the chart's stored size, and its
                // target must name exactly one PointInformation row.
                const QRect area(q.integer("left"), q.integer("top"), q.integer("width"), q.integer("height"));
                const QRect stored(0, 0, q.integer("original_width"), q.integer("original_height"));
                QVERIFY2(!area.isEmpty() && stored.contains(area),
                         qPrintable(title + " " + q.text("target_point_name")));
                SqlStatement target = txt.select("select count(*) from PointInformation where point_name = ?",
                                                 {q.text("target_point_name")});
                QVERIFY2(target.integer(0) == 1, qPrintable(title + ": " + q.text("target_point_name")));
            }
            QVERIFY2(areas > 0, qPrintable(title));
            // the stored size is the size of the picture as stored
            SqlStatement size =
                txt.select("select original_width, original_height from Charts where name like ? || '%' escape '\\'",
                           {escapeLikePattern(title)});
            SqlStatement picture =
                img.select("select image from image where name = ?", {ListItem::chartPictureName(title)});
            // The PNG's decoded size must equal original_width by original_height, so that the
            // stored tap coordinates land on the picture as drawn.
            const QImage image = PictureDecoder::decodePng(picture.blob(0));
            QCOMPARE(image.size(), QSize(size.integer(0), size.integer(1)));
        }
    }

    void protocolsNameExistingPoints() {
        int protocols = 0;
        QSet<int> ids;
        for (SqlStatement q = txt.select("select * from Cookbook order by rowid"); !q.atEnd(); q.next(), ++protocols) {
            const QString condition = q.text("condition");
            QVERIFY(!condition.trimmed().isEmpty());
            // Protocol ids are unique; the first repeat fails, naming the condition.
            QVERIFY2(!ids.contains(q.integer("id")), qPrintable(condition));
            ids.insert(q.integer("id"));
            QStringList names = listNames(q.text("primaryPoints")) + listNames(q.text("secondaryPoints"));
            QVERIFY2(!listNames(q.text("primaryPoints")).isEmpty(), qPrintable(condition));
            const QString conditional = q.text("conditionalPoints");
            if (!conditional.isEmpty()) {
                // Split without skipping empty parts, so a stray '|' gives an empty group that
                // fails the two-part check.
                for (const QString &group : conditional.split('|')) {
                    const QStringList parts = group.split('@');
                    QVERIFY2(parts.size() == 2 && !parts.at(0).trimmed().isEmpty(),
                             qPrintable(condition + ": " + group));
                    names += listNames(parts.at(1));
                }
            }
            for (const QString &name : names) {
                SqlStatement p = txt.select(
                    "select count(*) from PointInformation where point_name = ? and type <> 'Charts'", {name});
                // Every named point, from any list or group, must be exactly one non-chart
                // PointInformation row.
                QVERIFY2(p.integer(0) == 1, qPrintable(condition + ": " + name));
            }
        }
        QVERIFY(protocols >= 25);
    }

    // A protocol names the cautions of its points, taken from the points'
    // own cautions: one row for every point of every protocol, with the
    // groups that the table above gives it (none for most).
    void protocolsNameTheirPointsCautions_data() {
        // clang-format off
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("point");
        QTest::addColumn<QStringList>("labels");
        // Maps (protocol, point) to every label the table gives that point in that protocol.
        QMap<std::pair<QString, QString>, QStringList> expected;
        for (const ExpectedCautions &row : ProtocolCautions)
            for (const QString &point : row.points)
                expected[{row.protocol, point}] << row.label;
        auto addRow = [&](const QString &condition, const QString &point) {
            // take() removes the key, so after the Cookbook loop only table rows with no matching
            // protocol point remain.
            QStringList labels = expected.take({condition, point});
            labels.sort();
            // Rows are titled with the point's first two words: "LI 4 Hegu" becomes "LI 4".
            QTest::addRow("%s, %s", qPrintable(condition), qPrintable(point.section(' ', 0, 1))) << condition << point << labels;
        };
        for (SqlStatement q =
                 txt.select("select condition, primaryPoints, secondaryPoints, conditionalPoints from Cookbook");
             !q.atEnd(); q.next()) {
            QStringList points = listNames(q.text(1)) + listNames(q.text(2));
            // Points come from the primary and secondary lists and from the protocol's own
            // conditional groups, not from caution groups; removeDuplicates gives each point one
            // row.
            for (const QString &group : q.text(3).split('|', Qt::SkipEmptyParts))
                if (!CautionLabels.contains(group.section('@', 0, 0)))
                    points += listNames(group.section('@', 1));
            points.removeDuplicates();
            for (const QString &point : points)
                addRow(q.text(0), point);
        }
        // a row of the table whose protocol or point is gone fails below
        for (const auto &[condition, point] : expected.keys())
            addRow(condition, point);
        // clang-format on
    }
    void protocolsNameTheirPointsCautions() {
        QFETCH(QString, condition);
        QFETCH(QString, point);
        QFETCH(QStringList, labels);
        SqlStatement q = txt.select(
            "select primaryPoints, secondaryPoints, conditionalPoints from Cookbook where condition = ?", {condition});
        QVERIFY2(!q.atEnd(), qPrintable(condition));
        // the point is the protocol's own, so that being in no group is a finding
        QStringList named = listNames(q.text(0)) + listNames(q.text(1));
        for (const QString &group : q.text(2).split('|', Qt::SkipEmptyParts))
            named += listNames(group.section('@', 1));
        // The point must belong to the protocol itself, so that finding it in no caution group is
        // a real result.
        QVERIFY2(named.contains(point), qPrintable(point));
        const QMap<QString, QStringList> groups = cautionGroups(q.text(2));
        QStringList labelsOfPoint;
        for (auto it = groups.begin(); it != groups.end(); ++it)
            if (it.value().contains(point))
                labelsOfPoint << it.key();
        labelsOfPoint.sort();
        // Both sides are sorted and joined with " + ", giving one readable string for the
        // comparison message.
        QCOMPARE(labelsOfPoint.join(" + "), labels.join(" + "));
    }

    // Every point of a protocol whose own cautions speak of pregnancy is
    // named under a pregnancy caution of that protocol, and no other point.
    void protocolPregnancyCautionsFollowThePoints() {
        int named = 0;
        for (SqlStatement q =
                 txt.select("select condition, primaryPoints, secondaryPoints, conditionalPoints from Cookbook");
             !q.atEnd(); q.next()) {
            const QString condition = q.text(0);
            QStringList points = listNames(q.text(1)) + listNames(q.text(2));
            for (const QString &group : q.text(3).split('|', Qt::SkipEmptyParts))
                if (!CautionLabels.contains(group.section('@', 0, 0)))
                    points += listNames(group.section('@', 1));
            // Points of every group whose label contains "pregnancy", which covers both "Avoid in
            // pregnancy" and "Use care in pregnancy".
            QSet<QString> inPregnancyGroups;
            const QMap<QString, QStringList> groups = cautionGroups(q.text(3));
            for (auto it = groups.begin(); it != groups.end(); ++it)
                if (it.key().contains("pregnancy"))
                    for (const QString &p : it.value())
                        inPregnancyGroups.insert(p);
            for (const QString &p : points) {
                SqlStatement c = txt.select("select cautions from PointInformation where point_name = ?", {p});
                // "pregnan" matches "pregnancy" and "pregnant" in any case; speaking of it must
                // coincide exactly with being in a pregnancy group.
                const bool speaks = c.text(0).contains("pregnan", Qt::CaseInsensitive);
                QVERIFY2(speaks == inPregnancyGroups.contains(p), qPrintable(condition + ": " + p));
                // The bool adds 0 or 1; a point counts again for each protocol that lists it.
                named += speaks;
            }
        }
        // More than 20 such points keeps the check from passing because no caution mentions
        // pregnancy at all.
        QVERIFY(named > 20);
    }

    // The commonly taught extra points outside the standard list: described
    // in every column, placed by the neighbours their locations name, pictured.
    void addedExtraPointsAreComplete_data() {
        // clang-format off
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QStringList>("neighbours");
        QTest::newRow("Anmian") << "EX-HN 16 Anmian" << "安眠" << QStringList{"TE 17", "GB 20"};
        QTest::newRow("Jianqian") << "EX-UE 12 Jianqian" << "肩前" << QStringList{"LI 15"};
        // clang-format on
    }
    void addedExtraPointsAreComplete() {
        QFETCH(QString, name);
        QFETCH(QString, chinese);
        QFETCH(QStringList, neighbours);
        SqlStatement q =
            txt.select("select type, chinese_name, english_name, location, attributes, tcmActions, indications, "
                       "secondaryIndications, needle_info, cautions from PointInformation where point_name = ?",
                       {name});
        QVERIFY2(!q.atEnd(), qPrintable(name));
        QCOMPARE(q.text(0), QString("Extra"));
        QCOMPARE(q.text(1), chinese);
        // Columns 2 to 9 run from english_name to cautions, and every one must be non-blank.
        for (int c = 2; c <= 9; ++c)
            QVERIFY2(!q.text(c).trimmed().isEmpty(), qPrintable(name + " " + q.columnName(c)));
        // The location text must name each neighbouring point by code.
        for (const QString &neighbour : neighbours)
            QVERIFY2(q.text(3).contains(neighbour), qPrintable(q.text(3)));
        // The picture is found by the name's first two words, for example "EX-HN 16".
        QVERIFY(!pointPicture(name.section(' ', 0, 1)).isNull());
    }

    void everyItemHasAPictureThatDecodes() {
        // The instructions screen plus each row's picture name, charts included.
        QStringList wanted{"InstructionsScreen"};
        for (SqlStatement q = txt.select("select point_name, type from PointInformation"); !q.atEnd(); q.next())
            wanted << pictureNameOf(q.text(0), q.text(1));
        int jpeg = 0, png = 0;
        for (const QString &name : wanted) {
            SqlStatement q = img.select("select image from image where name = ?", {name});
            QVERIFY2(q.isValid() && !q.atEnd(), qPrintable("no picture " + name));
            const QByteArray bytes = q.blob(0);
            // JPEG is tried first and PNG after it; the counters record which decoder succeeded.
            QImage picture = PictureDecoder::decodeJpeg(bytes);
            picture.isNull() ? ++png : ++jpeg;
            if (picture.isNull())
                picture = PictureDecoder::decodePng(bytes);
            QVERIFY2(!picture.isNull() && picture.width() >= 400 && picture.height() >= 400, qPrintable(name));
        }
        // Both formats must occur, so a build that stored everything in one format fails.
        QVERIFY(jpeg > 0 && png > 0);
    }

    // A point's picture is also a quiz question: the pictures of two points
    // close together on one view may differ only where each is marked, never
    // by a name or a number beside the point.
    void neighbouringPointPicturesDifferOnlyAtTheirMarks_data() {
        // clang-format off
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("palm") << "LU 9" << "LU 10";
        QTest::newRow("back of the hand") << "LI 2" << "LI 3";
        QTest::newRow("back, beside the spine") << "BL 23" << "BL 24";
        QTest::newRow("abdomen, midline") << "CV 12" << "CV 13";
        QTest::newRow("chest") << "KI 24" << "KI 25";
        QTest::newRow("head from the side") << "GB 15" << "GB 16";
        QTest::newRow("foot, inner side") << "KI 3" << "KI 4";
        QTest::newRow("foot from above") << "LR 2" << "LR 3";
        QTest::newRow("extra points of the face") << "EX-HN 3" << "EX-HN 4";
        // clang-format on
    }
    void neighbouringPointPicturesDifferOnlyAtTheirMarks() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Only pixels differing by more than 60 count, grouped into spots at most 64 pixels
        // across; one or two spots is one per mark, or one when the marks touch. A name or number
        // beside a point would add a spot.
        const QImage a = pointPicture(first), b = pointPicture(second);
        QVERIFY2(!a.isNull() && !b.isNull(), qPrintable(first + " / " + second));
        QCOMPARE(a.size(), b.size());
        // a mark with its halo is about 50 pixels across; marks close
        // together make one spot
        const QList<QRect> spots = spotsOf(differingPixels(a, b), 64);
        QVERIFY2(!spots.isEmpty() && spots.size() <= 2,
                 qPrintable(QStringLiteral("%1 spots differ").arg(spots.size())));
    }

    // The main window mirrors a point's picture to show the other side of
    // the body: every point's picture must look different mirrored.
    void everyPointPictureChangesWhenMirrored() {
        int checked = 0;
        for (SqlStatement q = txt.select(
                 "select point_name from PointInformation where type <> 'Charts' and point_name not like '% ALL'");
             !q.atEnd(); q.next()) {
            SqlStatement picture = img.select("select image from image where name = ?", {q.text(0)});
            QVERIFY2(!picture.atEnd(), qPrintable(q.text(0)));
            const QImage image = PictureDecoder::decodeJpeg(picture.blob(0));
            QVERIFY2(!image.isNull(), qPrintable(q.text(0)));
            // The picture is compared with its own mirror image; more than 1500 clearly changed
            // pixels rules out a picture that looks the same from either side.
            const qsizetype changed = differingPixels(image, Utilities::FlipHorizontal(image)).size();
            QVERIFY2(changed > 1500, qPrintable(QStringLiteral("%1: %2 pixels change").arg(q.text(0)).arg(changed)));
            ++checked;
        }
        // More than 361 shows that the extra points were checked as well as the channel points.
        QVERIFY(checked > 361);
    }
};

// The platform folders are sandboxed before the QApplication starts.
TESSALY_TEST_MAIN(TestContent)
#include "tst_content.moc"
