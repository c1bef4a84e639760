// Posting on the demo's books through the running main window, by hand: a sale split over
// lots posts exactly the sale, the month the user chose stays the window's after a Post,
// Split Transaction sees lots another user added, the rows typed into are kept whenever they
// were not saved (a Post that posted nothing or was aborted, another statement opened), and the
// record of a lot sold whole takes no trade dated before or after its sale.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "engine/record/existing_grid.h"
#include "engine/rows/post_checks.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "options/trn_options.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "platform/grid/flex_grid.h"
#include "platform/grid/grid_views.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "program_runs.h"
#include "shell/globals.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_sell.h"
#include "support/core_db.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/held_writer.h"
#include "support/scripted.h"
#include "support/summary_closer.h"
#include "ui/main/frmMVTrn.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

using namespace mv;

namespace {

struct RoadEngine {
    db::Engine engine;
    const char* name;
};

// The demo's statement of March 18 with its sale (and buy) replaced by the given blocks.
QByteArray DemoStatement(const QByteArray& trades) {
    QFile file(QStringLiteral(MARAVEL_SOURCE_DIR "/demo/Downloads/fx031826.ofx"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray text = file.readAll();
    const qsizetype from = text.indexOf("<BUYSTOCK>");
    const qsizetype to = text.indexOf("</SELLSTOCK>") + qsizetype(strlen("</SELLSTOCK>"));
    text.replace(from, to - from, trades);
    return text;
}

QByteArray SellBlock(const QString& fitId, int units, const QString& total) {
    return QString("<SELLSTOCK><INVSELL><INVTRAN><FITID>%1\n<DTTRADE>20260319120000.000\n<MEMO>Sold ACME Corp\n"
                   "</INVTRAN><SECID><UNIQUEID>000000001\n<UNIQUEIDTYPE>CUSIP\n</SECID><UNITS>-%2\n"
                   "<UNITPRICE>60.00\n<COMMISSION>5.00\n<FEES>0\n<TOTAL>%3\n<SUBACCTSEC>CASH\n"
                   "<SUBACCTFUND>CASH\n</INVSELL><SELLTYPE>SELL\n</SELLSTOCK>\n")
        .arg(fitId)
        .arg(units)
        .arg(total)
        .toLatin1();
}

class PostingRoad : public ::testing::TestWithParam<RoadEngine> {
protected:
    void SetUp() override {
        if (GetParam().engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), GetParam().engine, database_));
        frmMVTrn::SetExitHandler([this] { ++exits_; });
        InstallProgramHooks();
        ResetTrnCodeIndexMessages(); // a new run asks about codes afresh
        statement_ = dir_.filePath("Downloads/fx031826.ofx");
        // The file window hands over the statement (its own road is walked elsewhere).
        TrnReaderHooks().showFileWindow = [this] {
            if (chosen_.isEmpty()) return;
            int failed = 0;
            SetTrnFileName(chosen_, failed);
            SetBrokerId("OFX");
            SetBrokerAcctNo("DEMO-1001");
        };
        chosen_ = statement_;
    }
    void TearDown() override {
        PostingHooks().faultPoint = nullptr;
        programtest::EndProgramRun();
    }
    // Writes the statement the program will open.
    void WriteStatement(const QByteArray& text) {
        QFile file(statement_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // The demo statement's buy of Umbrella alone, with a sale of 40 ACME for 2,395.00.
    void WriteTheBuyAndASaleOf40() {
        QFile original(statement_);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray text = original.readAll();
        original.close();
        const qsizetype from = text.indexOf("<BUYSTOCK>");
        const qsizetype to = text.indexOf("</BUYSTOCK>") + qsizetype(strlen("</BUYSTOCK>"));
        ASSERT_GT(from, 0);
        WriteStatement(DemoStatement(text.mid(from, to - from) + "\n" + SellBlock("DEMO-SELL-40", 40, "2395.00")));
    }
    // The demo's books before the program opens them.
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
    // Lots of ACME held whole (qty, basis 40 a share), placed in the chart after the demo's
    // own lots; the account index is written anew in name order.
    static void AddLots(db::Connection& c, const QStringList& names, const QList<int>& qty,
                        const QString& symbol = "ACME") {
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
                              "2000, 7, '%6', '%6', '2024-01-%3 00:00:00', %4, %5, %5)")
                          .arg(no)
                          .arg(names[i])
                          .arg(i + 10)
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
        RewriteAccountIndex(c);
    }
    static void RewriteAccountIndex(db::Connection& c) {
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
        for (const auto& [name, no] : byName)
            c.Execute(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                          .arg(no)
                          .arg(++position));
        c.Execute(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, 0)").arg(position));
    }
    // The program started on the month and year of the suite's command line (the demo's March
    // 2026 when none is given).
    frmMVTrn* Start(int month = 0, int year = 0) {
        QString line = programtest::DemoCommandLine(dir_.path());
        if (month > 0) line = QString("1 %1 1 %2 ").arg(month).arg(year) + line.mid(line.indexOf('"'));
        if (!StartUp(line)) return nullptr;
        frmMVTrn* w = programtest::MainWindow();
        if (w) hands::Show(w);
        return w;
    }
    static double Scalar(const QString& sql) { return programtest::Scalar(sql); }
    static double Amount(int col, int row) { return vb::Val(GetTrnCell(col, row).remove(',')); }
    // The first shown review row with the code whose quantity is qty (an unsplit sale).
    static int ShownRow(const QString& code, double qty = -1) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawCode, r).trimmed() == code &&
                (qty < 0 || vb::Val(GetTrnCell(ColQty, r)) == qty))
                return r;
        return 0;
    }
    // The statement's interest on the cash balance.
    static int InterestRow() {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawName, r).startsWith("Interest on cash balance")) return r;
        return 0;
    }
    // Types into the review grid's payee or account box standing on the row, then leaves it
    // with Tab.
    static void TypeInto(frmMVTrn* w, int row, int col, const QString& text) {
        hands::ClickCell(w->grdMVTrn, row - 1, col - 1);
        ASSERT_TRUE((col == ColPayee ? w->cboPayee : w->cboAccount)->isVisible());
        hands::Press(w, Qt::Key_A, Qt::ControlModifier);
        hands::Press(w, Qt::Key_Delete);
        hands::Type(w, text);
        hands::Press(w, Qt::Key_Tab);
        hands::Settle();
    }
    static void UncheckAllBut(int row) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (r != row) UncheckPostRow(r);
    }
    QString Unposted() const { return dir_.filePath("Downloads/fx031826.unp"); }
    void PostSavingNothingThenClose(bool tickInterest, const QString& secondBox);
    void OpenAnotherStatement(bool saveFails);
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    QString statement_, chosen_;
    int exits_ = 0;
};

struct SaleSplit {
    const char* total;        // the sale
    QList<int> lots;          // the quantity sold from each lot, a lot of its own each
    const char* lastLotShows; // the last lot's proceeds: what the others leave of the sale
};

} // namespace

