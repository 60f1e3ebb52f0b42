#pragma once

#include "content/Database.h"
#include "online/WebServiceSettings.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>

namespace TestSupport {

// Points the platform folders that the program uses (application data and
// the temporary folder) at a fresh folder of the test's own. Must run before
// the QApplication is created.
class SandboxedFolders {
public:
    SandboxedFolders() {
        root.setAutoRemove(true);
        QDir(root.path()).mkpath(QStringLiteral("data"));
        QDir(root.path()).mkpath(QStringLiteral("tmp"));
        QDir(root.path()).mkpath(QStringLiteral("config"));
        qputenv("XDG_DATA_HOME", dataHome().toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(root.path()).filePath(QStringLiteral("config")).toUtf8());
        qputenv("TMPDIR", tempHome().toUtf8());
    }
    QString dataHome() const { return QDir(root.path()).filePath(QStringLiteral("data")); }
    QString tempHome() const { return QDir(root.path()).filePath(QStringLiteral("tmp")); }
    QTemporaryDir root;
};

// The per-user folder of the program inside the sandbox.
QString perUserFolder();

// Writes a "lang.dat" made from the given XML text into the folder.
void writeLangDat(const QString &folder, const QByteArray &xml);
// A small language file with English and Spanish texts.
QByteArray sampleLangXml();

// Creates an encrypted database file with the program's key and runs the
// statements on it.
bool createDatabase(const QString &path, const QStringList &statements);
// Adds a picture row to a picture database.
bool addPicture(const QString &path, const QString &name, const QByteArray &bytes);
QByteArray encodeImage(int width, int height, const char *format, QRgb colour = 0xff3366aa);

// A resource folder with lang.dat, a small tu.dat and hinh.dat.
void writeFixtureResources(const QString &folder);

// Points the web service at a closed loopback port, so that no test reaches
// for the maker's real host; tests of the online services set their own peer.
inline void keepWebServiceOnLoopback() {
    WebServiceSettings settings = WebServiceSettings::defaults();
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = 1;
    WebServiceSettings::setCurrent(settings);
}

// Deletes the per-user folder and the working folder.
void resetUserFolders();

} // namespace TestSupport

// A test main that sandboxes the platform folders before Qt starts.
#define TESSALY_TEST_MAIN(TestObject)                                                                  \
    int main(int argc, char *argv[]) {                                                                 \
        TestSupport::SandboxedFolders folders;                                                         \
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")      \
                                                                        : qgetenv("QT_QPA_PLATFORM")); \
        QApplication app(argc, argv);                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                       \
        TestSupport::keepWebServiceOnLoopback();                                                       \
        TestObject tc;                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                          \
    }
