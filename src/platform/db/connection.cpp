#include "platform/db/connection.h"
#include "platform/db/page_digests.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#ifdef MARAVEL_HAVE_MARIADB_CLIENT
#include <mysql.h>
#endif

namespace db {

namespace {

int g_connectionCounter = 0;
// The signal of a held write that changed another number of rows than the one it promised.
const char* const kHeldCountBroken = "maravel: held write count";
// Work epochs are unique across connections, so what was learnt on one never holds on another.
quint64 g_epochs = 0;
std::chrono::milliseconds g_sqliteBusyTimeout{5000};
int g_mariadbLockWait = 1;

// Session settings of every MariaDB connection: the literal form of the program's SQL (text
// between apostrophes, apostrophes doubled) must be exact, so backslashes are plain characters
// and double quotes are not identifiers.
const char* const kMariaDBSqlMode =
    "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION,NO_BACKSLASH_ESCAPES";

DbError LayerError(int number, ErrorKind kind, const QString& text) {
    return DbError(number, text, kind);
}

DbError CannotConnect(Engine engine, const QString& why, ConnectProblem problem = ConnectProblem::None) {
    DbError e(errProviderFailure, QStringLiteral("Cannot open the database. (%1: %2)").arg(EngineName(engine), why),
              ErrorKind::CannotConnect);
    e.WithProblem(problem);
    return e;
}

// The first bytes of the file an open SQLite connection is on (fewer when the file is shorter),
// read through the engine's descriptor of it; empty when the engine does not give it.
QByteArray EngineFileHead(const QSqlDatabase& db, int bytes) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return QByteArray();
    sqlite3* lite = *static_cast<sqlite3* const*>(h.constData());
    sqlite3_file* file = nullptr;
    if (!lite || sqlite3_file_control(lite, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return QByteArray();
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK || size <= 0) return QByteArray();
    QByteArray head(int(std::min<sqlite3_int64>(size, bytes)), '\0');
    const int rc = file->pMethods->xRead(file, head.data(), int(head.size()), 0);
    return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ ? head : QByteArray();
}

// The first word of a statement, upper-cased.
QString FirstWord(const QString& sql) {
    qsizetype i = 0;
    while (i < sql.size() && (sql.at(i).isSpace() || sql.at(i) == QLatin1Char('('))) ++i;
    qsizetype j = i;
    while (j < sql.size() && sql.at(j).isLetter()) ++j;
    return sql.mid(i, j - i).toUpper();
}

#ifdef MARAVEL_HAVE_MARIADB_CLIENT
// Qt's MariaDB driver hands out its MYSQL* (named by the struct's own name).
bool IsClientHandle(const QVariant& h) {
    return h.isValid() && (qstrcmp(h.typeName(), "MYSQL*") == 0 || qstrcmp(h.typeName(), "st_mysql*") == 0);
}
#endif

// The table a write changes: the name after INSERT INTO, UPDATE or DELETE FROM.
QString TableOfWrite(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("^\\s*(?:INSERT\\s+(?:IGNORE\\s+)?INTO|UPDATE|DELETE\\s+FROM)\\s+`?([A-Za-z0-9_$.]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    return m.hasMatch() ? m.captured(1).toLower() : sql;
}

// A statement that changes nothing may run again on a new session whatever became of it.
// Any other only when the server cannot have received it: the client could not send it
// (2006), or the server answered that it had ended the session (killed, idle time-out).
bool SafeToRunAgain(const QString& sql, const QString& nativeCode) {
    static const QStringList reads{QStringLiteral("SELECT"), QStringLiteral("SHOW"),  QStringLiteral("SET"),
                                   QStringLiteral("START"),  QStringLiteral("BEGIN"), QStringLiteral("DESCRIBE"),
                                   QStringLiteral("DESC"),   QStringLiteral("EXPLAIN"), QStringLiteral("WITH")};
    const QString word = FirstWord(sql);
    if (reads.contains(word)) {
        // SELECT ... FOR UPDATE takes a lock only; it changes nothing either.
        return true;
    }
    const QString code = nativeCode.trimmed();
    return code == QLatin1String("2006") || code == QLatin1String("1927") || code == QLatin1String("4031");
}

// Reads a select's column names and the rows it returns into result.
void ReadRows(QSqlQuery& q, Connection::CachedResult& result) {
    const QSqlRecord record = q.record();
    const int columns = record.count();
    for (int i = 0; i < columns; ++i)
        result.columns << record.fieldName(i);
    while (q.next()) {
        std::vector<QVariant> row;
        row.reserve(size_t(columns));
        for (int i = 0; i < columns; ++i)
            row.push_back(q.value(i));
        result.rows.push_back(std::move(row));
    }
}

// The value as a literal of the MariaDB session's SQL (NO_BACKSLASH_ESCAPES: an apostrophe
// doubled is the only escape), of the same type as the value bound would have: texts as
// texts, doubles as double literals that read back as the same double. False for a value
// without one.
bool MariaDBLiteral(const QVariant& v, QString& out) {
    if (v.isNull()) {
        out = QStringLiteral("NULL");
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        out = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        out = v.toString();
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!qIsFinite(d)) return false;
        // The shortest digits that read back as the same double, in exponent form so the
        // literal is a double.
        out = QString::number(d, 'e', QLocale::FloatingPointShortest);
        return true;
    }
    case QMetaType::QString: {
        const QString& t = *static_cast<const QString*>(v.constData());
        out.clear();
        out.reserve(t.size() + 2);
        out += QLatin1Char('\'');
        if (t.contains(QLatin1Char('\'')))
            out += QString(t).replace(QLatin1Char('\''), QLatin1String("''"));
        else
            out += t;
        out += QLatin1Char('\'');
        return true;
    }
    case QMetaType::QDate:
        if (!v.toDate().isValid()) return false;
        out = v.toDate().toString(QStringLiteral("''yyyy-MM-dd''"));
        return true;
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        if (!t.isValid()) return false;
        out = QLatin1Char('\'') + t.toString(t.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss")) +
              QLatin1Char('\'');
        return true;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) return false;
        out = QLatin1Char('\'') +
              dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                           : QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
              QLatin1Char('\'');
        return true;
    }
    case QMetaType::QByteArray:
        out = QStringLiteral("X'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
        return true;
    default:
        return false;
    }
}

// The statement with its "?" marks (outside quotes) replaced by the values' literals; false
// when a value has no literal or the marks and values do not pair up.
bool InlineParams(const QString& sql, const QVariantList& params, QString& out) {
    out.clear();
    out.reserve(sql.size() + params.size() * 12);
    int next = 0;
    const QChar* text = sql.constData();
    const qsizetype size = sql.size();
    qsizetype copied = 0; // the text before this is in `out`
    char16_t quote = 0;
    QString literal;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
            continue;
        }
        if (c != u'?') continue;
        if (next >= params.size()) return false;
        if (!MariaDBLiteral(params.at(next++), literal)) return false;
        out.append(text + copied, i - copied);
        out += literal;
        copied = i + 1;
    }
    out.append(text + copied, size - copied);
    return next == params.size();
}

} // namespace

