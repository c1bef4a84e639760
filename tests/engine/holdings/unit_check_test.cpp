// The last line of a unit that writes the books: what a Post or a chart edit wrote is checked as the
// books hold it before the unit commits. A fault that slipped below every check before it (the
// day's gate skipped, a line written out of balance or on account 0) rolls the unit back whole
// and is told, naming the rule and the row; the rows posted with it in one run are booked. The
// ordinary road never reaches it: the gate refuses first, in its own words.
#include "posting_test_support.h"

#include "accounts/chartwin/chart_data.h"
#include "accounts/chartwin/chart_edits.h"
#include "data/accounts/coa_index.h"
#include "data/accounts/holding_writes.h"
#include "engine/holdings/holding_gate.h"

namespace postingtest {
namespace {

const char kLastCheck[] = "the books' last check before saving found that ";

class UnitCheck : public Posting {
protected:
    void SetUp() override {
        Posting::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        PostingHooks().postMonth = [] { return 2; }; // each row in the month of its date
    }
    void TearDown() override {
        SkipDayJudgement() = false;
        PostingHooks().faultPoint = nullptr;
        Posting::TearDown();
    }

    RowSpec Sale(int qty, const QString& date, const QString& amount) {
        RowSpec s;
        s.code = "sl";
        s.id = "Dep";
        s.deposit = amount;
        s.date = date;
        s.buySold = date;
        s.payee = "Broker";
        s.payNo = 3;
        s.account = "ACME Stock";
        s.actNo = 40;
        s.qty = QString::number(qty);
        s.symbol = "ACME";
        s.capGainActNo = 50;
        return s;
    }

    // Every row of the tables a Post or a chart edit writes, in key order.
    std::string Dump() {
        std::string all;
        const std::pair<const char*, const char*> tables[] = {
            {"Transactions", "Yr, Trans_No"}, {"Distributions", "Yr, Trans_No, Line_No"}, {"Memos", "Yr, Memo_No"},
            {"Balances", "Account_No, Yr"},   {"Accounts", "Account_No"},
        };
        for (const auto& [table, order] : tables) {
            db::Recordset rs(SQLConn());
            rs.Open(QString("SELECT * FROM %1 WHERE Entity_No = 1 ORDER BY %2").arg(table, order));
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList row;
                for (int i = 0; i < rs.FieldCount(); ++i)
                    row << rs.Value(i).toString();
                all += std::string(table) + ": " + row.join('|').toStdString() + "\n";
            }
        }
        return all;
    }

