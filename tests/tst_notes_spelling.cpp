#include "App.h"
#include "MsgBox.h"
#include "DBUtils.h"
#include "NotesEditWindow.h"
#include "SpellChecker.h"
#include "Window1.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

// Spell checking in the notes editor while the user types: misspelled words
// underlined in the program's language, suggestions and "add to dictionary"
// in the context menu, nothing at all without a dictionary, and a long note
// that stays quick to type in.
class TestNotesSpelling : public TestSupport::WindowTest {
    Q_OBJECT
    QTemporaryDir noDictionaries;
    QStringList messages;
    const QStringList systemFolders = SpellChecker::dictionaryFolders();

    // Opens the editor on the note of LU 1 as the notes icon does, runs the
    // steps while it is shown, then cancels it.
    void edit(const std::function<void(NotesEditWindow *)> &steps) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            NotesEditWindow *e = NotesEditWindow::existingInstance();
            if (!e || !e->isVisible())
                return;
            ran = true;
            e->NotesTextArea->setFocus();
            steps(e);
            if (e->isVisible())
                QTest::mouseClick(e->CancelIcon, Qt::LeftButton);
        });
        NotesEditWindow::editNoteFor(1, "LU");
        QVERIFY(ran);
    }

    // The words shown with the spelling underline.
    static QStringList underlined(QTextEdit *area) {
        QStringList words;
        for (QTextBlock b = area->document()->begin(); b.isValid(); b = b.next())
            for (const QTextLayout::FormatRange &r : b.layout()->formats())
                if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                    words << b.text().mid(r.start, r.length);
        return words;
    }

    // Right-clicks the first occurrence of the word and returns the context
    // menu that opens.
    static QMenu *contextMenuOn(QTextEdit *area, const QString &word) {
        QTextCursor at = area->document()->find(word);
        if (at.isNull())
            return nullptr;
        at.setPosition(at.selectionStart() + 1);
        const QPoint pos = area->cursorRect(at).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, area->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(area->viewport(), &event);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }

    // Types the text key by key; letters beyond ASCII come as the keyboard
    // sends them, with their text.
    static void type(QWidget *area, const QString &text) {
        for (const QChar c : text) {
            if (c == u'\n')
                QTest::keyClick(area, Qt::Key_Return);
            else if (c.unicode() < 128)
                QTest::keyClick(area, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, area, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    static QStringList texts(const QMenu *menu) {
        QStringList list;
        for (const QAction *a : menu->actions())
            list << a->text();
        return list;
    }

    static void choose(QMenu *menu, const QString &text) {
        for (QAction *a : menu->actions())
            if (a->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        QFAIL(qPrintable("no menu item " + text));
    }

private slots:
    void initTestCase() {
        QVERIFY(TestSupport::writeWindowFixture(
            resources.path(), {"INSERT INTO PointInformation (point_name, type, location) VALUES ('LU 1', 'LU', 'Chest')"}));
        QVERIFY(startApp(resources.path()));
        setMsgBoxHandler([this](const QString &message) { messages.append(message); });
        QVERIFY(openMainWindow());
    }

    void cleanupTestCase() {
        setMsgBoxHandler({});
        SpellChecker::setDictionaryFolders(systemFolders);
        stopApp();
    }

    void init() {
        messages.clear();
        SpellChecker::setDictionaryFolders(systemFolders);
        app->currLang = "English";
    }

    // Typed words are underlined when the dictionary of the program's
    // language does not know them; capitals-only abbreviations and words
    // with digits are left alone. Without a dictionary nothing is marked
    // and nothing is said.
    void underlinedAsTyped_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dictionaries");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("English") << "English" << true << "The pacient's cough eased with LI 4 and ST36, don't stop."
                                 << QStringList{"pacient's"};
        QTest::newRow("English, two lines") << "English" << true << "Needle obliqely\nthen moxa the pont"
                                            << QStringList{"obliqely", "pont"};
        QTest::newRow("Spanish") << "Spanish" << true << "El corazón del paciente tiene dolr de cabeza"
                                 << QStringList{"dolr"};
        QTest::newRow("English words in Spanish") << "Spanish" << true << "La tos y the cough"
                                                  << QStringList{"the", "cough"};
        QTest::newRow("no dictionary") << "English" << false << "The pacient obliqely" << QStringList{};
        QTest::newRow("no Spanish dictionary") << "Spanish" << false << "dolr de cabeza" << QStringList{};
    }
    void underlinedAsTyped() {
        QFETCH(QString, language);
        QFETCH(bool, dictionaries);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        app->currLang = language;
        if (!dictionaries)
            SpellChecker::setDictionaryFolders({noDictionaries.path()});

        QStringList marked;
        int menuItems = -1;
        edit([&](NotesEditWindow *e) {
            type(e->NotesTextArea, typed);
            marked = underlined(e->NotesTextArea);
            if (QMenu *menu = contextMenuOn(e->NotesTextArea, typed.split(QRegularExpression("\\s+")).value(1))) {
                menuItems = int(menu->actions().size());
                menu->close();
            }
        });
        QCOMPARE(marked, expected);
        QVERIFY(messages.isEmpty());
        QVERIFY(menuItems > 0); // the usual editing commands at least
    }

    // The context menu on a misspelled word offers the dictionary's
    // suggestions, which replace the word, and adding the word for this
    // session, after which it is no longer marked anywhere, also in the next
    // opening of the editor.
    void contextMenu() {
        QString afterReplace;
        QStringList afterAdd;
        QStringList offered;
        edit([&](NotesEditWindow *e) {
            QTest::keyClicks(e->NotesTextArea, "The pacient felt Zhongfuish today");
            QCOMPARE(underlined(e->NotesTextArea), (QStringList{"pacient", "Zhongfuish"}));

            QMenu *menu = contextMenuOn(e->NotesTextArea, "pacient");
            QVERIFY(menu);
            offered = texts(menu);
            choose(menu, "patient");
            afterReplace = e->NotesTextArea->toPlainText();

            menu = contextMenuOn(e->NotesTextArea, "Zhongfuish");
            QVERIFY(menu);
            QVERIFY(texts(menu).contains("Add to Dictionary for This Session"));
            choose(menu, "Add to Dictionary for This Session");
            QTest::keyClicks(e->NotesTextArea, " and zhongfuish");
            afterAdd = underlined(e->NotesTextArea);

            // A correct word has no spelling items.
            menu = contextMenuOn(e->NotesTextArea, "today");
            QVERIFY(menu);
            QVERIFY(!texts(menu).contains("Add to Dictionary for This Session"));
            menu->close();
        });
        QVERIFY2(offered.indexOf("patient") >= 0 && offered.indexOf("patient") < offered.indexOf("Add to Dictionary for This Session"),
                 qPrintable(offered.join('|')));
        QCOMPARE(afterReplace, QString("The patient felt Zhongfuish today"));
        QCOMPARE(afterAdd, QStringList{"zhongfuish"}); // added with its capital only
        QStringList nextTime;
        edit([&](NotesEditWindow *e) {
            QTest::keyClicks(e->NotesTextArea, "Zhongfuish again");
            nextTime = underlined(e->NotesTextArea);
        });
        QCOMPARE(nextTime, QStringList{});
    }

    // A note of 100 KB, one paragraph with misspellings throughout, opens
    // and takes each key press without a noticeable delay, while the words
    // typed into it are still checked.
    void longNoteStaysQuick() {
        QString note;
        while (note.size() < 100 * 1000)
            note += QString("Paragraf %1 of the pacient's notes: cough, wheezing and obliqely needling. ")
                        .arg(note.size());
        QVERIFY(app->myDBUtils->notesDB.exec("insert into notes(item_id, item_type, value) values (1, 'LU', ?)", {note}));

        QList<qint64> keys;
        QStringList marked;
        edit([&](NotesEditWindow *e) {
            QCOMPARE(e->NotesTextArea->toPlainText(), note);
            QTextCursor end = e->NotesTextArea->textCursor();
            end.movePosition(QTextCursor::End);
            e->NotesTextArea->setTextCursor(end);
            for (const QChar c : QString(" Beter")) {
                QElapsedTimer clock;
                clock.start();
                QTest::keyClick(e->NotesTextArea, c.toLatin1());
                keys << clock.nsecsElapsed() / 1000;
            }
            marked = underlined(e->NotesTextArea);
        });
        QVERIFY(app->myDBUtils->notesDB.exec("delete from notes"));
        QVERIFY(marked.contains("Beter"));
        QVERIFY(marked.contains("obliqely"));
        std::sort(keys.begin(), keys.end());
        const qint64 median = keys[keys.size() / 2];
        // Well under what a typist notices.
        QVERIFY2(median < 100 * 1000, qPrintable(QString("median key press %1 us").arg(median)));
    }
};

TESSALY_TEST_MAIN(TestNotesSpelling)
#include "tst_notes_spelling.moc"
