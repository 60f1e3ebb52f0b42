/*
 * Tests how DBUtils starts: it opens the two resource databases, tu.dat and hinh.dat, from a
 * resource folder that the test redirects, and it creates and checks the per-user notes.dat and
 * quiz.dat. Before each test the user folders are reset, the fixture resources are written again
 * and a new App is made. The message-box handler is replaced once, so every message the program
 * shows is collected in a list and can be compared. Tests either make a DBUtils directly or go
 * through App::connectDatabases, and then inspect schemas, row counts and file bytes by opening
 * the files read only with SqlConnection.
 */
#include "App.h"
#include "MsgBox.h"
#include "Settings.h"
#include "Strings.h"
#include "DBUtils.h"
#include "TestSupport.h"

#include <QApplication>
#include <QtTest>

namespace {
// Both paths come from UserFile, so the tests follow wherever the program puts the user's files.
QString notesPath() { return UserFile::path(UserFile::Kind::Notes); }
QString quizPath() { return UserFile::path(UserFile::Kind::Quizzes); }
} // namespace

// Opening the four databases at start-up, creating the user's files, and the
// quiz schema check, on a resource folder and per-user folder of the test's own.
class TestDBUtils : public QObject {
    Q_OBJECT
    QTemporaryDir resources;
    // Every text passed to the message-box handler, in order. It is cleared before each test.
    QStringList messages;
    // Made in init and destroyed in cleanup, so each test has its own App.
    std::unique_ptr<App> app;

