// The connection on both engines: session settings, literals, Execute, transactions, locks held
// by a second connection, and the error numbers of failed opens and statements.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "support/databases.h"
#include "support/file_locks.h"
#include "support/plain_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <atomic>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace {

using testsupport::DbTest;

class ConnectionTest : public DbTest {
protected:
    void InsertEntity(int no, const QString& nameLiteral) {
        Conn().Execute(QStringLiteral("INSERT INTO Entity (Entity_No, Entity_Name) VALUES ('%1', %2)")
                           .arg(no)
                           .arg(nameLiteral));
    }
    QVariant NameOf(db::Connection& c, int no) {
        db::Recordset rs(c);
        rs.Open(QStringLiteral("SELECT Entity_Name FROM Entity WHERE Entity_No = %1").arg(no));
        return rs.Eof() ? QVariant(QStringLiteral("<no row>")) : rs.Value("Entity_Name");
    }
    db::DbError ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const db::DbError& e) {
            return e;
        }
        ADD_FAILURE() << "no error";
        return db::DbError(0, {});
    }
};

TEST_P(ConnectionTest, SchemaCreatesDBVersionAndEveryEntityColumn) {
    db::Recordset rs(Conn());
    rs.Open("SELECT * FROM Entity");
    EXPECT_EQ(rs.FieldCount(), 83);
    for (const char* name : {"Entity_No", "Entity_Name", "User_Amt0", "User_Amt10", "Opt_Closed_Months",
                             "Journal", "Year_List", "Deleted_Date", "Logon_User", "Rpt_Opt_ZKRPercentNo"})
        EXPECT_TRUE(rs.HasField(name)) << name;
    EXPECT_EQ(rs.KeyColumns(), QStringList{"Entity_No"});
    Conn().Execute("INSERT INTO DBVersion (VerNo) VALUES ('8.8405')");
    db::Recordset v(Conn());
    v.Open("SELECT *  FROM DBVersion;");
    EXPECT_FLOAT_EQ(v.Value("VerNo").toFloat(), 8.8405f);
}

TEST_P(ConnectionTest, SessionMakesTheLiteralFormExact) {
    if (Engine() == db::Engine::MariaDB) {
        db::Recordset rs(Conn());
        rs.Open("SELECT @@SESSION.sql_mode AS m");
        EXPECT_TRUE(rs.Value("m").toString().contains("NO_BACKSLASH_ESCAPES"));
        EXPECT_FALSE(rs.Value("m").toString().contains("ANSI_QUOTES"));
    } else {
        db::Recordset rs(Conn());
        rs.Open("PRAGMA busy_timeout");
        EXPECT_EQ(rs.Value(0).toInt(), db::SQLiteBusyTimeout().count());
        rs.Close();
        rs.Open("PRAGMA foreign_keys");
        EXPECT_EQ(rs.Value(0).toInt(), 1);
    }
}

// A server session waits for a row lock as long as the process said when it opened (a second
// by default); a test that counts the program's retries says 0, and a write on a held row is
// then busy at once.
TEST_P(ConnectionTest, AServerSessionWaitsForALockAsTheProcessSays) {
    if (Engine() != db::Engine::MariaDB) GTEST_SKIP() << "a server's setting";
    const auto waitOf = [](db::Connection& c) {
        db::Recordset rs(c);
        rs.Open("SELECT @@SESSION.innodb_lock_wait_timeout");
        return rs.Value(0).toInt();
    };
    const int before = db::MariaDBLockWait();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(waitOf(Conn()), 1);
    for (const int seconds : {3, 0}) {
        SCOPED_TRACE(seconds);
        db::SetMariaDBLockWait(seconds);
        EXPECT_EQ(waitOf(*SecondConnection()), seconds);
    }
    db::SetMariaDBLockWait(-2);
    EXPECT_EQ(db::MariaDBLockWait(), 0);
    InsertEntity(1, "'a'");
    auto holder = SecondConnection();
    holder->BeginTrans();
    holder->Execute("UPDATE Entity SET Entity_Name='held' WHERE Entity_No = 1");
    auto writer = SecondConnection();
    db::SetMariaDBLockWait(before);
    EXPECT_EQ(ErrorOf([&] { writer->Execute("UPDATE Entity SET Entity_Name='mine' WHERE Entity_No = 1"); }).Kind(),
              db::ErrorKind::Busy);
    holder->RollbackTrans();
    EXPECT_EQ(waitOf(*SecondConnection()), 1);
}

