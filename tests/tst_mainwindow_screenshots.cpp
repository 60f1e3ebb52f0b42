#include "app/App.h"
#include "app/Strings.h"
#include "content/DBUtils.h"
#include "mainwindow/CustomListBox.h"
#include "mainwindow/Window1.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

// The main window with the program's own content, in the states a user sees
// most: each must look finished at the designed size. With the environment
// variable TESSALY_SCREENSHOTS set to a folder, each state is also saved
// there as a PNG file.
class TestMainWindowScreenshots : public QObject {
    Q_OBJECT
    App *app = nullptr;
    Window1 *w = nullptr;
    QString folder;

    int rowOf(const QString &text) const {
        for (int row = 0; row < w->ItemsList->ListCount(); ++row)
            if (w->ItemsList->cell(row, 0) == text)
                return row;
        return -1;
    }

    // The first row of that kind, with every folder open.
    int firstRowOfKind(const QString &kind) const {
        for (int row = 0; row < w->ItemsList->ListCount(); ++row)
            if (w->ItemsList->cell(row, 2) == kind)
                return row;
        return -1;
    }

    void select(int row) {
        QVERIFY(row >= 0);
        w->ItemsList->setListIndex(row);
        w->ItemsList->scrollTo(w->ItemsList->model()->index(row, 0));
    }

    // The shown picture fills the canvas in one direction and is centred in
    // the other.
    void verifyPictureFitted() {
        QVERIFY(!app->currPicture.isNull());
        const int W = w->imageCanvas->width(), H = w->imageCanvas->height();
        const int left = w->currChartX, right = W - w->currChartX - w->currChartWidth;
        QVERIFY(w->currChartWidth > 0 && w->currChartHeight > 0);
        QVERIFY(w->currChartWidth <= W && w->currChartY + w->currChartHeight <= H);
        QVERIFY2(qAbs(left - right) <= 1, qPrintable(QString("%1 / %2").arg(left).arg(right)));
    }

    void shoot(const QString &name) {
        QCoreApplication::processEvents();
        // Nothing is cut: every caption fits its button.
        for (QPushButton *button : {w->collapseListButton, w->SearchButton})
            QVERIFY2(button->sizeHint().width() <= button->width() + 8, qPrintable(button->text()));
        QCOMPARE(w->imageCanvas->image().size(), w->imageCanvas->size());
        if (!folder.isEmpty())
            QVERIFY(w->grab().save(QDir(folder).filePath(name + ".png")));
    }

private slots:
    void initTestCase() {
        const QDir resources = App::getResourcesFolder();
        if (!QFileInfo::exists(resources.filePath("tu.dat")))
            QSKIP("the content databases have not been built");
        folder = qEnvironmentVariable("TESSALY_SCREENSHOTS");
        if (!folder.isEmpty())
            QDir().mkpath(folder);
        app = new App;
        app->updateRequested = true;
        app->currLang = Strings::loadLangFilesFromDisk();
        app->myDBUtils = std::make_unique<DBUtils>();
        QVERIFY(!app->quitRequested());
        w = Window1::instance();
        w->Setup(false);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(QSize(w->Width(), w->Height()), QSize(1024, 650));
    }

    void cleanupTestCase() {
        delete Window1::existingInstance();
        delete app;
    }

    void pointsFolder() {
        QCOMPARE(w->ItemsList->ListIndex(), 0);
        verifyPictureFitted();
        shoot("1-points-folder");
    }

    void point() {
        w->ItemsList->setExpanded(rowOf("LU"), true);
        select(rowOf("LU") + 7);
        QCOMPARE(w->ItemsList->cell(w->ItemsList->ListIndex(), 2), QString("Point"));
        QVERIFY(!app->currTitle.isEmpty());
        verifyPictureFitted();
        QVERIFY(!w->ItemInformation->toPlainText().isEmpty());
        shoot("2-point");
    }

    void channel() {
        select(rowOf("ST"));
        QCOMPARE(app->currItemType, QString("Channel"));
        verifyPictureFitted();
        shoot("3-channel");
    }

    void chart() {
        w->ItemsList->setExpanded(rowOf("Charts"), true);
        select(firstRowOfKind("Chart"));
        QCOMPARE(app->currItemType.toLower(), QString("charts"));
        verifyPictureFitted();
        shoot("4-chart");
    }

    void textHidden() {
        select(rowOf("LU") + 7);
        w->showText = false;
        w->HandleResize();
        verifyPictureFitted();
        shoot("5-text-hidden");
        w->showText = true;
        w->HandleResize();
    }

    void mirroredPoint() {
        app->flipImage = true;
        select(rowOf("LU") + 7);
        verifyPictureFitted();
        shoot("6-mirrored-point");
        app->flipImage = false;
    }
};

TESSALY_TEST_MAIN(TestMainWindowScreenshots)
#include "tst_mainwindow_screenshots.moc"
