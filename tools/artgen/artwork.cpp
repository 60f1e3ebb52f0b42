// Window background, splash artwork and the publishers' logos.

#include "artgen.h"
#include "painting.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QTransform>
#include <QVector>

#include <cmath>

namespace artgen {

namespace {

constexpr qreal kPi = 3.14159265358979323846;

// A smooth curve through the given points (Catmull-Rom, as cubic Beziers).
QPainterPath smoothThrough(const QVector<QPointF> &pts) {
    QPainterPath path;
    if (pts.isEmpty())
        return path;
    path.moveTo(pts.front());
    for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
        const QPointF p0 = pts[qMax<qsizetype>(0, i - 1)];
        const QPointF p1 = pts[i];
        const QPointF p2 = pts[i + 1];
        const QPointF p3 = pts[qMin(pts.size() - 1, i + 2)];
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    return path;
}

QPointF mirrored(QPointF p, qreal axis) { return {2 * axis - p.x(), p.y()}; }

QVector<QPointF> mirrored(const QVector<QPointF> &pts, qreal axis) {
    QVector<QPointF> out;
    out.reserve(pts.size());
    for (const QPointF &p : pts)
        out.push_back(mirrored(p, axis));
    return out;
}

// One cubic segment of an outline: two control points and the end point.
struct Segment {
    QPointF c1, c2, end;
};

// The right half of a standing figure, from the neck (under the chin) down
// the shoulder, around the arm and hand, down the side and leg, to the
// crotch on the mid line x = 160.
constexpr QPointF kNeckStart{166, 141};
const QVector<Segment> &figureHalf() {
    static const QVector<Segment> half{
        {{166.5, 146}, {167, 150}, {168, 153}},     // neck
        {{175, 157}, {185, 157}, {192, 160}},       // shoulder line
        {{197, 162}, {199.5, 167}, {200, 174}},     // shoulder cap
        {{202, 188}, {203.5, 200}, {205, 214}},     // upper arm, outside
        {{207, 232}, {209.5, 248}, {211.5, 262}},   // forearm, outside
        {{214, 270}, {216.5, 279}, {214, 286}},     // back of the hand
        {{212, 291}, {206.5, 291}, {205, 285}},     // finger tips
        {{204, 277}, {203, 270}, {202.5, 264}},     // palm to wrist
        {{200.5, 247}, {196.5, 231}, {194, 216}},   // forearm, inside
        {{191.5, 202}, {189.5, 190}, {186.5, 181}}, // upper arm, inside
        {{185.5, 197}, {180.5, 211}, {180.5, 228}}, // chest to waist
        {{181, 244}, {188.5, 251}, {189, 265}},     // waist to hip
        {{189.5, 286}, {186, 308}, {182.5, 327}},   // thigh
        {{180.5, 343}, {177, 355}, {176, 365}},     // shin
        {{178.5, 370}, {187, 371}, {188, 375}},     // top of the foot
        {{188.5, 379}, {172, 380}, {167.5, 377}},   // sole
        {{165.5, 362}, {166.5, 342}, {166.5, 327}}, // inside of the leg
        {{166, 309}, {164.5, 297}, {160, 293}},     // inner thigh
    };
    return half;
}

QPainterPath figureOutline() {
    const QVector<Segment> &half = figureHalf();
    QPainterPath path;
    path.moveTo(kNeckStart);
    for (const Segment &s : half)
        path.cubicTo(s.c1, s.c2, s.end);
    // The left half: the same segments mirrored and walked backwards.
    for (qsizetype i = half.size() - 1; i >= 0; --i) {
        const QPointF start = i > 0 ? half[i - 1].end : kNeckStart;
        path.cubicTo(mirrored(half[i].c2, 160), mirrored(half[i].c1, 160), mirrored(start, 160));
    }
    path.closeSubpath();
    return path;
}

void acupoint(QPainter &p, QPointF c, qreal r = 2.4) {
    p.setPen(QPen(QColor(255, 255, 255, 230), 1.1));
    p.setBrush(colour::coral);
    p.drawEllipse(c, r, r);
}

void meridian(QPainter &p, const QVector<QPointF> &pts, const QColor &c, const QVector<int> &pointsAt) {
    QPen pen(c, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(smoothThrough(pts));
    for (int i : pointsAt)
        acupoint(p, pts[i]);
}

void drawFigure(QPainter &p) {
    const QPainterPath body = figureOutline();
    const QRectF head(145, 107, 30, 38);

    // Shadow on the ground.
    QRadialGradient shade(QPointF(160, 379), 46);
    shade.setColorAt(0, QColor(0x2E, 0x5A, 0x3C, 70));
    shade.setColorAt(1, QColor(0x2E, 0x5A, 0x3C, 0));
    p.save();
    p.translate(160, 379);
    p.scale(1.0, 0.13);
    p.translate(-160, -379);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(QPointF(160, 379), 46, 46);
    p.restore();

    QLinearGradient skin(0, 105, 0, 380);
    skin.setColorAt(0, QColor(0xFF, 0xFF, 0xFC));
    skin.setColorAt(1, QColor(0xE2, 0xEF, 0xDD));
    const QPen line(QColor(0x5E, 0x8F, 0x6E), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(skin);
    p.drawPath(body);
    p.drawEllipse(head);

    // Channels: the front mid line, a channel down each side of the trunk
    // and the front of the legs, and one along the inside of each arm.
    const QColor teal(0x2B, 0x8C, 0x7E), amber(0xD9, 0x82, 0x2B), blue = colour::slate;
    meridian(p, {{160, 150}, {160, 178}, {160, 205}, {160, 232}, {160, 258}, {160, 284}}, teal, {1, 2, 3, 4, 5});
    const QVector<QPointF> leg{{170.5, 158}, {172, 178}, {173, 205},   {174.5, 232}, {177, 262},
                               {177.5, 292}, {176, 318}, {173.5, 338}, {172, 358},   {177, 371}};
    const QVector<QPointF> arm{{181, 167}, {190, 178}, {195.5, 203}, {199.5, 230}, {204.5, 256}, {208.5, 276}};
    for (const QVector<QPointF> &pts : {leg, mirrored(leg, 160)})
        meridian(p, pts, amber, {2, 4, 6, 7, 8});
    for (const QVector<QPointF> &pts : {arm, mirrored(arm, 160)})
        meridian(p, pts, blue, {2, 3, 4});

    // Crown and brow.
    acupoint(p, QPointF(160, 110.5), 2.2);
    acupoint(p, QPointF(160, 121), 2.0);
}

} // namespace

QImage backgroundFade() {
    QImage image(kBackgroundWidth, kBackgroundHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    // Colour changes from top to bottom only: the icon buttons stretch the
    // same picture across their own width, which matches the window's
    // background only while no column differs from another.
    QLinearGradient g(0, 0, 0, kBackgroundHeight);
    g.setColorAt(0.00, QColor(0xD3, 0xE7, 0xC6));
    g.setColorAt(0.10, QColor(0xE2, 0xEF, 0xD6));
    g.setColorAt(0.35, QColor(0xF0, 0xF5, 0xE5));
    g.setColorAt(0.70, QColor(0xFA, 0xF8, 0xEC));
    g.setColorAt(1.00, QColor(0xF2, 0xF0, 0xDD));
    p.fillRect(image.rect(), g);
    p.end();
    return image;
}

QImage splashArtwork() {
    QImage image(kArtworkWidth, kArtworkHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    prepare(p);

    QLinearGradient sky(0, 0, 0, kArtworkHeight);
    sky.setColorAt(0.00, QColor(0xC9, 0xE2, 0xCF));
    sky.setColorAt(0.30, QColor(0xE4, 0xF0, 0xE2));
    sky.setColorAt(0.62, QColor(0xF6, 0xF8, 0xEF));
    sky.setColorAt(0.85, QColor(0xFC, 0xFB, 0xF5));
    sky.setColorAt(1.00, QColor(0xFD, 0xFC, 0xF8));
    p.fillRect(image.rect(), sky);

    // Figure, halo and rings, drawn a little smaller than their design size
    // so that the version line over the lower band has room under the feet.
    p.save();
    p.translate(160, 250);
    p.scale(0.94, 0.94);
    p.translate(-160, -250);

    const QPointF centre(160, 246);
    QRadialGradient halo(centre, 128);
    halo.setColorAt(0, QColor(255, 255, 255, 210));
    halo.setColorAt(0.75, QColor(255, 255, 255, 90));
    halo.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, 128, 128);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x22, 0x77, 0x22, 50), 1.2));
    p.drawEllipse(centre, 120, 120);
    p.setPen(QPen(QColor(0x22, 0x77, 0x22, 28), 1.0));
    p.drawEllipse(centre, 126, 126);
    // Twelve marks around the ring, like the hours of the channel clock.
    for (int i = 0; i < 12; ++i) {
        const qreal a = i * kPi / 6.0;
        const QPointF m = centre + QPointF(std::sin(a) * 120, -std::cos(a) * 120);
        p.setPen(QPen(QColor(255, 255, 255, 220), 1.0));
        p.setBrush(QColor(0x22, 0x77, 0x22, 90));
        p.drawEllipse(m, 2.6, 2.6);
    }

