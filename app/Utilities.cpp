#include "app/Utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Utilities {

void recursiveDelete(const QString &path) {
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    if (info.isDir() && !info.isSymLink()) {
        QDir dir(path);
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                              QDir::Name | QDir::Reversed);
        for (const QFileInfo &entry : entries) {
            if (entry.isDir() && !entry.isSymLink())
                recursiveDelete(entry.filePath());
            else
                QFile::remove(entry.filePath());
        }
        QDir().rmdir(path);
        return;
    }
    QFile::remove(path);
}

QImage FlipHorizontal(const QImage &source) {
    if (source.isNull())
        return QImage();
    const QImage::Format format = source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    QImage flipped = source.convertToFormat(format).mirrored(true, false);
    flipped.setDotsPerMeterX(source.dotsPerMeterX());
    flipped.setDotsPerMeterY(source.dotsPerMeterY());
    return flipped;
}

} // namespace Utilities
