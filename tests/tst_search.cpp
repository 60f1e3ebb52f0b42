#include "App.h"
#include "MenuBar1.h"
#include "ProjectPictures.h"
#include "Strings.h"
#include "DBUtils.h"
#include "CustomListBox.h"
#include "NotesEditWindow.h"
#include "Window1.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

const QString Cue = "Enter a search term here to find matching charts, protocols, or points.";
const QColor Grey(0x7B, 0x7B, 0x7B);
const QColor Black(0, 0, 0);

// Rowids: 1 LU All, 2 LU 1 Zhongfu, 3 LU 7 Lieque, 4 ST All, 5 ST 36 Zusanli,
// 6 Back Shu and 7 Influential Points (charts). "shu" is only in the chart,
// "headache" only in LU 7 and the protocol's name, "cough" only in LU 1.
void writeSearchFixture(const QString &folder) {
    const QString columns = "point_name, type, chinese_name, english_name, location, attributes, indications";
    QVERIFY(TestSupport::writeWindowFixture(
        folder, {
                    "INSERT INTO PointInformation (" + columns +
                        ") VALUES ('LU All', 'LU', '', '', '', 'The channel runs down the arm.', '')",
                    "INSERT INTO PointInformation (" + columns +
                        ") VALUES ('LU 1 Zhongfu', 'LU', 'Zhongfu', 'Central Treasury', 'Chest', '', "
                        "'Cough and a dry cough')",
                    "INSERT INTO PointInformation (" + columns +
                        ") VALUES ('LU 7 Lieque', 'LU', 'Lieque', 'Broken Sequence', 'Wrist', '', 'headache')",
                    "INSERT INTO PointInformation (" + columns + ") VALUES ('ST All', 'ST', '', '', '', 'Stomach', '')",
                    "INSERT INTO PointInformation (" + columns +
                        ") VALUES ('ST 36 Zusanli', 'ST', 'Zusanli', 'Leg Three Miles', 'Leg', '', 'fatigue')",
                    "INSERT INTO PointInformation (" + columns +
                        ") VALUES ('Back Shu', 'Charts', '', '', '', 'Back shu table', 'back shu')",
                    "INSERT INTO PointInformation (" + columns +
                        ") VALUES ('Influential Points', 'Charts', '', '', '', 'Influential', 'influential')",
                    "INSERT INTO Cookbook VALUES (1, 'Headache', 'LU 7 Lieque', 'ST 36 Zusanli', 'Cold@LU 1 Zhongfu')",
                }));
    QVERIFY(TestSupport::savePicture(folder, "BkgFade", 0xffd8e4f0, 64, 64));
}

// The rows the list shows after Setup: "Points" open on its fifteen groups.
QStringList startRows() {
    return {"Points", "LU", "LI", "ST", "SP", "HT", "SI",    "BL",        "KI",
            "PC",     "TE", "GB", "LR", "CV", "GV", "Extra", "Protocols", "Charts"};
}

} // namespace

// The search through the main window's real widgets: the cue sentence and the
// focus, what starts a search and what does not, what each search lists, the
// way back to the list as it started, and the term highlighted in the page.
class TestSearch : public TestSupport::WindowTest {
    Q_OBJECT
    QElapsedTimer sinceCreation;

    QLineEdit *field() const { return control<QLineEdit>("searchField"); }

    QStringList rows() const {
        QStringList texts;
        for (int row = 0; row < list()->ListCount(); ++row)
            texts << list()->cell(row, 0);
        return texts;
    }
    QStringList openFolders() const {
        QStringList texts;
        for (int row = 0; row < list()->ListCount(); ++row)
            if (list()->Expanded(row))
                texts << list()->cell(row, 0);
        return texts;
    }
    int rowOf(const QString &text) const { return int(rows().indexOf(text)); }
    QColor textColour() const { return field()->palette().color(QPalette::Text); }

    // The user clicks into the field.
    void focusArrives() {
        QTest::mouseClick(field(), Qt::LeftButton);
        QTRY_VERIFY(field()->hasFocus());
    }