// Three sales of 50 shares for 2,995.01, split over 2, 3 and 7 lots: no lot's share falls on
// whole cents, yet each sale's rows add up to it, the last lot taking what the others leave
// (its gain on that figure), the books take exactly the three sales, and the summary after
// posting shows nothing of them left unposted.
TEST_P(PostingRoad, ASaleSplitOverLotsPostsExactlyTheSale) {
    const SaleSplit splits[] = {
        {"2995.01", {25, 25}, "1,497.50"},
        {"2995.01", {17, 17, 16}, "958.41"},
        {"2995.01", {7, 7, 7, 7, 7, 7, 8}, "479.21"},
    };
    QByteArray trades;
    QStringList names;
    QList<int> qty;
    for (int s = 0; s < 3; ++s) {
        trades += SellBlock(QString("DEMO-SPLIT-%1").arg(s), 50, splits[s].total);
        for (int i = 0; i < splits[s].lots.size(); ++i) {
            names << QString("ACME Lot S%1-%2").arg(s + 1).arg(i + 1);
            qty << splits[s].lots[i];
        }
    }
    WriteStatement(DemoStatement(trades));
    {
        auto books = Books();
        ASSERT_NO_FATAL_FAILURE(AddLots(*books, names, qty));
    }
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const double journalBefore = Scalar("SELECT Balance3 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND "
                                        "Account_No = 1");
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const int sale = ShownRow("sl", 50);
        ASSERT_GT(sale, 0);
        ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColPayee, "Demo Brokerage"));
        QString total, remaining, lastShown;
        hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
            auto* lots = static_cast<frmMVSplitSecActList*>(window);
            EXPECT_TRUE(hands::ClickButton(lots, "Reset"));
            vb::FlexGrid& g = *lots->flexActList;
            int lastRow = 0;
            for (int i = 0; i < splits[s].lots.size(); ++i) {
                const QString name = QString("ACME Lot S%1-%2").arg(s + 1).arg(i + 1);
                int row = 0;
                for (int r = 1; r < g.Rows(); ++r)
                    if (g.TextMatrix(r, LotName).trimmed() == name) row = r;
                ASSERT_GT(row, 0) << name.toStdString();
                hands::TypeIntoCell(lots->flexActListView, row - 1, LotQtyToSell,
                                    QString::number(splits[s].lots[i]));
                hands::Settle();
                lastRow = std::max(lastRow, row);
            }
            total = lots->flexTotal->TextMatrix(0, LotProceeds);
            remaining = lots->flexTotal->TextMatrix(1, LotQtyToSell);
            lastShown = g.TextMatrix(lastRow, LotProceeds);
            EXPECT_TRUE(hands::ClickButton(lots, "OK"));
        });
        hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
        ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
        EXPECT_EQ(remaining.toStdString(), "0");
        EXPECT_EQ(total.toStdString(), "2,995.01") << "the window's Total is the sale";
        EXPECT_EQ(lastShown.toStdString(), splits[s].lastLotShows);
        // The rows: one per lot, adding up to the sale; the last lot's gain is on its figure.
        const int n = int(splits[s].lots.size());
        double cents = 0;
        for (int r = sale; r < sale + n; ++r)
            cents += std::round(Amount(ColDeposit, r) * 100);
        EXPECT_EQ(cents, 299501);
        const int last = sale + n - 1;
        EXPECT_EQ(GetTrnCell(ColDeposit, last).remove(',').toStdString(),
                  QString(splits[s].lastLotShows).remove(',').toStdString());
        EXPECT_NEAR(Amount(ColCapGainAmt, last), Amount(ColDeposit, last) - 40.0 * splits[s].lots.back(), 0.001);
    }
    // Post every row of the three sales and the statement's interest; the program stays.
    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 13);
    EXPECT_NEAR(Scalar("SELECT SUM(Amount) FROM Transactions WHERE Entity_No = 1"), 3 * 2995.01 + 1.25, 0.001);
    EXPECT_NEAR(Scalar("SELECT Balance3 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = 1") -
                    journalBefore,
                3 * 2995.01 + 1.25, 0.001);
    // Every lot was sold whole: nothing of it is left in the month.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Balances b JOIN Accounts a ON a.Entity_No = b.Entity_No AND "
                     "a.Account_No = b.Account_No WHERE b.Entity_No = 1 AND b.Yr = 2026 AND a.Account_Name LIKE "
                     "'ACME Lot S%' AND b.Balance3 <> 0"),
              0);
    ASSERT_GE(summaries.Shown(), 2);
    const QString summary = summaries.Last().join('\n');
    EXPECT_TRUE(summary.contains("3|Sell|3|8,985.03|3|8,985.03||0.00")) << summary.toStdString();
    // The reconcile lines under the totals: the book balance, the transactions and the matched
    // ones add up to the new balance, and the difference is what the statement's balance
    // leaves of it.
    const auto line = [&](const QString& caption) {
        for (const QString& l : summaries.Last())
            if (l.startsWith("|" + caption + "|")) return vb::Val(l.section('|', -1).remove(','));
        ADD_FAILURE() << "no line " << caption.toStdString() << "\n" << summary.toStdString();
        return 0.0;
    };
    const double book = line("Balance (Quenmark)"), total = line("+ Total Transactions"),
                 matched = line("- Match Transactions"), balance = line("= New Balance");
    EXPECT_NEAR(total, 0, 0.001) << "every row is posted";
    EXPECT_NEAR(matched, 0, 0.001);
    EXPECT_NEAR(book, Scalar("SELECT Balance3 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = 1"),
                0.001);
    EXPECT_NEAR(book + total + matched, balance, 0.001);
    EXPECT_NEAR(line("New Balance"), balance, 0.001);
    EXPECT_NEAR(line("= Difference"), balance + line("- Balance as of 3/20/2026"), 0.001);
    EXPECT_NEAR(line("- Balance as of 3/20/2026"), -4850.72, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Engines, PostingRoad,
                         ::testing::Values(RoadEngine{db::Engine::SQLite, "SQLite"},
                                           RoadEngine{db::Engine::MariaDB, "MariaDB"}),
                         [](const ::testing::TestParamInfo<RoadEngine>& info) { return std::string(info.param.name); });


// The interest row gets another account by hand; then a Post saves nothing (no row ticked, or
// Abort in the error box of the only ticked row). File > Close writes the unposted file with
// what was typed.
void PostingRoad::PostSavingNothingThenClose(bool tickInterest, const QString& secondBox) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int interest = InterestRow();
    ASSERT_GT(interest, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, interest, ColAccount, "Dividend Income"));
    ASSERT_EQ(GetTrnCell(ColAccount, interest).trimmed(), "Dividend Income");
    UncheckAllBut(tickInterest ? interest : 0);
    PostingHooks().faultPoint = [](const char* point) {
        if (QByteArray(point) == "journal") throw std::runtime_error("disk full");
    };
    // With nothing ticked there is no question: the box says so at once.
    if (tickInterest)
        prompter.Answer(vb::vbYes).Answer(vb::vbAbort);
    else
        prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    PostingHooks().faultPoint = nullptr;
    const size_t boxes = tickInterest ? 2u : 1u;
    ASSERT_EQ(prompter.Boxes().size(), boxes);
    EXPECT_EQ(prompter.Boxes().back().prompt.split("\r\n").first().toStdString(), secondBox.toStdString());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 0);
    EXPECT_FALSE(QFile::exists(Unposted()));
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Close"));
    ASSERT_EQ(prompter.Boxes().size(), boxes + 1);
    EXPECT_TRUE(prompter.Boxes().back().prompt.contains("were saved in:")) << prompter.Boxes().back().prompt.toStdString();
    const QByteArray kept = Read(Unposted());
    EXPECT_TRUE(kept.contains("Interest on cash balance")) << kept.toStdString();
    EXPECT_TRUE(kept.contains("26=Dividend%20Income")) << kept.toStdString();
}

TEST_P(PostingRoad, APostWithNothingTickedLeavesTheTypedRowsToClose) {
    PostSavingNothingThenClose(false, "No transactions checked to be posted.");
}

TEST_P(PostingRoad, APostAbortedInARowLeavesTheTypedRowsToClose) {
    PostSavingNothingThenClose(true, "Error: disk full  1004");
}