    // Lists every object as "name: sql", sorted by name, leaving out those whose names start with
    // "sqlite". A file that does not open gives the single entry "<unreadable>", so comparisons
    // against it fail.
    QStringList schemaOf(const QString &path) {
        SqlConnection db;
        if (!db.open(path, Settings::DatabaseKey, SqlConnection::OpenMode::ReadOnly))
            return {"<unreadable>"};
        QStringList out;
        for (SqlStatement q = db.select("select name, sql from sqlite_master where name not like 'sqlite%' "
                                        "order by name");
             q.isValid() && !q.atEnd(); q.next())
            out << q.text(0) + ": " + q.text(1);
        return out;
    }
    // Opens read only and returns column 0 of the first row. The result of the open is not
    // checked.
    int count(const QString &path, const QString &sql) {
        SqlConnection db;
        db.open(path, Settings::DatabaseKey, SqlConnection::OpenMode::ReadOnly);
        return db.select(sql).integer(0);
    }
    // Returns the whole contents of the file. For a missing file or a folder the open fails, and
    // the result is empty.
    QByteArray bytesOf(const QString &path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    // Set once for the whole run: resources are read from the temporary folder, and messages are
    // added to the list instead of being shown.
    void initTestCase() {
        App::setResourcesFolderOverride(resources.path());
        setMsgBoxHandler([this](const QString &m) { messages << m; });
    }
    // Folders are reset and fixtures written again before the App is made, so damage one row does
    // to a resource file does not reach the next row.
    void init() {
        messages.clear();
        TestSupport::resetUserFolders();
        TestSupport::writeFixtureResources(resources.path());
        app = std::make_unique<App>();
    }
    void cleanup() { app.reset(); }

    void firstStartCreatesUserFiles() {
        DBUtils db;
        QVERIFY(!db.quitRequested());
        QVERIFY(messages.isEmpty());
        // The two resource databases are open, and both user files give a writable connection.
        QVERIFY(db.txtDB.isOpen() && db.imgDB.isOpen() && db.notes.forWriting() && db.quizzes.forWriting());
        // The stored table text must equal the program's own definition exactly.
        QCOMPARE(schemaOf(notesPath()), QStringList({"notes: " + DBUtils::NotesTableSQL}));
        QCOMPARE(schemaOf(quizPath()),
                 QStringList({"DeleteQuizTrigger: " + DBUtils::QuizTriggerSQL, "Quiz: " + DBUtils::QuizTableSQL,
                              "QuizItem: " + DBUtils::QuizItemTableSQL}));
        QVERIFY(!bytesOf(notesPath()).startsWith("SQLite format 3"));
        QVERIFY(!bytesOf(quizPath()).startsWith("SQLite format 3"));
    }

    void laterStartLeavesGoodFilesAlone() {
        { DBUtils first; }
        // The first DBUtils created the quiz file. A quiz and one of its entries are then added,
        // and the second start must keep both the schema and the rows.
        QVERIFY(TestSupport::createDatabase(quizPath(), {"INSERT INTO Quiz (name) VALUES ('Mine')",
                                                         "INSERT INTO QuizItem (item_id, quiz_id) VALUES (5, 1)"}));
        const QStringList before = schemaOf(quizPath());
        DBUtils second;
        QVERIFY(!second.quitRequested());
        QCOMPARE(schemaOf(quizPath()), before);
        QCOMPARE(count(quizPath(), "select count(*) from Quiz"), 1);
        QCOMPARE(count(quizPath(), "select count(*) from QuizItem"), 1);
    }

    // The stored quiz schema is compared with the program's; what differs is
    // dropped and made again, what is missing is made, and the delete trigger
    // is always there afterwards.
    void quizSchemaCheck_data() {
        // clang-format off
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<int>("quizRows");
        QTest::addColumn<int>("itemRows");
        // quiz and item are the program's own definitions. fill1 adds one quiz, and fill2 adds an
        // entry for quiz id 1.
        const QString quiz = DBUtils::QuizTableSQL, item = DBUtils::QuizItemTableSQL;
        const QString fill1 = "INSERT INTO Quiz (name) VALUES ('A')";
        const QString fill2 = "INSERT INTO QuizItem (item_id, quiz_id) VALUES (3, 1)";
        // Dropping Quiz loses its quizzes; their entries go with them, or the
        // next quiz made, which gets a freed id, would start with them.
        QTest::newRow("other Quiz definition: dropped, empty") << QStringList{"CREATE TABLE Quiz (id integer, name text, extra text)", item, "INSERT INTO Quiz VALUES (1, 'A', 'x')", fill2} << 0 << 0;
        // Dropping Quiz takes its trigger with it: the trigger must be made
        // again, although the file had one when it was read.
        QTest::newRow("other Quiz definition with the trigger in place: trigger made again") << QStringList{"CREATE TABLE Quiz (id integer, name text, extra text)", item, DBUtils::QuizTriggerSQL, "INSERT INTO Quiz VALUES (1, 'A', 'x')", fill2} << 0 << 0;
        // QuizItem is kept, but its entry belongs to no quiz and is expected to be removed.
        QTest::newRow("no Quiz: made, entries of no quiz go") << QStringList{item, fill2} << 0 << 0;
        // Quiz matches, so its row stays. QuizItem is made new and empty.
        QTest::newRow("no QuizItem: made, Quiz keeps rows") << QStringList{quiz, fill1} << 1 << 0;
        // Definitions that differ only in letter case count as equal, so neither table is dropped
        // and both rows stay.
        QTest::newRow("letter case differs only: kept") << QStringList{quiz.toLower(), item.toUpper(), fill1, fill2} << 1 << 1;
        // Only QuizItem differs, so only it is dropped. Quiz keeps its row.
        QTest::newRow("other QuizItem definition: dropped") << QStringList{quiz, "CREATE TABLE QuizItem (a, b)", fill1, "INSERT INTO QuizItem VALUES (1, 2)"} << 1 << 0;
        // The file holds only an unrelated table, so every quiz object must be made.
        QTest::newRow("empty file: everything made") << QStringList{"CREATE TABLE unrelated (x)"} << 0 << 0;
        // No statements: a file of 0 bytes, as a start cut short may leave.
        QTest::newRow("0-byte file: everything made, no quiz") << QStringList{} << 0 << 0;
        // clang-format on
    }
    void quizSchemaCheck() {
        QFETCH(QStringList, existing);
        QFETCH(int, quizRows);
        QFETCH(int, itemRows);
        // The per-user folder must exist before a file is written into it.
        QDir().mkpath(Strings::perUserFolder());
        // An empty list stands for a file of 0 bytes, written directly with QFile.
        if (existing.isEmpty()) {
            QFile empty(quizPath());
            QVERIFY(empty.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(TestSupport::createDatabase(quizPath(), existing));
        }
        DBUtils db;
        QVERIFY(!db.quitRequested());
        QVERIFY(messages.isEmpty());
        const QStringList schema = schemaOf(quizPath());
        // The check ignores letter case because the "letter case differs only" row keeps a
        // lower-cased Quiz definition.
        QVERIFY(schema.contains("Quiz: " + DBUtils::QuizTableSQL, Qt::CaseInsensitive));
        QVERIFY(schema.contains("DeleteQuizTrigger: " + DBUtils::QuizTriggerSQL));
        QCOMPARE(count(quizPath(), "select count(*) from Quiz"), quizRows);
        QCOMPARE(count(quizPath(), "select count(*) from QuizItem"), itemRows);

        // A quiz made now starts empty.
        QVERIFY(db.quizzes.forWriting()->exec("INSERT INTO Quiz (name) VALUES ('New')"));
        // The id of the quiz just made. Finding no QuizItem rows for it shows that an id reused
        // after a drop brings no old entries.
        const int fresh = db.quizzes.forReading()->select("select id from Quiz where name = 'New'").integer(0);
        QCOMPARE(db.quizzes.forReading()->select("select count(*) from QuizItem where quiz_id = ?", {fresh}).integer(0),
                 0);

        // Deleting a quiz removes its entries and no other.
        QVERIFY(db.quizzes.forWriting()->exec("INSERT INTO Quiz (name) VALUES ('T1')"));
        QVERIFY(db.quizzes.forWriting()->exec("INSERT INTO Quiz (name) VALUES ('T2')"));
        const int t1 = db.quizzes.forReading()->select("select id from Quiz where name = 'T1'").integer(0);
        const int t2 = db.quizzes.forReading()->select("select id from Quiz where name = 'T2'").integer(0);
        // Adds two entries for T1 and one for T2, bound in that order.
        QVERIFY(db.quizzes.forWriting()->exec("INSERT INTO QuizItem (item_id, quiz_id) VALUES (1, ?), (2, ?), (3, ?)",
                                              {t1, t1, t2}));
        // Deleting T1 must fire the trigger: T1's two entries go, and T2's one entry stays.
        QVERIFY(db.quizzes.forWriting()->exec("DELETE FROM Quiz WHERE id = ?", {t1}));
        QCOMPARE(db.quizzes.forReading()->select("select count(*) from QuizItem where quiz_id = ?", {t1}).integer(0),
                 0);
        QCOMPARE(db.quizzes.forReading()->select("select count(*) from QuizItem where quiz_id = ?", {t2}).integer(0),
                 1);
    }

    // Files that cannot be used end start-up with the message, and the user's
    // existing files are never replaced.
    void unusableFiles_data() {
        // clang-format off
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        // The message shown for failures in the per-user files. The resource rows give their own
        // messages in full.
        const QString dbError = DBUtils::DatabaseErrorMessage;
        QTest::newRow("no picture database") << "hinh-missing" << "Sorry, there was an error connecting to the images database.  Please re-install and try again.";
        QTest::newRow("content database with wrong key") << "tu-wrongkey" << "Sorry, there was an error connecting to the database.  Please re-install and try again.";
        QTest::newRow("content database is a folder") << "tu-folder" << "Sorry, there was an error connecting to the database.  Please re-install and try again.";
        // SQLite opens an empty file as an empty database; without its table
        // the file is no content.
        QTest::newRow("empty picture database") << "hinh-empty" << "Sorry, there was an error connecting to the images database.  Please re-install and try again.";
        QTest::newRow("picture database without its table") << "hinh-notable" << "Sorry, there was an error connecting to the images database.  Please re-install and try again.";
        QTest::newRow("empty content database") << "tu-empty" << "Sorry, there was an error connecting to the database.  Please re-install and try again.";
        QTest::newRow("content database without its table") << "tu-notable" << "Sorry, there was an error connecting to the database.  Please re-install and try again.";
        QTest::newRow("per-user folder is a file") << "userfolder-file" << dbError;
        QTest::newRow("notes cannot be created") << "notes-uncreatable" << dbError;
        // clang-format on
    }
    void unusableFiles() {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        const QString res = resources.path();
        const QString user = Strings::perUserFolder();
        // Only the parent of the per-user folder is made, so the "userfolder-file" setup can put a
        // file where the folder belongs.
        QDir().mkpath(QFileInfo(user).path());
        // Writes 5000 bytes of 'n', which make no database.
        auto writeText = [](const QString &path) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(5000, 'n'));
        };
        // Makes an encrypted database under a different password. Return values are not checked in
        // this setup.
        auto wrongKey = [](const QString &path) {
            SqlConnection other;
            other.open(path, "notthekey", SqlConnection::OpenMode::Create);
            other.exec("CREATE TABLE t (x)");
        };
        // Writes a real notes database and cuts it to 300 bytes.
        auto truncated = [](const QString &path) {
            TestSupport::createDatabase(path, {"CREATE TABLE notes (x)", "INSERT INTO notes VALUES ('my note')"});
            QFile f(path);
            f.open(QIODevice::ReadWrite);
            f.resize(300);
        };
        // Leaves a file of 0 bytes at the path in place of any fixture.
        auto empty = [](const QString &path) {
            QFile::remove(path);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
        };
        // Replaces the file with a database that holds only an unrelated table.
        auto noTable = [](const QString &path) {
            QFile::remove(path);
            TestSupport::createDatabase(path, {"CREATE TABLE unrelated (x)"});
        };
        // Set only when a setup damages a user file. It stays empty for the resource and folder
        // setups.
        QString userFile;
        // Each setup name matches at most one of these tests, which picks both the file and the
        // damage.
        if (setup == "hinh-missing")
            QFile::remove(QDir(res).filePath("hinh.dat"));
        if (setup == "hinh-empty")
            empty(QDir(res).filePath("hinh.dat"));
        if (setup == "hinh-notable")
            noTable(QDir(res).filePath("hinh.dat"));
        if (setup == "tu-empty")
            empty(QDir(res).filePath("tu.dat"));
        if (setup == "tu-notable")
            noTable(QDir(res).filePath("tu.dat"));
        if (setup == "tu-wrongkey") {
            QFile::remove(QDir(res).filePath("tu.dat"));
            wrongKey(QDir(res).filePath("tu.dat"));
        }
        if (setup == "tu-folder") {
            QFile::remove(QDir(res).filePath("tu.dat"));
            QDir(res).mkdir("tu.dat");
        }
        if (setup == "userfolder-file")
            writeText(user);
        // User-file setups start with "notes" or "quiz" and end with the damage. Of this test's
        // rows, only "notes-uncreatable" takes this branch.
        if (setup.startsWith("notes") || setup.startsWith("quiz")) {
            QDir().mkpath(user);
            userFile = QDir(user).filePath(setup.startsWith("notes") ? "notes.dat" : "quiz.dat");
            if (setup.endsWith("wrongkey"))
                wrongKey(userFile);
            if (setup.endsWith("text"))
                writeText(userFile);
            if (setup.endsWith("truncated"))
                truncated(userFile);
            if (setup.endsWith("folder"))
                QDir().mkpath(userFile);
            // A link into a folder that does not exist: the file cannot be made.
            if (setup.endsWith("uncreatable"))
                QVERIFY(QFile::link(QDir(resources.path()).filePath("no-such-folder/notes.dat"), userFile));
        }
        // Records whether the file was there and what bytes it held, so the checks below can show
        // that the failed start neither made nor changed it.
        const bool existed = !userFile.isEmpty() && QFileInfo::exists(userFile);
        const QByteArray before = userFile.isEmpty() ? QByteArray() : bytesOf(userFile);

        // The databases as the application opens them: it tells the user
        // what failed and ends the program.
        app->connectDatabases();
        DBUtils &db = *app->myDBUtils;
        QVERIFY(db.quitRequested());
        QVERIFY(app->quitRequested());
        QVERIFY(app->exitCode() != 0);
        QCOMPARE(messages, QStringList{message}); // said once, never repeated
        for (const QString &m : messages)
            QVERIFY(!m.contains(Settings::DatabaseKey));
        if (!userFile.isEmpty()) {
            QCOMPARE(QFileInfo::exists(userFile), existed);
            QCOMPARE(bytesOf(userFile), before);
        }
        // The file standing where the folder belongs is left in place, not replaced by a folder.
        if (setup == "userfolder-file")
            QVERIFY(QFileInfo(user).isFile());
    }

