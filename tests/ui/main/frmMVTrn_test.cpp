#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/spread_helpers.h"

#include "engine/engine_hooks.h"
#include "engine/post_checks.h"
#include "engine/review_view.h"
#include "engine/stmt_context.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "platform/desktop/chooser.h"
#include "platform/desktop/help_viewer.h"
#include "platform/grid/grid_views.h"
#include "platform/vb/vb_number.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "support/scripted.h"

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWindow>
#include <gtest/gtest.h>

using namespace mv;

namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        frmMVTrn::SetExitHandler([this] { ++exits; });
        help.Install();
        // What an earlier window or test left: globals, the fiscal calendar, the grids' rows.
        ResetProgramGlobals();
        ResetCalendar();
        ResetTrnEngine();
        ReviewGrid().Reset();
        ExistingGrid().Reset();
        CurMonthNo = 3;
        // No database here: every list the engine loads comes from these.
        EngineLoaders().actIdxReadAll = [](std::vector<qint32>& l) { l.assign(1, 0); };
        EngineLoaders().payIdxReadAll = [](std::vector<qint32>&) {};
        EngineLoaders().maxActNo = [] { return 50L; };
        InitTrnEngine(5, 3);
    }
    void TearDown() override {
        frmMVTrn::SetExitHandler(nullptr);
        frmMVTrn::Rights() = frmMVTrn::RightsSet();
        ResetCalendar();
    }

    // Review rows: dividends ("Dep") and fees ("Chg"), each valid for posting.
    static void FillRows(int rows) {
        SetupTrnGrid();
        auto& g = ReviewGrid();
        g.SetMaxRows(rows);
        ExistingGrid().SetMaxRows(0);
        for (int r = 1; r <= rows; ++r) {
            const bool dep = r % 2 == 1;
            SetTrnCell(ColRawCode, r, dep ? "dv" : "mf");
            SetTrnCell(ColRawDate, r, "03/15/2026");
            SetTrnCell(ColRawAmount, r, QString::number(r * 10));
            SetTrnCell(ColID, r, dep ? "Dep" : "Chg");
            SetTrnCell(ColDate, r, "03/15/2026");
            SetTrnCell(ColPayee, r, QString("Payer %1").arg(r));
            SetTrnCell(ColPayNo, r, QString::number(r));
            SetTrnCell(ColStatus, r, "C");
            SetTrnCell(dep ? ColDeposit : ColCharge, r, QString::number(r * 10) + ".00");
            SetTrnCell(ColAccount, r, "Dividends");
            SetTrnCell(ColActNo, r, "20");
        }
    }
    QString IniText() const {
        QFile f(dir.path() + "/QMWIN.INI");
        if (!f.open(QIODevice::ReadOnly)) return QString();
        return QString::fromLatin1(f.readAll());
    }

    QTemporaryDir dir;
    desk::RecordingHelpViewer help;
    int exits = 0;
};

} // namespace

TEST_F(MainWindow, HasItsCaptionMenusPanesAndGrids) {
    frmMVTrn w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Maravel Transactions");
    EXPECT_EQ(w.objectName(), "frmMVTrn");
    for (const char* name : {"mnuFilePost",
                             "mnuFileOpen",
                             "mnuFileSave",
                             "mnuMmm_1",
                             "mnuMmm_12",
                             "mnuPrevMth",
                             "mnuNextMth",
                             "mnuFilePrint",
                             "mnuFilePrintExisting",
                             "mnuFileClose",
                             "mnuEditCopy",
                             "mnuFind",
                             "mnuFindNext",
                             "mnuFindNextUnresolved",
                             "mnuEditCheckall",
                             "mnuEditUncheckall",
                             "mnuAllowEdit",
                             "mnuSubtotal",
                             "mnuViewRowNo",
                             "mnuViewMatched",
                             "mnuViewBrokerStmt",
                             "mnuViewPayNo",
                             "mnuViewActNo",
                             "mnuFont",
                             "mnuSplitTrn",
                             "mnuPositions",
                             "mnuToolsCOA",
                             "mnuShowToolBar",
                             "mnuSoftwareUpdateReminder",
                             "mnuHelpAbout",
                             "mnuHelp_1",
                             "mnupuTotal",
                             "mnupuSort",
                             "mnupuSplit"})
        EXPECT_NE(w.findChild<QAction*>(name), nullptr) << name;
    for (const char* name : {"fraBrokerStmt", "fraGrd", "fraQMTrn"})
        EXPECT_NE(w.findChild<QGroupBox*>(name), nullptr) << name;
    EXPECT_NE(w.findChild<vb::SpreadView*>("grdMVTrn"), nullptr);
    EXPECT_NE(w.findChild<vb::SpreadView*>("grdQMTrn"), nullptr);
    EXPECT_NE(w.findChild<QLabel*>("lblBrokerStmt_12"), nullptr);
    EXPECT_EQ(w.grdMVTrn->Grid(), &ReviewGrid()); // the engine's model, not a copy
    EXPECT_EQ(w.fraGrd->title(), "New &Maravel Transactions");
    EXPECT_EQ(w.mnuFileOpen->text(), "&Open Maravel File...");
    EXPECT_EQ(w.mnuMVTranOptions->text(), "Maravel Transaction &Options...");
    EXPECT_EQ(w.mnuHelpAbout->text(), "&About Maravel Transactions...");
    EXPECT_FALSE(w.mnuFilePost->isEnabled());
    EXPECT_FALSE(w.mnuFilePrintExisting->isEnabled());
    EXPECT_FALSE(w.mnuFileOpen->isEnabled()); // no file-selection window to open one with
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(w.mnuHelp[2]->isVisible());
    EXPECT_FALSE(w.grdQMTrn->isVisible()); // hidden until the existing transactions are read
}

