#pragma once

#include "ProtocolListItem.h"

#include <QList>

class DBUtils;

// All protocols of the item tree.
class ProtocolLIWrapper {
public:
    // One protocol per Cookbook row, in rowid order.
    QList<ProtocolListItem> listItems;

    // Empties listItems and fills it.
    void loadData(DBUtils &db);
};
