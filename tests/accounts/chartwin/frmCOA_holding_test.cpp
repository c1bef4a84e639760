// A quantity, cost or tax basis typed in the chart is a change of the holding like a trade's: the
// later months, every later year's row and the Accounts row take it, so the next year's chart and
// its first row start from it. On both database engines.
#include "coa_window_fixture.h"

#include "platform/desktop/clipboard.h"
#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"

#include <QTest>

using coatest::COAWindowTest;

namespace {

class COAHoldingTest : public COAWindowTest {
protected:
    // The books emptied for the next case of a table.
    void ResetDatabase() {
        edit.reset();
        for (const char* table : {"COAIdx", "COA", "Accounts", "AccountIdx", "Balances"})
            Exec(QString("DELETE FROM %1").arg(table));
        mv::CurYear = 2026;
        mv::CurCOAIdx = mv::COAIdxArrays{};
        mv::SetActListLoaded(false);
        mv::ResetActFind();
    }
    // IBM Stock (account 3) holds 10 shares for 1,000.00 in every month of 2026 and in its
    // Accounts row; with `nextYear` 2027 has its row too, holding the same.
    void HoldTen(bool nextYear) {
        SeedSorted();
        Exec("UPDATE Accounts SET Qty = 10, Cost_Basis = 1000, Tax_Basis = 1000 WHERE Entity_No=1 AND "
             "Account_No=3");
        QString set;
        for (int m = 0; m <= 12; ++m)
            set += QString("%1Qty%2 = 10, Cost%2 = 1000, Tax%2 = 1000").arg(m ? ", " : "").arg(m);
        Exec("UPDATE Balances SET " + set + " WHERE Entity_No=1 AND Account_No=3 AND Yr=2026");
        if (!nextYear) return;
        Exec("INSERT INTO Balances (Entity_No,Account_No,Yr) VALUES (1,3,2027)");
        Exec("UPDATE Balances SET " + set + " WHERE Entity_No=1 AND Account_No=3 AND Yr=2027");
    }
    // The account's grid row in the chart opened on the year, the Securities category shown.
    int OpenOnIbm(int year) {
        edit.reset();
        mv::CurYear = year;
        auto& w = OpenEdit();
        Click("A_IBM Stock");
        w.grdShowData();
        return GridRowOf("IBM Stock");
    }
    double Column(const QString& column, int year, int month) {
        return Number(QString("SELECT %1%2 FROM Balances WHERE Entity_No=1 AND Account_No=3 AND Yr=%3")
                          .arg(column)
                          .arg(month)
                          .arg(year));
    }
    double Shown(int col, int row) {
        return edit->grdAcct.CellText(col, row).remove(',').trimmed().toDouble();
    }
};

// Typed in March 2026: months 3 to 12 of 2026, every month of 2027's row where there is one and
// the Accounts row hold it; months 0 to 2 keep 10 / 1,000.00. The chart opened on 2027 shows it.
TEST_P(COAHoldingTest, AValueTypedInTheChartReachesTheLaterYearsAndTheAccountsRow) {
    const struct Case {
        const char* what;
        int col;
        const char* column;
        const char* account;
        const char* typed;
        double stored;
    } cases[] = {
        {"Qty", 22, "Qty", "Qty", "12", 12},
        {"Cost", 20, "Cost", "Cost_Basis", "1200.00", 1200},
        {"Tax", 21, "Tax", "Tax_Basis", "1500.00", 1500},
    };
    for (const Case& c : cases) {
        for (const bool nextYear : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (nextYear ? " with" : " without") << " 2027's row");
            ResetDatabase();
            HoldTen(nextYear);
            testsupport::ScopedPrompter prompter;
            const int row = OpenOnIbm(2026);
            ASSERT_GT(row, 0);
            TypeInCell(c.col, row, c.typed);
            const double before = std::string(c.column) == "Qty" ? 10 : 1000;
            for (int m = 0; m <= 12; ++m)
                EXPECT_DOUBLE_EQ(Column(c.column, 2026, m), m < 3 ? before : c.stored) << "2026 month " << m;
            if (nextYear)
                for (int m = 0; m <= 12; ++m)
                    EXPECT_DOUBLE_EQ(Column(c.column, 2027, m), c.stored) << "2027 month " << m;
            EXPECT_DOUBLE_EQ(
                Number(QString("SELECT %1 FROM Accounts WHERE Entity_No=1 AND Account_No=3").arg(c.account)),
                c.stored);
            // The chart on the next year.
            const int next = OpenOnIbm(2027);
            ASSERT_GT(next, 0);
            EXPECT_DOUBLE_EQ(Shown(c.col, next), c.stored);
            EXPECT_TRUE(prompter.Boxes().empty());
            mv::CurYear = 2026;
        }
    }
}