TEST_F(MainWindow, EmptySettingsGiveTheDesignLayout) {
    frmMVTrn w;
    // Tall enough that the share alone leaves each grid its rows (a smaller window keeps a few
    // rows of the existing grid in sight: DefaultSizeWindow).
    w.resize(900, 1400);
    w.show();
    EXPECT_TRUE(w.mnuShowStatusBar->isChecked());
    EXPECT_FALSE(w.mnuViewInvestmentData->isChecked());
    EXPECT_FALSE(w.mnuViewRowNo->isChecked());
    EXPECT_TRUE(w.mnuViewMatched->isChecked());
    EXPECT_TRUE(w.mnuViewBrokerStmt->isChecked());
    EXPECT_FALSE(w.mnuViewPayNo->isChecked());
    EXPECT_FALSE(w.mnuViewActNo->isChecked());
    EXPECT_TRUE(w.mnuViewTransSummaryAfterLoad->isChecked());
    EXPECT_TRUE(w.mnuViewTransSummaryAfterPost->isChecked());
    EXPECT_FALSE(w.mnuAllowEdit->isChecked());
    EXPECT_TRUE(w.mnuSoftwareUpdateReminder->isChecked());
    EXPECT_EQ(w.SplitPercent, 86);
    EXPECT_TRUE(w.fraBrokerStmt->isVisible());
    EXPECT_TRUE(w.statusBar()->isVisible());
    // The review grid takes 86 % of the room below the pane less one and a half splitter
    // heights (5 pixels); the existing frame follows the splitter down to the bottom.
    const int room = w.fraGrd->height();
    ASSERT_EQ(w.picSplit->height(), 5);
    const double splitTwips = std::floor(86 * std::nearbyint(room * 15 - 75 - 37.5) / 100);
    EXPECT_EQ(w.picSplit->y(), int(std::nearbyint(splitTwips / 15)));
    EXPECT_EQ(w.fraQMTrn->y() + w.fraQMTrn->height(), room);
    EXPECT_LT(w.grdMVTrn->y() + w.grdMVTrn->height(), w.picSplit->y() + 1);
}

TEST_F(MainWindow, SplitSettingOutsideItsRangeGives86) {
    const struct {
        const char* stored;
        int expected;
    } cases[] = {{"0", 86}, {"101", 86}, {"abc", 86}, {"1", 1}, {"100", 100}, {"40", 40}};
    for (const auto& c : cases) {
        WriteQMWinIni("Maravel", "Split", c.stored);
        frmMVTrn w;
        w.show();
        EXPECT_EQ(w.SplitPercent, c.expected) << c.stored;
    }
}

TEST_F(MainWindow, ClosingWritesTheViewKeysAndColumnWidthsInOrder) {
    frmMVTrn w;
    w.show();
    FillRows(2);
    ReviewGrid().SetColWidth(3, 1500);
    w.mnuViewRowNo->trigger();
    w.SplitPercent = 55;
    w.mnuFileClose->trigger();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(help.closes, 1);
    const QString ini = IniText();
    const char* keys[] = {"StatusBar=1",
                          "ViewBrokerTransactions=0",
                          "ViewRowNo=1",
                          "ViewMatch=1",
                          "ViewBrokerStmt=1",
                          "ViewPayNo=0",
                          "ViewActNo=0",
                          "ViewTransactionSummary=1",
                          "ViewTransactionSummaryafterPost=1",
                          "Edit=0",
                          "Split=55",
                          "[Maravel Transactions]",
                          "ColWidth1=",
                          "ColWidth2=",
                          "ColWidth3=1500",
                          "ColWidth37="};
    int at = 0;
    for (const char* key : keys) {
        const int found = int(ini.indexOf(QString::fromLatin1(key), at));
        ASSERT_GE(found, 0) << key << "\n" << ini.toStdString();
        at = found + 1;
    }
    EXPECT_FALSE(ini.contains("ColWidth38="));
    // The next run reads them back: row numbers on, the stored width restored.
    ReviewGrid().SetColWidth(3, 900);
    frmMVTrn again;
    again.show();
    EXPECT_TRUE(again.mnuViewRowNo->isChecked());
    EXPECT_EQ(again.SplitPercent, 55);
    again.ReadColumnWidths();
    EXPECT_EQ(ReviewGrid().ColWidth(3), 1500);
    EXPECT_EQ(ExistingGrid().ColWidth(3), 1500);
}

