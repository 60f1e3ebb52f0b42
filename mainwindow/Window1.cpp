#include "Window1.h"

#include "AppState.h"
#include "MenuBar1.h"
#include "MsgBox.h"
#include "ProjectPictures.h"
#include "Strings.h"
#include "Utilities.h"
#include "DBUtils.h"
#include "Database.h"
#include "ListItem.h"
#include "CustomListBox.h"
#include "EdgeLocks.h"
#include "FadedBackground.h"
#include "NotesEditWindow.h"
#include "PictureDrawing.h"
#include "UpdateCheck.h"
#include "UsageStats.h"
#include "WindowPlace.h"
#include "QuizMenu.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <climits>
#include <optional>

// ---------------------------------------------------------------------------
// Small helpers

namespace {

Window1 *g_window = nullptr;

// The window was designed on a platform that draws a point as one pixel, and
// its sizes only fit as designed when text is drawn that way.
QFont designFont(const QString &family, int size, bool bold = false) {
    QFont font(family);
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

const QString SearchCue = QStringLiteral("Enter a search term here to find matching charts, protocols, or points.");

// The content area's size at which the controls' positions are given.
constexpr int DesignWidth = 1024;
constexpr int DesignHeight = 650;

} // namespace

void setTimerMode(QTimer *timer, TimerMode mode) {
    if (!timer)
        return;
    switch (mode) {
    case TimerMode::Off:
        timer->stop();
        break;
    case TimerMode::Single:
        timer->setSingleShot(true);
        timer->start();
        break;
    case TimerMode::Multiple:
        timer->setSingleShot(false);
        timer->start();
        break;
    }
}

// ---------------------------------------------------------------------------
// The single instance

Window1 *Window1::instance() {
    if (!g_window)
        new Window1();
    return g_window;
}

Window1 *Window1::existingInstance() { return g_window; }

Window1::Window1() : QMainWindow(nullptr) {
    // The controls' opening reaches the window through instance().
    g_window = this;
    QuizHost::setCurrent(this);
    printDialog = [this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    Layout();
    CreateControls();
    AddMenuHandlers();
    Event_Open();
}

Window1::~Window1() {
    if (g_window == this)
        g_window = nullptr;
    if (QuizHost::current() == this)
        QuizHost::setCurrent(nullptr);
}

std::function<void()> Window1::showAboutWindow;

QRect Window1::handOverGeometry(const QRect &screen, const QRect &splash, const QSize &mainWindow) {
    const int height = screen.height() < mainWindow.height() ? screen.height() : mainWindow.height();
    const int left = int((splash.x() + splash.width() / 2.0) - mainWindow.width() / 2.0);
    const int top = int((splash.y() + splash.height() / 2.0) - height / 2.0);
    return QRect(left, top, mainWindow.width(), height);
}

int Window1::Width() const { return width(); }

int Window1::Height() const {
    const QWidget *bar = menuWidget();
    int barHeight = 0;
    if (bar && !bar->isHidden() && !(menuBar() && menuBar()->isNativeMenuBar())) {
        barHeight = bar->heightForWidth(width());
        if (barHeight <= 0)
            barHeight = bar->sizeHint().height();
    }
    return height() - barHeight;
}

int Window1::Left() const { return geometry().x(); }
int Window1::Top() const { return geometry().y(); }

void Window1::setHeight(int height) {
    resize(width(), height + (QMainWindow::height() - Height()));
    m_locks->apply(QSize(Width(), Height()));
}

void Window1::setLeftTop(int left, int top) { setGeometry(left, top, width(), QMainWindow::height()); }

// ---------------------------------------------------------------------------
// Construction

void Window1::Layout() {
    MenuBar1 *bar = MenuBar1::instance();
    setMenuBar(bar);
    bar->setMainWindow(this);

    setWindowTitle(QStringLiteral("Tessaly"));
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("contentArea"));
    setCentralWidget(m_content);
    m_content->installEventFilter(this);

    resize(DesignWidth, DesignHeight);
    const int barHeight = height() - Height();
    resize(DesignWidth, DesignHeight + barHeight);
    setMinimumSize(800, 600 + barHeight);
    setMaximumSize(32000, 32000);
    m_locks = std::make_unique<EdgeLocks>(QSize(DesignWidth, DesignHeight));

    // Many resizes in a row show the item again once, when they are over.
    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(0);
    connect(m_reloadTimer, &QTimer::timeout, this, [this] {
        if (ItemsList)
            ItemsList->LoadCurrItem();
    });
}

void Window1::CreateControls() {
    QWidget *c = m_content;
    const Qt::Edges topRight = Qt::TopEdge | Qt::RightEdge;

    auto place = [this](QWidget *w, const char *name, int left, int top, int width, int height, Qt::Edges locks) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(left, top, width, height);
        m_locks->lock(w, locks);
    };
    auto iconButton = [&](const char *name, int left, int top, const QImage &backdrop) {
        auto *b = new myIconCanvas(c);
        place(b, name, left, top, 95, 55, topRight);
        b->currImage = backdrop;
        return b;
    };

