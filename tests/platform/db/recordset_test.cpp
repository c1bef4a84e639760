// The recordset on both engines: record count and navigation, absolute position, clones, field
// access, and AddNew / Update / Delete as keyed statements.
#include "platform/db/recordset.h"
#include "support/databases.h"

#include <gtest/gtest.h>

namespace {

using testsupport::DbTest;

// Runs one set of recordset checks against a small Entity table, once per database engine. SetUp
// loads the same five rows before each case, so the counts, positions and names expected below all
// follow from them. A case drives a recordset through navigation or an edit, then judges the
// outcome two ways: by the recordset's own state, and by NameInDb, which queries the table afresh.
// Expected failures go through ErrorNumber, which turns a thrown DbError into a number to compare.
class RecordsetTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked again here before the connection is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // The first arg fills both %1 places and the second fills %2: i = 3 gives Entity_No 30,
        // name E30, Journal 3.
        for (int i = 1; i <= 5; ++i)
            Conn().Execute(
                QStringLiteral(
                    "INSERT INTO Entity (Entity_No, Entity_Name, Journal) VALUES ('%1', 'E%1', '%2')")
                    .arg(i * 10)
                    .arg(i));
    }
    int Number(const db::Recordset& rs) { return rs.Value("Entity_No").toInt(); }
    // Returns 0 when nothing is thrown, so a missing error fails the comparison. Exceptions of
    // other types pass through and fail the test.
    int ErrorNumber(const std::function<void()>& f) {
        try {
            f();
        } catch (const db::DbError& e) {
            return e.Number();
        }
        return 0;
    }
    // Reads through a new recordset, so the answer comes from the table and not from rows or
    // pending values held by the one under test.
    QString NameInDb(int no) {
        db::Recordset rs(Conn());
        rs.Open(QStringLiteral("SELECT Entity_Name FROM Entity WHERE Entity_No = %1").arg(no));
        return rs.Eof() ? QStringLiteral("<no row>") : rs.Value("Entity_Name").toString();
    }
};

TEST_P(RecordsetTest, CountsAndWalksTheRows) {
    db::Recordset rs(Conn());
    rs.Open("SELECT * FROM Entity ORDER BY Entity_No");
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_FALSE(rs.Bof());
    EXPECT_FALSE(rs.Eof());
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    int seen = 0;
    while (!rs.Eof()) {
        // Keys are ten times the 1-based position: with seen = 0 the row is 10, with seen = 4 it
        // is 50.
        EXPECT_EQ(Number(rs), (seen + 1) * 10);
        rs.MoveNext();
        ++seen;
    }
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(rs.AbsolutePosition(), db::posEOF);
    // The step from the last row to the end is allowed; only a further step from there is an
    // error.
    EXPECT_EQ(ErrorNumber([&] { rs.MoveNext(); }), db::errNoCurrentRecord);
    EXPECT_EQ(ErrorNumber([&] { rs.Value("Entity_No"); }), db::errNoCurrentRecord);
    // From the end, one step back lands on the last row, not the one before it.
    rs.MovePrevious();
    EXPECT_EQ(Number(rs), 50);
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(rs.AbsolutePosition(), db::posBOF);
    EXPECT_EQ(ErrorNumber([&] { rs.MovePrevious(); }), db::errNoCurrentRecord);
    rs.MoveLast();
    EXPECT_EQ(Number(rs), 50);
    EXPECT_EQ(rs.AbsolutePosition(), 5);
    rs.SetAbsolutePosition(3);
    EXPECT_EQ(Number(rs), 30);
    // Valid positions are 1 to the record count, here 5. Values outside raise an error and are not
    // clamped to an end.
    EXPECT_EQ(ErrorNumber([&] { rs.SetAbsolutePosition(6); }), db::errInvalidArgument);
    EXPECT_EQ(ErrorNumber([&] { rs.SetAbsolutePosition(0); }), db::errInvalidArgument);
}

