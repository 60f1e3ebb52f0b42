#include "QuizData.h"

#include "AppState.h"
#include "DBUtils.h"
#include "MsgBox.h"

namespace QuizData {

SqlConnection *quizDB() {
    AppState *app = AppState::instance();
    if (!app || !app->myDBUtils || !app->myDBUtils->quizDB.isOpen())
        return nullptr;
    return &app->myDBUtils->quizDB;
}

SqlConnection *txtDB() {
    AppState *app = AppState::instance();
    if (!app || !app->myDBUtils || !app->myDBUtils->txtDB.isOpen())
        return nullptr;
    return &app->myDBUtils->txtDB;
}

QString overviewName(const QString &channel) { return channel + QStringLiteral(" All"); }

bool isOverviewEntry(const QString &pointName, const QString &type) {
    return pointName.compare(overviewName(type), Qt::CaseInsensitive) == 0;
}

void readFailed(bool tellAgain) {
    AppState *app = AppState::instance();
    if (app && app->myDBUtils)
        app->myDBUtils->reportReadFailure(app->myDBUtils->quizDB, tellAgain);
}

void reportWriteFailure(const SqlConnection *db) {
    MsgBox(db && db->lastErrorWasDiskFull() ? DiskFullMessage : DBUtils::DatabaseErrorMessage);
}

void log(const QString &message) {
    if (AppState *app = AppState::instance())
        app->debugLog(message);
}

} // namespace QuizData