// File > Open of another statement keeps the rows typed into first: they go to the open
// statement's unposted file before the grid takes the other. When they cannot be saved (a
// folder stands where the file goes), the user is asked what to do with them; Cancel stops the
// open and the rows stay as they were.
void PostingRoad::OpenAnotherStatement(bool saveFails) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    if (saveFails) ASSERT_TRUE(QDir().mkpath(Unposted()));
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int interest = InterestRow();
    ASSERT_GT(interest, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, interest, ColAccount, "Dividend Income"));
    const int rows = ReviewGrid().DataRowCnt();
    const QString title = w->windowTitle();
    chosen_ = dir_.filePath("Downloads/fx031826-copy.ofx");
    ASSERT_TRUE(QFile::copy(statement_, chosen_));
    prompter.Answer(saveFails ? vb::vbAbort : vb::vbOK);
    if (saveFails) prompter.Answer(vb::vbCancel);
    ASSERT_TRUE(hands::ClickMenu(w, "File|" + w->mnuFileOpen->text()));
    if (saveFails) {
        ASSERT_EQ(prompter.Boxes().size(), 2u);
        EXPECT_TRUE(prompter.Boxes()[0].prompt.contains("fx031826.unp")) << prompter.Boxes()[0].prompt.toStdString();
        EXPECT_TRUE(prompter.Boxes()[1].prompt.contains("were not saved in:")) << prompter.Boxes()[1].prompt.toStdString();
        EXPECT_EQ(w->windowTitle(), title);
        EXPECT_EQ(ReviewGrid().DataRowCnt(), rows);
        EXPECT_EQ(GetTrnCell(ColAccount, interest).trimmed(), "Dividend Income");
        EXPECT_EQ(GetTrnFileName(), statement_);
    } else {
        // The user is told where the typed rows went.
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_TRUE(prompter.Boxes()[0].prompt.contains("fx031826.unp")) << prompter.Boxes()[0].prompt.toStdString();
        EXPECT_TRUE(prompter.Boxes()[0].prompt.contains("were saved in:")) << prompter.Boxes()[0].prompt.toStdString();
        EXPECT_TRUE(w->windowTitle().endsWith("fx031826-copy.ofx")) << w->windowTitle().toStdString();
        const QByteArray kept = Read(Unposted());
        EXPECT_TRUE(kept.contains("26=Dividend%20Income")) << kept.toStdString();
    }
}

TEST_P(PostingRoad, FileOpenOfAnotherStatementSavesTheTypedRowsFirst) {
    OpenAnotherStatement(false);
}

TEST_P(PostingRoad, FileOpenStopsWhenTheTypedRowsCannotBeSaved) {
    OpenAnotherStatement(true);
}

// Posting by each row's own date (the sale of March 19) with February chosen in the Month
// menu: after the Post the window's month is still February, in the summary's title and in
// the menu, and File > Next Month goes on to March.
TEST_P(PostingRoad, TheMonthChosenStaysTheWindowsAfterAPost) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    LetPostMonth(2);
    int sale = ShownRow("sl");
    ASSERT_GT(sale, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColPayee, "Demo Brokerage"));
    hands::WhenShown("frmMVSplitSecActList", [](QWidget* window) {
        EXPECT_TRUE(hands::ClickButton(window, "FIFO"));
        EXPECT_TRUE(hands::ClickButton(window, "OK"));
    });
    hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    sale = ShownRow("sl");
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (GetTrnCell(ColRawCode, r).trimmed() != "sl") UncheckPostRow(r);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Month|February"));
    ASSERT_EQ(CurMonthNo, 2);
    prompter.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    ASSERT_GE(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt.toStdString(), "Post 2 Transactions for month based on date of each transaction?");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Mth = 3"), 2);
    ASSERT_EQ(summaries.Shown(), 2);
    ASSERT_EQ(summaries.LastTitles().size(), 6);
    EXPECT_TRUE(summaries.LastTitles()[4].startsWith("Month: Feb ")) << summaries.LastTitles().join('|').toStdString();
    EXPECT_EQ(CurMonthNo, 2);
    EXPECT_TRUE(w->mnuMmm[2]->isChecked());
    ASSERT_TRUE(hands::ClickMenu(w, "File|Next Month"));
    EXPECT_EQ(CurMonthNo, 3);
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(w->mnuMmm[m]->isChecked(), m == 3) << m;
}

// A memo typed into a row the user unticked ticks it again: the question before the Post
// counts it, even while the memo is still being typed when File > Post is clicked, and the
// run posts what the question counted.
TEST_P(PostingRoad, AMemoStillBeingTypedIsCountedByThePostQuestion) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int interest = InterestRow();
    ASSERT_GT(interest, 0);
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (r != interest) UncheckPostRow(r);
    ASSERT_TRUE(IsPostChecked(interest));
    ASSERT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, interest - 1, ColPost - 1));
    ASSERT_FALSE(IsPostChecked(interest));
    hands::TypeIntoCell(w->grdMVTrn, interest - 1, ColMemo - 1, "for the car", Qt::Key_unknown);
    const double before = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
    prompter.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    ASSERT_GE(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt.toStdString(), "Post 1 Transactions for Mar?");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), before + 1);
    EXPECT_TRUE(IsRowPosted(interest));
}

// The demo's statement of March 2026 with the program started on another year: the Post's
// question names the rows dated outside that year and the month and year each is booked in
// (the month chosen, or with PostMonth 2 the row's own month), so that the user can say No, and
// No is its default (Enter books nothing); Yes books the row in the year the program runs on. In
// the statement's own year the question is the plain one, Yes the default. Only when the books
// hold a later year (the demo's 2026 for a start on 2025; a row of 2027 put in for the case) it
// says that the later year's balances take what is booked once the year end is run again.
TEST_P(PostingRoad, ThePostQuestionNamesRowsDatedInAnotherYear) {
    struct Case {
        int month, year, postMonth;
        const char* note; // the lines before the question
        const char* question;
        bool laterYear = false; // a row of 2027 is put in the books for the case
    };
    const Case cases[] = {
        {12, 2025, 1,
         "1 row to post is dated in another year than 2025:\r\n"
         "  03/20/2026 dp Interest on cash balance 1.25: booked in Dec 2025\r\n"
         "To book a row in its own year, answer No and start Maravel on that year.\r\n"
         "The balances of the years after 2025 will include what is booked in 2025 once the Quenmark "
         "year end is run again.\r\n\r\n",
         "Post 1 Transactions for Dec?"},
        {3, 2026, 1, "", "Post 1 Transactions for Mar?"},
        {3, 2026, 2, "", "Post 1 Transactions for month based on date of each transaction?"},
        {3, 2026, 1,
         "The balances of the years after 2026 will include what is booked in 2026 once the Quenmark "
         "year end is run again.\r\n\r\n",
         "Post 1 Transactions for Mar?", true},
        {2, 2027, 2,
         "1 row to post is dated in another year than 2027:\r\n"
         "  03/20/2026 dp Interest on cash balance 1.25: booked in Mar 2027\r\n"
         "To book a row in its own year, answer No and start Maravel on that year.\r\n\r\n",
         "Post 1 Transactions for month based on date of each transaction?"},
        {2, 2027, 1,
         "1 row to post is dated in another year than 2027:\r\n"
         "  03/20/2026 dp Interest on cash balance 1.25: booked in Feb 2027\r\n"
         "To book a row in its own year, answer No and start Maravel on that year.\r\n\r\n",
         "Post 1 Transactions for Feb?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "started on " << c.month << " " << c.year << ", PostMonth "
                                        << c.postMonth << (c.laterYear ? ", 2027 in the books" : ""));
        const QString laterRow = "Balances WHERE Entity_No = 1 AND Account_No = 1 AND Yr = 2027";
        if (c.laterYear) {
            ASSERT_EQ(Value(*Books(), "SELECT COUNT(*) FROM " + laterRow), 0);
            Books()->Execute("INSERT INTO Balances (Entity_No, Account_No, Yr) VALUES (1, 1, 2027)");
        }
        testsupport::ScopedPrompter prompter;
        testsupport::SummaryCloser summaries;
        frmMVTrn* w = Start(c.month, c.year);
        ASSERT_NE(w, nullptr);
        LetPostMonth(c.postMonth);
        const int interest = InterestRow();
        ASSERT_GT(interest, 0);
        UncheckAllBut(interest);
        const double before = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
        prompter.Answer(vb::vbNo);
        ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.Boxes()[0].prompt.toStdString(), std::string(c.note) + c.question);
        const bool otherYear = c.year != 2026;
        EXPECT_EQ(prompter.Boxes()[0].defaultAnswer(), otherYear ? vb::vbNo : vb::vbYes)
            << "the Post's own question defaults to Yes; a row of another year makes it one of doubt";
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), before) << "No books nothing";
        EXPECT_FALSE(IsRowPosted(interest));
        if (c.year == 2027 && c.postMonth == 1) {
            // Yes books it where the question said: the year the program runs on. The year's
            // first rows bring the note that the lots of 2026 are not carried into it yet.
            prompter.Answer(vb::vbYes).Answer(vb::vbOK);
            ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
            ASSERT_EQ(prompter.Boxes().size(), 3u);
            EXPECT_TRUE(prompter.LastBox().prompt.startsWith(
                "The Quenmark year end has not carried the balances of 2026 into 2027 yet:\r\n  ACME Corp Lot 2024:"))
                << prompter.LastBox().prompt.toStdString();
            EXPECT_TRUE(IsRowPosted(interest));
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), before + 1);
            EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Yr = 2027 AND "
                                     "Mth = 2 AND Amount = 1.25")),
                      1);
        }
        LetPostMonth(1);
        programtest::EndProgramRun();
        if (c.laterYear) Books()->Execute("DELETE FROM " + laterRow);
    }
}

