// A holding's days on the demo's books, through the running main window and the chart: a return
// of capital stands on the shares of its day, a back-dated sale may not leave a later return of
// capital on nothing, the trades of one day count together whatever order they were booked in,
// a Qty corrected in the month of a holding's first buy says what the user can do (and is taken
// where every day stays on its side of zero), and an undo in the chart is judged like the value it
// types back. None of these refusals comes from the units' last check: the paths refuse first.
#include "accounts/chartwin/frmCOA.h"
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "engine/rows/post_checks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_views.h"
#include "platform/vb/vb_number.h"
#include "program_runs.h"
#include "shell/globals.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "support/step_copy.h"
#include "support/summary_closer.h"
#include "ui/main/frmMVTrn.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace mv;

namespace {

struct RoadEngine {
    db::Engine engine;
    const char* name;
};

const char kLastCheck[] = "last check";

// One trade of the demo's statement: ACME (CUSIP 000000001) or UMBR (000000003), on the day
// (yyyymmdd), its memo naming it. Units above 0 buy, below 0 sell (`shortSale`: sold short), none
// is a return of capital; `total` as the statement gives it.
QByteArray Trade(const QString& symbol, const QString& memo, const QString& day, int units, const QString& total,
                 bool shortSale = false) {
    const QString cusip = symbol == "ACME" ? "000000001" : "000000003";
    const QString tran = "<INVTRAN><FITID>" + memo.toUpper().replace(' ', '-') + "\n<DTTRADE>" + day +
                         "120000.000\n<MEMO>" + memo + "\n</INVTRAN><SECID><UNIQUEID>" + cusip +
                         "\n<UNIQUEIDTYPE>CUSIP\n</SECID>";
    if (units == 0)
        return QString("<RETOFCAP>%1<TOTAL>%2\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</RETOFCAP>\n")
            .arg(tran, total)
            .toLatin1();
    const bool sale = units < 0;
    return QString("<%1STOCK><INV%1>%2<UNITS>%3\n<UNITPRICE>25.00\n<COMMISSION>0\n<FEES>0\n<TOTAL>%4\n"
                   "<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</INV%1><%1TYPE>%5\n</%1STOCK>\n")
        .arg(sale ? "SELL" : "BUY", tran)
        .arg(units)
        .arg(total, sale ? (shortSale ? "SELLSHORT" : "SELL") : "BUY")
        .toLatin1();
}

double Scalar(const QString& sql) { return programtest::Scalar(sql); }
int Account(const QString& name) {
    return int(Scalar(QString("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = '%1'").arg(name)));
}
double Of(const char* column, const QString& name) {
    return Scalar(QString("SELECT %1 FROM Accounts WHERE Entity_No = 1 AND Account_Name = '%2'").arg(column, name));
}
// The account's Qty in months 0 to 12 of 2026 and in its Accounts row.
std::string Quantities(const QString& name) {
    QStringList q;
    for (int m = 0; m <= 12; ++m)
        q << QString::number(Scalar(QString("SELECT Qty%1 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND "
                                            "Account_No = %2")
                                        .arg(m)
                                        .arg(Account(name))));
    return (q.join(' ') + " | " + QString::number(Of("Qty", name))).toStdString();
}
// The shown review row whose memo is the trade's.
int RowOf(const QString& memo) {
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColMemo, r).trimmed() == memo) return r;
    return 0;
}
// Types into the review grid's payee or account box standing on the row, then leaves it with Tab.
void TypeInto(frmMVTrn* w, int row, int col, const QString& text) {
    hands::ClickCell(w->grdMVTrn, row - 1, col - 1);
    ASSERT_TRUE((col == ColPayee ? w->cboPayee : w->cboAccount)->isVisible());
    hands::Press(w, Qt::Key_A, Qt::ControlModifier);
    hands::Press(w, Qt::Key_Delete);
    hands::Type(w, text);
    hands::Press(w, Qt::Key_Tab);
    hands::Settle();
}
// The trade's row given the broker as payee and the account (ticked for posting then).
void Give(frmMVTrn* w, const QString& memo, const QString& account) {
    const int row = RowOf(memo);
    ASSERT_GT(row, 0) << memo.toStdString();
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, row, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, row, ColAccount, account));
    EXPECT_TRUE(IsPostChecked(row)) << memo.toStdString();
}
// The trade's row (given its payee and account already) posted alone with File > Post: Yes to
// the Post's question, OK to the box of a row refused. The boxes shown, joined.
QString PostGiven(frmMVTrn* w, testsupport::ScopedPrompter& prompter, const QString& memo,
                         bool refused = false) {
    const int row = RowOf(memo);
    EXPECT_GT(row, 0) << memo.toStdString();
    if (row <= 0) return QString();
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (r != row) UncheckPostRow(r);
    CheckPostRow(row);
    prompter.Clear();
    prompter.Answer(vb::vbYes);
    if (refused) prompter.Answer(vb::vbOK);
    EXPECT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    hands::Settle();
    QStringList boxes;
    for (const auto& b : prompter.Boxes())
        boxes << b.prompt;
    EXPECT_EQ(IsRowPosted(row), !refused) << memo.toStdString() << ": " << boxes.join("\n---\n").toStdString();
    EXPECT_EQ(prompter.PendingAnswers(), 0u) << boxes.join("\n---\n").toStdString();
    return boxes.join("\n---\n");
}
// Both: the row given its payee and account, then posted alone.
QString Post(frmMVTrn* w, testsupport::ScopedPrompter& prompter, const QString& memo,
                    const QString& account, bool refused = false) {
    Give(w, memo, account);
    return PostGiven(w, prompter, memo, refused);
}


