#include "engine/core/engine_hooks.h"
#include "engine/record/existing_grid.h"
#include "engine/record/existing_trn_scan.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/post_checks.h"
#include "engine/record/trn_matching.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"

#include "data/core/sql_connection.h"
#include "data/transactions/transactions_table.h"
#include "shell/globals.h"
#include "support/core_db.h"
#include "support/databases.h"
#include "support/scripted.h"

#include <QColor>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace mv;

namespace {

constexpr long kJournal = 100;

// Every cell of the existing grid as stored, row by row, with the rows' hidden flags: what a
// user sees and what matching reads.
std::vector<QStringList> GridCells() {
    std::vector<QStringList> rows;
    const auto& e = ExistingGrid();
    for (int r = 1; r <= e.DataRowCnt(); ++r) {
        QStringList cells;
        for (int c = 0; c <= e.MaxCols(); ++c)
            cells << e.CellRaw(c, r);
        cells << (e.RowHiddenAt(r) ? "hidden" : "");
        rows.push_back(cells);
    }
    return rows;
}

// Refreshes the grid; true when it then shows what a whole read shows (the grid is left read whole).
bool RefreshedEqualsAWholeRead() {
    RefreshExistingTrn();
    const auto refreshed = GridCells();
    ReadExistingTrn(kJournal);
    return refreshed == GridCells();
}

std::vector<long> GridNumbers() {
    std::vector<long> shown;
    for (int r = 1; r <= ExistingGrid().DataRowCnt(); ++r)
        shown.push_back(GetExistingTransNo(r));
    return shown;
}

class ExistingTrnDb : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CurEntityNo = 1;
        CurYear = 2024;
        ResetTrnEngineHooks();
        ResetTrnEngine();
        SetGridBackColor(QColor(Qt::white));
        auto& g = ReviewGrid();
        g.Reset();
        g.SetMaxRows(50);
        g.SetMaxCols(16);
        ExistingGrid().Reset();
        ExistingGrid().SetMaxRows(50);
        SetupBrokerColumns();
        SetupTrnGrid();
        SetExistingTrnScan(ExistingTrnTableScan);
        for (auto [no, name] : {std::pair{610, "Dividends"},
                                {620, "Interest"},
                                {630, "Stock"},
                                {640, "ST Gain"},
                                {650, "Unreal"},
                                {100, "Brokerage"}})
            Exec(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name) VALUES (1, %1, '%2')")
                     .arg(no)
                     .arg(name));
        Exec("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For) VALUES (1, 3, 'Acme', 'Rent')");
        Exec("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For) VALUES (1, 4, 'Broker', '')");
        Exec("INSERT INTO MemoPayees (Entity_No, Memo_Pay_No, Yr, Memo_Pay_Name) VALUES (1, 2, 2024, "
             "'Corner Shop')");
    }
    void Trn(int transNo, int year, int mth, int journal, int check, int payNo, const char* date, int status,
             const char* amount, int account, int disNo, int invMemo = 0) {
        Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                     "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, %2, %3, %4, "
                     "%5, %6, '%7', %8, %9, %10, %11, %12)")
                 .arg(transNo)
                 .arg(year)
                 .arg(mth)
                 .arg(journal)
                 .arg(check)
                 .arg(payNo)
                 .arg(date)
                 .arg(status)
                 .arg(amount)
                 .arg(account)
                 .arg(disNo)
                 .arg(invMemo));
    }
    void Line(int transNo, int lineNo, int disNo, int account, const char* memo, const char* amount,
              int ptr) {
        Exec(
            QString("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, Memos, "
                    "Amount, Dis_Ptr) VALUES (1, %1, 2024, %2, %3, %4, '%5', %6, %7)")
                .arg(disNo)
                .arg(transNo)
                .arg(lineNo)
                .arg(account)
                .arg(memo)
                .arg(amount)
                .arg(ptr));
    }
    // A seeded walk over a journal with rows in four ranges of 64 numbers: other users' changes
    // (`write` makes them; some post in ranges the grid never read), `special` steps, and
    // refreshes, each compared with a whole read; a seed fails at its first difference, named.
    void RefreshWalk(unsigned seeds, const std::function<void(const QString& sql)>& write,
                     const std::function<void(const std::function<int(int)>& pick)>& special) {
        const char* const changes[] = {
            "UPDATE Transactions SET Amount = Amount + 1 WHERE Trans_No = %1 AND Yr = 2024",
            "UPDATE Transactions SET Trans_Date = '2024-02-%2' WHERE Trans_No = %1 AND Yr = 2024",
            "UPDATE Transactions SET Status = 2 - Status WHERE Trans_No = %1 AND Yr = 2024",
            ("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, Trans_Date, Status, "
             "Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2024, 3, 100, 0, 4, '2024-03-%2', 2, 3, 620, 0, 0)"),
        };
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            std::mt19937 random(seed);
            const std::function<int(int)> pick = [&](int n) { return int(random() % unsigned(n)); };
            Exec("DELETE FROM Transactions");
            Exec("DELETE FROM Distributions");
            Exec("DELETE FROM TransChanges");
            std::vector<int> numbers;
            for (int range = 0; range < 4; ++range)
                for (int k = 0; k < 3; ++k) {
                    numbers.push_back(range * 64 + 2 + 7 * k);
                    Trn(numbers.back(), 2024, 3, kJournal, k == 0 ? -1 : 0, 4, "2024-03-05", 2, "10", 620, 0);
                }
            ResetTrnEngine();
            InitTrnEngine(kJournal, 3);
            SetExistingTrnScan(ExistingTrnTableScan);
            ReadExistingTrnOnce();
            int added = 0;
            bool same = true;
            for (int step = 1; step <= 30 && same; ++step) {
                const int what = pick(5);
                if (what < 2) {
                    special(pick);
                } else if (what < 4) {
                    // Kind 4: a transaction in a range the grid never read.
                    const int kind = pick(5);
                    const int n = kind == 3   ? pick(4) * 64 + 30 + added++
                                  : kind == 4 ? (4 + pick(4)) * 64 + 30 + added++
                                              : numbers[size_t(pick(int(numbers.size())))];
                    if (kind >= 3) numbers.push_back(n);
                    write(QString(changes[std::min(kind, 3)]).arg(n).arg(10 + pick(18)));
                } else if (!(same = RefreshedEqualsAWholeRead())) {
                    ADD_FAILURE() << "seed " << seed << ": the refresh at step " << step << " differs from a whole read";
                }
            }
            if (same) EXPECT_TRUE(RefreshedEqualsAWholeRead()) << "seed " << seed << ": the last refresh";
        }
    }
    // Books as the suite makes them: no triggers write TransChanges.
    void DropMarkTriggers() {
        for (const char* t : {"Trn", "Dis"})
            for (const char* w : {"Ins", "Upd", "Del"})
                Exec(QString("DROP TRIGGER TransChanges%1%2").arg(t, w));
    }
    void Journal() {
        // Multiple distribution: account line, memo line, account line.
        Trn(1, 2024, 3, kJournal, -1, 3, "2024-03-05", 2, "1500", kJournal, 1);
        Line(1, 1, 1, 610, "", "700", -2);
        Line(1, 2, -2, 0, "note", "0", 3);
        Line(1, 3, 3, 620, "", "800", 0);
        Trn(2, 2024, 3, kJournal, 0, 4, "2024-03-03", 0, "10", 620, 0); // voided
        Trn(3, 2024, 3, kJournal, 1001, -2, "2024-03-01", 2, "25.5", 620, 1);
        Line(3, 1, 1, 620, "", "25.5", 0);
        Trn(4, 2024, 3, 200, 0, 4, "2024-03-01", 2, "99", 620, 0); // another journal
        Trn(5, 2024, 3, kJournal, 0, 4, "2024-03-02", 4, "1000", 630, 1, 9);
        Line(5, 1, 1, 630, "", "1000", 2);
        Line(5, 2, 2, 640, "", "50", 3);
        Line(5, 3, 3, 650, "", "-20", 0);
        Exec("INSERT INTO Memos (Entity_No, Memo_No, Yr, Memos, Inv_Date, Qty, Memo_Type, Symbol) VALUES "
             "(1, 9, 2024, 'ABC', '2023-01-02', 100, 7, 'ABC')");
        Trn(6, 2023, 3, kJournal, 0, 4, "2023-03-01", 2, "5", 620, 0); // another year
    }
};

} // namespace

