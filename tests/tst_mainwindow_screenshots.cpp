#include "AboutBox.h"
#include "App.h"
#include "LicenseAgreement.h"
#include "MenuBar1.h"
#include "Strings.h"
#include "DBUtils.h"
#include "CustomListBox.h"
#include "NotesEditWindow.h"
#include "Window1.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// The main window with the program's own content, in the states a user sees
// most, and the windows it opens: the notes editor over it, the About and the
// licence windows. Each must look finished at its designed size. With the
// environment variable TESSALY_SCREENSHOTS set to a folder, each is also
// saved there as a PNG file.
class TestMainWindowScreenshots : public TestSupport::WindowTest {
    Q_OBJECT
    QString folder;

    int rowOf(const QString &text) const { return TestSupport::rowOf(list(), text); }

    // The first row of that kind, with every folder open.
    int firstRowOfKind(const QString &kind) const { return TestSupport::rowOf(list(), kind, 2); }

    void select(int row) {
        QVERIFY(row >= 0);
        list()->setListIndex(row);
        list()->scrollTo(list()->model()->index(row, 0));
    }

    // The shown picture fills the canvas in one direction and is centred in
    // the other.
    void verifyPictureFitted() {
        QVERIFY(!app->currPicture.isNull());
        const int W = canvas()->width(), H = canvas()->height();
        const int left = w->chartArea().x(), right = W - w->chartArea().x() - w->chartArea().width();
        QVERIFY(w->chartArea().width() > 0 && w->chartArea().height() > 0);
        QVERIFY(w->chartArea().width() <= W && w->chartArea().y() + w->chartArea().height() <= H);
        QVERIFY2(qAbs(left - right) <= 1, qPrintable(QString("%1 / %2").arg(left).arg(right)));
    }

    void shoot(const QString &name) {
        QCoreApplication::processEvents();
        // Nothing is cut: every caption fits its button.
        for (QPushButton *button : {control<QPushButton>("collapseListButton"), control<QPushButton>("SearchButton")})
            QVERIFY2(button->sizeHint().width() <= button->width() + 8, qPrintable(button->text()));
        QCOMPARE(canvas()->image().size(), canvas()->size());
        save(w->grab().toImage(), name);
    }

    void save(const QImage &image, const QString &name) {
        if (!folder.isEmpty())
            QVERIFY(image.save(QDir(folder).filePath(name + ".png")));
    }

