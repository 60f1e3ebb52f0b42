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
    // runs, also while the window is hidden; without one it ends the
    // program.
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

// The menu bar of a window of the program other than the main window: File
// and Edit menus that hold the very items of MenuBar1, so that every command,
// its key and its handler are the same in every window. (The items live as
// long as MenuBar1, which the main window keeps for the whole run.)
//
// The bar lies across the top of its window; below it lies the content area,
// in which the window places its controls. Both follow the window's size.
class WindowMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit WindowMenuBar(QWidget *window);

    QWidget *contentArea() const { return m_content; }
    // The height that the bar takes at the top of the window.
    int barHeight() const;
    // The window's size for a content area of the given size.
    QSize windowSizeFor(QSize content) const;
    // Places the bar and the content area for the window's present size; the
    // window calls it itself when it must place its controls while hidden.
    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window = nullptr;
    QWidget *m_content = nullptr;
};
