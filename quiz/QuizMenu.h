#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

class QAction;
class QFont;
class QMenu;
class QWidget;

// The main window's way into the quizzes: the quiz icon's pop-up menu with
// "Create New Quiz..." and, below a separator, the name of every quiz.
namespace QuizMenu {

inline const QString CreateNewQuizText = QStringLiteral("Create New Quiz...");

// Every quiz's name, in the order in which the quiz database keeps them.
// When the quiz database cannot be read, *ok (if given) is set to false and
// the list is empty.
QStringList quizNames(bool *ok = nullptr);

// A quiz's name as it is shown within a line of text (the menu's items, the
// delete confirmation): cut at its end ("...") where it would grow wider than
// about 60 average characters of the font, or than half the screen that the
// widget is on. The titles of the quiz windows fit it to their width instead.
QString shownName(const QString &name, const QFont &font, const QWidget *onScreenOf);

// Empties the new-quiz window's name field and shows the window.
void openNewQuizWindow();
// Loads the quiz of that name into the quiz editor and shows the editor.
void openQuizEditor(const QString &name);

// The menu: "Create New Quiz...", then, when there are quizzes, a separator
// and one item per quiz. Each quiz item carries the quiz's name as its
// data, so that any name, even "Create New Quiz...", opens its own quiz.
// A long name is shown cut at its end (whole in the item's tip), and a menu
// taller than the screen scrolls, so that every quiz can be reached.
// When the quizzes cannot be read the user is shown the database error
// message instead, and there is no menu (null).
QMenu *createMenu(QWidget *parent = nullptr);
// Carries out the choice of one of the menu's items; nothing for none.
void itemChosen(QAction *action);
// Pops the menu up at the global position, waits for the choice and
// carries it out.
void popUp(const QPoint &globalPos, QWidget *parent = nullptr);

} // namespace QuizMenu