TEST_P(ConnectionTest, TextLiteralsRoundTripExactly) {
    const QStringList texts{"O'Neil",
                            "back\\slash",
                            "\\'",
                            "ends with \\",
                            "'';DROP TABLE Entity;--",
                            "tab\there",
                            "\"quoted\"",
                            "Zoë, Ærø, 中文",
                            "percent % and _",
                            "  padded  "};
    int no = 1;
    for (const QString& t : texts) {
        InsertEntity(no, db::QuoteLiteral(t));
        EXPECT_EQ(NameOf(Conn(), no).toString(), t) << t.toStdString();
        ++no;
    }
    // The same literal finds its row in a WHERE clause.
    db::Recordset rs(Conn());
    rs.Open("SELECT Entity_No FROM Entity WHERE Entity_Name = " + db::QuoteLiteral("back\\slash"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Value("Entity_No").toInt(), 2);
}

TEST_P(ConnectionTest, NullIsDistinguishableFromEmptyText) {
    InsertEntity(1, "NULL");
    InsertEntity(2, "''");
    db::Recordset rs(Conn());
    rs.Open("SELECT Entity_No, Entity_Name FROM Entity ORDER BY Entity_No");
    EXPECT_TRUE(rs.IsNull("Entity_Name"));
    EXPECT_TRUE(rs.Value("entity_name").isNull());
    rs.MoveNext();
    EXPECT_FALSE(rs.IsNull("Entity_Name"));
    EXPECT_EQ(rs.Value("Entity_Name").toString(), "");
}

TEST_P(ConnectionTest, ExecuteReportsRowsAffected) {
    for (int i = 1; i <= 3; ++i)
        InsertEntity(i, "'x'");
    EXPECT_EQ(Conn().Execute("UPDATE Entity SET Journal='5' WHERE Entity_No > 1;"), 2);
    // Rows whose values do not change still count: the row was found.
    EXPECT_EQ(Conn().Execute("UPDATE Entity SET Journal='5' WHERE Entity_No > 1"), 2);
    EXPECT_EQ(Conn().Execute("DELETE FROM Entity WHERE Entity_No = 99"), 0);
    // A statement without rows through a recordset runs and leaves it closed.
    db::Recordset rs(Conn(), db::lockOptimistic);
    rs.Open("DELETE FROM Entity WHERE Entity_No = 3");
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(rs.RowsAffected(), 1);
    EXPECT_EQ(ErrorOf([&] { rs.RecordCount(); }).Number(), db::errObjectClosed);
}

TEST_P(ConnectionTest, TransactionCommitsAndRollsBack) {
    Conn().BeginTrans();
    EXPECT_TRUE(Conn().InTransaction());
    InsertEntity(1, "'kept'");
    Conn().CommitTrans();
    Conn().BeginTrans();
    InsertEntity(2, "'dropped'");
    Conn().Execute("UPDATE Entity SET Entity_Name='changed' WHERE Entity_No = 1");
    Conn().RollbackTrans();
    EXPECT_FALSE(Conn().InTransaction());
    auto other = SecondConnection();
    EXPECT_EQ(NameOf(*other, 1).toString(), "kept");
    EXPECT_EQ(NameOf(*other, 2).toString(), "<no row>");
}

TEST_P(ConnectionTest, TransactionStateErrors) {
    EXPECT_EQ(ErrorOf([&] { Conn().CommitTrans(); }).Number(), db::errNoTransaction);
    EXPECT_EQ(ErrorOf([&] { Conn().RollbackTrans(); }).Number(), db::errNoTransaction);
    Conn().BeginTrans();
    EXPECT_EQ(ErrorOf([&] { Conn().BeginTrans(); }).Number(), db::errObjectOpen);
    Conn().RollbackTrans();
}

TEST_P(ConnectionTest, CloseRollsBackAnOpenTransaction) {
    auto second = SecondConnection();
    second->BeginTrans();
    second->Execute("INSERT INTO Entity (Entity_No) VALUES ('7')");
    second->Close();
    EXPECT_EQ(NameOf(Conn(), 7).toString(), "<no row>");
}

TEST_P(ConnectionTest, WriteAgainstALockHeldByASecondConnectionIsBusy) {
    InsertEntity(1, "'a'");
    auto holder = SecondConnection();
    holder->BeginTrans();
    if (Engine() == db::Engine::SQLite) {
        holder->Execute("UPDATE Entity SET Entity_Name='held' WHERE Entity_No = 1");
    } else {
        db::Recordset lock(*holder, db::lockPessimistic);
        lock.Open("SELECT * FROM Entity WHERE Entity_No = 1 FOR UPDATE");
        Conn().SetLockWaitTimeout(1);
    }
    const db::DbError e =
        ErrorOf([&] { Conn().Execute("UPDATE Entity SET Entity_Name='mine' WHERE Entity_No = 1"); });
    EXPECT_EQ(e.Number(), db::errProviderFailure);
    EXPECT_EQ(e.Kind(), db::ErrorKind::Busy);
    EXPECT_TRUE(e.Description().contains(db::kLockedText)) << e.Description().toStdString();
    EXPECT_FALSE(e.NativeCode().isEmpty());
    EXPECT_FALSE(e.NativeText().isEmpty());
    if (Engine() == db::Engine::SQLite) { // SQLite sees the other writer when the transaction begins
        EXPECT_EQ(ErrorOf([&] { Conn().BeginTrans(); }).Kind(), db::ErrorKind::Busy);
        EXPECT_FALSE(Conn().InTransaction());
    }
    holder->RollbackTrans();
    Conn().Execute("UPDATE Entity SET Entity_Name='mine' WHERE Entity_No = 1");
    EXPECT_EQ(NameOf(Conn(), 1).toString(), "mine");
}

// Inside a unit of work every read holds what it read: a row the unit read with a plain SELECT
// cannot be changed by another connection until the unit ends (on a server the unit runs
// SERIALIZABLE; SQLite's unit holds the file's write lock), so nothing the unit writes rests on a
// value another user changes meanwhile. A read outside a unit holds nothing.
TEST_P(ConnectionTest, APlainReadInsideAUnitHoldsTheRowUntilTheUnitEnds) {
    InsertEntity(1, "'a'");
    auto other = SecondConnection();
    other->SetLockWaitTimeout(1);
    EXPECT_EQ(NameOf(Conn(), 1).toString(), "a");
    other->Execute("UPDATE Entity SET Entity_Name='b' WHERE Entity_No = 1");
    Conn().BeginTrans();
    EXPECT_EQ(NameOf(Conn(), 1).toString(), "b");
    const db::DbError e = ErrorOf([&] { other->Execute("UPDATE Entity SET Entity_Name='c' WHERE Entity_No = 1"); });
    EXPECT_EQ(e.Kind(), db::ErrorKind::Busy) << e.Description().toStdString();
    EXPECT_EQ(NameOf(Conn(), 1).toString(), "b");
    Conn().CommitTrans();
    other->Execute("UPDATE Entity SET Entity_Name='c' WHERE Entity_No = 1");
    EXPECT_EQ(NameOf(Conn(), 1).toString(), "c");
}

TEST_P(ConnectionTest, DuplicateKeyHasItsNumberAndKind) {
    InsertEntity(1, "'a'");
    const db::DbError e = ErrorOf([&] { InsertEntity(1, "'b'"); });
    EXPECT_EQ(e.Number(), db::errProviderFailure);
    EXPECT_EQ(e.Kind(), db::ErrorKind::DuplicateKey);
    EXPECT_FALSE(e.Description().contains(db::kLockedText));
    const QStringList codes =
        Engine() == db::Engine::MariaDB ? QStringList{"1062"} : QStringList{"19", "1555"};
    EXPECT_TRUE(codes.contains(e.NativeCode())) << e.NativeCode().toStdString();
}

TEST_P(ConnectionTest, FailedStatementKeepsNativeText) {
    const db::DbError e = ErrorOf([&] { Conn().Execute("SELECT Nope FROM NoSuchTable"); });
    EXPECT_EQ(e.Number(), db::errCommandFailed);
    EXPECT_EQ(e.Kind(), db::ErrorKind::Other);
    EXPECT_TRUE(e.Description().contains("NoSuchTable", Qt::CaseInsensitive))
        << e.Description().toStdString();
}

TEST_P(ConnectionTest, QuotedNamesCannotEndTheirQuotes) {
    const QString table = Engine() == db::Engine::MariaDB ? "odd`name; x" : "odd\"name; x";
    const QString q = db::QuoteIdentifier(table, Engine());
    Conn().Execute("CREATE TABLE " + q + " (Id INT NOT NULL PRIMARY KEY)");
    Conn().Execute("INSERT INTO " + q + " (Id) VALUES ('4')");
    db::Recordset rs(Conn());
    rs.Open("SELECT * FROM " + q);
    EXPECT_EQ(rs.RecordCount(), 1);
}

TEST_P(ConnectionTest, WrongPasswordAndCannotConnectNumbers) {
    db::Connection c;
    if (Engine() == db::Engine::MariaDB) {
        const db::ConnectInfo info = db::ParseConnectString(testsupport::TestDatabase::ServerConnectString());
        const QString base =
            QStringLiteral("Server=%1;Port=%2;UID=%3;").arg(info.server).arg(info.port).arg(info.user);
        db::DbError e = ErrorOf([&] { c.Open(base + "PWD=Wr0ng-s3cret", db::Engine::MariaDB); });
        EXPECT_EQ(e.Number(), db::errWrongPassword);
        EXPECT_EQ(e.Kind(), db::ErrorKind::WrongPassword);
        EXPECT_FALSE(e.Description().contains("Wr0ng-s3cret"));
        EXPECT_FALSE(c.IsOpen());

        e = ErrorOf([&] {
            c.Open(base + "PWD=" + info.password + ";Database=no_such_db_here", db::Engine::MariaDB);
        });
        EXPECT_EQ(e.Number(), db::errProviderFailure);
        EXPECT_EQ(e.Kind(), db::ErrorKind::CannotConnect);
        EXPECT_EQ(e.Problem(), db::ConnectProblem::Missing);
        EXPECT_FALSE(e.Description().contains(info.password));

        // Nothing listens on port 1.
        e = ErrorOf([&] { c.Open("Server=127.0.0.1;Port=1;UID=u;PWD=Wr0ng-s3cret", db::Engine::MariaDB); });
        EXPECT_EQ(e.Number(), db::errProviderFailure);
        EXPECT_EQ(e.Kind(), db::ErrorKind::CannotConnect);
        EXPECT_EQ(e.Problem(), db::ConnectProblem::Unreachable);
        EXPECT_FALSE(e.Description().contains("Wr0ng-s3cret"));
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains("Wr0ng-s3cret"));
    } else {
        QTemporaryDir dir;
        db::DbError e =
            ErrorOf([&] { c.Open("Data Source=" + dir.filePath("missing.db"), db::Engine::SQLite); });
        EXPECT_EQ(e.Number(), db::errProviderFailure);
        EXPECT_EQ(e.Kind(), db::ErrorKind::CannotConnect);
        EXPECT_FALSE(QFile::exists(dir.filePath("missing.db"))); // never created by opening

        QFile jet(dir.filePath("qm001.mdb"));
        ASSERT_TRUE(jet.open(QIODevice::WriteOnly));
        jet.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(200, '\0'));
        jet.close();
        e = ErrorOf([&] {
            c.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=qm001.mdb", db::Engine::SQLite, dir.path());
        });
        EXPECT_EQ(e.Kind(), db::ErrorKind::CannotConnect);
        EXPECT_TRUE(e.Description().contains("Jet")) << e.Description().toStdString();

        // The file database has no password: one in the string is accepted and ignored. A
        // relative path with backslashes is taken against the base folder.
        QDir(dir.path()).mkpath("sub");
        QFile empty(dir.filePath("sub/new.db"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();
        c.Open("Data Source=sub\\new.db;Jet OLEDB:Database Password=x;PWD=y", db::Engine::Auto, dir.path());
        EXPECT_TRUE(c.IsOpen());
        EXPECT_EQ(c.GetEngine(), db::Engine::SQLite);
        EXPECT_EQ(c.DefaultDatabase(), dir.filePath("sub/new.db"));
        EXPECT_EQ(c.ConnectionStringMasked(),
                  "Data Source=sub\\new.db;Jet OLEDB:Database Password=****;PWD=****");
    }
}

TEST_P(ConnectionTest, ClosedConnectionRefusesWork) {
    db::Connection c;
    EXPECT_EQ(ErrorOf([&] { c.Execute("SELECT 1"); }).Number(), db::errObjectClosed);
    EXPECT_EQ(ErrorOf([&] { c.BeginTrans(); }).Number(), db::errObjectClosed);
    db::Recordset rs(c);
    EXPECT_EQ(ErrorOf([&] { rs.Open("SELECT 1"); }).Number(), db::errObjectClosed);
}

TEST_P(ConnectionTest, NoNulCharacterReachesTheEngine) {
    Conn().Execute(QString("INSERT INTO Entity (Entity_No, Entity_Name) VALUES ('3', 'a") + QChar(0) +
                   "b tail')");
    EXPECT_EQ(NameOf(Conn(), 3).toString(), "ab tail");
}

// Kept statements are prepared once and run again with other values; each run resets the
// statement, so a kept read holds no lock that would keep a second connection from writing.
TEST_P(ConnectionTest, KeptStatementsAreReusedAndLeaveNoLockBehind) {
    InsertEntity(1, "'one'");
    InsertEntity(2, "'two'");
    const QString read = "SELECT Entity_Name FROM Entity WHERE Entity_No = ?";
    const QString write = "UPDATE Entity SET Entity_Name = ? WHERE Entity_No = ?";
    for (int n : {1, 2, 1}) {
        const auto r = Conn().RunCached(read, {n});
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.columns, QStringList{"Entity_Name"});
        EXPECT_EQ(r.rows[0][0].toString(), n == 1 ? "one" : "two");
    }
    EXPECT_TRUE(Conn().RunCached(read, {9}).rows.empty());
    EXPECT_EQ(Conn().RunCached(write, {"uno", 1}).rowsAffected, 1);
    EXPECT_EQ(Conn().RunCached(write, {"nine", 9}).rowsAffected, 0);
    // MariaDB gets the statements with their values written in (a kept one would cost a second
    // round trip each time): nothing is kept there.
    const int kept = Engine() == db::Engine::MariaDB ? 0 : 2;
    EXPECT_EQ(Conn().CachedStatements(), kept);
    auto other = SecondConnection();
    other->Execute("UPDATE Entity SET Entity_Name = 'zwei' WHERE Entity_No = 2");
    EXPECT_EQ(Conn().RunCached(read, {2}).rows[0][0].toString(), "zwei");
    // A failed statement is not kept; the error is the engine's as with any statement.
    EXPECT_EQ(ErrorOf([&] { Conn().RunCached("INSERT INTO Entity (Entity_No) VALUES (?)", {1}); }).Kind(),
              db::ErrorKind::DuplicateKey);
    EXPECT_EQ(Conn().CachedStatements(), kept);
    Conn().Close();
    EXPECT_EQ(Conn().CachedStatements(), 0);
}

