#include "DBUtils.h"

#include "AppState.h"
#include "MsgBox.h"
#include "Settings.h"
#include "SideJob.h"
#include "Strings.h"
#include "Utilities.h"
#include "PictureDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sqlite3.h>

#include <vector>

const QString DBUtils::QuizTableSQL =
    QStringLiteral("CREATE TABLE Quiz (id integer NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE,name varchar)");
const QString DBUtils::QuizItemTableSQL =
    QStringLiteral("CREATE TABLE QuizItem (id integer NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE,item_id integer NOT "
                   "NULL,quiz_id integer NOT NULL,recent_response integer)");
const QString DBUtils::QuizTriggerSQL = QStringLiteral(
    "CREATE TRIGGER DeleteQuizTrigger Before DELETE ON Quiz Begin delete from quizItem where quiz_id = OLD.id; end");
const QString DBUtils::NotesTableSQL = QStringLiteral(
    "CREATE TABLE notes (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, item_type text, item_id integer, value text)");
const QString DBUtils::DatabaseErrorMessage = QStringLiteral("Sorry, there was a database error.  Please try again.");

namespace {
QByteArray key() { return QByteArray(Settings::DatabaseKey); }

struct Opening {
    SqlConnection *db;
    QString path;
    SqlConnection::OpenMode mode;
};

// Nothing is at the path, nor where the links it is end: a new file can be
// made there. A loop of links is something there, which cannot be opened.
bool nothingAt(const QString &path) {
    const QString end = Utilities::endOfLinks(path);
    return !end.isEmpty() && !QFileInfo::exists(end);
}

// SQLCipher takes a page of zeros for one that was never written, and
// SQLite's check does not look into what the last page of a long text
// holds: a file whose last overflow page was zeroed passes both, and the
// text reads back with NUL bytes where its end was. The program never stores
// a NUL, so a text that holds one is damage. False, with the finding, when
// such a text is found or the texts cannot be read; a table of another
// shape is left to the schema check.
bool textsWhole(SqlConnection &db, UserFile::Kind kind, QString *finding) {
    const QString sql = kind == UserFile::Kind::Notes
                            ? QStringLiteral("select id from notes where instr(cast(value as blob), x'00') > 0 or "
                                             "instr(cast(item_type as blob), x'00') > 0 limit 1")
                            : QStringLiteral("select id from Quiz where instr(cast(name as blob), x'00') > 0 limit 1");
    if (!db.hasTable(kind == UserFile::Kind::Notes ? QStringLiteral("notes") : QStringLiteral("Quiz")))
        return true;
    SqlStatement q = db.prepare(sql);
    if (!q.isValid())
        return true;
    q.next();
    if (q.failed()) {
        *finding = QStringLiteral("its texts cannot be read: ") + QString::fromUtf8(sqlite3_errmsg(db.handle()));
        return false;
    }
    if (!q.atEnd()) {
        *finding = QStringLiteral("a text cut short by zeros (row %1)").arg(q.integer64(0));
        return false;
    }
    return true;
}

// Opening an encrypted file derives its key from the password, tens of
// milliseconds of work for each file. The files that are there are opened
// side by side, each on a thread of its own, and this returns when all have
// ended; from then on only the caller's thread uses the connections. Nothing
// is created here: a file that is missing is left to the steps that make it.
void openSideBySide(const std::vector<Opening> &openings) {
    std::vector<SideJob> jobs;
    for (const Opening &opening : openings) {
        if (!QFileInfo::exists(opening.path))
            continue;
        jobs.emplace_back([opening] { opening.db->open(opening.path, key(), opening.mode); });
    }
    for (SideJob &job : jobs)
        job.wait();
}
} // namespace

DBUtils::DBUtils() {
    if (!Connect())
        quit();
}

void DBUtils::quit() {
    // A program that cannot open its databases has failed; the application
    // object tells the user and ends the program.
    m_quit = true;
}

void DBUtils::fail(const QString &message) {
    // The first failure is the one the user hears of.
    if (m_failureMessage.isEmpty())
        m_failureMessage = message;
}

