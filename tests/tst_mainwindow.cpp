#include "AboutBox.h"
#include "DebugLogOn.h"
#include "App.h"
#include "MenuBar1.h"
#include "ProjectPictures.h"
#include "Settings.h"
#include "Strings.h"
#include "DBUtils.h"
#include "CustomListBox.h"
#include "Window1.h"
#include "UpdateCheck.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QBuffer>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBrowser>
#include <QtTest>

#include <optional>

namespace {

const QRgb Red = 0xffff0000;
const QRgb Blue = 0xff0000ff;
const QRgb White = 0xffffffff;

// A picture whose left half is red and right half blue, so that a mirrored
// copy can be told from the original.
QImage twoHalves(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Blue);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height, QColor(Red));
    return image;
}

QByteArray png(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Two channels with points, three charts (one with tap areas, one listed
// with a LIKE wildcard in its name, one stored without a size) and one
// protocol.
void writeMainWindowFixture(const QString &folder) {
    const QString columns = "point_name, type, chinese_name, english_name, location, attributes, indications";
    QVERIFY(TestSupport::writeWindowFixture(
        folder,
        {
            "INSERT INTO PointInformation (" + columns +
                ") VALUES ('LU All', 'LU', '', '', '', 'The LU All pathway runs down the arm.', '')",
            "INSERT INTO PointInformation (" + columns +
                ") VALUES ('LU 1 Zhongfu', 'LU', 'Zhongfu', 'Central Treasury', 'Chest', '', 'cough')",
            "INSERT INTO PointInformation (" + columns +
                ") VALUES ('LU 7 Lieque', 'LU', 'Lieque', 'Broken Sequence', 'Wrist', '', 'headache')",
            "INSERT INTO PointInformation (" + columns +
                ") VALUES ('ST All', 'ST', '', '', '', 'The ST All pathway.', '')",
            "INSERT INTO PointInformation (" + columns +
                ") VALUES ('ST 36 Zusanli', 'ST', 'Zusanli', 'Leg Three Miles', 'Leg', '', 'fatigue')",
            "INSERT INTO PointInformation (" + columns +
                ") VALUES ('Back Shu', 'Charts', '', '', '', 'Back shu table', 'back shu')",
            "INSERT INTO PointInformation (" + columns + ") VALUES ('Back%', 'Charts', '', '', '', 'Odd name', 'odd')",
            "INSERT INTO PointInformation (" + columns +
                ") VALUES ('8 Influential Points', 'Charts', '', '', '', 'Influential', 'influential')",
            "INSERT INTO Cookbook VALUES (1, 'Headache', 'LU 7 Lieque', 'ST 36 Zusanli', 'Cold@LU 1 Zhongfu')",
            "INSERT INTO Charts VALUES ('Back Shu', 200, 100)",
            "INSERT INTO Charts VALUES ('Back Shu Extra', 200, 100)",
            "INSERT INTO Charts VALUES ('BackXShu', 200, 100)",
            "INSERT INTO Charts VALUES ('8 Influential Points', 0, 0)",
            // Back Shu: two overlapping areas; its prefix namesake one more.
            "INSERT INTO ChartTapCoords VALUES (1, 10, 10, 50, 20, 'LU 1 Zhongfu')",
            "INSERT INTO ChartTapCoords VALUES (1, 30, 15, 50, 20, 'ST 36 Zusanli')",
            "INSERT INTO ChartTapCoords VALUES (2, 100, 50, 40, 20, 'LU 7 Lieque')",
            "INSERT INTO ChartTapCoords VALUES (3, 0, 0, 200, 100, 'ST 36 Zusanli')",
            "INSERT INTO ChartTapCoords VALUES (4, 0, 0, 200, 100, 'LU 1 Zhongfu')",
        },
        png(twoHalves(40, 30))));
    const QString hinh = QDir(folder).filePath("hinh.dat");
    QVERIFY(TestSupport::addPicture(hinh, "LU 1 Zhongfu", png(twoHalves(400, 100))));
    QVERIFY(TestSupport::addPicture(hinh, "LU 7 Lieque", png(twoHalves(100, 400))));
    QVERIFY(TestSupport::addPicture(hinh, "ST 36 Zusanli", png(twoHalves(300, 200))));
    QVERIFY(TestSupport::addPicture(hinh, "LU All", png(twoHalves(120, 80))));
    QVERIFY(TestSupport::addPicture(hinh, "Chart_BackShu_Portrait", png(twoHalves(200, 100))));
    QVERIFY(TestSupport::addPicture(hinh, "Chart_8_Influential_Points_Portrait", png(twoHalves(200, 100))));

    QVERIFY(TestSupport::savePicture(folder, "notes_icon", 0xff00aa00));
    QVERIFY(TestSupport::savePicture(folder, "notes_icon_grey", 0xff888888));
    QVERIFY(TestSupport::savePicture(folder, "notes_icon_over", 0xff00ff00));
    QVERIFY(TestSupport::savePicture(folder, "BkgFade", 0xffd8e4f0, 64, 64));
}

int g_loads = 0;
int g_updateChecks = 0;
QtMessageHandler g_previousHandler = nullptr;

void countingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (message.startsWith("Loading curr item"))
        ++g_loads;
    if (message == "checking for new updates...")
        ++g_updateChecks;
    if (type != QtDebugMsg)
        g_previousHandler(type, context, message);
}

} // namespace

