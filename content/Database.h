#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

class SqlConnection;

// One prepared statement. Values go in only through bind(); a statement is
// never built by pasting values into its text.
//
// Reading follows the cursor style of the rest of the program: after
// SqlConnection::select() the statement stands on its first row (or atEnd()
// when there is none); next() moves to the following row.
class SqlStatement {
public:
    SqlStatement() = default;
    ~SqlStatement();
    SqlStatement(SqlStatement &&other) noexcept;
    SqlStatement &operator=(SqlStatement &&other) noexcept;
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    explicit operator bool() const { return isValid(); }

    // Binds by 1-based position. QByteArray binds a blob, integral types an
    // integer, a null QVariant NULL, everything else text.
    bool bind(int position, const QVariant &value);
    bool bindAll(const QVariantList &values);

    // Runs a statement that returns no rows to its end.
    bool exec();
    // Moves to the first (after select) or next row. False at the end or on error.
    bool next();
    bool atEnd() const { return !m_hasRow; }
    bool failed() const { return m_failed; }

    int columnCount() const;
    int columnIndex(const QString &name) const; // -1 when there is no such column
    QString columnName(int column) const;
    bool isNull(int column) const;

    QString text(int column) const;
    QString text(const QString &name) const;
    qint64 integer64(int column) const;
    int integer(int column) const;
    int integer(const QString &name) const;
    QByteArray blob(int column) const;
    QByteArray blob(const QString &name) const;

private:
    friend class SqlConnection;
    SqlStatement(sqlite3_stmt *stmt, sqlite3 *db) : m_stmt(stmt), m_db(db) {}
    bool step();
    void finalize();

    sqlite3_stmt *m_stmt = nullptr;
    sqlite3 *m_db = nullptr;
    bool m_hasRow = false;
    bool m_stepped = false;
    bool m_failed = false;
};

// One connection to an encrypted database file.
class SqlConnection {
public:
    enum class OpenMode { ReadOnly, ReadWrite, Create };

    SqlConnection() = default;
    ~SqlConnection();
    SqlConnection(SqlConnection &&other) noexcept;
    SqlConnection &operator=(SqlConnection &&other) noexcept;
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    // Opens the file and applies the key before any other statement, then pins
    // the cipher parameters and reads the schema once, so that a wrong key or
    // a file that is no database fails here and not at the first query.
    // A connection waits up to BusyTimeoutMs for a lock that another
    // connection holds instead of failing at once.
    // ReadOnly and ReadWrite never create a file; Create makes a missing one.
    bool open(const QString &path, const QByteArray &key, OpenMode mode);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    QString lastError() const { return m_lastError; }
    bool lastErrorWasDiskFull() const;

    // SQLite's own consistency check of the whole file. False, with the
    // finding in lastError(), when the file is damaged or cannot be read.
    bool quickCheck();

    SqlStatement prepare(const QString &sql);
    // Prepares, binds and runs a statement without result rows.
    bool exec(const QString &sql, const QVariantList &params = {});
    // Prepares, binds and moves to the first row; the result isValid() is
    // false when the statement could not be prepared or failed.
    SqlStatement select(const QString &sql, const QVariantList &params = {});

    bool inTransaction() const;
    // Whether the database holds a table of that name (letter case aside, as
    // SQLite compares table names).
    bool hasTable(const QString &name);
    sqlite3 *handle() const { return m_db; }

    // The cipher parameters every file of the program is written with. They
    // are set explicitly so that a newer SQLCipher with other defaults still
    // reads and writes the same format.
    static const char *const CipherPragmas[];
    static constexpr int BusyTimeoutMs = 5000;
    // The key derivation of that format: PBKDF2 with HMAC-SHA1
    // (KeyDerivation.h) over the password and the file's salt (its first
    // SaltBytes bytes).
    static constexpr int KdfIterations = 64000;
    static constexpr int KeyBytes = 32;
    static constexpr int SaltBytes = 16;

private:
    void setError(const QString &what);

    sqlite3 *m_db = nullptr;
    QString m_path;
    QString m_lastError;
    int m_lastErrorCode = 0;
};

// Escapes the LIKE wildcards of a literal text for use with ESCAPE '\'.
QString escapeLikePattern(const QString &text);
