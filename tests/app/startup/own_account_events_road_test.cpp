// A household holds ACME in its brokerage (the demo's lots: 40 for 1,600.00 and 30 for
// 1,500.00) and in its IRA (a lot of 50 for 500.00 the IRA's trades hold). Through the running
// main window, a sale, a return of capital or a transfer of the brokerage's statement books only into
// the brokerage's lots: a row that names the IRA's lot comes up unticked naming what it and the
// brokerage's lots hold, and the IRA's lot stays as it was. A merger's
// shares out and in book together or not at all.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/core/sql_connection.h"
#include "engine/rows/post_checks.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/split_rows.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/db/recordset.h"
#include "platform/grid/flex_grid.h"
#include "platform/grid/grid_views.h"
#include "platform/ini/profile.h"
#include "platform/vb/vb_number.h"
#include "program_runs.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_sell.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "support/summary_closer.h"
#include "ui/main/frmMVTrn.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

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

// The demo's statement of March 18 with its buy and sale replaced by `trades`.
QByteArray Statement(const QByteArray& trades) {
    QFile file(QStringLiteral(MARAVEL_SOURCE_DIR "/demo/Downloads/fx031826.ofx"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray text = file.readAll();
    const qsizetype from = text.indexOf("<BUYSTOCK>");
    const qsizetype to = text.indexOf("</SELLSTOCK>") + qsizetype(strlen("</SELLSTOCK>"));
    text.replace(from, to - from, trades);
    return text;
}

QByteArray Tran(const char* fitId, const char* memo) {
    return QByteArray("<INVTRAN><FITID>") + fitId + "\n<DTTRADE>20260319120000.000\n<MEMO>" + memo +
           "\n</INVTRAN><SECID><UNIQUEID>000000001\n<UNIQUEIDTYPE>CUSIP\n</SECID>";
}

QByteArray ReturnOfCapital(const char* total) {
    return "<RETOFCAP>" + Tran("RC1", "Return of capital") + "<TOTAL>" + total +
           "\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</RETOFCAP>\n";
}

QByteArray Sale(double units, const char* total) {
    return "<SELLSTOCK><INVSELL>" + Tran("SL1", "Sold") + "<UNITS>-" + QByteArray::number(units) +
           "\n<UNITPRICE>0\n<COMMISSION>0\n<FEES>0\n<TOTAL>" + total +
           "\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</INVSELL><SELLTYPE>SELL\n</SELLSTOCK>\n";
}

QByteArray Transfer(double units, const char* action, const QByteArray& costs = {}) {
    return "<TRANSFER>" + Tran("TF1", "Transfer") + "<SUBACCTSEC>CASH\n<UNITS>" + QByteArray::number(units) +
           "\n<TFERACTION>" + action + "\n<POSTYPE>LONG\n" + costs + "</TRANSFER>\n";
}

const QString kLot2024 = "ACME Corp Lot 2024", kLot2025 = "ACME Corp Lot 2025", kIra = "ACME IRA Lot",
              kClearing = "Opening Balance Equity", kShortGains = "Short-Term Capital Gains";
constexpr int kClearingNo = 8;

class OwnAccountRoad {
protected:
    void Begin(db::Engine engine) {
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
    void WriteStatement(const QByteArray& text) {
        QFile file(statement_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // The demo's books have no transfer clearing account: their equity account stands in for it.
    void NameClearingAccount() {
        programtest::SuiteHand books(dir_.path());
        books.Exec(QString("UPDATE Entity SET Transfer_Clr_ActNo = %1 WHERE Entity_No = 1").arg(kClearingNo));
    }
    // The IRA's lot of ACME: 50 shares for 500.00 bought 2020-01-15, in the chart after ACME's lot
    // of 2025, the account index written anew in name order; a transaction of the IRA's journal
    // (of 0.00, in January) names it.
    void AddIraLot() {
        programtest::SuiteHand books(dir_.path());
        const int after = int(books.Scalar("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND "
                                           "Account_Name = '" + kLot2025 + "'"));
        const int at = int(books.Scalar(QString("SELECT MAX(Index_No) FROM COAIdx WHERE Entity_No = 1 AND Index_No > 0 "
                                                "AND Group_Type = 4 AND Group_No = %1")
                                            .arg(after)));
        ASSERT_GT(at, 0);
        const int code = int(
            books.Scalar(QString("SELECT Account_Code FROM Accounts WHERE Entity_No = 1 AND Account_No = %1").arg(after)));
        const int no = int(books.Scalar("SELECT MAX(Account_No) FROM Accounts WHERE Entity_No = 1")) + 1;
        const int journal = no + 1;
        books.Exec(QString("UPDATE COAIdx SET Index_No = Index_No + 1000000 WHERE Entity_No = 1 AND Index_No > %1").arg(at));
        books.Exec("UPDATE COAIdx SET Index_No = Index_No - 999999 WHERE Entity_No = 1 AND Index_No > 1000000");
        books.Exec(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type, "
                           "Account_Desc, Date_Acquired, Qty, Tax_Basis, Cost_Basis) VALUES (1, %1, '%2', %3, 7, "
                           "'ACME', '2020-01-15 00:00:00', 50, 500, 500)")
                       .arg(no)
                       .arg(kIra)
                       .arg(code));
        QString columns = "INSERT INTO Balances (Entity_No, Account_No, Yr";
        QString values = QString("VALUES (1, %1, 2026").arg(no);
        for (int m = 0; m <= 12; ++m) {
            columns += QString(", Balance%1, Cost%1, Tax%1, Qty%1").arg(m);
            values += ", 500, 500, 500, 50";
        }
        books.Exec(columns + ") " + values + ")");
        books.Exec(QString("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, "
                           "Group_No) VALUES (1, %1, %2, 0, 4, 0, %3)")
                       .arg(at + 1)
                       .arg(code)
                       .arg(no));
        books.Exec("UPDATE COAIdx SET Account_Code = Account_Code + 1 WHERE Entity_No = 1 AND Index_No = 0");
        books.Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                           "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, 900, 2026, 1, %1, 0, "
                           "0, '2026-01-05 00:00:00', 1, 0, %1, 1, 0)")
                       .arg(journal));
        books.Exec(QString("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, Amount, "
                           "Dis_Ptr) VALUES (1, 1, 2026, 900, 1, %1, 0, 0)")
                       .arg(no));
        std::vector<std::pair<QString, int>> byName;
        {
            db::Recordset rs(books.Connection());
            rs.Open("SELECT Account_Name, Account_No FROM Accounts WHERE Entity_No = 1");
            for (; !rs.Eof(); rs.MoveNext())
                byName.push_back({rs.Value(0).toString().trimmed().toUpper(), rs.Value(1).toInt()});
        }
        std::sort(byName.begin(), byName.end());
        books.Exec("DELETE FROM AccountIdx WHERE Entity_No = 1");
        int position = 0;
        for (const auto& [n, a] : byName)
            books.Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                           .arg(a)
                           .arg(++position));
        books.Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, 0)").arg(position));
    }
    frmMVTrn* Start() {
        const QString line = "1 3 1 2026 \"qmsqlini=" + QDir(dir_.path()).filePath("qmsql.ini") + "\"";
        if (!StartUp(line)) return nullptr;
        frmMVTrn* w = programtest::MainWindow();
        if (w) hands::Show(w);
        return w;
    }
    static double Scalar(const QString& sql) { return programtest::Scalar(sql); }
    static int RowOf(const QString& code, int nth = 1) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawCode, r).trimmed() == code && --nth == 0) return r;
        return 0;
    }
    static void TypeInto(frmMVTrn* w, int row, int col, const QString& text) {
        programtest::TypeIntoBox(w, col == ColPayee ? w->cboPayee : w->cboAccount, row, col, text);
    }
    static QString ClickPost(frmMVTrn* w, int row) {
        EXPECT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, row - 1, ColPost - 1));
        hands::Settle();
        return GetStatusText();
    }
    // The demo statement's interest (1.25) is left out of the Post.
    static void LeaveOutInterest(frmMVTrn* w) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && TrnCellNumber(ColDeposit, r) == 1.25 && IsPostChecked(r))
                ClickPost(w, r);
    }
    static double Account(const QString& column, const QString& name) {
        return Scalar("SELECT " + column + " FROM Accounts WHERE Entity_No = 1 AND Account_Name = '" + name + "'");
    }
    static double Held(const QString& column, const QString& name) {
        return Scalar("SELECT COALESCE(SUM(" + column + "), 0) FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND "
                      "Account_No IN (SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = '" +
                      name + "')");
    }
    // Every transaction's money lines sum to its amount and none is on account 0.
    static void ExpectBooksBalance() {
        db::Recordset rs(SQLConn());
        rs.Open("SELECT t.Yr, t.Trans_No, t.Amount, t.Check_No, (SELECT COALESCE(SUM(d.Amount), 0) FROM Distributions d "
                "WHERE d.Entity_No = t.Entity_No AND d.Yr = t.Yr AND d.Trans_No = t.Trans_No AND d.Account_No <> 0), "
                "(SELECT COUNT(*) FROM Distributions d WHERE d.Entity_No = t.Entity_No AND d.Yr = t.Yr AND "
                "d.Trans_No = t.Trans_No AND d.Account_No <> 0) FROM Transactions t WHERE t.Entity_No = 1");
        for (; !rs.Eof(); rs.MoveNext()) {
            if (rs.Value(5).toInt() == 0) continue;
            const double amount = rs.Value(2).toDouble();
            EXPECT_NEAR(rs.Value(4).toDouble(), rs.Value(3).toInt() == -2 ? -amount : amount, 0.005)
                << "transaction " << rs.Value(0).toInt() << "/" << rs.Value(1).toInt();
        }
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Account_No = 0 AND Amount <> 0"),
                  0);
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    QString statement_;
};

