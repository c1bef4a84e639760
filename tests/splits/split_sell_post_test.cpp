// A sell split over three lots of a security on both engines, end to end: the lots read from
// the books, the window's FIFO allocation, the review rows, and the posting that leaves each
// lot with what remains and the gain in the gain account.
#include "data/accounts/account_index.h"
#include "data/accounts/format_classes.h"
#include "data/core/sql_connection.h"
#include "data/transactions/record_wrappers.h"
#include "engine/core/engine_hooks.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/post_driver.h"
#include "engine/core/posting_hooks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "options/trn_options.h"
#include "platform/db/recordset.h"
#include "platform/vb/vb_clock.h"
#include "shell/globals.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_rows.h"
#include "splits/split_sell.h"
#include "platform/grid/grid_views.h"
#include "support/hands.h"
#include "support/core_db.h"
#include "support/scripted.h"
#include "accounts/select/act_list.h"
#include "accounts/select/act_list_table.h"
#include "accounts/select/act_find.h"
#include "ui/toolkit/spread_helpers.h"
#include "qualifiers/acct_qualifier.h"

#include <QMap>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mv;

namespace {

class SplitSellPost : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CurEntityNo = 1;
        CurYear = 2004;
        CurMonthNo = 3;
        ResetPostingHooks();
        ResetTrnEngineHooks();
        ResetSplitSell();
        ResetActList();
        ResetActListDriver();
        SetSplitRowRange(0, 0);
        Seed();
        clock_ = std::make_unique<vb::FakeClock>();
    }
    void TearDown() override {
        clock_.reset();
        CoreDbTest::TearDown();
    }
    void Lot(int no, const QString& name, double qty, double basis, const QString& acquired) {
        Exec(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type, Qty, "
                     "Tax_Basis, Cost_Basis, Account_Desc, Date_Acquired) VALUES (1, %1, '%2', 2701, 7, %3, %4, %4, "
                     "'ACME', '%5 00:00:00')")
                 .arg(no)
                 .arg(name)
                 .arg(qty)
                 .arg(basis)
                 .arg(acquired));
        QString bal = "INSERT INTO Balances (Entity_No, Account_No, Yr";
        QString vals = QString("VALUES (1, %1, 2004").arg(no);
        for (int m = 0; m <= 12; ++m) {
            bal += QString(", Balance%1, Cost%1, Tax%1, Qty%1").arg(m);
            vals += QString(", %1, %1, %1, %2").arg(basis).arg(qty);
        }
        Exec(bal + ") " + vals + ")");
    }
    void Seed() {
        Exec("INSERT INTO Entity (Entity_No, Entity_Name) VALUES (1, 'Test')");
        Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
             "VALUES (1, 5, 'Broker Cash', 1000, 44)");
        Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
             "VALUES (1, 50, 'Capital Gains', 20500, 0)");
        Lot(40, "ACME Lot A", 60, 3000, "2002-01-10");
        Lot(41, "ACME Lot B", 70, 4200, "2002-06-01");
        Lot(42, "ACME Lot C", 30, 1200, "2003-12-01");
        const int order[] = {40, 41, 42, 5, 50}; // by name
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 5, 0)");
        for (int i = 0; i < 5; ++i)
            Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                     .arg(order[i])
                     .arg(i + 1));
        Exec("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, Group_No) "
             "VALUES (1, 0, 4, 0, 0, 0, 0)");
        const int chart[] = {40, 41, 42};
        for (int i = 0; i < 3; ++i)
            Exec(QString("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, "
                         "Group_No) VALUES (1, %1, 2701, 0, 4, 3, %2)")
                     .arg(i + 1)
                     .arg(chart[i]));
        Exec("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, Group_No) "
             "VALUES (1, 4, 20500, 15, 4, 0, 50)");
        // Short- and long-term gains and the unrealized gain all go to account 50.
        SysSettings[44] = 50;
        SysSettings[63] = 50;
        SysSettings[64] = 50;
        EngineLoaders().maxActNo = [] { return 50L; };
        InitTrnEngine(5, 3);
        LoadActIdx();
        SetupTrnGrid();
        ReviewGrid().SetMaxRows(0);
        ExistingGrid().SetMaxRows(0);
    }
    int SellRow() {
        auto& g = ReviewGrid();
        const int row = g.MaxRows() + 1;
        g.SetMaxRows(row);
        SetTrnCell(ColRawCode, row, "sl");
        SetTrnCell(ColID, row, "Dep");
        SetTrnCell(ColDate, row, "03/20/2004");
        SetTrnCell(ColPayee, row, "Broker");
        SetTrnCell(ColPayNo, row, "3");
        SetTrnCell(ColStatus, row, "C");
        SetTrnCell(ColDeposit, row, "6000.00");
        SetTrnCell(ColAccount, row, "ACME Lot A");
        SetTrnCell(ColActNo, row, "40");
        SetTrnCell(ColQty, row, "100");
        SetTrnCell(ColSymbol, row, "ACME");
        SetTrnCell(ColBuySoldDate, row, "03/20/2004");
        CheckPostRow(row);
        SetSpreadActiveCell(g, ColDate, row);
        return row;
    }
    // A sale row of the lot, dated on its day, in the year and month the user started on.
    int SaleRow(const QString& lot, int actNo, const QString& qty, const QString& amount, const QString& date) {
        const int row = SellRow();
        SetTrnCell(ColAccount, row, lot);
        SetTrnCell(ColActNo, row, QString::number(actNo));
        SetTrnCell(ColQty, row, qty);
        SetTrnCell(ColDeposit, row, amount);
        SetTrnCell(ColDate, row, date);
        SetTrnCell(ColBuySoldDate, row, date);
        SetTrnCell(ColCapGainActNo, row, "50");
        CheckPostRow(row);
        return row;
    }
    void StartOn(int year, int month) {
        CurYear = year;
        CurMonthNo = month;
        SetPostMonthNo(month);
        ReviewGrid().SetMaxRows(0);
        InvalidateActList();
    }
    void PostSale(const QString& lot, int actNo, const QString& qty, const QString& amount, const QString& date) {
        const int r = SaleRow(lot, actNo, qty, amount, date);
        PostTransactions(r, r);
        ASSERT_EQ(GetTrnCell(ColPost, r), "Posted") << date.toStdString();
    }
    // The lots Split Sell offers for the sale row (name and Qty Available), FIFO chosen and OK
    // pressed: the rows it makes name their lots.
    QMap<QString, QString> SplitFifo(int row) { return SplitBy(row, 1); }
    // The same with the selling method given (1 FIFO, 2 LIFO).
    QMap<QString, QString> SplitBy(int row, short method) {
        QMap<QString, QString> offered;
        SetSpreadActiveCell(ReviewGrid(), ColDate, row);
        QTimer::singleShot(0, [&] {
            frmMVSplitSecActList* w = ShownSplitSellWindow();
            ASSERT_NE(w, nullptr);
            for (int r = 1; r < w->flexActList->Rows(); ++r)
                if (!w->flexActList->RowHidden(r))
                    offered[w->flexActList->TextMatrix(r, 0)] = w->flexActList->TextMatrix(r, LotQtyAvailable);
            if (method != 1) w->cmdTrans[size_t(method)]->click();
            w->cmdListBox[1]->click();
        });
        qint32 position = 0;
        SplitSellSecurity(position, GetTrnCell(ColAccount, row), "ACME", method);
        return offered;
    }
    // The rows of the review grid from `first` on that sell, split or not, and are not posted.
    std::vector<int> UnpostedSaleRows(int first = 1) {
        std::vector<int> rows;
        for (int r = first; r <= ReviewGrid().MaxRows(); ++r)
            if (GetTrnCell(ColRawCode, r) == "sl" && GetTrnCell(ColPost, r) != "Posted") rows.push_back(r);
        return rows;
    }
    // A sale split by the method and every row it made posted.
    void SplitAndPost(const QString& qty, const QString& amount, const QString& date, short method,
                      const char* offeredA) {
        const int r = SaleRow("ACME Lot A", 40, qty, amount, date);
        EXPECT_EQ(SplitBy(r, method).value("ACME Lot A"), offeredA) << date.toStdString();
        const std::vector<int> rows = UnpostedSaleRows(r);
        ASSERT_FALSE(rows.empty());
        for (int row : rows)
            CheckPostRow(row);
        PostTransactions(rows.front(), rows.back());
        for (int row : rows)
            EXPECT_EQ(GetTrnCell(ColPost, row), "Posted") << date.toStdString() << " row " << row;
    }
    double Qty(int account, int year, int month) {
        return Scalar(QString("SELECT Qty%1 FROM Balances WHERE Entity_No = 1 AND Yr = %2 AND Account_No = %3")
                          .arg(month)
                          .arg(year)
                          .arg(account));
    }
    // What the account holds: nothing once it is the record of a sale (which keeps the quantity
    // it sold).
    double Held(int account) {
        if (IsSoldFt(qint16(Scalar(QString("SELECT Format_Type FROM Accounts WHERE Account_No = %1").arg(account)))))
            return 0;
        return Scalar(QString("SELECT Qty FROM Accounts WHERE Entity_No = 1 AND Account_No = %1").arg(account));
    }
    // The least quantity any month of any year's row or the Accounts row holds of the account.
    double LeastHeld(int account) {
        double least = Scalar(QString("SELECT Qty FROM Accounts WHERE Entity_No = 1 AND Account_No = %1").arg(account));
        for (int year : {2004, 2005})
            for (int m = 0; m <= 12; ++m)
                least = std::min(least, Qty(account, year, m));
        return least;
    }
    // What lots A and B hold at the end, whatever order the sales of 70 of them were posted in:
    // lot A nothing anywhere, lot B 60 of its 70 with their basis.
    void ExpectLotsAAndBAfterSeventySold() {
        EXPECT_DOUBLE_EQ(Held(40), 0);
        EXPECT_GE(LeastHeld(40), 0) << "no month of lot A below zero";
        EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 41"), 60);
        EXPECT_DOUBLE_EQ(Scalar("SELECT Tax_Basis FROM Accounts WHERE Account_No = 41"), 3600);
        EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 42"), 30);
    }
    double Scalar(const QString& sql) {
        db::Recordset rs(SQLConn());
        rs.Open(sql);
        if (rs.Eof()) return 0;
        return rs.Value(0).toDouble();
    }
    double Balance(int account, int month) {
        return Scalar(QString("SELECT Balance%1 FROM Balances WHERE Entity_No = 1 AND Yr = 2004 AND Account_No = %2")
                          .arg(month)
                          .arg(account));
    }
    std::unique_ptr<vb::FakeClock> clock_;
};

} // namespace

