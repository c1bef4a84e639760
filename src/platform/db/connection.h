#pragma once
// One connection to the suite's database over Qt SQL: SQLite for the file database named by
// "Data Source=", MariaDB/MySQL over TCP for "Server=". Every failure throws db::DbError.
#include "platform/db/connect_string.h"
#include "platform/db/db_error.h"
#include "platform/db/page_digests.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QFile;

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QSqlError;

namespace db {

class Connection {
public:
    Connection();
    ~Connection(); // closes; an open transaction is rolled back
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the database the connect string names. `engine` Auto takes SQLite when the string
    // has "Data Source" and no "Server". A relative data source is taken against `baseDir`
    // (empty: the current folder); "\" in it counts as "/". The SQLite file must exist (an
    // empty file is a new database) and be a SQLite database; anything else is CannotConnect.
    // MariaDB sessions run with sql_mode STRICT_TRANS_TABLES, ERROR_FOR_DIVISION_BY_ZERO,
    // NO_ENGINE_SUBSTITUTION, NO_BACKSLASH_ESCAPES (ANSI_QUOTES off), utf8mb4, found-rows
    // counting, and a lock wait of 1 second; SQLite ones with the busy timeout below and foreign
    // keys on. A failed open carries a ConnectProblem saying which of busy, missing, not a
    // database, permission or full disk it was.
    void Open(const QString& connectString, Engine engine = Engine::Auto, const QString& baseDir = {});
    void Close();
    // Open, or open before and to be reopened by the next statement (its session was lost and
    // the server did not take it back at once).
    bool IsOpen() const;

    Engine GetEngine() const { return engine_; }
    // The database the connection works in: MariaDB's database name, SQLite's file path.
    QString DefaultDatabase() const;
    // The connect string as given to Open, with passwords masked.
    QString ConnectionStringMasked() const { return MaskPasswords(connectString_); }

    // Runs a statement that returns no rows; returns the number of rows it affected
    // (rows matched, for MariaDB updates too). A trailing ";" is accepted.
    qint64 Execute(const QString& sql);

    // Runs one statement (with `params` bound to its "?" marks when given) and hands back the
    // executed query. Every statement of the layer goes through here. NUL characters never
    // reach the engine. A lost MariaDB session (server restart, network drop, idle time-out,
    // killed) is reopened with the full session settings; then:
    // - inside a transaction the server has rolled the transaction back: the transaction state
    //   is cleared and a LostSession error thrown, so the caller starts its unit of work again;
    // - outside one, a statement that cannot have changed anything (a read, or one the server
    //   never received) runs again once on the new session; any other is thrown as LostSession
    //   with words saying the change may or may not have been made.
    QSqlQuery Run(const QString& sql, const QVariantList& params = {}, bool forwardOnly = true);
    // The same with a statement prepared once and kept, keyed by its text, for statements
    // a long run repeats with other values (posting row after row): the engine compiles it
    // once. The rows are fetched whole and the statement is reset at once, so it holds no
    // read lock. Kept statements die with their session: a reopened session, Close and Open
    // drop them all. Lost sessions are handled as in Run.
    struct CachedResult {
        QStringList columns;
        std::vector<std::vector<QVariant>> rows;
        qint64 rowsAffected = -1;
        QVariant lastInsertId;
    };
    CachedResult RunCached(const QString& sql, const QVariantList& params);
    // The primary key columns of a table, looked up once per session.
    QStringList PrimaryKey(const QString& table);
    // Kept statements (tests).
    int CachedStatements() const { return int(cache_.size() + liteCache_.size()); }
    // Requests sent to the server since the connection was opened (held writes sent in front of
    // a statement as a compound block count once with it; bound, once per statement text).
    qint64 RoundTrips() const { return roundTrips_; }
    // Statements run since the connection was opened, each counted once whether it was sent on
    // its own, held, or sent together with others (transaction control statements included).
    qint64 Statements() const { return statements_; }