// One row of the brokerage's statement booked into the lot typed in its Account cell. Refused:
// the row stays unticked with its reason, a Post books nothing and every lot stays as it was.
// Shares moved out beyond what the brokerage's lots hold are refused naming both figures; a return
// of capital beyond its lot's basis takes it to 0.00 and books the rest as a short-term gain.
// Posted (the controls, the brokerage's own lot of 2025): that lot alone changes.
struct EventCase {
    const char* name;
    QByteArray block;
    const char* code;
    QString lot;
    const char* refusal; // "" where the row posts
    double qty2025, basis2025; // the lot of 2025 after the Post
    double gain = 0;           // booked to the short-term gain account
};

const EventCase kEvents[] = {
    {"ReturnOfCapitalIntoTheIrasLot", ReturnOfCapital("20.00"), "rc", kIra,
     "ACME IRA Lot is a lot of another brokerage account (it holds 50 of ACME), and this account's lots of ACME "
     "hold 70: book it into a lot of this account",
     30, 1500},
    {"TransferOutOfTheIrasLot", Transfer(-10, "OUT"), "sl", kIra,
     "ACME IRA Lot is a lot of another brokerage account (it holds 50 of ACME), and this account's lots of ACME "
     "hold 70: book it into a lot of this account",
     30, 1500},
    {"TransferInIntoTheIrasLot", Transfer(10, "IN", "<AVGCOSTBASIS>12.00\n"), "by", kIra,
     "ACME IRA Lot is a lot of another brokerage account (it holds 50 of ACME), and this account's lots of ACME "
     "hold 70: book it into a lot of this account",
     30, 1500},
    {"SaleFromTheIrasLot", Sale(10, "600.00"), "sl", kIra,
     "ACME IRA Lot is a lot of another brokerage account (it holds 50 of ACME), and this account's lots of ACME "
     "hold 70: book it into a lot of this account",
     30, 1500},
    {"TransferOutBeyondTheAccountsLots", Transfer(-100, "OUT"), "sl", kLot2025,
     "it moves out 100 of ACME, and this account's lots of ACME hold 70: shares the account does not hold "
     "cannot leave it",
     30, 1500},
    {"SaleFromItsOwnLot", Sale(10, "600.00"), "sl", kLot2025, "", 20, 1000, 100},
    {"ReturnOfCapitalBeyondTheBasisIntoItsOwnLot", ReturnOfCapital("1800.00"), "rc", kLot2025, "", 30, 0, 300},
    {"ReturnOfCapitalBelowTheBasisIntoItsOwnLot", ReturnOfCapital("20.00"), "rc", kLot2025, "", 30, 1480},
    {"TransferOutOfItsOwnLot", Transfer(-10, "OUT"), "sl", kLot2025, "", 20, 1000},
};

class OwnAccountEvents : public OwnAccountRoad,
                         public ::testing::TestWithParam<std::tuple<RoadEngine, EventCase>> {
protected:
    void SetUp() override { Begin(std::get<0>(GetParam()).engine); }
    void TearDown() override { programtest::EndProgramRun(); }
};

