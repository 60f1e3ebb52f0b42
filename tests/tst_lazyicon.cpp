#include "LazyIconEngine.h"

#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// An icon whose pictures are read only when drawn, at the size that fits.
class TestLazyIcon : public QObject {
    Q_OBJECT
    QTemporaryDir folder;

    QString file(int size) const { return folder.filePath(QStringLiteral("icon-%1.png").arg(size)); }

    // Three pictures, each of one colour, so that a drawn pixmap tells which
    // file it came from.
    static QColor colourOf(int size) {
        switch (size) {
        case 16:
            return Qt::red;
        case 32:
            return Qt::green;
        default:
            return Qt::blue;
        }
    }

    QIcon makeIcon(LazyIconEngine *&engine) const {
        engine = new LazyIconEngine;
        for (const int size : {16, 32, 128})
            engine->addFile(file(size), QSize(size, size), QIcon::Normal, QIcon::Off);
        return QIcon(engine);
    }

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        for (const int size : {16, 32, 128}) {
            QImage picture(size, size, QImage::Format_ARGB32);
            picture.fill(colourOf(size));
            QVERIFY(picture.save(file(size)));
        }
    }

    // Adding the files reads none of them; the sizes are known at once.
    void addingReadsNothing() {
        LazyIconEngine *engine = nullptr;
        QIcon icon = makeIcon(engine);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(128, 128)}));
        QCOMPARE(engine->picturesRead(), 0);
        QVERIFY(QIcon(new LazyIconEngine).isNull());
    }

    // A size is drawn from the smallest picture at least as large, scaled
    // down to it, or from the largest when none is, never enlarged; only that
    // picture is read.
    void drawsFromTheFittingPicture_data() {
        // clang-format off
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<int>("from");
        QTest::addColumn<QSize>("drawn");
        QTest::newRow("smallest, exact") << QSize(16, 16) << 16 << QSize(16, 16);
        QTest::newRow("middle, exact") << QSize(32, 32) << 32 << QSize(32, 32);
        QTest::newRow("between two") << QSize(24, 24) << 32 << QSize(24, 24);
        QTest::newRow("below the smallest") << QSize(8, 8) << 16 << QSize(8, 8);
        QTest::newRow("above the largest") << QSize(512, 512) << 128 << QSize(128, 128);
        QTest::newRow("not square") << QSize(64, 20) << 32 << QSize(20, 20);
        // clang-format on
    }
    void drawsFromTheFittingPicture() {
        QFETCH(QSize, asked);
        QFETCH(int, from);
        QFETCH(QSize, drawn);
        LazyIconEngine *engine = nullptr;
        QIcon icon = makeIcon(engine);
        QCOMPARE(icon.actualSize(asked), drawn);
        const QImage image = icon.pixmap(asked).toImage();
        QCOMPARE(image.size(), drawn);
        QCOMPARE(image.pixelColor(drawn.width() / 2, drawn.height() / 2), colourOf(from));
        QCOMPARE(engine->picturesRead(), 1);
        // Drawn again, nothing more is read.
        icon.pixmap(asked);
        QCOMPARE(engine->picturesRead(), 1);
    }

    // The disabled look is made from the picture as for Qt's own icons.
    void disabledLookFromThePicture() {
        LazyIconEngine *engine = nullptr;
        QIcon icon = makeIcon(engine);
        const QImage normal = icon.pixmap(QSize(16, 16)).toImage();
        const QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
        QCOMPARE(disabled.size(), QSize(16, 16));
        QVERIFY(disabled.pixelColor(8, 8) != normal.pixelColor(8, 8));
    }

    // A file that cannot be read draws nothing, and is tried again when the
    // icon is next drawn.
    void unreadableFileTriedAgain() {
        const QString late = folder.filePath(QStringLiteral("late.png"));
        auto *engine = new LazyIconEngine;
        engine->addFile(late, QSize(16, 16), QIcon::Normal, QIcon::Off);
        QIcon icon(engine);
        QVERIFY(icon.pixmap(QSize(16, 16)).isNull());
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(late));
        QCOMPARE(icon.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8), QColor(Qt::red));
    }
};

QTEST_MAIN(TestLazyIcon)
#include "tst_lazyicon.moc"
