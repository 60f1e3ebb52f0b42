#include "Utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QSaveFile>
#include <QTextBoundaryFinder>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Utilities {

void recursiveDelete(const QString &path) {
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    if (info.isDir() && !info.isSymLink()) {
        QDir dir(path);
        const QFileInfoList entries = dir.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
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

namespace {
// Only the owner's bits. The "user" bits say what the running user may do (for
// root: everything) and are no part of the file's mode.
constexpr QFileDevice::Permissions OwnerBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions UserBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

// As many links as the system itself follows before it gives up.
constexpr int MaxLinksFollowed = 40;

bool narrowToOwner(const QString &path) {
    const QFileDevice::Permissions now = QFile::permissions(path) & ~UserBits;
    const QFileDevice::Permissions narrowed = now & OwnerBits;
    return narrowed == now || QFile::setPermissions(path, narrowed);
}
} // namespace

bool makePrivateFolder(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        const QString parent = info.absolutePath();
        if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
            return false;
        // Made private from the start, not after a moment open to everyone.
        if (!QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
            !QFileInfo(path).isDir())
            return false;
    }
    if (!QFileInfo(path).isDir())
        return false;
    return narrowToOwner(path);
}

bool makePrivateFile(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isSymLink())
        return true;
    return narrowToOwner(path);
}

QString endOfLinks(const QString &path) {
    QString target = path;
    for (int links = 0; QFileInfo(target).isSymLink(); ++links) {
        if (links == MaxLinksFollowed)
            return QString();
        target = QFileInfo(target).symLinkTarget();
    }
    return target;
}

QString createPrivateFile(const QString &path) {
    // The file a chain of links ends at; SQLite and the other writers open
    // the path through the links as well.
    QString target = endOfLinks(path);
    if (target.isEmpty())
        return QString();
    // O_EXCL: the file is made here or not at all, so that the mode of a
    // file that someone else made meanwhile is never touched.
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return QString();
    // The umask may have taken bits that the owner needs.
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    if (::close(fd) != 0 || !ok) {
        QFile::remove(target);
        return QString();
    }
    return target;
}

bool writeFileWhole(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The new file takes the old one's mode narrowed to its owner, and 0600
    // when there was none.
    const QFileDevice::Permissions mode = QFileInfo::exists(path) ? QFile::permissions(path) & OwnerBits
                                                                  : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file.setPermissions(mode) || file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString fitText(const QString &text, const QFont &font, const QSize &box, bool wrap) {
    const QFontMetrics metrics(font);
    const int width = std::max(1, box.width());
    const int lines = wrap ? std::max(1, box.height() / std::max(1, metrics.lineSpacing())) : 1;
    // Generous for narrow letters; whatever lies beyond could never show, and
    // measuring it would cost time in proportion to its length.
    const qsizetype cap = qsizetype(std::max(1, width / std::max(1, metrics.averageCharWidth())) * 4) * lines;
    const bool cut = text.size() > cap;
    QString fitted = text;
    if (cut) {
        // Cut between letters, not between a letter and its marks.
        QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
        letters.setPosition(cap);
        if (!letters.isAtBoundary())
            letters.toPreviousBoundary();
        fitted = text.left(letters.position() > 0 ? letters.position() : cap);
        // A cut text ends in "…" also where what is left fits: narrow letters,
        // or letters of several characters each, take less room than the
        // characters counted.
        fitted += QChar(0x2026);
    }
    return wrap ? fitted : metrics.elidedText(fitted, Qt::ElideRight, width);
}

QByteArray EncodeBase64(const QByteArray &bytes, int lineLength) {
    QByteArray flat = bytes.toBase64();
    if (lineLength <= 0)
        return flat;
    QByteArray lines;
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