TEST_P(RecordsetTest, EmptyResultIsAtBothEnds) {
    db::Recordset rs(Conn());
    rs.Open("SELECT * FROM Entity WHERE Entity_No = 999");
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_TRUE(rs.Bof());
    EXPECT_TRUE(rs.Eof());
    // With no rows these two moves must pass quietly, unlike MoveNext at the end of a filled
    // recordset.
    rs.MoveFirst();
    rs.MoveLast();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(ErrorNumber([&] { rs.Value("Entity_Name"); }), db::errNoCurrentRecord);
    EXPECT_TRUE(rs.HasField("Entity_Name")); // the columns are known without rows
}

TEST_P(RecordsetTest, FieldsByNameInAnyCase) {
    db::Recordset rs(Conn());
    rs.Open("SELECT Entity_No, Entity_Name AS Nm, Journal FROM Entity WHERE Entity_No = 20;");
    EXPECT_EQ(rs.Value("NM").toString(), "E20");
    EXPECT_EQ(rs.Value("journal").toInt(), 2);
    EXPECT_EQ(rs.Value(0).toInt(), 20);
    EXPECT_EQ(rs.FieldName(1), "Nm");
    // The alias replaces the column's own name, so the field answers to Nm in any case but no
    // longer to Entity_Name.
    EXPECT_FALSE(rs.HasField("Entity_Name"));
    EXPECT_EQ(ErrorNumber([&] { rs.Value("Entity_Name"); }), db::errItemNotFound);
    EXPECT_EQ(ErrorNumber([&] { rs.Value(7); }), db::errItemNotFound);
}

TEST_P(RecordsetTest, OpeningAnOpenRecordsetIsRefused) {
    db::Recordset rs(Conn());
    rs.Open("SELECT * FROM Entity");
    EXPECT_EQ(ErrorNumber([&] { rs.Open("SELECT * FROM Entity"); }), db::errObjectOpen);
    rs.Close();
    EXPECT_FALSE(rs.IsOpen());
    // IsOpen can be asked of a closed recordset, while a question about its rows raises an error.
    EXPECT_EQ(ErrorNumber([&] { rs.Eof(); }), db::errObjectClosed);
}

TEST_P(RecordsetTest, CloneStartsAtTheCurrentRowAndMovesAlone) {
    db::Recordset rs(Conn(), db::lockOptimistic);
    rs.Open("SELECT * FROM Entity ORDER BY Entity_No");
    rs.MoveNext();
    rs.MoveNext();
    db::Recordset clone = rs.Clone();
    EXPECT_EQ(Number(clone), 30);
    EXPECT_EQ(clone.AbsolutePosition(), 3);
    EXPECT_EQ(clone.GetLockType(), db::lockOptimistic);
    EXPECT_EQ(clone.RecordCount(), 5);
    clone.MoveNext();
    EXPECT_EQ(Number(clone), 40);
    EXPECT_EQ(Number(rs), 30);
    // A clone with its own lock type, and rows deleted through one are gone from the other.
    db::Recordset readOnly = rs.Clone(db::lockReadOnly);
    EXPECT_EQ(readOnly.GetLockType(), db::lockReadOnly);
    // The clone stands on 40 and rs on 30, so rs keeps its row, counts 4, and its next step goes
    // straight to 50.
    clone.Delete();
    EXPECT_EQ(rs.RecordCount(), 4);
    rs.MoveNext();
    EXPECT_EQ(Number(rs), 50);
    rs.Close();
    EXPECT_EQ(Number(readOnly), 30); // a clone lives on after the original closes
}

TEST_P(RecordsetTest, BareTableSourceIsUpdatableByItsPrimaryKey) {
    db::Recordset rs(Conn(), db::lockPessimistic);
    // The blanks around the name must not hide that this is a table name and not a query.
    rs.Open(" Entity ");
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(rs.UpdateTable(), "Entity");
    EXPECT_EQ(rs.KeyColumns(), QStringList{"Entity_No"});

    rs.AddNew();
    rs.SetValue("Entity_No", 60);
    // The quote and the backslash must both reach the table unchanged, whatever the engine's rules
    // for escaping text.
    rs.SetValue("entity_name", "It's new \\ here");
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 6);
    // After Update the added row is the current one and stands last, at position 6.
    EXPECT_EQ(Number(rs), 60);
    EXPECT_EQ(rs.AbsolutePosition(), 6);
    EXPECT_EQ(NameInDb(60), "It's new \\ here");
}

