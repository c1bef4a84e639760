/*
 * Checks the adapter that lets a grid read and write the records of a database query by field and
 * record number. The adapter stands on one current record; asking for another one moves there, and
 * that move first saves a pending edit. Closing, reopening and destroying the adapter save it as
 * well. The tests read stored values on a second connection, which is how they tell a pending edit
 * from a saved one. When a write or save fails, a message box asks what to do, and the adapter
 * stays on the record with its edit.
 */
#include "ui/toolkit/flex_ado.h"

#include "data/core/sql_connection.h"
#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"
#include "support/core_db.h"
#include "support/scripted.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace mv;
using testsupport::CoreDbTest;

namespace {

// The field order gives the field numbers used below: 0 the key, 1 the name, 2 the first name. The
// sort order makes record n hold key n + 1.
const QString kQuery = "SELECT Entity_No, Entity_Name, First_Name FROM Entity ORDER BY Entity_No";

class FlexADOTest : public CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        // A skip or fatal failure in the base SetUp ends just that function, so it must be checked
        // here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // The first arg fills both %1 marks, giving names E1 to E8. Entity 6 gets NULL as its
        // first name, for the test of empty text.
        for (int n = 1; n <= 8; ++n)
            Exec(QString("INSERT INTO Entity (Entity_No, Entity_Name, First_Name) VALUES (%1, 'E%1', %2)")
                     .arg(n)
                     .arg(n == 6 ? QString("NULL") : QString("'F%1'").arg(n)));
    }
    // The program's one connection, opened from its settings as the program does.
    db::Connection& Program() {
        // Comes first, so that SQLConn has an open connection to hand out.
        CheckConnection();
        return SQLConn();
    }
    // The name as stored, read on a connection of its own.
    QString StoredName(int entityNo) {
        auto conn = Database().OpenConnection();
        db::Recordset rs(*conn);
        rs.Open("SELECT Entity_Name FROM Entity WHERE Entity_No = " + QString::number(entityNo));
        return rs.Value("Entity_Name").toString();
    }
};

} // namespace

TEST_P(FlexADOTest, ReadsFieldsAndMovesOnlyWhenTheRecordChanges) {
    FlexADO ado;
    ado.OpenRecordset(kQuery, Program(), db::lockOptimistic);
    EXPECT_EQ(ado.GetFieldCount(), 3);
    // Compared in lower case, so that the case in which an engine reports column names does not
    // matter.
    EXPECT_EQ(ado.GetFieldName(1).toLower(), "entity_name");
    EXPECT_EQ(ado.GetRecordCount(), 8);
    EXPECT_EQ(ado.GetData(1, 0), "E1");
    EXPECT_EQ(ado.MoveCount(), 0); // already on record 1 after opening
    // Arguments are field, then record, both from 0. The three reads of record 5 need one move,
    // while positions count from 1, hence 6 below.
    EXPECT_EQ(ado.GetData(0, 5), "6");
    EXPECT_EQ(ado.GetData(1, 5), "E6");
    EXPECT_EQ(ado.GetData(2, 5), ""); // NULL
    EXPECT_EQ(ado.MoveCount(), 1);
    EXPECT_EQ(ado.CachedPosition(), 6);
    EXPECT_EQ(ado.Recordset()->AbsolutePosition(), 6);
}

TEST_P(FlexADOTest, WithoutARecordsetEverythingIsEmpty) {
    FlexADO ado;
    EXPECT_EQ(ado.GetFieldCount(), 0);
    EXPECT_EQ(ado.GetFieldName(0), "");
    EXPECT_EQ(ado.GetRecordCount(), 0);
    EXPECT_EQ(ado.GetData(0, 0), "");
    ado.SetData(0, 0, "x"); // nothing to write to
    EXPECT_TRUE(ado.CloseRecordset());
    // A failed open reaches the caller and leaves no open recordset.
    EXPECT_THROW(ado.OpenRecordset("SELECT * FROM NoSuchTable", Program(), db::lockOptimistic), db::DbError);
    EXPECT_FALSE(ado.IsOpen());
    EXPECT_EQ(ado.GetData(0, 0), "");
}

TEST_P(FlexADOTest, EditIsSavedWhenAnotherRecordIsRead) {
    FlexADO ado;
    ado.OpenRecordset(kQuery, Program(), db::lockOptimistic);
    ado.SetData(1, 2, "Edited");
    EXPECT_EQ(ado.GetData(1, 2), "Edited");
    EXPECT_EQ(StoredName(3), "E3"); // still pending in the record
    // Reading record 4 leaves record 2, and it is this move that writes the edit.
    EXPECT_EQ(ado.GetData(1, 4), "E5");
    EXPECT_EQ(StoredName(3), "Edited");
}

