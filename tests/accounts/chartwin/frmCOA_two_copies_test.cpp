// The Chart of Accounts window while another copy of the program (a second connection to the
// same books) changes the chart, the balances and the books: every edit of the grid lands on
// the account its row shows or on nothing, with a box that says why; a typed starting balance
// is stored as typed or refused with both values; a delete checks its rules again where it
// writes, after the question and behind the posting run's lock.
#include "coa_two_copies_fixture.h"
#include "accounts/chartwin/chart_edits.h"
#include "accounts/chartwin/frmCOA.h"
#include "accounts/select/act_list.h"
#include "accounts/select/frmActBox.h"
#include "accounts/select/frmActList.h"
#include "qualifiers/acct_qualifier.h"
#include "chart_window_fixture.h"
#include "coa_window_fixture.h"
#include "platform/desktop/clipboard.h"
#include "platform/grid/grid_views.h"
#include "ui/toolkit/dialog_driver.h"
#include "engine/posting/row_additions.h"
#include "ui/toolkit/find_grid.h"
#include "ui/toolkit/FrmCustomizeToolbar.h"
#include "ui/toolkit/toolbar_model.h"
#include "ui/toolkit/spread_helpers.h"
#include "platform/db/db_error.h"
#include "data/accounts/group_cache.h"
#include "platform/ini/profile.h"
#include "shell/ini_settings.h"
#include "support/scripted.h"
#include "support/hands.h"
#include <QFile>
#include <QComboBox>
#include <QMenu>
#include <QTableView>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include "accounts/chart/report_sections.h"
#include "accounts/chartwin/chart_keys.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "engine/posting/fill_row_account.h"
#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"
#include "support/step_copy.h"
#include "users/user_profiles.h"

#include <QAction>
#include <QColor>
#include <QItemSelectionModel>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTemporaryDir>

#include <functional>

using coatest::Answers;
using coatest::COATwoCopiesTest;

namespace {

// The other copy re-sorts Cash and Bank so that CASH and SAVINGS trade places; the user
// reloads the window by any of its roads and edits the row that shows SAVINGS: the edit
// lands on SAVINGS and CASH is untouched.
TEST_P(COATwoCopiesTest, AfterAnyReloadAnEditLandsOnTheAccountTheRowShows) {
    struct Case {
        const char* reload;
        int col;
        const char* typed;
    };
    const Case cases[] = {
        {"F5", 3, "1200"},
        {"F5", 1, "House Fund"},
        {"F5", 14, "2025"},
        {"Edit|Refresh", 3, "1200"},
        {"toolbar Refresh", 1, "House Fund"},
        {"Options|Show Toolbar Text", 14, "2025"},
        {"Small/Large Icons", 3, "1200"},
        {"Options|Reset Toolbar", 1, "House Fund"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.reload) + " then column " + std::to_string(k.col));
        Fresh();
        Answers boxes;
        auto& w = OpenEdit();
        hands::Show(&w);
        Click("C_ 12");
        ElapseGridTimer();
        ASSERT_EQ(RowOfAccount(2), 2);
        OtherSwapsRows(4, 5);
        ASSERT_NO_FATAL_FAILURE(Reload(k.reload));
        ExpectRowsShowTheirPositions();
        const int row = RowOfAccount(2);
        ASSERT_GT(row, 0);
        ASSERT_NO_FATAL_FAILURE(TypeInCell(k.col, row, k.typed));
        EXPECT_DOUBLE_EQ(Balance0(1), 250.5) << boxes.All().toStdString();
        EXPECT_EQ(Name(1), "CASH");
        EXPECT_NE(ActiveTo(1), "2025");
        if (k.col == 3) EXPECT_DOUBLE_EQ(Balance0(2), 1200);
        if (k.col == 1) EXPECT_EQ(Name(2), "HOUSE FUND");
        if (k.col == 14) EXPECT_EQ(ActiveTo(2), "2025");
        EXPECT_TRUE(boxes.prompts.isEmpty()) << boxes.All().toStdString();
    }
}

// In the Folders view at the root the rows are the classes. The other copy adds an account at
// the top of Cash and Bank, so every later class moves down one row of the chart; after F5,
// Esc on the Equity row's name, or a section given to it for everything below, touches only
// Equity and what is below it.
TEST_P(COATwoCopiesTest, AfterF5AFolderRowStillStandsForItsFolder) {
    struct Case {
        const char* what;
        int col;
    };
    for (const Case& k : {Case{"Esc on the name", 1}, Case{"section for all below", 8}}) {
        SCOPED_TRACE(k.what);
        Fresh();
        Answers boxes;
        boxes.yesTo << "Change Section for all under:";
        auto& w = OpenEdit();
        hands::Show(&w);
        ASSERT_TRUE(hands::ClickMenu(&w, "Options|View Properties By|Folders"));
        Click(mv::RootNodeKey());
        ElapseGridTimer();
        int equity = 0;
        for (int r = 1; r <= w.FilledRows(); ++r)
            if (w.grdAcct.CellText(1, r).trimmed() == "Equity") equity = r;
        ASSERT_GT(equity, 0);
        OtherAddsAccount(4, 9, "PETTY CASH", 1100);
        hands::Press(&w, Qt::Key_F5);
        hands::Settle();
        ExpectRowsShowTheirPositions();
        int row = 0;
        for (int r = 1; r <= w.FilledRows(); ++r)
            if (w.grdAcct.CellText(1, r).trimmed() == "Equity") row = r;
        ASSERT_GT(row, 0);
        if (k.col == 1) {
            ClickGrid(1, row);
            QTest::keyClick(View(), Qt::Key_Escape);
        } else {
            ASSERT_NO_FATAL_FAILURE(TypeInCell(8, row, mv::SectionName(3)));
        }
        hands::Settle();
        EXPECT_EQ(Name(5), "Visa") << boxes.All().toStdString();
        EXPECT_EQ(Text("SELECT Group_Name FROM COA WHERE Entity_No=1 AND Group_No=5"), "Equity");
        // Visa's chart row (now 14) keeps its section; Equity's (15) and below take the new one.
        EXPECT_EQ(Value("SELECT Pass FROM COAIdx WHERE Entity_No=1 AND Index_No=14"), 1);
        if (k.col == 8)
            EXPECT_EQ(Value("SELECT COUNT(*) FROM COAIdx WHERE Entity_No=1 AND Index_No BETWEEN 15 AND 18 AND Pass=3"),
                      4)
                << boxes.All().toStdString();
    }
}

