#include "content/ProtocolListItem.h"

#include "content/DBUtils.h"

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

void ConditionalPointMap::setValue(const QString &label, const QList<ListItem> &points) {
    for (Entry &entry : m_entries) {
        if (entry.label == label) {
            entry.points = points;
            return;
        }
    }
    m_entries.append({label, points});
}

namespace {

// Appends one point per PointInformation row of each comma-separated name.
// Empty names (an empty column, two commas in a row) name nothing.
void addPoints(DBUtils &db, const QString &names, QList<ListItem> &points) {
    for (const QString &part : names.split(u',')) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        for (SqlStatement q = db.txtDBSQLSelect(
                 QStringLiteral("select rowid, type from PointInformation where point_name = ?"), {name});
             q.isValid() && !q.atEnd(); q.next()) {
            ListItem item;
            item.myID = q.integer(0);
            item.myName = name;
            item.ItemType = q.text(1);
            points.append(std::move(item));
        }
    }
}

} // namespace

void ProtocolListItem::loadData(DBUtils &db, qint32 cookbookID) {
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
        addPoints(db, row.primary, primaryPoints);
        addPoints(db, row.secondary, secondaryPoints);

        // Groups "label@A, B" separated by "|". The label is kept exactly as
        // written; anything after a second "@" is ignored, and a group
        // without "@" names no points and is left out.
        if (row.conditional.isEmpty())
            continue;
        for (const QString &group : row.conditional.split(u'|')) {
            const QStringList parts = group.split(u'@');
            if (parts.size() < 2)
                continue;
            QList<ListItem> points;
            addPoints(db, parts.at(1), points);
            conditionalPoints.setValue(parts.at(0), points);
        }
    }
}
