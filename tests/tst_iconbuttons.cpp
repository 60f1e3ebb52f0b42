#include "App.h"
#include "ProjectPictures.h"
#include "Strings.h"
#include "DBUtils.h"
#include "CustomListBox.h"
#include "NotesEditWindow.h"
#include "Window1.h"
#include "CreateNewQuizWindow.h"
#include "ManageQuizWindow.h"
#include "TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

const QRgb Red = 0xffff0000;
const QRgb Blue = 0xff0000ff;

// A picture whose left half is red and right half blue, so that a mirrored
// copy can be told from the original.
QByteArray twoHalves(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Blue);
    QPainter(&image).fillRect(0, 0, width / 2, height, QColor(Red));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Rowids: 1 LU All, 2 LU 1 Zhongfu, 3 LU 7 Lieque, 4 ST All, 5 ST 36 Zusanli,
// 6 Back Shu (a chart). "Extra" has no overview row.
void writeIconButtonFixture(const QString &folder) {
    const QString columns = "point_name, type, chinese_name, english_name, location, indications";
    QVERIFY(TestSupport::writeWindowFixture(
        folder,
        {
            "INSERT INTO PointInformation (" + columns + ") VALUES ('LU All', 'LU', '', '', '', '')",
            "INSERT INTO PointInformation (" + columns +
                ") VALUES ('LU 1 Zhongfu', 'LU', 'Zhongfu', 'Central Treasury', 'Chest', 'cough')",
            "INSERT INTO PointInformation (" + columns +
                ") VALUES ('LU 7 Lieque', 'LU', 'Lieque', 'Broken Sequence', 'Wrist', 'headache')",
            "INSERT INTO PointInformation (" + columns + ") VALUES ('ST All', 'ST', '', '', '', '')",
            "INSERT INTO PointInformation (" + columns +
                ") VALUES ('ST 36 Zusanli', 'ST', 'Zusanli', 'Leg Three Miles', 'Leg', 'fatigue')",
            "INSERT INTO PointInformation (" + columns + ") VALUES ('Back Shu', 'Charts', '', '', '', 'back')",
            "INSERT INTO Charts VALUES ('Back Shu', 200, 100)",
        },
        twoHalves(40, 30)));
    const QString hinh = QDir(folder).filePath("hinh.dat");
    QVERIFY(TestSupport::addPicture(hinh, "LU 1 Zhongfu", twoHalves(400, 100)));
    QVERIFY(TestSupport::addPicture(hinh, "LU 7 Lieque", twoHalves(100, 400)));
    QVERIFY(TestSupport::addPicture(hinh, "LU All", twoHalves(120, 80)));
    QVERIFY(TestSupport::addPicture(hinh, "Chart_BackShu_Portrait", twoHalves(200, 100)));

    QVERIFY(TestSupport::savePicture(folder, "hide_text_icon", 0xff102030));
    QVERIFY(TestSupport::savePicture(folder, "hide_text_over", 0xff112233));
    QVERIFY(TestSupport::savePicture(folder, "show_text_icon", 0xff405060));
    QVERIFY(TestSupport::savePicture(folder, "show_text_over", 0xff445566));
    QVERIFY(TestSupport::savePicture(folder, "flip_image_icon", 0xff708090));
    QVERIFY(TestSupport::savePicture(folder, "notes_icon", 0xff00aa00));
    QVERIFY(TestSupport::savePicture(folder, "notes_icon_grey", 0xff888888));
    QVERIFY(TestSupport::savePicture(folder, "BkgFade", 0xffd8e4f0, 64, 64));
}

} // namespace

// The main window's icon buttons clicked as a user clicks them: the text
// view hidden and shown again, the picture mirrored and back, the notes
// editor opened for the selected row's key, and nothing harmful from any of
// them, nor from the search, while no row is selected.
class TestIconButtons : public TestSupport::WindowTest {
    Q_OBJECT

    int rowOf(const QString &text) const { return TestSupport::rowOf(list(), text); }
    void select(const QString &text) { TestSupport::selectRow(list(), text); }

    // The colour of the shown view at a point of the drawn picture.
    QRgb viewPixel(double fx, double fy) const {
        const QImage &view = canvas()->image();
        const QRect drawn = w->chartArea();
        return view.pixel(int(drawn.x() + fx * drawn.width()), int(drawn.y() + fy * drawn.height()));
    }
    bool shownMirrored() const { return viewPixel(0.1, 0.5) == Blue && viewPixel(0.9, 0.5) == Red; }
    bool shownUpright() const { return viewPixel(0.1, 0.5) == Red && viewPixel(0.9, 0.5) == Blue; }