Connection::Connection() : name_(QStringLiteral("maravel-db-%1").arg(++g_connectionCounter)) {}

Connection::~Connection() {
    try {
        Close();
    } catch (...) {
    }
}

bool Connection::IsOpen() const {
    return lost_ || (QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen());
}

QSqlDatabase Connection::Handle() const {
    return QSqlDatabase::database(name_, false);
}

QString Connection::DefaultDatabase() const {
    return engine_ == Engine::SQLite ? filePath_ : database_;
}

DbError Connection::MapError(const QSqlError& error, ErrorStage stage) const {
    QString text = error.databaseText();
    if (text.isEmpty()) text = error.driverText();
    return MapNativeError(engine_, stage, error.nativeErrorCode(), text);
}

void Connection::Open(const QString& connectString, Engine engine, const QString& baseDir) {
    if (IsOpen())
        throw LayerError(errObjectOpen, ErrorKind::State, QStringLiteral("The connection is already open."));
    Close();
    const ConnectInfo info = ParseConnectString(connectString);
    connectString_ = connectString;
    baseDir_ = baseDir;
    engine_ = engine == Engine::Auto ? info.GuessEngine() : engine;
    inTransaction_ = false;
    lost_ = false;
    reopens_ = 0;
    lockWaitSeconds_ = g_mariadbLockWait;
    try {
        if (engine_ == Engine::SQLite)
            OpenSQLite(info, baseDir);
        else
            OpenMariaDB(info);
    } catch (...) {
        Close();
        throw;
    }
}

void Connection::OpenSQLite(const ConnectInfo& info, const QString& baseDir) {
    filePath_.clear();
    database_.clear();
    if (info.dataSource.trimmed().isEmpty())
        throw CannotConnect(Engine::SQLite, QStringLiteral("the connect string names no Data Source"),
                            ConnectProblem::Missing);
    QString path = info.dataSource.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(path).isRelative())
        path = QDir(baseDir.isEmpty() ? QDir::currentPath() : baseDir).filePath(path);
    path = QDir::cleanPath(path);
    filePath_ = path;
    const QFileInfo fi(path);
    if (!fi.exists())
        throw CannotConnect(Engine::SQLite, QStringLiteral("file not found: ") + path, ConnectProblem::Missing);
    if (!fi.isFile())
        throw CannotConnect(Engine::SQLite, path + QStringLiteral(" is a folder, not a database file"),
                            ConnectProblem::NotADatabase);
    if (!fi.isReadable())
        throw CannotConnect(Engine::SQLite, QStringLiteral("cannot read ") + path, ConnectProblem::Permission);
    // The engine would open a file it may not write read-only, and the first change would fail
    // deep inside a posting; the journal files need the folder.
    if (!fi.isWritable())
        throw CannotConnect(Engine::SQLite, QStringLiteral("cannot write ") + path, ConnectProblem::Permission);
    if (!QFileInfo(fi.absolutePath()).isWritable() && !QFileInfo::exists(path + QStringLiteral("-wal")))
        throw CannotConnect(Engine::SQLite, QStringLiteral("cannot write in the folder ") + fi.absolutePath(),
                            ConnectProblem::Permission);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path);
    // Another program writing row after row holds the lock only for moments: waiting for it
    // here keeps one writer from starving the other. The program's retry loops wait on top.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(g_sqliteBusyTimeout.count()));
    if (!db.open()) throw MapError(db.lastError(), ErrorStage::Connect);
    // An empty file is a new database; anything else must carry the SQLite header. The header is
    // read through the engine's own descriptor of the file: opening and closing one of our own
    // would give up every record lock this process's other connections hold on the file, and
    // another process could then start the log again under them (their later commits lost).
    const QByteArray head = EngineFileHead(db, 32);
    if (!head.isEmpty() && !head.startsWith(QByteArray("SQLite format 3\0", 16))) {
        if (head.mid(4, 15) == QByteArray("Standard Jet DB") ||
            head.mid(4, 15) == QByteArray("Standard ACE DB"))
            throw CannotConnect(Engine::SQLite,
                                path + QStringLiteral(" is a Jet database file, which cannot be opened here; "
                                                      "convert it to SQLite first"),
                                ConnectProblem::NotADatabase);
        throw CannotConnect(Engine::SQLite, path + QStringLiteral(" is not a SQLite database file"),
                            ConnectProblem::NotADatabase);
    }
    ExecSetup(QStringLiteral("PRAGMA foreign_keys = ON"));
    // Write-ahead journaling with normal syncing: a commit no longer waits for the disk, and a
    // crash still never corrupts the file (at worst the last commits are lost). The mode is kept
    // in the file, so only the first connection changes it; when another connection holds the
    // file at that moment the file keeps its present mode and still works. The -wal and -shm
    // files take the database file's permissions.
    {
        QSqlQuery wal(db);
        if (!wal.exec(QStringLiteral("PRAGMA journal_mode = WAL"))) {
            const DbError e = MapError(wal.lastError(), ErrorStage::Connect);
            if (e.Problem() == ConnectProblem::DiskFull || e.Problem() == ConnectProblem::Permission) throw e;
        }
    }
    ExecSetup(QStringLiteral("PRAGMA synchronous = NORMAL"));
    RegisterRangeDigest(db);
    // Reading the schema proves the file is a database (a damaged one fails here).
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        throw MapError(q.lastError(), ErrorStage::Connect);
}