TEST_P(OwnAccountEvents, BookOnlyIntoTheStatementsOwnAccountsLots) {
    const EventCase& c = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(AddIraLot());
    ASSERT_NO_FATAL_FAILURE(WriteStatement(Statement(c.block)));
    NameClearingAccount();
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const double clearing = Held("Balance12", kClearing);
    const double gains = Held("Balance12", kShortGains);
    const int row = RowOf(c.code);
    ASSERT_GT(row, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, row, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, row, ColAccount, c.lot));
    ASSERT_EQ(TrnCellNumber(ColActNo, row), Account("Account_No", c.lot));
    LeaveOutInterest(w);
    const bool refused = QString(c.refusal) != "";
    if (refused) {
        EXPECT_FALSE(IsPostChecked(row));
        EXPECT_EQ(ClickPost(w, row).toStdString(),
                  "Transaction cannot be posted: " + std::string(c.refusal) + ".");
        EXPECT_FALSE(IsPostChecked(row));
        prompter.Answer(vb::vbOK);
        ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
        EXPECT_EQ(prompter.LastBox().prompt.toStdString(), "No transactions checked to be posted.");
        EXPECT_NE(GetTrnCell(ColPost, row), "Posted");
        EXPECT_EQ(Held("Balance12", kClearing), clearing);
    } else {
        ASSERT_TRUE(IsPostChecked(row)) << PostRefusalReason(row, true).toStdString();
        prompter.Answer(vb::vbYes);
        ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
        EXPECT_EQ(prompter.Boxes().size(), 1u) << prompter.LastBox().prompt.toStdString();
        EXPECT_EQ(GetTrnCell(ColPost, row), "Posted");
    }
    ExpectBooksBalance();
    EXPECT_NEAR(Held("Balance12", kShortGains), gains - c.gain, 0.001); // a gain is a credit
    for (const auto& [lot, qty, basis] : {std::tuple{kIra, 50.0, 500.0}, std::tuple{kLot2024, 40.0, 1600.0},
                                          std::tuple{kLot2025, c.qty2025, c.basis2025}}) {
        SCOPED_TRACE(lot.toStdString());
        EXPECT_EQ(Account("Qty", lot), qty);
        EXPECT_EQ(Held("Qty12", lot), qty);
        EXPECT_EQ(Account("Tax_Basis", lot), basis);
        EXPECT_EQ(Held("Tax12", lot), basis);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OwnAccountEvents, ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kEvents)),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, EventCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name;
                         });

// The brokerage's 2 for 1 split of ACME, the IRA holding a lot of ACME too: the row counts the
// brokerage's 70 shares alone and the Post doubles its two lots; the IRA's lot keeps its 50.
// Fails on a program that split every lot naming the security: it counted 120 held where the
// statement's split holds 70, and left the row unticked.
class OwnSplit : public OwnAccountRoad, public ::testing::TestWithParam<RoadEngine> {
protected:
    void SetUp() override { Begin(GetParam().engine); }
    void TearDown() override { programtest::EndProgramRun(); }
};

TEST_P(OwnSplit, ASplitChangesTheStatementsOwnLotsAlone) {
    ASSERT_NO_FATAL_FAILURE(AddIraLot());
    ASSERT_NO_FATAL_FAILURE(WriteStatement(
        Statement("<SPLIT>" + Tran("SP1", "Split") +
                  "<SUBACCTSEC>CASH\n<OLDUNITS>70\n<NEWUNITS>140\n<NUMERATOR>2\n<DENOMINATOR>1\n</SPLIT>\n")));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int row = RowOf("by");
    ASSERT_GT(row, 0);
    EXPECT_EQ(GetTrnCell(ColMemo, row).toStdString(), "2 for 1: 70 -> 140 shares over 2 lots");
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, row, ColPayee, "Demo Brokerage"));
    LeaveOutInterest(w);
    ASSERT_TRUE(IsPostChecked(row)) << PostRefusalReason(row, true).toStdString();
    prompter.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    EXPECT_EQ(prompter.Boxes().size(), 1u) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(GetTrnCell(ColPost, row), "Posted");
    ExpectBooksBalance();
    for (const auto& [lot, qty, basis] : {std::tuple{kIra, 50.0, 500.0}, std::tuple{kLot2024, 80.0, 1600.0},
                                          std::tuple{kLot2025, 60.0, 1500.0}}) {
        SCOPED_TRACE(lot.toStdString());
        EXPECT_EQ(Account("Qty", lot), qty);
        EXPECT_EQ(Held("Qty12", lot), qty);
        EXPECT_EQ(Held("Tax12", lot), basis);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, OwnSplit, ::testing::ValuesIn(kEngines),
                         [](const ::testing::TestParamInfo<RoadEngine>& info) { return std::string(info.param.name); });

// ACME merged into Newco (tests/fixtures/trades/merger.ofx), with a transfer clearing account,
// but the statement gives no cost for the 35 Newco: their row waits for one typed. The 70 ACME
// out, put on both lots by Split Sell, are not booked without them: a Post books nothing of the
// merger and says why. The cost typed, the merger's rows ticked again, a Post books the whole of
// it. Failed before: the ACME out were booked alone, the lots emptied to the clearing account and
// no Newco held.
class Merger : public OwnAccountRoad, public ::testing::TestWithParam<RoadEngine> {
protected:
    void SetUp() override { Begin(GetParam().engine); }
    void TearDown() override { programtest::EndProgramRun(); }
};

