#pragma once

#include "Database.h"

#include <QImage>
#include <QString>
#include <QStringList>

// Owner of the program's database connections: the content and picture
// databases in the resource folder, and the user's notes and quizzes in the
// per-user folder.
class DBUtils {
public:
    // Connects at once. When that fails, quitRequested() is set and
    // failureMessage() says what the user must be told; the data layer shows
    // nothing itself.
    DBUtils();
    // Builds the object without connecting, for tests that call Connect().
    struct NoConnect {};
    explicit DBUtils(NoConnect) {}

    SqlConnection txtDB;
    SqlConnection notesDB;
    SqlConnection imgDB;
    QString searchTerm;
    SqlConnection quizDB;

    bool Connect();
    bool createNotesDB();
    bool createQuizDB();
    // "notes" creates notes.dat; "quiz" creates quiz.dat or checks its schema.
    // The connection it makes or checks, notesDB or quizDB, stays open.
    // False when a step failed; failureMessage() says what.
    bool CreateDatabase(const QString &name);
    // Brings an open quiz.dat's schema to the program's: Quiz, QuizItem and
    // DeleteQuizTrigger as defined here, in one transaction in which every
    // statement is checked. False when a statement failed; the file is then
    // as it was.
    static bool checkQuizSchema(SqlConnection &db);

    // A read of the user's notes or quizzes failed after start-up: tells the
    // user (once per file) and writes nothing more to that file in this run,
    // so that what could not be read is not overwritten blindly. A read the
    // user asked for (tellAgain) is answered with the message every time.
    void reportReadFailure(SqlConnection &db, bool tellAgain = false);

    // The user's files that opened but that SQLite's own check found damaged
    // at the start. The program runs on without them: each is left exactly
    // as it is and nothing is written to it in this run. The notes stay
    // readable where they can be read; the quiz connection stays closed, so
    // every use of the quizzes meets the database-error message.
    QStringList damagedFiles() const { return m_damagedFiles; }
    bool isDamaged(const SqlConnection &db) const;
    // What the user is told, once, about a damaged file at the path.
    static QString damagedFileMessage(const QString &path);

    // The picture of that name from the picture database, or a null picture.
    QImage getDBImageNamed(const QString &name);
    // A query on the content database; the statement stands on its first row
    // and is invalid when the query failed.
    SqlStatement txtDBSQLSelect(const QString &sql, const QVariantList &params = {});

    // Set when the databases cannot be used and the program must end.
    bool quitRequested() const { return m_quit; }
    // The message for the user about the first failure of Connect, or empty.
    QString failureMessage() const { return m_failureMessage; }

    static QString notesPath();
    static QString quizPath();

    static const QString QuizTableSQL;
    static const QString QuizItemTableSQL;
    static const QString QuizTriggerSQL;
    static const QString NotesTableSQL;

    static const QString DatabaseErrorMessage;
    // The first start could not make the user's files for lack of space.
    static const QString DiskFullStartMessage;

private:
    void quit();
    // Records the message for the user unless one is recorded already: the
    // first failure is the one reported.
    void fail(const QString &message);
    // Records the database-error message.
    void reportDatabaseError();
    // Records why a change to a user database failed: a full disk, or the
    // database-error message.
    void reportWriteError(const SqlConnection &db);
    enum class Opened { Whole, Damaged, Unusable };
    // Opens an existing notes.dat or quiz.dat for the run. Whole: readable
    // with the key, writable, and whole by SQLite's own check. Damaged: it
    // opens, but the check finds damage; the connection is then read-only
    // and refuses every change. Unusable: it cannot be opened or written;
    // the connection is closed.
    Opened openUserDatabase(SqlConnection &db, const QString &path);
    // Keeps the file as found damaged; nothing is written to it from now on.
    void keepDamaged(SqlConnection &db);
    bool m_quit = false;
    QString m_failureMessage;
    bool m_notesReadFailed = false;
    bool m_quizReadFailed = false;
    QStringList m_damagedFiles;
};
