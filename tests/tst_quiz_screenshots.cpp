/*
 * Drives the three quiz windows through their own widgets as a user would: naming a new quiz,
 * filling the editor, running a picture quiz through a retry to a perfect score, then a
 * descriptions quiz. QtTest runs the slots in declaration order, and each slot relies on the
 * windows the one before left open, starting with the quiz created in newQuizWindow. The messages
 * list collects every message box text, so an empty list shows that no message box appeared. Each
 * state passes through shoot, which settles pending events, optionally saves a PNG, and checks
 * that no text is cut off.
 */
#include "App.h"
#include "MsgBox.h"
#include "Strings.h"
#include "DBUtils.h"
#include "Window1.h"
#include "CreateNewQuizWindow.h"
#include "ManageQuizWindow.h"
#include "QuizMenu.h"
#include "QuizWindow.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QtTest>

// The three quiz windows with the program's own content, in the states a
// user sees: each must look finished. With the environment variable
// TESSALY_SCREENSHOTS set to a folder, each state is also saved there as a
// PNG file.
class TestQuizScreenshots : public TestSupport::WindowTest {
    Q_OBJECT
    QString folder;
    // Filled by the handler set in initTestCase instead of showing a modal box, so the run never
    // blocks.
    QStringList messages;

    // Every shown text fits its control: nothing is cut off.
    static void verifyTextsFit(QWidget *window) {
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (b->isVisibleTo(window))
                QVERIFY2(QFontMetrics(b->font()).horizontalAdvance(b->text()) + 8 <= b->width(), qPrintable(b->text()));
        for (QLabel *l : window->findChildren<QLabel *>()) {
            // Only single-line labels are checked here; wrapped labels are checked by height
            // below, and empty ones have nothing to cut off.
            if (!l->isVisibleTo(window) || l->wordWrap() || l->text().isEmpty())
                continue;
            const QFontMetrics fm(l->font());
            QVERIFY2(fm.horizontalAdvance(l->text()) <= l->width(), qPrintable(l->text()));
            // Allows 2 pixels of slack: a font 16 pixels high still passes on a label 14 pixels
            // high.
            QVERIFY2(fm.height() <= l->height() + 2, qPrintable(l->objectName()));
        }
        for (QLabel *l : window->findChildren<QLabel *>()) {
            if (!l->isVisibleTo(window) || !l->wordWrap())
                continue;
            // heightForWidth gives the height the wrapped text needs at the label's current width,
            // so a larger value means the last lines are clipped.
            QVERIFY2(l->heightForWidth(l->width()) <= l->height(), qPrintable(l->objectName()));
        }
        for (QRadioButton *r : window->findChildren<QRadioButton *>())
            QVERIFY2(r->sizeHint().width() <= r->width(), qPrintable(r->text()));
    }

    void shoot(QWidget *window, const QString &name) {
        // Lets pending layout and resize events run before the grab and the size checks read
        // widths.
        QCoreApplication::processEvents();
        // The PNG is saved only when a folder is set, but the fit checks always run.
        if (!folder.isEmpty())
            QVERIFY(window->grab().save(QDir(folder).filePath(name + ".png")));
        verifyTextsFit(window);
    }

    static bool hasPicture(QWidget *canvas) {
        const QImage shot = canvas->grab().toImage();
        int coloured = 0;
        // Samples every fourth pixel and skips a 2-pixel border; a 400×300 canvas gives 99×74 =
        // 7326 samples.
        for (int y = 2; y < shot.height() - 2; y += 4)
            for (int x = 2; x < shot.width() - 2; x += 4)
                if (shot.pixel(x, y) != 0xffffffff)
                    ++coloured;
        // A canvas counts as showing a picture when more than 100 samples are not opaque white.
        return coloured > 100;
    }

private slots:
    void initTestCase() {
        const QDir built = App::getResourcesFolder();
        if (!QFileInfo::exists(built.filePath("tu.dat")))
            QSKIP("the content databases have not been built");
        folder = qEnvironmentVariable("TESSALY_SCREENSHOTS");
        if (!folder.isEmpty())
            QDir().mkpath(folder);
        QVERIFY(startApp(QString()));
        // Records each message box text instead of showing it, so later checks can assert that
        // none came up.
        setMsgBoxHandler([this](const QString &message) { messages.append(message); });
        QVERIFY(openMainWindow());
    }

    void cleanupTestCase() {
        // Cleared before stopApp so that message boxes raised during shutdown no longer reach this
        // object.
        setMsgBoxHandler({});
        stopApp();
    }

    void newQuizWindow() {
        QuizMenu::openNewQuizWindow();
        CreateNewQuizWindow *n = CreateNewQuizWindow::instance();
        QTest::keyClicks(n->QuizNameField, "Arm and hand points");
        shoot(n, "quiz-new");
        // Confirming with Return must close the window without a message box, which leaves the
        // editor open for the next slot.
        QTest::keyClick(n->QuizNameField, Qt::Key_Return);
        QVERIFY(messages.isEmpty());
        QVERIFY(!n->isVisible());
    }

