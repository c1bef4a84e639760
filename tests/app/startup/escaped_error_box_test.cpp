// A database error thrown out of a command: the unit the command had begun is rolled back
// before anything else runs, and the box names the error once the command's event is over.
#include "app/startup/escaped_error_box.h"
#include "data/core/sql_connection.h"
#include "platform/db/db_error.h"
#include "platform/desktop/escaped_errors.h"
#include "platform/msgbox/msgbox.h"
#include "support/core_db.h"
#include "support/hands.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace mv;

namespace {

class EscapedErrorBox : public testsupport::CoreDbTest {
protected:
    void TearDown() override {
        // The handling is installed outside the fixture and would outlast the test, so it is
        // removed before the base class tears down.
        desk::SetEscapedErrorHandling({});
        CoreDbTest::TearDown();
    }
    double Count() {
        db::Recordset rs(SQLConn());
        rs.Open("SELECT COUNT(*) FROM Entity WHERE Entity_No = 77");
        return rs.Value(0).toDouble();
    }
};

} // namespace

TEST_P(EscapedErrorBox, TheOpenUnitIsRolledBackAndTheErrorNamed) {
    CheckConnection();
    InstallEscapedErrorHandling();
    // One pass for each way of beginning a unit; both insert the same Entity_No, so the second
    // also relies on the first leaving no row.
    for (const bool enclosing : {true, false}) {
        QPushButton post("Post");
        QObject::connect(&post, &QPushButton::clicked, [&] {
            if (enclosing)
                SQLConn().BeginEnclosingTrans();
            else
                SQLConn().BeginTrans();
            SQLConn().Execute("INSERT INTO Entity (Entity_No, Entity_Name, Calendar) VALUES (77, 'Half', '')");
            throw db::DbError(3146, "The server went away.");
        });
        ASSERT_NO_FATAL_FAILURE(hands::Show(&post));
        // A new prompter each pass, so the box count starts from zero.
        vb::ScriptedPrompter prompter;
        prompter.Install();
        prompter.Answer(vb::vbOK);
        QTest::mouseClick(&post, Qt::LeftButton);
        // Checked before events are processed again: the rollback must already be done, while the
        // box must still be waiting.
        EXPECT_FALSE(SQLConn().InTransaction()) << enclosing;
        EXPECT_FALSE(SQLConn().InEnclosingTrans()) << enclosing;
        EXPECT_TRUE(prompter.Boxes().empty()) << "a box inside the click";
        // Processes the pending events, which is when the box may appear.
        hands::Settle();
        ASSERT_EQ(prompter.Boxes().size(), 1u) << enclosing;
        EXPECT_EQ(prompter.LastBox().prompt, "Error:  3146\r\nThe server went away.");
        // The insert ran before the throw, so a count of 0 shows its row was undone.
        EXPECT_EQ(Count(), 0) << enclosing;
    }
}

MARAVEL_DB_ENGINES(EscapedErrorBox);