// An edit on a row the other copy moved, without a reload here: a balance or a tax code is not
// written and a box says the account is no longer at its place; a name, whose rename first
// reads the chart again when the stored one is no longer the one loaded (its digest tells),
// goes to the account the row shows.
TEST_P(COATwoCopiesTest, AnEditRefusedBecauseTheChartChangedSaysWhy) {
    struct Case {
        int col;
        const char* typed;
    };
    for (const Case& k : {Case{3, "1200"}, Case{1, "House Fund"}, Case{6, ""}}) {
        SCOPED_TRACE(k.col);
        Fresh();
        Answers boxes;
        auto& w = OpenEdit();
        hands::Show(&w);
        Click("C_ 12");
        ElapseGridTimer();
        const int row = RowOfAccount(2);
        ASSERT_GT(row, 0);
        OtherSwapsRows(4, 5);
        const QString tax = k.col == 6 ? w.BalanceTaxCodeChoices.split('\t').last().trimmed() : QString(k.typed);
        ASSERT_NO_FATAL_FAILURE(TypeInCell(k.col, row, tax));
        EXPECT_DOUBLE_EQ(Balance0(1), 250.5);
        EXPECT_DOUBLE_EQ(Balance0(2), 1000);
        EXPECT_EQ(Name(1), "CASH");
        EXPECT_EQ(Value("SELECT COUNT(*) FROM COAIdx WHERE Entity_No=1 AND Tax_Code<>0"), 0);
        if (k.col == 1) {
            EXPECT_EQ(Name(2), "HOUSE FUND") << boxes.All().toStdString();
            ExpectAccountIndexSorted();
            continue;
        }
        EXPECT_EQ(Name(2), "Savings/JOINT");
        ASSERT_FALSE(boxes.prompts.isEmpty());
        EXPECT_TRUE(boxes.prompts.last().contains("is no longer at this location in the Chart of Accounts"))
            << boxes.All().toStdString();
        ExpectRowsShowTheirPositions();
    }
}

// The grid shows CASH at 250.50; the other copy raises it by 10,000; the user types 500: nothing
// is written and the box gives both values; the grid then shows the stored balance, and 500
// typed again is stored as 500, the net-worth account taking the difference.
TEST_P(COATwoCopiesTest, AStartingBalanceIsStoredAsTypedOrRefusedWithBothValues) {
    Fresh();
    Answers boxes;
    auto& w = OpenEdit();
    hands::Show(&w);
    Click("C_ 12");
    ElapseGridTimer();
    const int row = RowOfAccount(1);
    ASSERT_GT(row, 0);
    const double worth = Balance0(0);
    OtherChangesBalance(1, 10000);
    ASSERT_NO_FATAL_FAILURE(TypeInCell(3, row, "500"));
    EXPECT_DOUBLE_EQ(Balance0(1), 10250.5);
    EXPECT_DOUBLE_EQ(Balance0(0), worth - 10000);
    ASSERT_EQ(boxes.prompts.size(), 1) << boxes.All().toStdString();
    EXPECT_TRUE(boxes.prompts[0].contains("10,250.50")) << boxes.prompts[0].toStdString();
    EXPECT_TRUE(boxes.prompts[0].contains("250.50\r\n"));
    EXPECT_EQ(w.grdAcct.CellText(3, RowOfAccount(1)).remove(',').toDouble(), 10250.5);
    ASSERT_NO_FATAL_FAILURE(TypeInCell(3, RowOfAccount(1), "500"));
    EXPECT_DOUBLE_EQ(Balance0(1), 500);
    EXPECT_DOUBLE_EQ(Number("SELECT Balance12 FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=1"),
                     0 + 10000 - 9750.5);
    EXPECT_DOUBLE_EQ(Balance0(0), worth - 10000 + 9750.5);
    EXPECT_EQ(boxes.prompts.size(), 1) << boxes.All().toStdString();
}

// Chart > Delete on Groceries. The other copy books a line on Groceries while the question is
// up, or holds the posting run's lock with the line written and not yet committed, or (without
// that lock) a balance of another year written and not yet committed: the delete, which checks
// its rules again inside its unit on the rows as committed, refuses and says why.
TEST_P(COATwoCopiesTest, ADeleteChecksItsRulesAgainWhereItWrites) {
    enum Other { Posts, HoldsPosting, HoldsBalance };
    for (const Other other : {Posts, HoldsPosting, HoldsBalance}) {
        SCOPED_TRACE(other == Posts          ? "the other posts during the question"
                     : other == HoldsPosting ? "the other holds the posting lock"
                                             : "the other holds a balance of another year");
        Fresh();
        Exec("UPDATE Entity SET Entity_Name='Books' WHERE Entity_No=1");
        Answers boxes;
        auto& w = OpenEdit();
        hands::Show(&w);
        Click(mv::AccountNodeKey("Groceries"));
        std::unique_ptr<db::Connection> poster = SecondConnection();
        // The delete meets the poster's lock at once, as it does on SQLite: no try waits a
        // real second.
        testsupport::ProgramWaitsForNoLock();
        boxes.answer = [&](const QString& prompt) {
            if (prompt.startsWith("Delete account:")) {
                if (other == Posts) {
                    OtherPosts(*poster, 8, 12.5);
                } else if (other == HoldsBalance) {
                    poster->BeginTrans();
                    poster->Run("INSERT INTO Balances (Entity_No,Account_No,Yr,Balance12) VALUES (1,8,2025,12.5)");
                } else {
                    // The posting run's first step (its lock), then its lines; it has not come
                    // to the balances yet and holds all of it open.
                    poster->BeginTrans();
                    if (Engine() == db::Engine::MariaDB)
                        poster->Run("SELECT Entity_No FROM Entity WHERE Entity_No = 1 FOR UPDATE");
                    OtherPosts(*poster, 8, 12.5, false);
                }
                return int(vb::vbYes);
            }
            // The delete could not take the lock: the poster commits meanwhile, and Retry.
            if (prompt.startsWith("Error:") && poster->InTransaction()) {
                poster->CommitTrans();
                return int(vb::vbRetry);
            }
            // A read that waits on the held rows: the same, at the busy box.
            if (prompt.startsWith("Database is currently busy.") && poster->InTransaction()) {
                poster->CommitTrans();
                return int(vb::vbYes);
            }
            return 0;
        };
        ASSERT_TRUE(hands::ClickMenu(&w, "Chart|Delete"));
        hands::Settle();
        if (poster->InTransaction()) poster->CommitTrans();
        EXPECT_EQ(Name(8), "Groceries") << boxes.All().toStdString();
        EXPECT_EQ(Value("SELECT COUNT(*) FROM AccountIdx WHERE Entity_No=1 AND Index_No>0 AND Account_No=8"), 1);
        EXPECT_EQ(Value("SELECT COUNT(*) FROM COAIdx WHERE Entity_No=1 AND Group_Type=4 AND Group_No=8"), 1);
        ASSERT_FALSE(boxes.prompts.isEmpty());
        EXPECT_TRUE(boxes.prompts.last().startsWith(other == HoldsBalance ? "Balances for all years are not zero."
                                                                          : "Balances are not zero.") ||
                    (other != HoldsBalance && boxes.prompts.last().contains("Transactions exist")))
            << boxes.All().toStdString();
        ExpectIndexWhole("COAIdx", "Account_Code");
    }
}