// A price or valuation date typed in March 2026 goes on past December as it goes through the
// year's later months: into every month of 2027 and the Accounts row, up to the first month that
// holds a later valuation date; only what was typed moves. Every month and the Accounts row are
// valued at 100 on 01/31/2026, or from a later valuation on (2027's May: 130 on 05/31/2027; or
// 2026's June: 110 on 06/30/2026, which keeps the carry inside 2026).
TEST_P(COAHoldingTest, APriceOrDateTypedInTheChartIsCarriedIntoTheLaterYearsAndTheAccountsRow) {
    const struct Case {
        const char* what;
        int col;
        const char* typed;
        int laterYear, laterMonth; // the first month holding a later valuation (none: 0)
        const char *price2027, *date2027, *priceRow, *dateRow; // month 0 of 2027; the Accounts row
    } cases[] = {
        {"price", 15, "120", 0, 0, "120", "2026-01-31", "120", "2026-01-31"},
        {"date", 16, "03/15/2026", 0, 0, "100", "2026-03-15", "100", "2026-03-15"},
        {"price before 2027's May", 15, "120", 2027, 5, "120", "2026-01-31", "130", "2027-05-31"},
        {"date before 2027's May", 16, "03/15/2026", 2027, 5, "100", "2026-03-15", "130", "2027-05-31"},
        {"price before June", 15, "120", 2026, 6, "110", "2026-06-30", "110", "2026-06-30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDatabase();
        HoldTen(true);
        const bool laterRow = c.laterYear != 0;
        // The valuation from the later month on, else the one every month holds.
        const char* laterPrice = !laterRow ? "100" : c.laterYear == 2026 ? "110" : "130";
        const char* laterDate = !laterRow ? "2026-01-31" : c.laterYear == 2026 ? "2026-06-30" : "2027-05-31";
        Exec(QString("UPDATE Accounts SET Price = %1, Evaluation_Date = '%2' WHERE Entity_No=1 AND Account_No=3")
                 .arg(QString(laterPrice), QString(laterDate)));
        for (const int year : {2026, 2027})
            for (int m = 0; m <= 12; ++m) {
                const bool later = laterRow && (year > c.laterYear || (year == c.laterYear && m >= c.laterMonth));
                const char* price = later ? laterPrice : "100";
                const char* date = later ? laterDate : "2026-01-31";
                Exec(QString("UPDATE Balances SET Price%1 = %2, Eval_Date%1 = '%3' WHERE Entity_No=1 AND "
                             "Account_No=3 AND Yr=%4")
                         .arg(m)
                         .arg(price)
                         .arg(date)
                         .arg(year));
            }
        testsupport::ScopedPrompter prompter;
        const int row = OpenOnIbm(2026);
        ASSERT_GT(row, 0);
        TypeInCell(c.col, row, c.typed);
        const auto date = [&](const QString& sql) { return Text(sql).left(10).toStdString(); };
        const QString month0 = " FROM Balances WHERE Entity_No=1 AND Account_No=3 AND Yr=2027";
        EXPECT_EQ(Column("Price", 2026, 2), 100) << "the months before keep theirs";
        EXPECT_EQ(Column("Price", 2026, 12), laterRow && c.laterYear == 2026 ? 110 : c.col == 15 ? 120 : 100);
        EXPECT_EQ(Column("Price", 2027, 0), QString(c.price2027).toDouble());
        EXPECT_EQ(date("SELECT Eval_Date0" + month0), c.date2027);
        if (c.laterYear == 2027) {
            EXPECT_EQ(Column("Price", 2027, 4), QString(c.price2027).toDouble()) << "up to the later valuation";
            EXPECT_EQ(Column("Price", 2027, 5), 130) << "the later valuation stays";
            EXPECT_EQ(date("SELECT Eval_Date5" + month0), "2027-05-31");
        }
        EXPECT_EQ(Number("SELECT Price FROM Accounts WHERE Entity_No=1 AND Account_No=3"),
                  QString(c.priceRow).toDouble());
        EXPECT_EQ(date("SELECT Evaluation_Date FROM Accounts WHERE Entity_No=1 AND Account_No=3"), c.dateRow);
        EXPECT_TRUE(prompter.Boxes().empty());
    }
}

// IBM Stock's 10 shares were sold whole, so the account is its sold record (format 48), closed for
// good. A Qty, Cost or Tax typed for March 2026 (without a day: from March 1st) is refused whole
// with a box naming the sale, and no month nor the Accounts row changes: before the sale (April
// 2026, or April 2027 from a year on) or in the sale's own month (March 19th) it would change
// what the sale sold; after it (February) the record holds nothing to change. The control: the
// account sold 4 of its 10 in February and stays live; the value typed in March is written.
TEST_P(COAHoldingTest, AQtyOrBasisTypedIntoASoldRecordIsRefused) {
    const struct Typed {
        int col;
        const char* column;
        const char* account;
        const char* typed;
        double held, stored;
        const char* what; // in the box
    } columns[] = {
        {22, "Qty", "Qty", "12", 10, 12, "shares"},
        {20, "Cost", "Cost_Basis", "1200.00", 1000, 1200, "cost"},
        {21, "Tax", "Tax_Basis", "1500.00", 1000, 1500, "tax basis"},
    };
    const struct Case {
        const char* sold; // "": 4 sold in February, the account live
        const char* shown; // the sale's date in the box
        bool after;
    } cases[] = {{"2026-04-15", "04/15/2026", false},
                 {"2027-04-15", "04/15/2027", false},
                 {"2026-03-19", "03/19/2026", false},
                 {"2026-02-15", "02/15/2026", true},
                 {"", "", false}};
    for (const Typed& k : columns)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << k.column << " with the sale of " << c.sold);
            ResetDatabase();
            HoldTen(true);
            const bool refused = QString(c.sold) != "";
            if (refused) {
                Exec(QString("UPDATE Accounts SET Format_Type = 48, Date_Sold = '%1 00:00:00' WHERE Entity_No=1 AND "
                             "Account_No=3")
                         .arg(c.sold));
            } else {
                // The February sale of 4: 6 for 600.00 from February on.
                QString set;
                for (int m = 2; m <= 12; ++m)
                    set += QString("%1Qty%2 = 6, Cost%2 = 600, Tax%2 = 600").arg(m > 2 ? ", " : "").arg(m);
                Exec("UPDATE Balances SET " + set + " WHERE Entity_No=1 AND Account_No=3 AND Yr=2026");
                Exec("UPDATE Balances SET " + set +
                     " WHERE Entity_No=1 AND Account_No=3 AND Yr=2027");
                Exec("UPDATE Balances SET Qty0 = 6, Cost0 = 600, Tax0 = 600, Qty1 = 6, Cost1 = 600, Tax1 = 600 "
                     "WHERE Entity_No=1 AND Account_No=3 AND Yr=2027");
                Exec("UPDATE Accounts SET Qty = 6, Cost_Basis = 600, Tax_Basis = 600 WHERE Entity_No=1 AND "
                     "Account_No=3");
            }
            testsupport::ScopedPrompter prompter;
            if (refused) prompter.Answer(vb::vbOK);
            const int row = OpenOnIbm(2026);
            ASSERT_GT(row, 0);
            TypeInCell(k.col, row, k.typed);
            const double now = refused ? k.held : k.stored;
            EXPECT_DOUBLE_EQ(Column(k.column, 2026, 2), refused ? k.held : k.held * 0.6);
            EXPECT_DOUBLE_EQ(Column(k.column, 2026, 3), now);
            EXPECT_DOUBLE_EQ(Column(k.column, 2027, 12), now);
            EXPECT_DOUBLE_EQ(
                Number(QString("SELECT %1 FROM Accounts WHERE Entity_No=1 AND Account_No=3").arg(k.account)), now);
            EXPECT_DOUBLE_EQ(Shown(k.col, row), now);
            if (!refused) {
                EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
                continue;
            }
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            const std::string sale = std::string("IBM Stock was sold whole on ") + c.shown;
            EXPECT_EQ(prompter.LastBox().prompt.toStdString(),
                      c.after ? sale + ": its record keeps what that sale sold and holds nothing since, so a change "
                                       "of its " + k.what +
                                    " after that sale is not written (a new holding goes into a lot account of its "
                                    "own)."
                              : sale + ": a change of its " + k.what +
                                    " on or before that sale would change what the sale sold, so nothing of it is "
                                    "written (to make it, reverse the sale first).");
        }
}

