#include "chart_fixture.h"
#include "data/accounts/coa_index.h"
#include "data/accounts/coa_table.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;
using charttest::ChartDbTest;

class CoaTable : public ChartDbTest {
protected:
    void SeedHeadings() {
        Exec("INSERT INTO COA (Group_No,Group_Name,Account_Code,Format_Type,Tax_Code,Group_Type,Entity_No) "
             "VALUES (17, 'Cash  ', 10100, 2, 5, 2, 3)");
        Exec("INSERT INTO COA (Group_No,Group_Name,Account_Code,Format_Type,Tax_Code,Group_Type,Entity_No) "
             "VALUES (4, 'Assets', 10000, 1, 0, 1, 3)");
        Exec("INSERT INTO COA (Group_No,Group_Name,Account_Code,Format_Type,Tax_Code,Group_Type,Entity_No) "
             "VALUES (9, 'Other entity', 10100, 1, 0, 1, 8)");
    }
};

TEST_P(CoaTable, ColumnMapAndKey) {
    testsupport::ScopedPrompter prompter;
    EXPECT_EQ(GRPFieldName(1), "Group_No");
    EXPECT_EQ(GRPFieldName(7), "Entity_No");
    EXPECT_EQ(GRPKeyWhere(3, 17), "Entity_No = 3 AND Group_No = 17");
    prompter.Answer(vb::vbOK);
    EXPECT_EQ(GRPFieldName(8), "");
    EXPECT_EQ(prompter.LastBox().prompt, "invalid Index 8 for GRPFieldName$()");
    EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbOKOnly);
}

TEST_P(CoaTable, ReadsByNumberAndByCode) {
    SeedHeadings();
    GroupRec rec;
    GRPSQLRead(17, rec);
    EXPECT_EQ(rec.Group_Name, "Cash  "); // as stored
    EXPECT_EQ(rec.Account_Code, 10100);
    EXPECT_EQ(rec.Format_Type, 2);
    EXPECT_EQ(rec.Tax_Code, 5);
    EXPECT_EQ(rec.Group_Type, 2);

    GroupRec missing;
    missing.Group_Name = "old";
    GRPSQLRead(99, missing);
    EXPECT_EQ(missing.Group_Name, "");
    EXPECT_EQ(missing.Account_Code, 0);
    EXPECT_EQ(missing.Group_Type, 0);

    qint32 code = 10100;
    GroupRec byCode;
    GRPSQLReadByCode(code, byCode);
    EXPECT_EQ(byCode.Group_No, 17); // the current entity's, not entity 8's
    EXPECT_EQ(byCode.Group_Name, "Cash  ");
    EXPECT_EQ(code, 10100);

    // A chart number that no heading has: empty name, zeros, Group_No 0, the code set to 0.
    code = 55555;
    GroupRec none;
    none.Group_No = 42;
    none.Group_Name = "x";
    none.Tax_Code = 7;
    GRPSQLReadByCode(code, none);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(none.Group_No, 0);
    EXPECT_EQ(none.Group_Name, "");
    EXPECT_EQ(none.Tax_Code, 0);
    EXPECT_EQ(none.Format_Type, 0);
    EXPECT_EQ(none.Group_Type, 0);
}

