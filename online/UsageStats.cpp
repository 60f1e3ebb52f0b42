/*
 * Keeps usage periods in a keyed SQLite table and sends the finished ones. Each operation opens
 * the database, does its work and closes it again, so one shared connection in State serves them
 * all. State also holds the folder name from startUsageStats, the id from finishUsageStats, and
 * the callbacks waiting on a running send. A send reads the finished rows, checks the connection
 * and posts them; only on an "OK" answer does it delete exactly those rows.
 */
#include "UsageStats.h"

#include "Settings.h"
#include "Utilities.h"
#include "Database.h"
#include "CorvaneWS.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>

const QString UsageStats::CreateTableSQL =
    QStringLiteral("CREATE TABLE stats (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, start text, stop text)");

namespace {

struct State {
    SqlConnection statsDB;
    QString myAppName;
    QString licenseID;
    bool sending = false;
    // Every done given while one send runs; all of them are called when that send ends.
    QList<std::function<void()>> waiting;
};

State &state() {
    static State s;
    return s;
}

// Always through the event loop, so that a caller never sees its callback run
// inside its own call.
void deliver(std::function<void()> done) {
    if (!done)
        return;
    // Queued on the application object, so the callback runs on a later turn of the event loop.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(done), Qt::QueuedConnection);
}

constexpr int Base64LineLength = 76;

} // namespace

QString UsageStats::statsPath(const QString &appName) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(QDir(base).filePath(appName)).filePath(QStringLiteral("stat.dat"));
}

QString UsageStats::encodeStatsData(const QString &periods) {
    return QString::fromLatin1(Utilities::EncodeBase64(periods.toUtf8(), Base64LineLength));
}

bool UsageStats::openStatsDB(const QString &appName) {
    // Without a folder name the file would land in the data location itself.
    if (appName.isEmpty())
        return false;
    SqlConnection &db = state().statsDB;
    const QString path = statsPath(appName);
    const QString folder = QFileInfo(path).absolutePath();
    if (!Utilities::makePrivateFolder(folder))
        return false;
    const QByteArray key(Settings::DatabaseKey);

    if (!QFileInfo::exists(path)) {
        // Private from its first moment, also behind a link, and so is the
        // journal, which takes the file's mode.
        const QString made = Utilities::createPrivateFile(path);
        // On any failure the file just made is removed, so the next run creates the file and its
        // table again instead of finding a file without a table.
        if (made.isEmpty() || !db.open(path, key, SqlConnection::OpenMode::Create) || !db.exec(CreateTableSQL)) {
            db.close();
            if (!made.isEmpty())
                QFile::remove(made);
            return false;
        }
        return true;
    }

    Utilities::makePrivateFile(path);
    if (!db.open(path, key, SqlConnection::OpenMode::ReadWrite))
        return false;
    // Read the whole schema first: dropping a table while the cursor on
    // sqlite_master is open would fail.
    QList<QPair<QString, QString>> schema;
    for (SqlStatement q = db.select(QStringLiteral("select name, sql from sqlite_master")); q.isValid() && !q.atEnd();
         q.next())
        schema.append({q.text(0), q.text(1)});

    bool seen = false;
    bool ok = true;
    // Names are matched without letter case, so a table named STATS is also checked and, if its
    // definition differs, dropped and created again.
    for (const auto &[name, sql] : schema) {
        if (name.compare(QStringLiteral("stats"), Qt::CaseInsensitive) != 0)
            continue;
        seen = true;
        if (sql.compare(CreateTableSQL, Qt::CaseInsensitive) != 0)
            ok = db.exec(QStringLiteral("drop table stats")) && db.exec(CreateTableSQL);
    }
    if (!seen)
        ok = db.exec(CreateTableSQL);
    if (!ok) {
        db.close();
        return false;
    }
    return true;
}

void UsageStats::closeStatsDB() { state().statsDB.close(); }

void UsageStats::saveTime(const QString &kind, qint64 unixSeconds) {
    if (!openStatsDB(state().myAppName))
        return;
    SqlConnection &db = state().statsDB;
    const QString time = QString::number(unixSeconds);
    if (kind.compare(QStringLiteral("start"), Qt::CaseInsensitive) == 0) {
        // A period left open was never finished: it is dropped, never sent.
        db.exec(QStringLiteral("delete from stats where stop is null or stop = ''"));
        db.exec(QStringLiteral("insert into stats(start) values (?)"), {time});
    } else {
        db.exec(QStringLiteral("update stats set stop = ? where stop is null or stop = ''"), {time});
    }
    closeStatsDB();
}

void UsageStats::startUsageStats(const QString &appName) {
    state().myAppName = appName;
    saveTime(QStringLiteral("start"), ToPOSIX(QDateTime::currentDateTimeUtc()));
}

void UsageStats::finishUsageStats(const QString &licenseID, std::function<void()> done) {
    saveTime(QStringLiteral("stop"), ToPOSIX(QDateTime::currentDateTimeUtc()));
    State &s = state();
    s.licenseID = licenseID;
    s.waiting.append(std::move(done));
    if (s.sending)
        return;
    s.sending = true;
    sendStats([] {
        State &sent = state();
        sent.sending = false;
        // The list is emptied before any callback runs, so a callback that calls finishUsageStats
        // again starts a new send with a fresh list instead of being called twice.
        const auto waiting = std::exchange(sent.waiting, {});
        for (const auto &callback : waiting)
            if (callback)
                callback();
    });
}

void UsageStats::sendStats(std::function<void()> done) {
    State &s = state();
    // With no id or no database, done is still delivered through the event loop, so it stays
    // called once and never inside the caller's call.
    if (s.licenseID.isEmpty() || !openStatsDB(s.myAppName)) {
        deliver(std::move(done));
        return;
    }

    // Remember exactly which periods go out: only those may be deleted on
    // the service's "OK".
    QList<qint64> sentIds;
    QString periods;
    for (SqlStatement q = s.statsDB.select(
             QStringLiteral("select id, start, stop from stats where stop is not null and stop <> '' order by id"));
         q.isValid() && !q.atEnd(); q.next()) {
        sentIds.append(q.integer64(0));
        // Rows (1, 100, 200) and (2, 300, 400) give "100|200&300|400&". With no finished rows the
        // text is empty and is sent all the same.
        periods += q.text(1) + QLatin1Char('|') + q.text(2) + QLatin1Char('&');
    }
    closeStatsDB();

    // Copied, because the callbacks run after this call returns and the shared state may change
    // meanwhile.
    const QString appName = s.myAppName;
    CorvaneWS::FormFields fields;
    fields.append({QStringLiteral("licenseID"), s.licenseID});
    fields.append({QStringLiteral("statsData"), encodeStatsData(periods)});

    CorvaneWS::checkConnection(nullptr, [appName, fields, sentIds, done = std::move(done)](bool connected) mutable {
        if (!connected) {
            // checkConnection answers through the event loop, so calling done directly here still
            // never runs it inside the caller's call.
            done();
            return;
        }
        CorvaneWS::performWSRequest(
            QStringLiteral("sendUsageStats"), fields, nullptr,
            [appName, sentIds, done = std::move(done)](const QString &answer) {
                // Any other answer, including the empty text of a failed post, keeps every row for
                // the next send.
                if (answer.compare(QStringLiteral("OK"), Qt::CaseInsensitive) == 0 && openStatsDB(appName)) {
                    for (const qint64 id : sentIds)
                        state().statsDB.exec(QStringLiteral("delete from stats where id = ?"), {id});
                    closeStatsDB();
                }
                done();
            });
    });
}