bool DBUtils::Connect() {
    m_failureMessage.clear();
    m_readableNotes.reset();
    notes.setUsable();
    quizzes.setUsable();
    const QDir resources = AppState::getResourcesFolder();

    // Each file is opened once. The steps below take the connections in their
    // order, create what is missing and report the first failure, as if each
    // file were opened at its step.
    openSideBySide({{&imgDB, resources.filePath(QStringLiteral("hinh.dat")), SqlConnection::OpenMode::ReadOnly},
                    {&txtDB, resources.filePath(QStringLiteral("tu.dat")), SqlConnection::OpenMode::ReadOnly},
                    {&notes.m_connection, notes.path(), SqlConnection::OpenMode::ReadWrite},
                    {&quizzes.m_connection, quizzes.path(), SqlConnection::OpenMode::ReadWrite}});

    // SQLite takes an empty file for an empty database: a content file
    // without its table is as unusable as one that does not open.
    if (!imgDB.isOpen() || !imgDB.hasTable(QStringLiteral("image"))) {
        imgDB.close();
        fail(QStringLiteral(
            "Sorry, there was an error connecting to the images database.  Please re-install and try again."));
        return false;
    }
    if (!txtDB.isOpen() || !txtDB.hasTable(QStringLiteral("PointInformation"))) {
        txtDB.close();
        fail(QStringLiteral("Sorry, there was an error connecting to the database.  Please re-install and try again."));
        return false;
    }

    const QString folder = Strings::perUserFolder();
    Utilities::makePrivateFolder(folder);
    if (!QFileInfo(folder).isDir()) {
        fail(DatabaseErrorMessage);
        return false;
    }

    if (nothingAt(notes.path()) && !createNotesDB())
        return false;
    openUserDatabase(notes);
    switch (notes.state()) {
    case UserFile::State::Unavailable:
    case UserFile::State::Damaged:
        // The user's notes may be in this file: it is left alone, not even a
        // missing table is made, and the reference goes on with the notes
        // that can still be read, if any. The user hears once which file it
        // is and where.
        break;
    case UserFile::State::Usable:
        // A first start that was cut short leaves "notes.dat" without its
        // table. Such a file holds no notes, so making the table loses
        // nothing; without it no note could ever be saved.
        if (!notes.m_connection.hasTable(QStringLiteral("notes")) && !notes.m_connection.exec(NotesTableSQL)) {
            reportWriteError(notes);
            notes.m_connection.close();
            return false;
        }
        break;
    }

    // createQuizDB makes or checks quiz.dat and leaves its connection open on
    // it, or closed on a damaged file.
    if (!createQuizDB() || m_quit)
        return false;
    if (quizzes.state() == UserFile::State::Usable && !quizzes.m_connection.isOpen()) {
        fail(DatabaseErrorMessage);
        return false;
    }
    return true;
}

void DBUtils::openUserDatabase(UserFile &file) {
    SqlConnection &db = file.m_connection;
    const QString path = file.path();
    Utilities::makePrivateFile(path);
    QString problem;
    // The connection may have been opened already, side by side with the
    // others; the checks below run on it all the same.
    if (!db.isOpen() && !db.open(path, key(), SqlConnection::OpenMode::ReadWrite))
        problem = db.lastError();
    // The program must be able to write what the user changes; a file it
    // could only read would lose every later change.
    else if (sqlite3_db_readonly(db.handle(), "main") != 0)
        problem = QStringLiteral("the file is read-only");
    // SQLite takes a file of one byte for an empty database (a byte it may
    // write itself into a new file); a file that holds bytes and no page is
    // no database of the program's, and is not to be made one.
    else if (QFileInfo(path).size() > 0 && db.select(QStringLiteral("PRAGMA page_count")).integer64(0) == 0)
        problem = QStringLiteral("not a database");
    if (!problem.isEmpty()) {
        if (AppState *app = AppState::instance())
            app->debugLog(QStringLiteral("Cannot open ") + QFileInfo(path).fileName() + QStringLiteral(": ") + problem);
        file.setUnavailable();
        return;
    }
    QString finding;
    if (!db.quickCheck())
        finding = db.lastError();
    else if (textsWhole(db, file.kind(), &finding)) {
        file.setUsable();
        return;
    }

    // The file opens with the key but is damaged inside. It is kept as it is
    // for the user to move away or restore: from here on it is open only for
    // reading.
    if (AppState *app = AppState::instance())
        app->debugLog(QFileInfo(path).fileName() + QStringLiteral(" is damaged and is left unchanged: ") + finding);
    db.close();
    if (!db.open(path, key(), SqlConnection::OpenMode::ReadOnly)) {
        if (AppState *app = AppState::instance())
            app->debugLog(QStringLiteral("Cannot open ") + QFileInfo(path).fileName() +
                          QStringLiteral(" for reading: ") + db.lastError());
        file.setUnavailable();
        return;
    }
    file.keepDamaged();
}

