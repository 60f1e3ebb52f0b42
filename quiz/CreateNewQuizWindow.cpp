/*
 * Asks for a quiz name and, on save, looks the name up in the quiz database, stores a new Quiz row
 * and hands over to the quiz editor loaded with that name. One window is kept in a guarded
 * pointer, made on the first instance() call and afterwards only shown or hidden. Saving is
 * reached from the save icon and from Return or Enter in the name field through the event filter;
 * cancelling is reached from the cancel icon and from reject(). A refused or failed save leaves
 * the window open with the name as typed. The background is painted over the content area below
 * the menu bar.
 */
#include "CreateNewQuizWindow.h"

#include "MenuBar1.h"
#include "MsgBox.h"
#include "ProjectPictures.h"
#include "DBUtils.h"
#include "FadedBackground.h"
#include "QuizHost.h"
#include "ManageQuizWindow.h"
#include "QuizData.h"
#include "ReturnKeyFollower.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

namespace {

// A QPointer turns null when the window is destroyed, so instance() then makes a new window
// instead of handing out a dangling pointer.
QPointer<CreateNewQuizWindow> g_window;

// The window was designed with text sizes in pixels.
QFont designFont(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// WindowText colours a label's text and Text colours an editable field's text; setting both lets
// the helper serve either kind of widget.
void setTextColour(QWidget *widget, const QColor &colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    widget->setPalette(pal);
}

} // namespace

const QString CreateNewQuizWindow::HelpText = QStringLiteral(
    "Quizzes are presented in flashcard-style format, in one of 2 modes.  The first mode shows the image of a point "
    "without the point name.  It is your job to think of the correct point name, then flip the image over to reveal "
    "both the correct point name and the text information about the point.  The second mode is similar but shows "
    "the text information about the point without the name, and when you flip it shows the image with the name "
    "revealed.  After each card is shown, you'll mark whether you thought of the correct name or not, and your "
    "score will be tracked so that you can further review the images you missed until you achieve a perfect score.  "
    "You can create as many quizzes as you like, and add as many points as you like to each quiz.  \n\n"
    "After you have created a new quiz, simply select the new quiz name from the list of quizzes on the home screen "
    "to add points or begin the quiz.");

const QString CreateNewQuizWindow::DuplicateNameMessage = QStringLiteral(
    "It appears that you have already created a quiz with this name.  Please change the name and try again.");

CreateNewQuizWindow *CreateNewQuizWindow::instance() {
    if (!g_window)
        g_window = new CreateNewQuizWindow();
    return g_window;
}

CreateNewQuizWindow *CreateNewQuizWindow::existingInstance() { return g_window; }

CreateNewQuizWindow::~CreateNewQuizWindow() = default;

CreateNewQuizWindow::CreateNewQuizWindow()
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("CreateNewQuizWindow"));
    setWindowTitle(QStringLiteral("Create A New Quiz"));
    m_menuBar = new WindowMenuBar(this);
    m_content = m_menuBar->contentArea();
    // The window is the 600×331 content area plus what the menu bar adds, so every geometry below
    // is in content-area coordinates.
    setFixedSize(m_menuBar->windowSizeFor(QSize(600, 331)));
    m_menuBar->place();
    setSizeGripEnabled(false);

    Label1 = new QLabel(QStringLiteral("New Quiz Name:"), m_content);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 21, 203, 20);
    Label1->setFont(designFont(18, true));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setTextInteractionFlags(Qt::NoTextInteraction);
    setTextColour(Label1, Qt::black);

    QuizNameField = new QLineEdit(m_content);
    QuizNameField->setObjectName(QStringLiteral("QuizNameField"));
    QuizNameField->setGeometry(227, 17, 309, 27);
    QuizNameField->setFont(designFont(16));
    {
        QPalette pal = QuizNameField->palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
        QuizNameField->setPalette(pal);
    }
    // Key presses in the field pass through eventFilter first, which takes Return and Enter before
    // the line edit sees them.
    QuizNameField->installEventFilter(this);

    Label2 = new QLabel(HelpText, m_content);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(20, 54, 560, 208);
    Label2->setWordWrap(true);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setTextInteractionFlags(Qt::NoTextInteraction);
    setTextColour(Label2, Qt::black);

    SaveIcon = new myIconCanvas(m_content);
    SaveIcon->setObjectName(QStringLiteral("SaveIcon"));
    SaveIcon->setGeometry(494, 267, 95, 55);
    SaveIcon->currImage = save_icon();
    // Gives the button its normal and hover images on the host's background colour.
    SaveIcon_Open(SaveIcon);
    connect(SaveIcon, &myIconCanvas::mouseDown, this, &CreateNewQuizWindow::SaveIcon_MouseDown);

    CancelIcon = new myIconCanvas(m_content);
    CancelIcon->setObjectName(QStringLiteral("CancelIcon"));
    CancelIcon->setGeometry(387, 267, 95, 55);
    CancelIcon->currImage = cancel_icon();
    CancelIcon_Open(CancelIcon);
    connect(CancelIcon, &myIconCanvas::mouseDown, this, &CreateNewQuizWindow::CancelIcon_MouseDown);

    setTabOrder(Label1, QuizNameField);
    setTabOrder(QuizNameField, Label2);
    // Typing goes straight into the name field when the window opens.
    QuizNameField->setFocus();
}

