#include "App.h"
#include "MsgBox.h"
#include "ProjectPictures.h"
#include "Settings.h"
#include "Strings.h"
#include "DBUtils.h"
#include "CustomListBox.h"
#include "NotesEditWindow.h"
#include "Window1.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <QtTest>

#include <QSemaphore>

#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include <xcb/xcb.h>

namespace {

const QRgb SaveColour = 0xff00aa00;
const QRgb CancelColour = 0xffaa0000;
const QRgb BackgroundColour = 0xffd8e4f0;

// Rowids: 1 LU All, 2 LU 1 Zhongfu, 3 ST All, 4 ST 36 Zusanli, 5 Back Shu
// (a chart), 6 Yintang (an extra point; "Extra" has no overview row).
void writeNotesFixture(const QString &folder) {
    const QString columns = "point_name, type, chinese_name, english_name, location, indications";
    QVERIFY(TestSupport::writeWindowFixture(
        folder, {
                    "INSERT INTO PointInformation (" + columns + ") VALUES ('LU All', 'LU', '', '', '', '')",
                    "INSERT INTO PointInformation (" + columns +
                        ") VALUES ('LU 1 Zhongfu', 'LU', 'Zhongfu', 'Central Treasury', 'Chest', 'cough')",
                    "INSERT INTO PointInformation (" + columns + ") VALUES ('ST All', 'ST', '', '', '', '')",
                    "INSERT INTO PointInformation (" + columns +
                        ") VALUES ('ST 36 Zusanli', 'ST', 'Zusanli', 'Leg Three Miles', 'Leg', 'fatigue')",
                    "INSERT INTO PointInformation (" + columns + ") VALUES ('Back Shu', 'Charts', '', '', '', 'back')",
                    "INSERT INTO PointInformation (" + columns +
                        ") VALUES ('Yintang', 'Extra', 'Yintang', 'Hall of Impression', 'Brow', 'insomnia')",
                    "INSERT INTO Charts VALUES ('Back Shu', 200, 100)",
                }));

    QVERIFY(TestSupport::savePicture(folder, "save_icon", SaveColour));
    QVERIFY(TestSupport::savePicture(folder, "save_over", 0xff00ff00));
    QVERIFY(TestSupport::savePicture(folder, "cancel_icon", CancelColour));
    QVERIFY(TestSupport::savePicture(folder, "cancel_over", 0xffff0000));
    QVERIFY(TestSupport::savePicture(folder, "BkgFade", BackgroundColour, 64, 64));
}

// Whether a press at this point of the screen goes to the window: the X
// server finds its top-level window (the window manager's frame around it,
// if any) uppermost there. Only on X; false elsewhere.
bool uppermostAt(QWindow *window, const QPoint &global) {
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
        xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, root, root, qint16(global.x()), qint16(global.y())), nullptr),
        &std::free);
    if (!at || at->child == XCB_NONE)
        return false;
    xcb_window_t top = xcb_window_t(window->winId());
    for (;;) {
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr), &std::free);
        if (!tree || tree->parent == XCB_NONE)
            return false;
        if (tree->parent == root)
            break;
        top = tree->parent;
    }
    return at->child == top;
}

} // namespace

// The notes editor through its real widgets over the real main window: the
// keys of points, channels and charts, insert and update, apostrophes, empty
// notes, cancelling, the page and the search seeing a saved note, and saves
// that fail.
class TestNotes : public TestSupport::WindowTest {
    Q_OBJECT
    // A second connection to the notes file: it reads what was committed
    // and holds the locks that make a save fail.
    SqlConnection other;
    QStringList messages;

    int rowOf(const QString &text) const { return TestSupport::rowOf(list(), text); }
    void selectRow(const QString &text) { TestSupport::selectRow(list(), text); }

    // The rows listed for a search term, found the way the search finds
    // them: every folder closed and opened again under the term.
    bool listedUnder(const QString &term, const QString &text) {
        const int selected = list()->ListIndex();
        const QString selectedText = selected >= 0 ? list()->cell(selected, 0) : QString();
        app->myDBUtils->searchTerm = term;
        list()->setAllExpanded(false);
        list()->setAllExpanded(true);
        const bool found = rowOf(text) >= 0;
        app->myDBUtils->searchTerm.clear();
        list()->setAllExpanded(false);
        list()->setAllExpanded(true);
        if (!selectedText.isEmpty())
            list()->setListIndex(rowOf(selectedText));
        return found;
    }