    // A notes.dat or quiz.dat that is there but cannot be opened does not end
    // the start: the file is left as it is, the user is told once which file
    // it is, where, and that moving it away gives a new one; the other file
    // is used as usual.
    void userFileThatCannotBeOpened_data() {
        // clang-format off
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("damage");
        // Twelve rows: each of the two files combined with each of six kinds of damage.
        for (const char *file : {"notes.dat", "quiz.dat"})
            for (const char *damage :
                 {"wrong key", "not a database", "1 byte", "cut to 300 bytes", "a folder", "a loop of links"})
                QTest::addRow("%s, %s", file, damage) << QString(file) << QString(damage);
        // clang-format on
    }
    void userFileThatCannotBeOpened() {
        QFETCH(QString, file);
        QFETCH(QString, damage);
        QVERIFY(QDir().mkpath(Strings::perUserFolder()));
        const QString path = QDir(Strings::perUserFolder()).filePath(file);
        const bool notes = file == "notes.dat";
        if (damage == "wrong key") {
            SqlConnection other;
            QVERIFY(other.open(path, "notthekey", SqlConnection::OpenMode::Create));
            QVERIFY(other.exec("CREATE TABLE t (x)"));
        } else if (damage == "not a database") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(QByteArray(5000, 'n')), 5000);
        } else if (damage == "1 byte") {
            // SQLite takes a file of one byte for an empty database.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write("n", 1), 1);
        } else if (damage == "a loop of links") {
            // The two links point at each other, so resolving either one never reaches a file.
            QVERIFY(QFile::link(path + ".loop", path));
            QVERIFY(QFile::link(path, path + ".loop"));
        } else if (damage == "cut to 300 bytes") {
            QVERIFY(TestSupport::createDatabase(path, {"CREATE TABLE notes (x)", "INSERT INTO notes VALUES ('mine')"}));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(300));
        } else {
            // The remaining damage, "a folder", puts a folder at the file's path.
            QVERIFY(QDir().mkpath(path));
        }
        // For the folder and the link loop the read fails, so these bytes are empty.
        const QByteArray before = bytesOf(path);

        // Unlike in unusableFiles, connectDatabases returns true here: one unusable user file does
        // not end the start.
        QVERIFY(app->connectDatabases());
        DBUtils &db = *app->myDBUtils;
        QVERIFY(!db.quitRequested());
        QVERIFY(!app->quitRequested());
        // broken is the damaged file's UserFile, and other is the undamaged one.
        UserFile &broken = notes ? db.notes : db.quizzes;
        UserFile &other = notes ? db.quizzes : db.notes;
        QCOMPARE(broken.state(), UserFile::State::Unavailable);
        // An Unavailable file gives no connection, not even one for reading.
        QVERIFY(!broken.forReading());
        QCOMPARE(other.state(), UserFile::State::Usable);
        QVERIFY(other.forWriting());
        // Exactly one message is shown, the text that unavailableNotice builds for this kind and
        // path.
        QCOMPARE(messages, QStringList{UserFile::unavailableNotice(broken.kind(), path)});
        QVERIFY(messages[0].contains(QDir::toNativeSeparators(path)));
        QVERIFY(messages[0].contains(notes ? "your notes" : "your quizzes"));
        QVERIFY(messages[0].contains("unchanged"));
        QVERIFY(messages[0].contains("move it away"));
        QVERIFY(messages[0].contains("new, empty one"));
        QCOMPARE(bytesOf(path), before);
        // The damage stays as it was: the folder is still a folder and the link is still a link.
        QCOMPARE(QFileInfo(path).isDir(), damage == "a folder");
        QCOMPARE(QFileInfo(path).isSymLink(), damage == "a loop of links");
    }

    // A first start cut short can leave "notes.dat" without its table. It
    // holds no notes, so the table is made and notes can be saved again; a
    // table of anything else in the file stays.
    void notesFileWithoutItsTable_data() {
        // clang-format off
        QTest::addColumn<QStringList>("existing");
        // An empty list stands for a 0-byte notes file. The second row is a database that lacks
        // only the notes table.
        QTest::newRow("empty file") << QStringList{};
        QTest::newRow("database without the table") << QStringList{"CREATE TABLE unrelated (x)"};
        // clang-format on
    }
    void notesFileWithoutItsTable() {
        QFETCH(QStringList, existing);
        QDir().mkpath(Strings::perUserFolder());
        if (existing.isEmpty()) {
            QFile f(notesPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(TestSupport::createDatabase(notesPath(), existing));
        }
        DBUtils db;
        QVERIFY(!db.quitRequested());
        QVERIFY(messages.isEmpty());
        // The note can be saved only if the notes table was made with the expected columns.
        QVERIFY(db.notes.forWriting()->exec("insert into notes (item_id, item_type, value) values (?, ?, ?)",
                                            {7, "LU", "kept"}));
        const QStringList schema = schemaOf(notesPath());
        QVERIFY(schema.contains("notes: " + DBUtils::NotesTableSQL));
        // A table of anything else in the file is kept.
        if (!existing.isEmpty())
            QVERIFY(schema.contains("unrelated: CREATE TABLE unrelated (x)"));
    }

    void picturesByName() {
        const QString hinh = QDir(resources.path()).filePath("hinh.dat");
        // Pictures are added to the fixture hinh.dat before DBUtils opens it.
        QVERIFY(TestSupport::addPicture(hinh, "as jpeg", TestSupport::encodeImage(12, 8, "JPEG")));
        QVERIFY(TestSupport::addPicture(hinh, "as png", TestSupport::encodeImage(7, 5, "PNG")));
        QVERIFY(TestSupport::addPicture(hinh, "empty", QByteArray()));
        // Only the first 40 bytes of a PNG: the picture is stored but cannot be decoded.
        QVERIFY(TestSupport::addPicture(hinh, "damaged png", TestSupport::encodeImage(7, 5, "PNG").left(40)));
        // A name containing a quote, which would break the statement if pasted into the SQL.
        QVERIFY(TestSupport::addPicture(hinh, "O'Brien", TestSupport::encodeImage(3, 3, "PNG")));
        DBUtils db;
        // Matching sizes show that the stored bytes were decoded, from JPEG and PNG alike.
        QCOMPARE(db.getDBImageNamed("as jpeg").size(), QSize(12, 8));
        QCOMPARE(db.getDBImageNamed("as png").size(), QSize(7, 5));
        // A missing name, an empty blob and an undecodable blob each give a null image.
        QVERIFY(db.getDBImageNamed("no such picture").isNull());
        QVERIFY(db.getDBImageNamed("empty").isNull());
        QVERIFY(db.getDBImageNamed("damaged png").isNull());
        QCOMPARE(db.getDBImageNamed("O'Brien").size(), QSize(3, 3));
    }

    void contentQueries() {
        DBUtils db;
        // The fixture content has a row of type "LU" whose point_name is the one compared below.
        SqlStatement ok = db.txtDBSQLSelect("select point_name from PointInformation where type = ?", {"LU"});
        QVERIFY(ok.isValid());
        QCOMPARE(ok.text("point_name"), QString("LU 1 Zhongfu"));
        // A statement naming a table that does not exist gives an invalid result.
        QVERIFY(!db.txtDBSQLSelect("select nothing from nowhere").isValid());
        // The content files are opened read only.
        QVERIFY(!db.txtDB.exec("delete from PointInformation"));
    }
};

TESSALY_TEST_MAIN(TestDBUtils)
#include "tst_dbutils.moc"