// With investment rows posted as they are left (the option to post them at once), a buy dated
// in another year than the one the program runs on is not booked into it unasked: leaving the
// row asks the Post's question with the note of its year, No the default. No leaves it unposted;
// left again and answered Yes, it is booked.
TEST_P(PostingRoad, LeavingARowOfAnotherYearAsksBeforeItIsPostedAtOnce) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start(3, 2027);
    ASSERT_NE(w, nullptr);
    LetAutoPostInvTrans(true);
    const int buy = ShownRow("by"), interest = InterestRow();
    ASSERT_GT(buy, 0);
    ASSERT_GT(interest, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, buy, ColPayee, "Demo Brokerage"));
    ASSERT_TRUE(IsPostChecked(buy));
    ASSERT_EQ(prompter.Boxes().size(), 0u);
    const double before = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
    prompter.Answer(vb::vbNo);
    hands::ClickCell(w->grdMVTrn, interest - 1, ColDate - 1);
    hands::Settle();
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const vb::MessageBoxRequest& asked = prompter.Boxes()[0];
    EXPECT_TRUE(asked.prompt.startsWith("1 row to post is dated in another year than 2027:\r\n  03/18/2026 "))
        << asked.prompt.toStdString();
    EXPECT_TRUE(asked.prompt.endsWith(": booked in Mar 2027\r\nTo book a row in its own year, answer No and start "
                                      "Maravel on that year.\r\n\r\nPost 1 Transactions for Mar?"))
        << asked.prompt.toStdString();
    EXPECT_EQ(asked.defaultAnswer(), vb::vbNo);
    EXPECT_FALSE(IsRowPosted(buy));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), before);

    hands::ClickCell(w->grdMVTrn, buy - 1, ColDate - 1);
    // Yes, then the note the year's first rows bring: the lots of 2026 are not carried into it.
    prompter.Answer(vb::vbYes).Answer(vb::vbOK);
    hands::ClickCell(w->grdMVTrn, interest - 1, ColDate - 1);
    hands::Settle();
    ASSERT_EQ(prompter.Boxes().size(), 3u) << prompter.LastBox().prompt.toStdString();
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith(
        "The Quenmark year end has not carried the balances of 2026 into 2027 yet:\r\n  ACME Corp Lot 2024:"))
        << prompter.LastBox().prompt.toStdString();
    EXPECT_TRUE(IsRowPosted(buy));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Yr = 2027"), 1);
    LetAutoPostInvTrans(false);
}

// The chart window names the year the program runs on, which is the year whose books it
// shows, not the year the entity's calendar text last named.
TEST_P(PostingRoad, TheChartNamesTheYearItShows) {
    for (const int year : {2026, 2027}) {
        SCOPED_TRACE(year);
        testsupport::ScopedPrompter prompter;
        testsupport::SummaryCloser summaries;
        frmMVTrn* w = Start(2, year);
        ASSERT_NE(w, nullptr);
        QString title;
        hands::WhenShown("frmCOA", [&](QWidget* chart) {
            title = chart->windowTitle();
            EXPECT_TRUE(hands::ClickMenu(chart, "File|Close"));
        });
        ASSERT_TRUE(hands::ClickMenu(w, "Tools|mnuToolsCOA"));
        hands::Settle();
        EXPECT_TRUE(title.startsWith("  Chart of Accounts - ")) << title.toStdString();
        EXPECT_TRUE(title.endsWith(QString(" - %1").arg(year))) << title.toStdString();
        programtest::EndProgramRun();
    }
}

// A buy and a sale posted on books whose journal had no transaction yet: File > Print
// Existing QM Transactions comes on as the existing grid takes the posted rows, and each
// trade's memo is stored with it as memo lines, so the existing grid shows it after a
// restart as it did right after posting.
TEST_P(PostingRoad, ABuyAndASaleKeepTheirMemosAndTheExistingRowsPrint) {
    ASSERT_NO_FATAL_FAILURE(WriteTheBuyAndASaleOf40());
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ExistingGrid().DataRowCnt(), 0) << "the journal has no transaction yet";
    EXPECT_FALSE(w->mnuFilePrintExisting->isEnabled());
    const int buy = ShownRow("by"), sale = ShownRow("sl", 40);
    ASSERT_GT(buy, 0);
    ASSERT_GT(sale, 0);
    EXPECT_EQ(GetTrnCell(ColMemo, buy).trimmed().toStdString(), "Bought Umbrella Holdings");
    EXPECT_EQ(GetTrnCell(ColMemo, sale).trimmed().toStdString(), "Sold ACME Corp");
    EXPECT_EQ(GetTrnCell(ColMemo, InterestRow()).trimmed().toStdString(), "Interest") << "no word twice";
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, buy, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColAccount, "ACME Corp Lot 2024"));
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (r != buy && r != sale) UncheckPostRow(r);
    ASSERT_TRUE(IsPostChecked(buy));
    ASSERT_TRUE(IsPostChecked(sale));
    prompter.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 2);
    EXPECT_TRUE(w->mnuFilePrintExisting->isEnabled());
    // Each memo is a memo line (no account) of its own transaction.
    for (const char* memo : {"Bought Umbrella Holdings", "Sold ACME Corp"})
        EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Distributions d JOIN Transactions t ON t.Entity_No = d.Entity_No "
                                 "AND t.Yr = d.Yr AND t.Trans_No = d.Trans_No WHERE d.Entity_No = 1 AND "
                                 "d.Account_No = 0 AND d.Memos = '%1'")
                             .arg(memo)),
                  1)
            << memo;
    const auto memos = [] {
        QStringList shown;
        for (int r = 1; r <= ExistingGrid().DataRowCnt(); ++r)
            shown << GetExistingCell(ColMemo, r).trimmed();
        shown.sort();
        return shown.join(" | ").toStdString();
    };
    const std::string afterPosting = memos();
    EXPECT_EQ(afterPosting, "Bought Umbrella Holdings | Sold ACME Corp");

    // The program ended and started again on another statement of the account.
    ASSERT_TRUE(hands::ClickMenu(w, "File|Close"));
    programtest::EndProgramRun();
    frmMVTrn::SetExitHandler([this] { ++exits_; });
    InstallProgramHooks();
    chosen_ = dir_.filePath("Downloads/fx031526.ofx");
    TrnReaderHooks().showFileWindow = [this] {
        int failed = 0;
        SetTrnFileName(chosen_, failed);
        SetBrokerId("OFX");
        SetBrokerAcctNo("DEMO-1001");
    };
    w = Start();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(memos(), afterPosting);
    EXPECT_TRUE(w->mnuFilePrintExisting->isEnabled());
}