TEST_P(RecordsetTest, UpdateWritesTheChangedColumnsOfTheKeyedRow) {
    db::Recordset rs(Conn(), db::lockOptimistic);
    rs.Open("SELECT * FROM Entity WHERE Entity_No >= 20 ORDER BY Entity_No");
    EXPECT_EQ(rs.UpdateTable(), "Entity");
    rs.SetValue("Entity_Name", "O'Brien");
    EXPECT_TRUE(rs.EditPending());
    EXPECT_EQ(rs.Value("Entity_Name").toString(), "O'Brien"); // the pending value shows
    rs.Update();
    EXPECT_FALSE(rs.EditPending());
    EXPECT_EQ(NameInDb(20), "O'Brien");
    EXPECT_EQ(NameInDb(30), "E30");

    // Writing a column back with its own value still finds the row (it takes the row's lock).
    rs.SetValue("Journal", rs.Value("Journal"));
    // No value changes here, so a row count that left out unchanged rows must not be mistaken for
    // a missing row.
    rs.Update();

    // NULL is written as NULL.
    rs.SetValue("Entity_Name", QVariant());
    rs.Update();
    // Read with IsNull because NameInDb returns text, in which NULL and an empty name look alike.
    db::Recordset check(Conn());
    check.Open("SELECT Entity_Name FROM Entity WHERE Entity_No = 20");
    EXPECT_TRUE(check.IsNull("Entity_Name"));

    // Moving saves a pending edit; CancelUpdate drops one.
    rs.SetValue("Entity_Name", "moved");
    // The edit is saved to row 20 before the move, so the edit cancelled below belongs to row 30.
    rs.MoveNext();
    EXPECT_EQ(NameInDb(20), "moved");
    rs.SetValue("Entity_Name", "cancelled");
    rs.CancelUpdate();
    EXPECT_EQ(rs.Value("Entity_Name").toString(), "E30");
    EXPECT_EQ(NameInDb(30), "E30");
}

TEST_P(RecordsetTest, KeyChangeUsesTheOldKey) {
    db::Recordset rs(Conn(), db::lockOptimistic);
    rs.Open("SELECT * FROM Entity WHERE Entity_No = 10");
    rs.SetValue("Entity_No", 11);
    // The statement has to look for key 10 while writing 11; searching by the new value would
    // match no row.
    rs.Update();
    EXPECT_EQ(NameInDb(11), "E10");
    EXPECT_EQ(NameInDb(10), "<no row>");
    // The recordset now knows the row by its new key.
    rs.SetValue("Entity_Name", "again");
    rs.Update();
    EXPECT_EQ(NameInDb(11), "again");
}

TEST_P(RecordsetTest, DeleteRemovesTheKeyedRow) {
    db::Recordset rs(Conn(), db::lockOptimistic);
    rs.Open("SELECT * FROM Entity ORDER BY Entity_No");
    rs.MoveNext();
    rs.Delete();
    EXPECT_EQ(NameInDb(20), "<no row>");
    EXPECT_EQ(rs.RecordCount(), 4);
    EXPECT_EQ(ErrorNumber([&] { rs.Value("Entity_No"); }), db::errNoCurrentRecord);
    // The deleted row leaves a gap: there is no current record, yet the recordset is at neither
    // end.
    EXPECT_EQ(rs.AbsolutePosition(), db::posUnknown);
    // Moves to the row that followed the deleted one. Row 30 was third and is now second.
    rs.MoveNext();
    EXPECT_EQ(Number(rs), 30);
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    rs.MovePrevious();
    EXPECT_EQ(Number(rs), 10);
}

