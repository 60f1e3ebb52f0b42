#pragma once

#include <QImage>
#include <QString>

namespace Utilities {

// Deletes a file, or a folder with everything inside it. Reports nothing: an
// entry that cannot be deleted is passed over.
void recursiveDelete(const QString &path);

// Base64 of the bytes in lines of at most lineLength characters, the lines
// separated by CR LF (no line break after the last).
QByteArray EncodeBase64(const QByteArray &bytes, int lineLength);

// A left-right mirrored copy of the picture in 32-bit depth, keeping the
// source's resolution. A null picture gives a null picture.
QImage FlipHorizontal(const QImage &source);

} // namespace Utilities