TEST_P(Merger, BooksWholeOrNotAtAll) {
    QFile fixture(QStringLiteral(MARAVEL_SOURCE_DIR "/tests/fixtures/trades/merger.ofx"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray text = fixture.readAll();
    ASSERT_TRUE(text.contains("<AVGCOSTBASIS>88.5714285714\n"));
    text.replace("<AVGCOSTBASIS>88.5714285714\n", "");
    ASSERT_NO_FATAL_FAILURE(WriteStatement(text));
    NameClearingAccount();
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const double clearing = Held("Balance12", kClearing);
    const int out = RowOf("sl"), in = RowOf("by");
    ASSERT_GT(out, 0);
    ASSERT_GT(in, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, out, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, in, ColPayee, "Demo Brokerage"));
    EXPECT_FALSE(IsPostChecked(in));
    hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
        EXPECT_TRUE(hands::ClickButton(static_cast<frmMVSplitSecActList*>(window), "OK"));
    });
    hands::ClickCell(w->grdMVTrn, out - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    LeaveOutInterest(w);
    // The shares out over the two lots, each ticked; the shares in below them.
    std::vector<int> outRows;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawCode, r).trimmed() == "sl") outRows.push_back(r);
    ASSERT_EQ(outRows.size(), 2u);
    for (const int r : outRows)
        ASSERT_TRUE(IsPostChecked(r)) << r << " " << PostRefusalReason(r, true).toStdString();
    const int newco = RowOf("by");
    ASSERT_GT(newco, 0);
    prompter.Answer(vb::vbYes).Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    const QString told = prompter.LastBox().prompt;
    EXPECT_TRUE(told.contains("the merger")) << told.toStdString();
    EXPECT_TRUE(told.contains("it needs the cost of the shares transferred in")) << told.toStdString();
    ExpectBooksBalance();
    for (const int r : outRows)
        EXPECT_NE(GetTrnCell(ColPost, r), "Posted") << r;
    for (const auto& [lot, qty, basis] : {std::tuple{kLot2024, 40.0, 1600.0}, std::tuple{kLot2025, 30.0, 1500.0}}) {
        SCOPED_TRACE(lot.toStdString());
        EXPECT_EQ(Account("Qty", lot), qty);
        EXPECT_EQ(Held("Qty12", lot), qty);
        EXPECT_EQ(Held("Tax12", lot), basis);
    }
    EXPECT_EQ(Held("Balance12", kClearing), clearing);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Desc = 'NEWCO'"), 0);

    // The cost typed: the whole merger books.
    ASSERT_TRUE(hands::ClickMenu(w, "Edit|Allow Editing Data"));
    hands::ClickCell(w->grdMVTrn, newco - 1, ColCharge - 1);
    hands::ReplaceInCell(w->grdMVTrn, newco - 1, ColCharge - 1, "3100");
    hands::Settle();
    for (const int r : {outRows.front(), outRows.back(), newco})
        if (!IsPostChecked(r)) ClickPost(w, r);
    for (const int r : {outRows.front(), outRows.back(), newco})
        ASSERT_TRUE(IsPostChecked(r)) << r << " " << PostRefusalReason(r, true).toStdString();
    const size_t before = prompter.Boxes().size();
    prompter.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    hands::Settle();
    QString boxes;
    for (size_t i = before; i < prompter.Boxes().size(); ++i)
        boxes += prompter.Boxes()[i].prompt + "\n----\n";
    for (const int r : {outRows.front(), outRows.back(), newco})
        EXPECT_EQ(GetTrnCell(ColPost, r), "Posted") << r << " " << boxes.toStdString();
    ExpectBooksBalance();
    EXPECT_EQ(Held("Balance12", kLot2024), 0);
    EXPECT_EQ(Held("Balance12", kLot2025), 0);
    EXPECT_NEAR(Held("Balance12", kClearing), clearing, 0.005);
    const QString of = " FROM Accounts WHERE Entity_No = 1 AND Account_Desc = 'NEWCO'";
    EXPECT_EQ(Scalar("SELECT Qty" + of), 35);
    EXPECT_EQ(Scalar("SELECT Tax_Basis" + of), 3100);
}

// The same merger moving out 100 ACME where the brokerage's lots hold 70: the shares out come up
// unticked naming both figures; the 35 Newco in (their cost given) are ticked, and a Post refuses
// them as the merger's part without its shares out, making no Newco account. Failed before: the
// shares out were ticked (only a "More sold than held" box at the Post), and a Newco account
// made for the refused shares in was left in the chart, empty.
TEST_P(Merger, SharesOutBeyondTheAccountsLotsLeaveNoAccountMade) {
    QFile fixture(QStringLiteral(MARAVEL_SOURCE_DIR "/tests/fixtures/trades/merger.ofx"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray text = fixture.readAll();
    ASSERT_TRUE(text.contains("<UNITS>-70\n"));
    text.replace("<UNITS>-70\n", "<UNITS>-100\n");
    ASSERT_NO_FATAL_FAILURE(WriteStatement(text));
    NameClearingAccount();
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const double clearing = Held("Balance12", kClearing);
    const double accounts = Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1");
    const int out = RowOf("sl"), in = RowOf("by");
    ASSERT_GT(out, 0);
    ASSERT_GT(in, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, out, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, in, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, out, ColAccount, kLot2025));
    LeaveOutInterest(w);
    const std::string why = "it moves out 100 of ACME, and this account's lots of ACME hold 70: shares the account "
                            "does not hold cannot leave it";
    EXPECT_FALSE(IsPostChecked(out));
    EXPECT_EQ(PostRefusalReason(out, true).toStdString(), why);
    if (!IsPostChecked(in)) ClickPost(w, in);
    ASSERT_TRUE(IsPostChecked(in)) << PostRefusalReason(in, true).toStdString();
    prompter.Answer(vb::vbYes).Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    const QString told = prompter.LastBox().prompt;
    EXPECT_TRUE(told.contains("a merger is booked whole or not at all")) << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromStdString(why))) << told.toStdString();
    EXPECT_NE(GetTrnCell(ColPost, in), "Posted");
    ExpectBooksBalance();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1"), accounts);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Desc = 'NEWCO'"), 0);
    for (const auto& [lot, qty, basis] : {std::tuple{kLot2024, 40.0, 1600.0}, std::tuple{kLot2025, 30.0, 1500.0}}) {
        SCOPED_TRACE(lot.toStdString());
        EXPECT_EQ(Held("Qty12", lot), qty);
        EXPECT_EQ(Held("Tax12", lot), basis);
    }
    EXPECT_EQ(Held("Balance12", kClearing), clearing);
}

INSTANTIATE_TEST_SUITE_P(Engines, Merger, ::testing::ValuesIn(kEngines),
                         [](const ::testing::TestParamInfo<RoadEngine>& info) { return std::string(info.param.name); });


