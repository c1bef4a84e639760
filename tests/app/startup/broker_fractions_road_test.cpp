// A split whose broker pays a fraction of a share in cash, and options opened, through the
// running main window on the demo's books (ACME in two lots: 40 for 1,600.00 bought 2024-06-03,
// 30 for 1,500.00 bought 2025-11-10). The split books the broker's new shares and sells the
// fraction: the cash in, its share of the basis out, the gain or loss; an option bought or sold
// to open books its contracts' shares. Neither is refused as "in the books already".
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/core/sql_connection.h"
#include "engine/rows/post_checks.h"
#include "engine/readers/reader_hooks.h"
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

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

using namespace mv;

namespace {

// The demo's statement of March 18 with its buy and sale replaced by `trades`, and `infos` added
// to its security list.
QByteArray Statement(const QByteArray& trades, const QByteArray& infos = {}) {
    QFile file(QStringLiteral(MARAVEL_SOURCE_DIR "/demo/Downloads/fx031826.ofx"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray text = file.readAll();
    const qsizetype from = text.indexOf("<BUYSTOCK>");
    const qsizetype to = text.indexOf("</SELLSTOCK>") + qsizetype(strlen("</SELLSTOCK>"));
    text.replace(from, to - from, trades);
    text.replace("</SECLIST>", infos + "</SECLIST>");
    return text;
}

QByteArray Tran(const char* fitId, const char* day, const char* memo) {
    return QByteArray("<INVTRAN><FITID>") + fitId + "\n<DTTRADE>" + day + "120000.000\n<MEMO>" + memo + "\n</INVTRAN>";
}

QByteArray SecId(const char* cusip) {
    return QString("<SECID><UNIQUEID>%1\n<UNIQUEIDTYPE>CUSIP\n</SECID>").arg(cusip).toUtf8();
}

QByteArray Split(const QByteArray& terms) {
    return "<SPLIT>" + Tran("S1", "20260315", "Split") + SecId("000000001") + "<SUBACCTSEC>CASH\n" + terms +
           "</SPLIT>\n";
}

// A call on ACME bought or sold to open: `contracts` of 100 shares for `total`.
const char* kCall = "000000C50";
QByteArray OpenOption(const char* aggregate, const char* type, const char* typeTag, double contracts,
                      const char* total) {
    const QByteArray inner = QByteArray(aggregate) == "BUYOPT" ? "INVBUY" : "INVSELL";
    return "<" + QByteArray(aggregate) + "><" + inner + ">" + Tran("O1", "20260317", "Option") + SecId(kCall) +
           "<UNITS>" + QByteArray::number(contracts) + "\n<UNITPRICE>1.50\n<COMMISSION>0\n<TOTAL>" + total +
           "\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</" + inner + "><" + typeTag + ">" + type + "\n<SHPERCTRCT>100\n</" +
           aggregate + ">\n";
}

QByteArray CallInfo() {
    return QString("<OPTINFO><SECINFO><SECID><UNIQUEID>%1\n<UNIQUEIDTYPE>CUSIP\n</SECID><SECNAME>ACME Jun 50 Call\n"
                   "<TICKER>ACMEC50\n</SECINFO><OPTTYPE>CALL\n<STRIKEPRICE>50.00\n<DTEXPIRE>20260619\n"
                   "<SHPERCTRCT>100\n</OPTINFO>\n")
        .arg(kCall)
        .toUtf8();
}

const QString kLot2024 = "ACME Corp Lot 2024", kLot2025 = "ACME Corp Lot 2025", kJournal = "Demo Brokerage Cash";

struct RoadEngine {
    db::Engine engine;
    const char* name;
};

class FractionsRoad : public ::testing::TestWithParam<std::tuple<RoadEngine, int>> {
protected:
    void SetUp() override {
        if (Engine() == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), Engine(), database_));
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
    static db::Engine Engine() { return std::get<0>(GetParam()).engine; }
    static int Case() { return std::get<1>(GetParam()); }
    void WriteStatement(const QByteArray& text) {
        QFile file(statement_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    frmMVTrn* Start() {
        const QString line = "1 3 1 2026 \"qmsqlini=" + QDir(dir_.path()).filePath("qmsql.ini") + "\"";
        if (!StartUp(line)) return nullptr;
        frmMVTrn* w = programtest::MainWindow();
        if (w) hands::Show(w);
        return w;
    }
    static double Scalar(const QString& sql) { return programtest::Scalar(sql); }
    static int RowOf(const QString& code) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawCode, r).trimmed() == code) return r;
        return 0;
    }
    static void TypePayee(frmMVTrn* w, int row) {
        programtest::TypeIntoBox(w, w->cboPayee, row, ColPayee, "Demo Brokerage");
    }
    // File > Post answered Yes, the boxes after it as `then` says; any other box (a row not posted
    // is told in one) fails the test.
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
    static double Account(const QString& column, const QString& name) {
        return Scalar("SELECT " + column + " FROM Accounts WHERE Entity_No = 1 AND Account_Name = '" + name + "'");
    }
    static double Held(const QString& column, const QString& name) {
        return Scalar("SELECT " + column + " FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = " +
                      QString::number(Account("Account_No", name)));
    }
    // Every transaction's money lines sum to its amount and none is on account 0.
    static void ExpectBooksBalance() {
        db::Recordset rs(SQLConn());
        rs.Open("SELECT t.Trans_No, t.Amount, t.Check_No, (SELECT COALESCE(SUM(d.Amount), 0) FROM Distributions d "
                "WHERE d.Entity_No = t.Entity_No AND d.Yr = t.Yr AND d.Trans_No = t.Trans_No AND d.Account_No <> 0), "
                "(SELECT COUNT(*) FROM Distributions d WHERE d.Entity_No = t.Entity_No AND d.Yr = t.Yr AND "
                "d.Trans_No = t.Trans_No AND d.Account_No <> 0) FROM Transactions t WHERE t.Entity_No = 1");
        for (; !rs.Eof(); rs.MoveNext()) {
            if (rs.Value(4).toInt() == 0) continue;
            const double amount = rs.Value(1).toDouble();
            EXPECT_NEAR(rs.Value(3).toDouble(), rs.Value(2).toInt() == -2 ? -amount : amount, 0.005)
                << "transaction " << rs.Value(0).toInt();
        }
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Account_No = 0 AND Amount <> 0"),
                  0);
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    QString statement_;
};

const RoadEngine kEngines[] = {{db::Engine::SQLite, "SQLite"}, {db::Engine::MariaDB, "MariaDB"}};

} // namespace