class HoldingDaysRoad : public ::testing::TestWithParam<RoadEngine> {
protected:
    void SetUp() override {
        if (GetParam().engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), GetParam().engine, database_));
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
        ResetTrnCodeIndexMessages();
        statement_ = dir_.filePath("Downloads/fx031826.ofx");
        TrnReaderHooks().showFileWindow = [this] {
            int failed = 0;
            SetTrnFileName(statement_, failed);
            SetBrokerId("OFX");
            SetBrokerAcctNo("DEMO-1001");
        };
    }
    void TearDown() override { programtest::EndProgramRun(); }

    // The demo's statement with its buy and sale replaced by the trades, running to March 31.
    void WriteTrades(const QByteArray& trades) {
        QFile file(statement_);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        const qsizetype from = text.indexOf("<BUYSTOCK>");
        const qsizetype to = text.indexOf("</SELLSTOCK>") + qsizetype(strlen("</SELLSTOCK>"));
        ASSERT_GT(from, 0);
        text.replace(from, to - from, trades);
        text.replace("<DTEND>20260320160000.000", "<DTEND>20260331160000.000");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    std::unique_ptr<db::Connection> Books() {
        if (GetParam().engine == db::Engine::MariaDB) return database_->OpenConnection();
        auto c = std::make_unique<db::Connection>();
        c->Open("Data Source=" + dir_.filePath("maravel-demo.db"), db::Engine::SQLite);
        return c;
    }
    static double Value(db::Connection& c, const QString& sql) {
        db::Recordset rs(c);
        rs.Open(sql);
        return rs.Eof() ? 0 : rs.Value(0).toDouble();
    }
    // Lots of the symbol placed in the chart after the demo's own lots, each holding its quantity
    // in every month of 2026 for 40.00 a share; one holding nothing has no acquisition date yet.
    // The account index is written anew in name order.
    void AddLots(const QStringList& names, const QList<int>& qty, const QString& symbol) {
        auto books = Books();
        db::Connection& c = *books;
        const int after = int(Value(c, "SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND "
                                       "Account_Name = 'ACME Corp Lot 2025'"));
        const int at = int(Value(c, QString("SELECT MAX(Index_No) FROM COAIdx WHERE Entity_No = 1 AND Index_No > 0 "
                                            "AND Group_Type = 4 AND Group_No = %1")
                                        .arg(after)));
        ASSERT_GT(at, 0);
        int no = int(Value(c, "SELECT MAX(Account_No) FROM Accounts WHERE Entity_No = 1"));
        const int n = int(names.size());
        c.Execute(QString("UPDATE COAIdx SET Index_No = Index_No + 1000000 WHERE Entity_No = 1 AND Index_No > %1")
                      .arg(at));
        c.Execute(QString("UPDATE COAIdx SET Index_No = Index_No - 1000000 + %1 WHERE Entity_No = 1 AND "
                          "Index_No > 1000000")
                      .arg(n));
        for (int i = 0; i < n; ++i) {
            ++no;
            const double basis = qty[i] * 40.0;
            c.Execute(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type, "
                              "Symbol, Account_Desc, Date_Acquired, Qty, Tax_Basis, Cost_Basis) VALUES (1, %1, '%2', "
                              "2000, 7, '%6', '%6', %3, %4, %5, %5)")
                          .arg(no)
                          .arg(names[i])
                          .arg(qty[i] > 0 ? QString("'2024-01-%1 00:00:00'").arg(i + 10) : QString("NULL"))
                          .arg(qty[i])
                          .arg(basis)
                          .arg(symbol));
            QString columns = "INSERT INTO Balances (Entity_No, Account_No, Yr";
            QString values = QString("VALUES (1, %1, 2026").arg(no);
            for (int m = 0; m <= 12; ++m) {
                columns += QString(", Balance%1, Cost%1, Tax%1, Qty%1").arg(m);
                values += QString(", %1, %1, %1, %2").arg(basis).arg(qty[i]);
            }
            c.Execute(columns + ") " + values + ")");
            c.Execute(QString("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, "
                              "Group_No) VALUES (1, %1, 2000, 0, 4, 0, %2)")
                          .arg(at + i + 1)
                          .arg(no));
        }
        c.Execute(QString("UPDATE COAIdx SET Account_Code = Account_Code + %1 WHERE Entity_No = 1 AND Index_No = 0")
                      .arg(n));
        std::vector<std::pair<QString, int>> byName;
        {
            db::Recordset rs(c);
            rs.Open("SELECT Account_Name, Account_No FROM Accounts WHERE Entity_No = 1");
            for (; !rs.Eof(); rs.MoveNext())
                byName.push_back({rs.Value(0).toString().trimmed().toUpper(), rs.Value(1).toInt()});
        }
        std::sort(byName.begin(), byName.end());
        c.Execute("DELETE FROM AccountIdx WHERE Entity_No = 1");
        int position = 0;
        for (const auto& [name, account] : byName)
            c.Execute(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                          .arg(account)
                          .arg(++position));
        c.Execute(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, 0)").arg(position));
    }

    frmMVTrn* Start() {
        if (!StartUp(programtest::DemoCommandLine(dir_.path()))) return nullptr;
        frmMVTrn* w = programtest::MainWindow();
        if (w) hands::Show(w);
        return w;
    }
    // The chart: the account's row of the Account Properties grid (its node clicked), and a value
    // typed into one of its cells as the user types it (Enter).
    int ChartRow(frmCOA& chart, const QString& name) {
        QTreeWidgetItem* node = chart.tvwCOA->NodeByKey("A_" + name);
        EXPECT_NE(node, nullptr) << name.toStdString();
        if (!node) return 0;
        chart.tvwCOA->scrollToItem(node);
        QTest::mouseClick(chart.tvwCOA->viewport(), Qt::LeftButton, {}, chart.tvwCOA->visualItemRect(node).center());
        // The grid's refill after a node click, as the window's timer runs it (fired here, so it
        // comes before the typing, not in the middle of a later step).
        chart.FireGridTimer();
        hands::Settle();
        for (int r = 1; r <= chart.grdAcct.MaxRows(); ++r)
            if (chart.grdAcct.CellText(1, r).trimmed() == name) return r;
        ADD_FAILURE() << name.toStdString() << " is not in the grid";
        return 0;
    }
    void TypeInChart(frmCOA& chart, int col, int row, const QString& text) {
        QTableView* view = chart.grdAcctView;
        if (view->isColumnHidden(col - 1))
            EXPECT_TRUE(hands::ClickMenu(&chart, "Options|Show Columns|" +
                                                     view->model()->headerData(col - 1, Qt::Horizontal).toString()));
        hands::ClickCell(view, row - 1, col - 1);
        hands::ReplaceInCell(view, row - 1, col - 1, text);
        hands::Settle();
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    QString statement_;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Engines, HoldingDaysRoad,
                         ::testing::Values(RoadEngine{db::Engine::SQLite, "SQLite"},
                                           RoadEngine{db::Engine::MariaDB, "MariaDB"}),
                         [](const ::testing::TestParamInfo<RoadEngine>& info) { return std::string(info.param.name); });