TEST_P(ExistingTrnDb, ScanReadsTheJournalsYearInMonthAndNumberOrder) {
    Journal();
    std::vector<ExistingTrnRecord> got;
    std::vector<long> totals;
    ExistingTrnTableScan(kJournal, [&](const ExistingTrnRecord& r, long read, long total) {
        got.push_back(r);
        totals.push_back(read * 100 + total);
        return true;
    });
    ASSERT_EQ(got.size(), 4u); // the voided row is handed over too; the grid skips it
    EXPECT_EQ(got[0].transNo, 1);
    EXPECT_EQ(got[1].transNo, 2);
    EXPECT_EQ(got[1].status, 0);
    EXPECT_EQ(totals.back(), 404);
    const auto& multi = got[0];
    EXPECT_EQ(multi.payeeName, "Acme/Rent");
    EXPECT_EQ(multi.dateText, "03/05/2024");
    EXPECT_DOUBLE_EQ(multi.amount, 1500);
    ASSERT_EQ(multi.lines.size(), 3u);
    EXPECT_FALSE(multi.lines[0].isMemo);
    EXPECT_EQ(multi.lines[0].accountName, "Dividends");
    EXPECT_TRUE(multi.lines[1].isMemo);
    EXPECT_EQ(multi.lines[1].memoText, "note");
    EXPECT_DOUBLE_EQ(multi.lines[2].amount, 800);
    EXPECT_EQ(got[2].payeeName, "Corner Shop");
    EXPECT_EQ(got[3].invMemoDate, "01/02/2023");
    EXPECT_EQ(got[3].invMemoType, 7);
    EXPECT_EQ(got[3].invMemoText2, "ABC");
}