TEST_F(MainWindow, PostCheckStaysOnlyOnAValidUnmatchedRow) {
    frmMVTrn w;
    w.show();
    FillRows(3);
    SetTrnCell(ColDate, 2, "");   // invalid: no date
    SetTrnCell(ColMatch, 3, "1"); // matched
    SetTrnCell(ColMatchNo, 3, "7");
    w.GotoFirstShownRow();
    QApplication::setActiveWindow(&w);
    for (int row = 1; row <= 3; ++row) {
        UncheckPostRow(row);
        ReviewGrid().MoveActiveCell(ColPost, row);
        w.grdMVTrn->setFocus();
        QTest::keyClick(w.grdMVTrn, Qt::Key_Space);
    }
    EXPECT_TRUE(IsPostChecked(1));
    EXPECT_FALSE(IsPostChecked(2));
    EXPECT_FALSE(IsPostChecked(3));
}

TEST_F(MainWindow, TotalOfDepositAndChargeGivesBothAndTheNet) {
    frmMVTrn w;
    w.show();
    FillRows(4);
    // Hidden rows are not totalled, the first row of the block neither.
    ReviewGrid().SetRowHiddenAt(1, true);
    ReviewGrid().SetRowHiddenAt(3, true);
    ReviewGrid().SelectBlock(ColDeposit, 1, ColCharge, 4);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    w.mnupuTotal->setEnabled(true);
    w.mnupuTotal->trigger();
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().title, "Total");
    EXPECT_EQ(prompter.LastBox().prompt, "Total Deposit is: .00\r\n"
                                         "Total Charge is:  60.00\r\n"
                                         "Net Total is:         -60.00\r\n"
                                         "     for  2 transactions.");
    ReviewGrid().SetRowHiddenAt(1, false);
    EXPECT_EQ(TotalText(ReviewGrid(), ColDeposit, 1, ColCharge, 4),
              "Total Deposit is: 10.00\r\nTotal Charge is:  60.00\r\nNet Total is:         -50.00\r\n"
              "     for  3 transactions.");
    // Three columns selected: the first and the last are totalled.
    EXPECT_EQ(TotalText(ReviewGrid(), ColStatus, 1, ColCharge, 4).left(24), "Total Status is: .00\r\nTo");
    // One column, one row: singular, the amount on its own line.
    EXPECT_EQ(TotalText(ReviewGrid(), ColDeposit, 2, ColDeposit, 2),
              "Total Deposit is: \r\n     .00\r\n     for  1 transaction.");
    // An empty grid has nothing to total.
    ReviewGrid().SetMaxRows(0);
    prompter.Answer(vb::vbOK);
    w.DisplayTotalAmt(ReviewGrid());
    EXPECT_EQ(prompter.LastBox().prompt, "No more transactions.");
}

TEST_F(MainWindow, MonthItemsFollowAFiscalYearStartingInJuly) {
    ASSERT_TRUE(ApplyEntityCalendar("JulAugSepOctNovDecJanFebMarAprMayJun2026"));
    CurMonthNo = 1;
    frmMVTrn w;
    w.show();
    EXPECT_EQ(w.mnuMmm[1]->text().trimmed(), "Ju&ly");
    EXPECT_EQ(w.mnuMmm[2]->text().trimmed(), "Au&gust");
    EXPECT_EQ(w.mnuMmm[7]->text().trimmed(), "&January");
    EXPECT_EQ(w.mnuMmm[11]->text().trimmed(), "Ma&y");
    EXPECT_EQ(w.mnuMmm[12]->text().trimmed(), "J&une");
    EXPECT_EQ(w.mnuMmm[1]->text().size(), 13); // the name's blanks to 12 characters are kept
    EXPECT_TRUE(w.mnuMmm[1]->isChecked());
    // Prev from the first month goes to the twelfth; Next back to the first.
    w.mnuPrevMth->trigger();
    EXPECT_EQ(CurMonthNo, 12);
    EXPECT_EQ(GetPostMonthNo(), 12);
    int checked = 0;
    for (int i = 1; i <= 12; ++i)
        checked += w.mnuMmm[i]->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(w.mnuMmm[12]->isChecked());
    w.mnuNextMth->trigger();
    EXPECT_EQ(CurMonthNo, 1);
    w.mnuMmm[5]->trigger();
    EXPECT_EQ(CurMonthNo, 5);
    EXPECT_FALSE(w.mnuMmm[1]->isChecked());
}