// UMBR Lot 3 holds nothing until a buy of 10 on 03/12 for 255.00. A return of capital of 50.00
// dated 03/10, typed into that lot, is refused by the Post, naming the buy: nothing held that day,
// and the lot's basis stays 255.00. The control: a return of capital of 30.00 dated 03/16 posts
// (basis 225.00). Failed before: the return dated 03/10 was booked, the new lot's basis 205.00.
TEST_P(HoldingDaysRoad, AReturnOfCapitalIsBookedOnlyOnADayThatHoldsShares) {
    ASSERT_NO_FATAL_FAILURE(WriteTrades(Trade("UMBR", "Bought UMBR", "20260312", 10, "-255.00") +
                                        Trade("UMBR", "Capital back early", "20260310", 0, "50.00") +
                                        Trade("UMBR", "Capital back later", "20260316", 0, "30.00")));
    ASSERT_NO_FATAL_FAILURE(AddLots({"UMBR Lot 3"}, {0}, "UMBR"));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    Post(w, prompter, "Bought UMBR", "UMBR Lot 3");
    EXPECT_NEAR(Of("Tax_Basis", "UMBR Lot 3"), 255, 0.001);
    const double transactions = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
    const QString boxes = Post(w, prompter, "Capital back early", "UMBR Lot 3", true);
    EXPECT_TRUE(boxes.contains("account UMBR Lot 3: nothing held on 03/10/2026, and 10 held after the buy of "
                               "03/12/2026 (10 bought): a change of the basis alone (a return of capital) is booked "
                               "only on a day that holds shares."))
        << boxes.toStdString();
    EXPECT_FALSE(boxes.contains(kLastCheck)) << boxes.toStdString();
    EXPECT_NEAR(Of("Tax_Basis", "UMBR Lot 3"), 255, 0.001);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), transactions);
    // The control: after the buy.
    Post(w, prompter, "Capital back later", "UMBR Lot 3");
    EXPECT_NEAR(Of("Tax_Basis", "UMBR Lot 3"), 225, 0.001);
}

