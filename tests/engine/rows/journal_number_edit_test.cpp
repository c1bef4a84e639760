// Edit Brokerage Account Number stores the typed number with the journal account over the number
// its box showed: another copy's number stored while the box was up is told, and nothing
// changes, in the books or in this run.
#include "engine/core/engine_hooks.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"

#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"
#include "support/core_db.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <functional>

using namespace mv;

namespace {

// The input box runs `whileUp` (the other copy's step) and answers `typed`; every message box
// is kept and answered OK.
class InputWhileUp : public vb::Prompter {
public:
    InputWhileUp() { m_previous = vb::SetPrompter(this); }
    ~InputWhileUp() override { vb::SetPrompter(m_previous); }
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        messages << box.prompt;
        return vb::vbOK;
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest& box) override {
        shown = box.defaultText;
        if (whileUp) whileUp();
        return typed;
    }
    QString typed, shown;
    QStringList messages;
    std::function<void()> whileUp;

private:
    vb::Prompter* m_previous = nullptr;
};

class JournalNumberEdit : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CurEntityNo = 1;
        CurYear = 2004;
        ResetStmtContext();
        ResetTrnEngineHooks();
        EngineLoaders() = TrnEngineLoaders();
        InitTrnEngine(1, 1);
    }
    void TearDown() override {
        ResetStmtContext();
        ResetTrnEngineHooks();
        CoreDbTest::TearDown();
    }
    QString StoredDesc() {
        auto conn = Database().OpenConnection();
        QSqlQuery q = conn->Run("SELECT Account_Desc FROM Accounts WHERE Entity_No = 1 AND Account_No = 1");
        return q.next() ? (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString()) : "<none>";
    }
};

} // namespace

TEST_P(JournalNumberEdit, StoresOverTheNumberTheBoxShowedOrTellsAnotherCopysNumber) {
    struct Case {
        const char* theirs; // Account_Desc the other copy stores while the box is up ("" none)
        bool told;
        const char* stored;
    };
    const Case cases[] = {
        {"", false, "33334444"},
        {"'11112223'", true, "11112223"}, // one digit off
        {"NULL", true, "NULL"},
        {"' 11112222 '", false, "33334444"}, // the same number with blanks around
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theirs);
        Exec("DELETE FROM Accounts");
        Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Account_Desc) "
             "VALUES (1, 1, 'BROKERAGE', 101, '11112222')");
        ResetStmtContext();
        SetBrokerAcctNo(JournalBrokerAcctNo(GetJournalNo()));
        ASSERT_EQ(GetBrokerAcctNo(), "11112222");
        RecordKnownBrokerAcctNo(QString(), "11112222");
        InputWhileUp box;
        box.typed = "33334444";
        const QString theirs = c.theirs;
        box.whileUp = [&] {
            if (theirs.isEmpty()) return;
            auto conn = Database().OpenConnection();
            conn->Execute("UPDATE Accounts SET Account_Desc = " + theirs + " WHERE Entity_No = 1 AND Account_No = 1");
        };
        EditBrokerAcctNo();
        EXPECT_EQ(box.shown, "11112222");
        EXPECT_EQ(StoredDesc(), c.stored);
        if (c.told) {
            ASSERT_EQ(box.messages.size(), 1);
            EXPECT_EQ(box.messages[0], QStringLiteral("Brokerage Account Number\r\nwas changed by another user since this "
                                                      "window read it:\r\nBrokerage Account Number: stored now ") +
                                           (QString(c.stored) == "NULL" ? QString() : QString(c.stored)) +
                                           QStringLiteral(", shown 11112222, yours 33334444 (not saved)\r\nNothing was changed."));
            EXPECT_EQ(GetBrokerAcctNo(), "11112222");
            EXPECT_EQ(KnownBrokerAcctNos(), QStringList{"11112222"});
        } else {
            EXPECT_TRUE(box.messages.isEmpty()) << box.messages.join("|").toStdString();
            EXPECT_EQ(GetBrokerAcctNo(), "33334444");
            EXPECT_EQ(KnownBrokerAcctNos(), QStringList{"33334444"});
        }
    }
}

MARAVEL_DB_ENGINES(JournalNumberEdit);