    void typeTerm(const QString &text) {
        focusArrives();
        field()->selectAll();
        QTest::keyClick(field(), Qt::Key_Backspace);
        QTest::keyClicks(field(), text);
    }

    // Starts the search the way the table names.
    void start(const QString &how) {
        if (how == "Return")
            QTest::keyClick(field(), Qt::Key_Return);
        else if (how == "keypad Enter")
            QTest::keyClick(field(), Qt::Key_Enter, Qt::KeypadModifier);
        else if (how == "button")
            QTest::mouseClick(control<QPushButton>("SearchButton"), Qt::LeftButton);
        else if (how == "clear icon")
            QTest::mouseClick(control<myIconCanvas>("ClearSearchIcon"), Qt::LeftButton);
        else if (how == "delete") {
            field()->setFocus();
            field()->selectAll();
            QTest::keyClick(field(), Qt::Key_Delete);
        } else
            QFAIL(qPrintable("no way to search: " + how));
    }

    // Opens everything in a low window and scrolls to the bottom, so that a
    // search has somewhere to scroll back from.
    void scrollDown() {
        list()->setAllExpanded(true);
        list()->scrollToBottom();
        QVERIFY(list()->verticalScrollBar()->value() > 0);
    }

    // The texts that the shown page highlights.
    QStringList highlighted() const {
        QStringList texts;
        for (QTextBlock b = pageView()->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().background().color() == QColor(255, 255, 0))
                    texts << it.fragment().text();
        return texts;
    }

    // The search hands the focus back to the field; when the focus had left
    // it (to the Search button), the field's text comes back selected so
    // that typing replaces it.
    void verifyFocusReturns(bool focusHadLeft) {
        QCOMPARE(control<QTimer>("SearchFocusTimer")->interval(), 100);
        QVERIFY(control<QTimer>("SearchFocusTimer")->isSingleShot());
        QTRY_VERIFY(!control<QTimer>("SearchFocusTimer")->isActive());
        QTRY_VERIFY(field()->hasFocus());
        if (focusHadLeft)
            QCOMPARE(field()->selectedText(), field()->text());
        QCOMPARE(textColour(), Black);
    }

    // A click on a row as the user makes it, and on a folder's arrow.
    void clickRow(const QString &text) {
        const int row = rowOf(text);
        QVERIFY2(row >= 0, qPrintable(text));
        const QRect rect = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(20, 0));
        QCOMPARE(list()->ListIndex(), row);
    }
    void clickArrow(const QString &text) {
        const int row = rowOf(text);
        QVERIFY2(row >= 0, qPrintable(text));
        const QRect rect = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          ItemRowDelegate::arrowRect(rect, list()->rowModel()->depth(row)).center());
    }

    // Opens the notes editor with the notes icon, types the text and saves it
    // with the editor's save icon; true when the editor closed on the save.
    bool saveNoteThroughTheIcon(const QString &text) {
        bool saved = false;
        QTimer::singleShot(0, [&] {
            NotesEditWindow *e = NotesEditWindow::existingInstance();
            if (!e || !e->isVisible())
                return;
            QTest::keyClicks(e->NotesTextArea, text);
            QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
            saved = !e->isVisible();
            if (e->isVisible())
                e->reject();
        });
        QTest::mouseClick(control<myIconCanvas>("NotesIcon"), Qt::LeftButton);
        return saved;
    }