// A 5 for 4 and a 1 for 4 of the 70 held, each with half a share paid in cash: the lot of 2025
// gives the half share (30 -> 37 or 7); its share of that lot's 1,500.00 leaves it and the cash
// comes into the journal, the difference a short-term gain or loss. A forward split with a
// fraction was refused at every Post as "in the books for 0 shares already".
TEST_P(FractionsRoad, ASplitWithAFractionPaidInCashBooksTheBrokersShares) {
    const struct {
        const char* name;
        QByteArray terms;
        const char* shown;
        double lot2024, lot2025, cash, basisOut;
    } cases[] = {
        {"5 for 4", "<OLDUNITS>70\n<NEWUNITS>87\n<NUMERATOR>5\n<DENOMINATOR>4\n<FRACCASH>25.00\n",
         "5 for 4: 70 -> 87 shares over 2 lots, 0.5 paid in cash 25.00", 50, 37, 25, 20},
        {"1 for 4", "<OLDUNITS>70\n<NEWUNITS>17\n<NUMERATOR>1\n<DENOMINATOR>4\n<FRACCASH>20.00\n",
         "1 for 4: 70 -> 17 shares over 2 lots, 0.5 paid in cash 20.00", 10, 7, 20, 100},
    };
    {
        const auto& c = cases[Case()];
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(WriteStatement(Statement(Split(c.terms))));
        testsupport::ScopedPrompter prompter;
        testsupport::SummaryCloser summaries;
        frmMVTrn* w = Start();
        ASSERT_NE(w, nullptr);
        const int split = RowOf("by");
        ASSERT_GT(split, 0);
        EXPECT_EQ(GetTrnCell(ColMemo, split).toStdString(), c.shown);
        EXPECT_EQ(TrnCellNumber(ColDeposit, split), c.cash);
        ASSERT_NO_FATAL_FAILURE(TypePayee(w, split));
        // The statement's interest row is left out of the Post: the journal moves for the split alone.
        int interest = 0;
        for (int r = 1; r <= ReviewGrid().DataRowCnt() && interest == 0; ++r)
            if (!ReviewGrid().RowHiddenAt(r) && TrnCellNumber(ColDeposit, r) == 1.25) interest = r;
        if (interest > 0 && IsPostChecked(interest))
            EXPECT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, interest - 1, ColPost - 1));
        hands::Settle();
        if (interest > 0) EXPECT_FALSE(IsPostChecked(interest));
        ASSERT_TRUE(IsPostChecked(split)) << PostRefusalReason(split, true).toStdString();
        const double journal = Held("Balance12", kJournal);
        ASSERT_NO_FATAL_FAILURE(Post(w, prompter));
        ASSERT_EQ(GetTrnCell(ColPost, split), "Posted");
        ExpectBooksBalance();
        EXPECT_EQ(Account("Qty", kLot2024), c.lot2024);
        EXPECT_EQ(Account("Qty", kLot2025), c.lot2025);
        EXPECT_EQ(Held("Qty12", kLot2025), c.lot2025);
        EXPECT_EQ(Account("Cost_Basis", kLot2024), 1600);
        EXPECT_NEAR(Account("Tax_Basis", kLot2025), 1500 - c.basisOut, 0.005);
        EXPECT_NEAR(Held("Balance12", kLot2025), 1500 - c.basisOut, 0.005);
        EXPECT_NEAR(Held("Balance12", kJournal) - journal, c.cash, 0.005);
        EXPECT_NEAR(Held("Balance12", "Short-Term Capital Gains") - Held("Balance2", "Short-Term Capital Gains"),
                    -(c.cash - c.basisOut), 0.005);
    }
}