TEST_P(ExistingTrnDb, StoppingTheScanEndsIt) {
    Journal();
    int calls = 0;
    ExistingTrnTableScan(kJournal, [&](const ExistingTrnRecord&, long, long) { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
}

TEST_P(ExistingTrnDb, GridFromTheDatabaseSkipsVoidedRowsAndMarksMultipleDistributions) {
    Journal();
    std::vector<int> percents;
    TrnEngineHooks().updateProgress = [&](const QString&, int percent) {
        percents.push_back(percent);
        return false;
    };
    ReadExistingTrn(kJournal);
    ASSERT_EQ(ExistingGrid().DataRowCnt(), 3);
    EXPECT_EQ(percents, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_EQ(GetExistingTransNo(1), 3);
    EXPECT_EQ(GetExistingCell(ColID, 1), "1001");
    EXPECT_EQ(GetExistingCell(ColPayee, 1), "Corner Shop");
    EXPECT_EQ(GetExistingCell(ColPayNo, 1), "");
    EXPECT_EQ(GetExistingCell(ColCharge, 1).toDouble(), 25.5);
    EXPECT_EQ(GetExistingCell(ColAccount, 1), "Interest");
    EXPECT_EQ(GetExistingTransNo(2), 5);
    EXPECT_EQ(GetExistingCell(ColID, 2), "Chg");
    EXPECT_EQ(GetExistingCell(ColStatus, 2), "O");
    EXPECT_EQ(GetExistingCell(ColSymbol, 2), "ABC");
    EXPECT_EQ(GetExistingCell(ColQty, 2).toDouble(), 100);
    EXPECT_EQ(GetExistingCell(ColBuySoldDate, 2), "01/02/2023");
    EXPECT_EQ(GetExistingCell(ColCapGainAccount, 2), "ST Gain");
    EXPECT_EQ(GetExistingCell(ColCapGainActNo, 2), "640");
    EXPECT_EQ(GetExistingCell(ColUnrealAmt, 2).toDouble(), -20);
    EXPECT_EQ(GetExistingTransNo(3), 1);
    EXPECT_EQ(GetExistingCell(ColID, 3), "Dep");
    EXPECT_EQ(GetExistingCell(ColPayee, 3), "Acme/Rent");
    EXPECT_EQ(GetExistingCell(ColPayNo, 3), "3");
    EXPECT_EQ(GetExistingCell(ColAccount, 3), "*** Multiple Distribution");
    EXPECT_EQ(GetExistingCell(ColMemo, 3), "note");
    EXPECT_EQ(GetExistingCell(ColDeposit, 3).toDouble(), 1500);
}

// A sale posted through the journal (its transaction's account is the journal, its lines the
// lot, the gain and the unrealized gain): the row shows the lot's account and number, the
// lot's symbol, the tax basis as an amount and the gain account, as the posted row did.
TEST_P(ExistingTrnDb, ASalePostedThroughTheJournalShowsItsLot) {
    Exec(QString("UPDATE Accounts SET Symbol = 'ABC' WHERE Entity_No = 1 AND Account_No = 630"));
    Trn(7, 2024, 3, kJournal, -2, 4, "2024-03-09", 2, "1200", kJournal, 1, 11);
    Line(7, 1, 1, 630, "", "-1000", 2);
    Line(7, 2, 2, 640, "", "-200", 3);
    Line(7, 3, 3, 650, "", "0", 0);
    Exec("INSERT INTO Memos (Entity_No, Memo_No, Yr, Memos, Inv_Date, Qty, Memo_Type, Tax_Basis) VALUES "
         "(1, 11, 2024, 'Sold Qty', '2022-05-06', 40, 14, 1000)");
    ReadExistingTrn(kJournal);
    ASSERT_EQ(ExistingGrid().DataRowCnt(), 1);
    EXPECT_EQ(GetExistingCell(ColID, 1), "Dep");
    EXPECT_EQ(GetExistingCell(ColAccount, 1), "Stock");
    EXPECT_EQ(GetExistingCell(ColActNo, 1), "630");
    EXPECT_EQ(GetExistingCell(ColSymbol, 1), "ABC");
    EXPECT_EQ(GetExistingCell(ColTaxBasis, 1).remove(',').toDouble(), 1000);
    EXPECT_EQ(GetExistingCell(ColQty, 1).toDouble(), 40);
    EXPECT_EQ(GetExistingCell(ColBuySoldDate, 1), "05/06/2022");
    EXPECT_EQ(GetExistingCell(ColCapGainAccount, 1), "ST Gain");
    EXPECT_EQ(GetExistingCell(ColCapGainActNo, 1), "640");
}

// The lot's symbol the sale shows is its description (where posting keeps the symbol of a
// security account, as Split Sell and the posting read it), else its Symbol: the matching tells
// by it the security a booking sold.
TEST_P(ExistingTrnDb, ASaleShowsItsLotsSymbolElseItsDescription) {
    Trn(7, 2024, 3, kJournal, -2, 4, "2024-03-09", 2, "1200", kJournal, 1, 11);
    Line(7, 1, 1, 630, "", "-1000", 2);
    Line(7, 2, 2, 640, "", "-200", 3);
    Line(7, 3, 3, 650, "", "0", 0);
    Exec("INSERT INTO Memos (Entity_No, Memo_No, Yr, Memos, Inv_Date, Qty, Memo_Type, Tax_Basis) VALUES "
         "(1, 11, 2024, 'Sold Qty', '2022-05-06', 40, 14, 1000)");
    const struct {
        const char* symbol; // the lot's Symbol and Account_Desc ("": none)
        const char* desc;
        const char* shown;
    } lots[] = {{"", "ABC", "ABC"}, {"XYZ", "ABC", "ABC"}, {"ABC", "  ", "ABC"}, {"", "", ""}};
    const auto text = [](const char* t) { return *t ? QString("'%1'").arg(t) : QString("NULL"); };
    for (const auto& lot : lots) {
        SCOPED_TRACE(std::string(lot.symbol) + "/" + lot.desc);
        Exec(QString("UPDATE Accounts SET Symbol = %1, Account_Desc = %2 WHERE Entity_No = 1 AND Account_No = 630")
                 .arg(text(lot.symbol), text(lot.desc)));
        ReadExistingTrn(kJournal);
        ASSERT_EQ(ExistingGrid().DataRowCnt(), 1);
        EXPECT_EQ(GetExistingCell(ColSymbol, 1), lot.shown);
    }
}

TEST_P(ExistingTrnDb, EmptyJournalGivesAnEmptyGrid) {
    ReadExistingTrn(kJournal);
    EXPECT_EQ(ExistingGrid().DataRowCnt(), 0);
}

// The grid read once is brought up to what the books hold before each matching, reading only
// the ranges of numbers whose mark of writes (books keeping TransChanges) or digest (books
// without it) changed: after every kind of change another user or the
// suite makes, the refreshed grid equals a whole read of the books (cells and order), no whole
// read ran, only the changed transactions' ranges were read, a row this run posted keeps its
// mark, and a second refresh finds nothing to do. Two edits of one row that a weighted sum of
// its values would not see (a status moved with the amount a few cents lower, a check number
// moved with the amount lower by its weight) are seen.
TEST_P(ExistingTrnDb, ARefreshReadsOnlyWhatChangedAndEqualsAWholeRead) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<long> touched; // the transactions the change is about
    };
    const auto trn = [this](const char* sql) { Exec(QString("UPDATE Transactions SET %1").arg(sql)); };
    const std::vector<Case> cases = {
        {"nothing changed", [] {}, {}},
        {"another user posted", [this] { Trn(7, 2024, 3, kJournal, -2, 4, "2024-03-04", 2, "42.5", 620, 0); }, {7}},
        {"another user posted far above",
         [this] {
             Trn(1000, 2024, 5, kJournal, 0, 3, "2024-05-04", 2, "7.25", 610, 0);
             Trn(1001, 2024, 5, kJournal, 1009, 3, "2024-01-04", 2, "8", 610, 0);
         },
         {1000, 1001}},
        {"another journal and year only",
         [this] {
             Trn(900, 2024, 3, 200, -2, 4, "2024-03-04", 2, "1", 620, 0);
             Trn(9, 2023, 3, kJournal, -2, 4, "2023-03-04", 2, "1", 620, 0);
         },
         {}},
        {"an amount changed", [&] { trn("Amount = 26.5 WHERE Trans_No = 3 AND Yr = 2024"); }, {3}},
        {"a date changed, moving the row",
         [&] { trn("Trans_Date = '2024-01-02' WHERE Trans_No = 300 AND Yr = 2024"); }, {300}},
        {"a payee changed", [&] { trn("Pay_No = 3 WHERE Trans_No = 200 AND Yr = 2024"); }, {200}},
        {"a transaction voided", [&] { trn("Status = 0 WHERE Trans_No = 3 AND Yr = 2024"); }, {3}},
        {"a transaction removed",
         [this] {
             Exec("DELETE FROM Transactions WHERE Trans_No = 5 AND Yr = 2024");
             Exec("DELETE FROM Distributions WHERE Trans_No = 5 AND Yr = 2024");
         },
         {5}},
        {"a voided one restored", [&] { trn("Status = 2 WHERE Trans_No = 2 AND Yr = 2024"); }, {2}},
        {"moved to another journal", [&] { trn("Journal_No = 200 WHERE Trans_No = 300 AND Yr = 2024"); }, {300}},
        {"moved to another year",
         [&] {
             trn("Yr = 2023 WHERE Trans_No = 300 AND Yr = 2024");
             Exec("UPDATE Distributions SET Yr = 2023 WHERE Trans_No = 300 AND Yr = 2024");
         },
         {300}},
        {"moved to another month of the year", [&] { trn("Mth = 1 WHERE Trans_No = 300 AND Yr = 2024"); }, {300}},
        {"status C to R with the amount 2 cents lower",
         [&] { trn("Status = 8, Amount = 12.32 WHERE Trans_No = 300 AND Yr = 2024"); }, {300}},
        {"check number 3 up with the amount 17 cents lower",
         [&] { trn("Check_No = 1004, Amount = 25.33 WHERE Trans_No = 3 AND Yr = 2024"); }, {3}},
        // The same edit of two rows of one range, at the same place from their ends: a digest
        // that only XORs linear row hashes (CRCs) would see the two changes cancel.
        {"two transactions of one range given the same investment memo",
         [&] { trn("InvMemo_No = 9 WHERE Trans_No IN (1, 3) AND Yr = 2024"); }, {1, 3}},
        {"a number used again",
         [this] {
             Exec("DELETE FROM Transactions WHERE Trans_No = 300 AND Yr = 2024");
             Exec("DELETE FROM Distributions WHERE Trans_No = 300 AND Yr = 2024");
             Trn(300, 2024, 3, kJournal, 0, 4, "2024-03-05", 2, "12.34", 620, 0);
         },
         {300}},
        {"a memo line's text only",
         [this] { Exec("UPDATE Distributions SET Memos = 'other note' WHERE Trans_No = 1 AND Line_No = 2"); }, {1}},
        {"a sale's gain account only",
         [this] { Exec("UPDATE Distributions SET Account_No = 610 WHERE Trans_No = 5 AND Line_No = 2"); }, {5}},
    };
    for (const bool counted : {true, false}) {
        SCOPED_TRACE(counted ? "books counting their writes" : "books without the counts");
        if (!counted) DropMarkTriggers();
        ASSERT_EQ(TRNSQLRangeMarks().has_value(), counted);
        // A SQLite file without the counts is digested by its pages: a change reads again the
        // ranges of every row on its page (here the journal fits on one page).
        const bool byPage = !counted && Engine() == db::Engine::SQLite;
        if (byPage)
            ASSERT_TRUE(SQLConn()
                            .TablePageDigests("Transactions", {"Entity_No", "Yr", "Trans_No"}, 1, 2024, 64)
                            .has_value());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Exec("DELETE FROM Transactions");
            Exec("DELETE FROM Distributions");
            Exec("DELETE FROM Memos");
            Journal();
            Trn(200, 2024, 3, kJournal, 1002, 4, "2024-03-05", 2, "25.5", 620, 0);
            Trn(300, 2024, 3, kJournal, 0, -2, "2024-03-05", 2, "12.34", 620, 1);
            Line(300, 1, 1, 620, "", "12.34", -2);
            Line(300, 2, -2, 0, "lunch", "0", 0);
            ResetTrnEngine();
            InitTrnEngine(kJournal, 3);
            // The books' own increments, counting what the refresh reads.
            std::vector<long> read;
            ExistingTrnIncrements books = ExistingTrnTableIncrements();
            ExistingTrnIncrements counting = books;
            counting.scanNumbers = [&](long journal, const auto& numbers, const auto& each) {
                books.scanNumbers(journal, numbers, [&](const ExistingTrnRecord& r) {
                    read.push_back(r.transNo);
                    return each(r);
                });
            };
            SetExistingTrnIncrements(counting);
            int wholeReads = 0;
            TrnEngineHooks().showProgress = [&](const QString&, const QString&, const QString&) { ++wholeReads; };
            ReadExistingTrnOnce();
            ASSERT_EQ(wholeReads, 1);
            ASSERT_EQ(GridNumbers(), (std::vector<long>{3, 5, 200, 300, 1}));
            // A row this run posted: its copy carries its transaction's number.
            MarkExistingRowPosted(3);
            c.change();
            // (Rows read again from a changed page count as a change even when they stand.)
            const bool changedGrid = RefreshExistingTrn();
            if (!byPage || !c.touched.empty()) EXPECT_EQ(changedGrid, !c.touched.empty());
            EXPECT_EQ(wholeReads, 1) << "no whole read";
            for (long n : byPage ? std::vector<long>{} : read)
                EXPECT_TRUE(std::any_of(c.touched.begin(), c.touched.end(), [&](long t) { return t / 64 == n / 64; }))
                    << "read " << n << " beside the changed ranges";
            EXPECT_EQ(ExistingGrid().MaxRows(), ExistingGrid().DataRowCnt()) << "posted rows go right after";
            if (const int row = ExistingRowOfTransNo(200); row > 0) EXPECT_TRUE(IsExistingRowPosted(row));
            EXPECT_FALSE(RefreshExistingTrn()) << "read up to date";
            const auto refreshed = GridCells();
            const auto numbers = GridNumbers();
            ReadExistingTrn(kJournal);
            EXPECT_EQ(numbers, GridNumbers());
            EXPECT_EQ(refreshed, GridCells());
        }
    }
    SetExistingTrnScan(ExistingTrnTableScan);
}

