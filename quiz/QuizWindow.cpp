#include "QuizWindow.h"

#include "AppState.h"
#include "MenuBar1.h"
#include "DBUtils.h"
#include "EdgeLocks.h"
#include "FittedText.h"
#include "PictureDrawing.h"
#include "PageView.h"
#include "QuizHost.h"
#include "ManageQuizWindow.h"
#include "QuizData.h"
#include "WindowPlace.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QWindow>

#include <climits>

namespace {

QPointer<QuizWindow> g_window;

constexpr int DesignWidth = 800;
constexpr int DesignHeight = 600;

QFont designFont(const QString &family, int pixelSize, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

bool hasRow(const SqlStatement &q) { return q.isValid() && !q.atEnd(); }

constexpr Qt::WindowStates WholeScreen = Qt::WindowMaximized | Qt::WindowFullScreen;

// Asks again for the state that a hidden window was handed when the window
// system shows it in another. A window manager that is still withdrawing the
// window from its last hiding when the window is shown again clears the state
// that the program set on it meanwhile and shows it normal, or keeps the
// state that it had before. Whatever the window manager has told of the
// window's state has arrived by the time the window is first exposed. A state
// that the program asks for in between, or a new hiding, ends the watch.
class HandedOverState : public QObject {
public:
    HandedOverState(QWidget *window, Qt::WindowStates wanted) : QObject(window), m_window(window), m_wanted(wanted) {
        window->installEventFilter(this);
        window->windowHandle()->installEventFilter(this);
    }
    // (A deleted filter drops out of the lists that it is in by itself.)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_window) {
            if ((event->type() == QEvent::WindowStateChange && !event->spontaneous()) || event->type() == QEvent::Hide)
                deleteLater();
        } else if (event->type() == QEvent::Expose && m_window->windowHandle()->isExposed()) {
            if ((m_window->windowHandle()->windowStates() & WholeScreen) != m_wanted)
                m_window->setWindowState((m_window->windowState() & ~WholeScreen) | m_wanted);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
    Qt::WindowStates m_wanted;
};

// The window takes the state that it has been handed when it is next shown.
void keepStateUntilShown(QWidget *window, Qt::WindowStates wanted) {
    // An earlier watch gives way to this one. The children are gone through
    // in a copy of their list, which a deleted child leaves.
    const QObjectList children = window->children();
    for (QObject *child : children)
        delete dynamic_cast<HandedOverState *>(child);
    if (window->isVisible())
        return;
    window->winId(); // the native window, to be watched
    new HandedOverState(window, wanted);
}

} // namespace

// ---------------------------------------------------------------------------
// The picture canvas

QuizPictureCanvas::QuizPictureCanvas(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QuizPictureCanvas::paintEvent(QPaintEvent *) {
    QPainter g(this);
    if (paintHandler)
        paintHandler(this, g);
}

// ---------------------------------------------------------------------------
// The single window

QuizWindow *QuizWindow::instance() {
    if (!g_window)
        g_window = new QuizWindow();
    return g_window;
}

QuizWindow *QuizWindow::existingInstance() { return g_window; }

QuizWindow::QuizWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint) {
    setObjectName(QStringLiteral("QuizWindow"));
    setWindowTitle(QStringLiteral("Quiz"));
    m_menuBar = new WindowMenuBar(this);
    m_content = m_menuBar->contentArea();
    resize(m_menuBar->windowSizeFor(QSize(DesignWidth, DesignHeight)));
    setMinimumSize(m_menuBar->windowSizeFor(QSize(DesignWidth, DesignHeight)));
    setMaximumSize(32000, 32000);
    m_menuBar->place();
    m_anchors = std::make_unique<EdgeLocks>(QSize(DesignWidth, DesignHeight));
    CreateControls();
    Event_Open();
}

QuizWindow::~QuizWindow() = default;

void QuizWindow::CreateControls() {
    const Qt::Edges LT = Qt::LeftEdge | Qt::TopEdge;
    const Qt::Edges LTR = LT | Qt::RightEdge;
    const Qt::Edges RB = Qt::RightEdge | Qt::BottomEdge;

    auto place = [this](QWidget *w, const char *name, int left, int top, int width, int height, Qt::Edges edges,
                        bool visible) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(left, top, width, height);
        w->setVisible(visible);
        m_anchors->lock(w, edges);
    };
    auto label = [&](const char *name, const QString &text, int left, int top, int width, int height, int size,
                     bool bold, Qt::Alignment alignment, const QColor &colour, Qt::Edges edges) {
        auto *l = new QLabel(text, m_content);
        place(l, name, left, top, width, height, edges, false);
        l->setFont(designFont(QStringLiteral("Arial"), size, bold));
        l->setAlignment(alignment | Qt::AlignVCenter);
        l->setTextFormat(Qt::PlainText); // quiz and point names are shown as they are stored
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, colour);
        l->setPalette(pal);
        return l;
    };
    auto button = [&](const char *name, const QString &text, int left, int top, int width, int height,
                      Qt::Edges edges) {
        auto *b = new QPushButton(text, m_content);
        place(b, name, left, top, width, height, edges, false);
        b->setAutoDefault(false);
        return b;
    };

    Separator1 = new QFrame(m_content);
    place(Separator1, "Separator1", 0, 556, 800, 6, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge, true);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);

    ExitQuizButton =
        button("ExitQuizButton", QStringLiteral("Exit Quiz"), 20, 568, 126, 20, Qt::LeftEdge | Qt::BottomEdge);
    ExitQuizButton->setVisible(true);
    connect(ExitQuizButton, &QPushButton::clicked, this, &QuizWindow::ExitQuizButton_Action);

    PointInfoViewer = new QTextBrowser(m_content);
    place(PointInfoViewer, "PointInfoViewer", 20, 100, 36, 47, Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge, false);
    PointInfoViewer->setOpenLinks(false);
    PointInfoViewer->setOpenExternalLinks(false);

    ProgressLabel = label("ProgressLabel", QStringLiteral("Item 14 of 22"), 163, 35, 474, 24, 16, false,
                          Qt::AlignHCenter, Qt::black, LTR);
    TitleLabel = label("TitleLabel", QStringLiteral("Quiz Title Here"), 163, 8, 474, 24, 22, false, Qt::AlignHCenter,
                       Qt::black, LTR);
    QuestionLabel = label("QuestionLabel", QStringLiteral("What point is pictured below?"), 163, 64, 474, 24, 16, false,
                          Qt::AlignHCenter, Qt::black, LTR);

    PointImageCanvas = new QuizPictureCanvas(m_content);
    place(PointImageCanvas, "PointImageCanvas", 20, 159, 36, 45, LTR | Qt::BottomEdge, false);
    PointImageCanvas->paintHandler = [this](QuizPictureCanvas *canvas, QPainter &g) {
        PointImageCanvas_Paint(canvas, g);
    };

    RevealSolutionButton = button("RevealSolutionButton", QStringLiteral("Reveal Solution"), 580, 524, 200, 20, RB);
    RevealSolutionButton->setFont(designFont(QStringLiteral("Arial"), 14));
    RevealSolutionButton->setDefault(true);
    connect(RevealSolutionButton, &QPushButton::clicked, this, &QuizWindow::RevealSolutionButton_Action);

    YesButton = button("YesButton", QStringLiteral("Yes"), 488, 524, 80, 20, RB);
    connect(YesButton, &QPushButton::clicked, this, &QuizWindow::YesButton_Action);
    NoButton = button("NoButton", QStringLiteral("No"), 396, 524, 80, 20, RB);
    connect(NoButton, &QPushButton::clicked, this, &QuizWindow::NoButton_Action);

    CorrectLabel = label("CorrectLabel", QStringLiteral("Were you correct?"), 84, 522, 300, 24, 16, true,
                         Qt::AlignRight, Qt::black, RB);

    FinalScoreNumberLabel = label("FinalScoreNumberLabel", QStringLiteral("84%"), 163, 100, 474, 228, 100, true,
                                  Qt::AlignHCenter, QColor(0x00, 0x01, 0x94), LTR);
    WantToRetryLabel = label("WantToRetryLabel", QStringLiteral("Would you like to retry the items you missed? "), 163,
                             333, 474, 24, 18, false, Qt::AlignHCenter, Qt::black, LTR);

    RetryNoButton = button("RetryNoButton", QStringLiteral("No"), 341, 427, 118, 20, LTR);
    connect(RetryNoButton, &QPushButton::clicked, this, &QuizWindow::RetryNoButton_Action);
    RetryYesButton = button("RetryYesButton", QStringLiteral("Yes"), 341, 376, 118, 20, LTR);
    RetryYesButton->setDefault(true);
    connect(RetryYesButton, &QPushButton::clicked, this, &QuizWindow::RetryYesButton_Action);

    // Keyboard order.
    QWidget::setTabOrder(ExitQuizButton, RevealSolutionButton);
    QWidget::setTabOrder(RevealSolutionButton, YesButton);
    QWidget::setTabOrder(YesButton, NoButton);
    QWidget::setTabOrder(NoButton, RetryNoButton);
    QWidget::setTabOrder(RetryNoButton, RetryYesButton);
}