TEST_F(MainWindow, PostAsksForTheSelectedRowsOfTheMonth) {
    frmMVTrn w;
    w.show();
    FillRows(5);
    for (int r = 1; r <= 5; ++r)
        CheckPostRow(r);
    w.EnablePostCommand(true);
    ReviewGrid().SelectBlock(ColPost, 2, ColPost, 4);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbNo);
    w.mnuFilePost->trigger();
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "Post 3 Selected Transactions for Mar?");
    EXPECT_EQ(PostQuestionText(7, false, 2, 3),
              "Post 7 Transactions for month based on date of each transaction?");
    EXPECT_EQ(PostQuestionText(0, false, 1, 3), "Post 0 Transactions for Mar?");
    // No rows: only the exit question.
    ReviewGrid().SetMaxRows(0);
    prompter.Answer(vb::vbNo);
    w.mnuFilePost->trigger();
    EXPECT_EQ(prompter.LastBox().prompt, "No transactions to post.\r\n\r\nExit Maravel?");
    EXPECT_EQ(exits, 0);
}

TEST_F(MainWindow, InGridBoxKeysMoveAlongTheShownRows) {
    frmMVTrn w;
    w.resize(1000, 700);
    w.show();
    QApplication::setActiveWindow(&w);
    FillRows(30);
    ReviewGrid().SetRowHiddenAt(2, true);
    w.GotoFirstShownRow();
    ASSERT_EQ(w.PayeeComboRow, 1);
    ASSERT_TRUE(w.cboPayee->isVisible());
    QLineEdit* edit = w.cboPayee->lineEdit();
    w.cboPayee->setFocus();
    // The keys go where the user's keys go: to the box, which holds the focus.
    ASSERT_EQ(QApplication::focusWidget(), w.cboPayee);
    // Escape: first the row's payee comes back, then the whole text is selected.
    edit->setText("Somebody New");
    QTest::keyClick(w.cboPayee, Qt::Key_Escape);
    EXPECT_EQ(w.cboPayee->currentText(), "Payer 1");
    edit->deselect();
    QTest::keyClick(w.cboPayee, Qt::Key_Escape);
    EXPECT_EQ(edit->selectedText(), "Payer 1");
    // Down skips the hidden row 2; Up comes back over it.
    QTest::keyClick(w.cboPayee, Qt::Key_Down);
    EXPECT_EQ(w.PayeeComboRow, 3);
    EXPECT_EQ(ReviewGrid().ActiveRow(), 3);
    EXPECT_EQ(ReviewGrid().ActiveCol(), ColPayee);
    EXPECT_EQ(w.cboPayee->currentText(), "Payer 3");
    QTest::keyClick(w.cboPayee, Qt::Key_Up);
    EXPECT_EQ(w.PayeeComboRow, 1);
    // PgDn goes 20 rows down, and no further than the last filled row.
    QTest::keyClick(w.cboPayee, Qt::Key_PageDown);
    EXPECT_EQ(w.PayeeComboRow, 21);
    QTest::keyClick(w.cboPayee, Qt::Key_PageDown);
    EXPECT_EQ(w.PayeeComboRow, 30);
    EXPECT_EQ(ReviewGrid().ActiveRow(), 30);
    QTest::keyClick(w.cboPayee, Qt::Key_PageUp);
    EXPECT_EQ(w.PayeeComboRow, 10);
    // Down on the last shown row stays there.
    QTest::keyClick(w.cboPayee, Qt::Key_PageDown);
    QTest::keyClick(w.cboPayee, Qt::Key_Down);
    EXPECT_EQ(w.PayeeComboRow, 30);
    // Enter with the text unchanged goes to the Pay# cell.
    QTest::keyClick(w.cboPayee, Qt::Key_Return);
    EXPECT_EQ(ReviewGrid().ActiveCol(), ColPayNo);
}

TEST_F(MainWindow, DeleteInThePayeeOrAccountColumnClearsTheWholeAssignment) {
    frmMVTrn w;
    w.show();
    FillRows(3);
    SetTrnCell(ColMatch, 3, "1");
    w.GotoFirstShownRow();
    auto& g = ReviewGrid();
    auto del = [&](int col, int row) {
        g.MoveActiveCell(col, row);
        int key = 46;
        g.RaiseKeyDown(key, 0);
        return key;
    };
    EXPECT_EQ(del(ColPayNo, 1), 0);
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "");
    EXPECT_EQ(GetTrnCell(ColPayNo, 1), "");
    del(ColAccount, 2);
    EXPECT_EQ(GetTrnCell(ColAccount, 2), "");
    EXPECT_EQ(GetTrnCell(ColActNo, 2), "");
    EXPECT_EQ(GetTrnCell(ColPayee, 2), "Payer 2");
    // A matched row keeps its assignment; a locked cell is cleared all the same.
    del(ColAccount, 3);
    EXPECT_EQ(GetTrnCell(ColAccount, 3), "Dividends");
    LockTrnCell(1, ColAccount, true);
    del(ColActNo, 1);
    EXPECT_EQ(GetTrnCell(ColActNo, 1), "");
    // Deposit and the broker columns are never cleared by Delete.
    EXPECT_EQ(del(ColDeposit, 1), 46);
    EXPECT_EQ(GetTrnCell(ColDeposit, 1), "10.00");
}