TEST_P(SplitSellPost, FifoSplitPostsEachLotAndItsGain) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(1);
    const int r = SellRow();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        frmMVSplitSecActList* w = ShownSplitSellWindow();
        ASSERT_NE(w, nullptr);
        shown = true;
        // Only the three lots of the security are listed.
        int visible = 0;
        for (int row = 1; row < w->flexActList->Rows(); ++row)
            if (!w->flexActList->RowHidden(row)) ++visible;
        EXPECT_EQ(visible, 3);
        EXPECT_EQ(w->flexTotal->TextMatrix(1, LotQtyToSell), "0");
        w->cmdListBox[1]->click();
    });
    qint32 position = 0;
    short method = 1;
    const qint32 chosen = SplitSellSecurity(position, "ACME Lot A", "ACME", method);
    ASSERT_TRUE(shown);
    EXPECT_GT(chosen, 0);
    ASSERT_EQ(GetTrnCell(ColAccount, r), "ACME Lot A");
    ASSERT_EQ(GetTrnCell(ColAccount, r + 1), "ACME Lot B");
    EXPECT_EQ(GetTrnCell(ColAccount, r + 2), "");
    // The gain cells: A sold whole at 3,600 over 3,000; B 40 of 70 at 2,400 over 2,400.
    EXPECT_DOUBLE_EQ(GetTrnCell(ColCapGainAmt, r).remove(',').toDouble(), 600);
    EXPECT_DOUBLE_EQ(GetTrnCell(ColCapGainAmt, r + 1).remove(',').toDouble(), 0);
    CheckPostRow(r);
    CheckPostRow(r + 1);
    PostTransactions(1, 2);
    // Lot B keeps 30 units and 30/70 of its cost; lot C is untouched.
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 41"), 30);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Tax_Basis FROM Accounts WHERE Account_No = 41"), 1800);
    EXPECT_DOUBLE_EQ(Balance(41, 3), 1800);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 42"), 30);
    EXPECT_DOUBLE_EQ(Balance(42, 3), 1200);
    // Lot A is sold out: nothing of it is left in the books of the month.
    EXPECT_DOUBLE_EQ(Balance(40, 3), 0);
    // Proceeds in broker cash, the gain in the gain account (a credit).
    EXPECT_DOUBLE_EQ(Balance(5, 3), 6000);
    EXPECT_DOUBLE_EQ(Balance(50, 3), -600);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions"), 2);
}