void QuizWindow::Event_Open() {
    // The window opens where the main window is, at its size.
    if (QWidget *main = quizHostWindow())
        takeFrameOf(main);
}

// ---------------------------------------------------------------------------
// Place and size

int QuizWindow::Left() const { return geometry().x(); }
int QuizWindow::Top() const { return geometry().y(); }
int QuizWindow::Width() const { return m_content->width(); }
int QuizWindow::Height() const { return m_content->height(); }

void QuizWindow::setFrame(int left, int top, int width, int height) {
    const QSize size = m_menuBar->windowSizeFor(QSize(width, height)).expandedTo(minimumSize());
    setGeometry(left, top, size.width(), size.height());
    m_menuBar->place();
    applyAnchors();
}

void QuizWindow::handOverFrame(QWidget *from, QWidget *to) {
    const Qt::WindowStates whole = WholeScreen;
    const Qt::WindowStates state = from->windowState() & whole;
    const QRect normal = from->normalGeometry();
    if (state && normal.isValid()) {
        // Restored later, the window comes back at the other's normal place
        // and size. The window system restores a window to the place that
        // it last had in the normal state, and a hidden widget passes a new
        // place on only when shown, by when it is maximized again: the
        // native window is made normal and given the place now.
        to->setWindowState(to->windowState() & ~whole);
        to->setGeometry(normal);
        if (QWindow *native = to->windowHandle())
            native->setGeometry(normal);
        to->setWindowState((to->windowState() & ~whole) | state);
        // The window system reports both changes of state afterwards. Taken
        // in while the window is hidden and still at the normal place, they
        // leave that place its normal one; taken in once it is shown as
        // large as the screen, they would make the screen's size its normal
        // one, which the next hand-over would pass on.
        keepStateUntilShown(to, state);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    // The state goes first. Moving or resizing a window forgets that it is
    // maximized, but only on the widget's side: the native window (hidden
    // here) would still come back maximized when shown, and asking for the
    // normal state afterwards would change nothing.
    to->setWindowState(to->windowState() & ~whole);
    // The place inside the frame: both windows have the same decorations, so
    // their frames meet as well. A hidden window's own frame is not known
    // for sure (after being maximized it has none), so placing it by its
    // outer corner could put it off by the height of the title bar.
    to->setGeometry(from->geometry());
    keepStateUntilShown(to, state);
}

void QuizWindow::takeFrameOf(QWidget *other) {
    handOverFrame(other, this);
    // Taken from a main window partly off the screen, the frame would open
    // the quiz with its buttons out of reach: it is moved into the available
    // area, its size kept where it fits. The two windows have the same
    // decorations, so the main window's frame, known while it is shown, is
    // this window's too.
    const QScreen *screen = other->screen();
    if (screen && !(windowState() & WholeScreen)) {
        QMargins frame = other->windowHandle() ? other->windowHandle()->frameMargins() : QMargins();
        if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
            frame = QMargins(); // a frame still being made
        const QRect whole = geometry().marginsAdded(frame);
        const QRect inside = WindowPlace::keptInside(screen->availableGeometry(), whole);
        if (inside != whole)
            setGeometry(inside.marginsRemoved(frame));
    }
    // A hidden window gets its resize event only when shown: place the
    // controls now, for the layouts that run before.
    m_menuBar->place();
    applyAnchors();
}

void QuizWindow::giveFrameTo(QWidget *other) { handOverFrame(this, other); }

void QuizWindow::applyAnchors() {
    m_anchors->apply(m_content->size());
    // A long title is cut at its end to the label's new width.
    if (!TitleLabel->isHidden())
        Utilities::setFittedText(TitleLabel, myQuizTitle);
    // A description question's page keeps filling the width between the
    // margins; in the answer it stays the right pane beside the picture.
    if (!PointInfoViewer->isHidden() && PointImageCanvas->isHidden()) {
        const QRect r = PointInfoViewer->geometry();
        PointInfoViewer->setGeometry(20, r.y(), Width() - 40, r.height());
        m_anchors->recapture(PointInfoViewer);
    }
}

void QuizWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyAnchors();
}

