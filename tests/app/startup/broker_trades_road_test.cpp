// The broker's trades beside buys and sales, through the running main window on the demo's
// books: a sale, a transfer out or a merger's old shares out for 0.00 empties the lot at its
// basis and books the loss; a split changes the shares of every live lot of its security on its
// day, cost and dates unchanged; a transfer in books the cost the statement gives, or waits for
// one typed, against the transfer clearing account, never the cash; a merger's shares out and in
// net to nothing there; a trade dated before a split the books hold counts the split from its day
// on. Every post leaves each transaction's lines summing to its amount, none on account 0.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/core/sql_connection.h"
#include "data/transactions/transactions_table.h"
#include "engine/rows/post_checks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/split_rows.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/db/recordset.h"
#include "platform/grid/flex_grid.h"
#include "platform/grid/grid_views.h"
#include "platform/vb/vb_number.h"
#include "program_runs.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_sell.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "support/summary_closer.h"
#include "ui/main/frmMVTrn.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

using namespace mv;

namespace {

struct RoadEngine {
    db::Engine engine;
    const char* name;
};

const RoadEngine kEngines[] = {{db::Engine::SQLite, "SQLite"}, {db::Engine::MariaDB, "MariaDB"}};

// A security of the statement's list beside the demo's (CUSIP, ticker, name).
struct Listed {
    const char* cusip;
    const char* ticker;
    const char* name;
};

// The demo's statement of March 18 with its buy and sale replaced by `trades`, and the
// securities `listed` added to its security list.
QByteArray Statement(const QByteArray& trades, std::initializer_list<Listed> listed = {}) {
    QFile file(QStringLiteral(MARAVEL_SOURCE_DIR "/demo/Downloads/fx031826.ofx"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray text = file.readAll();
    const qsizetype from = text.indexOf("<BUYSTOCK>");
    const qsizetype to = text.indexOf("</SELLSTOCK>") + qsizetype(strlen("</SELLSTOCK>"));
    text.replace(from, to - from, trades);
    QByteArray infos;
    for (const Listed& l : listed)
        infos += QString("<STOCKINFO><SECINFO><SECID><UNIQUEID>%1\n<UNIQUEIDTYPE>CUSIP\n</SECID><SECNAME>%3\n"
                         "<TICKER>%2\n</SECINFO></STOCKINFO>\n")
                     .arg(l.cusip, l.ticker, l.name)
                     .toUtf8();
    text.replace("</SECLIST>", infos + "</SECLIST>");
    return text;
}

QByteArray Tran(const char* fitId, const char* day, const char* memo) {
    return QByteArray("<INVTRAN><FITID>") + fitId + "\n<DTTRADE>" + day + "120000.000\n<MEMO>" + memo + "\n</INVTRAN>";
}

QByteArray SecId(const char* cusip) {
    return QString("<SECID><UNIQUEID>%1\n<UNIQUEIDTYPE>CUSIP\n</SECID>").arg(cusip).toUtf8();
}

const char* kAcme = "000000001";

QByteArray Sell(const char* fitId, const char* day, const char* cusip, double units, const char* total) {
    return "<SELLSTOCK><INVSELL>" + Tran(fitId, day, "Sold") + SecId(cusip) + "<UNITS>-" +
           QByteArray::number(units) + "\n<UNITPRICE>0\n<COMMISSION>0\n<FEES>0\n<TOTAL>" + total +
           "\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</INVSELL><SELLTYPE>SELL\n</SELLSTOCK>\n";
}

QByteArray Buy(const char* fitId, const char* day, const char* cusip, double units, const char* total) {
    return "<BUYSTOCK><INVBUY>" + Tran(fitId, day, "Bought") + SecId(cusip) + "<UNITS>" + QByteArray::number(units) +
           "\n<UNITPRICE>10.00\n<COMMISSION>0\n<FEES>0\n<TOTAL>-" + total +
           "\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</INVBUY><BUYTYPE>BUY\n</BUYSTOCK>\n";
}

// A transfer of units in or out; `costs` holds the cost tags the statement gives (or none).
QByteArray Transfer(const char* fitId, const char* day, const char* cusip, double units, const char* action,
                    const QByteArray& costs = {}) {
    return "<TRANSFER>" + Tran(fitId, day, "Transfer") + SecId(cusip) + "<SUBACCTSEC>CASH\n<UNITS>" +
           QByteArray::number(units) + "\n<TFERACTION>" + action + "\n<POSTYPE>LONG\n" + costs + "</TRANSFER>\n";
}

// A split of the security; `terms` holds its ratio and unit tags.
QByteArray Split(const char* fitId, const char* day, const char* cusip, const QByteArray& terms) {
    return "<SPLIT>" + Tran(fitId, day, "Split") + SecId(cusip) + "<SUBACCTSEC>CASH\n" + terms + "</SPLIT>\n";
}

// The demo's lots of ACME: bought 2024-06-03 and 2025-11-10, 40 for 1,600.00 and 30 for 1,500.00.
const QString kLot2024 = "ACME Corp Lot 2024", kLot2025 = "ACME Corp Lot 2025";

class TradesRoad : public ::testing::Test {
protected:
    void Begin(db::Engine engine) {
        engine_ = engine;
        if (engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), engine, database_));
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
    void WriteStatement(const QByteArray& text) {
        QFile file(statement_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // The program started on the demo's books in the month given.
    frmMVTrn* Start(int month = 3) {
        const QString line = "1 " + QString::number(month) + " 1 2026 \"qmsqlini=" +
                             QDir(dir_.path()).filePath("qmsql.ini") + "\"";
        if (!StartUp(line)) return nullptr;
        frmMVTrn* w = programtest::MainWindow();
        if (w) hands::Show(w);
        return w;
    }
    static double Scalar(const QString& sql) { return programtest::Scalar(sql); }
    // The shown row of the code whose Symbol cell is `symbol` (0: none).
    static int RowOf(const QString& code, const QString& symbol, int nth = 1) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawCode, r).trimmed() == code &&
                GetTrnCell(ColSymbol, r).trimmed() == symbol && --nth == 0)
                return r;
        return 0;
    }
    static int InterestRow() {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawCode, r).trimmed() == "in") return r;
        return 0;
    }
    // Types into the review grid's payee or account box standing on the row, then leaves it with Tab.
    static void TypeInto(frmMVTrn* w, int row, int col, const QString& text) {
        programtest::TypeIntoBox(w, col == ColPayee ? w->cboPayee : w->cboAccount, row, col, text);
    }
    // The row's Post? box clicked, and what the status bar then says.
    static QString ClickPost(frmMVTrn* w, int row) {
        EXPECT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, row - 1, ColPost - 1));
        hands::Settle();
        return GetStatusText();
    }
    // File > Post: the Post's question answered Yes, the boxes after it as `then` says.
    static void Post(frmMVTrn* w, testsupport::ScopedPrompter& prompter, std::initializer_list<int> then = {}) {
        prompter.Answer(vb::vbYes);
        for (int a : then)
            prompter.Answer(a);
        const size_t before = prompter.Boxes().size();
        ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
        QString boxes;
        for (size_t i = before; i < prompter.Boxes().size(); ++i)
            boxes += prompter.Boxes()[i].prompt + "\n----\n";
        ASSERT_EQ(prompter.PendingAnswers(), 0u) << boxes.toStdString();
        ASSERT_EQ(prompter.Boxes().size() - before, then.size() + 1) << boxes.toStdString();
    }
    // The statement the test opens, from tests/fixtures/trades.
    void WriteFixture(const QString& name) {
        QFile file(QStringLiteral(MARAVEL_SOURCE_DIR "/tests/fixtures/trades/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        ASSERT_NO_FATAL_FAILURE(WriteStatement(file.readAll()));
    }
    // The demo's books have no transfer clearing account: their equity account stands in for it,
    // named in the entity's settings before the program starts.
    void NameClearingAccount() {
        programtest::SuiteHand books(dir_.path());
        books.Exec(QString("UPDATE Entity SET Transfer_Clr_ActNo = %1 WHERE Entity_No = 1").arg(kClearingNo));
    }
    static constexpr int kClearingNo = 8;
    static inline const QString kClearing = "Opening Balance Equity", kJournal = "Demo Brokerage Cash";
    // What a Balances column of the account holds (0 when it has no row).
    static double Month(const QString& column, const QString& name) {
        return Scalar(
            "SELECT COALESCE(SUM(" + column +
            "), 0) FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND "
            "Account_No IN (SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = '" +
            name + "')");
    }
    // The interest row of the demo's statement is left out of the Post: the journal moves for
    // nothing else here.
    static void LeaveOutInterest(frmMVTrn* w) {
        int interest = 0;
        for (int r = 1; r <= ReviewGrid().DataRowCnt() && interest == 0; ++r)
            if (!ReviewGrid().RowHiddenAt(r) && TrnCellNumber(ColDeposit, r) == 1.25) interest = r;
        if (interest > 0 && IsPostChecked(interest)) ClickPost(w, interest);
        if (interest > 0) EXPECT_FALSE(IsPostChecked(interest));
    }
    static double Account(const QString& column, const QString& name) {
        return Scalar("SELECT " + column + " FROM Accounts WHERE Entity_No = 1 AND Account_Name = '" + name + "'");
    }
    static double Held(const QString& column, const QString& name, int year = 2026) {
        return Scalar("SELECT " + column + " FROM Balances WHERE Entity_No = 1 AND Yr = " + QString::number(year) +
                      " AND Account_No = " + QString::number(Account("Account_No", name)));
    }
    // Every transaction's money lines sum to its amount (a deposit's lines credit it, a charge's
    // debit it) and none is on account 0.
    static void ExpectBooksBalance() {
        db::Recordset rs(SQLConn());
        rs.Open("SELECT t.Yr, t.Trans_No, t.Amount, t.Check_No, (SELECT COALESCE(SUM(d.Amount), 0) FROM Distributions d "
                "WHERE d.Entity_No = t.Entity_No AND d.Yr = t.Yr AND d.Trans_No = t.Trans_No AND d.Account_No <> 0), "
                "(SELECT COUNT(*) FROM Distributions d WHERE d.Entity_No = t.Entity_No AND d.Yr = t.Yr AND "
                "d.Trans_No = t.Trans_No AND d.Account_No <> 0) FROM Transactions t WHERE t.Entity_No = 1");
        for (; !rs.Eof(); rs.MoveNext()) {
            if (rs.Value(5).toInt() == 0) continue; // booked to one account, no lines
            const double amount = rs.Value(2).toDouble(), lines = rs.Value(4).toDouble();
            const double signedAmount = rs.Value(3).toInt() == -2 ? -amount : amount;
            EXPECT_NEAR(lines, signedAmount, 0.005)
                << "transaction " << rs.Value(0).toInt() << "/" << rs.Value(1).toInt() << " of " << amount;
        }
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Account_No = 0 AND Amount <> 0"),
                  0);
    }

    db::Engine engine_ = db::Engine::SQLite;
    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    QString statement_;
};

