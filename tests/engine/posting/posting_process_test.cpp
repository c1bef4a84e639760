// Posting from other processes: a poster killed with SIGKILL in the middle of a row leaves
// only whole transactions behind, and two posters writing into one MariaDB entity at once
// never share a number and keep the balances in step.
//
// The posters are this test program run again with a filter on the disabled child case below
// and the MARAVEL_POSTING_CHILD variables; the database is the parent's, reached through the
// parent's qmsql.ini (the program and Windows folders are inherited).
#include "data/accounts/account_index.h"
#include "data/core/sql_connection.h"
#include "engine/record/booked_rows.h"
#include "engine/record/existing_grid.h"
#include "engine/record/existing_trn_scan.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/post_driver.h"
#include "engine/core/posting_hooks.h"
#include "engine/posting/refused_rows.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "shell/globals.h"
#include "support/core_db.h"
#include "support/scripted.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace mv;

namespace {

int EnvInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

// MARAVEL_POSTING_CHILD_BATCH: the rows a poster commits together (unset: the program's own
// limits); the time limit is then out of the way, so where a kill falls is known.
void TakeChildBatch() {
    const int rows = EnvInt("MARAVEL_POSTING_CHILD_BATCH", 0);
    if (rows > 0) SetPostBatchLimits({rows, 1e9});
}

// The review rows of one poster: dividends into account 20, every seventh row without a
// payee number (so it takes a memo payee). `tag` tells the posters' rows apart.
void FillChildRows(int rows, const QString& tag) {
    SetupTrnGrid();
    auto& g = ReviewGrid();
    g.SetMaxRows(rows);
    ExistingGrid().SetMaxRows(0);
    for (int r = 1; r <= rows; ++r) {
        SetTrnCell(ColRawCode, r, "dv");
        SetTrnCell(ColID, r, "Dep");
        SetTrnCell(ColDate, r, "03/15/2004");
        SetTrnCell(ColPayee, r, tag + " Payer " + QString::number(r % 13));
        SetTrnCell(ColPayNo, r, r % 7 == 0 ? QString() : QStringLiteral("1"));
        SetTrnCell(ColStatus, r, "C");
        SetTrnCell(ColDeposit, r, QString::number(1 + (r % 997) / 100.0, 'f', 2));
        SetTrnCell(ColAccount, r, "Dividends");
        SetTrnCell(ColActNo, r, "20");
        SetTrnCell(ColMemo, r, tag + " dividend " + QString::number(r));
        CheckPostRow(r);
    }
}

// The trades of one statement: purchases of one ACME share, sales of one share out of the
// held position (each makes a new lot account, in the index and the chart), and dividends,
// every amount its own so the rows of a second load match one to one.
void FillTradeRows(int rows) {
    SetupTrnGrid();
    auto& g = ReviewGrid();
    g.SetMaxRows(0);
    g.SetMaxRows(rows);
    ExistingGrid().SetMaxRows(0);
    for (int r = 1; r <= rows; ++r) {
        const QString cents = QString::number(r).rightJustified(2, '0');
        SetTrnCell(ColDate, r, "03/20/2004");
        SetTrnCell(ColPayee, r, "Broker");
        SetTrnCell(ColPayNo, r, "3");
        SetTrnCell(ColStatus, r, "C");
        switch (r % 3) {
        case 1:
            SetTrnCell(ColRawCode, r, "by");
            SetTrnCell(ColID, r, "Chg");
            SetTrnCell(ColCharge, r, "10." + cents);
            break;
        case 2:
            SetTrnCell(ColRawCode, r, "sl");
            SetTrnCell(ColID, r, "Dep");
            SetTrnCell(ColDeposit, r, "12." + cents);
            SetTrnCell(ColCapGainActNo, r, "50");
            break;
        default:
            SetTrnCell(ColRawCode, r, "dv");
            SetTrnCell(ColID, r, "Dep");
            SetTrnCell(ColDeposit, r, "1." + cents);
            SetTrnCell(ColAccount, r, "Dividends");
            SetTrnCell(ColActNo, r, "20");
            SetTrnCell(ColMemo, r, "dividend " + QString::number(r));
            break;
        }
        if (r % 3 != 0) {
            SetTrnCell(ColAccount, r, "ACME Stock");
            SetTrnCell(ColActNo, r, "40");
            SetTrnCell(ColQty, r, "1");
            SetTrnCell(ColSymbol, r, "ACME");
            SetTrnCell(ColBuySoldDate, r, "03/20/2004");
        }
        CheckPostRow(r);
    }
}

} // namespace

