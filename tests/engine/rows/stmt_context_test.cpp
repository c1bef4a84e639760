/*
 * Checks the statement-level state that the transaction import shares: the chosen file, the
 * broker, the statement dates and balance, and the brokerage account number kept with a journal
 * account. That state lives behind free functions, so a value set in one call is read back through
 * another. Journal storage, engine loaders and window hooks are replaced by lambdas, and message
 * and input boxes are answered by a scripted prompter. The answer has to be queued before the call
 * that opens the box. Tests that install window hooks reset them at the end, because those lambdas
 * may refer to locals of the test.
 */
#include "engine/core/engine_hooks.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"

#include "shell/globals.h"
#include "support/scripted.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

namespace {

// Stands in for the stored journal accounts. The reader returns the same row whatever account
// number is asked for, so a test selects data by setting `row`, while the writer records each call
// and returns `writeOk`.
struct FakeAccounts {
    std::optional<JournalAccountInfo> row;
    QList<QPair<long, QString>> writes;
    bool writeOk = true;
    FakeAccounts() {
        SetJournalAccountAccess([this](long) { return row; },
                                [this](long no, const QString& d) {
                                    writes << qMakePair(no, d);
                                    return writeOk;
                                });
    }
    // The installed lambdas hold `this`, so they must be removed before the object goes away.
    ~FakeAccounts() { SetJournalAccountAccess({}, {}); }
};

} // namespace

TEST(StmtContext, TrnFileNameNeedsAFileWithContent) {
    QTemporaryDir dir;
    const QString full = dir.filePath("stmt.ofx");
    const QString empty = dir.filePath("empty.ofx");
    {
        // The inner scope closes both files before they are examined. Closing flushes the 15
        // header bytes to disk, so stmt.ofx has a size above zero while empty.ofx exists with
        // none.
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("OFXHEADER:100\r\n");
        QFile e(empty);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    }
    QString status;
    TrnEngineHooks().setStatusText = [&](const QString& t) { status = t; };
    int failed = -1;
    SetTrnFileName(full, failed);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(GetTrnFileName(), full);
    EXPECT_EQ(status, "Loading transaction file...");

    // An empty file, a missing file and a blank path end alike: the flag becomes 1 and the name
    // accepted earlier is cleared instead of being kept.
    for (const QString& path : {empty, dir.filePath("missing.ofx"), QString()}) {
        testsupport::ScopedPrompter p;
        p.Answer(vb::vbOK);
        SetTrnFileName(path, failed);
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(GetTrnFileName(), "");
        EXPECT_EQ(status, "No transaction file to load.");
        EXPECT_EQ(p.LastBox().prompt, "No transaction file to load.\r\n" + path);
        EXPECT_EQ(p.LastBox().title, vb::ApplicationTitleText());
    }
    ResetTrnEngineHooks();
}

TEST(StmtContext, SimpleValues) {
    SetBrokerId("CS");
    SetTrnDateFrom("030196");
    SetTrnDateTo("030596");
    SetLastPostedDate(QDate(1996, 2, 29));
    SetStmtBalanceTexts("Mar 31 96", "1,234.56");
    EXPECT_EQ(GetBrokerId(), "CS");
    EXPECT_EQ(GetTrnDateFrom(), "030196");
    EXPECT_EQ(GetTrnDateTo(), "030596");
    EXPECT_EQ(GetLastPostedDate(), QDate(1996, 2, 29));
    EXPECT_EQ(GetStmtBalDate(), "Mar 31 96");
    EXPECT_EQ(GetStmtBalAmt(), "1,234.56");
    EXPECT_TRUE(IsNonBlank(" x "));
    EXPECT_FALSE(IsNonBlank("   "));
}

TEST(StmtContext, JournalBrokerAcctNoReadsTheJournalDescription) {
    FakeAccounts accounts;
    // The description ends in a NUL character followed by two blanks. Both must go for the result
    // to equal "12-345678"; a plain blank trim would stop at neither end of the NUL itself.
    accounts.row = JournalAccountInfo{"  Brokerage Journal  ", 1350, QString("12-345678") + QChar(0) + "  "};
    CurJournalNo = 7;
    // Account 0 gives an empty number without taking the row that the fake has ready, so
    // CurJournalNo stays 7. The lookup of account 42 then moves it to the row's 1350.
    EXPECT_EQ(JournalBrokerAcctNo(0), "");
    EXPECT_EQ(CurJournalNo, 7);
    EXPECT_EQ(GetJournalName(), "");
    EXPECT_EQ(JournalBrokerAcctNo(42), "12-345678");
    EXPECT_EQ(GetJournalName(), "Brokerage Journal");
    EXPECT_EQ(CurJournalNo, 1350);
    accounts.row = JournalAccountInfo{"J", 1, QString()};
    EXPECT_EQ(JournalBrokerAcctNo(42), "");
    accounts.row = JournalAccountInfo{"J", 1, "    "};
    EXPECT_EQ(JournalBrokerAcctNo(42), "");
}

