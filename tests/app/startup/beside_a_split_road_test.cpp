// The chart and Split Sell beside a split the books hold, through the running main window on the
// demo's books (lots of ACME: 40 bought in 2024, 30 in 2025): a Qty typed in the chart for a month
// before the split would miss the split's share of it and is refused naming the split; a price
// typed for such a month is carried past the split in the new shares; the undo of a Price or an
// Entry Date typed before another copy booked a split puts back what it found as the split
// scales it, never a valuation of the old shares on the new ones; a sale Split Sell allocated
// before another copy booked a split of its lots is refused by the Post, never booked as
// allocated.
#include "accounts/chartwin/frmCOA.h"
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "engine/rows/post_checks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "data/core/sql_connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_views.h"
#include "program_runs.h"
#include "shell/globals.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_sell.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "support/step_copy.h"
#include "support/summary_closer.h"
#include "ui/main/frmMVTrn.h"

#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>

using namespace mv;

namespace {

struct RoadEngine {
    db::Engine engine;
    const char* name;
};

const RoadEngine kEngines[] = {{db::Engine::SQLite, "SQLite"}, {db::Engine::MariaDB, "MariaDB"}};
const QString kLot2024 = "ACME Corp Lot 2024", kLot2025 = "ACME Corp Lot 2025";
const QByteArray kTwoForOne = "<NUMERATOR>2\n<DENOMINATOR>1\n", kOneForTen = "<NUMERATOR>1\n<DENOMINATOR>10\n";
// 1 for 3 of the 70 held, a third of a share paid in cash: lot 2024 40 -> 13, lot 2025 30 -> 10.
const QByteArray kOneForThreeCash = "<OLDUNITS>70\n<NEWUNITS>23\n<NUMERATOR>1\n<DENOMINATOR>3\n<FRACCASH>20.00\n";

// The demo's statement with its buy and sale replaced by a split of ACME on 03/15/2026 (and the
// trades given after it).
QByteArray SplitStatement(const QString& demo, const QByteArray& terms, const QByteArray& trades = {}) {
    QFile file(demo);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray text = file.readAll();
    const qsizetype from = text.indexOf("<BUYSTOCK>");
    const qsizetype to = text.indexOf("</SELLSTOCK>") + qsizetype(strlen("</SELLSTOCK>"));
    text.replace(from, to - from,
                 "<SPLIT><INVTRAN><FITID>S1\n<DTTRADE>20260315120000.000\n<MEMO>Split\n</INVTRAN><SECID><UNIQUEID>"
                 "000000001\n<UNIQUEIDTYPE>CUSIP\n</SECID><SUBACCTSEC>CASH\n" +
                     terms + "</SPLIT>\n" + trades);
    return text;
}

double Scalar(const QString& sql) { return programtest::Scalar(sql); }
QString Text(const QString& sql) {
    db::Recordset rs(SQLConn());
    rs.Open(sql);
    return rs.Eof() || rs.Value(0).isNull() ? QString() : rs.Value(0).toString();
}
int Account(const QString& name) {
    return int(Scalar(QString("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = '%1'").arg(name)));
}
// The account's column in months 0 to 12 of 2026 and its Accounts row's.
std::string Months(const QString& name, const QString& column, const QString& accountColumn) {
    QStringList q;
    for (int m = 0; m <= 12; ++m)
        q << QString::number(Scalar(QString("SELECT %1%2 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND "
                                            "Account_No = %3")
                                        .arg(column)
                                        .arg(m)
                                        .arg(Account(name))));
    return (q.join(' ') + " | " +
            QString::number(Scalar(QString("SELECT %1 FROM Accounts WHERE Entity_No = 1 AND Account_No = %2")
                                       .arg(accountColumn)
                                       .arg(Account(name)))))
        .toStdString();
}
std::string Quantities(const QString& name) { return Months(name, "Qty", "Qty"); }
std::string Prices(const QString& name) { return Months(name, "Price", "Price"); }
// Each month's valuation date of 2026 and the Accounts row's.
std::string Dates(const QString& name) {
    QStringList d;
    const auto day = [](const QString& sql) {
        const QString t = Text(sql).left(10);
        return t.isEmpty() || t < "1900" ? QString("-") : t;
    };
    for (int m = 0; m <= 12; ++m)
        d << day(QString("SELECT Eval_Date%1 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = %2")
                     .arg(m)
                     .arg(Account(name)));
    return (d.join(' ') + " | " +
            day(QString("SELECT Evaluation_Date FROM Accounts WHERE Entity_No = 1 AND Account_No = %1")
                    .arg(Account(name))))
        .toStdString();
}
// The split's row (a buy of ACME the statement names a split): 0 when not shown.
int SplitRow() {
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawCode, r).trimmed() == "by" &&
            GetTrnCell(ColSymbol, r).trimmed() == "ACME")
            return r;
    return 0;
}
// The split's row given the broker as payee and posted alone with File > Post (Yes to its
// question); the boxes shown, joined.
QString PostSplit(frmMVTrn* w, testsupport::ScopedPrompter& prompter) {
    const int row = SplitRow();
    EXPECT_GT(row, 0);
    if (row <= 0) return "no split row";
    programtest::TypeIntoBox(w, w->cboPayee, row, ColPayee, "Demo Brokerage");
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (r != row) UncheckPostRow(r);
    CheckPostRow(row);
    prompter.Clear();
    prompter.Answer(vb::vbYes);
    EXPECT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    hands::Settle();
    QStringList boxes;
    for (const auto& b : prompter.Boxes())
        boxes << b.prompt;
    EXPECT_TRUE(IsRowPosted(row)) << boxes.join("\n---\n").toStdString();
    prompter.Clear();
    return boxes.join("\n---\n");
}

