#pragma once

#include "ListItem.h"
#include "QuizItem.h"
#include "myIconCanvas.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class EdgeLocks;
class QFrame;
class WindowMenuBar;
class QLabel;
class QPushButton;
class QTextBrowser;

// The canvas on which the quiz window shows a point's picture; the window
// draws it whenever it paints.
class QuizPictureCanvas : public QWidget {
    Q_OBJECT
public:
    explicit QuizPictureCanvas(QWidget *parent = nullptr);
    std::function<void(QuizPictureCanvas *, QPainter &)> paintHandler;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The window in which a quiz runs as a flash-card drill: a question shows a
// point's picture or its description, the user reveals the answer and grades
// himself, and after the last question the window shows the score and offers
// to ask the missed points again. Which controls are visible is the window's
// state: a question, the answer, or the score. There is one window, created
// on first use and afterwards shown and hidden; a run writes nothing to any
// database.
class QuizWindow : public QWidget, public myIconCanvasInterface {
    Q_OBJECT
public:
    // The single window, created on first use.
    static QuizWindow *instance();
    // The window if one exists, without creating it.
    static QuizWindow *existingInstance();
    ~QuizWindow() override;

    // Fields.
    qint32 quizID = 0;
    QList<QuizItem> quizItems; // the questions of the current pass, in the order asked
    qint32 quizItemCount = 0;  // the number of questions of the current pass
    qint32 currItemCount = 0;  // the 1-based number of the question shown
    qint32 currItemIndex = -1; // its index in quizItems; -1 before the first
    QString quizType;          // "images" or "text"
    QString myQuizTitle;
    QImage currPointImage;
    std::optional<ListItem> currPointInfo;

    // Controls, in creation order.
    QFrame *Separator1 = nullptr;
    QPushButton *ExitQuizButton = nullptr;
    QTextBrowser *PointInfoViewer = nullptr;
    QLabel *ProgressLabel = nullptr;
    QLabel *TitleLabel = nullptr;
    QLabel *QuestionLabel = nullptr;
    QuizPictureCanvas *PointImageCanvas = nullptr;
    QPushButton *RevealSolutionButton = nullptr;
    QPushButton *YesButton = nullptr;
    QPushButton *NoButton = nullptr;
    QLabel *CorrectLabel = nullptr;
    QLabel *FinalScoreNumberLabel = nullptr;
    QLabel *WantToRetryLabel = nullptr;
    QPushButton *RetryNoButton = nullptr;
    QPushButton *RetryYesButton = nullptr;

    // The window's place and the size of its content area below the menu
    // bar, in which the controls are placed.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    // Moves the window and sizes its content area, and places its controls
    // for the new size at once, also while it is hidden.
    void setFrame(int left, int top, int width, int height);
    // Takes over the outer frame of another window of the program (the main
    // window), menu bar and maximized state included, so that switching
    // between the two does not move anything on screen; gives it back the
    // same way. A frame taken partly off the screen is moved into the
    // available area, its size kept where it fits.
    void takeFrameOf(QWidget *other);
    void giveFrameTo(QWidget *other);
    // The frame of one window given to another: the normal state and the
    // same place and size inside the frame (both windows have the same
    // decorations), or the same state and restore size when maximized.
    static void handOverFrame(QWidget *from, QWidget *to);

    WindowMenuBar *menuBar() const { return m_menuBar; }

    // Handlers.
    // Gives the main window this window's place and size, hides this window
    // and shows the main window; the run is abandoned.
    void ExitQuizButton_Action();
    void PointImageCanvas_Paint(QuizPictureCanvas *canvas, QPainter &g);
    void RevealSolutionButton_Action();
    void YesButton_Action();
    void NoButton_Action();
    // Hides this window, shows the main window and reopens the quiz editor
    // on the quiz.
    void RetryNoButton_Action();
    void RetryYesButton_Action();

    // myIconCanvasInterface: no control of this window uses them.
    qint32 getBGHeight() override;
    qint32 getBGTopOffset(qint32 top) override;

    // What loading a quiz came to.
    enum class LoadOutcome {
        Loaded,       // the first question is shown
        NothingToAsk, // the quiz has no point to ask
        ReadFailed,   // the quizzes could not be read; the user has been told
    };
    // Reads the quiz's points in a new random order, a channel's overview
    // entry standing for all the channel's other points, and shows the first
    // question. Unless it is Loaded, the window is left as it was.
    LoadOutcome loadQuiz(qint32 id);
    void StartQuiz();
    void loadNextQuizPoint();
    void loadPoint(QuizItem &item);
    void RevealAnswer();
    // After a verdict: the next question, or the score after the last.
    void ShowNextQuestion();
    // Asks the points missed in the pass just ended again, in their order.
    void RetryMissedItems();

    // The four states.
    void SetUpTextQuestionUI();
    void SetUpImageQuestionUI();
    void SetUpAnswerUI();
    void SetUpFinalUI();

    // Fits the picture into the whole of the surface, centred on white,
    // mirrored when the main window's item asks for it; with drawBorder
    // framed in black. With marginMode a margin of a twentieth is kept and
    // no title is drawn.
    void DrawPictureToGraphics(const QImage &picture, const QString &title, QImage &g, bool drawBorder, bool useBuffer,
                               bool marginMode);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QuizWindow();
    void CreateControls();
    void Event_Open();
    // The question view of the run's quiz type.
    void setUpQuestionUI();
    bool questionOnScreen() const;
    void applyAnchors();

    std::unique_ptr<EdgeLocks> m_anchors;
    WindowMenuBar *m_menuBar = nullptr;
    QWidget *m_content = nullptr;
};