// January 2005 sells 40 of lot A's 60; the December 2004 sale of the other 20, posted after it,
// leaves lot A nothing in 2005 too. February's FIFO sale of 30 then takes them from lot B: lot A
// is offered with nothing to sell.
TEST_P(SplitSellPost, ALateDecemberSaleLeavesTheNextYearsFifoNothingOfTheLotSold) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(1);
    StartOn(2005, 1);
    PostSale("ACME Lot A", 40, "40", "2400.00", "01/12/2005");
    StartOn(2004, 12);
    PostSale("ACME Lot A", 40, "20", "1200.00", "12/22/2004");
    StartOn(2005, 2);
    const int r = SaleRow("ACME Lot A", 40, "30", "1800.00", "02/10/2005");
    const QMap<QString, QString> offered = SplitFifo(r);
    EXPECT_EQ(offered.value("ACME Lot A"), "") << "lot A holds nothing in February 2005";
    EXPECT_EQ(offered.value("ACME Lot B"), "70");
    EXPECT_EQ(GetTrnCell(ColAccount, r), "ACME Lot B");
    EXPECT_EQ(GetTrnCell(ColQty, r).remove(',').toDouble(), 30);
    EXPECT_EQ(GetTrnCell(ColAccount, r + 1), "");
    EXPECT_TRUE(prompter.Boxes().empty());
}

// Started on December 2004 after lot D was bought on 01/12/2005: a sale of 12/22/2004 is offered
// the lots held that day only, and FIFO sells from them.
TEST_P(SplitSellPost, ASaleIsOfferedOnlyTheLotsHeldOnItsDay) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(1);
    // Lot D: bought in January 2005, its Accounts row and its 2005 row hold it, 2004 none.
    Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type, Qty, Tax_Basis, "
         "Cost_Basis, Account_Desc, Date_Acquired) VALUES (1, 43, 'ACME Lot D', 2701, 7, 10, 700, 700, 'ACME', "
         "'2005-01-12 00:00:00')");
    QString bal = "INSERT INTO Balances (Entity_No, Account_No, Yr", vals = "VALUES (1, 43, 2005";
    for (int m = 0; m <= 12; ++m) {
        bal += QString(", Balance%1, Cost%1, Tax%1, Qty%1").arg(m);
        vals += m == 0 ? ", 0, 0, 0, 0" : ", 700, 700, 700, 10";
    }
    Exec(bal + ") " + vals + ")");
    Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 43, 6)");
    Exec("UPDATE AccountIdx SET Account_No = 6 WHERE Index_No = 0");
    Exec("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, Group_No) "
         "VALUES (1, 5, 2701, 0, 4, 3, 43)");
    Exec("UPDATE COAIdx SET Account_Code = 5 WHERE Index_No = 0");
    LoadActIdx();
    StartOn(2004, 12);
    const int r = SaleRow("ACME Lot C", 42, "5", "300.00", "12/22/2004");
    const QMap<QString, QString> offered = SplitFifo(r);
    EXPECT_FALSE(offered.contains("ACME Lot D")) << "bought after the sale's day";
    EXPECT_EQ(offered.size(), 3);
    EXPECT_EQ(GetTrnCell(ColAccount, r), "ACME Lot A");
    EXPECT_EQ(GetTrnCell(ColAccount, r + 1), "");
    EXPECT_TRUE(prompter.Boxes().empty());
}