// Values given to a kept statement reach the engine unchanged whatever their kind (MariaDB
// gets them written into the text, SQLite binds them on the engine's handle) and read back
// the same, and of the same kind, as through a plain statement.
TEST_P(ConnectionTest, KeptStatementValuesArriveAndReadBackExactly) {
    Conn().Execute("CREATE TABLE kv (k INT PRIMARY KEY, t VARCHAR(60), d DOUBLE, dt DATE)");
    const struct {
        QVariant t, d, dt;
    } cases[] = {
        {QString("it's a \\ back'slash? \"quoted\""), 0.1 + 0.2, QDate(2004, 3, 15)},
        {QString::fromUtf8("Ünïcödé € ✓"), -123456789.125, QDate(1999, 12, 31)},
        {QString("'; DROP TABLE kv; --"), 1e-7, QVariant()},
        {QVariant(), 42.0, QDate(2024, 2, 29)},
        {QString(""), -0.0000001234, QDate(2000, 1, 1)},
        {QString("12.50"), QVariant(QString("1.15")), QDate(2004, 3, 15)},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(k + 1);
        ++k;
        EXPECT_EQ(Conn().RunCached("INSERT INTO kv (k, t, d, dt) VALUES (?, ?, ?, ?)", {k, c.t, c.d, c.dt}).rowsAffected, 1);
        const auto kept = Conn().RunCached("SELECT t, d, dt FROM kv WHERE k = ? AND (t IS NULL OR t <> 'x?y')", {k});
        ASSERT_EQ(kept.rows.size(), 1u);
        QSqlQuery plain = Conn().Run(QString("SELECT t, d, dt FROM kv WHERE k = %1").arg(k));
        ASSERT_TRUE(plain.next());
        EXPECT_EQ(kept.columns, (QStringList{"t", "d", "dt"}));
        for (int i = 0; i < 3; ++i) {
            const QVariant a = kept.rows[0][size_t(i)], b = plain.value(i);
            EXPECT_EQ(a.isNull(), b.isNull()) << i;
            EXPECT_EQ(a.toString(), b.toString()) << i;
        }
        if (c.t.isNull()) EXPECT_TRUE(kept.rows[0][0].isNull());
        else EXPECT_EQ(kept.rows[0][0].toString(), c.t.toString());
        EXPECT_EQ(kept.rows[0][1].toDouble(), c.d.toDouble()); // every bit of the double
        if (c.dt.isNull()) EXPECT_TRUE(kept.rows[0][2].isNull());
        else EXPECT_EQ(kept.rows[0][2].toDate(), c.dt.toDate());
    }
    // A mark inside a quoted text is text, not a value.
    const auto q = Conn().RunCached("SELECT COUNT(*) FROM kv WHERE t <> 'a?b' AND k > ?", {0});
    EXPECT_EQ(q.rows[0][0].toInt(), 5);
    // Values and marks that do not pair up fail as any bad statement does.
    EXPECT_THROW(Conn().RunCached("SELECT t FROM kv WHERE k = ? AND d = ?", {1}), db::DbError);
    Conn().Execute("DROP TABLE kv");
}

