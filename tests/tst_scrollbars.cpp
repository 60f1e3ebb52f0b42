#include "App.h"
#include "LicenseAgreement.h"
#include "MsgBox.h"
#include "DBUtils.h"
#include "NotesEditWindow.h"
#include "Window1.h"
#include "ManageQuizWindow.h"
#include "QuizMenu.h"
#include "QuizWindow.h"
#include "TestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QtTest>

namespace {

// The lines that make each page longer than its view.
QStringList longText(const QString &what) {
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QString("%1 line %2").arg(what).arg(i);
    return lines;
}

// The bar's groove and its handle as the user sees them, read down the
// middle of the bar: the handle is the band clearly darker than the lightest
// part of the groove. None when no such band shows, or when the dark pixels
// are no single band.
struct ShownBar {
    int grooveTop = 0;
    int grooveBottom = 0;
    int handleTop = -1;
    int handleBottom = -1;
    bool handleShown() const { return handleTop >= 0; }
};

ShownBar readBar(QScrollBar *bar) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);

    ShownBar shown;
    shown.grooveTop = groove.top();
    shown.grooveBottom = groove.bottom();
    const QImage image = bar->grab().toImage();
    const int x = image.width() / 2;
    int lightest = 0;
    for (int y = groove.top(); y <= groove.bottom(); ++y)
        lightest = qMax(lightest, qGray(image.pixel(x, y)));
    int dark = 0;
    for (int y = groove.top(); y <= groove.bottom(); ++y) {
        if (qGray(image.pixel(x, y)) > lightest - 40)
            continue;
        ++dark;
        if (shown.handleTop < 0)
            shown.handleTop = y;
        shown.handleBottom = y;
    }
    // A line or two is an edge, not a handle.
    if (dark < 8 || dark != shown.handleBottom - shown.handleTop + 1)
        shown.handleTop = shown.handleBottom = -1;
    return shown;
}

QString describe(const ShownBar &bar, const QScrollBar *scrollBar) {
    return QString("value %1 of %2..%3; groove %4..%5, handle shown at %6..%7")
        .arg(scrollBar->value())
        .arg(scrollBar->minimum())
        .arg(scrollBar->maximum())
        .arg(bar.grooveTop)
        .arg(bar.grooveBottom)
        .arg(bar.handleTop)
        .arg(bar.handleBottom);
}

// Where a block of the page is shown, in the view's viewport.
QRect shownAt(QTextEdit *view, const QTextBlock &block) { return view->cursorRect(QTextCursor(block)); }

QTextBlock lastTextBlock(QTextDocument *document) {
    QTextBlock block = document->lastBlock();
    while (block.isValid() && block.text().trimmed().isEmpty())
        block = block.previous();
    return block;
}

// A block's text as it reads, blanks of every kind as blanks.
QString readText(const QTextBlock &block) {
    QString text = block.text();
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text.simplified();
}

} // namespace

// The scroll bars of every page and text view of the program, read as the
// user reads them: at the top of the page the handle is shown at the top of
// the bar and the page's first text at the top of the view; scrolled by the
// wheel to the end, the handle is at the bottom and the last text shows.
class TestScrollBars : public TestSupport::WindowTest {
    Q_OBJECT
    QStringList messages;

    // Shows the view with a page longer than itself.
    QTextEdit *openView(const QString &which) {
        if (which == "main page") {
            TestSupport::selectRow(list(), "LU 1 Zhongfu");
            return pageView();
        }
        if (which.startsWith("quiz")) {
            QuizMenu::openQuizEditor("Long");
            ManageQuizWindow *editor = ManageQuizWindow::instance();
            QTest::mouseClick(editor->DescriptionsRadio, Qt::LeftButton);
            QTest::mouseClick(editor->BevelButton1, Qt::LeftButton);
            QuizWindow *q = QuizWindow::existingInstance();
            if (!q || !QTest::qWaitForWindowExposed(q))
                return nullptr;
            if (which == "quiz answer")
                QTest::mouseClick(q->RevealSolutionButton, Qt::LeftButton);
            return q->PointInfoViewer;
        }
        if (which == "notes") {
            NotesEditWindow *editor = NotesEditWindow::instance();
            editor->loadNoteFromItemIDAndType(1, "LU");
            editor->show();
            return QTest::qWaitForWindowExposed(editor) ? editor->NotesTextArea : nullptr;
        }
        if (which == "licence") {
            LicenseAgreement *licence = LicenseAgreement::instance();
            licence->show();
            return QTest::qWaitForWindowExposed(licence) ? licence->TextArea1() : nullptr;
        }
        return nullptr;
    }

private slots:
    void initTestCase() {
        QVERIFY(TestSupport::writeWindowFixture(resources.path(), {}));
        QByteArray lang = TestSupport::sampleLangXml();
        lang.replace("<EULA>English terms</EULA>", "<EULA>" + longText("Terms").join('\r').toUtf8() + "</EULA>");
        TestSupport::writeLangDat(resources.path(), lang);
        QVERIFY(TestSupport::insertRows(QDir(resources.path()).filePath("tu.dat"),
                                        "INSERT INTO PointInformation (rowid, point_name, type, location) "
                                        "VALUES (?, ?, ?, ?)",
                                        {{1, "LU 1 Zhongfu", "LU", "Below the clavicle"}}));
        QVERIFY(startApp(resources.path()));
        setMsgBoxHandler([this](const QString &message) { messages.append(message); });
        QVERIFY(app->myDBUtils->notes.forWriting()->exec(
            "insert into notes(item_id, item_type, value) values (1, 'LU', ?)", {longText("Note").join('\n')}));
        QVERIFY(app->myDBUtils->quizzes.forWriting()->exec("insert into Quiz(name) values ('Long')"));
        QVERIFY(app->myDBUtils->quizzes.forWriting()->exec(
            "insert into QuizItem (quiz_id, item_id) select max(id), 1 from Quiz"));
        QVERIFY(openMainWindow());
    }