// A refresh of a SQLite file without TransChanges reads the pages as a reader sees them: the
// write-ahead log's committed frames over the file's, without copying the log into the file
// (which syncs both files to the disk, most of a refresh's time). A refresh writes nothing: the
// file's bytes stay as they were, and the change written by another copy, still in the log, is
// read.
TEST_P(ExistingTrnDb, ARefreshWritesNothingToTheBooksFile) {
    if (Engine() != db::Engine::SQLite) GTEST_SKIP() << "a SQLite file's own pages";
    DropMarkTriggers();
    Journal();
    ResetTrnEngine();
    InitTrnEngine(kJournal, 3);
    ReadExistingTrnOnce();
    ASSERT_EQ(GridNumbers(), (std::vector<long>{3, 5, 1}));
    const auto fileBytes = [this] {
        QFile f(Database().Name());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Another copy's changes: one transaction added, an older one's amount changed.
    {
        auto other = SecondConnection();
        other->Execute("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                       "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, 7, 2024, 3, 100, -1, "
                       "4, '2024-03-04', 2, 42.5, 620, 0, 0)");
        other->Execute("UPDATE Transactions SET Amount = 26.5 WHERE Trans_No = 3 AND Yr = 2024");
    }
    const QByteArray before = fileBytes();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_TRUE(RefreshExistingTrn());
    EXPECT_EQ(fileBytes(), before) << "the refresh wrote to the books' file";
    const auto refreshed = GridCells();
    EXPECT_EQ(GridNumbers(), (std::vector<long>{3, 5, 7, 1}));
    ReadExistingTrn(kJournal);
    EXPECT_EQ(refreshed, GridCells());
}

// Between two refreshes the log may be copied into the file and begun again by another copy:
// a page the new log wrote at a place the old one had already passed is read again all the
// same, as is every change made before the log began again.
TEST_P(ExistingTrnDb, ARefreshAfterTheLogBeganAgainReadsEveryChange) {
    if (Engine() != db::Engine::SQLite) GTEST_SKIP() << "a SQLite file's own log";
    DropMarkTriggers();
    Journal();
    ResetTrnEngine();
    InitTrnEngine(kJournal, 3);
    ReadExistingTrnOnce();
    auto other = SecondConnection();
    const auto sameAsAWholeRead = [] {
        const auto refreshed = GridCells();
        ReadExistingTrn(kJournal);
        EXPECT_EQ(refreshed, GridCells());
    };
    other->Execute("UPDATE Transactions SET Amount = 26.5 WHERE Trans_No = 3 AND Yr = 2024");
    EXPECT_TRUE(RefreshExistingTrn());
    sameAsAWholeRead();
    struct Case {
        const char* name;
        const char* before; // made before the log is copied and begun again
        const char* after;  // the new log's first write
    };
    const Case cases[] = {
        {"a change in the new log only", nullptr, "UPDATE Transactions SET Amount = 1001 WHERE Trans_No = 5 AND Yr = 2024"},
        {"a change copied into the file before the log began again",
         "UPDATE Transactions SET Status = 8 WHERE Trans_No = 3 AND Yr = 2024",
         "UPDATE Payee SET Pay_Name = 'Acme' WHERE Pay_No = 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) other->Execute(c.before);
        // Copied whole into the file: the next write begins the log again, with other salts.
        QSqlQuery ckpt = other->Run("PRAGMA wal_checkpoint(RESTART)");
        ASSERT_TRUE(ckpt.next());
        ASSERT_EQ(ckpt.value(0).toInt(), 0) << "the log copied whole";
        ckpt.finish();
        other->Execute(c.after);
        RefreshExistingTrn();
        sameAsAWholeRead();
    }
}

// On a server "nothing changed" is taken from the log position InnoDB moves at every commit.
// Writes to an Aria or MyISAM table leave it where it was: books whose transactions or lines are
// kept in such a table are digested at every refresh, and a row replaced and a date changed by
// another user are shown.
TEST_P(ExistingTrnDb, BooksInTablesOfAnotherStorageEngineShowEveryChange) {
    if (Engine() != db::Engine::MariaDB) GTEST_SKIP() << "a server's storage engines";
    DropMarkTriggers();
    struct Change {
        const char* name;
        const char* sql;
    };
    const Change transactions[] = {
        {"a transaction replaced",
         "REPLACE INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, Trans_Date, Status, "
         "Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, 3, 2024, 3, 100, 1001, -2, '2024-03-01', 2, 26.75, 620, 1, "
         "0)"},
        {"a date changed", "UPDATE Transactions SET Trans_Date = '2024-02-11' WHERE Trans_No = 5 AND Yr = 2024"},
    };
    const Change lines[] = {
        {"a line replaced",
         "REPLACE INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, Memos, Amount, Dis_Ptr) "
         "VALUES (1, -2, 2024, 1, 2, 0, 'another note', 0, 3)"},
        {"a line's account changed", "UPDATE Distributions SET Account_No = 610 WHERE Trans_No = 5 AND Line_No = 2"},
    };
    for (const char* engine : {"Aria", "MyISAM"}) {
        for (const char* table : {"Transactions", "Distributions"}) {
            SCOPED_TRACE(QString("%1 kept in %2").arg(table, engine).toStdString());
            Exec("ALTER TABLE Transactions ENGINE=InnoDB");
            Exec("ALTER TABLE Distributions ENGINE=InnoDB");
            Exec("DELETE FROM Transactions");
            Exec("DELETE FROM Distributions");
            Exec("DELETE FROM Memos");
            Journal();
            Exec(QString("ALTER TABLE %1 ENGINE=%2").arg(table, engine));
            ResetTrnEngine();
            InitTrnEngine(kJournal, 3);
            SetExistingTrnScan(ExistingTrnTableScan);
            ReadExistingTrnOnce();
            ASSERT_EQ(GridNumbers(), (std::vector<long>{3, 5, 1}));
            for (const Change& c : QString(table) == "Transactions" ? transactions : lines) {
                SCOPED_TRACE(c.name);
                Exec(c.sql);
                EXPECT_TRUE(RefreshExistingTrn());
                EXPECT_TRUE(RefreshedEqualsAWholeRead());
            }
        }
    }
}

// A writer killed between writing a commit's frames to the log and publishing them in the log's
// index leaves frames the file's readers do not count, and the next writer writes over them.
// In a seeded walk of other users' changes, some of them cut off that way, every refresh of a
// SQLite file without TransChanges equals a whole read.
TEST_P(ExistingTrnDb, ChangesTheLogNeverPublishedAreNeverRead) {
    if (Engine() != db::Engine::SQLite) GTEST_SKIP() << "a SQLite file's own log";
    DropMarkTriggers();
    auto other = SecondConnection();
    QFile index(Database().Name() + "-shm");
    const auto write = [&](const QString& sql) { other->Execute(sql); };
    RefreshWalk(28, write, [&](const std::function<int(int)>& pick) {
        // Another user's change whose writer dies before publishing it: the index as it was.
        ASSERT_TRUE(index.open(QIODevice::ReadWrite));
        const QByteArray published = index.read(96);
        write(QString("UPDATE Transactions SET Amount = Amount + 5 WHERE Trans_No = %1 AND Yr = 2024")
                  .arg(pick(4) * 64 + 2 + 7 * pick(3)));
        ASSERT_TRUE(index.seek(0));
        ASSERT_EQ(index.write(published), 96);
        index.close();
    });
    EXPECT_TRUE(SQLConn().TablePageDigests("Transactions", {"Entity_No", "Yr", "Trans_No"}, 1, 2024, 64).has_value())
        << "the log was read by its pages";
}

// A seeded walk of other users' changes to a SQLite file without TransChanges, between which the
// program starts again on books whose log is empty (every other copy closed), checkpoints copy
// the log into the file (and begin it again), the log's index is cut (its header zeroed: the
// engine rebuilds it from the log), and log files of an earlier moment are put back with their
// frames marked as copied into the file: every refresh equals the engine's own whole read.
TEST_P(ExistingTrnDb, ARefreshOfTheFileEqualsAWholeReadWhateverTheLogGoesThrough) {
    if (Engine() != db::Engine::SQLite) GTEST_SKIP() << "a SQLite file's own log";
    DropMarkTriggers();
    const QString books = Database().Name();
    auto other = SecondConnection();
    const auto bytes = [](const QString& path, qint64 n) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
    };
    const auto put = [](const QString& path, const QByteArray& data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(data), data.size());
    };
    QByteArray savedLog, savedIndex;
    // Old log files put back and no write since: their frames would chain again in the file.
    bool oldLogIn = false;
    const auto write = [&](const QString& sql) {
        other->Execute(sql);
        oldLogIn = false;
    };
    RefreshWalk(40, write, [&](const std::function<int(int)>& pick) {
        switch (pick(5)) {
        case 0: // the program starts again, the last copy closed
            other.reset();
            ResetSQLConnection();
            ASSERT_FALSE(QFile::exists(books + "-wal")) << "the log copied into the file and removed";
            CheckConnection();
            ResetTrnEngine();
            InitTrnEngine(kJournal, 3);
            SetExistingTrnScan(ExistingTrnTableScan);
            ReadExistingTrnOnce();
            other = SecondConnection();
            break;
        case 1: { // a checkpoint by another copy
            const char* const modes[] = {"PASSIVE", "RESTART", "TRUNCATE"};
            QSqlQuery q = other->Run(QString("PRAGMA wal_checkpoint(%1)").arg(modes[pick(3)]));
            break;
        }
        case 2: // the index's header cut (the engine rebuilds it from the log's frames, so log
                // files put back are first begun again by a write: else it would take their old
                // frames back over the newer file itself)
            if (oldLogIn) write("UPDATE Transactions SET Amount = Amount + 1 WHERE Trans_No = 2 AND Yr = 2024");
            put(books + "-shm", QByteArray(96, '\0'));
            break;
        case 3: // the log files as they are now kept aside
            savedLog = bytes(books + "-wal", 1 << 24);
            savedIndex = bytes(books + "-shm", 32768);
            break;
        default: { // put back, after a checkpoint that emptied the log, their frames marked copied
            if (savedIndex.size() != 32768) break;
            QSqlQuery q = other->Run("PRAGMA wal_checkpoint(TRUNCATE)");
            if (!q.next() || q.value(0).toInt() != 0) break;
            q.finish();
            std::memcpy(savedIndex.data() + 96, savedIndex.constData() + 16, 4);
            put(books + "-wal", savedLog);
            put(books + "-shm", savedIndex);
            savedIndex.clear();
            oldLogIn = true;
            break;
        }
        }
    });
    EXPECT_TRUE(SQLConn().TablePageDigests("Transactions", {"Entity_No", "Yr", "Trans_No"}, 1, 2024, 64).has_value())
        << "the log was read by its pages";
}