TEST_P(FlexADOTest, LastEditIsSavedAtClose) {
    {
        FlexADO ado;
        ado.OpenRecordset(kQuery, Program(), db::lockOptimistic);
        ado.SetData(1, 7, "Last");
        EXPECT_TRUE(ado.CloseRecordset());
        EXPECT_FALSE(ado.IsOpen());
    }
    EXPECT_EQ(StoredName(8), "Last");
    {
        FlexADO ado; // closed by its destructor
        ado.OpenRecordset(kQuery, Program(), db::lockOptimistic);
        // The inner block matters: the stored name can be checked only after the adapter has been
        // destroyed.
        ado.SetData(1, 0, "AtDestruction");
    }
    EXPECT_EQ(StoredName(1), "AtDestruction");
    {
        FlexADO ado; // reopening saves the edit of the recordset it releases
        ado.OpenRecordset(kQuery, Program(), db::lockOptimistic);
        ado.SetData(1, 1, "BeforeReopen");
        ado.OpenRecordset(kQuery, Program(), db::lockOptimistic);
        EXPECT_EQ(ado.GetData(1, 1), "BeforeReopen");
    }
}

TEST_P(FlexADOTest, WriteErrorOffersAbortRetryIgnore) {
    testsupport::ScopedPrompter p;
    FlexADO ado;
    // A read-only recordset makes each write fail, so the box can be brought up at will.
    ado.OpenRecordset(kQuery, Program(), db::lockReadOnly);
    // Retry tries the write again, which fails again and brings the second box; Abort then gives
    // up.
    p.Answer(vb::vbRetry).Answer(vb::vbAbort);
    ado.SetData(1, 0, "Refused");
    ASSERT_EQ(p.Boxes().size(), 2u);
    const auto& box = p.LastBox();
    EXPECT_TRUE(box.prompt.startsWith("Error:")) << box.prompt.toStdString();
    EXPECT_FALSE(box.prompt.startsWith("Error: "));
    EXPECT_EQ(box.buttonsCode(), vb::vbAbortRetryIgnore);
    EXPECT_EQ(box.defaultAnswer(), vb::vbRetry);
    EXPECT_EQ(box.title, ProgramTitle());
    EXPECT_EQ(ado.GetData(1, 0), "E1");
    p.Answer(vb::vbIgnore);
    ado.SetData(1, 0, "Refused");
    EXPECT_EQ(ado.GetData(1, 0), "E1");
    EXPECT_TRUE(ado.CloseRecordset());
    EXPECT_EQ(StoredName(1), "E1");
}

TEST_P(FlexADOTest, FailedSaveOnMoveKeepsTheEditAndWritesNoOtherRecord) {
    testsupport::ScopedPrompter p;
    FlexADO ado;
    ado.OpenRecordset(kQuery, Program(), db::lockOptimistic);
    ado.SetData(0, 0, "2"); // duplicate key: the save on leaving the record fails
    // Moving to record 3 fails: the edit of record 1 is neither lost nor written elsewhere.
    p.Answer(vb::vbIgnore);
    // This write needs a move to record 2, and the move fails. After Ignore the value is dropped,
    // because writing it would hit record 0, where the adapter still stands.
    ado.SetData(1, 2, "Elsewhere");
    EXPECT_EQ(p.Boxes().size(), 1u);
    EXPECT_EQ(ado.CachedPosition(), 1);
    EXPECT_TRUE(ado.Recordset()->EditPending());
    // The user corrects the key; the close then saves it.
    ado.SetData(0, 0, "9");
    EXPECT_TRUE(ado.CloseRecordset());
    EXPECT_EQ(StoredName(9), "E1");
    EXPECT_EQ(StoredName(3), "E3");
}