class ChartSplitsRoad : public ::testing::Test {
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
        // Both lots valued at 60.00 on 01/31/2026 (the price of the old shares) in every month.
        programtest::SuiteHand books(dir_.path());
        QString set = "UPDATE Balances SET ";
        for (int m = 0; m <= 12; ++m)
            set += QString("Price%1 = 60, Eval_Date%1 = '2026-01-31'").arg(m) + (m < 12 ? ", " : "");
        books.Exec(set + " WHERE Entity_No = 1 AND Yr = 2026 AND Account_No IN (SELECT Account_No FROM Accounts "
                         "WHERE Entity_No = 1 AND Account_Name LIKE 'ACME Corp Lot %')");
        books.Exec("UPDATE Accounts SET Price = 60, Evaluation_Date = '2026-01-31' WHERE Entity_No = 1 AND "
                   "Account_Name LIKE 'ACME Corp Lot %'");
    }
    void TearDown() override {
        CurMonthNo = 3;
        programtest::EndProgramRun();
    }
    // This window's statement: the split and the trades given; the other copy's: the split alone.
    void WriteSplit(const QByteArray& terms, const QByteArray& trades = {}) {
        const QString demo = QStringLiteral(MARAVEL_SOURCE_DIR "/demo/Downloads/fx031826.ofx");
        for (const auto& [path, text] : {std::pair{statement_, SplitStatement(demo, terms, trades)},
                                         std::pair{dir_.filePath(kOthers), SplitStatement(demo, terms)}}) {
            ASSERT_FALSE(text.isEmpty());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        }
    }
    static inline const QString kOthers = "Downloads/split.ofx";
    // This window's statement: the demo's with its buy and sale replaced by the trades.
    void WriteStatement(const QByteArray& trades) {
        QFile demo(QStringLiteral(MARAVEL_SOURCE_DIR "/demo/Downloads/fx031826.ofx"));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        QByteArray text = demo.readAll();
        const qsizetype from = text.indexOf("<BUYSTOCK>");
        const qsizetype to = text.indexOf("</SELLSTOCK>") + qsizetype(strlen("</SELLSTOCK>"));
        text.replace(from, to - from, trades);
        QFile file(statement_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    frmMVTrn* Start() {
        if (!StartUp(programtest::DemoCommandLine(dir_.path()))) return nullptr;
        frmMVTrn* w = programtest::MainWindow();
        if (w) hands::Show(w);
        return w;
    }
    // The chart on the month (as the program run on it has it), `work` done in it, then closed.
    void InChart(frmMVTrn* w, int month, const std::function<void(frmCOA&)>& work) {
        CurMonthNo = month;
        bool shown = false;
        hands::WhenShown("frmCOA", [&](QWidget* window) {
            shown = true;
            work(static_cast<frmCOA&>(*window));
            EXPECT_TRUE(hands::ClickMenu(window, "File|Close"));
        });
        ASSERT_TRUE(hands::ClickMenu(w, "Tools|mnuToolsCOA"));
        hands::Settle();
        EXPECT_TRUE(shown);
        CurMonthNo = 3;
    }
    // The account's row of the Account Properties grid (its node clicked).
    static int ChartRow(frmCOA& chart, const QString& name) {
        QTreeWidgetItem* node = chart.tvwCOA->NodeByKey("A_" + name);
        EXPECT_NE(node, nullptr) << name.toStdString();
        if (!node) return 0;
        chart.tvwCOA->scrollToItem(node);
        QTest::mouseClick(chart.tvwCOA->viewport(), Qt::LeftButton, {}, chart.tvwCOA->visualItemRect(node).center());
        chart.FireGridTimer();
        hands::Settle();
        for (int r = 1; r <= chart.grdAcct.MaxRows(); ++r)
            if (chart.grdAcct.CellText(1, r).trimmed() == name) return r;
        ADD_FAILURE() << name.toStdString() << " is not in the grid";
        return 0;
    }
    // A value typed into the account's cell as the user types it (Enter).
    static void TypeInChart(frmCOA& chart, const QString& name, int col, const QString& text) {
        const int row = ChartRow(chart, name);
        if (row <= 0) return;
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

// ---------------------------------------------------------------- a Qty typed before the split

// The split of 03/15/2026 is posted (2 for 1: lot 2024 40 -> 80; 1 for 10: 40 -> 4). The chart on
// February: a Qty typed for lot 2024 counts from 02/01, before the split, whose lines keep the 40
// it found: refused with a box naming the split (never calling it a sale), nothing written. The
// control: the chart on April, after the split's month, takes a Qty for lot 2025.
// Failed before: 2 for 1, 50 typed left March on at 90 where the broker holds 100 and 0 left 40
// nobody holds; 1 for 10, 50 left 14 for 5, and 20 was refused calling the split "the sale of".
struct QtyCase {
    const char* name;
    QByteArray terms;
    const char* split;          // the split as the box names it
    const char* lot2024;        // lot 2024's quantities, the split booked
    const char* lot2025Typed;   // typed for lot 2025 in April
    const char* lot2025After;   // lot 2025's quantities then
    std::vector<const char*> typed; // typed for lot 2024 in February, each refused
};

class ChartQtyBeforeSplit : public ChartSplitsRoad,
                            public ::testing::WithParamInterface<std::tuple<RoadEngine, QtyCase>> {
protected:
    void SetUp() override { Begin(std::get<0>(GetParam()).engine); }
};

TEST_P(ChartQtyBeforeSplit, IsRefusedNamingTheSplitAndAfterItIsTaken) {
    const QtyCase& c = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(WriteSplit(c.terms));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    PostSplit(w, prompter);
    ASSERT_EQ(Quantities(kLot2024), c.lot2024);
    InChart(w, 2, [&](frmCOA& chart) {
        for (const char* typed : c.typed) {
            SCOPED_TRACE(typed);
            prompter.Clear();
            prompter.Answer(vb::vbOK);
            TypeInChart(chart, kLot2024, 22, typed);
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            const QString box = prompter.LastBox().prompt;
            EXPECT_TRUE(box.contains(kLot2024 + ": the split of 03/15/2026 (" + c.split +
                                     " shares) is booked after the start of Feb 2026"))
                << box.toStdString();
            EXPECT_TRUE(box.contains("pick a month after it in the Month menu")) << box.toStdString();
            EXPECT_FALSE(box.contains("sale")) << box.toStdString();
            EXPECT_EQ(Quantities(kLot2024), c.lot2024);
        }
    });
    // The control: after the split's month.
    prompter.Clear();
    InChart(w, 4, [&](frmCOA& chart) { TypeInChart(chart, kLot2025, 22, c.lot2025Typed); });
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(Quantities(kLot2025), c.lot2025After);
    EXPECT_EQ(Quantities(kLot2024), c.lot2024);
}

const QtyCase kQtyCases[] = {
    {"TwoForOne", kTwoForOne, "40 -> 80", "40 40 40 80 80 80 80 80 80 80 80 80 80 | 80", "70",
     "30 30 30 60 70 70 70 70 70 70 70 70 70 | 70", {"50", "0"}},
    {"OneForTen", kOneForTen, "40 -> 4", "40 40 40 4 4 4 4 4 4 4 4 4 4 | 4", "2", "30 30 30 3 2 2 2 2 2 2 2 2 2 | 2",
     {"50", "20"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ChartQtyBeforeSplit,
                         ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kQtyCases)),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, QtyCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name;
                         });

class ChartBesideSplit : public ChartSplitsRoad, public ::testing::WithParamInterface<RoadEngine> {
protected:
    void SetUp() override { Begin(GetParam().engine); }
};

INSTANTIATE_TEST_SUITE_P(Engines, ChartBesideSplit, ::testing::ValuesIn(kEngines),
                         [](const ::testing::TestParamInfo<RoadEngine>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a price typed before the split

// The 2-for-1 split of 03/15/2026 is posted: both lots' prices of 60 (01/31/2026) become 30 from
// March on. A price of 12 typed for lot 2024 in February is of the old shares: February holds 12,
// March on and the Accounts row 6 (80 shares worth 480, not 960). The control: 12 typed for lot
// 2025 in April is of the new shares and is carried as typed.
// Failed before: lot 2024 held 12 from February on and in its Accounts row.
TEST_P(ChartBesideSplit, APriceTypedBeforeTheSplitIsCarriedInTheNewShares) {
    ASSERT_NO_FATAL_FAILURE(WriteSplit(kTwoForOne));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    PostSplit(w, prompter);
    ASSERT_EQ(Prices(kLot2024), "60 60 60 30 30 30 30 30 30 30 30 30 30 | 30");
    InChart(w, 2, [&](frmCOA& chart) { TypeInChart(chart, kLot2024, 15, "12"); });
    InChart(w, 4, [&](frmCOA& chart) { TypeInChart(chart, kLot2025, 15, "12"); });
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(Prices(kLot2024), "60 60 12 6 6 6 6 6 6 6 6 6 6 | 6");
    EXPECT_EQ(Prices(kLot2025), "60 60 60 30 12 12 12 12 12 12 12 12 12 | 12");
    EXPECT_EQ(Dates(kLot2024), Dates(kLot2025)) << "no valuation date moves";
}

// The same over a 1 for 3 that pays lot 2024's third of a share in cash (40 -> 13): the price is
// carried by the split's ratio, as the Post scaled the prices, not by the lot's shares.
// Failed before: 36.92 from March on (12 x 40 / 13).
TEST_P(ChartBesideSplit, APriceTypedBeforeASplitPaidPartlyInCashIsCarriedByItsRatio) {
    ASSERT_NO_FATAL_FAILURE(WriteSplit(kOneForThreeCash));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    PostSplit(w, prompter);
    ASSERT_EQ(Quantities(kLot2024), "40 40 40 13 13 13 13 13 13 13 13 13 13 | 13");
    ASSERT_EQ(Prices(kLot2024), "60 60 60 180 180 180 180 180 180 180 180 180 180 | 180");
    InChart(w, 2, [&](frmCOA& chart) { TypeInChart(chart, kLot2024, 15, "12"); });
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(Prices(kLot2024), "60 60 12 36 36 36 36 36 36 36 36 36 36 | 36");
}

// ---------------------------------------------------------------- the undo of an Entry Date

} // namespace

// The other copy of the program on the same folder and books, a process of its own: started on
// the statement of the split, it posts the split when told ("split").
TEST(DISABLED_ChartSplitsOther, Steps) {
    const QString dir = qEnvironmentVariable("MARAVEL_CHART_SPLITS_DIR");
    ASSERT_FALSE(dir.isEmpty());
    frmMVTrn::SetExitHandler([] {});
    InstallProgramHooks();
    ResetTrnCodeIndexMessages();
    const QString statement = QDir(dir).filePath(qEnvironmentVariable("MARAVEL_CHART_SPLITS_FILE"));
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
    testsupport::AnswerSteps("chart-splits: ", [&](const QString& step) -> QString {
        const int failures = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        if (step != "split") return "failed: unknown step " + step;
        const QString boxes = PostSplit(w, prompter);
        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != failures)
            return "failed " + step + ": " + QString(boxes).replace('\n', ' ');
        return "ok";
    });
    programtest::EndProgramRun();
}

namespace {

class OtherCopy : public testsupport::StepCopy {
public:
    // On a statement of its own (the split alone), beside this window's.
    OtherCopy(const QString& dir, const QString& statement)
        : StepCopy("DISABLED_ChartSplitsOther.Steps",
                   {{"MARAVEL_CHART_SPLITS_DIR", dir}, {"MARAVEL_CHART_SPLITS_FILE", statement}}, "chart-splits: ") {}
};

// The undo of a Price or Entry Date typed for lot 2024 before the other copy posts a split of
// 03/15/2026 (every valuation 60 of 01/31/2026): the split scales the prices dated before its
// day from March on and leaves those dated after it. The undo (Ctrl+Z) takes back its own edit
// alone and puts back what it found as the split scales the books now: lot 2024 ends with the
// prices and dates of lot 2025, which nobody typed for (the control of a split with nothing
// typed). Then the controls typed for lot 2025 after the split was booked: an Entry Date and a
// Price for April, each undone to what it found, as it is.
// Failed before: the undo of an Entry Date dated after the split was refused (it would have put
// 01/31/2026 back on a price of 60 for the new shares), and the undo of a Price was refused as
// values changed by another user.
struct UndoCase {
    const char* name;
    QByteArray terms;
    int month;
    int col; // 15 Price, 16 Entry Date
    const char* typed;
    const char* split;     // lot 2024's prices once the split is booked
    const char* untouched; // lot 2025's prices then, and lot 2024's after the undo
    bool rowMade = false;  // lot 2024 has no row of 2026 until the edit makes it
};

class ChartUndoBesideSplit : public ChartSplitsRoad,
                             public ::testing::WithParamInterface<std::tuple<RoadEngine, UndoCase>> {
protected:
    void SetUp() override { Begin(std::get<0>(GetParam()).engine); }
};

TEST_P(ChartUndoBesideSplit, TakesBackItsOwnEditAsTheSplitBookedSinceScalesTheBooks) {
    const UndoCase& c = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(WriteSplit(c.terms));
    if (c.rowMade) {
        // The lot's holding then reads from its Accounts row (40 of 1,600.00, 60 of 01/31/2026).
        programtest::SuiteHand books(dir_.path());
        books.Exec("DELETE FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No IN (SELECT Account_No "
                   "FROM Accounts WHERE Entity_No = 1 AND Account_Name = '" + kLot2024 + "')");
    }
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    OtherCopy other(dir_.path(), kOthers);
    ASSERT_TRUE(other.Started());
    const std::string valued = "2026-01-31 2026-01-31 2026-01-31 2026-01-31 2026-01-31 2026-01-31 2026-01-31 "
                               "2026-01-31 2026-01-31 2026-01-31 2026-01-31 2026-01-31 2026-01-31 | 2026-01-31";
    const auto undo = [&](frmCOA& chart) {
        prompter.Clear();
        QTest::keyClick(chart.grdAcctView, Qt::Key_Z, Qt::ControlModifier);
        hands::Settle();
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    };
    InChart(w, c.month, [&](frmCOA& chart) {
        TypeInChart(chart, kLot2024, c.col, c.typed);
        ASSERT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        const QString answer = other.Do("split");
        ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
        ASSERT_EQ(Prices(kLot2024), c.split);
        ASSERT_EQ(Prices(kLot2025), c.untouched);
        undo(chart);
        EXPECT_EQ(Dates(kLot2024), valued);
        EXPECT_EQ(Prices(kLot2024), c.untouched);
        // The row the edit made holds the split's shares now: it stays.
        if (c.rowMade) {
            const QString after = c.terms == kTwoForOne ? "80" : "13";
            EXPECT_EQ(Quantities(kLot2024), ("40 40 40" + QString(" " + after).repeated(10) + " | " + after).toStdString());
        }
        // The window shows what is stored: the month's price and date put back.
        const int row = ChartRow(chart, kLot2024);
        const QString price = QString::fromStdString(c.untouched).split(' ')[c.month];
        EXPECT_EQ(chart.grdAcct.CellText(15, row).trimmed().toStdString(),
                  QString::number(price.toDouble(), 'f', 2).toStdString());
        EXPECT_EQ(chart.grdAcct.CellText(16, row).trimmed().toStdString(), "01/31/2026");
    });
    // The controls: typed after the split was booked, each undone to what it found.
    InChart(w, 4, [&](frmCOA& chart) {
        for (const auto& [col, typed] : {std::pair{16, "04/10/2026"}, std::pair{15, "12"}}) {
            SCOPED_TRACE(typed);
            prompter.Clear();
            TypeInChart(chart, kLot2025, col, typed);
            ASSERT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
            ASSERT_NE(col == 15 ? Prices(kLot2025) : Dates(kLot2025), col == 15 ? c.untouched : valued);
            undo(chart);
            EXPECT_EQ(Dates(kLot2025), valued);
            EXPECT_EQ(Prices(kLot2025), c.untouched);
        }
    });
}

const UndoCase kUndoCases[] = {
    // An Entry Date after the split's day, typed in April: April on is left 60 by the split.
    {"EntryDateInApril", kTwoForOne, 4, 16, "04/10/2026", "60 60 60 30 60 60 60 60 60 60 60 60 60 | 60",
     "60 60 60 30 30 30 30 30 30 30 30 30 30 | 30"},
    {"EntryDateInAprilOneForTen", kOneForTen, 4, 16, "04/10/2026", "60 60 60 600 60 60 60 60 60 60 60 60 60 | 60",
     "60 60 60 600 600 600 600 600 600 600 600 600 600 | 600"},
    // Typed in February, before the split's month: no month is scaled.
    {"EntryDateInFebruary", kTwoForOne, 2, 16, "04/10/2026", "60 60 60 60 60 60 60 60 60 60 60 60 60 | 60",
     "60 60 60 30 30 30 30 30 30 30 30 30 30 | 30"},
    // A price of the old shares: the split scales it from March on.
    {"PriceInFebruary", kTwoForOne, 2, 15, "12", "60 60 12 6 6 6 6 6 6 6 6 6 6 | 6",
     "60 60 60 30 30 30 30 30 30 30 30 30 30 | 30"},
    {"PriceInFebruaryOneForTen", kOneForTen, 2, 15, "12", "60 60 12 120 120 120 120 120 120 120 120 120 120 | 120",
     "60 60 60 600 600 600 600 600 600 600 600 600 600 | 600"},
    // A fraction paid in cash: prices scale by the split's ratio (3), not by lot 2024's 40 -> 13.
    {"PriceInFebruaryCashInLieu", kOneForThreeCash, 2, 15, "12", "60 60 12 36 36 36 36 36 36 36 36 36 36 | 36",
     "60 60 60 180 180 180 180 180 180 180 180 180 180 | 180"},
    {"EntryDateInAprilCashInLieu", kOneForThreeCash, 4, 16, "04/10/2026", "60 60 60 180 60 60 60 60 60 60 60 60 60 | 60",
     "60 60 60 180 180 180 180 180 180 180 180 180 180 | 180"},
    // The edit made the lot's row of 2026, and the split wrote into it since.
    {"PriceInFebruaryRowMadeByTheEdit", kTwoForOne, 2, 15, "12", "60 60 12 6 6 6 6 6 6 6 6 6 6 | 6",
     "60 60 60 30 30 30 30 30 30 30 30 30 30 | 30", true},
    {"EntryDateInAprilCashInLieuRowMadeByTheEdit", kOneForThreeCash, 4, 16, "04/10/2026",
     "60 60 60 180 60 60 60 60 60 60 60 60 60 | 60", "60 60 60 180 180 180 180 180 180 180 180 180 180 | 180", true},
    // The control: an Entry Date before the split's day, scaled with the rest.
    {"EntryDateBeforeTheSplitsDay", kTwoForOne, 4, 16, "03/10/2026", "60 60 60 30 30 30 30 30 30 30 30 30 30 | 30",
     "60 60 60 30 30 30 30 30 30 30 30 30 30 | 30"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ChartUndoBesideSplit,
                         ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kUndoCases)),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, UndoCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name;
                         });

// A Price of 12 and an Entry Date of 04/10/2026 typed for February for lot 2024, then the other
// copy's 2-for-1 split of 03/15/2026, which leaves its prices (dated after its day) as they are.
// Each undo takes back its own value alone, in either order: the date put back takes the month's
// price into the shares it is of, and the lot ends as the split scales the books (60 of
// 01/31/2026, 30 from March), as lot 2025, which nobody typed for.
// Failed before: the undo of the date was refused in either order.
class ChartTwoUndosBesideSplit : public ChartSplitsRoad,
                                 public ::testing::WithParamInterface<std::tuple<RoadEngine, bool>> {
protected:
    void SetUp() override { Begin(std::get<0>(GetParam()).engine); }
};

TEST_P(ChartTwoUndosBesideSplit, APriceAndADateTypedBeforeASplitBookedSinceAreUndoneEachAlone) {
    const bool dateFirst = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(WriteSplit(kTwoForOne));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    OtherCopy other(dir_.path(), kOthers);
    ASSERT_TRUE(other.Started());
    const std::string valued = "2026-01-31 2026-01-31 2026-01-31 2026-01-31 2026-01-31 2026-01-31 2026-01-31 "
                               "2026-01-31 2026-01-31 2026-01-31 2026-01-31 2026-01-31 2026-01-31 | 2026-01-31";
    const std::string typed = "2026-01-31 2026-01-31 2026-04-10 2026-04-10 2026-04-10 2026-04-10 2026-04-10 "
                              "2026-04-10 2026-04-10 2026-04-10 2026-04-10 2026-04-10 2026-04-10 | 2026-04-10";
    // Ctrl+Z on the lot's cell of the column, reached with the arrow keys (the row stays entered).
    const auto undo = [&](frmCOA& chart, std::optional<Qt::Key> arrow) {
        if (arrow) QTest::keyClick(chart.grdAcctView, *arrow);
        hands::Settle();
        prompter.Clear();
        QTest::keyClick(chart.grdAcctView, Qt::Key_Z, Qt::ControlModifier);
        hands::Settle();
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    };
    InChart(w, 2, [&](frmCOA& chart) {
        TypeInChart(chart, kLot2024, 15, "12");
        TypeInChart(chart, kLot2024, 16, "04/10/2026");
        ASSERT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        const QString answer = other.Do("split");
        ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
        ASSERT_EQ(Prices(kLot2024), "60 60 12 12 12 12 12 12 12 12 12 12 12 | 12");
        const std::string untouched = Prices(kLot2025);
        ASSERT_EQ(untouched, "60 60 60 30 30 30 30 30 30 30 30 30 30 | 30");
        if (dateFirst) {
            undo(chart, std::nullopt); // the Entry Date typed last
            EXPECT_EQ(Dates(kLot2024), valued);
            EXPECT_EQ(Prices(kLot2024), "60 60 12 6 6 6 6 6 6 6 6 6 6 | 6");
            undo(chart, Qt::Key_Left);
        } else {
            undo(chart, Qt::Key_Left);
            EXPECT_EQ(Prices(kLot2024), "60 60 60 60 60 60 60 60 60 60 60 60 60 | 60");
            EXPECT_EQ(Dates(kLot2024), typed);
            undo(chart, Qt::Key_Right);
        }
        EXPECT_EQ(Prices(kLot2024), untouched);
        EXPECT_EQ(Dates(kLot2024), valued);
    });
}

INSTANTIATE_TEST_SUITE_P(Orders, ChartTwoUndosBesideSplit,
                         ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RoadEngine, bool>>& info) {
                             return std::string(std::get<1>(info.param) ? "DateFirst_" : "PriceFirst_") +
                                    std::get<0>(info.param).name;
                         });