// Posts the trades of FillTradeRows, killed (SIGKILL) at the given occurrence of a step of
// the row when told so. With MARAVEL_POSTING_CHILD_RELOAD the statement is loaded again over
// books that already hold some of its rows: the journal's transactions are read and matched
// first, as a second load of the same statement does, and only the rest is posted.
TEST(DISABLED_PostingChild, PostTrades) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("MARAVEL_POSTING_CHILD"));
    testsupport::ScopedPrompter prompter; // any box is a failure of the child
    CurEntityNo = 1;
    CurYear = 2004;
    CurMonthNo = 3;
    ResetPostingHooks();
    const QByteArray killPoint = qgetenv("MARAVEL_POSTING_CHILD_KILL_POINT");
    const int killAt = EnvInt("MARAVEL_POSTING_CHILD_KILL_AT", 0);
    int seen = 0;
    PostingHooks().faultPoint = [&](const char* point) {
        if (killAt > 0 && killPoint == point && ++seen == killAt) ::kill(::getpid(), SIGKILL);
    };
    PostingHooks().isRowMatched = IsRowMatched;
    PostingHooks().isStatusMarked = IsStatusChanged;
    PostingHooks().findExistingByMatchNo = NextMatchedExistingRow;
    TakeChildBatch();
    InitTrnEngine(5, 3);
    LoadActIdx();
    const int rows = EnvInt("MARAVEL_POSTING_CHILD_ROWS", 12);
    FillTradeRows(rows);
    if (!qEnvironmentVariableIsEmpty("MARAVEL_POSTING_CHILD_RELOAD")) {
        ReadExistingTrn(5);
        MatchTransactions(0);
        const int posted = EnvInt("MARAVEL_POSTING_CHILD_RELOAD", 0);
        ASSERT_EQ(ExistingGrid().DataRowCnt(), posted);
        // Exactly the rows already in the books are matched.
        for (int r = 1; r <= rows; ++r)
            EXPECT_EQ(IsRowMatched(r), r <= posted) << "row " << r;
    }
    PostTransactions(1, ReviewGrid().MaxRows());
}

// The poster run by the tests below (never on its own).
TEST(DISABLED_PostingChild, PostRows) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("MARAVEL_POSTING_CHILD"));
    testsupport::ScopedPrompter prompter; // any box is a failure of the child
    // The program's own busy retries take no time here: only the engines' waits for each
    // other's locks keep two posters from starving one another.
    vb::FakeClock clock;
    CurEntityNo = 1;
    CurYear = 2004;
    CurMonthNo = 3;
    ResetPostingHooks();
    const int killAt = EnvInt("MARAVEL_POSTING_CHILD_KILL_AT", 0);
    int memoLines = 0;
    // The row's transaction and memo line are written, its balances not yet.
    PostingHooks().faultPoint = [&](const char* point) {
        if (killAt > 0 && QByteArray(point) == "memo" && ++memoLines == killAt) ::kill(::getpid(), SIGKILL);
    };
    TakeChildBatch();
    InitTrnEngine(5, 3);
    LoadActIdx();
    FillChildRows(EnvInt("MARAVEL_POSTING_CHILD_ROWS", 1000), qEnvironmentVariable("MARAVEL_POSTING_CHILD"));
    PostTransactions(1, ReviewGrid().MaxRows());
}