void Connection::OpenMariaDB(const ConnectInfo& info) {
    filePath_.clear();
    database_ = info.database;
    if (info.server.trimmed().isEmpty())
        throw CannotConnect(Engine::MariaDB, QStringLiteral("the connect string names no Server"),
                            ConnectProblem::Unreachable);
    if (info.portInvalid)
        throw CannotConnect(Engine::MariaDB, QStringLiteral("the Port is not a valid port number"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name_);
    db.setHostName(info.server.trimmed());
    db.setPort(info.port > 0 ? info.port : 3306);
    db.setUserName(info.user);
    db.setPassword(info.password);
    db.setDatabaseName(info.database);
    // Rows matched, not rows changed, count as affected: a keyed update that writes a row's own
    // values has found its row.
    db.setConnectOptions(QStringLiteral("CLIENT_FOUND_ROWS;MYSQL_OPT_CONNECT_TIMEOUT=10"));
    if (!db.open()) throw MapError(db.lastError(), ErrorStage::Connect);
    ExecSetup(QStringLiteral("SET SESSION sql_mode = '%1'").arg(QLatin1String(kMariaDBSqlMode)));
    ExecSetup(QStringLiteral("SET NAMES utf8mb4"));
    ExecSetup(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(lockWaitSeconds_));
    // Every unit of work that writes reads only under lock: each plain read inside a transaction
    // takes the rows as last committed and holds them to its end, as SQLite's single writer does,
    // so nothing a unit writes rests on a snapshot older than another user's commit. Set once for
    // the session, not per unit (posting begins a unit per row): a read outside a transaction runs
    // under autocommit, which InnoDB serves as a plain consistent read at this level too, and every
    // transaction the program opens is a unit that writes.
    ExecSetup(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE"));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT @@SESSION.sql_mode, VERSION()")) || !q.next())
        throw MapError(q.lastError(), ErrorStage::Connect);
    const QString mode = q.value(0).toString().toUpper();
    // Held writes travel as a compound statement, which a MySQL server does not take.
    compoundStatements_ = q.value(1).toString().contains(QLatin1String("MariaDB"), Qt::CaseInsensitive);
    bulkPossible_ = false;
#ifdef MARAVEL_HAVE_MARIADB_CLIENT
    // Arrays of bound values in one request (a MariaDB server, through the same client library
    // as Qt's driver).
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (h.isValid() && IsClientHandle(h)) {
        MYSQL* m = *static_cast<MYSQL* const*>(h.constData());
        unsigned long caps = 0, extended = 0;
        if (m && mariadb_get_infov(m, MARIADB_CONNECTION_SERVER_CAPABILITIES, &caps) == 0 &&
            mariadb_get_infov(m, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &extended) == 0)
            bulkPossible_ = !(caps & CLIENT_MYSQL) && (extended & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32));
    }
#endif
    bulkHeld_ = bulkPossible_;
    if (!mode.contains(QLatin1String("NO_BACKSLASH_ESCAPES")) || mode.contains(QLatin1String("ANSI_QUOTES")))
        throw CannotConnect(Engine::MariaDB, QStringLiteral("the server refused the session's sql_mode"));
}

void Connection::ExecSetup(const QString& sql) {
    QSqlQuery q(Handle());
    if (!q.exec(sql)) throw MapError(q.lastError(), ErrorStage::Connect);
}

void Connection::DropCache() {
    for (auto& [sql, stmt] : liteCache_)
        sqlite3_finalize(static_cast<sqlite3_stmt*>(stmt));
    liteCache_.clear();
    liteHandle_ = nullptr;
#ifdef MARAVEL_HAVE_MARIADB_CLIENT
    for (auto& [sql, stmt] : bulkStmts_)
        mysql_stmt_close(static_cast<MYSQL_STMT*>(stmt));
#endif
    bulkStmts_.clear();
    cache_.clear();
    keys_.clear();
    noRowColumns_.clear();
}

QStringList Connection::PrimaryKey(const QString& table) {
    auto it = keys_.find(table);
    if (it != keys_.end()) return it->second;
    QStringList keys;
    const QSqlIndex pk = Handle().primaryIndex(table);
    for (int i = 0; i < pk.count(); ++i)
        keys << pk.fieldName(i);
    // A table not found (no key) is looked up again next time.
    if (!keys.isEmpty()) keys_.emplace(table, keys);
    return keys;
}