    struct Stored {
        int rows = 0;
        QString value;
        bool isNull = false;
    };
    // What is committed for a key, read through the second connection.
    Stored stored(qint32 id, const QString &type) {
        Stored s;
        SqlStatement q = other.select("select value from notes where item_id = ? and item_type = ?", {id, type});
        for (; q.isValid() && !q.atEnd(); q.next()) {
            if (s.rows == 0) {
                s.value = q.text(0);
                s.isNull = q.isNull(0);
            }
            ++s.rows;
        }
        return s;
    }
    int allRows() {
        const SqlStatement q = other.select("select count(*) from notes");
        return q.isValid() ? q.integer(0) : -1;
    }

    // Opens the editor for the key as the notes icon does and runs the steps
    // once it is shown modal. Returns what editNoteFor returned; an editor
    // that the steps leave open is cancelled so that the test goes on, and
    // *leftOpen says so.
    bool edit(qint32 id, const QString &type, const std::function<void(NotesEditWindow *)> &steps,
              bool *leftOpen = nullptr) {
        bool open = false;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, [&] {
            NotesEditWindow *e = NotesEditWindow::existingInstance();
            if (!e || !e->isVisible())
                return;
            steps(e);
            if (e->isVisible()) {
                open = true;
                e->reject();
            }
        });
        timer.start(0);
        const bool saved = NotesEditWindow::editNoteFor(id, type);
        if (leftOpen)
            *leftOpen = open;
        return saved;
    }

