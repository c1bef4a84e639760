#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace db {

namespace {

int g_connectionCounter = 0;

// Session settings of every MariaDB connection: the literal form of the program's SQL (text
// between apostrophes, apostrophes doubled) must be exact, so backslashes are plain characters
// and double quotes are not identifiers.
const char* const kMariaDBSqlMode =
    "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION,NO_BACKSLASH_ESCAPES";

DbError LayerError(int number, ErrorKind kind, const QString& text) {
    return DbError(number, text, kind);
}

DbError CannotConnect(Engine engine, const QString& why) {
    return DbError(errProviderFailure,
                   QStringLiteral("Cannot open the database. (%1: %2)").arg(EngineName(engine), why),
                   ErrorKind::CannotConnect);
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
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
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
    engine_ = engine == Engine::Auto ? info.GuessEngine() : engine;
    inTransaction_ = false;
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
        throw CannotConnect(Engine::SQLite, QStringLiteral("the connect string names no Data Source"));
    QString path = info.dataSource.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(path).isRelative())
        path = QDir(baseDir.isEmpty() ? QDir::currentPath() : baseDir).filePath(path);
    path = QDir::cleanPath(path);
    filePath_ = path;
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw CannotConnect(Engine::SQLite, QStringLiteral("file not found: ") + path);
    // An empty file is a new database; anything else must carry the SQLite header.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw CannotConnect(Engine::SQLite, QStringLiteral("cannot read ") + path);
    const QByteArray head = f.read(32);
    f.close();
    if (!head.isEmpty() && !head.startsWith(QByteArray("SQLite format 3\0", 16))) {
        if (head.mid(4, 15) == QByteArray("Standard Jet DB") ||
            head.mid(4, 15) == QByteArray("Standard ACE DB"))
            throw CannotConnect(Engine::SQLite,
                                path + QStringLiteral(" is a Jet database file, which cannot be opened here; "
                                                      "convert it to SQLite first"));
        throw CannotConnect(Engine::SQLite, path + QStringLiteral(" is not a SQLite database file"));
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path);
    // The program's retry loops wait for locks themselves.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open()) throw MapError(db.lastError(), ErrorStage::Connect);
    ExecSetup(QStringLiteral("PRAGMA foreign_keys = ON"));
    // Write-ahead journaling with normal syncing: a commit no longer waits for the disk, and a
    // crash still never corrupts the file (at worst the last commits are lost). The mode is kept
    // in the file, so only the first connection changes it; when another connection holds the
    // file at that moment the file keeps its present mode and still works.
    {
        QSqlQuery wal(db);
        wal.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    ExecSetup(QStringLiteral("PRAGMA synchronous = NORMAL"));
    // Reading the schema proves the file is a database (a damaged one fails here).
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        throw MapError(q.lastError(), ErrorStage::Connect);
}

void Connection::OpenMariaDB(const ConnectInfo& info) {
    filePath_.clear();
    database_ = info.database;
    if (info.server.trimmed().isEmpty())
        throw CannotConnect(Engine::MariaDB, QStringLiteral("the connect string names no Server"));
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
    ExecSetup(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) || !q.next())
        throw MapError(q.lastError(), ErrorStage::Connect);
    const QString mode = q.value(0).toString().toUpper();
    if (!mode.contains(QLatin1String("NO_BACKSLASH_ESCAPES")) || mode.contains(QLatin1String("ANSI_QUOTES")))
        throw CannotConnect(Engine::MariaDB, QStringLiteral("the server refused the session's sql_mode"));
}

void Connection::ExecSetup(const QString& sql) {
    QSqlQuery q(Handle());
    if (!q.exec(sql)) throw MapError(q.lastError(), ErrorStage::Connect);
}

void Connection::Close() {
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
}

qint64 Connection::Execute(const QString& sql) {
    if (!IsOpen())
        throw LayerError(errObjectClosed, ErrorKind::Closed, QStringLiteral("The connection is not open."));
    QSqlQuery q(Handle());
    if (!q.exec(sql)) throw MapError(q.lastError(), ErrorStage::Statement);
    return q.numRowsAffected();
}

int Connection::BeginTrans() {
    if (!IsOpen())
        throw LayerError(errObjectClosed, ErrorKind::Closed, QStringLiteral("The connection is not open."));
    if (enclosing_) {
        Execute(QStringLiteral("SAVEPOINT mv_sp%1").arg(savepoints_ + 1));
        ++savepoints_;
        return 1;
    }
    if (inTransaction_)
        throw LayerError(errObjectOpen, ErrorKind::State, QStringLiteral("A transaction is already open."));
    // SQLite takes the write lock now, so a competing writer is seen here and not at commit.
    Execute(engine_ == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE")
                                      : QStringLiteral("START TRANSACTION"));
    inTransaction_ = true;
    return 1;
}

void Connection::CommitTrans() {
    if (enclosing_ && savepoints_ > 0) {
        Execute(QStringLiteral("RELEASE SAVEPOINT mv_sp%1").arg(savepoints_));
        --savepoints_;
        return;
    }
    if (!inTransaction_)
        throw LayerError(errNoTransaction, ErrorKind::State, QStringLiteral("No transaction is active."));
    Execute(QStringLiteral("COMMIT")); // a failed commit leaves the transaction open for a rollback
    inTransaction_ = false;
}

void Connection::RollbackTrans() {
    if (enclosing_ && savepoints_ > 0) {
        const int n = savepoints_--;
        Execute(QStringLiteral("ROLLBACK TO SAVEPOINT mv_sp%1").arg(n));
        Execute(QStringLiteral("RELEASE SAVEPOINT mv_sp%1").arg(n));
        return;
    }
    if (!inTransaction_)
        throw LayerError(errNoTransaction, ErrorKind::State, QStringLiteral("No transaction is active."));
    inTransaction_ = false;
    QSqlQuery q(Handle());
    if (!q.exec(QStringLiteral("ROLLBACK"))) {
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

void Connection::CommitEnclosingTrans() {
    if (!enclosing_)
        throw LayerError(errNoTransaction, ErrorKind::State, QStringLiteral("No transaction is active."));
    if (savepoints_ > 0)
        throw LayerError(errObjectOpen, ErrorKind::State,
                         QStringLiteral("A nested transaction is still open."));
    enclosing_ = false;
    try {
        CommitTrans();
    } catch (...) {
        enclosing_ = true; // still open: the caller rolls it back
        throw;
    }
}

void Connection::RollbackEnclosingTrans() {
    enclosing_ = false;
    savepoints_ = 0;
    if (inTransaction_) RollbackTrans();
}

void Connection::SetLockWaitTimeout(int seconds) {
    if (engine_ != Engine::MariaDB) return;
    if (seconds < 1) seconds = 1;
    Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(seconds));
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

} // namespace db