void Connection::Close() {
    NewEpoch();
    sessionNo_ = epoch_;
    held_.clear();
    prefetch_.clear();
    prefetched_.reset();
    DropCache();
    pageMemo_.clear();
    pageMemoLog_.clear();
    logFrames_.Forget();
    if (QSqlDatabase::contains(name_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            if (db.isOpen()) {
                if (inTransaction_) {
                    QSqlQuery q(db);
                    q.exec(QStringLiteral("ROLLBACK"));
                }
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name_);
    }
    inTransaction_ = false;
    enclosing_ = false;
    savepoints_ = 0;
    lost_ = false;
    unitLost_ = LostUnit::None;
}

void Connection::NoteWholeRollback(const DbError& e) {
    // A deadlock makes MariaDB undo the whole transaction, not just the statement: the unit
    // of work is gone as with a lost session, and nothing of it may run on outside it.
    // The same for a record changed since a snapshot read (1020), which MariaDB undoes whole too.
    const QString code = e.NativeCode().trimmed();
    if (engine_ == Engine::MariaDB && inTransaction_ &&
        (code == QLatin1String("1213") || code == QLatin1String("1020"))) {
        unitLost_ = enclosing_ ? LostUnit::Enclosing : LostUnit::Transaction;
        inTransaction_ = false;
        enclosing_ = false;
        savepoints_ = 0;
        held_.clear();
        NewEpoch();
    }
}

void Connection::NoteSavepointGone() {
    const bool wasEnclosing = enclosing_;
    held_.clear();
    // Whatever the server still holds of the unit goes too: the owner starts it again whole.
    try {
        ++roundTrips_;
        QSqlQuery q(Handle());
        q.exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
    unitLost_ = wasEnclosing ? LostUnit::Enclosing : LostUnit::Transaction;
    inTransaction_ = false;
    enclosing_ = false;
    savepoints_ = 0;
    NewEpoch();
}

void Connection::NewEpoch() {
    epoch_ = ++g_epochs;
}

DbError Connection::LostUnitError() const {
    if (unitLost_ == LostUnit::Spoilt)
        return DbError(errProviderFailure,
                       QStringLiteral("A change sent together with others failed; the unfinished work must be "
                                      "undone and started again."),
                       ErrorKind::Other);
    return DbError(errProviderFailure,
                   QStringLiteral("The connection to the database server was lost; the unfinished work was "
                                  "undone and must be started again."),
                   ErrorKind::LostSession);
}

void Connection::RequireOpen() {
    if (unitLost_ != LostUnit::None) throw LostUnitError();
    if (lost_) {
        ReopenSession();
        return;
    }
    if (!IsOpen())
        throw LayerError(errObjectClosed, ErrorKind::Closed, QStringLiteral("The connection is not open."));
}

void Connection::ReopenAfterLoss(const DbError& e, const QString& sql) {
    const bool wasInTransaction = inTransaction_;
    if (wasInTransaction) unitLost_ = enclosing_ ? LostUnit::Enclosing : LostUnit::Transaction;
    ReopenSession();
    const QString native =
        EngineName(engine_) + QLatin1Char(' ') + e.NativeCode() + QStringLiteral(": ") + e.NativeText() + QLatin1Char(')');
    if (wasInTransaction)
        throw DbError(errProviderFailure,
                      QStringLiteral("The connection to the database server was lost; the unfinished work "
                                     "was undone and the connection opened again. (") +
                          native,
                      ErrorKind::LostSession, e.NativeCode(), e.NativeText());
    if (!SafeToRunAgain(sql, e.NativeCode()))
        throw DbError(errProviderFailure,
                      QStringLiteral("The connection to the database server was lost while a change was "
                                     "being made; it may or may not have been made. The connection was "
                                     "opened again. (") +
                          native,
                      ErrorKind::LostSession, e.NativeCode(), e.NativeText());
}

void Connection::ReopenSession() {
    NewEpoch();
    sessionNo_ = epoch_;
    // Whatever the lost session had open is gone with it on the server.
    inTransaction_ = false;
    enclosing_ = false;
    savepoints_ = 0;
    held_.clear();
    DropCache();
    if (QSqlDatabase::contains(name_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    lost_ = true;
    const ConnectInfo info = ParseConnectString(connectString_);
    try {
        if (faultPoint_) faultPoint_("reopen");
        if (engine_ == Engine::SQLite)
            OpenSQLite(info, baseDir_);
        else
            OpenMariaDB(info);
    } catch (...) {
        if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
        throw; // still lost: the next statement tries again
    }
    lost_ = false;
    ++reopens_;
}

bool Connection::MayHold(const QString& sql) const {
    if (!holdAllowed_ || deferrable_ <= 0 || !enclosing_ || !inTransaction_ || engine_ != Engine::MariaDB ||
        !(compoundStatements_ || bulkHeld_))
        return false;
    const QString word = FirstWord(sql);
    return word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") || word == QLatin1String("DELETE");
}

std::optional<QSqlQuery> Connection::RunWithHeld(const QString& own, bool forwardOnly, QSqlError& error,
                                                 bool& heldFailed) {
    std::vector<HeldWrite> held;
    held.swap(held_);
    if (bulkHeld_) {
        heldFailed = !SendHeldInBulk(held, error);
        if (heldFailed) return std::nullopt;
        QSqlQuery q(Handle());
        q.setForwardOnly(forwardOnly);
        if (own.isEmpty()) return q;
        ++roundTrips_;
        if (q.exec(own)) return q;
        error = q.lastError();
        return std::nullopt;
    }
    // The held writes as one compound statement that checks each one's count: the server
    // answers the whole of it with one packet (a text of several statements answers each one
    // with a packet of its own, and wakes the client for each). It stops at the first write
    // that fails, with that write's own error, or at the first that changed another number of
    // rows than one, with the signal below.
    QString text = QStringLiteral("BEGIN NOT ATOMIC ");
    for (const HeldWrite& h : held)
        text += h.sql + QStringLiteral("; IF ROW_COUNT() <> 1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '") +
                QLatin1String(kHeldCountBroken) + QStringLiteral("'; END IF; ");
    text += QStringLiteral("END");
    if (!own.isEmpty()) text += QLatin1Char(';') + own;
    QSqlQuery q(Handle());
    q.setForwardOnly(forwardOnly);
    ++roundTrips_;
    heldFailed = !q.exec(text);
    if (!heldFailed && (own.isEmpty() || q.nextResult())) return q;
    error = q.lastError();
    if (heldFailed && error.databaseText() == QLatin1String(kHeldCountBroken)) {
        // The promise of one row changed was broken: nothing after it may count on it.
        unitLost_ = LostUnit::Spoilt;
        throw DbError(errProviderFailure,
                      QStringLiteral("A change sent together with others did not find the one row it was "
                                     "sure of; the unfinished work must be undone and started again."),
                      ErrorKind::Other);
    }
    return std::nullopt;
}

bool Connection::SendHeldInBulk(const std::vector<HeldWrite>& held, QSqlError& error) {
    // Writes of one text go together as one prepared statement run over all their values.
    // Gathering them moves a write ahead of others only where that cannot change what either
    // does: a write joins its text's group unless a write of another text changed the same row
    // (its key, or its table for a write without one) since the group began; then the groups
    // so far are sent, in the order they began, and gathering starts again.
    size_t next = 0;
    while (next < held.size()) {
        std::vector<std::pair<QString, std::vector<const HeldWrite*>>> groups;
        std::unordered_map<QString, size_t> groupOf;
        std::unordered_map<QString, QString> textOfRow;     // row key -> the text that changed it
        std::unordered_map<QString, QString> unkeyedOfTable; // table -> the keyless text on it
        std::unordered_map<QString, QString> textOfTable;    // table -> its one text ("" several)
        size_t i = next;
        for (; i < held.size(); ++i) {
            const HeldWrite& h = held[i];
            const QString table = TableOfWrite(h.sql);
            const auto differs = [&](const std::unordered_map<QString, QString>& map, const QString& key) {
                const auto it = map.find(key);
                return it != map.end() && it->second != h.sql;
            };
            const bool clash = h.rowKey.isEmpty()
                                   ? differs(textOfTable, table)
                                   : differs(textOfRow, h.rowKey) || differs(unkeyedOfTable, table);
            if (clash) break;
            if (h.rowKey.isEmpty())
                unkeyedOfTable.emplace(table, h.sql);
            else
                textOfRow.emplace(h.rowKey, h.sql);
            if (auto [it, fresh] = textOfTable.emplace(table, h.sql); !fresh && it->second != h.sql) it->second.clear();
            auto [g, fresh] = groupOf.emplace(h.sql, groups.size());
            if (fresh) groups.emplace_back(h.sql, std::vector<const HeldWrite*>{});
            groups[g->second].second.push_back(&h);
        }
        for (const auto& [sql, rows] : groups)
            if (!ExecuteBulk(sql, rows, error)) return false;
        next = i;
    }
    return true;
}

bool Connection::ExecuteBulk(const QString& sql, const std::vector<const HeldWrite*>& rows, QSqlError& error) {
#ifdef MARAVEL_HAVE_MARIADB_CLIENT
    const QVariant h = Handle().driver() ? Handle().driver()->handle() : QVariant();
    MYSQL* m = h.isValid() && IsClientHandle(h) ? *static_cast<MYSQL* const*>(h.constData())
                                                                    : nullptr;
    const auto stmtError = [&](MYSQL_STMT* st) {
        error = QSqlError(QStringLiteral("Unable to execute statement"),
                          QString::fromUtf8(st ? mysql_stmt_error(st) : mysql_error(m)), QSqlError::StatementError,
                          QString::number(st ? mysql_stmt_errno(st) : mysql_errno(m)));
    };
    if (!m) {
        error = QSqlError(QStringLiteral("The database client is not at hand"), QString(), QSqlError::ConnectionError);
        return false;
    }
    auto it = bulkStmts_.find(sql);
    if (it == bulkStmts_.end()) {
        MYSQL_STMT* fresh = mysql_stmt_init(m);
        if (!fresh) {
            stmtError(nullptr);
            return false;
        }
        QString text = sql;
        if (text.contains(QChar(0))) text.remove(QChar(0));
        const QByteArray utf8 = text.toUtf8();
        if (mysql_stmt_prepare(fresh, utf8.constData(), static_cast<unsigned long>(utf8.size()))) {
            stmtError(fresh);
            mysql_stmt_close(fresh);
            return false;
        }
        it = bulkStmts_.emplace(sql, fresh).first;
    }
    MYSQL_STMT* st = static_cast<MYSQL_STMT*>(it->second);
    const unsigned columns = mysql_stmt_param_count(st);
    const size_t n = rows.size();
    for (const HeldWrite* r : rows)
        if (r->params.size() != qsizetype(columns)) {
            error = QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError);
            return false;
        }
    // Column by column: a column of whole numbers or of doubles goes as such; any other as text,
    // the form the value's literal has (the server reads both alike).
    enum class Kind { Int, Double, Blob, Text };
    struct Column {
        Kind kind = Kind::Int;
        std::vector<long long> ints;
        std::vector<double> doubles;
        std::vector<QByteArray> bytes;
        std::vector<char*> pointers;
        std::vector<unsigned long> lengths;
        std::vector<char> indicators;
    };
    std::vector<Column> cols(columns);
    std::vector<MYSQL_BIND> binds(columns);
    std::memset(binds.data(), 0, sizeof(MYSQL_BIND) * binds.size());
    const auto isInt = [](int type) {
        switch (type) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
        case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    for (unsigned c = 0; c < columns; ++c) {
        Column& col = cols[c];
        bool ints = true, doubles = true, blobs = true;
        for (const HeldWrite* r : rows) {
            const QVariant& v = r->params.at(c);
            if (v.isNull()) continue;
            const int type = v.typeId();
            ints = ints && isInt(type);
            doubles = doubles && (type == QMetaType::Double || type == QMetaType::Float);
            blobs = blobs && type == QMetaType::QByteArray;
        }
        col.kind = ints ? Kind::Int : doubles ? Kind::Double : blobs ? Kind::Blob : Kind::Text;
        col.indicators.assign(n, char(STMT_INDICATOR_NONE));
        MYSQL_BIND& b = binds[c];
        switch (col.kind) {
        case Kind::Int:
            col.ints.assign(n, 0);
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            break;
        case Kind::Double:
            col.doubles.assign(n, 0);
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            break;
        default:
            col.bytes.resize(n);
            col.pointers.assign(n, nullptr);
            col.lengths.assign(n, 0);
            b.buffer_type = col.kind == Kind::Blob ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
            break;
        }
        for (size_t i = 0; i < n; ++i) {
            const QVariant& v = rows[i]->params.at(c);
            if (v.isNull()) {
                col.indicators[i] = char(STMT_INDICATOR_NULL);
                continue;
            }
            switch (col.kind) {
            case Kind::Int:
                col.ints[i] = v.toLongLong();
                break;
            case Kind::Double:
                col.doubles[i] = v.toDouble();
                break;
            default: {
                QByteArray& out = col.bytes[i];
                switch (v.typeId()) {
                case QMetaType::QByteArray:
                    out = v.toByteArray();
                    break;
                case QMetaType::QDate:
                    out = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
                    break;
                case QMetaType::QTime: {
                    const QTime t = v.toTime();
                    out = t.toString(t.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss")).toUtf8();
                    break;
                }
                case QMetaType::QDateTime: {
                    const QDateTime dt = v.toDateTime();
                    out = dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                                       : QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                              .toUtf8();
                    break;
                }
                case QMetaType::Double:
                case QMetaType::Float:
                    out = QString::number(v.toDouble(), 'e', QLocale::FloatingPointShortest).toUtf8();
                    break;
                default: {
                    QString t = v.toString();
                    if (t.contains(QChar(0))) t.remove(QChar(0));
                    out = t.toUtf8();
                    break;
                }
                }
                col.pointers[i] = out.data();
                col.lengths[i] = static_cast<unsigned long>(out.size());
                break;
            }
            }
        }
        switch (col.kind) {
        case Kind::Int:
            b.buffer = col.ints.data();
            break;
        case Kind::Double:
            b.buffer = col.doubles.data();
            break;
        default:
            b.buffer = col.pointers.data();
            b.length = col.lengths.data();
            break;
        }
        b.u.indicator = col.indicators.data();
    }
    unsigned int arraySize = static_cast<unsigned int>(n);
    const auto drop = [&] {
        mysql_stmt_close(st);
        bulkStmts_.erase(it);
    };
    if (mysql_stmt_attr_set(st, STMT_ATTR_ARRAY_SIZE, &arraySize) ||
        (columns > 0 && mysql_stmt_bind_param(st, binds.data()))) {
        stmtError(st);
        drop();
        return false;
    }
    ++roundTrips_;
    if (mysql_stmt_execute(st)) {
        stmtError(st);
        // A statement that failed is prepared afresh next time (the schema may have changed).
        drop();
        return false;
    }
    const my_ulonglong changed = mysql_stmt_affected_rows(st);
    if (changed != my_ulonglong(n)) {
        // Each write promised one row (each is keyed to one row, so none finds more): one of
        // them found none, and nothing after it may count on it.
        unitLost_ = LostUnit::Spoilt;
        throw DbError(errProviderFailure,
                      QStringLiteral("A change sent together with others did not find the one row it was "
                                     "sure of; the unfinished work must be undone and started again."),
                      ErrorKind::Other);
    }
    return true;
#else
    Q_UNUSED(sql);
    Q_UNUSED(rows);
    error = QSqlError(QStringLiteral("Bound arrays of values are not available"), QString(),
                      QSqlError::StatementError);
    return false;
#endif
}

void Connection::SendHeldWrites() {
    if (held_.empty()) return;
    Run(QString());
}

QSqlQuery Connection::Run(const QString& text, const QVariantList& params, bool forwardOnly) {
    if (!text.isEmpty()) ++statements_;
    return RunText(text, params, forwardOnly);
}

QSqlQuery Connection::RunText(const QString& text, const QVariantList& params, bool forwardOnly) {
    prefetched_.reset(); // whatever is sent now may change what a read sent ahead saw
    prefetch_.clear();
    RequireOpen();
    QString sql = text;
    if (sql.contains(QChar(0))) sql.remove(QChar(0)); // SQLite would end the statement there
    if (!held_.empty() && !params.isEmpty()) SendHeldWrites();
    for (int attempt = 0;; ++attempt) {
        QSqlError error;
        bool heldFailed = false;
        if (!held_.empty()) {
            // Held writes exist only inside a transaction: a lost session ends it as below.
            if (auto q = RunWithHeld(sql, forwardOnly, error, heldFailed)) return std::move(*q);
        } else {
            ++roundTrips_;
            QSqlQuery q(Handle());
            q.setForwardOnly(forwardOnly);
            bool ok = false;
            if (params.isEmpty()) {
                ok = q.exec(sql);
            } else if (q.prepare(sql)) {
                for (const QVariant& p : params)
                    q.addBindValue(p);
                ok = q.exec();
            }
            if (ok) return q;
            error = q.lastError();
        }
        const DbError e = MapError(error, ErrorStage::Statement);
        NoteWholeRollback(e);
        if (heldFailed && e.Kind() != ErrorKind::LostSession && unitLost_ == LostUnit::None) {
            unitLost_ = LostUnit::Spoilt;
            throw e;
        }
        if (e.Kind() != ErrorKind::LostSession || attempt > 0) throw e;
        ReopenAfterLoss(e, sql);
    }
}

void Connection::PrefetchRead(const QString& sql, const QVariantList& params) {
    if (engine_ != Engine::MariaDB || !IsOpen()) return;
    QString inlined;
    if (InlineParams(sql, params, inlined) && !inlined.contains(QChar(0))) prefetch_ = std::move(inlined);
}

Connection::CachedResult Connection::RunCached(const QString& text, const QVariantList& params) {
    // A read sent ahead answers only the statement that comes next; a request to send one
    // rides only with it.
    QString prefetch;
    prefetch.swap(prefetch_);
    std::optional<std::pair<QString, CachedResult>> answered;
    answered.swap(prefetched_);
    RequireOpen();
    // A recordset opened only to add rows asks for a table's columns again and again; they
    // stay what they are for the session.
    const bool noRows = params.isEmpty() && text.endsWith(QLatin1String(" WHERE 1 = 0")) &&
                        text.startsWith(QLatin1String("SELECT "));
    if (noRows) {
        if (auto it = noRowColumns_.find(text); it != noRowColumns_.end()) {
            CachedResult result;
            result.columns = it->second;
            return result;
        }
        ++statements_;
        CachedResult result = RunCachedStatement(text, params, QString(), std::nullopt);
        if (result.rows.empty() && result.rowsAffected < 0) noRowColumns_.emplace(text, result.columns);
        return result;
    }
    ++statements_;
    return RunCachedStatement(text, params, std::move(prefetch), std::move(answered));
}

QString Connection::ChangeMark() {
    if (engine_ != Engine::SQLite || !IsOpen() || lost_) return QString();
    if (!liteHandle_) {
        const QSqlDatabase handle = Handle();
        const QVariant h = handle.driver() ? handle.driver()->handle() : QVariant();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return QString();
        liteHandle_ = *static_cast<sqlite3* const*>(h.constData());
        if (!liteHandle_) return QString();
    }
    sqlite3* db = static_cast<sqlite3*>(liteHandle_);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return QString();
    }
    QString mark;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        mark = QString::number(sqlite3_column_int64(stmt, 0)) + QLatin1Char(':') +
               QString::number(sqlite3_total_changes64(db)) + QLatin1Char(':') +
               name_ + QLatin1Char(':') + QString::number(quintptr(db)) + QLatin1Char(':') +
               QString::number(reopens_);
    sqlite3_finalize(stmt);
    return mark;
}

bool Connection::RunLiteCached(const QString& sql, const QVariantList& params, CachedResult& result) {
    if (!liteHandle_) {
        const QSqlDatabase handle = Handle();
        const QVariant h = handle.driver() ? handle.driver()->handle() : QVariant();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return false;
        liteHandle_ = *static_cast<sqlite3* const*>(h.constData());
        if (!liteHandle_) return false;
    }
    sqlite3* db = static_cast<sqlite3*>(liteHandle_);
    // Errors read as Qt's driver words them, so they map to the same kinds and texts.
    const auto error = [&](int rc, const char* what) {
        return MapError(QSqlError(QString::fromLatin1(what), QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(db))),
                                  QSqlError::StatementError, QString::number(rc)),
                        ErrorStage::Statement);
    };
    auto it = liteCache_.find(sql);
    if (it == liteCache_.end()) {
        sqlite3_stmt* fresh = nullptr;
        const int rc =
            sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * sizeof(QChar)), &fresh, nullptr);
        if (rc != SQLITE_OK || !fresh) {
            const DbError e = error(rc, "Unable to execute statement");
            sqlite3_finalize(fresh);
            throw e;
        }
        it = liteCache_.emplace(sql, fresh).first;
    }
    sqlite3_stmt* stmt = static_cast<sqlite3_stmt*>(it->second);
    // A statement that failed is prepared afresh next time (the schema may have changed).
    const auto drop = [&] {
        sqlite3_finalize(stmt);
        liteCache_.erase(it);
    };
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (sqlite3_bind_parameter_count(stmt) != params.size()) {
        drop();
        throw MapError(QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError),
                       ErrorStage::Statement);
    }
    // Values bound as Qt's driver binds them; texts that are no QString are made for the call
    // and copied by the engine.
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        const int n = i + 1;
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, n);
        } else {
            switch (v.typeId()) {
            case QMetaType::QByteArray: {
                const QByteArray* ba = static_cast<const QByteArray*>(v.constData());
                rc = sqlite3_bind_blob(stmt, n, ba->constData(), int(ba->size()), SQLITE_STATIC);
                break;
            }
            case QMetaType::Int:
            case QMetaType::Bool:
                rc = sqlite3_bind_int(stmt, n, v.toInt());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(stmt, n, v.toDouble());
                break;
            case QMetaType::UInt:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(stmt, n, v.toLongLong());
                break;
            case QMetaType::QString: {
                const QString* str = static_cast<const QString*>(v.constData());
                rc = sqlite3_bind_text16(stmt, n, str->utf16(), int(str->size() * sizeof(QChar)), SQLITE_STATIC);
                break;
            }
            default: {
                const QString str = v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs)
                                    : v.typeId() == QMetaType::QTime   ? v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"))
                                                                       : v.toString();
                rc = sqlite3_bind_text16(stmt, n, str.utf16(), int(str.size() * sizeof(QChar)), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            const DbError e = error(rc, "Unable to bind parameters");
            drop();
            throw e;
        }
    }
    const int columns = sqlite3_column_count(stmt);
    for (int i = 0; i < columns; ++i)
        result.columns << QString(reinterpret_cast<const QChar*>(sqlite3_column_name16(stmt, i))).remove(QLatin1Char('"'));
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            const DbError e = error(rc, "Unable to fetch row");
            sqlite3_reset(stmt);
            drop();
            throw e;
        }
        // Values read as Qt's driver reads them.
        std::vector<QVariant> row;
        row.reserve(size_t(columns));
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_BLOB:
                row.emplace_back(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                                            sqlite3_column_bytes(stmt, i)));
                break;
            case SQLITE_INTEGER:
                row.emplace_back(qint64(sqlite3_column_int64(stmt, i)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(stmt, i));
                break;
            case SQLITE_NULL:
                row.emplace_back(QMetaType::fromType<QString>());
                break;
            default:
                row.emplace_back(QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(stmt, i)),
                                         sqlite3_column_bytes16(stmt, i) / int(sizeof(QChar))));
                break;
            }
        }
        result.rows.push_back(std::move(row));
    }
    if (columns == 0) {
        result.rowsAffected = sqlite3_changes(db);
        const qint64 id = sqlite3_last_insert_rowid(db);
        if (id) result.lastInsertId = id;
    }
    // Reset at once: no read lock is left behind, and no binding outlives the values.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return true;
}

