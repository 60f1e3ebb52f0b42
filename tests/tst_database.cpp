#include "Settings.h"
#include "Database.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QtTest>

#include <functional>

#include <sqlite3.h>

class TestDatabase : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // All test files go in this one folder, which QTemporaryDir removes when the test object is
    // destroyed.
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    // The key the application uses, as bytes. Tests that need a wrong password pass a literal
    // instead.
    static QByteArray key() { return QByteArray(Settings::DatabaseKey); }

private slots:
    void writtenFileIsEncryptedAndReopens() {
        const QString file = path("enc.dat");
        // createDatabase writes through the layer with the key. The raw reads below then check
        // that neither the plain SQLite header, nor the inserted text, nor the schema text appear
        // anywhere in the file.
        QVERIFY(
            TestSupport::createDatabase(file, {"CREATE TABLE t (v text)", "INSERT INTO t VALUES ('secret words')"}));
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        QVERIFY(!bytes.contains("secret words"));
        QVERIFY(!bytes.contains("CREATE TABLE"));

        SqlConnection db;
        // Opening again read only with the same key shows the encryption round-trips. On failure,
        // lastError is printed in the test output.
        QVERIFY2(db.open(file, key(), SqlConnection::OpenMode::ReadOnly), qPrintable(db.lastError()));
        SqlStatement q = db.select("select v from t");
        QVERIFY(q.isValid());
        QCOMPARE(q.text(0), QString("secret words"));
    }

    // The layer derives the key of an existing file itself: a file keyed by
    // SQLCipher's own derivation from the password, with the pinned
    // parameters, opens through the layer and reads back; with another
    // password it does not.
    void fileKeyedBySqlcipherOpensThroughTheLayer() {
        const QString file = path("keyed-by-sqlcipher.dat");
        sqlite3 *handle = nullptr;
        QCOMPARE(
            sqlite3_open_v2(file.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
        QCOMPARE(sqlite3_key(handle, Settings::DatabaseKey, int(strlen(Settings::DatabaseKey))), SQLITE_OK);
        // The loop stops at the null pointer that ends SqlConnection::CipherPragmas.
        for (const char *const *pragma = SqlConnection::CipherPragmas; *pragma; ++pragma)
            QCOMPARE(sqlite3_exec(handle, *pragma, nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(
            sqlite3_exec(handle, "CREATE TABLE t (v text); INSERT INTO t VALUES ('kept');", nullptr, nullptr, nullptr),
            SQLITE_OK);
        // Closing the handle finishes the file before the layer opens it.
        sqlite3_close(handle);

        SqlConnection db;
        QVERIFY2(db.open(file, key(), SqlConnection::OpenMode::ReadOnly), qPrintable(db.lastError()));
        QCOMPARE(db.select("select v from t").text(0), QString("kept"));
        db.close();
        // After close() the same connection object is reused. A different password must make open
        // return false.
        QVERIFY(!db.open(file, "zarVio7K", SqlConnection::OpenMode::ReadOnly));
    }

    // A file must stay readable by a library whose defaults differ: opening it
    // with the SQLCipher 3 parameters spelled out by hand, and nothing from
    // our own wrapper, must work.
    void formatIsPinnedToExplicitCipherParameters() {
        const QString file = path("pinned.dat");
        QVERIFY(TestSupport::createDatabase(file, {"CREATE TABLE t (v integer)", "INSERT INTO t VALUES (42)"}));

        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_key(db, Settings::DatabaseKey, int(strlen(Settings::DatabaseKey))), SQLITE_OK);
        // These three settings are the format the layer is expected to write. If the file had any
        // other page size, derivation count or HMAC setting, the read below would fail.
        for (const char *pragma :
             {"PRAGMA cipher_page_size = 1024", "PRAGMA kdf_iter = 64000", "PRAGMA cipher_use_hmac = ON"})
            QCOMPARE(sqlite3_exec(db, pragma, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "select v from t", -1, &stmt, nullptr), SQLITE_OK);
        // A returned row holding 42 shows that the page was decrypted with these settings.
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(stmt, 0), 42);
        sqlite3_finalize(stmt);
        sqlite3_close(db);

        // A different page size is a different format: the explicit settings
        // really are in force, not just defaults that happen to match.
        QCOMPARE(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_key(db, Settings::DatabaseKey, int(strlen(Settings::DatabaseKey)));
        sqlite3_exec(db, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr);
        QVERIFY(sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK);
        sqlite3_close(db);
    }

    // The layer's own cipher parameters, not the library's defaults, make the
    // format: with the process-wide defaults changed, a file created through
    // the layer still opens by hand with the SQLCipher 3 parameters, and not
    // with the changed defaults.
    void cipherParametersAppliedOverLibraryDefaults_data() {
        // clang-format off
        QTest::addColumn<QByteArrayList>("defaults");
        QTest::newRow("page size") << QByteArrayList{"PRAGMA cipher_default_page_size = 4096"};
        QTest::newRow("key derivation rounds") << QByteArrayList{"PRAGMA cipher_default_kdf_iter = 4000"};
        QTest::newRow("both") << QByteArrayList{"PRAGMA cipher_default_page_size = 2048", "PRAGMA cipher_default_kdf_iter = 2000"};
        // clang-format on
    }
    void cipherParametersAppliedOverLibraryDefaults() {
        QFETCH(QByteArrayList, defaults);
        auto run = [](const char *sql) {
            sqlite3 *scratch = nullptr;
            sqlite3_open(":memory:", &scratch);
            const int rc = sqlite3_exec(scratch, sql, nullptr, nullptr, nullptr);
            sqlite3_close(scratch);
            return rc;
        };
        // The defaults are the process's: put them back whatever happens.
        struct Restore {
            // Restore holds a copy of the lambda. Its destructor runs on every exit from the test,
            // including the early return a failed QCOMPARE makes.
            std::function<int(const char *)> run;
            ~Restore() {
                // These are the values the defaults are reset to, so later tests in the same
                // process run with them again.
                run("PRAGMA cipher_default_page_size = 1024");
                run("PRAGMA cipher_default_kdf_iter = 64000");
            }
        } restore{run};
        for (const QByteArray &pragma : defaults)
            QCOMPARE(run(pragma.constData()), SQLITE_OK);

        // The data tag goes into the name, so each row gets its own file. The remove makes sure
        // that opening with Create starts from nothing.
        const QString file = path(QString("defaults-%1.dat").arg(QTest::currentDataTag()));
        QFile::remove(file);
        {
            SqlConnection db;
            QVERIFY2(db.open(file, key(), SqlConnection::OpenMode::Create), qPrintable(db.lastError()));
            QVERIFY(db.exec("CREATE TABLE t (v integer)"));
            QVERIFY(db.exec("INSERT INTO t VALUES (7)"));
        }

        auto readByHand = [&](const QList<const char *> &pragmas) {
            sqlite3 *db = nullptr;
            int value = -1;
            if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                sqlite3_key(db, Settings::DatabaseKey, int(strlen(Settings::DatabaseKey))) == SQLITE_OK) {
                for (const char *pragma : pragmas)
                    sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
                sqlite3_stmt *stmt = nullptr;
                if (sqlite3_prepare_v2(db, "select v from t", -1, &stmt, nullptr) == SQLITE_OK &&
                    sqlite3_step(stmt) == SQLITE_ROW)
                    value = sqlite3_column_int(stmt, 0);
                sqlite3_finalize(stmt);
            }
            sqlite3_close(db);
            return value;
        };
        // Spelling out all five parameters, hash algorithms included, must read back 7 whatever
        // the defaults were when the file was made.
        QCOMPARE(
            readByHand({"PRAGMA cipher_page_size = 1024", "PRAGMA kdf_iter = 64000", "PRAGMA cipher_use_hmac = ON",
                        "PRAGMA cipher_hmac_algorithm = HMAC_SHA1", "PRAGMA cipher_kdf_algorithm = PBKDF2_HMAC_SHA1"}),
            7);
        // The changed defaults were in force: with them alone the file does
        // not open.
        QCOMPARE(readByHand({}), -1);
    }

    void badFilesFailToOpen_data() {
        // clang-format off
        QTest::addColumn<QString>("kind");
        QTest::newRow("wrong key") << "wrongkey";
        QTest::newRow("not a database") << "text";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("folder") << "folder";
        QTest::newRow("missing") << "missing";
        QTest::newRow("empty file") << "empty";
        // clang-format on
    }
    void badFilesFailToOpen() {
        QFETCH(QString, kind);
        const QString file = path("bad-" + kind + ".dat");
        // Each kind builds its own bad file. "missing" builds nothing, so the path does not exist.
        if (kind == "wrongkey") {
            SqlConnection other;
            // This is a real encrypted database, but made under a different password.
            QVERIFY(other.open(file, "another1", SqlConnection::OpenMode::Create));
            QVERIFY(other.exec("CREATE TABLE t (v)"));
        } else if (kind == "text") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 4096 bytes of 'x' with no database header.
            f.write(QByteArray(4096, 'x'));
        } else if (kind == "truncated") {
            QVERIFY(TestSupport::createDatabase(file, {"CREATE TABLE t (v)"}));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The real database is cut to 100 bytes, so the file ends partway through.
            QVERIFY(f.resize(100));
        } else if (kind == "folder") {
            // mkpath puts a folder at the file's path.
            QVERIFY(QDir().mkpath(file));
        } else if (kind == "empty") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The bytes are kept only when a regular file exists. The missing and folder kinds give an
        // empty array, which skips the final comparison.
        const QByteArray before = QFile::exists(file) && QFileInfo(file).isFile()
                                      ? [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }()
                                      : QByteArray();
        SqlConnection db;
        if (kind == "empty") {
            // An empty file is a new, empty database to SQLite: it opens.
            QVERIFY(db.open(file, key(), SqlConnection::OpenMode::ReadWrite));
            return;
        }
        // The file is opened read-write, so the byte comparison below shows that a failed open
        // leaves even a writable file exactly as it was.
        QVERIFY(!db.open(file, key(), SqlConnection::OpenMode::ReadWrite));
        QVERIFY(!db.isOpen());
        QVERIFY(!db.lastError().isEmpty());
        // The error text must not contain the key.
        QVERIFY(!db.lastError().contains(Settings::DatabaseKey));
        if (!before.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before); // never touched
        }
    }

    void valuesAreBoundNotPasted() {
        const QString file = path("bind.dat");
        QVERIFY(TestSupport::createDatabase(file, {"CREATE TABLE t (name text, n integer, b blob)"}));
        SqlConnection db;
        QVERIFY(db.open(file, key(), SqlConnection::OpenMode::ReadWrite));
        // The quote, closing parenthesis and DROP TABLE would break the statement if pasted into
        // the SQL. Bound as a value, the text is stored and matched literally.
        const QString tricky = "O'Brien'); DROP TABLE t; --";
        // The length is given explicitly so the leading zero byte is kept as data.
        const QByteArray blob("\x00\x01\xff", 3);
        // The braced list fills the three ? placeholders in order.
        QVERIFY(db.exec("INSERT INTO t VALUES (?, ?, ?)", {tricky, 7, blob}));
        SqlStatement q = db.select("SELECT name, n, b FROM t WHERE name = ?", {tricky});
        // A valid statement that is not at its end already stands on its first row, so the reads
        // below need no next() call first.
        QVERIFY(q.isValid() && !q.atEnd());
        QCOMPARE(q.text("name"), tricky);
        QCOMPARE(q.integer("N"), 7); // column names match without regard to case
        QCOMPARE(q.blob(2), blob);
        // With only one row, next() returns false and leaves atEnd true.
        QVERIFY(!q.next());
        QVERIFY(q.atEnd());
        // A finished query stays at its end; it does not start over.
        QVERIFY(!q.next());
        QVERIFY(q.atEnd());
    }

    void failedStatementsAreReported() {
        const QString file = path("fail.dat");
        QVERIFY(TestSupport::createDatabase(file, {"CREATE TABLE t (v text UNIQUE)"}));
        SqlConnection db;
        QVERIFY(db.open(file, key(), SqlConnection::OpenMode::ReadWrite));
        // A prepare that fails shows up as a statement that is not valid.
        QVERIFY(!db.select("select * from nosuchtable").isValid());
        QVERIFY(db.exec("INSERT INTO t VALUES (?)", {"a"}));
        QVERIFY(!db.exec("INSERT INTO t VALUES (?)", {"a"})); // constraint
        // exec returns false for text that cannot be parsed as SQL at all.
        QVERIFY(!db.exec("this is not sql"));
    }

    void likePatternEscaping_data() {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "Back Shu" << "Back Shu";
        // The escape character is a backslash. It goes before %, before _ and before a backslash
        // itself.
        QTest::newRow("percent") << "50%" << "50\\%";
        QTest::newRow("underscore") << "a_b" << "a\\_b";
        QTest::newRow("backslash") << "a\\b" << "a\\\\b";
        // clang-format on
    }
    void likePatternEscaping() {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(escapeLikePattern(text), escaped);
        // and SQLite agrees: the pattern matches the literal text only
        SqlConnection db;
        QVERIFY(db.open(path("like.dat"), key(), SqlConnection::OpenMode::Create));
        // Column 0 puts the escaped text in front of a real % wildcard and matches it against the
        // text plus " tail", so it must be 1. Column 1 matches 'aXb' against the escaped text
        // alone. For the underscore row, an unescaped a_b would match aXb, but a\_b does not, so
        // the result is 0.
        SqlStatement q = db.select("SELECT ? LIKE ? || '%' ESCAPE '\\', 'aXb' LIKE ? ESCAPE '\\'",
                                   {text + " tail", escaped, escaped});
        QCOMPARE(q.integer(0), 1);
        QCOMPARE(q.integer(1), 0);
    }
};

TESSALY_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
