/*
 * Loads every protocol: the Cookbook ids in rowid order, then one ProtocolListItem per id.
 */
#include "ProtocolLIWrapper.h"

#include "DBUtils.h"

void ProtocolLIWrapper::loadData(DBUtils &db) {
    listItems.clear();
    // Read the ids first: each protocol runs queries of its own.
    QList<qint32> ids;
    for (SqlStatement q = db.txtDBSQLSelect(QStringLiteral("select id from Cookbook order by rowid asc"));
         q.isValid() && !q.atEnd(); q.next())
        ids.append(q.integer(0));
    listItems.reserve(ids.size());
    // One index serves all protocols, so the PointInformation table is read once for the whole
    // set.
    const PointNameIndex names(db);
    for (const qint32 id : ids) {
        ProtocolListItem protocol;
        protocol.loadData(db, id, names);
        listItems.append(std::move(protocol));
    }
}
