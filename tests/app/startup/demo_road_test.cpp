// The newcomer's road on the demo entity, by hand only: keys, clicks, menu items and
// drop-down picks on the running program's windows. The demo setup makes the books, the
// program starts, the file window takes a firm and a statement date, Load fills the review
// grid; the user types payees and an account, splits the sale of ACME over its two lots,
// chooses a month with the menu and with a toolbar button, posts (adding the bought
// security's account in the chart window from the add-account question), looks at the
// summary and the positions, and closes with a row left unposted. After each step that
// writes, the books are read back.
#include "accounts/select/act_find.h"
#include "accounts/select/act_list_table.h"
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/core/sql_connection.h"
#include "engine/rows/post_checks.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/row_payee_account.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_views.h"
#include "platform/ini/profile.h"
#include "platform/vb/vb_number.h"
#include "review/frmMVPositions.h"
#include "review/frmMVSum.h"
#include "shell/globals.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_sell.h"
#include "program_runs.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace mv;

namespace {

struct RoadEngine {
    db::Engine engine;
    const char* name;
};

using programtest::SummaryWatcher;
using programtest::TypeIntoBox;

class DemoRoad : public ::testing::TestWithParam<RoadEngine> {
protected:
    void SetUp() override {
        if (GetParam().engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), GetParam().engine, database_));
        // The month buttons on the toolbar, as a user who customised it keeps them.
        ASSERT_TRUE(ini::WritePrivateProfileString("Maravel", QStringLiteral("TBPreference"),
                                                   QStringLiteral("Post:Open:Split:Jan:Feb:Mar:Apr:Options:Close:"),
                                                   dir_.filePath("QMWIN.INI")));
        ASSERT_TRUE(ini::WritePrivateProfileString("Maravel", QStringLiteral("ToolBar"), QStringLiteral("1"),
                                                   dir_.filePath("QMWIN.INI")));
        ASSERT_TRUE(ini::WritePrivateProfileString("Maravel", QStringLiteral("ToolBarText"), QStringLiteral("1"),
                                                   dir_.filePath("QMWIN.INI")));
        frmMVTrn::SetExitHandler([this] { ++exits_; });
        InstallProgramHooks();
    }
    // The books of this run are gone with its folder, and so is what the program keeps of them.
    void TearDown() override { programtest::EndProgramRun(); }
    QString CommandLine() const { return programtest::DemoCommandLine(dir_.path()); }
    static frmMVTrn* Main() { return programtest::MainWindow(); }
    static QWidget* Visible(const QString& objectName) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == objectName && w->isVisible()) return w;
        return nullptr;
    }
    static double Scalar(const QString& sql) { return programtest::Scalar(sql); }
    // The review row whose statement code is this one (the first from the top).
    static int RowWithCode(const QString& code) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawCode, r).trimmed() == code && !ReviewGrid().RowHiddenAt(r)) return r;
        return 0;
    }
    // The review row of the statement's line with this name.
    static int RowNamed(const QString& name) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawName, r).startsWith(name)) return r;
        return 0;
    }
    static QString Shows(frmMVTrn* w, int row, int col) { return hands::CellShows(w->grdMVTrn, row - 1, col - 1).trimmed(); }
    // Chooses a firm in the file window: its Change Firm button, then the firm's line in the list.
    static void ChooseFirm(frmMVPrices* files, const QString& firm, bool& chosen) {
        hands::WhenShown("frmListbox", [firm, &chosen](QWidget* box) {
            auto* list = box->findChild<QListWidget*>("lstListBox");
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == firm) {
                    hands::ClickCell(list, i, 0);
                    chosen = hands::ClickButton(box, "OK");
                    return;
                }
            ADD_FAILURE() << "no firm " << firm.toStdString();
            hands::ClickButton(box, "Cancel");
        });
        EXPECT_TRUE(hands::ClickButton(files, files->cmdMVPrices[5]->objectName()));
    }

    // Starts the program and loads the demo's statement of March 18 through the file window,
    // as a newcomer does: the main window, shown and active.
    frmMVTrn* LoadTheSaleStatement() {
        bool firmChosen = false;
        hands::WhenShown("frmMVPrices", [&](QWidget* window) {
            auto* files = static_cast<frmMVPrices*>(window);
            hands::Show(files);
            ChooseFirm(files, "(any other OFX/QFX broker)", firmChosen);
            hands::Show(files);
            QTest::mouseClick(files->txtMVPrices[0], Qt::LeftButton);
            hands::Press(files, Qt::Key_Home);
            hands::Press(files, Qt::Key_End, Qt::ShiftModifier);
            hands::Type(files, "Mar 18 26");
            hands::Press(files, Qt::Key_Tab);
            EXPECT_TRUE(hands::ClickButton(files, files->cmdMVPrices[4]->objectName()));
        });
        if (!StartUp(CommandLine())) return nullptr;
        EXPECT_TRUE(firmChosen);
        frmMVTrn* w = Main();
        if (w) hands::Show(w);
        return w;
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    int exits_ = 0;
};

} // namespace