TEST_F(MainWindow, CommandsFollowTheUsersRightsAndCheckThemAgain) {
    bool denied = true;
    frmMVTrn::Rights().viewCol = [] { return 3L; };
    frmMVTrn::Rights().changeCol = [] { return 5L; };
    frmMVTrn::Rights().noPermission = [&](long, long function) {
        return denied && (function == 408 || function == 208);
    };
    int charts = 0;
    frmMVTrn::Services().showChartOfAccounts = [&] { ++charts; };
    frmMVTrn w;
    w.show();
    EXPECT_FALSE(w.mnuToolsCOA->isEnabled());
    EXPECT_TRUE(w.mnuPeriodicTrans->isEnabled());
    EXPECT_FALSE(w.mnuFont->isEnabled());
    EXPECT_FALSE(w.mnupuFont->isEnabled()); // the pop-up item follows its command
    EXPECT_FALSE(w.mnuAllowEdit->isEnabled());
    EXPECT_FALSE(w.mnuAllowEdit->isChecked());
    // Enabled by some other road, the command still checks the right itself.
    w.mnuToolsCOA->setEnabled(true);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    w.mnuToolsCOA->trigger();
    EXPECT_EQ(charts, 0);
    EXPECT_EQ(prompter.LastBox().prompt, "Permission is not allowed.");
    denied = false;
    w.mnuToolsCOA->trigger();
    EXPECT_EQ(charts, 1);
    frmMVTrn::Services() = frmMVTrn::ServicesSet();
}

TEST_F(MainWindow, SaveUnpostedAsAsksBeforeWritingOverAndRefusesTheStatement) {
    // A statement of our own in the temporary folder, and an existing unposted file.
    const QString statement = dir.path() + "/ML120105.qfx";
    QFile s(statement);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("OFXHEADER:100\r\n");
    s.close();
    EXPECT_EQ(UnpostedProposedName(statement), dir.path() + "/ML120105.unp");
    EXPECT_TRUE(
        UnpostedFilter(UnpostedProposedName(statement)).startsWith("Unposted Files (ML*.unp)|ML*.unp|"));
    EXPECT_TRUE(UnpostedFilter(QString()).startsWith("Unposted Files (xx*.unp)|xx*.unp|"));
    frmMVTrn w;
    w.show();
    // The statement is the open one: its path is the one the dialog must refuse.
    int failed = 0;
    SetTrnFileName(statement, failed);
    ASSERT_EQ(failed, 0);
    desk::ScriptedChooser chooser;
    chooser.Install();
    testsupport::ScopedPrompter prompter;
    const QString other = dir.path() + "/other.unp";
    QFile o(other);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write("keep");
    o.close();
    // The statement's own path is refused, the existing file is asked about (No: choose
    // again), and a new name is taken.
    const QString fresh = dir.path() + "/fresh.unp";
    chooser.SaveFile(statement).SaveFile(other).SaveFile(fresh);
    prompter.Answer(vb::vbOK).Answer(vb::vbNo);
    EXPECT_EQ(w.AskUnpostedFileName(), fresh);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.contains("statement file"));
    EXPECT_EQ(prompter.Boxes()[1].prompt, "File already exists!\r\n" + other + "\r\n\r\nWrite over it?");
    // The dialog proposes the statement's unposted name under the command's plain caption.
    ASSERT_EQ(chooser.Records().size(), 3u);
    EXPECT_EQ(chooser.Records()[0].file.fileName, "ML120105.unp");
    EXPECT_EQ(chooser.Records()[0].file.initialDir, dir.path());
    EXPECT_EQ(chooser.Records()[0].file.title, "Save Unposted Transactions");
    EXPECT_EQ(chooser.Records()[0].file.helpContext, 10103) << "its Help button opens the topic of the command";
    EXPECT_TRUE(chooser.Records()[0].file.filter.startsWith("Unposted Files (ML*.unp)|ML*.unp|"));
    // Cancel in the dialog gives no name.
    chooser.SaveFile(std::nullopt);
    EXPECT_EQ(w.AskUnpostedFileName(), QString());
    QFile kept(other);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep");
}

TEST_F(MainWindow, SplitterShareIsKeptBetween1And100) {
    EXPECT_EQ(SplitPercentOfDrop(-500, 6000, 75), 1);
    EXPECT_EQ(SplitPercentOfDrop(9000, 6000, 75), 100);
    EXPECT_EQ(SplitPercentOfDrop(75 + 5925 / 2, 6000, 75), 50);
    frmMVTrn w;
    w.resize(900, 700);
    w.show();
    w.ApplySplitterDrop(w.fraGrd->height() * 15 * 2); // below the frame
    EXPECT_EQ(w.SplitPercent, 100);
    w.ApplySplitterDrop(0);
    EXPECT_EQ(w.SplitPercent, 1);
}

