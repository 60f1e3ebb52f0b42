#pragma once

#include <QByteArray>
#include <QImage>

// Decoding of stored picture bytes. Each decoder accepts only its own format
// and refuses damaged data with a null picture.
namespace PictureDecoder {
QImage decodeJpeg(const QByteArray &bytes);
QImage decodePng(const QByteArray &bytes);
} // namespace PictureDecoder
