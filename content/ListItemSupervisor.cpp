#include "ListItemSupervisor.h"

#include "DBUtils.h"

#include <optional>

namespace {

// Holds one read transaction on a connection while the tree is read, so that
// SQLite takes its file lock once instead of once per statement; this halves
// the time of a build. A connection that is closed or already inside a
// transaction is left as it is.
class ReadTransaction {
public:
    explicit ReadTransaction(SqlConnection &connection)
        : m_connection(connection), m_began(connection.isOpen() && !connection.inTransaction() &&
                                            connection.exec(QStringLiteral("BEGIN DEFERRED"))) {}
    ~ReadTransaction() {
        if (m_began)
            m_connection.exec(QStringLiteral("COMMIT"));
    }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    SqlConnection &m_connection;
    bool m_began;
};

} // namespace

const QStringList ListItemSupervisor::GroupNames = {
    QStringLiteral("LU"), QStringLiteral("LI"), QStringLiteral("ST"), QStringLiteral("SP"), QStringLiteral("HT"),
    QStringLiteral("SI"), QStringLiteral("BL"), QStringLiteral("KI"), QStringLiteral("PC"), QStringLiteral("TE"),
    QStringLiteral("GB"), QStringLiteral("LR"), QStringLiteral("CV"), QStringLiteral("GV"), QStringLiteral("Extra"),
};

ListItemSupervisor::ListItemSupervisor(DBUtils &db) : m_db(&db) {
    // The notes are read for the keywords of every point and chart. A
    // damaged notes file is read note by note, so that a note that cannot be
    // read costs only itself.
    const ReadTransaction content(db.txtDB);
    std::optional<ReadTransaction> notes;
    if (SqlConnection *reader = db.notes.forReading(); reader && db.notes.state() == UserFile::State::Usable)
        notes.emplace(*reader);
    Points.reserve(GroupNames.size());
    for (const QString &name : GroupNames) {
        PointsLIWrapper group;
        group.channelName = name;
        group.loadData(db);
        Points.append(std::move(group));
    }
    addListItems(QStringLiteral("charts"));
    addListItems(QStringLiteral("protocols"));
}

void ListItemSupervisor::addListItems(const QString &listName) {
    if (listName.compare(QLatin1String("charts"), Qt::CaseInsensitive) == 0) {
        // Read the rows first: each note lookup runs queries of its own.
        QList<ListItem> items;
        QStringList indications;
        for (SqlStatement q = m_db->txtDBSQLSelect(QStringLiteral("select rowid, point_name, indications from "
                                                                  "PointInformation where type = ? order by rowid asc"),
                                                   {QStringLiteral("Charts")});
             q.isValid() && !q.atEnd(); q.next()) {
            ListItem item;
            item.myID = q.integer(0);
            item.myName = q.text(1);
            item.ItemType = listName;
            items.append(std::move(item));
            indications.append(q.text(2));
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            items[i].keywords = indications.at(i) + items[i].GetNotes(false);
            charts.append(std::move(items[i]));
        }
    } else if (listName.compare(QLatin1String("protocols"), Qt::CaseInsensitive) == 0) {
        protocols = ProtocolLIWrapper();
        protocols.loadData(*m_db);
    }
}
