#pragma once

#include "myIconCanvas.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <memory>

class EdgeLocks;
class QLabel;
class QMenu;
class QTextEdit;
class SpellHighlighter;

// The small modal editor of the user's personal note on one chart, channel
// or point. A note is keyed by the item id and the item type:
//   point:   the point's rowid,                       its type (a channel code or "Extra")
//   channel: the rowid of the channel's "XX All" row, the channel code
//   chart:   the chart's rowid,                       the empty type
// There is one editor, created on first use and afterwards shown and hidden;
// its key and text last between uses.
class NotesEditWindow : public QDialog, public myIconCanvasInterface {
    Q_OBJECT
public:
    // The single editor, created on first use.
    static NotesEditWindow *instance();
    // The longest note the editor takes, in characters. Up to it a note
    // opens, saves and shows on its page within about a second; beyond it
    // the text layout of one long paragraph alone takes many seconds and
    // hundreds of MB. Text that would make the note longer is not pasted,
    // and a longer note is not saved (the text stays for the user to
    // shorten); a longer note already stored still opens whole.
    static constexpr qsizetype MaxNoteLength = 1000000;
    // The longest run of pasted text without a place to break a line (a
    // space, a hyphen and the like), in characters. The text layout breaks
    // such a run in time that grows with the square of its length (a run of
    // 100,000 characters takes seconds, one of 1,000,000 minutes), so text
    // with a longer one is not pasted.
    static constexpr qsizetype MaxUnbrokenRun = 10000;
    // Shown when pasted or dropped text has a longer run than that.
    static const QString UnbrokenRunMessage;
    // Shown when a paste or a drop would make the note longer than that.
    static const QString TooLongToPasteMessage;
    // Shown when Save is pressed on a note longer than that.
    static const QString TooLongToSaveMessage;
    // The editor if one exists, without creating it.
    static NotesEditWindow *existingInstance();
    ~NotesEditWindow() override;

    // What the main window's notes icon calls for the selected row: loads the
    // note of the key, shows the editor modal over the main window and
    // returns when the user has saved or cancelled. Afterwards the item list's
    // item tree is rebuilt so that the search sees the note as it now stands;
    // after a save the selected item has been shown again with its note.
    // True when a note was saved. When the note cannot be read the user is
    // told and no editor opens, so that an empty editor can never overwrite a
    // stored note.
    static bool editNoteFor(qint32 itemID, const QString &itemType);

    // The key of the note being edited: 0 and empty before the first load,
    // -1 and empty after a save.
    qint32 currItemID = 0;
    QString currType;

    // Controls.
    QLabel *StaticText1 = nullptr;
    QTextEdit *NotesTextArea = nullptr;
    myIconCanvas *CancelIcon = nullptr;
    myIconCanvas *SaveIcon = nullptr;

    // Remembers the key and shows its stored note, or an empty text when it
    // has none. False, with the text area emptied, when the note could not be
    // read.
    bool loadNoteFromItemIDAndType(qint32 itemID, const QString &itemType);
    // Stores the text of the text area as the note of the key, in one
    // transaction: an update of the key's row when there is one, otherwise a
    // new row. False when anything failed; then nothing of it is stored and
    // no transaction is left open.
    bool SaveNoteForItemIDAndType(qint32 itemID, const QString &itemType);

    // Shows the editor modal over the given window (application-modal
    // without one) and returns when it hides. True when it was closed by a
    // save or a cancel, false when its showing was ended otherwise (the
    // main window closed or the program quit): then nothing was written.
    bool ShowModalWithin(QWidget *parent);

    // Handlers.
    void SaveIcon_Open(myIconCanvas *button);
    void CancelIcon_Open(myIconCanvas *button);
    // Saves and hides; when the save fails, or the note is longer than
    // MaxNoteLength, the user is told and the editor stays open with the
    // text as typed.
    bool SaveIcon_MouseDown(int x, int y);
    // Discards the text and hides; nothing is written.
    bool CancelIcon_MouseDown(int x, int y);
    void TranslateUI();
    // The text area's context menu at a point of its viewport: on a word
    // that the spelling does not know, the dictionary's suggestions and
    // "Add to Dictionary" come first, then the usual editing commands.
    void NotesTextArea_ConstructContextualMenu(QMenu *menu, const QPoint &pos);
    // Marks misspelled words in the text area as the user types, with the
    // dictionary of the program's language.
    SpellHighlighter *spelling() const { return m_spelling; }

    // myIconCanvasInterface
    qint32 getBGHeight() override;
    qint32 getBGTopOffset(qint32 top) override;

public slots:
    // Escape and closing the window cancel, like the cancel button.
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NotesEditWindow();
    void Event_Activate();
    static void rebuildItemTree();

    enum class Outcome { None, Saved, Cancelled, Abandoned };
    Outcome m_outcome = Outcome::None;
    QPointer<QWidget> m_modalParent;
    std::unique_ptr<EdgeLocks> m_locks;
    QPixmap m_background;
    SpellHighlighter *m_spelling = nullptr;
};