// UMBR Lot 4, holding nothing, sold short 40 on 03/12 and bought them back with a plain buy on
// 03/20: every month of 2026 ends at zero. A buy of 14 dated 03/05 would hold 14 until the short
// sale and -26 after it: refused, naming the short sale. The control: a buy of 14 dated 03/25,
// after both, posts. Failed before: the buy of 03/05 was booked with no box (the gate read the
// month ends only, all at zero).
TEST_P(HoldingDaysRoad, ABuyBeforeAShortSaleOfItsMonthIsJudgedByItsDays) {
    ASSERT_NO_FATAL_FAILURE(WriteTrades(Trade("UMBR", "Sold short", "20260312", -40, "1000.00", true) +
                                        Trade("UMBR", "Bought back", "20260320", 40, "-1010.00") +
                                        Trade("UMBR", "Bought early", "20260305", 14, "-350.00") +
                                        Trade("UMBR", "Bought later", "20260325", 14, "-360.00")));
    ASSERT_NO_FATAL_FAILURE(AddLots({"UMBR Lot 4"}, {0}, "UMBR"));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    Post(w, prompter, "Sold short", "UMBR Lot 4");
    Post(w, prompter, "Bought back", "UMBR Lot 4");
    ASSERT_EQ(Quantities("UMBR Lot 4"), "0 0 0 0 0 0 0 0 0 0 0 0 0 | 0");
    const QString boxes = Post(w, prompter, "Bought early", "UMBR Lot 4", true);
    EXPECT_TRUE(boxes.contains("account UMBR Lot 4: nothing held on 03/05/2026, and 40 held after the short sale of "
                               "03/12/2026 (40 sold short): the 14 added here would cross it."))
        << boxes.toStdString();
    EXPECT_FALSE(boxes.contains(kLastCheck)) << boxes.toStdString();
    EXPECT_EQ(Quantities("UMBR Lot 4"), "0 0 0 0 0 0 0 0 0 0 0 0 0 | 0");
    Post(w, prompter, "Bought later", "UMBR Lot 4");
    EXPECT_EQ(Quantities("UMBR Lot 4"), "0 0 0 14 14 14 14 14 14 14 14 14 14 | 14");
}