TEST_F(MainWindow, ExistingGridCommandsLeaveTheReviewRowsAlone) {
    frmMVTrn w;
    w.show();
    FillRows(4);
    w.GotoFirstShownRow();
    ASSERT_EQ(HighlightedNewRow(), 1);
    // The existing grid holds rows of its own; sorting it from the pop-up must not move the
    // review grid's highlight or boxes to the existing grid's row number.
    auto& e = ExistingGrid();
    e.SetMaxRows(3);
    for (int r = 1; r <= 3; ++r)
        e.SetCellRaw(ColDate, r, QString("03/0%1/2026").arg(4 - r));
    e.SetRow(3);
    e.SetCol(ColDate);
    e.SetAction(vb::SS_ACTION_ACTIVE_CELL);
    w.ExistingGridActive = true;
    w.mnupuSort->setEnabled(true);
    w.mnupuSort->trigger();
    EXPECT_EQ(e.CellRaw(ColDate, 1), "03/01/2026");
    EXPECT_EQ(HighlightedNewRow(), 1);
    EXPECT_EQ(w.PayeeComboRow, 1);
}

TEST_F(MainWindow, StatementPaneShowsTheActiveRow) {
    frmMVTrn w;
    w.show();
    FillRows(2);
    SetTrnCell(ColRawAmount, 2, "0.5");
    SetTrnCell(ColRawComment, 2, "Fees & charges");
    SetTrnCell(ColRawSymbol, 2, "");
    SetTrnCell(ColRawCusip, 2, "123456789");
    w.SelectReviewRow(2);
    EXPECT_EQ(w.lblBrokerStmt[3]->text(), "Date: 03/15/2026");
    EXPECT_EQ(w.lblBrokerStmt[6]->text(), "Amount: .50");
    EXPECT_EQ(w.lblBrokerStmt[12]->text(), "Comment: Fees & charges"); // shown as it is
    EXPECT_EQ(w.lblBrokerStmt[5]->text(), "CUSIP: 123456789");
    EXPECT_EQ(w.lblBrokerStmt[10]->text(), "");
    w.SelectReviewRow(0);
    EXPECT_EQ(w.lblBrokerStmt[3]->text(), "");
}

TEST_F(MainWindow, ClickingACellSelectsItsRow) {
    frmMVTrn w;
    w.resize(1000, 700);
    w.show();
    FillRows(4);
    w.GotoFirstShownRow();
    const QRect cell = w.grdMVTrn->visualRect(w.grdMVTrn->Model()->index(2, ColStatus - 1));
    QTest::mouseClick(w.grdMVTrn->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(ReviewGrid().ActiveRow(), 3);
    EXPECT_EQ(HighlightedNewRow(), 3);
    EXPECT_EQ(w.PayeeComboRow, 3);
    EXPECT_EQ(w.AccountComboRow, 3);
    EXPECT_EQ(w.cboPayee->currentText(), "Payer 3");
    EXPECT_EQ(w.lblBrokerStmt[6]->text(), "Amount: 30.00");
    EXPECT_TRUE(ReviewGrid().Info(ColStatus, 3).fontBold); // the active cell is marked
    EXPECT_FALSE(ReviewGrid().Info(ColPost, 1).fontBold);
    // While a new account is being made, the grid keeps its cell.
    w.CellMovesAllowed = false;
    EXPECT_FALSE(ReviewGrid().MoveActiveCell(ColStatus, 1));
    EXPECT_EQ(ReviewGrid().ActiveRow(), 3);
}

TEST_F(MainWindow, MatchedRowsHiddenTakeTheBoxesAndPaneAway) {
    frmMVTrn w;
    w.show();
    FillRows(3);
    SetTrnCell(ColMatch, 1, "1");
    w.GotoFirstShownRow();
    ASSERT_TRUE(w.cboPayee->isVisible());
    EXPECT_FALSE(w.cboPayee->isEnabled()); // a matched row is not edited
    w.mnuViewMatched->trigger();
    EXPECT_FALSE(w.mnuViewMatched->isChecked());
    EXPECT_TRUE(ReviewGrid().RowHiddenAt(1));
    EXPECT_FALSE(w.cboPayee->isVisible());
    EXPECT_EQ(w.lblBrokerStmt[3]->text(), "");
    w.mnuViewMatched->trigger();
    EXPECT_FALSE(ReviewGrid().RowHiddenAt(1));
    EXPECT_TRUE(w.cboPayee->isVisible());
}

TEST_F(MainWindow, FindNextUnresolvedStartsAfterTheAccountColumn) {
    frmMVTrn w;
    w.show();
    FillRows(5);
    SetTrnCell(ColAccount, 2, "");
    SetTrnCell(ColAccount, 4, "");
    w.GotoFirstShownRow();
    auto& g = ReviewGrid();
    SetSpreadActiveCell(g, ColStatus, 2);
    w.mnuFindNextUnresolved->trigger();
    EXPECT_EQ(g.ActiveRow(), 2); // an earlier column of an unresolved row finds that row
    EXPECT_EQ(g.ActiveCol(), ColAccount);
    w.mnuFindNextUnresolved->trigger();
    EXPECT_EQ(g.ActiveRow(), 4);
    EXPECT_EQ(w.PayeeComboRow, 4);
    // Past the last row it asks; No leaves the cell where it is, Yes starts from the top.
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbNo);
    w.mnuFindNextUnresolved->trigger();
    EXPECT_EQ(prompter.LastBox().prompt, "No more unresolved\r\nContinue from top?");
    EXPECT_EQ(g.ActiveRow(), 4);
    prompter.Answer(vb::vbYes);
    w.mnuFindNextUnresolved->trigger();
    EXPECT_EQ(g.ActiveRow(), 2);
}

