#pragma once

#include "ListItem.h"

#include <QList>
#include <QString>

class DBUtils;

// One point group of the item tree: a channel or the extra points.
class PointsLIWrapper {
public:
    // The channel code, or "Extra"; also the type of the group's rows.
    QString channelName;
    // The group's points: a channel's in rowid order, the extra points in
    // point_name order. Rows whose name ends in " all" (any letter case), the
    // channel overview among them, are not included.
    QList<ListItem> listItems;
    // The rowid of the channel overview row ("<code> All"); 0 when there is
    // none.
    qint32 rowID = 0;

    // Needs channelName. Empties listItems, then sets rowID and fills
    // listItems, each point with its keywords.
    void loadData(DBUtils &db);
};
