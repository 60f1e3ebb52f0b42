#include "QuizMenu.h"

#include "CreateNewQuizWindow.h"
#include "ManageQuizWindow.h"
#include "QuizData.h"
#include "Utilities.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <memory>

namespace QuizMenu {

namespace {
const char *const NewQuizRole = "tessalyNewQuiz";
const char *const QuizNameRole = "tessalyQuizName";

// The longest a quiz's name is shown in the menu, in average characters; a
// longer one is cut at its end.
constexpr int LongestShownName = 60;
} // namespace

QString shownName(const QString &name, const QFont &font, const QWidget *onScreenOf) {
    const QFontMetrics metrics(font);
    const QScreen *screen = onScreenOf ? onScreenOf->screen() : QGuiApplication::primaryScreen();
    int widest = metrics.averageCharWidth() * LongestShownName;
    if (screen)
        widest = std::min(widest, screen->availableGeometry().width() / 2);
    return Utilities::fitText(name, font, QSize(widest, metrics.height()), false);
}

QStringList quizNames(bool *ok) {
    if (ok)
        *ok = false;
    QStringList names;
    SqlConnection *db = QuizData::quizDB();
    if (!db)
        return names;
    SqlStatement q = db->select(QStringLiteral("select name from Quiz"));
    for (; q.isValid() && !q.atEnd(); q.next())
        names.append(q.text(0));
    // A read that stops part way is no list of the quizzes either.
    if (!q.isValid() || q.failed())
        return {};
    if (ok)
        *ok = true;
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
    // A name cut short shows whole in its tip.
    menu->setToolTipsVisible(true);
    bool read = false;
    const QStringList names = quizNames(&read);
    if (!read) {
        delete menu;
        // The user asked for the list: say every time that it cannot be read.
        QuizData::readFailed(true);
        return nullptr;
    }
    QAction *create = menu->addAction(CreateNewQuizText);
    create->setProperty(NewQuizRole, true);
    if (!names.isEmpty())
        menu->addSeparator();
    // The names are measured in the font that the menu is shown in, which
    // the menu takes (from the platform's menu font) only once polished.
    menu->ensurePolished();
    for (const QString &name : names) {
        const QString elided = shownName(name, menu->font(), parent);
        QString shown = elided;
        // "&" would otherwise mark a shortcut letter and vanish.
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = menu->addAction(shown);
        action->setProperty(QuizNameRole, name);
        if (elided != name)
            action->setToolTip(name);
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
    if (!menu)
        return; // the user has been told that the quizzes could not be read
    itemChosen(menu->exec(globalPos));
}

} // namespace QuizMenu
