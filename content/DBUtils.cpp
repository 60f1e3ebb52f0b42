#include "content/DBUtils.h"

#include "app/App.h"
#include "app/MsgBox.h"
#include "app/Settings.h"
#include "app/Strings.h"
#include "content/PictureDecoder.h"

#include <QDir>
#include <QFileInfo>

#include <system_error>
#include <thread>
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

// Opening an encrypted file derives its key from the password, tens of
// milliseconds of work for each file. The files that are there are opened
// side by side, each on a thread of its own, and this returns when all have
// ended; from then on only the caller's thread uses the connections. Nothing
// is created here: a file that is missing is left to the steps that make it.
void openSideBySide(const std::vector<Opening> &openings) {
    std::vector<std::thread> threads;
    for (const Opening &opening : openings) {
        if (!QFileInfo::exists(opening.path))
            continue;
        try {
            threads.emplace_back([opening] { opening.db->open(opening.path, key(), opening.mode); });
        } catch (const std::system_error &) {
            opening.db->open(opening.path, key(), opening.mode); // no thread to be had: here, then
        }
    }
    for (std::thread &thread : threads)
        thread.join();
}
} // namespace

DBUtils::DBUtils() {
    if (!Connect())
        quit();
}

QString DBUtils::notesPath() { return QDir(Strings::perUserFolder()).filePath(QStringLiteral("notes.dat")); }
QString DBUtils::quizPath() { return QDir(Strings::perUserFolder()).filePath(QStringLiteral("quiz.dat")); }

void DBUtils::quit() {
    // A program that cannot open its databases has failed: end with a
    // non-zero status.
    m_quit = true;
    if (App *app = App::instance())
        app->requestQuit(1);
}

bool DBUtils::Connect() {
    const QDir resources = App::getResourcesFolder();

    // Each file is opened once. The steps below take the connections in their
    // order, create what is missing and report the first failure, as if each
    // file were opened at its step.
    openSideBySide({{&imgDB, resources.filePath(QStringLiteral("hinh.dat")), SqlConnection::OpenMode::ReadOnly},
                    {&txtDB, resources.filePath(QStringLiteral("tu.dat")), SqlConnection::OpenMode::ReadOnly},
                    {&notesDB, notesPath(), SqlConnection::OpenMode::ReadWrite},
                    {&quizDB, quizPath(), SqlConnection::OpenMode::ReadWrite}});

    // SQLite takes an empty file for an empty database: a content file
    // without its table is as unusable as one that does not open.
    if (!imgDB.isOpen() || !imgDB.hasTable(QStringLiteral("image"))) {
        imgDB.close();
        MsgBox(QStringLiteral(
            "Sorry, there was an error connecting to the images database.  Please re-install and try again."));
        return false;
    }
    if (!txtDB.isOpen() || !txtDB.hasTable(QStringLiteral("PointInformation"))) {
        txtDB.close();
        MsgBox(QStringLiteral("Sorry, there was an error connecting to the database.  Please re-install and try again."));
        return false;
    }

    const QString folder = Strings::perUserFolder();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists())
        QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) {
        MsgBox(DatabaseErrorMessage);
        return false;
    }

    m_errorShown = false;
    if (!QFileInfo::exists(notesPath()))
        createNotesDB();
    if (!notesDB.isOpen()) {
        // The user's notes may be in this file: say so (once) and leave it
        // alone.
        if (!m_errorShown)
            MsgBox(DatabaseErrorMessage);
        return false;
    }
    // A first start that was cut short leaves "notes.dat" without its table.
    // Such a file holds no notes, so making the table loses nothing; without
    // it no note could ever be saved.
    if (!notesDB.hasTable(QStringLiteral("notes")))
        notesDB.exec(NotesTableSQL);

    createQuizDB();
    if (m_quit)
        return false;
    if (!quizDB.isOpen()) {
        if (!m_errorShown)
            MsgBox(DatabaseErrorMessage);
        return false;
    }
    return true;
}

void DBUtils::reportDatabaseError() {
    MsgBox(DatabaseErrorMessage);
    m_errorShown = true;
}

void DBUtils::createNotesDB() { CreateDatabase(QStringLiteral("notes")); }
void DBUtils::createQuizDB() { CreateDatabase(QStringLiteral("quiz")); }

