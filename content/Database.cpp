#include "Database.h"

#include "KeyDerivation.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <openssl/crypto.h>

#include <utility>

#ifndef SQLITE_HAS_CODEC
#error "Tessaly must be built against SQLCipher (SQLITE_HAS_CODEC)."
#endif

// SQLCipher 3's format. cipher_compatibility is honoured by SQLCipher 4 and
// ignored by 3; the explicit settings after it make the format independent of
// whatever defaults a later library version has. Unknown cipher pragmas are
// ignored by older versions, so the list is safe on both.
const char *const SqlConnection::CipherPragmas[] = {
    "PRAGMA cipher_compatibility = 3",
    "PRAGMA cipher_page_size = 1024",
    "PRAGMA kdf_iter = 64000",
    "PRAGMA cipher_use_hmac = ON",
    "PRAGMA cipher_hmac_algorithm = HMAC_SHA1",
    "PRAGMA cipher_kdf_algorithm = PBKDF2_HMAC_SHA1",
    nullptr,
};

namespace {
// The key of an existing file as SQLCipher's raw key ("x'...'"), derived here
// from the password and the salt at the start of the file, exactly as SQLCipher
// would derive it with the pinned parameters; empty when the file has no salt
// to read (an empty file is a new database, whose salt SQLCipher makes).
QByteArray rawKeyFor(const QString &path, const QByteArray &password) {
    // Returns empty when the file cannot be opened or is shorter than the salt, so open falls back
    // to handing SQLCipher the password itself.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray salt = file.read(SqlConnection::SaltBytes);
    if (salt.size() != SqlConnection::SaltBytes)
        return {};
    // The derived bytes and their hex form are wiped as soon as they are copied on. For n key
    // bytes the hex has 2n digits and the returned spec 2n+3 bytes; open wipes that spec once
    // sqlite3_key has taken it.
    QByteArray key =
        KeyDerivation::pbkdf2HmacSha1(password, salt, SqlConnection::KdfIterations, SqlConnection::KeyBytes);
    QByteArray hex = key.toHex();
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    QByteArray spec = "x'" + hex + "'";
    OPENSSL_cleanse(hex.data(), size_t(hex.size()));
    return spec;
}
} // namespace

// ---------------------------------------------------------------------------

SqlStatement::~SqlStatement() { finalize(); }

// The source is left holding no statement, so its destructor finalizes nothing.
SqlStatement::SqlStatement(SqlStatement &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_db(other.m_db), m_hasRow(other.m_hasRow),
      m_stepped(other.m_stepped), m_failed(other.m_failed) {}

SqlStatement &SqlStatement::operator=(SqlStatement &&other) noexcept {
    if (this != &other) {
        // The statement held so far is finalized first; overwriting the pointer would otherwise
        // leak it.
        finalize();
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = other.m_db;
        m_hasRow = other.m_hasRow;
        m_stepped = other.m_stepped;
        m_failed = other.m_failed;
    }
    return *this;
}

// Clearing m_hasRow makes every column read return an empty value afterwards; m_stepped and
// m_failed are kept.
void SqlStatement::finalize() {
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    m_hasRow = false;
}

// Positions count from 1. An invalid or null QVariant binds SQL NULL, and every integer type, bool
// included, binds as int64. Anything not listed binds as its string in UTF-8. SQLITE_TRANSIENT
// makes SQLite copy the bytes, which the local arrays would otherwise take away at the end of
// their block. A failed bind marks the statement failed, so it will never step.
bool SqlStatement::bind(int position, const QVariant &value) {
    if (!m_stmt)
        return false;
    int rc;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, position);
    } else {
        switch (value.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, position, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(m_stmt, position, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, position, value.toDouble());
            break;
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, position, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        m_failed = true;
    return rc == SQLITE_OK;
}

bool SqlStatement::bindAll(const QVariantList &values) {
    bool ok = true;
    // bind is called before "&& ok" so every value is still bound after a failure: if the first of
    // three fails, the other two are bound and the result is false.
    for (int i = 0; i < values.size(); ++i)
        ok = bind(i + 1, values.at(i)) && ok;
    return ok;
}

bool SqlStatement::step() {
    // SQLite would start a finished statement over from its first row.
    if (!m_stmt || m_failed || (m_stepped && !m_hasRow)) {
        m_hasRow = false;
        return false;
    }
    m_stepped = true;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        m_hasRow = true;
        return true;
    }
    // Any other result, such as SQLITE_BUSY after the timeout or SQLITE_CORRUPT, marks the
    // statement failed for the rest of its life.
    m_hasRow = false;
    if (rc != SQLITE_DONE)
        m_failed = true;
    return false;
}

