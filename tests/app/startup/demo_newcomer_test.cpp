// What a newcomer meets on the demo after the first statement: the summary's reconcile lines
// over every order of the demo's statements, a payee renamed or merged while its rows are
// remembered, edits left unposted at close and offered at the next start, and the existing
// transactions shown the same after a restart as right after posting. Driven through the
// running program's windows on each database engine.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/transactions/record_wrappers.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/desktop/chooser.h"
#include "platform/grid/grid_views.h"
#include "platform/ini/profile.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "review/frmMVSum.h"
#include "shell/frmAlertB3.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_sell.h"
#include "program_runs.h"
#include "support/databases.h"
#include "support/hands.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/dialog_driver.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace mv;

namespace {

using RoadPrompter = programtest::DemoUserPrompter;

using programtest::SummaryWatcher;
using programtest::TypeIntoBox;

struct EngineParam {
    db::Engine engine;
    const char* name;
};

// The demo statements that carry a balance, with the net amount and date of each row.
struct DemoRow {
    QDate date;
    double amount;
};
struct BalancedStatement {
    const char* file;
    QDate asOf;
    std::vector<DemoRow> rows;
};
const BalancedStatement kBalanced[] = {
    {"fx031526.ofx",
     QDate(2026, 3, 15),
     {{QDate(2026, 3, 2), 2500.00}, {QDate(2026, 3, 10), 42.50}, {QDate(2026, 3, 13), 3.17}, {QDate(2026, 3, 14), -12.00}}},
    {"fx031626.ofx", QDate(2026, 3, 17), {{QDate(2026, 3, 16), -64.20}, {QDate(2026, 3, 16), -125.00}, {QDate(2026, 3, 17), 15.00}}},
    {"fx031826.ofx",
     QDate(2026, 3, 20),
     {{QDate(2026, 3, 18), -505.00}, {QDate(2026, 3, 19), 2995.00}, {QDate(2026, 3, 20), 1.25}}},
};

class DemoNewcomer : public ::testing::Test {
protected:
    // Called from SetUp: a skip in a helper of the test body would only leave the helper,
    // and the body would go on without its books.
    void SkipWithoutServer(db::Engine engine) {
        if (engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
    }
    void StartFolder(db::Engine engine) {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), engine, database_));
        // The statements as downloaded, for a second load after the first is archived.
        QDir().mkpath(dir_.filePath("originals"));
        for (const QString& f : QDir(dir_.filePath("Downloads")).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(dir_.filePath("Downloads/" + f), dir_.filePath("originals/" + f)));
        frmMVTrn::SetExitHandler([this] { ++exits_; });
        InstallProgramHooks();
        chooser_.Install();
    }
    void TearDown() override { programtest::EndProgramRun(); }
    QString Downloads(const QString& file) const { return dir_.filePath("Downloads/" + file); }
    static frmMVTrn* Main() { return programtest::MainWindow(); }
    static double Scalar(const QString& sql) { return programtest::Scalar(sql); }
    static QString Shows(frmMVTrn* w, int row, int col) { return hands::CellShows(w->grdMVTrn, row - 1, col - 1).trimmed(); }
    static QString ExistingShows(frmMVTrn* w, int row, int col) {
        return hands::CellShows(w->grdQMTrn, row - 1, col - 1).trimmed();
    }
    static int RowNamed(const QString& name, bool shownOnly = true) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if ((!shownOnly || !ReviewGrid().RowHiddenAt(r)) &&
                (GetTrnCell(ColRawName, r).startsWith(name) || GetTrnCell(ColRawComment, r).startsWith(name)))
                return r;
        return 0;
    }
    static int RowWithCode(const QString& code) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawCode, r).trimmed() == code && !ReviewGrid().RowHiddenAt(r)) return r;
        return 0;
    }
    // The file window's part of a load: the demo's OFX firm, the file chosen in its File >
    // Open dialog.
    void NextFileWindowLoads(const QString& path) {
        files_.Then([this, path](frmMVPrices* w) {
            w->SelectFirmById("OFX");
            chooser_.OpenFile(path);
            w->mnuFileOpen->trigger();
        });
    }
    // The program started on a statement, or (running) File > Open of another.
    void Load(const QString& file) {
        NextFileWindowLoads(Downloads(file));
        if (!Main()) {
            ASSERT_TRUE(StartUp(programtest::DemoCommandLine(dir_.path())));
        } else {
            ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFileOpen"));
        }
        ASSERT_NE(Main(), nullptr);
        ASSERT_TRUE(Main()->windowTitle().endsWith(file))
            << Main()->windowTitle().toStdString() << "\n" << prompter_.prompts.join("\n").toStdString();
        hands::Show(Main());
    }
    // The trades of the sale statement: the broker typed as their payee, the sale split over
    // its two lots first in, first out.
    static void PrepareTrades(frmMVTrn* w) {
        const int buy = RowWithCode("by");
        int sell = RowWithCode("sl");
        ASSERT_GT(buy, 0);
        ASSERT_GT(sell, 0);
        TypeIntoBox(w, w->cboPayee, buy, ColPayee, "Demo Brokerage");
        TypeIntoBox(w, w->cboPayee, sell, ColPayee, "Demo Brokerage");
        hands::WhenShown("frmMVSplitSecActList", [](QWidget* lots) {
            EXPECT_TRUE(hands::ClickButton(lots, "FIFO"));
            EXPECT_TRUE(hands::ClickButton(lots, "OK"));
        });
        hands::ClickCell(w->grdMVTrn, sell - 1, ColDate - 1);
        ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
        ASSERT_EQ(RowWithCode("sl") + 2, RowNamed("Interest on cash balance")) << "two lot rows";
        hands::Show(w);
    }
    // Makes every row of the loaded statement ready, then posts them all.
    void ReviewAndPostAll(const QString& file) {
        frmMVTrn* w = Main();
        if (file == "fx031626.ofx") {
            const int refund = RowNamed("Refund");
            ASSERT_GT(refund, 0);
            ASSERT_NO_FATAL_FAILURE(programtest::GiveMemoPayeeAndAccount(w, refund, "Refund", "Groceries"));
        } else if (file == "fx031826.ofx") {
            ASSERT_NO_FATAL_FAILURE(PrepareTrades(w));
        }
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            ASSERT_TRUE(ReviewGrid().RowHiddenAt(r) || IsPostChecked(r))
                << file.toStdString() << " row " << r << ": " << GetTrnCell(ColRawName, r).toStdString();
        const int before = prompter_.Count("All transactions posted.");
        ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
        EXPECT_EQ(prompter_.Count("All transactions posted."), before + 1) << prompter_.prompts.join("\n").toStdString();
        hands::Show(w);
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    desk::ScriptedChooser chooser_;
    dialogtest::Driver<frmMVPrices> files_;
    RoadPrompter prompter_;
    int exits_ = 0;
};