// ---- Held writes: a unit's sure writes sent in front of its next statement (MariaDB) ----

namespace {

// The SQLite wait a test changes, given back when it ends.
struct BusyTimeoutKept {
    std::chrono::milliseconds before = db::SQLiteBusyTimeout();
    ~BusyTimeoutKept() { db::SetSQLiteBusyTimeout(before); }
};

const char* const kRename = "UPDATE Entity SET Entity_Name = ? WHERE Entity_No = ?";
const char* const kAdd = "INSERT INTO Entity (Entity_No, Entity_Name) VALUES (?, ?)";
const char* const kName = "SELECT Entity_Name FROM Entity WHERE Entity_No = ?";
} // namespace

// Writes wait only where all of it holds: MariaDB, an enclosing transaction, its owner's leave
// and the caller's mark. They then go in order, in front of the next statement, in one round
// trip, and the commit sends them before it commits.
TEST_P(ConnectionTest, HeldWritesGoInOrderInFrontOfTheNextStatement) {
    const bool maria = Engine() == db::Engine::MariaDB;
    const QString kAppend = maria ? "UPDATE Entity SET Entity_Name = CONCAT(Entity_Name, ?) WHERE Entity_No = ?"
                                  : "UPDATE Entity SET Entity_Name = Entity_Name || ? WHERE Entity_No = ?";
    InsertEntity(1, "'one'");
    struct Case {
        const char* what;
        bool enclosing, allowed, marked, held;
    } cases[] = {
        {"all of it", true, true, true, maria},
        {"no leave from the owner", true, false, true, false},
        {"not marked by the caller", true, true, false, false},
        {"a plain transaction", false, true, true, false},
    };
    // Held writes as a compound block with the values written in, or as bound statements.
    for (const bool bulk : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(bulk ? "bound" : "block");
        Conn().SetBulkHeldWrites(bulk);
        if (c.enclosing)
            Conn().BeginEnclosingTrans();
        else
            Conn().BeginTrans();
        Conn().AllowHeldWrites(c.allowed);
        const qint64 before = Conn().RoundTrips();
        {
            std::optional<db::Connection::DeferrableWrites> marked;
            if (c.marked) marked.emplace(Conn());
            EXPECT_EQ(Conn().RunCached(kRename, {"a", 1}).rowsAffected, 1);
            // A row found and left as it was counts as found.
            EXPECT_EQ(Conn().RunCached(kRename, {"a", 1}).rowsAffected, 1);
            EXPECT_EQ(Conn().RunCached(kAppend, {"b", 1}).rowsAffected, 1);
            EXPECT_EQ(Conn().HeldWrites(), c.held ? 3 : 0);
            EXPECT_EQ(Conn().RunCached(kName, {1}).rows[0][0].toString(), "ab");
            if (maria) {
                // Bound: one request per text (the two renames of the row, then its append).
                EXPECT_EQ(Conn().RoundTrips() - before, c.held ? (bulk ? 3 : 1) : 4);
            }
            EXPECT_EQ(Conn().HeldWrites(), 0);
            // The commit sends what is still held before it commits.
            EXPECT_EQ(Conn().RunCached(kAppend, {"c", 1}).rowsAffected, 1);
        }
        Conn().AllowHeldWrites(false);
        if (c.enclosing)
            Conn().CommitEnclosingTrans();
        else
            Conn().CommitTrans();
        EXPECT_EQ(Conn().HeldWrites(), 0);
        EXPECT_EQ(NameOf(*SecondConnection(), 1).toString(), "abc");
        Conn().Execute("UPDATE Entity SET Entity_Name = 'one' WHERE Entity_No = 1");
    }
}

// On a MariaDB server held writes go as prepared statements with their values bound: one
// request per statement text carries all of that text's writes, so a run of rows costs a few
// round trips however many rows it has. Writes of other texts that change the same row keep
// their order; the values arrive exactly as given, of whatever type each one has.
TEST_P(ConnectionTest, HeldWritesGoAsOneBoundRequestPerText) {
    if (Engine() != db::Engine::MariaDB) GTEST_SKIP() << "SQLite sends every statement at once";
    ASSERT_TRUE(Conn().BulkHeldWrites());
    const QString kAppend = "UPDATE Entity SET Entity_Name = CONCAT(Entity_Name, ?) WHERE Entity_No = ?";
    const int kRows = 40;
    for (int k = 1; k <= kRows; ++k)
        InsertEntity(k, QStringLiteral("'e%1'").arg(k));
    const auto key = [](int k) { return QStringLiteral("Entity/%1").arg(k); };
    Conn().BeginEnclosingTrans();
    Conn().AllowHeldWrites(true);
    const qint64 before = Conn().RoundTrips();
    QStringList expected;
    // Alternating texts on rows of their own: one request per text.
    for (int k = 1; k <= kRows; ++k) {
        const db::Connection::DeferrableWrites marked(Conn(), key(k));
        if (k % 2) {
            // A whole number, or its text: the server reads both as the key.
            Conn().RunCached(kAppend, {QStringLiteral("+it's \\ %1").arg(k), k % 3 ? QVariant(k) : QVariant(QString::number(k))});
            expected << QStringLiteral("e%1+it's \\ %1").arg(k);
        } else {
            Conn().RunCached(kRename, {QStringLiteral("n%1").arg(k), qint64(k)});
            expected << QStringLiteral("n%1").arg(k);
        }
    }
    EXPECT_EQ(Conn().HeldWrites(), kRows);
    EXPECT_EQ(Conn().RunCached(kName, {2}).rows[0][0].toString(), "n2");
    EXPECT_EQ(Conn().RoundTrips() - before, 3); // two texts and the read
    // The same row changed by two texts, and a null: they go in the order given.
    {
        const db::Connection::DeferrableWrites marked(Conn(), key(1));
        Conn().RunCached(kAppend, {"x", 1});
        Conn().RunCached(kRename, {"last", 1});
    }
    {
        const db::Connection::DeferrableWrites marked(Conn(), key(3));
        Conn().RunCached(kAppend, {QVariant(QMetaType::fromType<QString>()), 3});
    }
    expected[0] = "last";
    expected[2] = QString(); // CONCAT with NULL is NULL
    Conn().AllowHeldWrites(false);
    Conn().CommitEnclosingTrans();
    auto other = SecondConnection();
    for (int k = 1; k <= kRows; ++k) {
        const QVariant name = NameOf(*other, k);
        SCOPED_TRACE(k);
        if (expected[k - 1].isNull())
            EXPECT_TRUE(name.isNull());
        else
            EXPECT_EQ(name.toString(), expected[k - 1]);
    }
}

// A savepoint sends what was held before it; undoing the savepoint drops, unsent, what was
// held after it, and the commit keeps the rest.
TEST_P(ConnectionTest, HeldWritesKeepTheirPlaceAroundASavepoint) {
    InsertEntity(1, "'one'");
    InsertEntity(2, "'two'");
    Conn().BeginEnclosingTrans();
    Conn().AllowHeldWrites(true);
    {
        const db::Connection::DeferrableWrites marked(Conn());
        Conn().RunCached(kRename, {"before", 1});
        Conn().BeginTrans();
        EXPECT_EQ(Conn().HeldWrites(), 0);
        Conn().RunCached(kRename, {"after", 2});
        Conn().RunCached(kRename, {"after", 1});
        Conn().RollbackTrans();
        EXPECT_EQ(Conn().HeldWrites(), 0);
        EXPECT_FALSE(Conn().UnitLost());
    }
    Conn().AllowHeldWrites(false);
    Conn().CommitEnclosingTrans();
    EXPECT_EQ(NameOf(Conn(), 1).toString(), "before");
    EXPECT_EQ(NameOf(Conn(), 2).toString(), "two");
}