namespace {

class PostingProcess : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("INSERT INTO Entity (Entity_No, Entity_Name) VALUES (1, 'Test')");
        Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
             "VALUES (1, 5, 'Broker Cash', 1000, 44)");
        Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
             "VALUES (1, 20, 'Dividends', 20100, 0)");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 2, 0)");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 5, 1)");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 20, 2)");
    }

    std::unique_ptr<QProcess> StartPoster(const QString& tag, int rows, int killAt,
                                          const QString& childCase = "PostRows",
                                          const QMap<QString, QString>& extra = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MARAVEL_POSTING_CHILD", tag);
        env.insert("MARAVEL_POSTING_CHILD_ROWS", QString::number(rows));
        env.insert("MARAVEL_POSTING_CHILD_KILL_AT", QString::number(killAt));
        for (auto it = extra.begin(); it != extra.end(); ++it)
            env.insert(it.key(), it.value());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=DISABLED_PostingChild." + childCase, "--gtest_also_run_disabled_tests"});
        EXPECT_TRUE(p->waitForStarted(30000));
        return p;
    }
    static void Finish(QProcess& p) { ASSERT_TRUE(p.waitForFinished(240000)) << "the poster did not end"; }

    double Scalar(const QString& sql) {
        auto conn = Database().OpenConnection();
        db::Recordset rs(*conn);
        rs.Open(sql);
        if (rs.Eof()) return 0;
        return rs.Value(0).toDouble();
    }

    // Every transaction is whole: its memo line, its memo payee, and balances that add up to
    // the posted amounts in every month from March on.
    void ExpectWholeBooks(int transactions) {
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions"), transactions);
        EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT Trans_No) FROM Transactions"), transactions);
        EXPECT_EQ(
            Scalar("SELECT COUNT(*) FROM Transactions t WHERE NOT EXISTS (SELECT 1 FROM Distributions d "
                   "WHERE d.Entity_No = t.Entity_No AND d.Yr = t.Yr AND d.Trans_No = t.Trans_No)"),
            0);
        EXPECT_EQ(
            Scalar("SELECT COUNT(*) FROM Distributions d WHERE NOT EXISTS (SELECT 1 FROM Transactions t "
                   "WHERE d.Entity_No = t.Entity_No AND d.Yr = t.Yr AND d.Trans_No = t.Trans_No)"),
            0);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions"), transactions);
        const double memoPayees = Scalar("SELECT COUNT(*) FROM Transactions WHERE Pay_No < 0");
        EXPECT_GT(memoPayees, 0);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MemoPayees"), memoPayees);
        EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT Pay_No) FROM Transactions WHERE Pay_No < 0"), memoPayees);
        EXPECT_EQ(
            Scalar("SELECT COUNT(*) FROM Transactions t WHERE t.Pay_No < 0 AND NOT EXISTS (SELECT 1 FROM "
                   "MemoPayees m WHERE m.Entity_No = t.Entity_No AND m.Yr = t.Yr AND m.Memo_Pay_No = "
                   "-t.Pay_No)"),
            0);
        const double total = Scalar("SELECT SUM(Amount) FROM Transactions");
        for (int m = 3; m <= 12; ++m) {
            const QString bal =
                QString("SELECT Balance%1 FROM Balances WHERE Yr = 2004 AND Account_No = ").arg(m);
            EXPECT_NEAR(Scalar(bal + "5"), total, 0.004) << "journal, month " << m;
            EXPECT_NEAR(Scalar(bal + "20"), -total, 0.004) << "dividends, month " << m;
        }
        EXPECT_EQ(Scalar("SELECT Balance2 FROM Balances WHERE Yr = 2004 AND Account_No = 20"), 0);
    }
};

} // namespace

