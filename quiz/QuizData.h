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

// A read of the quiz database failed: the user is told, and nothing more is
// written to the file in this run.
void readFailed(bool tellAgain = false);

// Writes one line to the debug log when there is an application object.
void log(const QString &message);

} // namespace QuizData
