/*
 * Helpers for the window tests: they build a resources folder (the language file, a content
 * database and a picture database, both opened with the program's database key), start the App
 * against that folder, and drive list boxes and the mouse wheel. They also prepare a sandboxed
 * user environment and a configured offscreen screen. WindowTest's methods start the App, open the
 * main window and tear both down, dependent windows first.
 */
#include "TestSupport.h"

#include "Settings.h"
#include "Strings.h"
#include "Utilities.h"
#include "App.h"
#include "ProjectPictures.h"
#include "DBUtils.h"
#include "CreateNewQuizWindow.h"
#include "CustomListBox.h"
#include "ManageQuizWindow.h"
#include "NotesEditWindow.h"
#include "QuizWindow.h"
#include "Window1.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>

namespace TestSupport {

QString perUserFolder() { return Strings::perUserFolder(); }

// The file holds the XML base64-encoded; a failed open is not reported, so an unwritable folder
// simply leaves no lang.dat.
void writeLangDat(const QString &folder, const QByteArray &xml) {
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("lang.dat")));
    file.open(QIODevice::WriteOnly);
    file.write(xml.toBase64());
}

// English has ONLY_ENGLISH, which the second language lacks, and both languages have an EMPTY_KEY
// element with no text; the second language's tag name and texts contain non-ASCII UTF-8 bytes.
QByteArray sampleLangXml() {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Lang>"
                             "<English><CLOSE>Close</CLOSE><VERSION>Version</VERSION>"
                             "<LICENSE_AGREEMENT>License Agreement</LICENSE_AGREEMENT><EULA>English terms</EULA>"
                             "<ONLY_ENGLISH>Only English</ONLY_ENGLISH><EMPTY_KEY/></English>"
                             "<Espa\xc3\xb1ol><CLOSE>Cerrar</CLOSE><VERSION>Versi\xc3\xb3n</VERSION>"
                             "<LICENSE_AGREEMENT>Acuerdo de licencia</LICENSE_AGREEMENT><EULA>T\xc3\xa9rminos</EULA>"
                             "<EMPTY_KEY/></Espa\xc3\xb1ol></Lang>");
}

// Runs the statements in order and stops at the first that fails, returning false with the earlier
// ones already applied; an empty list leaves an empty database and returns true.
bool createDatabase(const QString &path, const QStringList &statements) {
    SqlConnection db;
    if (!db.open(path, QByteArray(Settings::DatabaseKey), SqlConnection::OpenMode::Create))
        return false;
    for (const QString &sql : statements)
        if (!db.exec(sql))
            return false;
    return true;
}

// IF NOT EXISTS lets repeated calls add rows to the same image table; only the insert's result is
// returned.
bool addPicture(const QString &path, const QString &name, const QByteArray &bytes) {
    SqlConnection db;
    if (!db.open(path, QByteArray(Settings::DatabaseKey), SqlConnection::OpenMode::Create))
        return false;
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS image (name text, image blob)"));
    return db.exec(QStringLiteral("INSERT INTO image (name, image) VALUES (?, ?)"), {name, bytes});
}