TEST_P(PostingProcess, KilledPosterLeavesOnlyWholeTransactions) {
    const int killAt = 600;
    // Each row alone, and rows committed together: the rows of committed transactions are
    // posted whole; the killed row and the rows sharing its transaction left nothing.
    for (const int batch : {1, 0}) {
        SCOPED_TRACE(batch);
        for (const char* t : {"Transactions", "Distributions", "Memos", "MemoPayees", "Balances"})
            Exec(QString("DELETE FROM ") + t);
        const int rows = batch > 0 ? batch : GetPostBatchLimits().rows;
        const int committed = (killAt - 1) / rows * rows;
        QMap<QString, QString> extra;
        if (batch > 0) extra["MARAVEL_POSTING_CHILD_BATCH"] = QString::number(batch);
        auto poster = StartPoster("K", 1000, killAt, "PostRows", extra);
        Finish(*poster);
        EXPECT_EQ(poster->exitStatus(), QProcess::CrashExit) << poster->readAll().toStdString();
        ExpectWholeBooks(committed);
        // The books stay usable: a later run posts on top of them.
        auto again = StartPoster("L", 50, 0, "PostRows", extra);
        Finish(*again);
        EXPECT_EQ(again->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(again->exitCode(), 0) << again->readAll().toStdString();
        ExpectWholeBooks(committed + 50);
    }
}

TEST_P(PostingProcess, TwoPostersIntoOneEntityAtOnce) {
    // On the file database the two take turns at the write lock: the busy timeout lets each
    // wait for the other's row instead of giving up.
    const int rows = Engine() == db::Engine::MariaDB ? 300 : 1000;
    auto first = StartPoster("A", rows, 0);
    auto second = StartPoster("B", rows, 0);
    Finish(*first);
    Finish(*second);
    for (QProcess* p : {first.get(), second.get()}) {
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    ExpectWholeBooks(2 * rows);
    // Both posters' rows are in, each with its own memo line.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions WHERE Memos LIKE 'A dividend %'"), rows);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions WHERE Memos LIKE 'B dividend %'"), rows);
}

// A session killed from a second connection (KILL CONNECTION) in the middle of a row, at
// each step of the row: the row's work is undone by the server, the session is reopened and
// the row posted again, once; the run goes on without a box.
TEST_P(PostingProcess, AKilledSessionMidRowIsReopenedAndTheRowPostedOnce) {
    if (Engine() != db::Engine::MariaDB) GTEST_SKIP() << "a file database has no session to lose";
    for (const char* point : {"number", "memo", "balances", "journal", "transaction"}) {
        SCOPED_TRACE(point);
        for (const char* t : {"Transactions", "Distributions", "Memos", "MemoPayees", "Balances"})
            Exec(QString("DELETE FROM ") + t);
        testsupport::ScopedPrompter prompter; // no box is expected
        CurEntityNo = 1;
        CurYear = 2004;
        CurMonthNo = 3;
        ResetPostingHooks();
        auto killer = Database().OpenConnection();
        int seen = 0;
        const int reopensBefore = SQLConn().SessionReopens();
        PostingHooks().faultPoint = [&](const char* at) {
            if (QByteArray(at) != point || ++seen != 4) return;
            db::Recordset id(SQLConn());
            id.Open("SELECT CONNECTION_ID()");
            killer->Execute(QString("KILL CONNECTION %1").arg(id.Value(0).toLongLong()));
        };
        InitTrnEngine(5, 3);
        LoadActIdx();
        SetupTrnGrid();
        ReviewGrid().SetMaxRows(0);
        FillChildRows(10, "S");
        PostTransactions(1, ReviewGrid().MaxRows());
        EXPECT_TRUE(prompter.Boxes().empty());
        EXPECT_EQ(SQLConn().SessionReopens(), reopensBefore + 1);
        EXPECT_FALSE(SQLConn().UnitLost());
        for (int r = 1; r <= 10; ++r)
            EXPECT_EQ(GetTrnCell(ColPost, r), "Posted") << r;
        ExpectWholeBooks(10);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions WHERE Memos = 'S dividend 4'"), 1);
    }
}

// The answer to a batch's COMMIT is lost: the poster's session is ended from a second
// connection just before the commit goes, so the server undoes the batch, and before the
// poster can ask, a second poster (another process) posts equal amounts into the same journal
// and takes the same transaction and memo payee numbers. The poster here counts only its own
// writes: every row it marks Posted is in the books, every other row is still unposted.
TEST_P(PostingProcess, ALostCommitNeverTakesAnotherPostersRowsForItsOwn) {
    if (Engine() != db::Engine::MariaDB) GTEST_SKIP() << "a file database answers every commit";
    struct Case {
        const char* what;
        int failedReopens; // how often the server does not take the session back
        std::vector<int> answers;
        bool batchPosted; // the lost batch's rows end up posted (again)
        int batch;        // rows per commit, of both posters
    };
    const Case cases[] = {
        {"the session is reopened at once", 0, {}, true, 10},
        {"the session is back when the user answers Retry", 1, {vb::vbRetry}, true, 10},
        {"the server is still away on Retry, then Ignore", 2, {vb::vbRetry, vb::vbIgnore}, false, 10},
        {"a row alone, the session reopened at once", 0, {}, true, 1},
        {"a row alone, the server still away on Retry, then Ignore",
         2,
         {vb::vbRetry, vb::vbIgnore},
         false,
         1},
    };
    const PostBatchLimits limits = GetPostBatchLimits();
    struct Restore {
        PostBatchLimits limits;
        ~Restore() {
            SetPostBatchLimits(limits);
            SQLConn().SetFaultPoint({});
        }
    } restore{limits};
    constexpr int kRows = 20;
    for (const Case& c : cases) {
        const int batch = c.batch;
        SCOPED_TRACE(c.what);
        for (const char* t : {"Transactions", "Distributions", "Memos", "MemoPayees", "Balances"})
            Exec(QString("DELETE FROM ") + t);
        testsupport::ScopedPrompter prompter;
        for (int a : c.answers)
            prompter.Answer(a);
        CurEntityNo = 1;
        CurYear = 2004;
        CurMonthNo = 3;
        ResetPostingHooks();
        SetPostBatchLimits({batch, 1e9});
        InitTrnEngine(5, 3);
        LoadActIdx();
        SetupTrnGrid();
        ReviewGrid().SetMaxRows(0);
        FillChildRows(kRows, "A");
        db::Recordset id(SQLConn());
        id.Open("SELECT CONNECTION_ID()");
        const qint64 session = id.Value(0).toLongLong();
        auto killer = Database().OpenConnection();
        int commits = 0;
        int failReopens = c.failedReopens;
        std::unique_ptr<QProcess> second;
        SQLConn().SetFaultPoint([&](const char* point) {
            if (QByteArray(point) == "reopen" && failReopens > 0) {
                --failReopens;
                throw db::DbError(db::errProviderFailure, "The server does not answer.",
                                  db::ErrorKind::CannotConnect);
            }
            if (QByteArray(point) != "commit" || ++commits != 1) return;
            killer->Execute(QString("KILL CONNECTION %1").arg(session));
            // The other poster's batch of the same amounts takes the numbers just given up.
            second = StartPoster("B", batch, 0, "PostRows",
                                 {{"MARAVEL_POSTING_CHILD_BATCH", QString::number(batch)}});
            Finish(*second);
        });
        PostTransactions(1, kRows);
        SQLConn().SetFaultPoint({});
        ASSERT_TRUE(second) << "the first commit was never reached";
        EXPECT_EQ(second->exitCode(), 0) << second->readAll().toStdString();
        EXPECT_EQ(prompter.Boxes().size(), c.answers.size());
        EXPECT_EQ(prompter.PendingAnswers(), 0u);
        // Every box of an unanswered commit tells the user to check the rows.
        for (const auto& box : prompter.Boxes())
            EXPECT_TRUE(box.prompt.contains("Check them before making them again."))
                << box.prompt.toStdString();
        int postedRows = 0;
        for (int r = 1; r <= kRows; ++r) {
            const bool posted = GetTrnCell(ColPost, r) == "Posted";
            postedRows += posted ? 1 : 0;
            EXPECT_EQ(posted, r > batch || c.batchPosted) << "row " << r;
            // A row shown posted is in the books once; a row not shown posted is not there.
            EXPECT_EQ(
                Scalar(QString("SELECT COUNT(*) FROM Distributions WHERE Memos = 'A dividend %1'").arg(r)),
                posted ? 1 : 0)
                << "row " << r;
        }
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions WHERE Memos LIKE 'B dividend %'"), batch);
        ExpectWholeBooks(postedRows + batch);
    }
}

// The same lost answer with the journal read first (the review grid's statement under
// review): while the poster's batch is undone, the second poster books the same statement rows
// under the very numbers the lost batch had taken. The retry finds them in the books and posts
// none of them again; only the rows nobody booked are posted, each once.
TEST_P(PostingProcess, AfterALostCommitTheRowsFoundBookedStayOut) {
    if (Engine() != db::Engine::MariaDB) GTEST_SKIP() << "a file database answers every commit";
    constexpr int kRows = 20, kBatch = 10;
    const PostBatchLimits limits = GetPostBatchLimits();
    struct Restore {
        PostBatchLimits limits;
        ~Restore() {
            SetPostBatchLimits(limits);
            SQLConn().SetFaultPoint({});
        }
    } restore{limits};
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK); // the rows found in the books
    CurEntityNo = 1;
    CurYear = 2004;
    CurMonthNo = 3;
    ResetPostingHooks();
    PostingHooks().isRowMatched = IsRowMatched;
    SetPostBatchLimits({kBatch, 1e9});
    InitTrnEngine(5, 3);
    LoadActIdx();
    SetupTrnGrid();
    ReviewGrid().SetMaxRows(0);
    FillChildRows(kRows, "A");
    SetExistingTrnScan(ExistingTrnTableScan);
    SetExistingTrnRead(0);
    ReadExistingTrnOnce();
    ASSERT_EQ(ExistingTrnReadUpTo(), 0) << "the journal read from the books, empty";
    db::Recordset id(SQLConn());
    id.Open("SELECT CONNECTION_ID()");
    const qint64 session = id.Value(0).toLongLong();
    auto killer = Database().OpenConnection();
    int commits = 0;
    std::unique_ptr<QProcess> second;
    SQLConn().SetFaultPoint([&](const char* point) {
        if (QByteArray(point) != "commit" || ++commits != 1) return;
        killer->Execute(QString("KILL CONNECTION %1").arg(session));
        second = StartPoster("B", kBatch, 0, "PostRows", {{"MARAVEL_POSTING_CHILD_BATCH", QString::number(kBatch)}});
        Finish(*second);
    });
    PostTransactions(1, kRows);
    SQLConn().SetFaultPoint({});
    ASSERT_TRUE(second) << "the first commit was never reached";
    EXPECT_EQ(second->exitCode(), 0) << second->readAll().toStdString();
    EXPECT_EQ(prompter.PendingAnswers(), 0u);
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    if (!prompter.Boxes().empty()) {
        const QString box = prompter.Boxes().front().prompt;
        EXPECT_TRUE(box.startsWith("10 transactions checked to post were not posted")) << box.toStdString();
        EXPECT_EQ(box.count("already in the books"), 10) << box.toStdString();
    }
    for (int r = 1; r <= kRows; ++r) {
        SCOPED_TRACE(r);
        const QString amount = QString::number(1 + (r % 997) / 100.0, 'f', 2);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE ABS(ABS(Amount) - " + amount + ") < 0.005"), 1)
            << "the statement row is in the books once";
        EXPECT_EQ(GetTrnCell(ColPost, r) == "Posted", r > kBatch);
    }
    ExpectWholeBooks(kRows);
}

// A NUL in a statement's texts (payee, memo) never reaches the SQL: the row posts whole.
TEST_P(PostingProcess, ANulInTheStatementTextDoesNotFailTheRow) {
    testsupport::ScopedPrompter prompter; // no box is expected
    CurEntityNo = 1;
    CurYear = 2004;
    CurMonthNo = 3;
    ResetPostingHooks();
    InitTrnEngine(5, 3);
    LoadActIdx();
    SetupTrnGrid();
    ReviewGrid().SetMaxRows(0);
    FillChildRows(7, "N"); // row 7 takes a memo payee
    SetTrnCell(ColMemo, 7, QString("nul") + QChar(0) + "memo");
    SetTrnCell(ColPayee, 7, QString("Pay") + QChar(0) + "er");
    PostTransactions(1, ReviewGrid().MaxRows());
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(GetTrnCell(ColPost, 7), "Posted");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions WHERE Memos = 'nulmemo'"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MemoPayees WHERE Memo_Pay_Name = 'Payer'"), 1);
}