    // Held writes (MariaDB, inside an enclosing transaction): while the unit's owner allows them
    // and a caller marks its kept INSERT, UPDATE or DELETE as one whose answer it takes on trust
    // (a DeferrableWrites in scope), the statement is not sent at once. It answers as having
    // changed one row and travels in front of the next statement sent, in the same text and
    // round trip, or with SendHeldWrites. They go as prepared statements with their values bound,
    // one request per statement text carrying all of that text's writes (see DeferrableWrites
    // for the order they keep), each request checking that every write changed one row; where
    // the server or client library cannot take arrays of values, as one compound statement that
    // checks each one's count, run in order and stopping at the first that fails or finds
    // another number of rows. When a held write fails or changes another number of rows than one, the unit
    // of work is spoilt: that statement's error is thrown, and every later statement, savepoint
    // and the commit fail (UnitLost) until the owner rolls the unit back. The commit sends the
    // held writes first, on their own, so a broken promise is never committed.
    void AllowHeldWrites(bool on) { holdAllowed_ = on; }
    void SendHeldWrites();
    int HeldWrites() const { return int(held_.size()); }
    // The unit was spoilt by a held write (the owner runs the work again without held writes).
    bool HeldWriteFailed() const { return unitLost_ == LostUnit::Spoilt; }
    // A kept read the caller makes next (MariaDB): it rides after the next kept read sent, in
    // the same text, and its rows answer it when it comes with no statement run or held in
    // between (so it reads what it would have read).
    void PrefetchRead(const QString& sql, const QVariantList& params);
    // `rowKey` names the one row the marked writes change (any text unique to that row, e.g.
    // table and key values). Held writes travel grouped by statement text, each group as one
    // prepared statement run over all its rows' values; writes of different texts keep their
    // order when they change the same row (same key, or the same table when no key is given).
    class DeferrableWrites {
    public:
        explicit DeferrableWrites(Connection& c, QString rowKey = {}) : c_(c), outer_(std::move(c.heldKey_)) {
            c_.heldKey_ = std::move(rowKey);
            ++c_.deferrable_;
        }
        ~DeferrableWrites() {
            --c_.deferrable_;
            c_.heldKey_ = std::move(outer_);
        }
        DeferrableWrites(const DeferrableWrites&) = delete;
        DeferrableWrites& operator=(const DeferrableWrites&) = delete;

    private:
        Connection& c_;
        QString outer_;
    };
    // Held writes sent as prepared statements with bound values (the server and client library
    // allow it), rather than as one compound block with the values written in. Tests turn it
    // off to check the block; it is looked up again when a session opens.
    bool BulkHeldWrites() const { return bulkHeld_; }
    void SetBulkHeldWrites(bool on) { bulkHeld_ = on && bulkPossible_; }
    // Sessions reopened after a loss since the connection was opened.
    int SessionReopens() const { return reopens_; }
    // A number of the session now open, never given to another session of any connection of the
    // process (an Open, a reopened session): what was learnt of the books on one holds on it alone.
    quint64 SessionNo() const { return sessionNo_; }
    // Tests cut the session at chosen moments: called with "commit" just before a COMMIT is
    // sent, and with "reopen" before a lost session is opened again (a DbError thrown there
    // leaves the session lost, as a server that does not answer yet would).
    void SetFaultPoint(std::function<void(const char* point)> hook) { faultPoint_ = std::move(hook); }
    // True from the loss of a transaction's session until its owner rolls it back: until then
    // every statement and BeginTrans fails with LostSession, so no step of the lost unit of
    // work runs on its own, outside a transaction, on the new session. Code that traps errors
    // of single steps (retry boxes, busy retries) lets such an error go to the unit's owner.
    bool UnitLost() const { return unitLost_ != LostUnit::None; }
    bool EnclosingUnitLost() const { return unitLost_ == LostUnit::Enclosing || unitLost_ == LostUnit::Spoilt; }

    // Transactions. SQLite takes the write lock at BeginTrans (BEGIN IMMEDIATE), so a
    // transaction that would wait for another writer fails at once with a Busy error.
    // Nesting is refused (errObjectOpen); commit or rollback without one is errNoTransaction.
    int BeginTrans();
    void CommitTrans();
    // A commit whose answer was lost may have committed. `committed` is then asked, on the
    // reopened session, whether the work is in the database: yes counts as committed; no
    // throws LostSession (the work was rolled back, do it again). Without the question (or
    // when the session cannot be reopened to ask it) an error of kind Other says the outcome
    // is not known, so nothing is done twice without the user's say.
    void CommitTrans(const std::function<bool()>& committed);
    void RollbackTrans();
    bool InTransaction() const { return inTransaction_; }
    // An enclosing transaction for a unit of work made of several modules' steps: while it is
    // open, BeginTrans, CommitTrans and RollbackTrans work on savepoints inside it, so the
    // steps' own transactions commit or roll back with the whole unit.
    void BeginEnclosingTrans();
    void CommitEnclosingTrans(const std::function<bool()>& committed = {});
    void RollbackEnclosingTrans();
    bool InEnclosingTrans() const { return enclosing_; }
    // Changes whenever work may have been undone or a transaction begins or ends (begin,
    // commit, any rollback, a new session); savepoints taken and released leave it. What a
    // caller learnt of its own uncommitted writes holds while it stays the same.
    quint64 WorkEpoch() const { return epoch_; }