std::string EngineName(const ::testing::TestParamInfo<RoadEngine>& info) {
    return info.param.name;
}

// ---------------------------------------------------------------- closing trades

// 30 ACME out of the lot of 2025 (30 for 1,500.00), short-term: for nothing, for a cent, sold
// for 1,795.00, transferred out. The lot is emptied at its basis and the loss (or gain) is the
// proceeds less 1,500.00; shares transferred out give their basis to the transfer clearing
// account instead (no loss: they are still the household's).
struct ClosingCase {
    const char* name;
    QByteArray block;
    double proceeds;
    bool clearing = false; // the books name a transfer clearing account
};

class ClosingTrades : public TradesRoad, public ::testing::WithParamInterface<std::tuple<RoadEngine, ClosingCase>> {
protected:
    void SetUp() override { Begin(std::get<0>(GetParam()).engine); }
};

TEST_P(ClosingTrades, EmptyTheLotAtItsBasisAndBookTheLoss) {
    const ClosingCase& c = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(WriteStatement(Statement(c.block)));
    if (c.clearing) NameClearingAccount();
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const double clearing = Month("Balance3", kClearing);
    const int sale = RowOf("sl", "ACME");
    ASSERT_GT(sale, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColAccount, kLot2025));
    ASSERT_TRUE(IsPostChecked(sale)) << PostRefusalReason(sale, true).toStdString();
    ASSERT_NO_FATAL_FAILURE(Post(w, prompter, {vb::vbNo}));
    ASSERT_EQ(GetTrnCell(ColPost, sale), "Posted");
    ExpectBooksBalance();
    // The lot holds no money; its record keeps the 30 sold and their basis.
    EXPECT_EQ(Held("Balance3", kLot2025), 0);
    EXPECT_EQ(Held("Balance12", kLot2025), 0);
    EXPECT_EQ(Account("Tax_Basis", kLot2025), 1500);
    EXPECT_EQ(Account("Proceeds", kLot2025), c.proceeds);
    // The loss (a gain's credit stored below zero) in the short-term gains, or the basis in the
    // clearing account.
    EXPECT_NEAR(Held("Balance3", "Short-Term Capital Gains"), c.clearing ? 0 : 1500 - c.proceeds, 0.005);
    EXPECT_NEAR(Month("Balance3", kClearing) - clearing, c.clearing ? 1500 : 0, 0.005);
    // Its sale is a deposit of the proceeds.
    EXPECT_EQ(Scalar("SELECT Check_No FROM Transactions WHERE Entity_No = 1 AND Trans_Date >= '2026-03-19' AND "
                     "Trans_Date < '2026-03-20'"),
              -2);
}

const ClosingCase kClosing[] = {
    {"SaleForNothing", Sell("C1", "20260319", kAcme, 30, "0.00"), 0},
    {"SaleForACent", Sell("C1", "20260319", kAcme, 30, "0.01"), 0.01},
    {"PlainSale", Sell("C1", "20260319", kAcme, 30, "1795.00"), 1795},
    {"TransferOut", Transfer("C1", "20260319", kAcme, -30, "OUT"), 0, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ClosingTrades, ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kClosing)),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, ClosingCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name;
                         });

// ---------------------------------------------------------------- splits

// A split of ACME on March 15 over the demo's two lots (40 and 30): its row says what it will do
// and is ticked; posted, each lot holds its shares in the split's ratio from March on (and in its
// Accounts row), its cost and acquisition date as they were, its price of the old shares turned
// into one of the new; the split is one transaction of 0.00 with a line of 0.00 on each lot.
struct SplitCase {
    const char* name;
    QByteArray terms;
    const char* shown; // the row's memo
    double qty;        // the row's quantity: the shares it adds or takes
    double lot2024, lot2025;
};

class Splits : public TradesRoad, public ::testing::WithParamInterface<std::tuple<RoadEngine, SplitCase>> {
protected:
    void SetUp() override { Begin(std::get<0>(GetParam()).engine); }
};