// The demo's buy of Umbrella Holdings posted alone: its lot account is made at the Post, in a
// unit of its own (the account, its place in the index, its balances). The server loses the
// session just inside the account's own step (MariaDB). The unit is undone whole and never goes
// on outside a transaction: no box of a savepoint the server no longer holds, no account outside
// the index, no line of a transaction that does not exist. Posted again, the buy books once into
// one account of the index.
class NewLotLost : public OwnAccountRoad, public ::testing::Test {
protected:
    void SetUp() override { Begin(db::Engine::MariaDB); }
    void TearDown() override {
        if (SQLConn().IsOpen()) SQLConn().SetFaultPoint({});
        programtest::EndProgramRun();
    }
    static double Unlisted() {
        return Scalar("SELECT COUNT(*) FROM Accounts a WHERE a.Entity_No = 1 AND NOT EXISTS (SELECT 1 FROM "
                      "AccountIdx i WHERE i.Entity_No = 1 AND i.Account_No = a.Account_No AND i.Index_No > 0)");
    }
    static double Orphans() {
        return Scalar("SELECT COUNT(*) FROM Distributions d WHERE d.Entity_No = 1 AND NOT EXISTS (SELECT 1 FROM "
                      "Transactions t WHERE t.Entity_No = 1 AND t.Yr = d.Yr AND t.Trans_No = d.Trans_No)");
    }
};

TEST_F(NewLotLost, TheUnitIsUndoneWholeAndPostedAgainOnce) {
    QFile original(statement_);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray text = original.readAll();
    original.close();
    const qsizetype from = text.indexOf("<BUYSTOCK>");
    const qsizetype to = text.indexOf("</BUYSTOCK>") + qsizetype(strlen("</BUYSTOCK>"));
    ASSERT_GT(from, 0);
    ASSERT_NO_FATAL_FAILURE(WriteStatement(Statement(text.mid(from, to - from))));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int buy = RowOf("by");
    ASSERT_GT(buy, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, buy, ColPayee, "Demo Brokerage"));
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (r != buy && IsPostChecked(r)) ClickPost(w, r);
    ASSERT_TRUE(IsPostChecked(buy)) << PostRefusalReason(buy, true).toStdString();
    const double accounts = Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1");
    const double unlisted = Unlisted();
    auto killer = database_->OpenConnection();
    int savepoints = 0;
    SQLConn().SetFaultPoint([&](const char* point) {
        if (QByteArray(point) != "savepoint" || ++savepoints != 1) return;
        // The session the Post writes on, ended from another.
        qint64 session = 0;
        {
            db::Recordset id(SQLConn());
            id.Open("SELECT CONNECTION_ID()");
            session = id.Value(0).toLongLong();
        }
        killer->Execute(QString("KILL CONNECTION %1").arg(session));
    });
    // The Post's question, then the box of the row it could not post (the unit lost).
    prompter.Answer(vb::vbYes).Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    SQLConn().SetFaultPoint({});
    ASSERT_EQ(savepoints >= 1, true) << "no step of a unit had a savepoint";
    QString boxes;
    for (const auto& box : prompter.Boxes())
        boxes += box.prompt + "\n----\n";
    ASSERT_EQ(prompter.Boxes().size(), 2u) << boxes.toStdString();
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("1 transaction checked to post was not posted"))
        << boxes.toStdString();
    EXPECT_FALSE(boxes.contains("SAVEPOINT")) << boxes.toStdString();
    EXPECT_FALSE(boxes.contains("does not exist")) << boxes.toStdString();
    EXPECT_EQ(Unlisted(), unlisted);
    EXPECT_EQ(Orphans(), 0);
    ExpectBooksBalance();
    const bool posted = GetTrnCell(ColPost, buy) == "Posted";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Amount <> 0"), posted ? 1 : 0);
    EXPECT_LE(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1"), accounts + 1);
    if (!posted) {
        // Ticked again and posted with the session whole: booked once, into one listed account.
        if (!IsPostChecked(buy)) ClickPost(w, buy);
        ASSERT_TRUE(IsPostChecked(buy)) << PostRefusalReason(buy, true).toStdString();
        prompter.Answer(vb::vbYes);
        ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
        EXPECT_EQ(GetTrnCell(ColPost, buy), "Posted");
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Amount <> 0"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1"), accounts + 1);
    EXPECT_EQ(Unlisted(), unlisted);
    EXPECT_EQ(Orphans(), 0);
    ExpectBooksBalance();
}

// The demo's buy of Umbrella Holdings posted alone: its lot account is made at the Post, before
// the buy's unit. Another copy deletes the row's payee after the row took it, so the unit
// refuses the row: the account made for it is taken out again (the chart counts what it did
// before, and the row names the account to make again). The control: the row books and keeps its
// new account.
struct NewLotCase {
    const char* name;
    bool payeeDeleted;
};

class NewLotOfRowNotBooked : public OwnAccountRoad,
                             public ::testing::TestWithParam<std::tuple<RoadEngine, NewLotCase>> {
protected:
    void SetUp() override { Begin(std::get<0>(GetParam()).engine); }
    void TearDown() override { programtest::EndProgramRun(); }
};

TEST_P(NewLotOfRowNotBooked, LeavesNoAccountMadeForIt) {
    const NewLotCase& c = std::get<1>(GetParam());
    QFile original(statement_);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray text = original.readAll();
    original.close();
    const qsizetype from = text.indexOf("<BUYSTOCK>");
    const qsizetype to = text.indexOf("</BUYSTOCK>") + qsizetype(strlen("</BUYSTOCK>"));
    ASSERT_GT(from, 0);
    ASSERT_NO_FATAL_FAILURE(WriteStatement(Statement(text.mid(from, to - from))));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int buy = RowOf("by");
    ASSERT_GT(buy, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, buy, ColPayee, "Demo Brokerage"));
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (r != buy && IsPostChecked(r)) ClickPost(w, r);
    ASSERT_TRUE(IsPostChecked(buy)) << PostRefusalReason(buy, true).toStdString();
    const QString lot = GetTrnCell(ColAccount, buy).trimmed();
    ASSERT_FALSE(lot.isEmpty());
    ASSERT_TRUE(GetTrnCell(ColActNo, buy).trimmed().isEmpty()) << "the lot's account is made at the Post";
    const QString accounts = "SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1";
    const QString listed = "SELECT COUNT(*) FROM AccountIdx WHERE Entity_No = 1 AND Index_No > 0";
    const QString charted = "SELECT COUNT(*) FROM COAIdx WHERE Entity_No = 1 AND Index_No > 0";
    // Balances rows of no account (a Post's month total rows among them).
    const QString balances =
        "SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND Account_No NOT IN (SELECT "
        "Account_No FROM Accounts WHERE Entity_No = 1)";
    const double before = Scalar(accounts), listedBefore = Scalar(listed), chartedBefore = Scalar(charted),
                 balancesBefore = Scalar(balances);
    const qint64 payee = qint64(TrnCellNumber(ColPayNo, buy));
    ASSERT_GT(payee, 0);
    if (c.payeeDeleted) {
        programtest::SuiteHand other(dir_.path());
        other.Exec(
            QString("UPDATE Payee SET Pay_Name = '~Del~Demo Brokerage' WHERE Entity_No = 1 AND Pay_No = %1")
                .arg(payee));
        other.Exec(
            QString("DELETE FROM PayeeIdx WHERE Entity_No = 1 AND Index_No > 0 AND Pay_No = %1").arg(payee));
    }
    // The Post's question, then the box of the row it did not post (the control: none, the
    // statement's other rows left unposted).
    prompter.Answer(vb::vbYes);
    if (c.payeeDeleted) prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    QString boxes;
    for (const auto& box : prompter.Boxes())
        boxes += box.prompt + "\n----\n";
    ASSERT_EQ(prompter.PendingAnswers(), 0u) << boxes.toStdString();
    ASSERT_EQ(prompter.Boxes().size(), c.payeeDeleted ? 2u : 1u) << boxes.toStdString();
    if (c.payeeDeleted)
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith("1 transaction checked to post was not posted"))
            << boxes.toStdString();
    EXPECT_EQ(GetTrnCell(ColPost, buy) == "Posted", !c.payeeDeleted);
    const double made = c.payeeDeleted ? 0 : 1;
    EXPECT_EQ(Scalar(accounts), before + made);
    EXPECT_EQ(Scalar(listed), listedBefore + made);
    EXPECT_EQ(Scalar(charted), chartedBefore + made);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Name = '" + lot + "'"),
              made);
    if (c.payeeDeleted) EXPECT_EQ(Scalar(balances), balancesBefore); // no balances left of the account
    EXPECT_EQ(GetTrnCell(ColAccount, buy).trimmed(), lot);
    EXPECT_EQ(GetTrnCell(ColActNo, buy).trimmed().isEmpty(), c.payeeDeleted);
    ExpectBooksBalance();
}

