#pragma once

#include <QIconEngine>
#include <QList>
#include <QPixmap>
#include <QString>

// An icon made of picture files, one per size, each read the first time the
// icon is drawn at a size that needs it, not when the file is added. Qt's own
// icon reads every picture of a file as it is added, so an icon of nine sizes
// up to 512 px costs its whole decoding wherever it is made, although a window
// manager takes only the small ones. The pictures read are kept for the rest
// of the run; a file that cannot be read draws nothing and is tried again the
// next time.
//
// Add the first file to the engine itself, each with its size, before an
// icon is made of it: QIcon drops an engine that has no picture when a file
// is added, and would then make its own.
class LazyIconEngine : public QIconEngine {
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode = QIcon::Normal, QIcon::State state = QIcon::Off) override;
    bool isNull() override;
    QIconEngine *clone() const override;
    QString key() const override;

    // How many pictures have been read so far; for tests.
    int picturesRead() const;

private:
    struct Picture {
        QString fileName;
        QSize size;
        QPixmap pixmap; // null until read
    };
    // The picture that draws the icon in a box of a size best: the smallest
    // that need not be enlarged to fill it as far as its proportions let it,
    // or the largest there is; null when there is none.
    Picture *bestFor(const QSize &size);

    QList<Picture> m_pictures;
};