// The main window through its real widgets: start-up state, what each kind
// of row shows, folders, layout, picture fitting, mirroring, chart tap areas
// and the arrow keys.
class TestMainWindow : public TestSupport::WindowTest {
    Q_OBJECT
    std::optional<TestSupport::DebugLogOn> debugLog; // the loads and checks are counted in the log

    int rowOf(const QString &text) const { return TestSupport::rowOf(list(), text); }
    void select(const QString &text) { TestSupport::selectRow(list(), text); }

    // The colour of the shown view at a point of the drawn picture.
    QRgb viewPixel(double fx, double fy) const {
        const QImage &view = canvas()->image();
        const QRect drawn = w->chartArea();
        return view.pixel(int(drawn.x() + fx * drawn.width()), int(drawn.y() + fy * drawn.height()));
    }

    void resizeContent(int width, int height) {
        w->resize(width, height + (w->height() - w->Height()));
        QTRY_COMPARE(w->Width(), width);
        QTRY_COMPARE(w->contentArea()->size(), QSize(width, height));
    }

    // Shows or hides the page with the window's own button.
    void showPage(bool shown) {
        if (w->textShown() != shown)
            QTest::mouseClick(control<myIconCanvas>("ShowTextButton"), Qt::LeftButton, {}, QPoint(10, 10));
    }

private slots:
    void initTestCase() {
        writeMainWindowFixture(resources.path());
        QVERIFY(startApp(resources.path()));
        debugLog.emplace();
        g_previousHandler = qInstallMessageHandler(countingHandler);
    }

    void cleanupTestCase() {
        qInstallMessageHandler(g_previousHandler);
        stopApp();
    }

    void init() {
        app->currPicture = QImage();
        app->currTitle.clear();
        app->currItemType.clear();
        app->currItemHTML.clear();
        app->flipImage = false;
        QVERIFY(!Window1::instance()->isVisible());
        QVERIFY(openMainWindow());
    }

    void cleanup() { closeMainWindow(); }

    void startUpState() {
        QVERIFY(w->isVisible());
        QCOMPARE(w->Width(), 1024);
        QCOMPARE(w->Height(), 650);
        // Three folders, "Points" open on its fifteen groups and selected.
        QCOMPARE(list()->ListCount(), 18);
        QCOMPARE(list()->cell(0, 0), QString("Points"));
        QVERIFY(list()->Expanded(0));
        QCOMPARE(list()->cell(1, 0), QString("LU"));
        QCOMPARE(list()->cell(15, 0), QString("Extra"));
        QCOMPARE(list()->cell(16, 0), QString("Protocols"));
        QCOMPARE(list()->cell(17, 0), QString("Charts"));
        QCOMPARE(list()->ListIndex(), 0);
        // The instructions picture, an empty page, the grey notes icon.
        QCOMPARE(app->currPicture.size(), QSize(40, 30));
        QVERIFY(app->currTitle.isEmpty());
        QVERIFY(app->currItemType.isEmpty());
        QVERIFY(pageView()->toPlainText().isEmpty());
        QVERIFY(!control<myIconCanvas>("NotesIcon")->isEnabled());
        QCOMPARE(control<myIconCanvas>("NotesIcon")->currImage, notes_icon_grey());
        QCOMPARE(canvas()->image().size(), canvas()->size());
        // The controls where they were designed.
        QCOMPARE(list()->geometry(), QRect(20, 81, 258, 549));
        QCOMPARE(canvas()->geometry(), QRect(284, 81, 456, 549));
        QCOMPARE(pageView()->geometry(), QRect(746, 81, 258, 549));
        QCOMPARE(control<QLineEdit>("searchField")->geometry(), QRect(20, 14, 494, 22));
        QCOMPARE(control<QPushButton>("SearchButton")->text(), QString("Search"));
        QCOMPARE(control<QPushButton>("collapseListButton")->text(), QString("Hide/Show All"));
        QVERIFY(!control<myIconCanvas>("PrintButton")->isVisible());
        QVERIFY(!control<myIconCanvas>("PrintButton")->isEnabled());
        QVERIFY(!control<QTextBrowser>("ItemInformationPrinter")->isVisible());
    }