    // MariaDB: seconds a statement waits for a row lock before failing as Busy (0: it fails at
    // once; at most 1073741824), kept across reopened sessions. SQLite: ignored (see
    // SetSQLiteBusyTimeout).
    void SetLockWaitTimeout(int seconds);

    // SQLite: a mark that stays the same exactly while nobody changed the database file since it
    // was taken (the file's data version, which moves with every other connection's commit, with
    // this connection's own count of changed rows and its session); a reader that kept it knows
    // at once that what it read still stands. Empty on a server, which keeps no such mark.
    // SQLite sessions also offer the range_digest aggregate (see page_digests.cpp).
    QString ChangeMark();

    // SQLite: a 64-bit digest per range of `width` numbers (range r holds r * width to
    // r * width + width - 1) of a table's rows whose entity and year columns hold `entity` and
    // `year` (the three columns named, all holding whole numbers), in range order. Taken from the file's pages, not from the rows: each page of the table that holds
    // such a row gives its bytes' hash to the ranges of the rows it holds, so any write to a row
    // (or beside it on its page) changes its range's digest, at the cost of reading the table's
    // pages rather than decoding every row. The pages are read as a reader sees them: a WAL
    // file's committed log frames over the file's own, the log never copied into the file (a
    // refresh writes nothing), and a page no frame wrote since the last reading is taken from
    // it unread. Empty when the file cannot tell this way (a server, this session's own write
    // transaction open, a page it does not know): the caller then digests the rows.
    std::optional<std::vector<std::pair<qint64, quint64>>> TablePageDigests(const QString& table,
                                                                            const QStringList& columns,
                                                                            qint64 entity, qint64 year, qint64 width);
    // The pages (leaves, their overflow and the tree's inner pages) the last TablePageDigests
    // read from the file or its log rather than taking them from its last reading.
    qint64 PagesReadByLastDigests() const { return pagesRead_; }

    // The Qt handle, for code that needs Qt SQL directly (models). Valid while open.
    QSqlDatabase Handle() const;

    // Maps the last Qt error of this connection (used by Recordset).
    DbError MapError(const QSqlError& error, ErrorStage stage) const;

private:
    void OpenSQLite(const ConnectInfo& info, const QString& baseDir);
    void OpenMariaDB(const ConnectInfo& info);
    void ExecSetup(const QString& sql);
    void RequireOpen();
    // Drops the lost session and opens a new one; throws when the server does not take it.
    void ReopenSession();
    // A statement's session was lost: opens a new one, then throws where the statement may not
    // simply run again (a transaction's work was undone, or a change may have been made).
    void ReopenAfterLoss(const DbError& e, const QString& sql);

    void DropCache();
    CachedResult RunCachedStatement(const QString& text, const QVariantList& params, QString prefetch,
                                    std::optional<std::pair<QString, CachedResult>> answered);
    QString prefetch_; // the read to send with the next kept read (values written in)
    std::optional<std::pair<QString, CachedResult>> prefetched_;
    // Transaction control statements (kept prepared where the engine allows it).
    void ExecuteControl(const QString& sql);