    void cleanupTestCase() {
        setMsgBoxHandler({});
        stopApp();
    }

    void cleanup() {
        if (QuizWindow *q = QuizWindow::existingInstance(); q && q->isVisible())
            QTest::mouseClick(q->ExitQuizButton, Qt::LeftButton);
        NotesEditWindow::instance()->hide();
        LicenseAgreement::instance()->hide();
        QVERIFY(messages.isEmpty());
    }

    void handleFollowsThePage_data() {
        // clang-format off
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("lastText"); // the last line of the page
        QTest::newRow("main page") << "main page" << "Below the clavicle";
        QTest::newRow("quiz question") << "quiz question" << "Below the clavicle";
        QTest::newRow("quiz answer") << "quiz answer" << "Below the clavicle";
        QTest::newRow("notes editor") << "notes" << "Note line 60";
        QTest::newRow("licence") << "licence" << "Terms line 60";
        // clang-format on
    }
    void handleFollowsThePage() {
        QFETCH(QString, view);
        QFETCH(QString, lastText);
        QTextEdit *page = openView(view);
        QVERIFY(page && page->isVisible());
        QScrollBar *bar = page->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(bar->maximum() > bar->minimum());
        const QTextBlock first = page->document()->firstBlock();
        const QTextBlock last = lastTextBlock(page->document());
        QVERIFY2(readText(last).contains(lastText), qPrintable(readText(last)));

        // At the top of the page.
        page->verticalScrollBar()->setValue(bar->minimum());
        QCOMPARE(bar->value(), bar->minimum());
        QVERIFY(page->viewport()->rect().contains(shownAt(page, first)));
        QVERIFY(!page->viewport()->rect().contains(shownAt(page, last)));
        ShownBar shown = readBar(bar);
        QVERIFY2(shown.handleShown(), qPrintable(describe(shown, bar)));
        QVERIFY2(shown.handleTop - shown.grooveTop <= 4, qPrintable(describe(shown, bar)));
        QVERIFY2(shown.grooveBottom - shown.handleBottom > 20, qPrintable(describe(shown, bar)));

        // The wheel, notch by notch, to the end of the page.
        for (int notch = 0; notch < 200 && bar->value() < bar->maximum(); ++notch) {
            const int before = bar->value();
            TestSupport::turnWheel(page->viewport(), 1);
            QVERIFY(bar->value() > before);
        }
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY2(page->viewport()->rect().contains(shownAt(page, last)),
                 qPrintable(QString("last line at %1").arg(shownAt(page, last).y())));
        shown = readBar(bar);
        QVERIFY2(shown.handleShown(), qPrintable(describe(shown, bar)));
        QVERIFY2(shown.grooveBottom - shown.handleBottom <= 4, qPrintable(describe(shown, bar)));
        QVERIFY2(shown.handleTop - shown.grooveTop > 20, qPrintable(describe(shown, bar)));

        // And back to the top.
        for (int notch = 0; notch < 200 && bar->value() > bar->minimum(); ++notch)
            TestSupport::turnWheel(page->viewport(), -1);
        QCOMPARE(bar->value(), bar->minimum());
        QVERIFY(page->viewport()->rect().contains(shownAt(page, first)));
        shown = readBar(bar);
        QVERIFY2(shown.handleShown() && shown.handleTop - shown.grooveTop <= 4, qPrintable(describe(shown, bar)));
    }
};

TESSALY_TEST_MAIN(TestScrollBars)
#include "tst_scrollbars.moc"