// The statement that carries held writes and fails itself fails as it would alone: the held
// writes are in, and the unit goes on.
TEST_P(ConnectionTest, AStatementCarryingHeldWritesFailsAsAlone) {
    if (Engine() != db::Engine::MariaDB) GTEST_SKIP() << "SQLite sends every statement at once";
    InsertEntity(1, "'one'");
    const db::DbError alone = ErrorOf([&] { Conn().RunCached(kAdd, {1, "again"}); });
    Conn().BeginEnclosingTrans();
    Conn().AllowHeldWrites(true);
    {
        const db::Connection::DeferrableWrites marked(Conn());
        Conn().RunCached(kRename, {"held", 1});
    }
    const db::DbError e = ErrorOf([&] { Conn().RunCached(kAdd, {1, "again"}); });
    EXPECT_EQ(e.Kind(), db::ErrorKind::DuplicateKey);
    EXPECT_EQ(e.Description(), alone.Description());
    EXPECT_FALSE(Conn().UnitLost());
    EXPECT_EQ(Conn().RunCached(kName, {1}).rows[0][0].toString(), "held");
    Conn().AllowHeldWrites(false);
    Conn().CommitEnclosingTrans();
    EXPECT_EQ(NameOf(Conn(), 1).toString(), "held");
}

// A held write that fails, or that changes another number of rows than the one it promised,
// spoils its unit: the error is the statement's own (as when it runs alone), the server stops
// there, nothing of the unit runs or commits until its owner rolls it back, and afterwards
// the connection works as before with nothing of the unit left.
TEST_P(ConnectionTest, AFailedHeldWriteSpoilsItsUnitUntilItsOwnerRollsBack) {
    if (Engine() != db::Engine::MariaDB) GTEST_SKIP() << "SQLite sends every statement at once";
    InsertEntity(1, "'one'");
    InsertEntity(2, "'two'");
    struct Case {
        const char* what;
        const char* sql;
        QVariantList params;
        db::ErrorKind kind;
    } cases[] = {
        {"a duplicate key", kAdd, {2, "again"}, db::ErrorKind::DuplicateKey},
        {"an update that finds no row", kRename, {"none", 99}, db::ErrorKind::Other},
        {"an update that finds two rows", "UPDATE Entity SET Entity_Name = ? WHERE Entity_No > ?", {"both", 0},
         db::ErrorKind::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What the statement says when it runs alone (the one failing kind).
        db::DbError alone(0, {});
        if (c.kind != db::ErrorKind::Other) alone = ErrorOf([&] { Conn().RunCached(c.sql, c.params); });
        Conn().BeginEnclosingTrans();
        Conn().AllowHeldWrites(true);
        {
            const db::Connection::DeferrableWrites marked(Conn());
            Conn().RunCached(kRename, {"changed", 1});
            Conn().RunCached(c.sql, c.params);
            Conn().RunCached(kAdd, {7, "after"});
        }
        const db::DbError e = ErrorOf([&] { Conn().RunCached(kName, {1}); });
        EXPECT_EQ(e.Kind(), c.kind);
        if (c.kind != db::ErrorKind::Other) {
            EXPECT_EQ(e.NativeCode(), alone.NativeCode());
            EXPECT_EQ(e.Description(), alone.Description());
        }
        EXPECT_TRUE(Conn().HeldWriteFailed());
        EXPECT_TRUE(Conn().UnitLost());
        EXPECT_THROW(Conn().RunCached(kName, {1}), db::DbError);
        EXPECT_THROW(Conn().BeginTrans(), db::DbError);
        EXPECT_THROW(Conn().CommitEnclosingTrans(), db::DbError);
        Conn().AllowHeldWrites(false);
        Conn().RollbackEnclosingTrans();
        EXPECT_FALSE(Conn().UnitLost());
        EXPECT_FALSE(Conn().InTransaction());
        EXPECT_EQ(NameOf(Conn(), 1).toString(), "one");
        EXPECT_EQ(NameOf(Conn(), 2).toString(), "two");
        EXPECT_EQ(NameOf(Conn(), 7).toString(), "<no row>");
    }
}

// A read sent ahead answers its own statement when it comes next, and only then: any other
// statement in between, sent or held, makes the statement run itself.
TEST_P(ConnectionTest, AReadSentAheadAnswersOnlyWhenNothingCameBetween) {
    if (Engine() != db::Engine::MariaDB) GTEST_SKIP() << "SQLite sends every statement at once";
    InsertEntity(1, "'one'");
    InsertEntity(2, "'two'");
    const qint64 start = Conn().RoundTrips();
    Conn().PrefetchRead(kName, {2});
    EXPECT_EQ(Conn().RunCached(kName, {1}).rows[0][0].toString(), "one");
    EXPECT_EQ(Conn().RunCached(kName, {2}).rows[0][0].toString(), "two");
    EXPECT_EQ(Conn().RoundTrips() - start, 1);
    // A change in between: the read runs again and sees it.
    Conn().BeginEnclosingTrans();
    Conn().AllowHeldWrites(true);
    {
        const db::Connection::DeferrableWrites marked(Conn());
        Conn().PrefetchRead(kName, {2});
        EXPECT_EQ(Conn().RunCached(kName, {1}).rows[0][0].toString(), "one");
        Conn().RunCached(kRename, {"held", 2});
        EXPECT_EQ(Conn().RunCached(kName, {2}).rows[0][0].toString(), "held");
        Conn().PrefetchRead(kName, {2});
        EXPECT_EQ(Conn().RunCached(kName, {1}).rows[0][0].toString(), "one");
        Conn().Execute("UPDATE Entity SET Entity_Name = 'sent' WHERE Entity_No = 2");
        EXPECT_EQ(Conn().RunCached(kName, {2}).rows[0][0].toString(), "sent");
    }
    Conn().AllowHeldWrites(false);
    Conn().RollbackEnclosingTrans();
    // A read sent ahead for another statement than the one that comes answers nothing.
    Conn().PrefetchRead(kName, {2});
    Conn().Execute("UPDATE Entity SET Entity_Name = 'later' WHERE Entity_No = 2");
    EXPECT_EQ(Conn().RunCached(kName, {2}).rows[0][0].toString(), "later");
}

// ---- Lost MariaDB sessions, ended from a second connection with KILL CONNECTION ----

class LostSessionTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (Engine() != db::Engine::MariaDB) GTEST_SKIP() << "a file database has no session to lose";
        killer_ = SecondConnection();
        InsertEntity(1, "'one'");
    }
    void KillSession() {
        db::Recordset id(Conn());
        id.Open("SELECT CONNECTION_ID()");
        const qint64 n = id.Value(0).toLongLong();
        id.Close();
        killer_->Execute(QString("KILL CONNECTION %1").arg(n));
    }
    std::unique_ptr<db::Connection> killer_;
};