// UMBR Lot A and UMBR Lot B hold 10 each (400.00). A return of capital of 20.00 dated 03/24 is
// booked on lot A. Then a sale of all of lot A dated 03/22 would leave that return standing on
// no shares: refused, naming the return; lot A keeps its 10 and its basis of 380.00. The control:
// the same sale of lot B, which had no return, is booked whole. Failed before: lot A's sale was
// booked as its complete sale, its record holding -20.00 of basis left.
TEST_P(HoldingDaysRoad, ABackDatedSaleBeforeAReturnOfCapitalIsRefusedNamingIt) {
    ASSERT_NO_FATAL_FAILURE(WriteTrades(Trade("UMBR", "Capital back", "20260324", 0, "20.00") +
                                        Trade("UMBR", "Sold lot A", "20260322", -10, "300.00") +
                                        Trade("UMBR", "Sold lot B", "20260322", -10, "300.00")));
    ASSERT_NO_FATAL_FAILURE(AddLots({"UMBR Lot A", "UMBR Lot B"}, {10, 10}, "UMBR"));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    Post(w, prompter, "Capital back", "UMBR Lot A");
    EXPECT_NEAR(Of("Tax_Basis", "UMBR Lot A"), 380, 0.001);
    const double transactions = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
    const QString boxes = Post(w, prompter, "Sold lot A", "UMBR Lot A", true);
    EXPECT_TRUE(boxes.contains("lot UMBR Lot A: the return of capital of 03/24/2026 (20.00) stands on the 10 held "
                               "that day, which the 10 taken here on 03/22/2026 would leave at nothing."))
        << boxes.toStdString();
    EXPECT_FALSE(boxes.contains(kLastCheck)) << boxes.toStdString();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), transactions);
    EXPECT_EQ(Of("Format_Type", "UMBR Lot A"), 7) << "no record of a sale";
    EXPECT_EQ(Quantities("UMBR Lot A"), "10 10 10 10 10 10 10 10 10 10 10 10 10 | 10");
    EXPECT_NEAR(Of("Tax_Basis", "UMBR Lot A"), 380, 0.001);
    // The control.
    Post(w, prompter, "Sold lot B", "UMBR Lot B");
    EXPECT_NE(Of("Format_Type", "UMBR Lot B"), 7) << "lot B is its sale's record";
    EXPECT_NEAR(Of("Proceeds", "UMBR Lot B"), 300, 0.001);
}