// The other copy, a program of its own, renames accounts while this window shows the chart as
// it read it: a rename typed in the grid, one in the tree, an account added (the other copy
// renaming meanwhile while the name box is up) take their places by name in the index as
// stored, so the index stays in name order and the posting's look-up by name finds every
// account.
TEST_P(COATwoCopiesTest, AccountsTakeTheirPlacesByNameInTheIndexAsStored) {
    Fresh();
    Answers boxes;
    auto& w = OpenEdit();
    hands::Show(&w);
    Click("C_ 12");
    ElapseGridTimer();
    ASSERT_NO_FATAL_FAILURE(OtherCopyDoes("rename " + mv::AccountNodeKey("Groceries") + "|Zoo Supplies"));
    ASSERT_EQ(Name(8), "ZOO SUPPLIES");
    ASSERT_NO_FATAL_FAILURE(TypeInCell(1, RowOfAccount(1), "House"));
    EXPECT_EQ(Name(1), "HOUSE") << boxes.All().toStdString();
    ExpectAccountIndexSorted();

    ASSERT_NO_FATAL_FAILURE(OtherCopyDoes("rename " + mv::AccountNodeKey("Visa") + "|AAA Card"));
    Click(mv::AccountNodeKey("Savings/JOINT"));
    QTest::keyClick(w.tvwCOA, Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr);
    Editor()->setText("Kitty");
    QTest::keyClick(Editor(), Qt::Key_Return);
    hands::Settle();
    EXPECT_EQ(Name(2), "KITTY") << boxes.All().toStdString();
    ExpectAccountIndexSorted();

    Click("C_ 12");
    acts.Then([this](mv::frmActBox* box) {
        OtherCopyDoes("rename " + mv::AccountNodeKey("Salary") + "|Abacus Pay");
        box->cboActBox->setEditText("MMM");
        QTest::mouseClick(box->cmdActBox[4], Qt::LeftButton);
    });
    edit->mnuAdd->trigger();
    hands::Settle();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Accounts WHERE Entity_No=1 AND Account_Name='MMM'"), 1)
        << boxes.All().toStdString();
    ExpectAccountIndexSorted();
    ExpectIndexWhole("AccountIdx", "Account_No");
    ExpectEveryAccountFoundByName();
    EXPECT_TRUE(boxes.prompts.isEmpty()) << boxes.All().toStdString();
}

// IBM STOCK's Cost (Tax basis, Qty) is 100 from March. The other copy types 150; this window,
// still showing 100, takes 200: nothing is written and one box gives both values; the cell
// shows 150, and 200 typed again is stored in March with the later months moved from 150.
TEST_P(COATwoCopiesTest, ACostTaxOrQtyIsStoredAsTypedOrRefusedWithBothValues) {
    struct Case {
        int col;
        const char* stem;
    };
    for (const Case& k : {Case{20, "Cost"}, Case{21, "Tax"}, Case{22, "Qty"}}) {
        SCOPED_TRACE(k.stem);
        Fresh();
        QString set;
        for (int m = 3; m <= 12; ++m)
            set += QString("%1%2%3=100").arg(m > 3 ? "," : "").arg(k.stem).arg(m);
        Exec(QString("UPDATE Balances SET %1 WHERE Entity_No=1 AND Yr=2026 AND Account_No=3").arg(set));
        ASSERT_NO_FATAL_FAILURE(OtherCopyDoes("reload"));
        const QString months =
            QString("SELECT %1 FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=3")
                .arg(QStringList{QString(k.stem) + "2", QString(k.stem) + "3", QString(k.stem) + "4",
                                 QString(k.stem) + "12"}
                         .join(','));
        Answers boxes;
        auto& w = OpenEdit();
        hands::Show(&w);
        Click("C_ 13");
        ElapseGridTimer();
        ASSERT_NO_FATAL_FAILURE(OtherCopyDoes(QString("type %1|IBM Stock|150").arg(k.col)));
        ASSERT_EQ(Row(months).toStdString(), "0|150|150|150") << Copy().Output().toStdString();
        ASSERT_NO_FATAL_FAILURE(TypeInCell(k.col, RowOfAccount(3), "200"));
        EXPECT_EQ(Row(months).toStdString(), "0|150|150|150") << boxes.All().toStdString();
        ASSERT_EQ(boxes.prompts.size(), 1) << boxes.All().toStdString();
        EXPECT_TRUE(boxes.prompts[0].contains("Stored now: 150.00")) << boxes.prompts[0].toStdString();
        EXPECT_TRUE(boxes.prompts[0].contains("Shown here: 100.00")) << boxes.prompts[0].toStdString();
        EXPECT_EQ(w.grdAcct.CellText(k.col, RowOfAccount(3)).remove(',').toDouble(), 150);
        ASSERT_NO_FATAL_FAILURE(TypeInCell(k.col, RowOfAccount(3), "200"));
        EXPECT_EQ(Row(months).toStdString(), "0|200|200|200") << boxes.All().toStdString();
        EXPECT_EQ(boxes.prompts.size(), 1) << boxes.All().toStdString();
    }
}

