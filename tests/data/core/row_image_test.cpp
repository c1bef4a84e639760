// Writes that rest on what was read: only the changed columns are sent, each over its value as
// read; another writer's change in between is kept and reported, never written over.
#include "data/core/row_image.h"
#include "data/core/sql_connection.h"
#include "support/core_db.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace mv;
using testsupport::CoreDbTest;

namespace {
const ColumnValues kKey{{"Entity_No", 1}};
const QStringList kColumns{"Entity_Name", "First_Name", "Spouse", "User_Amt0"};
} // namespace

class RowImageWrite : public CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("INSERT INTO Entity (Entity_No, Entity_Name, First_Name, Spouse, User_Amt0) "
             "VALUES (1, 'ACME', 'Ann', NULL, 12.5)");
        other_ = SecondConnection();
    }
    void TearDown() override {
        other_.reset();
        CoreDbTest::TearDown();
    }
    // The row as the other connection sees it.
    QVariant Stored(const QString& column) {
        QSqlQuery q = other_->Run("SELECT " + column + " FROM Entity WHERE Entity_No = 1");
        return q.next() ? q.value(0) : QVariant();
    }
    std::unique_ptr<db::Connection> other_;
};

TEST_P(RowImageWrite, SendsOnlyChangedColumnsAndKeepsTheOtherWritersColumns) {
    const RowImage read = ReadRowImage("Entity", kKey, kColumns);
    ASSERT_TRUE(read.found);
    other_->Execute("UPDATE Entity SET First_Name = 'Bob', User_Amt0 = 7 WHERE Entity_No = 1");
    // The whole image comes back with one column typed: only that one is written.
    ColumnValues wanted = read.values;
    wanted[0].second = "O'Neil \\ '; --";
    const RowWrite w = WriteChangedColumns(read, wanted);
    EXPECT_EQ(w.result, RowWrite::Written);
    EXPECT_EQ(w.changed, QStringList{"Entity_Name"});
    EXPECT_EQ(Stored("Entity_Name").toString(), "O'Neil \\ '; --");
    EXPECT_EQ(Stored("First_Name").toString(), "Bob");
    EXPECT_EQ(Stored("User_Amt0").toDouble(), 7.0);
}

