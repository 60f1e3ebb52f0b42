#include "content/PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>

namespace PictureDecoder {
namespace {
QImage decode(const QByteArray &bytes, const char *format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}
} // namespace

QImage decodeJpeg(const QByteArray &bytes) {
    // JPEG data starts with the SOI marker.
    if (bytes.size() < 4 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8)
        return QImage();
    return decode(bytes, "jpeg");
}

QImage decodePng(const QByteArray &bytes) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(signature))
        return QImage();
    return decode(bytes, "png");
}
} // namespace PictureDecoder
