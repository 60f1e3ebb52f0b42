/*
 * Turns stored JPEG or PNG bytes into a QImage. Each public decoder first checks the leading bytes
 * of its format and reports a mismatch through setError; matching bytes go to decode, which reads
 * them from an in-memory buffer with a reader bound to that one format and shrinks oversized
 * pictures while decoding. Any failure gives a null QImage, with the reason in *error when a
 * pointer is given.
 */
#include "PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace PictureDecoder {
namespace {
QImage decode(const QByteArray &bytes, const char *format, QString *error) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The reader keeps the named format even if the content looks like another one.
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    const qint64 pixels = qint64(size.width()) * size.height();
    // An unreadable header gives an invalid size, so no scaling is set and read() reports the
    // error. Example: 8192 x 8192 is 67,108,864 pixels; the scale is sqrt(16,777,216 / 67,108,864)
    // = 0.5, so it decodes at 4096 x 4096.
    if (size.isValid() && pixels > MaxDecodedPixels) {
        const double scale = std::sqrt(double(MaxDecodedPixels) / double(pixels));
        // std::max keeps a very thin picture at least one pixel wide and high after scaling.
        reader.setScaledSize(QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale))));
    }
    QImage image;
    if (!reader.read(&image)) {
        if (error)
            *error = reader.errorString();
        return QImage();
    }
    return image;
}

void setError(QString *error, const QString &reason) {
    if (error)
        *error = reason;
}
} // namespace

QImage decodeJpeg(const QByteArray &bytes, QString *error) {
    // JPEG data starts with the SOI marker.
    if (bytes.size() < 4 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8) {
        setError(error, QStringLiteral("not JPEG data"));
        return QImage();
    }
    return decode(bytes, "jpeg", error);
}

QImage decodePng(const QByteArray &bytes, QString *error) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(signature)) {
        setError(error, QStringLiteral("not PNG data"));
        return QImage();
    }
    return decode(bytes, "png", error);
}
} // namespace PictureDecoder