    // The editor filled through its widgets: a channel collapsed into its
    // overview entry, and single points of other channels.
    void editor() {
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QVERIFY(e->isVisible());
        QCOMPARE(e->QuizNameLabel->text(), QString("Arm and hand points"));
        QVERIFY(e->availablePointsListbox->count() > 5);

        // The whole Pericardium channel.
        QTest::mouseClick(e->ChannelButtons[ManageQuizWindow::ChannelCaptions.indexOf("PC")], Qt::LeftButton);
        // Selecting a whole channel adds a single "PC All" entry rather than one entry per point.
        e->availablePointsListbox->selectAll();
        QTest::mouseClick(e->AddToQuizButton, Qt::LeftButton);
        QCOMPARE(e->usedPointsListbox->count(), 1);
        QCOMPARE(e->usedPointsListbox->item(0)->text(), QString("PC All"));

        // Three points of the Large Intestine and two extra points.
        QTest::mouseClick(e->ChannelButtons[ManageQuizWindow::ChannelCaptions.indexOf("LI")], Qt::LeftButton);
        // These three rows plus the two rows taken from button 14 add five entries to the one "PC
        // All" entry, giving the 6 checked below.
        for (int row : {1, 4, 11})
            e->availablePointsListbox->item(row)->setSelected(true);
        QTest::mouseClick(e->AddToQuizButton, Qt::LeftButton);
        QTest::mouseClick(e->ChannelButtons[14], Qt::LeftButton);
        e->availablePointsListbox->item(1)->setSelected(true);
        e->availablePointsListbox->item(2)->setSelected(true);
        QTest::mouseClick(e->AddToQuizButton, Qt::LeftButton);
        QCOMPARE(e->usedPointsListbox->count(), 6);
        QVERIFY(messages.isEmpty());
        // This selection is made after the last add, so the screenshot shows a highlighted row.
        e->availablePointsListbox->item(3)->setSelected(true);
        shoot(e, "quiz-editor");
    }

    void runImages() {
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QTest::mouseClick(e->ImagesRadio, Qt::LeftButton);
        QTest::mouseClick(e->BevelButton1, Qt::LeftButton);
        QuizWindow *q = QuizWindow::existingInstance();
        QVERIFY(q && q->isVisible());
        // w is the main window; the quiz window takes over its exact frame.
        QCOMPARE(q->size(), w->size());
        QCOMPARE(QSize(q->Width(), q->Height()), QSize(w->Width(), w->Height()));
        // More than 6 items shows that "PC All" was expanded into its separate points.
        QVERIFY(q->quizItemCount > 6);
        QVERIFY(hasPicture(q->PointImageCanvas));
        shoot(q, "quiz-question-picture");

        QTest::mouseClick(q->RevealSolutionButton, Qt::LeftButton);
        QVERIFY(hasPicture(q->PointImageCanvas));
        QVERIFY(q->PointInfoViewer->toPlainText().contains(q->QuestionLabel->text()));
        shoot(q, "quiz-answer");

        // Two missed, the rest right.
        for (int i = 0; !q->YesButton->isHidden(); ++i) {
            QTest::mouseClick(i < 2 ? q->NoButton : q->YesButton, Qt::LeftButton);
            // Reveals the solution of the next item before it is answered.
            if (!q->RevealSolutionButton->isHidden())
                QTest::mouseClick(q->RevealSolutionButton, Qt::LeftButton);
        }
        QVERIFY(!q->RetryYesButton->isHidden());
        shoot(q, "quiz-score-retry");

        QTest::mouseClick(q->RetryYesButton, Qt::LeftButton);
        QCOMPARE(q->ProgressLabel->text(), QString("Item 1 of 2"));
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(q->RevealSolutionButton, Qt::LeftButton);
            QTest::mouseClick(q->YesButton, Qt::LeftButton);
        }
        // Both retried items are answered Yes, so the score is 100%.
        QCOMPARE(q->FinalScoreNumberLabel->text(), QString("100%"));
        shoot(q, "quiz-score-perfect");
        // Declining the retry returns to the still-open editor.
        QTest::mouseClick(q->RetryNoButton, Qt::LeftButton);
        QVERIFY(e->isVisible());
    }

    void runDescriptions() {
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QTest::mouseClick(e->DescriptionsRadio, Qt::LeftButton);
        QTest::mouseClick(e->BevelButton1, Qt::LeftButton);
        QuizWindow *q = QuizWindow::existingInstance();
        QVERIFY(q->isVisible());
        QVERIFY(!q->PointInfoViewer->toPlainText().isEmpty());
        shoot(q, "quiz-question-description");
        // Exiting the quiz goes back to the main window instead of the editor.
        QTest::mouseClick(q->ExitQuizButton, Qt::LeftButton);
        QVERIFY(w->isVisible());
    }
};

// On a screen that holds the main window of every case: the quiz window
// takes over a frame wholly on the screen as it is.
TESSALY_TEST_MAIN_ON_SCREEN(TestQuizScreenshots, 1280, 1024)
#include "tst_quiz_screenshots.moc"
