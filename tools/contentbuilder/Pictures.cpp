#include "Pictures.h"

#include "Figure.h"
#include "LabelPlacer.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace cb {

namespace {

const QColor background(0xFA, 0xF8, 0xF3);
const QColor skin(0xF3, 0xE4, 0xD5);
const QColor skinEdge(0x9E, 0x87, 0x74);
const QColor hairTone(0xDD, 0xCC, 0xBB);
const QColor detailTone(0xBF, 0xA9, 0x97);
const QColor captionTone(0x8A, 0x80, 0x76);
const QColor marker(0xD2, 0x3F, 0x2F);
const QColor extraColour(0x1F, 0x7A, 0x80);

const int PointWidth = 600;
const int PointHeight = 720;

QFont uiFont(double pixelSize, bool bold = false, bool condensed = false) {
    // Liberation Sans is the narrower face; both come with the fonts that
    // the build machine installs.
    QFont font(condensed ? QStringLiteral("Liberation Sans") : QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Maps the window `crop` of a view's box onto `target` (aspect kept, centred).
QTransform cropTransform(const QRectF &crop, const QRectF &target) {
    const double scale = std::min(target.width() / crop.width(), target.height() / crop.height());
    const QPointF offset = target.center() - crop.center() * scale;
    return QTransform(scale, 0, 0, scale, offset.x(), offset.y());
}

// A window of the given size (in box units) around a centre, kept inside
// the view's extent where it fits.
QRectF windowAround(QPointF centre, QSizeF size, const QRectF &extent) {
    QRectF r(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
    const QRectF e = extent.adjusted(-20, -20, 20, 20);
    if (r.width() < e.width())
        r.moveLeft(std::clamp(r.left(), e.left(), e.right() - r.width()));
    else
        r.moveCenter(QPointF(e.center().x(), r.center().y()));
    if (r.height() < e.height())
        r.moveTop(std::clamp(r.top(), e.top(), e.bottom() - r.height()));
    else
        r.moveCenter(QPointF(r.center().x(), e.center().y()));
    return r;
}

// The window of the box that fits an area of the given aspect, grown to the aspect.
QRectF fitAspect(QRectF r, double aspect) {
    if (r.width() / r.height() < aspect) {
        const double w = r.height() * aspect;
        r.adjust(-(w - r.width()) / 2, 0, (w - r.width()) / 2, 0);
    } else {
        const double h = r.width() / aspect;
        r.adjust(0, -(h - r.height()) / 2, 0, (h - r.height()) / 2);
    }
    return r;
}

void drawFigure(QPainter &p, const ViewFigure &figure, const QTransform &t, double weight = 1.0) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const QPainterPath &shape : figure.body) {
        const QPainterPath mapped = t.map(shape);
        p.setPen(Qt::NoPen);
        p.setBrush(skin);
        p.drawPath(mapped);
        p.setPen(QPen(skinEdge, 1.8 * weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(mapped);
    }
    if (!figure.hair.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(hairTone);
        p.drawPath(t.map(figure.hair));
        p.setPen(QPen(skinEdge, 1.8 * weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // redraw the outline over the hair so that the head keeps its edge
        p.drawPath(t.map(figure.body.first()));
        for (int i = 1; i < figure.body.size(); ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(skin);
            p.drawPath(t.map(figure.body.at(i)));
            p.setPen(QPen(skinEdge, 1.8 * weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(t.map(figure.body.at(i)));
        }
    }
    p.setPen(QPen(detailTone, 1.2 * weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(t.map(figure.details));
    p.setPen(Qt::NoPen);
    p.setBrush(detailTone);
    for (const QPointF &dot : figure.dots)
        p.drawEllipse(t.map(dot), 2.6 * weight, 2.6 * weight);
    p.restore();
}

void drawCurve(QPainter &p, const QPolygonF &curve, const QTransform &t, const QColor &colour, double width) {
    if (curve.size() < 2)
        return;
    p.save();
    QColor c = colour;
    c.setAlphaF(0.85);
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(t.map(curve));
    p.restore();
}

void drawSmallPoint(QPainter &p, QPointF at, const QColor &colour, double r = 4.2) {
    p.setPen(QPen(colour, 2.0));
    p.setBrush(Qt::white);
    p.drawEllipse(at, r, r);
}

void drawMarker(QPainter &p, QPointF at) {
    QRadialGradient halo(at, 22);
    QColor glow = marker;
    glow.setAlpha(90);
    halo.setColorAt(0, glow);
    glow.setAlpha(0);
    halo.setColorAt(1, glow);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(at, 22, 22);
    p.setPen(QPen(Qt::white, 2.5));
    p.setBrush(marker);
    p.drawEllipse(at, 7.5, 7.5);
    p.setPen(QPen(marker.darker(140), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(at, 9.2, 9.2);
}

// A panel's caption; where the panel is too narrow for it, the caption
// leaves out "right" (every view shows the right side), then takes the
// narrower face, and only then is cut short.
void drawCaption(QPainter &p, const QRectF &area, const QString &text, Qt::Alignment align = Qt::AlignLeft,
                 double size = 14) {
    p.save();
    p.setPen(captionTone);
    QString shorter = text;
    shorter.remove(QRegularExpression(QStringLiteral("\\bright\\s+"), QRegularExpression::CaseInsensitiveOption));
    QFont font;
    QString shown;
    for (const auto &[candidate, condensed] : {std::pair{text, false}, {shorter, false}, {shorter, true}}) {
        font = uiFont(size, true, condensed);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        shown = candidate.toUpper();
        if (QFontMetricsF(font).horizontalAdvance(shown) <= area.width())
            break;
    }
    p.setFont(font);
    p.drawText(area, int(align | Qt::AlignTop), QFontMetricsF(font).elidedText(shown, Qt::ElideRight, area.width()));
    p.restore();
}

void paintBackground(QPainter &p, const QRect &r) { p.fillRect(r, background); }

// The small picture of the whole figure that shows where the enlarged
// window lies.
void drawLocator(QPainter &p, const ViewFigure &figure, const QRectF &box, const QRectF &window,
                 const QList<QPolygonF> &curves, const QColor &colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xD8, 0xD0, 0xC6), 1));
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(box, 8, 8);
    const QTransform t = cropTransform(figure.extent, box.adjusted(8, 8, -8, -8));
    drawFigure(p, figure, t, 0.55);
    for (const QPolygonF &c : curves)
        drawCurve(p, c, t, colour, 1.6);
    p.setClipRect(box.adjusted(1, 1, -1, -1));
    p.setPen(QPen(marker, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(t.mapRect(window));
    p.restore();
}

struct Scene {
    QString view;
    QColor colour;
    QList<QPolygonF> curves;               // pathway curves in the view
    QList<std::pair<int, QPointF>> points; // channel points in the view
};

Scene sceneFor(const ChannelLayout &layout, const QString &view) {
    Scene scene;
    scene.view = view;
    scene.colour = layout.colour;
    for (const SegmentLayout &segment : layout.segments) {
        if (segment.view != view)
            continue;
        scene.curves << segment.curve;
        for (const auto &[number, pos] : segment.points)
            scene.points << std::pair{number, pos};
    }
    return scene;
}

QPointF outwardAt(const ViewFigure &figure, QPointF pos) {
    const QPointF c = figure.extent.center();
    QPointF d = pos - c;
    if (std::abs(d.x()) < 8)
        d.setX(figure.name == "side" || figure.name == "head-side" ? 1 : -1);
    return QPointF(d.x() > 0 ? 1 : -1, 0);
}

// How far a single point's picture enlarges the figure: more for the small
// parts of a whole-body view (head, hands, feet), where points lie close.
double zoomFor(const ViewFigure &figure, QPointF pos) {
    const bool wholeBody = figure.extent.height() > 1000;
    if (!wholeBody)
        return figure.defaultZoom;
    if (pos.y() < 135)
        return 3.8;
    const bool hand =
        (figure.name == "front" || figure.name == "back") && pos.y() > 470 && std::abs(pos.x() - 500) > 170;
    if (hand || pos.y() > 925)
        return 3.2;
    return figure.defaultZoom;
}

// The window of the view's box that a single point's picture shows. The
// window is taken from a grid of half-window steps, so that neighbouring
// points share one framing and their pictures differ only in which point is
// marked; the point lies in the middle half of the window.
QRectF pointWindow(const ViewFigure &figure, QPointF pos, QSizeF size) {
    const QPointF origin = figure.extent.topLeft();
    const double sx = size.width() / 2, sy = size.height() / 2;
    const QPointF centre(origin.x() + std::round((pos.x() - origin.x()) / sx) * sx,
                         origin.y() + std::round((pos.y() - origin.y()) / sy) * sy);
    return windowAround(centre, size, figure.extent);
}

// The view label on a plate in the upper left corner. It is the one thing in
// the picture that always stands on one side, so a mirrored picture (the
// other side of the body) is never mistaken for the picture as drawn, even
// for a point on the midline of a symmetric view.
void drawViewPlate(QPainter &p, const QString &caption, const QColor &accent) {
    p.save();
    QFont f = uiFont(15, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    const QFontMetricsF fm(f);
    const QString text = caption.toUpper();
    const QRectF plate(10, 10, fm.horizontalAdvance(text) + 34, 30);
    p.setPen(QPen(QColor(0xD8, 0xD0, 0xC6), 1));
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(plate, 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(plate.left() + 5, plate.top() + 5, 8, plate.height() - 10), 3, 3);
    p.setPen(captionTone.darker(115));
    p.setFont(f);
    p.drawText(plate.adjusted(22, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.restore();
}

// One pictured point: the enlarged part of the figure around it, the
// pathway with its points as plain dots, the point's mark, the view label
// and a locator when enlarged. Nothing in it names or numbers a point: the
// picture is also a quiz question.
QImage renderSinglePoint(const Scene &scene, QPointF pos, double zoomOverride) {
    const ViewFigure *figure = viewFigure(scene.view);
    QImage image(PointWidth, PointHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRect full(0, 0, PointWidth, PointHeight);
    paintBackground(p, full);

    const QRectF area(0, 0, PointWidth, PointHeight);
    const double fit = std::min(area.width() / figure->extent.width(), area.height() / figure->extent.height());
    const double zoom = zoomOverride > 0 ? zoomOverride : zoomFor(*figure, pos);
    const double scale = fit * zoom;
    const QRectF window = pointWindow(*figure, pos, QSizeF(area.width() / scale, area.height() / scale));
    const QTransform t = cropTransform(window, area);
    const QColor accent = scene.colour.isValid() ? scene.colour : extraColour;

    drawFigure(p, *figure, t, std::clamp(zoom * 0.8, 1.0, 1.4));
    for (const QPolygonF &curve : scene.curves)
        drawCurve(p, curve, t, scene.colour, 4.0);
    const QPointF at = t.map(pos);
    // The locator takes the lower corner that hides fewer of the pathway's
    // points; it depends on the window only, never on the marked point,
    // unless it would cover the mark.
    QRectF locator;
    if (zoom > 1.05) {
        const double lw = 104, lh = 150;
        const QRectF left(12, PointHeight - lh - 12, lw, lh),
            right(PointWidth - lw - 12, PointHeight - lh - 12, lw, lh);
        auto covered = [&](const QRectF &r) {
            int n = 0;
            const QRectF margin = r.adjusted(-10, -10, 10, 10);
            for (const auto &entry : scene.points)
                n += margin.contains(t.map(entry.second)) ? 1 : 0;
            for (const QPolygonF &curve : scene.curves)
                for (const QPointF &c : curve)
                    n += margin.contains(t.map(c)) ? 1 : 0;
            return n;
        };
        locator = covered(right) < covered(left) ? right : left;
        if (locator.adjusted(-14, -14, 14, 14).contains(at))
            locator = locator == left ? right : left;
    }
    for (const auto &entry : scene.points) {
        const QPointF q = t.map(entry.second);
        if (length(q - at) > 1)
            drawSmallPoint(p, q, scene.colour);
    }
    drawMarker(p, at);
    if (!locator.isNull())
        drawLocator(p, *figure, locator, window, scene.curves, scene.colour);
    drawViewPlate(p, figure->caption, accent);
    return image;
}

// Numbers beside the points of a panel.
void drawNumbers(QPainter &p, LabelPlacer &placer, const QList<std::tuple<QString, QPointF, QPointF>> &labels,
                 const QColor &colour, double size) {
    p.save();
    const QFont font = uiFont(size, true, true);
    const QFontMetricsF fm(font);
    p.setFont(font);
    for (const auto &[text, at, outward] : labels) {
        if (text.isEmpty())
            continue; // a dot only: its number stands in a close-up
        const QSizeF s(fm.horizontalAdvance(text) + 4, fm.height() - 2);
        const QList<QPointF> dirs{
            outward,  outward + QPointF(0, -0.8),  outward + QPointF(0, 0.8), QPointF(0, -1), QPointF(0, 1),
            -outward, -outward + QPointF(0, -0.8), -outward + QPointF(0, 0.8)};
        const QRectF r = placer.place(at, s, dirs, 5, text);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 190));
        p.drawRoundedRect(r.adjusted(-1, 0, 1, 0), 3, 3);
        p.setPen(colour.darker(125));
        p.drawText(r, Qt::AlignCenter, text);
    }
    p.restore();
}

struct Panel {
    QString view;
    QList<QPolygonF> curves;
    QList<std::pair<QString, QPointF>> points; // label (empty: none) and position in the box
    QRectF window;                             // a close-up's part of the box; null: fitted to the points
    QList<QRectF> frames;                      // the close-ups of this view, outlined
    bool spread = false;                       // numbers stand away from the nearby numbered points
};

// The part of the main window's picture canvas (at its opening size) that an
// overview picture is scaled down into: every text of an overview is sized
// so that it stays at least MinimumLabel pixels high there.
const double ShownWidth = 456, ShownHeight = 477;
const double MinimumLabel = 9.5;
// Numbered marks nearer than this (centre to centre, in pixels) touch: a
// mark is drawn 4.6 px round with a 2 px rim.
const double TouchingMarks = 11.5;

// The part of a view's box that a panel shows: enlarged onto the points,
// but never so far that the body part is lost.
QRectF panelBounds(const Panel &panel, const ViewFigure &figure, const QRectF &inner) {
    if (figure.extent.height() <= 1000) // a hand, a foot or the head: always whole
        return fitAspect(figure.extent, inner.width() / inner.height());
    QRectF bounds;
    for (const auto &pt : panel.points)
        bounds = bounds.isNull() ? QRectF(pt.second, QSizeF(1, 1)) : bounds.united(QRectF(pt.second, QSizeF(1, 1)));
    for (const QPolygonF &c : panel.curves)
        bounds = bounds.united(c.boundingRect());
    const double minSide = figure.extent.height() > 900 ? 330 : 420;
    bounds = bounds.adjusted(-60, -60, 60, 60);
    if (bounds.width() < minSide)
        bounds.adjust(-(minSide - bounds.width()) / 2, 0, (minSide - bounds.width()) / 2, 0);
    if (bounds.height() < minSide)
        bounds.adjust(0, -(minSide - bounds.height()) / 2, 0, (minSide - bounds.height()) / 2);
    bounds = fitAspect(bounds, inner.width() / inner.height());
    if (bounds.width() > figure.extent.width() * 1.05 && bounds.height() > figure.extent.height() * 1.02)
        bounds = fitAspect(figure.extent, inner.width() / inner.height());
    else
        bounds = windowAround(bounds.center(), bounds.size(), figure.extent);
    return bounds;
}

// Draws panels side by side (or in a grid) under a heading.
QImage renderPanels(const QString &heading, const QString &subheading, const QList<Panel> &panels, const QColor &colour,
                    QStringList *overlaps) {
    const int n = int(panels.size());
    const int headH = 64;
    // Panel rectangles below the heading. The picture keeps about the shape
    // of the canvas it is shown in, so that it is scaled down no further
    // than needed. Three panels: the first, the whole body, takes the full
    // height on the left; the other two stack beside it.
    QList<QRectF> areas;
    int width = 900, height = headH + 876;
    if (n == 1) {
        width = 600;
        height = headH + 700;
        areas << QRectF(0, headH, 600, 700);
    } else if (n == 2) {
        areas << QRectF(0, headH, 450, 876) << QRectF(450, headH, 450, 876);
    } else if (n == 3) {
        areas << QRectF(0, headH, 450, 876) << QRectF(450, headH, 450, 438) << QRectF(450, headH + 438, 450, 438);
    } else {
        // many panels take four columns: the figures are upright, and narrower
        // panels keep them larger than shorter ones would
        const int cols = n <= 4 ? 2 : n <= 12 ? 3 : 4;
        const int rows = (n + cols - 1) / cols;
        const double panelW = 900.0 / cols, panelH = 876.0 / rows;
        for (int i = 0; i < n; ++i) {
            const int row = i / cols;
            const int inRow = std::min(cols, n - row * cols); // rows that are not full are centred
            areas << QRectF((width - inRow * panelW) / 2.0 + (i % cols) * panelW, headH + row * panelH, panelW, panelH);
        }
    }
    const double shown = std::min({1.0, ShownWidth / width, ShownHeight / height});
    const double labelSize = std::max(15.0, std::ceil(MinimumLabel / shown));
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintBackground(p, image.rect());

    p.setPen(colour.darker(115));
    p.setFont(uiFont(27, true));
    p.drawText(QRectF(20, 8, width - 40, 36), Qt::AlignLeft | Qt::AlignVCenter, heading);
    p.setPen(captionTone);
    p.setFont(uiFont(labelSize));
    p.drawText(QRectF(20, 38, width - 40, 24), Qt::AlignLeft | Qt::AlignVCenter, subheading);
    p.setPen(QPen(colour, 2));
    p.drawLine(QPointF(20, headH - 2), QPointF(width - 20, headH - 2));

    for (int i = 0; i < n; ++i) {
        const Panel &panel = panels.at(i);
        const ViewFigure *figure = viewFigure(panel.view);
        const QRectF area = areas.at(i);
        const QRectF inner = area.adjusted(8, labelSize + 16, -8, -8);
        const QTransform t = panel.window.isNull() ? cropTransform(panelBounds(panel, *figure, inner), inner)
                                                   : cropTransform(panel.window, inner);

        p.save();
        p.setClipRect(area.adjusted(2, labelSize + 12, -2, -2));
        drawFigure(p, *figure, t, panel.window.isNull() ? 1.0 : 1.3);
        for (const QPolygonF &c : panel.curves)
            drawCurve(p, c, t, colour, 3.6);
        p.setPen(QPen(captionTone, 1.4, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        for (const QRectF &frame : panel.frames)
            p.drawRect(t.mapRect(frame));
        LabelPlacer placer(area.adjusted(4, labelSize + 14, -4, -4));
        QList<std::tuple<QString, QPointF, QPointF>> labels;
        for (const auto &[text, pos] : panel.points) {
            const QPointF q = t.map(pos);
            placer.takeDot(q, 5, text);
        }
        for (const auto &[text, pos] : panel.points) {
            drawSmallPoint(p, t.map(pos), colour, 4.6);
            QPointF outward = outwardAt(*figure, pos);
            if (panel.spread && !text.isEmpty()) {
                // pushed away by the numbered points within reach, the
                // nearest the most
                QPointF push;
                for (const auto &[otherText, other] : panel.points) {
                    const QPointF d = t.map(pos) - t.map(other);
                    const double l = length(d);
                    if (!otherText.isEmpty() && otherText != text && l > 0.5 && l < 60)
                        push += d / (l * l);
                }
                if (length(push) > 1e-6)
                    outward = push / length(push);
            }
            labels << std::tuple{text, t.map(pos), outward};
        }
        drawNumbers(p, placer, labels, colour, labelSize);
        p.restore();
        // "Head, right side" enlarged is "Head, enlarged": short enough for a narrow panel
        const QString caption =
            panel.window.isNull() ? figure->caption : figure->caption.section(',', 0, 0) + QStringLiteral(", enlarged");
        if (overlaps) {
            // two numbered marks so close that one hides the other, or that
            // touch, so that neither number can stand by its own alone
            for (int a = 0; a < panel.points.size(); ++a)
                for (int b = a + 1; b < panel.points.size(); ++b) {
                    if (panel.points.at(a).first.isEmpty() || panel.points.at(b).first.isEmpty())
                        continue;
                    const double apart = length(t.map(panel.points.at(a).second) - t.map(panel.points.at(b).second));
                    if (apart < TouchingMarks)
                        *overlaps << QStringLiteral("the marks of \"%1\" and \"%2\" %3 in the panel \"%4\"")
                                         .arg(panel.points.at(a).first, panel.points.at(b).first,
                                              apart < 6 ? QStringLiteral("cover each other") : QStringLiteral("touch"),
                                              caption);
                }
        }
        if (overlaps)
            for (const auto &[label, other] : placer.overlaps())
                *overlaps
                    << QStringLiteral("the number \"%1\" overlaps %2 in the panel \"%3\"").arg(label, other, caption);
        drawCaption(p, QRectF(area.left() + 14, area.top() + 6, area.width() - 28, labelSize + 8), caption,
                    Qt::AlignLeft, labelSize);
        p.setPen(QPen(QColor(0xE2, 0xDA, 0xD0), 1));
        if (area.left() > 0)
            p.drawLine(QPointF(area.left(), area.top() + 10), QPointF(area.left(), area.bottom() - 10));
        if (area.top() > headH && area.left() > 0)
            p.drawLine(QPointF(area.left() + 10, area.top()), QPointF(area.right() - 10, area.top()));
    }
    return image;
}

} // namespace

const SegmentLayout *ChannelLayout::segmentFor(int number) const {
    for (const SegmentLayout &segment : segments)
        if (segment.points.count(number))
            return &segment;
    return nullptr;
}

ChannelLayout layoutChannel(const QString &code, const Pathway &pathway) {
    ChannelLayout layout;
    layout.code = code;
    layout.colour = QColor(pathway.colour);
    layout.overviewViews = pathway.overviewViews;
    layout.closeUps = pathway.closeUps;
    const int steps = 16;
    for (const PathSegment &segment : pathway.segments) {
        SegmentLayout out;
        out.view = segment.view;
        out.zoom = segment.zoom;
        QList<QPointF> positions;
        for (const PathNode &node : segment.nodes)
            positions << node.pos;
        out.curve = smoothCurve(positions, false, steps);
        if (positions.size() < 3) // smoothCurve gives the plain points then
            out.curve = QPolygonF(positions);
        const int perNode = positions.size() < 3 ? 1 : steps;
        const ArcLength along(out.curve);
        int previousNumber = 0, previousIndex = -1;
        for (int i = 0; i < segment.nodes.size(); ++i) {
            const PathNode &node = segment.nodes.at(i);
            if (!node.landmark.isEmpty())
                out.landmarkAlong[node.landmark] = along.at(i * perNode);
            if (node.number == 0)
                continue;
            out.points[node.number] = node.pos;
            out.pointAlong[node.number] = along.at(i * perNode);
            if (previousIndex >= 0 && node.number > previousNumber + 1) {
                const double s0 = along.at(previousIndex * perNode), s1 = along.at(i * perNode);
                for (int k = previousNumber + 1; k < node.number; ++k) {
                    const double s = s0 + (s1 - s0) * (k - previousNumber) / double(node.number - previousNumber);
                    out.points[k] = along.pointAt(s);
                    out.pointAlong[k] = s;
                }
            }
            previousNumber = node.number;
            previousIndex = i;
        }
        layout.segments << out;
    }
    return layout;
}

bool loadPictureFonts(QString *missing) {
    const QStringList files{"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "LiberationSans-Regular.ttf",
                            "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf"};
    const QStringList folders{"/usr/share/fonts/truetype/dejavu",
                              "/usr/share/fonts/truetype/liberation2",
                              "/usr/share/fonts/truetype/liberation",
                              "/usr/share/fonts/dejavu",
                              "/usr/share/fonts/TTF",
                              "/usr/local/share/fonts"};
    bool all = true;
    for (const QString &file : files) {
        bool found = false;
        for (const QString &folder : folders) {
            const QString path = QDir(folder).filePath(file);
            if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) {
                found = true;
                break;
            }
        }
        if (!found) {
            all = false;
            if (missing)
                *missing += (missing->isEmpty() ? "" : ", ") + file;
        }
    }
    return all;
}

QString channelTitle(const QString &code) {
    static const std::map<QString, QString> titles{{"LU", "Lung Channel"},
                                                   {"LI", "Large Intestine Channel"},
                                                   {"ST", "Stomach Channel"},
                                                   {"SP", "Spleen Channel"},
                                                   {"HT", "Heart Channel"},
                                                   {"SI", "Small Intestine Channel"},
                                                   {"BL", "Bladder Channel"},
                                                   {"KI", "Kidney Channel"},
                                                   {"PC", "Pericardium Channel"},
                                                   {"TE", "Triple Energizer Channel"},
                                                   {"GB", "Gallbladder Channel"},
                                                   {"LR", "Liver Channel"},
                                                   {"CV", "Conception Vessel (Ren)"},
                                                   {"GV", "Governing Vessel (Du)"}};
    auto it = titles.find(code);
    return it == titles.end() ? code : it->second;
}

QImage renderPoint(const ChannelLayout &layout, const PointRow &row) {
    const SegmentLayout *segment = layout.segmentFor(row.number);
    if (!segment)
        return {};
    const Scene scene = sceneFor(layout, segment->view);
    return renderSinglePoint(scene, segment->points.at(row.number), segment->zoom);
}

QImage renderChannelOverview(const ChannelLayout &layout, const Channel &channel, QStringList *overlaps) {
    QStringList views = layout.overviewViews;
    if (views.isEmpty())
        for (const SegmentLayout &s : layout.segments)
            if (!views.contains(s.view))
                views << s.view;
    QList<Panel> panels;
    for (const QString &view : views) {
        QList<CloseUp> closeUps;
        for (const CloseUp &closeUp : layout.closeUps)
            if (closeUp.view == view)
                closeUps << closeUp;
        Panel panel;
        panel.view = view;
        const Scene scene = sceneFor(layout, view);
        panel.curves = scene.curves;
        QList<Panel> enlarged;
        for (const CloseUp &closeUp : closeUps) {
            panel.frames << closeUp.window;
            enlarged << Panel{view, scene.curves, {}, closeUp.window, {}};
        }
        QSet<int> done;
        for (const auto &[number, pos] : scene.points) {
            if (done.contains(number))
                continue;
            done.insert(number);
            // a point inside a close-up is numbered there only, and a point
            // pictured in another view of the overview is numbered there
            const SegmentLayout *home = layout.segmentFor(number);
            const bool elsewhere = home && home->view != view && views.contains(home->view);
            bool inCloseUp = false;
            for (int i = 0; i < closeUps.size(); ++i) {
                if (closeUps.at(i).window.contains(pos)) {
                    enlarged[i].points << std::pair{elsewhere ? QString() : QString::number(number), pos};
                    inCloseUp = true;
                }
            }
            panel.points << std::pair{inCloseUp || elsewhere ? QString() : QString::number(number), pos};
        }
        panels << panel << enlarged;
    }
    const int count = int(channel.points.size());
    const QString sub =
        count > 0 ? QStringLiteral("%1 points: %2 1 to %2 %3").arg(count).arg(channel.code).arg(count) : QString();
    return renderPanels(channelTitle(channel.code), sub, panels, layout.colour, overlaps);
}

QImage renderExtraPoint(const PointRow &row) {
    Scene scene;
    scene.view = row.view;
    scene.colour = extraColour;
    return renderSinglePoint(scene, *row.pos, 0);
}

QImage renderExtraOverview(const QList<PointRow> &points, const QList<CloseUp> &closeUps, QStringList *overlaps) {
    QList<Panel> panels;
    for (const QString &view : knownViews()) {
        Panel panel;
        panel.view = view;
        QList<Panel> enlarged;
        for (const CloseUp &closeUp : closeUps) {
            if (closeUp.view != view)
                continue;
            panel.frames << closeUp.window;
            enlarged << Panel{view, {}, {}, closeUp.window, {}, true};
        }
        for (const PointRow &row : points) {
            if (row.view != view || !row.pos)
                continue;
            QString label = row.pointName.section(' ', 0, 1);
            label.remove(QStringLiteral("EX-"));
            // numbered in the first close-up that holds the point; a plain
            // dot in the whole view and in any other close-up
            bool numbered = false;
            for (Panel &closeUp : enlarged) {
                if (!closeUp.window.contains(*row.pos))
                    continue;
                closeUp.points << std::pair{numbered ? QString() : label, *row.pos};
                numbered = true;
            }
            panel.points << std::pair{numbered ? QString() : label, *row.pos};
        }
        if (panel.points.isEmpty())
            continue;
        panels << panel;
        for (const Panel &closeUp : enlarged)
            if (!closeUp.points.isEmpty())
                panels << closeUp;
    }
    return renderPanels(QStringLiteral("Extra Points"),
                        QStringLiteral("%1 commonly used points outside the fourteen channels").arg(points.size()),
                        panels, extraColour, overlaps);
}

} // namespace cb
