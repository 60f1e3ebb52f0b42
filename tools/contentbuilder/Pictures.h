// Renders the content pictures: points, channel overviews, extra points,
// charts and the instructions screen.
#pragma once

#include "Sources.h"

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QRect>

#include <map>

namespace cb {

// A channel's pathway resolved into curves and point positions.
struct SegmentLayout {
    QString view;
    double zoom = 0;
    QPolygonF curve;
    std::map<int, QPointF> points;
    // how far along the curve each point and each named landmark lies
    std::map<int, double> pointAlong;
    std::map<QString, double> landmarkAlong;
};
struct ChannelLayout {
    QString code;
    QColor colour;
    QList<SegmentLayout> segments;
    QStringList overviewViews;
    QList<CloseUp> closeUps;
    // The segment that pictures the point, or nullptr.
    const SegmentLayout *segmentFor(int number) const;
};
ChannelLayout layoutChannel(const QString &code, const Pathway &pathway);

// Registers the fonts the pictures use; false when a font file is missing
// (the system's fallback font is used then).
bool loadPictureFonts(QString *missing);

QString channelTitle(const QString &code); // "Lung Channel"

QImage renderPoint(const ChannelLayout &layout, const PointRow &row);
// The overviews record in `overlaps` every number that could not be placed
// free of the other numbers and marks.
QImage renderChannelOverview(const ChannelLayout &layout, const Channel &channel, QStringList *overlaps = nullptr);
QImage renderExtraPoint(const PointRow &row);
QImage renderExtraOverview(const QList<PointRow> &points, const QList<CloseUp> &closeUps,
                           QStringList *overlaps = nullptr);

struct TapArea {
    QRect rect;
    QString target;
};
QImage renderChart(const ChartSource &chart, const QSet<QString> &pointNames, QList<TapArea> &taps);
QImage renderInstructions();

} // namespace cb