const NewLotCase kNewLotCases[] = {{"RefusedInItsUnit", true}, {"Booked", false}};

INSTANTIATE_TEST_SUITE_P(Engines, NewLotOfRowNotBooked,
                         ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kNewLotCases)),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, NewLotCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "_" +
                                    std::get<0>(info.param).name;
                         });

// An account the user asked for stays whatever becomes of its row: the demo's buy of Umbrella
// Holdings (its statement alone) and its interest row. Typed into the interest row, added at
// "Add new account?" (Yes, its class Income), the row then left out of the Post; or, with the
// brokerage set to ask before a security's account is added, asked at the Post for the buy's lot
// (Yes, Asset) whose unit then refuses the row (another copy deleted its payee). Failed before
// (with the removal's chart check exact): the account asked for at the Post was taken out again
// with its row.
struct AskedCase {
    const char* name;
    bool atThePost;
};

template <class Case>
class RunAccountsRoad : public OwnAccountRoad, public ::testing::TestWithParam<std::tuple<RoadEngine, Case>> {
protected:
    void SetUp() override { Begin(std::get<0>(this->GetParam()).engine); }
    void TearDown() override {
        PostingHooks().faultPoint = nullptr;
        programtest::EndProgramRun();
    }
    // The statement of March 18 with the demo's buy of Umbrella Holdings alone.
    void BuyAlone() {
        QFile original(statement_);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray text = original.readAll();
        const qsizetype from = text.indexOf("<BUYSTOCK>");
        const qsizetype to = text.indexOf("</BUYSTOCK>") + qsizetype(strlen("</BUYSTOCK>"));
        ASSERT_GT(from, 0);
        ASSERT_NO_FATAL_FAILURE(WriteStatement(Statement(text.mid(from, to - from))));
    }
    // "Add new account?" answered Yes, the class chooser's own choice taken.
    static void AnswerAddAccount(int& asked, QStringList& questions) {
        hands::WhenShown("frmAlertB3", [&asked, &questions](QWidget* box) {
            ++asked;
            if (auto* label = box->findChild<QLabel*>("lblAlertB3")) questions << label->text();
            hands::WhenShown("frmOptionBox", [](QWidget* classes) {
                EXPECT_TRUE(hands::ClickButton(classes, "cmdOptionBox_1"));
            });
            EXPECT_TRUE(hands::ClickButton(box, "cmdAlertB3_1"));
        });
    }
    static int InterestRow() {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && TrnCellNumber(ColDeposit, r) == 1.25) return r;
        return 0;
    }
};

class AccountAskedFor : public RunAccountsRoad<AskedCase> {};

TEST_P(AccountAskedFor, StaysWhenItsRowIsNotBooked) {
    const AskedCase& c = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(BuyAlone());
    if (c.atThePost)
        ASSERT_TRUE(ini::WritePrivateProfileString("DEMO-1001", QString("AddSectoCOA"), QString("1"),
                                                   dir_.filePath("Demo Household.mvo")));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int buy = RowOf("by"), interest = InterestRow();
    ASSERT_GT(buy, 0);
    ASSERT_GT(interest, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, buy, ColPayee, "Demo Brokerage"));
    const QString accounts = "SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1";
    int asked = 0;
    QStringList questions;
    QString name;
    if (!c.atThePost) {
        name = "Bank Bonus";
        AnswerAddAccount(asked, questions);
        ASSERT_NO_FATAL_FAILURE(TypeInto(w, interest, ColAccount, name));
        ASSERT_EQ(asked, 1);
        ASSERT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Name = '" + name + "'"), 1);
        ASSERT_FALSE(GetTrnCell(ColActNo, interest).trimmed().isEmpty());
    } else {
        name = GetTrnCell(ColAccount, buy).trimmed();
        ASSERT_FALSE(name.isEmpty());
        ASSERT_TRUE(GetTrnCell(ColActNo, buy).trimmed().isEmpty()) << "the lot's account is made at the Post";
    }
    // The buy alone is ticked; at the Post its unit refuses it where its account was asked for.
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (r != buy && IsPostChecked(r)) ClickPost(w, r);
    ASSERT_TRUE(IsPostChecked(buy)) << PostRefusalReason(buy, true).toStdString();
    ASSERT_FALSE(IsPostChecked(interest));
    const double before = Scalar(accounts);
    if (c.atThePost) {
        const qint64 payee = qint64(TrnCellNumber(ColPayNo, buy));
        programtest::SuiteHand other(dir_.path());
        other.Exec(QString("UPDATE Payee SET Pay_Name = '~Del~Demo Brokerage' WHERE Entity_No = 1 AND Pay_No = %1")
                       .arg(payee));
        other.Exec(QString("DELETE FROM PayeeIdx WHERE Entity_No = 1 AND Index_No > 0 AND Pay_No = %1").arg(payee));
        AnswerAddAccount(asked, questions);
        prompter.Answer(vb::vbYes).Answer(vb::vbOK);
    } else {
        prompter.Answer(vb::vbYes);
    }
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    hands::Settle();
    QString boxes;
    for (const auto& box : prompter.Boxes())
        boxes += box.prompt + "\n----\n";
    ASSERT_EQ(prompter.PendingAnswers(), 0u) << boxes.toStdString();
    ASSERT_EQ(asked, 1) << boxes.toStdString();
    EXPECT_TRUE(questions.join("").contains(name)) << questions.join("|").toStdString();
    EXPECT_EQ(GetTrnCell(ColPost, buy) == "Posted", !c.atThePost) << boxes.toStdString();
    // The account asked for is there, in the index and the chart, and its row names it.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Name = '" + name + "'"), 1);
    // One account more: the lot asked for, or (typed) the buy's lot booked.
    EXPECT_EQ(Scalar(accounts), before + 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM AccountIdx i JOIN Accounts a ON a.Entity_No = i.Entity_No AND "
                     "a.Account_No = i.Account_No WHERE i.Entity_No = 1 AND i.Index_No > 0 AND a.Account_Name = '" +
                     name + "'"),
              1);
    EXPECT_FALSE(GetTrnCell(ColActNo, c.atThePost ? buy : interest).trimmed().isEmpty());
    ExpectBooksBalance();
}

