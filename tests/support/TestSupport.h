#pragma once

#include "CustomListBox.h"
#include "Database.h"
#include "WebServiceSettings.h"
#include "Window1.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QVariantList>
#include <QWidget>

#include <cstdlib>
#include <optional>

class App;
class CustomListBox;

class NotesEditWindow;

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

// The tables of the program's content database (tu.dat).
extern const QString PointInformationTable;
extern const QString CookbookTable;
extern const QString ChartsTable;
extern const QString ChartTapCoordsTable;
// All four, in that order.
QStringList contentSchema();

// Creates the content database at the path, replacing any file there: the
// four tables, then the statements, which fill them.
bool createContentDatabase(const QString &path, const QStringList &statements = {});

// Runs the statement on the database file once for each row of bound values.
bool insertRows(const QString &path, const QString &statement, const QList<QVariantList> &rows);

// Saves a picture of one colour as name.png in the folder, at an icon
// button's size unless told otherwise.
bool savePicture(const QString &folder, const QString &name, QRgb colour, int width = 95, int height = 55);

// A resource folder for tests that open the program's windows, replacing
// what was there: lang.dat with the sample texts, a tu.dat made by
// createContentDatabase from the statements, and a hinh.dat holding only the
// instructions screen (a small picture unless given).
bool writeWindowFixture(const QString &folder, const QStringList &contentStatements,
                        const QByteArray &instructionsScreen = QByteArray());

// A resource folder with lang.dat, a small tu.dat and hinh.dat.
void writeFixtureResources(const QString &folder);

// Starts the program's App on the resource folder (an empty one: the
// program's own): the folder's pictures (none cached from before) and texts,
// and the program's databases opened. The caller deletes the App.
App *startApp(const QString &resourcesFolder);

// Points the web service at a closed loopback port, so that no test reaches
// for the maker's real host; tests of the online services set their own peer.
inline void keepWebServiceOnLoopback() {
    WebServiceSettings settings = WebServiceSettings::defaults();
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = 1;
    WebServiceSettings::setCurrent(settings);
}

// The first row of the item list whose cell in the column has the text; -1
// when there is none.
int rowOf(const CustomListBox *list, const QString &text, int column = 0);
// Opens every folder of the item list and selects the row of the text; the
// test fails when there is none.
void selectRow(CustomListBox *list, const QString &text);

// Deletes the per-user folder and the working folder.
void resetUserFolders();

// The environment in which a test starts the real program as a user's first
// start would run: its own home, data, config, temporary and runtime folders
// under root (made here; the runtime one private, as Qt wants it) and the
// given Qt platform. None when a folder cannot be made.
std::optional<QProcessEnvironment> freshProfile(const QDir &root, const QString &platform);

// Turns the mouse wheel over the middle of the widget (a list's or a page's
// viewport, a menu), one event a notch: positive notches scroll towards the
// end, negative ones back.
void turnWheel(QWidget *target, int notches);

// The control of the window with that object name; a missing one ends the
// test run at once, naming it, rather than failing later on a null pointer.
template <class T> T *control(const QWidget *window, const char *name) {
    T *found = window ? window->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        qFatal("no control named %s of that type", name);
    return found;
}

// What the tests of the program's windows share: a resource folder of their
// own, the App started on it and the main window, with one clean-up.
// closeMainWindow() and stopApp() also delete the notes editor and the quiz
// windows; any other window is the test's own to delete.
class WindowTest : public QObject {
protected:
    QTemporaryDir resources;
    App *app = nullptr;
    Window1 *w = nullptr;

    // Replaces the notes editor's text by the text, typed as the user types it.
    static void typeNote(NotesEditWindow *editor, const QString &text);

    // Starts the App on the folder (empty: the program's own) with no update
    // check; false when the App asks to quit.
    bool startApp(const QString &folder);
    // Creates the main window and fills and shows it as after the splash
    // window; false when it is not exposed.
    bool openMainWindow();
    // Deletes the quiz windows, the notes editor and the main window, if they
    // exist.
    void closeMainWindow();
    // Closes the main window and deletes the App.
    void stopApp();

    // The main window's control with that name.
    template <class T> T *control(const char *name) const { return TestSupport::control<T>(w, name); }
    // The controls most tests read: the item list, the picture and the page.
    CustomListBox *list() const { return control<CustomListBox>("ItemsList"); }
    PictureCanvas *canvas() const { return control<PictureCanvas>("imageCanvas"); }
    QTextBrowser *pageView() const { return control<QTextBrowser>("ItemInformation"); }
};

// Gives the offscreen platform, when it is the one chosen, one screen of the
// size, with window frames, in place of its own of 800 x 600: for tests whose
// windows must fit on the screen as they would on a desktop. False when the
// screen could not be set up.
bool useOffscreenScreen(const SandboxedFolders &folders, int width, int height);

} // namespace TestSupport

// The body of a test main, once the platform folders are sandboxed.
#define TESSALY_TEST_RUN(TestObject)                                                                                   \
    QApplication app(argc, argv);                                                                                      \
    app.setAttribute(Qt::AA_Use96Dpi, true);                                                                           \
    TestSupport::keepWebServiceOnLoopback();                                                                           \
    TestObject tc;                                                                                                     \
    QTEST_SET_MAIN_SOURCE_PATH                                                                                         \
    return QTest::qExec(&tc, argc, argv);

// A test main that sandboxes the platform folders before Qt starts.
#define TESSALY_TEST_MAIN(TestObject)                                                                                  \
    int main(int argc, char *argv[]) {                                                                                 \
        TestSupport::SandboxedFolders folders;                                                                         \
        qputenv("QT_QPA_PLATFORM",                                                                                     \
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));          \
        TESSALY_TEST_RUN(TestObject)                                                                                   \
    }

// The same on an offscreen screen of the size.
#define TESSALY_TEST_MAIN_ON_SCREEN(TestObject, width, height)                                                         \
    int main(int argc, char *argv[]) {                                                                                 \
        TestSupport::SandboxedFolders folders;                                                                         \
        if (!TestSupport::useOffscreenScreen(folders, width, height))                                                  \
            return 1;                                                                                                  \
        TESSALY_TEST_RUN(TestObject)                                                                                   \
    }
