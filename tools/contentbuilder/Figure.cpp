#include "Figure.h"

#include <QMutex>
#include <QTransform>

#include <cmath>
#include <map>

namespace cb {

QPolygonF smoothCurve(const QList<QPointF> &pts, bool closed, int stepsPerSpan) {
    QPolygonF out;
    const int n = int(pts.size());
    if (n < 3) {
        for (const QPointF &p : pts)
            out << p;
        if (closed && n > 0)
            out << pts.first();
        return out;
    }
    auto at = [&](int i) -> QPointF {
        if (closed)
            return pts.at(((i % n) + n) % n);
        if (i < 0)
            return pts.first() * 2 - pts.at(1);
        if (i >= n)
            return pts.last() * 2 - pts.at(n - 2);
        return pts.at(i);
    };
    const int spans = closed ? n : n - 1;
    for (int i = 0; i < spans; ++i) {
        const QPointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // Centripetal parametrisation keeps the curve from overshooting at
        // tight corners such as the armpit or the webs of the fingers.
        auto knot = [](QPointF a, QPointF b) { return std::pow(std::hypot(b.x() - a.x(), b.y() - a.y()), 0.5) + 1e-6; };
        const double t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
        for (int s = 0; s < stepsPerSpan; ++s) {
            const double t = t1 + (t2 - t1) * s / stepsPerSpan;
            const QPointF a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
            const QPointF a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
            const QPointF a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
            const QPointF b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
            const QPointF b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
            out << (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
        }
    }
    out << (closed ? pts.first() : pts.last());
    return out;
}

ArcLength::ArcLength(const QPolygonF &curve) : m_curve(curve) {
    for (int i = 1; i < curve.size(); ++i) {
        const QPointF step = curve.at(i) - curve.at(i - 1);
        m_along << m_along.last() + std::hypot(step.x(), step.y());
    }
}

QPointF ArcLength::pointAt(double s) const {
    for (int i = 1; i < m_curve.size(); ++i) {
        if (m_along.at(i) >= s) {
            const double span = m_along.at(i) - m_along.at(i - 1);
            const double f = span > 0 ? (s - m_along.at(i - 1)) / span : 0;
            return m_curve.at(i - 1) + (m_curve.at(i) - m_curve.at(i - 1)) * f;
        }
    }
    return m_curve.last();
}

namespace {

using Pts = QList<QPointF>;

QPainterPath closedShape(const Pts &pts) {
    QPainterPath path;
    path.addPolygon(smoothCurve(pts, true));
    path.closeSubpath();
    return path;
}

void addLine(QPainterPath &path, const Pts &pts) {
    const QPolygonF line = smoothCurve(pts, false);
    path.moveTo(line.first());
    for (int i = 1; i < line.size(); ++i)
        path.lineTo(line.at(i));
}

void addEllipse(QPainterPath &path, QPointF centre, double rx, double ry) { path.addEllipse(centre, rx, ry); }

Pts mirrored(const Pts &pts) {
    Pts out;
    for (auto it = pts.rbegin(); it != pts.rend(); ++it)
        out << QPointF(1000 - it->x(), it->y());
    return out;
}

Pts flippedX(const Pts &pts) {
    Pts out;
    for (const QPointF &p : pts)
        out << QPointF(1000 - p.x(), p.y());
    return out;
}

// Both sides of a symmetric detail line.
void addSymmetric(QPainterPath &path, const Pts &pts) {
    addLine(path, pts);
    addLine(path, flippedX(pts));
}

// How the texts name the spinous processes that the back's points are
// counted from: "the seventh cervical vertebra", "the 4th lumbar vertebra".
QString spinousPhrase(int n, const char *part) {
    static const char *const ordinals[] = {"first",   "second", "third", "fourth", "fifth",    "sixth",
                                           "seventh", "eighth", "ninth", "tenth",  "eleventh", "twelfth"};
    const char *suffix = n == 1 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th";
    return QStringLiteral("spinous process of the (?:%1|%2%3) %4 vertebra")
        .arg(QLatin1String(ordinals[n - 1]))
        .arg(n)
        .arg(QLatin1String(suffix), QLatin1String(part));
}

// The landmarks that the whole figure's views share: the same heights in the
// front, back and side views.
const double NavelY = 430, PubicY = 520, XiphisternalY = 318, PoplitealY = 730;

// The intercostal spaces, the first to the seventh, as heights that every
// column of the chest shares, and the side view with it: the texts count the
// spaces in every column alike, from the first below the clavicle to the
// fourth at the nipples. x is where the view's landmark stands.
QList<Landmark> intercostalSpaces(double x) {
    static const double heights[] = {196, 213, 239, 265, 290, 310, 332};
    static const char *const ordinals[] = {"first", "second", "third", "fourth", "fifth", "sixth", "seventh"};
    QList<Landmark> spaces;
    for (int n = 1; n <= 7; ++n) {
        const char *suffix = n == 1 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th";
        spaces << Landmark{QStringLiteral("%1 intercostal space").arg(QLatin1String(ordinals[n - 1])),
                           QStringLiteral("(?:%1|%2%3) intercostal space")
                               .arg(QLatin1String(ordinals[n - 1]))
                               .arg(n)
                               .arg(QLatin1String(suffix)),
                           {x, heights[n - 1]}};
    }
    return spaces;
}

// A phrase that no text matches: for the landmarks of the figure's left side,
// which only fix a breadth.
const char *const Unnamed = "(?!)";

// The right half of the standing figure seen from the front or the back,
// from the top of the head down to the crotch; the left half mirrors it.
Pts halfOutline() {
    return {
        {500, 0},   {472, 4},   {453, 20},  {446, 45},  {446, 62},  {441, 60},  {438, 70},  {442, 86},  {450, 92},
        {456, 104}, {466, 116}, {473, 128}, {472, 150}, {452, 164}, {420, 172}, {394, 178}, {376, 192}, {362, 222},
        {350, 265}, {340, 310}, {331, 358}, {319, 400}, {306, 440}, {295, 470}, {287, 486}, {277, 502}, {268, 518},
        {266, 530}, {273, 533}, {283, 522}, {284, 540}, {281, 556}, {288, 566}, {300, 565}, {310, 546}, {318, 520},
        {324, 496}, {328, 478}, {346, 440}, {364, 400}, {377, 362}, {386, 320}, {396, 280}, {404, 244}, {410, 262},
        {413, 300}, {418, 340}, {423, 390}, {418, 430}, {404, 470}, {395, 510}, {393, 550}, {398, 600}, {410, 660},
        {421, 715}, {422, 752}, {420, 800}, {428, 870}, {438, 930}, {434, 958}, {428, 984}, {440, 999}, {470, 999},
        {484, 990}, {478, 950}, {480, 900}, {486, 820}, {482, 760}, {480, 728}, {486, 680}, {494, 600}, {500, 553},
    };
}

ViewFigure makeFront(bool back) {
    ViewFigure f;
    f.name = back ? "back" : "front";
    f.caption = back ? "Back" : "Front";
    Pts half = halfOutline();
    Pts whole = half;
    Pts other = mirrored(half);
    other.removeFirst(); // the crotch point is shared
    other.removeLast();  // and so is the top of the head
    whole += other;
    f.body << closedShape(whole);
    f.extent = QRectF(250, -15, 500, 1030);
    f.defaultZoom = 1.9;

    QPainterPath &d = f.details;
    if (!back) {
        // hair
        f.hair = closedShape({{500, -1},
                              {470, 4},
                              {452, 22},
                              {447, 44},
                              {452, 40},
                              {470, 22},
                              {500, 18},
                              {530, 22},
                              {548, 40},
                              {553, 44},
                              {548, 22},
                              {530, 4}});
        // face
        addSymmetric(d, {{470, 57}, {480, 53}, {492, 56}}); // brow
        addSymmetric(d, {{473, 66}, {482, 62}, {491, 66}}); // eye
        addSymmetric(d, {{473, 66}, {482, 69}, {491, 66}});
        addLine(d, {{497, 68}, {494, 84}, {500, 88}, {506, 84}}); // nose
        addLine(d, {{489, 103}, {500, 105}, {511, 103}});         // mouth
        addSymmetric(d, {{462, 108}, {480, 119}, {500, 123}});    // jaw
        addSymmetric(d, {{441, 70}, {444, 79}, {446, 87}});       // ear
        // neck, collarbones and chest
        addSymmetric(d, {{488, 172}, {470, 178}, {445, 176}, {420, 180}});
        addSymmetric(d, {{420, 290}, {448, 300}, {480, 296}, {494, 284}});
        addLine(d, {{500, 300}, {500, 330}, {500, 360}});
        const Pts groin{{416, 482}, {452, 517}, {488, 547}};
        addSymmetric(d, groin);
        addSymmetric(d, {{446, 720}, {452, 712}, {460, 720}, {456, 738}, {447, 736}, {446, 720}}); // knee cap
        addSymmetric(d, {{345, 362}, {362, 366}});                                                 // elbow crease
        addSymmetric(d, {{300, 478}, {318, 484}});                                                 // wrist crease
        addSymmetric(d, {{291, 540}, {297, 556}});                                                 // finger lines
        addSymmetric(d, {{441, 942}, {452, 946}});                                                 // ankle
        const QPointF nipple(440, 265), navel(500, NavelY);
        f.dots << nipple << QPointF(1000 - nipple.x(), nipple.y());
        addEllipse(d, navel, 4, 5);
        // The landmarks of the right side, as drawn above, and the parts of the
        // body whose lengths in cun they fix.
        f.landmarks = {
            {"anterior hairline", "(?:anterior|front) hairline", {500, 18}},
            {"glabella", "glabella", {500, 57}},
            {"umbilicus", "(?:centre of the )?(?:umbilicus|navel)", navel},
            {"nipple", "nipple", nipple},
            {"suprasternal fossa", "suprasternal (?:fossa|notch)", {500, 168}},
            {"xiphisternal junction", "xiphisternal junction", {500, XiphisternalY}},
            {"pubic symphysis", "(?:upper (?:border|edge) of the )?pubic symphysis", {500, PubicY}},
            {"anterior axillary fold", "(?:front|anterior) end of the (?:armpit|axillary) fold", {404, 244}},
            {"elbow crease", "(?:transverse )?elbow crease", {353.5, 364}},
            {"wrist crease", "(?:front )?wrist crease", {309, 481}},
            {"upper border of the kneecap",
             "(?:(?:outer|inner|medial|lateral) upper|upper (?:outer|inner|medial|lateral)) corner of the "
             "kneecap|upper border of the kneecap",
             {452, 715}},
            {"medial epicondyle of the femur", "medial epicondyle of the femur", {484, 720}},
            {"lower border of the kneecap", "lower border of the kneecap", {451, 740}},
            {"ankle crease", "ankle crease", {455, 950}},
            {"lateral malleolus", "(?:(?:tip|prominence) of the )?lateral malleolus", {437, 948}},
            {"medial malleolus", "(?:(?:tip|prominence) of the )?medial malleolus", {480, 944}},
            {"anterior superior iliac spine", "anterior superior iliac spine", {418, 476}},
            {"inguinal crease", "(?:inguinal|groin) crease", groin.at(1), smoothCurve(groin, false)},
            {"nipple of the left side", Unnamed, {1000 - nipple.x(), nipple.y()}},
        };
        f.landmarks += intercostalSpaces(500);
        // the nipples are 8 cun apart
        f.breadths = {{"chest and abdomen", "nipple", "nipple of the left side", 8, QRectF(330, 150, 340, 410)}};
        f.regions = {
            {"forehead", "anterior hairline", "glabella", 3, QRectF(440, -20, 120, 77)},
            // the side of the chest before the arm beside it
            {"chest", "suprasternal fossa", "xiphisternal junction", 9, QRectF(395, 150, 125, 168)},
            {"upper arm", "anterior axillary fold", "elbow crease", 9, QRectF(320, 235, 95, 130)},
            {"forearm", "elbow crease", "wrist crease", 12, QRectF(270, 364, 115, 136)},
            {"upper abdomen", "xiphisternal junction", "umbilicus", 8,
             QRectF(395, XiphisternalY, 125, NavelY - XiphisternalY)},
            {"lower abdomen", "umbilicus", "pubic symphysis", 5, QRectF(395, NavelY, 125, PubicY - NavelY + 2)},
            {"thigh", "pubic symphysis", "medial epicondyle of the femur", 18, QRectF(395, PubicY + 2, 105, 208)},
            {"lower leg", "lower border of the kneecap", "ankle crease", 16, QRectF(395, PoplitealY, 105, 270)},
        };
    } else {
        // The hair reaches down the neck to the hairline at y 134, three cun
        // (C7 at y 168, 11.3 units a cun) above C7.
        f.hair = closedShape({{500, -1},
                              {470, 4},
                              {452, 22},
                              {446, 48},
                              {448, 80},
                              {460, 104},
                              {469, 118},
                              {475, 128},
                              {486, 133},
                              {500, 135},
                              {514, 133},
                              {525, 128},
                              {531, 118},
                              {540, 104},
                              {552, 80},
                              {554, 48},
                              {548, 22},
                              {530, 4}});
        addSymmetric(d, {{441, 67}, {444, 76}, {446, 84}});
        // The spinous processes at the levels that the back points are
        // counted from: a point "below Tn" lies at the lower border of the
        // process. C7 ends at y 168, T1..T12 at 180 + 13 (n - 1), L1..L5 at
        // 340 + 17 (n - 1); the sacrum follows with its four pairs of holes.
        auto process = [&](double lowerBorder, double height, double width) {
            d.addRoundedRect(QRectF(500 - width / 2, lowerBorder - height - 1, width, height), 2.5, 2.5);
        };
        process(168, 11, 9); // C7, the prominent one
        for (int n = 1; n <= 12; ++n)
            process(180 + 13 * (n - 1), 8, n == 7 ? 8 : 6);
        for (int n = 1; n <= 5; ++n)
            process(340 + 17 * (n - 1), 12, 9);
        addLine(d, {{474, 412}, {488, 452}, {500, 500}, {512, 452}, {526, 412}}); // sacrum
        addLine(d, {{474, 412}, {500, 410}, {526, 412}});
        for (auto [y, x] : {std::pair{430.0, 508.0}, {445.0, 508.0}, {460.0, 507.0}, {475.0, 506.0}}) {
            d.addEllipse(QPointF(x, y), 2.4, 2.4);
            d.addEllipse(QPointF(1000 - x, y), 2.4, 2.4);
        }
        // scapula: spine at T3, lower angle at T7
        addSymmetric(d,
                     {{466, 190}, {440, 188}, {412, 195}, {425, 225}, {446, 250}, {462, 261}, {466, 232}, {466, 190}});
        addSymmetric(d, {{466, 208}, {440, 203}, {412, 197}});                         // spine of the scapula
        addSymmetric(d, {{420, 446}, {432, 416}, {450, 398}, {470, 392}, {486, 399}}); // iliac crest, its top at L4
        addLine(d, {{500, 505}, {500, 552}});                                          // cleft
        addSymmetric(d, {{430, 565}, {460, 572}, {494, 566}});                         // gluteal fold
        addSymmetric(d, {{432, 727}, {452, 730}, {475, 726}});                         // back of knee
        addSymmetric(d, {{345, 356}, {358, 352}});                                     // elbow
        addSymmetric(d, {{438, 955}, {452, 975}});                                     // heel
        // The landmarks of the right side, as drawn above, and the parts of the
        // body whose lengths in cun they fix. The back's cun is the neck's:
        // from the hairline to C7 is 3 cun.
        f.landmarks = {
            {"posterior hairline", "(?:posterior|back) hairline", {500, 134}},
            {"spinous process of C7", spinousPhrase(7, "cervical") + "|spinous process of C7", {500, 168}},
        };
        for (int n = 1; n <= 12; ++n)
            f.landmarks << Landmark{QStringLiteral("spinous process of T%1").arg(n),
                                    spinousPhrase(n, "thoracic"),
                                    {500, 180 + 13.0 * (n - 1)}};
        for (int n = 1; n <= 5; ++n)
            f.landmarks << Landmark{QStringLiteral("spinous process of L%1").arg(n),
                                    spinousPhrase(n, "lumbar"),
                                    {500, 340 + 17.0 * (n - 1)}};
        const char *const foramina[] = {"(?:first|1st)", "(?:second|2nd)", "(?:third|3rd)", "(?:fourth|4th)"};
        for (int n = 1; n <= 4; ++n)
            f.landmarks << Landmark{QStringLiteral("sacral foramen %1").arg(n),
                                    QStringLiteral("%1 posterior sacral foramen").arg(QLatin1String(foramina[n - 1])),
                                    {508, 415 + 15.0 * n}};
        f.landmarks += QList<Landmark>{
            {"lower angle of the scapula", "lower angles? of the (?:scapulae?|shoulder blades?)", {538, 258}},
            {"superior angle of the scapula",
             "(?:superior|upper) angles? of the (?:scapulae?|shoulder blades?)",
             {534, 190}},
            {"middle of the spine of the scapula",
             "(?:middle of the )?spine of the (?:scapula|shoulder blade)",
             {560, 203}},
            // The medial borders run upright: "level with the medial border"
            // is a breadth, which the distance lateral to the midline gives.
            {"medial border of the scapula", Unnamed, {534, 225}},
            {"medial border of the left scapula", Unnamed, {466, 225}},
            {"lateral border of the scapula", "lateral border of the (?:scapula|shoulder blade)", {562, 233}},
            {"acromion", "(?:lateral end of the )?acromion", {606, 182}},
            {"top of the iliac crest", "tops? of the iliac crests?", {530, 391}},
            {"posterior axillary fold", "end of the posterior axillary fold", {596, 244}},
            {"olecranon", "tip of the olecranon", {648, 354}},
            {"wrist crease", "(?:dorsal )?wrist crease|back of the wrist", {691, 481}},
            {"gluteal fold", "gluteal fold", {540, 569}},
            {"popliteal crease", "popliteal crease|crease behind the knee", {548, PoplitealY}},
            {"lateral malleolus", "(?:(?:tip|prominence) of the )?lateral malleolus", {563, 948}},
        };
        f.regions = {
            {"upper arm", "posterior axillary fold", "olecranon", 9, QRectF(600, 190, 110, 165)},
            {"forearm", "olecranon", "wrist crease", 12, QRectF(620, 355, 110, 145)},
            {"back", "posterior hairline", "spinous process of C7", 3, QRectF(495, 100, 105, 470)},
            {"thigh", "gluteal fold", "popliteal crease", 14, QRectF(495, 570, 105, PoplitealY - 570)},
            {"lower leg", "popliteal crease", "lateral malleolus", 16, QRectF(495, PoplitealY, 105, 270)},
        };
        // the medial borders of the scapulae are 6 cun apart
        f.breadths = {{"back", "medial border of the left scapula", "medial border of the scapula", 6,
                       QRectF(340, 100, 320, 480)}};
    }
    return f;
}

ViewFigure makeSide() {
    ViewFigure f;
    f.name = "side";
    f.caption = "Right side";
    f.extent = QRectF(330, -15, 570, 1030);
    f.defaultZoom = 1.9;
    f.body << closedShape({
        {500, 0},   {532, 8},    {553, 28},   {562, 52},  {562, 62},  {572, 78},  {577, 84},  {567, 88},  {567, 94},
        {570, 99},  {566, 104},  {567, 111},  {561, 121}, {546, 125}, {532, 128}, {529, 150}, {535, 175}, {550, 205},
        {561, 240}, {566, 268},  {556, 292},  {550, 330}, {556, 380}, {561, 425}, {556, 470}, {540, 515}, {545, 555},
        {547, 630}, {540, 700},  {541, 735},  {530, 790}, {520, 870}, {520, 940}, {534, 957}, {570, 975}, {598, 986},
        {603, 998}, {540, 1000}, {480, 1000}, {466, 990}, {468, 960}, {476, 930}, {478, 880}, {470, 820}, {466, 775},
        {472, 730}, {466, 680},  {454, 620},  {440, 570}, {434, 530}, {441, 485}, {458, 430}, {458, 380}, {448, 320},
        {446, 260}, {452, 205},  {466, 160},  {470, 126}, {460, 112}, {447, 96},  {441, 70},  {445, 40},  {460, 18},
    });
    // The arm is raised forward so that the flank and its points stay in view.
    f.body << closedShape({
        {474, 186}, {500, 172}, {545, 170}, {620, 177}, {690, 181}, {760, 185}, {800, 186},
        {834, 184}, {872, 190}, {890, 201}, {874, 212}, {832, 216}, {800, 214}, {760, 218},
        {690, 224}, {620, 228}, {560, 234}, {518, 240}, {492, 228},
    });
    f.hair = closedShape({{500, -1},
                          {532, 8},
                          {552, 28},
                          {548, 32},
                          {528, 22},
                          {505, 22},
                          {486, 34},
                          {474, 58},
                          {468, 86},
                          {455, 100},
                          {444, 84},
                          {441, 60},
                          {448, 32},
                          {466, 12}});
    QPainterPath &d = f.details;
    addLine(d, {{484, 56}, {478, 62}, {477, 74}, {483, 84}, {490, 78}}); // ear
    addLine(d, {{541, 64}, {549, 62}, {556, 65}});                       // eye
    addLine(d, {{536, 55}, {548, 53}, {558, 56}});                       // brow
    addLine(d, {{490, 90}, {510, 110}, {540, 122}});                     // jaw
    addLine(d, {{548, 190}, {528, 186}, {505, 188}});                    // collarbone
    addLine(d, {{690, 186}, {694, 196}});                                // elbow
    addLine(d, {{800, 190}, {802, 210}});                                // wrist
    addLine(d, {{846, 200}, {880, 203}});                                // fingers
    addLine(d, {{548, 718}, {556, 732}, {548, 748}});                    // knee cap
    addLine(d, {{450, 560}, {480, 575}, {520, 580}});                    // hip crease
    const QPointF malleolus(500, 948);
    addEllipse(d, malleolus, 8, 7);       // outer ankle bone
    addLine(d, {{582, 985}, {585, 996}}); // toes
    f.dots << QPointF(565, 266);
    // The landmarks at the heights of the front view, and the parts of the
    // body whose lengths in cun they fix.
    f.landmarks = {
        {"umbilicus", "(?:centre of the )?(?:umbilicus|navel)", {561, NavelY}},
        {"xiphisternal junction", "xiphisternal junction", {556, XiphisternalY}},
        {"pubic symphysis", "(?:upper (?:border|edge) of the )?pubic symphysis", {545, PubicY}},
        {"greater trochanter", "(?:(?:most prominent point|top) of the )?greater trochanter", {438, 528}},
        {"anterior superior iliac spine", "anterior superior iliac spine", {512, 480}},
        // straight above the xiphisternal junction, so that the chest's
        // heights stay level in this view as in the front one
        {"suprasternal fossa", "suprasternal (?:fossa|notch)", {556, 168}},
        {"popliteal crease", "popliteal crease|crease behind the knee", {472, PoplitealY}},
        {"lateral malleolus", "(?:(?:tip|prominence) of the )?lateral malleolus", malleolus},
    };
    f.landmarks += intercostalSpaces(556);
    f.regions = {
        {"chest", "suprasternal fossa", "xiphisternal junction", 9, QRectF(420, 150, 150, XiphisternalY - 150)},
        {"upper abdomen", "xiphisternal junction", "umbilicus", 8,
         QRectF(420, XiphisternalY, 150, NavelY - XiphisternalY)},
        {"lower abdomen", "umbilicus", "pubic symphysis", 5, QRectF(420, NavelY, 150, PubicY - NavelY)},
        {"thigh", "greater trochanter", "popliteal crease", 19, QRectF(420, PubicY, 150, PoplitealY - PubicY)},
        {"lower leg", "popliteal crease", "lateral malleolus", 16, QRectF(420, PoplitealY, 150, 270)},
    };
    return f;
}

ViewFigure makeHeadSide() {
    ViewFigure f;
    f.name = "head-side";
    f.caption = "Head, right side";
    f.extent = QRectF(120, 40, 760, 960);
    f.defaultZoom = 1.0;
    f.body << closedShape({
        {470, 80},  {565, 92},  {650, 140}, {700, 215}, {720, 285}, {714, 318}, {738, 378}, {780, 430},  {790, 446},
        {776, 465}, {738, 470}, {746, 496}, {749, 518}, {728, 534}, {742, 552}, {738, 575}, {716, 592},  {728, 628},
        {716, 668}, {680, 690}, {620, 700}, {588, 728}, {590, 820}, {612, 900}, {690, 960}, {760, 1000}, {250, 1000},
        {300, 950}, {340, 880}, {345, 790}, {330, 710}, {262, 640}, {226, 540}, {214, 420}, {236, 260},  {316, 146},
    });
    // The front hairline stands 3 cun above the glabella (the brows at y
    // 300-318), 12 cun from the back hairline along the midline.
    f.hair =
        closedShape({{470, 78},  {565, 90},  {622, 116}, {644, 138}, {628, 148}, {602, 156}, {574, 180}, {556, 230},
                     {545, 290}, {520, 350}, {500, 400}, {470, 430}, {412, 388}, {380, 378}, {326, 420}, {310, 470},
                     {300, 512}, {280, 524}, {255, 524}, {219, 521}, {214, 420}, {236, 260}, {316, 144}});
    QPainterPath &d = f.details;
    // ear
    addLine(d, {{412, 400},
                {380, 392},
                {360, 420},
                {358, 470},
                {370, 515},
                {400, 548},
                {422, 540},
                {430, 505},
                {438, 470},
                {436, 430},
                {424, 404}});
    addLine(d, {{408, 430}, {390, 428}, {384, 456}, {400, 470}, {410, 500}});
    // A line joining the apices of the ears runs straight across the head,
    // so it shows here as the upright line through the apex.
    f.landmarks = {{"apex of the ear", "(?:apex|apices|tips?) of the ears?", {386, 391}}};
    // eye and brow
    addLine(d, {{628, 352}, {652, 340}, {676, 348}, {688, 356}});
    addLine(d, {{630, 354}, {654, 364}, {686, 358}});
    addLine(d, {{610, 318}, {650, 300}, {700, 306}});
    // nose wing, mouth, jaw
    addLine(d, {{736, 452}, {722, 446}, {716, 430}, {732, 418}});
    addLine(d, {{690, 535}, {712, 534}, {730, 533}});
    addLine(d, {{470, 560}, {498, 620}, {540, 664}, {600, 690}});
    addLine(d, {{560, 440}, {620, 460}, {680, 470}}); // cheekbone
    // neck muscle and collarbone hint
    addLine(d, {{470, 600}, {520, 720}, {580, 860}, {620, 920}});
    addLine(d, {{560, 930}, {640, 950}, {720, 985}});
    addLine(d, {{610, 740}, {596, 750}}); // throat
    return f;
}

Pts handPalmOutline() {
    return {
        {380, 1000}, {350, 900}, {330, 780}, {318, 650}, {300, 560}, {292, 450}, {298, 360}, {318, 330},
        {340, 330},  {356, 360}, {364, 460}, {374, 520}, {380, 430}, {384, 300}, {392, 200}, {420, 178},
        {446, 196},  {456, 300}, {462, 440}, {470, 500}, {472, 330}, {474, 180}, {482, 138}, {505, 124},
        {530, 138},  {540, 180}, {544, 330}, {550, 500}, {556, 420}, {562, 280}, {570, 212}, {594, 192},
        {618, 208},  {628, 280}, {632, 420}, {634, 560}, {654, 596}, {700, 548}, {738, 488}, {768, 462},
        {794, 478},  {800, 510}, {782, 590}, {748, 680}, {712, 770}, {668, 860}, {630, 920}, {620, 1000},
    };
}

ViewFigure makeHand(bool back) {
    ViewFigure f;
    f.name = back ? "hand-back" : "hand";
    f.caption = back ? "Right hand, back" : "Right hand, palm";
    f.extent = QRectF(220, 90, 620, 910);
    f.defaultZoom = 1.0;
    Pts outline = handPalmOutline();
    QPainterPath d;
    if (!back) {
        f.body << closedShape(outline);
        addLine(d, {{320, 640}, {400, 620}, {480, 630}, {560, 600}}); // heart line
        addLine(d, {{330, 700}, {420, 680}, {520, 670}, {610, 620}}); // head line
        addLine(d, {{620, 640}, {580, 720}, {570, 820}, {590, 930}}); // thenar crease
        for (auto [x, y1, y2] : {std::tuple{330, 470, 400}, {420, 420, 300}, {505, 400, 270}, {594, 420, 300}}) {
            addLine(d, {{x - 26.0, double(y1)}, {x + 26.0, double(y1)}});
            addLine(d, {{x - 22.0, double(y2)}, {x + 22.0, double(y2)}});
        }
        addLine(d, {{730, 560}, {756, 548}});             // thumb joint
        addLine(d, {{778, 468}, {792, 482}, {799, 508}}); // edge of the thumb's nail
        d.addEllipse(QPointF(618, 930), 10, 14);          // styloid process of the radius
        d.addEllipse(QPointF(384, 936), 9, 12);           // pisiform
        addLine(d, {{380, 955}, {500, 965}, {620, 955}}); // wrist creases
        addLine(d, {{372, 985}, {500, 992}, {624, 985}});
    } else {
        f.body << closedShape(flippedX(outline));
        for (double x : {670.0, 580.0, 495.0, 406.0}) {
            addLine(d, {{x - 18, 545}, {x, 530}, {x + 18, 545}});    // knuckles
            addLine(d, {{x - 3, 600}, {x + 5, 720}, {x + 20, 880}}); // tendons
        }
        auto nail = [&](double x, double y) {
            QPainterPath n;
            n.addRoundedRect(QRectF(x - 17, y, 34, 44), 12, 12);
            d.addPath(n);
        };
        nail(670, 344);
        nail(580, 200);
        nail(495, 150);
        nail(406, 206);
        d.addEllipse(QPointF(1000 - 776, 490), 18, 24);
        // The middle and last joints of each finger, level with the palm's
        // creases (the hand view mirrored): {centre of the finger, middle
        // joint, last joint}. The thumb's one joint likewise.
        for (auto [x, middle, last] :
             {std::tuple{671.0, 470.0, 400.0}, {579.0, 420.0, 300.0}, {491.0, 400.0, 270.0}, {406.0, 420.0, 300.0}}) {
            addLine(d, {{x - 20, middle}, {x + 20, middle}});
            addLine(d, {{x - 15, last}, {x + 15, last}});
        }
        addLine(d, {{270, 560}, {244, 548}});
        addLine(d, {{380, 960}, {500, 966}, {620, 960}});
        d.addEllipse(QPointF(382, 930), 10, 14); // styloid process of the radius
        d.addEllipse(QPointF(632, 928), 14, 16); // head and styloid of the ulna
    }
    f.details = d;
    return f;
}

Pts footLateralOutline() {
    return {
        {330, 0},   {322, 200}, {312, 380}, {300, 500}, {272, 600}, {248, 700}, {246, 790}, {290, 850}, {420, 862},
        {560, 862}, {700, 860}, {800, 856}, {860, 846}, {902, 832}, {920, 814}, {914, 794}, {888, 784}, {840, 776},
        {790, 762}, {700, 716}, {600, 650}, {530, 570}, {505, 480}, {494, 300}, {488, 0},
    };
}

ViewFigure makeFoot(bool medial) {
    ViewFigure f;
    f.name = medial ? "foot-medial" : "foot-side";
    f.caption = medial ? "Right foot, inner side" : "Right foot, outer side";
    f.extent = medial ? QRectF(60, 0, 780, 900) : QRectF(180, 0, 780, 900);
    f.defaultZoom = 1.0;
    QPainterPath d;
    if (!medial) {
        f.body << closedShape(footLateralOutline());
        // the little toe, nearest to the viewer, in front of the others
        f.body << closedShape({{780, 858},
                               {830, 862},
                               {872, 858},
                               {898, 846},
                               {902, 828},
                               {886, 816},
                               {850, 814},
                               {810, 818},
                               {782, 828}});
        const QPointF malleolus(430, 560);
        d.addEllipse(malleolus, 34, 38); // outer ankle bone
        // from the prominence of the malleolus to the sole is 3 cun
        f.landmarks = {{"lateral malleolus", "(?:(?:tip|prominence) of the )?lateral malleolus", malleolus},
                       {"sole", "sole", {430, 860}}};
        f.regions = {{"ankle", "lateral malleolus", "sole", 3, QRectF(180, 0, 780, 900)}};
        addLine(d, {{300, 770}, {360, 800}, {420, 812}}); // heel pad
        addLine(d, {{640, 812}, {700, 818}, {780, 826}}); // edge of the sole
        addLine(d, {{780, 776}, {786, 800}, {784, 822}}); // the little toe's joint with the foot
        QPainterPath nail;
        nail.addRoundedRect(QRectF(866, 820, 26, 14), 6, 6); // the little toe's nail
        d.addPath(nail);
        addLine(d, {{858, 778}, {866, 792}, {868, 810}}); // the other toes beyond it
        addLine(d, {{888, 786}, {896, 798}, {900, 812}});
        addLine(d, {{276, 800}, {420, 840}, {600, 842}, {780, 844}}); // edge of the sole skin
        d.addEllipse(QPointF(600, 792), 18, 12);                      // tuberosity of the fifth metatarsal
        addLine(d, {{570, 700}, {600, 760}, {640, 812}});             // fifth metatarsal base
    } else {
        Pts outline = flippedX(footLateralOutline());
        // the inner side shows the arch
        for (QPointF &p : outline) {
            if (p.y() > 850 && p.x() > 350 && p.x() < 620)
                p.setY(p.y() - 36 * std::sin((620 - p.x()) / 270.0 * M_PI));
        }
        f.body << closedShape(outline);
        // the big toe, nearest to the viewer
        f.body << closedShape(
            {{230, 866}, {170, 870}, {120, 864}, {88, 848}, {80, 824}, {96, 806}, {130, 800}, {180, 802}, {226, 810}});
        const QPointF malleolus(560, 530);
        d.addEllipse(malleolus, 36, 40); // inner ankle bone
        // from the prominence of the malleolus to the sole is 3 cun
        f.landmarks = {{"medial malleolus", "(?:(?:tip|prominence) of the )?medial malleolus", malleolus},
                       {"sole", "sole", {560, 860}}};
        f.regions = {{"ankle", "medial malleolus", "sole", 3, QRectF(60, 0, 780, 900)}};
        addLine(d, {{420, 770}, {470, 790}, {540, 800}, {620, 820}}); // arch
        QPainterPath nail;
        nail.addRoundedRect(QRectF(92, 804, 40, 16), 6, 6); // the big toe's nail
        d.addPath(nail);
        addLine(d, {{128, 784}, {120, 794}, {116, 804}});                         // the other toes beyond it
        d.addEllipse(QPointF(440, 700), 16, 12);                                  // navicular tuberosity
        d.addEllipse(QPointF(236, 790), 22, 16);                                  // joint of the big toe
        addLine(d, {{236, 840}, {300, 836}, {460, 800}, {620, 820}, {740, 836}}); // edge of the sole skin
    }
    f.details = d;
    return f;
}

// The toes of the right foot seen from above, toes up: from the inner edge
// at the big toe's joint round each toe to the outer edge at the little
// toe's joint. Big toe tip (345, 95), webs at (412, 300), (480, 310),
// (542, 320), (602, 338), little toe tip (632, 236).
Pts toesFromAbove() {
    return {
        {295, 340}, {292, 260}, {295, 180}, {310, 120}, {345, 95},  {380, 105}, {400, 150}, {405, 230}, {408, 290},
        {412, 300}, {416, 230}, {420, 150}, {440, 118}, {462, 125}, {472, 160}, {474, 240}, {476, 300}, {480, 310},
        {484, 250}, {488, 180}, {505, 150}, {525, 158}, {534, 200}, {536, 260}, {538, 315}, {542, 320}, {546, 270},
        {552, 210}, {568, 188}, {588, 196}, {596, 235}, {597, 290}, {598, 330}, {602, 338}, {606, 300}, {614, 255},
        {630, 236}, {648, 245}, {655, 280}, {656, 320}, {664, 360},
    };
}

// The right foot from above (toes up, big toe on the left) or from below
// (the sole, big toe on the right).
ViewFigure makeFootFromAbove(bool sole) {
    ViewFigure f;
    f.name = sole ? "foot-sole" : "foot-top";
    f.caption = sole ? "Right foot, sole" : "Right foot, top";
    f.extent = QRectF(200, 40, 600, 960);
    f.defaultZoom = 1.0;
    QPainterPath d;
    auto nails = [&](bool flip) {
        const QList<QRectF> rects{
            {322, 112, 50, 50}, {428, 134, 30, 30}, {497, 166, 28, 28}, {561, 202, 24, 26}, {622, 250, 20, 22}};
        for (QRectF r : rects) {
            if (flip)
                r.moveLeft(1000 - r.right());
            QPainterPath n;
            n.addRoundedRect(r, r.width() * 0.35, r.width() * 0.35);
            d.addPath(n);
        }
    };
    if (!sole) {
        Pts outline = toesFromAbove();
        // outer edge with the bump of the fifth metatarsal's base, the outer
        // ankle bone, the leg, the inner ankle bone, the inner edge
        outline << QPointF(690, 430) << QPointF(694, 560) << QPointF(672, 690) << QPointF(650, 770) << QPointF(640, 850)
                << QPointF(626, 910) << QPointF(615, 1000) << QPointF(405, 1000) << QPointF(400, 920)
                << QPointF(380, 840) << QPointF(372, 800) << QPointF(376, 760) << QPointF(356, 690) << QPointF(330, 560)
                << QPointF(305, 430);
        f.body << closedShape(outline);
        nails(false);
        d.addEllipse(QPointF(392, 800), 22, 30);          // inner ankle bone
        d.addEllipse(QPointF(624, 850), 20, 30);          // outer ankle bone, lower
        addLine(d, {{404, 772}, {500, 780}, {606, 800}}); // ankle crease
        addLine(d, {{420, 780}, {380, 560}, {352, 330}}); // big toe's tendon
        for (double x : {445.0, 508.0, 570.0, 628.0})     // the other toes' tendons
            addLine(d, {{505, 790}, {505 + (x - 505) * 0.6, 560}, {x, 345}});
        addLine(d, {{340, 650}, {500, 630}, {640, 660}});    // bases of the metatarsals
        for (double x : {350.0, 446.0, 509.0, 572.0, 632.0}) // the toes' joints
            addLine(d, {{x - (x == 350.0 ? 16 : 10), 350}, {x, 344}, {x + (x == 350.0 ? 16 : 10), 350}});
    } else {
        Pts outline = flippedX(toesFromAbove());
        // the outer edge, the heel and the hollow of the inner arch
        outline << QPointF(310, 430) << QPointF(306, 560) << QPointF(322, 690) << QPointF(345, 800) << QPointF(372, 900)
                << QPointF(420, 962) << QPointF(500, 980) << QPointF(580, 962) << QPointF(626, 900) << QPointF(636, 800)
                << QPointF(636, 700) << QPointF(660, 560) << QPointF(692, 430);
        f.body << closedShape(outline);
        addLine(d, {{330, 390}, {420, 350}, {520, 345}, {620, 360}, {695, 400}}); // ball of the foot
        addLine(d, {{360, 860}, {500, 830}, {612, 860}});                         // heel pad
        addLine(d, {{630, 560}, {600, 680}, {604, 790}});                         // the arch
        for (QPointF c :
             {QPointF(655, 215), QPointF(555, 200), QPointF(492, 225), QPointF(430, 255), QPointF(368, 285)})
            addLine(d, {{c.x() - 18, c.y() + 50}, {c.x(), c.y() + 56}, {c.x() + 18, c.y() + 50}}); // toe pads
    }
    f.details = d;
    return f;
}

} // namespace

const Landmark *ViewFigure::landmark(const QString &landmarkName) const {
    for (const Landmark &l : landmarks)
        if (l.name == landmarkName)
            return &l;
    return nullptr;
}

const ViewFigure *viewFigure(const QString &view) {
    static QMutex mutex;
    static std::map<QString, ViewFigure> figures;
    QMutexLocker lock(&mutex);
    if (figures.empty()) {
        figures["front"] = makeFront(false);
        figures["back"] = makeFront(true);
        figures["side"] = makeSide();
        figures["head-side"] = makeHeadSide();
        figures["hand"] = makeHand(false);
        figures["hand-back"] = makeHand(true);
        figures["foot-side"] = makeFoot(false);
        figures["foot-medial"] = makeFoot(true);
        figures["foot-top"] = makeFootFromAbove(false);
        figures["foot-sole"] = makeFootFromAbove(true);
    }
    auto it = figures.find(view);
    return it == figures.end() ? nullptr : &it->second;
}

} // namespace cb