// March picked, a sale dated in January: booked by its date it is offered each lot's January
// holding (lot A bought 10 more in February), booked in the month picked March's.
TEST_P(SplitSellPost, TheLotsHoldWhatTheyHeldInTheMonthTheSaleIsBookedIn) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(1);
    QStringList bought;
    for (int m = 2; m <= 12; ++m)
        bought << QString("Qty%1 = 70, Cost%1 = 3500, Tax%1 = 3500").arg(m);
    Exec("UPDATE Balances SET " + bought.join(", ") + " WHERE Entity_No = 1 AND Account_No = 40");
    Exec("UPDATE Accounts SET Qty = 70, Cost_Basis = 3500, Tax_Basis = 3500 WHERE Entity_No = 1 AND Account_No = 40");
    const struct {
        int postMonth;
        const char* lotA;
    } cases[] = {{2, "60"}, {1, "70"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.postMonth);
        PostingHooks().postMonth = [&c] { return c.postMonth; };
        StartOn(2004, 3);
        const int r = SaleRow("ACME Lot A", 40, "5", "300.00", "01/19/2004");
        const QMap<QString, QString> offered = SplitFifo(r);
        EXPECT_EQ(offered.value("ACME Lot A"), c.lotA);
        EXPECT_EQ(offered.value("ACME Lot B"), "70");
        EXPECT_EQ(GetTrnCell(ColAccount, r), "ACME Lot A");
        EXPECT_EQ(CurMonthNo, 3) << "the month picked stays";
    }
    EXPECT_TRUE(prompter.Boxes().empty());
}

// February sells 40 of lot A's 60 and is posted first: January's FIFO sale of 30 is offered
// the 20 of lot A that stay unsold for good and takes the other 10 from lot B. Posted in date
// order (the control) the books end the same.
TEST_P(SplitSellPost, ASaleBeforeALaterOnePostedTakesOnlyWhatStaysUnsold) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(1);
    StartOn(2004, 2);
    PostSale("ACME Lot A", 40, "40", "2400.00", "02/16/2004");
    StartOn(2004, 1);
    SplitAndPost("30", "1800.00", "01/20/2004", 1, "20");
    EXPECT_DOUBLE_EQ(Qty(40, 2004, 1), 40);
    ExpectLotsAAndBAfterSeventySold();
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_P(SplitSellPost, TwoSalesPostedInDateOrderLeaveWhatOutOfOrderLeaves) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(1);
    StartOn(2004, 1);
    SplitAndPost("30", "1800.00", "01/20/2004", 1, "60");
    StartOn(2004, 2);
    SplitAndPost("40", "2400.00", "02/16/2004", 1, "30");
    ExpectLotsAAndBAfterSeventySold();
    EXPECT_TRUE(prompter.Boxes().empty());
}

// The same across the year end: January 2005's sale of 40 posted first, then the late December
// 2004 sale of 30.
TEST_P(SplitSellPost, ALateDecemberSaleTakesOnlyWhatTheNextYearLeavesUnsold) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(1);
    StartOn(2005, 1);
    PostSale("ACME Lot A", 40, "40", "2400.00", "01/12/2005");
    StartOn(2004, 12);
    SplitAndPost("30", "1800.00", "12/22/2004", 1, "20");
    EXPECT_DOUBLE_EQ(Qty(40, 2004, 12), 40);
    EXPECT_DOUBLE_EQ(Qty(40, 2005, 0), 40);
    ExpectLotsAAndBAfterSeventySold();
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_P(SplitSellPost, SalesAcrossTheYearEndInDateOrderLeaveWhatOutOfOrderLeaves) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(1);
    StartOn(2004, 12);
    SplitAndPost("30", "1800.00", "12/22/2004", 1, "60");
    StartOn(2005, 1);
    SplitAndPost("40", "2400.00", "01/12/2005", 1, "30");
    ExpectLotsAAndBAfterSeventySold();
    EXPECT_TRUE(prompter.Boxes().empty());
}