TEST_P(DemoRoad, TheStatementWithASaleOverTwoLotsIsWalkedByHand) {
    testsupport::ScopedPrompter prompter;
    SummaryWatcher summaries;
    const QString downloads = dir_.filePath("Downloads");

    // ---- The file window: the firm chosen from its list, the statement by its date, Load.
    bool firmChosen = false;
    QString fileShown;
    hands::WhenShown("frmMVPrices", [&](QWidget* window) {
        auto* files = static_cast<frmMVPrices*>(window);
        hands::Show(files);
        ChooseFirm(files, "(any other OFX/QFX broker)", firmChosen);
        EXPECT_EQ(files->lblBroker->text(), "(any other OFX/QFX broker)");
        hands::Show(files); // active again once the list is gone
        // The date box: its text selected with the keys (Ctrl+A is the window's Load), the
        // statement's date typed over it.
        QTest::mouseClick(files->txtMVPrices[0], Qt::LeftButton);
        hands::Press(files, Qt::Key_Home);
        hands::Press(files, Qt::Key_End, Qt::ShiftModifier);
        hands::Type(files, "Mar 18 26");
        hands::Press(files, Qt::Key_Tab);
        fileShown = files->lblFileName[0]->text();
        EXPECT_TRUE(hands::ClickButton(files, files->cmdMVPrices[4]->objectName()));
    });
    ASSERT_TRUE(StartUp(CommandLine()));
    EXPECT_TRUE(firmChosen);
    EXPECT_EQ(fileShown.toStdString(), (downloads + "/fx031826.ofx").toStdString());
    frmMVTrn* w = Main();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(exits_, 0);
    ASSERT_TRUE(prompter.Boxes().empty()) << prompter.Boxes()[0].prompt.toStdString();
    EXPECT_TRUE(w->windowTitle().endsWith("fx031826.ofx"));
    EXPECT_EQ(summaries.Shown(), 1); // after the load
    hands::Show(w);
    // The books as the demo makes them balance: the lots open the year against equity.
    programtest::ExpectBooksBalance(SQLConn());

    // ---- The review grid: the buy of a new security, the sale, and the interest.
    ASSERT_EQ(ReviewGrid().DataRowCnt(), 3);
    const int buy = RowWithCode("by");
    int interest = RowNamed("Interest on cash balance");
    int sell = RowWithCode("sl");
    ASSERT_GT(buy, 0);
    ASSERT_GT(sell, 0);
    ASSERT_GT(interest, 0);
    // The interest's payee is remembered: it comes up with payee and account.
    EXPECT_EQ(Shows(w, interest, ColPayee).toStdString(), "Cash Interest");
    EXPECT_EQ(Shows(w, interest, ColAccount).toStdString(), "Interest Income");
    // The buy proposes an account of its own for the new security.
    const QString proposed = GetTrnCell(ColAccount, buy).trimmed();
    EXPECT_TRUE(proposed.contains("UMBR")) << proposed.toStdString();
    EXPECT_TRUE(GetTrnCell(ColActNo, buy).trimmed().isEmpty()) << GetTrnCell(ColActNo, buy).toStdString() << " " << proposed.toStdString();

    // The user types the broker as payee of both trades.
    TypeIntoBox(w, w->cboPayee, buy, ColPayee, "Demo Brokerage");
    TypeIntoBox(w, w->cboPayee, sell, ColPayee, "Demo Brokerage");
    EXPECT_EQ(Shows(w, buy, ColPayee).toStdString(), "Demo Brokerage");
    EXPECT_EQ(GetTrnCell(ColPayNo, buy).trimmed(), "4");
    EXPECT_EQ(Shows(w, sell, ColPayee).toStdString(), "Demo Brokerage") << GetTrnCell(ColPayee, sell).toStdString() << "|" << GetTrnCell(ColAccount, sell).toStdString() << "|" << GetTrnCell(ColPayee, buy).toStdString() << "|" << GetTrnCell(ColAccount, buy).toStdString() << "|" << ReviewGrid().DataRowCnt();
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();

    // ---- The sale split over the two lots: FIFO takes all of the first and ten of the second.
    QStringList lotQty;
    QString lotCaption;
    hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
        auto* lots = static_cast<frmMVSplitSecActList*>(window);
        lotCaption = lots->windowTitle();
        EXPECT_TRUE(hands::ClickButton(lots, "FIFO"));
        for (int r = 1; r < lots->flexActList->Rows(); ++r)
            if (!lots->flexActList->RowHidden(r))
                lotQty << lots->flexActList->TextMatrix(r, LotName) + "=" + lots->flexActList->TextMatrix(r, LotQtyToSell);
        EXPECT_TRUE(hands::ClickButton(lots, "OK"));
    });
    hands::ClickCell(w->grdMVTrn, sell - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    EXPECT_EQ(lotCaption.toStdString(), "Split Sell Transaction - Symbol ACME");
    EXPECT_EQ(lotQty.join(", ").toStdString(), "ACME Corp Lot 2024=40, ACME Corp Lot 2025=10");
    ASSERT_EQ(ReviewGrid().DataRowCnt(), 4);
    sell = RowWithCode("sl");
    const int sell2 = sell + 1;
    interest = RowNamed("Interest on cash balance");
    EXPECT_EQ(interest, sell2 + 1);
    EXPECT_EQ(Shows(w, sell, ColAccount).toStdString(), "ACME Corp Lot 2024");
    EXPECT_EQ(Shows(w, sell2, ColAccount).toStdString(), "ACME Corp Lot 2025");
    EXPECT_EQ(vb::Val(GetTrnCell(ColQty, sell)), 40);
    EXPECT_EQ(vb::Val(GetTrnCell(ColQty, sell2)), 10);
    EXPECT_NEAR(vb::Val(GetTrnCell(ColDeposit, sell).remove(',')), 2396.00, 0.005);
    EXPECT_NEAR(vb::Val(GetTrnCell(ColDeposit, sell2).remove(',')), 599.00, 0.005);
    // Held since 2024: long-term; bought last November: short-term.
    EXPECT_EQ(Shows(w, sell, ColCapGainAccount).toStdString(), "Long-Term Capital Gains");
    EXPECT_EQ(Shows(w, sell2, ColCapGainAccount).toStdString(), "Short-Term Capital Gains");
    EXPECT_NEAR(vb::Val(GetTrnCell(ColCapGainAmt, sell).remove(',')), 796.00, 0.005);
    EXPECT_NEAR(vb::Val(GetTrnCell(ColCapGainAmt, sell2).remove(',')), 99.00, 0.005);

    // ---- The month: February from the menu, then March from its toolbar button.
    ASSERT_TRUE(hands::ClickMenu(w, "File|Month|February"));
    EXPECT_EQ(CurMonthNo, 2);
    EXPECT_TRUE(w->mnuMmm[2]->isChecked());
    ASSERT_TRUE(hands::ClickToolButton(w->tbrToolbar, "Mar"));
    EXPECT_EQ(CurMonthNo, 3);
    EXPECT_TRUE(w->mnuMmm[3]->isChecked());
    EXPECT_FALSE(w->mnuMmm[2]->isChecked());

    // The interest stays for later: its Post? box is unchecked (a click on the box, or the
    // space bar where the click only made the cell current).
    hands::Show(w); // the main window is active again after the pop-ups
    hands::ClickCell(w->grdMVTrn, interest - 1, ColPost - 1);
    if (IsPostChecked(interest)) hands::Press(w, Qt::Key_Space);
    EXPECT_FALSE(IsPostChecked(interest));
    EXPECT_TRUE(IsPostChecked(buy));
    EXPECT_TRUE(IsPostChecked(sell));
    EXPECT_TRUE(IsPostChecked(sell2));

    // ---- Post: the buy's account is made under Securities (the options say so), the
    // sale's two lot rows post with their gains.
    prompter.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickToolButton(w->tbrToolbar, "Post"));
    ASSERT_GE(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes().back().prompt.toStdString(), "Post 3 Transactions for Mar?");

    // The books: the new security's account holds the 20 shares bought; the sale's two
    // lots were posted in March with their gains in the long- and short-term accounts.
    const double umbr = Scalar("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name LIKE '%UMBR%'");
    ASSERT_GT(umbr, 0) << "the bought security's account";
    EXPECT_EQ(Scalar("SELECT Account_Code FROM Accounts WHERE Entity_No = 1 AND Account_No = " + QString::number(umbr)),
              2000);
    EXPECT_EQ(Scalar("SELECT Qty3 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = " +
                     QString::number(umbr)),
              20);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Mth = 3"),
              Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"));
    EXPECT_GT(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 0);
    // The first lot is sold whole, the second keeps 20 shares and two thirds of its basis.
    EXPECT_EQ(Scalar("SELECT Balance3 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = 10"), 0);
    EXPECT_EQ(Scalar("SELECT Qty FROM Accounts WHERE Entity_No = 1 AND Account_No = 11"), 20);
    EXPECT_EQ(Scalar("SELECT Balance3 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = 11"), 1000);
    EXPECT_NEAR(Scalar("SELECT Balance3 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = 13"), -796,
                0.5);
    EXPECT_NEAR(Scalar("SELECT Balance3 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = 12"), -99,
                0.5);
    programtest::ExpectBooksBalance(SQLConn());
    // The rows posted read Posted; the interest waits.
    EXPECT_EQ(GetTrnCell(ColPost, buy).toStdString(), "Posted");
    EXPECT_EQ(GetTrnCell(ColPost, sell).toStdString(), "Posted");
    EXPECT_NE(GetTrnCell(ColPost, interest).toStdString(), "Posted");
    EXPECT_EQ(summaries.Shown(), 2); // and after posting
    // The posted statement was renamed (the account's options say so): the title follows.
    EXPECT_TRUE(QFileInfo::exists(downloads + "/fx031826.of9"));
    EXPECT_TRUE(w->windowTitle().endsWith("fx031826.of9")) << w->windowTitle().toStdString();

    // ---- The summary from the View menu, and the positions from Tools.
    ASSERT_TRUE(hands::ClickMenu(w, "View|Transactions Summary..."));
    ASSERT_EQ(summaries.Shown(), 3);
    const QString summary = summaries.Last().join('\n');
    // Loaded, posted (number and amount) and not posted: the sale is one of the broker's
    // transactions, though split over two lot rows, and posted whole; the interest is loaded
    // and not posted. No row is left over as "Invalid".
    EXPECT_TRUE(summary.contains("3|Sell|1|2,995.00|1|2,995.00||0.00")) << summary.toStdString();
    EXPECT_FALSE(summary.contains("Invalid")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("3|Buy|1|-505.00|1|-505.00||0.00")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("1|Deposit|1|1.25||0.00|1|1.25")) << summary.toStdString();
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Positions..."));
    QWidget* positions = Visible("frmMVPositions");
    ASSERT_NE(positions, nullptr);
    QAbstractItemView* grid = static_cast<frmMVPositions*>(positions)->flexMVPositions;
    QStringList shown;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            shown << hands::CellShows(grid, r, c).trimmed();
    hands::Show(w);

    // ---- An account the books lack, typed for the interest: the add-account question's
    // Chart of Accounts button opens the chart window, where the user adds it under the
    // dividends and interest category.
    QString question;
    bool charted = false;
    QStringList proposedNames;
    QTimer accountBox;
    accountBox.setInterval(5);
    QObject::connect(&accountBox, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != "frmActBox" || !modal->isVisible()) return;
        if (auto* combo = modal->findChild<QComboBox*>()) proposedNames << combo->currentText().trimmed();
        hands::ClickButton(modal, "cmdActBox_4");
    });
    accountBox.start();
    hands::WhenShown("frmAlertB3", [&](QWidget* box) {
        if (auto* label = box->findChild<QLabel*>("lblAlertB3")) question = label->text();
        // Over the main window it is about, not somewhere on the screen.
        EXPECT_TRUE(box->parentWidget() && box->parentWidget()->objectName() == "frmMVTrn");
        hands::WhenShown("frmCOA", [&](QWidget* chart) {
            auto* tree = chart->findChild<QTreeWidget*>("tvwCOA");
            ASSERT_NE(tree, nullptr);
            QTreeWidgetItem* category = nullptr;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->text(0).trimmed().startsWith("Dividends and Interest")) category = *it;
            ASSERT_NE(category, nullptr);
            EXPECT_TRUE(hands::ClickTreeItem(tree, category));
            EXPECT_TRUE(hands::ClickMenu(chart, "Chart|Add Account..."));
            charted = true;
            EXPECT_TRUE(hands::ClickMenu(chart, "File|Close"));
        });
        EXPECT_TRUE(hands::ClickButton(box, "Chart of Accounts"));
    });
    TypeIntoBox(w, w->cboAccount, interest, ColAccount, "Bank Interest");
    accountBox.stop();
    EXPECT_TRUE(question.contains("not found.")) << question.toStdString();
    EXPECT_TRUE(charted);
    // The demo keeps names as typed, as its own are written.
    const double added = Scalar("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = 'Bank Interest'");
    ASSERT_GT(added, 0) << proposedNames.join(',').toStdString();
    EXPECT_EQ(Scalar("SELECT Account_Code FROM Accounts WHERE Entity_No = 1 AND Account_No = " + QString::number(added)),
              20100);
    EXPECT_EQ(Shows(w, interest, ColAccount).toStdString(), "Bank Interest");
    EXPECT_EQ(vb::Val(GetTrnCell(ColActNo, interest)), added);

    // ---- Close with the interest unposted: the statement's unposted file keeps it, and the
    // user is told where.
    const size_t boxes = prompter.Boxes().size();
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Close"));
    EXPECT_EQ(exits_, 1);
    ASSERT_EQ(prompter.Boxes().size(), boxes + 1);
    EXPECT_TRUE(prompter.LastBox().prompt.contains(downloads + "/fx031826.unp")) << prompter.LastBox().prompt.toStdString();
    QFile unposted(downloads + "/fx031826.unp");
    ASSERT_TRUE(unposted.open(QIODevice::ReadOnly));
    const QByteArray kept = unposted.readAll();
    EXPECT_TRUE(kept.contains("Interest on cash balance"));
    EXPECT_TRUE(kept.contains("26=Bank%20Interest")) << kept.toStdString(); // the account typed after posting
    EXPECT_FALSE(kept.contains("Sold ACME Corp"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Account_No = " + QString::number(added)),
              0);
}