    void click(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10)); }

    // Clicks the notes icon and reports the editor that it opened, if any,
    // with the key and text it was loaded with; the editor is cancelled.
    struct Opened {
        bool opened = false;
        qint32 itemID = 0;
        QString itemType;
        QString text;
    };
    Opened clickNotesIcon() {
        Opened seen;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, [&] {
            NotesEditWindow *e = NotesEditWindow::existingInstance();
            if (!e || !e->isVisible())
                return;
            seen = {true, e->currItemID, e->currType, e->NotesTextArea->toPlainText()};
            QTest::mouseClick(e->CancelIcon, Qt::LeftButton);
        });
        timer.start(0);
        click(control<myIconCanvas>("NotesIcon"));
        // An editor that opened was shown modal and cancelled before the
        // click returned.
        QCoreApplication::processEvents();
        return seen;
    }

    int noteRows() {
        const SqlStatement q = app->myDBUtils->notes.forReading()->select("select count(*) from notes");
        return q.isValid() ? q.integer(0) : -1;
    }

private slots:
    void initTestCase() {
        writeIconButtonFixture(resources.path());
        QVERIFY(startApp(resources.path()));
    }

    void cleanupTestCase() { stopApp(); }

    void init() {
        app->flipImage = false;
        app->myDBUtils->searchTerm.clear();
        QVERIFY(app->myDBUtils->notes.forWriting()->exec("DELETE FROM notes"));
        QVERIFY(openMainWindow());
    }

    void cleanup() { closeMainWindow(); }

    // The first click hides the text view and gives the canvas its room,
    // the second puts both back; the button offers the opposite command each
    // time, and the shown point is drawn again at the canvas's new size.
    void showAndHideText() {
        select("LU 1 Zhongfu");
        QVERIFY(w->textShown());
        QCOMPARE(control<myIconCanvas>("ShowTextButton")->currImage, hide_text_icon());
        const int drawnWidth = w->chartArea().width();

        click(control<myIconCanvas>("ShowTextButton"));
        QVERIFY(!w->textShown());
        QCOMPARE(control<myIconCanvas>("ShowTextButton")->icon, show_text_icon());
        QCOMPARE(control<myIconCanvas>("ShowTextButton")->overIcon, show_text_over());
        QCOMPARE(control<myIconCanvas>("ShowTextButton")->currImage, show_text_icon());
        QCOMPARE(pageView()->geometry(), QRect(1034, 81, 0, 549));
        QCOMPARE(canvas()->geometry(), QRect(284, 81, 720, 549));
        QCOMPARE(canvas()->image().size(), QSize(720, 549));
        QVERIFY(w->chartArea().width() > drawnWidth);
        QCOMPARE(app->currTitle, QString("LU 1 Zhongfu"));
        QVERIFY(shownUpright());

        click(control<myIconCanvas>("ShowTextButton"));
        QVERIFY(w->textShown());
        QCOMPARE(control<myIconCanvas>("ShowTextButton")->icon, hide_text_icon());
        QCOMPARE(control<myIconCanvas>("ShowTextButton")->overIcon, hide_text_over());
        QCOMPARE(control<myIconCanvas>("ShowTextButton")->currImage, hide_text_icon());
        QCOMPARE(pageView()->geometry(), QRect(746, 81, 258, 549));
        QVERIFY(pageView()->isVisible());
        QCOMPARE(canvas()->geometry(), QRect(284, 81, 456, 549));
        QCOMPARE(canvas()->image().size(), QSize(456, 549));
        QCOMPARE(w->chartArea().width(), drawnWidth);
        QVERIFY(pageView()->toPlainText().contains("Central Treasury"));
    }

    // A point is mirrored at once; charts, channels and the instructions
    // stay as they are. Two clicks restore the picture exactly, and the
    // setting applies to the next point whatever was shown when it changed.
    void mirror_data() {
        // clang-format off
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("mirrors");
        QTest::newRow("point") << "LU 1 Zhongfu" << true;
        QTest::newRow("tall point") << "LU 7 Lieque" << true;
        QTest::newRow("channel") << "LU" << false;
        QTest::newRow("chart") << "Back Shu" << false;
        QTest::newRow("instructions") << "Points" << false;
        // clang-format on
    }
    void mirror() {
        QFETCH(QString, row);
        QFETCH(bool, mirrors);
        select(row);
        QVERIFY(shownUpright());
        const QImage original = canvas()->image();

        click(control<myIconCanvas>("FlipButton"));
        QVERIFY(app->flipImage);
        if (mirrors)
            QVERIFY(shownMirrored());
        else
            QCOMPARE(canvas()->image(), original);

        click(control<myIconCanvas>("FlipButton"));
        QVERIFY(!app->flipImage);
        QCOMPARE(canvas()->image(), original);

        click(control<myIconCanvas>("FlipButton"));
        select("ST 36 Zusanli"); // a point without a picture in between
        select("LU 1 Zhongfu");
        QVERIFY(shownMirrored());
    }

    // The notes icon opens the editor on the key of the selected row's item,
    // loaded with that key's stored note.
    void notesIconKeys_data() {
        // clang-format off
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("itemID");
        QTest::addColumn<QString>("itemType");
        QTest::newRow("point") << "LU 7 Lieque" << 3 << "LU";
        QTest::newRow("channel") << "ST" << 4 << "ST";
        QTest::newRow("chart") << "Back Shu" << 6 << "";
        QTest::newRow("Extra, without overview row") << "Extra" << 0 << "Extra";
        // clang-format on
    }
    void notesIconKeys() {
        QFETCH(QString, row);
        QFETCH(int, itemID);
        QFETCH(QString, itemType);
        QVERIFY(app->myDBUtils->notes.forWriting()->exec(
            "insert into notes(item_id, item_type, value) values (?, ?, ?)", {itemID, itemType, "the stored note"}));
        select(row);
        QVERIFY(control<myIconCanvas>("NotesIcon")->isEnabled());

        const Opened seen = clickNotesIcon();
        QVERIFY(seen.opened);
        QCOMPARE(seen.itemID, itemID);
        QCOMPARE(seen.itemType, itemType);
        QCOMPARE(seen.text, QString("the stored note"));
        QCOMPARE(list()->cell(list()->ListIndex(), 0), row);
    }

    // With no row selected (the notes icon still enabled from the row that
    // was), no button and no search opens an editor, writes a note, selects
    // a row or fails; the mirror button only changes the setting and redraws
    // what is shown.
    void nothingSelected_data() {
        // clang-format off
        QTest::addColumn<QString>("control");
        QTest::newRow("notes icon") << "notes";
        QTest::newRow("mirror button") << "mirror";
        QTest::newRow("search") << "search";
        QTest::newRow("empty search") << "empty search";
        QTest::newRow("clear icon") << "clear";
        // clang-format on
    }
    void nothingSelected() {
        QFETCH(QString, control);
        select("LU 1 Zhongfu");
        list()->setListIndex(-1);
        QCOMPARE(list()->ListIndex(), -1);
        QVERIFY(this->control<myIconCanvas>("NotesIcon")->isEnabled());

        Opened seen;
        if (control == "notes") {
            seen = clickNotesIcon();
        } else if (control == "mirror") {
            click(this->control<myIconCanvas>("FlipButton"));
            QVERIFY(app->flipImage);
            QVERIFY(shownMirrored());
        } else if (control == "clear") {
            click(this->control<myIconCanvas>("ClearSearchIcon"));
            QCOMPARE(list()->ListCount(), 18);
        } else {
            this->control<QLineEdit>("searchField")->setText(control == "search" ? "cough" : "  ");
            QTest::keyClick(this->control<QLineEdit>("searchField"), Qt::Key_Return);
            QCOMPARE(app->myDBUtils->searchTerm, control == "search" ? QString("cough") : QString());
            QCOMPARE(list()->ListCount(), control == "search" ? 5 : 18);
        }
        QVERIFY(!seen.opened);
        QVERIFY(!NotesEditWindow::existingInstance() || !NotesEditWindow::existingInstance()->isVisible());
        QCOMPARE(noteRows(), 0);
        QCOMPARE(list()->ListIndex(), -1);
        QCOMPARE(app->currTitle, QString("LU 1 Zhongfu"));
    }

    // The quiz icon pops up "Create New Quiz..." and, below a separator, the
    // name of every quiz; choosing a name opens that quiz in the editor.
    void quizIconOffersEveryQuiz() {
        QVERIFY(app->myDBUtils->quizzes.forWriting()->exec("DELETE FROM Quiz"));
        QVERIFY(app->myDBUtils->quizzes.forWriting()->exec("INSERT INTO Quiz (name) VALUES ('Neck'), ('O''Brien')"));
        QStringList offered;
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                offered << (action->isSeparator() ? QString("-") : action->text());
            menu->setActiveAction(menu->actions().constLast());
            QTest::keyClick(menu, Qt::Key_Return);
        });
        click(control<myIconCanvas>("QuizIcon"));
        QCoreApplication::processEvents();
        QCOMPARE(offered, (QStringList{"Create New Quiz...", "-", "Neck", "O'Brien"}));
        ManageQuizWindow *editor = ManageQuizWindow::instance();
        QVERIFY(editor->isVisible());
        QVERIFY(editor->quizID > 0);
        editor->hide();
    }
};

TESSALY_TEST_MAIN(TestIconButtons)
#include "tst_iconbuttons.moc"