// February 2005 sells 5 and January 2005 20 of lot A, posted first; a December 2004 sale of lot
// A's whole December holding (60) would sell 25 shares they sold: it is not a complete sale, the
// row is refused whole naming the sale that holds them, and Split Sell offers the 35 left.
TEST_P(SplitSellPost, ASaleOfTheMonthsWholeHoldingIsNotCompleteWhenALaterSaleSoldPartOfIt) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(1);
    StartOn(2005, 2);
    PostSale("ACME Lot A", 40, "5", "300.00", "02/16/2005");
    StartOn(2005, 1);
    PostSale("ACME Lot A", 40, "20", "1200.00", "01/12/2005");
    StartOn(2004, 12);
    const int r = SaleRow("ACME Lot A", 40, "60", "3600.00", "12/22/2004");
    prompter.Answer(vb::vbOK);
    PostTransactions(r, r);
    EXPECT_NE(GetTrnCell(ColPost, r), "Posted");
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.contains("lot ACME Lot A: 35 left after the sale of 02/16/2005"))
        << prompter.LastBox().prompt.toStdString();
    EXPECT_FALSE(prompter.LastBox().prompt.contains("another user"));
    // Nothing of the row is in the books: lot A is no sold record and holds what it held.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Yr = 2004"), 0);
    EXPECT_EQ(Scalar("SELECT Format_Type FROM Accounts WHERE Account_No = 40"), 7);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 35);
    EXPECT_DOUBLE_EQ(Qty(40, 2004, 12), 60);
    EXPECT_DOUBLE_EQ(Qty(40, 2005, 2), 35);
    prompter.Clear();
    StartOn(2004, 12);
    SplitAndPost("60", "3600.00", "12/22/2004", 1, "35");
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 0);
    EXPECT_DOUBLE_EQ(LeastHeld(40), 0);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 41"), 45);
    EXPECT_TRUE(prompter.Boxes().empty());
}

// A January sale split over lots A (60) and B (10); then a February sale of 40 of lot A, from
// the same window, is posted before it. Lot A's row would sell what February sold: the sale is
// refused whole (lot B's row too), named as this window's doing, and nothing of it is booked.
TEST_P(SplitSellPost, ASplitSaleIsBookedWholeOrNotAtAll) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(1);
    PostingHooks().postMonth = [] { return 2; }; // each row booked in its own month
    StartOn(2004, 2);
    const int january = SaleRow("ACME Lot A", 40, "70", "2450.00", "01/20/2004");
    EXPECT_EQ(SplitFifo(january).value("ACME Lot A"), "60");
    const std::vector<int> split = UnpostedSaleRows();
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(GetTrnCell(ColAccount, split[0]), "ACME Lot A");
    EXPECT_EQ(GetTrnCell(ColAccount, split[1]), "ACME Lot B");
    const int february = SaleRow("ACME Lot A", 40, "40", "1600.00", "02/16/2004");
    PostTransactions(february, february);
    ASSERT_EQ(GetTrnCell(ColPost, february), "Posted");
    prompter.Answer(vb::vbOK);
    for (int row : split)
        CheckPostRow(row);
    PostTransactions(split.front(), split.back());
    for (int row : split)
        EXPECT_NE(GetTrnCell(ColPost, row), "Posted") << row;
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const QString box = prompter.LastBox().prompt;
    EXPECT_TRUE(box.contains("by another row of this window")) << box.toStdString();
    EXPECT_FALSE(box.contains("another user")) << box.toStdString();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions"), 1);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 41"), 70);
    EXPECT_DOUBLE_EQ(Qty(41, 2004, 1), 70);
    EXPECT_DOUBLE_EQ(Qty(40, 2004, 1), 60);
    EXPECT_DOUBLE_EQ(Qty(40, 2004, 2), 20);
}

// A sale of 70 split over lot A (60) and lot B (10), each row posted in a unit of its own as far
// as the batch goes. Another copy of the program sells lot B's 70 if lot B still holds them (what
// its own check saw): before this post, the whole sale is refused, nothing of it is booked and the
// box tells the sale once; as soon as this post shows a row of the sale posted (the hook between
// rows), it is too late: the sale's lines were booked in one unit, and the other copy finds lot B
// changed. Without the other copy (the control) every line books.
TEST_P(SplitSellPost, TheLinesOfASplitSaleAreBookedInOneUnit) {
    const PostBatchLimits limits = GetPostBatchLimits();
    SetPostBatchLimits({1, 0});
    enum class Other { Before, BetweenRows, None };
    for (const Other other : {Other::Before, Other::BetweenRows, Other::None}) {
        SCOPED_TRACE(int(other));
        testsupport::ScopedPrompter prompter;
        prompter.Answer(vb::vbOK);
        LetSelectAccount(1);
        Exec("DELETE FROM Transactions");
        Exec("DELETE FROM Distributions");
        Exec("DELETE FROM Balances");
        Exec("DELETE FROM Accounts WHERE Account_No IN (40, 41, 42)");
        Lot(40, "ACME Lot A", 60, 3000, "2002-01-10");
        Lot(41, "ACME Lot B", 70, 4200, "2002-06-01");
        Lot(42, "ACME Lot C", 30, 1200, "2003-12-01");
        LoadActIdx();
        StartOn(2004, 3);
        const int r = SaleRow("ACME Lot A", 40, "70", "4200.00", "03/20/2004");
        EXPECT_EQ(SplitFifo(r).value("ACME Lot B"), "70");
        const std::vector<int> split = UnpostedSaleRows();
        ASSERT_EQ(split.size(), 2u);
        ASSERT_EQ(GetTrnCell(ColAccount, split[1]), "ACME Lot B");
        // The other copy's sale of lot B, written only over the 70 it saw.
        qint64 otherSold = -1;
        const auto otherSells = [&] {
            auto conn = SecondConnection();
            QStringList months;
            for (int m = 3; m <= 12; ++m)
                months << QString("Qty%1 = 0, Cost%1 = 0, Tax%1 = 0, Balance%1 = 0").arg(m);
            otherSold = conn->Execute("UPDATE Balances SET " + months.join(", ") +
                                      " WHERE Entity_No = 1 AND Account_No = 41 AND Yr = 2004 AND Qty3 = 70");
            if (otherSold == 1)
                conn->Execute("UPDATE Accounts SET Qty = 0, Tax_Basis = 0, Cost_Basis = 0 WHERE Entity_No = 1 AND "
                              "Account_No = 41");
        };
        if (other == Other::Before) otherSells();
        if (other == Other::BetweenRows)
            PostingHooks().progressUpdate = [&](const QString&, int) {
                if (otherSold < 0) otherSells();
            };
        for (int row : split)
            CheckPostRow(row);
        PostTransactions(split.front(), split.back());
        PostingHooks().progressUpdate = nullptr;
        const double transactions = Scalar("SELECT COUNT(*) FROM Transactions");
        if (other == Other::Before) {
            EXPECT_EQ(otherSold, 1);
            for (int row : split)
                EXPECT_NE(GetTrnCell(ColPost, row), "Posted") << row;
            EXPECT_EQ(transactions, 0) << "nothing of the sale is booked";
            EXPECT_DOUBLE_EQ(Held(40), 60);
            EXPECT_DOUBLE_EQ(Qty(40, 2004, 3), 60);
            EXPECT_DOUBLE_EQ(Balance(40, 3), 3000);
            EXPECT_DOUBLE_EQ(Balance(5, 3), 0);
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            const QString box = prompter.LastBox().prompt;
            EXPECT_TRUE(box.contains(QString("Rows %1 and %2 (the sale 03/20/2004").arg(split[0]).arg(split[1])))
                << box.toStdString();
            EXPECT_TRUE(box.contains("ACME Lot B")) << box.toStdString();
            EXPECT_EQ(box.count("Row"), 1) << "the sale told once: " << box.toStdString();
            continue;
        }
        for (int row : split)
            EXPECT_EQ(GetTrnCell(ColPost, row), "Posted") << row;
        EXPECT_EQ(transactions, 2);
        EXPECT_TRUE(IsSoldFt(qint16(Scalar("SELECT Format_Type FROM Accounts WHERE Account_No = 40"))));
        EXPECT_DOUBLE_EQ(Held(41), 60);
        EXPECT_DOUBLE_EQ(Qty(41, 2004, 3), 60);
        EXPECT_DOUBLE_EQ(Balance(5, 3), 4200);
        if (other == Other::BetweenRows) EXPECT_EQ(otherSold, 0) << "the other copy found lot B changed";
        EXPECT_TRUE(prompter.Boxes().empty());
    }
    SetPostBatchLimits(limits);
}