const QList<DBUtils::StoredNote> &DBUtils::readableNotes() {
    if (m_readableNotes)
        return *m_readableNotes;
    m_readableNotes.emplace();
    SqlConnection *db = notes.forReading();
    if (!db)
        return *m_readableNotes;
    // A search of the table reads it from its start and stops at the first
    // page that cannot be read. Each note is therefore looked up by its id,
    // which reads only the pages on the way to it: a damaged page costs only
    // the notes on it.
    qint64 last = 0;
    for (const QString &sql : {QStringLiteral("select max(id) from notes"),
                               QStringLiteral("select seq from sqlite_sequence where name = 'notes'")}) {
        const SqlStatement q = db->select(sql);
        if (q.isValid() && !q.atEnd())
            last = std::max(last, q.integer64(0));
    }
    // Ids are given one after the other; a damaged file may claim any, and
    // beyond this many the search would take longer than it is worth.
    constexpr qint64 MostNotes = 1 << 20;
    for (qint64 id = 1; id <= std::min(last, MostNotes); ++id) {
        const SqlStatement q =
            db->select(QStringLiteral("select item_id, item_type, value from notes where id = ?"), {id});
        if (q.isValid() && !q.atEnd())
            m_readableNotes->append({q.integer64(0), q.text(1), q.text(2)});
    }
    return *m_readableNotes;
}

QStringList DBUtils::damagedFiles() const {
    QStringList paths;
    for (const UserFile *file : {&notes, &quizzes})
        if (file->state() == UserFile::State::Damaged)
            paths.append(file->path());
    return paths;
}

QStringList DBUtils::startNotices() const {
    QStringList notices;
    for (const UserFile *file : {&notes, &quizzes})
        if (const QString notice = file->startNotice(); !notice.isEmpty())
            notices.append(notice);
    return notices;
}

void DBUtils::reportWriteError(const UserFile &file) {
    if (AppState *app = AppState::instance())
        app->debugLog(QStringLiteral("Cannot write ") + QFileInfo(file.path()).fileName() + QStringLiteral(": ") +
                      file.m_connection.lastError());
    fail(file.creationFailedMessage());
}

bool DBUtils::createNotesDB() { return CreateDatabase(QStringLiteral("notes")); }
bool DBUtils::createQuizDB() { return CreateDatabase(QStringLiteral("quiz")); }