TEST_P(CoaTable, UpdatesOneColumn) {
    SeedHeadings();
    EXPECT_TRUE(GRPSQLUpdateName("  O'Neil Bank  ", GRPSQLReadImage(17, {2})));
    GroupRec rec;
    GRPSQLRead(17, rec);
    EXPECT_EQ(rec.Group_Name, "O'Neil Bank");
    EXPECT_TRUE(GRPSQLUpdateName("   ", GRPSQLReadImage(17, {2})));
    auto conn = Database().OpenConnection();
    db::Recordset rs(*conn);
    rs.Open("SELECT Group_Name FROM COA WHERE Entity_No = 3 AND Group_No = 17");
    EXPECT_TRUE(rs.Value("Group_Name").isNull());
    rs.Close();

    EXPECT_TRUE(GRPSQLUpdateFormatType(12, GRPSQLReadImage(17, {4})));
    EXPECT_TRUE(GRPSQLUpdateTaxCode(444, GRPSQLReadImage(17, {5})));
    GRPSQLRead(17, rec);
    EXPECT_EQ(rec.Format_Type, 12);
    EXPECT_EQ(rec.Tax_Code, 444);
    // Over the caller's image: a value another user stored since stays, and so does a column
    // the image does not hold.
    const RowImage shown = GRPSQLReadImage(17, {4});
    Exec("UPDATE COA SET Format_Type = 13 WHERE Entity_No = 3 AND Group_No = 17");
    EXPECT_FALSE(GRPSQLUpdateFormatType(14, shown));
    EXPECT_FALSE(GRPSQLUpdateTaxCode(445, shown));
    GRPSQLRead(17, rec);
    EXPECT_EQ(rec.Format_Type, 13);
    EXPECT_EQ(rec.Tax_Code, 444);
    // The other entity's heading is untouched.
    rs.Open("SELECT Group_Name, Tax_Code FROM COA WHERE Entity_No = 8");
    EXPECT_EQ(rs.Value("Group_Name").toString(), "Other entity");
    EXPECT_EQ(rs.Value("Tax_Code").toInt(), 0);
}

TEST_P(CoaTable, RangeScanInGroupOrder) {
    RecordsetVar scan;
    short found = 5;
    GRPSQLRangeOpen(scan, found);
    EXPECT_EQ(found, 0); // no headings yet
    GroupRec rec;
    GRPSQLRangeRead(scan, rec, found);
    EXPECT_EQ(found, 0);
    GRPSQLRangeClose(scan);

    SeedHeadings();
    GRPSQLRangeOpen(scan, found);
    EXPECT_EQ(found, -1);
    std::vector<int> numbers;
    for (GRPSQLRangeRead(scan, rec, found); found == -1; GRPSQLRangeRead(scan, rec, found)) {
        numbers.push_back(rec.Group_No);
        // A read of the same table while the scan is open leaves the scan alone.
        GroupRec inner;
        GRPSQLRead(rec.Group_No, inner);
        EXPECT_EQ(inner.Account_Code, rec.Account_Code);
    }
    EXPECT_EQ(numbers, (std::vector<int>{4, 17}));
    GRPSQLRangeClose(scan);
    EXPECT_FALSE(scan);
}

MARAVEL_DB_ENGINES(CoaTable);

class CoaIndex : public ChartDbTest {};

TEST_P(CoaIndex, ColumnMapAndKey) {
    testsupport::ScopedPrompter prompter;
    EXPECT_EQ(GRPIDXFieldName(6), "Pass");
    EXPECT_EQ(GRPIDXKeyWhere(3, 12), "Entity_No = 3 AND Index_No = 12");
    prompter.Answer(vb::vbOK);
    EXPECT_EQ(GRPIDXFieldName(0), "");
    EXPECT_EQ(prompter.LastBox().prompt, "Invalid Index 0 for GRPIDXFieldName$()");
}

