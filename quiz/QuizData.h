#pragma once

#include "Database.h"
#include "UserFile.h"

#include <QString>

// What the quiz windows share: their two connections and the rule that tells
// a channel's overview entry from its ordinary points.
namespace QuizData {

// The user's quiz database to read from, the same to change (null once the
// file must not be changed in this run), and the content database; null
// while the application has no open connection to them.
SqlConnection *quizDB();
SqlConnection *quizDBForWriting();
SqlConnection *txtDB();

// True for a row that is its channel's overview entry: its name is the
// channel followed by " All", letter case ignored.
bool isOverviewEntry(const QString &pointName, const QString &type);
// The name of a channel's overview entry.
QString overviewName(const QString &channel);

// The quiz file as the program holds it; null before there is one.
UserFile *quizFile();

// Tells the user that a change to the quizzes was not stored: the disk-full
// message when the disk was full, else the database-error message.
void reportWriteFailure();

// A read of the quiz database failed: the user is told, and nothing more is
// written to the file in this run.
void readFailed(bool tellAgain = false);

// Writes one line to the debug log when there is an application object.
void log(const QString &message);

} // namespace QuizData