// IBM Stock held 41 shares for 410.00 until its booked split of 03/15/2026 (3 for 2, 0.5 paid in
// cash 18.69 into CASH: the fraction took 3.33 of the basis, its gain 15.36 to Salary), 61 for
// 406.67 since. A Tax of 1,000.00 typed for February (or March, the split's month: a value typed
// counts from its month's start) would move the fraction's share of the tax basis: refused with
// one box naming the split, nothing written, and the cell shows the stored value again. Typed for
// April, after the split, it is written.
// Failed before: the Tax was written, the split keeping its 3.33 and its gain as they were.
TEST_P(COAHoldingTest, ATaxTypedBeforeABookedSplitPaidPartlyInCashIsRefusedNamingIt) {
    const struct Case {
        int month;
        const char* says; // the split's share of the tax basis as booked and its day's now ("": written)
        double stored;    // the month's Tax as stored before
    } cases[] = {
        {2, "3.33 of the tax basis, where its day's share is now 8.13", 410},
        {3, "3.33 of the tax basis, where its day's share is now 8.16", 406.67},
        {4, "", 406.67},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed for month " << c.month);
        ResetDatabase();
        for (const char* table : {"Transactions", "Distributions", "Memos"})
            Exec(QString("DELETE FROM %1").arg(table));
        SeedSorted();
        Exec("UPDATE Accounts SET Qty = 61, Cost_Basis = 406.67, Tax_Basis = 406.67 WHERE Entity_No=1 AND "
             "Account_No=3");
        QString set;
        for (int m = 0; m <= 12; ++m)
            set += QString("%1Qty%2 = %3, Cost%2 = %4, Tax%2 = %4")
                       .arg(m ? ", " : "")
                       .arg(m)
                       .arg(m < 3 ? 41 : 61)
                       .arg(m < 3 ? 410 : 406.67);
        Exec("UPDATE Balances SET " + set + " WHERE Entity_No=1 AND Account_No=3 AND Yr=2026");
        Exec("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, Trans_Date, "
             "Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, 1, 2026, 3, 1, 0, 0, "
             "'2026-03-15 00:00:00', 1, 18.69, 1, 1, 1)");
        Exec("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, Amount, Dis_Ptr, "
             "Memos) VALUES (1, 1, 2026, 1, 1, 3, -3.33, -1, NULL)");
        Exec("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, Amount, Dis_Ptr, "
             "Memos) VALUES (1, -1, 2026, 1, 2, 0, 0, 1, '3 for 2: 41 -> 61 shares')");
        Exec("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, Amount, Dis_Ptr, "
             "Memos) VALUES (1, 1, 2026, 1, 3, 7, -15.36, 0, NULL)");
        Exec("INSERT INTO Memos (Entity_No, Memo_No, Yr, Memos, Inv_Date, Qty, Memo_Type, Tax_Basis, Symbol, "
             "Memo_Ptr) VALUES (1, 1, 2026, 'Split Qty', '2026-03-15 00:00:00', 20, 7, 0, 'IBM', 1)");
        testsupport::ScopedPrompter prompter;
        if (*c.says) prompter.Answer(vb::vbOK);
        mv::CurMonthNo = c.month;
        const int row = OpenOnIbm(2026);
        ASSERT_GT(row, 0);
        EXPECT_DOUBLE_EQ(Shown(21, row), c.stored);
        TypeInCell(21, row, "1000.00");
        mv::CurMonthNo = 3;
        if (!*c.says) {
            EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
            EXPECT_DOUBLE_EQ(Column("Tax", 2026, 4), 1000);
            EXPECT_DOUBLE_EQ(Column("Tax", 2026, 3), 406.67);
            continue;
        }
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.LastBox().prompt.toStdString(),
                  std::string("IBM Stock: the split of 03/15/2026 (0.5 paid in cash), transaction 1, is booked after "
                              "this change and took its share of the basis without it: ") +
                      c.says +
                      " (41 held). To book this change, void that split in the books, book this change, then "
                      "post the split again.");
        for (int m = 0; m <= 12; ++m)
            EXPECT_DOUBLE_EQ(Column("Tax", 2026, m), m < 3 ? 410 : 406.67) << "month " << m;
        EXPECT_DOUBLE_EQ(Number("SELECT Tax_Basis FROM Accounts WHERE Entity_No=1 AND Account_No=3"), 406.67);
        EXPECT_DOUBLE_EQ(Shown(21, row), c.stored);
    }
}

// A holding set up in the chart on an account that holds nothing (Qty 100, then Cost 5,000.00)
// stands in its Accounts row, so the next year's chart starts from it.
TEST_P(COAHoldingTest, AHoldingSetUpInTheChartIsThereInTheNextYear) {
    SeedSorted();
    testsupport::ScopedPrompter prompter;
    const int row = OpenOnIbm(2026);
    ASSERT_GT(row, 0);
    TypeInCell(22, row, "100");
    TypeInCell(20, row, "5000.00");
    EXPECT_DOUBLE_EQ(Number("SELECT Qty FROM Accounts WHERE Entity_No=1 AND Account_No=3"), 100);
    EXPECT_DOUBLE_EQ(Number("SELECT Cost_Basis FROM Accounts WHERE Entity_No=1 AND Account_No=3"), 5000);
    const int next = OpenOnIbm(2027);
    ASSERT_GT(next, 0);
    EXPECT_DOUBLE_EQ(Shown(22, next), 100);
    EXPECT_DOUBLE_EQ(Shown(20, next), 5000);
    mv::CurYear = 2026;
}

// Opened on a year without the account's row, after the next year sold 6 of its 10 shares: the
// chart shows the 10 held in that year, not the Accounts row's 4.
TEST_P(COAHoldingTest, TheChartOfAPastYearShowsWhatWasHeldThen) {
    SeedSorted();
    Exec("DELETE FROM Balances WHERE Entity_No=1 AND Account_No=3");
    Exec("UPDATE Accounts SET Qty = 4, Cost_Basis = 400, Tax_Basis = 400 WHERE Entity_No=1 AND Account_No=3");
    Exec("INSERT INTO Balances (Entity_No,Account_No,Yr) VALUES (1,3,2027)");
    QString set;
    for (int m = 0; m <= 12; ++m)
        set += QString("%1Qty%2 = %3, Cost%2 = %4, Tax%2 = %4")
                   .arg(m ? ", " : "")
                   .arg(m)
                   .arg(m ? 4 : 10)
                   .arg(m ? 400 : 1000);
    Exec("UPDATE Balances SET " + set + " WHERE Entity_No=1 AND Account_No=3 AND Yr=2027");
    testsupport::ScopedPrompter prompter;
    const int row = OpenOnIbm(2026);
    ASSERT_GT(row, 0);
    EXPECT_DOUBLE_EQ(Shown(22, row), 10);
    EXPECT_DOUBLE_EQ(Shown(20, row), 1000);
    EXPECT_DOUBLE_EQ(Shown(21, row), 1000);
}