TEST_P(LostSessionTest, AKilledSessionIsReopenedWithItsSettingsAndTheReadRunsAgain) {
    Conn().SetLockWaitTimeout(7);
    KillSession();
    db::Recordset rs(Conn());
    rs.Open("SELECT @@SESSION.sql_mode AS m, @@SESSION.innodb_lock_wait_timeout AS w");
    EXPECT_EQ(Conn().SessionReopens(), 1);
    EXPECT_TRUE(rs.Value("m").toString().contains("NO_BACKSLASH_ESCAPES"));
    EXPECT_FALSE(rs.Value("m").toString().contains("ANSI_QUOTES"));
    EXPECT_EQ(rs.Value("w").toInt(), 7);
    // The literal form is exact on the new session: a backslash is a plain character.
    Conn().Execute("UPDATE Entity SET Entity_Name = 'back\\slash''s' WHERE Entity_No = 1");
    EXPECT_EQ(NameOf(Conn(), 1).toString(), "back\\slash's");
}

TEST_P(LostSessionTest, KeptStatementsGoWithTheirSessionAndAReadRunsAgain) {
    const QString read = "SELECT Entity_Name FROM Entity WHERE Entity_No = ?";
    EXPECT_EQ(Conn().RunCached(read, {1}).rows[0][0].toString(), "one");
    KillSession();
    EXPECT_EQ(Conn().RunCached(read, {1}).rows[0][0].toString(), "one");
    EXPECT_EQ(Conn().SessionReopens(), 1);
    // MariaDB statements go with their values written in: none is left prepared on the old
    // session, nor needs preparing on the new one.
    EXPECT_EQ(Conn().CachedStatements(), 0);
    // Inside a transaction the lost work belongs to its owner: nothing runs on its own.
    Conn().BeginTrans();
    EXPECT_EQ(
        Conn().RunCached("UPDATE Entity SET Entity_Name = ? WHERE Entity_No = ?", {"half", 1}).rowsAffected,
        1);
    KillSession();
    EXPECT_EQ(ErrorOf([&] { Conn().RunCached(read, {1}); }).Kind(), db::ErrorKind::LostSession);
    EXPECT_TRUE(Conn().UnitLost());
    Conn().RollbackTrans();
    EXPECT_EQ(Conn().RunCached(read, {1}).rows[0][0].toString(), "one");
}

// A deadlock makes MariaDB undo the whole transaction: the connection treats the unit of work
// as lost (its next statements fail until its owner rolls it back), so none of its later
// steps runs on its own outside a transaction.
TEST_P(LostSessionTest, ADeadlockEndsTheUnitOfWorkLikeALostSession) {
    InsertEntity(2, "'two'");
    // Each side takes one row, then asks for the other's: the server gives up one of them.
    std::atomic<int> holding{0};
    std::atomic<int> deadlocks{0};
    const auto side = [&](db::Connection& c, int mine, int theirs) {
        c.BeginEnclosingTrans();
        c.RunCached("UPDATE Entity SET Entity_Name = ? WHERE Entity_No = ?", {"mine", mine});
        ++holding;
        while (holding < 2)
            std::this_thread::yield();
        try {
            c.RunCached("UPDATE Entity SET Entity_Name = ? WHERE Entity_No = ?", {"theirs", theirs});
        } catch (const db::DbError& e) {
            ++deadlocks;
            EXPECT_EQ(e.Kind(), db::ErrorKind::Busy);
            EXPECT_TRUE(c.UnitLost());
            EXPECT_FALSE(c.InTransaction());
            try {
                c.RunCached("UPDATE Entity SET Entity_Name = ? WHERE Entity_No = ?", {"alone", mine});
                ADD_FAILURE() << "a step of the lost unit ran on its own";
            } catch (const db::DbError& again) {
                EXPECT_EQ(again.Kind(), db::ErrorKind::LostSession);
            }
            c.RollbackEnclosingTrans();
            EXPECT_FALSE(c.UnitLost());
            EXPECT_EQ(c.RunCached("SELECT Entity_Name FROM Entity WHERE Entity_No = ?", {mine}).rows.size(), 1u);
            return;
        }
        c.CommitEnclosingTrans();
    };
    std::thread other([&] {
        auto c = Database().OpenConnection();
        side(*c, 2, 1);
        c->Close();
    });
    side(Conn(), 1, 2);
    other.join();
    EXPECT_EQ(deadlocks, 1);
    // Nothing of the undone side's work is left: "alone" was never written.
    EXPECT_NE(NameOf(Conn(), 1).toString(), "alone");
    EXPECT_NE(NameOf(Conn(), 2).toString(), "alone");
}

// The same deadlock met by a read sent ahead, riding with another read: the error comes with the
// read sent ahead, not with the statement that was asked for. The side the server gave up knows
// its unit is lost, and its read, run on its own, never runs outside a transaction.
TEST_P(LostSessionTest, ADeadlockMetByAReadSentAheadEndsTheUnitOfWork) {
    InsertEntity(2, "'two'");
    std::atomic<int> holding{0};
    std::atomic<int> lost{0};
    const QString lockRead = "SELECT Entity_Name FROM Entity WHERE Entity_No = ? FOR UPDATE";
    const auto side = [&](db::Connection& c, int mine, int theirs) {
        c.BeginEnclosingTrans();
        c.RunCached("UPDATE Entity SET Entity_Name = ? WHERE Entity_No = ?", {"mine", mine});
        ++holding;
        while (holding < 2)
            std::this_thread::yield();
        c.PrefetchRead(lockRead, {theirs});
        c.RunCached("SELECT Entity_Name FROM Entity WHERE Entity_No = ?", {mine});
        if (c.UnitLost()) {
            ++lost;
            EXPECT_FALSE(c.InTransaction());
            try {
                c.RunCached(lockRead, {theirs});
                c.RunCached("UPDATE Entity SET Entity_Name = ? WHERE Entity_No = ?", {"alone", mine});
                ADD_FAILURE() << "a step of the lost unit ran on its own";
            } catch (const db::DbError& again) {
                EXPECT_EQ(again.Kind(), db::ErrorKind::LostSession);
            }
            c.RollbackEnclosingTrans();
            return;
        }
        try {
            c.RunCached(lockRead, {theirs});
            c.RunCached("UPDATE Entity SET Entity_Name = ? WHERE Entity_No = ?", {"alone", mine});
            c.CommitEnclosingTrans();
        } catch (const db::DbError&) {
            c.RollbackEnclosingTrans();
        }
    };
    std::thread other([&] {
        auto c = Database().OpenConnection();
        side(*c, 2, 1);
        c->Close();
    });
    side(Conn(), 1, 2);
    other.join();
    EXPECT_EQ(lost, 1) << "the side the server gave up knows it";
    // The side given up wrote nothing: one name is "alone" (the winner's), the other as it was.
    const QString one = NameOf(Conn(), 1).toString(), two = NameOf(Conn(), 2).toString();
    EXPECT_TRUE((one == "alone" && two == "two") || (one == "one" && two == "alone")) << one.toStdString() << " "
                                                                                        << two.toStdString();
}

// The server undid the whole unit without the connection being told (its savepoints went with
// it): a rollback or release of a step's savepoint finds none, and the unit is lost like one a
// deadlock undid. Nothing of it runs on outside a transaction until its owner rolls it back.
TEST_P(LostSessionTest, ASavepointTheServerNoLongerHoldsIsALostUnit) {
    for (const bool release : {false, true}) {
        SCOPED_TRACE(release ? "release" : "rollback");
        Conn().BeginEnclosingTrans();
        Conn().Execute("UPDATE Entity SET Entity_Name = 'unit' WHERE Entity_No = 1");
        Conn().BeginTrans(); // a step's own transaction: a savepoint
        Conn().Execute("ROLLBACK");
        if (release)
            EXPECT_EQ(ErrorOf([&] { Conn().CommitTrans(); }).Kind(), db::ErrorKind::LostSession);
        else
            Conn().RollbackTrans();
        EXPECT_TRUE(Conn().EnclosingUnitLost());
        EXPECT_EQ(ErrorOf([&] { Conn().BeginTrans(); }).Kind(), db::ErrorKind::LostSession);
        EXPECT_EQ(ErrorOf([&] { Conn().Execute("INSERT INTO Entity (Entity_No) VALUES ('6')"); }).Kind(),
                  db::ErrorKind::LostSession);
        Conn().RollbackEnclosingTrans();
        EXPECT_FALSE(Conn().UnitLost());
        EXPECT_EQ(NameOf(*killer_, 1).toString(), "one");
        EXPECT_EQ(NameOf(*killer_, 6).toString(), "<no row>");
    }
}