    // 1
    ItemInformationPrinter = new QTextBrowser(c);
    place(ItemInformationPrinter, "ItemInformationPrinter", 723, 619, 40, 23,
          Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    ItemInformationPrinter->setOpenLinks(false);
    ItemInformationPrinter->setVisible(false);

    // 2
    searchField = new QLineEdit(c);
    place(searchField, "searchField", 20, 14, 494, 22, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
    {
        QPalette pal = searchField->palette();
        pal.setColor(QPalette::Text, QColor(0x7B, 0x7B, 0x7B));
        pal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
        searchField->setPalette(pal);
    }
    searchField->setPlaceholderText(SearchCue);
    searchField->setText(SearchCue);
    searchField->setCursorPosition(0);
    searchField->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(searchField, &QLineEdit::textChanged, this, [this] { searchField_TextChange(); });
    searchField->installEventFilter(this);

    // 3
    ItemsList = new CustomListBox(c);
    place(ItemsList, "ItemsList", 20, 81, 258, 549, Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge);
    ItemsList->setFont(designFont(QStringLiteral("Helvetica"), 14));
    ItemsList->setAttribute(Qt::WA_MacShowFocusRect, false);

    // 4
    imageCanvas = new PictureCanvas(c);
    place(imageCanvas, "imageCanvas", 284, 81, 456, 549, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    imageCanvas->paintHandler = [this](PictureCanvas *canvas) { imageCanvas_Paint(canvas); };
    imageCanvas->mouseDownHandler = [this](PictureCanvas *canvas, int x, int y, Qt::KeyboardModifiers m) {
        imageCanvas_MouseDown(canvas, x, y, m);
    };

    // 5 to 10: the icon buttons, each given its pictures as it opens.
    ShowTextButton = iconButton("ShowTextButton", 922, 4, show_text_icon());
    setUpIconButton(ShowTextButton, this, bgColor, hide_text_icon(), hide_text_over());
    connect(ShowTextButton, &myIconCanvas::mouseDown, this, &Window1::ShowTextButton_MouseDown);

    PrintButton = iconButton("PrintButton", 624, 741, print_icon());
    PrintButton->setEnabled(false);
    PrintButton->setVisible(false);
    setUpIconButton(PrintButton, this, bgColor, print_icon(), print_over(), print_icon_grey());
    connect(PrintButton, &myIconCanvas::mouseDown, this, &Window1::PrintButton_MouseDown);

    FlipButton = iconButton("FlipButton", 826, 4, flip_image_icon());
    setUpIconButton(FlipButton, this, bgColor, flip_image_icon(), flip_image_over(), flip_image_icon());
    connect(FlipButton, &myIconCanvas::mouseDown, this, &Window1::FlipButton_MouseDown);

    NotesIcon = iconButton("NotesIcon", 730, 4, notes_icon());
    setUpIconButton(NotesIcon, this, bgColor, notes_icon(), notes_icon_over(), notes_icon_grey());
    connect(NotesIcon, &myIconCanvas::mouseDown, this, &Window1::NotesIcon_MouseDown);

    ClearSearchIcon = new myIconCanvas(c);
    place(ClearSearchIcon, "ClearSearchIcon", 513, 14, 22, 22, topRight);
    ClearSearchIcon->currImage = clear_search_light();
    setUpIconButton(ClearSearchIcon, this, bgColor, clear_search_light(), clear_search_dark(), clear_search_light());
    connect(ClearSearchIcon, &myIconCanvas::mouseDown, this, &Window1::ClearSearchIcon_MouseDown);

    QuizIcon = iconButton("QuizIcon", 634, 4, quiz_icon());
    setUpIconButton(QuizIcon, this, bgColor, quiz_icon(), quiz_over());
    connect(QuizIcon, &myIconCanvas::mouseDown, this, &Window1::QuizIcon_MouseDown);
    // The quiz icon has no context menu of its own.
    QuizIcon->setContextMenuPolicy(Qt::PreventContextMenu);

    // 11
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(UpdateCheck::AutomaticCheckDelayMs);
    setTimerMode(Timer1, TimerMode::Off);
    connect(Timer1, &QTimer::timeout, this, &Window1::Timer1_Action);

    // 12
    collapseListButton = new QPushButton(QStringLiteral("Hide/Show All"), c);
    place(collapseListButton, "collapseListButton", 64, 47, 164, 20, Qt::LeftEdge | Qt::TopEdge);
    collapseListButton->setAutoDefault(false);
    connect(collapseListButton, &QPushButton::clicked, this, &Window1::collapseListButton_Action);

    // 13
    ItemInformation = new QTextBrowser(c);
    place(ItemInformation, "ItemInformation", 746, 81, 258, 549, Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    ItemInformation->setOpenLinks(false);

    // 14
    SearchButton = new QPushButton(QStringLiteral("Search"), c);
    place(SearchButton, "SearchButton", 543, 15, 80, 20, topRight);
    SearchButton->setAutoDefault(false);
    connect(SearchButton, &QPushButton::clicked, this, &Window1::SearchButton_Action);

    // 15
    SearchFocusTimer = new QTimer(this);
    SearchFocusTimer->setObjectName(QStringLiteral("SearchFocusTimer"));
    SearchFocusTimer->setInterval(1000);
    setTimerMode(SearchFocusTimer, TimerMode::Multiple);
    connect(SearchFocusTimer, &QTimer::timeout, this, &Window1::SearchFocusTimer_Action);

    // Keyboard order: the controls with the lower tab index first.
    QWidget::setTabOrder(collapseListButton, ItemInformation);
    QWidget::setTabOrder(ItemInformation, searchField);
    QWidget::setTabOrder(searchField, ItemsList);
    QWidget::setTabOrder(ItemsList, SearchButton);
}

// The Edit menu already acts on whichever text view has the focus, the two
// page views included, so only the File commands are the window's own.
void Window1::AddMenuHandlers() {
    MenuBar1 *bar = MenuBar1::instance();
    if (QAction *about = bar->item(QStringLiteral("FileAboutTessaly")))
        connect(about, &QAction::triggered, this, [this] { FileAboutTessaly_Action(); });
    if (QAction *updates = bar->item(QStringLiteral("FileCheckForUpdates")))
        connect(updates, &QAction::triggered, this, [this] { FileCheckForUpdates_Action(); });
}

// ---------------------------------------------------------------------------
// Set-up and layout

namespace {

// Puts the main window where it takes over from the splash window, and puts
// it there again whenever the window manager tells a different frame: that
// is known only once the window manager has framed the shown window, may be
// told late or more than once, and is nonsense while the frame is still
// being made. Hides the splash window once the main window is on the screen,
// so that there is always a window to see.
class HandOverPlacement : public QObject {
public:
    // How long after the hand-over a frame told late still moves the window.
    static constexpr int WatchMs = 10000;

    HandOverPlacement(Window1 *window, QWidget *splash, const QRect &available)
        : QObject(window), m_window(window), m_splash(splash), m_available(available),
          m_splashPlace(splash->geometry()) {
        // With its platform window made, the window can tell its frame as
        // far as the platform knows it before the window is shown.
        window->winId();
        m_frame = Window1::plausibleFrame(window->windowHandle()->frameMargins(), available.size());
        place();
    }

    // After the window has been shown.
    void watch() {
        m_window->windowHandle()->installEventFilter(this);
        m_since.start();
        // A frame told without an event of the window's own is read anew
        // now and then.
        m_poll.setInterval(100);
        connect(&m_poll, &QTimer::timeout, this, &HandOverPlacement::check);
        m_poll.start();
        // A platform that never tells that the window is on screen still
        // loses the splash window.
        QTimer::singleShot(1000, this, [this] { hideSplash(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_window->windowHandle()) {
            switch (event->type()) {
            case QEvent::Expose:
                if (m_window->windowHandle()->isExposed())
                    // After the window has painted what it was exposed for.
                    QTimer::singleShot(0, this, [this] {
                        check();
                        hideSplash();
                    });
                break;
            case QEvent::Move:
            case QEvent::Resize:
                QTimer::singleShot(0, this, &HandOverPlacement::check);
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void place() {
        const QRect place = Window1::handOverPlace(m_available, m_splashPlace, m_window->size(), m_frame);
        if (place.size() != m_window->size()) {
            // An available area smaller than the window's least size takes
            // precedence: the window can be made no larger than fits.
            m_window->setMinimumSize(m_window->minimumSize().boundedTo(place.size()));
            m_window->resize(place.size());
            m_window->setHeight(m_window->Height());
        }
        // The window's own area is placed, not its frame: where the frame's
        // corner ends up then depends on no frame that the window manager
        // may not have told yet.
        m_window->setGeometry(place);
        if (AppState *app = AppState::instance())
            app->debugLog(QStringLiteral("main window placed at %1,%2 %3x%4 in a frame of %5,%6,%7,%8")
                              .arg(place.x())
                              .arg(place.y())
                              .arg(place.width())
                              .arg(place.height())
                              .arg(m_frame.left())
                              .arg(m_frame.top())
                              .arg(m_frame.right())
                              .arg(m_frame.bottom()));
    }

    void check() {
        // The user's own doing (maximized, minimized, hidden for a quiz)
        // or the time is over: the window stays as it is from now on.
        if (m_since.elapsed() > WatchMs ||
            (m_window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) ||
            !m_window->isVisible()) {
            stop();
            return;
        }
        const QMargins frame = Window1::plausibleFrame(m_window->windowHandle()->frameMargins(), m_available.size());
        if (frame == m_frame)
            return;
        m_frame = frame;
        place();
    }

    void hideSplash() {
        if (m_splash)
            m_splash->setVisible(false);
    }

    void stop() {
        hideSplash();
        m_poll.stop();
        deleteLater();
    }

    Window1 *m_window;
    QPointer<QWidget> m_splash;
    QRect m_available;
    QRect m_splashPlace;
    QMargins m_frame;
    QTimer m_poll;
    QElapsedTimer m_since;
};

} // namespace

QMargins Window1::plausibleFrame(const QMargins &frame, const QSize &screen) {
    // A frame still being made is told as the window's own size taken from
    // a frame window of a few pixels: negative, or larger than any frame.
    const bool plausible = frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0 &&
                           frame.left() + frame.right() <= screen.width() / 4 &&
                           frame.top() + frame.bottom() <= screen.height() / 4;
    return plausible ? frame : QMargins();
}

QRect Window1::handOverPlace(const QRect &available, const QRect &splash, const QSize &window, const QMargins &frame) {
    const QMargins f = plausibleFrame(frame, available.size());
    const QSize around(f.left() + f.right(), f.top() + f.bottom());
    // The whole window, frame included, no wider than the available area,
    // lowered to it and centred on the splash window, then kept inside it.
    const QSize whole = window + around;
    const QRect place = handOverGeometry(available, splash, whole.boundedTo(QSize(available.width(), whole.height())));
    return WindowPlace::keptInside(available, place).marginsRemoved(f);
}

void Window1::takeOverFromSplash(QWidget *splash) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : splash->geometry();
    Window1 *window = instance();
    auto *placement = new HandOverPlacement(window, splash, available);
    // The main window shows before the splash window goes.
    window->Setup(false);
    placement->watch();
}

void Window1::Setup(bool alreadyVisible) {
    if (!alreadyVisible)
        setVisible(false);
    ItemsList->PopulateMe();
    ItemsList->setExpanded(0, true);
    ItemsList->setListIndex(0);
    HandleResize();
    setVisible(true);
}

void Window1::HandleResize() {
    // Bring the locked controls up to date first, for a size changed while
    // the window was hidden.
    m_locks->apply(QSize(Width(), Height()));

    const int W = Width();
    const int Lw = ItemsList->width();
    const QRect text = ItemInformation->geometry();
    const QRect canvas = imageCanvas->geometry();
    if (showText) {
        ItemInformation->setGeometry(W - 20 - Lw, text.y(), Lw, text.height());
        imageCanvas->setGeometry(20 + Lw + 6, canvas.y(), W - 2 * 20 - Lw - Lw - 2 * 6, canvas.height());
        ItemInformation->setVisible(true);
    } else {
        // The page view stays, without width, just beyond the right edge.
        ItemInformation->setGeometry(W + 10, text.y(), 0, text.height());
        imageCanvas->setGeometry(20 + Lw + 6, canvas.y(), W - 2 * 20 - Lw - 6, canvas.height());
    }
    m_locks->recapture(ItemInformation);
    m_locks->recapture(imageCanvas);
    ItemsList->LoadCurrItem();
}

qint32 Window1::getBGHeight() { return Height(); }

qint32 Window1::getBGTopOffset(qint32 top) { return -top; }

// ---------------------------------------------------------------------------
// Window events

void Window1::Event_Open() {
    AppState *app = AppState::instance();
    if (app && !app->licenseID.isEmpty())
        UsageStats::startUsageStats(app->myAppName);
}

void Window1::Event_Activate() { UpdateCheck::armAutomaticCheck(Timer1); }

void Window1::Timer1_Action() {
    if (AppState *app = AppState::instance())
        app->debugLog(QStringLiteral("checking for new updates..."));
    UpdateCheck::startAutomaticCheck();
}

void Window1::Event_Paint(QPainter &g) { paintFadedBackground(g, m_content->size(), m_background); }

void Window1::Event_Resized() { m_reloadTimer->start(); }

void Window1::Event_Close() {
    AppState *app = AppState::instance();
    const QString licenseID = app ? app->licenseID : QString();
    auto quit = [] {
        if (AppState *a = AppState::instance())
            a->requestQuit(0);
        else
            QCoreApplication::quit();
    };
    if (!licenseID.isEmpty())
        UsageStats::finishUsageStats(licenseID, quit);
    else
        quit();
}

bool Window1::Event_KeyDown(int key) {
    // Nothing is selected: there is no row to move from or to open.
    const int index = ItemsList->ListIndex();
    if (index < 0)
        return false;
    switch (key) {
    case Qt::Key_Down:
        if (index < ItemsList->ListCount() - 1)
            ItemsList->setListIndex(index + 1);
        break;
    case Qt::Key_Up:
        if (index > 0)
            ItemsList->setListIndex(index - 1);
        break;
    case Qt::Key_Left:
        if (ItemsList->Expanded(index))
            ItemsList->setExpanded(index, false);
        break;
    case Qt::Key_Right:
        if (!ItemsList->Expanded(index))
            ItemsList->setExpanded(index, true);
        break;
    default:
        break;
    }
    return false;
}

void Window1::collapseListButton_Action() {
    bool anyOpen = false;
    for (int row = 0; row <= ItemsList->ListCount() - 1; ++row) {
        if (ItemsList->RowTag(row).compare(ItemRowModel::FolderTag, Qt::CaseInsensitive) == 0 &&
            ItemsList->Expanded(row))
            anyOpen = true;
    }
    if (!anyOpen) {
        ItemsList->setAllExpanded(true);
    } else {
        ItemsList->setAllExpanded(false);
        ItemsList->scrollToTop();
    }
}

bool Window1::FileAboutTessaly_Action() {
    if (showAboutWindow)
        showAboutWindow();
    return true;
}

bool Window1::FileCheckForUpdates_Action() {
    UpdateCheck::checkFromMenu();
    return true;
}

void Window1::keyPressEvent(QKeyEvent *event) {
    Event_KeyDown(event->key());
    QMainWindow::keyPressEvent(event);
}

void Window1::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    const QSize size(Width(), Height());
    if (size == m_locks->size())
        return;
    m_locks->apply(size);
    Event_Resized();
}

void Window1::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMaximized())
        Event_Resized(); // the maximize event shows the item again, like a resize
}

void Window1::closeEvent(QCloseEvent *event) {
    event->accept();
    if (m_closing)
        return;
    m_closing = true;
    // The windows go at once; the usage record may take a while to send.
    if (AppState *app = AppState::instance())
        app->beginClosing();
    else
        hide();
    Event_Close();
}

bool Window1::event(QEvent *event) {
    if (event->type() == QEvent::WindowActivate)
        Event_Activate();
    return QMainWindow::event(event);
}

bool Window1::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_content && event->type() == QEvent::Paint) {
        QPainter g(m_content);
        Event_Paint(g);
        return true;
    }
    if (watched == searchField) {
        if (event->type() == QEvent::FocusIn) {
            searchField_GotFocus();
            // The whole text is selected, so that typing replaces the earlier
            // term, only when the user comes to the field. The focus that
            // comes back when a menu or another window closes keeps the
            // user's selection and cursor, for the Edit menu to act on.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                searchField->selectAll();
            // A click goes on to place the cursor; the text is selected once
            // it has.
            else if (reason == Qt::MouseFocusReason)
                QTimer::singleShot(0, searchField, [field = searchField] {
                    if (field->hasFocus())
                        field->selectAll();
                });
            else if (reason == Qt::MenuBarFocusReason && m_menuSelectionStart >= 0 &&
                     m_menuSelectionStart + m_menuSelectionLength <= searchField->text().size())
                searchField->setSelection(m_menuSelectionStart, m_menuSelectionLength);
            m_menuSelectionStart = -1;
        } else if (event->type() == QEvent::FocusOut) {
            // The field drops its selection when the menu bar takes the
            // keyboard (Alt and a menu's letter); it comes back with the
            // focus, for the Edit menu's commands.
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::MenuBarFocusReason &&
                searchField->hasSelectedText()) {
                m_menuSelectionStart = searchField->selectionStart();
                m_menuSelectionLength = int(searchField->selectedText().size());
            }
            searchField_LostFocus();
        } else if (event->type() == QEvent::KeyPress)
            searchField_KeyDown(static_cast<QKeyEvent *>(event)->key());
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Pictures

void Window1::DrawPictureToGraphics(const QImage &picture, const QString &title, QImage &graphics, bool drawBorder,
                                    bool useBuffer, bool marginMode) {
    if (AppState *app = AppState::instance())
        app->debugLog(QStringLiteral("Draw Picture To Graphics:") + title);

    m_pictureDrawn = false;
    paintOnWhite(graphics, useBuffer, [&](QPainter &g, int W, int H) {
        const int B = int(H / 15.0);
        const int T = title.trimmed().isEmpty() ? 10 : B;

        if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
            const QImage shown = shownPicture(picture);
            double A = double(H - T - B);
            if (marginMode)
                A -= H / 20.0;
            // No room left under the title band: no picture.
            if (A > 0) {
                const QRectF fitted = fitPicture(shown.size(), W, A, marginMode);
                currChartX = int(fitted.x());
                currChartY = int(fitted.y() + T);
                currChartWidth = int(fitted.width());
                currChartHeight = int(fitted.height());
                g.drawImage(QRect(currChartX, currChartY, currChartWidth, currChartHeight), shown, shown.rect());
                m_pictureDrawn = true;
            }
        }

        const QColor textColour(0x88, 0x88, 0x88);
        g.setPen(textColour);
        // The title and the copyright line each keep to one line inside the
        // frame: on a narrow canvas they end in an ellipsis instead of being
        // cut at both ends or wrapped below the canvas's edge.
        const qreal textRoom = qMax(0, W - 2 * 4);
        g.setFont(designFont(QStringLiteral("Helvetica"), 25, true));
        {
            const QFontMetricsF fm(g.font());
            const QString shownTitle = fm.elidedText(title, Qt::ElideRight, textRoom);
            const int TW = int(fm.horizontalAdvance(shownTitle));
            const int TH = shownTitle.isEmpty()
                               ? 0
                               : int(fm.boundingRect(QRectF(0, 0, W, INT_MAX), Qt::TextWordWrap, shownTitle).height());
            const int TX = int(W / 2.0 - TW / 2.0);
            const int TY = int(T / 2.0 + TH / 2.0);
            if (!marginMode)
                g.drawText(QPointF(TX, TY - fm.descent()), shownTitle);
        }

        g.setFont(designFont(QStringLiteral("Helvetica"), 12, true));
        {
            const QFontMetricsF fm(g.font());
            const QString copyright =
                fm.elidedText(Strings::translate(QStringLiteral("COPYRIGHT_LINE")), Qt::ElideRight, textRoom);
            const int CH = int(fm.boundingRect(QRectF(0, 0, W, INT_MAX), Qt::TextWordWrap, copyright).height());
            const int CY = H - B + CH + 15;
            const int CX = int(W / 2.0 - fm.horizontalAdvance(copyright) / 2.0);
            g.drawText(QPointF(CX, CY - fm.descent()), copyright);
        }

        if (drawBorder) {
            g.setPen(QPen(QColor(0, 0, 0), 0));
            g.setBrush(Qt::NoBrush);
            g.drawRect(QRect(0, 0, W - 1, H - 1));
        }
    });
}

void Window1::DrawPictureToGraphics(const QImage &picture, const QString &title, PictureCanvas *graphics,
                                    bool drawBorder, bool useBuffer, bool marginMode) {
    if (!graphics)
        return;
    const qreal ratio = graphics->devicePixelRatioF();
    QImage surface(graphics->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    if (surface.isNull()) {
        graphics->setImage(QImage());
        return;
    }
    surface.setDevicePixelRatio(ratio);
    surface.fill(Qt::white);
    DrawPictureToGraphics(picture, title, surface, drawBorder, useBuffer, marginMode);
    graphics->setImage(surface);
}

void Window1::imageCanvas_Paint(PictureCanvas *canvas) {
    AppState *app = AppState::instance();
    if (!app)
        return;
    app->debugLog(QStringLiteral("Paint"));
    // The view is composed again only when the canvas's size has changed
    // since it was composed; every change of what is shown composes it anew.
    if (!app->currPicture.isNull() && canvas->image().deviceIndependentSize().toSize() != canvas->size())
        DrawPictureToGraphics(app->currPicture, app->currTitle, canvas, true, true, false);
}

bool Window1::imageCanvas_MouseDown(PictureCanvas *canvas, int x, int y, Qt::KeyboardModifiers modifiers) {
    AppState *app = AppState::instance();
    if (!app || !app->myDBUtils)
        return false;
    if (app->currItemType.compare(QStringLiteral("charts"), Qt::CaseInsensitive) != 0)
        return false;
    const int row = ItemsList->ListIndex();
    if (row < 0)
        return false;
    // A picture drawn with no size has no areas to hit, and a chart whose
    // picture could not be drawn has none either: the stored place is then
    // that of an earlier picture.
    if (!m_pictureDrawn || currChartWidth <= 0 || currChartHeight <= 0)
        return false;

    const QString chartName = ItemsList->cell(row, 0);
    QString target;
    bool hit = false;
    {
        SqlStatement q = app->myDBUtils->txtDB.select(
            QStringLiteral("select ctc.*, c.original_width, c.original_height from Charts c, ChartTapCoords ctc "
                           "where ctc.chart_rowid = c.rowid and c.name like ? escape '\\'"),
            {escapeLikePattern(chartName) + QLatin1Char('%')});
        const bool frames = modifiers.testFlag(Qt::ShiftModifier);
        while (q.isValid() && !q.atEnd()) {
            const int left = q.integer(QStringLiteral("left"));
            const int top = q.integer(QStringLiteral("top"));
            const int originalWidth = q.integer(QStringLiteral("original_width"));
            const int originalHeight = q.integer(QStringLiteral("original_height"));
            const int width = q.integer(QStringLiteral("width"));
            const int height = q.integer(QStringLiteral("height"));
            // A chart stored without a size has nothing to scale its areas by.
            if (originalWidth > 0 && originalHeight > 0) {
                const double SX = double(currChartWidth) / originalWidth;
                const double SY = double(currChartHeight) / originalHeight;
                const int RX = int(left * SX + currChartX);
                const int RY = int(top * SY + currChartY);
                const int RW = int(width * SX);
                const int RH = int(height * SY);
                if (frames && canvas)
                    canvas->addFrame(QRect(RX, RY, RW, RH));
                if (RX < x && x < RX + RW && RY < y && y < RY + RH) {
                    target = q.text(QStringLiteral("target_point_name"));
                    hit = true;
                    break;
                }
            }
            q.next();
        }
    }
    if (hit)
        loadPointByName(target);
    return false;
}

// ---------------------------------------------------------------------------
// Showing an item

namespace {

// A file standing where the working folder belongs is removed; with
// createFolder a missing folder is made.
void checkWorkingFolder(bool createFolder) {
    const QString folder = AppState::workingFolder();
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        Utilities::recursiveDelete(folder);
    if (createFolder && !QFileInfo::exists(folder))
        QDir().mkpath(folder);
}

} // namespace

void Window1::loadPoint(int id) { showItemWithID(id, true); }

// A chart is shown as a point is, without a title above it.
void Window1::loadChart(int id) { showItemWithID(id, false); }

void Window1::showItemWithID(int id, bool withTitle) {
    AppState *app = AppState::instance();
    if (!app)
        return;
    ListItem item;
    item.myID = id;
    // The picture first: it fills the item's name and type from the id.
    app->currPicture = item.GetPicture();
    app->currTitle = withTitle ? item.myName : QString();
    app->currItemType = item.ItemType;
    DrawPictureToGraphics(app->currPicture, app->currTitle, imageCanvas, true, true, false);
    app->currItemHTML = item.GetText();
    checkWorkingFolder(false);
    loadHTMLPage(ItemInformation, app->currItemHTML);
}

void Window1::loadChannel(const QString &name) {
    AppState *app = AppState::instance();
    if (!app)
        return;
    const QString overviewName = name + QStringLiteral(" All");
    ListItem item;
    item.myName = overviewName;
    item.populateMyIDBasedOnMyName();
    app->currPicture = item.GetPicture();
    app->currTitle = QString();
    app->currItemType = QStringLiteral("Channel");
    DrawPictureToGraphics(app->currPicture, QString(), imageCanvas, true, true, false);
    QString page = item.GetText();
    page.replace(overviewName, name);
    app->currItemHTML = page;
    checkWorkingFolder(true);
    loadHTMLPage(ItemInformation, app->currItemHTML);
}

void Window1::loadPointByName(const QString &name) {
    AppState *app = AppState::instance();
    if (!app || !app->myDBUtils)
        return;
    int id = -1;
    {
        SqlStatement q = app->myDBUtils->txtDB.select(
            QStringLiteral("select rowid, * from PointInformation where point_name = ?"), {name});
        if (!q.isValid() || q.atEnd())
            return;
        id = q.integer(QStringLiteral("rowid"));
    }
    loadPoint(id);
}

// ---------------------------------------------------------------------------
// Search

namespace {

void setTextColour(QLineEdit *field, const QColor &colour) {
    QPalette pal = field->palette();
    pal.setColor(QPalette::Text, colour);
    field->setPalette(pal);
}

} // namespace

// Selecting the text is left to how the focus came (see eventFilter).
void Window1::searchField_GotFocus() {
    if (searchField->text().compare(SearchCue, Qt::CaseInsensitive) == 0) {
        // Taking the cue sentence away is no request to search.
        const QSignalBlocker quiet(searchField);
        searchField->clear();
    }
    setTextColour(searchField, QColor(0, 0, 0));
}

void Window1::searchField_LostFocus() { setTextColour(searchField, QColor(0x7B, 0x7B, 0x7B)); }

void Window1::searchField_TextChange() {
    // Emptying the field is the one change that searches by itself.
    if (searchField->text().isEmpty())
        doSearch();
}

bool Window1::searchField_KeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        doSearch();
    return false;
}

void Window1::SearchButton_Action() { doSearch(); }

bool Window1::ClearSearchIcon_MouseDown(int, int) {
    {
        // The search below is the only one.
        const QSignalBlocker quiet(searchField);
        searchField->clear();
    }
    doSearch();
    return false;
}

void Window1::SearchFocusTimer_Action() {
    // Handed back after a search started elsewhere (the button, the clear
    // icon), the field comes with its text selected, as if the user had
    // come to it.
    const bool entering = !searchField->hasFocus();
    searchField->setFocus(Qt::OtherFocusReason);
    if (entering && searchField->hasFocus())
        searchField->selectAll();
    setTimerMode(SearchFocusTimer, TimerMode::Off);
}

void Window1::doSearch() {
    AppState *app = AppState::instance();
    const QString term = searchField->text().trimmed();
    if (app && app->myDBUtils)
        app->myDBUtils->searchTerm = term;
    // Every folder is closed and opened again under the new term, so the
    // whole tree lists only what matches; without a term the list goes back
    // to how it started, with only "Points" open.
    ItemsList->setAllExpanded(false);
    if (!term.isEmpty())
        ItemsList->setAllExpanded(true);
    else
        ItemsList->setExpanded(0, true);
    ItemsList->scrollToTop();
    // The focus goes back to the field, so the user can go on typing.
    SearchFocusTimer->setInterval(100);
    setTimerMode(SearchFocusTimer, TimerMode::Single);
}

// ---------------------------------------------------------------------------
// The icon buttons

bool Window1::ShowTextButton_MouseDown(int, int) {
    showText = !showText;
    if (showText) {
        ShowTextButton->icon = hide_text_icon();
        ShowTextButton->overIcon = hide_text_over();
    } else {
        ShowTextButton->icon = show_text_icon();
        ShowTextButton->overIcon = show_text_over();
    }
    ShowTextButton->showIcon(1);
    HandleResize();
    return false;
}

bool Window1::FlipButton_MouseDown(int, int) {
    AppState *app = AppState::instance();
    if (!app)
        return false;
    // Charts, channels and the instructions are never mirrored: for them the
    // setting only changes how the next point is drawn.
    app->flipImage = !app->flipImage;
    DrawPictureToGraphics(app->currPicture, app->currTitle, imageCanvas, true, true, false);
    return false;
}

bool Window1::NotesIcon_MouseDown(int, int) {
    // Without a selected row (its row closed away, say) there is no item
    // whose note could be edited.
    const int row = ItemsList->ListIndex();
    if (row < 0 || row >= ItemsList->ListCount())
        return false;
    // A note's key: a channel row keeps the rowid of its overview entry in
    // column 3 and its code in column 1; point and chart rows keep their
    // rowid in column 1 and their type in column 3 (empty for charts).
    qint32 itemID = 0;
    QString itemType;
    switch (ItemsList->rowKind(row)) {
    case RowKind::Channel:
        itemID = CustomListBox::cellNumber(ItemsList->cell(row, 3));
        itemType = ItemsList->cell(row, 1);
        break;
    case RowKind::Point:
    case RowKind::Chart:
        itemID = CustomListBox::cellNumber(ItemsList->cell(row, 1));
        itemType = ItemsList->cell(row, 3);
        break;
    case RowKind::TopFolder:
    case RowKind::Protocol:
    case RowKind::PrimaryGroup:
    case RowKind::SecondaryGroup:
    case RowKind::ConditionalGroup:
    case RowKind::ConditionLabel:
        // Folders and protocols keep no notes; a key made from their cells
        // would belong to no item.
        return false;
    }
    NotesEditWindow::editNoteFor(itemID, itemType);
    return false;
}

// "Create New Quiz..." and every quiz by name; the choice opens its window.
bool Window1::QuizIcon_MouseDown(int, int) {
    QuizMenu::popUp(QCursor::pos(), this);
    return false;
}

// The print button is never shown or enabled, so printing is never asked for.
bool Window1::PrintButton_MouseDown(int, int) {
    DoPrinting();
    return false;
}

void Window1::DoPrinting() {
    AppState *app = AppState::instance();
    if (!app)
        return;
    auto fail = [](const QString &why) {
        if (AppState *a = AppState::instance())
            a->debugLog(QStringLiteral("Cannot print: ") + why);
        MsgBox(QStringLiteral("Sorry, the page could not be printed."));
    };

    // The working folder, with the picture in it.
    const QString folder = AppState::workingFolder();
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir() && !QFile::remove(folder))
        return fail(QStringLiteral("a file stands where the working folder belongs: ") + folder);
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return fail(QStringLiteral("the working folder cannot be made: ") + folder);
    const QString file = QDir(folder).filePath(QStringLiteral("pointImg.jpg"));
    const QUrl url = QUrl::fromLocalFile(file);
    QImage picture;
    if (!app->currPicture.isNull()) {
        if (!app->currPicture.save(file, "JPEG"))
            return fail(QStringLiteral("the picture cannot be written: ") + file);
        picture = QImage(file);
        if (picture.isNull())
            return fail(QStringLiteral("the picture cannot be read back: ") + file);
    }

    // An item without a picture is printed without one.
    QString page = QStringLiteral("<HTML><BODY><CENTER><H2>") + app->currTitle + QStringLiteral("</H2>");
    if (!picture.isNull())
        page += QStringLiteral("<img src=\"") + url.toString() + QStringLiteral("\" width=300>");
    page += QStringLiteral("</CENTER><BR><BR>") + app->currItemHTML;
    loadHTMLPage(ItemInformationPrinter, page);
    // The view loads nothing by itself: it is handed the picture just saved.
    QTextDocument *document = ItemInformationPrinter->document();
    if (!picture.isNull()) {
        document->addResource(QTextDocument::ImageResource, url, picture);
        document->markContentsDirty(0, document->characterCount());
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(app->currTitle.isEmpty() ? QStringLiteral("Tessaly") : app->currTitle);
    if (!printDialog || !printDialog(printer))
        return; // cancelled
    ItemInformationPrinter->print(&printer);
    if (printer.printerState() == QPrinter::Error)
        fail(QStringLiteral("the printer reported an error"));
}