// Esc on a cell the user never edited writes nothing, whatever the other copy stored there
// meanwhile: a tax code and a section (no reload here), Active From, a description and a Cost
// (after F5, which keeps the rows), a category's name in the Folders view.
TEST_P(COATwoCopiesTest, EscOnACellNeverEditedWritesNothing) {
    struct Case {
        const char* what;
        int col;
        bool f5;
        const char* stored; // what the other copy changed, read back
    };
    const Case cases[] = {
        {"tax code", 6, false, "SELECT Tax_Code FROM COAIdx WHERE Entity_No=1 AND Group_Type=4 AND Group_No=3"},
        {"section", 8, false, "SELECT Pass FROM COAIdx WHERE Entity_No=1 AND Group_Type=4 AND Group_No=3"},
        {"Active From", 13, true, "SELECT Start_Date FROM Accounts WHERE Entity_No=1 AND Account_No=3"},
        {"description", 25, true, "SELECT Account_Desc FROM Accounts WHERE Entity_No=1 AND Account_No=3"},
        {"Cost", 20, true, "SELECT Cost3, Cost4, Cost12 FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=3"},
        {"folder name", 1, false, "SELECT Group_Name FROM COA WHERE Entity_No=1 AND Group_No=13"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Fresh();
        Exec("UPDATE Balances SET Cost3=100,Cost4=100,Cost12=100 WHERE Entity_No=1 AND Yr=2026 AND Account_No=3");
        ASSERT_NO_FATAL_FAILURE(OtherCopyDoes("reload"));
        Answers boxes;
        auto& w = OpenEdit();
        hands::Show(&w);
        const bool folder = k.col == 1;
        if (folder) {
            ASSERT_TRUE(hands::ClickMenu(&w, "Options|View Properties By|Folders"));
            Click(mv::FolderNodeKey(2, 2));
        } else {
            Click("C_ 13");
        }
        ElapseGridTimer();
        if (View()->isColumnHidden(k.col - 1))
            ShowColumn(View()->model()->headerData(k.col - 1, Qt::Horizontal).toString());
        const QString before = Row(k.stored);
        if (folder)
            ASSERT_NO_FATAL_FAILURE(OtherCopyDoes("rename " + mv::FolderNodeKey(3, 13) + "|Holdings"));
        else if (k.col == 6)
            ASSERT_NO_FATAL_FAILURE(OtherCopyDoes(
                "type 6|IBM Stock|" + w.BalanceTaxCodeChoices.split('\t').last().trimmed()));
        else if (k.col == 8)
            ASSERT_NO_FATAL_FAILURE(OtherCopyDoes("type 8|IBM Stock|" + mv::SectionName(3)));
        else
            ASSERT_NO_FATAL_FAILURE(OtherCopyDoes(QString("type %1|IBM Stock|%2")
                                                      .arg(k.col)
                                                      .arg(k.col == 13 ? "2025" : (k.col == 25 ? "their note" : "150"))));
        const QString theirs = Row(k.stored);
        ASSERT_NE(theirs.toStdString(), before.toStdString()) << Copy().Output().toStdString();
        if (k.f5) {
            hands::Press(&w, Qt::Key_F5);
            hands::Settle();
        }
        int row = 0;
        for (int r = 1; r <= w.FilledRows(); ++r)
            if (folder ? w.grdAcct.CellText(1, r).startsWith("Securities") || w.grdAcct.CellText(1, r).startsWith("Holdings")
                       : w.grdAcct.CellText(2, r).trimmed() == "3")
                row = r;
        ASSERT_GT(row, 0);
        ClickGrid(k.col, row);
        QTest::keyClick(View(), Qt::Key_Escape);
        hands::Settle();
        EXPECT_EQ(Row(k.stored).toStdString(), theirs.toStdString()) << boxes.All().toStdString();
        EXPECT_TRUE(boxes.prompts.isEmpty()) << boxes.All().toStdString();
    }
}

// A new year before any posting: IBM STOCK has no Balances row for the year shown and holds no
// position. Its Cost, Tax basis, Qty, Price and Payment typed in the chart are stored, in a row
// of the year made as posting makes it, holding the value from the month on; the cell keeps what
// was typed and no box comes.
TEST_P(COATwoCopiesTest, AValueTypedForAYearWithoutBalancesMakesTheYearsRow) {
    struct Case {
        int col;
        const char* typed;
        const char* stored; // the month's column and December's, read back
        const char* expected;
    };
    const Case cases[] = {
        {20, "250", "SELECT Cost3, Cost12 FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=3", "250|250"},
        {21, "260", "SELECT Tax3, Tax12 FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=3", "260|260"},
        {22, "27", "SELECT Qty3, Qty12 FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=3", "27|27"},
        {15, "12.5", "SELECT Price3, Price12 FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=3", "12.5|12.5"},
        {18, "45", "SELECT Payment, Cost3 FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=3", "45|0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.col);
        Fresh();
        Exec("DELETE FROM Balances WHERE Entity_No=1 AND Account_No=3");
        Answers boxes;
        auto& w = OpenEdit();
        hands::Show(&w);
        Click("C_ 13");
        ElapseGridTimer();
        ASSERT_NO_FATAL_FAILURE(TypeInCell(k.col, RowOfAccount(3), k.typed));
        EXPECT_EQ(Row(k.stored).toStdString(), k.expected) << boxes.All().toStdString();
        EXPECT_EQ(w.grdAcct.CellText(k.col, RowOfAccount(3)).remove(',').toDouble(), QString(k.typed).toDouble());
        EXPECT_TRUE(boxes.prompts.isEmpty()) << boxes.All().toStdString();
    }
}

// A new year before any posting, IBM STOCK holding 10 shares for 1,000.00 (tax 900.00) valued at
// 100 on 12/31/2025 in its Accounts row: whichever cell is typed, the year's row made holds that
// holding in every month and the typed value from the month on, and the chart still shows the
// holding in the cells not typed. The year's row already holding it is the control.
TEST_P(COATwoCopiesTest, AValueTypedForAYearWithoutBalancesKeepsTheHolding) {
    struct Case {
        const char* what;
        int col;
        const char* typed;
        const char* stem; // the position column the value goes to from the month on (none: "")
        const char* value;
    };
    const Case cases[] = {
        {"price", 15, "12.5", "Price", "12.5"}, {"entry date", 16, "04/15/2026", "Eval_Date", "2026-04-15"},
        {"cost", 20, "250", "Cost", "250"},     {"tax", 21, "260", "Tax", "260"},
        {"qty", 22, "27", "Qty", "27"},         {"payment", 18, "45", "", ""},
        {"starting balance", 3, "300", "", ""},
    };
    const std::map<QString, QString> holding = {
        {"Price", "100"}, {"Eval_Date", "2025-12-31"}, {"Cost", "1000"}, {"Tax", "900"}, {"Qty", "10"}};
    const std::map<int, QString> shown = {{15, "100.00"}, {20, "1,000.00"}, {21, "900.00"}, {22, "10.00"}};
    for (const bool yearRow : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message()
                         << k.what << (yearRow ? " with" : " without") << " the year's row");
            Fresh();
            Exec("DELETE FROM Balances WHERE Entity_No=1 AND Account_No=3");
            Exec("UPDATE Accounts SET Qty=10, Cost_Basis=1000, Tax_Basis=900, Price=100, "
                 "Evaluation_Date='2025-12-31' WHERE Entity_No=1 AND Account_No=3");
            if (yearRow) {
                QString cols = "INSERT INTO Balances (Entity_No,Account_No,Yr", vals = "VALUES (1,3,2026";
                for (int m = 0; m <= 12; ++m) {
                    cols += QString(",Cost%1,Tax%1,Qty%1,Price%1,Eval_Date%1").arg(m);
                    vals += ",1000,900,10,100,'2025-12-31'";
                }
                Exec(cols + ") " + vals + ")");
            }
            Answers boxes;
            auto& w = OpenEdit();
            hands::Show(&w);
            Click("C_ 13");
            ElapseGridTimer();
            ASSERT_NO_FATAL_FAILURE(TypeInCell(k.col, RowOfAccount(3), k.typed));
            EXPECT_TRUE(boxes.prompts.isEmpty()) << boxes.All().toStdString();
            for (const auto& [stem, held] : holding) {
                const QString sql = "SELECT " + stem + "0, " + stem + "2, " + stem + "3, " + stem +
                                    "12 FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=3";
                const QString after = stem == k.stem ? QString(k.value) : held;
                QStringList expected{held, held, after, after};
                QStringList stored = Row(sql).split('|');
                for (QString& v : stored)
                    v = v.left(10); // a date read back with its time
                EXPECT_EQ(stored.join('|').toStdString(), expected.join('|').toStdString())
                    << stem.toStdString();
            }
            for (const auto& [col, text] : shown)
                if (col != k.col)
                    EXPECT_EQ(w.grdAcct.CellText(col, RowOfAccount(3)).trimmed().toStdString(),
                              text.toStdString())
                        << "column " << col;
        }
    }
}