// A lot bought on 03/25 (posted first) is not offered to a sale of 03/20 of the same month,
// though the month holds it: LIFO takes the latest lot held on 03/20.
TEST_P(SplitSellPost, ALotBoughtLaterInTheSalesMonthIsNotOffered) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(1);
    Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type, Qty, Tax_Basis, "
         "Cost_Basis, Account_Desc, Date_Acquired) VALUES (1, 43, 'ACME Lot E', 2701, 7, 10, 625, 625, 'ACME', "
         "'2004-03-25 00:00:00')");
    QString bal = "INSERT INTO Balances (Entity_No, Account_No, Yr", vals = "VALUES (1, 43, 2004";
    for (int m = 0; m <= 12; ++m) {
        bal += QString(", Balance%1, Cost%1, Tax%1, Qty%1").arg(m);
        vals += m < 3 ? ", 0, 0, 0, 0" : ", 625, 625, 625, 10";
    }
    Exec(bal + ") " + vals + ")");
    Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 43, 6)");
    Exec("UPDATE AccountIdx SET Account_No = 6 WHERE Index_No = 0");
    Exec("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, Group_No) "
         "VALUES (1, 5, 2701, 0, 4, 3, 43)");
    Exec("UPDATE COAIdx SET Account_Code = 5 WHERE Index_No = 0");
    LoadActIdx();
    StartOn(2004, 3);
    const int r = SaleRow("ACME Lot A", 40, "10", "595.00", "03/20/2004");
    const QMap<QString, QString> offered = SplitBy(r, 2);
    EXPECT_FALSE(offered.contains("ACME Lot E")) << "bought after the sale's day";
    EXPECT_EQ(GetTrnCell(ColAccount, r), "ACME Lot C");
    EXPECT_EQ(GetTrnCell(ColQty, r).remove(',').toDouble(), 10);
    EXPECT_TRUE(prompter.Boxes().empty());
}

// Lot B holds 70 and buys 40 more in March, posted before a sale dated 03/20 is split: bought on
// 03/25 the 40 were not held on the sale's day and are not offered; bought on 03/15 (the control,
// posted after the first) they are.
TEST_P(SplitSellPost, ALaterBuyOfTheSalesMonthIntoAHeldLotIsNotOffered) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(1);
    const struct {
        const char* bought;
        const char* lotB;
    } cases[] = {{"03/25/2004", "70"}, {"03/15/2004", "110"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bought);
        StartOn(2004, 3);
        const int buy = SellRow();
        SetTrnCell(ColRawCode, buy, "by");
        SetTrnCell(ColID, buy, "Chg");
        SetTrnCell(ColDeposit, buy, "");
        SetTrnCell(ColCharge, buy, "2400.00");
        SetTrnCell(ColAccount, buy, "ACME Lot B");
        SetTrnCell(ColActNo, buy, "41");
        SetTrnCell(ColQty, buy, "40");
        SetTrnCell(ColDate, buy, c.bought);
        SetTrnCell(ColBuySoldDate, buy, c.bought);
        CheckPostRow(buy);
        PostTransactions(buy, buy);
        ASSERT_EQ(GetTrnCell(ColPost, buy), "Posted");
        StartOn(2004, 3);
        const int r = SaleRow("ACME Lot A", 40, "10", "600.00", "03/20/2004");
        const QMap<QString, QString> offered = SplitFifo(r);
        EXPECT_EQ(offered.value("ACME Lot B"), c.lotB);
        EXPECT_EQ(offered.value("ACME Lot A"), "60");
    }
    EXPECT_DOUBLE_EQ(Qty(41, 2004, 3), 150);
    EXPECT_TRUE(prompter.Boxes().empty());
}