TEST_P(Splits, ChangeEveryLiveLotInTheRatio) {
    const SplitCase& c = std::get<1>(GetParam());
    {
        // The lots valued at 60.00 on March 1 (the price of the old shares).
        programtest::SuiteHand books(dir_.path());
        QString set = "UPDATE Balances SET ";
        for (int m = 3; m <= 12; ++m)
            set += QString("Price%1 = 60, Eval_Date%1 = '2026-03-01'").arg(m) + (m < 12 ? ", " : "");
        books.Exec(set + " WHERE Entity_No = 1 AND Yr = 2026 AND Account_No IN (SELECT Account_No FROM Accounts "
                         "WHERE Entity_No = 1 AND Account_Name LIKE 'ACME Corp Lot %')");
        books.Exec("UPDATE Accounts SET Price = 60, Evaluation_Date = '2026-03-01' WHERE Entity_No = 1 AND "
                   "Account_Name LIKE 'ACME Corp Lot %'");
    }
    ASSERT_NO_FATAL_FAILURE(WriteStatement(Statement(Split("S1", "20260315", kAcme, c.terms))));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int split = RowOf("by", "ACME");
    ASSERT_GT(split, 0);
    EXPECT_EQ(GetTrnCell(ColMemo, split).toStdString(), c.shown);
    EXPECT_EQ(TrnCellNumber(ColQty, split), c.qty);
    EXPECT_TRUE(GetTrnCell(ColAccount, split).trimmed().isEmpty()) << "no new lot is proposed";
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, split, ColPayee, "Demo Brokerage"));
    ASSERT_TRUE(IsPostChecked(split)) << PostRefusalReason(split, true).toStdString();
    const double accounts = Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1");
    ASSERT_NO_FATAL_FAILURE(Post(w, prompter, {vb::vbNo}));
    ASSERT_EQ(GetTrnCell(ColPost, split), "Posted");
    ExpectBooksBalance();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1"), accounts) << "no account is made";
    for (const auto& [lot, before, after, cost, acquired] :
         {std::tuple{kLot2024, 40.0, c.lot2024, 1600.0, "2024-06-03"},
          std::tuple{kLot2025, 30.0, c.lot2025, 1500.0, "2025-11-10"}}) {
        SCOPED_TRACE(lot.toStdString());
        EXPECT_EQ(Held("Qty2", lot), before);
        for (const char* m : {"3", "4", "12"}) {
            EXPECT_NEAR(Held(QString("Qty") + m, lot), after, 1e-9) << m;
            EXPECT_EQ(Held(QString("Cost") + m, lot), cost) << m;
            EXPECT_EQ(Held(QString("Balance") + m, lot), cost) << m;
            EXPECT_NEAR(Held(QString("Price") + m, lot), 60 * before / after, 1e-6) << m;
        }
        EXPECT_NEAR(Account("Qty", lot), after, 1e-9);
        EXPECT_EQ(Account("Cost_Basis", lot), cost);
        EXPECT_EQ(Account("Tax_Basis", lot), cost);
        EXPECT_NEAR(Account("Price", lot), 60 * before / after, 1e-6);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Name = '" + lot +
                         "' AND Date_Acquired >= '" + acquired + "' AND Date_Acquired < '" + acquired + " 23:59'"),
                  1);
    }
    // One transaction of 0.00: a line of 0.00 on each lot.
    const QString split15 = "FROM Transactions WHERE Entity_No = 1 AND Trans_Date >= '2026-03-15' AND "
                            "Trans_Date < '2026-03-16'";
    EXPECT_EQ(Scalar("SELECT COUNT(*) " + split15), 1);
    EXPECT_EQ(Scalar("SELECT Amount " + split15), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions d WHERE d.Entity_No = 1 AND d.Account_No > 0 AND d.Trans_No = "
                     "(SELECT Trans_No " + split15 + ")"),
              2);
}

const SplitCase kSplits[] = {
    {"TwoForOne", "<OLDUNITS>70\n<NEWUNITS>140\n<NUMERATOR>2\n<DENOMINATOR>1\n", "2 for 1: 70 -> 140 shares over 2 lots",
     70, 80, 60},
    {"ThreeForTwoByUnits", "<OLDUNITS>70\n<NEWUNITS>105\n", "3 for 2: 70 -> 105 shares over 2 lots", 35, 60, 45},
    {"OneForTen", "<NUMERATOR>1\n<DENOMINATOR>10\n", "1 for 10: 70 -> 7 shares over 2 lots", 63, 4, 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, Splits, ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kSplits)),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, SplitCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name;
                         });

class TradesOnEngine : public TradesRoad, public ::testing::WithParamInterface<RoadEngine> {
protected:
    void SetUp() override { Begin(GetParam().engine); }
};

// Widget (WIDG), which the books do not hold: 20 bought on March 10, split 2 for 1 on March 15,
// 2 bought on March 16. The split counts the statement's own buy before it; the Post books the
// split after it and before the later buy, in whatever order the grid shows them: 42 held, as
// the broker says.
class SameStatement : public TradesRoad, public ::testing::WithParamInterface<std::tuple<RoadEngine, bool>> {
protected:
    void SetUp() override { Begin(std::get<0>(GetParam()).engine); }
};

TEST_P(SameStatement, ASplitOfASecurityBoughtInTheSameStatement) {
    const bool newestFirst = std::get<1>(GetParam());
    const char* widg = "000000009";
    ASSERT_NO_FATAL_FAILURE(WriteStatement(
        Statement(Buy("W1", "20260310", widg, 20, "200.00") +
                      Split("W2", "20260315", widg, "<OLDUNITS>20\n<NEWUNITS>40\n<NUMERATOR>2\n<DENOMINATOR>1\n") +
                      Buy("W3", "20260316", widg, 2, "22.00"),
                  {{widg, "WIDG", "Widget Works"}})));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    if (newestFirst) {
        // The Date header double-clicked twice: newest first.
        hands::ClickCell(w->grdMVTrn, 0, ColDate - 1);
        hands::DoubleClickHeader(w->grdMVTrn, ColDate - 1);
        hands::DoubleClickHeader(w->grdMVTrn, ColDate - 1);
        ASSERT_EQ(ReviewGrid().SortKeyOrder(1), 2);
    }
    std::vector<int> rows;
    for (int nth = 1; nth <= 3; ++nth)
        rows.push_back(RowOf("by", "WIDG", nth));
    ASSERT_GT(rows.back(), 0);
    const int split = rows[1]; // the rows of March 10, 15 and 16 either way round
    EXPECT_EQ(GetTrnCell(ColMemo, split).toStdString(), "2 for 1: 20 -> 40 shares over 1 lot");
    for (int r : rows)
        ASSERT_NO_FATAL_FAILURE(TypeInto(w, r, ColPayee, "Demo Brokerage"));
    ASSERT_TRUE(IsPostChecked(split)) << PostRefusalReason(split, true).toStdString();
    ASSERT_NO_FATAL_FAILURE(Post(w, prompter, {vb::vbNo}));
    for (int r : rows)
        EXPECT_EQ(GetTrnCell(ColPost, r), "Posted") << r;
    ExpectBooksBalance();
    EXPECT_EQ(Scalar("SELECT SUM(Qty) FROM Accounts WHERE Entity_No = 1 AND Account_Desc = 'WIDG'"), 42);
    EXPECT_EQ(Scalar("SELECT SUM(Qty12) FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No IN "
                     "(SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Desc = 'WIDG')"),
              42);
    EXPECT_EQ(Scalar("SELECT SUM(Cost_Basis) FROM Accounts WHERE Entity_No = 1 AND Account_Desc = 'WIDG'"), 222);
}

INSTANTIATE_TEST_SUITE_P(Orders, SameStatement, ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, bool>>& info) {
                             return std::string(std::get<1>(info.param) ? "NewestFirst" : "AsLoaded") + "_" +
                                    std::get<0>(info.param).name;
                         });