MARAVEL_DB_ENGINES(PostingProcess);

namespace {

// Books for trades: 40 a held stock (200 shares, basis 2000) under its chart heading, 50
// capital gains, besides the journal 5 and the dividends 20.
class TradeKills : public PostingProcess {
protected:
    void SetUp() override {
        PostingProcess::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Reseed();
    }
    // The books seeded anew through one connection of the test's own, closed at the end.
    void Reseed() {
        auto conn = Database().OpenConnection();
        const auto Exec = [&conn](const QString& sql) { conn->Execute(sql); };
        for (const char* t : {"Transactions", "Distributions", "Memos", "MemoPayees", "Accounts", "Balances",
                              "AccountIdx", "COAIdx"})
            Exec(QString("DELETE FROM ") + t);
        const struct {
            int no;
            const char* name;
            int code, ft;
        } accounts[] = {{5, "Broker Cash", 1000, 44},
                        {20, "Dividends", 20100, 0},
                        {40, "ACME Stock", 2701, 7},
                        {50, "Capital Gains", 20500, 0}};
        for (const auto& a : accounts)
            Exec(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
                         "VALUES (1, %1, '%2', %3, %4)")
                     .arg(a.no)
                     .arg(a.name)
                     .arg(a.code)
                     .arg(a.ft));
        Exec("UPDATE Accounts SET Qty = 200, Tax_Basis = 2000, Cost_Basis = 2000, Account_Desc = 'ACME', "
             "Date_Acquired = '2002-01-10 00:00:00' WHERE Account_No = 40");
        QString bal = "INSERT INTO Balances (Entity_No, Account_No, Yr";
        QString vals = "VALUES (1, 40, 2004";
        for (int m = 0; m <= 12; ++m) {
            bal += QString(", Balance%1, Cost%1, Tax%1, Qty%1").arg(m);
            vals += ", 2000, 2000, 2000, 200";
        }
        Exec(bal + ") " + vals + ")");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 4, 0)");
        const int order[] = {40, 5, 50, 20};
        for (int i = 0; i < 4; ++i)
            Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                     .arg(order[i])
                     .arg(i + 1));
        Exec("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, Group_No) "
             "VALUES (1, 0, 2, 0, 0, 0, 0)");
        Exec("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, Group_No) "
             "VALUES (1, 1, 2701, 0, 4, 3, 40)");
        Exec("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, Group_No) "
             "VALUES (1, 2, 20500, 15, 4, 0, 50)");
    }

    // Everything posting writes, in key order, as text: two books are the same when these are.
    QString Books() {
        auto conn = Database().OpenConnection();
        const struct {
            const char* table;
            const char* order;
        } tables[] = {{"Transactions", "Yr, Trans_No"},
                      {"Distributions", "Yr, Trans_No, Line_No"},
                      {"Memos", "Yr, Memo_No"},
                      {"MemoPayees", "Yr, Memo_Pay_No"},
                      {"Accounts", "Account_No"},
                      {"Balances", "Account_No, Yr"},
                      {"AccountIdx", "Index_No"},
                      {"COAIdx", "Index_No"}};
        QString out;
        for (const auto& t : tables) {
            db::Recordset rs(*conn);
            rs.Open(QString("SELECT * FROM %1 ORDER BY %2").arg(t.table, t.order));
            out += QString("== %1\n").arg(t.table);
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList cells;
                for (int i = 0; i < rs.FieldCount(); ++i) {
                    const QVariant v = rs.Value(i);
                    bool isNumber = false;
                    const double d = v.toString().toDouble(&isNumber);
                    cells << rs.FieldName(i) + "=" +
                                 (v.isNull() ? QString("NULL")
                                             : isNumber ? QString::number(d, 'f', 4) : v.toString().trimmed());
                }
                out += cells.join(' ') + "\n";
            }
        }
        return out;
    }
    int batch = 1; // rows per transaction of the posters
    void RunTrades(int rows, int killAt = 0, const char* point = "", int reloadPosted = -1) {
        QMap<QString, QString> extra{{"MARAVEL_POSTING_CHILD_KILL_POINT", point},
                                     {"MARAVEL_POSTING_CHILD_BATCH", QString::number(batch)}};
        if (reloadPosted >= 0) extra["MARAVEL_POSTING_CHILD_RELOAD"] = QString::number(reloadPosted);
        auto p = StartPoster("T", rows, killAt, "PostTrades", extra);
        Finish(*p);
        if (killAt > 0) {
            EXPECT_EQ(p->exitStatus(), QProcess::CrashExit) << p->readAll().toStdString();
        } else {
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
        }
    }
};

} // namespace

