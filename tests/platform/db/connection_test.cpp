// The connection on both engines: session settings, literals, Execute, transactions, locks held
// by a second connection, and the error numbers of failed opens and statements.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "support/databases.h"

#include <QFile>
#include <QTemporaryDir>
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
        EXPECT_EQ(rs.Value(0).toInt(), 0);
        rs.Close();
        rs.Open("PRAGMA foreign_keys");
        EXPECT_EQ(rs.Value(0).toInt(), 1);
    }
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
        EXPECT_FALSE(e.Description().contains(info.password));

        // Nothing listens on port 1.
        e = ErrorOf([&] { c.Open("Server=127.0.0.1;Port=1;UID=u;PWD=Wr0ng-s3cret", db::Engine::MariaDB); });
        EXPECT_EQ(e.Number(), db::errProviderFailure);
        EXPECT_EQ(e.Kind(), db::ErrorKind::CannotConnect);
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

MARAVEL_DB_ENGINES(ConnectionTest);

} // namespace