namespace {

QString TransChangesScript(db::Engine engine) {
    return QStringLiteral(MARAVEL_SOURCE_DIR) + (engine == db::Engine::MariaDB
                                                     ? QStringLiteral("/schema/trans_changes_mariadb.sql")
                                                     : QStringLiteral("/schema/trans_changes_sqlite.sql"));
}

} // namespace

// The books' marks of writes edited by hand (or by a restore) between two refreshes: whatever
// the edit, a later change of a transaction is read, so the refreshed grid equals a whole read.
// Each edit would bring a count of writes back to the value the grid's last read saw: a count
// set to NULL never moves again, one set to 0 or a range's row deleted or the table emptied (or
// truncated: no trigger fires) counts up from 0 again, older counts restored count up again, and
// triggers made again around a write (a restore of the tables) missed it.
TEST_P(ExistingTrnDb, HandEditedMarksNeverHideAChange) {
    struct Case {
        const char* name;
        std::function<void()> before; // before the grid's read
        std::function<void()> edit;   // by hand, after the read
        bool refreshBetween;          // a matching between the edit and the change
        std::function<void()> change; // another user's change of a transaction
    };
    const auto none = [] {};
    const auto changeAcme = [this] {
        Exec("UPDATE Transactions SET Amount = Amount + 1 WHERE Trans_No = 200 AND Yr = 2024");
    };
    // A write that moves a count by one, as a count of writes would have it.
    const auto postBeside = [this] { Trn(201, 2024, 3, kJournal, 1003, 4, "2024-03-06", 2, "7", 620, 0); };
    const auto changeFirst = [this] {
        Exec("UPDATE Transactions SET Amount = Amount + 1 WHERE Trans_No = 3 AND Yr = 2024");
    };
    std::vector<Case> cases = {
        {"a mark set to NULL", none, [this] { Exec("UPDATE TransChanges SET Mark = NULL"); }, true, changeFirst},
        {"a mark set to 0", none, [this] { Exec("UPDATE TransChanges SET Mark = 0 WHERE Range_No = 3"); }, false,
         postBeside},
        {"a range's row deleted", none, [this] { Exec("DELETE FROM TransChanges WHERE Range_No = 3"); }, false,
         postBeside},
        {"the table emptied", none, [this] { Exec("DELETE FROM TransChanges"); }, false, postBeside},
        {"the table emptied after a transaction in a range never read",
         none,
         [this] {
             Trn(400, 2024, 3, kJournal, 1004, 4, "2024-03-07", 2, "8", 620, 0);
             Exec("DELETE FROM TransChanges");
         },
         false, postBeside},
        {"its mark deleted alone after a transaction in a range never read",
         none,
         [this] {
             Trn(400, 2024, 3, kJournal, 1004, 4, "2024-03-07", 2, "8", 620, 0);
             Exec("DELETE FROM TransChanges WHERE Range_No = 6");
         },
         false, changeAcme},
        {"its mark and another's deleted after a transaction in a range never read",
         none,
         [this] {
             Trn(400, 2024, 3, kJournal, 1004, 4, "2024-03-07", 2, "8", 620, 0);
             Exec("DELETE FROM TransChanges WHERE Range_No IN (0, 6)");
         },
         false, changeAcme},
        {"older marks restored",
         [this, changeAcme] {
             Exec("CREATE TABLE KeptChanges AS SELECT * FROM TransChanges");
             changeAcme();
         },
         [this] {
             Exec("DELETE FROM TransChanges");
             Exec("INSERT INTO TransChanges SELECT * FROM KeptChanges");
         },
         false, changeAcme},
    };
    if (Engine() == db::Engine::MariaDB)
        cases.push_back({"the table truncated", none, [this] { Exec("TRUNCATE TABLE TransChanges"); }, false,
                         postBeside});
    // Last: it leaves the triggers made by the administrator's script.
    cases.push_back(
        Case{"the triggers made again around a write",
         none,
         [this, changeAcme] {
             DropMarkTriggers();
             changeAcme();
             testsupport::ApplySchemaFile(*Database().OpenConnection(), TransChangesScript(Engine()));
         },
         false, none});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM Transactions");
        Exec("DELETE FROM Distributions");
        Exec("DELETE FROM Memos");
        Exec("DELETE FROM TransChanges");
        Exec("DROP TABLE IF EXISTS KeptChanges");
        Journal();
        Trn(200, 2024, 3, kJournal, 1002, 4, "2024-03-05", 2, "25.5", 620, 0);
        Trn(300, 2024, 3, kJournal, 0, -2, "2024-03-05", 2, "12.34", 620, 1);
        Line(300, 1, 1, 620, "", "12.34", -2);
        Line(300, 2, -2, 0, "lunch", "0", 0);
        c.before();
        ResetTrnEngine();
        InitTrnEngine(kJournal, 3);
        SetExistingTrnScan(ExistingTrnTableScan);
        ReadExistingTrnOnce();
        ASSERT_EQ(ExistingGrid().DataRowCnt(), 5);
        c.edit();
        if (c.refreshBetween) RefreshExistingTrn();
        c.change();
        RefreshExistingTrn();
        const auto refreshed = GridCells();
        ReadExistingTrn(kJournal);
        EXPECT_EQ(refreshed, GridCells());
    }
    Exec("DROP TABLE IF EXISTS KeptChanges");
}

