#pragma once

#include "ListItem.h"
#include "PointsLIWrapper.h"
#include "ProtocolLIWrapper.h"

#include <QList>
#include <QString>
#include <QStringList>

class DBUtils;

// The item tree: everything the main window's item list shows, built in one
// pass from the content database and never changed afterwards. A rebuilt
// tree is a new object.
class ListItemSupervisor {
public:
    // Builds the whole tree: the fifteen point groups, the charts, then the
    // protocols.
    explicit ListItemSupervisor(DBUtils &db);

    // The charts in rowid order, ItemType "charts", keywords = indications
    // directly followed by the note.
    QList<ListItem> charts;
    // Always the fifteen groups, in the order of GroupNames.
    QList<PointsLIWrapper> Points;
    // All protocols.
    ProtocolLIWrapper protocols;

    // "charts" appends the charts, "protocols" loads the protocols (letter
    // case ignored); any other text does nothing.
    void addListItems(const QString &listName);

    // LU LI ST SP HT SI BL KI PC TE GB LR CV GV Extra.
    static const QStringList GroupNames;

private:
    DBUtils *m_db;
};