void DBUtils::CreateDatabase(const QString &name) {
    bool failed = false;

    // The connection made or checked here stays open as the program's own.
    if (name.compare(QStringLiteral("notes"), Qt::CaseInsensitive) == 0) {
        SqlConnection &db = notesDB;
        if (!db.open(notesPath(), key(), SqlConnection::OpenMode::Create))
            failed = true;
        else
            failed = !db.exec(NotesTableSQL);
    } else if (name.compare(QStringLiteral("quiz"), Qt::CaseInsensitive) == 0) {
        SqlConnection &db = quizDB;
        if (QFileInfo::exists(quizPath())) {
            if (!db.isOpen() && !db.open(quizPath(), key(), SqlConnection::OpenMode::ReadWrite)) {
                // An unreadable quiz file is never replaced: it may hold the
                // user's quizzes.
                reportDatabaseError();
                quit();
                return;
            }
            // Read the whole schema first: dropping a table while the cursor
            // on sqlite_master is open would fail.
            struct SchemaRow {
                QString type, name, sql;
            };
            QList<SchemaRow> rows;
            for (SqlStatement q = db.select(QStringLiteral("select type, name, sql from sqlite_master"));
                 q.isValid() && !q.atEnd(); q.next())
                rows.append({q.text(0), q.text(1), q.text(2)});

            bool quizSeen = false, quizItemSeen = false, triggerSeen = false, quizRecreated = false;
            for (const SchemaRow &row : rows) {
                if (row.name.compare(QStringLiteral("Quiz"), Qt::CaseInsensitive) == 0) {
                    quizSeen = true;
                    if (row.sql.compare(QuizTableSQL, Qt::CaseInsensitive) != 0) {
                        db.exec(QStringLiteral("drop table Quiz"));
                        db.exec(QuizTableSQL);
                        quizRecreated = true;
                    }
                }
                if (row.name.compare(QStringLiteral("QuizItem"), Qt::CaseInsensitive) == 0) {
                    quizItemSeen = true;
                    if (row.sql.compare(QuizItemTableSQL, Qt::CaseInsensitive) != 0) {
                        db.exec(QStringLiteral("drop table QuizItem"));
                        db.exec(QuizItemTableSQL);
                    }
                }
                if (row.type == QLatin1String("trigger") &&
                    row.name.compare(QStringLiteral("DeleteQuizTrigger"), Qt::CaseInsensitive) == 0)
                    triggerSeen = true;
            }
            if (!quizSeen) {
                db.exec(QuizTableSQL);
                quizRecreated = true;
            }
            if (!quizItemSeen)
                db.exec(QuizItemTableSQL);
            // Dropping Quiz drops its trigger too; without it a deleted quiz
            // would leave its entries behind.
            if (!triggerSeen || quizRecreated)
                db.exec(QuizTriggerSQL);
            // The quizzes of a dropped Quiz are gone; so are their entries,
            // which would otherwise turn up in the next quiz made, as it gets
            // a freed id.
            if (quizRecreated)
                db.exec(QStringLiteral("delete from QuizItem where quiz_id not in (select id from Quiz)"));
        } else {
            if (!db.open(quizPath(), key(), SqlConnection::OpenMode::Create)) {
                reportDatabaseError();
                quit();
                return;
            }
            failed = !(db.exec(QuizTableSQL) && db.exec(QuizItemTableSQL) && db.exec(QuizTriggerSQL));
        }
    } else {
        return;
    }

    if (failed)
        reportDatabaseError();
}

QImage DBUtils::getDBImageNamed(const QString &name) {
    SqlStatement q = imgDB.select(QStringLiteral("SELECT image FROM image WHERE name = ?"), {name});
    if (!q.isValid() || q.atEnd())
        return QImage();
    const QByteArray bytes = q.blob(0);
    QImage image = PictureDecoder::decodeJpeg(bytes);
    if (image.isNull())
        image = PictureDecoder::decodePng(bytes);
    return image;
}

SqlStatement DBUtils::txtDBSQLSelect(const QString &sql, const QVariantList &params) {
    return txtDB.select(sql, params);
}