// 2026 holds 10 in every month; 2027 sold 6 in January, so its later months and the Accounts row
// hold 4. A Qty of 5 typed in March 2026 would take them below zero: refused with a box naming
// the month of the later year that holds 4 (no sale is dated there), nothing written. A Qty of 7 leaves 2027 holding 1.
TEST_P(COAHoldingTest, AQtyTypedNeverTakesWhatALaterYearSoldBelowZero) {
    HoldTen(true);
    Exec("UPDATE Accounts SET Qty = 4, Cost_Basis = 400, Tax_Basis = 400 WHERE Entity_No=1 AND Account_No=3");
    QString sold;
    for (int m = 1; m <= 12; ++m)
        sold += QString("%1Qty%2 = 4, Cost%2 = 400, Tax%2 = 400").arg(m > 1 ? ", " : "").arg(m);
    Exec("UPDATE Balances SET " + sold + " WHERE Entity_No=1 AND Account_No=3 AND Yr=2027");
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    int row = OpenOnIbm(2026);
    ASSERT_GT(row, 0);
    TypeInCell(22, row, "5");
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.contains("account IBM Stock: 4 left in Jan 2027, less than the 5 taken here"))
        << prompter.LastBox().prompt.toStdString();
    for (int m = 0; m <= 12; ++m) {
        EXPECT_DOUBLE_EQ(Column("Qty", 2026, m), 10) << "2026 month " << m;
        EXPECT_DOUBLE_EQ(Column("Qty", 2027, m), m == 0 ? 10 : 4) << "2027 month " << m;
    }
    EXPECT_DOUBLE_EQ(Number("SELECT Qty FROM Accounts WHERE Entity_No=1 AND Account_No=3"), 4);
    EXPECT_DOUBLE_EQ(Shown(22, row), 10) << "the chart shows what is stored";
    row = OpenOnIbm(2026);
    TypeInCell(22, row, "7");
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_DOUBLE_EQ(Column("Qty", 2026, 3), 7);
    EXPECT_DOUBLE_EQ(Column("Qty", 2027, 5), 1);
    EXPECT_DOUBLE_EQ(Number("SELECT Qty FROM Accounts WHERE Entity_No=1 AND Account_No=3"), 1);
    mv::CurYear = 2026;
}

// A date as stored, "" for none (NULL or the table's mark for no date).
std::string DateOf(const QString& text) {
    const QString d = text.left(10);
    return d.isEmpty() || d < "1900" ? std::string() : d.toStdString();
}

class COAValuationUndoTest : public COAHoldingTest {
protected:
    // IBM Stock holds 10 shares valued 5 on 01/31/2026 in 2026's months 0 to 3, 7 on 04/30/2026
    // from April 2026 to May 2027, and 8 on 06/30/2027 from June 2027 on and in the Accounts row.
    void ValuedAprilToMay() {
        ResetDatabase();
        HoldTen(true);
        for (const int year : {2026, 2027})
            for (int m = 0; m <= 12; ++m) {
                const bool first = year == 2026 && m < 4, last = year == 2027 && m >= 6;
                Exec(QString("UPDATE Balances SET Price%1 = %2, Eval_Date%1 = '%3' WHERE Entity_No=1 AND "
                             "Account_No=3 AND Yr=%4")
                         .arg(m)
                         .arg(first ? 5 : last ? 8 : 7)
                         .arg(first ? "2026-01-31" : last ? "2027-06-30" : "2026-04-30")
                         .arg(year));
            }
        Exec("UPDATE Accounts SET Price = 8, Evaluation_Date = '2027-06-30' WHERE Entity_No=1 AND Account_No=3");
    }
    std::string Date(int year, int month) {
        return DateOf(Text(QString("SELECT Eval_Date%1 FROM Balances WHERE Entity_No=1 AND Account_No=3 AND Yr=%2")
                               .arg(month)
                               .arg(year)));
    }
    std::string AccountDate() {
        return DateOf(Text("SELECT Evaluation_Date FROM Accounts WHERE Entity_No=1 AND Account_No=3"));
    }
    // Every month's valuation and position of every year's row, and the Accounts row's.
    std::string Holding() {
        std::string all;
        for (const int year : {2025, 2026, 2027}) {
            if (Number(QString("SELECT COUNT(*) FROM Balances WHERE Entity_No=1 AND Account_No=3 AND Yr=%1")
                           .arg(year)) == 0)
                continue;
            for (int m = 0; m <= 12; ++m)
                all += QString("%1/%2: %3 @ %4, %5 for %6 (%7)\n")
                           .arg(year)
                           .arg(m)
                           .arg(Column("Price", year, m))
                           .arg(QString::fromStdString(Date(year, m)))
                           .arg(Column("Qty", year, m))
                           .arg(Column("Cost", year, m))
                           .arg(Column("Tax", year, m))
                           .toStdString();
        }
        return all + QString("Accounts: %1 @ %2, %3 for %4 (%5)")
                         .arg(Number("SELECT Price FROM Accounts WHERE Entity_No=1 AND Account_No=3"))
                         .arg(QString::fromStdString(AccountDate()))
                         .arg(Number("SELECT Qty FROM Accounts WHERE Entity_No=1 AND Account_No=3"))
                         .arg(Number("SELECT Cost_Basis FROM Accounts WHERE Entity_No=1 AND Account_No=3"))
                         .arg(Number("SELECT Tax_Basis FROM Accounts WHERE Entity_No=1 AND Account_No=3"))
                         .toStdString();
    }
    void Undo(bool ctrlZ) {
        if (ctrlZ)
            QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
        else
            QTest::keyClick(View(), Qt::Key_Escape);
        hands::Settle();
    }
};

