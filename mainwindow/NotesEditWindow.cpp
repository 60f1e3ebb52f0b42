#include "NotesEditWindow.h"

#include "AppState.h"
#include "MsgBox.h"
#include "ProjectPictures.h"
#include "DBUtils.h"
#include "Database.h"
#include "ListItemSupervisor.h"
#include "CustomListBox.h"
#include "EdgeLocks.h"
#include "FadedBackground.h"
#include "SpellChecker.h"
#include "Window1.h"

#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextEdit>
#include <QTimer>

namespace {

QPointer<NotesEditWindow> g_editor;

// The icon buttons show the main window's background colour where the faded
// picture is missing (black before there is a main window).
QColor mainBackgroundColor() {
    const Window1 *main = Window1::existingInstance();
    return main ? main->backgroundColor() : QColor(0, 0, 0);
}

// The window was designed with text sizes in pixels.
QFont designFont(int pixelSize) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    return font;
}

constexpr int DesignWidth = 600;
constexpr int DesignHeight = 351;

// The notes file as the program holds it; null before there is one.
UserFile *notesFile() {
    AppState *app = AppState::instance();
    return app && app->myDBUtils ? &app->myDBUtils->notes : nullptr;
}

SqlConnection *notesConnection() {
    UserFile *file = notesFile();
    return file ? file->forReading() : nullptr;
}

void logLine(const QString &message) {
    if (AppState *app = AppState::instance())
        app->debugLog(message);
}

// The empty type is stored as an empty text, never as NULL, so that the
// chart notes it keys compare equal to ''.
QString storedType(const QString &type) { return type.isNull() ? QStringLiteral("") : type; }

// Centres the editor over the window it is shown within (over the screen
// without one), from where both are now, kept on that screen. The editor is
// placed so before every showing: neither where it was last left nor a
// position that the window system reported for it late, after it was hidden,
// decides where it opens.
void placeOver(QWidget *editor, QWidget *parent) {
    QWidget *over = parent ? parent->window() : nullptr;
    QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect target = over ? over->frameGeometry() : available;
    const QSize size = editor->frameGeometry().size();
    QPoint topLeft(target.center().x() - size.width() / 2, target.center().y() - size.height() / 2);
    if (available.isValid()) {
        topLeft.setX(
            qBound(available.left(), topLeft.x(), qMax(available.left(), available.right() + 1 - size.width())));
        topLeft.setY(
            qBound(available.top(), topLeft.y(), qMax(available.top(), available.bottom() + 1 - size.height())));
    }
    editor->move(topLeft);
}

// The longest stretch of the text between two places where a line may
// break, without the white space that ends it.
qsizetype longestUnbrokenRun(const QString &text) {
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype longest = 0;
    qsizetype from = 0;
    const auto measure = [&](qsizetype to) {
        qsizetype end = to;
        while (end > from && text.at(end - 1).isSpace())
            --end;
        longest = qMax(longest, end - from);
        from = to;
    };
    for (qsizetype at = lines.toNextBoundary(); at >= 0; at = lines.toNextBoundary())
        measure(at);
    measure(text.size());
    return longest;
}