    void rowKindShows_data() {
        // clang-format off
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("pageHas");
        QTest::addColumn<bool>("notes");
        // Before each row, "LU 7 Lieque" is shown.
        QTest::newRow("point") << "LU 1 Zhongfu" << "LU" << "LU 1 Zhongfu" << QSize(400, 100) << "Central Treasury" << true;
        QTest::newRow("channel") << "LU" << "Channel" << "" << QSize(120, 80) << "pathway runs" << true;
        QTest::newRow("chart") << "Back Shu" << "Charts" << "" << QSize(200, 100) << "Back shu table" << true;
        QTest::newRow("Points folder") << "Points" << "" << "" << QSize(40, 30) << "" << false;
        QTest::newRow("Charts folder") << "Charts" << "LU" << "LU 7 Lieque" << QSize(100, 400) << "Broken Sequence" << false;
        QTest::newRow("protocol") << "Headache" << "LU" << "LU 7 Lieque" << QSize(100, 400) << "Broken Sequence" << false;
        QTest::newRow("protocol group") << "Primary Points" << "LU" << "LU 7 Lieque" << QSize(100, 400) << "Broken Sequence" << false;
        // clang-format on
    }
    void rowKindShows() {
        QFETCH(QString, row);
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QSize, picture);
        QFETCH(QString, pageHas);
        QFETCH(bool, notes);

        select("LU 7 Lieque");
        QCOMPARE(app->currTitle, QString("LU 7 Lieque"));
        select(row);