// Another user adds a lot of ACME while the program runs: Split Transaction on the sale
// reads the account index again and lists it beside the two it had.
TEST_P(PostingRoad, SplitTransactionListsALotAddedMeanwhile) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    {
        auto books = Books();
        ASSERT_NO_FATAL_FAILURE(AddLots(*books, {"ACME Corp Lot 2026"}, {5}));
    }
    const int sale = ShownRow("sl");
    ASSERT_GT(sale, 0);
    QStringList listed;
    hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
        auto* lots = static_cast<frmMVSplitSecActList*>(window);
        for (int r = 1; r < lots->flexActList->Rows(); ++r)
            if (!lots->flexActList->RowHidden(r)) listed << lots->flexActList->TextMatrix(r, LotName).trimmed();
        EXPECT_TRUE(hands::ClickButton(lots, "Cancel"));
    });
    hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    listed.sort();
    EXPECT_EQ(listed.join(", ").toStdString(), "ACME Corp Lot 2024, ACME Corp Lot 2025, ACME Corp Lot 2026");
}

// The interest is already in the books: matched, and hidden once View > Matched
// Transactions is off. Saving the unposted rows keeps it like the rows shown.
TEST_P(PostingRoad, AMatchedRowHiddenByTheViewIsSavedLikeAShownOne) {
    {
        auto books = Books();
        books->Execute("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                       "Trans_Date, Status, Amount, Account_No) VALUES (1, 1, 2026, 3, 1, -2, 0, "
                       "'2026-03-20 00:00:00', 4, 1.25, 0)");
    }
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int interest = InterestRow();
    ASSERT_GT(interest, 0);
    ASSERT_FALSE(GetTrnCell(ColMatchNo, interest).trimmed().isEmpty()) << "the interest is matched";
    if (w->mnuViewMatched->isChecked()) ASSERT_TRUE(hands::ClickMenu(w, "View|Matched Transactions"));
    ASSERT_TRUE(ReviewGrid().RowHiddenAt(interest));
    ASSERT_TRUE(hands::ClickMenu(w, "File|Save Unposted Transactions..."));
    const QByteArray kept = Read(Unposted());
    EXPECT_TRUE(kept.contains("Interest on cash balance")) << kept.toStdString();
    EXPECT_TRUE(kept.contains("Sold ACME Corp")) << kept.toStdString();
}

// An account typed with an ampersand that the books lack: the add-account question shows the
// name as typed, one "&".
TEST_P(PostingRoad, TheAddAccountQuestionShowsAnAmpersandAsTyped) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int interest = InterestRow();
    ASSERT_GT(interest, 0);
    QString question;
    hands::WhenShown("frmAlertB3", [&](QWidget* box) {
        if (auto* label = box->findChild<QLabel*>("lblAlertB3")) question = hands::LabelShows(label);
        hands::ClickButton(box, "Cancel");
    });
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, interest, ColAccount, "AT&T BONDS"));
    EXPECT_TRUE(question.contains("     AT&T BONDS")) << question.toStdString();
    EXPECT_FALSE(question.contains("&&")) << question.toStdString();
}

// Rows whose code the engine does not post ("xc", a blank, a broker's word) are told of at
// posting, each, until the user silences the question with Cancel; the others post.
TEST_P(PostingRoad, RowsWithoutAValidCodeAreAskedAboutAtPosting) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int interest = InterestRow();
    ASSERT_GT(interest, 0);
    // The buy and the sale carry codes the posting has no way for.
    int buy = ShownRow("by"), sale = ShownRow("sl");
    ASSERT_GT(buy, 0);
    ASSERT_GT(sale, 0);
    SetTrnCell(ColRawCode, buy, "xc");
    SetTrnCell(ColRawCode, sale, "; ");
    prompter.Answer(vb::vbYes).Answer(vb::vbOK).Answer(vb::vbCancel);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    QStringList asked;
    for (const auto& box : prompter.Boxes())
        if (box.prompt.startsWith("Undefine Transaction code: ")) asked << box.prompt.split("\r\n").first();
    EXPECT_EQ(asked.join('|').toStdString(), "Undefine Transaction code: xc|Undefine Transaction code: ; ");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 1) << "the interest";
}

// A register whose deposit column is captioned otherwise: Subtotal counts a row of that
// caption by its deposit.
TEST_P(PostingRoad, TheSubtotalTakesTheRegistersDepositCaption) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    auto& caption = frmMVTrn::Services().depColShortCaption;
    const auto kept = caption;
    caption = [] { return QStringLiteral("Rcpt"); };
    struct Restore {
        std::function<QString()>& hook;
        std::function<QString()> kept;
        ~Restore() { hook = kept; }
    } restore{caption, kept};
    const int interest = InterestRow();
    ASSERT_GT(interest, 0);
    SetTrnCell(ColID, interest, "Rcpt");
    hands::ClickCell(w->grdMVTrn, interest - 1, ColDate - 1);
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(w, "View|Subtotal..."));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt.split("\r\n").value(1).trimmed().toStdString(), "1.25")
        << prompter.Boxes()[0].prompt.toStdString();
}

// The books stay busy while the interest posts: after the waits the user is asked whether to
// try again; Yes tries again, No leaves the row unposted and the run goes on.
TEST_P(PostingRoad, ABusyDatabaseAsksToRetrySavingTheTransaction) {
    vb::FakeClock clock; // the waits between the tries take no time
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int interest = InterestRow();
    ASSERT_GT(interest, 0);
    UncheckAllBut(interest);
    int tries = 0;
    PostingHooks().faultPoint = [&](const char* point) {
        if (QByteArray(point) != "journal") return;
        ++tries;
        throw db::DbError(-2147467259, "Could not update; currently locked", db::ErrorKind::Busy);
    };
    prompter.Answer(vb::vbYes).Answer(vb::vbYes).Answer(vb::vbNo);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    PostingHooks().faultPoint = nullptr;
    ASSERT_EQ(prompter.Boxes().size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(prompter.Boxes()[i].prompt.toStdString(),
                  "Database is currently busy. Trying to save new transaction. ( 0)\r\n Error-2147467259\r\n"
                  "Could not update; currently locked\r\n\r\nRetry saving transaction? ");
        EXPECT_EQ(prompter.Boxes()[i].buttonsCode(), vb::vbYesNo);
    }
    EXPECT_EQ(tries, 8) << "four tries, asked, four more";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 0);
    EXPECT_NE(GetTrnCell(ColPost, interest), "Posted");
}

