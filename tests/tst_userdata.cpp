#include "DebugLogOn.h"
#include "App.h"
#include "MsgBox.h"
#include "Settings.h"
#include "SplashScreen.h"
#include "Strings.h"
#include "Utilities.h"
#include "DBUtils.h"
#include "PictureDecoder.h"
#include "NotesEditWindow.h"
#include "InstallationId.h"
#include "UsageStats.h"
#include "ManageQuizWindow.h"
#include "CreateNewQuizWindow.h"
#include "QuizData.h"
#include "QuizMenu.h"
#include "Window1.h"
#include "CustomListBox.h"
#include "ListItem.h"
#include "ListItemSupervisor.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace {

QByteArray key() { return QByteArray(Settings::DatabaseKey); }
QString notesPath() { return UserFile::path(UserFile::Kind::Notes); }
QString quizPath() { return UserFile::path(UserFile::Kind::Quizzes); }

QByteArray bytesOf(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

int modeOf(const QString &path) {
    const QFileDevice::Permissions p = QFile::permissions(path);
    int mode = 0;
    if (p & QFileDevice::ReadOwner)
        mode |= 0400;
    if (p & QFileDevice::WriteOwner)
        mode |= 0200;
    if (p & QFileDevice::ExeOwner)
        mode |= 0100;
    if (p & QFileDevice::ReadGroup)
        mode |= 040;
    if (p & QFileDevice::WriteGroup)
        mode |= 020;
    if (p & QFileDevice::ExeGroup)
        mode |= 010;
    if (p & QFileDevice::ReadOther)
        mode |= 04;
    if (p & QFileDevice::WriteOther)
        mode |= 02;
    if (p & QFileDevice::ExeOther)
        mode |= 01;
    return mode;
}

// A small tmpfs over a folder, for a full disk or a read-only file system;
// only root can mount one.
class Tmpfs {
public:
    ~Tmpfs() { unmount(); }
    // Empty on success, else why it cannot be done here.
    QString mount(const QString &folder, const QString &size) {
        if (geteuid() != 0)
            return "mounting a tmpfs needs root";
        QDir().mkpath(folder);
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=" + size + ",mode=0700", "tmpfs", folder}) != 0)
            return "mount -t tmpfs is not permitted here";
        m_folder = folder;
        return QString();
    }
    bool makeReadOnly() { return QProcess::execute("mount", {"-o", "remount,ro", m_folder}) == 0; }
    // Fills the file system to its last byte, then gives back the room
    // asked for.
    bool fill(qint64 roomLeft = 0) {
        QFile filler(QDir(m_folder).filePath("filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
        return roomLeft == 0 || filler.resize(filler.size() - roomLeft);
    }
    bool empty() { return QFile::remove(QDir(m_folder).filePath("filler")); }
    void unmount() {
        if (!m_folder.isEmpty())
            QProcess::execute("umount", {m_folder});
        m_folder.clear();
    }

private:
    QString m_folder;
};

// Holds a lock on a database file from another thread, as another program
// would, until it is released: by release(), or on its own after releaseAfterMs
// when that is not negative. The destructor releases it.
class LockHolder {
public:
    enum Kind { Write, Read };
    LockHolder(const QString &path, Kind kind, int releaseAfterMs) {
        m_thread = std::thread([this, path, kind, releaseAfterMs] {
            SqlConnection db;
            bool held = db.open(path, key(), SqlConnection::OpenMode::ReadWrite);
            SqlStatement reading;
            if (held && kind == Write)
                held = db.exec("BEGIN IMMEDIATE");
            if (held && kind == Read) {
                held = db.exec("BEGIN");
                reading = db.select("select * from QuizItem");
                held = held && reading.isValid();
            }
            m_held = held;
            m_ready.release();
            if (releaseAfterMs < 0)
                m_release.acquire();
            else
                m_release.tryAcquire(1, releaseAfterMs);
            reading = SqlStatement();
            if (held)
                db.exec("COMMIT");
        });
        m_ready.acquire();
    }
    ~LockHolder() {
        release();
        m_thread.join();
    }
    bool held() const { return m_held; }
    void release() { m_release.release(); }

private:
    std::thread m_thread;
    QSemaphore m_ready;
    QSemaphore m_release;
    bool m_held = false;
};

// How many of this process's open files are the file at the path.
int openDescriptorsOn(const QString &path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds("/proc/self/fd");
    for (const QString &fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            ++count;
    return count;
}

QByteArray langDat(const QByteArray &xml) { return xml.toBase64(); }

QByteArray currLangDat(const QByteArray &xml) { return Utilities::EncodeBase64(xml, 76).toHex().toUpper(); }

} // namespace

// The user's own files: their modes, damaged files, a full disk, another
// program holding a lock, and language files that are too large or too deep.
class TestUserData : public QObject {
    Q_OBJECT
    QTemporaryDir resources;
    QStringList messages;
    QStringList logLines;
    std::unique_ptr<App> app;
    Tmpfs tmpfs;
    // A start whose per-user folder is a small file system of its own, to be
    // filled; the reason where there is none to be had.
    QString startOnSmallDisk() {
        const QString why = tmpfs.mount(Strings::perUserFolder(), "1m");
        if (!why.isEmpty())
            return why;
        app->currLang = Strings::loadLangFilesFromDisk();
        app->myDBUtils = std::make_unique<DBUtils>();
        return {};
    }

    QString user(const QString &name) const { return QDir(Strings::perUserFolder()).filePath(name); }

    // A first start that leaves notes and quizzes of several pages each.
    void makeUserFiles() {
        {
            DBUtils db;
            QVERIFY(!db.quitRequested());
            for (int i = 0; i < 40; ++i) {
                QVERIFY(db.notes.forWriting()->exec("insert into notes (item_id, item_type, value) values (?, 'LU', ?)",
                                                    {i, QString(300, QChar('a' + i % 26))}));
                QVERIFY(db.quizzes.forWriting()->exec("insert into Quiz (name) values (?)",
                                                      {QString("Quiz %1 ").arg(i).repeated(20)}));
                QVERIFY(
                    db.quizzes.forWriting()->exec("insert into QuizItem (item_id, quiz_id) values (?, ?)", {i, i + 1}));
            }
        }
        QVERIFY(bytesOf(notesPath()).size() > 8 * 1024);
        QVERIFY(bytesOf(quizPath()).size() > 8 * 1024);
    }

    static void handler(QtMsgType, const QMessageLogContext &, const QString &message);
    static TestUserData *current;

private slots:
    void initTestCase() {
        current = this;
        qInstallMessageHandler(handler);
        App::setResourcesFolderOverride(resources.path());
        setMsgBoxHandler([this](const QString &m) { messages << m; });
    }
    void init() {
        messages.clear();
        logLines.clear();
        // A start that failed asked the application to quit, which would end
        // every later modal loop at once: one run of the main loop clears it.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        TestSupport::resetUserFolders();
        QVERIFY(TestSupport::writeWindowFixture(
            resources.path(), {"INSERT INTO PointInformation (point_name, type) VALUES ('LU All', 'LU')",
                               "INSERT INTO PointInformation (point_name, type) VALUES ('LU 1 Zhongfu', 'LU')",
                               "INSERT INTO PointInformation (point_name, type) VALUES ('LU 5 Chize', 'LU')",
                               "INSERT INTO PointInformation (point_name, type) VALUES ('LU 7 Lieque', 'LU')",
                               "INSERT INTO PointInformation (point_name, type) VALUES ('ST All', 'ST')",
                               "INSERT INTO PointInformation (point_name, type) VALUES ('ST 36 Zusanli', 'ST')"}));
        app = std::make_unique<App>();
    }
    void cleanup() {
        delete ManageQuizWindow::existingInstance();
        delete CreateNewQuizWindow::existingInstance();
        delete NotesEditWindow::existingInstance();
        delete Window1::existingInstance();
        app.reset();
        tmpfs.unmount();
    }
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    // --- private files -------------------------------------------------------

    // After a start the folder is the owner's alone and so is every file in
    // it, also files and a folder that were open to all before; a file that
    // was narrower (read-only) is never widened.
    void fileModesAfterStart_data() {
        // clang-format off
        QTest::addColumn<bool>("existingOpenToAll");
        QTest::newRow("first start") << false;
        QTest::newRow("later start, files open to all before") << true;
        // clang-format on
    }
    void fileModesAfterStart() {
        QFETCH(bool, existingOpenToAll);
        const auto everyone =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (existingOpenToAll) {
            app->currLang = Strings::loadLangFilesFromDisk();
            { DBUtils first; }
            const QString id = InstallationId::loadOrCreate();
            QVERIFY(!id.isEmpty());
            QVERIFY(UsageStats::openStatsDB("Tessaly"));
            UsageStats::closeStatsDB();
            QVERIFY(QFile::setPermissions(Strings::perUserFolder(), everyone | QFileDevice::ExeOwner |
                                                                        QFileDevice::ExeGroup | QFileDevice::ExeOther));
            for (const char *name : {"notes.dat", "quiz.dat", "currlang.dat", "stat.dat"})
                QVERIFY(QFile::setPermissions(user(name), everyone));
            // Read-only for its owner: stays so, since the program only reads it.
            QVERIFY(QFile::setPermissions(user("installation.id"), QFileDevice::ReadOwner | QFileDevice::ReadOther));
        }

        app->currLang = Strings::loadLangFilesFromDisk();
        DBUtils db;
        QVERIFY(!db.quitRequested());
        QVERIFY(!InstallationId::loadOrCreate().isEmpty());
        QVERIFY(UsageStats::openStatsDB("Tessaly"));
        UsageStats::closeStatsDB();
        QVERIFY(messages.isEmpty());

        QCOMPARE(modeOf(Strings::perUserFolder()), 0700);
        for (const char *name : {"notes.dat", "quiz.dat", "currlang.dat", "stat.dat"})
            QVERIFY2(modeOf(user(name)) == 0600, name);
        QCOMPARE(modeOf(user("installation.id")), existingOpenToAll ? 0400 : 0600);

        // A journal takes its file's mode.
        QVERIFY(db.notes.forWriting()->exec("BEGIN IMMEDIATE"));
        QVERIFY(db.notes.forWriting()->exec("insert into notes (item_id, item_type, value) values (1, 'LU', 'x')"));
        QVERIFY(QFileInfo::exists(user("notes.dat-journal")));
        QCOMPARE(modeOf(user("notes.dat-journal")), 0600);
        QVERIFY(db.notes.forWriting()->exec("COMMIT"));
    }

    // A user file whose name is a link, under the usual umask 022: a file not
    // yet there is made private from its first moment; one that is there
    // keeps its mode, whatever it is.
    void userFilesBehindLinks_data() {
        // clang-format off
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("link to a file not yet there") << false;
        QTest::newRow("link to a file open to all") << true;
        // clang-format on
    }
    void userFilesBehindLinks() {
        QFETCH(bool, targetExists);
        struct Umask {
            mode_t old = ::umask(022);
            ~Umask() { ::umask(old); }
        } umask022;
        QTemporaryDir elsewhere;
        const QStringList names{"notes.dat", "quiz.dat", "stat.dat", "currlang.dat", "installation.id"};
        auto start = [this] {
            app->currLang = Strings::loadLangFilesFromDisk();
            DBUtils db;
            QVERIFY(!db.quitRequested());
            QVERIFY(UsageStats::openStatsDB("Tessaly"));
            UsageStats::closeStatsDB();
            QVERIFY(!InstallationId::loadOrCreate().isEmpty());
        };
        if (targetExists) {
            start();
            for (const QString &name : names) {
                QVERIFY(QFile::rename(user(name), elsewhere.filePath(name)));
                QVERIFY(QFile::setPermissions(elsewhere.filePath(name),
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther));
            }
        }
        QVERIFY(Utilities::makePrivateFolder(Strings::perUserFolder()));
        for (const QString &name : names)
            QVERIFY(QFile::link(elsewhere.filePath(name), user(name)));

        start();
        QVERIFY(messages.isEmpty());
        for (const QString &name : names) {
            QVERIFY2(QFileInfo(user(name)).isSymLink(), qPrintable(name));
            QVERIFY2(QFileInfo(elsewhere.filePath(name)).isFile(), qPrintable(name));
            QVERIFY2(modeOf(elsewhere.filePath(name)) == (targetExists ? 0644 : 0600), qPrintable(name));
        }
    }

    // A new private file is never made over one that is there: that file
    // keeps its mode and its bytes.
    void privateFileNotMadeOverAnother() {
        QVERIFY(Utilities::makePrivateFolder(Strings::perUserFolder()));
        const QString path = user("notes.dat");
        QVERIFY(writeBytes(path, "someone else's"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
        QCOMPARE(Utilities::createPrivateFile(path), QString());
        QCOMPARE(modeOf(path), 0644);
        QCOMPARE(bytesOf(path), QByteArray("someone else's"));
    }

    // Under a umask that leaves the owner no right to write, the first start
    // still makes its files, the owner's alone and writable by him.
    void firstStartUnderNarrowUmask() {
        struct Umask {
            mode_t old = ::umask(0277);
            ~Umask() { ::umask(old); }
        } narrow;
        app->currLang = Strings::loadLangFilesFromDisk();
        {
            DBUtils db;
            QVERIFY(!db.quitRequested());
            QVERIFY(db.notes.forWriting()->exec("insert into notes (item_id, item_type, value) values (1, 'LU', 'x')"));
            QVERIFY(db.quizzes.forWriting()->exec("insert into Quiz (name) values ('Neck')"));
        }
        QVERIFY(messages.isEmpty());
        QCOMPARE(modeOf(notesPath()), 0600);
        QCOMPARE(modeOf(quizPath()), 0600);
    }

    // --- damaged files ---------------------------------------------------------

    // A user database that cannot be opened with the key or cannot be
    // written, or one that opens but is damaged inside, does not end the
    // start: the start goes on, and the user is told once which file it is,
    // where, and what became of it. Either way the file is left exactly as it
    // was, and so is the other.
    void damagedUserFiles_data() {
        // clang-format off
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("opens");
        for (const char *file : {"notes.dat", "quiz.dat"})
            for (const char *damage : {"truncated", "zeroed page", "zeroed end of a long text", "bit flips",
                                       "wrong key", "plain SQLite", "read-only"}) {
                // A file cut short does not open: SQLite takes it for malformed
                // at its first read.
                const bool inside = QByteArray(damage).startsWith("zeroed") || QByteArray(damage) == "bit flips";
                QTest::addRow("%s, %s", file, damage) << QString(file) << QString(damage) << inside;
            }
        // clang-format on
    }
    void damagedUserFiles() {
        QFETCH(QString, file);
        QFETCH(QString, damage);
        QFETCH(bool, opens);
        // Root's read-only file system takes both files.
        bool bothReadOnly = false;
        const QString path = user(file);
        if (damage == "zeroed end of a long text") {
            // A first start, then one long text, whose last pages are the
            // last of the file.
            DBUtils db;
            QVERIFY(!db.quitRequested());
            QVERIFY(
                file == "notes.dat"
                    ? db.notes.forWriting()->exec("insert into notes (item_id, item_type, value) values (2, 'LU', ?)",
                                                  {QString(22500, 'n')})
                    : db.quizzes.forWriting()->exec("insert into Quiz (name) values (?)", {QString(5000, 'q')}));
        } else {
            makeUserFiles();
        }
        QByteArray bytes = bytesOf(path);
        if (damage == "truncated") {
            bytes.truncate(bytes.size() / 2);
            QVERIFY(writeBytes(path, bytes));
        } else if (damage == "zeroed page") {
            const qsizetype page = bytes.size() / 1024 / 2;
            bytes.replace(page * 1024, 1024, QByteArray(1024, '\0'));
            QVERIFY(writeBytes(path, bytes));
        } else if (damage == "zeroed end of a long text") {
            bytes.replace(bytes.size() - 1024, 1024, QByteArray(1024, '\0'));
            QVERIFY(writeBytes(path, bytes));
            // SQLCipher takes the page of zeros as valid, and SQLite's own
            // check finds nothing wrong.
            SqlConnection probe;
            QVERIFY(probe.open(path, key(), SqlConnection::OpenMode::ReadOnly));
            QVERIFY(probe.quickCheck());
        } else if (damage == "bit flips") {
            for (qsizetype at = 3 * 1024 + 100; at < bytes.size(); at += 2 * 1024 + 7)
                bytes[at] = char(bytes[at] ^ 0x10);
            QVERIFY(writeBytes(path, bytes));
        } else if (damage == "wrong key" || damage == "plain SQLite") {
            QVERIFY(QFile::remove(path));
            const QString schema = file == "notes.dat" ? DBUtils::NotesTableSQL : DBUtils::QuizTableSQL;
            if (damage == "wrong key") {
                SqlConnection other;
                QVERIFY(other.open(path, "notthekey", SqlConnection::OpenMode::Create));
                QVERIFY(other.exec(schema));
            } else {
                sqlite3 *plain = nullptr;
                QCOMPARE(sqlite3_open(path.toUtf8().constData(), &plain), SQLITE_OK);
                QCOMPARE(sqlite3_exec(plain, schema.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
                sqlite3_close(plain);
                QVERIFY(bytesOf(path).startsWith("SQLite format 3"));
            }
        } else if (damage == "read-only") {
            if (geteuid() == 0) {
                // Root writes whatever a file's mode says: only a read-only
                // file system stops him.
                const QByteArray notes = bytesOf(notesPath()), quiz = bytesOf(quizPath());
                const QString why = tmpfs.mount(Strings::perUserFolder(), "4m");
                if (!why.isEmpty())
                    QSKIP(qPrintable("no read-only file system to test with: " + why));
                QVERIFY(writeBytes(notesPath(), notes));
                QVERIFY(writeBytes(quizPath(), quiz));
                QVERIFY(tmpfs.makeReadOnly());
                bothReadOnly = true;
            } else {
                QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
            }
        }
        const QByteArray notesBefore = bytesOf(notesPath());
        const QByteArray quizBefore = bytesOf(quizPath());

        // The databases as the application opens them: it names the file
        // that cannot be used and goes on.
        QVERIFY(app->connectDatabases());
        DBUtils &db = *app->myDBUtils;
        QVERIFY(!db.quitRequested());
        QVERIFY(!app->quitRequested());
        if (opens) {
            const UserFile::Kind kind = file == "notes.dat" ? UserFile::Kind::Notes : UserFile::Kind::Quizzes;
            QCOMPARE(messages, QStringList{UserFile::damagedNotice(kind, path)});
            QCOMPARE(db.damagedFiles(), QStringList{path});
        } else if (bothReadOnly) {
            QCOMPARE(messages, QStringList({UserFile::unavailableNotice(UserFile::Kind::Notes, notesPath()),
                                            UserFile::unavailableNotice(UserFile::Kind::Quizzes, quizPath())}));
        } else {
            const UserFile::Kind kind = file == "notes.dat" ? UserFile::Kind::Notes : UserFile::Kind::Quizzes;
            QCOMPARE(messages, QStringList{UserFile::unavailableNotice(kind, path)});
            QCOMPARE(db.damagedFiles(), QStringList());
        }
        QVERIFY(bytesOf(notesPath()) == notesBefore);
        QVERIFY(bytesOf(quizPath()) == quizBefore);
        QVERIFY(!QFileInfo::exists(path + "-journal"));
    }

    // A user file damaged so that it still opens with the key (32 bytes
    // flipped in its second page) or so that it cannot be opened at all (its
    // last page cut off, its header zeroed): the program starts and the
    // reference works (the main window, a page, a picture, the search); the
    // user is told once which file it is and where it lies. The notes
    // editor and the quiz menu and windows meet the database-error message,
    // each time they are used, and the file keeps every byte. No connection
    // to a damaged quiz file stays open.
    void damagedPageKeepsTheReference_data() {
        // clang-format off
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("damage");
        for (const QString &file : {QStringLiteral("notes.dat"), QStringLiteral("quiz.dat")})
            for (const QString &damage :
                 {QStringLiteral("page damaged"), QStringLiteral("last page cut off"), QStringLiteral("header zeroed")})
                QTest::newRow(qPrintable(file + ", " + damage)) << file << damage;
        // clang-format on
    }
    void damagedPageKeepsTheReference() {
        QFETCH(QString, file);
        QFETCH(QString, damage);
        makeUserFiles();
        const QString path = user(file);
        QByteArray bytes = bytesOf(path);
        const qsizetype pageSize = 1024;
        if (damage == "page damaged") {
            for (qsizetype at = pageSize + 200; at < pageSize + 232; ++at)
                bytes[at] = char(~bytes[at]);
        } else if (damage == "last page cut off") {
            bytes.chop(pageSize);
        } else {
            // The salt, the one part of the file that is not encrypted.
            bytes.replace(0, 16, QByteArray(16, '\0'));
        }
        QVERIFY(writeBytes(path, bytes));
        const QByteArray before = bytesOf(path);
        const bool notesDamaged = file == "notes.dat";
        const bool opens = damage == "page damaged";
        const bool notesUnavailable = notesDamaged && !opens;

        app->currLang = Strings::loadLangFilesFromDisk();
        QVERIFY(app->connectDatabases());
        QVERIFY(!app->quitRequested());
        const UserFile::Kind kind = notesDamaged ? UserFile::Kind::Notes : UserFile::Kind::Quizzes;
        QCOMPARE(messages,
                 QStringList{opens ? UserFile::damagedNotice(kind, path) : UserFile::unavailableNotice(kind, path)});
        QVERIFY(messages[0].contains(QDir::toNativeSeparators(path)));
        QVERIFY(messages[0].contains(notesDamaged ? "your notes" : "your quizzes"));
        QVERIFY(messages[0].contains("unchanged"));
        if (!opens)
            QVERIFY(messages[0].contains("new, empty one"));
        messages.clear();
        if (!notesDamaged) {
            QVERIFY(!app->myDBUtils->quizzes.forReading());
            QCOMPARE(openDescriptorsOn(path), 0);
        } else {
            // The check sees the files the program holds.
            QCOMPARE(openDescriptorsOn(quizPath()), 1);
        }

        // The main window as the splash window opens it, with its first
        // picture.
        app->updateRequested = true; // no update check from here
        Window1 *w = Window1::instance();
        w->Setup(false);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(!app->currPicture.isNull());
        auto *list = TestSupport::control<CustomListBox>(w, "ItemsList");
        auto *page = TestSupport::control<QTextBrowser>(w, "ItemInformation");

        // A page, with its note when the notes can be read.
        TestSupport::selectRow(list, "LU 1 Zhongfu");
        QTRY_VERIFY(page->toPlainText().contains("Zhongfu"));
        const QString note = QString(300, QChar('c')); // LU 1 Zhongfu is rowid 2
        QCOMPARE(page->toPlainText().contains(note), !notesDamaged);

        // The search.
        auto *search = TestSupport::control<QLineEdit>(w, "searchField");
        search->setFocus();
        QTest::keyClicks(search, "Chize");
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_VERIFY(TestSupport::rowOf(list, "LU 5 Chize") >= 0);
        QCOMPARE(TestSupport::rowOf(list, "LU 1 Zhongfu"), -1);
        TestSupport::selectRow(list, "LU 5 Chize");
        QTRY_VERIFY(page->toPlainText().contains("Chize"));
        QCOMPARE(messages, QStringList());

        // The notes editor: it opens; its Save is refused with the
        // database-error message when the notes are damaged, and the editor
        // keeps the text.
        QStringList afterSave;
        bool openAfterSave = false, opened = false;
        QString textAfterSave;
        QTimer::singleShot(0, this, [&] {
            NotesEditWindow *e = NotesEditWindow::existingInstance();
            if (!e || !e->isVisible())
                return;
            opened = true;
            e->NotesTextArea->setFocus();
            QTest::keyClicks(e->NotesTextArea, "Check the depth.");
            QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
            afterSave = messages;
            openAfterSave = e->isVisible();
            textAfterSave = e->NotesTextArea->toPlainText();
            if (e->isVisible())
                QTest::mouseClick(e->CancelIcon, Qt::LeftButton);
        });
        QTest::mouseClick(TestSupport::control<myIconCanvas>(w, "NotesIcon"), Qt::LeftButton, {}, QPoint(10, 10));
        QCoreApplication::processEvents();
        QCOMPARE(opened, !notesUnavailable);
        if (notesUnavailable) {
            // Nothing of the notes can be read: the editor does not open.
            QCOMPARE(messages, QStringList{DBUtils::DatabaseErrorMessage});
        } else if (notesDamaged) {
            // The start's notice again: trying again cannot help in this run.
            QCOMPARE(afterSave, QStringList{UserFile::damagedNotice(UserFile::Kind::Notes, path)});
            QVERIFY(openAfterSave);
            QVERIFY(textAfterSave.endsWith("Check the depth."));
        } else {
            QCOMPARE(afterSave, QStringList());
            QVERIFY(!openAfterSave);
        }
        messages.clear();

        // The quiz menu, twice: the quizzes are refused with the
        // database-error message each time when their file is damaged.
        for (int use = 0; use < 2; ++use) {
            bool menuShown = false;
            QTimer::singleShot(0, this, [&] {
                if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                    menuShown = true;
                    menu->close();
                }
            });
            QTest::mouseClick(TestSupport::control<myIconCanvas>(w, "QuizIcon"), Qt::LeftButton, {}, QPoint(10, 10));
            QCoreApplication::processEvents();
            QCOMPARE(menuShown, notesDamaged);
            QCOMPARE(messages, notesDamaged ? QStringList() : QStringList(use + 1, DBUtils::DatabaseErrorMessage));
        }
        messages.clear();

        // The new-quiz window, reached as the menu's first item reaches it:
        // nothing can be stored in a damaged quiz file.
        if (!notesDamaged) {
            QuizMenu::openNewQuizWindow();
            CreateNewQuizWindow *create = CreateNewQuizWindow::instance();
            QVERIFY(QTest::qWaitForWindowExposed(create));
            QTest::keyClicks(create->QuizNameField, "Neck");
            QTest::keyClick(create->QuizNameField, Qt::Key_Return);
            QCOMPARE(messages, QStringList{DBUtils::DatabaseErrorMessage});
            QVERIFY(create->isVisible());
            create->hide();
        }

        QVERIFY(bytesOf(path) == before);
        QVERIFY(!QFileInfo::exists(path + "-journal"));
    }

    // Notes of a damaged notes file cannot be read: one whose own pages are
    // damaged, or those that lie on a damaged page before the others. Every
    // other note is still read, on its page and by the search, also the
    // notes read after the damaged ones; so also when the damage comes after
    // the start and is met while the item tree is built anew (the user is
    // told once then).
    void damagedNoteHidesNoOtherNote_data() {
        // clang-format off
        QTest::addColumn<bool>("earlierPage");
        QTest::addColumn<bool>("afterStart");
        QTest::newRow("a note's own pages damaged") << false << false;
        QTest::newRow("the page of earlier notes damaged") << true << false;
        QTest::newRow("a note's own pages damaged after the start") << false << true;
        // clang-format on
    }
    void damagedNoteHidesNoOtherNote() {
        QFETCH(bool, earlierPage);
        QFETCH(bool, afterStart);
        qsizetype damagedPage = 0;
        {
            DBUtils db;
            QVERIFY(!db.quitRequested());
            // The file's first pages hold only the schema and the empty
            // tables; the pages after them hold what is written first.
            damagedPage = bytesOf(notesPath()).size();
            if (earlierPage) {
                // Notes of items that the fixture does not have, on pages of
                // their own before the others.
                for (int i = 0; i < 40; ++i)
                    QVERIFY(
                        db.notes.forWriting()->exec("insert into notes (item_id, item_type, value) values (?, 'LU', ?)",
                                                    {1000 + i, QString(300, 'q')}));
            }
            // The note of LU 1 Zhongfu (rowid 2), which is read first, is
            // long enough to take pages of its own.
            QVERIFY(db.notes.forWriting()->exec("insert into notes (item_id, item_type, value) values (2, 'LU', ?)",
                                                {"Zhongfu lantern " + QString(6000, 'z')}));
            // LU 5 Chize is rowid 3 and ST 36 Zusanli rowid 6.
            QVERIFY(db.notes.forWriting()->exec(
                "insert into notes (item_id, item_type, value) values (3, 'LU', 'Chize marrow')"));
            QVERIFY(db.notes.forWriting()->exec(
                "insert into notes (item_id, item_type, value) values (6, 'ST', 'Zusanli ember')"));
        }
        const auto damage = [&] {
            QByteArray bytes = bytesOf(notesPath());
            QVERIFY(bytes.size() > damagedPage + 4 * 1024);
            for (qsizetype at = damagedPage + 200; at < damagedPage + 232; ++at)
                bytes[at] = char(~bytes[at]);
            QVERIFY(writeBytes(notesPath(), bytes));
        };
        if (!afterStart)
            damage();

        app->currLang = Strings::loadLangFilesFromDisk();
        QVERIFY(app->connectDatabases());
        messages.clear();
        app->updateRequested = true; // no update check from here
        Window1 *w = Window1::instance();
        w->Setup(false);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (afterStart) {
            // Another program's change tells the program's connection that
            // what it keeps of the file is stale; then the damage.
            {
                SqlConnection other;
                QVERIFY(other.open(notesPath(), key(), SqlConnection::OpenMode::ReadWrite));
                QVERIFY(other.exec("insert into notes (item_id, item_type, value) values (999, 'LU', 'elsewhere')"));
            }
            damage();
            // The tree is built anew, as the notes editor's closing does.
            w->itemList()->LIS = std::make_unique<ListItemSupervisor>(*app->myDBUtils);
            QCOMPARE(messages, QStringList{DBUtils::DatabaseErrorMessage});
            messages.clear();
        }
        auto *list = TestSupport::control<CustomListBox>(w, "ItemsList");
        auto *page = TestSupport::control<QTextBrowser>(w, "ItemInformation");
        auto *search = TestSupport::control<QLineEdit>(w, "searchField");
        for (const auto &[word, point] : {std::pair<QString, QString>{"marrow", "LU 5 Chize"},
                                          std::pair<QString, QString>{"ember", "ST 36 Zusanli"}}) {
            search->setFocus();
            search->selectAll();
            QTest::keyClicks(search, word);
            QTest::keyClick(search, Qt::Key_Return);
            QTRY_VERIFY2(TestSupport::rowOf(list, point) >= 0, qPrintable(word));
            QCOMPARE(TestSupport::rowOf(list, "LU 1 Zhongfu"), -1);
            TestSupport::selectRow(list, point);
            QTRY_VERIFY(page->toPlainText().contains(word));
        }
        // The note of LU 1 is found when its pages are whole; a damaged note
        // is not found, and nothing more is said of it.
        search->setFocus();
        search->selectAll();
        QTest::keyClicks(search, "lantern");
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(TestSupport::rowOf(list, "Points"), 0);
        QTRY_COMPARE(TestSupport::rowOf(list, "LU 1 Zhongfu") >= 0, earlierPage);
        QCOMPARE(messages, QStringList());
    }

    // The page that the highest id is read from damaged: the notes before
    // it are still read, as SQLite keeps the last id it gave apart from the
    // table.
    void damagedLatestNotesHideNoEarlierNote() {
        {
            DBUtils db;
            QVERIFY(!db.quitRequested());
            SqlConnection &notes = *db.notes.forWriting();
            QVERIFY(notes.exec("insert into notes (item_id, item_type, value) values (2, 'LU', 'Zhongfu lantern')"));
            for (int i = 0; i < 60; ++i)
                QVERIFY(notes.exec("insert into notes (item_id, item_type, value) values (?, 'LU', ?)",
                                   {1000 + i, QString(100, 'f')}));
        }
        // The page damaged is the one that the highest id is read from (the
        // latest entries of the index of ids), while the first note can
        // still be read.
        const QByteArray whole = bytesOf(notesPath());
        bool found = false;
        for (qsizetype page = whole.size() / 1024 - 1; !found && page > 0; --page) {
            QByteArray bytes = whole;
            for (qsizetype at = page * 1024 + 200; at < page * 1024 + 232; ++at)
                bytes[at] = char(~bytes[at]);
            QVERIFY(writeBytes(notesPath(), bytes));
            SqlConnection probe;
            QVERIFY(probe.open(notesPath(), key(), SqlConnection::OpenMode::ReadOnly));
            found = !probe.select("select max(id) from notes").isValid() &&
                    probe.select("select value from notes where id = 1").isValid();
        }
        QVERIFY(found);

        app->currLang = Strings::loadLangFilesFromDisk();
        QVERIFY(app->connectDatabases());
        QCOMPARE(app->myDBUtils->damagedFiles(), QStringList{notesPath()});
        ListItem item;
        item.myID = 2;
        item.ItemType = "LU";
        QCOMPARE(item.GetNotes(false), QString("Zhongfu lantern"));
    }

    // A read that fails after the start is told, and nothing more is written
    // to that file in the run.
    void failedReadStopsWrites() {
        makeUserFiles();
        DBUtils db;
        QVERIFY(!db.quitRequested());
        SqlConnection other;
        QVERIFY(other.open(quizPath(), key(), SqlConnection::OpenMode::ReadWrite));
        QVERIFY(other.exec("ALTER TABLE Quiz RENAME TO Quiz_elsewhere"));
        QVERIFY(!db.quizzes.forReading()->select("select name from Quiz").isValid());
        db.quizzes.readFailed();
        db.quizzes.readFailed();
        QCOMPARE(messages, QStringList{DBUtils::DatabaseErrorMessage});
        QVERIFY(other.exec("ALTER TABLE Quiz_elsewhere RENAME TO Quiz"));
        QVERIFY(!db.quizzes.forWriting());
        // The notes are another file, and go on as before.
        QVERIFY(db.notes.forWriting()->exec("insert into notes (item_id, item_type, value) values (1, 'LU', 'fine')"));
    }

    // --- a full disk -------------------------------------------------------------

    // A first start on a full disk ends with one clear message and leaves no
    // half-made file behind; once there is room, the next start works.
    void firstStartOnFullDisk() {
        const QString why = tmpfs.mount(Strings::perUserFolder(), "256k");
        if (!why.isEmpty())
            QSKIP(qPrintable("no small file system to fill: " + why));
        QVERIFY(tmpfs.fill());

        QVERIFY(!app->Event_Open());
        QCOMPARE(messages, QStringList{DBUtils::DiskFullStartMessage});
        QVERIFY(app->exitCode() != 0);
        QVERIFY(!QFileInfo::exists(notesPath()));
        QVERIFY(!QFileInfo::exists(quizPath()));
        // The language file is whole or not there, never short.
        QVERIFY(!QFileInfo::exists(Strings::currLangPath()));
        QVERIFY(InstallationId::loadOrCreate().isEmpty());
        QVERIFY(!QFileInfo::exists(InstallationId::filePath()));

        QVERIFY(tmpfs.empty());
        messages.clear();
        app.reset();
        app = std::make_unique<App>();
        app->currLang = Strings::loadLangFilesFromDisk();
        DBUtils db;
        QVERIFY(!db.quitRequested());
        QVERIFY(messages.isEmpty());
        QCOMPARE(Strings::parseLangFromDiskXML(Strings::readObfuscatedXML(bytesOf(Strings::currLangPath()))),
                 Strings::English);
        QVERIFY(db.notes.forReading()->hasTable("notes"));
        QVERIFY(db.quizzes.forReading()->hasTable("QuizItem"));
    }

    // A first start whose notes.dat is a link into a full file system: the
    // start ends with the disk-full message, the link stays as the user made
    // it, and nothing is left where it points.
    void firstStartThroughLinkOnFullDisk() {
        QTemporaryDir elsewhere;
        const QString full = elsewhere.filePath("full");
        const QString why = tmpfs.mount(full, "256k");
        if (!why.isEmpty())
            QSKIP(qPrintable("no small file system to fill: " + why));
        QVERIFY(tmpfs.fill());
        QVERIFY(Utilities::makePrivateFolder(Strings::perUserFolder()));
        const QString target = QDir(full).filePath("notes.dat");
        QVERIFY(QFile::link(target, notesPath()));

        app->currLang = Strings::loadLangFilesFromDisk();
        QVERIFY(!app->connectDatabases());
        QCOMPARE(messages, QStringList{DBUtils::DiskFullStartMessage});
        QVERIFY(QFileInfo(notesPath()).isSymLink());
        QCOMPARE(QFileInfo(notesPath()).symLinkTarget(), target);
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(target + "-journal"));
    }

    // The notes editor's save on a full disk says so and keeps the text;
    // once there is room, the same save goes through. A disk with room for
    // the journal but not for the file to grow fails the save only at its
    // COMMIT, and says so all the same.
    void noteSaveOnFullDisk_data() {
        // clang-format off
        QTest::addColumn<int>("roomLeft");
        QTest::newRow("no room at all") << 0;
        QTest::newRow("room for the journal, not for the file to grow") << 8 * 1024;
        // clang-format on
    }
    void noteSaveOnFullDisk() {
        QFETCH(int, roomLeft);
        const QString why = startOnSmallDisk();
        if (!why.isEmpty())
            QSKIP(qPrintable("no small file system to fill: " + why));
        QVERIFY(!app->myDBUtils->quitRequested());

        const QString typed = QString("A note worth keeping. ").repeated(200);
        bool openAfterFailure = false, filled = false;
        QString textAfterFailure;
        QStringList messagesAfterFailure;
        QTimer::singleShot(0, [&] {
            NotesEditWindow *e = NotesEditWindow::existingInstance();
            QVERIFY(e && e->isVisible());
            e->NotesTextArea->setFocus();
            e->NotesTextArea->setPlainText(typed.chopped(1));
            QTest::keyClick(e->NotesTextArea, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(e->NotesTextArea, typed.right(1));
            filled = tmpfs.fill(roomLeft);
            QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
            openAfterFailure = e->isVisible();
            textAfterFailure = e->NotesTextArea->toPlainText();
            messagesAfterFailure = messages;
            tmpfs.empty();
            QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
            if (e->isVisible())
                e->reject();
        });
        const bool saved = NotesEditWindow::editNoteFor(2, "LU");
        QVERIFY(filled);
        QVERIFY(openAfterFailure);
        QCOMPARE(textAfterFailure, typed);
        QCOMPARE(messagesAfterFailure, QStringList{UserFile::NotesDiskFullMessage});
        QVERIFY(saved);
        QCOMPARE(messages.size(), 1);
        const SqlStatement q = app->myDBUtils->notes.forReading()->select(
            "select value from notes where item_id = 2 and item_type = 'LU'");
        QVERIFY(q.isValid() && !q.atEnd());
        QCOMPARE(q.text(0), typed);
    }

    // A save fails on a full disk, then a read of the notes fails (another
    // program holds the file): from then on nothing is written to the file
    // in the run, and a save says so with the database-error message, not
    // with the disk-full one, whose advice could not help.
    void noteSaveAfterFullDiskAndFailedRead() {
        const QString why = startOnSmallDisk();
        if (!why.isEmpty())
            QSKIP(qPrintable("no small file system to fill: " + why));
        QVERIFY(!app->myDBUtils->quitRequested());
        const QString typed = QString("A note worth keeping. ").repeated(200);
        // Types the note and saves it; the messages of that save.
        auto typeAndSave = [&] {
            QStringList said;
            QTimer::singleShot(0, [&] {
                NotesEditWindow *e = NotesEditWindow::existingInstance();
                if (!e || !e->isVisible())
                    return;
                e->NotesTextArea->setPlainText(typed);
                messages.clear();
                QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
                said = messages;
                if (e->isVisible())
                    e->reject();
            });
            NotesEditWindow::editNoteFor(2, "LU");
            return said;
        };

        QVERIFY(tmpfs.fill());
        QCOMPARE(typeAndSave(), QStringList{UserFile::NotesDiskFullMessage});

        SqlConnection other;
        QVERIFY(other.open(notesPath(), key(), SqlConnection::OpenMode::ReadWrite));
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        messages.clear();
        QVERIFY(!NotesEditWindow::editNoteFor(2, "LU"));
        QCOMPARE(messages, QStringList{DBUtils::DatabaseErrorMessage});
        QVERIFY(other.exec("ROLLBACK"));
        other.close();

        const QByteArray before = bytesOf(notesPath());
        QCOMPARE(typeAndSave(), QStringList{DBUtils::DatabaseErrorMessage});
        QVERIFY(bytesOf(notesPath()) == before);
    }

    // A change to the quizzes on a full disk says so, in each quiz window
    // that changes them, and stores nothing; once there is room, the same
    // change goes through.
    void quizChangeOnFullDisk_data() {
        // clang-format off
        QTest::addColumn<QString>("change");
        QTest::newRow("new quiz") << "new quiz";
        QTest::newRow("adding a point") << "add";
        QTest::newRow("removing a point") << "remove";
        QTest::newRow("deleting the quiz") << "delete";
        // clang-format on
    }
    void quizChangeOnFullDisk() {
        QFETCH(QString, change);
        const QString why = startOnSmallDisk();
        if (!why.isEmpty())
            QSKIP(qPrintable("no small file system to fill: " + why));
        QVERIFY(!app->myDBUtils->quitRequested());
        SqlConnection &quiz = *app->myDBUtils->quizzes.forWriting();
        QVERIFY(quiz.exec("insert into Quiz (name) values ('Lungs')"));
        QVERIFY(quiz.exec("insert into QuizItem (quiz_id, item_id) values (1, 2)"));
        auto stored = [&quiz] {
            QStringList rows;
            for (SqlStatement q = quiz.select("select q.name, qi.item_id from Quiz q left join QuizItem qi on "
                                              "qi.quiz_id = q.id order by q.id, qi.item_id");
                 q.isValid() && !q.atEnd(); q.next())
                rows << q.text(0) + ":" + q.text(1);
            return rows;
        };
        const QStringList before = stored();
        QCOMPARE(before, QStringList{"Lungs:2"});

        CreateNewQuizWindow *create = nullptr;
        ManageQuizWindow *editor = nullptr;
        if (change == "new quiz") {
            QuizMenu::openNewQuizWindow();
            create = CreateNewQuizWindow::instance();
            QVERIFY(QTest::qWaitForWindowExposed(create));
            QTest::keyClicks(create->QuizNameField, "Neck");
        } else {
            QuizMenu::openQuizEditor("Lungs");
            editor = ManageQuizWindow::instance();
            QVERIFY(QTest::qWaitForWindowExposed(editor));
        }
        // The change as the user makes it.
        auto make = [&] {
            if (create) {
                QTest::keyClick(create->QuizNameField, Qt::Key_Return);
            } else if (change == "delete") {
                QTimer::singleShot(0, [] {
                    QWidget *dialog = QApplication::activeModalWidget();
                    if (!dialog)
                        return;
                    for (QPushButton *b : dialog->findChildren<QPushButton *>())
                        if (b->text() == "Delete This Quiz")
                            QTest::mouseClick(b, Qt::LeftButton);
                });
                QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
            } else {
                QListWidget *list = change == "add" ? static_cast<QListWidget *>(editor->availablePointsListbox)
                                                    : static_cast<QListWidget *>(editor->usedPointsListbox);
                const QString point = change == "add" ? "LU 7 Lieque" : "LU 1 Zhongfu";
                for (int row = 0; row < list->count(); ++row)
                    list->item(row)->setSelected(list->item(row)->text() == point);
                QCOMPARE(list->selectedItems().size(), 1);
                QTest::mouseClick(change == "add" ? editor->AddToQuizButton : editor->RemoveItemButton, Qt::LeftButton);
            }
        };

        QVERIFY(tmpfs.fill());
        make();
        QCOMPARE(messages, QStringList{UserFile::QuizzesDiskFullMessage});
        QCOMPARE(stored(), before);
        QVERIFY(!quiz.inTransaction());
        // The window stays, so that the user can make room and try again.
        QVERIFY(create ? create->isVisible() : editor->isVisible());

        QVERIFY(tmpfs.empty());
        messages.clear();
        make();
        QCOMPARE(messages, QStringList());
        const QStringList after = change == "new quiz" ? QStringList{"Lungs:2", "Neck:"}
                                  : change == "add"    ? QStringList{"Lungs:2", "Lungs:4"}
                                  : change == "remove" ? QStringList{"Lungs:"}
                                                       : QStringList{};
        QCOMPARE(stored(), after);
    }

    // --- locks ----------------------------------------------------------------

    // Another program holds a lock on quiz.dat while the user adds a whole
    // channel: the addition waits for it and is stored whole, or, when the
    // lock outlasts the wait, not at all and the user is told. The lock that
    // outlasts the wait is released only once the program has given up.
    void addChannelWhileLocked_data() {
        // clang-format off
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("releaseAfterMs"); // -1: after the program's wait
        QTest::addColumn<bool>("stored");
        QTest::newRow("writer, released soon") << int(LockHolder::Write) << 600 << true;
        QTest::newRow("reader, released soon") << int(LockHolder::Read) << 600 << true;
        QTest::newRow("reader, held past the wait") << int(LockHolder::Read) << -1 << false;
        // clang-format on
    }
    void addChannelWhileLocked() {
        QFETCH(int, kind);
        QFETCH(int, releaseAfterMs);
        QFETCH(bool, stored);
        app->currLang = Strings::loadLangFilesFromDisk();
        app->myDBUtils = std::make_unique<DBUtils>();
        SqlConnection &quiz = *app->myDBUtils->quizzes.forWriting();
        QVERIFY(quiz.exec("insert into Quiz (name) values ('Lungs')"));
        QVERIFY(quiz.exec("insert into Quiz (name) values ('Other')"));
        QVERIFY(quiz.exec("insert into QuizItem (quiz_id, item_id) values (2, 2)"));

        ManageQuizWindow *editor = ManageQuizWindow::instance();
        editor->loadQuiz("Lungs");
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        // Every ordinary point of LU: the channel is complete.
        QListWidget *available = editor->availablePointsListbox;
        for (int row = 0; row < available->count(); ++row)
            if (available->item(row)->text() != "LU All")
                available->item(row)->setSelected(true);
        QCOMPARE(available->selectedItems().size(), 3);

        QElapsedTimer clock;
        {
            LockHolder lock(quizPath(), LockHolder::Kind(kind), releaseAfterMs);
            QVERIFY(lock.held());
            clock.start();
            QTest::mouseClick(editor->AddToQuizButton, Qt::LeftButton);
            // The click returns once the program has stored the addition or
            // given up waiting and said so; only then is a lock held past
            // the wait let go.
            QCOMPARE(messages, stored ? QStringList{} : QStringList{DBUtils::DatabaseErrorMessage});
        }
        const QList<int> expected = stored ? QList<int>{1} : QList<int>{};
        QList<int> items;
        for (SqlStatement q = quiz.select("select item_id from QuizItem where quiz_id = 1 order by item_id");
             q.isValid() && !q.atEnd(); q.next())
            items << q.integer(0);
        QCOMPARE(items, expected);
        QCOMPARE(quiz.select("select count(*) from QuizItem where quiz_id = 2").integer(0), 1);
        QCOMPARE(messages, stored ? QStringList{} : QStringList{DBUtils::DatabaseErrorMessage});
        QVERIFY(!quiz.inTransaction());
        QCOMPARE(editor->usedPointsListbox->count(), stored ? 1 : 0);
        if (!stored)
            QVERIFY(clock.elapsed() >= SqlConnection::BusyTimeoutMs - 100);
    }

    // A change that fails part-way (here the last write of a channel's
    // collapse) leaves the quiz exactly as it was, and the user is told.
    void quizChangeFailingPartWay_data() {
        // clang-format off
        QTest::addColumn<QString>("action");
        QTest::newRow("adding the last point of a channel") << "add";
        QTest::newRow("removing several points") << "remove";
        // clang-format on
    }
    void quizChangeFailingPartWay() {
        QFETCH(QString, action);
        app->currLang = Strings::loadLangFilesFromDisk();
        app->myDBUtils = std::make_unique<DBUtils>();
        SqlConnection &quiz = *app->myDBUtils->quizzes.forWriting();
        QVERIFY(quiz.exec("insert into Quiz (name) values ('Lungs')"));
        QVERIFY(quiz.exec("insert into QuizItem (quiz_id, item_id) values (1, 2), (1, 3), (1, 5)"));
        // Refuses the overview entry of LU (rowid 1), and the removal of ST All
        // (rowid 5).
        QVERIFY(quiz.exec("CREATE TRIGGER refuse BEFORE INSERT ON QuizItem WHEN NEW.item_id = 1 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QVERIFY(quiz.exec("CREATE TRIGGER keep BEFORE DELETE ON QuizItem WHEN OLD.item_id = 5 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

        ManageQuizWindow *editor = ManageQuizWindow::instance();
        editor->loadQuiz("Lungs");
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QListWidget *list = action == "add" ? static_cast<QListWidget *>(editor->availablePointsListbox)
                                            : static_cast<QListWidget *>(editor->usedPointsListbox);
        for (int row = 0; row < list->count(); ++row) {
            const QString name = list->item(row)->text();
            list->item(row)->setSelected(action == "add" ? name == "LU 7 Lieque" : name != "LU 5 Chize");
        }
        QCOMPARE(list->selectedItems().size(), action == "add" ? 1 : 2);
        QTest::mouseClick(action == "add" ? editor->AddToQuizButton : editor->RemoveItemButton, Qt::LeftButton);

        QList<int> items;
        for (SqlStatement q = quiz.select("select item_id from QuizItem where quiz_id = 1 order by item_id");
             q.isValid() && !q.atEnd(); q.next())
            items << q.integer(0);
        QCOMPARE(items, (QList<int>{2, 3, 5}));
        QCOMPARE(messages, QStringList{DBUtils::DatabaseErrorMessage});
        QVERIFY(!quiz.inTransaction());
        QCOMPARE(editor->usedPointsListbox->count(), 3);
    }

    // A quiz that cannot be read when its editor opens is told, not shown as
    // empty, and the file is not written to afterwards in the run.
    void quizReadFailureInEditor() {
        app->currLang = Strings::loadLangFilesFromDisk();
        app->myDBUtils = std::make_unique<DBUtils>();
        SqlConnection &quiz = *app->myDBUtils->quizzes.forWriting();
        QVERIFY(quiz.exec("insert into Quiz (name) values ('Lungs')"));
        QVERIFY(quiz.exec("insert into QuizItem (quiz_id, item_id) values (1, 2)"));
        SqlConnection other;
        QVERIFY(other.open(quizPath(), key(), SqlConnection::OpenMode::ReadWrite));
        QVERIFY(other.exec("ALTER TABLE QuizItem RENAME TO QuizItem_elsewhere"));

        ManageQuizWindow *editor = ManageQuizWindow::instance();
        editor->loadQuiz("Lungs");
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QCOMPARE(messages, QStringList{DBUtils::DatabaseErrorMessage});

        QVERIFY(other.exec("ALTER TABLE QuizItem_elsewhere RENAME TO QuizItem"));
        other.close();
        const QByteArray before = bytesOf(quizPath());
        QListWidget *available = editor->availablePointsListbox;
        for (int row = 0; row < available->count(); ++row)
            available->item(row)->setSelected(available->item(row)->text() == "LU 7 Lieque");
        QCOMPARE(available->selectedItems().size(), 1);
        QTest::mouseClick(editor->AddToQuizButton, Qt::LeftButton);
        QCOMPARE(messages, QStringList(2, DBUtils::DatabaseErrorMessage));
        QVERIFY(bytesOf(quizPath()) == before);
        QCOMPARE(quiz.select("select count(*) from QuizItem").integer(0), 1);
    }

    // A schema repair that cannot be made is reported, ends the start and
    // leaves the file as it was.
    void quizSchemaRepairFailing_data() {
        // clang-format off
        QTest::addColumn<QStringList>("existing");
        QTest::newRow("Quiz is a view") << QStringList{"CREATE VIEW Quiz AS SELECT 1 AS id, 'x' AS name", DBUtils::QuizItemTableSQL};
        QTest::newRow("QuizItem is a view") << QStringList{DBUtils::QuizTableSQL, "INSERT INTO Quiz (name) VALUES ('kept')", "CREATE VIEW QuizItem AS SELECT 1 AS item_id"};
        // clang-format on
    }
    void quizSchemaRepairFailing() {
        QFETCH(QStringList, existing);
        QVERIFY(Utilities::makePrivateFolder(Strings::perUserFolder()));
        QVERIFY(TestSupport::createDatabase(quizPath(), existing));
        const QByteArray before = bytesOf(quizPath());
        // The databases as the application opens them: it tells the user
        // what failed and ends the program.
        app->connectDatabases();
        DBUtils &db = *app->myDBUtils;
        QVERIFY(db.quitRequested());
        QCOMPARE(messages, QStringList{DBUtils::DatabaseErrorMessage});
        QVERIFY(bytesOf(quizPath()) == before);
    }

    // --- language files ----------------------------------------------------------

    // Language files too large or nested too deep are refused before they are
    // parsed: lang.dat stops the start with its message, currlang.dat gives
    // English. How fast they are refused is measured by the language-file
    // benchmark.
    void languageFileLimits_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("lang");     // empty: the fixture's
        QTest::addColumn<QByteArray>("currLang"); // empty: none
        QTest::addColumn<QString>("failure");     // empty: the start goes on
        QTest::addColumn<QString>("language");    // what the start reads then
        const QByteArray good = TestSupport::sampleLangXml();
        QTest::newRow("lang.dat a million elements deep") << langDat("<Root><English>" + QByteArray("<a>").repeated(1000000)) << QByteArray() << "the language file is nested too deeply" << QString();
        QTest::newRow("lang.dat over 4 MB") << langDat("<Root><English><VERSION>" + QByteArray(5 * 1024 * 1024, 'v') + "</VERSION></English></Root>") << QByteArray() << "the language file is too large" << QString();
        QTest::newRow("lang.dat 33 deep") << langDat("<Root>" + QByteArray("<a>").repeated(32) + "x" + QByteArray("</a>").repeated(32) + "</Root>") << QByteArray() << "the language file is nested too deeply" << QString();
        const QByteArray spanish = QString("<Base>Espa\u00f1ol</Base>").toUtf8();
        QTest::newRow("currlang.dat deep, within 64 KB") << QByteArray() << currLangDat("<Base>" + QByteArray("<a>").repeated(5000) + "Espa") << QString() << Strings::English;
        // The language comes before the nesting: the depth of the whole file
        // counts, not only that of what the language is read from. The root
        // element is the first level.
        const auto nestedAfterLanguage = [](int depth) {
            return QString("<Base>Espa\u00f1ol").toUtf8() + QByteArray("<a>").repeated(depth - 1) +
                   QByteArray("</a>").repeated(depth - 1) + "</Base>";
        };
        QTest::newRow("currlang.dat nested too deep after its language") << QByteArray() << currLangDat(nestedAfterLanguage(Strings::MaxXmlDepth + 1)) << QString() << Strings::English;
        QTest::newRow("currlang.dat as deep as allowed") << QByteArray() << currLangDat(nestedAfterLanguage(Strings::MaxXmlDepth)) << QString() << Strings::Spanish;
        QTest::newRow("currlang.dat over 64 KB") << QByteArray() << currLangDat(spanish + "<!--" + QByteArray(40 * 1024, 'c') + "-->") << QString() << Strings::English;
        QTest::newRow("currlang.dat just within its limits") << QByteArray() << currLangDat(spanish + "<!--" + QByteArray(20 * 1024, 'c') + "-->") << QString() << Strings::Spanish;
        // clang-format on
    }
    void languageFileLimits() {
        QFETCH(QByteArray, lang);
        QFETCH(QByteArray, currLang);
        QFETCH(QString, failure);
        QFETCH(QString, language);
        if (!lang.isEmpty())
            QVERIFY(writeBytes(QDir(resources.path()).filePath("lang.dat"), lang));
        if (!currLang.isEmpty()) {
            QVERIFY(Utilities::makePrivateFolder(Strings::perUserFolder()));
            QVERIFY(writeBytes(Strings::currLangPath(), currLang));
        }
        QString read, error;
        try {
            read = Strings::loadLangFilesFromDisk();
        } catch (const Strings::LangFileError &e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(error, failure);
        if (failure.isEmpty()) {
            QCOMPARE(read, language);
            // The file stays as it was.
            QCOMPARE(bytesOf(Strings::currLangPath()), currLang);
        } else {
            // Through the start, the start-up failure message.
            QVERIFY(!app->Event_Open());
            QCOMPARE(messages, QStringList{"Tessaly cannot start: " + failure + ".  Please re-install and try again."});
        }
    }

    // A text of any length from the language file shows in its label cut to
    // the label, not painted at its length (the language-file benchmark
    // measures how long the splash window takes to show it).
    void longTextFittedToLabel() {
        const QByteArray xml =
            "<Root><English><VERSION>" + QByteArray(2 * 1024 * 1024, 'V') + "</VERSION></English></Root>";
        QVERIFY(writeBytes(QDir(resources.path()).filePath("lang.dat"), langDat(xml)));
        app->currLang = Strings::loadLangFilesFromDisk();
        delete SplashScreen::existingInstance();
        SplashScreen *splash = SplashScreen::instance(); // shows the version as it is made
        splash->show();
        QVERIFY(QTest::qWaitForWindowExposed(splash));
        const QString shown = splash->VersionLabel->text();
        QVERIFY(shown.size() < 200);
        QVERIFY(shown.startsWith("VVV"));
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(QFontMetrics(splash->VersionLabel->font()).horizontalAdvance(shown) <=
                splash->VersionLabel->contentsRect().width());
        delete splash;
    }

    // --- pictures -----------------------------------------------------------------

    // A picture too large to decode whole is decoded scaled down and still
    // shows; one that cannot be decoded is logged with its name and why.
    void hugeAndBrokenPictures() {
        const TestSupport::DebugLogOn debugLog; // the test reads the log
        QImage huge(8000, 8000, QImage::Format_Grayscale8);
        huge.fill(90);
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(huge.save(&buffer, "JPEG", 10));
        }
        huge = QImage();
        const QString hinh = QDir(resources.path()).filePath("hinh.dat");
        QVERIFY(TestSupport::addPicture(hinh, "huge", jpeg));
        QByteArray broken = TestSupport::encodeImage(20, 20, "PNG");
        broken.truncate(broken.size() / 2);
        QVERIFY(TestSupport::addPicture(hinh, "broken", broken));
        QVERIFY(TestSupport::addPicture(hinh, "not a picture", "GIF89a and so on"));

        DBUtils db;
        const QImage picture = db.getDBImageNamed("huge");
        QVERIFY(!picture.isNull());
        // As large as the limit allows: one pixel more each way would pass it.
        QVERIFY(qint64(picture.width()) * picture.height() <= PictureDecoder::MaxDecodedPixels);
        QVERIFY2(qint64(picture.width() + 1) * (picture.height() + 1) > PictureDecoder::MaxDecodedPixels,
                 qPrintable(QString("%1 x %2").arg(picture.width()).arg(picture.height())));
        QCOMPARE(picture.width(), picture.height());
        QVERIFY(qAbs(qGray(picture.pixel(picture.width() / 2, picture.height() / 2)) - 90) < 16);

        logLines.clear();
        QVERIFY(db.getDBImageNamed("broken").isNull());
        QVERIFY(db.getDBImageNamed("not a picture").isNull());
        QCOMPARE(logLines.size(), 2);
        QVERIFY(logLines[0].contains("\"broken\"") && logLines[0].size() > QString("\"broken\": ").size() + 30);
        QVERIFY(logLines[1].contains("\"not a picture\"") && logLines[1].contains("neither JPEG nor PNG"));
    }
};

TestUserData *TestUserData::current = nullptr;

void TestUserData::handler(QtMsgType, const QMessageLogContext &context, const QString &message) {
    if (current && context.category && QByteArray(context.category) == "tessaly" &&
        message.startsWith("Cannot decode the picture"))
        current->logLines << message;
}

TESSALY_TEST_MAIN(TestUserData)
#include "tst_userdata.moc"