// ---------------------------------------------------------------------------
// The four states

namespace {

void hideAll(std::initializer_list<QWidget *> widgets) {
    for (QWidget *w : widgets)
        w->setVisible(false);
}

void showAll(std::initializer_list<QWidget *> widgets) {
    for (QWidget *w : widgets)
        w->setVisible(true);
}

} // namespace

void QuizWindow::SetUpTextQuestionUI() {
    applyAnchors();
    hideAll({FinalScoreNumberLabel, NoButton, CorrectLabel, PointImageCanvas, RetryNoButton, RetryYesButton, YesButton,
             WantToRetryLabel});
    const int top = QuestionLabel->y() + QuestionLabel->height() + 20;
    const int bottom = RevealSolutionButton->y() - 20;
    PointInfoViewer->setGeometry(20, top, Width() - 40, bottom - top);
    m_anchors->recapture(PointInfoViewer);
    showAll(
        {ExitQuizButton, PointInfoViewer, ProgressLabel, QuestionLabel, RevealSolutionButton, Separator1, TitleLabel});
    QuestionLabel->setText(QStringLiteral("What point is described below?"));
}

void QuizWindow::SetUpImageQuestionUI() {
    applyAnchors();
    hideAll({FinalScoreNumberLabel, NoButton, PointInfoViewer, CorrectLabel, RetryNoButton, RetryYesButton, YesButton,
             WantToRetryLabel});
    const int top = QuestionLabel->y() + QuestionLabel->height() + 20;
    const int bottom = RevealSolutionButton->y() - 20;
    PointImageCanvas->setGeometry(20, top, Width() - 40, bottom - top);
    m_anchors->recapture(PointImageCanvas);
    showAll(
        {ExitQuizButton, PointImageCanvas, ProgressLabel, QuestionLabel, RevealSolutionButton, Separator1, TitleLabel});
    QuestionLabel->setText(QStringLiteral("What point is pictured below?"));
}