Connection::CachedResult Connection::RunCachedStatement(const QString& text, const QVariantList& params,
                                                       QString prefetch,
                                                       std::optional<std::pair<QString, CachedResult>> answered) {
    if (engine_ == Engine::SQLite) {
        CachedResult result;
        QString sql = text;
        if (sql.contains(QChar(0))) sql.remove(QChar(0));
        if (RunLiteCached(sql, params, result)) return result;
    }
    // The MariaDB client resets a server-side statement with a round trip of its own before
    // each run, so a kept statement would cost two; the server parses a statement with its
    // values written in for less than one.
    QString inlined;
    if (engine_ == Engine::MariaDB && InlineParams(text, params, inlined)) {
        if (MayHold(inlined)) {
            if (bulkHeld_) {
                held_.push_back(HeldWrite{text, params, heldKey_});
            } else {
                if (inlined.contains(QChar(0))) inlined.remove(QChar(0));
                held_.push_back(HeldWrite{std::move(inlined), {}, {}});
            }
            CachedResult result;
            result.rowsAffected = 1; // the promise the send checks
            return result;
        }
        if (answered && answered->first == inlined) return std::move(answered->second);
        const bool rides = !prefetch.isEmpty() && FirstWord(inlined) == QLatin1String("SELECT");
        QSqlQuery q = RunText(rides ? inlined + QLatin1Char(';') + prefetch : inlined, {}, true);
        CachedResult result;
        if (q.isSelect()) {
            ReadRows(q, result);
            if (q.lastError().isValid()) {
                const DbError e = MapError(q.lastError(), ErrorStage::Statement);
                NoteWholeRollback(e);
                throw e;
            }
        } else {
            result.rowsAffected = q.numRowsAffected();
            result.lastInsertId = q.lastInsertId();
        }
        // The read sent ahead is kept for its statement; should it have failed, that statement
        // runs on its own and meets the error itself. A failure that undid the whole unit (a
        // deadlock) is noted here: run on its own, that statement would meet no transaction.
        if (rides) {
            const bool next = q.nextResult();
            if (next && q.isSelect()) {
                CachedResult ahead;
                ReadRows(q, ahead);
                if (!q.lastError().isValid()) prefetched_.emplace(std::move(prefetch), std::move(ahead));
            }
            if (q.lastError().isValid()) NoteWholeRollback(MapError(q.lastError(), ErrorStage::Statement));
        }
        return result;
    }
    QString sql = text;
    if (sql.contains(QChar(0))) sql.remove(QChar(0));
    for (int attempt = 0;; ++attempt) {
        QSqlError error;
        {
            auto it = cache_.find(sql);
            bool ok = false;
            if (it == cache_.end()) {
                auto q = std::make_unique<QSqlQuery>(Handle());
                q->setForwardOnly(true);
                if (q->prepare(sql))
                    it = cache_.emplace(sql, std::move(q)).first;
                else
                    error = q->lastError();
            }
            if (it != cache_.end()) {
                QSqlQuery& q = *it->second;
                for (int i = 0; i < params.size(); ++i)
                    q.bindValue(i, params.at(i));
                ++roundTrips_;
                ok = q.exec();
                if (ok) {
                    CachedResult result;
                    if (q.isSelect()) {
                        ReadRows(q, result);
                        ok = !q.lastError().isValid();
                    } else {
                        result.rowsAffected = q.numRowsAffected();
                        result.lastInsertId = q.lastInsertId();
                    }
                    if (ok) {
                        q.finish(); // reset: no read lock is left behind
                        return result;
                    }
                }
                error = q.lastError();
                q.finish();
                // A statement that failed may be one the engine can no longer run (the
                // schema changed under it): it is prepared afresh next time.
                cache_.erase(it);
            }
        }
        const DbError e = MapError(error, ErrorStage::Statement);
        NoteWholeRollback(e);
        if (e.Kind() != ErrorKind::LostSession || attempt > 0) throw e;
        ReopenAfterLoss(e, sql);
    }
}