// A Price, Entry Date or Qty typed (or a date emptied with Delete) and then undone with Esc or
// Ctrl+Z: every month, later year and the Accounts row the edit wrote hold again what they held,
// and the cell shows it. An emptied date went wherever the date it took away had gone, and no
// further: June 2027's own valuation and the Accounts row's stay when it is emptied in May 2026;
// emptied in August 2027, the Accounts row (2027's December) loses it too.
TEST_P(COAValuationUndoTest, AnUndoTakesBackEveryMonthYearAndTheAccountsRowTheEditWrote) {
    const struct Case {
        const char* what;
        int year, month, col;
        const char* typed; // nullptr: Delete
        bool ctrlZ;
        // After the edit: the date of 2026's December, of 2027's May and June, of the Accounts row.
        const char *dec2026, *may2027, *june2027, *accounts;
    } cases[] = {
        {"Entry Date, Esc", 2026, 5, 16, "05/15/2026", false, "2026-05-15", "2026-05-15", "2027-06-30", "2027-06-30"},
        {"Entry Date, Ctrl+Z", 2026, 5, 16, "05/15/2026", true, "2026-05-15", "2026-05-15", "2027-06-30",
         "2027-06-30"},
        {"Entry Date emptied in May 2026", 2026, 5, 16, nullptr, false, "", "", "2027-06-30", "2027-06-30"},
        {"Entry Date emptied in August 2027", 2027, 7, 16, nullptr, true, "2026-04-30", "2026-04-30", "2027-06-30",
         ""},
        {"Price", 2026, 5, 15, "9", false, "2026-04-30", "2026-04-30", "2027-06-30", "2027-06-30"},
        {"Qty", 2026, 5, 22, "12", true, "2026-04-30", "2026-04-30", "2027-06-30", "2027-06-30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValuedAprilToMay();
        const std::string before = Holding();
        testsupport::ScopedPrompter prompter;
        mv::CurMonthNo = c.month;
        const int row = OpenOnIbm(c.year);
        ASSERT_GT(row, 0);
        const QString shown = edit->grdAcct.CellText(c.col, row);
        if (c.typed) {
            TypeInCell(c.col, row, c.typed);
        } else {
            if (View()->isColumnHidden(c.col - 1)) ShowColumn("2 Entry Date");
            ClickGrid(c.col, row);
            QTest::keyClick(View(), Qt::Key_Delete);
            hands::Settle();
            EXPECT_EQ(Date(c.year, c.month), "") << "the month's date is emptied";
        }
        EXPECT_EQ(Date(2026, 12), c.dec2026);
        EXPECT_EQ(Date(2027, 5), c.may2027);
        EXPECT_EQ(Date(2027, 6), c.june2027);
        EXPECT_EQ(AccountDate(), c.accounts);
        ASSERT_NE(Holding(), before) << "the edit wrote";
        Undo(c.ctrlZ);
        EXPECT_EQ(Holding(), before);
        EXPECT_EQ(edit->grdAcct.CellText(c.col, row), shown);
        EXPECT_TRUE(prompter.Boxes().empty());
        mv::CurYear = 2026;
        mv::CurMonthNo = 3;
    }
}

// IBM Stock has rows for 2026 and 2027, valued 7 on 04/30/2026 throughout, and none for 2025.
// The chart on 2025 shows no valuation of a later day; a price typed there is 2025's own: 2026,
// 2027 and the Accounts row keep 7 on 04/30/2026. Its undo removes the row the price made.
TEST_P(COAValuationUndoTest, APriceTypedOnAPastYearLeavesTheLaterYearsOwnValuation) {
    ResetDatabase();
    HoldTen(true);
    for (const int year : {2026, 2027})
        for (int m = 0; m <= 12; ++m)
            Exec(QString("UPDATE Balances SET Price%1 = 7, Eval_Date%1 = '2026-04-30' WHERE Entity_No=1 AND "
                         "Account_No=3 AND Yr=%2")
                     .arg(m)
                     .arg(year));
    Exec("UPDATE Accounts SET Price = 7, Evaluation_Date = '2026-04-30' WHERE Entity_No=1 AND Account_No=3");
    const std::string before = Holding();
    testsupport::ScopedPrompter prompter;
    const int row = OpenOnIbm(2025);
    ASSERT_GT(row, 0);
    EXPECT_DOUBLE_EQ(Shown(22, row), 10) << "what was held then";
    EXPECT_DOUBLE_EQ(Shown(15, row), 0) << "no price of a later day";
    EXPECT_EQ(edit->grdAcct.CellText(16, row).trimmed(), "") << "no valuation date of a later day";
    TypeInCell(15, row, "6");
    EXPECT_DOUBLE_EQ(Column("Price", 2025, 3), 6);
    EXPECT_EQ(Date(2025, 3), "");
    for (const int year : {2026, 2027})
        for (int m = 0; m <= 12; ++m) {
            EXPECT_DOUBLE_EQ(Column("Price", year, m), 7) << year << " month " << m;
            EXPECT_EQ(Date(year, m), "2026-04-30") << year << " month " << m;
        }
    EXPECT_DOUBLE_EQ(Number("SELECT Price FROM Accounts WHERE Entity_No=1 AND Account_No=3"), 7);
    EXPECT_EQ(AccountDate(), "2026-04-30");
    QTest::keyClick(View(), Qt::Key_Escape);
    hands::Settle();
    EXPECT_EQ(Holding(), before);
    EXPECT_DOUBLE_EQ(Number("SELECT COUNT(*) FROM Balances WHERE Entity_No=1 AND Account_No=3 AND Yr=2025"), 0);
    EXPECT_TRUE(prompter.Boxes().empty());
    mv::CurYear = 2026;
}

// A date the Entry Date cell cannot read, or one outside 01/01/1980 to 12/31/2079, is refused
// with one box naming it, whether it is ended with Enter or left open when the window is closed
// (File > Close): nothing is written, the cell keeps its date, and the close does not go on over
// it.
TEST_P(COAValuationUndoTest, ADateTheChartCannotReadIsRefusedWithABoxNamingIt) {
    const struct Case {
        const char* typed;
        const char* route; // "Enter", "File|Close"
    } cases[] = {
        {"13/45/2026", "Enter"},      {"2026-05-15", "Enter"},      {"05/15/2080", "Enter"},
        {"05/15/1929", "Enter"},      {"13/45/2026", "File|Close"}, {"2026-05-15", "File|Close"},
        {"05/15/2080", "File|Close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " then " + c.route);
        ValuedAprilToMay();
        const std::string before = Holding();
        testsupport::ScopedPrompter prompter;
        mv::CurMonthNo = 5;
        const int row = OpenOnIbm(2026);
        ASSERT_GT(row, 0);
        const QString shown = edit->grdAcct.CellText(16, row);
        if (View()->isColumnHidden(15)) ShowColumn("2 Entry Date");
        prompter.Answer(vb::vbOK);
        if (QString(c.route) == "Enter") {
            TypeInCell(16, row, c.typed);
        } else {
            hands::ClickCell(View(), row - 1, 15);
            hands::ReplaceInCell(View(), row - 1, 15, c.typed, Qt::Key_unknown);
            ASSERT_TRUE(hands::ClickMenu(edit.get(), c.route));
            hands::Settle();
            EXPECT_TRUE(edit->isVisible()) << "the close stops at the refused date";
        }
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        const QString box = prompter.LastBox().prompt;
        EXPECT_TRUE(box.contains(c.typed)) << box.toStdString();
        EXPECT_TRUE(box.contains("Entry Date of IBM STOCK") || box.contains("Entry Date of IBM Stock"))
            << box.toStdString();
        EXPECT_TRUE(box.contains("is not a date")) << box.toStdString();
        EXPECT_EQ(Holding(), before) << "nothing written";
        EXPECT_EQ(edit->grdAcct.CellText(16, row), shown);
        edit.reset();
        mv::CurMonthNo = 3;
    }
}

// A Price typed in May 2026 is carried into the later months, 2027 and the Accounts row; an edit
// then refused in the same row (a Qty that would take 2027 below zero, which refills the grid; a
// date or a number the cells cannot read) leaves that Price's undo as it was: Esc on the Price
// takes back every value it wrote, with no box but the refusal's.
TEST_P(COAValuationUndoTest, AnUndoSurvivesAnEditRefusedInItsRow) {
    const struct Case {
        const char* what;
        int col;
        const char* typed;
    } cases[] = {
        {"a Qty 2027 cannot give", 22, "5"},
        {"a date the cell cannot read", 16, "13/45/2026"},
        {"a Qty that is no number", 22, "ten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValuedAprilToMay();
        // 2027 sold 6 of the 10 in January: it and the Accounts row hold 4.
        QString sold;
        for (int m = 1; m <= 12; ++m)
            sold += QString("%1Qty%2 = 4").arg(m > 1 ? ", " : "").arg(m);
        Exec("UPDATE Balances SET " + sold + " WHERE Entity_No=1 AND Account_No=3 AND Yr=2027");
        Exec("UPDATE Accounts SET Qty = 4 WHERE Entity_No=1 AND Account_No=3");
        const std::string before = Holding();
        testsupport::ScopedPrompter prompter;
        mv::CurMonthNo = 5;
        const int row = OpenOnIbm(2026);
        ASSERT_GT(row, 0);
        const QString price = edit->grdAcct.CellText(15, row);
        TypeInCell(15, row, "9");
        ASSERT_NE(Holding(), before) << "the price is written";
        const std::string priced = Holding();
        prompter.Answer(vb::vbOK);
        TypeInCell(c.col, row, c.typed);
        ASSERT_EQ(prompter.Boxes().size(), 1u) << "the refusal's box";
        EXPECT_EQ(Holding(), priced) << "the refused edit wrote nothing";
        ClickGrid(15, row);
        Undo(false);
        EXPECT_EQ(Holding(), before);
        EXPECT_EQ(edit->grdAcct.CellText(15, row), price);
        EXPECT_EQ(prompter.Boxes().size(), 1u) << prompter.LastBox().prompt.toStdString();
        edit.reset();
        mv::CurMonthNo = 3;
    }
}

// A Qty typed on a year without the account's row (2025) makes that row and carries into 2026,
// 2027 and the Accounts row. Its undo, with nobody else writing (this window's own Cost typed on
// the row after it included), takes the Qty back with no box. When another user then changes one
// month the edit wrote, the undo writes nothing and its one box names the value, the month and
// year, what is stored now and what the edit left: never the cell's own value twice.
TEST_P(COAValuationUndoTest, AnUndoOfAQtyOnAYearRowItMadeNamesWhatDiffersAndWhere) {
    {
        SCOPED_TRACE("this window's Cost typed after the Qty");
        ValuedAprilToMay();
        testsupport::ScopedPrompter prompter;
        mv::CurMonthNo = 3;
        const int row = OpenOnIbm(2025);
        ASSERT_GT(row, 0);
        TypeInCell(22, row, "12");
        TypeInCell(20, row, "1,500.00");
        ASSERT_DOUBLE_EQ(Column("Cost", 2025, 3), 1500);
        ClickGrid(22, row);
        Undo(false);
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        for (const int year : {2026, 2027})
            for (int m = 0; m <= 12; ++m)
                EXPECT_DOUBLE_EQ(Column("Qty", year, m), 10) << year << "/" << m;
        EXPECT_DOUBLE_EQ(Number("SELECT Qty FROM Accounts WHERE Entity_No=1 AND Account_No=3"), 10);
        edit.reset();
        mv::CurYear = 2026;
    }
    for (const bool otherWrites : {false, true}) {
        SCOPED_TRACE(otherWrites ? "another user changed 2027's month 7" : "nobody else wrote");
        ValuedAprilToMay();
        const std::string before = Holding();
        testsupport::ScopedPrompter prompter;
        mv::CurMonthNo = 3;
        const int row = OpenOnIbm(2025);
        ASSERT_GT(row, 0);
        TypeInCell(22, row, "12");
        ASSERT_DOUBLE_EQ(Column("Qty", 2025, 3), 12);
        ASSERT_DOUBLE_EQ(Column("Qty", 2027, 7), 12) << "carried into the later years";
        if (otherWrites) {
            Exec("UPDATE Balances SET Qty7 = 15 WHERE Entity_No=1 AND Account_No=3 AND Yr=2027");
            prompter.Answer(vb::vbOK);
        }
        const std::string written = Holding();
        Undo(false);
        if (!otherWrites) {
            EXPECT_EQ(Holding(), before);
            EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        } else {
            EXPECT_EQ(Holding(), written) << "nothing taken back";
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            const QString box = prompter.LastBox().prompt;
            EXPECT_TRUE(box.contains("Qty of month 7 of 2027: stored now 15.00, left by the edit 12.00"))
                << box.toStdString();
            EXPECT_FALSE(box.contains("Shown here")) << box.toStdString();
        }
        edit.reset();
        mv::CurYear = 2026;
    }
}

// Dates the books' packed dates cannot hold (before 1980, after 2079, in 2044), typed into Entry
// Date or Date Acquired or pasted there, are refused with a box naming the range: nothing is
// written, never another century's date. A pasted text that is no date is told too. Dates of
// 1985 and 2075 are the controls.
TEST_P(COAValuationUndoTest, ADateTheBooksCannotHoldIsRefusedTypedOrPasted) {
    const struct Case {
        int col;
        const char* text;
        bool paste;
        const char* stored; // "" when refused
    } cases[] = {
        {16, "01/15/1975", false, ""},          {19, "01/15/1975", false, ""},
        {16, "06/01/2044", false, ""},          {19, "06/01/2044", true, ""},
        {16, "12/31/1929", true, ""},           {19, "12/31/1929", true, ""},
        {16, "soon", true, ""},                 {19, "01/01/2080", false, ""},
        {16, "01/15/2075", false, "2075-01-15"}, {19, "01/15/1985", true, "1985-01-15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.paste ? " pasted" : " typed") + " in column " + std::to_string(c.col));
        ValuedAprilToMay();
        const std::string before = Holding();
        const QString column = c.col == 16 ? "Evaluation_Date" : "Date_Acquired";
        const QString query = "SELECT " + column + " FROM Accounts WHERE Entity_No=1 AND Account_No=3";
        const std::string storedBefore = DateOf(Text(query));
        testsupport::ScopedPrompter prompter;
        mv::CurMonthNo = 5;
        const int row = OpenOnIbm(2026);
        ASSERT_GT(row, 0);
        const bool refused = *c.stored == '\0';
        if (refused) prompter.Answer(vb::vbOK);
        if (View()->isColumnHidden(c.col - 1)) ShowColumn(View()->model()->headerData(c.col - 1, Qt::Horizontal).toString());
        if (c.paste) {
            desk::ClipboardSetText(c.text);
            ClickGrid(c.col, row);
            QTest::keyClick(View(), Qt::Key_V, Qt::ControlModifier);
            hands::Settle();
        } else {
            TypeInCell(c.col, row, c.text);
        }
        if (refused) {
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            const QString box = prompter.LastBox().prompt;
            EXPECT_TRUE(box.contains(c.text)) << box.toStdString();
            EXPECT_TRUE(box.contains("from 01/01/1980 to 12/31/2079")) << box.toStdString();
            EXPECT_EQ(Holding(), before) << "nothing written";
            EXPECT_EQ(DateOf(Text(query)), storedBefore);
        } else {
            EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
            EXPECT_EQ(DateOf(Text(query)), c.stored);
        }
        edit.reset();
        mv::CurMonthNo = 3;
        mv::CurYear = 2026;
    }
}

// A Qty typed on 2025, which has no row yet, makes 2025's row; a Price or Cost typed into that row
// afterwards, then Esc on the Qty: the Qty's undo takes back only the Qty (2025's months, 2026,
// 2027 and the Accounts row hold their shares again) and the Price or Cost typed stays in 2025's
// row. Esc on the Price first, then on the Qty: the books are as before, 2025's row gone.
TEST_P(COAValuationUndoTest, TheUndoOfAQtyThatMadeAYearsRowLeavesWhatWasTypedThereAfter) {
    const struct Case {
        const char* what;
        int col;
        const char* typed;
        const char* column; // where the later value is kept in 2025's row
        double kept;
        bool laterUndoneFirst;
    } cases[] = {
        {"Price", 15, "9", "Price", 9, false},
        {"Cost", 20, "1,500.00", "Cost", 1500, false},
        {"Price undone first", 15, "9", "Price", 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValuedAprilToMay();
        const std::string before = Holding();
        testsupport::ScopedPrompter prompter;
        mv::CurMonthNo = 3;
        const int row = OpenOnIbm(2025);
        ASSERT_GT(row, 0);
        TypeInCell(22, row, "12");
        ASSERT_DOUBLE_EQ(Column("Qty", 2025, 3), 12);
        TypeInCell(c.col, row, c.typed);
        ASSERT_DOUBLE_EQ(Column(c.column, 2025, 3), c.kept);
        if (c.laterUndoneFirst) {
            ClickGrid(c.col, row);
            Undo(false);
        }
        ClickGrid(22, row);
        Undo(false);
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        for (const int year : {2026, 2027})
            for (int m = 0; m <= 12; ++m)
                EXPECT_DOUBLE_EQ(Column("Qty", year, m), 10) << year << "/" << m;
        EXPECT_DOUBLE_EQ(Number("SELECT Qty FROM Accounts WHERE Entity_No=1 AND Account_No=3"), 10);
        if (c.laterUndoneFirst) {
            EXPECT_EQ(Holding(), before) << "2025's row goes with the last undo";
        } else {
            EXPECT_DOUBLE_EQ(Number("SELECT COUNT(*) FROM Balances WHERE Entity_No=1 AND Account_No=3 AND Yr=2025"), 1)
                << "2025's row keeps what was typed there after the Qty";
            EXPECT_DOUBLE_EQ(Column(c.column, 2025, 3), c.kept);
            EXPECT_DOUBLE_EQ(Column("Qty", 2025, 3), 10) << "as the row was made, without the Qty typed";
        }
        edit.reset();
        mv::CurYear = 2026;
    }
}

// A Price, an Entry Date or a Tax typed on 2025, which has no row yet, makes 2025's row; a Qty,
// Cost, Tax or Price typed there after it. Each undo (Ctrl+Z on its cell), in either order, takes
// back its own columns alone: after the first the books hold what the other edit alone would have
// left; the second takes back the row too, whichever edit made it, and the books hold what they
// held. Unvalued, the Price is carried into 2026, 2027 and the Accounts row; valued (the
// control), 2026's own valuation stops it.
TEST_P(COAValuationUndoTest, TheUndoOfTheEditsOnAYearsRowTheFirstMadeTakesBackEachAndTheRow) {
    const struct Case {
        const char* what;
        int col;
        const char* typed;
        bool valued;
        int first = 15; // the edit that makes the row: 15 Price, 16 Entry Date, 21 Tax
        const char* firstTyped = "9";
    } laters[] = {{"Qty after a Price", 22, "12", false},
                  {"Cost after a Price", 20, "1,500.00", false},
                  {"Qty after a Price, valued", 22, "12", true},
                  {"Qty after an Entry Date", 22, "12", false, 16, "03/15/2025"},
                  {"Price after an Entry Date", 15, "9", false, 16, "03/15/2025"},
                  {"Price after an Entry Date, valued", 15, "9", true, 16, "03/15/2025"},
                  {"Price after a Tax", 15, "9", false, 21, "1,500.00"},
                  {"Tax after a Price", 21, "1,500.00", false}};
    bool valued = false;
    const auto seed = [&] {
        if (valued) {
            ValuedAprilToMay();
            return;
        }
        ResetDatabase();
        HoldTen(true);
    };
    // The books with the edits typed in March 2025 (column, text), none undone.
    const auto typedAlone = [&](const std::vector<std::pair<int, const char*>>& edits) {
        seed();
        mv::CurMonthNo = 3;
        const int row = OpenOnIbm(2025);
        EXPECT_GT(row, 0);
        for (const auto& [col, text] : edits)
            TypeInCell(col, row, text);
        const std::string held = Holding();
        edit.reset();
        mv::CurYear = 2026;
        return held;
    };
    for (const Case& later : laters)
        for (const bool firstUndoneFirst : {true, false}) {
            valued = later.valued;
            SCOPED_TRACE(std::string(later.what) + (firstUndoneFirst ? ", the first undone first" : ", the first undone last"));
            const std::string firstAlone = typedAlone({{later.first, later.firstTyped}});
            const std::string laterAlone = typedAlone({{later.col, later.typed}});
            seed();
            const std::string before = Holding();
            ASSERT_EQ(Number("SELECT COUNT(*) FROM Balances WHERE Entity_No=1 AND Account_No=3 AND Yr=2025"), 0);
            testsupport::ScopedPrompter prompter;
            mv::CurMonthNo = 3;
            const int row = OpenOnIbm(2025);
            ASSERT_GT(row, 0);
            TypeInCell(later.first, row, later.firstTyped);
            ASSERT_NE(Holding(), before);
            TypeInCell(later.col, row, later.typed);
            ASSERT_NE(Holding(), laterAlone);
            ASSERT_NE(Holding(), firstAlone);
            for (const int col : firstUndoneFirst ? std::vector<int>{later.first, later.col}
                                                  : std::vector<int>{later.col, later.first}) {
                ClickGrid(col, row);
                Undo(true);
                EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
                prompter.Clear();
                if (col == (firstUndoneFirst ? later.first : later.col))
                    EXPECT_EQ(Holding(), firstUndoneFirst ? laterAlone : firstAlone) << "after the first undo";
            }
            EXPECT_EQ(Holding(), before) << "2025's row goes with the last undo";
            edit.reset();
            mv::CurYear = 2026;
        }
    // The control: a value another writer put in the row since (a budget) keeps the row, the
    // edits' own values taken back around it.
    valued = false;
    seed();
    const std::string before = Holding();
    testsupport::ScopedPrompter prompter;
    mv::CurMonthNo = 3;
    const int row = OpenOnIbm(2025);
    ASSERT_GT(row, 0);
    TypeInCell(15, row, "9");
    TypeInCell(22, row, "12");
    Exec("UPDATE Balances SET Budget5 = 250 WHERE Entity_No=1 AND Account_No=3 AND Yr=2025");
    for (const int col : {22, 15}) {
        ClickGrid(col, row);
        Undo(true);
    }
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    ASSERT_EQ(Number("SELECT COUNT(*) FROM Balances WHERE Entity_No=1 AND Account_No=3 AND Yr=2025"), 1);
    EXPECT_DOUBLE_EQ(Number("SELECT Budget5 FROM Balances WHERE Entity_No=1 AND Account_No=3 AND Yr=2025"), 250);
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(Column("Price", 2025, m), Column("Price", 2025, 0)) << m;
        EXPECT_EQ(Column("Qty", 2025, m), Column("Qty", 2025, 0)) << m;
    }
    const std::string after = Holding();
    EXPECT_EQ(after.substr(after.find("2026/")), before.substr(before.find("2026/")));
    edit.reset();
    mv::CurYear = 2026;
}

// An Entry Date and a Price typed in one month, each undone with Ctrl+Z in either order: after the
// first undo the books hold what the other edit alone would have left, after the second what they
// held. An Entry Date later than the months after it hold (05/15/2027 typed in March 2026; or
// 03/15/2026 typed in 2025, which has no row yet) carries the month's valuation over them, and a
// Price typed after it goes with it; the date's undo takes that price back from them too, since
// the Price alone stops where their own valuation begins. The controls: the Price typed first,
// and a date that leaves February and March sharing one valuation (the Price alone reaches March).
TEST_P(COAValuationUndoTest, TheUndoOfADateTakesBackThePriceCarriedOnlyWithIt) {
    const struct Case {
        const char* what;
        int year, month;
        std::pair<int, const char*> first, second;
    } cases[] = {
        {"a date in 2027, then a Price", 2026, 3, {16, "05/15/2027"}, {15, "9"}},
        {"a date in 2026 on 2025, then a Price", 2025, 3, {16, "03/15/2026"}, {15, "9"}},
        {"a Price, then a date in 2027", 2026, 3, {15, "9"}, {16, "05/15/2027"}},
        {"a date in March typed in February, then a Price", 2026, 2, {16, "03/20/2026"}, {15, "9"}},
    };
    for (const Case& c : cases)
        for (const bool firstUndoneFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (firstUndoneFirst ? ", the first undone first" : ", the first undone last"));
            const auto typedAlone = [&](const std::pair<int, const char*>& e) {
                ValuedAprilToMay();
                mv::CurMonthNo = c.month;
                const int row = OpenOnIbm(c.year);
                EXPECT_GT(row, 0);
                TypeInCell(e.first, row, e.second);
                const std::string held = Holding();
                edit.reset();
                mv::CurYear = 2026;
                return held;
            };
            const std::string firstAlone = typedAlone(c.first), secondAlone = typedAlone(c.second);
            ValuedAprilToMay();
            const std::string before = Holding();
            testsupport::ScopedPrompter prompter;
            mv::CurMonthNo = c.month;
            const int row = OpenOnIbm(c.year);
            ASSERT_GT(row, 0);
            TypeInCell(c.first.first, row, c.first.second);
            TypeInCell(c.second.first, row, c.second.second);
            ASSERT_NE(Holding(), firstAlone);
            ASSERT_NE(Holding(), secondAlone);
            const int undoneFirst = firstUndoneFirst ? c.first.first : c.second.first;
            ClickGrid(undoneFirst, row);
            Undo(true);
            EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
            EXPECT_EQ(Holding(), firstUndoneFirst ? secondAlone : firstAlone) << "after the first undo";
            ClickGrid(undoneFirst == c.first.first ? c.second.first : c.first.first, row);
            Undo(true);
            EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
            EXPECT_EQ(Holding(), before);
            edit.reset();
            mv::CurYear = 2026;
            mv::CurMonthNo = 3;
        }
}

} // namespace

MARAVEL_DB_ENGINES(COAHoldingTest);
MARAVEL_DB_ENGINES(COAValuationUndoTest);