TEST_F(MainWindow, HeaderDoubleClicksSortUpDownAndKeepTheEarlierKeys) {
    frmMVTrn w;
    w.show();
    FillRows(4);
    auto& g = ReviewGrid();
    w.SortByKeys(ColRawDate, 1, ColRawCode, 1, ColRawSymbol, 1, g);
    w.SortReviewByColumn(g, ColPayee);
    EXPECT_EQ(g.SortKey(1), ColPayee);
    EXPECT_EQ(g.SortKeyOrder(1), 1);
    EXPECT_EQ(g.SortKey(2), ColRawDate);
    EXPECT_EQ(g.SortKey(3), ColRawCode);
    w.SortReviewByColumn(g, ColPayee);
    EXPECT_EQ(g.SortKeyOrder(1), 2);
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "Payer 4");
    w.SortReviewByColumn(g, ColPayee);
    EXPECT_EQ(g.SortKeyOrder(1), 1);
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "Payer 1");
    // The row kept its number: the pane shows what the sort moved there.
    w.SortReviewByColumn(g, ColPayee);
    EXPECT_EQ(w.cboPayee->currentText(), GetTrnCell(ColPayee, g.ActiveRow()));
}

TEST_F(MainWindow, DateCellKeysStepTheDateWhenEditingIsAllowed) {
    frmMVTrn w;
    w.show();
    FillRows(2);
    w.mnuAllowEdit->trigger();
    ASSERT_TRUE(w.mnuAllowEdit->isChecked());
    SetTrnCell(ColDate, 1, "12/31/1999");
    auto& g = ReviewGrid();
    SetSpreadActiveCell(g, ColDate, 1);
    const struct {
        int key;
        const char* expected;
    } cases[] = {{'+', "01/01/2000"}, {'=', "01/02/2000"}, {'-', "01/01/2000"}, {'_', "12/31/1999"}};
    for (const auto& c : cases) {
        int key = c.key;
        g.RaiseKeyPress(key);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(GetTrnCell(ColDate, 1), c.expected) << char(c.key);
    }
    int digit = '5';
    g.RaiseKeyPress(digit);
    EXPECT_EQ(digit, '5'); // left to the cell's own editing
    // Without Allow Editing the keys are the grid's.
    w.mnuAllowEdit->trigger();
    int plus = '+';
    g.RaiseKeyPress(plus);
    EXPECT_EQ(plus, '+');
}

TEST_F(MainWindow, MovingTheBoxesNeverClearsARowButEmptyingThemDoes) {
    frmMVTrn w;
    w.resize(1000, 700);
    w.show();
    QApplication::setActiveWindow(&w);
    FillRows(3);
    SetTrnCell(ColPayee, 2, "");
    SetTrnCell(ColPayNo, 2, "");
    CheckPostRow(1);
    CheckPostRow(3);
    w.GotoFirstShownRow();
    w.SelectReviewRow(2);
    w.SelectReviewRow(3);
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "Payer 1");
    EXPECT_TRUE(IsPostChecked(1));
    EXPECT_TRUE(IsPostChecked(3));
    // The user empties the payee box of row 3: the payee and its number go, Post? too.
    w.cboPayee->setFocus();
    w.cboPayee->lineEdit()->selectAll();
    QTest::keyClick(w.cboPayee, Qt::Key_Backspace);
    EXPECT_EQ(GetTrnCell(ColPayee, 3), "");
    EXPECT_EQ(GetTrnCell(ColPayNo, 3), "");
    EXPECT_FALSE(IsPostChecked(3));
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "Payer 1");
}