// A changed column, or a column the decision rested on, changed meanwhile: refused and told.
TEST_P(RowImageWrite, RefusesOverAValueChangedMeanwhileAndTellsWhatIsStored) {
    struct Case {
        const char* otherSets;
        ColumnValues wanted;
        QStringList restsOn;
        const char* line;
        const char* yours; // the line with the value the write meant to store
    };
    const Case cases[] = {
        {"Entity_Name = 'ZOO'", {{"Entity_Name", "SHOP"}}, {}, "Entity_Name: stored now ZOO, shown ACME",
         "Entity_Name: stored now ZOO, shown ACME, yours SHOP (not saved)"},
        {"Spouse = 'Sue'", {{"Spouse", "Sam"}}, {}, "Spouse: stored now Sue, shown ",
         "Spouse: stored now Sue, shown , yours Sam (not saved)"},
        {"Spouse = NULL, User_Amt0 = 3", {{"User_Amt0", 4}}, {}, "User_Amt0: stored now 3, shown 12.5",
         "User_Amt0: stored now 3, shown 12.5, yours 4 (not saved)"},
        // A column the write rested on has no value of this window's to repeat.
        {"First_Name = 'Bob'", {{"Entity_Name", "SHOP"}}, {"First_Name"}, "First_Name: stored now Bob, shown Ann",
         "First_Name: stored now Bob, shown Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.otherSets);
        Exec("UPDATE Entity SET Entity_Name = 'ACME', First_Name = 'Ann', Spouse = NULL, User_Amt0 = 12.5");
        const RowImage read = ReadRowImage("Entity", kKey, kColumns);
        other_->Execute(QStringLiteral("UPDATE Entity SET ") + c.otherSets + " WHERE Entity_No = 1");
        const RowWrite w = WriteChangedColumns(read, c.wanted, c.restsOn);
        ASSERT_EQ(w.result, RowWrite::ChangedMeanwhile);
        const QStringList lines = ChangedMeanwhileLines(read, w.storedNow, w.changed + c.restsOn);
        EXPECT_EQ(lines, QStringList{c.line});
        EXPECT_EQ(ChangedMeanwhileLines(read, w.storedNow, w.changed + c.restsOn, {}, {}, w.wanted),
                  QStringList{c.yours});
        // Nothing of the refused write reached the row.
        EXPECT_EQ(Stored(c.wanted[0].first).toString(), w.storedNow.Value(c.wanted[0].first).toString());
    }
}

TEST_P(RowImageWrite, NothingDiffersNothingIsSent) {
    const RowImage read = ReadRowImage("Entity", kKey, kColumns);
    const qint64 before = SQLConn().Statements();
    // 12.5 typed as a text and as a number is the same value; a null stays null.
    const RowWrite w = WriteChangedColumns(read, {{"User_Amt0", 12.5}, {"Spouse", QVariant()}, {"Entity_Name", "ACME"}});
    EXPECT_EQ(w.result, RowWrite::Nothing);
    EXPECT_EQ(SQLConn().Statements(), before);
}

TEST_P(RowImageWrite, DeleteRestsOnWhatItRead) {
    RowImage read = ReadRowImage("Entity", kKey, kColumns);
    other_->Execute("UPDATE Entity SET Entity_Name = 'ZOO' WHERE Entity_No = 1");
    RowWrite w = DeleteReadRow(read, {"Entity_Name"});
    ASSERT_EQ(w.result, RowWrite::ChangedMeanwhile);
    EXPECT_EQ(w.storedNow.Value("Entity_Name").toString(), "ZOO");
    EXPECT_TRUE(Stored("Entity_No").isValid());

    read = ReadRowImage("Entity", kKey, kColumns);
    other_->Execute("DELETE FROM Entity WHERE Entity_No = 1");
    w = WriteChangedColumns(read, {{"Entity_Name", "SHOP"}});
    ASSERT_EQ(w.result, RowWrite::ChangedMeanwhile);
    EXPECT_FALSE(w.storedNow.found);
    EXPECT_EQ(ChangedMeanwhileText("Entity:", ChangedMeanwhileLines(read, w.storedNow, w.changed)),
              "Entity:\r\nwas changed by another user since this window read it:\r\n"
              "Entity_Name: stored now deleted, shown ZOO\r\nNothing was changed.");
}

// A locking read inside a unit holds the row: another writer waits for the unit's end.
TEST_P(RowImageWrite, LockingReadHoldsTheRowOnTheServer) {
    EXPECT_EQ(LockingClause(ReadLock::None), "");
    if (Engine() == db::Engine::SQLite) {
        EXPECT_EQ(LockingClause(ReadLock::Update), "");
        EXPECT_EQ(LockingClause(ReadLock::Share), "");
        return;
    }
    EXPECT_EQ(LockingClause(ReadLock::Update), " FOR UPDATE");
    EXPECT_EQ(LockingClause(ReadLock::Share), " LOCK IN SHARE MODE");
    other_->SetLockWaitTimeout(1);
    SQLConn().BeginTrans();
    const RowImage read = ReadRowImage("Entity", kKey, kColumns, ReadLock::Update);
    EXPECT_TRUE(read.found);
    EXPECT_THROW(other_->Execute("UPDATE Entity SET Spouse = 'Sue' WHERE Entity_No = 1"), db::DbError);
    SQLConn().CommitTrans();
    other_->Execute("UPDATE Entity SET Spouse = 'Sue' WHERE Entity_No = 1");
    EXPECT_EQ(Stored("Spouse").toString(), "Sue");
}

MARAVEL_DB_ENGINES(RowImageWrite);
