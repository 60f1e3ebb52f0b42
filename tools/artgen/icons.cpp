// The icon buttons: a glyph on a transparent ground with a caption under it.
// The buttons paint a slice of the window background behind the picture, so
// everything outside the glyph, caption and hover plate stays transparent.

#include "artgen.h"
#include "painting.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QTransform>

namespace artgen {

namespace {

// Glyphs are drawn in a 32 x 32 box; the button scales that box up a little.
using Glyph = void (*)(QPainter &);

// The round joins and caps soften every corner and line end of the glyphs. The default width of
// 1.3 is in glyph-box units and is scaled by 34/32 when the button draws the glyph.
QPen outline(const QColor &c, qreal width = 1.3) {
    QPen pen(c, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Both ends of the gradient share x = 0, so only y matters: `from` at top and `to` at bottom. The
// coordinates are logical, so glyph code passes y values from its own 32-unit box.
QLinearGradient vertical(qreal top, qreal bottom, const QColor &from, const QColor &to) {
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

// Soft shadow under a glyph so that it sits on the background instead of
// floating on it.
void groundShadow(QPainter &p, qreal cx, qreal cy, qreal rx, qreal ry) {
    QRadialGradient g(QPointF(cx, cy), rx);
    g.setColorAt(0, QColor(0x20, 0x40, 0x28, 70));
    g.setColorAt(1, QColor(0x20, 0x40, 0x28, 0));
    // Saving and restoring keeps the translate, scale, pen and brush from leaking into the glyph
    // that is drawn after the shadow.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.translate(cx, cy);
    // Scaling y by ry/rx squashes the circle of radius rx into an ellipse. The save glyph's 13 and
    // 2.2 give a shadow 26 wide and 4.4 tall.
    p.scale(1.0, ry / rx);
    p.drawEllipse(QPointF(0, 0), rx, rx);
    p.restore();
}

// The badge is a disc of radius r with a paper-coloured rim. The tick points are fractions of r,
// so the tick scales with the disc. With r = 6.2 the tick runs from c+(-2.98, 0.12) down to
// c+(-0.74, 2.36), then up to c+(3.1, -2.11).
void checkBadge(QPainter &p, QPointF c, qreal r) {
    p.setPen(outline(colour::paper, 1.6));
    p.setBrush(vertical(c.y() - r, c.y() + r, colour::heading.lighter(130), colour::heading));
    p.drawEllipse(c, r, r);
    QPainterPath tick;
    tick.moveTo(c + QPointF(-r * 0.48, r * 0.02));
    tick.lineTo(c + QPointF(-r * 0.12, r * 0.38));
    tick.lineTo(c + QPointF(r * 0.50, -r * 0.34));
    p.setPen(outline(Qt::white, 1.9));
    // The brush is cleared because the tick is an open path, and filling it would close it into a
    // triangle.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

// The disk body has one cut corner, (23.5,3.5) to (28.5,8.5), and three corners rounded with
// quadTo. Later parts overdraw earlier ones, so the order is body, shutter, label, badge. The
// badge at (25.5,24.5) with r 6.2 reaches x = 31.7, just inside the 32 box.
void glyphSave(QPainter &p) {
    groundShadow(p, 16, 30.5, 13, 2.2);
    const QColor body = colour::slate;
    QPainterPath disk;
    disk.moveTo(6, 3.5);
    disk.lineTo(23.5, 3.5);
    disk.lineTo(28.5, 8.5);
    disk.lineTo(28.5, 27);
    disk.quadTo(28.5, 29, 26.5, 29);
    disk.lineTo(6, 29);
    disk.quadTo(4, 29, 4, 27);
    disk.lineTo(4, 5.5);
    disk.quadTo(4, 3.5, 6, 3.5);
    p.setPen(outline(body.darker(170)));
    p.setBrush(vertical(3.5, 29, body.lighter(135), body));
    p.drawPath(disk);

    // Metal shutter with its window.
    p.setPen(outline(QColor(0x6F, 0x7A, 0x84), 1.0));
    p.setBrush(vertical(3.5, 12, QColor(0xF0, 0xF3, 0xF5), QColor(0xC4, 0xCC, 0xD3)));
    p.drawRect(QRectF(9.5, 4, 13, 8.5));
    p.setPen(Qt::NoPen);
    // The dark window is painted over the shutter's light gradient as a plain fill in the body
    // colour.
    p.setBrush(body.darker(130));
    p.drawRect(QRectF(17.5, 5.5, 3, 5.5));

    // Label.
    p.setPen(outline(body.darker(150), 1.0));
    p.setBrush(colour::paper);
    p.drawRoundedRect(QRectF(8, 16, 16.5, 12.5), 1.2, 1.2);
    p.setPen(outline(QColor(0x9D, 0xB8, 0xD6), 1.0));
    p.drawLine(QPointF(10.5, 20), QPointF(22, 20));
    p.drawLine(QPointF(10.5, 23.5), QPointF(19, 23.5));

    checkBadge(p, QPointF(25.5, 24.5), 6.2);
}

void glyphCancel(QPainter &p) {
    groundShadow(p, 16, 30.5, 12, 2.0);
    const QPointF c(16, 16);
    // The gradient centre (12,10) lies up and left of the disk centre (16,16), which lights the
    // disk from that side. The radius of 17 covers the whole disk of radius 13 from there.
    QRadialGradient g(QPointF(12, 10), 17);
    g.setColorAt(0, QColor(0xEE, 0x84, 0x6C));
    g.setColorAt(1, QColor(0xB8, 0x38, 0x28));
    p.setPen(outline(QColor(0x8A, 0x28, 0x1C), 1.3));
    p.setBrush(g);
    p.drawEllipse(c, 13, 13);

    // Gloss on the upper half.
    QPainterPath gloss;
    gloss.addEllipse(QRectF(7, 4.5, 18, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(4.5, 14.5, QColor(255, 255, 255, 110), QColor(255, 255, 255, 0)));
    p.drawPath(gloss);

    // The cross is drawn last, so it lies over the gloss. Each arm reaches 5 units from the centre
    // in both x and y, with round caps 3.4 wide.
    p.setPen(outline(Qt::white, 3.4));
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    p.drawLine(QPointF(21, 11), QPointF(11, 21));
}

// The pencil is 27 units long: tip cone 0–6, body 6–21, ferrule 21–23.6, eraser 23.6–27.
void pencil(QPainter &p) {
    // Drawn along the x axis with the point at the origin, then placed by
    // the caller's transform.
    const qreal h = 2.6; // half width
    QPainterPath wood;
    wood.moveTo(0, 0);
    wood.lineTo(6, -h);
    wood.lineTo(6, h);
    wood.closeSubpath();
    p.setPen(outline(QColor(0x7A, 0x5A, 0x30), 0.9));
    p.setBrush(QColor(0xEE, 0xD2, 0xA6));
    p.drawPath(wood);
    QPainterPath lead;
    lead.moveTo(0, 0);
    // The lead's half width is scaled by 2.2/6, so its edges lie on the wood cone's edges. At x =
    // 2.2 both are about 0.95 from the axis.
    lead.lineTo(2.2, -h * 2.2 / 6);
    lead.lineTo(2.2, h * 2.2 / 6);
    lead.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.drawPath(lead);

    // The three stops run across the pencil's width, lighter on top and darker below, which makes
    // the body look round.
    QLinearGradient body(0, -h, 0, h);
    body.setColorAt(0, colour::gold.lighter(120));
    body.setColorAt(0.5, colour::gold);
    body.setColorAt(1, colour::gold.darker(125));
    p.setPen(outline(QColor(0x8C, 0x66, 0x1A), 0.9));
    p.setBrush(body);
    p.drawRect(QRectF(6, -h, 15, 2 * h));
    p.setBrush(vertical(-h, h, QColor(0xE0, 0xE4, 0xE6), QColor(0x9A, 0xA2, 0xA8)));
    p.setPen(outline(QColor(0x6A, 0x72, 0x78), 0.9));
    p.drawRect(QRectF(21, -h, 2.6, 2 * h));
    p.setBrush(QColor(0xE8, 0x8F, 0x90));
    p.setPen(outline(QColor(0xA0, 0x50, 0x52), 0.9));
    p.drawRoundedRect(QRectF(23.6, -h, 3.4, 2 * h), 1.2, 1.2);
}

void glyphNotes(QPainter &p) {
    // The rings run from y 2.5 to 7, so they stick out above the pad's top at 4.5 and cross the
    // green binding strip.
    groundShadow(p, 15, 30.5, 12, 2.0);
    // Pad.
    const QRectF pad(4.5, 4.5, 19, 25);
    p.setPen(outline(QColor(0x8A, 0x80, 0x60), 1.1));
    p.setBrush(vertical(pad.top(), pad.bottom(), colour::paper, QColor(0xF3, 0xEE, 0xD8)));
    p.drawRoundedRect(pad, 1.8, 1.8);
    // Binding.
    p.setPen(outline(colour::leaf.darker(160), 1.0));
    p.setBrush(vertical(4.5, 9.5, colour::leaf.lighter(125), colour::leaf));
    p.drawRoundedRect(QRectF(4.5, 4.5, 19, 5), 1.5, 1.5);
    // Ruled lines.
    p.setPen(outline(QColor(0x9D, 0xB8, 0xD6), 1.0));
    for (qreal y : {14.0, 17.5, 21.0, 24.5})
        p.drawLine(QPointF(7.5, y), QPointF(20.5, y));
    // Rings.
    p.setPen(outline(QColor(0x55, 0x5E, 0x66), 1.1));
    p.setBrush(Qt::NoBrush);
    for (qreal x : {8.5, 12.5, 16.5, 20.5})
        p.drawLine(QPointF(x, 2.5), QPointF(x, 7));

    p.save();
    // The rotation of -52° turns the pencil's x axis up and to the right. The tip sits at
    // (15.5,26.5), and the eraser end reaches about (32.1, 5.2), at the right edge of the box.
    p.translate(15.5, 26.5);
    p.rotate(-52);
    pencil(p);
    p.restore();
}

// Each card is drawn around the origin after a translate and rotate, so it turns about its own
// centre. The back card turns +12° about (17.5,15.5) and is drawn first, so the front card, turned
// -6° about (14.5,16.5), covers it. The gradients and the question mark are set in the rotated
// coordinates, so they tilt with their card.
void glyphQuiz(QPainter &p) {
    groundShadow(p, 16, 30.5, 12.5, 2.0);
    p.save();
    p.translate(17.5, 15.5);
    p.rotate(12);
    p.setPen(outline(colour::leaf.darker(140), 1.1));
    p.setBrush(vertical(-12, 12, QColor(0xE4, 0xF2, 0xDC), QColor(0xC5, 0xE2, 0xBB)));
    p.drawRoundedRect(QRectF(-9.5, -12.5, 19, 25), 2.5, 2.5);
    p.restore();

    p.save();
    p.translate(14.5, 16.5);
    p.rotate(-6);
    p.setPen(outline(colour::leaf.darker(150), 1.2));
    p.setBrush(vertical(-12, 12, Qt::white, colour::paper));
    p.drawRoundedRect(QRectF(-10, -13, 20, 26), 2.5, 2.5);
    // A pen built from a colour alone is enough here, because the text is drawn in the pen's
    // colour.
    p.setPen(colour::heading);
    p.setFont(font(Face::SansBold, 21));
    drawCentredText(p, QStringLiteral("?"), 0, 7.5);
    p.restore();
}

// Overlap builds the picture. The waiting sheet (y 3–13) is partly hidden by the body, which
// starts at 11. The dark slot is at y 19.2–21.4, and the printed page (20.3–29.5) is drawn after
// the body, so it appears in front of the body's lower edge.
void glyphPrint(QPainter &p) {
    groundShadow(p, 16, 30.5, 13.5, 2.0);
    // Sheet waiting at the back.
    p.setPen(outline(QColor(0x8A, 0x94, 0x8E), 1.0));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10));
    // Body.
    p.setPen(outline(QColor(0x55, 0x60, 0x59), 1.2));
    p.setBrush(vertical(11, 24, QColor(0xEC, 0xEF, 0xEC), QColor(0xA4, 0xAE, 0xA7)));
    p.drawRoundedRect(QRectF(3, 11, 26, 13), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3D, 0x46, 0x40));
    p.drawRoundedRect(QRectF(7, 19.2, 18, 2.2), 1, 1);
    p.setBrush(colour::heading.lighter(130));
    p.drawEllipse(QPointF(25, 14.8), 1.3, 1.3);
    // Printed page coming out.
    p.setPen(outline(QColor(0x8A, 0x94, 0x8E), 1.0));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 20.3, 14, 9.2));
    p.setPen(outline(colour::slate.lighter(130), 1.0));
    p.drawLine(QPointF(11.5, 24), QPointF(20.5, 24));
    p.drawLine(QPointF(11.5, 26.8), QPointF(18, 26.8));
}

void glyphMirror(QPainter &p) {
    groundShadow(p, 16, 30.5, 13.5, 2.0);
    // Mirror axis.
    QPen axis(colour::ink, 1.1, Qt::CustomDashLine, Qt::FlatCap);
    // Dash lengths are in units of the pen width, so at 1.1 wide this gives dashes of 2.2 and gaps
    // of about 1.76. The flat cap keeps the dashes at exactly that length.
    axis.setDashPattern({2.0, 1.6});
    p.setPen(axis);
    p.drawLine(QPointF(16, 2.5), QPointF(16, 30));

    // The original, solid, and its reflection, drawn pale.
    QPainterPath left;
    left.moveTo(14, 11);
    left.lineTo(14, 28);
    left.lineTo(3.5, 28);
    left.closeSubpath();
    p.setPen(outline(colour::leaf.darker(160), 1.2));
    p.setBrush(vertical(11, 28, colour::leaf.lighter(130), colour::leaf));
    p.drawPath(left);

    // The transform maps x to 32 - x about the axis at 16. The vertices (14,11), (14,28) and
    // (3.5,28) become (18,11), (18,28) and (28.5,28), leaving a gap of 2 on each side of the axis.
    const QPainterPath right = QTransform(-1, 0, 0, 1, 32, 0).map(left);
    p.setPen(outline(colour::leaf.darker(120), 1.2));
    p.setBrush(QColor(0xD6, 0xEB, 0xD0));
    p.drawPath(right);

    // A double-headed arrow across the axis: the picture turns over.
    p.setPen(outline(colour::slate, 1.7));
    p.setBrush(Qt::NoBrush);
    // The shaft ends at 7.5 and 24.5, inside the filled heads whose bases lie at 8.5 and 23.5, so
    // its ends are hidden under them.
    p.drawLine(QPointF(7.5, 6), QPointF(24.5, 6));
    p.setPen(outline(colour::slate, 1.0));
    p.setBrush(colour::slate);
    p.drawPolygon(QPolygonF{QPointF(3.5, 6), QPointF(8.5, 2.8), QPointF(8.5, 9.2)});
    p.drawPolygon(QPolygonF{QPointF(28.5, 6), QPointF(23.5, 2.8), QPointF(23.5, 9.2)});
}

// The page has one cut corner, from (19,3) to (25,9). The fold triangle fills that cut with the
// same pen and a flat fill. The show-text and hide-text glyphs share this page, so they differ
// only in the badge.
void documentPage(QPainter &p) {
    QPainterPath page;
    page.moveTo(5, 3);
    page.lineTo(19, 3);
    page.lineTo(25, 9);
    page.lineTo(25, 29);
    page.lineTo(5, 29);
    page.closeSubpath();
    p.setPen(outline(QColor(0x6E, 0x7F, 0x74), 1.1));
    p.setBrush(vertical(3, 29, Qt::white, colour::paper));
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(19, 3);
    fold.lineTo(19, 9);
    fold.lineTo(25, 9);
    fold.closeSubpath();
    p.setBrush(QColor(0xE2, 0xE8, 0xDE));
    p.drawPath(fold);

    p.setPen(outline(colour::leaf, 1.3));
    p.drawLine(QPointF(8, 8), QPointF(15.5, 8));
    p.setPen(outline(QColor(0x7E, 0x8C, 0x84), 1.1));
    for (qreal y : {12.0, 15.0, 18.0})
        p.drawLine(QPointF(8, y), QPointF(22, y));
    p.drawLine(QPointF(8, 21), QPointF(13, 21));
}

// An eye on a round white badge in the page's lower right corner; crossed
// out when the text is to be hidden.
void eyeBadge(QPainter &p, QPointF c, bool crossed) {
    // At the position both glyphs use, (22,23), the badge of radius 8.2 reaches x 30.2 and y 31.2,
    // over the page's lower right corner.
    p.setPen(outline(QColor(0x8A, 0x9C, 0x90), 1.0));
    p.setBrush(vertical(c.y() - 8, c.y() + 8, Qt::white, QColor(0xEE, 0xF3, 0xEC)));
    p.drawEllipse(c, 8.2, 8.2);

    const QColor lid = crossed ? QColor(0x6A, 0x78, 0x86) : colour::slate.darker(160);
    QPainterPath shape;
    shape.moveTo(c + QPointF(-6.6, 0));
    // Both quadratic curves run between ±6.6 on x with control points 7.2 above and below. A
    // quadratic curve reaches half its control offset at its midpoint, so the lids open only 3.6
    // above and below the centre.
    shape.quadTo(c + QPointF(0, -7.2), c + QPointF(6.6, 0));
    shape.quadTo(c + QPointF(0, 7.2), c + QPointF(-6.6, 0));
    p.setPen(outline(lid, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    QRadialGradient iris(c + QPointF(-0.6, -0.6), 3.0);
    // The crossed variant uses a paler grey for the lid and the iris, so the struck-out eye looks
    // faded behind the slash.
    const QColor irisColour = crossed ? QColor(0x8C, 0x9A, 0xA8) : colour::slate;
    iris.setColorAt(0, irisColour.lighter(140));
    iris.setColorAt(1, irisColour);
    p.setBrush(iris);
    p.drawEllipse(c, 2.7, 2.7);
    p.setBrush(QColor(0x1E, 0x2A, 0x36));
    p.drawEllipse(c, 1.1, 1.1);
    p.setBrush(Qt::white);
    // The highlight's offset of (-0.9,-0.9) matches the up-left centre of the iris gradient, so
    // both show light from the same side.
    p.drawEllipse(c + QPointF(-0.9, -0.9), 0.6, 0.6);

    if (crossed) {
        // The endpoints lie about 7.9 from the centre, close to the badge rim at 8.2. The white
        // stroke, 4 wide, is drawn first and the coral one, 2 wide, over it, which leaves a white
        // border of 1 on each side.
        const QPointF a = c + QPointF(-5.6, -5.6), b = c + QPointF(5.6, 5.6);
        p.setPen(outline(Qt::white, 4.0));
        p.drawLine(a, b);
        p.setPen(outline(colour::coral, 2.0));
        p.drawLine(a, b);
    }
}

void glyphShowText(QPainter &p) {
    groundShadow(p, 16, 30.5, 13, 2.0);
    documentPage(p);
    eyeBadge(p, QPointF(22, 23), false);
}

void glyphHideText(QPainter &p) {
    groundShadow(p, 16, 30.5, 13, 2.0);
    documentPage(p);
    eyeBadge(p, QPointF(22, 23), true);
}

// The button is a transparent canvas of kButtonWidth by kButtonHeight. It gets an optional hover
// plate, then the glyph in a 34-pixel box centred across the width, then the caption under it.
QImage iconButton(Glyph glyph, const QString &caption, bool hover) {
    QImage image = newCanvas(kButtonWidth, kButtonHeight);
    QPainter p(&image);
    prepare(p);

    if (hover) {
        // With an inset of 1.5, the 1-wide stroke covers pixels 1 to 2 exactly, so the border
        // stays sharp. The inner highlight is inset 1 more and uses radius 8 instead of 9, which
        // keeps the corners concentric.
        const QRectF plate(1.5, 1.5, kButtonWidth - 3, kButtonHeight - 3);
        QLinearGradient g(0, plate.top(), 0, plate.bottom());
        g.setColorAt(0, QColor(255, 255, 255, 235));
        g.setColorAt(1, QColor(0xE3, 0xF1, 0xDA, 230));
        p.setPen(QPen(QColor(0x22, 0x77, 0x22, 150), 1.0));
        p.setBrush(g);
        p.drawRoundedRect(plate, 9, 9);
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(plate.adjusted(1, 1, -1, -1), 8, 8);
    }

    p.save();
    constexpr qreal glyphSize = 34.0;
    // The translate comes before the scale, so the offsets are in pixels. The glyph sits 3 px down
    // normally and 2 px on hover, which lifts it by 1 px. The scale factor of 34/32 is 1.0625.
    p.translate((kButtonWidth - glyphSize) / 2.0, hover ? 2.0 : 3.0);
    p.scale(glyphSize / 32.0, glyphSize / 32.0);
    glyph(p);
    p.restore();

    // The glyph box ends at most at y 37, and the caption baseline is at 50. It is drawn in
    // untransformed pixels because the glyph's transform was restored.
    p.setFont(font(Face::SansBold, 11));
    p.setPen(hover ? colour::heading : colour::caption);
    drawCentredText(p, caption, kButtonWidth / 2.0, 50);
    // Ending the painter first means the painting on the image is finished before the image leaves
    // the function.
    p.end();
    return image;
}

// The circle has radius 8 around the canvas centre. The dark variant uses a darker grey and a
// stronger rim darkening (130 against 115). Each arm of the white cross reaches 3.3 in x and y, so
// the cross spans 6.6.
QImage clearSearch(bool dark) {
    QImage image = newCanvas(kClearSearchSize, kClearSearchSize);
    QPainter p(&image);
    prepare(p);
    const QPointF c(kClearSearchSize / 2.0, kClearSearchSize / 2.0);
    const QColor fill = dark ? QColor(0x5E, 0x66, 0x61) : QColor(0xBD, 0xC2, 0xBF);
    p.setPen(QPen(fill.darker(dark ? 130 : 115), 1.0));
    p.setBrush(vertical(c.y() - 8, c.y() + 8, fill.lighter(112), fill));
    p.drawEllipse(c, 8, 8);
    p.setPen(outline(Qt::white, 2.0));
    const qreal d = 3.3;
    p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
    p.drawLine(c + QPointF(d, -d), c + QPointF(-d, d));
    p.end();
    return image;
}

} // namespace

// Each public icon pairs a glyph with its caption and passes hover through; flipIcon draws the
// mirror glyph with the caption "Mirror".
QImage saveIcon(bool hover) { return iconButton(glyphSave, QStringLiteral("Save"), hover); }
QImage cancelIcon(bool hover) { return iconButton(glyphCancel, QStringLiteral("Cancel"), hover); }
QImage notesIcon(bool hover) { return iconButton(glyphNotes, QStringLiteral("Notes"), hover); }
QImage quizIcon(bool hover) { return iconButton(glyphQuiz, QStringLiteral("Quiz"), hover); }
QImage printIcon(bool hover) { return iconButton(glyphPrint, QStringLiteral("Print"), hover); }
QImage flipIcon(bool hover) { return iconButton(glyphMirror, QStringLiteral("Mirror"), hover); }
QImage showTextIcon(bool hover) { return iconButton(glyphShowText, QStringLiteral("Show Text"), hover); }
QImage hideTextIcon(bool hover) { return iconButton(glyphHideText, QStringLiteral("Hide Text"), hover); }
QImage clearSearchIcon(bool dark) { return clearSearch(dark); }

} // namespace artgen