const AskedCase kAskedCases[] = {{"TypedIntoTheGrid", false}, {"AskedAtThePost", true}};

INSTANTIATE_TEST_SUITE_P(Engines, AccountAskedFor,
                         ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kAskedCases)),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, AskedCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "_" +
                                    std::get<0>(info.param).name;
                         });

// A Post that stops part way: the demo's buy of Umbrella Holdings alone ticked, its lot account made
// by the Post with no question, and the buy's unit failing at its journal write. Abort stops the
// run, Ignore goes on to its end: either way the buy is not booked and the account made for it goes
// (the chart counts what it did before, the row names the account to make again). Retry with the
// fault gone books the buy into it (the control).
struct StopCase {
    const char* name;
    int answer;
    bool booked;
};

class RunStoppedEarly : public RunAccountsRoad<StopCase> {};

TEST_P(RunStoppedEarly, LeavesNoLotAccountOfRowsNotBooked) {
    const StopCase& c = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(BuyAlone());
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int buy = RowOf("by");
    ASSERT_GT(buy, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, buy, ColPayee, "Demo Brokerage"));
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (r != buy && IsPostChecked(r)) ClickPost(w, r);
    ASSERT_TRUE(IsPostChecked(buy)) << PostRefusalReason(buy, true).toStdString();
    const QString lot = GetTrnCell(ColAccount, buy).trimmed();
    ASSERT_TRUE(GetTrnCell(ColActNo, buy).trimmed().isEmpty()) << "the lot's account is made at the Post";
    const QString accounts = "SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1";
    const QString listed = "SELECT COUNT(*) FROM AccountIdx WHERE Entity_No = 1 AND Index_No > 0";
    const QString charted = "SELECT COUNT(*) FROM COAIdx WHERE Entity_No = 1 AND Index_No > 0";
    const double before = Scalar(accounts), listedBefore = Scalar(listed), chartedBefore = Scalar(charted);
    int faults = 0;
    PostingHooks().faultPoint = [&faults, &c](const char* point) {
        if (QByteArray(point) == "journal" && (c.answer != vb::vbRetry || faults == 0)) {
            ++faults;
            throw std::runtime_error("disk full");
        }
    };
    prompter.Answer(vb::vbYes).Answer(c.answer);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    PostingHooks().faultPoint = nullptr;
    QString boxes;
    for (const auto& box : prompter.Boxes())
        boxes += box.prompt + "\n----\n";
    ASSERT_EQ(prompter.PendingAnswers(), 0u) << boxes.toStdString();
    EXPECT_GE(faults, 1);
    EXPECT_TRUE(boxes.contains("disk full")) << boxes.toStdString();
    EXPECT_EQ(GetTrnCell(ColPost, buy) == "Posted", c.booked) << boxes.toStdString();
    const double made = c.booked ? 1 : 0;
    EXPECT_EQ(Scalar(accounts), before + made);
    EXPECT_EQ(Scalar(listed), listedBefore + made);
    EXPECT_EQ(Scalar(charted), chartedBefore + made);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Name = '" + lot + "'"), made);
    EXPECT_EQ(GetTrnCell(ColAccount, buy).trimmed(), lot);
    EXPECT_EQ(GetTrnCell(ColActNo, buy).trimmed().isEmpty(), !c.booked);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Amount <> 0"), made);
    ExpectBooksBalance();
}

const StopCase kStopCases[] = {
    {"Abort", vb::vbAbort, false}, {"Ignore", vb::vbIgnore, false}, {"RetryControl", vb::vbRetry, true}};

INSTANTIATE_TEST_SUITE_P(Engines, RunStoppedEarly,
                         ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kStopCases)),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, StopCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "_" +
                                    std::get<0>(info.param).name;
                         });

// Shares of Umbrella Holdings come in for no cash (a transfer in, the books' clearing account set).
// The broker's memo calls it a spin-off of ACME: no field of the statement names the holding its
// basis comes out of, so the row comes up unticked saying so, a click on its Post? box leaves it
// so with the reason shown, and ACME's lots keep their basis. The control: a transfer in of no
// spin-off ticks and books. Failed before: the spin-off came up ticked, to book its cost against
// the clearing account while ACME's lots kept theirs.
struct SpinCase {
    const char* name;
    const char* memo;
    bool spinOff;
};

class SpinOffRow : public RunAccountsRoad<SpinCase> {};

