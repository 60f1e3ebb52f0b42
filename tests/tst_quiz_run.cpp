#include "App.h"
#include "MenuBar1.h"
#include "MsgBox.h"
#include "ProjectPictures.h"
#include "Settings.h"
#include "Strings.h"
#include "DBUtils.h"
#include "Window1.h"
#include "ManageQuizWindow.h"
#include "QuizMenu.h"
#include "QuizWindow.h"
#include "TestSupport.h"
#include "myIconCanvas.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMenu>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

const QRgb Red = 0xffff0000;
const QRgb Green = 0xff00ff00;
const QRgb Blue = 0xff0000ff;

// The content rows by rowid. LU is a channel with three points, HT has its
// overview entry alone.
const QStringList Rows = {
    "",               // rowids start at 1
    "LU All",         // 1
    "LU 1 Zhongfu",   // 2, picture 400 x 300, red
    "LU 5 Chize",     // 3, picture 1000 x 250, green
    "LU 7 Lieque",    // 4, picture 760 x 396, blue
    "ST 25 Tian'shu", // 5, no picture
    "ST 36 Zusanli",  // 6, picture 200 x 100: red left half, blue right half
    "HT All",         // 7
};

QString typeOf(int rowid) {
    if (rowid <= 4)
        return "LU";
    if (rowid <= 6)
        return "ST";
    return "HT";
}

int rowidOf(const QString &name) { return int(Rows.indexOf(name)); }

QByteArray png(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage halves() {
    QImage image = filled(200, 100, Red);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            image.setPixel(x, y, Blue);
    return image;
}

void writeRunFixture(const QString &folder) {
    QVERIFY(TestSupport::writeWindowFixture(folder, {}));
    QList<QVariantList> points;
    for (int rowid = 1; rowid < Rows.size(); ++rowid)
        points.append({rowid, Rows[rowid], typeOf(rowid), "Location of " + Rows[rowid].section(' ', 0, 1)});
    QVERIFY(TestSupport::insertRows(QDir(folder).filePath("tu.dat"),
                                    "INSERT INTO PointInformation (rowid, point_name, type, location) "
                                    "VALUES (?, ?, ?, ?)",
                                    points));

    const QString hinh = QDir(folder).filePath("hinh.dat");
    QVERIFY(TestSupport::addPicture(hinh, "LU 1 Zhongfu", png(filled(400, 300, Red))));
    QVERIFY(TestSupport::addPicture(hinh, "LU 5 Chize", png(filled(1000, 250, Green))));
    QVERIFY(TestSupport::addPicture(hinh, "LU 7 Lieque", png(filled(760, 396, Blue))));
    QVERIFY(TestSupport::addPicture(hinh, "ST 36 Zusanli", png(halves())));
}

// The smallest rectangle holding the pixels close to the colour.
QRect boundsOf(const QImage &image, QRgb colour) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(colour)) < 40 && qAbs(qGreen(p) - qGreen(colour)) < 40 &&
                qAbs(qBlue(p) - qBlue(colour)) < 40)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

} // namespace

// A quiz run through the real windows: "Begin Quiz" handing the main
// window's place and size to the quiz window, the questions with picture or
// description, the answer, self-grading, progress, the score, the retry of
// the missed points, and the ways back to the main window and the editor.
class TestQuizRun : public TestSupport::WindowTest {
    Q_OBJECT
    SqlConnection other;
    QStringList messages;

    int makeQuiz(const QString &name, const QStringList &points) {
        if (!other.exec("insert into Quiz(name) values (?)", {name}))
            return -1;
        const int id = other.select("select max(id) from Quiz").integer(0);
        for (const QString &point : points)
            other.exec("insert into QuizItem (quiz_id, item_id) values (?, ?)",
                       {id, point.toInt() > 0 ? point.toInt() : rowidOf(point)});
        return id;
    }

    void placeMain(int left, int top, int width, int height) {
        w->resize(width, w->height());
        w->setHeight(height);
        w->setLeftTop(left, top);
    }

    // Opens the quiz in the editor as the quiz menu does, chooses the quiz
    // type and presses "Begin Quiz".
    QuizWindow *begin(const QString &name, bool images) {
        QuizMenu::openQuizEditor(name);
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QTest::mouseClick(images ? e->ImagesRadio : e->DescriptionsRadio, Qt::LeftButton);
        QTest::mouseClick(e->BevelButton1, Qt::LeftButton);
        return QuizWindow::existingInstance();
    }

    // The controls that the quiz window shows.
    static QStringList shownControls(QuizWindow *q) {
        QStringList names;
        for (QWidget *c : std::initializer_list<QWidget *>{
                 q->Separator1, q->ExitQuizButton, q->PointInfoViewer, q->ProgressLabel, q->TitleLabel,
                 q->QuestionLabel, q->PointImageCanvas, q->RevealSolutionButton, q->YesButton, q->NoButton,
                 q->CorrectLabel, q->FinalScoreNumberLabel, q->WantToRetryLabel, q->RetryNoButton, q->RetryYesButton})
            if (!c->isHidden())
                names << c->objectName();
        return names;
    }

    // The frame as the window system has it. The widget's own copy of its
    // frame is renewed only when the window moves or is resized, so on X it
    // can stay without the frame that the window manager put around the
    // window afterwards.
    static QRect frameOf(QWidget *window) { return window->windowHandle()->frameGeometry(); }