// One click on a row's Post? box takes effect whatever the user was doing on the row just
// before: a payee the books lack added through the New Payee/Payor window (the click itself
// ending the typing, or Tab), a payee of the books typed into the empty cell with or without
// Enter, an account typed, a sale split over its lots with Split Sell. A click while a name is
// still being typed ticks the box as the user saw it (unticked); after a finished edit it turns
// the box over. The status bar keeps no reason that no longer holds.
TEST_P(DemoRoad, OneClickOnPostTakesEffectWhateverWasJustDoneOnTheRow) {
    testsupport::ScopedPrompter prompter;
    SummaryWatcher summaries;
    frmMVTrn* w = LoadTheSaleStatement();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(ReviewGrid().DataRowCnt(), 3);
    enum Step { NewPayeeByTheClick, NewPayeeTab, PayeeNoEnter, PayeeEnter, AccountNoEnter, SplitSell };
    const struct {
        const char* name;
        const char* code; // the statement code of the row ("in": the interest's row)
        Step step;
    } cases[] = {
        {"a payee the books lack typed, the click ends it: New Payee/Payor's OK", "by", NewPayeeByTheClick},
        {"a payee the books lack typed and Tab: New Payee/Payor's OK", "by", NewPayeeTab},
        {"a payee of the books typed into the empty cell, no Enter", "by", PayeeNoEnter},
        {"a payee of the books typed into the empty cell and Enter", "by", PayeeEnter},
        {"an account of the books typed into the empty cell, no Enter", "in", AccountNoEnter},
        {"the sale split over its lots, Split Sell's OK", "sl", SplitSell},
    };
    int added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int row = QString(c.code) == "in" ? RowNamed("Interest on cash balance") : RowWithCode(c.code);
        ASSERT_GT(row, 0);
        hands::Show(w);
        // The row starts without the payee (or the account) the step gives it, and unticked.
        if (c.step == AccountNoEnter)
            SetRowAccount(row, QString(), 0);
        else if (c.step != SplitSell)
            SetRowPayee(row, QString(), 0);
        UncheckPostRow(row);
        hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
        ClearStatusText();
        bool dialogOk = false;
        if (c.step == NewPayeeByTheClick || c.step == NewPayeeTab) {
            // Yes to the question whether to add it, then OK in the New Payee/Payor window.
            hands::WhenShown("frmAlertB3", [&](QWidget* question) {
                hands::WhenShown("frmChgPayName", [&](QWidget* box) {
                    EXPECT_EQ(box->windowTitle().toStdString(), "New Payee/Payor");
                    dialogOk = hands::ClickButton(box, "OK");
                });
                EXPECT_TRUE(hands::ClickButton(question, "cmdAlertB3_1"));
            });
        }
        switch (c.step) {
        case NewPayeeByTheClick:
        case NewPayeeTab:
            ++added;
            hands::ClickCell(w->grdMVTrn, row - 1, ColPayee - 1);
            ASSERT_TRUE(w->cboPayee->hasFocus());
            hands::Type(w, added == 1 ? "Corner Broker" : "Harbor Broker");
            if (c.step == NewPayeeTab) {
                hands::Press(w, Qt::Key_Tab);
                hands::Settle();
                EXPECT_TRUE(dialogOk);
            }
            break;
        case PayeeNoEnter:
        case PayeeEnter:
            hands::ClickCell(w->grdMVTrn, row - 1, ColPayee - 1);
            ASSERT_TRUE(w->cboPayee->hasFocus());
            hands::Type(w, "Demo Brokerage");
            if (c.step == PayeeEnter) hands::Press(w, Qt::Key_Return);
            break;
        case AccountNoEnter:
            hands::ClickCell(w->grdMVTrn, row - 1, ColAccount - 1);
            ASSERT_TRUE(w->cboAccount->hasFocus());
            hands::Type(w, "Interest Income");
            break;
        case SplitSell:
            // The sale's payee typed first, as the newcomer does; the split is made from its date.
            TypeIntoBox(w, w->cboPayee, row, ColPayee, "Demo Brokerage");
            hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
            UncheckPostRow(row);
            hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
                EXPECT_TRUE(hands::ClickButton(window, "FIFO"));
                dialogOk = hands::ClickButton(window, "OK");
            });
            ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
            hands::Show(w);
            EXPECT_TRUE(dialogOk);
            ASSERT_EQ(ReviewGrid().DataRowCnt(), 4);
            row = RowWithCode(c.code);
            // Split Sell leaves no editor open on the row: the current cell is the date's.
            EXPECT_FALSE(w->grdMVTrn->IsEditing());
            EXPECT_FALSE(w->cboPayee->hasFocus());
            EXPECT_FALSE(w->cboAccount->hasFocus());
            break;
        }
        // The box as the user sees it before the click (a name still being typed has not
        // judged it yet).
        const bool shown = IsPostChecked(row);
        ASSERT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, row - 1, ColPost - 1));
        hands::Settle();
        if (c.step == NewPayeeByTheClick) EXPECT_TRUE(dialogOk);
        EXPECT_EQ(IsPostChecked(row), !shown) << "status: " << GetStatusText().toStdString();
        if (IsPostChecked(row))
            EXPECT_FALSE(GetStatusText().startsWith("Transaction cannot be posted")) << GetStatusText().toStdString();
        EXPECT_FALSE(GetTrnCell(c.step == AccountNoEnter ? ColAccount : ColPayee, row).trimmed().isEmpty());
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Payee WHERE Entity_No = 1 AND Pay_Name IN ('Corner Broker', "
                     "'Harbor Broker')"),
              2);
}

INSTANTIATE_TEST_SUITE_P(Engines, DemoRoad,
                         ::testing::Values(RoadEngine{db::Engine::SQLite, "SQLite"},
                                           RoadEngine{db::Engine::MariaDB, "MariaDB"}),
                         [](const ::testing::TestParamInfo<RoadEngine>& info) { return std::string(info.param.name); });
