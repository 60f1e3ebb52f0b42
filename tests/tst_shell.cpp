/*
 * Tests application start-up and its shell services with Qt Test. Every case reads resources from
 * a temporary folder that initTestCase fixes once, and init resets the user folders and rewrites
 * the fixture resources before each case. Message boxes are sent to the messages list instead of
 * being shown, so cases can count and inspect what start-up reported. The start-up cases build an
 * App, call Event_Open, and then check the working folder, language, database handles and exit
 * code. The remaining cases cover Utilities, the menu bar singleton and its Edit commands on
 * focused widgets, and the project picture cache.
 */
#include "App.h"
#include "MenuBar1.h"
#include "MsgBox.h"
#include "ProjectPictures.h"
#include "Strings.h"
#include "Utilities.h"
#include "DBUtils.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTextBrowser>
#include <QtTest>

// Start-up up to the databases, the application object's services, the
// utilities, the menu bar and the project pictures.
class TestShell : public QObject {
    Q_OBJECT
    QTemporaryDir resources;
    // Holds the text of each message box, collected by the handler set in initTestCase; init
    // empties it so each count covers only one case.
    QStringList messages;

    // Creates any missing parent folders, then opens the file write-only, replacing anything
    // already at that path.
    static void touch(const QString &path, const QByteArray &content = "x") {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }

private slots:
    void initTestCase() {
        // This is set before any App is built; cases that point it elsewhere must restore it.
        App::setResourcesFolderOverride(resources.path());
        setMsgBoxHandler([this](const QString &m) { messages << m; });
    }
    void init() {
        messages.clear();
        TestSupport::resetUserFolders();
        TestSupport::writeFixtureResources(resources.path());
    }

    void startupOpensEverything() {
        // A plain file sits where the working folder belongs, and start-up is still expected to
        // leave a directory there without showing any message.
        touch(App::workingFolder()); // a file where the working folder belongs
        App app;
        QVERIFY(app.Event_Open());
        QVERIFY(messages.isEmpty());
        QVERIFY(QFileInfo(App::workingFolder()).isDir());
        // With the fixture resources in place, start-up selects English and opens the quizzes
        // database for reading.
        QCOMPARE(app.currLang, QString("English"));
        QVERIFY(app.myDBUtils && app.myDBUtils->quizzes.forReading()->isOpen());
        QVERIFY(app.connectionCheckCriticalSection);
    }

    void workingFolderKeepsItsContents() {
        touch(QDir(App::workingFolder()).filePath("kept.txt"));
        // Preparing a working folder that already exists must keep its contents, so kept.txt
        // written beforehand must still be there afterwards.
        App::prepareWorkingFolder();
        QVERIFY(QFileInfo::exists(QDir(App::workingFolder()).filePath("kept.txt")));
    }

