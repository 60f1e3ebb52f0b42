#include "myIconCanvas.h"
#include "TestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QtTest>

namespace {

QImage filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A background in which every row has its own colour: red = row % 256,
// green = row / 256.
QImage rowBackground(int height) {
    QImage image(10, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, qRgb(y % 256, y / 256, 0));
    return image;
}

class Host : public QWidget, public myIconCanvasInterface {
public:
    qint32 getBGHeight() override { return 650; }
    qint32 getBGTopOffset(qint32 top) override { return -top; }
};

} // namespace

// The icon button: which picture each state shows, hovering, and the slice of
// the host's background behind the picture.
class TestIconButton : public QObject {
    Q_OBJECT

    static QImage render(myIconCanvas &button) {
        QImage out(button.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(0xff123456);
        QPainter g(&out);
        button.draw(g, out.width(), out.height());
        return out;
    }

    static void enter(myIconCanvas &button) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&button, &event);
    }
    static void leave(myIconCanvas &button) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &event);
    }

    const QImage normal = filled(4, 4, 0xff00aa00);
    const QImage over = filled(4, 4, 0xff00ff00);
    const QImage on = filled(4, 4, 0xff0000ff);
    const QImage disabled = filled(4, 4, 0xff888888);

    void givePictures(myIconCanvas &button) const {
        button.icon = normal;
        button.overIcon = over;
        button.onIcon = on;
        button.disabledIcon = disabled;
    }

private slots:
    void showIcon_data() {
        // clang-format off
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("picture");
        QTest::newRow("1") << 1 << "normal";
        QTest::newRow("2") << 2 << "over";
        QTest::newRow("3") << 3 << "on";
        QTest::newRow("4") << 4 << "disabled";
        QTest::newRow("0") << 0 << "normal";
        QTest::newRow("5") << 5 << "normal";
        QTest::newRow("-1") << -1 << "normal";
        // clang-format on
    }
    void showIcon() {
        QFETCH(int, state);
        QFETCH(QString, picture);
        myIconCanvas button;
        givePictures(button);
        button.setEnabled(false); // the state does not matter
        button.lockIcon = true;
        button.showIcon(state);
        const QHash<QString, QImage> pictures{{"normal", normal}, {"over", over}, {"on", on}, {"disabled", disabled}};
        QCOMPARE(button.currImage, pictures.value(picture));
    }

    void hover_data() {
        // clang-format off
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("pictureChanges");
        QTest::addColumn<bool>("cursorChanges");
        QTest::newRow("enabled") << true << false << true << true;
        QTest::newRow("enabled, locked") << true << true << false << true;
        QTest::newRow("disabled") << false << false << false << false;
        // clang-format on
    }
    void hover() {
        QFETCH(bool, enabled);
        QFETCH(bool, locked);
        QFETCH(bool, pictureChanges);
        QFETCH(bool, cursorChanges);
        myIconCanvas button;
        givePictures(button);
        button.showIcon(1);
        button.setEnabled(enabled);
        button.lockIcon = locked;

        enter(button);
        QCOMPARE(button.currImage, pictureChanges ? over : normal);
        QCOMPARE(button.cursor().shape(), cursorChanges ? Qt::PointingHandCursor : Qt::ArrowCursor);
        leave(button);
        QCOMPARE(button.currImage, normal);
        QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);
    }

    // A window that the button opens takes the pointer without the button
    // always hearing that the mouse left: the hover picture goes when the
    // button's window is no longer active.
    void hoverEndsWhenAnotherWindowTakesOver() {
        Host host;
        host.resize(200, 100);
        auto *button = new myIconCanvas(&host);
        button->setGeometry(10, 10, 40, 40);
        givePictures(*button);
        button->showIcon(1);
        host.show();
        QApplication::setActiveWindow(&host);
        QVERIFY(QTest::qWaitForWindowActive(&host));
        enter(*button);
        QCOMPARE(button->currImage, over);

        QWidget dialog;
        dialog.resize(100, 50);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(button->currImage, normal);
    }

    // A button disabled while the pointer is over it keeps the hand until the
    // mouse leaves it while it is enabled again.
    void disabledUnderThePointerKeepsTheHand() {
        myIconCanvas button;
        givePictures(button);
        button.showIcon(1);
        enter(button);
        button.setEnabled(false);
        leave(button);
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(button.currImage, over);
        button.setEnabled(true);
        leave(button);
        QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);
    }

    void disabledButtonGetsNoClick() {
        myIconCanvas button;
        button.resize(20, 20);
        int clicks = 0;
        connect(&button, &myIconCanvas::mouseDown, [&] { ++clicks; });
        QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 4));
        QCOMPARE(clicks, 1);
        button.setEnabled(false);
        QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 4));
        QCOMPARE(clicks, 1);
    }

    void backgroundColourWithoutPicture() {
        myIconCanvas button;
        button.resize(20, 10);
        button.bgColor = QColor(0x33, 0x66, 0x99);
        button.icon = normal;
        button.showIcon(1);
        const QImage out = render(button);
        QCOMPARE(out.pixel(10, 5), 0xff336699u);
        // The picture at its own size from the top-left corner.
        QCOMPARE(out.pixel(0, 0), normal.pixel(0, 0));
        QCOMPARE(out.pixel(3, 3), normal.pixel(0, 0));
        QCOMPARE(out.pixel(4, 4), 0xff336699u);
    }

    // The button shows the rows of the host's background that lie behind it,
    // asked again at every paint, so a moved button shows its new rows.
    void backgroundSliceFollowsTheButton() {
        Host host;
        host.resize(200, 650);
        myIconCanvas button(&host);
        button.setGeometry(50, 100, 20, 40);
        button.bgImage = rowBackground(650);
        button.parentWindowInterface = &host;

        QImage out = render(button);
        QCOMPARE(button.bgImageTopOffset, -100);
        QCOMPARE(button.bgImageHeight, 650);
        QCOMPARE(qRed(out.pixel(5, 0)), 100);
        QCOMPARE(qRed(out.pixel(5, 39)), 139);

        button.move(50, 300);
        out = render(button);
        QCOMPARE(qRed(out.pixel(5, 0)), 300 % 256);
        QCOMPARE(qGreen(out.pixel(5, 0)), 1);
    }

    // Without a host the stored offset and height are used: nothing until a
    // host has answered.
    void backgroundPictureWithoutHost() {
        myIconCanvas button;
        button.resize(20, 10);
        button.bgColor = QColor(0x33, 0x66, 0x99);
        button.bgImage = rowBackground(650);
        const QImage out = render(button);
        QCOMPARE(qAlpha(out.pixel(10, 5)), 0);
    }
};

TESSALY_TEST_MAIN(TestIconButton)
#include "tst_mainwindow_iconbutton.moc"