// A split dated December 15 in books that hold 2027 already (posted in December): December,
// every month of 2027 and the Accounts row take the new shares; November keeps the old.
TEST_P(TradesOnEngine, ASplitAcrossAYearEndWritesEveryLaterMonthAndYear) {
    {
        programtest::SuiteHand books(dir_.path());
        QString columns = "Entity_No, Account_No, Yr", values = "Entity_No, Account_No, 2027";
        for (int m = 0; m <= 12; ++m)
            for (const char* k : {"Balance", "Cost", "Tax", "Qty"}) {
                columns += QString(", %1%2").arg(k).arg(m);
                values += QString(", %1%2").arg(k).arg(12);
            }
        books.Exec("INSERT INTO Balances (" + columns + ") SELECT " + values +
                   " FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No IN (SELECT Account_No FROM "
                   "Accounts WHERE Entity_No = 1 AND Account_Name LIKE 'ACME Corp Lot %')");
    }
    ASSERT_NO_FATAL_FAILURE(WriteStatement(
        Statement(Split("S1", "20261215", kAcme, "<OLDUNITS>70\n<NEWUNITS>140\n<NUMERATOR>2\n<DENOMINATOR>1\n"))));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start(12);
    ASSERT_NE(w, nullptr);
    const int split = RowOf("by", "ACME");
    ASSERT_GT(split, 0);
    EXPECT_EQ(GetTrnCell(ColMemo, split).toStdString(), "2 for 1: 70 -> 140 shares over 2 lots");
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, split, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(Post(w, prompter, {vb::vbNo}));
    ASSERT_EQ(GetTrnCell(ColPost, split), "Posted");
    ExpectBooksBalance();
    for (const auto& [lot, before, cost] : {std::tuple{kLot2024, 40.0, 1600.0}, std::tuple{kLot2025, 30.0, 1500.0}}) {
        SCOPED_TRACE(lot.toStdString());
        EXPECT_EQ(Held("Qty11", lot), before);
        EXPECT_EQ(Held("Qty12", lot), 2 * before);
        for (const char* m : {"0", "1", "6", "12"}) {
            EXPECT_EQ(Held(QString("Qty") + m, lot, 2027), 2 * before) << m;
            EXPECT_EQ(Held(QString("Cost") + m, lot, 2027), cost) << m;
        }
        EXPECT_EQ(Account("Qty", lot), 2 * before);
        EXPECT_EQ(Account("Cost_Basis", lot), cost);
    }
}

// The statement of a split posted, opened again: its split row is the one booked (matched,
// not ticked) and the lots keep what the split gave them.
TEST_P(TradesOnEngine, ASplitPostedComesUpMatchedWhenItsStatementIsOpenedAgain) {
    const QByteArray text =
        Statement(Split("S1", "20260315", kAcme, "<OLDUNITS>70\n<NEWUNITS>140\n<NUMERATOR>2\n<DENOMINATOR>1\n"));
    ASSERT_NO_FATAL_FAILURE(WriteStatement(text));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int split = RowOf("by", "ACME");
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, split, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(Post(w, prompter, {vb::vbNo}));
    ASSERT_EQ(Account("Qty", kLot2024), 80);
    statement_ = dir_.filePath("Downloads/fx031826-again.ofx");
    ASSERT_NO_FATAL_FAILURE(WriteStatement(text));
    ASSERT_TRUE(hands::ClickMenu(w, "File|" + w->mnuFileOpen->text()));
    int again = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (GetTrnCell(ColRawCode, r).trimmed() == "by") again = r;
    ASSERT_GT(again, 0);
    EXPECT_FALSE(IsPostChecked(again));
    EXPECT_TRUE(IsRowMatchedForPost(again));
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    EXPECT_EQ(prompter.LastBox().prompt.toStdString(), "No transactions checked to be posted.");
    EXPECT_EQ(Account("Qty", kLot2024), 80);
    EXPECT_EQ(Account("Qty", kLot2025), 60);
}

// A split the program cannot work out comes up unticked, and its Post? box says why: one whose
// statement gives neither ratio nor units, and one of a security nothing is held of.
TEST_P(TradesOnEngine, ASplitThatCannotBeWorkedOutComesUpUnticked) {
    ASSERT_NO_FATAL_FAILURE(WriteStatement(Statement(Split("S1", "20260315", kAcme, "") +
                                                     Split("S2", "20260316", "000000003", "<NUMERATOR>2\n<DENOMINATOR>1\n"))));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int acme = RowOf("by", "ACME"), umbr = RowOf("by", "UMBR");
    ASSERT_GT(acme, 0);
    ASSERT_GT(umbr, 0);
    const struct {
        int row;
        const char* why;
    } cases[] = {
        {acme, "Transaction cannot be posted: the statement gives neither the ratio nor the shares of the split."},
        {umbr, "Transaction cannot be posted: the split cannot be worked out: nothing of UMBR is held on 03/16/2026 for "
               "the split to change."},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TypeInto(w, c.row, ColPayee, "Demo Brokerage"));
        EXPECT_FALSE(IsPostChecked(c.row));
        EXPECT_EQ(ClickPost(w, c.row).toStdString(), c.why);
        EXPECT_FALSE(IsPostChecked(c.row));
    }
    EXPECT_EQ(Account("Qty", kLot2024), 40);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Desc = 'UMBR'"), 0);
}

// 100 ZETA transferred in on March 10, then split 1 for 10 on March 15; the demo names no
// transfer clearing account, so the transfer waits, unticked, for one. The payee typed on the
// transfer reaches the split through Remember Payee by Ticker: the split, whose shares are the
// transfer's, stays unticked too and says why, and nothing is booked.
TEST_P(TradesOnEngine, ASplitOfSharesAWaitingTransferBringsStaysUntickedUnderARememberedPayee) {
    ASSERT_NO_FATAL_FAILURE(WriteStatement(Statement(
        Transfer("T1", "20260310", "000000021", 100, "IN", "<AVGCOSTBASIS>12.50\n") +
            Split("S1", "20260315", "000000021", "<NUMERATOR>1\n<DENOMINATOR>10\n"),
        {{"000000021", "ZETA", "Zeta Holdings"}})));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    int transfer = 0, split = 0;
    for (int nth = 1; nth <= 2; ++nth) {
        const int r = RowOf("by", "ZETA", nth);
        ASSERT_GT(r, 0) << nth;
        (IsStockSplitRow(r) ? split : transfer) = r;
    }
    ASSERT_GT(transfer, 0);
    ASSERT_GT(split, 0);
    if (!w->chkRememberPay->isChecked()) QTest::mouseClick(w->chkRememberPay, Qt::LeftButton);
    ASSERT_TRUE(w->chkRememberPay->isChecked());
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, transfer, ColPayee, "Demo Brokerage"));
    EXPECT_FALSE(IsPostChecked(transfer));
    EXPECT_EQ(GetTrnCell(ColPayee, split).trimmed(), "Demo Brokerage") << "the remembered payee reached the split";
    EXPECT_FALSE(IsPostChecked(split));
    const QString why = "Transaction cannot be posted: its shares come from the transfer in of row " +
                        QString::number(transfer) +
                        ", which waits for a transfer clearing account (set the entity's transfer clearing account).";
    EXPECT_EQ(ClickPost(w, split).toStdString(), why.toStdString());
    EXPECT_FALSE(IsPostChecked(split));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Desc = 'ZETA'"), 0);
}

// ---------------------------------------------------------------- transfers in