    // Posts the rows; the boxes the Post shows, joined.
    QString PostAndTell(int first, int last, testsupport::ScopedPrompter& prompter) {
        prompter.Clear();
        prompter.Answer(vb::vbOK);
        PostTransactions(first, last);
        QStringList boxes;
        for (const auto& b : prompter.Boxes())
            boxes << b.prompt;
        return boxes.join("\n");
    }
};

// ACME holds 200; a sale of 150 dated 06/15 is booked. A back-dated sale of 100 dated 03/10 would
// leave -50 from 06/15 on. With the day's gate in place the Post refuses it in the gate's words;
// with the gate skipped (a fault below it) the unit writes it, and its last check finds the
// holding past zero: the row is rolled back whole and told, naming the rule. A dividend posted
// before it in the same run (one batch) is booked either way. Failed before: with the gate
// skipped, the sale was booked and ACME held -50 from June on.
TEST_P(UnitCheck, AChangeOfAHoldingPastTheGateIsRolledBackWholeAndTold) {
    const struct Case {
        const char* what;
        bool skipGate;
        const char* says;
    } cases[] = {
        {"the gate", false, "account ACME Stock: 50 left after the sale of 06/15/2004 (150 sold), less than the 100 "
                            "taken here"},
        {"the last check", true,
         "a holding stays on its side of zero on every day from a change on does not hold (account ACME Stock: -50 "
         "held after the sale of 06/15/2004 (150 sold), past zero from the long side it held on 03/10/2004)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetBooks();
        PostingHooks().postMonth = [] { return 2; };
        testsupport::ScopedPrompter prompter;
        const int first = AddRow(Sale(150, "06/15/2004", "1800.00"));
        PostTransactions(first, first);
        ASSERT_EQ(GetTrnCell(ColPost, first), "Posted");
        const double accounts = Count("Accounts"), transactions = Count("Transactions");
        const int dividend = AddRow(Deposit());
        const int sale = AddRow(Sale(100, "03/10/2004", "1100.00"));
        SkipDayJudgement() = c.skipGate;
        const QString boxes = PostAndTell(dividend, sale, prompter);
        SkipDayJudgement() = false;
        EXPECT_EQ(GetTrnCell(ColPost, dividend), "Posted") << "the row before it is booked";
        EXPECT_NE(GetTrnCell(ColPost, sale), "Posted");
        EXPECT_TRUE(boxes.contains(c.says)) << boxes.toStdString();
        EXPECT_EQ(boxes.contains(kLastCheck), c.skipGate) << boxes.toStdString();
        // Only the dividend's transaction is new; ACME holds the 50 the first sale left.
        EXPECT_EQ(Count("Transactions"), transactions + 1);
        EXPECT_EQ(Scalar("SELECT Qty3 FROM Balances WHERE Entity_No = 1 AND Yr = 2004 AND Account_No = 40"), 200);
        EXPECT_EQ(Scalar("SELECT Qty12 FROM Balances WHERE Entity_No = 1 AND Yr = 2004 AND Account_No = 40"), 50);
        EXPECT_EQ(Scalar("SELECT Qty FROM Accounts WHERE Entity_No = 1 AND Account_No = 40"), 50);
        EXPECT_EQ(Count("Accounts"), accounts) << "no lot account made";
    }
}

// A line written out of balance, or onto account 0, by a fault inside the unit (after every check
// of the row): the unit's last check finds it, and nothing of the row is booked. Failed before:
// the row was booked with the faulty line.
TEST_P(UnitCheck, ALineWrittenOutOfBalanceOrOnAccountZeroIsRolledBackWholeAndTold) {
    const struct Case {
        const char* what;
        const char* fault; // written into the row's own lines before its commit
        const char* says;
    } cases[] = {
        {"a line a cent off", "UPDATE Distributions SET Amount = Amount + 0.01 WHERE Entity_No = 1 AND Yr = 2004 AND "
                              "Trans_No = %1 AND Account_No = 40",
         "every transaction's lines add up to its amount does not hold (transaction %1 has lines adding up to "
         "-1,099.99 where its amount is -1,100.00)"},
        {"a line on account 0", "UPDATE Distributions SET Account_No = 0 WHERE Entity_No = 1 AND Yr = 2004 AND "
                                "Trans_No = %1 AND Account_No = 50",
         "no line of a transaction is on account 0 does not hold (transaction %1 has a line of -100.00 on account "
         "0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetBooks();
        PostingHooks().postMonth = [] { return 2; };
        SetPostBatchLimits({1, 1e9}); // the row alone: its writes are sent as they are made
        testsupport::ScopedPrompter prompter;
        const std::string before = Dump();
        const int sale = AddRow(Sale(100, "03/10/2004", "1100.00"));
        qint32 transNo = 0;
        PostingHooks().faultPoint = [&](const char* point) {
            if (std::string(point) != "transaction") return;
            transNo = LastPostedTransNo();
            SQLConn().Execute(QString(c.fault).arg(transNo));
        };
        const QString boxes = PostAndTell(sale, sale, prompter);
        PostingHooks().faultPoint = nullptr;
        EXPECT_NE(GetTrnCell(ColPost, sale), "Posted");
        EXPECT_TRUE(boxes.contains(kLastCheck + QString(c.says).arg(transNo))) << boxes.toStdString();
        EXPECT_EQ(Dump(), before) << "nothing of the row is booked";
    }
}

// A Qty typed in the chart that would take a later sale's day past zero: the chart's own gate
// refuses it; with the gate skipped, the edit's last check does, with its box, and nothing is
// written. Failed before: with the gate skipped, the Qty was written.
TEST_P(UnitCheck, AChartEditPastTheGateIsRolledBackWholeAndTold) {
    for (const bool skipGate : {false, true}) {
        SCOPED_TRACE(skipGate ? "gate skipped" : "gate");
        ResetBooks();
        PostingHooks().postMonth = [] { return 2; };
        testsupport::ScopedPrompter prompter;
        const int sale = AddRow(Sale(150, "06/15/2004", "1800.00"));
        PostTransactions(sale, sale);
        ASSERT_EQ(GetTrnCell(ColPost, sale), "Posted");
        const std::string before = Dump();
        CurMonthNo = 3;
        ChartData data;
        LoadAccountInfo(data);
        LoadAccountBalances(data);
        const AccountInfo shown = data.Account(40);
        ASSERT_EQ(shown.qty, 200);
        AccountInfo typed = shown, stored;
        typed.qty = 120;
        COAIdxArrays chart;
        GRPIDXSQLReadAll(chart);
        prompter.Clear();
        prompter.Answer(vb::vbOK);
        SkipDayJudgement() = skipGate;
        const ChartEditResult r = ChartWriteAccountValue(chart, 1, 22, shown, typed, stored);
        SkipDayJudgement() = false;
        EXPECT_EQ(int(r), int(ChartEditResult::Refused));
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        const QString box = prompter.LastBox().prompt;
        EXPECT_EQ(box.startsWith("The books' last check before saving found that a holding stays on its side of "
                                 "zero on every day from a change on does not hold"),
                  skipGate)
            << box.toStdString();
        EXPECT_TRUE(box.contains("after the sale of 06/15/2004 (150 sold)")) << box.toStdString();
        EXPECT_EQ(Dump(), before) << "nothing is written";
    }
}

// A Qty typed in the chart (200 -> 250 from March) and its undo, each with one figure written wrong
// inside its unit after every check before the last (a later month's Qty, the Accounts row's
// cost): the last check finds it, names the rule and the row, and nothing of the unit is written.
// Without a fault both are written with no box. Failed before: each wrong figure was written.
TEST_P(UnitCheck, AChartEditOrItsUndoThatWritesAWrongFigureIsRolledBackAndTold) {
    const struct Case {
        const char* what;
        bool undo;         // the fault is written by the undo (else by the edit)
        const char* fault; // "" none
        const char* says;
    } cases[] = {
        {"none", false, "", ""},
        {"the edit, a later month", false,
         "UPDATE Balances SET Qty9 = Qty9 + 5 WHERE Entity_No = 1 AND Yr = 2004 AND Account_No = 40",
         "every month of a holding holds what its changes make it does not hold (account ACME Stock: month 9 of "
         "2004 holds Qty 255 where 250"},
        {"the undo, the Accounts row", true,
         "UPDATE Accounts SET Cost_Basis = Cost_Basis + 30 WHERE Entity_No = 1 AND Account_No = 40",
         "the Accounts row of a holding holds what its changes make it does not hold (account ACME Stock: its "
         "Accounts row holds Cost 2,030.00 where 2,000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetBooks();
        testsupport::ScopedPrompter prompter;
        CurMonthNo = 3;
        ChartData data;
        LoadAccountInfo(data);
        LoadAccountBalances(data);
        const AccountInfo shown = data.Account(40);
        ASSERT_EQ(shown.qty, 200);
        AccountInfo typed = shown, stored;
        typed.qty = 250;
        COAIdxArrays chart;
        GRPIDXSQLReadAll(chart);
        prompter.Clear();
        prompter.Answer(vb::vbOK);
        const std::string point = c.undo ? "chart undo" : "chart";
        PostingHooks().faultPoint = [&](const char* at) {
            if (at == point && *c.fault) SQLConn().Execute(c.fault);
        };
        std::string before = Dump();
        HoldingWrites written;
        const ChartEditResult edit = ChartWriteAccountValue(chart, 1, 22, shown, typed, stored, &written);
        ChartEditResult r = edit;
        if (c.undo) {
            ASSERT_EQ(int(edit), int(ChartEditResult::Done));
            before = Dump();
            r = ChartTakeBackAccountValue(chart, 1, written, stored);
        }
        PostingHooks().faultPoint = nullptr;
        if (!*c.fault) {
            EXPECT_EQ(int(r), int(ChartEditResult::Done));
            EXPECT_TRUE(prompter.Boxes().empty());
            EXPECT_EQ(Scalar("SELECT Qty9 FROM Balances WHERE Entity_No = 1 AND Yr = 2004 AND Account_No = 40"), 250);
            ASSERT_EQ(int(ChartTakeBackAccountValue(chart, 1, written, stored)), int(ChartEditResult::Done));
            EXPECT_TRUE(prompter.Boxes().empty());
            EXPECT_EQ(Scalar("SELECT Qty9 FROM Balances WHERE Entity_No = 1 AND Yr = 2004 AND Account_No = 40"), 200);
            continue;
        }
        EXPECT_EQ(int(r), int(ChartEditResult::Refused));
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        const QString box = prompter.LastBox().prompt;
        EXPECT_TRUE(box.startsWith("The books' last check before saving found that " + QString(c.says)))
            << box.toStdString();
        EXPECT_EQ(Dump(), before) << "nothing is written";
    }
}

// UMBR (account 42) sold short 10 on 03/10 for 245.00; its cost was made 300.00 (as typed in the
// chart; its basis stays 245.00). The cover of 03/20 for 265.00 books lines that add up to what it
// paid: the short's cost back (300.00), the loss against its basis (20.00) and the difference of
// cost and basis taken back from the unrealised gains (-55.00). The ordinary road never meets the
// last check. Failed before: the unrealised line was booked +55.00, the lines adding up to 375.00
// (the last check refused the cover).
TEST_P(UnitCheck, ACoverOfAShortWhoseCostIsNotItsBasisBooksBalancedLines) {
    AddAccount(42, "UMBR 03-10-2004", 2701, 7);
    AddAccount(51, "Unrealized Gains", 20500, 0);
    Exec("UPDATE Accounts SET Account_Desc = 'UMBR' WHERE Account_No = 42");
    Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 42, 6)");
    Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 51, 7)");
    Exec("UPDATE AccountIdx SET Account_No = 7 WHERE Entity_No = 1 AND Index_No = 0");
    LoadActIdx();
    testsupport::ScopedPrompter prompter;
    RowSpec shortSale = Sale(10, "03/10/2004", "245.00");
    shortSale.code = "ss";
    shortSale.account = "UMBR 03-10-2004";
    shortSale.actNo = 42;
    shortSale.symbol = "UMBR";
    const int first = AddRow(shortSale);
    PostTransactions(first, first);
    ASSERT_EQ(GetTrnCell(ColPost, first), "Posted");
    ASSERT_EQ(Scalar("SELECT Cost3 FROM Balances WHERE Entity_No = 1 AND Yr = 2004 AND Account_No = 42"), -245);
    QString cost;
    for (int m = 3; m <= 12; ++m)
        cost += QString("%1Cost%2 = -300").arg(m > 3 ? ", " : "").arg(m);
    Exec("UPDATE Balances SET " + cost + " WHERE Entity_No = 1 AND Yr = 2004 AND Account_No = 42");
    Exec("UPDATE Accounts SET Cost_Basis = -300 WHERE Entity_No = 1 AND Account_No = 42");
    RowSpec cover = shortSale;
    cover.code = "cs";
    cover.id = "Chg";
    cover.deposit.clear();
    cover.charge = "265.00";
    cover.date = cover.buySold = "03/20/2004";
    const int row = AddRow(cover);
    SetTrnCell(ColUnrealActNo, row, "51");
    prompter.Clear();
    PostTransactions(row, row);
    ASSERT_EQ(GetTrnCell(ColPost, row), "Posted")
        << (prompter.Boxes().empty() ? std::string() : prompter.LastBox().prompt.toStdString());
    const qint32 transNo = LastPostedTransNo();
    const auto line = [&](int account) {
        return Scalar(QString("SELECT SUM(Amount) FROM Distributions WHERE Entity_No = 1 AND Yr = 2004 AND "
                              "Trans_No = %1 AND Account_No = %2")
                          .arg(transNo)
                          .arg(account));
    };
    EXPECT_DOUBLE_EQ(line(42), 300);
    EXPECT_DOUBLE_EQ(line(50), 20);
    EXPECT_DOUBLE_EQ(line(51), -55);
    EXPECT_DOUBLE_EQ(Scalar(QString("SELECT SUM(Amount) FROM Distributions WHERE Entity_No = 1 AND Yr = 2004 AND "
                                    "Trans_No = %1")
                                .arg(transNo)),
                     265);
}

MARAVEL_DB_ENGINES(UnitCheck);

} // namespace
} // namespace postingtest
