#pragma once

#include <QMenuBar>
#include <QPointer>

class QAction;

// The program's one menu bar with its File and Edit menus. Every menu and item
// carries its name as its object name, so windows find them by name.
class MenuBar1 : public QMenuBar {
    Q_OBJECT
public:
    // The single instance, created on first use.
    static MenuBar1 *instance();

    QAction *item(const QString &name) const;

    // Where "Quit" goes: it closes this window so that its close handling
    // runs; without one it ends the program.
    void setMainWindow(QWidget *window) { m_mainWindow = window; }

private:
    MenuBar1();
    void Untitled0();
    void Untitled1();
    QAction *addItem(QMenu *menu, const QString &name, const QString &text, QKeySequence::StandardKey key);
    void quit();
    void editCommand(const QString &name);

    QPointer<QWidget> m_mainWindow;
};
