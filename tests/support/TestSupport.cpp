#include "tests/support/TestSupport.h"

#include "app/Settings.h"
#include "app/Strings.h"
#include "app/Utilities.h"
#include "app/App.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

namespace TestSupport {

QString perUserFolder() { return Strings::perUserFolder(); }

void writeLangDat(const QString &folder, const QByteArray &xml) {
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("lang.dat")));
    file.open(QIODevice::WriteOnly);
    file.write(xml.toBase64());
}

QByteArray sampleLangXml() {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Lang>"
                             "<English><CLOSE>Close</CLOSE><VERSION>Version</VERSION>"
                             "<LICENSE_AGREEMENT>License Agreement</LICENSE_AGREEMENT><EULA>English terms</EULA>"
                             "<ONLY_ENGLISH>Only English</ONLY_ENGLISH><EMPTY_KEY/></English>"
                             "<Espa\xc3\xb1ol><CLOSE>Cerrar</CLOSE><VERSION>Versi\xc3\xb3n</VERSION>"
                             "<LICENSE_AGREEMENT>Acuerdo de licencia</LICENSE_AGREEMENT><EULA>T\xc3\xa9rminos</EULA>"
                             "<EMPTY_KEY/></Espa\xc3\xb1ol></Lang>");
}

bool createDatabase(const QString &path, const QStringList &statements) {
    SqlConnection db;
    if (!db.open(path, QByteArray(Settings::DatabaseKey), SqlConnection::OpenMode::Create))
        return false;
    for (const QString &sql : statements)
        if (!db.exec(sql))
            return false;
    return true;
}

bool addPicture(const QString &path, const QString &name, const QByteArray &bytes) {
    SqlConnection db;
    if (!db.open(path, QByteArray(Settings::DatabaseKey), SqlConnection::OpenMode::Create))
        return false;
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS image (name text, image blob)"));
    return db.exec(QStringLiteral("INSERT INTO image (name, image) VALUES (?, ?)"), {name, bytes});
}

QByteArray encodeImage(int width, int height, const char *format, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void writeFixtureResources(const QString &folder) {
    QDir().mkpath(folder);
    writeLangDat(folder, sampleLangXml());
    const QString tu = QDir(folder).filePath(QStringLiteral("tu.dat"));
    Utilities::recursiveDelete(tu);
    createDatabase(tu, {
        QStringLiteral("CREATE TABLE PointInformation (point_name text, type text, chinese_name text, english_name "
                       "text, location text, attributes text, tcmActions text, indications text, "
                       "secondaryIndications text, needle_info text, cautions text)"),
        QStringLiteral("CREATE TABLE Cookbook (id integer, condition text, primaryPoints text, secondaryPoints "
                       "text, conditionalPoints text)"),
        QStringLiteral("CREATE TABLE Charts (name text, original_width integer, original_height integer)"),
        QStringLiteral("CREATE TABLE ChartTapCoords (chart_rowid integer, left integer, top integer, width integer, "
                       "height integer, target_point_name text)"),
        QStringLiteral("INSERT INTO PointInformation (point_name, type, chinese_name, english_name, location) "
                       "VALUES ('LU 1 Zhongfu', 'LU', 'Zhongfu', 'Central Treasury', 'Chest')"),
    });
    const QString hinh = QDir(folder).filePath(QStringLiteral("hinh.dat"));
    Utilities::recursiveDelete(hinh);
    addPicture(hinh, QStringLiteral("InstructionsScreen"), encodeImage(40, 30, "PNG"));
}

void resetUserFolders() {
    Utilities::recursiveDelete(Strings::perUserFolder());
    Utilities::recursiveDelete(App::workingFolder());
}

} // namespace TestSupport
