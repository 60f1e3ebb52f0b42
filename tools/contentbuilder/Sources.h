// The readable content sources and the rules they must keep before they are
// turned into the content and picture databases.
#pragma once

#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace cb {

// The fourteen channels in the order in which the program lists them.
const QStringList &channelCodes();

// The fixed mapping from a chart title to the name of its picture.
struct ChartPicture {
    const char *title;
    const char *picture;
};
const QList<ChartPicture> &chartPictureTable();

// A problem found in the sources: the file, the entry it concerns and the
// rule that the entry breaks.
struct SourceError {
    QString file;
    QString entry;
    QString rule;
    QString text() const;
};

struct PointRow {
    QString file; // source file, for messages
    QString pointName;
    QString type;   // channel code or "Extra"
    int number = 0; // number within the channel (0 for the overview)
    QString chineseName, englishName, location, attributes, tcmActions, indications, secondaryIndications, needleInfo,
        cautions;
    // Extra points only: where the point sits on the figure.
    QString view;
    std::optional<QPointF> pos;
};

struct Channel {
    QString code;
    PointRow overview;
    QList<PointRow> points;
};

struct ChartSource {
    QString title;
    QString intro;
    QString indications;
    QStringList columns;
    QList<QStringList> rows;
};

struct ConditionalGroup {
    QString label;
    QStringList points;
};

struct Protocol {
    int id = 0;
    QString condition;
    QStringList primary;
    QStringList secondary;
    QList<ConditionalGroup> conditional;
};

// One drawn stretch of a channel in one view. Nodes are shape points; a node
// with a number is that point's anchor. Numbers between two anchors are
// spread evenly by arc length along the curve between them.
// A node may instead name the landmark of the figure that the curve crosses
// there ("anterior hairline", "posterior hairline"); the proportional
// positions that point texts give are measured from it.
struct PathNode {
    int number = 0; // 0: shape only
    QPointF pos;
    QString landmark;
};
struct PathSegment {
    QString view;
    QList<PathNode> nodes;
    double zoom = 0; // 0: the view's default
};
// An enlarged part of a view in a channel's or the extra points' overview,
// where its points lie too close together to be numbered in the whole view.
struct CloseUp {
    QString view;
    QRectF window; // in the view's box
};
struct Pathway {
    QString colour;
    QList<PathSegment> segments;
    QStringList overviewViews; // empty: every view the segments use
    QList<CloseUp> closeUps;
};

struct Sources {
    QList<Channel> channels; // in channelCodes() order
    PointRow extraOverview;
    QList<PointRow> extraPoints;
    QList<CloseUp> extraCloseUps; // of the extra points' overview
    QList<ChartSource> charts;
    QList<Protocol> protocols;
    std::map<QString, Pathway> pathways; // by channel code
};

// The views in which figures can be drawn.
const QStringList &knownViews();
// The landmarks that a pathway node can name.
const QStringList &pathLandmarks();

// Reads every source under the folder. Problems are appended to errors; the
// result is only usable when errors stays empty.
Sources loadSources(const QString &folder, QList<SourceError> &errors);

// Every channel and extra point by its point_name.
QMap<QString, const PointRow *> pointsByName(const Sources &sources);

} // namespace cb