// A write the books refuse: the table's own "SQL Query Error" box, then the posting's box,
// which tells of the same error, its text and number, and the row.
TEST_P(PostingRoad, ThePostingBoxTellsOfTheErrorBehindAnInnerBox) {
    {
        auto books = Books();
        books->Execute(GetParam().engine == db::Engine::SQLite
                           ? "CREATE TRIGGER NoWrites BEFORE INSERT ON Distributions BEGIN "
                             "SELECT RAISE(ABORT, 'the books are closed'); END"
                           : "CREATE TRIGGER NoWrites BEFORE INSERT ON Distributions FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'the books are closed'");
    }
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int interest = InterestRow();
    ASSERT_GT(interest, 0);
    UncheckAllBut(interest);
    // The interest's memo goes to a memo line of its own.
    SetTrnCell(ColMemo, interest, "Interest on cash balance");
    prompter.Answer(vb::vbYes).Answer(vb::vbAbort).Answer(vb::vbAbort);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    ASSERT_EQ(prompter.Boxes().size(), 3u) << prompter.LastBox().prompt.toStdString();
    const QString inner = prompter.Boxes()[1].prompt, outer = prompter.Boxes()[2].prompt;
    EXPECT_TRUE(inner.contains("the books are closed")) << inner.toStdString();
    EXPECT_TRUE(outer.startsWith("Error: ")) << outer.toStdString();
    EXPECT_TRUE(outer.contains("the books are closed")) << outer.toStdString();
    EXPECT_FALSE(outer.contains(" 1004")) << outer.toStdString();
    EXPECT_TRUE(outer.endsWith("\r\nPosting Transactions in Row:" + vb::Str(interest))) << outer.toStdString();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 0);
}

// A step of the Split Sell window failing while it loads or sorts its lots: the error box
// with Abort, Retry and Ignore names the error, then the routine directly followed by the
// window's caption. Retry runs the step again; Ignore goes on without it.
TEST_P(PostingRoad, TheSplitSellWindowReportsAFailingLoadOrSortStep) {
    const struct {
        const char* routine;
        int step;
        int answer;
        const char* caption;
    } cases[] = {
        {"Loading", 4, vb::vbRetry, "Split Sell Security Transaction"},
        {"Sorting", 3, vb::vbIgnore, "Split Sell Transaction - Symbol ACME"},
    };
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int sale = ShownRow("sl");
    ASSERT_GT(sale, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routine);
        const size_t before = prompter.Boxes().size();
        bool failed = false;
        frmMVSplitSecActList::StepFault() = [&](const QString& routine, int step) {
            if (routine == c.routine && step == c.step && !failed) {
                failed = true;
                throw std::runtime_error("step failed");
            }
        };
        prompter.Answer(c.answer);
        bool shown = false;
        hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
            shown = true;
            EXPECT_TRUE(hands::ClickButton(window, "FIFO"));
            EXPECT_TRUE(hands::ClickButton(window, "Cancel"));
        });
        hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
        ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
        frmMVSplitSecActList::StepFault() = nullptr;
        EXPECT_TRUE(shown);
        ASSERT_EQ(prompter.Boxes().size(), before + 1);
        const auto& box = prompter.Boxes()[before];
        EXPECT_EQ(box.prompt.toStdString(), "Error: 5 " + vb::ErrorDescription(5).toStdString() + "\r\n" +
                                                c.routine + c.caption);
        EXPECT_EQ(box.buttonsCode(), vb::vbAbortRetryIgnore);
    }
}

// Another user renames the security account a buy or a sale posts to and gives it another
// symbol, and holds that before its commit while this copy posts the trade: the posting waits
// for it and then writes only its own columns of the account's row, so the account keeps the
// other user's name and symbol and takes the trade (the sale's proceeds, the buy's quantity).
TEST_P(PostingRoad, APostedTradeKeepsTheNameAndSymbolAnotherUserGaveItsAccountMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(WriteTheBuyAndASaleOf40());
    {
        // The account the buy goes to is already in the books, holding 10.
        auto books = Books();
        ASSERT_NO_FATAL_FAILURE(AddLots(*books, {"UMBR 03-18-2026"}, {10}, "UMBR"));
    }
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    testsupport::ProgramWaitsLongForLocks waits;
    const QString connect = GetParam().engine == db::Engine::MariaDB
                                ? database_->ConnectString()
                                : "Data Source=" + dir_.filePath("maravel-demo.db");
    const auto stored = [this](const QString& sql) {
        auto books = Books();
        db::Recordset rs(*books);
        rs.Open(sql);
        return rs.Eof() ? QString() : rs.Value(0).toString().trimmed();
    };
    const struct {
        const char* code;
        const char* account; // typed into the row
        const char* name;    // the other user's
        const char* symbol;
        const char* column; // a column of the account the trade writes, and what it holds after
        double after;
    } cases[] = {
        {"sl", "ACME Corp Lot 2024", "ACME Lot of 2024", "ACMX", "Proceeds", 2395},
        {"by", "UMBR 03-18-2026", "Umbrella Holdings Class B", "UMBB", "Qty", 30},
    };
    // Both rows are typed first, as a user readies a statement before posting it.
    int rows[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        rows[i] = ShownRow(cases[i].code);
        ASSERT_GT(rows[i], 0);
        ASSERT_NO_FATAL_FAILURE(TypeInto(w, rows[i], ColPayee, "Demo Brokerage"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(w, rows[i], ColAccount, cases[i].account));
    }
    for (int i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        const int row = rows[i];
        SCOPED_TRACE(c.code);
        const int no = int(Scalar(QString("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = '%1'")
                                      .arg(c.account)));
        ASSERT_GT(no, 0);
        const QString where = QString(" FROM Accounts WHERE Entity_No = 1 AND Account_No = %1").arg(no);
        ASSERT_NE(Scalar(QString("SELECT %1").arg(c.column) + where), c.after);
        UncheckAllBut(row);
        CheckPostRow(row); // unticked while the trade before it posted
        prompter.Answer(vb::vbYes);
        {
            testsupport::HeldWriter hand(connect, GetParam().engine,
                                         {QString("UPDATE Accounts SET Account_Name = '%1', Symbol = '%2' WHERE "
                                                  "Entity_No = 1 AND Account_No = %3")
                                              .arg(c.name, c.symbol)
                                              .arg(no)});
            ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
            hand.Release();
            EXPECT_EQ(hand.Error(), "");
            if (GetParam().engine == db::Engine::MariaDB) EXPECT_TRUE(hand.SawAWait()) << "the post never waited";
        }
        EXPECT_TRUE(IsRowPosted(row)) << prompter.Boxes().back().prompt.toStdString();
        EXPECT_EQ(stored("SELECT Account_Name" + where).toStdString(), c.name);
        EXPECT_EQ(stored("SELECT Symbol" + where).toStdString(), c.symbol);
        auto books = Books();
        EXPECT_NEAR(Value(*books, QString("SELECT %1").arg(c.column) + where), c.after, 0.0001);
    }
}

// The suite adds 7 shares to a position's months and holds that before its commit while this
// copy posts a buy of 20 for 0.00 into it (no amount moves the account's balances, so the
// position is the first thing the posting reads of its row): the posting reads the position
// under lock, waits for that commit, and adds its 20 to what the months hold then, so both
// changes stay.
TEST_P(PostingRoad, ABuyAddsItsSharesToAPositionAnotherUserChangedMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(WriteTheBuyAndASaleOf40());
    {
        QFile file(statement_);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        for (const auto& [from, to] : {std::pair<QByteArray, QByteArray>{"<UNITPRICE>25.00", "<UNITPRICE>0"},
                                       {"<COMMISSION>5.00", "<COMMISSION>0"},
                                       {"<TOTAL>-505.00", "<TOTAL>0"}}) {
            const qsizetype at = text.indexOf(from);
            ASSERT_GE(at, 0) << from.toStdString();
            text.replace(at, from.size(), to);
        }
        ASSERT_NO_FATAL_FAILURE(WriteStatement(text));
    }
    {
        auto books = Books();
        ASSERT_NO_FATAL_FAILURE(AddLots(*books, {"UMBR 03-18-2026"}, {10}, "UMBR"));
    }
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    testsupport::ProgramWaitsLongForLocks waits;
    const QString connect = GetParam().engine == db::Engine::MariaDB
                                ? database_->ConnectString()
                                : "Data Source=" + dir_.filePath("maravel-demo.db");
    const int no = int(Scalar("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = 'UMBR 03-18-2026'"));
    ASSERT_GT(no, 0);
    const int row = ShownRow("by");
    ASSERT_GT(row, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, row, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, row, ColAccount, "UMBR 03-18-2026"));
    UncheckAllBut(row);
    CheckPostRow(row);
    prompter.Answer(vb::vbYes);
    QString months;
    for (int m = 0; m <= 12; ++m)
        months += QString("%1Qty%2 = Qty%2 + 7").arg(m ? ", " : "").arg(m);
    {
        testsupport::HeldWriter hand(
            connect, GetParam().engine,
            {QString("UPDATE Balances SET %1 WHERE Entity_No = 1 AND Account_No = %2 AND Yr = 2026").arg(months).arg(no)});
        ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
        hand.Release();
        EXPECT_EQ(hand.Error(), "");
        if (GetParam().engine == db::Engine::MariaDB) EXPECT_TRUE(hand.SawAWait()) << "the post never waited";
    }
    EXPECT_TRUE(IsRowPosted(row)) << prompter.Boxes().back().prompt.toStdString();
    auto books = Books();
    const QString where = QString(" FROM Balances WHERE Entity_No = 1 AND Account_No = %1 AND Yr = 2026").arg(no);
    // The months before the buy's hold the other user's 7 alone; from the buy's month on, both.
    EXPECT_NEAR(Value(*books, "SELECT Qty2" + where), 17, 1e-9);
    for (int m = 3; m <= 12; ++m)
        EXPECT_NEAR(Value(*books, QString("SELECT Qty%1").arg(m) + where), 37, 1e-9) << "month " << m;
}