// The marks reset by hand again and again (a range's mark or all set to 0 or NULL, a range's row
// deleted, the table emptied) with other users' changes between the refreshes, in a seeded
// walk: after every refresh the grid equals a whole read. A reset that brings a mark back to
// what the last refresh saw (0 again, NULL again, absent again) must not hide the change made
// in between.
TEST_P(ExistingTrnDb, MarksResetAgainAndAgainNeverHideAChange) {
    const char* const resets[] = {
        "UPDATE TransChanges SET Mark = 0 WHERE Range_No = %1", "UPDATE TransChanges SET Mark = NULL WHERE Range_No = %1",
        "UPDATE TransChanges SET Mark = 0",                     "UPDATE TransChanges SET Mark = NULL",
        "DELETE FROM TransChanges WHERE Range_No = %1",         "DELETE FROM TransChanges",
    };
    RefreshWalk(
        40, [this](const QString& sql) { Exec(sql); },
        [&](const std::function<int(int)>& pick) { Exec(QString(resets[pick(6)]).arg(pick(4))); });
}

// Books the suite made hold no TransChanges: the grid compares digests of the rows. The
// administrator's script adds the table and its triggers; from then on the refresh reads the
// marks, and a change made on either side of the script is read. An earlier form of the triggers,
// which kept counts, is not trusted.
TEST_P(ExistingTrnDb, TheAdministratorsScriptAddsTheMarksToBooksMadeWithoutThem) {
    DropMarkTriggers();
    Exec("DROP TABLE TransChanges");
    Journal();
    Trn(200, 2024, 3, kJournal, 1002, 4, "2024-03-05", 2, "25.5", 620, 0);
    InitTrnEngine(kJournal, 3);
    ReadExistingTrnOnce();
    EXPECT_FALSE(TRNSQLRangeMarks().has_value());
    Exec("UPDATE Transactions SET Amount = 30 WHERE Trans_No = 200 AND Yr = 2024");
    testsupport::ApplySchemaFile(*Database().OpenConnection(), TransChangesScript(Engine()));
    ASSERT_TRUE(TRNSQLRangeMarks().has_value());
    Trn(210, 2024, 3, kJournal, 1003, 4, "2024-03-06", 2, "8", 620, 0);
    const auto refreshedOnce = [&] {
        EXPECT_TRUE(RefreshExistingTrn());
        const auto refreshed = GridCells();
        ReadExistingTrn(kJournal);
        EXPECT_EQ(refreshed, GridCells());
    };
    refreshedOnce();
    Exec("UPDATE Transactions SET Status = 0 WHERE Trans_No = 3 AND Yr = 2024");
    refreshedOnce();
    // Running it again changes nothing the grid shows.
    testsupport::ApplySchemaFile(*Database().OpenConnection(), TransChangesScript(Engine()));
    Exec("UPDATE Transactions SET Amount = 31 WHERE Trans_No = 200 AND Yr = 2024");
    refreshedOnce();
    // Triggers of the earlier form, which counted writes.
    Exec("DROP TRIGGER TransChangesTrnUpd");
    Exec(Engine() == db::Engine::MariaDB
             ? "CREATE TRIGGER TransChangesTrnUpd AFTER UPDATE ON Transactions FOR EACH ROW INSERT INTO TransChanges "
               "(Entity_No, Yr, Range_No, Mark) VALUES (NEW.Entity_No, NEW.Yr, NEW.Trans_No DIV 64, 1) ON DUPLICATE "
               "KEY UPDATE Mark = Mark + 1"
             : "CREATE TRIGGER TransChangesTrnUpd AFTER UPDATE ON Transactions BEGIN INSERT INTO TransChanges "
               "(Entity_No, Yr, Range_No, Mark) VALUES (NEW.Entity_No, NEW.Yr, NEW.Trans_No / 64, 1) ON CONFLICT "
               "(Entity_No, Yr, Range_No) DO UPDATE SET Mark = Mark + 1; END");
    EXPECT_FALSE(TRNSQLRangeMarks().has_value());
    Exec("UPDATE Transactions SET Amount = 32 WHERE Trans_No = 200 AND Yr = 2024");
    refreshedOnce();
}

