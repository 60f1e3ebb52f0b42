#include "TestSupport.h"
#include "WindowPlace.h"

#include <QtTest>

// Keeping a window within reach: the whole window, frame included, moved
// into the available area by as little as it takes, its size kept where it
// fits.
class TestWindowPlace : public QObject {
    Q_OBJECT

private slots:
    void keptInside_data() {
        // clang-format off
        QTest::addColumn<QRect>("available"); // the screen less the panels
        QTest::addColumn<QRect>("whole");     // the window, frame included
        QTest::addColumn<QRect>("kept");
        const QRect screen(0, 0, 1280, 800);
        const QRect panels(0, 30, 1280, 740); // a strip at the top and at the bottom
        QTest::newRow("inside: stays") << screen << QRect(100, 50, 1026, 694) << QRect(100, 50, 1026, 694);
        QTest::newRow("touching every edge: stays") << screen << QRect(0, 0, 1280, 800) << QRect(0, 0, 1280, 800);
        QTest::newRow("partly off the bottom") << screen << QRect(211, 500, 1026, 694) << QRect(211, 106, 1026, 694);
        QTest::newRow("partly off the left") << screen << QRect(-367, 40, 1026, 694) << QRect(0, 40, 1026, 694);
        QTest::newRow("partly off the right") << screen << QRect(900, 40, 1026, 694) << QRect(254, 40, 1026, 694);
        QTest::newRow("partly off the top") << screen << QRect(40, -300, 1026, 694) << QRect(40, 0, 1026, 694);
        QTest::newRow("off the bottom left corner") << screen << QRect(-367, 747, 1026, 694) << QRect(0, 106, 1026, 694);
        QTest::newRow("wholly off the screen") << screen << QRect(3000, 2000, 802, 644) << QRect(478, 156, 802, 644);
        QTest::newRow("under the bottom panel") << panels << QRect(100, 700, 802, 644) << QRect(100, 126, 802, 644);
        QTest::newRow("over the top panel") << panels << QRect(100, 10, 802, 644) << QRect(100, 30, 802, 644);
        QTest::newRow("higher than the area") << panels << QRect(100, 200, 802, 900) << QRect(100, 30, 802, 740);
        QTest::newRow("wider than the area") << screen << QRect(-50, 20, 1400, 694) << QRect(0, 20, 1280, 694);
        QTest::newRow("area off the origin") << QRect(1280, 0, 1024, 768) << QRect(1000, 500, 802, 644) << QRect(1280, 124, 802, 644);
        // clang-format on
    }
    void keptInside() {
        QFETCH(QRect, available);
        QFETCH(QRect, whole);
        QFETCH(QRect, kept);
        const QRect place = WindowPlace::keptInside(available, whole);
        QCOMPARE(place, kept);
        QVERIFY(available.contains(place));
    }
};

TESSALY_TEST_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"