// A trade posted, and the summary that came up over the window closed: the payee and the
// account the user then types into another row (a click on its cell, the keys, Tab) stay in
// the row, and it posts with them.
TEST_P(PostingRoad, APayeeTypedIntoAnotherRowAfterAPostIsKept) {
    ASSERT_NO_FATAL_FAILURE(WriteTheBuyAndASaleOf40());
    {
        auto books = Books();
        ASSERT_NO_FATAL_FAILURE(AddLots(*books, {"UMBR 03-18-2026"}, {10}, "UMBR"));
    }
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const struct {
        const char* code;
        const char* account;
    } trades[] = {{"sl", "ACME Corp Lot 2024"}, {"by", "UMBR 03-18-2026"}};
    for (const auto& t : trades) {
        SCOPED_TRACE(t.code);
        const int row = ShownRow(t.code);
        ASSERT_GT(row, 0);
        ASSERT_NO_FATAL_FAILURE(TypeInto(w, row, ColPayee, "Demo Brokerage"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(w, row, ColAccount, t.account));
        EXPECT_EQ(GetTrnCell(ColPayee, row).trimmed().toStdString(), "Demo Brokerage");
        EXPECT_EQ(GetTrnCell(ColAccount, row).trimmed().toStdString(), t.account);
        UncheckAllBut(row);
        CheckPostRow(row);
        prompter.Answer(vb::vbYes);
        const int before = summaries.Shown();
        ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
        EXPECT_GT(summaries.Shown(), before) << "no summary came up over the window";
        EXPECT_TRUE(IsRowPosted(row)) << prompter.LastBox().prompt.toStdString();
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions t JOIN Payee p ON p.Entity_No = t.Entity_No AND "
                     "p.Pay_No = t.Pay_No WHERE t.Entity_No = 1 AND p.Pay_Name = 'Demo Brokerage'"),
              2);
}

namespace {

// A trade of Umbrella Holdings (UMBR) on the day: a sale (units < 0), a buy (units > 0) or, with
// no units, a return of capital; `total` as the statement gives it.
QByteArray UmbrBlock(const QString& fitId, const QString& day, int units, const QString& total) {
    const QString tran = "<INVTRAN><FITID>" + fitId + "\n<DTTRADE>" + day +
                         "120000.000\n<MEMO>Umbrella Holdings\n</INVTRAN><SECID><UNIQUEID>000000003\n"
                         "<UNIQUEIDTYPE>CUSIP\n</SECID>";
    if (units == 0)
        return QString("<RETOFCAP>%1<TOTAL>%2\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</RETOFCAP>\n")
            .arg(tran, total)
            .toLatin1();
    const bool sale = units < 0;
    return QString("<%1STOCK><INV%1>%2<UNITS>%3\n<UNITPRICE>25.00\n<COMMISSION>5.00\n<FEES>0\n<TOTAL>%4\n"
                   "<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</INV%1><%1TYPE>%1\n</%1STOCK>\n")
        .arg(sale ? "SELL" : "BUY", tran)
        .arg(units)
        .arg(total)
        .toLatin1();
}

} // namespace

