#include "quiz/QuizMenu.h"

#include "quiz/CreateNewQuizWindow.h"
#include "quiz/ManageQuizWindow.h"
#include "quiz/QuizData.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include <memory>

namespace QuizMenu {

namespace {
const char *const NewQuizRole = "tessalyNewQuiz";
const char *const QuizNameRole = "tessalyQuizName";
} // namespace

QStringList quizNames() {
    QStringList names;
    SqlConnection *db = QuizData::quizDB();
    if (!db)
        return names;
    SqlStatement q = db->select(QStringLiteral("select name from Quiz"));
    for (; q.isValid() && !q.atEnd(); q.next())
        names.append(q.text(0));
    if (!q.isValid() || q.failed())
        QuizData::readFailed();
    return names;
}

void openNewQuizWindow() {
    CreateNewQuizWindow *window = CreateNewQuizWindow::instance();
    window->QuizNameField->setText(QString());
    window->show();
    window->raise();
    window->activateWindow();
    window->QuizNameField->setFocus();
}

void openQuizEditor(const QString &name) {
    ManageQuizWindow *editor = ManageQuizWindow::instance();
    editor->loadQuiz(name);
    editor->show();
    editor->raise();
    editor->activateWindow();
}

QMenu *createMenu(QWidget *parent) {
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("QuizMenu"));
    QAction *create = menu->addAction(CreateNewQuizText);
    create->setProperty(NewQuizRole, true);
    const QStringList names = quizNames();
    if (!names.isEmpty())
        menu->addSeparator();
    for (const QString &name : names) {
        // "&" would otherwise mark a shortcut letter and vanish.
        QString shown = name;
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = menu->addAction(shown);
        action->setProperty(QuizNameRole, name);
    }
    return menu;
}

void itemChosen(QAction *action) {
    if (!action)
        return;
    if (action->property(NewQuizRole).toBool()) {
        openNewQuizWindow();
        return;
    }
    const QVariant name = action->property(QuizNameRole);
    if (name.isValid())
        openQuizEditor(name.toString());
}

void popUp(const QPoint &globalPos, QWidget *parent) {
    std::unique_ptr<QMenu> menu(createMenu(parent));
    itemChosen(menu->exec(globalPos));
}

} // namespace QuizMenu
