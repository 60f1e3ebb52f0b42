#pragma once

#include "ListItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class DBUtils;

// The conditional points of a protocol: condition label -> its points. The
// labels stay in the order in which they are first written; setting a label
// that is already present replaces its points and keeps its place. Labels
// are compared exactly (" X" and "X" are two labels).
class ConditionalPointMap {
public:
    struct Entry {
        QString label;
        QList<ListItem> points;
    };

    qsizetype count() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QStringList keys() const;
    bool contains(const QString &label) const;
    // The points of the label; empty for an unknown label.
    QList<ListItem> value(const QString &label) const;
    void setValue(const QString &label, const QList<ListItem> &points);
    void clear() { m_entries.clear(); }

    const QList<Entry> &entries() const { return m_entries; }
    QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return m_entries.cend(); }

private:
    QList<Entry> m_entries;
};

// The rowid and type of every PointInformation row by its exact point_name,
// read in one pass, so that a whole set of protocols looks its names up
// without a query per name.
class PointNameIndex {
public:
    struct Row {
        qint32 rowid;
        QString type;
    };
    explicit PointNameIndex(DBUtils &db);
    // The rows of that name in rowid order; empty for an unknown name.
    QList<Row> rows(const QString &name) const { return m_rows.value(name); }

private:
    QHash<QString, QList<Row>> m_rows;
};

// One treatment protocol from the Cookbook table. Its points carry the name
// as written in the protocol (trimmed), the rowid and type of the matching
// PointInformation row, and no keywords; a name that matches no row gives no
// point, one that matches several rows gives one point per row.
class ProtocolListItem {
public:
    QList<ListItem> primaryPoints;
    QList<ListItem> secondaryPoints;
    ConditionalPointMap conditionalPoints;
    QString protocolName;  // the row's condition
    qint32 protocolID = 0; // the row's id

    // Loads the protocol from every Cookbook row with that id, in rowid
    // order: the name is the last row's, the point lists hold the points of
    // all of them.
    void loadData(DBUtils &db, qint32 cookbookID);
    // The same with the names looked up in an index read beforehand.
    void loadData(DBUtils &db, qint32 cookbookID, const PointNameIndex &names);
};