// What pasted or dropped data puts into the note, as a text area takes it:
// markdown where it is offered first (as Qt's text areas take it), otherwise
// its plain text. HTML and rich text go in only as the plain text that comes
// with them, since only plain text is stored. Null when the data offers
// nothing to insert, and when what it offers would make a note of more than
// MaxNoteLength characters, with kept characters of the note staying, or has
// a longer run than MaxUnbrokenRun: then *refusal says why.
QTextDocumentFragment takenFrom(const QMimeData *source, qsizetype kept, QString *refusal) {
    if (!source)
        return {};
    static const QString markdownFormat = QStringLiteral("text/markdown");
    const QStringList formats = source->formats();
    const bool markdown = !formats.isEmpty() && formats.first() == markdownFormat;
    QTextDocumentFragment fragment;
    QString text;
    if (markdown) {
        QTextDocument read;
        read.setUndoRedoEnabled(false);
        // Read in one edit, as Qt reads plain text and HTML: otherwise each
        // piece of a paragraph lays out the whole paragraph read so far, and
        // one paragraph of 1,000,000 characters takes minutes.
        QTextCursor edit(&read);
        edit.beginEditBlock();
        read.setMarkdown(QString::fromUtf8(source->data(markdownFormat)));
        edit.endEditBlock();
        fragment = QTextDocumentFragment(&read);
        text = fragment.toPlainText();
    } else {
        text = source->text();
        if (text.isEmpty())
            return {};
    }
    if (kept + text.size() > NotesEditWindow::MaxNoteLength) {
        *refusal = NotesEditWindow::TooLongToPasteMessage;
        return {};
    }
    if (longestUnbrokenRun(text) > NotesEditWindow::MaxUnbrokenRun) {
        *refusal = NotesEditWindow::UnbrokenRunMessage;
        return {};
    }
    return markdown ? fragment : QTextDocumentFragment::fromPlainText(text);
}

// The note's text area. Text pasted or dropped into it that would make the
// note longer than the editor takes, or that has a run longer than a line
// can break, is refused whole, before the text area lays it out, and the user
// is told; the text as it was stays.
class NoteTextArea : public QTextEdit {
public:
    explicit NoteTextArea(QWidget *parent) : QTextEdit(parent) {
        connect(document(), &QTextDocument::contentsChange, this, &NoteTextArea::keepLongLayouts);
    }

private:
    // A paragraph longer than this keeps its layout between changes.
    static constexpr int LongParagraph = 10000;

    // Qt throws a paragraph's shaped text away once the paragraph is laid
    // out, and shapes the whole paragraph anew each time a position in it is
    // looked up: at every blink of the caret. In a paragraph of 1,000,000
    // characters that is a fifth of a second of work twice a second, for as
    // long as the editor is open. A long paragraph therefore keeps its shaped
    // text (some 30 bytes a character) until it changes again. The document
    // announces a change before it lays the changed paragraphs out anew.
    void keepLongLayouts(int from, int /*removed*/, int added) {
        for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= from + added;
             block = block.next())
            block.layout()->setCacheEnabled(block.length() > LongParagraph);
    }

    // The characters of the note; the document counts one more.
    qsizetype noteLength() const { return document()->characterCount() - 1; }

protected:
    // Pastes (the menu's, the keys', the middle button's) and drops.
    void insertFromMimeData(const QMimeData *source) override {
        QTextCursor cursor = textCursor();
        QString refusal;
        const QTextDocumentFragment taken =
            takenFrom(source, noteLength() - (cursor.selectionEnd() - cursor.selectionStart()), &refusal);
        if (!refusal.isEmpty()) {
            MsgBox(refusal);
            return;
        }
        if (taken.isEmpty())
            return;
        cursor.insertFragment(taken);
        setTextCursor(cursor);
        ensureCursorVisible();
    }

    // A drop is weighed before the text area acts on it: text moved within
    // the note is taken out before it goes in again, and would be lost if it
    // were refused then. A refused drop is not accepted, so that text dragged
    // from another program stays there too; the user is told once the drop
    // is over.
    void dropEvent(QDropEvent *event) override {
        if (!canInsertFromMimeData(event->mimeData())) {
            QTextEdit::dropEvent(event); // which takes nothing
            return;
        }
        const QTextCursor cursor = textCursor();
        const bool movedWithin = event->source() == viewport() && event->dropAction() == Qt::MoveAction;
        const qsizetype kept = noteLength() - (movedWithin ? cursor.selectionEnd() - cursor.selectionStart() : 0);
        QString refusal;
        takenFrom(event->mimeData(), kept, &refusal);
        if (refusal.isEmpty()) {
            QTextEdit::dropEvent(event);
            return;
        }
        // As if the drag had left: the drop caret goes.
        QDragLeaveEvent left;
        QTextEdit::dragLeaveEvent(&left);
        event->ignore();
        QTimer::singleShot(0, this, [refusal] { MsgBox(refusal); });
    }
};