// ACME Lot P and ACME Lot Q hold 200 each. Each gets a sale of 100 and a buy of 50 dated 03/15,
// lot P the sale first, lot Q the buy first; then a sale of 105 dated 03/05. By day each would
// hold 95 from 03/05, and the sale of 03/15 counts the day's buy whatever order the day was booked
// in: its share of the basis would become 4,689.66 on both lots (booked 4,000.00 on P, 4,400.00
// on Q). So both back-dated sales are refused alike, naming the booked sale and that share, and
// the lots keep what they held.
TEST_P(HoldingDaysRoad, TheTradesOfADayCountTogetherWhateverOrderTheyWereBookedIn) {
    ASSERT_NO_FATAL_FAILURE(WriteTrades(
        Trade("ACME", "Sold P", "20260315", -100, "6000.00") + Trade("ACME", "Bought P", "20260315", 50, "-3000.00") +
        Trade("ACME", "Sold Q", "20260315", -100, "6000.00") + Trade("ACME", "Bought Q", "20260315", 50, "-3000.00") +
        Trade("ACME", "Back P", "20260305", -105, "6300.00") + Trade("ACME", "Back Q", "20260305", -105, "6300.00")));
    ASSERT_NO_FATAL_FAILURE(AddLots({"ACME Lot P", "ACME Lot Q"}, {200, 200}, "ACME"));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    // Every row given its lot first (a lot's sold part, once made, is another name the account box
    // would offer beside it).
    for (const char* memo : {"Sold P", "Bought P", "Back P"})
        ASSERT_NO_FATAL_FAILURE(Give(w, memo, "ACME Lot P"));
    for (const char* memo : {"Sold Q", "Bought Q", "Back Q"})
        ASSERT_NO_FATAL_FAILURE(Give(w, memo, "ACME Lot Q"));
    for (const char* memo : {"Sold P", "Bought P", "Bought Q", "Sold Q"})
        PostGiven(w, prompter, memo);
    for (const char* memo : {"Back P", "Back Q"}) {
        const QString boxes = PostGiven(w, prompter, memo, true);
        EXPECT_FALSE(boxes.contains(kLastCheck)) << boxes.toStdString();
        EXPECT_TRUE(boxes.contains("the sale of 03/15/2026 (100 sold)")) << boxes.toStdString();
        EXPECT_TRUE(boxes.contains("where its day's share is now 4,689.66 and 4,689.66 (145 held)"))
            << boxes.toStdString();
    }
    EXPECT_EQ(Quantities("ACME Lot P"), "200 200 200 150 150 150 150 150 150 150 150 150 150 | 150");
    EXPECT_EQ(Quantities("ACME Lot Q"), Quantities("ACME Lot P"));
}