    static QStringList common() {
        return {"Separator1", "ExitQuizButton", "ProgressLabel", "TitleLabel", "QuestionLabel"};
    }

    static QStringList sorted(QStringList list) {
        list.sort();
        return list;
    }

    // Answers every question of the pass with the verdicts in turn ('Y' or
    // 'N'), through the buttons, and returns the names asked.
    QStringList answer(QuizWindow *q, const QString &verdicts) {
        QStringList asked;
        for (int i = 0; i < verdicts.size(); ++i) {
            if (q->RevealSolutionButton->isHidden())
                return asked;
            QTest::mouseClick(q->RevealSolutionButton, Qt::LeftButton);
            asked << q->QuestionLabel->text();
            QTest::mouseClick(verdicts[i] == 'Y' ? q->YesButton : q->NoButton, Qt::LeftButton);
        }
        return asked;
    }

private slots:
    void initTestCase() {
        writeRunFixture(resources.path());
        QVERIFY(startApp(resources.path()));
        QVERIFY(other.open(UserFile::path(UserFile::Kind::Quizzes), QByteArray(Settings::DatabaseKey),
                           SqlConnection::OpenMode::ReadWrite));
        setMsgBoxHandler([this](const QString &message) { messages.append(message); });
        QVERIFY(openMainWindow());
    }

    void cleanupTestCase() {
        setMsgBoxHandler({});
        closeMainWindow();
        other.close();
        stopApp();
    }

    void init() {
        messages.clear();
        QVERIFY(other.exec("delete from Quiz"));
        QVERIFY(other.exec("delete from QuizItem"));
        app->currItemType.clear();
        app->flipImage = false;
        placeMain(30, 40, 800, 600);
        w->show();
    }

    void cleanup() {
        if (QuizWindow *q = QuizWindow::existingInstance())
            q->hide();
        if (ManageQuizWindow *e = ManageQuizWindow::existingInstance())
            e->hide();
    }