TEST_P(FlexADOTest, FailedSaveWhileTheGridReadsAnotherRecordStopsAtTheSource) {
    testsupport::ScopedPrompter p;
    FlexADO ado;
    ado.OpenRecordset(kQuery, Program(), db::lockOptimistic);
    vb::FlexGrid g;
    g.SetFlexDataSource(&ado);
    g.SetEditable(true);
    // The grid's fixed row and column shift the numbers by one: cell 1, 1 is record 0, field 0.
    ASSERT_TRUE(g.UserEdit(1, 1, "2")); // duplicate key: the save on leaving the record fails
    // The grid reads another row (as painting does): one box, no throw, the position and the
    // edit kept; the other rows read empty without asking again.
    p.Answer(vb::vbRetry).Answer(vb::vbIgnore);
    QString cell;
    EXPECT_NO_THROW(cell = g.TextMatrix(4, 2));
    EXPECT_EQ(cell, "");
    EXPECT_EQ(p.Boxes().size(), 2u);
    EXPECT_TRUE(p.LastBox().prompt.startsWith("Error:"));
    // The failed save is remembered, so another row reads empty with no third box. Otherwise one
    // repaint could ask again for each cell.
    EXPECT_NO_THROW(cell = g.TextMatrix(5, 2));
    EXPECT_EQ(p.Boxes().size(), 2u);
    EXPECT_EQ(ado.CachedPosition(), 1);
    EXPECT_TRUE(ado.Recordset()->EditPending());
    EXPECT_EQ(g.TextMatrix(1, 1), "2");
    // The user corrects the key: the next read saves it and moves on.
    ASSERT_TRUE(g.UserEdit(1, 1, "9"));
    // The new edit lifts that block: the save is tried again, succeeds, and the read goes through.
    EXPECT_EQ(g.TextMatrix(4, 2), "E4");
    EXPECT_EQ(StoredName(9), "E1");
    g.SetFlexDataSource(nullptr);
}

TEST_P(FlexADOTest, FailedSaveAtCloseIsReported) {
    testsupport::ScopedPrompter p;
    FlexADO ado;
    ado.OpenRecordset(kQuery, Program(), db::lockOptimistic);
    ado.SetData(0, 0, "2");
    p.Answer(vb::vbAbort);
    // The result tells the caller that the edit was not stored; the record keeps its old key.
    EXPECT_FALSE(ado.CloseRecordset());
    ASSERT_EQ(p.Boxes().size(), 1u);
    EXPECT_TRUE(p.LastBox().prompt.startsWith("Error:"));
    EXPECT_EQ(StoredName(1), "E1");
}

TEST_P(FlexADOTest, GridBoundToTheSourceReadsAndSavesEdits) {
    FlexADO ado;
    ado.OpenRecordset(kQuery, Program(), db::lockOptimistic);
    vb::FlexGrid g;
    g.SetFlexDataSource(&ado);
    // Eight records and a header row give 9; three fields and a fixed column give 4.
    EXPECT_EQ(g.Rows(), 9);
    EXPECT_EQ(g.Cols(), 4);
    EXPECT_EQ(g.TextMatrix(0, 2).toLower(), "entity_name");
    EXPECT_EQ(g.TextMatrix(3, 2), "E3");
    g.SetEditable(true);
    int changes = 0;
    QObject::connect(&g, &vb::FlexGrid::CellChanged, [&](int, int) { ++changes; });
    ASSERT_TRUE(g.UserEdit(3, 2, "Typed"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(g.TextMatrix(3, 2), "Typed");
    EXPECT_EQ(StoredName(3), "E3");
    EXPECT_EQ(g.TextMatrix(5, 2), "E5"); // the row change saves the edit
    EXPECT_EQ(StoredName(3), "Typed");
    g.SetFlexDataSource(nullptr);
}

TEST_P(FlexADOTest, ConnectStringsOpenTheProgramConnectionOrAnOwnOne) {
    FlexADO ado;
    ado.OpenRecordset(kQuery, GetConnectString(false, false), db::lockOptimistic);
    EXPECT_EQ(ado.Recordset()->ActiveConnection(), &SQLConn());
    EXPECT_EQ(ado.GetData(1, 3), "E4");
    // The added semicolon makes the text differ from the program's connect string, so a separate
    // connection is opened although the database is the same.
    ado.OpenRecordset(kQuery, Database().ConnectString() + ";", db::lockOptimistic);
    EXPECT_NE(ado.Recordset()->ActiveConnection(), &SQLConn());
    ado.SetData(1, 3, "OwnConnection");
    EXPECT_TRUE(ado.CloseRecordset());
    EXPECT_EQ(StoredName(4), "OwnConnection");
}

TEST(FieldValueText, StandardTexts) {
    EXPECT_EQ(FieldValueText(QVariant()), "");
    EXPECT_EQ(FieldValueText(QVariant(true)), "True");
    EXPECT_EQ(FieldValueText(QVariant(false)), "False");
    EXPECT_EQ(FieldValueText(QVariant(12.5)), "12.5");
    // As a double the sum is slightly above 0.3; the text must not show the stray digits.
    EXPECT_EQ(FieldValueText(QVariant(0.1 + 0.2)), "0.3");
    EXPECT_EQ(FieldValueText(QVariant(QDate(2024, 3, 5))), "3/5/2024");
    EXPECT_EQ(FieldValueText(QVariant(qlonglong(42))), "42");
}

// The TEST_P cases above need parameters from an instantiation to run. FieldValueText is a plain
// TEST and uses no database.
MARAVEL_DB_ENGINES(FlexADOTest);