// Many rows posted by others at once and scattered changes are put into place among the rows
// read before, as a whole read orders them (equal dates, IDs and amounts by month and number).
TEST_P(ExistingTrnDb, ManyNewRowsAreMergedInTheOrderOfAWholeRead) {
    for (int n = 1; n <= 150; ++n)
        Trn(n, 2024, 1 + n % 3, kJournal, n % 4 == 0 ? -1 : 0, 4, n % 5 ? "2024-03-05" : "2024-02-01", 2,
            n % 2 ? "10" : "20", 620, 0);
    InitTrnEngine(kJournal, 3);
    ReadExistingTrnOnce();
    // The user sorted the grid by another column meanwhile: the refresh puts it back in the
    // order a whole read gives.
    auto& e = ExistingGrid();
    e.SetSortKey(1, ColID);
    e.SetSortKeyOrder(1, vb::SortOrderDescending);
    e.SetSortKey(2, -1);
    e.SetSortKey(3, -1);
    SortGrid(&e);
    for (int n = 151; n <= 400; ++n)
        Trn(n, 2024, 1 + n % 4, kJournal, n % 4 == 0 ? -1 : 0, 4, n % 7 ? "2024-03-05" : "2024-01-09", 2,
            n % 2 ? "10" : "20", 620, 0);
    Exec("UPDATE Transactions SET Amount = 20 WHERE Trans_No IN (17, 90)");
    Exec("DELETE FROM Transactions WHERE Trans_No = 140");
    ASSERT_TRUE(RefreshExistingTrn());
    const auto refreshed = GridCells();
    ReadExistingTrn(kJournal);
    EXPECT_EQ(ExistingGrid().DataRowCnt(), 399);
    EXPECT_EQ(refreshed, GridCells());
}

