#include "quiz/QuizData.h"

#include "app/App.h"
#include "content/DBUtils.h"

namespace QuizData {

SqlConnection *quizDB() {
    App *app = App::instance();
    if (!app || !app->myDBUtils || !app->myDBUtils->quizDB.isOpen())
        return nullptr;
    return &app->myDBUtils->quizDB;
}

SqlConnection *txtDB() {
    App *app = App::instance();
    if (!app || !app->myDBUtils || !app->myDBUtils->txtDB.isOpen())
        return nullptr;
    return &app->myDBUtils->txtDB;
}

QString overviewName(const QString &channel) { return channel + QStringLiteral(" All"); }

bool isOverviewEntry(const QString &pointName, const QString &type) {
    return pointName.compare(overviewName(type), Qt::CaseInsensitive) == 0;
}

void readFailed(bool tellAgain) {
    App *app = App::instance();
    if (app && app->myDBUtils)
        app->myDBUtils->reportReadFailure(app->myDBUtils->quizDB, tellAgain);
}

void log(const QString &message) {
    if (App *app = App::instance())
        app->debugLog(message);
}

} // namespace QuizData