TEST_P(RecordsetTest, RowChangedByAnotherUserIsNotFound) {
    db::Recordset rs(Conn(), db::lockOptimistic);
    rs.Open("SELECT * FROM Entity WHERE Entity_No = 10");
    // The row goes after rs has read it, so rs still shows it and learns of the loss only when its
    // keyed statement matches nothing.
    SecondConnection()->Execute("DELETE FROM Entity WHERE Entity_No = 10");
    rs.SetValue("Entity_Name", "late");
    EXPECT_EQ(ErrorNumber([&] { rs.Update(); }), db::errRowNotFound);
    // Drops the edit so that Delete is judged on its own.
    rs.CancelUpdate();
    EXPECT_EQ(ErrorNumber([&] { rs.Delete(); }), db::errRowNotFound);
}

TEST_P(RecordsetTest, ReadOnlyAndTablelessRecordsetsRefuseChanges) {
    db::Recordset rs(Conn(), db::lockReadOnly);
    rs.Open("SELECT * FROM Entity");
    EXPECT_EQ(ErrorNumber([&] { rs.SetValue("Entity_Name", "x"); }), db::errNotUpdatable);
    EXPECT_EQ(ErrorNumber([&] { rs.AddNew(); }), db::errNotUpdatable);
    EXPECT_EQ(ErrorNumber([&] { rs.Delete(); }), db::errNotUpdatable);

    db::Recordset joined(Conn(), db::lockOptimistic);
    // Two sources in the FROM leave no single table to write to, even though both are Entity.
    joined.Open("SELECT a.Entity_No FROM Entity a, Entity b WHERE a.Entity_No = b.Entity_No");
    EXPECT_EQ(ErrorNumber([&] { joined.SetValue("Entity_No", 1); }), db::errNotUpdatable);
}

TEST_P(RecordsetTest, NamedUpdateTableWithKeyColumns) {
    // A query the recordset cannot read a table from, told its table and key.
    db::Recordset rs(Conn(), db::lockOptimistic);
    // Named before Open; the table and key given here stand in for what would otherwise be read
    // from the query.
    rs.SetUpdateTable("Entity", {"Entity_No"});
    rs.Open("SELECT e.Entity_No, e.Entity_Name FROM Entity e WHERE e.Entity_No = 40");
    rs.SetValue("Entity_Name", "named");
    rs.Update();
    EXPECT_EQ(NameInDb(40), "named");
    // A key column missing from the rows cannot address them.
    db::Recordset noKey(Conn(), db::lockOptimistic);
    noKey.SetUpdateTable("Entity", {"Entity_No"});
    noKey.Open("SELECT Entity_Name FROM Entity WHERE Entity_No = 40");
    noKey.SetValue("Entity_Name", "x");
    // SetValue is accepted because the table is known. The refusal comes at Update, when the key
    // value is needed to find the row.
    EXPECT_EQ(ErrorNumber([&] { noKey.Update(); }), db::errNotUpdatable);
}

TEST_P(RecordsetTest, DuplicateKeyOnAddNewLeavesTheRecordsetAsItWas) {
    db::Recordset rs(Conn(), db::lockOptimistic);
    rs.Open("Entity");
    rs.AddNew();
    rs.SetValue("Entity_No", 10);
    try {
        rs.Update();
        ADD_FAILURE() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.Number(), db::errProviderFailure);
        // The number reports only a failure from the engine; Kind is what tells a duplicate key
        // from other failures, alike on both engines.
        EXPECT_EQ(e.Kind(), db::ErrorKind::DuplicateKey);
    }
    rs.CancelUpdate();
    // The refused row must not stay behind in the recordset, so the count is again the five loaded
    // rows.
    EXPECT_EQ(rs.RecordCount(), 5);
}

// A TEST_P body runs only for the parameters its suite is instantiated with, so the cases above
// depend on this line.
MARAVEL_DB_ENGINES(RecordsetTest);

} // namespace
