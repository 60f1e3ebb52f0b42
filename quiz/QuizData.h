#pragma once

#include "Database.h"

#include <QString>

// What the quiz windows share: their two connections and the rule that tells
// a channel's overview entry from its ordinary points.
namespace QuizData {

// The user's quiz database and the content database; null while the
// application has no open connection to them.
SqlConnection *quizDB();
SqlConnection *txtDB();

// True for a row that is its channel's overview entry: its name is the
// channel followed by " All", letter case ignored.
bool isOverviewEntry(const QString &pointName, const QString &type);
// The name of a channel's overview entry.
QString overviewName(const QString &channel);

// A change to the quizzes failed for lack of disk space; any other failed
// change meets the database-error message.
inline const QString DiskFullMessage =
    QStringLiteral("Sorry, the change to your quiz could not be saved because the disk is full.  Please free some "
                   "disk space and try again.");

// Tells the user that a change to the quizzes was not stored: the disk-full
// message when the connection's last failure was a full disk, else the
// database-error message.
void reportWriteFailure(const SqlConnection *db);

// A read of the quiz database failed: the user is told, and nothing more is
// written to the file in this run.
void readFailed(bool tellAgain = false);

// Writes one line to the debug log when there is an application object.
void log(const QString &message);

} // namespace QuizData