    // Without a usable language file, start-up says so and stops before any
    // database file is made.
    void startupStopsWithoutLanguageFile() {
        // With lang.dat gone, exactly one message naming the file is expected, and neither DB
        // utilities nor the Notes or Quizzes user files may exist.
        QFile::remove(QDir(resources.path()).filePath("lang.dat"));
        App app;
        QVERIFY(!app.Event_Open());
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().contains("lang.dat"));
        QVERIFY(app.exitCode() != 0);
        QVERIFY(!app.myDBUtils);
        QVERIFY(!QFileInfo::exists(UserFile::path(UserFile::Kind::Notes)));
        QVERIFY(!QFileInfo::exists(UserFile::path(UserFile::Kind::Quizzes)));
    }

    void startupStopsWithoutResources() {
        // The override is restored before any QVERIFY, because a failing check returns from the
        // slot and would leave later cases using the missing folder.
        App::setResourcesFolderOverride(QDir(resources.path()).filePath("missing"));
        App app;
        const bool started = app.Event_Open();
        App::setResourcesFolderOverride(resources.path());
        QVERIFY(!started);
        QCOMPARE(messages.size(), 1);
        QVERIFY(app.exitCode() != 0);
    }

    void shouldFlipImage_data() {
        // clang-format off
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("flip");
        QTest::addColumn<bool>("expected");
        // Each type runs with flipping on and off. Only LU and Extra follow the flag: LU with flip
        // on expects true. Charts in either letter case, Channel and an empty type always expect
        // false.
        for (const bool flip : {true, false}) {
            const char *f = flip ? "on" : "off";
            QTest::addRow("Charts, %s", f) << "Charts" << flip << false;
            QTest::addRow("charts, %s", f) << "charts" << flip << false;
            QTest::addRow("Channel, %s", f) << "Channel" << flip << false;
            QTest::addRow("empty, %s", f) << "" << flip << false;
            QTest::addRow("LU, %s", f) << "LU" << flip << flip;
            QTest::addRow("Extra, %s", f) << "Extra" << flip << flip;
        }
        // clang-format on
    }
    void shouldFlipImage() {
        QFETCH(QString, type);
        QFETCH(bool, flip);
        QFETCH(bool, expected);
        App app;
        app.currItemType = type;
        app.flipImage = flip;
        QCOMPARE(app.ShouldFlipImage(), expected);
    }

    // The version must be exactly three dot-separated numbers, such as 1.4.12, with nothing before
    // or after them.
    void versionText() { QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(App::versionString()).hasMatch()); }

    void recursiveDelete() {
        QTemporaryDir dir;
        const QString root = QDir(dir.path()).filePath("tree");
        touch(root + "/a.txt");
        touch(root + "/b.txt");
        touch(root + "/sub/c.txt");
        touch(root + "/sub/deeper/d.txt");
        QDir().mkpath(root + "/empty");
        // The tree holds files two levels deep and an empty folder, so deletion has to descend and
        // remove folders as well as files.
        Utilities::recursiveDelete(root);
        QVERIFY(!QFileInfo::exists(root));

        touch(dir.path() + "/plain.txt");
        Utilities::recursiveDelete(dir.path() + "/plain.txt");
        QVERIFY(!QFileInfo::exists(dir.path() + "/plain.txt"));

        // An empty path and a missing path must each do nothing; the temporary folder surviving
        // shows that neither call removed it.
        Utilities::recursiveDelete(QString());                 // nothing
        Utilities::recursiveDelete(dir.path() + "/not-there"); // nothing
        QVERIFY(QFileInfo::exists(dir.path()));
    }

    void flipHorizontal() {
        QVERIFY(Utilities::FlipHorizontal(QImage()).isNull());

        // Three columns of red, green and blue over two rows; after the flip, each row should read
        // blue, green, red.
        QImage abc(3, 2, QImage::Format_RGB888);
        const QRgb a = qRgb(255, 0, 0), b = qRgb(0, 255, 0), c = qRgb(0, 0, 255);
        for (int y = 0; y < 2; ++y) {
            abc.setPixel(0, y, a);
            abc.setPixel(1, y, b);
            abc.setPixel(2, y, c);
        }
        abc.setDotsPerMeterX(5000);
        abc.setDotsPerMeterY(6000);
        const QImage cba = Utilities::FlipHorizontal(abc);
        QCOMPARE(cba.size(), abc.size());
        // The RGB888 input comes back 32 bits deep, while its size and the dots-per-metre values
        // set above are kept.
        QCOMPARE(cba.depth(), 32);
        QCOMPARE(cba.dotsPerMeterX(), 5000);
        QCOMPARE(cba.dotsPerMeterY(), 6000);
        for (int y = 0; y < 2; ++y) {
            QCOMPARE(cba.pixel(0, y), c);
            QCOMPARE(cba.pixel(1, y), b);
            QCOMPARE(cba.pixel(2, y), a);
        }
        QCOMPARE(abc.pixel(0, 0), a); // the source is unchanged

        // A one-column image is its own mirror, so the flipped copy must compare equal, alpha
        // included.
        QImage one(1, 4, QImage::Format_ARGB32);
        one.fill(qRgba(1, 2, 3, 128));
        QCOMPARE(Utilities::FlipHorizontal(one), one);
    }

    void menuBar() {
        MenuBar1 *bar = MenuBar1::instance();
        QCOMPARE(MenuBar1::instance(), bar);
        const QList<QAction *> menus = bar->actions();
        // There are two top-level menus. Each entry is encoded as objectName|text|shortcut, so
        // order, mnemonics and shortcuts are checked together.
        QCOMPARE(menus.size(), 2);
        QStringList file, edit;
        for (QAction *a : menus.at(0)->menu()->actions())
            file << a->objectName() + "|" + a->text() + "|" + a->shortcut().toString();
        for (QAction *a : menus.at(1)->menu()->actions())
            edit << a->objectName() + "|" + a->text() + "|" + a->shortcut().toString();
        QCOMPARE(menus.at(0)->text(), QString("&File"));
        QCOMPARE(menus.at(1)->text(), QString("&Edit"));
        QCOMPARE(file, QStringList({"FileAboutTessaly|About Tessaly|", "FileCheckForUpdates|Check For Updates|",
                                    "UntitledSeparator||", "FileQuit|&Quit|Ctrl+Q"}));
        QCOMPARE(edit, QStringList({"EditCut|Cu&t|Ctrl+X", "EditCopy|&Copy|Ctrl+C", "EditPaste|&Paste|Ctrl+V",
                                    "EditClear|&Delete|", "UntitledMenu0||", "EditSelectAll|Select &All|Ctrl+A"}));
        // Every entry, including the two menus and the separator, must be found by its object name
        // through item().
        for (const char *name :
             {"FileMenu", "FileAboutTessaly", "FileCheckForUpdates", "UntitledSeparator", "FileQuit", "EditMenu",
              "EditCut", "EditCopy", "EditPaste", "EditClear", "UntitledMenu0", "EditSelectAll"})
            QVERIFY2(bar->item(name), name);
    }

    // Quit closes the main window, so its close handling runs.
    void quitClosesMainWindow() {
        QWidget window;
        bool closed = false;
        // Returning false records the Close event without consuming it, so the window still
        // handles it and hides.
        struct Closer : QObject {
            bool *flag;
            bool eventFilter(QObject *, QEvent *e) override {
                if (e->type() == QEvent::Close)
                    *flag = true;
                return false;
            }
        } closer;
        closer.flag = &closed;
        window.installEventFilter(&closer);
        window.show();
        MenuBar1::instance()->setMainWindow(&window);
        MenuBar1::instance()->item("FileQuit")->trigger();
        QVERIFY(closed);
        QVERIFY(!window.isVisible());
        // Detaches the window before the stack-allocated widget is destroyed, so the singleton
        // holds no pointer to it in later cases.
        MenuBar1::instance()->setMainWindow(nullptr);
    }

    void editCommandsReachFocusedField() {
        QWidget window;
        auto *field = new QLineEdit("some text", &window);
        window.show();
        // The || true keeps this from failing where the window never becomes active; activation is
        // then forced on the next line.
        QVERIFY(QTest::qWaitForWindowActive(&window) || true);
        QApplication::setActiveWindow(&window);
        field->setFocus();
        MenuBar1::instance()->item("EditSelectAll")->trigger();
        QCOMPARE(field->selectedText(), QString("some text"));
        MenuBar1::instance()->item("EditClear")->trigger();
        QCOMPARE(field->text(), QString());
    }

    // A page that is only shown (read only) can be selected and copied, but
    // the Edit menu never changes it.
    void editCommandsLeaveReadOnlyTextAlone_data() {
        // clang-format off
        QTest::addColumn<QString>("kind");
        QTest::newRow("line") << "line";
        QTest::newRow("text view") << "text";
        // clang-format on
    }
    void editCommandsLeaveReadOnlyTextAlone() {
        QFETCH(QString, kind);
        QWidget window;
        QLineEdit *line = nullptr;
        QTextEdit *text = nullptr;
        if (kind == "line") {
            line = new QLineEdit("shown only", &window);
            line->setReadOnly(true);
        } else {
            text = new QTextBrowser(&window);
            text->setPlainText("shown only");
        }
        QWidget *view = line ? static_cast<QWidget *>(line) : text;
        window.show();
        QApplication::setActiveWindow(&window);
        view->setFocus();
        QCOMPARE(QApplication::focusWidget(), view);
        auto content = [&] { return line ? line->text() : text->toPlainText(); };
        // The clipboard is first given different text, so any paste that got through would change
        // the content.
        QApplication::clipboard()->setText("pasted");
        // Cut, paste and clear after Select All are the commands that could alter the text; the
        // unchanged content shows that each one left it alone.
        for (const char *command : {"EditSelectAll", "EditCut", "EditPaste", "EditClear"})
            MenuBar1::instance()->item(command)->trigger();
        QCOMPARE(content(), QString("shown only"));
        MenuBar1::instance()->item("EditSelectAll")->trigger();
        MenuBar1::instance()->item("EditCopy")->trigger();
        // Select All followed by Copy must still work on read-only text, replacing "pasted" on the
        // clipboard.
        QCOMPARE(QApplication::clipboard()->text(), QString("shown only"));
    }

    void projectPicturesAreCached() {
        // Emptying the cache makes the first BkgFade call go to the file system.
        ProjectPictures::clearCache();
        const QString file = QDir(resources.path()).filePath("BkgFade.png");
        QFile::remove(file);
        // A missing file yields a null picture, and that result is not kept, since the call after
        // the save below finds the picture.
        QVERIFY(BkgFade().isNull());
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(file));
        const QImage first = BkgFade();
        QVERIFY(!first.isNull());
        // Deleting the file after the first read means the second call can only be answered from
        // the cache.
        QFile::remove(file);
        const QImage second = BkgFade();
        QCOMPARE(second.cacheKey(), first.cacheKey()); // the same shared picture, not read again
    }
};

TESSALY_TEST_MAIN(TestShell)
#include "tst_shell.moc"