void Connection::ExecuteControl(const QString& sql) {
    // SQLite compiles even these each time; a posting run begins and ends a few for every row.
    // The texts are few (savepoint names count up from 1), so keeping them stays small.
    if (engine_ == Engine::SQLite)
        RunCached(sql, {});
    else
        Execute(sql);
}

qint64 Connection::Execute(const QString& sql) {
    return Run(sql).numRowsAffected();
}

int Connection::BeginTrans() {
    RequireOpen();
    if (enclosing_) {
        ExecuteControl(QStringLiteral("SAVEPOINT mv_sp%1").arg(savepoints_ + 1));
        ++savepoints_;
        if (faultPoint_) faultPoint_("savepoint"); // tests: a step inside a unit has its savepoint
        return 1;
    }
    if (inTransaction_)
        throw LayerError(errObjectOpen, ErrorKind::State, QStringLiteral("A transaction is already open."));
    NewEpoch();
    // SQLite takes the write lock now, so a competing writer is seen here and not at commit.
    ExecuteControl(engine_ == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE")
                                             : QStringLiteral("START TRANSACTION"));
    inTransaction_ = true;
    return 1;
}

void Connection::CommitTrans() {
    CommitTrans(nullptr);
}

void Connection::CommitTrans(const std::function<bool()>& committed) {
    if (unitLost_ != LostUnit::None) throw LostUnitError();
    if (!(enclosing_ && savepoints_ > 0)) NewEpoch();
    if (enclosing_ && savepoints_ > 0) {
        try {
            ExecuteControl(QStringLiteral("RELEASE SAVEPOINT mv_sp%1").arg(savepoints_));
        } catch (const DbError&) {
            if (unitLost_ != LostUnit::None) throw; // told already (a lost session, a held write)
            // Not held by the server any more: the unit is gone.
            NoteSavepointGone();
            throw LostUnitError();
        }
        --savepoints_;
        return;
    }
    if (!inTransaction_)
        throw LayerError(errNoTransaction, ErrorKind::State, QStringLiteral("No transaction is active."));
    // Held writes go on their own first: COMMIT never rides with a promise not yet checked.
    SendHeldWrites();
    try {
        if (faultPoint_) faultPoint_("commit");
        ExecuteControl(QStringLiteral("COMMIT")); // a failed commit leaves the transaction open for a rollback
    } catch (const DbError& e) {
        // Lost with the session (reopened, or not yet when the server does not answer): the
        // answer was lost and the commit may have happened. Ask the database itself.
        if (e.Kind() != ErrorKind::LostSession && !lost_) throw;
        // The commit itself was the statement that lost the session: not a lost unit of work
        // but an unanswered commit.
        unitLost_ = LostUnit::None;
        inTransaction_ = false;
        enclosing_ = false;
        savepoints_ = 0;
        const DbError unknown(errProviderFailure,
                              QStringLiteral("The connection to the database server was lost while the changes "
                                             "were being saved, and whether they were saved is not known. "
                                             "Check them before making them again."),
                              ErrorKind::CommitUnknown, e.NativeCode(), e.NativeText());
        if (!committed || lost_) throw unknown;
        bool yes = false;
        try {
            yes = committed();
        } catch (const DbError&) {
            throw unknown;
        }
        if (yes) return;
        throw e; // rolled back with the session: the caller does the work again
    }
    inTransaction_ = false;
}

