#include "Checks.h"

#include "Figure.h"
#include "Texts.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <functional>
#include <optional>

namespace cb {

namespace {

bool looksLikePointName(const QString &text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(%1|EX-[A-Z]{1,3}) \\d+( |$)").arg(channelCodes().join('|')));
    return pattern.match(text).hasMatch();
}

// Names, references between the files, the columns of featured points, and
// a place on a drawn pathway for every channel point.
void checkNamesAndReferences(const Sources &sources, QList<SourceError> &errors) {
    auto fail = [&](const QString &file, const QString &entry, const QString &rule) {
        errors.append({file, entry, rule});
    };

    // Every name that becomes a PointInformation row.
    struct Named {
        QString file, name;
        bool isPoint;
    };
    QList<Named> names;
    for (const Channel &channel : sources.channels) {
        if (!channel.overview.pointName.isEmpty())
            names.append({channel.overview.file, channel.overview.pointName, false});
        for (const PointRow &row : channel.points)
            names.append({row.file, row.pointName, true});
    }
    if (!sources.extraOverview.pointName.isEmpty())
        names.append({QStringLiteral("extra.json"), sources.extraOverview.pointName, false});
    for (const PointRow &row : sources.extraPoints)
        names.append({row.file, row.pointName, true});
    for (const ChartSource &chart : sources.charts)
        names.append({QStringLiteral("charts.json"), chart.title, false});

    static const QRegularExpression endsInAll(QStringLiteral("\\sall$"), QRegularExpression::CaseInsensitiveOption);
    QMap<QString, QString> seen; // name -> file of its first use
    for (const Named &n : names) {
        if (n.name.isEmpty())
            continue;
        if (n.name.contains('\''))
            fail(n.file, n.name, QStringLiteral("a name must not contain a single quote"));
        if (n.name != n.name.trimmed())
            fail(n.file, n.name, QStringLiteral("a name must not begin or end with a blank"));
        if (n.name.contains(',') || n.name.contains('|') || n.name.contains('@'))
            fail(n.file, n.name,
                 QStringLiteral("a name must not contain ',', '|' or '@' (they separate names in protocols)"));
        if (n.isPoint && endsInAll.match(n.name).hasMatch())
            fail(n.file, n.name, QStringLiteral("a point_name must not end in a blank and \"all\" (any letter case)"));
        if (seen.contains(n.name))
            fail(n.file, n.name, QStringLiteral("duplicate point_name (also in %1)").arg(seen.value(n.name)));
        else
            seen.insert(n.name, n.file);
    }

    // Points that other files refer to.
    const QMap<QString, const PointRow *> points = pointsByName(sources);
    QSet<QString> featured;

    for (const Protocol &protocol : sources.protocols) {
        auto check = [&](const QStringList &list, const QString &what) {
            for (const QString &name : list) {
                if (!points.contains(name))
                    fail(QStringLiteral("protocols.json"), protocol.condition,
                         QStringLiteral("the %1 point \"%2\" does not exist").arg(what, name));
                else
                    featured.insert(name);
            }
        };
        check(protocol.primary, QStringLiteral("primary"));
        check(protocol.secondary, QStringLiteral("secondary"));
        for (const ConditionalGroup &group : protocol.conditional)
            check(group.points, QStringLiteral("conditional"));
    }
    for (const ChartSource &chart : sources.charts) {
        for (int r = 0; r < chart.rows.size(); ++r) {
            for (const QString &cell : chart.rows.at(r)) {
                if (points.contains(cell))
                    featured.insert(cell);
                else if (looksLikePointName(cell))
                    fail(QStringLiteral("charts.json"), chart.title,
                         QStringLiteral("row %1: the cell \"%2\" looks like a point but names no existing point "
                                        "(a point cell must be exactly a point_name)")
                             .arg(r + 1)
                             .arg(cell));
            }
        }
    }
    for (const QString &name : featured) {
        const PointRow *row = points.value(name);
        const std::pair<const char *, const QString *> columns[] = {
            {"attributes", &row->attributes},   {"tcmActions", &row->tcmActions},
            {"indications", &row->indications}, {"secondaryIndications", &row->secondaryIndications},
            {"needle_info", &row->needleInfo},  {"cautions", &row->cautions}};
        QStringList missing;
        for (const auto &[key, value] : columns)
            if (value->trimmed().isEmpty())
                missing.append(QString::fromLatin1(key));
        if (!missing.isEmpty())
            fail(row->file, name,
                 QStringLiteral("a point used by a chart or protocol needs every column; missing: %1")
                     .arg(missing.join(", ")));
    }

    // Every channel point needs a place on a drawn pathway.
    for (const Channel &channel : sources.channels) {
        const QString file = QStringLiteral("pathways.json");
        auto it = sources.pathways.find(channel.code);
        if (it == sources.pathways.end() || it->second.segments.isEmpty()) {
            if (!channel.points.isEmpty() || !channel.overview.pointName.isEmpty())
                fail(file, channel.code, QStringLiteral("the channel has no pathway, so its items have no picture"));
            continue;
        }
        QSet<int> placed;
        for (const PathSegment &segment : it->second.segments) {
            int previous = 0;
            for (const PathNode &node : segment.nodes) {
                if (node.number == 0)
                    continue;
                const int from = previous ? previous + 1 : node.number;
                for (int n = from; n <= node.number; ++n)
                    placed.insert(n);
                previous = node.number;
            }
        }
        for (const PointRow &row : channel.points)
            if (row.number > 0 && !placed.contains(row.number))
                fail(row.file, row.pointName,
                     QStringLiteral("the item has no picture: pathways.json places no point %1 on the %2 pathway")
                         .arg(row.number)
                         .arg(channel.code));
    }
}

// A pattern that finds the text with any blanks between its letters, in any
// letter case.
QString spacedPattern(const QString &text) {
    QStringList pieces;
    for (const QChar c : text)
        if (!c.isSpace())
            pieces << QRegularExpression::escape(QString(c));
    return pieces.join(QStringLiteral("\\s*"));
}

void checkPoint(const PointRow &row, QList<SourceError> &errors) {
    static const QRegularExpression nameParts(QStringLiteral("^(\\S+ \\d+) (.+)$"));
    const QRegularExpressionMatch parts = nameParts.match(row.pointName);
    if (!parts.hasMatch())
        return; // the name rules report it
    const QString code = parts.captured(1), pinyin = parts.captured(2);
    // "GB 2" must not match the "GB 20" of another point, nor "LI 4" the end
    // of a word.
    const QRegularExpression codePattern(QStringLiteral("(?<![A-Za-z])%1(?!\\d)").arg(spacedPattern(code)),
                                         QRegularExpression::CaseInsensitiveOption);
    // The pinyin counts inside longer words too: "Neixiyan" holds "Xiyan".
    const QRegularExpression pinyinPattern(spacedPattern(pinyin), QRegularExpression::CaseInsensitiveOption);

    // The columns of the point's page that a Descriptions question shows.
    const std::pair<const char *, const QString *> columns[] = {
        {"chinese_name", &row.chineseName},
        {"english_name", &row.englishName},
        {"location", &row.location},
        {"attributes", &row.attributes},
        {"tcmActions", &row.tcmActions},
        {"indications", &row.indications},
        {"secondaryIndications", &row.secondaryIndications},
        {"needle_info", &row.needleInfo},
        {"cautions", &row.cautions},
    };
    for (const auto &[column, text] : columns) {
        for (const QRegularExpression *pattern : {&codePattern, &pinyinPattern}) {
            const QRegularExpressionMatch found = pattern->match(*text);
            if (!found.hasMatch())
                continue;
            errors.append({row.file, row.pointName,
                           QStringLiteral("the %1 names the point itself (\"%2\"), which gives the answer away "
                                          "when a Descriptions question shows the page without its name; "
                                          "call it \"the same point\", and let an English name translate the pinyin")
                               .arg(QString::fromLatin1(column), found.captured(0))});
        }
    }
}

// A Descriptions question of the quiz shows a point's page without its name;
// none of the columns on that page may give the name away. Refuses every
// point column that contains the point's own code ("GB 20") or its pinyin
// name ("Fengchi"), ignoring letter case and blanks.
void checkSelfNaming(const Sources &sources, QList<SourceError> &errors) {
    for (const Channel &channel : sources.channels)
        for (const PointRow &row : channel.points)
            checkPoint(row, errors);
    for (const PointRow &row : sources.extraPoints)
        checkPoint(row, errors);
}

// Where a segment's curve crosses the two hairlines, as distances along it;
// the curve from one to the other is 12 cun.
struct Hairlines {
    double front, back;
    double cun() const { return std::abs(front - back) / 12; }
};

// The hairlines of a segment whose curve names both; nothing otherwise.
std::optional<Hairlines> hairlinesOf(const SegmentLayout &segment) {
    const auto front = segment.landmarkAlong.find(QStringLiteral("anterior hairline"));
    const auto back = segment.landmarkAlong.find(QStringLiteral("posterior hairline"));
    if (front == segment.landmarkAlong.end() || back == segment.landmarkAlong.end())
        return std::nullopt;
    return Hairlines{front->second, back->second};
}

// Refuses a point drawn more than half a cun from where its location text
// puts it ("N cun within the anterior hairline", "N cun above GV 17"),
// measured along a drawn curve that names both hairlines: the curve from
// one to the other is 12 cun. Also refuses a hairline node that does not lie
// on the figure's hairline.
void checkProportions(const Channel &channel, const ChannelLayout &layout, QList<SourceError> &errors) {
    // "4 cun above the posterior hairline", "0.5 cun inside the front
    // hairline", "1.5 cun behind GV 20"; lateral distances cannot be
    // measured along a pathway and are left alone
    static const QRegularExpression statement(
        QStringLiteral("(\\d+(?:\\.\\d+)?) cun (within|inside|above|below|behind|in front of) "
                       "(?:the (?:(anterior|front|posterior|back) )?(hairline)|([A-Z]{2}) (\\d+)\\b)"));
    for (int index = 0; index < layout.segments.size(); ++index) {
        const SegmentLayout &segment = layout.segments.at(index);
        const QString entry = QStringLiteral("%1 segment %2").arg(layout.code).arg(index + 1);
        const ViewFigure *figure = viewFigure(segment.view);
        const ArcLength along(segment.curve);
        // a hairline node lies where the drawn curve passes into or out of the hair
        for (const auto &[name, s] : segment.landmarkAlong) {
            const bool before = figure && figure->hair.contains(along.pointAt(s - 6));
            const bool after = figure && figure->hair.contains(along.pointAt(s + 6));
            if (before == after)
                errors.append({QStringLiteral("pathways.json"), entry,
                               QStringLiteral("the %1 node does not lie where the curve crosses the figure's hairline")
                                   .arg(name)});
        }
        const std::optional<Hairlines> hairlines = hairlinesOf(segment);
        if (!hairlines)
            continue;
        const double front = hairlines->front, back = hairlines->back, cun = hairlines->cun();
        const double inward = back > front ? 1 : -1; // from the anterior hairline towards the posterior one
        if (cun < 1)
            continue;
        for (const PointRow &row : channel.points) {
            if (!segment.pointAlong.count(row.number))
                continue;
            const double at = segment.pointAlong.at(row.number);
            QRegularExpressionMatchIterator it = statement.globalMatch(row.location);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                const double distance = m.captured(1).toDouble();
                const QString relation = m.captured(2);
                double measured = 0;
                if (!m.captured(4).isEmpty()) {
                    // "the hairline" alone is the nearer of the two
                    const bool fromFront = m.captured(3).isEmpty() ? std::abs(at - front) < std::abs(at - back)
                                                                   : m.captured(3) == QLatin1String("anterior") ||
                                                                         m.captured(3) == QLatin1String("front");
                    // within the hairline: on the hair's side of it; below it: outside
                    const double sign = relation == QLatin1String("below") ? -1 : 1;
                    measured = fromFront ? sign * inward * (at - front) / cun : sign * -inward * (at - back) / cun;
                } else {
                    if (m.captured(5) != layout.code || !segment.pointAlong.count(m.captured(6).toInt()))
                        continue; // another channel's point, or one not on this curve
                    measured = std::abs(at - segment.pointAlong.at(m.captured(6).toInt())) / cun;
                }
                if (std::abs(measured - distance) > 0.5) {
                    const QString from = m.captured(4).isEmpty() ? m.captured(5) + ' ' + m.captured(6)
                                         : m.captured(3).isEmpty()
                                             ? QStringLiteral("the hairline")
                                             : QStringLiteral("the %1 hairline").arg(m.captured(3));
                    errors.append({row.file, row.pointName,
                                   QStringLiteral("the point is drawn %1 cun from %2 along its %3 pathway, but its "
                                                  "location says \"%4\" (the pathway's hairlines are 12 cun apart)")
                                       .arg(measured, 0, 'f', 1)
                                       .arg(from, segment.view, m.captured(0))});
                }
            }
        }
    }
}

// Refuses points of one view whose location texts put them "level with" the
// same landmark but that are drawn more than half a cun apart in height; the
// cun of a view is taken from a curve in it that names both hairlines.
// Calls visit(row, view, position) for every point where its own drawing
// places it: a channel point in the segment that holds it, an extra point in
// its own view.
template <class Visit>
void forEachDrawnPoint(const Sources &sources, const std::map<QString, ChannelLayout> &layouts, Visit &&visit) {
    for (const Channel &channel : sources.channels) {
        const auto layout = layouts.find(channel.code);
        if (layout == layouts.end())
            continue;
        for (const PointRow &row : channel.points)
            if (const SegmentLayout *segment = layout->second.segmentFor(row.number))
                visit(row, segment->view, segment->points.at(row.number));
    }
    for (const PointRow &row : sources.extraPoints)
        if (row.pos)
            visit(row, row.view, *row.pos);
}

// The cun of each view that has a curve naming both hairlines.
std::map<QString, double> hairlineCuns(const std::map<QString, ChannelLayout> &layouts) {
    std::map<QString, double> cunOf;
    for (const auto &[code, layout] : layouts)
        for (const SegmentLayout &segment : layout.segments)
            if (const std::optional<Hairlines> hairlines = hairlinesOf(segment))
                cunOf.try_emplace(segment.view, hairlines->cun());
    return cunOf;
}

void checkLevels(const Sources &sources, const std::map<QString, ChannelLayout> &layouts, QList<SourceError> &errors) {
    const std::map<QString, double> cunOf = hairlineCuns(layouts);
    struct Placed {
        const PointRow *row;
        QPointF pos;
    };
    // view -> landmark -> the points level with it
    std::map<QString, std::map<QString, QList<Placed>>> levels;
    static const QRegularExpression levelWith(QStringLiteral("level with the ([^,.;(]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    auto note = [&](const PointRow &row, const QString &view, QPointF pos) {
        QRegularExpressionMatchIterator it = levelWith.globalMatch(row.location);
        while (it.hasNext())
            levels[view][it.next().captured(1).trimmed().toLower()] << Placed{&row, pos};
    };
    forEachDrawnPoint(sources, layouts, note);
    for (const auto &[view, landmarks] : levels) {
        if (!cunOf.count(view))
            continue;
        const double cun = cunOf.at(view);
        for (const auto &[landmark, placed] : landmarks)
            for (int i = 1; i < placed.size(); ++i) {
                const double apart = std::abs(placed.at(i).pos.y() - placed.first().pos.y()) / cun;
                if (apart > 0.5)
                    errors.append({placed.at(i).row->file, placed.at(i).row->pointName,
                                   QStringLiteral("the point is drawn %1 cun higher or lower than %2 in the %3 view, "
                                                  "but both are level with the %4")
                                       .arg(apart, 0, 'f', 1)
                                       .arg(placed.first().row->pointName, view, landmark)});
            }
    }
}

// Where each point is drawn in each view: a channel point in every segment
// that places it (the first of a view), an extra point in its own view.
using Placements = std::map<QString, std::map<QString, QPointF>>; // code "ST 35" -> view -> position

Placements placementsOf(const Sources &sources, const std::map<QString, ChannelLayout> &layouts) {
    Placements placed;
    for (const auto &[code, layout] : layouts)
        for (const SegmentLayout &segment : layout.segments)
            for (const auto &[number, pos] : segment.points)
                placed[QStringLiteral("%1 %2").arg(code).arg(number)].try_emplace(segment.view, pos);
    for (const PointRow &row : sources.extraPoints)
        if (row.pos)
            placed[row.pointName.section(' ', 0, 1)].try_emplace(row.view, *row.pos);
    return placed;
}

// The landmark of the figure that a text names at its start ("outer upper
// corner of the kneecap, between ..."), or nullptr.
const Landmark *landmarkNamed(const ViewFigure &figure, const QString &text) {
    for (const Landmark &landmark : figure.landmarks) {
        const QRegularExpression phrase(QStringLiteral("^(?:%1)(?![a-z])").arg(landmark.phrase),
                                        QRegularExpression::CaseInsensitiveOption);
        if (phrase.match(text).hasMatch())
            return &landmark;
    }
    return nullptr;
}

// The first landmark of the figure that a location text names anywhere.
const Landmark *firstLandmarkIn(const ViewFigure &figure, const QString &location) {
    static const QRegularExpression words(QStringLiteral("\\b(?=[a-z])"), QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator it = words.globalMatch(location);
    while (it.hasNext())
        if (const Landmark *landmark = landmarkNamed(figure, location.mid(it.next().capturedStart())))
            return landmark;
    return nullptr;
}

// The height of a drawn line at the breadth x: the line's nearest corner to
// that breadth, between its ends.
QPointF onLineAt(const QPolygonF &line, double x) {
    QPointF best = line.first();
    for (int i = 1; i < line.size(); ++i) {
        const QPointF a = line.at(i - 1), b = line.at(i);
        if ((a.x() - x) * (b.x() - x) <= 0 && a.x() != b.x())
            return a + (b - a) * ((x - a.x()) / (b.x() - a.x()));
        if (std::abs(b.x() - x) < std::abs(best.x() - x))
            best = b;
    }
    return best;
}

// Refuses a point of the whole figure, of a foot or of the side of the head
// drawn more than half a cun from where its location text puts it:
// - "N cun above/below" (or proximal/distal to) a landmark of the figure or
//   another point, "level with" one, "in the Nth intercostal space", "in the
//   groin crease", "N cun lateral to" one (at its height) or "in the
//   depression below" a spinous process, measured along the part of the body
//   that holds the point (BodyRegion), at its scale;
// - "N cun lateral to the midline" or to a landmark, measured across at the
//   breadth of the part that holds it (BodyBreadth);
// - "midway between" two places, "one third" or "two thirds of the way from"
//   one to the other, at the scale of the part that holds it, or on the head
//   at the scale of its hairlines (12 cun apart);
// - on the side of the head, "on the line joining the apices of the ears" or
//   "directly above the apex of the ear": upright above the ear's apex.
// A point of another view stands for the first landmark of this view that
// its own text names ("BL 60 ... the tip of the lateral malleolus"), or for
// the middle of the two places its own text puts it midway between.
void checkBodyProportions(const Sources &sources, const std::map<QString, ChannelLayout> &layouts,
                          QList<SourceError> &errors) {
    static const QString target = QStringLiteral("(?:the )?(?:level of the )?(?:lower border of the )?"
                                                 "([A-Z]{2} \\d+\\b|[a-z][a-z0-9 -]*)");
    static const QRegularExpression distance(
        QStringLiteral("(\\d+(?:\\.\\d+)?) cun (?:directly )?(above|below|proximal to|distal to|within|inside) ") +
            target,
        QRegularExpression::CaseInsensitiveOption);
    // each on its own, so that "6 cun lateral to the midline at the level of
    // the first intercostal space" is read both ways
    static const QRegularExpression level(
        QStringLiteral("(level with|at the level of|in the depression below|"
                       "in(?= the (?:\\S+ intercostal space|(?:groin|inguinal) crease))) ") +
            target,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression levelBeside(QStringLiteral("(\\d+(?:\\.\\d+)? cun (?:lateral|medial) to) ") +
                                                    target,
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lateral(QStringLiteral("(\\d+(?:\\.\\d+)?) cun lateral to ") + target,
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression midline(QStringLiteral("^(?:(?:anterior|front|posterior|back) )?midline\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // "midway between GB 21 and SI 13", "one third of the way down the line
    // from A to B", "the junction of the lateral third and medial two thirds
    // of the line from A to B"
    static const QString placeText = QStringLiteral("(?:the )?([^,.;()]+?)(?: \\([^)]*\\))?");
    static const QRegularExpression between(QStringLiteral("(?:midway|halfway) between ") + placeText +
                                                QStringLiteral(" and ") + placeText + QStringLiteral("(?=[,.;()]|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression thirds(
        QStringLiteral("(?:(one|two) thirds? of the way (?:(?:up|down|along) )?(?:the line )?|"
                       "junction of the \\w+ (one) third and \\w+ two thirds of the line )from ") +
            placeText + QStringLiteral(" to ") + placeText + QStringLiteral("(?=[,.;()]|$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression earLine(
        QStringLiteral("line joining the (?:apices|tops) of the ears|directly above the (?:apex|tip) of the ear"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression beside(QStringLiteral("\\b(?:lateral|medial) to\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pointCode(QStringLiteral("^[A-Z]{2} \\d+$"));
    const Placements placed = placementsOf(sources, layouts);
    const std::map<QString, double> headCuns = hairlineCuns(layouts);
    const QMap<QString, const PointRow *> rows = pointsByName(sources);
    QMap<QString, const PointRow *> byCode;
    for (const PointRow *row : rows)
        byCode.insert(row->pointName.section(' ', 0, 1), row);

    auto check = [&](const PointRow &row, const QString &view, QPointF at) {
        const ViewFigure *figure = viewFigure(view);
        if (!figure)
            return;
        const BodyRegion *region = nullptr;
        for (const BodyRegion &r : figure->regions)
            if (!region && r.area.contains(at))
                region = &r;
        const BodyBreadth *breadth = nullptr;
        for (const BodyBreadth &b : figure->breadths)
            if (!breadth && b.area.contains(at))
                breadth = &b;
        // The scale of the part that holds the point: along it, and for the
        // places it lies between.
        QPointF axis(0, 1);
        double cun = 0;
        QString scale;
        if (region) {
            const QPointF from = figure->landmark(region->from)->pos, to = figure->landmark(region->to)->pos;
            axis = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
            cun = std::hypot(to.x() - from.x(), to.y() - from.y()) / region->cun;
            scale = QStringLiteral("at the scale of the %1 (%2 cun from the %3 to the %4)")
                        .arg(region->name)
                        .arg(region->cun)
                        .arg(region->from, region->to);
        } else if (headCuns.count(view)) {
            cun = headCuns.at(view);
            scale = QStringLiteral("at the scale of the head (12 cun from the anterior to the posterior hairline)");
        }
        auto refuse = [&](const QString &drawn, const QString &scaleText, const QString &says) {
            errors.append({row.file, row.pointName,
                           QStringLiteral("the point is drawn %1 in the %2 view, %3, but its location says \"%4\"")
                               .arg(drawn, view, scaleText, says)});
        };
        // The place that a text names in this view, and what to call it.
        std::function<std::optional<QPointF>(QString, QString *, int)> resolve =
            [&](QString text, QString *called, int depth) -> std::optional<QPointF> {
            text = text.trimmed();
            if (text.startsWith(QLatin1String("the "), Qt::CaseInsensitive))
                text = text.mid(4);
            if (pointCode.match(text).hasMatch()) {
                *called = text;
                const auto views = placed.find(text);
                if (views != placed.end() && views->second.count(view))
                    return views->second.at(view);
                const PointRow *other = byCode.value(text);
                if (!other)
                    return std::nullopt;
                // a point of another view: the middle of the two places its
                // text puts it between, or the landmark its text names
                if (depth == 0)
                    if (const QRegularExpressionMatch m = between.match(other->location); m.hasMatch()) {
                        QString first, second;
                        const std::optional<QPointF> a = resolve(m.captured(1), &first, depth + 1);
                        const std::optional<QPointF> b = resolve(m.captured(2), &second, depth + 1);
                        if (a && b) {
                            *called = QStringLiteral("%1 (midway between %2 and %3)").arg(text, first, second);
                            return (*a + *b) / 2;
                        }
                    }
                if (const Landmark *landmark = firstLandmarkIn(*figure, other->location)) {
                    *called = QStringLiteral("%1 (at the %2)").arg(text, landmark->name);
                    return landmark->pos;
                }
                return std::nullopt;
            }
            const Landmark *landmark = landmarkNamed(*figure, text);
            if (!landmark)
                return std::nullopt;
            *called = QStringLiteral("the %1").arg(landmark->name);
            return landmark->line.isEmpty() ? landmark->pos : onLineAt(landmark->line, at.x());
        };
        // along the part of the body that holds the point
        auto compare = [&](const QRegularExpressionMatch &m, const QString &targetText, double expected) {
            QString called;
            const std::optional<QPointF> place = resolve(targetText, &called, 0);
            if (!place)
                return;
            const QPointF d = at - *place;
            const double measured = (d.x() * axis.x() + d.y() * axis.y()) / cun; // positive: below
            if (std::abs(measured - expected) <= 0.5)
                return;
            const QString drawn =
                std::abs(measured) < 0.05
                    ? QStringLiteral("level with %1").arg(called)
                    : QStringLiteral("%1 cun %2 %3")
                          .arg(std::abs(measured), 0, 'f', 1)
                          .arg(measured < 0 ? QStringLiteral("above") : QStringLiteral("below"), called);
            refuse(drawn, scale, m.captured(0).trimmed());
        };
        if (region) {
            for (QRegularExpressionMatchIterator it = distance.globalMatch(row.location); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QString relation = m.captured(2).toLower();
                const bool up = relation == QLatin1String("above") || relation == QLatin1String("proximal to") ||
                                relation == QLatin1String("within") || relation == QLatin1String("inside");
                compare(m, m.captured(3).trimmed(), (up ? -1 : 1) * m.captured(1).toDouble());
            }
            for (const QRegularExpression *levelled : {&level, &levelBeside})
                for (QRegularExpressionMatchIterator it = levelled->globalMatch(row.location); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    compare(m, m.captured(2).trimmed(), 0);
                }
        }
        // across, at the breadth of the part that holds the point
        if (breadth) {
            const double unit =
                std::abs(figure->landmark(breadth->to)->pos.x() - figure->landmark(breadth->from)->pos.x()) /
                breadth->cun;
            for (QRegularExpressionMatchIterator it = lateral.globalMatch(row.location); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                QString called = QStringLiteral("the midline");
                std::optional<QPointF> from;
                if (midline.match(m.captured(2).trimmed()).hasMatch())
                    from = QPointF(500, at.y());
                else
                    from = resolve(m.captured(2), &called, 0);
                if (!from)
                    continue;
                const double measured = std::abs(at.x() - from->x()) / unit;
                if (std::abs(measured - m.captured(1).toDouble()) > 0.5)
                    refuse(QStringLiteral("%1 cun lateral to %2").arg(measured, 0, 'f', 1).arg(called),
                           QStringLiteral("at the breadth of the %1 (%2 cun from the %3 to the %4)")
                               .arg(breadth->name)
                               .arg(breadth->cun)
                               .arg(breadth->from, breadth->to),
                           m.captured(0).trimmed());
            }
        }
        if (cun <= 0)
            return;
        // between two places
        auto compareBetween = [&](const QRegularExpressionMatch &m, const QString &first, const QString &second,
                                  double fraction) {
            QString a, b;
            const std::optional<QPointF> from = resolve(first, &a, 0), to = resolve(second, &b, 0);
            if (!from || !to)
                return;
            const QPointF expected = *from + (*to - *from) * fraction;
            const QPointF line = *to - *from, d = at - expected;
            const double length = std::hypot(line.x(), line.y());
            if (length < 1e-6)
                return;
            // along the line from one place to the other, and across it
            // unless the text itself puts the point beside the line
            const double along = std::abs(d.x() * line.x() + d.y() * line.y()) / length / cun;
            const double across = std::abs(d.x() * line.y() - d.y() * line.x()) / length / cun;
            const double off = std::hypot(at.x() - expected.x(), at.y() - expected.y()) / cun;
            if (along > 0.5 || (across > 0.5 && !beside.match(row.location).hasMatch()))
                refuse(QStringLiteral("%1 cun from the place %2 of the way from %3 to %4")
                           .arg(off, 0, 'f', 1)
                           .arg(fraction == 0.5  ? QStringLiteral("half")
                                : fraction < 0.5 ? QStringLiteral("one third")
                                                 : QStringLiteral("two thirds"))
                           .arg(a, b),
                       scale, m.captured(0).trimmed());
        };
        for (QRegularExpressionMatchIterator it = between.globalMatch(row.location); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            compareBetween(m, m.captured(1), m.captured(2), 0.5);
        }
        for (QRegularExpressionMatchIterator it = thirds.globalMatch(row.location); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const bool two = m.captured(1).compare(QLatin1String("two"), Qt::CaseInsensitive) == 0;
            compareBetween(m, m.captured(3), m.captured(4), two ? 2.0 / 3 : 1.0 / 3);
        }
        // upright above the apex of the ear
        if (const Landmark *apex = figure->landmark(QStringLiteral("apex of the ear")))
            if (const QRegularExpressionMatch m = earLine.match(row.location); m.hasMatch()) {
                const double off = (at.x() - apex->pos.x()) / cun;
                if (std::abs(off) > 0.5)
                    refuse(QStringLiteral("%1 cun %2 the line through the apex of the ear")
                               .arg(std::abs(off), 0, 'f', 1)
                               .arg(off < 0 ? QStringLiteral("behind") : QStringLiteral("in front of")),
                           scale, m.captured(0));
            }
    };
    forEachDrawnPoint(sources, layouts, check);
}

// Refuses a point drawn outside the outline of its figure, where it marks no
// place on the body at all.
void checkOutlines(const Sources &sources, const std::map<QString, ChannelLayout> &layouts,
                   QList<SourceError> &errors) {
    auto check = [&](const PointRow &row, const QString &view, QPointF at) {
        const ViewFigure *figure = viewFigure(view);
        if (!figure)
            return;
        for (const QPainterPath &shape : figure->body)
            if (shape.contains(at))
                return;
        errors.append({row.file, row.pointName,
                       QStringLiteral("the point is drawn at (%1, %2) in the %3 view, outside the figure's outline")
                           .arg(at.x())
                           .arg(at.y())
                           .arg(view)});
    };
    forEachDrawnPoint(sources, layouts, check);
}

} // namespace

void checkSources(const Sources &sources, QList<SourceError> &errors) {
    checkNamesAndReferences(sources, errors);
    checkSelfNaming(sources, errors);
    checkProtocolLabels(sources, errors);
}

void checkTapAreas(const ChartOutput &chart, QList<SourceError> &errors) {
    const QRect bounds(0, 0, chart.width, chart.height);
    for (const TapArea &tap : chart.taps) {
        if (!bounds.contains(tap.rect))
            errors.append({QStringLiteral("charts.json"), chart.title,
                           QStringLiteral("the tap area of \"%1\" (%2, %3, %4 x %5) lies outside the %6 x %7 picture; "
                                          "the table is too large for one chart")
                               .arg(tap.target)
                               .arg(tap.rect.left())
                               .arg(tap.rect.top())
                               .arg(tap.rect.width())
                               .arg(tap.rect.height())
                               .arg(chart.width)
                               .arg(chart.height)});
    }
}

void checkLayouts(const Sources &sources, const std::map<QString, ChannelLayout> &layouts, QList<SourceError> &errors) {
    for (const Channel &channel : sources.channels)
        if (const auto layout = layouts.find(channel.code); layout != layouts.end())
            checkProportions(channel, layout->second, errors);
    checkLevels(sources, layouts, errors);
    checkBodyProportions(sources, layouts, errors);
    checkOutlines(sources, layouts, errors);
}

} // namespace cb