// UMBR 03-10-2026 holds 20 shares bought on 03/10 for 505.00; Split Sell sells the 20 on 03/20
// for 555.00 (a gain of 50.00), so the lot becomes its sold record, closed for good. Then:
// - a return of capital of 50.00 dated 03/15, typed into that lot, is refused by the Post with a
//   box naming the sale: the record's basis stays 505.00, as the gain booked says;
// - a buy of 10 on 03/25 typed into it asks "Sold Investment" (Yes), keeps its own date as its
//   Buy/Sold Date (not the lot's 03/10), and the Post refuses it for what it is, a buy after
//   the sale into its record, sending it to a lot of its own; nothing of it is booked.
// The controls: the return of capital dated 03/22 into a live lot, and the buy typed into a new
// lot, post.
TEST_P(PostingRoad, ASoldRecordTakesNoTradeBeforeOrAfterItsSale) {
    QFile original(statement_);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray text = original.readAll();
    original.close();
    const qsizetype from = text.indexOf("<BUYSTOCK>");
    const qsizetype to = text.indexOf("</SELLSTOCK>") + qsizetype(strlen("</SELLSTOCK>"));
    ASSERT_GT(from, 0);
    text.replace(from, to - from,
                 UmbrBlock("UMBR-SELL", "20260320", -20, "555.00") + UmbrBlock("UMBR-RC-1", "20260315", 0, "50.00") +
                     UmbrBlock("UMBR-RC-2", "20260322", 0, "30.00") +
                     UmbrBlock("UMBR-BUY", "20260325", 10, "-255.00"));
    text.replace("<DTEND>20260320160000.000", "<DTEND>20260325160000.000");
    ASSERT_NO_FATAL_FAILURE(WriteStatement(text));
    const QStringList lots = {"UMBR 02-02-2026", "UMBR 03-10-2026", "UMBR 03-25-2026"};
    {
        auto books = Books();
        ASSERT_NO_FATAL_FAILURE(AddLots(*books, lots, {10, 20, 0}));
        const struct {
            const char* name;
            const char* acquired;
            double basis;
        } held[] = {{"UMBR 02-02-2026", "2026-02-02", 250}, {"UMBR 03-10-2026", "2026-03-10", 505},
                    {"UMBR 03-25-2026", "2026-03-25", 0}};
        for (const auto& l : held) {
            const int no = int(Value(*books, QString("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND "
                                                     "Account_Name = '%1'")
                                                 .arg(l.name)));
            books->Execute(QString("UPDATE Accounts SET Symbol = 'UMBR', Account_Desc = 'UMBR', Date_Acquired = "
                                   "'%1 00:00:00', Tax_Basis = %2, Cost_Basis = %2 WHERE Entity_No = 1 AND "
                                   "Account_No = %3")
                               .arg(l.acquired)
                               .arg(l.basis)
                               .arg(no));
            QString set;
            for (int m = 0; m <= 12; ++m)
                set += QString("%1Balance%2 = %3, Cost%2 = %3, Tax%2 = %3").arg(m ? ", " : "").arg(m).arg(l.basis);
            books->Execute(QString("UPDATE Balances SET %1 WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = %2")
                               .arg(set)
                               .arg(no));
        }
    }
    programtest::DemoUserPrompter prompter;
    prompter.answer = [](const QString& prompt) { return prompt.startsWith("Sold Investment:") ? vb::vbYes : 0; };
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const auto number = [](const QString& name) {
        return int(Scalar(QString("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = '%1'").arg(name)));
    };
    const int sold = number("UMBR 03-10-2026");
    ASSERT_GT(sold, 0);
    const auto of = [&](const char* column, int account) {
        return Scalar(QString("SELECT %1 FROM Accounts WHERE Entity_No = 1 AND Account_No = %2").arg(column).arg(account));
    };
    const auto post = [&](int row) {
        UncheckAllBut(row);
        CheckPostRow(row);
        prompter.Clear();
        ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    };
    // The sale, split over the lot.
    const int sale = ShownRow("sl", 20);
    ASSERT_GT(sale, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColPayee, "Demo Brokerage"));
    hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
        auto* list = static_cast<frmMVSplitSecActList*>(window);
        vb::FlexGrid& g = *list->flexActList;
        EXPECT_TRUE(hands::ClickButton(list, "Reset"));
        int row = 0;
        QStringList listed;
        for (int r = 1; r < g.Rows(); ++r) {
            listed << g.TextMatrix(r, LotName).trimmed() + (g.RowHidden(r) ? " (hidden)" : "");
            if (g.TextMatrix(r, LotName).trimmed() == "UMBR 03-10-2026") row = r;
        }
        if (row == 0) {
            ADD_FAILURE() << "the lot is not listed: " << listed.join(", ").toStdString();
            window->close();
            return;
        }
        hands::TypeIntoCell(list->flexActListView, row - 1, LotQtyToSell, "20");
        hands::Settle();
        EXPECT_TRUE(hands::ClickButton(list, "OK"));
        if (list->isVisible()) {
            ADD_FAILURE() << "the split was not taken: " << prompter.prompts.join("\n---\n").toStdString();
            list->close();
        }
    });
    hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    ASSERT_EQ(vb::Val(GetTrnCell(ColActNo, sale)), sold);
    ASSERT_NO_FATAL_FAILURE(post(sale));
    ASSERT_TRUE(IsRowPosted(sale)) << prompter.prompts.join("\n---\n").toStdString();
    ASSERT_NE(of("Format_Type", sold), 7) << "the lot is its sale's record";
    EXPECT_NEAR(of("Proceeds", sold), 555, 0.001);
    const double gains = Scalar("SELECT SUM(Amount) FROM Distributions d JOIN Accounts a ON a.Entity_No = d.Entity_No "
                                "AND a.Account_No = d.Account_No WHERE d.Entity_No = 1 AND a.Account_Code = 20300");
    EXPECT_NEAR(gains, -50, 0.001) << "a gain of 50.00";
    const auto record = [&] {
        QString text;
        for (const char* column : {"Format_Type", "Qty", "Tax_Basis", "Cost_Basis", "Proceeds"})
            text += QString::number(of(column, sold)) + '|';
        for (const char* column : {"Qty3", "Tax3", "Cost3"})
            text += QString::number(Scalar(QString("SELECT %1 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND "
                                                   "Account_No = %2")
                                               .arg(column)
                                               .arg(sold))) +
                    '|';
        return text.toStdString();
    };
    const std::string closed = record();
    const double transactions = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
    const QString sale0320 = "UMBR 03-10-2026 was sold whole on 03/20/2026: ";

    // The return of capital of the amount.
    const auto capitalBack = [](double amount) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawCode, r).trimmed() == "rc" &&
                vb::Val(GetTrnCell(ColDeposit, r)) == amount)
                return r;
        return 0;
    };
    // The return of capital dated before the sale.
    const int early = capitalBack(50);
    ASSERT_GT(early, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, early, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, early, ColAccount, "UMBR 03-10-2026"));
    ASSERT_NO_FATAL_FAILURE(post(early));
    EXPECT_FALSE(IsRowPosted(early));
    EXPECT_EQ(prompter.Count(sale0320 + "a change of its basis on or before that sale would change what the sale "
                                        "sold, so nothing of it is written (to make it, reverse the sale first)"),
              1)
        << prompter.prompts.join("\n---\n").toStdString();
    EXPECT_EQ(record(), closed);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), transactions);

    // The buy after the sale, typed into the sold lot.
    const int buy = ShownRow("by", 10);
    ASSERT_GT(buy, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, buy, ColPayee, "Demo Brokerage"));
    prompter.Clear();
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, buy, ColAccount, "UMBR 03-10-2026"));
    EXPECT_EQ(prompter.Count("Sold Investment:\r\nUMBR 03-10-2026\r\n\r\nContinue?\r\nOtherwise enter different "
                             "account.\r\n\r\nThis row comes after that sale: " +
                             sale0320.chopped(2) +
                             ", and its record holds nothing since, so the Post will refuse the row (post the buy to "
                             "a lot account of its own)."),
              1)
        << prompter.prompts.join("\n---\n").toStdString();
    EXPECT_EQ(GetTrnCell(ColBuySoldDate, buy).trimmed().toStdString(), "03/25/2026");
    ASSERT_NO_FATAL_FAILURE(post(buy));
    EXPECT_FALSE(IsRowPosted(buy));
    EXPECT_EQ(prompter.Count(sale0320 + "its record keeps what that sale sold and holds nothing since, so a change "
                                        "of its shares after that sale is not written (a new holding goes into a lot "
                                        "account of its own)"),
              1)
        << prompter.prompts.join("\n---\n").toStdString();
    EXPECT_EQ(prompter.Count("before that sale"), 0) << prompter.prompts.join("\n---\n").toStdString();
    EXPECT_EQ(record(), closed);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), transactions);

    // The controls: the later return of capital into the live lot, the buy into a new lot.
    const int late = capitalBack(30);
    ASSERT_GT(late, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, late, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, late, ColAccount, "UMBR 02-02-2026"));
    ASSERT_NO_FATAL_FAILURE(post(late));
    EXPECT_TRUE(IsRowPosted(late)) << prompter.prompts.join("\n---\n").toStdString();
    EXPECT_NEAR(of("Tax_Basis", number("UMBR 02-02-2026")), 220, 0.001);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, buy, ColAccount, "UMBR 03-25-2026"));
    ASSERT_NO_FATAL_FAILURE(post(buy));
    EXPECT_TRUE(IsRowPosted(buy)) << prompter.prompts.join("\n---\n").toStdString();
    EXPECT_NEAR(of("Qty", number("UMBR 03-25-2026")), 10, 1e-9);
    EXPECT_NEAR(of("Tax_Basis", number("UMBR 03-25-2026")), 255, 0.001);
    EXPECT_EQ(record(), closed);
}
