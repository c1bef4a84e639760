// Deleting an account clears the entity settings that name it, in memory and in the Entity
// row, without a box.
#include "data/core/sql_connection.h"
#include "options/trn_options.h"
#include "platform/db/recordset.h"
#include "shell/globals.h"
#include "support/core_db.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {

class DeletedAccount : public testsupport::CoreDbTest {
protected:
    double Column(const QString& name) {
        db::Recordset rs(SQLConn());
        rs.Open("SELECT " + name + " FROM Entity WHERE Entity_No = 1");
        return rs.Eof() ? -1 : rs.Value(0).toDouble();
    }
};

} // namespace

TEST_P(DeletedAccount, ClearsTheSlotsThatNameItAndTheirEntityColumns) {
    Exec("INSERT INTO Entity (Entity_No, Entity_Name, Transfer_Clr_ActNo, Cap_Gain_Short_ActNo, "
         "Cap_Gain_Mid_ActNo, Cap_Gain_Long_ActNo, Unreal_Gain_ActNo) VALUES (1, 'Books', 70, 70, 71, 70, 72)");
    CurEntityNo = 1;
    SysSettings[41] = 70;
    SysSettings[63] = 70;
    SysSettings[93] = 71;
    SysSettings[64] = 70;
    SysSettings[44] = 72;
    testsupport::ScopedPrompter prompter; // any box fails the test
    ClearDeletedActSettings(70);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(SysSettings[41], 0);
    EXPECT_EQ(SysSettings[63], 0);
    EXPECT_EQ(SysSettings[64], 0);
    EXPECT_EQ(SysSettings[93], 71);
    EXPECT_EQ(SysSettings[44], 72);
    EXPECT_EQ(Column("Transfer_Clr_ActNo"), 0);
    EXPECT_EQ(Column("Cap_Gain_Short_ActNo"), 0);
    EXPECT_EQ(Column("Cap_Gain_Long_ActNo"), 0);
    EXPECT_EQ(Column("Cap_Gain_Mid_ActNo"), 71);
    EXPECT_EQ(Column("Unreal_Gain_ActNo"), 72);
    // The unrealised-gain and mid-term accounts too, and a number no slot holds.
    ClearDeletedActSettings(72);
    ClearDeletedActSettings(71);
    ClearDeletedActSettings(99);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(Column("Cap_Gain_Mid_ActNo"), 0);
    EXPECT_EQ(Column("Unreal_Gain_ActNo"), 0);
}

MARAVEL_DB_ENGINES(DeletedAccount);