// UMBR Lot M holds nothing until a buy of 10 on 03/10; UMBR Lot N until a buy of 10 on 03/01.
// The chart on March: a Qty of 8 typed for lot M counts from 03/01, before its buy: refused, and
// the box says what the user can do; nothing is written. The same Qty typed for lot N counts from
// the end of 03/01, which holds its buy: every day stays at zero or above, and it is written.
// Failed before: the box said nothing of what to do, and lot N's Qty was refused too.
TEST_P(HoldingDaysRoad, AQtyCorrectedInTheMonthOfTheFirstBuySaysWhatToDoOrIsTaken) {
    ASSERT_NO_FATAL_FAILURE(WriteTrades(Trade("UMBR", "Bought M", "20260310", 10, "-250.00") +
                                        Trade("UMBR", "Bought N", "20260301", 10, "-250.00")));
    ASSERT_NO_FATAL_FAILURE(AddLots({"UMBR Lot M", "UMBR Lot N"}, {0, 0}, "UMBR"));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    Post(w, prompter, "Bought M", "UMBR Lot M");
    Post(w, prompter, "Bought N", "UMBR Lot N");
    prompter.Clear();
    prompter.Answer(vb::vbOK);
    hands::WhenShown("frmCOA", [&](QWidget* window) {
        auto& chart = static_cast<frmCOA&>(*window);
        if (const int row = ChartRow(chart, "UMBR Lot M")) TypeInChart(chart, 22, row, "8");
        if (const int row = ChartRow(chart, "UMBR Lot N")) TypeInChart(chart, 22, row, "8");
        EXPECT_TRUE(hands::ClickMenu(window, "File|Close"));
    });
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|mnuToolsCOA"));
    hands::Settle();
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const QString box = prompter.LastBox().prompt;
    EXPECT_TRUE(box.contains("UMBR Lot M: nothing held at the start of Mar 2026, and 10 held after the buy of "
                             "03/10/2026 (10 bought): the 2 taken here would cross it. A value typed here counts from "
                             "the first day of Mar 2026, before the buy of 03/10/2026 (10 bought): to change what that "
                             "trade left, pick a month after it in the Month menu and type the value there, or "
                             "correct the trade itself."))
        << box.toStdString();
    EXPECT_EQ(Quantities("UMBR Lot M"), "0 0 0 10 10 10 10 10 10 10 10 10 10 | 10");
    EXPECT_EQ(Quantities("UMBR Lot N"), "0 0 0 8 8 8 8 8 8 8 8 8 8 | 8");
}

// The other copy of the program on the same folder and books, a process of its own: started on the
// demo's statement, it posts each row it is told ("post <memo>|<lot>"), the row given the broker
// and the lot, Yes to the Post's question.
TEST(DISABLED_HoldingDaysOther, Steps) {
    const QString dir = qEnvironmentVariable("MARAVEL_HOLDING_DAYS_DIR");
    ASSERT_FALSE(dir.isEmpty());
    frmMVTrn::SetExitHandler([] {});
    InstallProgramHooks();
    ResetTrnCodeIndexMessages();
    const QString statement = QDir(dir).filePath("Downloads/fx031826.ofx");
    TrnReaderHooks().showFileWindow = [statement] {
        int failed = 0;
        SetTrnFileName(statement, failed);
        SetBrokerId("OFX");
        SetBrokerAcctNo("DEMO-1001");
    };
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    ASSERT_TRUE(StartUp(programtest::DemoCommandLine(dir)));
    frmMVTrn* w = programtest::MainWindow();
    ASSERT_NE(w, nullptr);
    hands::Show(w);
    testsupport::AnswerSteps("holding-days: ", [&](const QString& step) -> QString {
        const int failures = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        const QString what = step.section(' ', 1);
        if (step.section(' ', 0, 0) != "post") return "failed: unknown step " + step;
        const QString boxes = Post(w, prompter, what.section('|', 0, 0), what.section('|', 1));
        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != failures)
            return "failed " + step + ": " + QString(boxes).replace('\n', ' ');
        return "ok";
    });
    programtest::EndProgramRun();
}

namespace {

class OtherCopy : public testsupport::StepCopy {
public:
    explicit OtherCopy(const QString& dir)
        : StepCopy("DISABLED_HoldingDaysOther.Steps", {{"MARAVEL_HOLDING_DAYS_DIR", dir}}, "holding-days: ") {}
};

} // namespace