TEST_F(MainWindow, ATypedAccountIsResolvedWhenTheBoxIsLeft) {
    ActIdxList = {2, 5, 20};
    TrnEngineHooks().accountName = [](long no) {
        return no == 20 ? QStringLiteral("Dividends") : no == 5 ? QStringLiteral("Broker Cash") : QString();
    };
    frmMVTrn w;
    w.resize(1000, 700);
    w.show();
    QApplication::setActiveWindow(&w);
    FillRows(2);
    SetTrnCell(ColAccount, 2, "");
    SetTrnCell(ColActNo, 2, "");
    w.GotoFirstShownRow();
    w.SelectReviewRow(2);
    w.GotoMarkedCell(ReviewGrid(), ColAccount, 2);
    ASSERT_TRUE(w.cboAccount->lineEdit()->hasFocus());
    // The keys go where the user's keys go: to the widget holding the focus (the box itself).
    ASSERT_EQ(QApplication::focusWidget(), w.cboAccount);
    QTest::keyClicks(w.cboAccount, "dividends");
    EXPECT_EQ(w.cboAccount->currentText(), "DIVIDENDS"); // typed upper case
    QTest::keyClick(w.cboAccount, Qt::Key_Return);
    EXPECT_EQ(GetTrnCell(ColAccount, 2), "Dividends");
    EXPECT_EQ(vb::Val(GetTrnCell(ColActNo, 2)), 20); // the number's text, as the engine writes it
    EXPECT_EQ(w.cboAccount->currentText(), "Dividends");
    EXPECT_EQ(QApplication::focusWidget(), w.cboAccount); // back in the box after resolving
    // The journal itself is refused, and the row keeps its account.
    const QString kept = GetTrnCell(ColActNo, 2);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    w.GotoMarkedCell(ReviewGrid(), ColAccount, 2);
    w.cboAccount->lineEdit()->selectAll();
    QTest::keyClicks(w.cboAccount, "5");
    QTest::keyClick(w.cboAccount, Qt::Key_Return);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "Account cannot be journal.");
    EXPECT_EQ(GetTrnCell(ColActNo, 2), kept);
    EXPECT_EQ(GetTrnCell(ColAccount, 2), "Dividends");
    TrnEngineHooks().accountName = nullptr;
}

TEST_F(MainWindow, StoredColumnWidthsComeBackOnlyWithTheHighestKey) {
    frmMVTrn w;
    w.show();
    FillRows(1);
    const int designed = ReviewGrid().ColWidth(4);
    // The highest key missing: nothing is restored, even where lower keys exist.
    WriteQMWinIni("Maravel Transactions", "ColWidth4", "2000");
    w.ReadColumnWidths();
    EXPECT_EQ(ReviewGrid().ColWidth(4), designed);
    // With it: the stored widths, a negative one leaving its column as it was.
    WriteQMWinIni("Maravel Transactions", "ColWidth37", "700");
    WriteQMWinIni("Maravel Transactions", "ColWidth5", "-30");
    const int fifth = ReviewGrid().ColWidth(5);
    w.ReadColumnWidths();
    EXPECT_EQ(ReviewGrid().ColWidth(4), 2000);
    EXPECT_EQ(ExistingGrid().ColWidth(4), 2000);
    EXPECT_EQ(ReviewGrid().ColWidth(37), 700);
    EXPECT_EQ(ReviewGrid().ColWidth(5), fifth);
}

TEST_F(MainWindow, CheckBoxTooltipsTellWhatPostingWillDo) {
    frmMVTrn w;
    w.resize(1000, 700);
    w.show();
    // The pointer reaches only a window that is on the screen: let the showing go through.
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.windowHandle() && w.windowHandle()->isExposed());
    FillRows(3);
    CheckPostRow(1);
    SetTrnCell(ColMatch, 3, "1");
    auto& g = ReviewGrid();
    g.SetBlockMode(false);
    g.SetCol(ColPost);
    g.SetRow(3);
    g.SetCellType(vb::CellTypeStaticText);
    g.SetText("Clr");
    w.GotoFirstShownRow();
    auto tipAt = [&](int col, int row) {
        const QRect cell = w.grdMVTrn->visualRect(w.grdMVTrn->Model()->index(row - 1, col - 1));
        QTest::mouseMove(w.grdMVTrn->viewport(), cell.center());
        return w.grdMVTrn->viewport()->toolTip();
    };
    EXPECT_EQ(tipAt(ColPost, 1), "Transaction will be posted.");
    EXPECT_EQ(tipAt(ColMatch, 2), "Transaction will not be posted.");
    EXPECT_EQ(tipAt(ColPost, 3), "Matched transaction will be cleared.");
    EXPECT_EQ(tipAt(ColStatus, 2), "");
}

TEST_F(MainWindow, SaveUnpostedAsksBeforeWritingOverTheUnpostedFile) {
    const QString statement = dir.path() + "/ML120105.qfx";
    QFile s(statement);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("OFXHEADER:100\r\n");
    s.close();
    int failed = 0;
    SetTrnFileName(statement, failed);
    ASSERT_EQ(failed, 0);
    const QString unposted = dir.path() + "/ML120105.unp";
    auto content = [&] {
        QFile f(unposted);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    frmMVTrn w;
    w.show();
    FillRows(2);
    // No file yet: written at once.
    testsupport::ScopedPrompter prompter;
    w.mnuFileSave->trigger();
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(content().count("\r\n"), 2);
    // There now: Cancel keeps it, Yes writes over it.
    QFile f(unposted);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    prompter.Answer(vb::vbCancel);
    w.mnuFileSave->trigger();
    EXPECT_EQ(prompter.LastBox().prompt, "File already exists!\r\n" + unposted + "\r\n\r\nWrite over it?");
    EXPECT_EQ(prompter.LastBox().title, "Save Unposted Transactions");
    EXPECT_EQ(content(), "old");
    prompter.Answer(vb::vbYes);
    w.mnuFileSave->trigger();
    EXPECT_EQ(content().count("\r\n"), 2);
}