// A security sold without Split Sell: June sells 50 of 60 and is posted first. A May sale of 30
// would take June below zero: refused whole, naming June's sale; a May sale of the 10 June
// leaves posts.
TEST_P(SplitSellPost, ABackDatedSaleNeverTakesALaterMonthBelowZero) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(1);
    StartOn(2004, 6);
    PostSale("ACME Lot A", 40, "50", "3000.00", "06/10/2004");
    StartOn(2004, 5);
    const int refused = SaleRow("ACME Lot A", 40, "30", "1800.00", "05/12/2004");
    prompter.Answer(vb::vbOK);
    PostTransactions(refused, refused);
    EXPECT_NE(GetTrnCell(ColPost, refused), "Posted");
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.contains("lot ACME Lot A: 10 left after the sale of 06/10/2004"))
        << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions"), 1);
    EXPECT_DOUBLE_EQ(Qty(40, 2004, 5), 60);
    EXPECT_DOUBLE_EQ(Qty(40, 2004, 6), 10);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 10);
    prompter.Clear();
    StartOn(2004, 5);
    PostSale("ACME Lot A", 40, "10", "600.00", "05/12/2004");
    EXPECT_DOUBLE_EQ(Qty(40, 2004, 5), 50);
    EXPECT_DOUBLE_EQ(Qty(40, 2004, 6), 0);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 0);
    EXPECT_TRUE(prompter.Boxes().empty());
}

// Lot A holds 60 (basis 3,000) on 03/20 and sells them all for 3,600. Bought 10 more on 03/25
// (625.00, posted first) the sale is not complete: the account stays live with the 10 bought and
// their cost, and the sale's basis is the 03/20 holding's (a gain of 600). Without the later buy
// (the control) the sale is complete and lot A becomes its record.
TEST_P(SplitSellPost, ASaleOfTheWholeDaysHoldingIsCompleteOnlyWhenNothingIsBoughtAfterIt) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(1);
    const struct {
        const char* lot;
        int account;
        const char* qty;
        const char* amount;
        bool laterBuy;
        double gain;
    } cases[] = {{"ACME Lot A", 40, "60", "3600.00", true, 600}, {"ACME Lot B", 41, "70", "4900.00", false, 700}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lot);
        if (c.laterBuy) {
            StartOn(2004, 3);
            const int buy = SellRow();
            SetTrnCell(ColRawCode, buy, "by");
            SetTrnCell(ColID, buy, "Chg");
            SetTrnCell(ColDeposit, buy, "");
            SetTrnCell(ColCharge, buy, "625.00");
            SetTrnCell(ColAccount, buy, c.lot);
            SetTrnCell(ColActNo, buy, QString::number(c.account));
            SetTrnCell(ColQty, buy, "10");
            SetTrnCell(ColDate, buy, "03/25/2004");
            SetTrnCell(ColBuySoldDate, buy, "03/25/2004");
            CheckPostRow(buy);
            PostTransactions(buy, buy);
            ASSERT_EQ(GetTrnCell(ColPost, buy), "Posted");
        }
        const double gainBefore = Balance(50, 3);
        StartOn(2004, 3);
        PostSale(c.lot, c.account, c.qty, c.amount, "03/20/2004");
        const auto ft = qint16(Scalar(QString("SELECT Format_Type FROM Accounts WHERE Account_No = %1").arg(c.account)));
        EXPECT_DOUBLE_EQ(Balance(50, 3) - gainBefore, -c.gain) << "the gain over the 03/20 holding's basis";
        if (c.laterBuy) {
            EXPECT_EQ(ft, 7) << "the account stays live";
            EXPECT_DOUBLE_EQ(Held(c.account), 10);
            EXPECT_DOUBLE_EQ(
                Scalar(QString("SELECT Tax_Basis FROM Accounts WHERE Account_No = %1").arg(c.account)), 625);
            EXPECT_DOUBLE_EQ(Qty(c.account, 2004, 3), 10);
            EXPECT_DOUBLE_EQ(Balance(c.account, 3), 625);
        } else {
            EXPECT_TRUE(IsSoldFt(ft)) << "a complete sale: " << ft;
            EXPECT_DOUBLE_EQ(Held(c.account), 0);
            EXPECT_DOUBLE_EQ(Balance(c.account, 3), 0);
        }
    }
    EXPECT_TRUE(prompter.Boxes().empty());
}

MARAVEL_DB_ENGINES(SplitSellPost);