// The image is one uniform colour; QImage::save decides the encoding from format, and a failed
// save returns empty bytes.
QByteArray encodeImage(int width, int height, const char *format, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

const QString PointInformationTable = QStringLiteral(
    "CREATE TABLE PointInformation (point_name text, type text, chinese_name text, english_name text, location text, "
    "attributes text, tcmActions text, indications text, secondaryIndications text, needle_info text, cautions text)");
const QString CookbookTable =
    QStringLiteral("CREATE TABLE Cookbook (id integer, condition text, primaryPoints text, secondaryPoints text, "
                   "conditionalPoints text)");
const QString ChartsTable =
    QStringLiteral("CREATE TABLE Charts (name text, original_width integer, original_height integer)");
const QString ChartTapCoordsTable = QStringLiteral(
    "CREATE TABLE ChartTapCoords (chart_rowid integer, left integer, top integer, width integer, height integer, "
    "target_point_name text)");

QStringList contentSchema() { return {PointInformationTable, CookbookTable, ChartsTable, ChartTapCoordsTable}; }

// The old file is deleted first so the schema is created afresh rather than on top of one left by
// an earlier test.
bool createContentDatabase(const QString &path, const QStringList &statements) {
    Utilities::recursiveDelete(path);
    return createDatabase(path, contentSchema() + statements);
}

// Opens without creating, so the database must already exist; each row's values are bound to the
// statement's placeholders, and the first failing row ends the loop with false.
bool insertRows(const QString &path, const QString &statement, const QList<QVariantList> &rows) {
    SqlConnection db;
    if (!db.open(path, QByteArray(Settings::DatabaseKey), SqlConnection::OpenMode::ReadWrite))
        return false;
    for (const QVariantList &row : rows)
        if (!db.exec(statement, row))
            return false;
    return true;
}

bool savePicture(const QString &folder, const QString &name, QRgb colour, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Writes, in order, lang.dat, the content database tu.dat and the picture database hinh.dat with
// its InstructionsScreen entry. Only a null instructionsScreen gets the default 40×30 PNG; an
// empty but non-null one is stored as it is.
bool writeWindowFixture(const QString &folder, const QStringList &contentStatements,
                        const QByteArray &instructionsScreen) {
    QDir().mkpath(folder);
    writeLangDat(folder, sampleLangXml());
    if (!createContentDatabase(QDir(folder).filePath(QStringLiteral("tu.dat")), contentStatements))
        return false;
    const QString hinh = QDir(folder).filePath(QStringLiteral("hinh.dat"));
    Utilities::recursiveDelete(hinh);
    return addPicture(hinh, QStringLiteral("InstructionsScreen"),
                      instructionsScreen.isNull() ? encodeImage(40, 30, "PNG") : instructionsScreen);
}

// One PointInformation row is enough for the main window to list a point; the fixture's result is
// ignored.
void writeFixtureResources(const QString &folder) {
    writeWindowFixture(folder, {QStringLiteral("INSERT INTO PointInformation (point_name, type, chinese_name, "
                                               "english_name, location) VALUES ('LU 1 Zhongfu', 'LU', 'Zhongfu', "
                                               "'Central Treasury', 'Chest')")});
}

// The folder override is set and the picture cache cleared before the App is built, so neither the
// App nor the cache holds pictures from an earlier folder. The caller owns the returned App.
App *startApp(const QString &resourcesFolder) {
    App::setResourcesFolderOverride(resourcesFolder);
    ProjectPictures::clearCache();
    auto *app = new App;
    app->currLang = Strings::loadLangFilesFromDisk();
    app->myDBUtils = std::make_unique<DBUtils>();
    return app;
}

// Compares whole cell texts in the given column and returns the first matching row, or -1.
int rowOf(const CustomListBox *list, const QString &text, int column) {
    for (int row = 0; row < list->ListCount(); ++row)
        if (list->cell(row, column) == text)
            return row;
    return -1;
}

void selectRow(CustomListBox *list, const QString &text) {
    // Every row is expanded before searching, so the row index found matches the expanded list.
    // QVERIFY2 only returns from this function on failure; the calling test goes on unless it
    // checks for failure itself.
    list->setAllExpanded(true);
    const int row = rowOf(list, text);
    QVERIFY2(row >= 0, qPrintable(text));
    list->setListIndex(row);
}

// Makes home, data, config, tmp and runtime under root and points the matching variables of a copy
// of the system environment at them. The runtime folder is limited to its owner, as the XDG
// runtime folder must be; any failure gives nullopt.
std::optional<QProcessEnvironment> freshProfile(const QDir &root, const QString &platform) {
    for (const char *folder : {"home", "data", "config", "tmp", "runtime"})
        if (!root.mkpath(QLatin1String(folder)))
            return std::nullopt;
    if (!QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return std::nullopt;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    return environment;
}

void resetUserFolders() {
    Utilities::recursiveDelete(Strings::perUserFolder());
    Utilities::recursiveDelete(App::workingFolder());
}

void turnWheel(QWidget *target, int notches) {
    const QPointF at = QRectF(target->rect()).center();
    // 120 is one notch of angle delta. Positive notches send negative deltas: turnWheel(w, 3)
    // sends three events of -120 each, and 0 sends none.
    const QPoint notch(0, notches > 0 ? -120 : 120);
    for (int i = 0; i < qAbs(notches); ++i) {
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), notch, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(target, &wheel);
    }
}

bool WindowTest::startApp(const QString &folder) {
    app = TestSupport::startApp(folder);
    app->updateRequested = true; // no update check from the tests
    // False when the App asked to quit while it was being set up.
    return !app->quitRequested();
}

bool WindowTest::openMainWindow() {
    w = Window1::instance();
    w->Setup(false);
    return QTest::qWaitForWindowExposed(w);
}

void WindowTest::typeNote(NotesEditWindow *editor, const QString &text) {
    // Focus, select all and Delete empty the editor first, so the note ends up being exactly text.
    editor->NotesTextArea->setFocus();
    editor->NotesTextArea->selectAll();
    QTest::keyClick(editor->NotesTextArea, Qt::Key_Delete);
    QTest::keyClicks(editor->NotesTextArea, text);
}

void WindowTest::closeMainWindow() {
    // The windows that lean on the main window go first.
    delete QuizWindow::existingInstance();
    delete ManageQuizWindow::existingInstance();
    delete CreateNewQuizWindow::existingInstance();
    delete NotesEditWindow::existingInstance();
    delete Window1::existingInstance();
    // The deleted main window must not be reached through w afterwards.
    w = nullptr;
}

void WindowTest::stopApp() {
    closeMainWindow();
    delete app;
    app = nullptr;
}

// Only the offscreen platform, or no platform set, is configured. The screen is written as
// screen.json in the sandbox root with the given size, 96 dpi and a device pixel ratio of 1.
bool useOffscreenScreen(const SandboxedFolders &folders, int width, int height) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return true; // a real window system brings its own screen
    const QString config = QDir(folders.root.path()).filePath(QStringLiteral("screen.json"));
    QFile file(config);
    const QByteArray json =
        QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "main", "x": 0, "y": 0, )"
                       R"("width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
            .arg(width)
            .arg(height)
            .toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.flush()) {
        qWarning("Cannot write the offscreen screen's configuration %s", qPrintable(config));
        return false;
    }
    file.close();
    // Qt reads the platform when the application object is created, so this must run before
    // QApplication exists.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    return true;
}

} // namespace TestSupport