TEST(StmtContext, SaveJournalBrokerAcctNo) {
    FakeAccounts accounts;
    // An empty number counts as success but writes nothing, so a stored number is not overwritten
    // by a blank.
    EXPECT_TRUE(SaveJournalBrokerAcctNo(42, ""));
    EXPECT_TRUE(accounts.writes.isEmpty());
    EXPECT_TRUE(SaveJournalBrokerAcctNo(42, "87654321"));
    ASSERT_EQ(accounts.writes.size(), 1);
    EXPECT_EQ(accounts.writes[0].first, 42);
    EXPECT_EQ(accounts.writes[0].second, "87654321");
    // A failed write is passed back to the caller as false.
    accounts.writeOk = false;
    EXPECT_FALSE(SaveJournalBrokerAcctNo(42, "1"));
}

TEST(StmtContext, InputAndEditBrokerAcctNo) {
    FakeAccounts accounts;
    // InitTrnEngine runs these loaders, so they have to be in place first.
    EngineLoaders().actIdxReadAll = [](std::vector<qint32>&) {};
    EngineLoaders().payIdxReadAll = [](std::vector<qint32>&) {};
    EngineLoaders().maxActNo = [] { return 50L; };
    InitTrnEngine(42, 3);
    SetBrokerAcctNo("11112222");
    testsupport::ScopedPrompter p;
    // A nullopt input acts as a cancelled box: the current number, which was offered as the
    // default text, survives and nothing is written.
    p.Input(std::nullopt);
    EditBrokerAcctNo();
    ASSERT_EQ(p.Inputs().size(), 1u);
    EXPECT_EQ(p.Inputs()[0].prompt, "Enter Brokerage Account Number:\r\n(Normally an eight digit number)");
    EXPECT_EQ(p.Inputs()[0].title, "Edit Brokerage Account Number");
    EXPECT_EQ(p.Inputs()[0].defaultText, "11112222");
    EXPECT_EQ(GetBrokerAcctNo(), "11112222");
    EXPECT_TRUE(accounts.writes.isEmpty());

    // An entered number must reach three places: the current value, the journal account's record
    // and the list of known numbers.
    p.Input(QString("33334444"));
    EditBrokerAcctNo();
    EXPECT_EQ(GetBrokerAcctNo(), "33334444");
    EXPECT_EQ(ReadBrokerAcctNo(), "33334444");
    ASSERT_EQ(accounts.writes.size(), 1);
    EXPECT_EQ(accounts.writes[0].first, 42); // the journal account, not its account code
    EXPECT_TRUE(KnownBrokerAcctNos().contains("33334444"));
}

TEST(StmtContext, ShowTrnOptionsNeedsABrokerAndDoesNotReenter) {
    int shown = 0, focused = 0, refreshed = 0;
    TrnEngineHooks().focusChangeFirm = [&] { ++focused; };
    TrnEngineHooks().refreshRememberPayCaption = [&] { ++refreshed; };
    // The nested call is made while the first is still running. Without a guard in ShowTrnOptions
    // it would run this hook again without end.
    TrnEngineHooks().showTrnOptionsWindow = [&] {
        ++shown;
        ShowTrnOptions(); // a second call while the window shows does nothing
    };
    {
        testsupport::ScopedPrompter p;
        p.Answer(vb::vbOK);
        SetBrokerId("");
        ShowTrnOptions();
        EXPECT_EQ(p.LastBox().prompt, "Select Broker");
    }
    EXPECT_EQ(focused, 1);
    EXPECT_EQ(shown, 0);
    SetBrokerId("CS");
    ShowTrnOptions();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(refreshed, 1);
    // The guard is released when the window call returns, so a later call shows the window again.
    ShowTrnOptions();
    EXPECT_EQ(shown, 2);
    ResetTrnEngineHooks();
}

TEST(StmtContext, ReaderByBrokerId) {
    // The OFX and QIF readers are chosen through these two hooks; the other ids in the table match
    // neither. The unposted flag outranks the broker, as "Fidelity" gives OFX without it and
    // Unposted with it.
    TrnEngineHooks().isOFXBroker = [](const QString& id) { return id == "Fidelity" || id == "OFX"; };
    TrnEngineHooks().isQIFBroker = [](const QString& id) { return id == "QIF"; };
    struct C {
        const char* id;
        bool unposted;
        TrnReaderKind kind;
    } cases[] = {{"Fidelity", false, TrnReaderKind::OFX},
                 {"QIF", false, TrnReaderKind::QIF},
                 {"MSPW", false, TrnReaderKind::MSPW},
                 {"SB", false, TrnReaderKind::FixedRecord},
                 {"USB", false, TrnReaderKind::FixedRecord},
                 {"BAA", false, TrnReaderKind::Aggregator},
                 {"CS", false, TrnReaderKind::CharlesSchwabInst},
                 {"Fidelity", true, TrnReaderKind::Unposted},
                 {"Nobody", false, TrnReaderKind::Unknown}};
    for (const auto& c : cases)
        EXPECT_EQ(TrnReaderFor(c.id, c.unposted), c.kind) << c.id;
    ResetTrnEngineHooks();
}

TEST(StmtContext, UnknownBrokerRefusesTheFileWithoutEndingTheProgram) {
    testsupport::ScopedPrompter p;
    p.Answer(vb::vbOK);
    RefuseUnknownBrokerFile("Nobody", "12345678,by,030196");
    EXPECT_EQ(p.LastBox().prompt, "Invalid Broker id: Nobody for data\r\n12345678,by,030196");
    EXPECT_EQ(p.LastBox().buttons(), std::vector<int>{vb::vbOK});
}
