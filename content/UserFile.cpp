/*
 * Holds one user database file's connection and state, and turns failures into the messages the
 * user sees. The start's findings go in through setUsable, keepDamaged or setUnavailable;
 * afterwards forReading and forWriting hand out the connection according to the state, and
 * readFailed demotes a usable file to Damaged. m_leftAtStart marks a file the start left
 * unchanged, which changeFailedMessage answers with the start notice, and m_readFailureTold keeps
 * the read-failure message box to one showing unless asked again.
 */
#include "UserFile.h"

#include "AppState.h"
#include "DBUtils.h"
#include "MsgBox.h"
#include "Strings.h"

#include <QDir>
#include <QFileInfo>

const QString UserFile::NotesDiskFullMessage =
    QStringLiteral("Sorry, your note could not be saved because the disk is full.  Please free some disk space and "
                   "press \"Save\" again.");
const QString UserFile::QuizzesDiskFullMessage =
    QStringLiteral("Sorry, the change to your quiz could not be saved because the disk is full.  Please free some "
                   "disk space and try again.");
const QString UserFile::DiskFullStartMessage = QStringLiteral(
    "Sorry, the disk is full, so Tessaly cannot create the files it keeps your notes and quizzes in.  Please free "
    "some disk space and start Tessaly again.");

// The per-user folder is asked on every call, so the path follows its current value.
QString UserFile::path(Kind kind) {
    return QDir(Strings::perUserFolder())
        .filePath(kind == Kind::Notes ? QStringLiteral("notes.dat") : QStringLiteral("quiz.dat"));
}

// A damaged notes file still reads; a damaged quiz file gives null because keepDamaged closed its
// connection.
SqlConnection *UserFile::forReading() {
    return m_state != State::Unavailable && m_connection.isOpen() ? &m_connection : nullptr;
}

// Non-null only for a Usable state with an open connection.
SqlConnection *UserFile::forWriting() { return canWrite() ? &m_connection : nullptr; }

void UserFile::keepDamaged() {
    m_state = State::Damaged;
    m_leftAtStart = true;
    // The user hears of the damage at the start; a read that fails on it
    // later is no news.
    m_readFailureTold = true;
    // A quiz read in part could be run or changed as if it were whole.
    if (m_kind == Kind::Quizzes)
        m_connection.close();
}

// Unlike keepDamaged, the connection closes for both kinds, so forReading gives null too.
void UserFile::setUnavailable() {
    m_state = State::Unavailable;
    m_leftAtStart = true;
    m_readFailureTold = true;
    m_connection.close();
}

QString UserFile::damagedNotice(Kind kind, const QString &path) {
    return (kind == Kind::Notes ? QStringLiteral("The file that keeps your notes is damaged, so your notes cannot be "
                                                 "changed while Tessaly runs.")
                                : QStringLiteral("The file that keeps your quizzes is damaged, so your quizzes cannot "
                                                 "be used while Tessaly runs.")) +
           QStringLiteral("  Tessaly has left the file unchanged.  It is:\n\n") + QDir::toNativeSeparators(path) +
           QStringLiteral("\n\nYou can move it away or restore it from a backup after you quit Tessaly.  Everything "
                          "else in Tessaly works as usual.");
}

QString UserFile::unavailableNotice(Kind kind, const QString &path) {
    return (kind == Kind::Notes ? QStringLiteral("Tessaly cannot open the file that keeps your notes, so your notes "
                                                 "cannot be shown or changed while Tessaly runs.")
                                : QStringLiteral("Tessaly cannot open the file that keeps your quizzes, so your "
                                                 "quizzes cannot be used while Tessaly runs.")) +
           QStringLiteral("  Tessaly has left the file unchanged.  It is:\n\n") + QDir::toNativeSeparators(path) +
           QStringLiteral("\n\nIf you move it away after you quit Tessaly, Tessaly starts with a new, empty one; or "
                          "you can restore it from a backup.  Everything else in Tessaly works as usual.");
}

// Usable breaks out of the switch and ends with an empty string.
QString UserFile::startNotice() const {
    switch (m_state) {
    case State::Usable:
        break;
    case State::Damaged:
        return damagedNotice(m_kind, path());
    case State::Unavailable:
        return unavailableNotice(m_kind, path());
    }
    return QString();
}

// Logging needs a live AppState and its debug flag; without one the log line is dropped.
void UserFile::readFailed(bool tellAgain) {
    if (AppState *app = AppState::instance())
        app->debugLog(QStringLiteral("Cannot read ") + QFileInfo(path()).fileName() + QStringLiteral(": ") +
                      (m_connection.isOpen() ? m_connection.lastError() : QStringLiteral("the file is not open")));
    // From here on forWriting() gives nothing.
    if (m_state == State::Usable)
        m_state = State::Damaged;
    // After a failed read SQLite fails every later statement of the same
    // transaction, so that one unreadable note would hide all the notes read
    // after it. Nothing is written to the file any more, so nothing that the
    // transaction holds is to be kept either.
    if (m_connection.inTransaction() && !m_connection.exec(QStringLiteral("ROLLBACK"))) {
        // A failed rollback is only logged; the state is already Damaged, so nothing more is
        // written.
        if (AppState *app = AppState::instance())
            app->debugLog(QStringLiteral("Cannot end the transaction on ") + QFileInfo(path()).fileName() +
                          QStringLiteral(": ") + m_connection.lastError());
    }
    // Example: the first failure with tellAgain false shows the box and sets the flag; later ones
    // stay silent. After keepDamaged or setUnavailable the flag is already set, so only tellAgain
    // shows it.
    if (m_readFailureTold && !tellAgain)
        return;
    m_readFailureTold = true;
    MsgBox(DBUtils::DatabaseErrorMessage);
}

// Example: a usable file demoted by a failed read has m_leftAtStart false and cannot write, so it
// gets the general message even when the disk was full.
QString UserFile::changeFailedMessage() const {
    // Trying again cannot help in this run.
    if (m_leftAtStart)
        return startNotice();
    if (!canWrite() || !m_connection.lastErrorWasDiskFull())
        return DBUtils::DatabaseErrorMessage;
    return m_kind == Kind::Notes ? NotesDiskFullMessage : QuizzesDiskFullMessage;
}

// Only the disk-full case gets its own text; every other error gets the general message.
QString UserFile::creationFailedMessage() const {
    return m_connection.lastErrorWasDiskFull() ? DiskFullStartMessage : DBUtils::DatabaseErrorMessage;
}