// SIGKILL at steps of security rows: the security lines written, the position changed (a
// sale's new lot account, index and chart rows), the journal's side, the transaction row.
// What is left is exactly the books of the rows before, posted cleanly; loading the same
// statement again matches those rows, and posting the rest gives the books of one clean run.
TEST_P(TradeKills, KilledMidTradeLeavesWholeRowsAndASecondLoadPostsTheRestOnce) {
    // Each row in a transaction of its own, and two rows to a transaction.
    for (const int rowsTogether : {1, 2}) {
        SCOPED_TRACE(rowsTogether);
        batch = rowsTogether;
        Reseed();
        const int rows = 12;
        RunTrades(rows);
        const QString clean = Books();
        ASSERT_EQ(Scalar("SELECT COUNT(*) FROM Transactions"), rows);
        ASSERT_GE(Scalar("SELECT COUNT(*) FROM Accounts WHERE Format_Type = 48"), 4) << "lots of the sales";
        const struct {
            const char* point;
            int at;
        } kills[] = {{"lines", 3}, {"position", 5}, {"journal", 8}, {"transaction", 9}};
        for (const auto& k : kills) {
            SCOPED_TRACE(testing::Message() << k.point << " #" << k.at);
            Reseed();
            RunTrades(rows, k.at, k.point);
            const int done = int(Scalar("SELECT COUNT(*) FROM Transactions"));
            ASSERT_GT(done, 0);
            ASSERT_LT(done, rows);
            const QString afterKill = Books();
            Reseed();
            RunTrades(done);
            EXPECT_EQ(afterKill, Books()) << "the killed row left something behind";
            // Back to the killed state, then the statement loaded again and posted.
            Reseed();
            RunTrades(rows, k.at, k.point);
            RunTrades(rows, 0, "", done);
            EXPECT_EQ(Books(), clean);
            if (rowsTogether > 1) {
                EXPECT_EQ(done % rowsTogether, 0) << "a transaction was cut";
            }
        }
    }
}

MARAVEL_DB_ENGINES(TradeKills);

// A row found booked meanwhile is named in the one box of refused rows, with why.
TEST(BookedRowsBox, ARowFoundBookedIsNamedWithTheRowsRefused) {
    mv::SetupTrnGrid();
    mv::ReviewGrid().SetMaxRows(2);
    mv::SetTrnCell(mv::ColRawName, 1, "Transfer from savings");
    mv::SetTrnCell(mv::ColRawName, 2, "City Power");
    mv::BeginRefusedRows();
    mv::NoteRowRefused(1, mv::BookedRowReason());
    mv::NoteRowRefused(2, "its payee is no longer listed");
    const QString box = mv::RefusedRowsText();
    EXPECT_TRUE(box.startsWith("2 transactions checked to post were not posted")) << box.toStdString();
    EXPECT_TRUE(
        box.contains("Transfer from savings): its statement transaction is already in the books (posted "
                     "meanwhile by another user or program); it is shown as matched."))
        << box.toStdString();
    mv::BeginRefusedRows();
}