// 50 Zeta Fund (ZETAX) transferred in: at the average cost the statement gives (12.50 each), or
// at its unit price (11.00); without either the row comes up unticked saying the cost is
// needed, and the cost typed as its Charge is booked.
TEST_P(TradesOnEngine, ATransferInBooksTheCostTheStatementGivesOrTheOneTyped) {
    const struct {
        const char* cusip;
        const char* ticker;
        QByteArray costs;
        const char* charge; // what the row shows
    } cases[] = {
        {"000000011", "ZETAX", "<AVGCOSTBASIS>12.50\n<UNITPRICE>11.00\n", "625"},
        {"000000012", "ZETAY", "<UNITPRICE>11.00\n", "550"},
        {"000000013", "ZETAZ", "", "0"},
    };
    QByteArray trades;
    for (const auto& c : cases)
        trades += Transfer(c.ticker, "20260319", c.cusip, 50, "IN", c.costs);
    ASSERT_NO_FATAL_FAILURE(WriteStatement(Statement(trades, {{"000000011", "ZETAX", "Zeta Fund X"},
                                                              {"000000012", "ZETAY", "Zeta Fund Y"},
                                                              {"000000013", "ZETAZ", "Zeta Fund Z"}})));
    NameClearingAccount();
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const double journal = Month("Balance12", kJournal), clearing = Month("Balance12", kClearing);
    for (const auto& c : cases) {
        const int row = RowOf("by", c.ticker);
        ASSERT_GT(row, 0) << c.ticker;
        EXPECT_EQ(TrnCellNumber(ColCharge, row), QString(c.charge).toDouble()) << c.ticker;
        ASSERT_NO_FATAL_FAILURE(TypeInto(w, row, ColPayee, "Demo Brokerage"));
        EXPECT_EQ(IsPostChecked(row), QString(c.charge) != "0") << c.ticker;
    }
    const int typed = RowOf("by", "ZETAZ");
    EXPECT_EQ(ClickPost(w, typed).toStdString(),
              "Transaction cannot be posted: it needs the cost of the shares transferred in (type it as the Charge).");
    // The amounts a statement gives are typed over with Edit > Allow Editing Data.
    ASSERT_TRUE(hands::ClickMenu(w, "Edit|Allow Editing Data"));
    hands::ClickCell(w->grdMVTrn, typed - 1, ColCharge - 1);
    ASSERT_FALSE(ReviewGrid().IsCellLocked(ColCharge, typed));
    hands::ReplaceInCell(w->grdMVTrn, typed - 1, ColCharge - 1, "480");
    hands::Settle();
    if (!IsPostChecked(typed)) ClickPost(w, typed);
    ASSERT_TRUE(IsPostChecked(typed)) << PostRefusalReason(typed, true).toStdString();
    LeaveOutInterest(w);
    ASSERT_NO_FATAL_FAILURE(Post(w, prompter));
    ExpectBooksBalance();
    // No cash moved: the costs are credited to the transfer clearing account (a credit is kept
    // below zero).
    EXPECT_EQ(Month("Balance12", kJournal), journal);
    EXPECT_NEAR(Month("Balance12", kClearing) - clearing, -(625 + 550 + 480), 0.005);
    for (const auto& [ticker, cost] : {std::pair{"ZETAX", 625.0}, std::pair{"ZETAY", 550.0}, std::pair{"ZETAZ", 480.0}}) {
        const QString of = QString(" FROM Accounts WHERE Entity_No = 1 AND Account_Desc = '%1'").arg(ticker);
        EXPECT_EQ(Scalar("SELECT COUNT(*)" + of), 1) << ticker;
        EXPECT_EQ(Scalar("SELECT Qty" + of), 50) << ticker;
        EXPECT_EQ(Scalar("SELECT Tax_Basis" + of), cost) << ticker;
        EXPECT_EQ(Scalar("SELECT Cost_Basis" + of), cost) << ticker;
    }
}

// 50 Zeta Fund Z moved in as a stock dividend: the statement gives no cost, and the one the user
// types is 0.00. Typed, 0.00 is their cost: the row ticks and books 50 shares at a basis of
// 0.00, nothing moved in the clearing account. Failed before: a typed 0.00 was taken as no cost,
// and the row stayed unticked saying its cost was needed.
TEST_P(TradesOnEngine, ACostOfNothingTypedOnSharesMovedInIsTheirCost) {
    ASSERT_NO_FATAL_FAILURE(WriteStatement(
        Statement(Transfer("ZETAZ", "20260319", "000000013", 50, "IN", ""), {{"000000013", "ZETAZ", "Zeta Fund Z"}})));
    NameClearingAccount();
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const double journal = Month("Balance12", kJournal), clearing = Month("Balance12", kClearing);
    const int row = RowOf("by", "ZETAZ");
    ASSERT_GT(row, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, row, ColPayee, "Demo Brokerage"));
    EXPECT_FALSE(IsPostChecked(row));
    ASSERT_TRUE(hands::ClickMenu(w, "Edit|Allow Editing Data"));
    hands::ClickCell(w->grdMVTrn, row - 1, ColCharge - 1);
    hands::ReplaceInCell(w->grdMVTrn, row - 1, ColCharge - 1, "0.00");
    hands::Settle();
    if (!IsPostChecked(row)) ClickPost(w, row);
    ASSERT_TRUE(IsPostChecked(row)) << PostRefusalReason(row, true).toStdString();
    LeaveOutInterest(w);
    ASSERT_NO_FATAL_FAILURE(Post(w, prompter));
    ExpectBooksBalance();
    EXPECT_EQ(GetTrnCell(ColPost, row), "Posted");
    EXPECT_EQ(Month("Balance12", kJournal), journal);
    EXPECT_EQ(Month("Balance12", kClearing), clearing);
    const QString of = " FROM Accounts WHERE Entity_No = 1 AND Account_Desc = 'ZETAZ'";
    EXPECT_EQ(Scalar("SELECT COUNT(*)" + of), 1);
    EXPECT_EQ(Scalar("SELECT Qty" + of), 50);
    EXPECT_EQ(Scalar("SELECT Tax_Basis" + of), 0);
    EXPECT_EQ(Scalar("SELECT Cost_Basis" + of), 0);
}

// 50 Zeta Fund X moved in at the 625.00 the statement gives, posted (the interest left out): the
// summary's reconcile counts no cash for them, its transactions are the interest's 1.25 alone.
// Failed before: the shares' cost counted as a transaction not posted, 625.00 off the balance.
TEST_P(TradesOnEngine, SharesMovedInAreNoCashInTheReconcile) {
    ASSERT_NO_FATAL_FAILURE(WriteStatement(Statement(Transfer("ZETAX", "20260319", "000000011", 50, "IN",
                                                              "<AVGCOSTBASIS>12.50\n"),
                                                     {{"000000011", "ZETAX", "Zeta Fund X"}})));
    NameClearingAccount();
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int row = RowOf("by", "ZETAX");
    ASSERT_GT(row, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, row, ColPayee, "Demo Brokerage"));
    ASSERT_TRUE(IsPostChecked(row)) << PostRefusalReason(row, true).toStdString();
    LeaveOutInterest(w);
    const int shown = summaries.Shown();
    ASSERT_NO_FATAL_FAILURE(Post(w, prompter));
    ASSERT_EQ(GetTrnCell(ColPost, row), "Posted");
    ASSERT_GT(summaries.Shown(), shown);
    const QString summary = summaries.Last().join('\n');
    const auto line = [&](const QString& caption) {
        for (const QString& l : summaries.Last())
            if (l.startsWith("|" + caption + "|")) return vb::Val(l.section('|', -1).remove(','));
        ADD_FAILURE() << "no line " << caption.toStdString() << "\n" << summary.toStdString();
        return 0.0;
    };
    EXPECT_NEAR(line("+ Total Transactions"), 1.25, 0.001) << summary.toStdString();
    EXPECT_NEAR(line("Balance (Quenmark)") + line("+ Total Transactions") + line("- Match Transactions"),
                line("= New Balance"), 0.001);
}

