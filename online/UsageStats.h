#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// Records when the main window was open, as usage periods in the encrypted
// database "stat.dat" in the per-user folder, and sends the finished periods
// to the maker's web service when the main window closes.
//
// Everything runs on the UI thread. Nothing here shows a message: a "stat.dat"
// that cannot be opened (a wrong key, a damaged file, no folder) simply
// records and sends nothing.
//
// The main window's part:
//   open:   if (!app->licenseID.isEmpty()) UsageStats::startUsageStats(app->myAppName);
//   close:  hide every window first, then
//           if (!app->licenseID.isEmpty())
//               UsageStats::finishUsageStats(app->licenseID, [] { QCoreApplication::quit(); });
//           else
//               QCoreApplication::quit();
// finishUsageStats() returns at once; the event loop keeps running while it
// sends (at most about connection check + token + post time-outs, 48 s with the
// defaults), and `done` quits afterwards.
class UsageStats {
public:
    static const QString CreateTableSQL;

    // Starts a usage period: deletes the periods a run left open (they were
    // never finished, so they are never sent) and adds one that starts now.
    // Remembers the folder name for finishUsageStats().
    static void startUsageStats(const QString &appName);

    // Finishes the open periods with the current time at once, then sends all
    // finished periods with the given installation id. `done` is called
    // exactly once, through the event loop, when the sending has ended: sent,
    // refused, failed or timed out. With an empty id the stop time is recorded
    // and nothing is sent. A call while a sending is still running does not
    // send again; its `done` follows that sending.
    static void finishUsageStats(const QString &licenseID, std::function<void()> done = {});

    // Opens "stat.dat" in the folder appName of the per-user data location,
    // creating folder, file and table as needed, and replaces a `stats` table
    // whose definition differs (letter case aside) by an empty one. False when
    // the database cannot be opened or its table cannot be put in place.
    static bool openStatsDB(const QString &appName);
    static void closeStatsDB();

    // Stamps the time: "start" deletes the open periods and adds a new one;
    // any other kind sets the stop of every open period.
    static void saveTime(const QString &kind, qint64 unixSeconds);

    // Sends the finished periods: a connection check, then the request
    // "sendUsageStats". Only when the service answers "OK" (letter case
    // ignored, nothing else) are the periods that were sent deleted; a period
    // added or finished meanwhile stays. `done` runs through the event loop.
    static void sendStats(std::function<void()> done);

    // Seconds since 1970-01-01 00:00:00 UTC.
    static qint64 ToPOSIX(const QDateTime &moment) { return moment.toSecsSinceEpoch(); }

    static QString statsPath(const QString &appName);
    // statsData: "start|stop&" per period, Base64 in lines of 76 characters
    // separated by CR LF.
    static QString encodeStatsData(const QString &periods);
};
