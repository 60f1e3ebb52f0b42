#pragma once

#include <QImage>
#include <QString>

namespace Utilities {

// Deletes a file, or a folder with everything inside it. Reports nothing: an
// entry that cannot be deleted is passed over.
void recursiveDelete(const QString &path);

// A left-right mirrored copy of the picture in 32-bit depth, keeping the
// source's resolution. A null picture gives a null picture.
QImage FlipHorizontal(const QImage &source);

} // namespace Utilities