    QString name_;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> cache_;
    // SQLite: kept statements prepared on the engine's own handle (sqlite3_stmt*), which
    // binds and reads values without Qt's per-value bookkeeping.
    std::unordered_map<QString, void*> liteCache_;
    void* liteHandle_ = nullptr; // the session's sqlite3*, looked up once
    bool RunLiteCached(const QString& sql, const QVariantList& params, CachedResult& result);
    std::unordered_map<QString, QStringList> keys_;
    // The columns of statements that can return no row ("... WHERE 1 = 0"), per session.
    std::unordered_map<QString, QStringList> noRowColumns_;
    QString connectString_;
    QString baseDir_;
    bool lost_ = false; // the session was lost and is not open again yet
    // Spoilt: a held write failed; the server still holds the unit until the owner's rollback.
    enum class LostUnit { None, Transaction, Enclosing, Spoilt };
    LostUnit unitLost_ = LostUnit::None;
    DbError LostUnitError() const;
    void NoteWholeRollback(const DbError& e);
    // A savepoint the server no longer holds: it undid the whole unit behind this connection's
    // back. The unit is lost like one a deadlock undid (nothing of it runs on outside it).
    void NoteSavepointGone();
    int reopens_ = 0;
    std::function<void(const char* point)> faultPoint_;
    qint64 roundTrips_ = 0;
    qint64 statements_ = 0;
    QSqlQuery RunText(const QString& text, const QVariantList& params, bool forwardOnly);
    bool holdAllowed_ = false;
    bool compoundStatements_ = false; // the server runs BEGIN NOT ATOMIC ... END (MariaDB)
    int deferrable_ = 0;
    QString heldKey_; // the row the writes marked now change (see DeferrableWrites)
    bool bulkPossible_ = false; // the session takes bound arrays of values (MariaDB bulk)
    bool bulkHeld_ = false;
    struct HeldWrite {
        QString sql; // with its values written in when they go as a compound block
        QVariantList params;
        QString rowKey;
    };
    std::vector<HeldWrite> held_; // in order
    // Prepared statements of the held writes, by text, on the session's own client handle.
    std::unordered_map<QString, void*> bulkStmts_;
    // Sends the held writes as prepared statements, grouped; false with `error` when one failed.
    bool SendHeldInBulk(const std::vector<HeldWrite>& held, QSqlError& error);
    bool ExecuteBulk(const QString& sql, const std::vector<const HeldWrite*>& rows, QSqlError& error);
    bool MayHold(const QString& sql) const;
    // Runs the held writes and then `own` (none when empty) as one text; returns the query on
    // own's result, or nothing with `error` (and `heldFailed` when a held write failed).
    std::optional<QSqlQuery> RunWithHeld(const QString& own, bool forwardOnly, QSqlError& error, bool& heldFailed);
    void NewEpoch();
    int lockWaitSeconds_ = 1;
    QString filePath_;
    // TablePageDigests' last reading of each leaf page without overflow: its bytes' hash and the
    // ranges of its rows, so a page that still hashes the same is not decoded again. Keyed by
    // what was asked (table, columns, entity, year, width).
    struct PageMemo {
        quint64 hash = 0;
        std::vector<qint64> ranges;
    };
    std::unordered_map<QString, std::unordered_map<qint64, PageMemo>> pageMemo_;
    // The write-ahead log and the file as each memo's last whole reading left them (valid
    // false: no such reading of a file in WAL mode).
    struct PageMemoLog {
        bool valid = false;
        quint32 salt1 = 0, salt2 = 0, change = 0, published = 0, copied = 0, commits = 0;
        qint64 end = 0;
        // The file's identity, size and times of change.
        qint64 device = 0, inode = 0, size = 0, modified = 0, changed = 0;
    };
    std::unordered_map<QString, PageMemoLog> pageMemoLog_;
    // The committed frames of the file's write-ahead log as TablePageDigests last read them.
    LogFrames logFrames_;
    // Pages TablePageDigests read (not taken from its memo) at its last call.
    qint64 pagesRead_ = 0;
    QString database_;
    Engine engine_ = Engine::Auto;
    bool inTransaction_ = false;
    bool enclosing_ = false;
    int savepoints_ = 0;
    quint64 epoch_ = 0;
    quint64 sessionNo_ = 0;
};

// How long a SQLite statement waits for another connection's lock before it fails as busy
// (default 5 seconds), for connections opened afterwards. The program's retry loops wait on
// top of it; tests that hold locks on purpose set 0 so nothing waits for real.
void SetSQLiteBusyTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds SQLiteBusyTimeout();
// MariaDB: seconds a statement of a connection opened afterwards waits for a row lock before it
// fails as busy (default 1; 0 fails at once). The program's retry loops wait on top of it; a test
// that holds a lock on purpose and counts those retries sets 0, as it does SQLite's busy timeout.
void SetMariaDBLockWait(int seconds);
int MariaDBLockWait();

// Whether a failed Open found an Access (Jet) file, which cannot be opened here.
bool IsJetFileError(const DbError& e);

// Drops a server database (it may be missing). MariaDB 10.11 can leave a backup of a table's
// trigger file ("<table>.TRG-") behind when triggers are made while other DDL runs, and then
// refuses the drop as "Directory not empty": when the server's data folder is on this machine,
// those backups are removed and the drop is tried once more. Throws DbError when it fails.
void DropServerDatabase(Connection& server, const QString& name);

// The process's own connection (the one the program's data layer works on). Tests and code
// that need a second, independent connection create a Connection of their own.
Connection& DefaultConnection();

} // namespace db