// The lots show March's figures of the Balances rows (not the account's own) however the
// account list was last built: by the list itself, or by a typed account's look-up after an
// account changed elsewhere.
TEST_P(SplitSellPost, TheLotsShowThePostingMonthsFiguresAfterAnyRebuild) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(0);
    Exec("UPDATE Balances SET Tax3 = 2500, Cost3 = 2600, Qty3 = 50 WHERE Entity_No = 1 AND Account_No = 40");
    SellRow();
    auto lotA = [&] {
        QStringList cells;
        QTimer::singleShot(0, [&] {
            frmMVSplitSecActList* w = ShownSplitSellWindow();
            ASSERT_NE(w, nullptr);
            for (int row = 1; row < w->flexActList->Rows(); ++row)
                if (w->flexActList->TextMatrix(row, 0) == "ACME Lot A")
                    for (int col : {9, 10, 11, 14})
                        cells << w->flexActList->TextMatrix(row, col);
            w->cmdListBox[2]->click();
        });
        qint32 position = 0;
        short method = 0;
        SplitSellSecurity(position, "", "ACME", method);
        return cells;
    };
    const QStringList march = {"50", "2,500.00", "50.00", "2,600.00"};
    EXPECT_EQ(lotA(), march);
    // Another account renamed elsewhere; an account typed into a field rebuilds the list.
    Exec("UPDATE Accounts SET Account_Name = 'Broker Cash Old' WHERE Account_No = 5");
    InvalidateActList();
    QString typed = "ACME Lot B";
    qint32 mode = -1;
    ASSERT_GT(FindAct(typed, mode), 0);
    EXPECT_EQ(lotA(), march);
}

// A qualifier that no account passes: the message, the qualifier dialog, and, left unchanged,
// the whole account list under the qualifier's title. Cancel changes nothing.
TEST_P(SplitSellPost, NoQualifiedLotsFallsBackToTheWholeList) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    LetSelectAccount(0);
    StoreAcctQualPattern("NOSUCH", false);
    int dialogs = 0;
    SetAcctQualDialogRunner([&] { ++dialogs; });
    const int r = SellRow();
    QString title;
    int rows = 0;
    QTimer::singleShot(0, [&] {
        frmMVSplitSecActList* w = ShownSplitSellWindow();
        ASSERT_NE(w, nullptr);
        title = w->windowTitle();
        rows = w->flexActList->Rows() - 1;
        w->cmdListBox[2]->click();
    });
    qint32 position = 0;
    short method = 1;
    EXPECT_EQ(SplitSellSecurity(position, "", "ACME", method), 0);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("No accounts for qualifier:"));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(title.startsWith("Split Sell Transaction - Qualifier ")) << title.toStdString();
    EXPECT_TRUE(title.endsWith(" - Symbol ACME")) << title.toStdString();
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(GetTrnCell(ColAccount, r), "ACME Lot A");
    EXPECT_EQ(SplitRowCount(), 0);
    SetAcctQualDialogRunner(nullptr);
    ResetAcctQualifier();
}

// Two sales of January 2005 leave lot A's records ACME Lot A_SLD#1 (20 sold for 1,200.00, their
// basis 1,000.00) and _SLD#2 (10 for 600.00, basis 500.00). Split Sell lists them beside the live
// lots, in their order, with what each sale sold, in the run of 2005 and in the run of 2004 alike
// (where they used to show nothing), and offers nothing of them to sell.
TEST_P(SplitSellPost, SoldRecordsShowWhatTheirSaleSoldInEveryYearsRun) {
    testsupport::ScopedPrompter prompter;
    LetSelectAccount(1);
    StartOn(2005, 1);
    PostSale("ACME Lot A", 40, "20", "1200.00", "01/12/2005");
    PostSale("ACME Lot A", 40, "10", "600.00", "01/13/2005");
    const QStringList expected = {"ACME Lot A|30|1,500.00|50.00|", "ACME Lot A_SLD#1|0|1,000.00|50.00|Jan 12 05",
                                  "ACME Lot A_SLD#2|0|500.00|50.00|Jan 13 05", "ACME Lot B|70|4,200.00|60.00|",
                                  "ACME Lot C|30|1,200.00|40.00|"};
    for (int year : {2005, 2004}) {
        SCOPED_TRACE(year);
        StartOn(year, year == 2004 ? 12 : 2);
        const int r = SaleRow("ACME Lot A", 40, "5", "300.00", year == 2004 ? "12/22/2004" : "02/10/2005");
        SetSpreadActiveCell(ReviewGrid(), ColDate, r);
        QStringList shown;
        QTimer::singleShot(0, [&] {
            frmMVSplitSecActList* w = ShownSplitSellWindow();
            ASSERT_NE(w, nullptr);
            for (int row = 1; row < w->flexActList->Rows(); ++row) {
                if (w->flexActList->RowHidden(row)) continue;
                QStringList cells;
                for (int c : {int(LotName), int(LotQtyAvailable), int(LotTaxBasis), int(LotAvgCost), int(LotDateSold)})
                    cells << hands::CellShows(w->flexActListView, row - 1, c).trimmed();
                shown << cells.join('|');
            }
            w->cmdListBox[2]->click();
        });
        qint32 position = 0;
        short method = 1;
        SplitSellSecurity(position, GetTrnCell(ColAccount, r), "ACME", method);
        EXPECT_EQ(shown, expected) << shown.join("\n").toStdString();
    }
    EXPECT_TRUE(prompter.Boxes().empty());
}