void Connection::RollbackTrans() {
    NewEpoch();
    if (unitLost_ == LostUnit::Transaction) {
        unitLost_ = LostUnit::None; // the server has rolled it back already
        return;
    }
    if (unitLost_ == LostUnit::Enclosing) return; // only the enclosing unit's owner ends it
    if (unitLost_ == LostUnit::Spoilt) {
        if (enclosing_ && savepoints_ > 0) --savepoints_; // the whole unit goes with its owner's rollback
        return;
    }
    if (enclosing_ && savepoints_ > 0) {
        const int n = savepoints_--;
        // Writes held before the savepoint went with it: those held now came after it and are
        // undone with it unsent.
        held_.clear();
        try {
            Execute(QStringLiteral("ROLLBACK TO SAVEPOINT mv_sp%1").arg(n));
            Execute(QStringLiteral("RELEASE SAVEPOINT mv_sp%1").arg(n));
        } catch (const DbError&) {
            // A savepoint the server no longer holds is a lost unit, never a step to go on from.
            if (unitLost_ == LostUnit::None) NoteSavepointGone();
        }
        return;
    }
    if (!inTransaction_)
        throw LayerError(errNoTransaction, ErrorKind::State, QStringLiteral("No transaction is active."));
    inTransaction_ = false;
    held_.clear(); // never sent: nothing of them to undo
    prefetched_.reset();
    if (lost_) return; // the server rolled it back with the lost session
    ++roundTrips_;
    QSqlQuery q(Handle());
    if (!q.exec(QStringLiteral("ROLLBACK"))) {
        // Losing the session rolls the transaction back as well.
        if (MapError(q.lastError(), ErrorStage::Statement).Kind() == ErrorKind::LostSession) {
            lost_ = true;
            return;
        }
        // SQLite may already have rolled back by itself after certain errors.
        if (q.lastError().text().contains(QLatin1String("no transaction is active"), Qt::CaseInsensitive))
            return;
        throw MapError(q.lastError(), ErrorStage::Statement);
    }
}