// Both copies show IBM STOCK of a new year without its Balances row, holding 10 shares for
// 1,000.00 (tax 900.00) in its Accounts row. The other copy types one value, which makes the
// year's row; this window, still showing the holding, types another: it is stored without a
// box (the row made holds what both copies showed), and the other copy's value stays.
TEST_P(COATwoCopiesTest, AfterTheOtherCopyMadeTheYearsRowAValueTypedHereRestsOnTheHoldingShown) {
    struct Case {
        int theirCol;
        const char* theirs;
        int ourCol;
        const char* ours;
        const char* stored; // months 2 and 3 of their column, then of ours
        const char* expected;
    };
    const Case cases[] = {
        {20, "250", 22, "12", "SELECT Cost2, Cost3, Qty2, Qty3 FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=3",
         "1000|250|10|12"},
        {15, "12.5", 21, "950", "SELECT Price2, Price3, Tax2, Tax3 FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=3",
         "100|12.5|900|950"},
        {22, "14", 20, "1100", "SELECT Qty2, Qty3, Cost2, Cost3 FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=3",
         "10|14|1000|1100"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.theirCol);
        Fresh();
        Exec("DELETE FROM Balances WHERE Entity_No=1 AND Account_No=3");
        Exec("UPDATE Accounts SET Qty=10, Cost_Basis=1000, Tax_Basis=900, Price=100, "
             "Evaluation_Date='2025-12-31' WHERE Entity_No=1 AND Account_No=3");
        ASSERT_NO_FATAL_FAILURE(OtherCopyDoes("reload"));
        Answers boxes;
        auto& w = OpenEdit();
        hands::Show(&w);
        Click("C_ 13");
        ElapseGridTimer();
        ASSERT_NO_FATAL_FAILURE(OtherCopyDoes(QString("type %1|IBM Stock|%2").arg(k.theirCol).arg(k.theirs)));
        ASSERT_NO_FATAL_FAILURE(TypeInCell(k.ourCol, RowOfAccount(3), k.ours));
        EXPECT_TRUE(boxes.prompts.isEmpty()) << boxes.All().toStdString();
        EXPECT_EQ(Row(k.stored).toStdString(), k.expected) << boxes.All().toStdString();
    }
}

// Everything the chart's edits can write, as stored now.
QString ChartBooks(db::Connection& c) {
    QStringList out;
    for (const char* sql : {"SELECT * FROM Accounts WHERE Entity_No=1 ORDER BY Account_No",
                            "SELECT * FROM Balances WHERE Entity_No=1 ORDER BY Yr, Account_No",
                            "SELECT * FROM COA WHERE Entity_No=1 ORDER BY Group_No",
                            "SELECT * FROM COAIdx WHERE Entity_No=1 ORDER BY Index_No",
                            "SELECT * FROM AccountIdx WHERE Entity_No=1 ORDER BY Index_No"}) {
        QSqlQuery q = c.Run(sql);
        const QSqlRecord qColumns = q.record();
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < qColumns.count(); ++i)
                row << q.value(i).toString().trimmed();
            out << row.join('|');
        }
    }
    return out.join('\n');
}

// The other copy deletes the account a grid row shows; this user clicks that row (the click
// reads the chart again, and the row now shows the next account) and edits there: a name by
// a double-click or by F2, a description, a starting balance. One box names the account gone,
// and nothing is written: not on the account that took the row. The same for an account the
// other copy added, this window showed after F5, and the other copy then deleted.
TEST_P(COATwoCopiesTest, AnEditOnTheRowOfAnAccountDeletedMeanwhileIsWrittenNowhere) {
    struct Case {
        const char* how; // "double-click", "F2" or "typed" (the keys straight after the click)
        int col;
        const char* typed;
        bool added; // the account deleted is one the other copy added, shown here after F5
    };
    const Case cases[] = {
        {"double-click", 1, "Rho Fund", false}, {"F2", 1, "Rho Fund", false},
        {"typed", 25, "bought back", false},    {"typed", 3, "500", false},
        {"double-click", 1, "Rho Fund", true},  {"typed", 3, "500", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.how) + " in column " + std::to_string(k.col) +
                     (k.added ? " after F5" : ""));
        Fresh();
        Answers boxes;
        auto& w = OpenEdit();
        hands::Show(&w);
        Click("C_ 13");
        ElapseGridTimer();
        if (View()->isColumnHidden(k.col - 1))
            ShowColumn(View()->model()->headerData(k.col - 1, Qt::Horizontal).toString());
        QString gone = "IBM Stock";
        int number = 3;
        if (k.added) {
            // Named to sort last, so the index the other copy appends it to stays in name order.
            OtherAddsAccount(7, 9, "ZETA FUND", 1500);
            hands::Press(&w, Qt::Key_F5);
            hands::Settle();
            ASSERT_NO_FATAL_FAILURE(OtherCopyDoes("reload"));
            gone = "ZETA FUND";
            number = 9;
        }
        const int row = RowOfAccount(number);
        ASSERT_GT(row, 0);
        ASSERT_NO_FATAL_FAILURE(OtherCopyDoes("delete " + gone));
        ASSERT_EQ(
            Value(QString("SELECT COUNT(*) FROM COAIdx WHERE Entity_No=1 AND Group_Type=4 AND Group_No=%1")
                      .arg(number)),
            0);
        const QString books = ChartBooks(*other);
        const QPoint at = View()->visualRect(View()->model()->index(row - 1, k.col - 1)).center();
        ClickGrid(k.col, row);
        if (QString(k.how) == "double-click") {
            QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(View()->viewport(), Qt::LeftButton, {}, at);
        } else if (QString(k.how) == "F2") {
            QTest::keyClick(View(), Qt::Key_F2);
        }
        hands::Settle();
        // Each key goes where the user's would: to the cell's editor once one is open.
        for (const char key : std::string(k.typed) + '\r') {
            QWidget* target = hands::CellEditor(View()) ? QApplication::focusWidget() : View();
            ASSERT_NE(target, nullptr);
            if (key == '\r')
                QTest::keyClick(target, Qt::Key_Return);
            else
                QTest::keyClick(target, key);
        }
        hands::Settle();
        EXPECT_EQ(ChartBooks(*other).toStdString(), books.toStdString()) << boxes.All().toStdString();
        EXPECT_EQ(boxes.prompts.filter("has been deleted by another user").size(), 1)
            << boxes.All().toStdString();
        EXPECT_TRUE(boxes.All().contains(gone)) << boxes.All().toStdString();
        // What was typed is not dropped unseen: the status bar says why, and what to do.
        EXPECT_EQ(w.sbrCOA->currentMessage().toStdString(),
                  (gone + " was deleted by another user; click a row to edit it").toStdString());
        ExpectRowsShowTheirPositions();
    }
}