// A call bought to open (2 contracts for 302.00) and one sold to open (1 contract for 150.00):
// each books its contracts' shares (200 and 100 short) at its amount into the option's account.
// Each was refused as "in the books for 0 shares already", leaving an empty option account.
TEST_P(FractionsRoad, AnOptionOpenedBooksItsContractsShares) {
    const struct {
        const char* name;
        QByteArray trade;
        const char* code;
        double shares, cents;
    } cases[] = {
        {"bought to open", OpenOption("BUYOPT", "BUYTOOPEN", "OPTBUYTYPE", 2, "-302.00"), "by", 200, 302},
        {"sold to open", OpenOption("SELLOPT", "SELLTOOPEN", "OPTSELLTYPE", -1, "150.00"), "ss", 100, 150},
    };
    {
        const auto& c = cases[Case()];
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(WriteStatement(Statement(c.trade, CallInfo())));
        testsupport::ScopedPrompter prompter;
        testsupport::SummaryCloser summaries;
        frmMVTrn* w = Start();
        ASSERT_NE(w, nullptr);
        const int row = RowOf(c.code);
        ASSERT_GT(row, 0);
        EXPECT_EQ(TrnCellNumber(ColQty, row), c.shares);
        ASSERT_NO_FATAL_FAILURE(TypePayee(w, row));
        ASSERT_TRUE(IsPostChecked(row)) << PostRefusalReason(row, true).toStdString();
        // Everything posted: the program asks whether to end, and is told No.
        ASSERT_NO_FATAL_FAILURE(Post(w, prompter, {vb::vbNo}));
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith("All transactions posted."));
        ASSERT_EQ(GetTrnCell(ColPost, row), "Posted");
        ExpectBooksBalance();
        const QString option = GetTrnCell(ColAccount, row).trimmed();
        ASSERT_FALSE(option.isEmpty());
        EXPECT_EQ(std::abs(Account("Qty", option)), c.shares) << option.toStdString();
        EXPECT_EQ(std::abs(Account("Tax_Basis", option)), c.cents) << option.toStdString();
    }
}

// Each test's table of two cases, one a run.
INSTANTIATE_TEST_SUITE_P(Engines, FractionsRoad, ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::Range(0, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, int>>& info) {
                             return "Case" + std::to_string(std::get<1>(info.param)) + "_" + std::get<0>(info.param).name;
                         });