private slots:
    void initTestCase() {
        writeNotesFixture(resources.path());
        QVERIFY(startApp(resources.path()));
        QVERIFY(other.open(UserFile::path(UserFile::Kind::Notes), QByteArray(Settings::DatabaseKey),
                           SqlConnection::OpenMode::ReadWrite));
        setMsgBoxHandler([this](const QString &message) { messages.append(message); });
    }

    void cleanupTestCase() {
        setMsgBoxHandler({});
        closeMainWindow();
        other.close();
        stopApp();
    }

    void init() {
        messages.clear();
        QVERIFY(other.exec("DELETE FROM notes"));
        QVERIFY(openMainWindow());
    }

    void cleanup() {
        closeMainWindow();
        QVERIFY(!app->myDBUtils->notes.forReading()->inTransaction());
    }

    // The editor as designed, and its controls following the edges they
    // are anchored to when it is resized.
    void layoutAndPictures() {
        NotesEditWindow *e = NotesEditWindow::instance();
        QCOMPARE(NotesEditWindow::instance(), e);
        QCOMPARE(e->size(), QSize(600, 351));
        QVERIFY(e->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(e->StaticText1->text(), QString("Enter or edit your notes below, then press \"Save\"."));
        QCOMPARE(e->StaticText1->geometry(), QRect(20, 13, 560, 20));
        QCOMPARE(e->NotesTextArea->geometry(), QRect(20, 45, 560, 238));
        QCOMPARE(e->CancelIcon->geometry(), QRect(378, 288, 95, 55));
        QCOMPARE(e->SaveIcon->geometry(), QRect(485, 288, 95, 55));
        QVERIFY(e->NotesTextArea->tabChangesFocus());
        QCOMPARE(e->SaveIcon->focusPolicy(), Qt::NoFocus);

        // The buttons show their pictures over the window's own background.
        const QImage shot = e->grab().toImage();
        QCOMPARE(shot.pixel(485 + 10, 288 + 10), SaveColour);
        QCOMPARE(shot.pixel(378 + 10, 288 + 10), CancelColour);
        QCOMPARE(shot.pixel(300, 30), BackgroundColour);

        // Resizing a shown editor.
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e));
        e->resize(800, 500);
        QTRY_COMPARE(e->StaticText1->geometry(), QRect(20, 13, 760, 20));
        QCOMPARE(e->NotesTextArea->geometry(), QRect(20, 45, 760, 387));
        QCOMPARE(e->CancelIcon->geometry(), QRect(578, 437, 95, 55));
        QCOMPARE(e->SaveIcon->geometry(), QRect(685, 437, 95, 55));
        QCOMPARE(e->getBGHeight(), 500);
        QCOMPARE(e->getBGTopOffset(437), -437);
        e->hide();
    }

    // One item of each kind through a note's whole life: a first save
    // inserts, a second updates the same row, a cancel and Escape write
    // nothing, an emptied note stays as an empty row. After each save the
    // selected item's page shows the note, and the search finds a word of it.
    void noteLifecycle_data() {
        // clang-format off
        QTest::addColumn<QString>("row"); // the list row the user selected
        QTest::addColumn<int>("itemID");  // the key the notes icon hands over
        QTest::addColumn<QString>("itemType");
        QTest::addColumn<bool>("onPage");   // the item's page shows its note
        QTest::addColumn<bool>("searched"); // the search looks in the note

        QTest::newRow("point") << "LU 1 Zhongfu" << 2 << "LU" << true << true;
        QTest::newRow("extra point") << "Yintang" << 6 << "Extra" << true << true;
        QTest::newRow("channel") << "LU" << 1 << "LU" << true << false;
        QTest::newRow("chart") << "Back Shu" << 5 << "" << true << true;
        QTest::newRow("Extra without overview row") << "Extra" << 0 << "Extra" << false << false;
        // clang-format on
    }
    void noteLifecycle() {
        QFETCH(QString, row);
        QFETCH(int, itemID);
        QFETCH(QString, itemType);
        QFETCH(bool, onPage);
        QFETCH(bool, searched);

        selectRow(row);
        const int selected = list()->ListIndex();
        QVERIFY(!listedUnder("zanthoxylum", row));

        // A first note, with apostrophes and quotes.
        const QString first = "Zanthoxylum: it's the patient's 'first' \"choice\"";
        QString shownOnOpen = "not opened";
        bool modal = false;
        bool leftOpen = false;
        QVERIFY(edit(
            itemID, itemType,
            [&](NotesEditWindow *e) {
                shownOnOpen = e->NotesTextArea->toPlainText();
                modal = QApplication::activeModalWidget() == e && e->windowModality() == Qt::WindowModal &&
                        e->parentWidget() == w;
                typeNote(e, first);
                QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
            },
            &leftOpen));
        QVERIFY(!leftOpen);
        QVERIFY(modal);
        QCOMPARE(shownOnOpen, QString());
        NotesEditWindow *editor = NotesEditWindow::existingInstance();
        QVERIFY(!editor->isVisible());
        QCOMPARE(editor->currItemID, -1);
        QCOMPARE(editor->currType, QString());
        QCOMPARE(editor->NotesTextArea->toPlainText(), QString());
        QCOMPARE(stored(itemID, itemType).rows, 1);
        QCOMPARE(stored(itemID, itemType).value, first);
        QCOMPARE(allRows(), 1);
        QCOMPARE(list()->ListIndex(), selected);
        QCOMPARE(pageView()->toPlainText().contains(first), onPage);
        QCOMPARE(listedUnder("zanthoxylum", row), searched);
        QVERIFY(messages.isEmpty());

        // Opened again it shows the note; a changed note updates the row.
        const QString second = "O'Brien's second note\nover two lines";
        QVERIFY(edit(itemID, itemType, [&](NotesEditWindow *e) {
            shownOnOpen = e->NotesTextArea->toPlainText();
            typeNote(e, "O'Brien's second note");
            QTest::keyClick(e->NotesTextArea, Qt::Key_Return);
            QTest::keyClicks(e->NotesTextArea, "over two lines");
            QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
        }));
        QCOMPARE(shownOnOpen, first);
        QCOMPARE(stored(itemID, itemType).rows, 1);
        QCOMPARE(stored(itemID, itemType).value, second);
        QCOMPARE(allRows(), 1);
        QCOMPARE(pageView()->toPlainText().contains("O'Brien's second note"), onPage);
        QVERIFY(!listedUnder("zanthoxylum", row));

        // Cancel and Escape discard the edit; the tree is rebuilt all the same.
        for (const bool byEscape : {false, true}) {
            const ListItemSupervisor *treeBefore = list()->LIS.get();
            QVERIFY(!edit(
                itemID, itemType,
                [&](NotesEditWindow *e) {
                    shownOnOpen = e->NotesTextArea->toPlainText();
                    typeNote(e, "discard me");
                    if (byEscape)
                        QTest::keyClick(e->NotesTextArea, Qt::Key_Escape);
                    else
                        QTest::mouseClick(e->CancelIcon, Qt::LeftButton);
                },
                &leftOpen));
            QVERIFY(!leftOpen);
            QCOMPARE(shownOnOpen, second);
            QVERIFY(!editor->isVisible());
            QCOMPARE(editor->NotesTextArea->toPlainText(), QString());
            QCOMPARE(editor->currItemID, itemID);
            QCOMPARE(editor->currType, itemType);
            QVERIFY(list()->LIS.get() != treeBefore);
            QCOMPARE(stored(itemID, itemType).value, second);
        }

        // An emptied note stays as a row with an empty text.
        QVERIFY(edit(itemID, itemType, [&](NotesEditWindow *e) {
            shownOnOpen = e->NotesTextArea->toPlainText();
            typeNote(e, QString());
            QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
        }));
        QCOMPARE(shownOnOpen, second);
        QCOMPARE(stored(itemID, itemType).rows, 1);
        QCOMPARE(stored(itemID, itemType).value, QString());
        QVERIFY(!stored(itemID, itemType).isNull);
        QCOMPARE(allRows(), 1);
        QVERIFY(!pageView()->toPlainText().contains("O'Brien"));
        QVERIFY(messages.isEmpty());
    }

    // A note shows on the page as the user typed it: "<", ">" and "&" are
    // text, never markup, and each line stays a line. A search term found
    // in the note is highlighted as typed; the stored note is the typed text.
    void noteShownAsTyped_data() {
        // clang-format off
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("term");

        QTest::newRow("comparison") << "Use if pulse < 60 and BP > 140" << "< 60";
        QTest::newRow("markup") << "<tag> stays, <b>not bold</b> either" << "<b>";
        QTest::newRow("entity") << "write &amp; or &lt; as typed" << "&amp;";
        QTest::newRow("lines") << "first < line\nsecond & line\n  indented third" << "second & line";
        // clang-format on
    }
    void noteShownAsTyped() {
        QFETCH(QString, note);
        QFETCH(QString, term);
        selectRow("LU 1 Zhongfu");
        QVERIFY(edit(2, "LU", [&](NotesEditWindow *e) {
            e->NotesTextArea->setFocus();
            const QStringList lines = note.split('\n');
            for (int i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(e->NotesTextArea, Qt::Key_Return);
                QTest::keyClicks(e->NotesTextArea, lines[i]);
            }
            QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
        }));
        QCOMPARE(stored(2, "LU").value, note);

        QTextDocument *page = pageView()->document();
        const QString shown = page->toPlainText();
        QString expected = note;
        // The page folds blanks, as HTML does, and a line starts at its text.
        expected.replace("\n  ", "\n");
        QVERIFY2(shown.contains(expected), qPrintable(shown));
        for (QTextBlock b = page->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().text().contains("bold"))
                    QVERIFY(it.fragment().charFormat().fontWeight() <= QFont::Normal);

        // The term searched from the field, as a user does.
        control<QLineEdit>("searchField")->setFocus();
        control<QLineEdit>("searchField")->selectAll();
        QTest::keyClicks(control<QLineEdit>("searchField"), term);
        QTest::keyClick(control<QLineEdit>("searchField"), Qt::Key_Return);
        QCOMPARE(app->myDBUtils->searchTerm, term);
        selectRow("LU 1 Zhongfu");
        QString highlighted;
        for (QTextBlock b = page->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().background().color() == QColor(255, 255, 0))
                    highlighted += it.fragment().text();
        QCOMPARE(highlighted, term);
        QTest::mouseClick(control<myIconCanvas>("ClearSearchIcon"), Qt::LeftButton);
        QCOMPARE(app->myDBUtils->searchTerm, QString());
    }

    // A save that fails keeps the user's text in the open editor, says so,
    // stores nothing of it, leaves the stored note as it was and no
    // transaction open; once the cause is gone, saving again works.
    void failingSave_data() {
        // clang-format off
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("previous"); // the stored note, empty for none

        QTest::newRow("another program writing, note stored") << "writer" << "old note";
        QTest::newRow("another program reading, note stored (COMMIT fails)") << "reader" << "old note";
        QTest::newRow("another program reading, no note yet (COMMIT fails)") << "reader" << "";
        QTest::newRow("notes table gone") << "drop" << "";
        // clang-format on
    }
    void failingSave() {
        QFETCH(QString, cause);
        QFETCH(QString, previous);
        const qint32 id = 4;
        const QString type = "ST";
        if (!previous.isEmpty())
            QVERIFY(other.exec("insert into notes(item_id, item_type, value) values (?, ?, ?)", {id, type, previous}));
        selectRow("ST 36 Zusanli");

        const QString typed = "Don't lose this: ST 36's note";
        bool causeSet = false, openAfterFailure = false, inTransaction = true, released = false;
        QString textAfterFailure;
        QStringList messagesAfterFailure;
        Stored storedAfterFailure;
        bool leftOpen = false;
        const bool saved = edit(
            id, type,
            [&](NotesEditWindow *e) {
                if (cause == "writer") {
                    causeSet = other.exec("BEGIN IMMEDIATE");
                } else if (cause == "reader") {
                    causeSet = other.exec("BEGIN");
                    causeSet = causeSet && other.select("select count(*) from notes").isValid();
                } else {
                    causeSet = other.exec("DROP TABLE notes");
                }
                typeNote(e, typed);
                QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
                openAfterFailure = e->isVisible();
                textAfterFailure = e->NotesTextArea->toPlainText();
                messagesAfterFailure = messages;
                inTransaction = app->myDBUtils->notes.forReading()->inTransaction();

                if (cause == "writer")
                    released = other.exec("ROLLBACK");
                else if (cause == "reader")
                    released = other.exec("COMMIT");
                else
                    released = other.exec(DBUtils::NotesTableSQL);
                storedAfterFailure = stored(id, type);
                QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
            },
            &leftOpen);

        QVERIFY(causeSet);
        QVERIFY(released);
        QVERIFY(openAfterFailure);
        QCOMPARE(textAfterFailure, typed);
        QCOMPARE(messagesAfterFailure, QStringList{"Sorry, there was a database error.  Please try again."});
        QVERIFY(!inTransaction);
        QCOMPARE(storedAfterFailure.rows, previous.isEmpty() ? 0 : 1);
        QCOMPARE(storedAfterFailure.value, previous);

        // The second try went through and closed the editor.
        QVERIFY(saved);
        QVERIFY(!leftOpen);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(stored(id, type).rows, 1);
        QCOMPARE(stored(id, type).value, typed);
        QVERIFY(!app->myDBUtils->notes.forReading()->inTransaction());
        QVERIFY(pageView()->toPlainText().contains(typed));
    }

    // Another program writes a note for the same item while the user saves:
    // the save waits for it, and its count and its write stay one unit, so
    // the item ends with one row, holding what the user typed.
    void saveWhileAnotherWriterAddsTheSameNote() {
        const qint32 id = 4;
        const QString type = "ST";
        selectRow("ST 36 Zusanli");
        const QString typed = "The user's own note";
        QSemaphore holding;
        bool otherCommitted = false;
        std::thread writer;
        const bool saved = edit(id, type, [&](NotesEditWindow *e) {
            typeNote(e, typed);
            writer = std::thread([&] {
                SqlConnection db;
                const bool began =
                    db.open(UserFile::path(UserFile::Kind::Notes), QByteArray(Settings::DatabaseKey),
                            SqlConnection::OpenMode::ReadWrite) &&
                    db.exec("BEGIN IMMEDIATE") &&
                    db.exec("insert into notes(item_id, item_type, value) values (?, ?, ?)", {id, type, "other"});
                holding.release();
                if (!began)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                otherCommitted = db.exec("COMMIT");
            });
            holding.acquire();
            QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
        });
        writer.join();
        QVERIFY(otherCommitted);
        QVERIFY(saved);
        QVERIFY(messages.isEmpty());
        QCOMPARE(stored(id, type).rows, 1);
        QCOMPARE(stored(id, type).value, typed);
    }

    // With the main window standing partly past an edge of the screen, the
    // notes icon opens the editor whole on the screen, Save and Cancel
    // within reach.
    void editorOnScreen_data() {
        // clang-format off
        QTest::addColumn<QPoint>("overhang"); // of the main window, past the screen's corner
        QTest::newRow("past the bottom right") << QPoint(400, 300);
        QTest::newRow("past the top left") << QPoint(-400, -300);
        // clang-format on
    }
    void editorOnScreen() {
        QFETCH(QPoint, overhang);
        const QRect available = w->screen()->availableGeometry();
        const QRect frame = w->frameGeometry();
        // The main window's far corner that much past the screen's.
        const QPoint topLeft = overhang.x() > 0
                                   ? available.bottomRight() + overhang - QPoint(frame.width(), frame.height())
                                   : available.topLeft() + overhang;
        w->move(topLeft + (w->pos() - frame.topLeft()));
        QTRY_VERIFY(!available.contains(w->frameGeometry()));
        selectRow("LU 1 Zhongfu");

        QRect editor, save, cancel;
        QTimer::singleShot(0, [&] {
            NotesEditWindow *e = NotesEditWindow::existingInstance();
            if (!e || !e->isVisible())
                return;
            editor = e->frameGeometry();
            save = QRect(e->SaveIcon->mapToGlobal(QPoint(0, 0)), e->SaveIcon->size());
            cancel = QRect(e->CancelIcon->mapToGlobal(QPoint(0, 0)), e->CancelIcon->size());
            QTest::mouseClick(e->CancelIcon, Qt::LeftButton);
        });
        QTest::mouseClick(control<myIconCanvas>("NotesIcon"), Qt::LeftButton);
        QVERIFY(!editor.isNull());
        QVERIFY2(available.contains(editor), qPrintable(QString("editor at %1,%2").arg(editor.x()).arg(editor.y())));
        QVERIFY(available.contains(save));
        QVERIFY(available.contains(cancel));
        QVERIFY(!NotesEditWindow::existingInstance()->isVisible());
    }

    // A long note through the editor: pasted whole up to the editor's
    // limit, also over a selection that makes room for it, saved whole and
    // shown whole on the page; text that would make it longer is not pasted,
    // and a longer note already stored opens whole but is not saved, with a
    // message that says the limit. Nothing typed or stored is lost either
    // way. (How fast it goes is measured in bench/.)
    // Lines of prose of the given length, as an article copied from
    // elsewhere.
    // A negative length gives a line of prose around one unbroken run of
    // that many letters, as a pasted blob of encoded data.
    static QString prose(qsizetype length) {
        if (length < 0)
            return "See the attachment:\n" + QString(-length, u'x') + "\nend.";
        QString text;
        while (text.size() < length)
            text += QString("Line %1 of the article: cough & wheezing < 3 days, moxa.\n").arg(text.size());
        text.truncate(length);
        return text;
    }
    void longNote_data() {
        // clang-format off
        QTest::addColumn<QString>("previous"); // the stored note
        QTest::addColumn<QString>("typed");    // typed into the emptied editor
        QTest::addColumn<qsizetype>("pasted"); // characters pasted after it (see prose())
        QTest::addColumn<qsizetype>("replaced"); // characters at the note's end selected before the paste
        QTest::addColumn<bool>("pasteTaken");
        QTest::addColumn<QString>("message"); // what the user is told, if anything
        QTest::addColumn<bool>("saved");

        const QString paste = NotesEditWindow::TooLongToPasteMessage;
        const QString save = NotesEditWindow::TooLongToSaveMessage;
        const qsizetype max = NotesEditWindow::MaxNoteLength;
        const qsizetype none = 0;
        QTest::newRow("pasted up to the limit") << "old" << "My own words. " << max - 14 << none << true << "" << true;
        QTest::newRow("pasted one past the limit") << "old" << "My own words. " << max - 13 << none << false << paste << true;
        QTest::newRow("pasted over the selected end of a full note") << prose(max) << "" << qsizetype(14) << qsizetype(14) << true << "" << true;
        QTest::newRow("pasted over a selection one short") << prose(max) << "" << qsizetype(15) << qsizetype(14) << false << paste << true;
        const QString run = NotesEditWindow::UnbrokenRunMessage;
        const qsizetype longest = NotesEditWindow::MaxUnbrokenRun;
        QTest::newRow("pasted with the longest unbroken run") << "old" << "Mine. " << -longest << none << true << "" << true;
        QTest::newRow("pasted with a longer unbroken run") << "old" << "Mine. " << -(longest + 1) << none << false << run << true;
        QTest::newRow("stored past the limit") << prose(max + 1) << "" << none << none << false << save << false;
        // clang-format on
    }
    void longNote() {
        QFETCH(QString, previous);
        QFETCH(QString, typed);
        QFETCH(qsizetype, pasted);
        QFETCH(qsizetype, replaced);
        QFETCH(bool, pasteTaken);
        QFETCH(QString, message);
        QFETCH(bool, saved);
        const qint32 id = 4;
        const QString type = "ST";
        QVERIFY(other.exec("insert into notes(item_id, item_type, value) values (?, ?, ?)", {id, type, previous}));
        selectRow("ST 36 Zusanli");

        const QString clip = prose(pasted);
        QApplication::clipboard()->setText(clip);

        QString opened, shown;
        QStringList told;
        bool openAfterSave = false;
        const bool result = edit(id, type, [&](NotesEditWindow *e) {
            opened = e->NotesTextArea->toPlainText();
            if (!typed.isEmpty())
                typeNote(e, typed);
            e->NotesTextArea->setFocus();
            QTest::keyClick(e->NotesTextArea, Qt::Key_End, Qt::ControlModifier);
            for (qsizetype i = 0; i < replaced; ++i)
                QTest::keyClick(e->NotesTextArea, Qt::Key_Left, Qt::ShiftModifier);
            if (pasted != 0)
                QTest::keyClick(e->NotesTextArea, Qt::Key_V, Qt::ControlModifier);
            shown = e->NotesTextArea->toPlainText();
            QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
            openAfterSave = e->isVisible();
            told = messages;
        });

        QCOMPARE(opened.size(), previous.size());
        QVERIFY(opened == previous);
        const QString before = typed.isEmpty() ? previous : typed;
        const QString expected = pasteTaken ? before.left(before.size() - replaced) + clip : before;
        QCOMPARE(shown.size(), expected.size());
        QVERIFY(shown == expected);
        QCOMPARE(told, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(result, saved);
        QCOMPARE(openAfterSave, !saved);
        const Stored after = stored(id, type);
        QCOMPARE(after.rows, 1);
        QCOMPARE(after.value.size(), (saved ? expected : previous).size());
        QVERIFY(after.value == (saved ? expected : previous));
        if (pasteTaken) {
            // The page shows the whole note, its last line too.
            const QString page = pageView()->toPlainText();
            QVERIFY(page.contains(expected.left(200)));
            QVERIFY(page.contains(expected.right(200).trimmed()));
        }
    }

    // Data that offers the text in each of the formats, in that order (HTML
    // and rich text as one paragraph of it).
    static QMimeData *offering(const QStringList &formats, const QString &text) {
        auto *data = new QMimeData;
        for (const QString &format : formats) {
            if (format == "text/plain")
                data->setText(text);
            else if (format == "text/markdown")
                data->setData(format, text.toUtf8());
            else
                data->setData(format, ("<p>" + text.toHtmlEscaped() + "</p>").toUtf8());
        }
        return data;
    }
    // Words of plain letters, the same as text and as markdown, ending in a
    // full stop. A negative length gives one unbroken run of that many
    // letters between two words.
    static QString words(qsizetype length) {
        if (length < 0)
            return "See " + QString(-length, u'x') + " end.";
        QString text;
        text.reserve(length + 8);
        while (text.size() < length)
            text += "cough moxa ";
        text.truncate(length - 1);
        return text + '.';
    }
    // The paste limits hold for every format the text area takes, pasted
    // from the clipboard or dropped: markdown (taken first where it is
    // offered first), plain text, and HTML or rich text, which only give the
    // plain text that comes with them. What is refused leaves the note as it
    // was and says why, and a refused drop is not accepted, so that its
    // source keeps the text.
    void pasteLimitsForEveryFormat_data() {
        // clang-format off
        QTest::addColumn<QStringList>("offered"); // the formats of the clipboard or the drag, in order
        QTest::addColumn<qsizetype>("pasted");    // see words()
        QTest::addColumn<bool>("dropped");        // else pasted with Ctrl+V
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("message");

        const QString paste = NotesEditWindow::TooLongToPasteMessage;
        const QString run = NotesEditWindow::UnbrokenRunMessage;
        const qsizetype room = NotesEditWindow::MaxNoteLength - 6; // after "Mine. "
        const qsizetype longest = NotesEditWindow::MaxUnbrokenRun;
        const QStringList markdown{"text/markdown"};
        const QStringList markdownFirst{"text/markdown", "text/plain"};
        const QStringList plain{"text/plain"};
        const QStringList html{"text/html"};
        const QStringList htmlAndPlain{"text/html", "text/plain"};
        const QStringList richAndPlain{"application/x-qrichtext", "text/plain"};
        QTest::newRow("markdown, the longest run") << markdown << -longest << false << true << "";
        QTest::newRow("markdown, a longer run") << markdown << -(longest + 1) << false << false << run;
        QTest::newRow("markdown, 100,000 in a row") << markdown << qsizetype(-100000) << false << false << run;
        QTest::newRow("markdown, one paragraph up to the limit") << markdown << room << false << true << "";
        QTest::newRow("markdown, one past the limit") << markdown << room + 1 << false << false << paste;
        QTest::newRow("markdown before plain text, a longer run") << markdownFirst << -(longest + 1) << false << false << run;
        QTest::newRow("HTML alone: nothing taken") << html << -(longest + 1) << false << false << "";
        QTest::newRow("HTML with plain text, a longer run") << htmlAndPlain << -(longest + 1) << false << false << run;
        QTest::newRow("rich text with plain text, one past the limit") << richAndPlain << room + 1 << false << false << paste;
        QTest::newRow("dropped, the longest run") << plain << -longest << true << true << "";
        QTest::newRow("dropped, a longer run") << plain << -(longest + 1) << true << false << run;
        QTest::newRow("dropped, one past the limit") << plain << room + 1 << true << false << paste;
        QTest::newRow("dropped markdown before plain text, up to the limit") << markdownFirst << room << true << true << "";
        QTest::newRow("dropped markdown before plain text, a longer run") << markdownFirst << -(longest + 1) << true << false << run;
        // clang-format on
    }
    void pasteLimitsForEveryFormat() {
        QFETCH(QStringList, offered);
        QFETCH(qsizetype, pasted);
        QFETCH(bool, dropped);
        QFETCH(bool, taken);
        QFETCH(QString, message);
        selectRow("ST 36 Zusanli");
        const QString text = words(pasted);
        const QString typed = "Mine. ";
        if (!dropped)
            QGuiApplication::clipboard()->setMimeData(offering(offered, text));
        QScopedPointer<QMimeData> dragged(dropped ? offering(offered, text) : nullptr);

        QString shown;
        QStringList told;
        bool accepted = false;
        edit(4, "ST", [&](NotesEditWindow *e) {
            typeNote(e, typed);
            QWidget *viewport = e->NotesTextArea->viewport();
            if (dropped) {
                // Dragged in from elsewhere and let go over the text area.
                const QPoint at = viewport->rect().center();
                QDragEnterEvent enter(at, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(viewport, &enter);
                QDragMoveEvent move(at, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(viewport, &move);
                QDropEvent drop(at, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(viewport, &drop);
                accepted = drop.isAccepted();
            } else {
                QTest::keyClick(e->NotesTextArea, Qt::Key_V, Qt::ControlModifier);
            }
            shown = e->NotesTextArea->toPlainText();
            // A refused drop is told once the drop is over.
            QCoreApplication::processEvents();
            if (!message.isEmpty())
                QTRY_VERIFY(!messages.isEmpty());
            told = messages;
        });
        const QString expected = typed + (taken ? text : QString());
        QCOMPARE(shown.size(), expected.size());
        QVERIFY(shown == expected);
        QCOMPARE(told, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(accepted, dropped && taken);
    }

    // Text dragged with the mouse to another place of the note moves there;
    // where the note is already past the limit (stored so by an earlier
    // version) the move is refused with the paste's message, and the dragged
    // text stays where it was: nothing of the note is lost. A drag needs a
    // window system (the offscreen platform never starts one): the x11 tier
    // runs this case.
    void movedWithinTheNote_data() {
        // clang-format off
        QTest::addColumn<QString>("previous");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("message");

        const QString tail = "\nPut it first: move";
        QTest::newRow("a note within the limit") << "Front line." + tail << true << "";
        QTest::newRow("a note past the limit") << prose(NotesEditWindow::MaxNoteLength + 1 - tail.size()) + tail << false << NotesEditWindow::TooLongToPasteMessage;
        // clang-format on
    }
    void movedWithinTheNote() {
        if (QGuiApplication::platformName() == "offscreen")
            QSKIP("the offscreen platform starts no drag; the x11 tier runs this case");
        QFETCH(QString, previous);
        QFETCH(bool, moved);
        QFETCH(QString, message);
        QVERIFY(other.exec("insert into notes(item_id, item_type, value) values (?, ?, ?)", {4, "ST", previous}));
        selectRow("ST 36 Zusanli");

        QString shown;
        QStringList told;
        edit(4, "ST", [&](NotesEditWindow *e) {
            // The drag lands where the X server finds the editor, so the
            // editor must be uppermost under both points first, as it is
            // before a user can press on it. Qt's "active" does not say so:
            // a window over another counts as active as soon as the window
            // below is, also while the window manager has not yet mapped or
            // raised it.
            QVERIFY(QTest::qWaitForWindowExposed(e));
            QTRY_COMPARE(QGuiApplication::focusWindow(), e->windowHandle());
            QTextEdit *area = e->NotesTextArea;
            area->setFocus();
            QTextCursor word = area->document()->find("move");
            QVERIFY(!word.isNull());
            area->setTextCursor(word);
            // Pressed on the selected word, dragged to the start of its line
            // and let go there; the drag runs until the button is let go.
            QTextCursor at(word);
            at.setPosition(word.selectionStart() + 2);
            const QPoint grab = area->cursorRect(at).center();
            at.setPosition(word.block().position());
            const QPoint target = area->cursorRect(at).center() + QPoint(1, 0);
            QWidget *viewport = area->viewport();
            QWindow *window = e->windowHandle();
            QTRY_VERIFY(uppermostAt(window, viewport->mapToGlobal(grab)));
            QTRY_VERIFY(uppermostAt(window, viewport->mapToGlobal(target)));
            QTimer::singleShot(0, [&] {
                const QPoint there = viewport->mapTo(e, target);
                QTest::mouseMove(window, there);
                QTest::mouseRelease(window, Qt::LeftButton, {}, there);
            });
            QTest::mousePress(viewport, Qt::LeftButton, {}, grab);
            QTest::mouseMove(viewport, grab + QPoint(QApplication::startDragDistance() + 10, 0));
            shown = area->toPlainText();
            QCoreApplication::processEvents();
            if (!message.isEmpty())
                QTRY_VERIFY(!messages.isEmpty());
            told = messages;
        });
        QString expected = previous;
        if (moved) {
            expected.chop(4);
            expected.insert(expected.lastIndexOf('\n') + 1, "move");
        }
        QCOMPARE(shown.size(), expected.size());
        QVERIFY2(shown == expected, qPrintable(shown.right(40)));
        QCOMPARE(told, message.isEmpty() ? QStringList() : QStringList{message});
    }

    // A note that cannot be read opens no editor: an empty one could
    // otherwise be saved over the note.
    void unreadableNoteOpensNoEditor() {
        QVERIFY(other.exec("insert into notes(item_id, item_type, value) values (2, 'LU', 'kept')"));
        selectRow("LU 1 Zhongfu");
        QVERIFY(other.exec("ALTER TABLE notes RENAME TO notes_elsewhere"));
        bool opened = false;
        QVERIFY(!edit(2, "LU", [&](NotesEditWindow *) { opened = true; }));
        QVERIFY(other.exec("ALTER TABLE notes_elsewhere RENAME TO notes"));
        QVERIFY(!opened);
        QCOMPARE(messages, QStringList{"Sorry, there was a database error.  Please try again."});
        QCOMPARE(stored(2, "LU").value, QString("kept"));
    }
};

TESSALY_TEST_MAIN(TestNotes)
#include "tst_notes.moc"