void Connection::BeginEnclosingTrans() {
    if (enclosing_)
        throw LayerError(errObjectOpen, ErrorKind::State, QStringLiteral("A transaction is already open."));
    BeginTrans();
    enclosing_ = true;
    savepoints_ = 0;
}

void Connection::CommitEnclosingTrans(const std::function<bool()>& committed) {
    if (!enclosing_)
        throw LayerError(errNoTransaction, ErrorKind::State, QStringLiteral("No transaction is active."));
    if (savepoints_ > 0)
        throw LayerError(errObjectOpen, ErrorKind::State,
                         QStringLiteral("A nested transaction is still open."));
    enclosing_ = false;
    try {
        CommitTrans(committed);
    } catch (...) {
        enclosing_ = inTransaction_; // still open: the caller rolls it back
        throw;
    }
}

void Connection::RollbackEnclosingTrans() {
    NewEpoch();
    held_.clear();
    if (unitLost_ == LostUnit::Spoilt) {
        unitLost_ = LostUnit::None; // still open on the server: rolled back below
    } else if (unitLost_ != LostUnit::None) {
        unitLost_ = LostUnit::None; // the server has rolled it back already
        inTransaction_ = false;
    }
    enclosing_ = false;
    savepoints_ = 0;
    if (inTransaction_) RollbackTrans();
}

void Connection::SetLockWaitTimeout(int seconds) {
    if (engine_ != Engine::MariaDB) return;
    if (seconds < 0) seconds = 0;
    Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(seconds));
    lockWaitSeconds_ = seconds;
}

void SetSQLiteBusyTimeout(std::chrono::milliseconds timeout) {
    g_sqliteBusyTimeout = timeout.count() > 0 ? timeout : std::chrono::milliseconds(0);
}

std::chrono::milliseconds SQLiteBusyTimeout() {
    return g_sqliteBusyTimeout;
}

void SetMariaDBLockWait(int seconds) {
    g_mariadbLockWait = seconds > 0 ? seconds : 0;
}

int MariaDBLockWait() {
    return g_mariadbLockWait;
}

bool IsJetFileError(const DbError& e) {
    return e.Problem() == ConnectProblem::NotADatabase && e.Description().contains(QLatin1String(" is a Jet database file"));
}

Connection& DefaultConnection() {
    // Never destroyed with static objects (Qt's connection registry may be gone by then); it
    // is closed when the application object ends.
    static Connection* connection = [] {
        auto* c = new Connection;
        if (QCoreApplication::instance()) qAddPostRoutine([] { DefaultConnection().Close(); });
        return c;
    }();
    return *connection;
}

void DropServerDatabase(Connection& server, const QString& name) {
    const QString drop =
        QStringLiteral("DROP DATABASE IF EXISTS ") + QuoteIdentifier(name, Engine::MariaDB);
    try {
        server.Execute(drop);
        return;
    } catch (const DbError& e) {
        if (!QString::fromUtf8(e.what()).contains(QStringLiteral("Directory not empty"))) throw;
        QString dataDir;
        {
            QSqlQuery q = server.Run(QStringLiteral("SELECT @@datadir"));
            if (q.next()) dataDir = q.value(0).toString();
        }
        QDir folder(QDir(dataDir).filePath(name));
        if (dataDir.isEmpty() || !folder.exists()) throw;
        bool removed = false;
        for (const QString& backup : folder.entryList({QStringLiteral("*.TRG-")}, QDir::Files))
            removed = QFile::remove(folder.filePath(backup)) || removed;
        if (!removed) throw;
    }
    server.Execute(drop);
}

} // namespace db