        QCOMPARE(app->currItemType, type);
        QCOMPARE(app->currTitle, title);
        QCOMPARE(app->currPicture.size(), picture);
        const QString page = pageView()->toPlainText();
        if (pageHas.isEmpty())
            QVERIFY(page.isEmpty());
        else
            QVERIFY2(page.contains(pageHas), qPrintable(page));
        QCOMPARE(control<myIconCanvas>("NotesIcon")->isEnabled(), notes);
        QCOMPARE(control<myIconCanvas>("NotesIcon")->currImage, notes ? notes_icon() : notes_icon_grey());
        // What is on the canvas is the view of what is shown, at its size.
        QCOMPARE(canvas()->image().size(), canvas()->size());
    }

    // A channel's page names the channel by its code alone.
    void channelPageUsesTheCode() {
        select("LU");
        QVERIFY(app->currItemHTML.contains("The LU pathway runs"));
        QVERIFY(!app->currItemHTML.contains("LU All"));
    }

    void hideShowAll() {
        // Right after start-up "Points" is open: the first press closes all.
        QTest::mouseClick(control<QPushButton>("collapseListButton"), Qt::LeftButton);
        QCOMPARE(list()->ListCount(), 3);
        for (int row = 0; row < 3; ++row)
            QVERIFY(!list()->Expanded(row));

        // Everything closed: the next press opens every folder, those that
        // appear while their parents open included.
        QTest::mouseClick(control<QPushButton>("collapseListButton"), Qt::LeftButton);
        QCOMPARE(list()->ListCount(), 32);
        for (int row = 0; row < list()->ListCount(); ++row)
            if (list()->RowTag(row) == "folder")
                QVERIFY2(list()->Expanded(row), qPrintable(list()->cell(row, 0)));
        QVERIFY(rowOf("LU 1 Zhongfu") > 0);
        QVERIFY(rowOf("Back Shu") > 0);
        QVERIFY(rowOf("Cold") > 0);

        // One open folder is enough for the press to close them all and
        // scroll back to the top.
        w->resize(w->width(), 600 + (w->height() - w->Height()));
        QTRY_COMPARE(w->Height(), 600);
        list()->scrollToBottom();
        QVERIFY(list()->verticalScrollBar()->value() > 0);
        QTest::mouseClick(control<QPushButton>("collapseListButton"), Qt::LeftButton);
        QCOMPARE(list()->ListCount(), 3);
        QCOMPARE(list()->verticalScrollBar()->value(), 0);
    }

    void handleResize_data() {
        // clang-format off
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("showText");
        QTest::addColumn<QRect>("text");
        QTest::addColumn<QRect>("canvas");
        QTest::newRow("1024, text shown") << 1024 << true << QRect(746, 81, 258, 549) << QRect(284, 81, 456, 549);
        QTest::newRow("1024, text hidden") << 1024 << false << QRect(1034, 81, 0, 549) << QRect(284, 81, 720, 549);
        QTest::newRow("800, text shown") << 800 << true << QRect(522, 81, 258, 549) << QRect(284, 81, 232, 549);
        QTest::newRow("800, text hidden") << 800 << false << QRect(810, 81, 0, 549) << QRect(284, 81, 496, 549);
        // clang-format on
    }
    void handleResize() {
        QFETCH(int, width);
        QFETCH(bool, showText);
        QFETCH(QRect, text);
        QFETCH(QRect, canvas);

        resizeContent(width, 650);
        showPage(showText);
        w->HandleResize();
        QCOMPARE(pageView()->geometry(), text);
        QCOMPARE(this->canvas()->geometry(), canvas);
        QCOMPARE(list()->geometry(), QRect(20, 81, 258, 549));
        // The shown item is drawn again at the canvas's new size.
        QCOMPARE(this->canvas()->image().size(), canvas.size());

        // Turning the text back on restores the designed arrangement for the
        // width.
        showPage(true);
        w->HandleResize();
        QCOMPARE(pageView()->geometry(), QRect(width - 20 - 258, 81, 258, 549));
        QCOMPARE(this->canvas()->geometry(), QRect(284, 81, width - 258 - 258 - 52, 549));
    }

    // Locked edges carry the layout through a resize, and a burst of resizes
    // shows the item again once, at the final size.
    void resizeFollowsLocksAndReloadsOnce() {
        select("LU 1 Zhongfu");
        QCoreApplication::processEvents(); // what the selection left pending
        g_loads = 0;
        for (int width = 1030; width <= 1200; width += 34)
            w->resize(width, w->height() + 10);
        QTRY_COMPARE(w->Width(), 1200);
        QTRY_COMPARE(g_loads, 1);
        QCoreApplication::processEvents(); // a second reload, were one pending, comes now
        QCOMPARE(g_loads, 1);

        const int W = w->Width(), H = w->Height();
        QCOMPARE(list()->geometry(), QRect(20, 81, 258, H - 101));
        QCOMPARE(canvas()->geometry(), QRect(284, 81, W - 284 - 284, H - 101));
        QCOMPARE(pageView()->geometry(), QRect(W - 278, 81, 258, H - 101));
        QCOMPARE(control<QLineEdit>("searchField")->geometry(), QRect(20, 14, W - 530, 22));
        QCOMPARE(control<myIconCanvas>("ShowTextButton")->geometry(), QRect(W - 102, 4, 95, 55));
        QCOMPARE(control<QPushButton>("collapseListButton")->geometry(), QRect(64, 47, 164, 20));
        QCOMPARE(canvas()->image().size(), canvas()->size());
        QCOMPARE(app->currTitle, QString("LU 1 Zhongfu"));
    }

    void pictureFit_data() {
        // clang-format off
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QRect>("drawn");
        // Surface 300 x 230: a title band of 15, so 200 pixels of height
        // with a title and 205 without one.
        QTest::newRow("wide") << QSize(400, 100) << "T" << QRect(0, 77, 300, 75);
        QTest::newRow("tall") << QSize(100, 400) << "T" << QRect(125, 15, 50, 200);
        QTest::newRow("equal aspect") << QSize(150, 100) << "T" << QRect(0, 15, 300, 200);
        QTest::newRow("wide, no title") << QSize(400, 100) << "" << QRect(0, 75, 300, 75);
        QTest::newRow("tall, blank title") << QSize(100, 400) << "  " << QRect(124, 10, 51, 205);
        // clang-format on
    }
    void pictureFit() {
        QFETCH(QSize, picture);
        QFETCH(QString, title);
        QFETCH(QRect, drawn);

        QImage surface(300, 230, QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::black);
        QImage source(picture, QImage::Format_RGB32);
        source.fill(Red);
        w->DrawPictureToGraphics(source, title, surface, true, true, false);
        QCOMPARE(w->chartArea(), drawn);
        // Centred on white, inside a black frame.
        QCOMPARE(surface.pixel(drawn.center()), Red);
        QCOMPARE(surface.pixel(0, 0), 0xff000000);
        if (drawn.left() > 2)
            QCOMPARE(surface.pixel(drawn.left() - 2, drawn.center().y()), White);
        if (drawn.top() > 2 && title.trimmed().isEmpty())
            QCOMPARE(surface.pixel(drawn.center().x(), drawn.top() - 2), White);

        // Without a picture the rest is drawn and the place stays as it was.
        surface.fill(Qt::black);
        w->DrawPictureToGraphics(QImage(), title, surface, true, true, false);
        QCOMPARE(w->chartArea(), drawn);
        QCOMPARE(surface.pixel(drawn.center()), White);
    }

    // A surface without area, or too low for anything under the title band,
    // draws no picture and keeps the stored place.
    void pictureFitDegenerateSurfaces() {
        QImage source(40, 20, QImage::Format_RGB32);
        source.fill(Red);
        QImage normal(300, 230, QImage::Format_ARGB32_Premultiplied);
        w->DrawPictureToGraphics(source, "T", normal, true, true, false);
        const QRect before = w->chartArea();
        for (const QSize size : {QSize(0, 0), QSize(100, 0), QSize(100, 10)}) {
            QImage surface(size, QImage::Format_ARGB32_Premultiplied);
            w->DrawPictureToGraphics(source, "", surface, true, true, false);
            QCOMPARE(w->chartArea(), before);
        }
    }

    void mirroring_data() {
        // clang-format off
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("flip");
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("point, flip on") << "LU 1 Zhongfu" << true << true;
        QTest::newRow("point, flip off") << "LU 1 Zhongfu" << false << false;
        QTest::newRow("another point, flip on") << "ST 36 Zusanli" << true << true;
        QTest::newRow("channel, flip on") << "LU" << true << false;
        QTest::newRow("chart, flip on") << "Back Shu" << true << false;
        QTest::newRow("instructions, flip on") << "Points" << true << false;
        // clang-format on
    }
    void mirroring() {
        QFETCH(QString, row);
        QFETCH(bool, flip);
        QFETCH(bool, mirrored);
        app->flipImage = flip;
        select(row);
        QCOMPARE(viewPixel(0.1, 0.5), mirrored ? Blue : Red);
        QCOMPARE(viewPixel(0.9, 0.5), mirrored ? Red : Blue);
        // Repainting the canvas keeps it as it is.
        canvas()->repaint();
        QCOMPARE(viewPixel(0.1, 0.5), mirrored ? Blue : Red);
    }

    void tapAreas_data() {
        // clang-format off
        QTest::addColumn<bool>("showText");
        QTest::addColumn<QPoint>("click");
        QTest::addColumn<QString>("shows");
        // Text shown: the 200 x 100 chart is drawn 456 x 228 at (0, 147),
        // scale 2.28; the areas lie at 22, 169, 113 x 45 and 68, 181,
        // 113 x 45, the prefix chart's at 227, 261, 91 x 45.
        QTest::newRow("inside") << true << QPoint(30, 180) << "LU 1 Zhongfu";
        QTest::newRow("left edge") << true << QPoint(22, 180) << "";
        QTest::newRow("right edge") << true << QPoint(135, 180) << "";
        QTest::newRow("top edge") << true << QPoint(30, 169) << "";
        QTest::newRow("bottom edge") << true << QPoint(30, 214) << "";
        QTest::newRow("just inside the corner") << true << QPoint(23, 170) << "LU 1 Zhongfu";
        QTest::newRow("overlap: the first area wins") << true << QPoint(100, 190) << "LU 1 Zhongfu";
        QTest::newRow("second area alone") << true << QPoint(150, 200) << "ST 36 Zusanli";
        QTest::newRow("area of a chart with the name as prefix") << true << QPoint(280, 290) << "LU 7 Lieque";
        QTest::newRow("outside every area") << true << QPoint(400, 350) << "";
        // Text hidden: drawn 720 x 360 at (0, 81), scale 3.6; the areas lie
        // at 36, 117, 180 x 72 and 108, 135, 180 x 72, the prefix chart's at
        // 360, 261, 144 x 72.
        QTest::newRow("scaled, inside") << false << QPoint(37, 118) << "LU 1 Zhongfu";
        QTest::newRow("scaled, left edge") << false << QPoint(36, 150) << "";
        QTest::newRow("scaled, where the unscaled area was") << false << QPoint(30, 180) << "";
        QTest::newRow("scaled, prefix chart") << false << QPoint(400, 300) << "LU 7 Lieque";
        // clang-format on
    }
    void tapAreas() {
        QFETCH(bool, showText);
        QFETCH(QPoint, click);
        QFETCH(QString, shows);

        showPage(showText);
        w->HandleResize();
        select("Back Shu");
        QCOMPARE(app->currItemType, QString("Charts"));
        const int chartRow = list()->ListIndex();
        QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, click);
        if (shows.isEmpty()) {
            QCOMPARE(app->currItemType, QString("Charts"));
            QVERIFY(app->currTitle.isEmpty());
        } else {
            QCOMPARE(app->currTitle, shows);
            QVERIFY(pageView()->toPlainText().contains(shows));
        }
        // The list keeps the chart selected.
        QCOMPARE(list()->ListIndex(), chartRow);
        QVERIFY(canvas()->frames().isEmpty());
    }

    // The same point through its row and through a tap area.
    void tapAreaShowsThePointAsItsRowDoes() {
        select("LU 1 Zhongfu");
        const QString page = app->currItemHTML;
        const QImage view = canvas()->image();
        select("Back Shu");
        QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 180));
        QCOMPARE(app->currItemHTML, page);
        QCOMPARE(canvas()->image(), view);
    }

    void shiftClickFramesAreas() {
        select("Back Shu");
        QTest::mouseClick(canvas(), Qt::LeftButton, Qt::ShiftModifier, QPoint(400, 350));
        // A miss frames every area of the chart and of its prefix namesake.
        const QList<QRect> frames = canvas()->frames();
        QCOMPARE(frames.size(), 3);
        QCOMPARE(frames.first(), QRect(22, 169, 113, 45));
        canvas()->repaint();
        const QImage shot = canvas()->grab().toImage();
        QCOMPARE(shot.pixel(22, 190), 0xffff0000);
        // The next view drops them.
        list()->setListIndex(list()->ListIndex());
        QVERIFY(canvas()->frames().isEmpty());

        // A hit frames the areas examined up to it, then shows the point.
        select("Back Shu");
        QTest::mouseClick(canvas(), Qt::LeftButton, Qt::ShiftModifier, QPoint(150, 200));
        QCOMPARE(app->currTitle, QString("ST 36 Zusanli"));
        QVERIFY(canvas()->frames().isEmpty());
    }

    // Clicks that have no chart to act on, or nothing to scale by, do
    // nothing.
    void tapAreasWithoutAChart_data() {
        // clang-format off
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("unselect");
        QTest::addColumn<QString>("type");
        QTest::newRow("a point is shown") << "LU 7 Lieque" << false << "LU";
        QTest::newRow("a channel is shown") << "ST" << false << "Channel";
        QTest::newRow("chart stored without a size") << "8 Influential Points" << false << "Charts";
        QTest::newRow("wildcard in the chart's name") << "Back%" << false << "Charts";
        QTest::newRow("no selected row") << "Back Shu" << true << "Charts";
        // clang-format on
    }
    void tapAreasWithoutAChart() {
        QFETCH(QString, row);
        QFETCH(bool, unselect);
        QFETCH(QString, type);
        // The stored place is that of a drawn chart, so only the guards stop
        // a jump.
        select("Back Shu");
        select(row);
        if (unselect)
            list()->setListIndex(-1);
        QCOMPARE(app->currItemType, type);
        const QString title = app->currTitle;
        for (const QPoint p : {QPoint(30, 180), QPoint(228, 260), QPoint(150, 200)}) {
            QTest::mouseClick(canvas(), Qt::LeftButton, Qt::ShiftModifier, p);
            QCOMPARE(app->currItemType, type);
            QCOMPARE(app->currTitle, title);
        }
        QVERIFY(canvas()->frames().isEmpty());
    }

    // A chart whose picture cannot be shown leaves the canvas white, and a
    // click there opens nothing: the place of the picture drawn before (a
    // point's) must not carry the chart's tap areas.
    void tapAreasOnlyOverADrawnPicture_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes"); // empty: no picture stored at all
        QTest::newRow("picture that cannot be decoded") << QByteArray("not a picture at all");
        QTest::newRow("no picture") << QByteArray();
        // clang-format on
    }
    void tapAreasOnlyOverADrawnPicture() {
        QFETCH(QByteArray, bytes);
        const QString hinh = QDir(resources.path()).filePath("hinh.dat");
        auto setChartPicture = [&](const QByteArray &picture) {
            SqlConnection db;
            QVERIFY(db.open(hinh, QByteArray(Settings::DatabaseKey), SqlConnection::OpenMode::ReadWrite));
            QVERIFY(db.exec("DELETE FROM image WHERE name = 'Chart_BackShu_Portrait'"));
            if (!picture.isEmpty())
                QVERIFY(db.exec("INSERT INTO image (name, image) VALUES ('Chart_BackShu_Portrait', ?)", {picture}));
        };
        const auto restore = qScopeGuard([&] { setChartPicture(png(twoHalves(200, 100))); });
        setChartPicture(bytes);

        select("LU 1 Zhongfu");
        select("Back Shu");
        QCOMPARE(app->currItemType, QString("Charts"));
        QVERIFY(app->currPicture.isNull());
        QVERIFY(pageView()->toPlainText().contains("Back shu table"));
        // Where the chart's first area would lie over the point's picture.
        const double sx = w->chartArea().width() / 200.0, sy = w->chartArea().height() / 100.0;
        const QPoint click(int(w->chartArea().x() + 20 * sx), int(w->chartArea().y() + 15 * sy));
        QCOMPARE(canvas()->image().pixel(click), White);
        QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, click);
        QCOMPARE(app->currItemType, QString("Charts"));
        QVERIFY(app->currTitle.isEmpty());
        QVERIFY(pageView()->toPlainText().contains("Back shu table"));

        // With its picture back the chart's areas work again.
        setChartPicture(png(twoHalves(200, 100)));
        select("LU 7 Lieque");
        select("Back Shu");
        QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 180));
        QCOMPARE(app->currTitle, QString("LU 1 Zhongfu"));
    }

    // On the canvas of the narrowest window a long title and the copyright
    // line each stay on one line inside the frame, shortened with an
    // ellipsis, instead of being cut at both ends or wrapped below the edge.
    void narrowCanvasKeepsTextOnOneLine() {
        resizeContent(800, 600);
        QCOMPARE(canvas()->width(), 232);
        const int W = canvas()->width(), H = canvas()->height();
        const int B = int(H / 15.0);
        // The rows and columns with ink (neither white nor the frame) within
        // the band of rows [top, bottom).
        auto ink = [](const QImage &view, int top, int bottom) {
            QRect box;
            for (int y = qMax(1, top); y < qMin(bottom, view.height() - 1); ++y)
                for (int x = 1; x < view.width() - 1; ++x)
                    if (view.pixel(x, y) != White)
                        box |= QRect(x, y, 1, 1);
            return box;
        };
        const QString title = "A Title Far Too Long To Fit Above The Narrow Canvas";
        QImage narrow(W, H, QImage::Format_ARGB32_Premultiplied);
        w->DrawPictureToGraphics(QImage(), title, narrow, true, true, false);
        QImage wide(1000, H, QImage::Format_ARGB32_Premultiplied);
        w->DrawPictureToGraphics(QImage(), title, wide, true, true, false);

        const QRect titleInk = ink(narrow, 0, B + 5);
        QVERIFY(!titleInk.isEmpty());
        QVERIFY2(titleInk.left() > 2 && titleInk.right() < W - 3,
                 qPrintable(QString("title ink %1 to %2").arg(titleInk.left()).arg(titleInk.right())));

        const QRect lineInk = ink(narrow, H - B - 5, H);
        const QRect wideLineInk = ink(wide, H - B - 5, H);
        QVERIFY(!wideLineInk.isEmpty());
        QVERIFY(lineInk.left() > 2 && lineInk.right() < W - 3);
        // Whole letters, as high as on a canvas where the line fits, and
        // on the same baseline.
        QCOMPARE(lineInk.top(), wideLineInk.top());
        QCOMPARE(lineInk.bottom(), wideLineInk.bottom());
    }

    void arrowKeys_data() {
        // clang-format off
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        // Start-up: 18 rows, "Points" open and selected.
        QTest::newRow("down from the first row") << "Points" << int(Qt::Key_Down) << 1 << 18;
        QTest::newRow("up on the first row") << "Points" << int(Qt::Key_Up) << 0 << 18;
        QTest::newRow("down on the last row") << "Charts" << int(Qt::Key_Down) << 17 << 18;
        QTest::newRow("up from the last row") << "Charts" << int(Qt::Key_Up) << 16 << 18;
        QTest::newRow("left closes an open row") << "Points" << int(Qt::Key_Left) << 0 << 3;
        QTest::newRow("right on an open row") << "Points" << int(Qt::Key_Right) << 0 << 18;
        QTest::newRow("right opens a closed row") << "LU" << int(Qt::Key_Right) << 1 << 20;
        QTest::newRow("left on a closed row") << "LU" << int(Qt::Key_Left) << 1 << 18;
        QTest::newRow("other keys") << "LU" << int(Qt::Key_A) << 1 << 18;
        QTest::newRow("down with no row selected") << "" << int(Qt::Key_Down) << -1 << 18;
        QTest::newRow("right with no row selected") << "" << int(Qt::Key_Right) << -1 << 18;
        QTest::newRow("left with no row selected") << "" << int(Qt::Key_Left) << -1 << 18;
        // clang-format on
    }
    void arrowKeys() {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(int, index);
        QFETCH(int, count);
        list()->setListIndex(start.isEmpty() ? -1 : rowOf(start));
        QTest::keyClick(w, Qt::Key(key));
        QCOMPARE(list()->ListIndex(), index);
        QCOMPARE(list()->ListCount(), count);
    }

    void arrowKeysShowTheItem() {
        list()->setListIndex(rowOf("LU"));
        QTest::keyClick(w, Qt::Key_Right);
        QTest::keyClick(w, Qt::Key_Down);
        QCOMPARE(app->currTitle, QString("LU 1 Zhongfu"));
        QTest::keyClick(w, Qt::Key_Down);
        QCOMPARE(app->currTitle, QString("LU 7 Lieque"));
        QVERIFY(pageView()->toPlainText().contains("Broken Sequence"));
    }

    // A file where the working folder belongs goes; only a channel makes the
    // folder again.
    void workingFolder_data() {
        // clang-format off
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("folderMade");
        QTest::newRow("point") << "LU 1 Zhongfu" << false;
        QTest::newRow("chart") << "Back Shu" << false;
        QTest::newRow("channel") << "LU" << true;
        // clang-format on
    }
    void workingFolder() {
        QFETCH(QString, row);
        QFETCH(bool, folderMade);
        const QString folder = App::workingFolder();
        QDir(folder).removeRecursively();
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        select(row);
        QCOMPARE(QFileInfo(folder).isDir(), folderMade);
        QCOMPARE(QFileInfo::exists(folder), folderMade);
        App::prepareWorkingFolder();
    }

    void iconButtonsShowTheBackground() {
        // The buttons slice the window's background: the host tells them
        // where it lies.
        QCOMPARE(w->getBGHeight(), 650);
        QCOMPARE(w->getBGTopOffset(4), -4);
        QCOMPARE(control<myIconCanvas>("NotesIcon")->bgImage, BkgFade());
        QCOMPARE(control<myIconCanvas>("NotesIcon")->parentWindowInterface, static_cast<myIconCanvasInterface *>(w));
        const QImage shot = w->contentArea()->grab().toImage();
        QCOMPARE(shot.pixel(5, 5), 0xffd8e4f0);
    }

    void aboutFromTheFileMenu() {
        QAction *about = MenuBar1::instance()->item("FileAboutTessaly");
        QVERIFY(about);
        about->trigger();
        QTRY_VERIFY(AboutBox::instance()->isVisible());
        AboutBox::instance()->hide();
        // The window carries the program's menu bar.
        QCOMPARE(w->menuBar(), static_cast<QMenuBar *>(MenuBar1::instance()));
    }

    // When the update timer fires, one check starts and the log says so once.
    void updateTimerStartsOneCheck() {
        g_updateChecks = 0;
        control<QTimer>("Timer1")->setInterval(0);
        setTimerMode(control<QTimer>("Timer1"), TimerMode::Single);
        QTRY_COMPARE(g_updateChecks, 1);
        // The check asks a closed port and ends; nothing more is logged.
        QTRY_VERIFY(qApp->findChildren<UpdateCheckThread *>().isEmpty());
        QVERIFY(!control<QTimer>("Timer1")->isActive());
        QCOMPARE(g_updateChecks, 1);
    }

    // Closing hides the window at once and then ends the run.
    void closeHidesThenQuits() {
        QVERIFY(!app->quitRequested());
        w->close();
        QVERIFY(!w->isVisible());
        QVERIFY(app->quitRequested());
        QCOMPARE(app->exitCode(), 0);
    }
};

TESSALY_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
