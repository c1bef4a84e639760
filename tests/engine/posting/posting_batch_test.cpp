// Posting in batches: commits by rows or time, what a retirement, a failure, a box or a lost
// session mid-batch leaves, and the summary figures across runs.
#include "posting_test_support.h"

using namespace mv;
using postingtest::Posting;
using postingtest::RowSpec;

namespace {

// Passes every box on to the test's scripted prompter, after telling the test it came.
class ObservingPrompter : public vb::Prompter {
public:
    explicit ObservingPrompter(std::function<void()> seen) : seen_(std::move(seen)), inner_(&vb::CurrentPrompter()) {
        previous_ = vb::SetPrompter(this);
    }
    ~ObservingPrompter() override { vb::SetPrompter(previous_); }
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        seen_();
        return inner_->ShowMessage(box);
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest& box) override {
        seen_();
        return inner_->ShowInput(box);
    }

private:
    std::function<void()> seen_;
    vb::Prompter* inner_;
    vb::Prompter* previous_ = nullptr;
};

} // namespace

// Rows share a database transaction up to the batch's rows or time; another connection sees
// them, and the grid marks them posted, only together once their transaction is committed.
TEST_P(Posting, BatchesCommitByRowsOrTimeAndTheGridFollowsTheCommits) {
    const struct {
        const char* name;
        int batchRows;
        int advanceAtRow; // the posting clock jumps past the batch's time in this row (0: never)
        std::vector<int> committedBefore; // rows another connection sees as each row starts
    } cases[] = {
        {"by rows", 3, 0, {0, 0, 0, 3, 3, 3, 6}},
        {"by time", 100, 2, {0, 0, 2, 2, 2, 2, 2}},
        {"each alone", 1, 0, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBooks();
        testsupport::ScopedPrompter prompter;
        SetPostBatchLimits({c.batchRows, 1.0});
        for (int r = 1; r <= 7; ++r) {
            RowSpec s = Deposit(QString::number(10 + r) + ".00");
            s.memo = "row " + QString::number(r);
            AddRow(s);
        }
        auto other = SecondConnection();
        const auto committed = [&] {
            db::Recordset rs(*other);
            rs.Open("SELECT COUNT(*) FROM Transactions");
            return rs.Value(0).toInt();
        };
        std::vector<int> seen, marked;
        int row = 0;
        PostingHooks().faultPoint = [&](const char* point) {
            if (QByteArray(point) != "number") return;
            ++row;
            seen.push_back(committed());
            int posted = 0;
            for (int r = 1; r <= 7; ++r)
                posted += GetTrnCell(ColPost, r) == "Posted";
            marked.push_back(posted);
            if (row == c.advanceAtRow) clock_->Advance(2);
        };
        const Books before = Snapshot();
        PostTransactions(1, 7);
        EXPECT_EQ(seen, c.committedBefore);
        EXPECT_EQ(marked, c.committedBefore) << "the grid marked rows not yet committed";
        EXPECT_EQ(committed(), 7);
        for (int r = 1; r <= 7; ++r)
            EXPECT_EQ(GetTrnCell(ColPost, r), "Posted") << r;
        std::vector<Moved> posted;
        for (int r = 1; r <= 7; ++r)
            posted.push_back(Booked(Deposit(QString::number(10 + r) + ".00")));
        ExpectBooksFollow(before, posted);
        EXPECT_FALSE(SQLConn().InTransaction());
    }
}

// Another connection retires the payee or the account of a batch's second row after the batch
// wrote its first: on a server the post reads them as last committed, holding their rows, and
// leaves the row unposted and unticked; a file database is held whole by the open post, so
// there the other connection cannot retire anything until it is committed. Either way nothing
// is booked on a retired payee or account.
TEST_P(Posting, APayeeOrAccountRetiredWhileTheBatchIsOpenIsNotBookedAfter) {
    const struct {
        const char* what;
        const char* retire;
    } cases[] = {
        {"payee", "UPDATE Payee SET Pay_Name = '~Del~Savings Transfer (7)' WHERE Entity_No = 1 AND Pay_No = 7"},
        {"account", "UPDATE Accounts SET Account_Name = '~Del~Fees(30)' WHERE Entity_No = 1 AND Account_No = 30"},
    };
    const bool server = Engine() == db::Engine::MariaDB;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetBooks();
        ForgetGonePayeesAndAccounts();
        Exec("DELETE FROM Payee");
        Exec("DELETE FROM PayeeIdx");
        Exec("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor, MD) VALUES "
             "(1, 7, 'Savings Transfer', '', 3, 0)");
        Exec("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, 1, 0)");
        Exec("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, 7, 1)");
        testsupport::ScopedPrompter prompter;
        SetPostBatchLimits({100, 1e9});
        AddRow(Deposit("10.00")); // a memo payee, into Dividends
        RowSpec fee = Deposit("2.50");
        fee.code = "wd";
        fee.id = "Chg";
        fee.deposit.clear();
        fee.charge = "2.50";
        fee.account = "Fees";
        fee.actNo = 30;
        fee.payee = "Savings Transfer";
        fee.payNo = 7;
        AddRow(fee);
        // The other connection does not wait for the file: it is refused at once.
        const auto busyBefore = db::SQLiteBusyTimeout();
        db::SetSQLiteBusyTimeout(std::chrono::milliseconds(1));
        auto other = SecondConnection();
        db::SetSQLiteBusyTimeout(busyBefore);
        bool tried = false, retired = false;
        PostingHooks().faultPoint = [&](const char* point) {
            if (tried || QByteArray(point) != "transaction") return;
            tried = true;
            try {
                other->Execute(c.retire);
                retired = true;
            } catch (const db::DbError&) {
            }
        };
        if (server) prompter.Answer(vb::vbOK);
        PostTransactions(1, 2);
        PostingHooks().faultPoint = nullptr;
        ASSERT_TRUE(tried);
        EXPECT_EQ(retired, server);
        if (retired) {
            EXPECT_EQ(prompter.LastBox().prompt.toStdString(),
                      std::string("1 transaction checked to post was not posted and is no longer checked:\r\n"
                                  "Row 2 (03/15/2004 Chg 2.50): its ") +
                          (c.what == std::string("payee") ? "payee is no longer listed (deleted or merged)."
                                                          : "account is no longer listed (deleted)."));
        }
        EXPECT_EQ(GetTrnCell(ColPost, 1), "Posted");
        EXPECT_EQ(GetTrnCell(ColPost, 2) == "Posted", !retired);
        if (retired) EXPECT_FALSE(IsPostChecked(2));
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions"), retired ? 1 : 2);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Pay_No = 7 OR Account_No = 30"), retired ? 0 : 1);
    }
}