TEST_P(CoaIndex, ReadWriteAndOneColumnUpdates) {
    SeedCoaIdx({21, 22, 23});
    COAIdxEntry e;
    GRPIDXSQLRead(2, e);
    EXPECT_EQ(e.Account_Code, 10022);
    EXPECT_EQ(e.Group_Type, 4);
    EXPECT_EQ(e.Tax_Code, 22);
    EXPECT_EQ(e.Pass, 1);
    EXPECT_EQ(e.Group_No, 22);
    GRPIDXSQLRead(9, e);
    EXPECT_EQ(e.Account_Code, 0);
    EXPECT_EQ(e.Group_No, 0);
    EXPECT_TRUE(GRPIDXSQLExist(3));
    EXPECT_FALSE(GRPIDXSQLExist(4));

    // An existing position gets all its columns rewritten; a new one is inserted and the
    // count row stays as it was.
    EXPECT_TRUE(GRPIDXSQLWrite(2, COAIdxEntry{20500, 2, 9, 3, 77}));
    GRPIDXSQLRead(2, e);
    EXPECT_EQ(e.Account_Code, 20500);
    EXPECT_EQ(e.Group_Type, 2);
    EXPECT_EQ(e.Tax_Code, 9);
    EXPECT_EQ(e.Pass, 3);
    EXPECT_EQ(e.Group_No, 77);
    EXPECT_TRUE(GRPIDXSQLWrite(4, COAIdxEntry{30000, 4, 0, 2, 24}));
    EXPECT_EQ(GRPIDXSQLCount(), 3);
    EXPECT_TRUE(GRPIDXCountChanged(4));
    EXPECT_FALSE(GRPIDXCountChanged(3));

    EXPECT_TRUE(GRPIDXSQLUpdateTaxCode(1, 600));
    EXPECT_TRUE(GRPIDXSQLUpdateSectionRange(2, 3, 8));
    EXPECT_TRUE(GRPIDXSQLUpdateTaxCodeRange(3, 4, 700));
    EXPECT_TRUE(GRPIDXSQLUpdateSection(4, 9));
    EXPECT_EQ(Rows("COAIdx", "Tax_Code"), (std::map<int, int>{{0, 0}, {1, 600}, {2, 9}, {3, 700}, {4, 700}}));
    EXPECT_EQ(Rows("COAIdx", "Pass"), (std::map<int, int>{{0, 0}, {1, 1}, {2, 8}, {3, 8}, {4, 9}}));
}

TEST_P(CoaIndex, FindAndTaxCodeSeeAccountsOnly) {
    SeedCoaIdx({21, 22, 23});
    // A heading whose COA number equals an account number is not an account entry.
    Exec("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
         "VALUES (3, 4, 10000, 55, 2, 1, 50)");
    Exec("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
         "VALUES (8, 1, 10000, 66, 4, 1, 50)");
    EXPECT_EQ(GRPIDXSQLFind(22), 2);
    EXPECT_EQ(GRPIDXSQLFind(50), 0);
    EXPECT_EQ(GRPIDXSQLFind(99), 0);
    EXPECT_EQ(GRPIDXSQLReadTaxCode(23), 23);
    EXPECT_EQ(GRPIDXSQLReadTaxCode(50), 0);
}

TEST_P(CoaIndex, LoadsInOrderWithoutShrinking) {
    SeedCoaIdx({21, 22, 23});
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    COAIdxArrays a;
    a.Account_Code.assign(7, -1);
    a.Group_No.assign(7, -1);
    a.Pass.assign(2, -1); // arrays of other sizes grow with the others
    GRPIDXSQLReadAll(a);
    ASSERT_EQ(a.Account_Code.size(), 7u);
    EXPECT_EQ(a.Account_Code[0], 3);
    EXPECT_EQ(a.Group_No[1], 21);
    EXPECT_EQ(a.Group_No[3], 23);
    EXPECT_EQ(a.Account_Code[2], 10022);
    EXPECT_EQ(a.Tax_Code[3], 23);
    EXPECT_EQ(a.Group_Type[1], 4);
    ASSERT_GE(a.Pass.size(), 4u);
    EXPECT_EQ(a.Pass[3], 1);
    EXPECT_EQ(a.Account_Code[4], -1); // beyond n: kept
    EXPECT_EQ(a.Group_No[6], -1);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_TRUE(clock.Waits().empty());

    // Another entity without a count row: nothing loaded, nothing shown.
    CurEntityNo = 8;
    GRPIDXSQLReadAll(a);
    EXPECT_EQ(a.Account_Code[0], 0);
    EXPECT_EQ(a.Group_No[1], 21);
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_P(CoaIndex, GapReloadsThenAsksOnceAndNoSilencesIt) {
    ResetGRPIDXNotes();
    SeedCoaIdx({21, 22, 23, 24, 25});
    Exec("DELETE FROM COAIdx WHERE Entity_No = 3 AND Index_No = 3"); // gap at 3
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    prompter.Answer(vb::vbNo).Answer(vb::vbOK);
    COAIdxArrays a;
    GRPIDXSQLReadAll(a);
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(
        prompter.Boxes()[0].prompt,
        "COA Idx out of order at  3 for Code: 10024\r\nfor Rec#: 24\r\n\r\nContinue to receive messages?");
    EXPECT_EQ(prompter.Boxes()[0].buttonsCode(), vb::vbYesNoCancel);
    EXPECT_EQ(prompter.Boxes()[1].prompt, "EOF before # of igrp records");
    EXPECT_EQ(prompter.Boxes()[1].buttonsCode(), vb::vbOKOnly);
    EXPECT_TRUE(GRPIDXStopMsgs());
    // The rows as they came: position 3 holds the row found there.
    EXPECT_EQ(a.Group_No[2], 22);
    EXPECT_EQ(a.Group_No[3], 24);
    EXPECT_EQ(a.Group_No[4], 25);
    EXPECT_EQ(a.Group_No[5], 0); // the rows ran out before it

    // The next load reloads again but asks nothing.
    prompter.Clear();
    prompter.Answer(vb::vbOK);
    GRPIDXSQLReadAll(a);
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 2, 3, 1, 2, 3}));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "EOF before # of igrp records");
}