TEST_P(SpinOffRow, IsNotBookedWithoutItsParent) {
    const SpinCase& c = std::get<1>(GetParam());
    NameClearingAccount();
    ASSERT_NO_FATAL_FAILURE(WriteStatement(Statement(
        QByteArray("<TRANSFER><INVTRAN><FITID>SP1\n<DTTRADE>20260319120000.000\n<MEMO>") + c.memo +
        "\n</INVTRAN><SECID><UNIQUEID>000000003\n<UNIQUEIDTYPE>CUSIP\n</SECID><SUBACCTSEC>CASH\n<UNITS>10\n"
        "<TFERACTION>IN\n<POSTYPE>LONG\n<AVGCOSTBASIS>31.00\n</TRANSFER>\n")));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int in = RowOf("by");
    ASSERT_GT(in, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, in, ColPayee, "Demo Brokerage"));
    LeaveOutInterest(w);
    const QString reason = "it is a spin-off, and the statement does not say which holding it comes out of: "
                           "booked, its basis would stay in the parent's lots as well (enter it in the chart, "
                           "moving its basis out of the parent's lots)";
    const double cost2024 = Account("Cost_Basis", kLot2024), cost2025 = Account("Cost_Basis", kLot2025);
    if (c.spinOff) {
        EXPECT_FALSE(IsPostChecked(in));
        EXPECT_TRUE(GetTrnCell(ColMemo, in).startsWith("Spin-off: not booked")) << GetTrnCell(ColMemo, in).toStdString();
        const QString status = ClickPost(w, in);
        EXPECT_FALSE(IsPostChecked(in));
        EXPECT_TRUE(status.contains(reason)) << status.toStdString();
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 0);
    } else {
        ASSERT_TRUE(IsPostChecked(in)) << PostRefusalReason(in, true).toStdString();
        prompter.Answer(vb::vbYes);
        ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
        QString boxes;
        for (const auto& box : prompter.Boxes())
            boxes += box.prompt + "\n----\n";
        EXPECT_EQ(GetTrnCell(ColPost, in), "Posted") << boxes.toStdString();
        EXPECT_EQ(Held("Qty3", GetTrnCell(ColAccount, in).trimmed()), 10);
    }
    // ACME's lots keep their basis either way; nothing is booked on the clearing account but the control.
    EXPECT_EQ(Account("Cost_Basis", kLot2024), cost2024);
    EXPECT_EQ(Account("Cost_Basis", kLot2025), cost2025);
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Account_No = %1").arg(kClearingNo)),
              c.spinOff ? 0 : 1);
    ExpectBooksBalance();
}

const SpinCase kSpinCases[] = {{"SpinOffFromTheMemo", "Spin-off from ACME Corp", true},
                               {"SpinoffWord", "SPINOFF UMBR", true},
                               {"TransferInControl", "Transfer in", false}};

INSTANTIATE_TEST_SUITE_P(Engines, SpinOffRow,
                         ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kSpinCases)),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, SpinCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "_" +
                                    std::get<0>(info.param).name;
                         });

// A sale of 50 ACME whose statement names the security by its CUSIP alone (its security list
// gives no ticker), the books' two lots of ACME holding that CUSIP: Split Sell's FIFO and LIFO put
// the 50 on them (40 + 10, 30 + 20), the lines tick, and the Post sells them. The control: the
// demo's statement with its ticker over lots holding the ticker.
struct CusipCase {
    const char* name;
    bool cusipOnly;
    bool lotsHoldCusip;
};

class SaleByCusip : public OwnAccountRoad, public ::testing::TestWithParam<std::tuple<RoadEngine, CusipCase>> {
protected:
    void SetUp() override { Begin(std::get<0>(GetParam()).engine); }
    void TearDown() override { programtest::EndProgramRun(); }
};

TEST_P(SaleByCusip, SplitSellFindsTheLotsOfItsCusip) {
    const CusipCase& c = std::get<1>(GetParam());
    QFile file(QStringLiteral(MARAVEL_SOURCE_DIR "/demo/Downloads/fx031826.ofx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    if (c.cusipOnly) {
        const qsizetype before = text.size();
        text.replace("<SECNAME>ACME Corp\n<TICKER>ACME\n", "<SECNAME>ACME Corp\n");
        text.replace("<SECNAME>ACME Corp\r\n<TICKER>ACME\r\n", "<SECNAME>ACME Corp\r\n");
        ASSERT_LT(text.size(), before) << "the ticker taken out of the security list";
    }
    if (c.lotsHoldCusip)
        programtest::SuiteHand(dir_.path())
            .Exec("UPDATE Accounts SET Account_Desc = '000000001' WHERE Entity_No = 1 AND Account_Desc = 'ACME'");
    ASSERT_NO_FATAL_FAILURE(WriteStatement(text));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int buy = RowOf("by"), sale = RowOf("sl");
    ASSERT_GT(sale, 0);
    EXPECT_EQ(GetTrnCell(ColSymbol, sale).trimmed().toStdString(), c.cusipOnly ? "000000001" : "ACME");
    if (buy > 0 && IsPostChecked(buy)) ClickPost(w, buy);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColPayee, "Demo Brokerage"));
    QStringList shown;
    const auto allocated = [](frmMVSplitSecActList* lots) {
        const vb::FlexGrid& g = *lots->flexActList;
        QStringList taken;
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.TextMatrix(r, LotQtyToSell).isEmpty())
                taken << g.TextMatrix(r, LotName).trimmed() + "=" + g.TextMatrix(r, LotQtyToSell);
        return taken.join(", ");
    };
    hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
        auto* lots = static_cast<frmMVSplitSecActList*>(window);
        for (const char* method : {"LIFO", "FIFO"}) {
            EXPECT_TRUE(hands::ClickButton(lots, method)) << method;
            hands::Settle();
            shown << allocated(lots);
        }
        EXPECT_TRUE(hands::ClickButton(lots, "OK"));
        hands::Settle();
    });
    hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    EXPECT_EQ(shown.join(" / ").toStdString(),
              "ACME Corp Lot 2025=30, ACME Corp Lot 2024=20 / ACME Corp Lot 2024=40, ACME Corp Lot 2025=10");
    std::vector<int> lines;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawCode, r).trimmed() == "sl") lines.push_back(r);
    ASSERT_EQ(lines.size(), 2u);
    for (const int r : lines)
        EXPECT_TRUE(IsPostChecked(r)) << r << " " << PostRefusalReason(r, true).toStdString();
    LeaveOutInterest(w);
    prompter.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    for (const int r : lines)
        EXPECT_EQ(GetTrnCell(ColPost, r), "Posted") << r << " " << prompter.LastBox().prompt.toStdString();
    ExpectBooksBalance();
    EXPECT_EQ(Account("Qty", kLot2025), 20);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Amount <> 0"), 2);
}

const CusipCase kCusipCases[] = {{"CusipOnly", true, true}, {"TickerControl", false, false}};

INSTANTIATE_TEST_SUITE_P(Cases, SaleByCusip, ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kCusipCases)),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, CusipCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name;
                         });

} // namespace