// ---------------------------------------------------------------- a merger

// ACME merged into Newco (tests/fixtures/trades/merger.ofx): the 70 ACME go out for nothing over
// both lots (Split Sell puts 40 and 30 on them), the 35 Newco come in at the average cost the
// statement gives (88.5714 each, the old basis carried). No cash moves. With a transfer clearing
// account both lots give up their basis to it and Newco takes its cost from it: the two net to
// nothing there, and no gain or loss is booked. Without one, the shares out and the shares in
// both come up unticked saying what they need, and a Post books neither: the shares out are still
// the household's, never a loss. The memo of a row booked against the account says so.
class Mergers : public TradesRoad, public ::testing::WithParamInterface<std::tuple<RoadEngine, bool>> {
protected:
    void SetUp() override { Begin(std::get<0>(GetParam()).engine); }
};

TEST_P(Mergers, MoveNoCashAndCarryTheBasisThroughTheClearingAccount) {
    const bool clearing = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(WriteFixture("merger.ofx"));
    if (clearing) NameClearingAccount();
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const double journal = Month("Balance12", kJournal), clearingBefore = Month("Balance12", kClearing);
    const int out = RowOf("sl", "ACME"), in = RowOf("by", "NEWCO");
    ASSERT_GT(out, 0);
    ASSERT_GT(in, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, out, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, in, ColPayee, "Demo Brokerage"));
    EXPECT_EQ(TrnCellNumber(ColCharge, in), 3100);
    if (clearing)
        EXPECT_EQ(GetTrnCell(ColMemo, out).section(';', 0, 0).toStdString(),
                  "Shares out, no cash: basis to transfer clearing Opening Balance Equity");
    else
        EXPECT_FALSE(GetTrnCell(ColMemo, out).contains("loss")) << GetTrnCell(ColMemo, out).toStdString();
    if (clearing) {
        EXPECT_EQ(GetTrnCell(ColMemo, in).section(';', 0, 0).toStdString(),
                  "Shares in, no cash: cost from transfer clearing Opening Balance Equity");
        EXPECT_TRUE(IsPostChecked(in)) << PostRefusalReason(in, true).toStdString();
    } else {
        EXPECT_FALSE(IsPostChecked(in));
        EXPECT_EQ(
            ClickPost(w, in).toStdString(),
            "Transaction cannot be posted: shares transferred in move no cash, and no transfer clearing "
            "account is set to take their cost (set the entity's transfer clearing account).");
        EXPECT_FALSE(IsPostChecked(in));
        EXPECT_FALSE(IsPostChecked(out));
        EXPECT_EQ(ClickPost(w, out).toStdString(),
                  "Transaction cannot be posted: shares transferred out move no cash, and no transfer clearing "
                  "account is set to take their basis (set the entity's transfer clearing account).");
        EXPECT_FALSE(IsPostChecked(out));
        LeaveOutInterest(w);
        prompter.Answer(vb::vbOK);
        ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
        EXPECT_EQ(prompter.LastBox().prompt.toStdString(), "No transactions checked to be posted.");
        ExpectBooksBalance();
        EXPECT_EQ(Month("Balance12", kJournal), journal);
        for (const auto& [lot, qty, basis] : {std::tuple{kLot2024, 40.0, 1600.0}, std::tuple{kLot2025, 30.0, 1500.0}}) {
            EXPECT_EQ(Account("Qty", lot), qty) << lot.toStdString();
            EXPECT_EQ(Account("Tax_Basis", lot), basis) << lot.toStdString();
        }
        for (const char* gains : {"Long-Term Capital Gains", "Short-Term Capital Gains"})
            EXPECT_EQ(Month("Balance3", gains), 0) << gains;
        return;
    }
    QString allocated;
    hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
        auto* lots = static_cast<frmMVSplitSecActList*>(window);
        vb::FlexGrid& g = *lots->flexActList;
        QStringList shown;
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.TextMatrix(r, LotQtyToSell).isEmpty())
                shown << g.TextMatrix(r, LotName).trimmed() + "=" + g.TextMatrix(r, LotQtyToSell);
        allocated = shown.join(", ");
        EXPECT_TRUE(hands::ClickButton(lots, "OK"));
    });
    hands::ClickCell(w->grdMVTrn, out - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    EXPECT_EQ(allocated.toStdString(), "ACME Corp Lot 2024=40, ACME Corp Lot 2025=30");
    LeaveOutInterest(w);
    ASSERT_NO_FATAL_FAILURE(Post(w, prompter));
    ExpectBooksBalance();
    EXPECT_EQ(Month("Balance12", kJournal), journal) << "no cash moves";
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Amount <> 0 AND Trans_Date >= "
               "'2026-03-19' AND Trans_Date < '2026-03-20'"),
        0);
    for (const auto& [lot, basis, gains] : {std::tuple{kLot2024, 1600.0, "Long-Term Capital Gains"},
                                             std::tuple{kLot2025, 1500.0, "Short-Term Capital Gains"}}) {
        SCOPED_TRACE(lot.toStdString());
        EXPECT_EQ(Held("Balance3", lot), 0);
        EXPECT_EQ(Account("Tax_Basis", lot), basis);
        EXPECT_EQ(Month("Balance3", gains), clearing ? 0 : basis);
    }
    const QString of = " FROM Accounts WHERE Entity_No = 1 AND Account_Desc = 'NEWCO'";
    if (clearing) {
        // 3,100.00 in and out of the clearing account: nothing left there.
        EXPECT_NEAR(Month("Balance12", kClearing), clearingBefore, 0.005);
        EXPECT_EQ(
            Scalar("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = " +
                   QString::number(kClearingNo)),
            3);
        EXPECT_EQ(Scalar("SELECT Qty" + of), 35);
        EXPECT_EQ(Scalar("SELECT Tax_Basis" + of), 3100);
        EXPECT_EQ(Scalar("SELECT Cost_Basis" + of), 3100);
    } else {
        EXPECT_EQ(Month("Balance12", kClearing), clearingBefore);
        EXPECT_EQ(Scalar("SELECT COUNT(*)" + of), 0);
        EXPECT_NE(GetTrnCell(ColPost, in), "Posted");
    }
    if (!clearing) return;
    // The statement opened again: both come up as booked, nothing is ticked to book twice.
    statement_ = dir_.filePath("Downloads/merger-again.ofx");
    ASSERT_NO_FATAL_FAILURE(WriteFixture("merger.ofx"));
    ASSERT_TRUE(hands::ClickMenu(w, "File|" + w->mnuFileOpen->text()));
    const int inAgain = RowOf("by", "NEWCO");
    ASSERT_GT(inAgain, 0);
    EXPECT_TRUE(IsRowMatchedForPost(inAgain));
    EXPECT_FALSE(IsPostChecked(inAgain));
}

INSTANTIATE_TEST_SUITE_P(Cases, Mergers, ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, bool>>& info) {
                             return std::string(std::get<1>(info.param) ? "ClearingAccount"
                                                                        : "NoClearingAccount") +
                                    "_" + std::get<0>(info.param).name;
                         });

// 70 ACME moved out to another broker for no cash, split over both lots, 40 and 30, and only the
// 40 posted; the statement opened again under another name shows the shares out whole. The books
// hold 40 of its 70 shares: the row comes up unticked with the Post's own words, a click on its
// box leaves it so, and a Post books none of it again. The control: the books hold none of it
// (the interest posted alone), the row comes up ticked and books its 70 shares out.
class SharesOutInPart : public TradesRoad, public ::testing::WithParamInterface<std::tuple<RoadEngine, bool>> {
protected:
    void SetUp() override { Begin(std::get<0>(GetParam()).engine); }
    // Split Sell over both lots as the window offers them (40 and 30).
    static void SplitOverTheLots(frmMVTrn* w, int row) {
        bool shown = false;
        hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
            shown = true;
            EXPECT_TRUE(hands::ClickButton(window, "OK"));
        });
        hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
        ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
        ASSERT_TRUE(shown);
    }
    // Every shown row's Post? box left as `keep` says.
    static void TickOnly(frmMVTrn* w, const std::function<bool(int)>& keep) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatchedForPost(r) && IsPostChecked(r) != keep(r)) ClickPost(w, r);
    }
};

