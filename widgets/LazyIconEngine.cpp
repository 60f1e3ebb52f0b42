/*
 * Keeps a list of picture files with their sizes and reads each file into a pixmap only when
 * pixmap picks it for a requested size. bestFor is the shared choice behind actualSize, pixmap and
 * paint. paint asks pixmap for device pixels, and addFile replaces any earlier file of the same
 * size. A picture once read stays in its entry; clone copies the list, read pixmaps included.
 */
#include "LazyIconEngine.h"

#include <QFileInfo>
#include <QIcon>
#include <QPainter>

#include <algorithm>

namespace {
// Whether a picture is large enough to be drawn in a box without enlarging:
// its size fitted into the box, keeping its proportions, is no larger than it.
bool covers(const QSize &picture, const QSize &box) {
    // For example, a 64×64 picture in a 48×48 box fits to 48×48 and covers it; a 32×32 picture
    // would also fit to 48×48, so it does not cover.
    const QSize fitted = picture.scaled(box, Qt::KeepAspectRatio);
    return fitted.width() <= picture.width() && fitted.height() <= picture.height();
}

qint64 area(const QSize &size) { return qint64(size.width()) * size.height(); }
} // namespace

LazyIconEngine::Picture *LazyIconEngine::bestFor(const QSize &size) {
    Picture *best = nullptr;
    for (Picture &picture : m_pictures) {
        if (!best) {
            best = &picture;
            continue;
        }
        // A covering picture beats one that does not cover. Among covering pictures the smaller
        // area wins; among the rest the larger wins. For a 48×48 box with 16, 32, 64 and 128 px
        // pictures in that order, the best goes 16, 32, 64 and stays at 64.
        const bool large = covers(picture.size, size), bestLarge = covers(best->size, size);
        if (large ? !bestLarge || area(picture.size) < area(best->size)
                  : !bestLarge && area(picture.size) > area(best->size))
            best = &picture;
    }
    return best;
}

QSize LazyIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State) {
    const Picture *best = bestFor(size);
    if (!best)
        return QSize();
    QSize actual = best->size;
    if (actual.width() > size.width() || actual.height() > size.height())
        actual.scale(size, Qt::KeepAspectRatio);
    return actual;
}

QPixmap LazyIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) {
    Picture *best = bestFor(size);
    if (!best || size.isEmpty())
        return QPixmap();
    // A failed load leaves the pixmap null, so the next request tries the file again.
    if (best->pixmap.isNull() && !best->pixmap.load(best->fileName))
        return QPixmap();
    QPixmap result = best->pixmap;
    if (result.width() > size.width() || result.height() > size.height())
        result = result.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The disabled, active and selected looks are the ones Qt's own icons
    // have, made from the picture by the application's style.
    if (mode != QIcon::Normal)
        result = QIcon(result).pixmap(result.size(), mode, state);
    return result;
}

void LazyIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) {
    // On a device of ratio 2, a 24×24 rect asks for a 48×48 pixmap. That pixmap is then drawn at a
    // 24×24 device-independent size, centred on the rect.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    QPixmap picture = pixmap(rect.size() * ratio, mode, state);
    if (picture.isNull())
        return;
    picture.setDevicePixelRatio(ratio);
    QRect target(QPoint(), picture.deviceIndependentSize().toSize());
    target.moveCenter(rect.center());
    painter->drawPixmap(target, picture);
}

void LazyIconEngine::addFile(const QString &fileName, const QSize &size, QIcon::Mode, QIcon::State) {
    if (fileName.isEmpty() || size.isEmpty())
        return;
    const QString path = QFileInfo(fileName).absoluteFilePath();
    // One picture per size: a file added for a size already present replaces the earlier one, and
    // the new picture goes to the end of the list unread.
    const auto same = [&](const Picture &picture) { return picture.size == size; };
    m_pictures.erase(std::remove_if(m_pictures.begin(), m_pictures.end(), same), m_pictures.end());
    m_pictures.append({path, size, QPixmap()});
}

QList<QSize> LazyIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    QList<QSize> sizes;
    for (const Picture &picture : m_pictures)
        sizes.append(picture.size);
    return sizes;
}

bool LazyIconEngine::isNull() { return m_pictures.isEmpty(); }

QIconEngine *LazyIconEngine::clone() const { return new LazyIconEngine(*this); }

QString LazyIconEngine::key() const { return QStringLiteral("LazyIconEngine"); }

int LazyIconEngine::picturesRead() const {
    return int(std::count_if(m_pictures.begin(), m_pictures.end(),
                             [](const Picture &picture) { return !picture.pixmap.isNull(); }));
}
