#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decoding of stored picture bytes. Each decoder accepts only its own format
// and refuses damaged data with a null picture.
//
// A picture larger than MaxDecodedPixels is decoded scaled down to about
// that many pixels (keeping its proportions) rather than whole, so that a
// huge picture still shows instead of failing on its memory.
namespace PictureDecoder {
constexpr qint64 MaxDecodedPixels = qint64(4096) * 4096;

// Each gives a null picture when the bytes are not of its format or cannot be
// decoded; the reason then goes to *error when given.
QImage decodeJpeg(const QByteArray &bytes, QString *error = nullptr);
QImage decodePng(const QByteArray &bytes, QString *error = nullptr);
} // namespace PictureDecoder