void CreateNewQuizWindow::SaveIcon_Open(myIconCanvas *button) {
    setUpIconButton(button, this, quizHostBackgroundColor(), save_icon(), save_over());
}

void CreateNewQuizWindow::CancelIcon_Open(myIconCanvas *button) {
    setUpIconButton(button, this, quizHostBackgroundColor(), cancel_icon(), cancel_over());
}

bool CreateNewQuizWindow::CreateNewQuiz() {
    // As typed: blanks are part of the name. A NUL is no character anyone
    // types, and the start takes a stored name that holds one for a damaged
    // file.
    const QString name = QuizNameField->text().remove(QChar(0));
    SqlConnection *db = QuizData::quizDB();
    if (!db) {
        MsgBox(DBUtils::DatabaseErrorMessage);
        return false;
    }

    // A look-up that fails is not taken for "no such quiz": storing the name
    // then could make a second quiz of the same name.
    bool exists = false;
    {
        // The name is bound as a parameter, so quotes or other SQL characters in it are compared
        // as text.
        const SqlStatement q = db->select(QStringLiteral("select id from Quiz where name = ?"), {name});
        if (!q.isValid()) {
            QuizData::log(QStringLiteral("Cannot look up the quiz name: ") + db->lastError());
            QuizData::readFailed(true);
            return false;
        }
        // A valid statement with no row means no quiz has the name; any row at all counts as a
        // duplicate.
        exists = !q.atEnd();
    }
    if (exists) {
        MsgBox(DuplicateNameMessage);
        return false;
    }
    SqlConnection *writer = QuizData::quizDBForWriting();
    // When there is no writer, exec is not called, and the log line falls back to an empty error
    // text.
    if (!writer || !writer->exec(QStringLiteral("insert into Quiz(name) values (?)"), {name})) {
        // Nothing was stored: the window stays with the name so that the
        // user can try again.
        QuizData::log(QStringLiteral("Cannot store the quiz: ") + (writer ? writer->lastError() : QString()));
        QuizData::reportWriteFailure();
        return false;
    }

    // The editor finds the new quiz by its name, so loadQuiz must follow the insert or it would
    // find no id.
    hide();
    ManageQuizWindow *editor = ManageQuizWindow::instance();
    editor->loadQuiz(name);
    editor->show();
    editor->raise();
    editor->activateWindow();
    return true;
}

bool CreateNewQuizWindow::QuizNameField_KeyDown(int key) {
    // Both keys count as taken even when the save is refused, so a Return never reaches the line
    // edit itself.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        CreateNewQuiz();
        return true;
    }
    return false;
}

bool CreateNewQuizWindow::SaveIcon_MouseDown(int, int) {
    CreateNewQuiz();
    return false;
}

bool CreateNewQuizWindow::CancelIcon_MouseDown(int, int) {
    hide();
    return false;
}

// QDialog::reject is not called, so no dialog result is set and rejected() is not emitted; the
// window is only hidden.
void CreateNewQuizWindow::reject() { CancelIcon_MouseDown(0, 0); }

qint32 CreateNewQuizWindow::getBGHeight() { return m_content->height(); }

// The background's top offset is the negated top, so a top of 22 gives -22.
qint32 CreateNewQuizWindow::getBGTopOffset(qint32 top) { return -top; }

bool CreateNewQuizWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == QuizNameField && event->type() == QEvent::KeyPress) {
        // The cast relies on the KeyPress check just above it.
        auto *key = static_cast<QKeyEvent *>(event);
        // A Return held down from before, such as the one that chose "Create
        // New Quiz..." in the quiz menu, repeats into the field as soon as
        // the field has the keyboard. Only a fresh press saves: a held key
        // must not store a quiz that the user never named.
        if (ReturnKeyFollower::isRepeatOfHeldKey(key))
            return true;
        if (QuizNameField_KeyDown(key->key()))
            return true;
    }
    // Ordinary typing and every other event continue to QDialog's filter, so the field still
    // receives them.
    return QDialog::eventFilter(watched, event);
}

void CreateNewQuizWindow::paintEvent(QPaintEvent *) {
    // The background lies behind the controls, below the menu bar.
    QPainter g(this);
    // After this translation, the painter's origin is the content area's top-left corner. The
    // background therefore starts below the menu bar and covers exactly the content area's size.
    g.translate(m_content->pos());
    paintFadedBackground(g, m_content->size(), m_background);
}