TEST_P(LostSessionTest, AChangeOutsideATransactionIsRunOnlyWhenTheServerCannotHaveSeenIt) {
    KillSession();
    // The server ends a killed session before it reads the next statement, or the client
    // cannot send it: either way the change ran once, or the error says it may have.
    try {
        Conn().Execute("INSERT INTO Entity (Entity_No, Entity_Name) VALUES ('2', 'two')");
        EXPECT_EQ(NameOf(Conn(), 2).toString(), "two");
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.Kind(), db::ErrorKind::LostSession);
        EXPECT_TRUE(e.Description().contains("may or may not")) << e.Description().toStdString();
    }
    EXPECT_EQ(Conn().SessionReopens(), 1);
    Conn().Execute("UPDATE Entity SET Entity_Name = 'after' WHERE Entity_No = 1");
    EXPECT_EQ(NameOf(Conn(), 1).toString(), "after");
}

TEST_P(LostSessionTest, ALostTransactionIsUndoneAndNothingRunsUntilItsOwnerRollsItBack) {
    Conn().BeginTrans();
    Conn().Execute("UPDATE Entity SET Entity_Name = 'half' WHERE Entity_No = 1");
    KillSession();
    db::DbError e = ErrorOf([&] { Conn().Execute("INSERT INTO Entity (Entity_No) VALUES ('5')"); });
    EXPECT_EQ(e.Kind(), db::ErrorKind::LostSession);
    EXPECT_TRUE(Conn().UnitLost());
    // No step of the lost work may run on its own on the new session.
    EXPECT_EQ(ErrorOf([&] { Conn().Execute("INSERT INTO Entity (Entity_No) VALUES ('6')"); }).Kind(),
              db::ErrorKind::LostSession);
    EXPECT_EQ(ErrorOf([&] { Conn().BeginTrans(); }).Kind(), db::ErrorKind::LostSession);
    EXPECT_EQ(ErrorOf([&] { Conn().CommitTrans(); }).Kind(), db::ErrorKind::LostSession);
    Conn().RollbackTrans();
    EXPECT_FALSE(Conn().UnitLost());
    EXPECT_EQ(NameOf(*killer_, 1).toString(), "one");
    EXPECT_EQ(NameOf(*killer_, 5).toString(), "<no row>");
    EXPECT_EQ(NameOf(*killer_, 6).toString(), "<no row>");
    Conn().BeginTrans();
    Conn().Execute("UPDATE Entity SET Entity_Name = 'whole' WHERE Entity_No = 1");
    Conn().CommitTrans();
    EXPECT_EQ(NameOf(*killer_, 1).toString(), "whole");
}

TEST_P(LostSessionTest, AnEnclosingUnitIsEndedOnlyByItsOwner) {
    Conn().BeginEnclosingTrans();
    Conn().BeginTrans(); // a step's own transaction: a savepoint
    Conn().Execute("UPDATE Entity SET Entity_Name = 'step' WHERE Entity_No = 1");
    KillSession();
    EXPECT_EQ(ErrorOf([&] { Conn().CommitTrans(); }).Kind(), db::ErrorKind::LostSession);
    EXPECT_TRUE(Conn().EnclosingUnitLost());
    Conn().RollbackTrans(); // the step's rollback does not end the unit
    EXPECT_TRUE(Conn().EnclosingUnitLost());
    EXPECT_EQ(ErrorOf([&] { Conn().BeginTrans(); }).Kind(), db::ErrorKind::LostSession);
    Conn().RollbackEnclosingTrans();
    EXPECT_FALSE(Conn().UnitLost());
    EXPECT_FALSE(Conn().InTransaction());
    EXPECT_EQ(NameOf(Conn(), 1).toString(), "one");
}

TEST_P(LostSessionTest, ACommitWhoseAnswerIsLostIsCheckedBeforeItIsCalledFailed) {
    struct Case {
        const char* what;
        int probe; // -1 none, 0 "not there", 1 "there"
        db::ErrorKind expected; // Other: no error
    };
    const Case cases[] = {
        {"the database says the work is there", 1, db::ErrorKind::Other},
        {"the database says it is not: do it again", 0, db::ErrorKind::LostSession},
        {"nobody can tell", -1, db::ErrorKind::CommitUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int asked = 0;
        Conn().BeginTrans();
        Conn().Execute("UPDATE Entity SET Entity_Name = 'x' WHERE Entity_No = 1");
        KillSession();
        std::function<bool()> probe;
        if (c.probe >= 0)
            probe = [&] {
                ++asked;
                // Asked on the new session, outside any transaction.
                EXPECT_FALSE(Conn().InTransaction());
                EXPECT_EQ(NameOf(Conn(), 1).toString(), "one");
                return c.probe == 1;
            };
        try {
            Conn().CommitTrans(probe);
            EXPECT_EQ(c.expected, db::ErrorKind::Other) << "no error";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.Kind(), c.expected) << e.Description().toStdString();
        }
        EXPECT_EQ(asked, c.probe >= 0 ? 1 : 0);
        EXPECT_FALSE(Conn().InTransaction());
        EXPECT_FALSE(Conn().UnitLost());
        Conn().Execute("SELECT 1");
    }
}

MARAVEL_DB_ENGINES(LostSessionTest);

MARAVEL_DB_ENGINES(ConnectionTest);

// ---- Why a file database cannot be opened ----