    // The quiz window as designed: its frame, and only the separator and
    // the exit button before the first run.
    void windowAsDesigned() {
        QVERIFY(!QuizWindow::existingInstance());
        placeMain(30, 40, 1024, 650);
        QuizWindow *q = QuizWindow::instance();
        QCOMPARE(QuizWindow::instance(), q);
        QCOMPARE(q->windowTitle(), QString("Quiz"));
        QCOMPARE(q->minimumSize(), QSize(800, 600 + q->menuBar()->barHeight()));
        QVERIFY(!(q->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(q->windowFlags() & Qt::WindowMaximizeButtonHint);
        // It opens in the main window's frame: the same place and size inside
        // the frame (its own frame is known only once it is shown).
        QCOMPARE(q->geometry(), w->geometry());
        QCOMPARE(QSize(q->Width(), q->Height()), QSize(1024, 650));
        QCOMPARE(sorted(shownControls(q)), sorted({"Separator1", "ExitQuizButton"}));
        QCOMPARE(q->ExitQuizButton->text(), QString("Exit Quiz"));
        QCOMPARE(q->ExitQuizButton->geometry(), QRect(20, 650 - 32, 126, 20));
        QCOMPARE(q->Separator1->geometry(), QRect(0, 650 - 44, 1024, 6));
        QCOMPARE(q->TitleLabel->geometry(), QRect(163, 8, 474 + 224, 24));
        QCOMPARE(q->RetryYesButton->geometry(), QRect(341, 376, 118 + 224, 20));
        QCOMPARE(q->RevealSolutionButton->geometry(), QRect(1024 - 220, 650 - 76, 200, 20));
        QCOMPARE(q->CorrectLabel->geometry(), QRect(1024 - 716, 650 - 78, 300, 24));
        QCOMPARE(q->getBGHeight(), 0);
        QCOMPARE(q->getBGTopOffset(123), 0);
    }

    // "Begin Quiz" gives the quiz window the main window's place and size
    // and hides the main window and the editor; each layout places the
    // content for that size, and the visible controls make up the state.
    void layouts_data() {
        // clang-format off
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("question"); // the picture or the page of a question
        QTest::addColumn<QRect>("canvas");   // the answer's left pane
        QTest::addColumn<QRect>("viewer");   // the answer's right pane
        QTest::newRow("800 x 600") << QSize(800, 600) << QRect(20, 108, 760, 396) << QRect(20, 108, 370, 396) << QRect(410, 108, 370, 396);
        QTest::newRow("1024 x 650") << QSize(1024, 650) << QRect(20, 108, 984, 446) << QRect(20, 108, 482, 446) << QRect(522, 108, 482, 446);
        QTest::newRow("odd width") << QSize(1101, 700) << QRect(20, 108, 1061, 496) << QRect(20, 108, 520, 496) << QRect(560, 108, 520, 496);
        // clang-format on
    }
    void layouts() {
        QFETCH(QSize, size);
        QFETCH(QRect, question);
        QFETCH(QRect, canvas);
        QFETCH(QRect, viewer);
        makeQuiz("Lung", {"LU 1 Zhongfu", "LU 5 Chize"});
        placeMain(45, 55, size.width(), size.height());

        for (const bool images : {true, false}) {
            QuizWindow *q = begin("Lung", images);
            QVERIFY(q && q->isVisible());
            QVERIFY(messages.isEmpty());
            QCOMPARE(QRect(q->Left(), q->Top(), q->Width(), q->Height()), QRect(QPoint(45, 55), size));
            QVERIFY(!w->isVisible());
            QVERIFY(!ManageQuizWindow::instance()->isVisible());
            QCOMPARE(q->quizType, images ? QString("images") : QString("text"));
            QCOMPARE(q->TitleLabel->text(), QString("Lung"));
            QCOMPARE(q->ProgressLabel->text(), QString("Item 1 of 2"));
            if (images) {
                QCOMPARE(sorted(shownControls(q)), sorted(common() << "PointImageCanvas"
                                                                   << "RevealSolutionButton"));
                QCOMPARE(q->QuestionLabel->text(), QString("What point is pictured below?"));
                QCOMPARE(q->PointImageCanvas->geometry(), question);
            } else {
                QCOMPARE(sorted(shownControls(q)), sorted(common() << "PointInfoViewer"
                                                                   << "RevealSolutionButton"));
                QCOMPARE(q->QuestionLabel->text(), QString("What point is described below?"));
                QCOMPARE(q->PointInfoViewer->geometry(), question);
            }

            QTest::mouseClick(q->RevealSolutionButton, Qt::LeftButton);
            QCOMPARE(sorted(shownControls(q)), sorted(common() << "PointImageCanvas"
                                                               << "PointInfoViewer"
                                                               << "CorrectLabel"
                                                               << "YesButton"
                                                               << "NoButton"));
            QCOMPARE(q->PointImageCanvas->geometry(), canvas);
            QCOMPARE(q->PointInfoViewer->geometry(), viewer);

            QTest::mouseClick(q->YesButton, Qt::LeftButton);
            QCOMPARE(q->ProgressLabel->text(), QString("Item 2 of 2"));
            QCOMPARE(q->RevealSolutionButton->isHidden(), false);
            QCOMPARE((images ? static_cast<QWidget *>(q->PointImageCanvas) : q->PointInfoViewer)->geometry(), question);
            QTest::mouseClick(q->RevealSolutionButton, Qt::LeftButton);
            QTest::mouseClick(q->NoButton, Qt::LeftButton);
            QCOMPARE(sorted(shownControls(q)), sorted(common() << "FinalScoreNumberLabel"
                                                               << "WantToRetryLabel"
                                                               << "RetryNoButton"
                                                               << "RetryYesButton"));
            QCOMPARE(q->ProgressLabel->text(), QString("Item 2 of 2"));
            QTest::mouseClick(q->ExitQuizButton, Qt::LeftButton);
            QVERIFY(!q->isVisible());
            QVERIFY(w->isVisible());
        }
    }

    // Resizing the window during a question or an answer keeps the content
    // between the margins.
    void resizeDuringRun() {
        makeQuiz("Lung", {"LU 1 Zhongfu", "LU 5 Chize"});
        QuizWindow *q = begin("Lung", false);
        QCOMPARE(q->PointInfoViewer->geometry(), QRect(20, 108, 760, 396));
        q->resize(q->menuBar()->windowSizeFor(QSize(1000, 700)));
        QCOMPARE(q->PointInfoViewer->geometry(), QRect(20, 108, 960, 496));
        QTest::mouseClick(q->RevealSolutionButton, Qt::LeftButton);
        QCOMPARE(q->PointImageCanvas->geometry(), QRect(20, 108, 470, 496));
        QCOMPARE(q->PointInfoViewer->geometry(), QRect(510, 108, 470, 496));
        q->resize(q->menuBar()->windowSizeFor(QSize(1200, 700)));
        QCOMPARE(q->PointImageCanvas->geometry(), QRect(20, 108, 670, 496));
        QCOMPARE(q->PointInfoViewer->geometry(), QRect(710, 108, 470, 496));
    }

    // A question shows the picture or the page without the point's name,
    // the answer both with the name; the user's note is on both pages, as
    // typed: its markup characters are text and its lines stay lines.
    void questionAndAnswer_data() {
        // clang-format off
        QTest::addColumn<bool>("images");
        QTest::newRow("images") << true;
        QTest::newRow("descriptions") << false;
        // clang-format on
    }
    void questionAndAnswer() {
        QFETCH(bool, images);
        makeQuiz("One", {"LU 1 Zhongfu"});
        QVERIFY(
            app->myDBUtils->notes.forWriting()->exec("insert into notes(item_id, item_type, value) values (2, 'LU', ?)",
                                                     {"Press firmly <b>if</b> pulse < 60\nthen twist"}));
        QuizWindow *q = begin("One", images);
        QCOMPARE(q->ProgressLabel->text(), QString("Item 1 of 1"));
        if (!images) {
            const QString page = q->PointInfoViewer->toPlainText();
            QVERIFY2(page.contains("Location of LU 1"), qPrintable(page));
            QVERIFY2(page.contains("Press firmly <b>if</b> pulse < 60\nthen twist"), qPrintable(page));
            QVERIFY(!page.contains("Zhongfu"));
        }
        QTest::mouseClick(q->RevealSolutionButton, Qt::LeftButton);
        QCOMPARE(q->QuestionLabel->text(), QString("LU 1 Zhongfu"));
        const QString page = q->PointInfoViewer->toPlainText();
        QVERIFY(page.contains("LU 1 Zhongfu"));
        QVERIFY2(page.contains("Press firmly <b>if</b> pulse < 60\nthen twist"), qPrintable(page));
        QVERIFY(boundsOf(q->PointImageCanvas->grab().toImage(), Red).isValid());
        QVERIFY(app->myDBUtils->notes.forWriting()->exec("delete from notes"));
    }

    // The picture fills the canvas in one direction, centred in the other.
    void pictureFit_data() {
        // clang-format off
        QTest::addColumn<QString>("point");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("wider area: fitted by height") << "LU 1 Zhongfu" << Red << QRect(116, 0, 528, 396);
        QTest::newRow("wider picture: fitted by width") << "LU 5 Chize" << Green << QRect(0, 103, 760, 190);
        QTest::newRow("same proportions") << "LU 7 Lieque" << Blue << QRect(0, 0, 760, 396);
        // clang-format on
    }
    void pictureFit() {
        QFETCH(QString, point);
        QFETCH(QRgb, colour);
        QFETCH(QRect, drawn);
        makeQuiz("Picture", {point});
        QuizWindow *q = begin("Picture", true);
        QCOMPARE(q->PointImageCanvas->size(), QSize(760, 396));

        // The drawing alone, without the frame.
        QImage surface(760, 396, QImage::Format_ARGB32_Premultiplied);
        q->DrawPictureToGraphics(q->currPointImage, QString(), surface, false, true, false);
        QCOMPARE(boundsOf(surface, colour), drawn);
        QCOMPARE(QColor(surface.pixel(0, 0)) == QColor(Qt::white), !drawn.contains(0, 0));

        // On screen, framed in black.
        const QImage shot = q->PointImageCanvas->grab().toImage();
        QCOMPARE(boundsOf(shot, colour), drawn.intersected(QRect(1, 1, 758, 394)));
        for (const QPoint &p : {QPoint(0, 0), QPoint(759, 395), QPoint(380, 0), QPoint(0, 200)})
            QCOMPARE(QColor(shot.pixel(p)), QColor(Qt::black));
    }

    // Without a picture the canvas is white, framed in black.
    void noPicture() {
        makeQuiz("Bare", {"ST 25 Tian'shu"});
        QuizWindow *q = begin("Bare", true);
        QVERIFY(q->currPointImage.isNull());
        const QImage shot = q->PointImageCanvas->grab().toImage();
        QCOMPARE(QColor(shot.pixel(0, 0)), QColor(Qt::black));
        QCOMPARE(QColor(shot.pixel(380, 395)), QColor(Qt::black));
        QCOMPARE(boundsOf(shot, 0xffffffff), QRect(1, 1, 758, 394));
    }

    // Mirroring follows the main window's current item, not the quiz.
    void mirroring_data() {
        // clang-format off
        QTest::addColumn<QString>("itemType");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("point, toggle on") << "LU" << true << true;
        QTest::newRow("point, toggle off") << "LU" << false << false;
        QTest::newRow("channel") << "Channel" << true << false;
        QTest::newRow("chart") << "charts" << true << false;
        QTest::newRow("nothing shown") << "" << true << false;
        // clang-format on
    }
    void mirroring() {
        QFETCH(QString, itemType);
        QFETCH(bool, toggle);
        QFETCH(bool, mirrored);
        makeQuiz("Halves", {"ST 36 Zusanli"});
        app->currItemType = itemType;
        app->flipImage = toggle;
        QuizWindow *q = begin("Halves", true);
        const QImage shot = q->PointImageCanvas->grab().toImage();
        const QRect red = boundsOf(shot, Red), blue = boundsOf(shot, Blue);
        QVERIFY(red.isValid() && blue.isValid());
        QCOMPARE(red.left() > blue.left(), mirrored);
    }

    // A whole run: the score after the pass, the retry of the missed points
    // in their order, and the end.
    void scoreAndRetry_data() {
        // clang-format off
        QTest::addColumn<QString>("verdicts");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("percent");
        QTest::newRow("two of three") << "YYN" << "2 out of 3 correct for a final score of:" << "67%";
        QTest::newRow("all right") << "YYY" << "3 out of 3 correct for a final score of:" << "100%";
        QTest::newRow("none right") << "NNN" << "0 out of 3 correct for a final score of:" << "0%";
        QTest::newRow("one of three") << "NYN" << "1 out of 3 correct for a final score of:" << "33%";
        // clang-format on
    }
    void scoreAndRetry() {
        QFETCH(QString, verdicts);
        QFETCH(QString, score);
        QFETCH(QString, percent);
        makeQuiz("Three", {"LU 1 Zhongfu", "ST 25 Tian'shu", "ST 36 Zusanli"});
        QuizWindow *q = begin("Three", true);

        QStringList progress;
        QStringList asked;
        for (int i = 0; i < 3; ++i) {
            progress << q->ProgressLabel->text();
            asked << answer(q, verdicts.mid(i, 1));
        }
        QCOMPARE(progress, (QStringList{"Item 1 of 3", "Item 2 of 3", "Item 3 of 3"}));
        QCOMPARE(sorted(asked), (QStringList{"LU 1 Zhongfu", "ST 25 Tian'shu", "ST 36 Zusanli"}));
        QCOMPARE(q->QuestionLabel->text(), score);
        QCOMPARE(q->FinalScoreNumberLabel->text(), percent);

        QStringList missed;
        for (int i = 0; i < 3; ++i)
            if (verdicts[i] == 'N')
                missed << asked[i];
        if (missed.isEmpty()) {
            QCOMPARE(q->RetryNoButton->text(), QString("Close"));
            QVERIFY(q->RetryYesButton->isHidden());
            QVERIFY(q->WantToRetryLabel->isHidden());
        } else {
            QCOMPARE(q->RetryNoButton->text(), QString("No"));
            QCOMPARE(q->RetryYesButton->text(), QString("Yes"));
            QVERIFY(!q->WantToRetryLabel->isHidden());
            QCOMPARE(q->WantToRetryLabel->text(), QString("Would you like to retry the items you missed? "));

            // The retry asks the missed points alone, in their order; all
            // right now, the window offers only "Close".
            QTest::mouseClick(q->RetryYesButton, Qt::LeftButton);
            QCOMPARE(q->ProgressLabel->text(), QString("Item 1 of %1").arg(missed.size()));
            QCOMPARE(answer(q, QString(missed.size(), 'Y')), missed);
            QCOMPARE(q->QuestionLabel->text(),
                     QString("%1 out of %1 correct for a final score of:").arg(missed.size()));
            QCOMPARE(q->FinalScoreNumberLabel->text(), QString("100%"));
            QCOMPARE(q->RetryNoButton->text(), QString("Close"));
            QVERIFY(q->RetryYesButton->isHidden());
        }

        // "Close" brings back the main window where it was and the editor on
        // the quiz.
        QTest::mouseClick(q->RetryNoButton, Qt::LeftButton);
        QVERIFY(!q->isVisible());
        QVERIFY(w->isVisible());
        QCOMPARE(QRect(w->Left(), w->Top(), w->Width(), w->Height()), QRect(30, 40, 800, 600));
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QVERIFY(e->isVisible());
        QCOMPARE(e->QuizNameLabel->text(), QString("Three"));
    }

    // A retry that misses again offers another retry of the point still
    // missed; "No" then ends the run.
    void retryAgainThenNo() {
        makeQuiz("Three", {"LU 1 Zhongfu", "ST 25 Tian'shu", "ST 36 Zusanli"});
        QuizWindow *q = begin("Three", false);
        const QStringList first = answer(q, "NNY");
        QTest::mouseClick(q->RetryYesButton, Qt::LeftButton);
        QCOMPARE(answer(q, "YN"), first.mid(0, 2));
        QCOMPARE(q->QuestionLabel->text(), QString("1 out of 2 correct for a final score of:"));
        QCOMPARE(q->FinalScoreNumberLabel->text(), QString("50%"));
        QTest::keyClick(q, Qt::Key_Return); // "Yes" is the default button
        QCOMPARE(q->ProgressLabel->text(), QString("Item 1 of 1"));
        QTest::keyClick(q, Qt::Key_Return); // "Reveal Solution" is the default button
        QCOMPARE(q->QuestionLabel->text(), first[1]);
        QTest::mouseClick(q->NoButton, Qt::LeftButton);
        QCOMPARE(q->QuestionLabel->text(), QString("0 out of 1 correct for a final score of:"));
        QTest::mouseClick(q->RetryNoButton, Qt::LeftButton);
        QVERIFY(!q->isVisible());
        QVERIFY(ManageQuizWindow::instance()->isVisible());
    }

    // A channel's overview entry is asked as all the channel's other points,
    // in one block, in a new order each run.
    void overviewEntryExpands() {
        makeQuiz("Channel", {"LU All", "ST 25 Tian'shu"});
        const QStringList lung = {"LU 1 Zhongfu", "LU 5 Chize", "LU 7 Lieque"};
        QSet<QString> lungOrders;
        QSet<int> blockPlaces;
        for (int run = 0; run < 40 && (lungOrders.size() < 2 || blockPlaces.size() < 2); ++run) {
            QuizWindow *q = begin("Channel", true);
            QCOMPARE(q->ProgressLabel->text(), QString("Item 1 of 4"));
            QStringList asked = answer(q, "YYYY");
            QCOMPARE(sorted(asked), sorted(QStringList(lung) << "ST 25 Tian'shu"));
            const int st = int(asked.indexOf("ST 25 Tian'shu"));
            QVERIFY2(st == 0 || st == 3, qPrintable(asked.join(", "))); // the channel's points stay together
            blockPlaces.insert(st);
            asked.removeAt(st);
            lungOrders.insert(asked.join("|"));
            QTest::mouseClick(q->RetryNoButton, Qt::LeftButton);
        }
        QCOMPARE(blockPlaces.size(), 2);
        QVERIFY(lungOrders.size() >= 2);
    }

    // "Exit Quiz" gives the main window the quiz window's place and size;
    // the editor stays hidden. A close from the system does the same.
    void exitHandsBackPlaceAndSize_data() {
        // clang-format off
        QTest::addColumn<bool>("byClose");
        QTest::newRow("Exit Quiz") << false;
        QTest::newRow("window closed") << true;
        // clang-format on
    }
    void exitHandsBackPlaceAndSize() {
        QFETCH(bool, byClose);
        makeQuiz("Lung", {"LU 1 Zhongfu"});
        QuizWindow *q = begin("Lung", true);
        q->setFrame(70, 80, 1000, 700);
        QTest::mouseClick(q->RevealSolutionButton, Qt::LeftButton);
        if (byClose)
            q->close();
        else
            QTest::mouseClick(q->ExitQuizButton, Qt::LeftButton);
        QVERIFY(!q->isVisible());
        QVERIFY(w->isVisible());
        QCOMPARE(QRect(w->Left(), w->Top(), w->Width(), w->Height()), QRect(70, 80, 1000, 700));
        QVERIFY(!ManageQuizWindow::instance()->isVisible());
    }

    // The quiz window takes over the main window's outer frame, menu bar
    // included, and gives it back when the run is left: switching between
    // the two moves nothing on screen.
    void frameHandOver_data() {
        // clang-format off
        QTest::addColumn<QRect>("place"); // the main window's content area
        QTest::addColumn<bool>("maximized");
        QTest::newRow("800 x 600") << QRect(30, 40, 800, 600) << false;
        QTest::newRow("1024 x 650") << QRect(61, 23, 1024, 650) << false;
        QTest::newRow("maximized") << QRect(30, 40, 800, 600) << true;
        // clang-format on
    }
    void frameHandOver() {
        QFETCH(QRect, place);
        QFETCH(bool, maximized);
        makeQuiz("Lung", {"LU 1 Zhongfu", "LU 5 Chize"});
        placeMain(place.x(), place.y(), place.width(), place.height());
        if (maximized)
            w->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_COMPARE(w->isMaximized(), maximized);
        QTRY_VERIFY(frameOf(w) != w->geometry()); // a real frame with a title bar
        const QRect frame = frameOf(w);

        QuizWindow *q = begin("Lung", true);
        QVERIFY(QTest::qWaitForWindowExposed(q));
        // (A maximized window's frame is the screen's.)
        if (!maximized)
            QTRY_COMPARE(frameOf(q), frame);
        QTRY_COMPARE(q->isMaximized(), maximized);
        QCOMPARE(q->menuBar()->geometry().top(), 0);
        QCOMPARE(QSize(q->Width(), q->Height()), QSize(w->Width(), w->Height()));

        // Moved and resized during the run, the quiz window hands over its
        // own frame.
        if (!maximized) {
            q->setGeometry(QRect(q->geometry().topLeft() + QPoint(15, 25), q->size() + QSize(40, 30)));
            QTRY_COMPARE(frameOf(q).topLeft(), frame.topLeft() + QPoint(15, 25));
        }
        const QRect quizFrame = frameOf(q);
        QTest::mouseClick(q->ExitQuizButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (!maximized)
            QTRY_COMPARE(frameOf(w), quizFrame);
        QTRY_COMPARE(w->isMaximized(), maximized);
        if (maximized) {
            w->showNormal();
            QTRY_VERIFY(!w->isMaximized());
        }
    }

    // Each hand-over carries the state of the moment, also when the main
    // window's state changed since the last run: the quiz window remembers
    // nothing of an earlier run, neither maximized nor the size it had then.
    void stateAcrossRuns_data() {
        // clang-format off
        QTest::addColumn<bool>("firstMaximized");
        QTest::addColumn<bool>("secondMaximized");
        QTest::newRow("maximized, then normal") << true << false;
        QTest::newRow("normal, then maximized") << false << true;
        // clang-format on
    }
    void stateAcrossRuns() {
        QFETCH(bool, firstMaximized);
        QFETCH(bool, secondMaximized);
        makeQuiz("Lung", {"LU 1 Zhongfu", "LU 5 Chize"});
        placeMain(30, 40, 800, 600);
        const QRect normal = w->geometry();
        // What the native window is, not only what the widget believes.
        auto maximized = [](QWidget *window) {
            return window->isMaximized() && window->windowHandle()->windowStates().testFlag(Qt::WindowMaximized);
        };
        auto notMaximized = [](QWidget *window) {
            return !window->isMaximized() && !window->windowHandle()->windowStates().testFlag(Qt::WindowMaximized);
        };
        auto setMainState = [this](bool max) {
            if (max)
                w->showMaximized();
            else
                w->showNormal();
        };

        setMainState(firstMaximized);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QuizWindow *q = begin("Lung", true);
        QVERIFY(QTest::qWaitForWindowExposed(q));
        QTRY_VERIFY(firstMaximized ? maximized(q) : notMaximized(q));
        QTest::mouseClick(q->ExitQuizButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY(firstMaximized ? maximized(w) : notMaximized(w));

        setMainState(secondMaximized);
        QTRY_VERIFY(secondMaximized ? maximized(w) : notMaximized(w));
        if (!secondMaximized)
            QTRY_COMPARE(w->geometry(), normal);
        q = begin("Lung", true);
        QVERIFY(QTest::qWaitForWindowExposed(q));
        QTRY_VERIFY(secondMaximized ? maximized(q) : notMaximized(q));
        if (!secondMaximized)
            QTRY_COMPARE(q->geometry(), normal);
        QTest::mouseClick(q->ExitQuizButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY(secondMaximized ? maximized(w) : notMaximized(w));

        // Restored, the main window comes back at its own normal place.
        w->showNormal();
        QTRY_VERIFY(notMaximized(w));
        QTRY_COMPARE(w->geometry(), normal);
    }

    // Full screen is handed over both ways as maximized is; and a window
    // that takes over either state comes back, when restored, at the normal
    // place and size of the window that handed it over, not at its own.
    void wholeScreenHandOver_data() {
        // clang-format off
        QTest::addColumn<int>("wholeScreen"); // a Qt::WindowState
        QTest::newRow("maximized") << int(Qt::WindowMaximized);
        QTest::newRow("full screen") << int(Qt::WindowFullScreen);
        // clang-format on
    }
    void wholeScreenHandOver() {
        QFETCH(int, wholeScreen);
        const Qt::WindowStates whole = Qt::WindowMaximized | Qt::WindowFullScreen;
        const Qt::WindowStates state(static_cast<Qt::WindowState>(wholeScreen));
        const Qt::WindowStates normal(Qt::WindowNoState);
        // What the native window is, not only what the widget believes.
        auto inState = [&whole](QWidget *window, Qt::WindowStates wanted) {
            return (window->windowState() & whole) == wanted &&
                   (window->windowHandle()->windowStates() & whole) == wanted;
        };
        makeQuiz("Lung", {"LU 1 Zhongfu", "LU 5 Chize"});
        // A first run elsewhere leaves the quiz window a normal frame of its
        // own.
        placeMain(200, 150, 900, 650);
        QuizWindow *q = begin("Lung", true);
        QVERIFY(QTest::qWaitForWindowExposed(q));
        QTest::mouseClick(q->ExitQuizButton, Qt::LeftButton);

        placeMain(30, 40, 800, 600);
        QTRY_VERIFY(inState(w, normal));
        const QRect mainNormal = w->geometry();
        w->setWindowState((w->windowState() & ~whole) | state);
        QTRY_VERIFY(inState(w, state));
        q = begin("Lung", true);
        QVERIFY(QTest::qWaitForWindowExposed(q));
        QTRY_VERIFY(inState(q, state));
        q->showNormal();
        QTRY_VERIFY(inState(q, normal));
        QTRY_COMPARE(q->geometry(), mainNormal);

        // Moved and resized, then back in the state, the quiz window hands
        // both over on its way out.
        q->setFrame(70, 80, 1000, 700);
        const QRect quizNormal = q->geometry();
        QVERIFY(quizNormal != mainNormal);
        q->setWindowState((q->windowState() & ~whole) | state);
        QTRY_VERIFY(inState(q, state));
        QTest::mouseClick(q->ExitQuizButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY(inState(w, state));

        // And so on, run after run.
        q = begin("Lung", true);
        QVERIFY(QTest::qWaitForWindowExposed(q));
        QTRY_VERIFY(inState(q, state));
        QTest::mouseClick(q->ExitQuizButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY(inState(w, state));
        w->showNormal();
        QTRY_VERIFY(inState(w, normal));
        QTRY_COMPARE(w->geometry(), quizNormal);
    }

    // With more quizzes than the screen has room for, one of them with a
    // long name, the quiz icon's menu stays on the screen and scrolls with
    // the wheel: every quiz can be reached with the mouse, and a click on
    // the last one opens it.
    void everyQuizReachable() {
        QVERIFY(makeQuiz(QString("Lung and Large Intestine ").repeated(12), {"LU 1 Zhongfu"}) > 0);
        QStringList names;
        for (int i = 1; i <= 50; ++i)
            names << QString("Quiz %1").arg(i, 2, 10, QChar('0'));
        for (const QString &name : std::as_const(names))
            QVERIFY(makeQuiz(name, {"LU 1 Zhongfu"}) > 0);
        const QRect screen = w->screen()->availableGeometry();

        QStringList reached;
        QString failure;
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) {
                failure = "no menu";
                return;
            }
            if (!screen.contains(menu->geometry()))
                failure =
                    QString("menu at %1,%2 %3x%4").arg(menu->x()).arg(menu->y()).arg(menu->width()).arg(menu->height());
            for (const QString &name : std::as_const(names)) {
                QAction *action = nullptr;
                for (QAction *a : menu->actions())
                    if (a->text() == name)
                        action = a;
                // The wheel, notch by notch, until the pointer on the item
                // (on the screen) makes it the active one.
                for (int notch = 0; action && notch < 100; ++notch) {
                    const QRect item = menu->actionGeometry(action);
                    if (menu->rect().contains(item) &&
                        screen.contains(QRect(menu->mapToGlobal(item.topLeft()), item.size()))) {
                        QTest::mouseMove(menu, item.center());
                        if (menu->activeAction() == action)
                            break;
                    }
                    TestSupport::turnWheel(menu, 1);
                }
                if (!action || menu->activeAction() != action)
                    break;
                reached << name;
            }
            if (reached.size() == names.size())
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->activeAction()).center());
            else
                menu->close();
        });
        QTest::mouseClick(control<myIconCanvas>("QuizIcon"), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(reached, names);
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QTRY_VERIFY(e->isVisible());
        QCOMPARE(e->QuizNameLabel->text(), QString("Quiz 50"));
    }

    // A long name is cut at its end wherever it is shown: in the quiz menu,
    // whose width it no longer decides, and across the tops of the editor
    // and of the quiz window, also after the window grows. The quiz itself
    // keeps its whole name.
    void longNameCutAtItsEnd_data() {
        // clang-format off
        QTest::addColumn<QString>("name");
        QTest::newRow("words") << QString("Lung and Large Intestine ").repeated(12);
        // Three characters a letter: one that counts characters as letters
        // takes it for a third of its width.
        QTest::newRow("letters with two marks each") << QString::fromUtf8("e\u0302\u0323").repeated(200);
        QTest::newRow("narrow letters with two marks each") << QString::fromUtf8("i\u0302\u0323").repeated(200);
        // clang-format on
    }
    void longNameCutAtItsEnd() {
        QFETCH(QString, name);
        const int id = makeQuiz(name, {"LU 1 Zhongfu"});
        makeQuiz("Short", {"LU 5 Chize"});
        const QRect screen = w->screen()->availableGeometry();
        auto cutAtItsEnd = [&name](const QString &shown) {
            return shown.size() > 10 && shown.endsWith(QChar(0x2026)) && name.startsWith(shown.chopped(1));
        };
        auto fits = [](const QLabel *label) {
            return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
        };

        QString shownInMenu, tip;
        int menuWidth = 0;
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            menuWidth = menu->width();
            QAction *item = menu->actions().value(2);
            shownInMenu = item->text();
            tip = item->toolTip();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        });
        QTest::mouseClick(control<myIconCanvas>("QuizIcon"), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY2(cutAtItsEnd(shownInMenu), qPrintable(shownInMenu));
        QCOMPARE(tip, name);
        QVERIFY2(menuWidth <= screen.width() * 2 / 3, qPrintable(QString::number(menuWidth)));

        ManageQuizWindow *e = ManageQuizWindow::instance();
        QTRY_VERIFY(e->isVisible());
        QCOMPARE(e->quizID, id);
        QVERIFY2(cutAtItsEnd(e->QuizNameLabel->text()), qPrintable(e->QuizNameLabel->text()));
        QVERIFY(fits(e->QuizNameLabel));

        QTest::mouseClick(e->ImagesRadio, Qt::LeftButton);
        QTest::mouseClick(e->BevelButton1, Qt::LeftButton);
        QuizWindow *q = QuizWindow::existingInstance();
        QVERIFY(q && q->isVisible());
        QVERIFY2(cutAtItsEnd(q->TitleLabel->text()), qPrintable(q->TitleLabel->text()));
        QVERIFY(fits(q->TitleLabel));
        const QString narrow = q->TitleLabel->text();
        q->resize(q->size() + QSize(300, 0));
        QTRY_VERIFY(q->TitleLabel->text().size() > narrow.size());
        QVERIFY2(cutAtItsEnd(q->TitleLabel->text()), qPrintable(q->TitleLabel->text()));
        QVERIFY(fits(q->TitleLabel));

        // The end of the run goes back to the editor on the same quiz.
        answer(q, "Y");
        QTest::mouseClick(q->RetryNoButton, Qt::LeftButton);
        QVERIFY(e->isVisible());
        QCOMPARE(e->quizID, id);
    }

    // The quiz window's Edit menu, driven from the keyboard, acts on the
    // page shown: Copy copies what is selected, Select All selects the
    // page, and the commands that would change the page leave it as it is.
    void editMenuOnThePage_data() {
        // clang-format off
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("menu") << true;
        QTest::newRow("shortcut keys") << false;
        // clang-format on
    }
    void editMenuOnThePage() {
        QFETCH(bool, byMenu);
        makeQuiz("One", {"LU 1 Zhongfu"});
        QuizWindow *q = begin("One", false);
        q->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), q);
        QTextBrowser *page = q->PointInfoViewer;

        // The user double-clicks a word of the page.
        QTextCursor word = page->document()->find("Location");
        QVERIFY(!word.isNull());
        word.setPosition(word.selectionStart() + 3);
        const QPoint at = page->cursorRect(word).center();
        QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(page->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(page->textCursor().selectedText(), QString("Location"));
        QTRY_COMPARE(QApplication::focusWidget(), page);

        // Alt and the menu's letter, then the item's letter; or the item's
        // own key.
        auto command = [&](Qt::Key letter, const QKeySequence &keys) {
            if (byMenu || keys.isEmpty()) {
                QTest::keyClick(q, Qt::Key_E, Qt::AltModifier);
                QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                QVERIFY(menu);
                QCOMPARE(menu->objectName(), QString("EditMenu"));
                QTest::keyClick(menu, letter);
                QTRY_VERIFY(!QApplication::activePopupWidget());
            } else {
                QTest::keySequence(page, keys);
            }
        };

        QApplication::clipboard()->setText("before");
        command(Qt::Key_C, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QString("Location"));

        const QString shown = page->toPlainText();
        command(Qt::Key_A, QKeySequence::SelectAll);
        QCOMPARE(page->textCursor()
                     .selectedText()
                     .replace(QChar::ParagraphSeparator, '\n')
                     .replace(QChar::LineSeparator, '\n'),
                 shown);
        command(Qt::Key_C, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), shown);

        command(Qt::Key_T, QKeySequence::Cut);
        command(Qt::Key_D, QKeySequence());
        QApplication::clipboard()->setText("pasted");
        command(Qt::Key_P, QKeySequence::Paste);
        QCOMPARE(page->toPlainText(), shown);
        QCOMPARE(QApplication::clipboard()->text(), QString("pasted"));
        QVERIFY(q->isVisible());
    }

    // A quiz without a point to ask is not begun: the user is told, and the
    // main window and the editor stay.
    void nothingToAsk_data() {
        // clang-format off
        QTest::addColumn<QStringList>("points");
        QTest::newRow("empty quiz") << QStringList{};
        QTest::newRow("points that no longer exist") << QStringList{"999"};
        QTest::newRow("overview entry of a channel without points") << QStringList{"HT All"};
        // clang-format on
    }
    void nothingToAsk() {
        QFETCH(QStringList, points);
        makeQuiz("Empty", points);
        QuizWindow *q = begin("Empty", true);
        QCOMPARE(messages, QStringList{ManageQuizWindow::NoPointsMessage});
        QVERIFY(!q || !q->isVisible());
        QVERIFY(w->isVisible());
        QVERIFY(ManageQuizWindow::instance()->isVisible());
    }
};

// On a screen that holds the main window of every case: the quiz window
// takes over a frame wholly on the screen as it is.
TESSALY_TEST_MAIN_ON_SCREEN(TestQuizRun, 1280, 1024)
#include "tst_quiz_run.moc"