// Row 3 of a batch of four fails or asks the user something: rows 1 and 2 are committed (once)
// before any box shows, row 3 runs alone and ends whole or absent, the rest post after it; the
// grid's marks match the books. A session killed mid-batch (MariaDB) is reopened and the
// batch's rows posted again, each once, without a box.
TEST_P(Posting, AFailureABoxOrALostSessionMidBatch) {
    enum Kind { Throw, Box, Kill };
    const struct {
        const char* name;
        Kind kind;
        int answer;                    // to the box shown (0: none is expected)
        bool rowThreePosted;
    } cases[] = {
        {"failure, Retry", Throw, vb::vbRetry, true},
        {"failure, Ignore", Throw, vb::vbIgnore, false},
        {"a box mid-row", Box, vb::vbOK, true},
        {"session killed", Kill, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kind == Kill && Engine() != db::Engine::MariaDB) continue; // a file has no session
        ResetBooks();
        testsupport::ScopedPrompter prompter;
        if (c.answer) prompter.Answer(c.answer);
        SetPostBatchLimits({4, 1e9});
        const int rows = 6;
        for (int r = 1; r <= rows; ++r) {
            RowSpec s = Deposit(QString::number(10 + r) + ".00");
            s.memo = "row " + QString::number(r);
            AddRow(s);
        }
        auto other = SecondConnection();
        const auto committed = [&] {
            db::Recordset rs(*other);
            rs.Open("SELECT COUNT(*) FROM Transactions");
            return rs.Value(0).toInt();
        };
        const auto marked = [&] {
            int n = 0;
            for (int r = 1; r <= rows; ++r)
                n += GetTrnCell(ColPost, r) == "Posted";
            return n;
        };
        std::vector<std::pair<int, int>> atBoxes; // (committed, marked) as each box shows
        ObservingPrompter observer([&] { atBoxes.emplace_back(committed(), marked()); });
        bool struck = false; // the failure comes once; the box whenever row 3 is posted
        const int reopens = SQLConn().SessionReopens();
        PostingHooks().faultPoint = [&](const char* point) {
            // Fresh books: row 3 takes transaction number 3, however often it is posted.
            if (QByteArray(point) != "memo" || LastPostedTransNo() != 3) return;
            if (c.kind == Box) vb::MsgBox("A word about row 3", vb::vbOKOnly);
            if (std::exchange(struck, true)) return;
            if (c.kind == Throw) throw std::runtime_error("disk went away");
            if (c.kind == Kill) {
                db::Recordset id(SQLConn());
                id.Open("SELECT CONNECTION_ID()");
                other->Execute(QString("KILL CONNECTION %1").arg(id.Value(0).toLongLong()));
            }
        };
        const Books before = Snapshot();
        PostTransactions(1, rows);
        if (c.answer) {
            ASSERT_EQ(atBoxes.size(), 1u);
            EXPECT_EQ(atBoxes[0], std::make_pair(2, 2)) << "rows 1 and 2 are in, and shown, before the box";
        } else {
            EXPECT_TRUE(prompter.Boxes().empty());
            EXPECT_EQ(SQLConn().SessionReopens(), reopens + 1);
        }
        for (int r = 1; r <= rows; ++r) {
            const bool posted = r != 3 || c.rowThreePosted;
            const double lines =
                Scalar(QString("SELECT COUNT(*) FROM Distributions WHERE Memos = 'row %1'").arg(r));
            EXPECT_EQ(lines, posted ? 1 : 0) << "row " << r;
            EXPECT_EQ(GetTrnCell(ColPost, r) == "Posted", posted) << "row " << r;
        }
        EXPECT_EQ(committed(), c.rowThreePosted ? rows : rows - 1);
        EXPECT_EQ(marked(), committed());
        std::vector<Moved> posted;
        for (int r = 1; r <= rows; ++r)
            if (r != 3 || c.rowThreePosted) posted.push_back(Booked(Deposit(QString::number(10 + r) + ".00")));
        ExpectBooksFollow(before, posted);
        EXPECT_FALSE(SQLConn().InTransaction());
        EXPECT_FALSE(SQLConn().UnitLost());
    }
}