void QuizWindow::SetUpAnswerUI() {
    applyAnchors();
    hideAll({FinalScoreNumberLabel, RetryNoButton, RetryYesButton, WantToRetryLabel, RevealSolutionButton});
    const int top = QuestionLabel->y() + QuestionLabel->height() + 20;
    const int bottom = RevealSolutionButton->y() - 20;
    PointImageCanvas->setGeometry(20, top, int((Width() - 40 - 20) / 2.0), bottom - top);
    const QRect canvas = PointImageCanvas->geometry();
    PointInfoViewer->setGeometry(canvas.x() + canvas.width() + 20, canvas.y(), canvas.width(), canvas.height());
    m_anchors->recapture(PointImageCanvas);
    m_anchors->recapture(PointInfoViewer);
    showAll({CorrectLabel, YesButton, NoButton, ExitQuizButton, PointInfoViewer, ProgressLabel, QuestionLabel,
             Separator1, TitleLabel, PointImageCanvas});
}

void QuizWindow::SetUpFinalUI() {
    applyAnchors();
    hideAll({NoButton, PointInfoViewer, CorrectLabel, YesButton, PointImageCanvas, RevealSolutionButton});
    showAll({FinalScoreNumberLabel, RetryNoButton, RetryYesButton, WantToRetryLabel, ExitQuizButton, ProgressLabel,
             QuestionLabel, Separator1, TitleLabel});
}

void QuizWindow::setUpQuestionUI() {
    if (quizType == QLatin1String("images"))
        SetUpImageQuestionUI();
    else
        SetUpTextQuestionUI();
}

// ---------------------------------------------------------------------------
// The picture

