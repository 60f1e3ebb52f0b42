#include "InstallationId.h"

#include "Strings.h"
#include "Utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace InstallationId {

QString filePath() { return QDir(Strings::perUserFolder()).filePath(QStringLiteral("installation.id")); }

bool isWellFormed(const QString &id) {
    const QUuid uuid = QUuid::fromString(id);
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == id;
}

QString loadOrCreate() {
    const QString path = filePath();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        QString stored = QString::fromLatin1(existing.read(256)).trimmed();
        if (isWellFormed(stored)) {
            Utilities::makePrivateFile(path);
            return stored;
        }
    }

    // A version 4 UUID: 122 bits from the system's random generator.
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!Utilities::makePrivateFolder(QFileInfo(path).absolutePath()))
        return QString();
    // Stored whole or not at all: a short id would be replaced by a new one
    // at the next start.
    if (!Utilities::writeFileWhole(path, id.toLatin1() + '\n'))
        return QString();
    return id;
}

} // namespace InstallationId