// A tax code, group type or section beyond 16 bits is reported by the loader, as the
// single-row read reports it, and never cut down to another number.
TEST_P(CoaIndex, ShortColumnsBeyondSixteenBitsAreReported) {
    // The server's SMALLINT columns cannot hold such a value; the file database's can.
    if (Engine() == db::Engine::MariaDB) GTEST_SKIP() << "the column refuses the value itself";
    SeedCoaIdx({21, 22});
    Exec("UPDATE COAIdx SET Tax_Code = 70000 WHERE Entity_No = 3 AND Index_No = 2");
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    prompter.Answer(vb::vbIgnore);
    COAIdxArrays a;
    GRPIDXSQLReadAll(a);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("SQL Read Error")) << prompter.LastBox().prompt.toStdString();
    EXPECT_TRUE(prompter.LastBox().prompt.contains("Overflow")) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(a.Tax_Code[2], 0);
    EXPECT_NE(a.Tax_Code[2], qint16(70000));
    EXPECT_EQ(a.Group_No[2], 22);
    COAIdxEntry e;
    prompter.Answer(vb::vbIgnore);
    GRPIDXSQLRead(2, e); // the single-row read reports the same
    EXPECT_EQ(prompter.Boxes().size(), 2u);
}

TEST_P(CoaIndex, FewerRowsThanTheCount) {
    SeedCoaIdx({21, 22});
    Exec("UPDATE COAIdx SET Account_Code = 5 WHERE Entity_No = 3 AND Index_No = 0");
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    prompter.Answer(vb::vbOK);
    COAIdxArrays a;
    GRPIDXSQLReadAll(a);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "EOF before # of igrp records");
    EXPECT_TRUE(clock.Waits().empty());
    EXPECT_EQ(a.Account_Code[0], 5);
    EXPECT_EQ(a.Group_No[2], 22);
    EXPECT_EQ(a.Account_Code.size(), 6u);
}

// A database that refuses even reads for now: the find retries after 1, 2 and 3 seconds and
// then gives 0 without a box. (A server database does not block plain reads.)
TEST_P(CoaIndex, FindWhileAnotherConnectionWritesReadsTheLastCommit) {
    if (Engine() != db::Engine::SQLite) GTEST_SKIP() << "plain reads are never blocked on the server";
    // The file database keeps a write-ahead journal: a reader is not held up by a writer and
    // sees the rows as they were last committed.
    SeedCoaIdx({21, 22});
    EXPECT_EQ(GRPIDXSQLFind(22), 2);
    auto holder = Database().OpenConnection();
    holder->Execute("BEGIN EXCLUSIVE");
    holder->Execute("UPDATE COAIdx SET Group_No = 23 WHERE Entity_No = 3 AND Group_No = 22");
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    EXPECT_EQ(GRPIDXSQLFind(22), 2);
    EXPECT_TRUE(clock.Waits().empty());
    EXPECT_TRUE(prompter.Boxes().empty());
    holder->Execute("ROLLBACK");
    EXPECT_EQ(GRPIDXSQLFind(22), 2);
}

MARAVEL_DB_ENGINES(CoaIndex);