// Rows are stepped over and discarded; true only when the statement reached its end. A statement
// already stepped to its end returns true at once.
bool SqlStatement::exec() {
    if (!m_stmt || m_failed)
        return false;
    while (step()) {
    }
    return !m_failed;
}

bool SqlStatement::next() { return step(); }

int SqlStatement::columnCount() const { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }

// Linear, case-insensitive search of the result column names. The -1 for a missing name passes
// into the by-name readers, whose range checks turn it into an empty value.
int SqlStatement::columnIndex(const QString &name) const {
    const int n = columnCount();
    for (int i = 0; i < n; ++i) {
        if (name.compare(QString::fromUtf8(sqlite3_column_name(m_stmt, i)), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString SqlStatement::columnName(int column) const {
    return m_stmt ? QString::fromUtf8(sqlite3_column_name(m_stmt, column)) : QString();
}

// Also true when no row is current or the column is out of range.
bool SqlStatement::isNull(int column) const {
    return !m_hasRow || column < 0 || column >= columnCount() || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString SqlStatement::text(int column) const {
    if (!m_hasRow || column < 0 || column >= columnCount())
        return QString();
    // The text is fetched before its length so that the byte count is that of the UTF-8 form; an
    // SQL NULL gives a null QString.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

QString SqlStatement::text(const QString &name) const { return text(columnIndex(name)); }

qint64 SqlStatement::integer64(int column) const {
    if (!m_hasRow || column < 0 || column >= columnCount())
        return 0;
    return sqlite3_column_int64(m_stmt, column);
}

// sqlite3_column_int keeps only the low 32 bits of a larger value; integer64 reads it whole.
int SqlStatement::integer(int column) const {
    if (!m_hasRow || column < 0 || column >= columnCount())
        return 0;
    return sqlite3_column_int(m_stmt, column);
}

int SqlStatement::integer(const QString &name) const { return integer(columnIndex(name)); }

// SQLite gives a null pointer for a zero-length blob, which becomes an empty QByteArray here.
QByteArray SqlStatement::blob(int column) const {
    if (!m_hasRow || column < 0 || column >= columnCount())
        return QByteArray();
    const void *data = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? QByteArray(static_cast<const char *>(data), size) : QByteArray();
}

QByteArray SqlStatement::blob(const QString &name) const { return blob(columnIndex(name)); }

// ---------------------------------------------------------------------------

SqlConnection::~SqlConnection() { close(); }

SqlConnection::SqlConnection(SqlConnection &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_path(std::move(other.m_path)),
      m_lastError(std::move(other.m_lastError)), m_lastErrorCode(other.m_lastErrorCode) {}

SqlConnection &SqlConnection::operator=(SqlConnection &&other) noexcept {
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_path = std::move(other.m_path);
        m_lastError = std::move(other.m_lastError);
        m_lastErrorCode = other.m_lastErrorCode;
    }
    return *this;
}

// Without a handle the code stays SQLITE_ERROR and the text has no SQLite message.
void SqlConnection::setError(const QString &what) {
    m_lastError = what;
    m_lastErrorCode = SQLITE_ERROR;
    if (m_db) {
        m_lastError += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db));
        m_lastErrorCode = sqlite3_errcode(m_db);
    }
}

// Masking to the low byte keeps the primary result code, so an extended code for a full disk
// counts as well.
bool SqlConnection::lastErrorWasDiskFull() const { return (m_lastErrorCode & 0xff) == SQLITE_FULL; }

// Any handle held before is closed first, and the error from an earlier call is cleared.
bool SqlConnection::open(const QString &path, const QByteArray &key, OpenMode mode) {
    close();
    m_path = path;
    m_lastError.clear();
    m_lastErrorCode = SQLITE_OK;

    const QFileInfo info(path);
    // A directory or other non-file at the path is refused before SQLite sees it.
    if (info.exists() && !info.isFile()) {
        m_lastError = QStringLiteral("not a file: ") + path;
        return false;
    }
    if (mode != OpenMode::Create && !info.exists()) {
        m_lastError = QStringLiteral("no such file: ") + path;
        return false;
    }

    // NOMUTEX drops SQLite's locking on the connection: each connection must be used by one thread
    // at a time.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case OpenMode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case OpenMode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }

    // A failed sqlite3_open_v2 usually still hands back a handle. It is stored so setError can
    // read its message and close can free it.
    sqlite3 *db = nullptr;
    const QByteArray nativePath = path.toUtf8();
    if (sqlite3_open_v2(nativePath.constData(), &db, flags, nullptr) != SQLITE_OK) {
        m_db = db;
        setError(QStringLiteral("cannot open"));
        close();
        return false;
    }
    m_db = db;
    // A locked file is waited on for up to BusyTimeoutMs before a statement fails with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);

    // The key first: SQLCipher reads the file header only at the first access.
    // For an existing file the key is derived here and handed over raw: the
    // same key, in less than half the time SQLCipher's own derivation takes.
    QByteArray rawKey = mode == OpenMode::Create ? QByteArray() : rawKeyFor(path, key);
    const QByteArray &keySpec = rawKey.isEmpty() ? key : rawKey;
    const int keyed = sqlite3_key(m_db, keySpec.constData(), int(keySpec.size()));
    if (!rawKey.isEmpty())
        OPENSSL_cleanse(rawKey.data(), size_t(rawKey.size()));
    if (keyed != SQLITE_OK) {
        setError(QStringLiteral("cannot apply key"));
        close();
        return false;
    }
    // The list ends at its null pointer.
    for (const char *const *pragma = CipherPragmas; *pragma; ++pragma) {
        // An older library answers an unknown pragma with nothing; only a
        // hard failure matters here.
        if (sqlite3_exec(m_db, *pragma, nullptr, nullptr, nullptr) != SQLITE_OK) {
            setError(QStringLiteral("cannot set cipher parameters"));
            close();
            return false;
        }
    }
    // A wrong key or a file that is not a database shows up on the first read.
    if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        setError(QStringLiteral("not a readable database"));
        close();
        return false;
    }
    return true;
}

bool SqlConnection::quickCheck() {
    // quick_check answers "ok" in a single row when it finds nothing; any
    // other answer lists what it found.
    SqlStatement q = select(QStringLiteral("PRAGMA quick_check"));
    if (!q.isValid())
        return false;
    if (!q.atEnd() && q.text(0) == QLatin1String("ok")) {
        q.next();
        if (q.atEnd() && !q.failed())
            return true;
    }
    // The code is set to SQLITE_CORRUPT, so lastErrorWasDiskFull reports false for a damaged file.
    m_lastError = QStringLiteral("damaged database: ") + (q.atEnd() ? QStringLiteral("no answer") : q.text(0));
    m_lastErrorCode = SQLITE_CORRUPT;
    return false;
}

// sqlite3_close_v2 defers freeing the handle while statements on it are still unfinalized. The
// path and the last error are kept.
void SqlConnection::close() {
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

SqlStatement SqlConnection::prepare(const QString &sql) {
    if (!m_db) {
        m_lastError = QStringLiteral("database is not open");
        return SqlStatement();
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement of the text is compiled; any further statements in it are ignored.
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        setError(QStringLiteral("cannot prepare statement"));
        if (stmt)
            sqlite3_finalize(stmt);
        return SqlStatement();
    }
    return SqlStatement(stmt, m_db);
}

// On a bind or step failure, the error text becomes "statement failed" plus SQLite's own message.
bool SqlConnection::exec(const QString &sql, const QVariantList &params) {
    SqlStatement stmt = prepare(sql);
    if (!stmt.isValid())
        return false;
    if (!stmt.bindAll(params) || !stmt.exec()) {
        setError(QStringLiteral("statement failed"));
        return false;
    }
    return true;
}

// A query that finds no rows gives a valid statement that is at its end. A bind or first-step
// failure gives an invalid one, so callers test isValid before reading.
SqlStatement SqlConnection::select(const QString &sql, const QVariantList &params) {
    SqlStatement stmt = prepare(sql);
    if (!stmt.isValid())
        return stmt;
    if (!stmt.bindAll(params)) {
        setError(QStringLiteral("cannot bind"));
        return SqlStatement();
    }
    stmt.next();
    if (stmt.failed()) {
        setError(QStringLiteral("query failed"));
        return SqlStatement();
    }
    return stmt;
}

// SQLite leaves autocommit mode between BEGIN and COMMIT or ROLLBACK, so zero means a transaction
// is open.
bool SqlConnection::inTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }

// Only tables count, matched without regard to case; views and indexes of that name do not.
bool SqlConnection::hasTable(const QString &name) {
    const SqlStatement q =
        select(QStringLiteral("select 1 from sqlite_master where type = 'table' and name = ? collate nocase"), {name});
    return q.isValid() && !q.atEnd();
}

// Each backslash, % and _ is preceded by a backslash, so "50%_a" becomes "50\%\_a". The result
// matches literally only in a LIKE with ESCAPE '\'.
QString escapeLikePattern(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}