TEST_P(SharesOutInPart, AreToldAtTheLoadAsThePostTellsThem) {
    const bool heldInPart = std::get<1>(GetParam());
    const QByteArray statement = Statement(Transfer("OUT-70", "20260319", kAcme, -70, "OUT"));
    ASSERT_NO_FATAL_FAILURE(WriteStatement(statement));
    NameClearingAccount();
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, RowOf("sl", "ACME"), ColPayee, "Demo Brokerage"));
    if (heldInPart) {
        ASSERT_NO_FATAL_FAILURE(SplitOverTheLots(w, RowOf("sl", "ACME")));
        ASSERT_GT(RowOf("sl", "ACME", 2), 0) << "a line for each lot";
        TickOnly(w, [](int r) {
            return GetTrnCell(ColRawCode, r).trimmed() == "sl" && std::abs(TrnCellNumber(ColQty, r)) == 40;
        });
    } else {
        TickOnly(w, [](int r) { return TrnCellNumber(ColDeposit, r) == 1.25; });
    }
    // The 40 posted leaves the 30 a row of its own, nothing told of it as in the books.
    ASSERT_NO_FATAL_FAILURE(Post(w, prompter));
    // (The lots' basis tells what is booked of the shares out.)
    const double lot2024 = Held("Balance3", kLot2024), lot2025 = Held("Balance3", kLot2025);
    ASSERT_EQ(lot2024, heldInPart ? 0 : 1600);
    ASSERT_EQ(lot2025, 1500);
    const double transactions = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
    const double clearing = Month("Balance12", kClearing) - (heldInPart ? 1600 : 0);

    statement_ = dir_.filePath("Downloads/transfer-again.ofx");
    ASSERT_NO_FATAL_FAILURE(WriteStatement(statement));
    ASSERT_TRUE(hands::ClickMenu(w, "File|" + w->mnuFileOpen->text()));
    const int out = RowOf("sl", "ACME");
    ASSERT_GT(out, 0);
    ASSERT_EQ(RowOf("sl", "ACME", 2), 0) << "the shares out whole, as loaded";
    if (!heldInPart) {
        ASSERT_NO_FATAL_FAILURE(SplitOverTheLots(w, out));
        ASSERT_TRUE(IsPostChecked(RowOf("sl", "ACME", 1)) && IsPostChecked(RowOf("sl", "ACME", 2)))
            << GetStatusText().toStdString();
        ASSERT_NO_FATAL_FAILURE(Post(w, prompter));
        EXPECT_EQ(Held("Balance3", kLot2024), 0);
        EXPECT_EQ(Held("Balance3", kLot2025), 0);
        ExpectBooksBalance();
        return;
    }
    const qint32 booked = qint32(Scalar("SELECT MAX(Trans_No) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026"));
    const QString said = QString("its statement transaction of 70 shares is in the books for 40 shares already "
                                 "(booked as transaction %1); the rest needs a new split")
                             .arg(booked);
    const QString loaded = GetStatusText();
    EXPECT_FALSE(IsRowMatchedForPost(out)) << "30 of its shares are in no booking";
    EXPECT_FALSE(IsPostChecked(out)) << loaded.toStdString();
    EXPECT_TRUE(loaded.startsWith("In the books already, not ticked: ")) << loaded.toStdString();
    EXPECT_TRUE(loaded.contains(said)) << loaded.toStdString();
    // Its tick is refused with the same words.
    const QString ticked = ClickPost(w, out);
    EXPECT_FALSE(IsPostChecked(out));
    EXPECT_EQ(ticked.toStdString(), ("Transaction cannot be posted: " + said + ".").toStdString());
    // A Post of what is ticked (the interest) refuses nothing and books none of it again.
    ASSERT_NO_FATAL_FAILURE(Post(w, prompter));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), transactions + 1);
    EXPECT_EQ(Held("Balance3", kLot2024), lot2024);
    EXPECT_EQ(Held("Balance3", kLot2025), lot2025);
    // What is left of it is split as the words say: Split Sell offers the rest alone, and its
    // Post books the shares out whole, once.
    QString offered;
    hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
        auto* lots = static_cast<frmMVSplitSecActList*>(window);
        const vb::FlexGrid& g = *lots->flexActList;
        QStringList shown;
        for (int r = 1; r < g.Rows(); ++r)
            if (g.TextMatrix(r, LotName).trimmed().startsWith("ACME Corp Lot"))
                shown << g.TextMatrix(r, LotName).trimmed() + "=" + g.TextMatrix(r, LotQtyToSell).trimmed();
        offered = shown.join(", ");
        EXPECT_TRUE(hands::ClickButton(lots, "OK"));
    });
    hands::ClickCell(w->grdMVTrn, out - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    EXPECT_EQ(offered.toStdString(), "ACME Corp Lot 2024=, ACME Corp Lot 2025=30");
    const int rest = RowOf("sl", "ACME");
    ASSERT_EQ(GetTrnCell(ColAccount, rest).trimmed(), kLot2025);
    ASSERT_TRUE(IsPostChecked(rest)) << GetStatusText().toStdString();
    for (int answer : {vb::vbYes, vb::vbYes, vb::vbOK})
        prompter.Answer(answer);
    const size_t boxes = prompter.Boxes().size();
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    for (size_t i = boxes; i < prompter.Boxes().size(); ++i)
        EXPECT_FALSE(prompter.Boxes()[i].prompt.contains("no longer checked")) << prompter.Boxes()[i].prompt.toStdString();
    EXPECT_EQ(GetTrnCell(ColPost, rest), "Posted");
    EXPECT_EQ(Held("Balance3", kLot2024), 0);
    EXPECT_EQ(Held("Balance3", kLot2025), 0);
    EXPECT_EQ(Month("Balance12", kClearing) - clearing, 3100) << "the basis of the 70 shares, once";
    ExpectBooksBalance();
}

INSTANTIATE_TEST_SUITE_P(Cases, SharesOutInPart, ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, bool>>& info) {
                             return std::string(std::get<1>(info.param) ? "FortyOfSeventyHeld" : "NoneHeld") +
                                    "_" + std::get<0>(info.param).name;
                         });

// ---------------------------------------------------------------- trades before a split

// A split of ACME on March 15 is posted first; then a statement of earlier trades comes
// (tests/fixtures/trades/before_split.ofx): 10 ACME bought on March 10 into a new lot, 20 sold on
// March 12. Split Sell offers each lot what it held on the sale's day, in the sale's units (40 and
// 30, never what the split made of them), and FIFO takes the 20 from the lot of 2024. Posted, each
// trade's shares count the split from its day on: by day every lot holds what the broker holds, its
// cost as traded, and the sale's gain is of the old shares it sold.
struct EarlierCase {
    const char* name;
    QByteArray terms;
    double ratio;
};

class TradesBeforeASplit : public TradesRoad,
                           public ::testing::WithParamInterface<std::tuple<RoadEngine, EarlierCase>> {
protected:
    void SetUp() override { Begin(std::get<0>(GetParam()).engine); }
    // The lot's shares at the end of the day, from the books: February's figure and the trades
    // of March dated up to the day.
    static double HeldOn(const QString& lot, const QDate& day) {
        const qint32 account = qint32(Account("Account_No", lot));
        double held = Held("Qty2", lot);
        for (const TrnShareChange& c : TRNSQLShareChangesAfter(2026, 3, QDate(2026, 2, 28), {account}))
            if (c.day <= day) held += c.qty;
        return held;
    }
};