// The first read asks each table a fixed number of times whatever the journal holds: the
// transactions with their lines in one pass, the accounts, payees and memo payees once each,
// a payee number without a record among them.
TEST_P(ExistingTrnDb, TheFirstReadAsksEachTableOnce) {
    for (int n = 1; n <= 40; ++n)
        Trn(n, 2024, 3, kJournal, 0, n % 2 ? 77 : -2, "2024-03-05", 2, "10", 610 + 10 * (n % 2), 0);
    Line(3, 1, 1, 610, "", "10", 0);
    InitTrnEngine(kJournal, 3);
    const qint64 before = SQLConn().Statements();
    ReadExistingTrnOnce();
    const qint64 asked = SQLConn().Statements() - before;
    ASSERT_EQ(ExistingGrid().DataRowCnt(), 40);
    EXPECT_LE(asked, 12);
    EXPECT_EQ(GetExistingCell(ColPayee, ExistingRowOfTransNo(1)), "");
    EXPECT_EQ(GetExistingCell(ColPayee, ExistingRowOfTransNo(2)), "Corner Shop");
    EXPECT_EQ(GetExistingCell(ColAccount, ExistingRowOfTransNo(1)), "Interest");
}

// Rows posted meanwhile by another user are read by a refresh even when their numbers lie
// above those read by an earlier refresh, and each is read once.
TEST_P(ExistingTrnDb, RowsPostedBetweenRefreshesAreEachReadOnce) {
    Journal();
    InitTrnEngine(kJournal, 3);
    ReadExistingTrnOnce();
    for (int n = 10; n <= 14; ++n) {
        Trn(n, 2024, 3, kJournal, 0, 4, "2024-03-06", 2, "1", 620, 0);
        EXPECT_TRUE(RefreshExistingTrn());
        EXPECT_EQ(ExistingGrid().DataRowCnt(), 3 + (n - 9));
        EXPECT_EQ(ExistingTrnReadUpTo(), n);
    }
    EXPECT_FALSE(RefreshExistingTrn());
}

// A refresh after another user's change shows the changed rows with the names the books hold
// now (an account, a payee and a memo payee renamed meanwhile), and asks for them in one
// statement beside the books' mark, their marks and the changed rows: a server is asked four
// times in all, a file (whose marks come in two statements) five.
TEST_P(ExistingTrnDb, ARefreshAfterAChangeReadsTheNamesOfItsRowsAsTheyAreNow) {
    Journal();
    Trn(70, 2024, 3, kJournal, 0, -2, "2024-03-05", 2, "12.5", 620, 0);
    Trn(200, 2024, 3, kJournal, 1002, 3, "2024-03-05", 2, "25.5", 620, 0);
    InitTrnEngine(kJournal, 3);
    ReadExistingTrnOnce();
    ASSERT_EQ(GetExistingCell(ColPayee, ExistingRowOfTransNo(200)), "Acme/Rent");
    Exec("UPDATE Accounts SET Account_Name = 'Interest Income' WHERE Account_No = 620");
    Exec("UPDATE Payee SET Pay_Name = 'Acme Ltd' WHERE Pay_No = 3");
    Exec("UPDATE MemoPayees SET Memo_Pay_Name = 'Corner Store' WHERE Memo_Pay_No = 2");
    Exec("UPDATE Transactions SET Amount = 26 WHERE Trans_No IN (70, 200) AND Yr = 2024");
    const qint64 statements = SQLConn().Statements(), trips = SQLConn().RoundTrips();
    ASSERT_TRUE(RefreshExistingTrn());
    if (Engine() == db::Engine::MariaDB)
        EXPECT_LE(SQLConn().RoundTrips() - trips, 4);
    else
        EXPECT_LE(SQLConn().Statements() - statements, 5);
    EXPECT_EQ(GetExistingCell(ColPayee, ExistingRowOfTransNo(200)), "Acme Ltd/Rent");
    EXPECT_EQ(GetExistingCell(ColPayee, ExistingRowOfTransNo(70)), "Corner Store");
    EXPECT_EQ(GetExistingCell(ColAccount, ExistingRowOfTransNo(70)), "Interest Income");
}

// Refreshes one after another find the changed rows wherever the grid has put them meanwhile
// (sorted by the user, read whole), as a whole read would show them.
TEST_P(ExistingTrnDb, RefreshesFindTheChangedRowsAfterTheGridWasRearranged) {
    for (int n = 1; n <= 150; ++n)
        Trn(n, 2024, 1 + n % 3, kJournal, n % 4 == 0 ? -1 : 0, 4, n % 5 ? "2024-03-05" : "2024-02-01", 2,
            QString::number(10 + n % 7).toUtf8().constData(), 620, 0);
    InitTrnEngine(kJournal, 3);
    ReadExistingTrnOnce();
    auto& e = ExistingGrid();
    const std::vector<std::pair<const char*, std::function<void()>>> between = {
        {"nothing", [] {}},
        {"sorted by ID, last first",
         [&] {
             e.SetSortKey(1, ColID);
             e.SetSortKeyOrder(1, vb::SortOrderDescending);
             e.SetSortKey(2, -1);
             e.SetSortKey(3, -1);
             SortGrid(&e);
         }},
        {"sorted by amount",
         [&] {
             e.SetSortKey(1, ColCharge);
             e.SetSortKeyOrder(1, vb::SortOrderAscending);
             SortGrid(&e);
         }},
        {"read whole", [&] { ReadExistingTrn(kJournal); }},
    };
    int step = 0;
    for (const auto& [name, rearrange] : between) {
        SCOPED_TRACE(name);
        // A refresh that keeps what it found, the grid rearranged, then another one.
        Exec(QString("UPDATE Transactions SET Amount = Amount + 1 WHERE Trans_No = %1 AND Yr = 2024").arg(3 + step));
        ASSERT_TRUE(RefreshExistingTrn());
        rearrange();
        Exec(QString("UPDATE Transactions SET Amount = Amount + 2, Trans_Date = '2024-01-0%1' WHERE Trans_No = %2 "
                     "AND Yr = 2024")
                 .arg(1 + step % 9)
                 .arg(70 + 13 * step));
        Exec(QString("DELETE FROM Transactions WHERE Trans_No = %1 AND Yr = 2024").arg(140 - step));
        EXPECT_TRUE(RefreshedEqualsAWholeRead());
        ++step;
    }
}

MARAVEL_DB_ENGINES(ExistingTrnDb);