TEST(ConnectProblems, EachFailedOpenSaysWhichProblemItWas) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("folder.db");
    QFile garbage(dir.filePath("notes.db"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("These are my notes, not a database.\n");
    garbage.close();
    const struct {
        const char* file;
        db::ConnectProblem problem;
    } cases[] = {
        {"missing.db", db::ConnectProblem::Missing},
        {"folder.db", db::ConnectProblem::NotADatabase},
        {"notes.db", db::ConnectProblem::NotADatabase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        db::Connection conn;
        try {
            conn.Open(QString("Data Source=") + c.file, db::Engine::SQLite, dir.path());
            ADD_FAILURE() << "opened";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.Kind(), db::ErrorKind::CannotConnect);
            EXPECT_EQ(e.Problem(), c.problem) << e.Description().toStdString();
            EXPECT_FALSE(db::ConnectProblemText(e.Problem()).isEmpty());
        }
    }
    // The engine's own codes: full disk, busy, read-only, damaged.
    const struct {
        const char* code;
        db::ConnectProblem problem;
        db::ErrorKind kind;
    } codes[] = {
        {"13", db::ConnectProblem::DiskFull, db::ErrorKind::CannotConnect},
        {"5", db::ConnectProblem::Busy, db::ErrorKind::Busy},
        {"8", db::ConnectProblem::Permission, db::ErrorKind::CannotConnect},
        {"26", db::ConnectProblem::NotADatabase, db::ErrorKind::CannotConnect},
        {"14", db::ConnectProblem::Missing, db::ErrorKind::CannotConnect},
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        const db::DbError e = db::MapNativeError(db::Engine::SQLite, db::ErrorStage::Connect, c.code, "x");
        EXPECT_EQ(e.Problem(), c.problem);
        EXPECT_EQ(e.Kind(), c.kind);
    }
    // A full disk shows at any statement, too.
    EXPECT_EQ(db::MapNativeError(db::Engine::SQLite, db::ErrorStage::Statement, "13", "full").Problem(),
              db::ConnectProblem::DiskFull);
}

// Run as root (as CI runs), the test runs as an unprivileged user, to whom the file's rights apply.
TEST(ConnectProblems, AFileTheUserMayNotWriteIsAPermissionProblem) {
    if (testsupport::RanAsPlainUser()) return;
    QTemporaryDir dir;
    QFile f(dir.filePath("books.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QFile::setPermissions(f.fileName(), QFileDevice::ReadOwner);
    db::Connection conn;
    try {
        conn.Open("Data Source=books.db", db::Engine::SQLite, dir.path());
        ADD_FAILURE() << "opened";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.Problem(), db::ConnectProblem::Permission) << e.Description().toStdString();
    }
}

TEST(ConnectProblems, ADatabaseLockedByAnotherProgramIsBusyAtTheOpen) {
    const BusyTimeoutKept kept;
    db::SetSQLiteBusyTimeout(std::chrono::milliseconds(0));
    QTemporaryDir dir;
    const QString path = dir.filePath("books.db");
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
        holder.setDatabaseName(path);
        ASSERT_TRUE(holder.open());
        QSqlQuery q(holder);
        ASSERT_TRUE(q.exec("CREATE TABLE t (a INTEGER)"));
        ASSERT_TRUE(q.exec("BEGIN EXCLUSIVE"));
        ASSERT_TRUE(q.exec("INSERT INTO t VALUES (1)"));
        db::Connection conn;
        try {
            conn.Open("Data Source=" + path, db::Engine::SQLite);
            ADD_FAILURE() << "opened";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.Kind(), db::ErrorKind::Busy) << e.Description().toStdString();
            EXPECT_EQ(e.Problem(), db::ConnectProblem::Busy);
        }
        q.exec("ROLLBACK");
        q.finish();
        holder.close();
    }
    QSqlDatabase::removeDatabase("holder");
    db::SetSQLiteBusyTimeout(std::chrono::milliseconds(5000));
}

TEST(ConnectProblems, TheDatabaseAndItsJournalFilesKeepTheOwnerOnlyMode) {
    QTemporaryDir dir;
    const QString path = dir.filePath("books.db");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    db::Connection conn;
    conn.Open("Data Source=" + path, db::Engine::SQLite);
    conn.Execute("CREATE TABLE t (a INTEGER)");
    conn.Execute("INSERT INTO t VALUES (1)");
    for (const QString& file : {path, path + "-wal", path + "-shm"}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFile::exists(file));
        EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                              QFileDevice::WriteGroup | QFileDevice::WriteOther),
                  QFileDevice::Permissions());
    }
}

TEST(SQLiteBusyTimeout, ConnectionsWaitForAnotherWriterByDefault) {
    EXPECT_EQ(db::SQLiteBusyTimeout(), std::chrono::milliseconds(5000));
    const BusyTimeoutKept kept;
    db::SetSQLiteBusyTimeout(std::chrono::milliseconds(1234));
    QTemporaryDir dir;
    QFile f(dir.filePath("b.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    db::Connection conn;
    conn.Open("Data Source=" + f.fileName(), db::Engine::SQLite);
    db::Recordset rs(conn);
    rs.Open("PRAGMA busy_timeout");
    EXPECT_EQ(rs.Value(0).toInt(), 1234);
    db::SetSQLiteBusyTimeout(std::chrono::milliseconds(5000));
}

} // namespace

// A database whose folder holds a trigger file's backup left by the server (MariaDB 10.11 can
// leave one when triggers are made while other DDL runs) is refused by a plain DROP DATABASE;
// DropServerDatabase removes the backup and drops it.
TEST(ServerDatabaseDrop, ATriggerFilesBackupLeftByTheServerDoesNotStopTheDrop) {
    if (!testsupport::TestDatabase::Available(db::Engine::MariaDB)) GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
    db::Connection server;
    server.Open(testsupport::TestDatabase::ServerConnectString(), db::Engine::MariaDB);
    QString dataDir;
    {
        QSqlQuery q = server.Run("SELECT @@datadir");
        ASSERT_TRUE(q.next());
        dataDir = q.value(0).toString();
    }
    const QString name = QString("mvdrop_%1").arg(getpid());
    server.Execute("CREATE DATABASE " + name);
    server.Execute("CREATE TABLE " + name + ".T (A INT)");
    const QString folder = QDir(dataDir).filePath(name);
    if (!QFileInfo(folder).isWritable()) {
        server.Execute("DROP DATABASE " + name);
        GTEST_SKIP() << "the server's data folder is not on this machine";
    }
    QFile backup(QDir(folder).filePath("T.TRG-"));
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.write("TYPE=TRIGGERS\n");
    backup.close();
    db::DropServerDatabase(server, name);
    QSqlQuery left = server.Run("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + name + "'");
    ASSERT_TRUE(left.next());
    EXPECT_EQ(left.value(0).toInt(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

namespace {

// Another process's answer, by its exit code (0 to 125), to what it is given to do.
int InAnotherProcess(const std::function<int()>& what) {
    const pid_t child = fork();
    if (child == 0) _exit(what());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A connection opened beside another of this process leaves the other one's record locks on the
// file: closing any descriptor of a file gives up every lock the process holds on it, and another
// process (another user's copy of the program) ending its last connection would then take the
// file as its own, copy the log into it and delete the log and its index under this one, whose
// later commits went to a log nobody else reads.
TEST(SQLiteFileLocks, OpeningAConnectionKeepsTheOthersCommitsSeenByOtherProcesses) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("books.db");
    const QByteArray file = QFile::encodeName(path);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    db::Connection first;
    first.Open("Data Source=" + path, db::Engine::SQLite);
    first.Execute("CREATE TABLE T (N INTEGER)");
    db::Connection second;
    second.Open("Data Source=" + path, db::Engine::SQLite);
    second.Execute("INSERT INTO T VALUES (1)");

    // The engine's shared lock on the file (the bytes after its pending and reserved bytes at
    // 2^30) is still this process's, as another process asks it.
    EXPECT_TRUE(testsupport::LockHeldAsSeenFromAnotherProcess(path, 0x40000002, 510))
        << "the connections' lock on the file was given up";
    // Another process opens the file and ends; a commit made after it is read by the next one.
    const auto rowsSeen = [&] {
        return InAnotherProcess([&] {
            sqlite3* lite = nullptr;
            int rows = 100;
            sqlite3_stmt* count = nullptr;
            if (sqlite3_open_v2(file.constData(), &lite, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(lite, "SELECT COUNT(*) FROM T", -1, &count, nullptr) == SQLITE_OK &&
                sqlite3_step(count) == SQLITE_ROW)
                rows = sqlite3_column_int(count, 0);
            sqlite3_finalize(count);
            sqlite3_close(lite);
            return rows;
        });
    };
    EXPECT_EQ(rowsSeen(), 1);
    first.Execute("INSERT INTO T VALUES (2)");
    EXPECT_EQ(rowsSeen(), 2) << "a commit of this process was lost to the others";
}

} // namespace
