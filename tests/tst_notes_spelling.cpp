#include "App.h"
#include "MsgBox.h"
#include "DBUtils.h"
#include "NotesEditWindow.h"
#include "ProjectPictures.h"
#include "SpellChecker.h"
#include "SplashScreen.h"
#include "Strings.h"
#include "Utilities.h"
#include "Window1.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <functional>

// Spell checking in the notes editor while the user types: misspelled words
// underlined in the program's language as start-up reads it from
// currlang.dat, suggestions (the corrections one edit away first) and "add to
// dictionary" in the context menu, nothing at all without a dictionary, and
// a long note checked as a short one is.
class TestNotesSpelling : public TestSupport::WindowTest {
    Q_OBJECT
    QTemporaryDir noDictionaries;
    QStringList messages;
    const QStringList systemFolders = SpellChecker::dictionaryFolders();
    QString startedWith; // the currlang.dat of the running program

    // Starts the program as a user does, through the whole start-up, with a
    // currlang.dat naming the language (already there, as a later run finds
    // it), and opens the main window. Nothing happens when the program was
    // started so already.
    void startIn(const QString &currLangDat) {
        if (app && currLangDat == startedWith)
            return;
        stopApp();
        startedWith = currLangDat;
        QVERIFY(Utilities::makePrivateFolder(Strings::perUserFolder()));
        QFile file(Strings::currLangPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(Strings::createObfuscatedXMLDoc(currLangDat).toLatin1()) > 0);
        file.close();
        App::setResourcesFolderOverride(resources.path());
        ProjectPictures::clearCache();
        app = new App;
        app->updateRequested = true; // no update check from the tests
        QVERIFY(app->Event_Open());
        QCOMPARE(app->currLang.toLower(), currLangDat.toLower());
        // The main window is set up here rather than by the splash window's
        // timer, which would wait two seconds for it.
        SplashScreen *splash = SplashScreen::existingInstance();
        QVERIFY(splash && splash->isVisible());
        splash->mainWindowTimer->stop();
        splash->hide();
        QVERIFY(openMainWindow());
    }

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
            resources.path(),
            {"INSERT INTO PointInformation (point_name, type, location) VALUES ('LU 1', 'LU', 'Chest')"}));
        setMsgBoxHandler([this](const QString &message) { messages.append(message); });
        startIn(Strings::English);
    }

    void cleanupTestCase() {
        setMsgBoxHandler({});
        SpellChecker::setDictionaryFolders(systemFolders);
        stopApp();
    }

    void init() {
        messages.clear();
        SpellChecker::setDictionaryFolders(systemFolders);
    }

    // Typed words are underlined when the dictionary of the program's
    // language (from currlang.dat at start-up) does not know them;
    // capitals-only abbreviations and words with digits ("du20", "3cun") are
    // left alone. Without a dictionary nothing is marked and nothing is said.
    void underlinedAsTyped_data() {
        // clang-format off
        QTest::addColumn<QString>("currLangDat"); // the language start-up reads
        QTest::addColumn<bool>("dictionaries");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");

        const QString spanish = Strings::Spanish;
        QTest::newRow("English") << "English" << true << "The pacient's cough eased with LI 4 and ST36, don't stop." << QStringList{"pacient's"};
        QTest::newRow("English, two lines") << "English" << true << "Needle obliqely\nthen moxa the pont" << QStringList{"obliqely", "pont"};
        QTest::newRow("English, words with digits") << "English" << true << "Needle du20 and Du20 3cun obliqely, 2cun" << QStringList{"obliqely"};
        QTest::newRow("no dictionary") << "English" << false << "The pacient obliqely" << QStringList{};
        QTest::newRow("Spanish") << spanish << true << "El coraz\u00f3n del paciente tiene dolr de cabeza" << QStringList{"dolr"};
        QTest::newRow("English words in Spanish") << spanish << true << "La tos y the cough" << QStringList{"the", "cough"};
        QTest::newRow("Spanish, words with digits") << spanish << true << "Punci\u00f3n du20 a 3cun con dolr" << QStringList{"dolr"};
        QTest::newRow("no Spanish dictionary") << spanish << false << "dolr de cabeza" << QStringList{};
        QTest::newRow("Spanish, in small letters") << spanish.toLower() << true << "Cabesa y cabeza" << QStringList{"Cabesa"};
        // clang-format on
    }
    void underlinedAsTyped() {
        QFETCH(QString, currLangDat);
        QFETCH(bool, dictionaries);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        startIn(currLangDat);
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

    // The obvious correction, one edit away (two letters swapped, one letter
    // missing or wrong), is offered, ahead of the dictionary's other
    // suggestions (the only one so near comes first), and choosing it
    // corrects the word.
    void correctionOffered_data() {
        // clang-format off
        QTest::addColumn<QString>("currLangDat");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("correction");
        QTest::addColumn<bool>("first");
        QTest::newRow("swapped, capital") << "English" << "Teh" << "The" << true;
        QTest::newRow("swapped") << "English" << "recieve" << "receive" << true;
        QTest::newRow("letter missing") << "English" << "acupunture" << "acupuncture" << true;
        QTest::newRow("capital missing") << "English" << "chinese" << "Chinese" << true;
        QTest::newRow("letter wrong, Spanish") << Strings::Spanish << "Cabesa" << "Cabeza" << false;
        // clang-format on
    }
    void correctionOffered() {
        QFETCH(QString, currLangDat);
        QFETCH(QString, typed);
        QFETCH(QString, correction);
        QFETCH(bool, first);
        startIn(currLangDat);

        QStringList offered;
        QString corrected;
        QStringList markedAfter{"not opened"};
        edit([&](NotesEditWindow *e) {
            type(e->NotesTextArea, "Una " + typed + " nota");
            QMenu *menu = contextMenuOn(e->NotesTextArea, typed);
            QVERIFY(menu);
            offered = texts(menu);
            if (offered.contains(correction))
                choose(menu, correction);
            else
                menu->close();
            corrected = e->NotesTextArea->toPlainText();
            markedAfter = underlined(e->NotesTextArea);
        });
        const qsizetype at = offered.indexOf(correction);
        QVERIFY2(at >= 0 && at < offered.indexOf("Add to Dictionary for This Session"), qPrintable(offered.join('|')));
        if (first)
            QCOMPARE(offered.first(), correction);
        QCOMPARE(corrected, "Una " + correction + " nota");
        QVERIFY(!markedAfter.contains(correction));
    }

    // The context menu on a misspelled word offers the dictionary's
    // suggestions, which replace the word, and adding the word for this
    // session, after which it is no longer marked anywhere, also in the next
    // opening of the editor.
    void contextMenu() {
        startIn(Strings::English);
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
        QVERIFY2(offered.indexOf("patient") >= 0 &&
                     offered.indexOf("patient") < offered.indexOf("Add to Dictionary for This Session"),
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
    // whole, and the words typed at its end are checked like those before.
    // (How quickly it takes each key press is measured by scripts/bench.)
    void longNoteChecked() {
        startIn(Strings::English);
        QString note;
        while (note.size() < 100 * 1000)
            note +=
                QString("Paragraf %1 of the pacient's notes: cough, wheezing and obliqely needling. ").arg(note.size());
        QVERIFY(app->myDBUtils->notes.forWriting()->exec(
            "insert into notes(item_id, item_type, value) values (1, 'LU', ?)", {note}));

        QString opened;
        QStringList marked;
        edit([&](NotesEditWindow *e) {
            opened = e->NotesTextArea->toPlainText();
            QTextCursor end = e->NotesTextArea->textCursor();
            end.movePosition(QTextCursor::End);
            e->NotesTextArea->setTextCursor(end);
            type(e->NotesTextArea, " Beter and better");
            marked = underlined(e->NotesTextArea);
        });
        QVERIFY(app->myDBUtils->notes.forWriting()->exec("delete from notes"));
        QCOMPARE(opened, note);
        QVERIFY(marked.contains("Beter"));
        QVERIFY(!marked.contains("better"));
        QCOMPARE(marked.count("obliqely"), note.count("obliqely"));
        QCOMPARE(marked.count("Paragraf"), note.count("Paragraf"));
    }
};

TESSALY_TEST_MAIN(TestNotesSpelling)
#include "tst_notes_spelling.moc"
