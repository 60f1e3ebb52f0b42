#pragma once

#include "PageView.h"
#include "QuizHost.h"
#include "PictureCanvas.h"
#include "myIconCanvas.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QMainWindow>
#include <QPixmap>
#include <QRect>

#include <functional>
#include <memory>

class CustomListBox;
class EdgeLocks;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTextBrowser;
class QTimer;

// The modes of a timer: off, firing once, or firing repeatedly.
enum class TimerMode { Off, Single, Multiple };

// Sets a timer's mode: Off stops it, Single starts it to fire once, Multiple
// starts it to fire repeatedly.
void setTimerMode(QTimer *timer, TimerMode mode);

// The program's main reference window: the item list on the left, the
// picture in the middle and the item's page on the right, with the search
// field and the icon buttons above them. There is one instance, created
// hidden by the first call of instance().
//
// The window's Width and Height are those of its content area below the menu
// bar, the space in which the controls are placed; Left and Top are the
// window's own.
class Window1 : public QMainWindow, public myIconCanvasInterface, public QuizHost {
    Q_OBJECT
public:
    static Window1 *instance();
    // The instance if one exists, without creating it.
    static Window1 *existingInstance();
    ~Window1() override;

    // Where the last composed view drew its picture, in canvas pixels.
    QRect chartArea() const { return QRect(currChartX, currChartY, currChartWidth, currChartHeight); }
    // Whether the page is shown beside the picture.
    bool textShown() const { return showText; }
    // The colour behind the icon buttons.
    QColor backgroundColor() const { return bgColor; }
    // The controls other windows work with: the item list, the picture, the
    // page and the notes icon.
    CustomListBox *itemList() const { return ItemsList; }
    PictureCanvas *canvas() const { return imageCanvas; }
    QTextBrowser *pageView() const { return ItemInformation; }
    myIconCanvas *notesIcon() const { return NotesIcon; }

    // Width and Height of the content area; Left and Top of the window.
    int Width() const;
    int Height() const;
    int Left() const;
    int Top() const;
    void setHeight(int height);
    void setLeftTop(int left, int top);
    QWidget *contentArea() const { return m_content; }

    // Takes over from the splash window: creates the window, lowers it to
    // the main screen's height when the screen is lower, centres it on the
    // splash window, sets the window up and hides the splash window
    // (HandOverPlacement).
    static void takeOverFromSplash(QWidget *splash);
    // The first fill and show, called once after the splash window.
    void Setup(bool alreadyVisible);
    // Lays out canvas and text view for the width and showText, then shows
    // the selected item again at the new size.
    void HandleResize();

    // myIconCanvasInterface
    qint32 getBGHeight() override;
    qint32 getBGTopOffset(qint32 top) override;

    // QuizHost
    QWidget *quizHostWindow() override { return this; }
    QColor quizHostBackgroundColor() const override { return backgroundColor(); }

    // What File > About Tessaly opens: the program's About window, which the
    // application installs (the window belongs to the application shell).
    static std::function<void()> showAboutWindow;

    // Showing an item.
    void loadPoint(int id);
    void loadChart(int id);
    void loadChannel(const QString &name);
    void loadPointByName(const QString &name);
    // Composes the view of a picture with its title, the copyright line and a
    // frame, fitted into the surface, and stores where the picture landed in
    // currChartX/Y/Width/Height. A null picture draws the rest alone and
    // leaves the stored place as it is.
    void DrawPictureToGraphics(const QImage &picture, const QString &title, QImage &graphics, bool drawBorder,
                               bool useBuffer, bool marginMode);
    // The same, composed at the canvas's size and handed to the canvas.
    void DrawPictureToGraphics(const QImage &picture, const QString &title, PictureCanvas *graphics, bool drawBorder,
                               bool useBuffer, bool marginMode);

    // Prints the shown item: its title, its picture and its page, through
    // the hidden view ItemInformationPrinter, after the print dialog. The
    // print button that calls it is never shown or enabled.
    void DoPrinting();
    // Asks the user where and how to print; true to go on. The print dialog
    // over the window unless replaced.
    std::function<bool(QPrinter &)> printDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Fields.
    QColor bgColor = QColor(0, 0, 0);
    bool showText = true;
    qint32 currChartX = 0;
    qint32 currChartY = 0;
    qint32 currChartWidth = 0;
    qint32 currChartHeight = 0;

    // The fifteen controls, in creation order; each carries its name as its
    // object name.
    QTextBrowser *ItemInformationPrinter = nullptr;
    QLineEdit *searchField = nullptr;
    CustomListBox *ItemsList = nullptr;
    PictureCanvas *imageCanvas = nullptr;
    myIconCanvas *ShowTextButton = nullptr;
    myIconCanvas *PrintButton = nullptr;
    myIconCanvas *FlipButton = nullptr;
    myIconCanvas *NotesIcon = nullptr;
    myIconCanvas *ClearSearchIcon = nullptr;
    myIconCanvas *QuizIcon = nullptr;
    QTimer *Timer1 = nullptr;
    QPushButton *collapseListButton = nullptr;
    QTextBrowser *ItemInformation = nullptr;
    QPushButton *SearchButton = nullptr;
    QTimer *SearchFocusTimer = nullptr;

    Window1();

    // Handlers of the window's own controls, timers and menu items; only the
    // window calls them.
    void imageCanvas_Paint(PictureCanvas *canvas);
    // Jumps to the point of the chart tap area hit at x, y; with Shift held
    // the areas examined are framed in red.
    bool imageCanvas_MouseDown(PictureCanvas *canvas, int x, int y, Qt::KeyboardModifiers modifiers);
    void collapseListButton_Action();
    void Timer1_Action();
    bool Event_KeyDown(int key);

    // Menu commands: File > About Tessaly and File > Check for Updates.
    bool FileAboutTessaly_Action();
    bool FileCheckForUpdates_Action();

    // The search: Return or keypad Enter in the field, the Search button,
    // emptying the field and the clear icon store the field's trimmed text
    // as the program-wide term and list what matches; typing alone does not.
    // The icon buttons: the text view shown or hidden, the point's picture
    // mirrored, the note of the selected row's item edited, the quiz menu
    // popped up.
    void searchField_TextChange();
    void searchField_GotFocus();
    void searchField_LostFocus();
    bool searchField_KeyDown(int key);
    bool ShowTextButton_MouseDown(int x, int y);
    bool PrintButton_MouseDown(int x, int y);
    bool FlipButton_MouseDown(int x, int y);
    bool NotesIcon_MouseDown(int x, int y);
    bool ClearSearchIcon_MouseDown(int x, int y);
    bool QuizIcon_MouseDown(int x, int y);
    void SearchButton_Action();
    void SearchFocusTimer_Action();
    void doSearch();

    void Layout();
    void CreateControls();
    void AddMenuHandlers();
    void Event_Open();
    void Event_Activate();
    void Event_Paint(QPainter &g);
    void Event_Resized();
    void Event_Close();
    // Shows the item with that rowid: picture, title (or none), type and page.
    void showItemWithID(int id, bool withTitle);

    std::unique_ptr<EdgeLocks> m_locks;
    QWidget *m_content = nullptr;
    QTimer *m_reloadTimer = nullptr;
    QPixmap m_background;
    bool m_closing = false;
    // Whether the last view composed holds a picture: a chart's tap areas
    // act only over a drawn picture, never over the white of one that could
    // not be drawn.
    bool m_pictureDrawn = false;
    // The search field's selection while the menu bar has the keyboard.
    int m_menuSelectionStart = -1;
    int m_menuSelectionLength = 0;
};
