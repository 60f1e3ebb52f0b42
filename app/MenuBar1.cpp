/*
 * Builds the program's menu bar: a File menu with About, Check For Updates and Quit, and an Edit
 * menu with Cut, Copy, Paste, Delete and Select All. instance() keeps a single menu bar and builds
 * a new one if the old one has been destroyed. Every action carries an object name, and item()
 * finds an action by that name; About and Check For Updates get no connection in this file. The
 * Edit actions all go through editCommand, which applies the command to the focused text entry.
 */
#include "app/MenuBar1.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// The QPointer becomes null when the menu bar is destroyed, so instance() then builds a new one
// instead of returning a dangling pointer.
QPointer<MenuBar1> g_menuBar;
}

MenuBar1 *MenuBar1::instance() {
    if (!g_menuBar)
        g_menuBar = new MenuBar1();
    return g_menuBar;
}

MenuBar1::MenuBar1() {
    setObjectName(QStringLiteral("MenuBar1"));
    Untitled0();
    Untitled1();
}

// UnknownKey means the action gets no shortcut; a standard key is resolved to the platform's
// sequence.
QAction *MenuBar1::addItem(QMenu *menu, const QString &name, const QString &text, QKeySequence::StandardKey key) {
    QAction *action = menu->addAction(text);
    action->setObjectName(name);
    if (key != QKeySequence::UnknownKey) {
        QKeySequence sequence(key);
        // Some platform themes define no Quit key; Ctrl+Q is what users expect.
        if (sequence.isEmpty() && key == QKeySequence::Quit)
            sequence = QKeySequence(Qt::CTRL | Qt::Key_Q);
        action->setShortcut(sequence);
        // The focused text entry handles its own editing keys; the menu only
        // offers the same commands by mouse.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    return action;
}

void MenuBar1::Untitled0() {
    QMenu *file = addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    // The menu and its menu action share one name, so item("FileMenu") can return the action that
    // opens the menu.
    file->menuAction()->setObjectName(QStringLiteral("FileMenu"));
    addItem(file, QStringLiteral("FileAboutTessaly"), QStringLiteral("About Tessaly"), QKeySequence::UnknownKey);
    addItem(file, QStringLiteral("FileCheckForUpdates"), QStringLiteral("Check For Updates"),
            QKeySequence::UnknownKey);
    file->addSeparator()->setObjectName(QStringLiteral("UntitledSeparator"));
    QAction *quitItem = addItem(file, QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QKeySequence::Quit);
    // With QuitRole, platforms with an application menu can move this item there.
    quitItem->setMenuRole(QAction::QuitRole);
    connect(quitItem, &QAction::triggered, this, &MenuBar1::quit);
}

void MenuBar1::Untitled1() {
    QMenu *edit = addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->menuAction()->setObjectName(QStringLiteral("EditMenu"));
    // Delete has no standard key here, so it gets no shortcut and is reached only through the
    // menu.
    const struct {
        const char *name;
        const char *text;
        QKeySequence::StandardKey key;
    } items[] = {
        {"EditCut", "Cu&t", QKeySequence::Cut},
        {"EditCopy", "&Copy", QKeySequence::Copy},
        {"EditPaste", "&Paste", QKeySequence::Paste},
        {"EditClear", "&Delete", QKeySequence::UnknownKey},
    };
    for (const auto &entry : items) {
        QAction *action = addItem(edit, QString::fromLatin1(entry.name), QString::fromLatin1(entry.text), entry.key);
        const QString name = action->objectName();
        // The name is captured by value, so each lambda keeps its own command name after the loop
        // ends.
        connect(action, &QAction::triggered, this, [this, name] { editCommand(name); });
    }
    edit->addSeparator()->setObjectName(QStringLiteral("UntitledMenu0"));
    QAction *selectAll = addItem(edit, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"),
                                 QKeySequence::SelectAll);
    connect(selectAll, &QAction::triggered, this, [this] { editCommand(QStringLiteral("EditSelectAll")); });
}

// A linear search over every QAction below the menu bar that returns the first match, or nullptr
// when no action has that name.
QAction *MenuBar1::item(const QString &name) const {
    for (QAction *action : findChildren<QAction *>()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

void MenuBar1::quit() {
    // A visible main window is closed so that its own closing runs; otherwise the application
    // quits directly.
    if (m_mainWindow && m_mainWindow->isVisible())
        m_mainWindow->close();
    else
        QApplication::quit();
}

// The standard editing commands act on the focused text entry.
void MenuBar1::editCommand(const QString &name) {
    // If no widget has focus, or the focused widget is not a text entry, every cast below gives
    // null and the command does nothing.
    QWidget *focus = QApplication::focusWidget();
    // For a line edit, Delete removes the selected text, or the character right of the cursor when
    // nothing is selected.
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        if (name == QLatin1String("EditCut")) line->cut();
        else if (name == QLatin1String("EditCopy")) line->copy();
        else if (name == QLatin1String("EditPaste")) line->paste();
        else if (name == QLatin1String("EditClear")) line->del();
        else if (name == QLatin1String("EditSelectAll")) line->selectAll();
        return;
    }
    // A generic lambda, because QTextEdit and QPlainTextEdit have the same method names but no
    // shared base class that declares them.
    auto apply = [&](auto *edit) {
        if (name == QLatin1String("EditCut")) edit->cut();
        else if (name == QLatin1String("EditCopy")) edit->copy();
        else if (name == QLatin1String("EditPaste")) edit->paste();
        // The cursor edits the document whatever the view allows; a page
        // that is only shown must stay as it is.
        else if (name == QLatin1String("EditClear") && !edit->isReadOnly()) edit->textCursor().removeSelectedText();
        else if (name == QLatin1String("EditSelectAll")) edit->selectAll();
    };
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        apply(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        apply(plain);
}