// ACME Lots U1 to U4 hold 200 each. The chart on March takes a Qty of 210 for a lot; another copy of
// the program posts; then the chart's undo (Ctrl+Z or Esc in the cell) is judged as the value it
// types back:
// - U1 sold whole (210) on 03/20: the undo is refused, the box naming the sale; U1's record keeps
//   210 in every month and its Accounts row, what the sale sold;
// - U2 bought 210 on 03/25, then all 210 its day held sold on 03/20: taking 10 back would hold -10
//   from 03/20 to 03/24: refused, naming the sale;
// - U3 and U4, no post between (the controls): every month and the Accounts row go back to 200.
// Failed before: U1's and U2's undo wrote 200 with no box.
TEST_P(HoldingDaysRoad, AnUndoInTheChartIsJudgedLikeTheValueItTypesBack) {
    ASSERT_NO_FATAL_FAILURE(WriteTrades(Trade("ACME", "Sold U1", "20260320", -210, "12600.00") +
                                        Trade("ACME", "Bought U2", "20260325", 210, "-12600.00") +
                                        Trade("ACME", "Sold U2", "20260320", -210, "12600.00")));
    ASSERT_NO_FATAL_FAILURE(AddLots({"ACME Lot U1", "ACME Lot U2", "ACME Lot U3", "ACME Lot U4"}, {200, 200, 200, 200},
                                    "ACME"));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    OtherCopy other(dir_.path());
    ASSERT_TRUE(other.Started());
    const struct Case {
        const char* lot;
        std::vector<const char*> posts; // the other copy's posts between the edit and its undo
        bool ctrlZ;
        const char* says; // the box of a refused undo (nullptr: taken back)
    } cases[] = {
        {"ACME Lot U1", {"Sold U1"}, true, "ACME Lot U1 was sold whole on 03/20/2026"},
        {"ACME Lot U2", {"Bought U2", "Sold U2"}, false,
         "lot ACME Lot U2: 0 left after the sale of 03/20/2026 (210 sold), less than the 10 taken here."},
        {"ACME Lot U3", {}, true, nullptr},
        {"ACME Lot U4", {}, false, nullptr},
    };
    int undone = 0;
    hands::WhenShown("frmCOA", [&](QWidget* window) {
        auto& chart = static_cast<frmCOA&>(*window);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.lot);
            const int row = ChartRow(chart, c.lot);
            if (row <= 0) break;
            prompter.Clear();
            TypeInChart(chart, 22, row, "210");
            EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
            EXPECT_EQ(Quantities(c.lot), "200 200 200 210 210 210 210 210 210 210 210 210 210 | 210");
            for (const char* memo : c.posts) {
                const QString answer = other.Do(QString("post %1|%2").arg(memo, c.lot));
                EXPECT_TRUE(answer.startsWith("ok")) << answer.toStdString();
            }
            const std::string before = Quantities(c.lot);
            prompter.Clear();
            if (c.says) prompter.Answer(vb::vbOK);
            if (c.ctrlZ)
                QTest::keyClick(chart.grdAcctView, Qt::Key_Z, Qt::ControlModifier);
            else
                QTest::keyClick(chart.grdAcctView, Qt::Key_Escape);
            hands::Settle();
            if (c.says) {
                EXPECT_EQ(prompter.Boxes().size(), 1u) << "a box says what stands in the undo's way";
                if (prompter.Boxes().empty()) continue;
                EXPECT_TRUE(prompter.LastBox().prompt.contains(c.says)) << prompter.LastBox().prompt.toStdString();
                EXPECT_FALSE(prompter.LastBox().prompt.contains(kLastCheck)) << prompter.LastBox().prompt.toStdString();
                EXPECT_EQ(Quantities(c.lot), before) << "nothing taken back";
                EXPECT_EQ(chart.grdAcct.CellText(22, row).trimmed(), "210.00");
            } else {
                EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
                EXPECT_EQ(Quantities(c.lot), "200 200 200 200 200 200 200 200 200 200 200 200 200 | 200");
                EXPECT_EQ(chart.grdAcct.CellText(22, row).trimmed(), "200.00");
            }
            ++undone;
        }
        EXPECT_TRUE(hands::ClickMenu(window, "File|Close"));
    });
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|mnuToolsCOA"));
    hands::Settle();
    EXPECT_EQ(undone, 4) << other.Output().toStdString();
}