private slots:
    void initTestCase() {
        writeSearchFixture(resources.path());
        QVERIFY(startApp(resources.path()));
    }

    void cleanupTestCase() { stopApp(); }

    void init() {
        app->myDBUtils->searchTerm.clear();
        QVERIFY(app->myDBUtils->notes.forWriting()->exec("DELETE FROM notes"));
        sinceCreation.start();
        w = Window1::instance();
        w->Setup(false);
        // Low enough for the whole tree to need scrolling.
        w->resize(w->width(), 600 + (w->height() - w->Height()));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_COMPARE(w->Height(), 600);
    }

    void cleanup() { closeMainWindow(); }

    // The field starts with the cue sentence in grey; about a second later
    // the window gives it the focus, which takes the sentence away and
    // turns the text black without searching; leaving it turns the text grey
    // and leaves the field empty.
    void cueAndFirstFocus() {
        QCOMPARE(field()->text(), Cue);
        QCOMPARE(field()->placeholderText(), Cue);
        QCOMPARE(textColour(), Grey);
        QVERIFY(control<QTimer>("SearchFocusTimer")->isActive());
        QVERIFY(!field()->hasFocus());
        list()->setExpanded(rowOf("LU"), true);
        const QStringList before = rows();

        // About a second after the window was made (timers may fire a
        // little early).
        QTRY_VERIFY_WITH_TIMEOUT(field()->hasFocus(), 3000);
        QVERIFY2(sinceCreation.elapsed() >= 900, qPrintable(QString::number(sinceCreation.elapsed())));
        QCOMPARE(field()->text(), QString());
        QCOMPARE(textColour(), Black);
        QVERIFY(!control<QTimer>("SearchFocusTimer")->isActive());
        QCOMPARE(rows(), before);
        QCOMPARE(app->myDBUtils->searchTerm, QString());

        list()->setFocus();
        QTRY_VERIFY(!field()->hasFocus());
        QCOMPARE(textColour(), Grey);
        QCOMPARE(field()->text(), QString());
    }

    // Each way of starting a search lists what the trimmed term matches and
    // only that: every folder open, filtered, and the list scrolled to the
    // top. A blank term lists everything as after start-up.
    void searches_data() {
        // clang-format off
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("open");

        QTest::newRow("a point, Return") << "cough" << "Return" << "cough" << QStringList{"Points", "LU", "LU 1 Zhongfu", "Protocols", "Charts"} << QStringList{"Points", "LU", "Protocols", "Charts"};
        QTest::newRow("a point and a protocol, keypad Enter, other case") << "HEADACHE" << "keypad Enter" << "HEADACHE" << QStringList{"Points",        "LU", "LU 7 Lieque",   "Protocols", "Headache",      "Primary Points", "LU 7 Lieque",   "Secondary Points", "ST 36 Zusanli", "Conditional Points", "Cold",          "LU 1 Zhongfu", "Charts"} << QStringList{"Points", "LU", "Protocols", "Headache", "Primary Points", "Secondary Points", "Conditional Points", "Cold", "Charts"};
        QTest::newRow("a chart, blanks around, button") << "  shu " << "button" << "shu" << QStringList{"Points", "Protocols", "Charts", "Back Shu"} << QStringList{"Points", "Protocols", "Charts"};
        QTest::newRow("nothing matches") << "zzyzx" << "Return" << "zzyzx" << QStringList{"Points", "Protocols", "Charts"} << QStringList{"Points", "Protocols", "Charts"};
        QTest::newRow("blank, Return") << "   " << "Return" << "" << startRows() << QStringList{"Points"};
        QTest::newRow("blank, button") << " " << "button" << "" << startRows() << QStringList{"Points"};
        // clang-format on
    }
    void searches() {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, term);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, open);

        typeTerm(typed);
        scrollDown();
        start(how);

        QCOMPARE(app->myDBUtils->searchTerm, term);
        QCOMPARE(rows(), listed);
        QCOMPARE(openFolders(), open);
        QCOMPARE(list()->verticalScrollBar()->value(), 0);
        QCOMPARE(field()->text(), typed);
        verifyFocusReturns(how == "button");
    }

    // After a search, each way of emptying it brings back the list as Setup
    // left it: the three top folders with "Points" open, "Points" selected,
    // scrolled to the top, no term.
    void emptySearchRestoresTheStart_data() {
        // clang-format off
        QTest::addColumn<QString>("how");
        QTest::newRow("deleting the text") << "delete";
        QTest::newRow("clear icon") << "clear icon";
        QTest::newRow("blank, Return") << "Return";
        QTest::newRow("blank, button") << "button";
        // clang-format on
    }
    void emptySearchRestoresTheStart() {
        QFETCH(QString, how);
        QCOMPARE(rows(), startRows());
        QCOMPARE(list()->ListIndex(), 0);

        typeTerm("headache");
        QTest::keyClick(field(), Qt::Key_Return);
        QCOMPARE(app->myDBUtils->searchTerm, QString("headache"));
        QVERIFY(rows() != startRows());

        if (how == "Return" || how == "button") {
            field()->selectAll();
            QTest::keyClicks(field(), "  ");
        }
        start(how);

        QCOMPARE(app->myDBUtils->searchTerm, QString());
        QCOMPARE(rows(), startRows());
        QCOMPARE(openFolders(), QStringList{"Points"});
        QCOMPARE(list()->ListIndex(), 0);
        QCOMPARE(list()->verticalScrollBar()->value(), 0);
        if (how == "delete" || how == "clear icon")
            QCOMPARE(field()->text(), QString());
        verifyFocusReturns(how == "button");
    }

    // Typing alone searches nothing, whether the focus then stays or moves
    // away. Coming back to the field selects the whole earlier text, by
    // keyboard or by mouse, so that typing replaces it.
    void typingAloneChangesNothing() {
        list()->setExpanded(rowOf("ST"), true);
        list()->setListIndex(rowOf("ST 36 Zusanli"));
        const QStringList before = rows();

        typeTerm("cough");
        QCoreApplication::processEvents(); // whatever the typing left pending
        QCOMPARE(rows(), before);
        QCOMPARE(app->myDBUtils->searchTerm, QString());

        QTest::keyClick(field(), Qt::Key_Tab);
        QTRY_VERIFY(!field()->hasFocus());
        QCOMPARE(textColour(), Grey);
        QCOMPARE(rows(), before);
        QCOMPARE(list()->cell(list()->ListIndex(), 0), QString("ST 36 Zusanli"));
        QCOMPARE(app->myDBUtils->searchTerm, QString());
        QCOMPARE(field()->text(), QString("cough"));

        // Back by the keyboard's focus change.
        field()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field()->hasFocus());
        QCOMPARE(field()->selectedText(), QString("cough"));
        QCOMPARE(textColour(), Black);
        QTest::keyClicks(field(), "fatigue");
        QCOMPARE(field()->text(), QString("fatigue"));
        QCOMPARE(rows(), before);

        // Back by a click in the middle of the text.
        list()->setFocus();
        QTRY_VERIFY(!field()->hasFocus());
        QTest::mouseClick(field(), Qt::LeftButton, {}, QPoint(20, field()->height() / 2));
        QTRY_COMPARE(field()->selectedText(), QString("fatigue"));
        QTest::keyClicks(field(), "leg");
        QCOMPARE(field()->text(), QString("leg"));
        QCOMPARE(app->myDBUtils->searchTerm, QString());
        QCOMPARE(rows(), before);
    }

    // The page of an item shown after a search highlights every occurrence
    // of the term, in any letter case; shown again after the search is
    // emptied, it highlights nothing.
    void highlightInThePage() {
        typeTerm("cough");
        QTest::keyClick(field(), Qt::Key_Return);
        const int row = rowOf("LU 1 Zhongfu");
        QVERIFY(row >= 0);
        const QRect rect = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(20, 0));
        QCOMPARE(list()->ListIndex(), row);
        QCOMPARE(highlighted(), (QStringList{"Cough", "cough"}));
        QVERIFY(pageView()->toPlainText().contains("Cough and a dry cough"));

        QTest::mouseClick(control<myIconCanvas>("ClearSearchIcon"), Qt::LeftButton);
        list()->setExpanded(rowOf("LU"), true);
        list()->setListIndex(rowOf("LU 1 Zhongfu"));
        QCOMPARE(highlighted(), QStringList());
        QVERIFY(pageView()->toPlainText().contains("Cough and a dry cough"));
    }

    // A word of a note saved through the notes icon and the editor is found
    // by the next search typed into the field.
    void findsAWordOfANoteJustSaved_data() {
        // clang-format off
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("folder");
        QTest::newRow("point") << "ST 36 Zusanli" << "ST";
        QTest::newRow("chart") << "Influential Points" << "Charts";
        // clang-format on
    }
    void findsAWordOfANoteJustSaved() {
        QFETCH(QString, item);
        QFETCH(QString, folder);
        list()->setExpanded(rowOf(folder), true);
        list()->setListIndex(rowOf(item));
        QVERIFY(control<myIconCanvas>("NotesIcon")->isEnabled());

        typeTerm("zanthoxylum");
        QTest::keyClick(field(), Qt::Key_Return);
        QCOMPARE(rowOf(item), -1);

        QTest::mouseClick(control<myIconCanvas>("ClearSearchIcon"), Qt::LeftButton);
        list()->setExpanded(rowOf(folder), true);
        list()->setListIndex(rowOf(item));
        QVERIFY(saveNoteThroughTheIcon("Try zanthoxylum here."));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));

        typeTerm("Zanthoxylum");
        QTest::keyClick(field(), Qt::Key_Return);
        QVERIFY(rowOf(item) >= 0);
        if (folder == "Charts")
            QCOMPARE(rows(), (QStringList{"Points", "Protocols", "Charts", item}));
        else
            QCOMPARE(rows(), (QStringList{"Points", folder, item, "Protocols", "Charts"}));
    }

    // A search closes the folder of the item being read and opens it again
    // filtered: the item stays on screen, page and picture, with no row
    // selected and the notes icon grey; the new term is highlighted when an
    // item is next shown.
    void searchKeepsTheShownItem() {
        typeTerm("cough");
        QTest::keyClick(field(), Qt::Key_Return);
        clickRow("LU 1 Zhongfu");
        const QImage view = canvas()->image();
        QVERIFY(control<myIconCanvas>("NotesIcon")->isEnabled());

        typeTerm("headache");
        QTest::keyClick(field(), Qt::Key_Return);
        QCOMPARE(app->myDBUtils->searchTerm, QString("headache"));
        QCOMPARE(list()->ListIndex(), -1);
        QCOMPARE(app->currTitle, QString("LU 1 Zhongfu"));
        QVERIFY(pageView()->toPlainText().contains("Cough and a dry cough"));
        QCOMPARE(canvas()->image(), view);
        QVERIFY(!control<myIconCanvas>("NotesIcon")->isEnabled());
        // With no row selected the notes icon opens nothing.
        QTest::mouseClick(control<myIconCanvas>("NotesIcon"), Qt::LeftButton);
        QVERIFY(!NotesEditWindow::existingInstance() || !NotesEditWindow::existingInstance()->isVisible());

        clickRow("LU 7 Lieque");
        QCOMPARE(highlighted(), QStringList{"headache"});
    }

    // A folder opened right above the selected row moves the row down; the
    // selection moves with it, so the notes icon edits that row's note.
    void notesFollowTheSelectionWhenAFolderAboveOpens() {
        clickRow("SP");
        clickArrow("ST");
        QVERIFY(list()->Expanded(rowOf("ST")));
        QCOMPARE(rowOf("ST 36 Zusanli"), rowOf("ST") + 1);
        QCOMPARE(list()->cell(list()->ListIndex(), 0), QString("SP"));
        QVERIFY(saveNoteThroughTheIcon("Spleen note"));
        const SqlStatement q = app->myDBUtils->notes.forReading()->select("select item_type, value from notes");
        QVERIFY(q.isValid() && !q.atEnd());
        QCOMPARE(q.text(0), QString("SP"));
        QCOMPARE(q.text(1), QString("Spleen note"));
    }

    // The notes editor opens centred over the main window at every opening
    // after a search, also when it was left, or reported, elsewhere while it
    // was hidden.
    void notesEditorOpensOverTheWindow_data() {
        // clang-format off
        QTest::addColumn<bool>("movedAway");
        QTest::newRow("as it was left") << false;
        QTest::newRow("moved to the corner while hidden") << true;
        // clang-format on
    }
    void notesEditorOpensOverTheWindow() {
        QFETCH(bool, movedAway);
        w->resize(800, w->height());
        w->move(0, 0);
        QTRY_COMPARE(w->Width(), 800);
        typeTerm("cough");
        QTest::keyClick(field(), Qt::Key_Return);
        clickRow("LU 1 Zhongfu");
        for (int opening = 1; opening <= 3; ++opening) {
            QRect place;
            QTimer::singleShot(0, [&] {
                NotesEditWindow *e = NotesEditWindow::existingInstance();
                QVERIFY(e && e->isVisible());
                place = e->frameGeometry();
                QTest::mouseClick(e->CancelIcon, Qt::LeftButton);
                if (e->isVisible())
                    e->reject();
            });
            QTest::mouseClick(control<myIconCanvas>("NotesIcon"), Qt::LeftButton);
            QVERIFY2((place.center() - w->frameGeometry().center()).manhattanLength() <= 2,
                     qPrintable(QString("opening %1 at %2, %3").arg(opening).arg(place.x()).arg(place.y())));
            if (movedAway)
                NotesEditWindow::existingInstance()->move(0, 0);
        }
    }

    // The Edit menu, opened from the keyboard, acts on what the user
    // selected in the search field, or at the cursor: the focus that comes
    // back to the field when the menu closes selects nothing.
    void editMenuActsOnTheSelection_data() {
        // clang-format off
        QTest::addColumn<bool>("byMouse"); // the menu opened and chosen by mouse, or by Alt+E and a letter
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("selected"); // letters selected from "beta" on; 0: the cursor before it
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clipboard");
        for (const bool byMouse : {true, false}) {
            const char *how = byMouse ? "mouse" : "keyboard";
            QTest::addRow("Copy, %s", how) << byMouse << "EditCopy" << 4 << "alpha beta gamma" << "beta";
            QTest::addRow("Cut, %s", how) << byMouse << "EditCut" << 4 << "alpha  gamma" << "beta";
            QTest::addRow("Paste, %s", how) << byMouse << "EditPaste" << 0 << "alpha Xbeta gamma" << "X";
            QTest::addRow("Delete, %s", how) << byMouse << "EditClear" << 4 << "alpha  gamma" << "X";
        }
        // clang-format on
    }
    void editMenuActsOnTheSelection() {
        QFETCH(bool, byMouse);
        QFETCH(QString, item);
        QFETCH(int, selected);
        QFETCH(QString, text);
        QFETCH(QString, clipboard);
        QApplication::clipboard()->setText("X");
        QTest::mouseClick(field(), Qt::LeftButton, {}, QPoint(20, field()->height() / 2));
        QTRY_VERIFY(field()->hasFocus());
        QTest::keyClicks(field(), "alpha beta gamma");
        QTest::keyClick(field(), Qt::Key_Home);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(field(), Qt::Key_Right);
        for (int i = 0; i < selected; ++i)
            QTest::keyClick(field(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(field()->selectedText(), QString("beta").left(selected));

        MenuBar1 *bar = MenuBar1::instance();
        QMenu *edit = bar->findChild<QMenu *>("EditMenu");
        QAction *action = bar->item(item);
        QVERIFY(edit && action);
        if (byMouse) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit->menuAction()).center());
            QTRY_VERIFY(edit->isVisible());
            QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(action).center());
        } else {
            QTest::keyClick(w, Qt::Key_E, Qt::AltModifier);
            QTRY_VERIFY(edit->isVisible());
            const int letter = int(action->text().indexOf('&')) + 1;
            QTest::keyClick(edit, action->text().at(letter).toLower().toLatin1());
        }
        QTRY_VERIFY(!edit->isVisible());
        QTRY_VERIFY(field()->hasFocus());
        QCOMPARE(field()->text(), text);
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
        QCOMPARE(app->myDBUtils->searchTerm, QString());
    }
};

TESSALY_TEST_MAIN(TestSearch)
#include "tst_search.moc"