// ---------------------------------------------------------------- Split Sell, then a split

// A sale of 50 ACME (the broker's shares after the split) on 03/20/2026. Split Sell offers the lots
// what they hold on the sale's day as the books stand, and FIFO allocates the 50:
// - the split not booked yet: 40 and 30 offered, 40 + 10 allocated; then the other copy posts the
//   split (the lots hold 80 and 60) and this window's Post of the sale is refused, its box naming
//   the split and saying to split the sale again; nothing of the sale is booked;
// - the control: the other copy posts the split first; 80 and 60 offered, all 50 from lot 2024,
//   and the Post books them (lot 2024 holds 30 from March on).
// Failed before: the Post booked 40 + 10, with the basis and gain of neither the broker nor FIFO.
TEST_P(ChartBesideSplit, ASaleSplitBeforeAnotherCopyBookedASplitOfItsLotsIsRefused) {
    ASSERT_NO_FATAL_FAILURE(WriteSplit(
        kTwoForOne, "<SELLSTOCK><INVSELL><INVTRAN><FITID>SOLD50\n<DTTRADE>20260320120000.000\n<MEMO>Sold 50\n"
                    "</INVTRAN><SECID><UNIQUEID>000000001\n<UNIQUEIDTYPE>CUSIP\n</SECID><UNITS>-50\n<UNITPRICE>60\n"
                    "<COMMISSION>0\n<FEES>0\n<TOTAL>3000.00\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</INVSELL>"
                    "<SELLTYPE>SELL\n</SELLSTOCK>\n"));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    OtherCopy other(dir_.path(), kOthers);
    ASSERT_TRUE(other.Started());
    const auto saleRows = [] {
        std::vector<int> rows;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawCode, r).trimmed() == "sl" &&
                GetTrnCell(ColSymbol, r).trimmed() == "ACME")
                rows.push_back(r);
        return rows;
    };
    // Split Sell on the sale, FIFO: what it offered and allocated.
    const auto splitSale = [&](QString& offered, QString& allocated) {
        const std::vector<int> rows = saleRows();
        ASSERT_EQ(rows.size(), 1u);
        programtest::TypeIntoBox(w, w->cboPayee, rows[0], ColPayee, "Demo Brokerage");
        hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
            auto* lots = static_cast<frmMVSplitSecActList*>(window);
            vb::FlexGrid& g = *lots->flexActList;
            QStringList shown;
            for (int r = 1; r < g.Rows(); ++r)
                if (g.TextMatrix(r, LotName).trimmed().startsWith("ACME Corp Lot"))
                    shown << g.TextMatrix(r, LotName).trimmed() + "=" + g.TextMatrix(r, LotQtyAvailable).trimmed();
            offered = shown.join(", ");
            EXPECT_TRUE(hands::ClickButton(lots, "FIFO"));
            shown.clear();
            for (int r = 1; r < g.Rows(); ++r)
                if (!g.TextMatrix(r, LotQtyToSell).trimmed().isEmpty() && g.ValueMatrix(r, LotQtyToSell) != 0)
                    shown << g.TextMatrix(r, LotName).trimmed() + "=" + g.TextMatrix(r, LotQtyToSell).trimmed();
            allocated = shown.join(", ");
            EXPECT_TRUE(hands::ClickButton(lots, "OK"));
        });
        hands::ClickCell(w->grdMVTrn, rows[0] - 1, ColDate - 1);
        ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    };
    // The sale's rows alone posted with File > Post: Yes to its question, OK to a box of rows
    // refused; the boxes shown.
    const auto postSale = [&](bool refused) {
        const std::vector<int> rows = saleRows();
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (std::find(rows.begin(), rows.end(), r) == rows.end()) UncheckPostRow(r);
        for (int r : rows)
            CheckPostRow(r);
        prompter.Clear();
        prompter.Answer(vb::vbYes);
        if (refused) prompter.Answer(vb::vbOK);
        EXPECT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
        hands::Settle();
        QStringList boxes;
        for (const auto& b : prompter.Boxes())
            boxes << b.prompt;
        EXPECT_EQ(prompter.PendingAnswers(), 0u) << boxes.join("\n---\n").toStdString();
        for (int r : rows)
            EXPECT_EQ(IsRowPosted(r), !refused) << r << ": " << boxes.join("\n---\n").toStdString();
        return boxes.join("\n---\n");
    };
    const QString soldOn20 = "SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Trans_Date >= '2026-03-20' "
                             "AND Trans_Date < '2026-03-21'";
    {
        SCOPED_TRACE("the split booked after Split Sell");
        QString offered, allocated;
        ASSERT_NO_FATAL_FAILURE(splitSale(offered, allocated));
        EXPECT_EQ(offered.toStdString(), "ACME Corp Lot 2024=40, ACME Corp Lot 2025=30");
        ASSERT_EQ(allocated.toStdString(), "ACME Corp Lot 2024=40, ACME Corp Lot 2025=10");
        const QString answer = other.Do("split");
        ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
        const QString boxes = postSale(true);
        EXPECT_TRUE(boxes.contains("the split of 03/15/2026")) << boxes.toStdString();
        EXPECT_TRUE(boxes.contains("was booked after Split Sell allocated this sale over its lots")) << boxes.toStdString();
        EXPECT_TRUE(boxes.contains("split the sale again")) << boxes.toStdString();
        EXPECT_EQ(Scalar(soldOn20), 0) << "nothing of the sale is booked";
        EXPECT_EQ(Quantities(kLot2024), "40 40 40 80 80 80 80 80 80 80 80 80 80 | 80");
        EXPECT_EQ(Quantities(kLot2025), "30 30 30 60 60 60 60 60 60 60 60 60 60 | 60");
    }
}

