/*
 * Gives the quiz windows their connections and messages. Each accessor walks from the application
 * object to its database utilities and yields null when either is missing, so callers must test
 * for null rather than rely on setup order.
 */
#include "QuizData.h"

#include "AppState.h"
#include "DBUtils.h"
#include "MsgBox.h"

namespace QuizData {

UserFile *quizFile() {
    AppState *app = AppState::instance();
    return app && app->myDBUtils ? &app->myDBUtils->quizzes : nullptr;
}

SqlConnection *quizDB() {
    UserFile *file = quizFile();
    return file ? file->forReading() : nullptr;
}

SqlConnection *quizDBForWriting() {
    UserFile *file = quizFile();
    return file ? file->forWriting() : nullptr;
}

SqlConnection *txtDB() {
    AppState *app = AppState::instance();
    // A content database that exists but is closed counts as absent too.
    if (!app || !app->myDBUtils || !app->myDBUtils->txtDB.isOpen())
        return nullptr;
    return &app->myDBUtils->txtDB;
}

QString overviewName(const QString &channel) { return channel + QStringLiteral(" All"); }

bool isOverviewEntry(const QString &pointName, const QString &type) {
    // For channel "LU", both "LU All" and "lu all" match.
    return pointName.compare(overviewName(type), Qt::CaseInsensitive) == 0;
}

void readFailed(bool tellAgain) {
    if (UserFile *file = quizFile())
        file->readFailed(tellAgain);
}

void reportWriteFailure() {
    const UserFile *file = quizFile();
    // Without a quiz file, the general database-error message is shown instead.
    MsgBox(file ? file->changeFailedMessage() : DBUtils::DatabaseErrorMessage);
}

void log(const QString &message) {
    if (AppState *app = AppState::instance())
        app->debugLog(message);
}

} // namespace QuizData