// An option closed by the broker (expired): the reader gives a cover. Of a call sold to open
// (1 contract for 150.00) it is booked: the short is covered for 0.00 and its 150.00 is the
// gain. Of calls bought to open (2 contracts for 302.00) a cover would book the shares the wrong
// way round: it is refused saying so, the option's account as the buy left it. Before, that
// cover was posted for 0 shares and the 200 stayed held at 302.00.
TEST_P(FractionsRoad, AnOptionClosedIsCoveredOrRefusedSayingWhy) {
    const struct {
        const char* name;
        QByteArray open;
        const char* units;
        bool booked;
        double qty, basis;
    } cases[] = {
        {"long", OpenOption("BUYOPT", "BUYTOOPEN", "OPTBUYTYPE", 2, "-302.00"), "-2", false, 200, 302},
        {"short", OpenOption("SELLOPT", "SELLTOOPEN", "OPTSELLTYPE", -1, "150.00"), "1", true, 0, 0},
    };
    const auto& c = cases[Case()];
    SCOPED_TRACE(c.name);
    const QByteArray closure = "<CLOSUREOPT><INVTRAN><FITID>O2\n<DTTRADE>20260318120000.000\n<MEMO>Expired\n"
                               "</INVTRAN>" + SecId(kCall) + "<OPTACTION>EXPIRE\n<UNITS>" + c.units +
                               "\n<SHPERCTRCT>100\n<SUBACCTSEC>CASH\n</CLOSUREOPT>\n";
    ASSERT_NO_FATAL_FAILURE(WriteStatement(Statement(c.open + closure, CallInfo())));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int open = RowOf(Case() == 0 ? "by" : "ss"), close = RowOf("cs");
    ASSERT_GT(open, 0);
    ASSERT_GT(close, 0);
    ASSERT_NO_FATAL_FAILURE(TypePayee(w, open));
    ASSERT_NO_FATAL_FAILURE(TypePayee(w, close));
    ASSERT_NO_FATAL_FAILURE(Post(w, prompter));
    ASSERT_EQ(GetTrnCell(ColPost, open), "Posted");
    const QString option = GetTrnCell(ColAccount, open).trimmed();
    // The closure names the option's account, and is posted.
    programtest::TypeIntoBox(w, w->cboAccount, close, ColAccount, option);
    if (!IsPostChecked(close)) EXPECT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, close - 1, ColPost - 1));
    hands::Settle();
    ASSERT_TRUE(IsPostChecked(close)) << PostRefusalReason(close, true).toStdString();
    const double transactions = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
    if (c.booked) {
        ASSERT_NO_FATAL_FAILURE(Post(w, prompter, {vb::vbNo}));
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith("All transactions posted."));
    } else {
        ASSERT_NO_FATAL_FAILURE(Post(w, prompter, {vb::vbOK}));
        EXPECT_TRUE(prompter.LastBox().prompt.contains("a cover closes a short holding, and 200 are held long"))
            << prompter.LastBox().prompt.toStdString();
    }
    EXPECT_EQ(GetTrnCell(ColPost, close) == "Posted", c.booked);
    ExpectBooksBalance();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), transactions + (c.booked ? 1 : 0));
    // Covered, the account is the cover's record: it holds no money.
    EXPECT_EQ(std::abs(Held("Balance12", option)), c.basis);
    if (!c.booked) EXPECT_EQ(Held("Qty12", option), c.qty);
}

namespace {

class OtherAccountsLot : public ::testing::TestWithParam<RoadEngine> {
protected:
    void SetUp() override {
        if (GetParam().engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), GetParam().engine, database_));
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
        ResetTrnCodeIndexMessages();
        TrnReaderHooks().showFileWindow = [this] {
            int failed = 0;
            SetTrnFileName(dir_.filePath("Downloads/fx031826.ofx"), failed);
            SetBrokerId("OFX");
            SetBrokerAcctNo("DEMO-1001");
        };
    }
    void TearDown() override { programtest::EndProgramRun(); }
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
    // A lot of ACME another account of the household holds: 50 shares for 500.00 bought on
    // 2020-01-15 (before the demo's lots), placed in the chart after ACME's lot of 2025, the
    // account index written anew in name order; a transaction of that account's journal (of
    // 0.00, in January) names it.
    void AddOtherAccountsLot(const QString& name) {
        auto books = Books();
        db::Connection& c = *books;
        const int after = int(Value(c, "SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND "
                                       "Account_Name = 'ACME Corp Lot 2025'"));
        const int at = int(Value(c, QString("SELECT MAX(Index_No) FROM COAIdx WHERE Entity_No = 1 AND Index_No > 0 "
                                            "AND Group_Type = 4 AND Group_No = %1")
                                        .arg(after)));
        ASSERT_GT(at, 0);
        const int code =
            int(Value(c, QString("SELECT Account_Code FROM Accounts WHERE Entity_No = 1 AND Account_No = %1").arg(after)));
        const int no = int(Value(c, "SELECT MAX(Account_No) FROM Accounts WHERE Entity_No = 1")) + 1;
        const int journal = no + 1;
        c.Execute(QString("UPDATE COAIdx SET Index_No = Index_No + 1000000 WHERE Entity_No = 1 AND Index_No > %1").arg(at));
        c.Execute("UPDATE COAIdx SET Index_No = Index_No - 999999 WHERE Entity_No = 1 AND Index_No > 1000000");
        c.Execute(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type, "
                          "Account_Desc, Date_Acquired, Qty, Tax_Basis, Cost_Basis) VALUES (1, %1, '%2', %3, 7, "
                          "'ACME', '2020-01-15 00:00:00', 50, 500, 500)")
                      .arg(no)
                      .arg(name)
                      .arg(code));
        QString columns = "INSERT INTO Balances (Entity_No, Account_No, Yr";
        QString values = QString("VALUES (1, %1, 2026").arg(no);
        for (int m = 0; m <= 12; ++m) {
            columns += QString(", Balance%1, Cost%1, Tax%1, Qty%1").arg(m);
            values += ", 500, 500, 500, 50";
        }
        c.Execute(columns + ") " + values + ")");
        c.Execute(QString("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, "
                          "Group_No) VALUES (1, %1, %2, 0, 4, 0, %3)")
                      .arg(at + 1)
                      .arg(code)
                      .arg(no));
        c.Execute("UPDATE COAIdx SET Account_Code = Account_Code + 1 WHERE Entity_No = 1 AND Index_No = 0");
        c.Execute(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                          "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, 900, 2026, 1, %1, 0, "
                          "0, '2026-01-05 00:00:00', 1, 0, %1, 1, 0)")
                      .arg(journal));
        c.Execute(QString("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, Amount, "
                          "Dis_Ptr) VALUES (1, 1, 2026, 900, 1, %1, 0, 0)")
                      .arg(no));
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
        for (const auto& [n, a] : byName)
            c.Execute(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                          .arg(a)
                          .arg(++position));
        c.Execute(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, 0)").arg(position));
    }
    // The lots with a Qty to Sell ("name=qty", in the grid's order).
    static QString Allocated(frmMVSplitSecActList* lots) {
        const vb::FlexGrid& g = *lots->flexActList;
        QStringList allocated;
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.TextMatrix(r, LotQtyToSell).isEmpty())
                allocated << g.TextMatrix(r, LotName).trimmed() + "=" + g.TextMatrix(r, LotQtyToSell);
        return allocated.join(", ");
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
};

} // namespace

