#pragma once

#include "Database.h"

#include <QString>

class DBUtils;

// One of the user's database files, notes.dat or quiz.dat, as the program
// holds it for the run: its connection, where it lies, and the one state it
// is in. The windows ask it whether they can read and change the file, and
// what to tell the user when something failed. Its connection is reached
// only through forReading() and forWriting(), so that whether the file may
// be changed has one answer, the state; only DBUtils opens it.
class UserFile {
public:
    enum class Kind { Notes, Quizzes };
    enum class State {
        // Open for reading and writing.
        Usable,
        // Damaged: left exactly as it is, and nothing is written to it in
        // this run. What can still be read of the notes is read; no quiz is
        // used from a damaged quiz file, whose connection stays closed. A
        // usable file whose read fails later is kept so as well.
        Damaged,
        // It is there but cannot be opened (or cannot be written): closed,
        // and every use meets the database-error message.
        Unavailable,
    };

    explicit UserFile(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    // Where the file lies; looked up afresh in the per-user folder.
    QString path() const { return path(m_kind); }
    static QString path(Kind kind);
    State state() const { return m_state; }
    // The connection to read from, or null when nothing can be read.
    SqlConnection *forReading();
    // The connection to change the file through, or null when the file must
    // not be changed.
    SqlConnection *forWriting();
    bool canWrite() const { return m_state == State::Usable && m_connection.isOpen(); }

    // The start's findings.
    void setUsable() {
        m_state = State::Usable;
        m_leftAtStart = false;
    }
    // The file is kept as found, its connection open for reading only; a
    // quiz file's connection closes.
    void keepDamaged();
    // The file cannot be used: the connection closes.
    void setUnavailable();

    // What the user is told once at the start about a file that is not
    // usable: which file, that it was left unchanged, where it lies and what
    // he can do. Empty for a usable file.
    QString startNotice() const;
    static QString damagedNotice(Kind kind, const QString &path);
    static QString unavailableNotice(Kind kind, const QString &path);

    // A read of the file failed after the start. The user is told (once,
    // unless he asked for what could not be read: then every time), and from
    // now on nothing is written to the file in this run, so that what could
    // not be read is not overwritten blindly. A transaction open on the
    // connection ends, so that the reads after this one are made afresh.
    void readFailed(bool tellAgain = false);

    // The message for a change to the file that failed: the start's notice
    // when the start left the file unchanged; the disk-full message of this
    // kind of file when the disk was full; else the database-error message.
    QString changeFailedMessage() const;
    // The same for the start, which could not make the file.
    QString creationFailedMessage() const;

    static const QString NotesDiskFullMessage;
    static const QString QuizzesDiskFullMessage;
    // The first start could not make the user's files for lack of space.
    static const QString DiskFullStartMessage;

private:
    friend class DBUtils;

    Kind m_kind;
    SqlConnection m_connection;
    State m_state = State::Usable;
    // The start found the file unusable and left it as it was.
    bool m_leftAtStart = false;
    // The user has heard that the file cannot be read (or of its damage).
    bool m_readFailureTold = false;
};