void QuizWindow::DrawPictureToGraphics(const QImage &picture, const QString &title, QImage &g, bool drawBorder,
                                       bool useBuffer, bool marginMode) {
    // The picture fills the whole area: there is no title band above it and
    // no copyright line below it, as there are in the main window.
    paintOnWhite(g, useBuffer, [&](QPainter &p, int W, int H) {
        if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
            const QImage shown = shownPicture(picture);
            const double A = marginMode ? H - H / 20.0 : double(H);
            const QRectF fitted = fitPicture(shown.size(), W, A, marginMode);
            p.drawImage(QRect(int(fitted.x()), int(fitted.y()), int(fitted.width()), int(fitted.height())), shown,
                        shown.rect());
        }

        if (!marginMode && !title.isEmpty()) {
            p.setPen(QColor(0x88, 0x88, 0x88));
            p.setFont(designFont(QStringLiteral("Helvetica"), 25, true));
            const QFontMetricsF fm(p.font());
            const int TW = int(fm.horizontalAdvance(title));
            const int TH = int(fm.boundingRect(QRectF(0, 0, W, INT_MAX), Qt::TextWordWrap, title).height());
            p.drawText(QPointF(int(W / 2.0 - TW / 2.0), int(TH / 2.0)), title);
        }

        if (drawBorder) {
            p.setPen(QPen(QColor(0, 0, 0), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(0, 0, W - 1, H - 1));
        }
    });
}

