#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

namespace Utilities {

// Deletes a file, or a folder with everything inside it. Reports nothing: an
// entry that cannot be deleted is passed over.
void recursiveDelete(const QString &path);

// The per-user files hold the user's notes and quizzes: the folder is the
// owner's alone (0700) and so is every file in it (0600). Existing modes are
// only ever narrowed to the owner's bits, never widened.
//
// Creates the folder (and missing parents) when needed; true when it is a
// folder afterwards.
bool makePrivateFolder(const QString &path);
// Narrows an existing file's mode to its owner's bits; false when the mode
// could not be set. A missing file is no failure; neither is a link, which
// is left as it is, with the file behind it.
bool makePrivateFile(const QString &path);
// Makes a new, empty file at the path, private to its owner (0600) from its
// first moment, whatever the umask. When the path is a link to a file that
// is not there yet, the file it names is made. An existing file is left as
// it is. The path of the file made, or empty when none was made.
QString createPrivateFile(const QString &path);
// The path a chain of links starting at the path ends at (the path itself
// when it is no link), whether or not anything is there; empty when the
// chain does not end (a loop of links).
QString endOfLinks(const QString &path);
// Replaces the file with the bytes, private to the owner. The file is
// committed only after every byte was written: a failure (a full disk, say)
// leaves the old file, or none, never a short one.
bool writeFileWhole(const QString &path, const QByteArray &bytes);

// A text for a control of fixed size, which shows no more than fits: on one
// line it is elided ("...") at the box's width; wrapped, it is cut to what
// the box's area could hold. A text of any length costs only what is kept.
QString fitText(const QString &text, const QFont &font, const QSize &box, bool wrap);

// Base64 of the bytes in lines of at most lineLength characters, the lines
// separated by CR LF (no line break after the last).
QByteArray EncodeBase64(const QByteArray &bytes, int lineLength);

// A left-right mirrored copy of the picture in 32-bit depth, keeping the
// source's resolution. A null picture gives a null picture.
QImage FlipHorizontal(const QImage &source);

} // namespace Utilities
