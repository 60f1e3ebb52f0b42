#pragma once

#include "Database.h"
#include "UserFile.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

// Owner of the program's database connections: the content and picture
// databases in the resource folder, and the user's notes and quizzes in the
// per-user folder.
class DBUtils {
public:
    // Connects at once. When that fails, quitRequested() is set and
    // failureMessage() says what the user must be told; the data layer shows
    // nothing itself.
    DBUtils();

    // The user's notes and quizzes: each file with its connection and its
    // state for the run.
    UserFile notes{UserFile::Kind::Notes};
    UserFile quizzes{UserFile::Kind::Quizzes};

    SqlConnection txtDB;
    SqlConnection imgDB;
    QString searchTerm;

    bool Connect();
    bool createNotesDB();
    bool createQuizDB();
    // "notes" creates notes.dat; "quiz" creates quiz.dat or checks its schema.
    // The connection it makes or checks, that of notes or quizzes, stays
    // open.
    // False when a step failed; failureMessage() says what.
    bool CreateDatabase(const QString &name);
    // Brings an open quiz.dat's schema to the program's: Quiz, QuizItem and
    // DeleteQuizTrigger as defined here, in one transaction in which every
    // statement is checked. False when a statement failed; the file is then
    // as it was.
    static bool checkQuizSchema(SqlConnection &db);

    // A note as the notes file stores it.
    struct StoredNote {
        qint64 itemID = 0;
        QString itemType;
        QString value;
    };
    // Every note of a damaged notes file that can still be read, in the
    // file's order. It is read once, at the first need: nothing is written
    // to a damaged file in the run.
    const QList<StoredNote> &readableNotes();

    // The user's files that the start found damaged.
    QStringList damagedFiles() const;
    // What the user is told, once, about each user file that the start found
    // unusable; the program runs on without it.
    QStringList startNotices() const;

    // The picture of that name from the picture database, or a null picture.
    QImage getDBImageNamed(const QString &name);
    // A query on the content database; the statement stands on its first row
    // and is invalid when the query failed.
    SqlStatement txtDBSQLSelect(const QString &sql, const QVariantList &params = {});

    // Set when the databases cannot be used and the program must end.
    bool quitRequested() const { return m_quit; }
    // The message for the user about the first failure of Connect, or empty.
    QString failureMessage() const { return m_failureMessage; }

    static const QString QuizTableSQL;
    static const QString QuizItemTableSQL;
    static const QString QuizTriggerSQL;
    static const QString NotesTableSQL;

    static const QString DatabaseErrorMessage;
    static inline const QString &DiskFullStartMessage = UserFile::DiskFullStartMessage;

private:
    void quit();
    // Records the message for the user unless one is recorded already: the
    // first failure is the one reported.
    void fail(const QString &message);
    // Records why the start could not make or change a user file: a full
    // disk, or the database-error message.
    void reportWriteError(const UserFile &file);
    // Opens an existing notes.dat or quiz.dat for the run and sets its state:
    // usable when it is readable with the key, writable and whole by SQLite's
    // own check; damaged when it opens but the check finds damage, and then
    // the connection is open only for reading; unavailable when it cannot be
    // opened or written, and then the connection is closed.
    void openUserDatabase(UserFile &file);
    bool m_quit = false;
    QString m_failureMessage;
    std::optional<QList<StoredNote>> m_readableNotes;
};
