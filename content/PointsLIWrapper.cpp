/*
 * Fills one point group from PointInformation: first the rowid of the group's overview row, then
 * one ListItem per remaining row of the group's type, each with its keywords refreshed.
 */
#include "PointsLIWrapper.h"

#include "DBUtils.h"

void PointsLIWrapper::loadData(DBUtils &db) {
    listItems.clear();

    // The overview row is found by exact name; the points leave it out
    // through LIKE, which ignores the letter case of " All".
    SqlStatement overview = db.txtDBSQLSelect(
        QStringLiteral("select rowid from PointInformation where type = ? and point_name = ? order by rowid asc"),
        {channelName, channelName + QStringLiteral(" All")});
    // Only the first matching row by rowid is taken; with no match, rowID is not assigned here.
    if (overview.isValid() && !overview.atEnd())
        rowID = overview.integer(0);

    // Only the Extra group is sorted by name; a channel keeps the table's rowid order.
    const bool extra = channelName == QLatin1String("Extra");
    const QString sql = extra ? QStringLiteral("select rowid, point_name from PointInformation where type = ? and "
                                               "point_name not like ? order by point_name asc")
                              : QStringLiteral("select rowid, point_name from PointInformation where type = ? and "
                                               "point_name not like ? order by rowid asc");
    // Example for channel "LU": "LU All" matches "% ALL" and is left out, while "LU 1" is kept.
    for (SqlStatement q = db.txtDBSQLSelect(sql, {channelName, QStringLiteral("% ALL")}); q.isValid() && !q.atEnd();
         q.next()) {
        ListItem item;
        item.myID = q.integer(0);
        item.ItemType = channelName;
        item.myName = q.text(1);
        // refreshKeywords runs only after myID, ItemType and myName are set for this row.
        item.refreshKeywords();
        listItems.append(std::move(item));
    }
}
