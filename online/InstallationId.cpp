#include "online/InstallationId.h"

#include "app/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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
        const QString stored = QString::fromLatin1(existing.read(256)).trimmed();
        if (isWellFormed(stored))
            return stored;
    }

    // A version 4 UUID: 122 bits from the system's random generator.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(id.toLatin1() + '\n');
    if (!file.commit())
        return QString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return id;
}

} // namespace InstallationId