QString maxNoteLengthText() { return QLocale(QLocale::English).toString(NotesEditWindow::MaxNoteLength); }

} // namespace

const QString NotesEditWindow::TooLongToPasteMessage =
    QStringLiteral("Sorry, a note can hold at most %1 characters, and this text would make it longer.  Nothing was "
                   "pasted.")
        .arg(maxNoteLengthText());

const QString NotesEditWindow::UnbrokenRunMessage =
    QStringLiteral("Sorry, this text has more than %1 characters in a row without a space or another place to break "
                   "a line, which a note cannot show.  Nothing was pasted.")
        .arg(QLocale(QLocale::English).toString(NotesEditWindow::MaxUnbrokenRun));

const QString NotesEditWindow::TooLongToSaveMessage =
    QStringLiteral("Sorry, a note can hold at most %1 characters, and this one is longer.  Please shorten it and "
                   "press \"Save\" again.")
        .arg(maxNoteLengthText());

NotesEditWindow *NotesEditWindow::instance() {
    if (!g_editor)
        g_editor = new NotesEditWindow();
    return g_editor;
}

NotesEditWindow *NotesEditWindow::existingInstance() { return g_editor; }

NotesEditWindow::NotesEditWindow() : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("NotesEditWindow"));
    setWindowTitle(QStringLiteral("Untitled"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(DesignWidth, DesignHeight);
    setSizeGripEnabled(false);

    // Tab order: the text area, then the buttons (which take no focus), then
    // the label.
    NotesTextArea = new NoteTextArea(this);
    NotesTextArea->setObjectName(QStringLiteral("NotesTextArea"));
    NotesTextArea->setFont(designFont(14));
    // Only the plain text is stored, so only plain text goes in: what the
    // user sees is what comes back.
    NotesTextArea->setAcceptRichText(false);
    NotesTextArea->setTabChangesFocus(true);
    NotesTextArea->setLineWrapMode(QTextEdit::WidgetWidth);
    NotesTextArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    NotesTextArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NotesTextArea->setFrameShape(QFrame::StyledPanel);
    NotesTextArea->setAttribute(Qt::WA_MacShowFocusRect, false);
    {
        QPalette pal = NotesTextArea->palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
        // The selection is not shown while the area has no focus.
        pal.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
        NotesTextArea->setPalette(pal);
    }
    // Spelling is checked while the user types, in the program's language.
    m_spelling = new SpellHighlighter(NotesTextArea->document());
    NotesTextArea->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(NotesTextArea, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu *menu = NotesTextArea->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        NotesTextArea_ConstructContextualMenu(menu, pos);
        menu->popup(NotesTextArea->viewport()->mapToGlobal(pos));
    });

    CancelIcon = new myIconCanvas(this);
    CancelIcon->setObjectName(QStringLiteral("CancelIcon"));
    CancelIcon->currImage = cancel_icon();
    CancelIcon_Open(CancelIcon);
    connect(CancelIcon, &myIconCanvas::mouseDown, this, &NotesEditWindow::CancelIcon_MouseDown);

    SaveIcon = new myIconCanvas(this);
    SaveIcon->setObjectName(QStringLiteral("SaveIcon"));
    SaveIcon->currImage = save_icon();
    SaveIcon_Open(SaveIcon);
    connect(SaveIcon, &myIconCanvas::mouseDown, this, &NotesEditWindow::SaveIcon_MouseDown);

    StaticText1 = new QLabel(QStringLiteral("Enter or edit your notes below, then press \"Save\"."), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setFont(designFont(16));
    StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    StaticText1->setTextInteractionFlags(Qt::NoTextInteraction);
    {
        QPalette pal = StaticText1->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        StaticText1->setPalette(pal);
    }

    setTabOrder(NotesTextArea, SaveIcon);
    setTabOrder(SaveIcon, CancelIcon);
    setTabOrder(CancelIcon, StaticText1);

    // The label keeps its distance to the left, top and right edges, the
    // text area to all four, the buttons to the right and bottom ones.
    m_locks = std::make_unique<EdgeLocks>(QSize(DesignWidth, DesignHeight));
    StaticText1->setGeometry(20, 13, 560, 20);
    NotesTextArea->setGeometry(20, 45, 560, 238);
    CancelIcon->setGeometry(378, 288, 95, 55);
    SaveIcon->setGeometry(485, 288, 95, 55);
    m_locks->lock(StaticText1, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
    m_locks->lock(NotesTextArea, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    m_locks->lock(CancelIcon, Qt::RightEdge | Qt::BottomEdge);
    m_locks->lock(SaveIcon, Qt::RightEdge | Qt::BottomEdge);
    m_locks->apply(size());
}

NotesEditWindow::~NotesEditWindow() {
    if (m_modalParent)
        m_modalParent->removeEventFilter(this);
}

void NotesEditWindow::SaveIcon_Open(myIconCanvas *button) {
    setUpIconButton(button, this, mainBackgroundColor(), save_icon(), save_over());
}

void NotesEditWindow::CancelIcon_Open(myIconCanvas *button) {
    setUpIconButton(button, this, mainBackgroundColor(), cancel_icon(), cancel_over());
}

// ---------------------------------------------------------------------------
// Loading and saving

bool NotesEditWindow::loadNoteFromItemIDAndType(qint32 itemID, const QString &itemType) {
    currItemID = itemID;
    currType = itemType;
    if (AppState *app = AppState::instance())
        m_spelling->setLanguage(app->currLang);

    SqlConnection *db = notesConnection();
    if (!db) {
        NotesTextArea->clear();
        return false;
    }
    const SqlStatement q = db->select(QStringLiteral("select value from notes where item_id = ? and item_type = ?"),
                                      {itemID, storedType(itemType)});
    if (!q.isValid()) {
        logLine(QStringLiteral("Cannot read the note: ") + db->lastError());
        NotesTextArea->clear();
        return false;
    }
    NotesTextArea->setPlainText(q.atEnd() ? QString() : q.text(0));
    return true;
}

bool NotesEditWindow::SaveNoteForItemIDAndType(qint32 itemID, const QString &itemType) {
    UserFile *file = notesFile();
    SqlConnection *db = file ? file->forWriting() : nullptr;
    if (!db)
        return false;
    const QString type = storedType(itemType);
    // A NUL is no character anyone types, and the start takes a stored text
    // that holds one for a damaged file.
    const QString text = NotesTextArea->toPlainText().remove(QChar(0));

    // IMMEDIATE takes the write lock at once, so that no other writer can add
    // the key's row between the count and the write.
    if (!db->exec(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"))) {
        // Nothing of ours is open; a transaction that someone else holds on
        // this connection is not ours to end.
        logLine(QStringLiteral("Cannot begin saving the note: ") + db->lastError());
        return false;
    }

    bool ok = false;
    {
        int count = -1;
        {
            const SqlStatement q =
                db->select(QStringLiteral("select count(*) as count from notes where item_id = ? and item_type = ?"),
                           {itemID, type});
            if (q.isValid() && !q.atEnd())
                count = q.integer(0);
        }
        if (count > 0)
            ok = db->exec(QStringLiteral("update notes set value = ? where item_id = ? and item_type = ?"),
                          {text, itemID, type});
        else if (count == 0)
            ok = db->exec(QStringLiteral("insert into notes(item_id, item_type, value) values (?, ?, ?)"),
                          {itemID, type, text});
    }
    if (ok)
        ok = db->exec(QStringLiteral("COMMIT"));
    if (ok)
        return true;

    logLine(QStringLiteral("Cannot save the note: ") + db->lastError());
    // A COMMIT that failed (another reader held the file, say) leaves the
    // transaction open; it must end here, or every later save would go into
    // it and be lost with it when the program ends.
    if (db->inTransaction() && !db->exec(QStringLiteral("ROLLBACK")))
        logLine(QStringLiteral("Cannot roll back the note: ") + db->lastError());
    return false;
}

// ---------------------------------------------------------------------------
// Showing

bool NotesEditWindow::editNoteFor(qint32 itemID, const QString &itemType) {
    NotesEditWindow *editor = instance();
    UserFile *file = notesFile();
    // A damaged file is never written to in this run, so no stored note can
    // be overwritten from here: the editor opens on what could be read, and
    // its Save says that the note cannot be kept.
    const bool damaged = file && file->state() == UserFile::State::Damaged;
    if (!editor->loadNoteFromItemIDAndType(itemID, itemType) && !damaged) {
        // The stored note could not be read: saving over it now could
        // replace a note the user never saw.
        if (file && file->forReading())
            file->readFailed(true);
        else
            MsgBox(DBUtils::DatabaseErrorMessage);
        return false;
    }
    QPointer<NotesEditWindow> guard(editor);
    if (!editor->ShowModalWithin(Window1::existingInstance()) || !guard)
        return false; // the program is ending; nothing was written
    const bool saved = guard->m_outcome == Outcome::Saved;
    rebuildItemTree();
    return saved;
}

bool NotesEditWindow::ShowModalWithin(QWidget *parent) {
    if (parent && parentWidget() != parent)
        setParent(parent, windowFlags()); // stays a window of its own, over the parent
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (m_modalParent)
        m_modalParent->removeEventFilter(this);
    m_modalParent = parent;
    if (parent)
        parent->installEventFilter(this);
    m_outcome = Outcome::None;
    placeOver(this, parent);

    QPointer<NotesEditWindow> guard(this);
    exec();
    if (!guard)
        return false;
    if (m_modalParent) {
        m_modalParent->removeEventFilter(this);
        m_modalParent = nullptr;
    }
    if (m_outcome == Outcome::Saved || m_outcome == Outcome::Cancelled)
        return true;

    // The showing ended without a save or a cancel: the program is quitting
    // (which ends every event loop) or the main window went away. What was
    // typed is dropped, as by a cancel.
    m_outcome = Outcome::Abandoned;
    NotesTextArea->clear();
    if (isVisible())
        hide();
    return false;
}

bool NotesEditWindow::eventFilter(QObject *watched, QEvent *event) {
    // The main window closing (as it does when the program quits) takes the
    // editor with it, without writing anything.
    if (watched == m_modalParent && event->type() == QEvent::Hide && !event->spontaneous() && isVisible() &&
        m_outcome == Outcome::None) {
        m_outcome = Outcome::Abandoned;
        NotesTextArea->clear();
        QDialog::done(QDialog::Rejected);
    }
    return QDialog::eventFilter(watched, event);
}

void NotesEditWindow::rebuildItemTree() {
    Window1 *main = Window1::existingInstance();
    AppState *app = AppState::instance();
    if (!main || !main->itemList() || !app || !app->myDBUtils)
        return;
    // Rows already listed stay; folders opened from now on use the notes as
    // they now stand.
    main->itemList()->LIS = std::make_unique<ListItemSupervisor>(*app->myDBUtils);
}

// ---------------------------------------------------------------------------
// Buttons

bool NotesEditWindow::SaveIcon_MouseDown(int, int) {
    if (!isVisible() || m_outcome != Outcome::None)
        return false;
    // The document counts one character more than its text has.
    if (NotesTextArea->document()->characterCount() - 1 > MaxNoteLength) {
        MsgBox(TooLongToSaveMessage);
        return false;
    }
    if (!SaveNoteForItemIDAndType(currItemID, currType)) {
        // The editor stays open with the text as typed, so that the user can
        // make room or try again.
        const UserFile *file = notesFile();
        MsgBox(file ? file->changeFailedMessage() : DBUtils::DatabaseErrorMessage);
        return false;
    }
    NotesTextArea->clear();
    currItemID = -1;
    currType.clear();
    m_outcome = Outcome::Saved;
    QDialog::done(QDialog::Accepted);

    // Selecting the selected row again shows its item anew, now with the note.
    if (Window1 *main = Window1::existingInstance(); main && main->itemList() && main->itemList()->ListIndex() >= 0)
        main->itemList()->setListIndex(main->itemList()->ListIndex());
    return false;
}

bool NotesEditWindow::CancelIcon_MouseDown(int, int) {
    if (!isVisible() || m_outcome != Outcome::None)
        return false;
    NotesTextArea->clear();
    m_outcome = Outcome::Cancelled;
    QDialog::done(QDialog::Rejected);
    return false;
}

void NotesEditWindow::reject() { CancelIcon_MouseDown(0, 0); }

void NotesEditWindow::TranslateUI() {
    // The editor's texts are not translated.
}

void NotesEditWindow::NotesTextArea_ConstructContextualMenu(QMenu *menu, const QPoint &pos) {
    SpellChecker *checker = m_spelling->checker();
    if (!checker)
        return;
    const QTextCursor at = NotesTextArea->cursorForPosition(pos);
    const QTextBlock block = at.block();
    const int offset = at.positionInBlock();
    const QString text = block.text();
    for (const auto &[start, length] : SpellChecker::words(text)) {
        if (offset < start || offset > start + length)
            continue;
        const QString word = text.mid(start, length);
        if (!SpellChecker::isChecked(word) || checker->isCorrect(word))
            return;
        QAction *first = menu->actions().value(0);
        const int from = block.position() + start;
        const QStringList suggestions = checker->suggestions(word).mid(0, 8);
        for (const QString &suggestion : suggestions) {
            QAction *replace = new QAction(suggestion, menu);
            connect(replace, &QAction::triggered, NotesTextArea,
                    [area = NotesTextArea, from, to = from + length, suggestion] {
                        QTextCursor cursor(area->document());
                        cursor.setPosition(from);
                        cursor.setPosition(to, QTextCursor::KeepAnchor);
                        cursor.insertText(suggestion);
                    });
            menu->insertAction(first, replace);
        }
        if (suggestions.isEmpty()) {
            QAction *none = new QAction(QStringLiteral("No Spelling Suggestions"), menu);
            none->setEnabled(false);
            menu->insertAction(first, none);
        }
        QAction *add = new QAction(QStringLiteral("Add to Dictionary for This Session"), menu);
        connect(add, &QAction::triggered, this, [this, word] {
            if (SpellChecker *spelling = m_spelling->checker())
                spelling->addForSession(word);
            m_spelling->rehighlight();
        });
        menu->insertAction(first, add);
        menu->insertSeparator(first);
        return;
    }
}

// ---------------------------------------------------------------------------
// Window events

qint32 NotesEditWindow::getBGHeight() { return height(); }

qint32 NotesEditWindow::getBGTopOffset(qint32 top) { return -top; }

void NotesEditWindow::Event_Activate() { TranslateUI(); }

bool NotesEditWindow::event(QEvent *event) {
    if (event->type() == QEvent::WindowActivate)
        Event_Activate();
    return QDialog::event(event);
}

void NotesEditWindow::paintEvent(QPaintEvent *) {
    QPainter g(this);
    paintFadedBackground(g, size(), m_background);
    // The window has no frame of its own: a thin line sets it off from the
    // main window behind it, which shows the same background.
    g.setPen(QColor(0x80, 0x80, 0x80));
    g.setBrush(Qt::NoBrush);
    g.drawRect(rect().adjusted(0, 0, -1, -1));
}

void NotesEditWindow::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    m_locks->apply(size());
}
