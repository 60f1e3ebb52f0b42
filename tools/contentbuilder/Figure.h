// The schematic body figures on which pathways and points are drawn. Every
// view lives in a normalized 1000 x 1000 box (see resources/content/FORMAT.md).
#pragma once

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>

namespace cb {

// A place on a figure that the points' location texts measure from.
// `phrase` is how the texts name it: a regular expression, matched in any
// letter case ("(?:centre of the )?(?:umbilicus|navel)").
struct Landmark {
    QString name;
    QString phrase;
    QPointF pos;
    // A landmark drawn as a line (a crease that slants across the body): a
    // point "in" it lies on the line, whose height at the point's own
    // breadth is what counts; empty for a landmark that is a place.
    QPolygonF line = {};
};

// A part of a figure whose length in cun is fixed between two of its
// landmarks, from the upper (nearer the trunk) to the lower one: the
// distances that the texts give inside `area` are measured along that
// direction at that scale ("2 cun above the wrist crease").
struct BodyRegion {
    QString name; // "forearm"
    QString from, to;
    double cun;
    QRectF area;
};

// The breadth of a part of a figure in cun, between two landmarks level with
// each other on either side of the midline: the distances that the texts give
// lateral to the midline, or to a landmark, inside `area` are measured across
// at that scale ("the nipples are 8 cun apart").
struct BodyBreadth {
    QString name; // "chest and abdomen"
    QString from, to;
    double cun;
    QRectF area;
};

struct ViewFigure {
    QString name;
    QString caption;          // shown in the corner of a picture, e.g. "Right side"
    QList<QPainterPath> body; // filled skin shapes, drawn in order with outline
    QPainterPath hair;        // filled in a darker tone, no outline
    QPainterPath details;     // thin lines: face, creases, bones
    QList<QPointF> dots;      // small marks: nipples, navel
    QRectF extent;            // the part of the box that the figure fills
    double defaultZoom = 1.0; // zoom of a single point's picture
    QList<Landmark> landmarks;
    QList<BodyRegion> regions;
    QList<BodyBreadth> breadths;
    const Landmark *landmark(const QString &landmarkName) const;
};

// The figure of a view; nullptr for an unknown view. The figures are built
// on first use under a lock and never change afterwards.
const ViewFigure *viewFigure(const QString &view);

// A smooth curve through the points (centripetal Catmull-Rom), as a dense
// polyline. closed joins the end to the start.
QPolygonF smoothCurve(const QList<QPointF> &pts, bool closed, int stepsPerSpan = 12);

// A polyline measured along its length: how far along it each of its
// corners lies, and the point at any distance along it.
class ArcLength {
public:
    explicit ArcLength(const QPolygonF &curve);
    // How far along the curve its corner i lies; 0 for no such corner.
    double at(int i) const { return m_along.value(i); }
    QPointF pointAt(double s) const;

private:
    QPolygonF m_curve;
    QList<double> m_along{0};
};

} // namespace cb