struct OrderParam {
    db::Engine engine;
    const char* engineName;
    int order; // 0..5: the permutation of the three statements
};

class DemoReconcile : public DemoNewcomer, public ::testing::WithParamInterface<OrderParam> {
protected:
    void SetUp() override { SkipWithoutServer(GetParam().engine); }
};

// The Balance as the reconcile lines write it.
QString ReconcileText(double v) {
    return vb::Format(v, "##,###,###,###.00");
}

} // namespace

// Every order of the demo statements that carry a balance, each loaded and posted in turn and
// then loaded again: the books' balance compared is the one of the statement's own date, and
// the statements agree with each other, so a statement reconciles (".00") as soon as the
// books hold every row up to its date; before that, the difference is exactly the rows of the
// other statements the books still lack.
TEST_P(DemoReconcile, EachStatementReconcilesOnceTheBooksHoldItsRows) {
    ASSERT_NO_FATAL_FAILURE(StartFolder(GetParam().engine));
    std::vector<int> order = {0, 1, 2};
    for (int i = 0; i < GetParam().order; ++i)
        std::next_permutation(order.begin(), order.end());
    SummaryWatcher summaries;
    std::vector<bool> posted(3, false);
    // What the books lack of the rows dated up to the day, from statements other than `self`.
    auto missingUpTo = [&](const QDate& day, int self) {
        double missing = 0;
        for (int s = 0; s < 3; ++s)
            if (s != self && !posted[size_t(s)])
                for (const DemoRow& r : kBalanced[s].rows)
                    if (r.date <= day) missing += r.amount;
        return missing;
    };
    for (int s : order) {
        const BalancedStatement& st = kBalanced[s];
        SCOPED_TRACE(st.file);
        const int shown = summaries.Shown();
        ASSERT_NO_FATAL_FAILURE(Load(st.file));
        ASSERT_EQ(summaries.Shown(), shown + 1) << "the summary after the load";
        const QString expected = ReconcileText(-missingUpTo(st.asOf, s));
        EXPECT_EQ(summaries.LastReconcileAmount("= Difference").toStdString(), expected.toStdString()) << "loaded";
        ASSERT_NO_FATAL_FAILURE(ReviewAndPostAll(st.file));
        posted[size_t(s)] = true;
        ASSERT_EQ(summaries.Shown(), shown + 2) << "the summary after posting";
        EXPECT_EQ(summaries.LastReconcileAmount("= Difference").toStdString(), expected.toStdString()) << "posted";
    }
    // Each again, in the same order, from the statement as downloaded: its rows are in the books.
    for (int s : order) {
        const BalancedStatement& st = kBalanced[s];
        SCOPED_TRACE(std::string("again ") + st.file);
        QFile::remove(Downloads(st.file));
        ASSERT_TRUE(QFile::copy(dir_.filePath(QString("originals/") + st.file), Downloads(st.file)));
        const int shown = summaries.Shown();
        ASSERT_NO_FATAL_FAILURE(Load(st.file));
        ASSERT_EQ(summaries.Shown(), shown + 1);
        EXPECT_EQ(summaries.LastReconcileAmount("= Difference").toStdString(), ".00");
        double upTo = 0;
        for (const BalancedStatement& other : kBalanced)
            for (const DemoRow& r : other.rows)
                if (r.date <= st.asOf) upTo += r.amount;
        EXPECT_EQ(summaries.LastReconcileAmount("Balance (Quenmark)").toStdString(), ReconcileText(upTo).toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, DemoReconcile,
                         ::testing::Values(OrderParam{db::Engine::SQLite, "SQLite", 0}, OrderParam{db::Engine::SQLite, "SQLite", 1},
                                           OrderParam{db::Engine::SQLite, "SQLite", 2}, OrderParam{db::Engine::SQLite, "SQLite", 3},
                                           OrderParam{db::Engine::SQLite, "SQLite", 4}, OrderParam{db::Engine::SQLite, "SQLite", 5},
                                           OrderParam{db::Engine::MariaDB, "MariaDB", 0},
                                           OrderParam{db::Engine::MariaDB, "MariaDB", 1},
                                           OrderParam{db::Engine::MariaDB, "MariaDB", 2},
                                           OrderParam{db::Engine::MariaDB, "MariaDB", 3},
                                           OrderParam{db::Engine::MariaDB, "MariaDB", 4},
                                           OrderParam{db::Engine::MariaDB, "MariaDB", 5}),
                         [](const ::testing::TestParamInfo<OrderParam>& info) {
                             return std::string(info.param.engineName) + "_order" + std::to_string(info.param.order);
                         });

namespace {

class DemoRunAgain : public DemoNewcomer, public ::testing::WithParamInterface<EngineParam> {
protected:
    void SetUp() override { SkipWithoutServer(GetParam().engine); }
    // The program ended and started again on the same demo folder.
    void Restart() {
        if (frmMVTrn* w = Main()) ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFileClose"));
        programtest::EndProgramRun();
        frmMVTrn::SetExitHandler([this] { ++exits_; });
        InstallProgramHooks();
    }
    // Tools > Info for Name & Address on the payee, its Change Name button, the new name
    // typed and O&K; the name window's questions are answered Yes, and the next pick closed.
    void ChangePayeeName(frmMVTrn* w, const QString& payee, const QString& newName) {
        prompter_.answer = [](const QString& prompt) {
            return prompt.startsWith("Delete payee:") ? int(vb::vbYes) : 0;
        };
        int picks = 0;
        std::function<void(QWidget*)> onModal;
        QList<QWidget*> handled; // a window still up under a box it opened is left alone
        onModal = [&](QWidget* m) {
            const QString name = m->objectName();
            if (handled.contains(m) && name != "frmPayBox") {
                hands::WhenShown("", onModal);
                return;
            }
            handled << m;
            if (name == "frmPayBox") {
                if (picks++ == 0) {
                    auto* combo = m->findChild<QComboBox*>("cboPayBox");
                    EXPECT_TRUE(combo && combo->lineEdit());
                    if (combo && combo->lineEdit()) {
                        combo->lineEdit()->setFocus();
                        QTest::keyClick(combo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClicks(combo->lineEdit(), payee);
                    }
                    hands::WhenShown("", onModal);
                    EXPECT_TRUE(hands::ClickButton(m, "cmdPayBox_4"));
                } else {
                    EXPECT_TRUE(hands::ClickButton(m, "cmdPayBox_5")); // the next pick: Close
                }
                return;
            }
            if (name == "frmAdrInfo") {
                hands::WhenShown("", onModal);
                EXPECT_TRUE(hands::ClickButton(m, "cmdAdrInfo_7")); // Change Name
            } else if (name == "frmChgPayName") {
                auto* edit = m->findChild<QLineEdit*>("txtPayName");
                ASSERT_NE(edit, nullptr);
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, newName);
                hands::WhenShown("", onModal);
                EXPECT_TRUE(hands::ClickButton(m, "cmdChgPayName_8")); // O&K
            } else if (name == "frmAlertB3") {
                // The name change confirmed over the name window, not somewhere on the screen.
                EXPECT_TRUE(m->parentWidget() && m->parentWidget()->objectName() == "frmChgPayName");
                hands::WhenShown("", onModal);
                EXPECT_TRUE(hands::ClickButton(m, "cmdAlertB3_1")); // the new name confirmed
            } else {
                ADD_FAILURE() << "unexpected window " << name.toStdString();
                m->close();
            }
        };
        hands::WhenShown("", onModal);
        ASSERT_TRUE(hands::ClickMenu(w, "Tools|mnuInfoNameAddress"));
        hands::Settle();
        prompter_.answer = nullptr;
        hands::Show(w);
    }
};

} // namespace

// The payee the demo remembers for the savings transfer, renamed, and then merged into
// another: each time the next load of the statement finds the row's payee (no "not found"
// question), and the existing transactions show the new name at once.
TEST_P(DemoRunAgain, ARenamedOrMergedPayeeIsFoundByTheNextLoadAndShownAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartFolder(GetParam().engine));
    SummaryWatcher summaries;
    ASSERT_NO_FATAL_FAILURE(Load("fx031526.ofx"));
    frmMVTrn* w = Main();
    const int transfer = RowNamed("Transfer from savings");
    ASSERT_GT(transfer, 0);
    EXPECT_EQ(Shows(w, transfer, ColPayee), "Savings Transfer");
    ASSERT_NO_FATAL_FAILURE(ReviewAndPostAll("fx031526.ofx"));
    const QString options = dir_.filePath("Demo Household.mvo");
    const struct {
        const char* newName;
        const char* shown; // what the rows then show
    } steps[] = {{"Savings Bank", "Savings Bank"}, {"Cash Interest", "Cash Interest"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.newName);
        const QString current = ini::ReadProfileValue("DEMO-1001", "dp-other-transfer from savings", options).value_or("");
        ASSERT_NO_FATAL_FAILURE(ChangePayeeName(w, current, step.newName));
        EXPECT_EQ(ini::ReadProfileValue("DEMO-1001", "dp-other-transfer from savings", options).value_or("").toStdString(),
                  step.shown);
        // The posted transfer in the existing grid, without a restart.
        int existing = 0;
        for (int r = 1; r <= ExistingGrid().DataRowCnt(); ++r)
            if (ExistingGrid().CellText(ColDeposit, r).remove(',').toDouble() == 2500.0) existing = r;
        ASSERT_GT(existing, 0);
        EXPECT_EQ(ExistingShows(w, existing, ColPayee).toStdString(), step.shown);
        // The statement as downloaded again: its row comes up with the payee, nothing asked.
        QFile::remove(Downloads("fx031526.ofx"));
        ASSERT_TRUE(QFile::copy(dir_.filePath("originals/fx031526.ofx"), Downloads("fx031526.ofx")));
        const int asked = prompter_.Count("not found");
        ASSERT_NO_FATAL_FAILURE(Load("fx031526.ofx"));
        EXPECT_EQ(prompter_.Count("not found"), asked) << prompter_.prompts.join("\n").toStdString();
        const int row = RowNamed("Transfer from savings", false);
        ASSERT_GT(row, 0);
        EXPECT_EQ(GetTrnCell(ColPayee, row).trimmed().toStdString(), step.shown);
    }
    // The rename onto a payee of the books merged the two, and said so.
    EXPECT_EQ(prompter_.Count("Savings Bank (1)\r\nwas deleted.\r\nTransactions were reassigned to payee:"), 1)
        << prompter_.prompts.join("\n").toStdString();
}

// Edits left unposted at close: the user is told where they went, and the next start's load
// of that statement offers them in its place (Yes loads them, with the edit).
TEST_P(DemoRunAgain, EditsLeftAtCloseAreToldOfAndOfferedAtTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(StartFolder(GetParam().engine));
    SummaryWatcher summaries;
    ASSERT_NO_FATAL_FAILURE(Load("fx031626.ofx"));
    frmMVTrn* w = Main();
    const int refund = RowNamed("Refund");
    ASSERT_GT(refund, 0);
    TypeIntoBox(w, w->cboPayee, refund, ColPayee, "Green Valley Grocers");
    ASSERT_EQ(Shows(w, refund, ColPayee), "Green Valley Grocers");
    const int told = prompter_.Count("were saved in:");
    ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFileClose"));
    EXPECT_EQ(exits_, 1);
    const QString saved = Downloads("fx031626.unp");
    ASSERT_TRUE(QFileInfo::exists(saved));
    ASSERT_EQ(prompter_.Count("were saved in:"), told + 1);
    EXPECT_TRUE(prompter_.Named("were saved in:").last().contains(saved));

    // The next start, on the same statement: the saved rows are offered; No keeps the statement.
    for (const bool take : {false, true}) {
        SCOPED_TRACE(take ? "taken" : "declined");
        ASSERT_NO_FATAL_FAILURE(Restart());
        int offered = 0;
        prompter_.answer = [&](const QString& prompt) {
            if (!prompt.contains("Load them instead of the statement?")) return 0;
            ++offered;
            EXPECT_TRUE(prompt.contains(saved)) << prompt.toStdString();
            return int(take ? vb::vbYes : vb::vbNo);
        };
        NextFileWindowLoads(Downloads("fx031626.ofx"));
        ASSERT_TRUE(StartUp(programtest::DemoCommandLine(dir_.path())));
        prompter_.answer = nullptr;
        w = Main();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(offered, 1);
        EXPECT_TRUE(w->windowTitle().endsWith(take ? "fx031626.unp" : "fx031626.ofx")) << w->windowTitle().toStdString();
        const int row = RowNamed("Refund");
        ASSERT_GT(row, 0);
        if (take) EXPECT_EQ(Shows(w, row, ColPayee).toStdString(), "Green Valley Grocers");
        // Left as loaded: nothing new is said at close.
        const int before = prompter_.Count("were saved in:");
        ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFileClose"));
        EXPECT_EQ(prompter_.Count("were saved in:"), before);
    }
}

// The sale split over two lots, posted: the existing transactions show its rows after a
// restart as they showed right after posting (the lot account, its symbol and tax basis, the
// gain account), not as one "*** Multiple Distribution" on the journal.
TEST_P(DemoRunAgain, APostedSplitSaleShowsTheSameAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(StartFolder(GetParam().engine));
    SummaryWatcher summaries;
    ASSERT_NO_FATAL_FAILURE(Load("fx031826.ofx"));
    ASSERT_NO_FATAL_FAILURE(ReviewAndPostAll("fx031826.ofx"));
    const int cols[] = {ColID,     ColDate,   ColPayee,          ColPayNo,          ColDeposit,       ColCharge,
                        ColAccount, ColActNo, ColBuySoldDate,    ColQty,            ColSymbol,        ColTaxBasis,
                        ColCapGainAccount, ColCapGainActNo};
    auto shown = [&](frmMVTrn* w) {
        std::map<QString, QStringList> rows; // by account shown
        for (int r = 1; r <= ExistingGrid().DataRowCnt(); ++r) {
            if (ExistingGrid().RowHiddenAt(r)) continue;
            QStringList cells;
            for (int c : cols)
                cells << ExistingShows(w, r, c);
            rows[ExistingShows(w, r, ColAccount)] = cells;
        }
        return rows;
    };
    const auto afterPosting = shown(Main());
    ASSERT_TRUE(afterPosting.count("ACME Corp Lot 2024")) << "the first lot's row";
    ASSERT_TRUE(afterPosting.count("ACME Corp Lot 2025")) << "the second lot's row";
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NO_FATAL_FAILURE(Load("fx031526.ofx"));
    const auto afterRestart = shown(Main());
    EXPECT_FALSE(afterRestart.count("*** Multiple Distribution"));
    for (const char* lot : {"ACME Corp Lot 2024", "ACME Corp Lot 2025"}) {
        SCOPED_TRACE(lot);
        ASSERT_TRUE(afterRestart.count(lot));
        EXPECT_EQ(afterRestart.at(lot).join(" | ").toStdString(), afterPosting.at(lot).join(" | ").toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DemoRunAgain,
                         ::testing::Values(EngineParam{db::Engine::SQLite, "SQLite"},
                                           EngineParam{db::Engine::MariaDB, "MariaDB"}),
                         [](const ::testing::TestParamInfo<EngineParam>& info) { return std::string(info.param.name); });