// The control: the split booked (by the other copy) before Split Sell allocates the sale.
TEST_P(ChartBesideSplit, ASaleSplitAfterTheSplitWasBookedPosts) {
    ASSERT_NO_FATAL_FAILURE(WriteSplit(
        kTwoForOne, "<SELLSTOCK><INVSELL><INVTRAN><FITID>SOLD50\n<DTTRADE>20260320120000.000\n<MEMO>Sold 50\n"
                    "</INVTRAN><SECID><UNIQUEID>000000001\n<UNIQUEIDTYPE>CUSIP\n</SECID><UNITS>-50\n<UNITPRICE>60\n"
                    "<COMMISSION>0\n<FEES>0\n<TOTAL>3000.00\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</INVSELL>"
                    "<SELLTYPE>SELL\n</SELLSTOCK>\n"));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    {
        OtherCopy other(dir_.path(), kOthers);
        ASSERT_TRUE(other.Started());
        const QString answer = other.Do("split");
        ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
    }
    int sale = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt() && sale == 0; ++r)
        if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawCode, r).trimmed() == "sl") sale = r;
    ASSERT_GT(sale, 0);
    programtest::TypeIntoBox(w, w->cboPayee, sale, ColPayee, "Demo Brokerage");
    QString offered, allocated;
    hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
        auto* lots = static_cast<frmMVSplitSecActList*>(window);
        vb::FlexGrid& g = *lots->flexActList;
        QStringList shown;
        for (int r = 1; r < g.Rows(); ++r)
            if (g.TextMatrix(r, LotName).trimmed().startsWith("ACME Corp Lot"))
                shown << g.TextMatrix(r, LotName).trimmed() + "=" + g.TextMatrix(r, LotQtyAvailable).trimmed();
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
    EXPECT_EQ(offered.toStdString(), "ACME Corp Lot 2024=80, ACME Corp Lot 2025=60");
    ASSERT_EQ(allocated.toStdString(), "ACME Corp Lot 2024=50");
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (r != sale) UncheckPostRow(r);
    CheckPostRow(sale);
    prompter.Clear();
    prompter.Answer(vb::vbYes);
    EXPECT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    hands::Settle();
    EXPECT_EQ(prompter.PendingAnswers(), 0u);
    EXPECT_TRUE(IsRowPosted(sale)) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(Quantities(kLot2024), "40 40 40 30 30 30 30 30 30 30 30 30 30 | 30");
}