TEST_P(TradesBeforeASplit, CountTheSplitFromItsDayOn) {
    const EarlierCase& c = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(WriteStatement(Statement(Split("S1", "20260315", kAcme, c.terms))));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int split = RowOf("by", "ACME");
    ASSERT_GT(split, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, split, ColPayee, "Demo Brokerage"));
    LeaveOutInterest(w);
    ASSERT_NO_FATAL_FAILURE(Post(w, prompter));
    ASSERT_EQ(GetTrnCell(ColPost, split), "Posted");
    ASSERT_NEAR(Account("Qty", kLot2024), 40 * c.ratio, 1e-9);

    statement_ = dir_.filePath("Downloads/before_split.ofx");
    ASSERT_NO_FATAL_FAILURE(WriteFixture("before_split.ofx"));
    ASSERT_TRUE(hands::ClickMenu(w, "File|" + w->mnuFileOpen->text()));
    const int buy = RowOf("by", "ACME"), sale = RowOf("sl", "ACME");
    ASSERT_GT(buy, 0);
    ASSERT_GT(sale, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, buy, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColPayee, "Demo Brokerage"));
    QString offered, allocated;
    hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
        auto* lots = static_cast<frmMVSplitSecActList*>(window);
        vb::FlexGrid& g = *lots->flexActList;
        QStringList shown;
        for (int r = 1; r < g.Rows(); ++r)
            if (g.TextMatrix(r, LotName).trimmed().startsWith("ACME Corp Lot"))
                shown << g.TextMatrix(r, LotName).trimmed() + "=" +
                             g.TextMatrix(r, LotQtyAvailable).trimmed();
        offered = shown.join(", ");
        EXPECT_TRUE(hands::ClickButton(lots, "FIFO"));
        shown.clear();
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.TextMatrix(r, LotQtyToSell).trimmed().isEmpty() && g.ValueMatrix(r, LotQtyToSell) != 0)
                shown << g.TextMatrix(r, LotName).trimmed() + "=" + g.TextMatrix(r, LotQtyToSell).trimmed();
        allocated = shown.join(", ");
        EXPECT_TRUE(hands::ClickButton(lots, "OK"));
    });
    hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    EXPECT_EQ(offered.toStdString(), "ACME Corp Lot 2024=40, ACME Corp Lot 2025=30");
    ASSERT_EQ(allocated.toStdString(), "ACME Corp Lot 2024=20");
    ASSERT_TRUE(IsPostChecked(buy)) << PostRefusalReason(buy, true).toStdString();
    LeaveOutInterest(w);
    const double accounts =
        Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Desc = 'ACME'");
    ASSERT_NO_FATAL_FAILURE(Post(w, prompter));
    EXPECT_EQ(GetTrnCell(ColPost, buy), "Posted");
    ExpectBooksBalance();
    // The new lot, and the record of the 20 sold.
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Desc = 'ACME'"),
              accounts + 2);
    db::Recordset rs(SQLConn());
    rs.Open("SELECT Account_Name FROM Accounts WHERE Entity_No = 1 AND Account_Desc = 'ACME' AND "
            "Account_Name NOT "
            "LIKE 'ACME Corp Lot %'");
    ASSERT_FALSE(rs.Eof());
    const QString newLot = rs.Value(0).toString().trimmed();
    const double r = c.ratio;
    const QDate d10(2026, 3, 10), d11(2026, 3, 11), d13(2026, 3, 13), d16(2026, 3, 16);
    // What the broker holds by day.
    const struct {
        QString lot;
        double on11, on13, on16, cost;
    } lots[] = {
        {kLot2024, 40, 20, 20 * r, 800},
        {kLot2025, 30, 30, 30 * r, 1500},
        {newLot, 10, 10, 10 * r, 500},
    };
    for (const auto& l : lots) {
        SCOPED_TRACE(l.lot.toStdString());
        EXPECT_NEAR(HeldOn(l.lot, d11), l.on11, 1e-9);
        EXPECT_NEAR(HeldOn(l.lot, d13), l.on13, 1e-9);
        EXPECT_NEAR(HeldOn(l.lot, d16), l.on16, 1e-9);
        EXPECT_NEAR(Held("Qty3", l.lot), l.on16, 1e-9);
        EXPECT_NEAR(Held("Qty12", l.lot), l.on16, 1e-9);
        EXPECT_NEAR(Account("Qty", l.lot), l.on16, 1e-9);
        EXPECT_EQ(Held("Balance3", l.lot), l.cost);
        EXPECT_EQ(Account("Cost_Basis", l.lot), l.cost);
    }
    EXPECT_NEAR(HeldOn(newLot, d10), 10, 1e-9);
    // The gain of the 20 old shares sold: 1,100.00 less half the lot's 1,600.00.
    EXPECT_NEAR(Month("Balance3", "Long-Term Capital Gains"), -300, 0.005);
}

const EarlierCase kEarlier[] = {
    {"TwoForOne", "<NUMERATOR>2\n<DENOMINATOR>1\n", 2},
    {"OneForTen", "<NUMERATOR>1\n<DENOMINATOR>10\n", 0.1},
};

INSTANTIATE_TEST_SUITE_P(Cases, TradesBeforeASplit,
                         ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kEarlier)),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, EarlierCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "_" +
                                    std::get<0>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(Engines, TradesOnEngine, ::testing::ValuesIn(kEngines), EngineName);

} // namespace

// The Split Sell window opens with the keys on the current lot's Qty to Sell: a quantity typed
// at once is that lot's, and its Enter ends the typing there. (Before, the keys started on the
// first method button: the digits went nowhere and Enter ran FIFO.)
TEST_P(TradesOnEngine, SplitSellTakesAQuantityTypedAsItOpens) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int sale = RowOf("sl", "ACME");
    ASSERT_GT(sale, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColPayee, "Demo Brokerage"));
    QString focused, typedLot, typedQty, remaining;
    QStringList others;
    hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
        auto* lots = static_cast<frmMVSplitSecActList*>(window);
        QWidget* keys = QApplication::focusWidget();
        focused = keys ? keys->objectName() : QString();
        if (keys) {
            QTest::keyClicks(keys, "5");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            hands::Settle();
        }
        const vb::FlexGrid& g = *lots->flexActList;
        const int current = g.Row();
        typedLot = current > 0 ? g.TextMatrix(current, LotName).trimmed() : QString();
        typedQty = current > 0 ? g.TextMatrix(current, LotQtyToSell).trimmed() : QString();
        for (int r = 1; r < g.Rows(); ++r)
            if (r != current && !g.TextMatrix(r, LotQtyToSell).trimmed().isEmpty())
                others << g.TextMatrix(r, LotName).trimmed() + "=" + g.TextMatrix(r, LotQtyToSell).trimmed();
        remaining = lots->flexTotal->TextMatrix(1, LotQtyToSell).trimmed();
        EXPECT_TRUE(hands::ClickButton(lots, "Cancel"));
    });
    hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    EXPECT_EQ(focused.toStdString(), "flexActList");
    EXPECT_EQ(typedLot.toStdString(), "ACME Corp Lot 2024");
    EXPECT_EQ(typedQty.toStdString(), "5");
    // The demo's first in, first out allocation of the opening keeps the other lot's ten.
    EXPECT_EQ(others.join(", ").toStdString(), "ACME Corp Lot 2025=10");
    EXPECT_EQ(remaining.toStdString(), "35");
}