void QuizWindow::PointImageCanvas_Paint(QuizPictureCanvas *canvas, QPainter &g) {
    const qreal ratio = canvas->devicePixelRatioF();
    QImage surface(canvas->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    if (surface.isNull())
        return;
    surface.setDevicePixelRatio(ratio);
    DrawPictureToGraphics(currPointImage, QString(), surface, true, true, false);
    g.drawImage(QPoint(0, 0), surface);
}

// ---------------------------------------------------------------------------
// The run

QuizWindow::LoadOutcome QuizWindow::loadQuiz(qint32 id) {
    SqlConnection *quiz = QuizData::quizDB();
    SqlConnection *content = QuizData::txtDB();
    if (!quiz || !content) {
        QuizData::readFailed(true);
        return LoadOutcome::ReadFailed;
    }

    QString title;
    QList<qint32> itemIDs;
    {
        SqlStatement q = quiz->select(
            QStringLiteral("select q.name, i.item_id from Quiz q, QuizItem i where q.id = i.quiz_id and q.id = ? "
                           "order by random()"),
            {id});
        if (hasRow(q))
            title = q.text(0);
        for (; q.isValid() && !q.atEnd(); q.next())
            itemIDs.append(q.integer(1));
        if (!q.isValid() || q.failed()) {
            QuizData::readFailed(true);
            return LoadOutcome::ReadFailed;
        }
    }

    QList<QuizItem> items;
    for (const qint32 itemID : itemIDs) {
        QString name, type;
        {
            const SqlStatement q = content->select(
                QStringLiteral("select point_name, type from PointInformation where rowid = ?"), {itemID});
            if (!hasRow(q))
                continue; // the point no longer exists
            name = q.text(0);
            type = q.text(1);
        }
        if (QuizData::isOverviewEntry(name, type)) {
            // The overview entry asks all the channel's other points, as one
            // block in an order of its own.
            SqlStatement q =
                content->select(QStringLiteral("select rowid from PointInformation where type = ? and point_name != ? "
                                               "order by random()"),
                                {type, name});
            for (; q.isValid() && !q.atEnd(); q.next()) {
                QuizItem item;
                item.pointID = q.integer(0);
                items.append(item);
            }
        } else {
            QuizItem item;
            item.pointID = itemID;
            items.append(item);
        }
    }
    if (items.isEmpty())
        return LoadOutcome::NothingToAsk;

    quizID = id;
    quizItems = items;
    myQuizTitle = title;
    setUpQuestionUI();
    Utilities::setFittedText(TitleLabel, myQuizTitle);
    StartQuiz();
    return LoadOutcome::Loaded;
}

void QuizWindow::StartQuiz() {
    quizItemCount = 0;
    for (const QuizItem &item : std::as_const(quizItems))
        if (!item.shown)
            ++quizItemCount;
    currItemCount = 0;
    currItemIndex = -1;
    loadNextQuizPoint();
}

bool QuizWindow::questionOnScreen() const { return currItemIndex >= 0 && currItemIndex < quizItems.size(); }

void QuizWindow::loadNextQuizPoint() {
    ++currItemCount;
    ++currItemIndex;
    if (!questionOnScreen())
        return;
    if (!quizItems[currItemIndex].shown)
        loadPoint(quizItems[currItemIndex]);

    if (quizType == QLatin1String("text")) {
        if (currPointInfo)
            loadHTMLPage(PointInfoViewer, currPointInfo->getTextIncludingName(false));
    } else {
        PointImageCanvas->update();
    }
    ProgressLabel->setText(QStringLiteral("Item %1 of %2").arg(currItemCount).arg(quizItemCount));
}

void QuizWindow::loadPoint(QuizItem &item) {
    ListItem point;
    point.myID = item.pointID;
    point.populateMyNameBasedOnMyID();
    currPointInfo = point;
    AppState *app = AppState::instance();
    currPointImage =
        app && app->myDBUtils && !point.myName.isEmpty() ? app->myDBUtils->getDBImageNamed(point.myName) : QImage();
    item.shown = true;
}

void QuizWindow::RevealAnswer() {
    if (!questionOnScreen() || !currPointInfo)
        return;
    SetUpAnswerUI();
    loadHTMLPage(PointInfoViewer, currPointInfo->getTextIncludingName(true));
    QuestionLabel->setText(currPointInfo->myName);
    PointImageCanvas->update();
}

void QuizWindow::ShowNextQuestion() {
    setUpQuestionUI();
    for (const QuizItem &item : std::as_const(quizItems)) {
        if (!item.shown) {
            loadNextQuizPoint();
            return;
        }
    }

    SetUpFinalUI();
    int correct = 0;
    for (const QuizItem &item : std::as_const(quizItems))
        if (item.correct)
            ++correct;
    const int all = int(quizItems.size());
    QuestionLabel->setText(QStringLiteral("%1 out of %2 correct for a final score of:").arg(correct).arg(all));
    // A whole number of percent, rounded to the nearest.
    const int percent = all > 0 ? qRound(correct * 100.0 / all) : 0;
    FinalScoreNumberLabel->setText(QString::number(percent) + QStringLiteral("%"));
    if (correct == all) {
        RetryNoButton->setText(QStringLiteral("Close"));
        RetryYesButton->setVisible(false);
        WantToRetryLabel->setVisible(false);
    } else {
        RetryNoButton->setText(QStringLiteral("No"));
        RetryYesButton->setText(QStringLiteral("Yes"));
        WantToRetryLabel->setVisible(true);
        RetryYesButton->setVisible(true);
    }
}

void QuizWindow::RetryMissedItems() {
    QList<QuizItem> missed;
    for (const QuizItem &item : std::as_const(quizItems)) {
        if (item.correct)
            continue;
        QuizItem again = item;
        again.shown = false;
        missed.append(again);
    }
    if (missed.isEmpty())
        return;
    quizItems = missed;
    setUpQuestionUI();
    StartQuiz();
}

// ---------------------------------------------------------------------------
// Buttons

void QuizWindow::ExitQuizButton_Action() {
    if (QWidget *main = quizHostWindow()) {
        giveFrameTo(main);
        hide();
        main->show();
        main->raise();
        main->activateWindow();
    } else {
        hide();
    }
}

void QuizWindow::RevealSolutionButton_Action() { RevealAnswer(); }

void QuizWindow::YesButton_Action() {
    if (!questionOnScreen())
        return;
    quizItems[currItemIndex].correct = true;
    ShowNextQuestion();
}

void QuizWindow::NoButton_Action() {
    if (!questionOnScreen())
        return;
    quizItems[currItemIndex].correct = false;
    ShowNextQuestion();
}

void QuizWindow::RetryNoButton_Action() {
    hide();
    if (QWidget *main = quizHostWindow()) {
        main->show();
        main->raise();
    }
    ManageQuizWindow *editor = ManageQuizWindow::instance();
    editor->loadQuiz(myQuizTitle);
    editor->show();
    editor->raise();
    editor->activateWindow();
}

void QuizWindow::RetryYesButton_Action() { RetryMissedItems(); }

qint32 QuizWindow::getBGHeight() { return 0; }

qint32 QuizWindow::getBGTopOffset(qint32) { return 0; }

// ---------------------------------------------------------------------------
// Window events

void QuizWindow::keyPressEvent(QKeyEvent *event) {
    // Return presses the default button of the state shown.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!RevealSolutionButton->isHidden()) {
            RevealSolutionButton->click();
            return;
        }
        if (!RetryYesButton->isHidden()) {
            RetryYesButton->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void QuizWindow::closeEvent(QCloseEvent *event) {
    // The window has no close button; a close from the system leaves the
    // quiz as "Exit Quiz" does, so that the main window comes back.
    event->ignore();
    if (isVisible())
        ExitQuizButton_Action();
}