// The demo's sale of 50 ACME is its brokerage account's: Split Sell's FIFO and LIFO put it on
// that account's two lots, never on the older lot another account's trades hold (FIFO put all 50
// there), and the Post leaves that lot as it was.
TEST_P(OtherAccountsLot, ASaleIsNeverPutOnAnotherAccountsLot) {
    ASSERT_NO_FATAL_FAILURE(AddOtherAccountsLot("ACME IRA Lot"));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    const QString line = "1 3 1 2026 \"qmsqlini=" + QDir(dir_.path()).filePath("qmsql.ini") + "\"";
    ASSERT_TRUE(StartUp(line));
    frmMVTrn* w = programtest::MainWindow();
    ASSERT_NE(w, nullptr);
    hands::Show(w);
    int buy = 0, sale = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
        if (ReviewGrid().RowHiddenAt(r)) continue;
        if (GetTrnCell(ColRawCode, r).trimmed() == "by") buy = r;
        if (GetTrnCell(ColRawCode, r).trimmed() == "sl") sale = r;
    }
    ASSERT_GT(sale, 0);
    programtest::TypeIntoBox(w, w->cboPayee, buy, ColPayee, "Demo Brokerage");
    programtest::TypeIntoBox(w, w->cboPayee, sale, ColPayee, "Demo Brokerage");
    QStringList shown;
    hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
        auto* lots = static_cast<frmMVSplitSecActList*>(window);
        shown << Allocated(lots);
        for (const char* method : {"LIFO", "FIFO"}) {
            EXPECT_TRUE(hands::ClickButton(lots, method)) << method;
            hands::Settle();
            shown << Allocated(lots);
        }
        EXPECT_TRUE(hands::ClickButton(lots, "OK"));
        hands::Settle();
    });
    hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    EXPECT_EQ(shown.join(" / ").toStdString(),
              "ACME Corp Lot 2024=40, ACME Corp Lot 2025=10 / ACME Corp Lot 2025=30, ACME Corp Lot 2024=20 / "
              "ACME Corp Lot 2024=40, ACME Corp Lot 2025=10");
    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("All transactions posted.")) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(programtest::Scalar("SELECT Qty FROM Accounts WHERE Entity_No = 1 AND Account_Name = 'ACME IRA Lot'"), 50);
    EXPECT_EQ(programtest::Scalar("SELECT Qty12 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = "
                                  "(SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = 'ACME IRA Lot')"),
              50);
    EXPECT_EQ(programtest::Scalar("SELECT Qty FROM Accounts WHERE Entity_No = 1 AND Account_Name = 'ACME Corp Lot 2025'"),
              20);
}

INSTANTIATE_TEST_SUITE_P(Engines, OtherAccountsLot, ::testing::ValuesIn(kEngines),
                         [](const ::testing::TestParamInfo<RoadEngine>& info) { return std::string(info.param.name); });