// ---------------------------------------------------------------- a basis typed after a sale's day

// Lot 2025 holds 30 for 1,500.00. The chart on May takes a Cost of 1,800.00 for it (May on and the
// Accounts row); then a sale of all 30 dated 03/19/2026 is posted into the lot: refused, the box
// naming the cost held in May and saying what to do, nothing booked. Once the cost is typed back
// (1,500.00 in May), the sale posts and its record keeps 1,500.00 in every month.
// Failed before: the sale was booked and its record kept 1,800.00 from May on and in its
// Accounts row, beside the 1,500.00 the sale sold.
TEST_P(ChartBesideSplit, ABasisTypedAfterABackDatedCompleteSaleStaysOutOfItsRecord) {
    ASSERT_NO_FATAL_FAILURE(WriteStatement(
        "<SELLSTOCK><INVSELL><INVTRAN><FITID>SOLD30\n<DTTRADE>20260319120000.000\n<MEMO>Sold 30\n"
        "</INVTRAN><SECID><UNIQUEID>000000001\n<UNIQUEIDTYPE>CUSIP\n</SECID><UNITS>-30\n<UNITPRICE>60\n"
        "<COMMISSION>0\n<FEES>0\n<TOTAL>1795.00\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</INVSELL>"
        "<SELLTYPE>SELL\n</SELLSTOCK>\n"));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    InChart(w, 5, [&](frmCOA& chart) { TypeInChart(chart, kLot2025, 20, "1800.00"); });
    ASSERT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    const std::string typed = "1500 1500 1500 1500 1500 1800 1800 1800 1800 1800 1800 1800 1800 | 1800";
    ASSERT_EQ(Months(kLot2025, "Cost", "Cost_Basis"), typed);
    int sale = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt() && sale == 0; ++r)
        if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawCode, r).trimmed() == "sl") sale = r;
    ASSERT_GT(sale, 0);
    programtest::TypeIntoBox(w, w->cboPayee, sale, ColPayee, "Demo Brokerage");
    programtest::TypeIntoBox(w, w->cboAccount, sale, ColAccount, kLot2025);
    const auto post = [&](bool refused) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (r != sale) UncheckPostRow(r);
        CheckPostRow(sale);
        prompter.Clear();
        prompter.Answer(vb::vbYes);
        if (refused) prompter.Answer(vb::vbOK);
        EXPECT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
        hands::Settle();
        EXPECT_EQ(prompter.PendingAnswers(), 0u);
        EXPECT_EQ(IsRowPosted(sale), !refused) << prompter.LastBox().prompt.toStdString();
        return prompter.LastBox().prompt;
    };
    const QString box = post(true);
    EXPECT_TRUE(box.contains("lot ACME Corp Lot 2025: a cost of 1,800.00 is held in May 2026, after this sale of all "
                             "its 30 on 03/19/2026, which sells a cost of 1,500.00"))
        << box.toStdString();
    EXPECT_TRUE(box.contains("Take the cost typed there back in the chart")) << box.toStdString();
    EXPECT_EQ(Months(kLot2025, "Cost", "Cost_Basis"), typed);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Trans_Date >= '2026-03-19' AND "
                     "Trans_Date < '2026-03-20'"),
              0);
    // Typed back, the sale posts.
    prompter.Clear();
    InChart(w, 5, [&](frmCOA& chart) { TypeInChart(chart, kLot2025, 20, "1500.00"); });
    ASSERT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    post(false);
    EXPECT_EQ(Months(kLot2025, "Cost", "Cost_Basis"),
              "1500 1500 1500 1500 1500 1500 1500 1500 1500 1500 1500 1500 1500 | 1500");
}