// The root's accounts are listed; the current cell is on XYZ Sold's Description (or Starting
// Balance) and the other copy deletes XYZ Sold, so that Visa takes its row when the chart is
// read again. This user presses F5, or clicks the root's node again (the chart is read again)
// and tabs back to the grid, or does neither; then types twice, each time with Enter. The first
// typing without a reload is refused ("no longer at this location"), and the reload it makes
// leaves no cell of another account to type into. One box names XYZ Sold; no account and no
// balance changes.
TEST_P(COATwoCopiesTest, TypingAfterAReloadFoundTheCurrentAccountGoneReachesNoOtherAccount) {
    struct Case {
        int col;
        const char* typed;
        const char* reload; // "F5", "node" or ""
    };
    const Case cases[] = {{25, "MY NOTE", "F5"}, {3, "777", "F5"}, {25, "MY NOTE", "node"},
                          {3, "777", "node"},    {25, "MY NOTE", ""}, {3, "777", ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("column ") + std::to_string(k.col) + " reload " + k.reload);
        Fresh();
        Answers boxes;
        auto& w = OpenEdit();
        hands::Show(&w);
        Click(mv::RootNodeKey());
        ElapseGridTimer();
        if (View()->isColumnHidden(k.col - 1))
            ShowColumn(View()->model()->headerData(k.col - 1, Qt::Horizontal).toString());
        const int row = RowOfAccount(4);
        ASSERT_GT(row, 0);
        ASSERT_EQ(RowOfAccount(5), row + 1) << "Visa is listed after XYZ Sold";
        ClickGrid(k.col, row);
        hands::Settle();
        ASSERT_NO_FATAL_FAILURE(OtherCopyDoes("delete XYZ Sold"));
        ASSERT_EQ(Value("SELECT COUNT(*) FROM COAIdx WHERE Entity_No=1 AND Group_Type=4 AND Group_No=4"), 0);
        const QString books = ChartBooks(*other);
        if (QString(k.reload) == "F5") {
            hands::Press(&w, Qt::Key_F5);
            hands::Settle();
            EXPECT_EQ(RowOfAccount(5), row) << "Visa takes XYZ Sold's row";
        } else if (QString(k.reload) == "node") {
            Click(mv::RootNodeKey());
            ElapseGridTimer();
            EXPECT_EQ(RowOfAccount(5), row) << "Visa takes XYZ Sold's row";
            QTest::keyClick(w.tvwCOA, Qt::Key_Tab);
            hands::Settle();
            ASSERT_EQ(QApplication::focusWidget(), View());
        }
        for (int typing = 1; typing <= 2; ++typing)
            for (const char key : std::string(k.typed) + '\r') {
                // Each key goes where the user's would: to the cell's editor once one is open.
                QWidget* target = hands::CellEditor(View()) ? QApplication::focusWidget() : View();
                ASSERT_NE(target, nullptr);
                if (key == '\r')
                    QTest::keyClick(target, Qt::Key_Return);
                else
                    QTest::keyClick(target, key);
                hands::Settle();
            }
        EXPECT_EQ(ChartBooks(*other).toStdString(), books.toStdString()) << boxes.All().toStdString();
        EXPECT_EQ(Name(5), "Visa");
        EXPECT_EQ(Name(1), "CASH");
        EXPECT_EQ(boxes.prompts.filter("XYZ Sold").size(), 1) << boxes.All().toStdString();
        // The row Visa took is not shown as the row being edited (not in the selection's or the
        // edited row's colours), and the keys typed there are told of.
        const int held = RowOfAccount(5);
        ASSERT_EQ(held, row);
        for (int col = 1; col <= View()->model()->columnCount(); ++col) {
            const QModelIndex cell = View()->model()->index(held - 1, col - 1);
            EXPECT_FALSE(View()->selectionModel()->isSelected(cell)) << "column " << col;
            EXPECT_NE(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0)) << "column " << col;
        }
        EXPECT_EQ(w.sbrCOA->currentMessage().toStdString(),
                  "XYZ Sold was deleted by another user; click a row to edit it");
        ExpectRowsShowTheirPositions();
    }
}

// The tree selects OPENING BALANCE, the last account above the Income class; the other copy
// deletes it; this user clicks its node again (the chart is read again: "Selected account has
// been changed") and renames with F2 or a double-click there: the root is selected, so no
// class, group, category or account takes the name.
TEST_P(COATwoCopiesTest, ARenameAfterTheSelectedAccountWasDeletedRenamesNothing) {
    for (const char* how : {"F2", "double-click"}) {
        SCOPED_TRACE(how);
        Fresh();
        Answers boxes;
        auto& w = OpenEdit();
        hands::Show(&w);
        const QString key = mv::AccountNodeKey("Opening Balance");
        Click(key);
        ASSERT_NO_FATAL_FAILURE(OtherCopyDoes("delete Opening Balance"));
        ASSERT_EQ(Value("SELECT COUNT(*) FROM COAIdx WHERE Entity_No=1 AND Group_Type=4 AND Group_No=6"), 0);
        const QString books = ChartBooks(*other);
        QTreeWidgetItem* node = EditNode(key);
        ASSERT_NE(node, nullptr);
        const QPoint at = w.tvwCOA->visualItemRect(node).center();
        QTest::mouseClick(w.tvwCOA->viewport(), Qt::LeftButton, {}, at);
        hands::Settle();
        if (QString(how) == "F2")
            QTest::keyClick(w.tvwCOA, Qt::Key_F2);
        else
            QTest::mouseDClick(w.tvwCOA->viewport(), Qt::LeftButton, {}, at);
        hands::Settle();
        if (QLineEdit* editor = Editor()) {
            editor->setText("Rho Fund");
            QTest::keyClick(editor, Qt::Key_Return);
            hands::Settle();
        }
        EXPECT_EQ(ChartBooks(*other).toStdString(), books.toStdString()) << boxes.All().toStdString();
        ASSERT_EQ(boxes.prompts.filter("Selected account has been changed.").size(), 1)
            << boxes.All().toStdString();
        EXPECT_TRUE(
            boxes.prompts.filter("Selected account has been changed.").first().contains("Opening Balance"));
        ASSERT_NE(w.tvwCOA->currentItem(), nullptr);
        EXPECT_EQ(mv::ChartTree::Key(w.tvwCOA->currentItem()), mv::RootNodeKey());
    }
}

