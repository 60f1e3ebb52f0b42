/*
 * Loads the content builder's JSON sources from a folder into one Sources value, checking each
 * file against its rules and recording every breach as a SourceError instead of stopping at the
 * first. loadSources builds a Reader over the folder and the caller's error list. It then reads
 * the fourteen channel files in channelCodes order, then extra.json, charts.json, protocols.json
 * and pathways.json. Each loader keeps going after a failure, so one run reports all problems, and
 * entries with errors are mostly still stored with whatever values could be read. The fixed tables
 * at the top supply the channel codes, chart titles, path landmarks and figure views that the
 * checks compare against.
 */
#include "Sources.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace cb {

// The order here is the order loadSources loads the channel files, so sources.channels follows it;
// loadPathways also rejects any pathway key not listed here.
const QStringList &channelCodes() {
    static const QStringList codes{"LU", "LI", "ST", "SP", "HT", "SI", "BL", "KI", "PC", "TE", "GB", "LR", "CV", "GV"};
    return codes;
}

// Pairs each allowed chart title with a picture name; loadCharts requires every chart title in
// charts.json to match one entry exactly, and reports each entry that no chart uses.
const QList<ChartPicture> &chartPictureTable() {
    static const QList<ChartPicture> table{
        {"5 Element Yang Points", "Chart_Five_Elements_Yang_Portrait"},
        {"5 Element Yin Points", "Chart_Five_Elements_Yin_Portrait"},
        {"The Master Plan 1", "Chart_Master_Plan_1_Portrait"},
        {"The Master Plan 2", "Chart_Master_Plan_2_Portrait"},
        {"8 Influential Points", "Chart_8_Influential_Points_Portrait"},
        {"Windows Of The Sky", "Chart_Windows_of_the_sky_Portrait"},
        {"4 Command Points", "Chart_4_Command_Points_Portrait"},
        {"8 Extra Meridians", "Chart_8_Extra_Meridians_Portrait"},
        {"Group Points", "Chart_Group_Points_Portrait"},
        {"Back Shu", "Chart_BackShu_Portrait"},
        {"Front Mu", "Chart_FrontMu_Portrait"},
    };
    return table;
}

// The only names a pathway node of the form ["landmark", x, y] may carry; any other name is
// reported, though the node is still kept.
const QStringList &pathLandmarks() {
    static const QStringList landmarks{"anterior hairline", "posterior hairline"};
    return landmarks;
}

// The views that close-ups, pathway segments and extra points may name; the extra-point error
// message lists them joined by commas.
const QStringList &knownViews() {
    static const QStringList views{"front",     "back",      "side",        "head-side", "hand",
                                   "hand-back", "foot-side", "foot-medial", "foot-top",  "foot-sole"};
    return views;
}

// For example, file "charts.json", entry "Back Shu" and rule "the chart is missing" give
// "charts.json: Back Shu: the chart is missing"; with no entry the middle part is dropped.
QString SourceError::text() const {
    return entry.isEmpty() ? QStringLiteral("%1: %2").arg(file, rule)
                           : QStringLiteral("%1: %2: %3").arg(file, entry, rule);
}

namespace {

// Holds the source folder and a reference to the caller's error list, so that list must outlive
// the Reader; every check appends to it through fail and then carries on.
struct Reader {
    QString folder;
    QList<SourceError> &errors;

    void fail(const QString &file, const QString &entry, const QString &rule) { errors.append({file, entry, rule}); }

    // Parses one JSON file; a missing or broken file is reported and gives
    // an undefined value.
    QJsonValue readJson(const QString &relative) {
        // The file is opened relative to the source folder, but errors name only the relative
        // path, so messages read like "channels/LU.json: ...".
        QFile file(QDir(folder).filePath(relative));
        if (!file.exists()) {
            fail(relative, {}, QStringLiteral("the file is missing"));
            return QJsonValue(QJsonValue::Undefined);
        }
        if (!file.open(QIODevice::ReadOnly)) {
            fail(relative, {}, QStringLiteral("the file cannot be read: %1").arg(file.errorString()));
            return QJsonValue(QJsonValue::Undefined);
        }
        QJsonParseError parseError;
        const QByteArray bytes = file.readAll();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            const int line = int(bytes.left(parseError.offset).count('\n')) + 1;
            fail(relative, {}, QStringLiteral("not valid JSON (line %1): %2").arg(line).arg(parseError.errorString()));
            return QJsonValue(QJsonValue::Undefined);
        }
        // The top-level array or object is kept as it is, so each loader can check which shape it
        // got, as loadCharts and loadProtocols do.
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }

    // A text column: absent means empty, anything but a string is an error.
    QString text(const QString &file, const QString &entry, const QJsonObject &object, const QString &key) {
        // A missing key and a JSON null both count as empty without an error; a number or a list
        // is reported and also gives an empty text.
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isString()) {
            fail(file, entry, QStringLiteral("'%1' must be a text").arg(key));
            return {};
        }
        return value.toString();
    }

    // A single non-text item discards the whole list and is reported once, so ["LU 1", 3] gives an
    // empty list, not ["LU 1"].
    QStringList textList(const QString &file, const QString &entry, const QJsonObject &object, const QString &key) {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isArray()) {
            fail(file, entry, QStringLiteral("'%1' must be a list of texts").arg(key));
            return {};
        }
        QStringList result;
        for (const QJsonValue item : value.toArray()) {
            if (!item.isString()) {
                fail(file, entry, QStringLiteral("'%1' must be a list of texts").arg(key));
                return {};
            }
            result.append(item.toString());
        }
        return result;
    }

    // index is zero-based, so the first entry without a usable name is reported as "point 1"; once
    // the name is read, errors are labelled with the name instead.
    PointRow pointRow(const QString &file, const QJsonObject &object, const QString &type, int index) {
        PointRow row;
        row.file = file;
        row.type = type;
        const QString fallback = QStringLiteral("point %1").arg(index + 1);
        // A name that is not a text reads back as empty below, so it is both reported here and
        // stored as empty.
        if (!object.value("point_name").isString() || object.value("point_name").toString().isEmpty())
            fail(file, fallback, QStringLiteral("'point_name' is required"));
        row.pointName = object.value("point_name").toString();
        const QString entry = row.pointName.isEmpty() ? fallback : row.pointName;
        row.chineseName = text(file, entry, object, "chinese_name");
        row.englishName = text(file, entry, object, "english_name");
        row.location = text(file, entry, object, "location");
        row.attributes = text(file, entry, object, "attributes");
        row.tcmActions = text(file, entry, object, "tcmActions");
        row.indications = text(file, entry, object, "indications");
        row.secondaryIndications = text(file, entry, object, "secondaryIndications");
        row.needleInfo = text(file, entry, object, "needle_info");
        row.cautions = text(file, entry, object, "cautions");
        // A student relies on every point page alone: where the point is, what
        // it does, what it treats, how it is needled and what to avoid.
        for (const auto &[key, value] :
             {std::pair{"chinese_name", row.chineseName}, std::pair{"english_name", row.englishName},
              std::pair{"location", row.location}, std::pair{"tcmActions", row.tcmActions},
              std::pair{"indications", row.indications}, std::pair{"needle_info", row.needleInfo},
              std::pair{"cautions", row.cautions}}) {
            // Trimming makes a value of blanks alone count as missing; 'attributes' and
            // 'secondaryIndications' are read but not required.
            if (value.trimmed().isEmpty())
                fail(file, entry, QStringLiteral("the required column '%1' is missing or empty").arg(key));
        }
        return row;
    }

    // The overview row must be named after its type plus " All", e.g. "LU All" in the LU file or
    // "Extra All" in extra.json, and needs a non-blank 'attributes' description.
    PointRow overviewRow(const QString &file, const QJsonObject &object, const QString &type) {
        PointRow row;
        row.file = file;
        row.type = type;
        row.pointName = object.value("point_name").toString();
        row.attributes = text(file, row.pointName, object, "attributes");
        const QString expected = type + QStringLiteral(" All");
        if (row.pointName != expected)
            fail(file, row.pointName.isEmpty() ? QStringLiteral("overview") : row.pointName,
                 QStringLiteral("the overview's 'point_name' must be \"%1\"").arg(expected));
        if (row.attributes.trimmed().isEmpty())
            fail(file, expected, QStringLiteral("the overview needs a description in 'attributes'"));
        return row;
    }

    // Each call appends exactly one Channel, even when the file is missing or broken, so
    // sources.channels keeps one entry per code in channelCodes order.
    void loadChannel(const QString &code, Sources &sources) {
        const QString file = QStringLiteral("channels/%1.json").arg(code);
        Channel channel;
        channel.code = code;
        const QJsonValue json = readJson(file);
        if (json.isUndefined()) {
            sources.channels.append(channel);
            return;
        }
        // A file whose root is a list gives an empty object here, so the checks below then report
        // the missing code, overview and points.
        const QJsonObject root = json.toObject();
        if (root.value("code").toString() != code)
            fail(file, {}, QStringLiteral("'code' must be \"%1\"").arg(code));
        if (!root.value("overview").isObject())
            fail(file, {}, QStringLiteral("the 'overview' entry is missing"));
        else
            channel.overview = overviewRow(file, root.value("overview").toObject(), code);
        if (!root.value("points").isArray() || root.value("points").toArray().isEmpty())
            fail(file, {}, QStringLiteral("'points' must be a non-empty list"));
        // For code "LU", "LU 7 Name" matches and captures "7"; "LU7 Name" and "LU 7" do not, since
        // a blank and a non-blank name start must follow the number.
        const QRegularExpression pattern(QStringLiteral("^%1 (\\d+) \\S.*$").arg(code));
        const QJsonArray points = root.value("points").toArray();
        for (int i = 0; i < points.size(); ++i) {
            PointRow row = pointRow(file, points.at(i).toObject(), code, i);
            const QRegularExpressionMatch match = pattern.match(row.pointName);
            if (!row.pointName.isEmpty()) {
                if (!match.hasMatch()) {
                    fail(file, row.pointName,
                         QStringLiteral("'point_name' must be \"%1\", a blank, the number, a blank and the name")
                             .arg(code));
                } else {
                    row.number = match.captured(1).toInt();
                    // Position i, counted from 0, must hold number i + 1, so the list starts at 1
                    // with no gaps or repeats; a wrong number is still stored as read.
                    if (row.number != i + 1)
                        fail(file, row.pointName,
                             QStringLiteral(
                                 "points must be listed in number order without gaps: expected number %1 here")
                                 .arg(i + 1));
                }
            }
            // Rows are kept even when they failed checks; a name that misses the pattern leaves
            // the number unassigned.
            channel.points.append(row);
        }
        sources.channels.append(channel);
    }

    // Unlike loadChannel, a missing or broken extra.json adds nothing and leaves the extra fields
    // of sources untouched.
    void loadExtra(Sources &sources) {
        const QString file = QStringLiteral("extra.json");
        const QJsonValue json = readJson(file);
        if (json.isUndefined())
            return;
        const QJsonObject root = json.toObject();
        if (!root.value("overview").isObject())
            fail(file, {}, QStringLiteral("the 'overview' entry is missing"));
        else
            sources.extraOverview = overviewRow(file, root.value("overview").toObject(), QStringLiteral("Extra"));
        // Close-up errors in this file are labelled with the entry "closeups".
        sources.extraCloseUps = closeUps(file, QStringLiteral("closeups"), root);
        // The code is "EX-" and one to three capital letters, e.g. "EX-HN 3 Name" captures 3;
        // unlike channel points, numbers need not follow list order.
        const QRegularExpression pattern(QStringLiteral("^EX-[A-Z]{1,3} (\\d+) \\S.*$"));
        const QJsonArray points = root.value("points").toArray();
        if (points.isEmpty())
            fail(file, {}, QStringLiteral("'points' must be a non-empty list"));
        for (int i = 0; i < points.size(); ++i) {
            const QJsonObject object = points.at(i).toObject();
            PointRow row = pointRow(file, object, QStringLiteral("Extra"), i);
            const QString entry = row.pointName.isEmpty() ? QStringLiteral("point %1").arg(i + 1) : row.pointName;
            const QRegularExpressionMatch match = pattern.match(row.pointName);
            if (!row.pointName.isEmpty() && !match.hasMatch())
                fail(file, entry,
                     QStringLiteral("'point_name' must be the extra-point code (\"EX-HN\" ...), a blank, the number, a "
                                    "blank and the name"));
            // With no match the capture is empty and converts to 0, so a badly named extra point
            // gets number 0.
            row.number = match.captured(1).toInt();
            row.view = object.value("view").toString();
            const QJsonArray pos = object.value("pos").toArray();
            // An extra point needs both a known view and a position of exactly two numbers to be
            // drawn; otherwise pos is left unset.
            if (row.view.isEmpty() || pos.size() != 2 || !pos.at(0).isDouble() || !pos.at(1).isDouble()) {
                fail(file, entry, QStringLiteral("the item has no picture: 'view' and 'pos' [x, y] are required"));
            } else if (!knownViews().contains(row.view)) {
                fail(file, entry,
                     QStringLiteral("the item has no picture: unknown view \"%1\" (known: %2)")
                         .arg(row.view, knownViews().join(", ")));
            } else {
                const QPointF p(pos.at(0).toDouble(), pos.at(1).toDouble());
                // The bounds are inclusive: [1000, 0] is accepted, while [1001, 5] is reported and
                // leaves pos unset.
                if (p.x() < 0 || p.x() > 1000 || p.y() < 0 || p.y() > 1000)
                    fail(file, entry, QStringLiteral("'pos' must lie inside the 1000 x 1000 figure box"));
                else
                    row.pos = p;
            }
            // Extra points are stored whatever their errors, in file order.
            sources.extraPoints.append(row);
        }
    }

    void loadCharts(Sources &sources) {
        const QString file = QStringLiteral("charts.json");
        const QJsonValue json = readJson(file);
        if (json.isUndefined())
            return;
        if (!json.isArray()) {
            fail(file, {}, QStringLiteral("the file must hold a list of charts"));
            return;
        }
        const QJsonArray charts = json.toArray();
        for (int i = 0; i < charts.size(); ++i) {
            const QJsonObject object = charts.at(i).toObject();
            ChartSource chart;
            chart.title = object.value("title").toString();
            const QString entry = chart.title.isEmpty() ? QStringLiteral("chart %1").arg(i + 1) : chart.title;
            chart.intro = text(file, entry, object, "intro");
            chart.indications = text(file, entry, object, "indications");
            chart.columns = textList(file, entry, object, "columns");
            // The title is matched exactly and case-sensitively against every table entry.
            bool known = false;
            for (const ChartPicture &mapping : chartPictureTable())
                known = known || chart.title == QLatin1String(mapping.title);
            if (!known)
                fail(file, entry, QStringLiteral("the chart title is not one of the chart picture titles"));
            if (chart.columns.isEmpty())
                fail(file, entry, QStringLiteral("'columns' must be a non-empty list of texts"));
            const QJsonArray rows = object.value("rows").toArray();
            if (rows.isEmpty())
                fail(file, entry, QStringLiteral("'rows' must be a non-empty list"));
            for (int r = 0; r < rows.size(); ++r) {
                QStringList cells;
                // A row that is not a list yields no cells and stays marked bad; a non-text cell
                // marks the row bad but still adds an empty cell in its place.
                bool ok = rows.at(r).isArray();
                for (const QJsonValue cell : rows.at(r).toArray()) {
                    ok = ok && cell.isString();
                    cells.append(cell.toString());
                }
                if (!ok)
                    fail(file, entry, QStringLiteral("row %1 must be a list of texts").arg(r + 1));
                else if (cells.size() != chart.columns.size())
                    fail(file, entry,
                         QStringLiteral("row %1 has %2 cells but the chart has %3 columns")
                             .arg(r + 1)
                             .arg(cells.size())
                             .arg(chart.columns.size()));
                // Rows are stored even when bad or of the wrong width, so later code cannot assume
                // each row has one cell per column.
                chart.rows.append(cells);
            }
            sources.charts.append(chart);
        }
        // A second pass over the table reports each title that no loaded chart carries; a title
        // used twice is not reported here.
        for (const ChartPicture &mapping : chartPictureTable()) {
            bool present = false;
            for (const ChartSource &chart : sources.charts)
                present = present || chart.title == QLatin1String(mapping.title);
            if (!present)
                fail(file, QString::fromLatin1(mapping.title), QStringLiteral("the chart is missing"));
        }
    }

    void loadProtocols(Sources &sources) {
        const QString file = QStringLiteral("protocols.json");
        const QJsonValue json = readJson(file);
        if (json.isUndefined())
            return;
        if (!json.isArray()) {
            fail(file, {}, QStringLiteral("the file must hold a list of protocols"));
            return;
        }
        // Ids seen so far in file order; a repeat is reported on the later protocol, and the
        // earlier one keeps the id.
        QSet<int> ids;
        const QJsonArray list = json.toArray();
        for (int i = 0; i < list.size(); ++i) {
            const QJsonObject object = list.at(i).toObject();
            Protocol protocol;
            protocol.condition = object.value("condition").toString();
            const QString entry =
                protocol.condition.isEmpty() ? QStringLiteral("protocol %1").arg(i + 1) : protocol.condition;
            if (protocol.condition.trimmed().isEmpty())
                fail(file, entry, QStringLiteral("'condition' is required"));
            // The id must be a JSON number that is whole and above zero: "3" as a text fails the
            // number check, and 2.5 fails because it does not read back as the same whole number.
            if (!object.value("id").isDouble() || object.value("id").toDouble() != object.value("id").toInt() ||
                object.value("id").toInt() <= 0)
                fail(file, entry, QStringLiteral("'id' must be a positive whole number"));
            protocol.id = object.value("id").toInt();
            // Non-positive ids are already reported above, so only valid ids are checked for
            // repeats.
            if (protocol.id > 0 && ids.contains(protocol.id))
                fail(file, entry, QStringLiteral("the id %1 is used by another protocol").arg(protocol.id));
            ids.insert(protocol.id);
            protocol.primary = textList(file, entry, object, "primary");
            protocol.secondary = textList(file, entry, object, "secondary");
            if (protocol.primary.isEmpty())
                fail(file, entry, QStringLiteral("a protocol needs at least one primary point"));
            // A 'conditional' that is present but not a list is reported, then reads as an empty
            // list, so the protocol gets no groups.
            const QJsonValue conditional = object.value("conditional");
            if (!conditional.isUndefined() && !conditional.isArray())
                fail(file, entry, QStringLiteral("'conditional' must be a list of {label, points}"));
            for (const QJsonValue value : conditional.toArray()) {
                ConditionalGroup group;
                group.label = value.toObject().value("label").toString();
                group.points = textList(file, entry, value.toObject(), "points");
                if (group.label.trimmed().isEmpty())
                    fail(file, entry, QStringLiteral("a conditional group needs a 'label'"));
                if (group.label.contains('@') || group.label.contains('|'))
                    fail(file, entry, QStringLiteral("the label \"%1\" must not contain '@' or '|'").arg(group.label));
                if (group.points.isEmpty())
                    fail(file, entry, QStringLiteral("the conditional group \"%1\" has no points").arg(group.label));
                protocol.conditional.append(group);
            }
            sources.protocols.append(protocol);
        }
    }

    // The "closeups" list of an overview: {"view", "window": [left, top, right, bottom]}.
    QList<CloseUp> closeUps(const QString &file, const QString &entry, const QJsonObject &object) {
        // The window lists two corners, left-top and right-bottom. A window without exactly four
        // numbers stays a default rectangle, which is not valid and so is reported. Each close-up
        // gets at most one error, with the view checked first, and a failing close-up is dropped
        // rather than stored. For example, [100, 100, 110, 200] is only 10 units wide and is
        // rejected.
        QList<CloseUp> out;
        for (const QJsonValue value : object.value("closeups").toArray()) {
            const QJsonObject co = value.toObject();
            const QJsonArray w = co.value("window").toArray();
            CloseUp closeUp{co.value("view").toString(), {}};
            if (w.size() == 4)
                closeUp.window = QRectF(QPointF(w.at(0).toDouble(), w.at(1).toDouble()),
                                        QPointF(w.at(2).toDouble(), w.at(3).toDouble()));
            if (!knownViews().contains(closeUp.view))
                fail(file, entry, QStringLiteral("close-up of an unknown view \"%1\"").arg(closeUp.view));
            else if (!closeUp.window.isValid() || closeUp.window.width() < 20 || closeUp.window.height() < 20)
                fail(file, entry,
                     QStringLiteral("a close-up's window is [left, top, right, bottom], at least 20 units each way"));
            else
                out.append(closeUp);
        }
        return out;
    }

    void loadPathways(Sources &sources) {
        const QString file = QStringLiteral("pathways.json");
        const QJsonValue json = readJson(file);
        if (json.isUndefined())
            return;
        const QJsonObject root = json.toObject();
        // Keys starting with '_' are skipped, and a pathway under any key that is not a channel
        // code is skipped whole after the error.
        for (auto it = root.begin(); it != root.end(); ++it) {
            if (it.key().startsWith('_'))
                continue; // comments
            const QString code = it.key();
            if (!channelCodes().contains(code)) {
                fail(file, code, QStringLiteral("not a channel code"));
                continue;
            }
            const QJsonObject object = it.value().toObject();
            Pathway pathway;
            // Without a text 'colour' the pathway falls back to this colour; a missing 'zoom'
            // below gives 0.
            pathway.colour = object.value("colour").toString(QStringLiteral("#3F6E9A"));
            pathway.overviewViews = textList(file, code, object, "overview");
            pathway.closeUps = closeUps(file, code, object);
            const QJsonArray segments = object.value("segments").toArray();
            for (int s = 0; s < segments.size(); ++s) {
                const QJsonObject so = segments.at(s).toObject();
                PathSegment segment;
                segment.view = so.value("view").toString();
                segment.zoom = so.value("zoom").toDouble(0);
                const QString entry = QStringLiteral("%1 segment %2").arg(code).arg(s + 1);
                if (!knownViews().contains(segment.view))
                    fail(file, entry, QStringLiteral("unknown view \"%1\"").arg(segment.view));
                // last starts at 0 again for each segment, so numbers must only rise within one
                // segment and must be above 0; nodes 3, 5, 4 report "4 after 5".
                int last = 0;
                for (const QJsonValue nodeValue : so.value("nodes").toArray()) {
                    const QJsonArray node = nodeValue.toArray();
                    PathNode pn;
                    // The three node shapes are told apart by length and by whether the first item
                    // is a text: [x, y] is a plain bend, ["landmark", x, y] a landmark and
                    // [number, x, y] a point.
                    if (node.size() == 2) {
                        pn.pos = QPointF(node.at(0).toDouble(), node.at(1).toDouble());
                    } else if (node.size() == 3 && node.at(0).isString()) {
                        pn.landmark = node.at(0).toString();
                        pn.pos = QPointF(node.at(1).toDouble(), node.at(2).toDouble());
                        if (!pathLandmarks().contains(pn.landmark))
                            fail(file, entry,
                                 QStringLiteral("unknown landmark \"%1\" (known: %2)")
                                     .arg(pn.landmark, pathLandmarks().join(", ")));
                    } else if (node.size() == 3) {
                        pn.number = node.at(0).toInt();
                        pn.pos = QPointF(node.at(1).toDouble(), node.at(2).toDouble());
                        if (pn.number <= last)
                            fail(file, entry,
                                 QStringLiteral("point numbers must rise along the segment (%1 after %2)")
                                     .arg(pn.number)
                                     .arg(last));
                        last = pn.number;
                    } else {
                        fail(file, entry, QStringLiteral("a node is [x, y], [number, x, y] or [\"landmark\", x, y]"));
                        // Nodes of any other shape are dropped, while nodes with an unknown
                        // landmark or a falling number are still kept.
                        continue;
                    }
                    segment.nodes.append(pn);
                }
                if (segment.nodes.isEmpty())
                    fail(file, entry, QStringLiteral("a segment needs nodes"));
                pathway.segments.append(segment);
            }
            sources.pathways[code] = pathway;
        }
    }
};

} // namespace

// When the folder is missing only that one error is reported and an empty Sources is returned;
// otherwise the loaders run in this fixed order, which also fixes the order of the errors.
Sources loadSources(const QString &folder, QList<SourceError> &errors) {
    Reader reader{folder, errors};
    Sources sources;
    if (!QDir(folder).exists()) {
        reader.fail(folder, {}, QStringLiteral("the source folder does not exist"));
        return sources;
    }
    for (const QString &code : channelCodes())
        reader.loadChannel(code, sources);
    reader.loadExtra(sources);
    reader.loadCharts(sources);
    reader.loadProtocols(sources);
    reader.loadPathways(sources);
    return sources;
}

// The map holds pointers into sources' lists, so it is only usable while sources lives and its
// lists are not changed. Extra points are inserted after channel points, so an extra point with
// the same name replaces the channel point. Rows whose name failed to load all share one key, and
// only the last of them remains.
QMap<QString, const PointRow *> pointsByName(const Sources &sources) {
    QMap<QString, const PointRow *> points;
    for (const Channel &channel : sources.channels)
        for (const PointRow &row : channel.points)
            points.insert(row.pointName, &row);
    for (const PointRow &row : sources.extraPoints)
        points.insert(row.pointName, &row);
    return points;
}

} // namespace cb