// Net Income stands just inside the largest balance: row 1 keeps it inside, row 2 would take
// it beyond. In a batch on MariaDB row 2's add to the total row goes held, on the promise that
// row 1's add gave, and finds no row within the limit: the batch is undone and row 2 runs
// alone. The books, the marks and the boxes are those of posting each row alone.
TEST_P(Posting, ABatchWhoseHeldWriteFailsEndsAsPostingEachRowAlone) {
    struct Outcome {
        Books books;
        QStringList boxes;
        QStringList marks;
    };
    std::vector<Outcome> outcomes;
    for (int batchRows : {1, 4}) {
        SCOPED_TRACE(batchRows);
        ResetBooks();
        testsupport::ScopedPrompter prompter;
        SetPostBatchLimits({batchRows, 1e9});
        QString bal = "INSERT INTO Balances (Entity_No, Account_No, Yr";
        QString vals = "VALUES (1, -1, 2004";
        for (int m = 0; m <= 12; ++m) {
            bal += QString(", Balance%1").arg(m);
            vals += ", 8999999999990";
        }
        Exec(bal + ") " + vals + ")");
        AddRow(Deposit("11.00"));
        AddRow(Deposit("12.00"));
        AddRow(Deposit("13.00"));
        const Books before = Snapshot();
        prompter.Answer(vb::vbOK).Answer(vb::vbIgnore).Answer(vb::vbOK).Answer(vb::vbIgnore);
        PostTransactions(1, 3);
        Outcome o;
        o.books = Snapshot();
        for (const auto& box : prompter.Boxes())
            o.boxes << box.prompt;
        for (int r = 1; r <= 3; ++r)
            o.marks << GetTrnCell(ColPost, r);
        ASSERT_EQ(o.boxes.size(), 4);
        EXPECT_EQ(o.boxes[0], "Verify Balances for account:\r\nNet Income (-1)\r\nfor Mar");
        EXPECT_TRUE(o.boxes[1].contains("Posting Transactions in Row: 2"));
        EXPECT_TRUE(o.boxes[3].contains("Posting Transactions in Row: 3"));
        EXPECT_EQ(o.marks[0], "Posted");
        EXPECT_NE(o.marks[1], "Posted");
        EXPECT_EQ(Count("Transactions"), 1);
        EXPECT_DOUBLE_EQ(Balance(-1, 12), 9000000000001);
        ExpectBooksFollow(before, {Booked(Deposit("11.00"))});
        EXPECT_FALSE(SQLConn().InTransaction());
        EXPECT_FALSE(SQLConn().UnitLost());
        outcomes.push_back(o);
    }
    EXPECT_EQ(outcomes[0].books.balance, outcomes[1].books.balance);
    EXPECT_EQ(outcomes[0].books.trans, outcomes[1].books.trans);
    EXPECT_EQ(outcomes[0].boxes, outcomes[1].boxes);
    EXPECT_EQ(outcomes[0].marks, outcomes[1].marks);
}

// The transaction summary after posting reads the posted figures: every posted row adds to
// its code's posted count and amount, across posting runs, until the next audit.
TEST_P(Posting, PostedRowsAddToTheSummaryFiguresAcrossRuns) {
    testsupport::ScopedPrompter prompter;
    ResetTrnAudit();
    AddRow(Deposit("100.00"));
    AddRow(Deposit("25.50"));
    const size_t dv = size_t(TrnCodeIndex("dv"));
    PostTransactions(1, 1);
    EXPECT_EQ(TrnCodeStats().countPosted[dv], 1);
    EXPECT_DOUBLE_EQ(TrnCodeStats().amountPosted[dv], 100.0);
    PostTransactions(2, 2);
    EXPECT_EQ(TrnCodeStats().countPosted[dv], 2);
    EXPECT_DOUBLE_EQ(TrnCodeStats().amountPosted[dv], 125.5);
    for (size_t i = 0; i < 18; ++i) {
        if (i != dv) {
            EXPECT_EQ(TrnCodeStats().countPosted[i], 0) << i;
        }
    }
    ResetTrnAudit();
}