    // Every caption of a window fits its button.
    static void verifyCaptionsFit(QWidget *window) {
        for (QPushButton *button : window->findChildren<QPushButton *>())
            if (button->isVisible())
                QVERIFY2(button->sizeHint().width() <= button->width() + 8, qPrintable(button->text()));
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

private slots:
    void initTestCase() {
        const QDir built = App::getResourcesFolder();
        if (!QFileInfo::exists(built.filePath("tu.dat")))
            QSKIP("the content databases have not been built");
        folder = qEnvironmentVariable("TESSALY_SCREENSHOTS");
        if (!folder.isEmpty())
            QDir().mkpath(folder);
        QVERIFY(startApp(QString()));
        QVERIFY(openMainWindow());
        QCOMPARE(QSize(w->Width(), w->Height()), QSize(1024, 650));
    }

    void cleanupTestCase() { stopApp(); }

    void pointsFolder() {
        QCOMPARE(list()->ListIndex(), 0);
        verifyPictureFitted();
        shoot("1-points-folder");
    }

    void point() {
        list()->setExpanded(rowOf("LU"), true);
        select(rowOf("LU") + 7);
        QCOMPARE(list()->cell(list()->ListIndex(), 2), QString("Point"));
        QVERIFY(!app->currTitle.isEmpty());
        verifyPictureFitted();
        QVERIFY(!pageView()->toPlainText().isEmpty());
        shoot("2-point");
    }

    void channel() {
        select(rowOf("ST"));
        QCOMPARE(app->currItemType, QString("Channel"));
        verifyPictureFitted();
        shoot("3-channel");
    }

    void chart() {
        list()->setExpanded(rowOf("Charts"), true);
        select(firstRowOfKind("Chart"));
        QCOMPARE(app->currItemType.toLower(), QString("charts"));
        verifyPictureFitted();
        shoot("4-chart");
    }

    void textHidden() {
        select(rowOf("LU") + 7);
        QTest::mouseClick(control<myIconCanvas>("ShowTextButton"), Qt::LeftButton);
        QVERIFY(!w->textShown());
        verifyPictureFitted();
        shoot("5-text-hidden");
        QTest::mouseClick(control<myIconCanvas>("ShowTextButton"), Qt::LeftButton);
        QVERIFY(w->textShown());
    }

    void mirroredPoint() {
        select(rowOf("LU") + 7);
        QTest::mouseClick(control<myIconCanvas>("FlipButton"), Qt::LeftButton);
        QVERIFY(app->flipImage);
        verifyPictureFitted();
        shoot("6-mirrored-point");
        QTest::mouseClick(control<myIconCanvas>("FlipButton"), Qt::LeftButton);
        QVERIFY(!app->flipImage);
    }

    // A term typed into the field and searched with Return; the first
    // matching point shown with the term highlighted in its page.
    void searchHighlight() {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::mouseClick(control<QLineEdit>("searchField"), Qt::LeftButton);
        QTRY_VERIFY(control<QLineEdit>("searchField")->hasFocus());
        control<QLineEdit>("searchField")->selectAll();
        QTest::keyClicks(control<QLineEdit>("searchField"), "cough");
        QTest::keyClick(control<QLineEdit>("searchField"), Qt::Key_Return);
        QCOMPARE(app->myDBUtils->searchTerm, QString("cough"));
        select(rowOf("LU") + 1);
        QCOMPARE(list()->cell(list()->ListIndex(), 2), QString("Point"));
        QTRY_VERIFY(!control<QTimer>("SearchFocusTimer")->isActive());
        verifyPictureFitted();
        QVERIFY(!highlighted().isEmpty());
        shoot("7-search-highlight");
    }

    // The notes editor open over the main window, a note being typed, with
    // a misspelled word underlined.
    void notesEditor() {
        QTest::mouseClick(control<myIconCanvas>("ClearSearchIcon"), Qt::LeftButton);
        QCOMPARE(app->myDBUtils->searchTerm, QString());
        list()->setExpanded(rowOf("LU"), true);
        select(rowOf("LU") + 7);
        QVERIFY(control<myIconCanvas>("NotesIcon")->isEnabled());

        bool shown = false;
        QTimer::singleShot(0, [&] {
            NotesEditWindow *e = NotesEditWindow::existingInstance();
            QVERIFY(e && e->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(e));
            shown = true;
            e->NotesTextArea->setFocus();
            QTest::keyClicks(e->NotesTextArea, "Good with LI 4 for a headache at the front of the head.");
            QTest::keyClick(e->NotesTextArea, Qt::Key_Return);
            QTest::keyClicks(e->NotesTextArea, "Needle obliqely toward the elbow.");
            QCoreApplication::processEvents();
            // The misspelled word is underlined as typed.
            QStringList underlined;
            for (QTextBlock b = e->NotesTextArea->document()->begin(); b.isValid(); b = b.next())
                for (const QTextLayout::FormatRange &r : b.layout()->formats())
                    if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                        underlined << b.text().mid(r.start, r.length);
            QCOMPARE(underlined, QStringList{"obliqely"});
            verifyCaptionsFit(e);
            // The editor is a window of its own: it is drawn where it stands
            // over the main window.
            QImage shot = w->grab().toImage();
            const QPoint at = e->mapToGlobal(QPoint(0, 0)) - w->mapToGlobal(QPoint(0, 0));
            QVERIFY(QRect(QPoint(0, 0), shot.deviceIndependentSize().toSize()).contains(QRect(at, e->size())));
            QPainter(&shot).drawImage(at, e->grab().toImage());
            save(shot, "8-notes-editor");
            QTest::mouseClick(e->CancelIcon, Qt::LeftButton);
        });
        QTest::mouseClick(control<myIconCanvas>("NotesIcon"), Qt::LeftButton);
        QVERIFY(shown);
        QVERIFY(!NotesEditWindow::existingInstance()->isVisible());
    }

    // The About window from the File menu, then the licence window from its
    // licence button.
    void aboutAndLicence() {
        QAction *about = MenuBar1::instance()->item(QStringLiteral("FileAboutTessaly"));
        QVERIFY(about);
        about->trigger();
        AboutBox *box = AboutBox::instance();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QVERIFY(!box->Canvas1()->backdrop().isNull());
        QVERIFY(box->VersionLabel()->text().contains(App::versionString()));
        verifyCaptionsFit(box);
        save(box->grab().toImage(), "9-about");

        QTest::mouseClick(box->BevelButton1(), Qt::LeftButton);
        QVERIFY(!box->isVisible());
        LicenseAgreement *licence = LicenseAgreement::instance();
        QVERIFY(QTest::qWaitForWindowExposed(licence));
        QVERIFY(licence->TextArea1()->toPlainText().size() > 200);
        verifyCaptionsFit(licence);
        save(licence->grab().toImage(), "10-licence");
        QTest::mouseClick(licence->PushButton1(), Qt::LeftButton);
        QVERIFY(!licence->isVisible());
    }
};

TESSALY_TEST_MAIN(TestMainWindowScreenshots)
#include "tst_mainwindow_screenshots.moc"
