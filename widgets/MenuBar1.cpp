#include "MenuBar1.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
QPointer<MenuBar1> g_menuBar;

// The Quit key for the whole program. A window whose menu bar holds the Quit
// item takes the key as that item's shortcut; in any other window (About,
// the licence and the update window, a message box, a modal dialog that
// blocks the windows with a menu bar) the key press arrives here instead.
class QuitKeyFilter : public QObject {
public:
    QuitKeyFilter(QAction *quitItem, QObject *parent) : QObject(parent), m_quitItem(quitItem) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() && m_quitItem && m_quitItem->isEnabled() &&
            !m_quitItem->shortcut().isEmpty()) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!key->isAutoRepeat() && QKeySequence(key->keyCombination()) == m_quitItem->shortcut()) {
                m_quitItem->trigger();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QAction> m_quitItem;
};
} // namespace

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
    file->menuAction()->setObjectName(QStringLiteral("FileMenu"));
    addItem(file, QStringLiteral("FileAboutTessaly"), QStringLiteral("About Tessaly"), QKeySequence::UnknownKey);
    addItem(file, QStringLiteral("FileCheckForUpdates"), QStringLiteral("Check For Updates"), QKeySequence::UnknownKey);
    file->addSeparator()->setObjectName(QStringLiteral("UntitledSeparator"));
    QAction *quitItem = addItem(file, QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QKeySequence::Quit);
    quitItem->setMenuRole(QAction::QuitRole);
    connect(quitItem, &QAction::triggered, this, &MenuBar1::quit);
    if (qApp)
        qApp->installEventFilter(new QuitKeyFilter(quitItem, this));
}

void MenuBar1::Untitled1() {
    QMenu *edit = addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->menuAction()->setObjectName(QStringLiteral("EditMenu"));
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
        connect(action, &QAction::triggered, this, [this, name] { editCommand(name); });
    }
    edit->addSeparator()->setObjectName(QStringLiteral("UntitledMenu0"));
    QAction *selectAll =
        addItem(edit, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QKeySequence::SelectAll);
    connect(selectAll, &QAction::triggered, this, [this] { editCommand(QStringLiteral("EditSelectAll")); });
}

QAction *MenuBar1::item(const QString &name) const {
    for (QAction *action : findChildren<QAction *>()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

void MenuBar1::quit() {
    const QPointer<QWidget> main = m_mainWindow;
    if (main) {
        // The main window's close handling ends the run (it finishes the
        // usage record first). It runs also while the window is hidden, as
        // it is while a quiz runs.
        if (main->isVisible()) {
            main->close();
        } else {
            QCloseEvent close;
            QCoreApplication::sendEvent(main, &close);
        }
    }
    // The main window's close handling hides every window at once, so none
    // stays on screen while the run ends.
    if (!main)
        QApplication::quit();
}

// The standard editing commands act on the focused text entry.
void MenuBar1::editCommand(const QString &name) {
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        if (name == QLatin1String("EditCut"))
            line->cut();
        else if (name == QLatin1String("EditCopy"))
            line->copy();
        else if (name == QLatin1String("EditPaste"))
            line->paste();
        else if (name == QLatin1String("EditClear"))
            line->del();
        else if (name == QLatin1String("EditSelectAll"))
            line->selectAll();
        return;
    }
    auto apply = [&](auto *edit) {
        if (name == QLatin1String("EditCut"))
            edit->cut();
        else if (name == QLatin1String("EditCopy"))
            edit->copy();
        else if (name == QLatin1String("EditPaste"))
            edit->paste();
        // The cursor edits the document whatever the view allows; a page
        // that is only shown must stay as it is.
        else if (name == QLatin1String("EditClear") && !edit->isReadOnly())
            edit->textCursor().removeSelectedText();
        else if (name == QLatin1String("EditSelectAll"))
            edit->selectAll();
    };
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        apply(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        apply(plain);
    // Select All also selects every row of a list that takes several, as
    // its own key would.
    else if (auto *list = qobject_cast<QAbstractItemView *>(focus);
             list && name == QLatin1String("EditSelectAll") &&
             (list->selectionMode() == QAbstractItemView::ExtendedSelection ||
              list->selectionMode() == QAbstractItemView::MultiSelection))
        list->selectAll();
}

// ---------------------------------------------------------------------------
// The menu bar of another window

WindowMenuBar::WindowMenuBar(QWidget *window) : QMenuBar(window), m_window(window) {
    setObjectName(QStringLiteral("WindowMenuBar"));
    for (QAction *menuAction : MenuBar1::instance()->actions()) {
        QMenu *source = menuAction->menu();
        if (!source)
            continue;
        QMenu *menu = addMenu(menuAction->text());
        menu->setObjectName(source->objectName());
        menu->menuAction()->setObjectName(menuAction->objectName());
        // The same items, separators included: one command, one key.
        menu->addActions(source->actions());
    }
    m_content = new QWidget(window);
    m_content->setObjectName(QStringLiteral("contentArea"));
    window->installEventFilter(this);
    place();
}

int WindowMenuBar::barHeight() const {
    if (isNativeMenuBar() || isHidden())
        return 0;
    const int height = heightForWidth(m_window->width());
    return height > 0 ? height : sizeHint().height();
}

QSize WindowMenuBar::windowSizeFor(QSize content) const {
    return QSize(content.width(), content.height() + barHeight());
}

void WindowMenuBar::place() {
    const int bar = barHeight();
    setGeometry(0, 0, m_window->width(), bar);
    m_content->setGeometry(0, bar, m_window->width(), m_window->height() - bar);
}

bool WindowMenuBar::eventFilter(QObject *watched, QEvent *event) {
    // Before the window's own resize handling, which lays out its controls
    // in the content area.
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    return QMenuBar::eventFilter(watched, event);
}