// The same lot with 40 typed as its Qty for May and a Cost of 1,800.00 there: the sale of all 30
// it holds on 03/19/2026 is not its complete sale, for May on holds 10 more. It posts as a part of
// it: March and April hold nothing, May on holds the 10 typed for the 300.00 left, the Accounts row
// too. Failed before: refused as a complete sale, asking to take the cost typed in May back.
TEST_P(ChartBesideSplit, ASaleOfAllItsDayHoldsBeforeAQtyTypedLaterIsAPartOfTheLot) {
    ASSERT_NO_FATAL_FAILURE(WriteStatement(
        "<SELLSTOCK><INVSELL><INVTRAN><FITID>SOLD30\n<DTTRADE>20260319120000.000\n<MEMO>Sold 30\n"
        "</INVTRAN><SECID><UNIQUEID>000000001\n<UNIQUEIDTYPE>CUSIP\n</SECID><UNITS>-30\n<UNITPRICE>60\n"
        "<COMMISSION>0\n<FEES>0\n<TOTAL>1795.00\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</INVSELL>"
        "<SELLTYPE>SELL\n</SELLSTOCK>\n"));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    InChart(w, 5, [&](frmCOA& chart) {
        TypeInChart(chart, kLot2025, 22, "40");
        TypeInChart(chart, kLot2025, 20, "1800.00");
    });
    ASSERT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    ASSERT_EQ(Quantities(kLot2025), "30 30 30 30 30 40 40 40 40 40 40 40 40 | 40");
    ASSERT_EQ(Months(kLot2025, "Cost", "Cost_Basis"),
              "1500 1500 1500 1500 1500 1800 1800 1800 1800 1800 1800 1800 1800 | 1800");
    int sale = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt() && sale == 0; ++r)
        if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawCode, r).trimmed() == "sl") sale = r;
    ASSERT_GT(sale, 0);
    programtest::TypeIntoBox(w, w->cboPayee, sale, ColPayee, "Demo Brokerage");
    programtest::TypeIntoBox(w, w->cboAccount, sale, ColAccount, kLot2025);
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (r != sale) UncheckPostRow(r);
    CheckPostRow(sale);
    prompter.Clear();
    prompter.Answer(vb::vbYes);
    EXPECT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    hands::Settle();
    EXPECT_EQ(prompter.PendingAnswers(), 0u);
    ASSERT_TRUE(IsRowPosted(sale)) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(Quantities(kLot2025), "30 30 30 0 0 10 10 10 10 10 10 10 10 | 10");
    EXPECT_EQ(Months(kLot2025, "Cost", "Cost_Basis"), "1500 1500 1500 0 0 300 300 300 300 300 300 300 300 | 300");
}

} // namespace
