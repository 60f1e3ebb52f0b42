/*
 * Three independent helpers. The first is a depth-first delete that removes a folder's entries
 * before the folder itself. The second is a Base64 encoder that cuts its output into CR LF
 * separated lines. The third is a horizontal mirror of an image that keeps the source's
 * resolution.
 */
#include "app/Utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Utilities {

void recursiveDelete(const QString &path) {
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // A dangling symlink reports that it does not exist, yet it still reaches QFile::remove below.
    if (!info.exists() && !info.isSymLink())
        return;
    // Symlinks to folders are removed as links and never followed.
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

QByteArray EncodeBase64(const QByteArray &bytes, int lineLength) {
    const QByteArray flat = bytes.toBase64();
    if (lineLength <= 0)
        return flat;
    QByteArray lines;
    // The capacity is the flat text plus two bytes per full line. For example, 100 characters at
    // 76 per line give 100 + 1 * 2 = 102, exactly 76 + CR LF + 24.
    lines.reserve(flat.size() + flat.size() / lineLength * 2);
    for (qsizetype i = 0; i < flat.size(); i += lineLength) {
        if (i > 0)
            lines += "\r\n";
        lines += flat.mid(i, lineLength);
    }
    return lines;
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
