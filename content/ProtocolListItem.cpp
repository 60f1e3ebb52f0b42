/*
 * Builds protocols from Cookbook rows. ConditionalPointMap keeps label and point-list pairs in a
 * list searched front to back, which preserves first-written order. PointNameIndex reads every
 * named PointInformation row once into a hash keyed by name. ProtocolListItem::loadData reads a
 * protocol's rows and turns each comma-separated name list into ListItems through the index via
 * addPoints; the one-argument overload builds its own index, a full table read per call.
 */
#include "ProtocolListItem.h"

#include "DBUtils.h"

QStringList ConditionalPointMap::keys() const {
    QStringList labels;
    labels.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        labels.append(entry.label);
    return labels;
}

bool ConditionalPointMap::contains(const QString &label) const {
    for (const Entry &entry : m_entries)
        if (entry.label == label)
            return true;
    return false;
}

QList<ListItem> ConditionalPointMap::value(const QString &label) const {
    for (const Entry &entry : m_entries)
        if (entry.label == label)
            return entry.points;
    return {};
}

// Example: setting "A", then "B", then "A" again gives keys A, B, with A holding the latest
// points.
void ConditionalPointMap::setValue(const QString &label, const QList<ListItem> &points) {
    for (Entry &entry : m_entries) {
        if (entry.label == label) {
            entry.points = points;
            return;
        }
    }
    m_entries.append({label, points});
}

PointNameIndex::PointNameIndex(DBUtils &db) {
    for (SqlStatement q = db.txtDBSQLSelect(
             QStringLiteral("select rowid, point_name, type from PointInformation order by rowid asc"));
         q.isValid() && !q.atEnd(); q.next()) {
        // Rows without a point name are skipped; appending in rowid order keeps each name's rows
        // in that order.
        if (!q.isNull(1))
            m_rows[q.text(1)].append({q.integer(0), q.text(2)});
    }
}

namespace {

// Appends one point per PointInformation row of each comma-separated name.
// Empty names (an empty column, two commas in a row) name nothing.
void addPoints(const PointNameIndex &index, const QString &names, QList<ListItem> &points) {
    // Example: "LI 4, ,ST 36" gives "LI 4" and "ST 36"; the blank middle part is skipped.
    for (const QString &part : names.split(u',')) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        for (const PointNameIndex::Row &row : index.rows(name)) {
            ListItem item;
            item.myID = row.rowid;
            // The trimmed name is matched exactly, so a different case or inner spacing finds no
            // row.
            item.myName = name;
            item.ItemType = row.type;
            points.append(std::move(item));
        }
    }
}

} // namespace

// Builds a fresh index on every call, one full read of PointInformation.
void ProtocolListItem::loadData(DBUtils &db, qint32 cookbookID) { loadData(db, cookbookID, PointNameIndex(db)); }

void ProtocolListItem::loadData(DBUtils &db, qint32 cookbookID, const PointNameIndex &names) {
    // protocolName is not cleared here; it is only overwritten by a row read below.
    conditionalPoints.clear();
    primaryPoints.clear();
    secondaryPoints.clear();
    protocolID = cookbookID;

    struct Row {
        QString condition, primary, secondary, conditional;
    };
    QList<Row> rows;
    for (SqlStatement q = db.txtDBSQLSelect(QStringLiteral("select condition, primaryPoints, secondaryPoints, "
                                                           "conditionalPoints from Cookbook where id = ? order by "
                                                           "rowid asc"),
                                            {protocolID});
         q.isValid() && !q.atEnd(); q.next())
        rows.append({q.text(0), q.text(1), q.text(2), q.text(3)});

    for (const Row &row : rows) {
        protocolName = row.condition;
        addPoints(names, row.primary, primaryPoints);
        addPoints(names, row.secondary, secondaryPoints);

        // Groups "label@A, B" separated by "|". The label is kept exactly as
        // written; anything after a second "@" is ignored, and a group
        // without "@" names no points and is left out.
        if (row.conditional.isEmpty())
            continue;
        // Example: "Fever@LI 11, GV 14|Cold@LU 7" gives labels "Fever" and "Cold"; "X@A@B" uses
        // only A; a space after "|" stays in the label.
        for (const QString &group : row.conditional.split(u'|')) {
            const QStringList parts = group.split(u'@');
            if (parts.size() < 2)
                continue;
            QList<ListItem> points;
            addPoints(names, parts.at(1), points);
            // A group whose names match nothing still adds its label with an empty list; a label
            // repeated in a later row replaces the earlier points in place.
            conditionalPoints.setValue(parts.at(0), points);
        }
    }
}