// The chart is open on May 2026 with IBM STOCK live: 10 shares for 1,000.00 in every month.
// Another user posts the sale of all 10 on 04/15 (the account becomes its sold record, Format 48
// with Proceeds 1,500.00; the months keep the 10 sold). Without F5, a Qty, Cost or Tax typed
// here for May is refused with a box naming the sale and nothing is written, though the column
// typed is as the window showed it. The control: the other user sold 4 in April and the account
// stays live; the window's stale 10 is told ("Stored now"), and the value typed again is written.
TEST_P(COATwoCopiesTest, AValueTypedIntoAnAccountSoldWholeSinceTheWindowLoadedItIsRefused) {
    struct Case {
        int col;
        const char* stem;
        const char* account;
        const char* typed;
        const char* what;
    };
    for (const bool whole : {true, false})
        for (const Case& k : {Case{22, "Qty", "Qty", "12", "shares"}, Case{20, "Cost", "Cost_Basis", "1200", "cost"},
                              Case{21, "Tax", "Tax_Basis", "1200", "tax basis"}}) {
            SCOPED_TRACE(testing::Message() << k.stem << (whole ? " after the sale of all 10" : " after a sale of 4"));
            Fresh();
            mv::CurMonthNo = 5;
            QString set;
            for (int m = 0; m <= 12; ++m)
                set += QString("%1Qty%2=10,Cost%2=1000,Tax%2=1000").arg(m ? "," : "").arg(m);
            Exec(QString("UPDATE Balances SET %1 WHERE Entity_No=1 AND Yr=2026 AND Account_No=3").arg(set));
            Exec("UPDATE Accounts SET Format_Type=7,Qty=10,Cost_Basis=1000,Tax_Basis=1000,Date_Acquired='2025-06-02 "
                 "00:00:00' WHERE Entity_No=1 AND Account_No=3");
            Answers boxes;
            auto& w = OpenEdit();
            hands::Show(&w);
            Click("C_ 13");
            ElapseGridTimer();
            const int row = RowOfAccount(3);
            ASSERT_GT(row, 0);
            ASSERT_EQ(w.grdAcct.CellText(22, row).remove(',').toDouble(), 10);
            if (whole) {
                other->Run("UPDATE Accounts SET Format_Type=48,Proceeds=1500,Date_Sold='2026-04-15 00:00:00' WHERE "
                           "Entity_No=1 AND Account_No=3");
            } else {
                QString sold;
                for (int m = 4; m <= 12; ++m)
                    sold += QString("%1Qty%2=6,Cost%2=600,Tax%2=600").arg(m > 4 ? "," : "").arg(m);
                other->Run(QString("UPDATE Balances SET %1 WHERE Entity_No=1 AND Yr=2026 AND Account_No=3").arg(sold));
                other->Run("UPDATE Accounts SET Qty=6,Cost_Basis=600,Tax_Basis=600 WHERE Entity_No=1 AND Account_No=3");
            }
            const QString stored = QString("SELECT %1%2, %1%3, %4 FROM Balances b JOIN Accounts a ON "
                                           "a.Entity_No=b.Entity_No AND a.Account_No=b.Account_No WHERE b.Entity_No=1 "
                                           "AND b.Yr=2026 AND b.Account_No=3")
                                       .arg(k.stem)
                                       .arg(5)
                                       .arg(12)
                                       .arg(QString("a.") + k.account);
            const std::string theirs = whole ? (k.col == 22 ? "10|10|10" : "1000|1000|1000")
                                             : (k.col == 22 ? "6|6|6" : "600|600|600");
            ASSERT_NO_FATAL_FAILURE(TypeInCell(k.col, row, k.typed));
            EXPECT_EQ(Row(stored).toStdString(), theirs) << boxes.All().toStdString();
            ASSERT_EQ(boxes.prompts.size(), 1) << boxes.All().toStdString();
            if (whole) {
                EXPECT_EQ(boxes.prompts[0].toStdString(),
                          std::string("IBM Stock was sold whole on 04/15/2026: its record keeps what that sale sold "
                                      "and holds nothing since, so a change of its ") +
                              k.what +
                              " after that sale is not written (a new holding goes into a lot account of its own).");
                continue;
            }
            EXPECT_TRUE(boxes.prompts[0].contains("Stored now:")) << boxes.prompts[0].toStdString();
            ASSERT_NO_FATAL_FAILURE(TypeInCell(k.col, row, k.typed));
            EXPECT_EQ(Row(stored).toStdString(), k.col == 22 ? "12|12|12" : "1200|1200|1200")
                << boxes.All().toStdString();
            EXPECT_EQ(boxes.prompts.size(), 1) << boxes.All().toStdString();
        }
}

MARAVEL_DB_ENGINES(COATwoCopiesTest);

// The other copy for the tests above: this test program again, with a program folder of its
// own, on the books the test names, its Chart of Accounts window open. Steps, one a line:
// "rename <node key>|<name>" (F2 on the node, the name typed, Enter); "type <column>|<account
// name>|<text>" (the account's category shown, the cell typed or its item picked); "delete
// <account name>" (the node clicked, Chart > Delete, Yes); "reload" (F5). Each is answered "coa-other: ok
// ..." or "coa-other: failed ...", with its boxes.
TEST(DISABLED_COAOtherCopy, Steps) {
    const QString books = qEnvironmentVariable("MARAVEL_COA_BOOKS");
    ASSERT_FALSE(books.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    {
        QFile ini(dir.filePath("qmsql.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[SQL]\r\nConnect=" + books + "\r\nDBType=" + qEnvironmentVariable("MARAVEL_COA_DBTYPE") + "\r\n")
                      .toUtf8());
    }
    mv::ResetProgramGlobals();
    mv::ResetSQLConnection();
    mv::ResetSQLExec();
    mv::CurEntityNo = 1;
    mv::CurYear = 2026;
    mv::CurMonthNo = 3;
    mv::CurCOAIdx = mv::COAIdxArrays{};
    mv::ActIdxList.clear();
    mv::ResetChartQualifier();
    mv::SetChartLoader(nullptr);
    mv::ChartWindowBase::HoldGridTimer(true);
    mv::LoadActIdx();
    Answers boxes;
    auto w = std::make_unique<mv::frmCOA>();
    w->resize(1100, 700);
    hands::Show(w.get());
    QTableView* view = w->grdAcctView;
    testsupport::AnswerSteps("coa-other: ", [&](const QString& step) {
        const QString word = step.section(' ', 0, 0);
        const QStringList args = step.section(' ', 1).split('|');
        const int failuresBefore =
            ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        const int boxesBefore = int(boxes.prompts.size());
        [&] {
            auto click = [&](const QString& key) {
                QTreeWidgetItem* node = w->tvwCOA->NodeByKey(key);
                ASSERT_NE(node, nullptr) << key.toStdString();
                ASSERT_TRUE(hands::ClickTreeItem(w->tvwCOA, node));
            };
            if (word == "reload") {
                hands::Press(w.get(), Qt::Key_F5);
            } else if (word == "rename" && args.size() == 2) {
                ASSERT_NO_FATAL_FAILURE(click(args[0]));
                QTest::keyClick(w->tvwCOA, Qt::Key_F2);
                QLineEdit* editor = nullptr;
                for (QLineEdit* e : w->tvwCOA->findChildren<QLineEdit*>())
                    if (e->isVisible()) editor = e;
                ASSERT_NE(editor, nullptr);
                editor->setText(args[1]);
                QTest::keyClick(editor, Qt::Key_Return);
            } else if (word == "delete" && args.size() == 1) {
                ASSERT_NO_FATAL_FAILURE(click(mv::AccountNodeKey(args[0])));
                boxes.yesTo = QStringList{"Delete account:"};
                const bool deleted = hands::ClickMenu(w.get(), "Chart|Delete");
                boxes.yesTo.clear();
                ASSERT_TRUE(deleted);
            } else if (word == "type" && args.size() == 3) {
                const int col = args[0].toInt();
                ASSERT_NO_FATAL_FAILURE(click(mv::AccountNodeKey(args[1])));
                w->FireGridTimer();
                hands::Settle();
                int row = 0;
                for (int r = 1; r <= w->FilledRows(); ++r)
                    if (w->grdAcct.CellText(1, r).trimmed().compare(args[1], Qt::CaseInsensitive) == 0) row = r;
                ASSERT_GT(row, 0) << args[1].toStdString();
                if (view->isColumnHidden(col - 1))
                    ASSERT_TRUE(hands::ClickMenu(
                        w.get(), "Options|Show Columns|" + view->model()->headerData(col - 1, Qt::Horizontal).toString()));
                hands::ClickCell(view, row - 1, col - 1);
                if (w->grdAcct.CellTypeAt(col, row) == vb::CellTypeComboBox)
                    ASSERT_TRUE(hands::PickFromCellDropDown(view, row - 1, col - 1, args[2]));
                else
                    hands::ReplaceInCell(view, row - 1, col - 1, args[2]);

            } else {
                ADD_FAILURE() << "unknown step " << step.toStdString();
            }
            hands::Settle();
        }();
        const bool failed =
            ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > failuresBefore;
        QStringList told = boxes.prompts.mid(boxesBefore);
        return QString(failed ? "failed " : "ok ") + step + "; boxes: " + told.join(" || ").replace("\r\n", " / ");
    });
    w.reset();
    mv::ChartWindowBase::HoldGridTimer(false);
    mv::ResetUserProfiles();
    mv::ResetProgramGlobals();
    mv::ResetSQLConnection();
    mv::ResetSQLExec();
}

} // namespace