    drawFigure(p);
    p.restore();

    // Title.
    p.setPen(QColor(0x1F, 0x5E, 0x3A));
    p.setFont(font(Face::SerifBold, 54));
    drawCentredText(p, QStringLiteral("Tessaly"), 160, 76);
    p.setPen(QColor(0x4F, 0x6B, 0x58));
    p.setFont(font(Face::Sans, 10.5));
    drawSpacedText(p, QStringLiteral("ACUPUNCTURE REFERENCE & STUDY"), 160, 99, 1.4);

    // Divider under the figure; the band below stays plain for the
    // version and telephone lines that the windows draw over it.
    QLinearGradient rule(70, 0, 250, 0);
    rule.setColorAt(0, QColor(0x22, 0x77, 0x22, 0));
    rule.setColorAt(0.5, QColor(0x22, 0x77, 0x22, 110));
    rule.setColorAt(1, QColor(0x22, 0x77, 0x22, 0));
    p.setPen(QPen(QBrush(rule), 1.0));
    p.drawLine(QPointF(70, 386.5), QPointF(250, 386.5));

    p.end();
    return image;
}

QImage appIcon(int size) {
    QImage image = newCanvas(size, size);
    QPainter p(&image);
    prepare(p);
    // Drawn on a 256 x 256 design grid at the target size itself, so every
    // size is sharp rather than scaled down from the largest.
    p.scale(size / 256.0, size / 256.0);

    // A rounded tile in the colours of the splash artwork.
    const QRectF tile(8, 8, 240, 240);
    QLinearGradient sky(0, tile.top(), 0, tile.bottom());
    sky.setColorAt(0.00, QColor(0xC9, 0xE2, 0xCF));
    sky.setColorAt(0.55, QColor(0xEE, 0xF5, 0xE8));
    sky.setColorAt(1.00, QColor(0xFC, 0xFB, 0xF5));
    p.setPen(QPen(QColor(0x22, 0x77, 0x22, 150), 4));
    p.setBrush(sky);
    p.drawPath(roundedRect(tile, 44));

    // The figure inside its ring, as on the splash, filling the tile.
    p.save();
    p.translate(128, 132);
    p.scale(0.78, 0.78);
    p.translate(-160, -244);
    const QPointF centre(160, 246);
    p.setPen(QPen(QColor(0x22, 0x77, 0x22, 90), 3.0));
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(centre, 124, 124);
    if (size > 32) {
        drawFigure(p);
    } else {
        // Too small for the channels: the figure as a solid silhouette.
        p.setPen(Qt::NoPen);
        p.setBrush(colour::leaf);
        p.drawPath(figureOutline());
        p.drawEllipse(QRectF(143, 105, 34, 42));
    }
    p.restore();

    p.end();
    return image;
}

QImage greenfernLogo() {
    QImage image = newCanvas(kLogoWidth, kLogoHeight);
    QPainter p(&image);
    prepare(p);

    p.setPen(QPen(QColor(0xB9, 0xD6, 0xB2), 1.0));
    p.setBrush(QColor(0xFD, 0xFE, 0xFA));
    p.drawRoundedRect(QRectF(0.5, 0.5, kLogoWidth - 1, kLogoHeight - 1), 4, 4);

    // A fern frond: a curved stalk with leaflets that shrink towards the tip.
    const QColor fern(0x2F, 0x8A, 0x3A);
    QPainterPath stalk;
    stalk.moveTo(7, 27.5);
    stalk.cubicTo(10, 20, 17, 12, 24, 3.5);
    p.setPen(QPen(fern.darker(125), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(stalk);
    constexpr int pairs = 6;
    for (int i = 0; i < pairs; ++i) {
        const qreal t = 0.16 + 0.78 * i / pairs;
        const QPointF at = stalk.pointAtPercent(t);
        const qreal angle = stalk.angleAtPercent(t); // degrees, counter-clockwise
        const qreal len = 9.5 * (1.0 - 0.62 * i / pairs);
        for (int side : {-1, 1}) {
            p.save();
            p.translate(at);
            p.rotate(-angle + side * 58);
            QPainterPath leaflet;
            leaflet.moveTo(0, 0);
            leaflet.cubicTo(len * 0.25, -len * 0.30, len * 0.75, -len * 0.22, len, 0);
            leaflet.cubicTo(len * 0.75, len * 0.22, len * 0.25, len * 0.30, 0, 0);
            QLinearGradient g(0, 0, len, 0);
            g.setColorAt(0, fern.darker(112));
            g.setColorAt(1, fern.lighter(140));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawPath(leaflet);
            p.restore();
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fern.lighter(125));
    p.drawEllipse(QPointF(24.3, 3.4), 1.4, 1.4);

    const QString name = QStringLiteral("Greenfern");
    p.setFont(fittedFont(Face::SansCondensedBold, 15, name, 64));
    p.setPen(QColor(0x2A, 0x63, 0x2E));
    drawCentredText(p, name, 63, 16.5);
    p.setFont(font(Face::Sans, 7));
    p.setPen(QColor(0x5F, 0x86, 0x5F));
    drawSpacedText(p, QStringLiteral("PRESS"), 63, 26, 2.6);
    p.end();
    return image;
}

QImage keystoneLogo() {
    QImage image = newCanvas(kLogoWidth, kLogoHeight);
    QPainter p(&image);
    prepare(p);

    p.setPen(QPen(QColor(0xD9, 0xC9, 0xAE), 1.0));
    p.setBrush(QColor(0xFE, 0xFC, 0xF7));
    p.drawRoundedRect(QRectF(0.5, 0.5, kLogoWidth - 1, kLogoHeight - 1), 4, 4);

    // A round arch of seven stones standing on two piers; the keystone at
    // the crown is the one picked out in colour.
    const QPointF c(16, 19);
    const qreal inner = 6.0, outer = 12.5;
    const QColor stone(0xDC, 0xCB, 0xA8), joint(0x85, 0x6F, 0x4C), key(0xB5, 0x5A, 0x2A);
    constexpr int stones = 7;
    for (int i = 0; i < stones; ++i) {
        const qreal a0 = 180.0 - 180.0 * i / stones;
        const qreal a1 = 180.0 - 180.0 * (i + 1) / stones;
        const bool isKey = i == stones / 2;
        const qreal out = isKey ? outer + 1.6 : outer;
        QPainterPath v;
        v.arcMoveTo(QRectF(c.x() - out, c.y() - out, 2 * out, 2 * out), a0);
        v.arcTo(QRectF(c.x() - out, c.y() - out, 2 * out, 2 * out), a0, a1 - a0);
        v.arcTo(QRectF(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner), a1, a0 - a1);
        v.closeSubpath();
        p.setPen(QPen(joint, 0.8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(isKey ? key : stone);
        p.drawPath(v);
    }
    p.setBrush(stone);
    p.drawRect(QRectF(c.x() - outer, c.y(), outer - inner, 8.5));
    p.drawRect(QRectF(c.x() + inner, c.y(), outer - inner, 8.5));

    const QString name = QStringLiteral("Keystone");
    p.setFont(fittedFont(Face::SerifBold, 17, name, 62));
    p.setPen(QColor(0x6B, 0x3A, 0x1C));
    drawCentredText(p, name, 64, 16.5);
    p.setFont(font(Face::Sans, 7));
    p.setPen(QColor(0x8A, 0x6A, 0x4C));
    drawSpacedText(p, QStringLiteral("BOOKS"), 64, 26, 2.6);
    p.end();
    return image;
}

} // namespace artgen