namespace {
// Runs the statements as one transaction: all of them or, on the first
// failure, none. The failure stays in db.lastError().
bool execAll(SqlConnection &db, const QStringList &statements) {
    if (!db.exec(QStringLiteral("BEGIN IMMEDIATE TRANSACTION")))
        return false;
    for (const QString &statement : statements) {
        if (!db.exec(statement)) {
            // A successful rollback leaves lastError() at what failed.
            db.exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    if (db.exec(QStringLiteral("COMMIT")))
        return true;
    if (db.inTransaction())
        db.exec(QStringLiteral("ROLLBACK"));
    return false;
}

// Creates a new user database with its statements; the connection stays open
// on it. A file that this call made and could not complete is removed again:
// it holds nothing, and left behind it would pass for a database without its
// tables.
bool createNew(SqlConnection &db, const QString &path, const QByteArray &key, const QStringList &statements) {
    if (QFileInfo::exists(path))
        return false;
    // Private from its first moment, also behind a link, and so is the
    // journal, which takes the file's mode. SQLite takes the empty file for
    // a new database.
    const QString made = Utilities::createPrivateFile(path);
    bool ok = !made.isEmpty() && db.open(path, key, SqlConnection::OpenMode::Create);
    ok = ok && execAll(db, statements);
    if (!ok) {
        db.close();
        if (!made.isEmpty())
            QFile::remove(made);
    }
    return ok;
}
} // namespace

bool DBUtils::CreateDatabase(const QString &name) {
    // The connection made or checked here stays open as the program's own.
    if (name.compare(QStringLiteral("notes"), Qt::CaseInsensitive) == 0) {
        if (!createNew(notes.m_connection, notes.path(), key(), {NotesTableSQL})) {
            reportWriteError(notes);
            return false;
        }
        return true;
    }
    if (name.compare(QStringLiteral("quiz"), Qt::CaseInsensitive) != 0)
        return true;

    SqlConnection &db = quizzes.m_connection;
    if (nothingAt(quizzes.path())) {
        if (!createNew(db, quizzes.path(), key(), {QuizTableSQL, QuizItemTableSQL, QuizTriggerSQL})) {
            reportWriteError(quizzes);
            quit();
            return false;
        }
        return true;
    }

    openUserDatabase(quizzes);
    switch (quizzes.state()) {
    case UserFile::State::Unavailable:
    case UserFile::State::Damaged:
        // A quiz file that cannot be read whole is never replaced or
        // repaired: it may hold the user's quizzes. The program goes on
        // without them (the quiz menu and windows meet the database-error
        // message), and the user hears once which file it is and where.
        return true;
    case UserFile::State::Usable:
        break;
    }
    if (!checkQuizSchema(db)) {
        reportWriteError(quizzes);
        db.close();
        quit();
        return false;
    }
    return true;
}

bool DBUtils::checkQuizSchema(SqlConnection &db) {
    // Read the whole schema first: dropping a table while the cursor on
    // sqlite_master is open would fail.
    struct SchemaRow {
        QString type, name, sql;
    };
    QList<SchemaRow> rows;
    SqlStatement q = db.select(QStringLiteral("select type, name, sql from sqlite_master"));
    for (; q.isValid() && !q.atEnd(); q.next())
        rows.append({q.text(0), q.text(1), q.text(2)});
    if (!q.isValid() || q.failed())
        return false;
    q = SqlStatement();

    QStringList statements;
    bool quizSeen = false, quizItemSeen = false, triggerSeen = false, quizRecreated = false;
    for (const SchemaRow &row : rows) {
        if (row.name.compare(QStringLiteral("Quiz"), Qt::CaseInsensitive) == 0) {
            quizSeen = true;
            if (row.sql.compare(QuizTableSQL, Qt::CaseInsensitive) != 0) {
                statements << QStringLiteral("drop table Quiz") << QuizTableSQL;
                quizRecreated = true;
            }
        }
        if (row.name.compare(QStringLiteral("QuizItem"), Qt::CaseInsensitive) == 0) {
            quizItemSeen = true;
            if (row.sql.compare(QuizItemTableSQL, Qt::CaseInsensitive) != 0)
                statements << QStringLiteral("drop table QuizItem") << QuizItemTableSQL;
        }
        if (row.type == QLatin1String("trigger") &&
            row.name.compare(QStringLiteral("DeleteQuizTrigger"), Qt::CaseInsensitive) == 0)
            triggerSeen = true;
    }
    if (!quizSeen) {
        statements << QuizTableSQL;
        quizRecreated = true;
    }
    if (!quizItemSeen)
        statements << QuizItemTableSQL;
    // Dropping Quiz drops its trigger too; without it a deleted quiz would
    // leave its entries behind.
    if (!triggerSeen || quizRecreated)
        statements << QuizTriggerSQL;
    // The quizzes of a dropped Quiz are gone; so are their entries, which
    // would otherwise turn up in the next quiz made, as it gets a freed id.
    if (quizRecreated)
        statements << QStringLiteral("delete from QuizItem where quiz_id not in (select id from Quiz)");

    // The repair is one unit: a failure part-way leaves the file as it was.
    return statements.isEmpty() || execAll(db, statements);
}

QImage DBUtils::getDBImageNamed(const QString &name) {
    SqlStatement q = imgDB.select(QStringLiteral("SELECT image FROM image WHERE name = ?"), {name});
    if (!q.isValid() || q.atEnd())
        return QImage();
    const QByteArray bytes = q.blob(0);
    QString jpegError, pngError;
    QImage image = PictureDecoder::decodeJpeg(bytes, &jpegError);
    if (image.isNull())
        image = PictureDecoder::decodePng(bytes, &pngError);
    if (image.isNull()) {
        // The reason of the decoder whose format the bytes claim to be.
        QString reason = bytes.isEmpty()                               ? QStringLiteral("no picture data")
                         : jpegError != QLatin1String("not JPEG data") ? jpegError
                         : pngError != QLatin1String("not PNG data")   ? pngError
                                                                       : QStringLiteral("neither JPEG nor PNG data");
        if (AppState *app = AppState::instance())
            app->debugLog(QStringLiteral("Cannot decode the picture \"") + name + QStringLiteral("\": ") + reason);
    }
    return image;
}

SqlStatement DBUtils::txtDBSQLSelect(const QString &sql, const QVariantList &params) {
    return txtDB.select(sql, params);
}