using coatest::COAWindowTest;

// What the user picks in the chart window (a toolbar customized, a view chosen in the Options
// menu) is that user's choice: written at the close over what another copy stored since the
// window opened, whole and with no box. What the user left as it came up writes nothing over
// the other copy's.
TEST_P(COAWindowTest, WhatTheUserPicksGoesOverAnotherCopysWithNoBox) {
    struct Case {
        const char* name;
        const char* key; // the key the other copy stores
        const char* theirs;
        const char* pick;   // this window's menu step; nullptr: none, "customize": Refresh added
        const char* stored; // nullptr: the toolbar this window shows, whole
    };
    const Case cases[] = {
        {"a toolbar customized", "TBPreference", "Refresh:Close:", "customize", nullptr},
        {"the toolbar left as it came up", "TBPreference", "Refresh:Close:", nullptr, "Refresh:Close:"},
        {"a view picked", "ViewProp", "2", "Options|View Properties By|Folders", "3"},
        {"the view left as it came up", "ViewProp", "2", nullptr, "2"},
    };
    const QString section = "Chart of Accounts";
    const QString file = mv::IniFilePath(mv::QMWinIniName());
    const auto stored = [&](const char* key) {
        return ini::ReadProfileValue(section, key, file).value_or("<none>");
    };
    SeedSorted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : {"TBPreference", "ToolBar", "ToolBarText", "ToolBarIcons", "ViewProp"})
            ASSERT_TRUE(ini::WritePrivateProfileString(section, key, std::nullopt, file));
        const size_t boxesBefore = boxes.Boxes().size();
        auto& w = OpenEdit();
        hands::Show(&w);
        {
            testsupport::StepCopy other("DISABLED_ChartSettingsOtherCopy.Steps", {}, "chart-settings: ");
            const QString answer = other.Do(QString("set %1|%2").arg(c.key, c.theirs));
            ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString() << other.Output().toStdString();
        }
        const QString pick = c.pick ? c.pick : "";
        if (pick == "customize") {
            bool customized = false;
            hands::WhenShown("FrmCustomizeToolbar", [&](QWidget* dialog) {
                auto* d = static_cast<mv::FrmCustomizeToolbar*>(dialog);
                for (int i = 0; i < d->ListView1->count(); ++i)
                    if (d->ListView1->item(i)->data(Qt::UserRole).toString() == "Refresh")
                        hands::ClickCell(d->ListView1, i, 0);
                EXPECT_TRUE(hands::ClickButton(d, "Add ->"));
                customized = hands::ClickButton(d, "Close");
            });
            ASSERT_TRUE(hands::ClickMenu(&w, "Options|Customize Toolbar..."));
            hands::Settle();
            ASSERT_TRUE(customized);
            ASSERT_TRUE(mv::TBButtonExists(w.tbrToolbar, "Refresh"));
        } else if (!pick.isEmpty()) {
            ASSERT_TRUE(hands::ClickMenu(&w, pick)) << c.pick;
        }
        const QString shownToolbar = mv::JoinTBList(w.CurrentButtons);
        ASSERT_TRUE(hands::ClickMenu(&w, "File|Close"));
        hands::Settle();
        edit.reset();
        EXPECT_EQ(boxes.Boxes().size(), boxesBefore) << boxes.LastBox().prompt.toStdString();
        EXPECT_EQ(stored(c.key), c.stored ? QString(c.stored) : shownToolbar);
        if (pick == "customize") {
            // The set goes whole: the flags the file lacked are written with the list.
            EXPECT_EQ(stored("ToolBar"), "1");
            EXPECT_EQ(stored("ToolBarText"), "1");
        } else {
            EXPECT_EQ(stored("ToolBar"), "<none>") << "an untouched toolbar writes nothing";
        }
    }
}

// The other copy for the test above: this test program again on the same program folder (its
// environment). "set <key>|<value>" stores the key in the chart window's section of the
// settings file as that copy's user's choice; each step is answered "chart-settings: ok ..." or
// "chart-settings: failed ...".
TEST(DISABLED_ChartSettingsOtherCopy, Steps) {
    testsupport::AnswerSteps("chart-settings: ", [](const QString& step) {
        const QStringList words = step.section(' ', 1).split('|');
        if (step.section(' ', 0, 0) == "set" && words.size() == 2) {
            const mv::SettingWrite w =
                mv::WriteChosenSetting(mv::QMWinIniName(), "Chart of Accounts", words[0], words[1]);
            return QString(w == mv::SettingWrite::Written ? "ok " : "failed ") + step;
        }
        return QStringLiteral("failed unknown step ") + step;
    });
}
