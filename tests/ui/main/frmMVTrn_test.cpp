#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/spread_helpers.h"

#include "engine/posting/auto_entry.h"
#include "engine/core/engine_hooks.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/post_checks.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/record/trn_matching.h"
#include "engine/review/review_view.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "options/trn_options.h"
#include "platform/desktop/chooser.h"
#include "platform/desktop/help_viewer.h"
#include "platform/grid/grid_views.h"
#include "platform/vb/vb_number.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "support/hands.h"
#include "support/scripted.h"

#include <cmath>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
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
        ClearTrnFileName(); // a statement an earlier test opened (its folder is gone now)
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
        frmMVTrn::Services() = frmMVTrn::ServicesSet();
        ResetCalendar();
        // The statement and rows this test left would be a window's typed rows to the next
        // test's window: its first Open or Close would ask where to save them, in a folder that
        // is gone with this test.
        ResetStmtContext();
        ResetTrnEngine();
        ReviewGrid().Reset();
        ExistingGrid().Reset();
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
    hands::Show(&w);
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
    EXPECT_EQ(hands::Shown(w.fraGrd->title()), "New Maravel Transactions");
    // The menu bar shows the program's name in its items, and the items a bare window cannot
    // run are not clickable.
    EXPECT_EQ(hands::MenuAction(&w, "File|Open Maravel File..."), w.mnuFileOpen);
    EXPECT_EQ(hands::MenuAction(&w, "Tools|Maravel Transaction Options..."), w.mnuMVTranOptions);
    EXPECT_EQ(hands::MenuAction(&w, "Help|About Maravel Transactions..."), w.mnuHelpAbout);
    EXPECT_FALSE(hands::ClickMenu(&w, "File|Post Transactions"));
    EXPECT_FALSE(hands::ClickMenu(&w, "File|Print Existing QM Transactions..."));
    EXPECT_FALSE(
        hands::ClickMenu(&w, "File|Open Maravel File...")); // no file-selection window to open one with
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(w.mnuHelp[2]->isVisible());
    EXPECT_FALSE(w.grdQMTrn->isVisible()); // hidden until the existing transactions are read
}

// The engine reaches the window through hooks. A window that goes takes back every hook it
// set, so nothing calls into it afterwards, and leaves the hooks others set.
TEST_F(MainWindow, AWindowThatGoesTakesBackTheHooksItSet) {
    const auto windowHooks = [] {
        const auto& h = TrnEngineHooks();
        const auto& o = TrnOptionsHooks();
        const auto& rd = TrnReaderHooks();
        const auto& ae = AutoEntryHooks();
        const auto& v = ReviewViewHooks();
        return std::vector<std::pair<std::string, bool>>{
            {"setStatusText", bool(h.setStatusText)},
            {"allowEditChecked", bool(h.allowEditChecked)},
            {"setPayeeCombo", bool(h.setPayeeCombo)},
            {"setAccountCombo", bool(h.setAccountCombo)},
            {"refreshRememberPayCaption", bool(h.refreshRememberPayCaption)},
            {"rememberPayChecked", bool(h.rememberPayChecked)},
            {"viewMatchedChecked", bool(h.viewMatchedChecked)},
            {"viewTransSummaryAfterLoad", bool(h.viewTransSummaryAfterLoad)},
            {"enablePrintExisting", bool(h.enablePrintExisting)},
            {"splitActiveRow", bool(h.splitActiveRow)},
            {"options rememberPayChecked", bool(o.rememberPayChecked)},
            {"options setRememberPayChecked", bool(o.setRememberPayChecked)},
            {"options setRememberPayCaption", bool(o.setRememberPayCaption)},
            {"viewInvestmentDataChecked", bool(rd.viewInvestmentDataChecked)},
            {"viewRowNoChecked", bool(rd.viewRowNoChecked)},
            {"setMainCaption", bool(rd.setMainCaption)},
            {"reader enableMenu", bool(rd.enableMenu)},
            {"showBrokerStmt", bool(rd.showBrokerStmt)},
            {"unloadMainWindow", bool(rd.unloadMainWindow)},
            {"viewTransSummaryAfterPost", bool(PostingHooks().viewTransSummaryAfterPost)},
            {"menuChecked", bool(ae.menuChecked)},
            {"setMenuChecked", bool(ae.setMenuChecked)},
            {"auto entry enableMenu", bool(ae.enableMenu)},
            {"focusReviewGrid", bool(ae.focusReviewGrid)},
            {"enableRowCombos", bool(v.enableRowCombos)},
            {"checkMonthItem", bool(v.checkMonthItem)},
            {"setUpdateReminderCheck", bool(v.setUpdateReminderCheck)},
            {"setStmtLabel", bool(v.setStmtLabel)},
        };
    };
    TrnEngineHooks().optionNumber = [](const QString&) { return 1; };
    {
        frmMVTrn w;
        for (const auto& [name, set] : windowHooks())
            EXPECT_TRUE(set) << name;
    }
    for (const auto& [name, set] : windowHooks())
        EXPECT_FALSE(set) << name;
    EXPECT_TRUE(TrnEngineHooks().optionNumber);
    TrnEngineHooks().optionNumber = nullptr;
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
        WriteChosenSetting(QMWinIniName(), "Maravel", "Split", c.stored);
        frmMVTrn w;
        hands::Show(&w);
        EXPECT_EQ(w.SplitPercent, c.expected) << c.stored;
    }
}

TEST_F(MainWindow, ClosingWritesTheChangedViewKeysAndColumnWidthsInOrder) {
    frmMVTrn w;
    w.resize(900, 700);
    hands::Show(&w);
    FillRows(2);
    // The user widens the Date column to 100 pixels (1500 twips) by its header's edge.
    w.grdMVTrn->horizontalHeader()->resizeSection(ColDate - 1, 100);
    ASSERT_TRUE(hands::ClickMenu(&w, "View|Row Numbers"));
    // The splitter dragged to 55 % of the grids' room.
    const int frame = w.fraGrd->height();
    int dropY = 0;
    while (dropY < frame && SplitPercentOfDrop(dropY * 15, frame * 15, w.picSplit->height() * 15) < 55)
        ++dropY;
    const QPoint grip = w.picSplit->rect().center();
    hands::Drag(w.picSplit, grip, grip + QPoint(0, dropY - w.picSplit->mapTo(w.fraGrd, grip).y()));
    ASSERT_EQ(w.SplitPercent, 55);
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Close"));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(help.closes, 1);
    const QString ini = IniText();
    // The keys the user changed, in the order of the window's keys; the view items left as they
    // came up (defaults for keys the file lacks) are not written. The widths are read together,
    // so one changed stores them all.
    const char* keys[] = {"ViewRowNo=1", "Split=55", "[Maravel Transactions]", "ColWidth20=1500"};
    int at = 0;
    for (const char* key : keys) {
        const int found = int(ini.indexOf(QString::fromLatin1(key), at));
        ASSERT_GE(found, 0) << key << "\n" << ini.toStdString();
        at = found + 1;
    }
    for (const char* key : {"ColWidth1=", "ColWidth37="})
        EXPECT_TRUE(ini.contains(QString::fromLatin1(key))) << key << "\n" << ini.toStdString();
    for (const char* key : {"StatusBar=", "ViewMatch=", "Edit="})
        EXPECT_FALSE(ini.contains(QString::fromLatin1(key))) << key << "\n" << ini.toStdString();
    EXPECT_FALSE(ini.contains("ColWidth38="));
    // The next run reads them back: row numbers on, the stored width restored.
    ReviewGrid().SetColWidth(ColDate, 900);
    frmMVTrn again;
    hands::Show(&again);
    EXPECT_TRUE(again.mnuViewRowNo->isChecked());
    EXPECT_EQ(again.SplitPercent, 55);
    EXPECT_EQ(ReviewGrid().ColWidth(ColDate), 1500);
    EXPECT_EQ(ExistingGrid().ColWidth(ColDate), 1500);
    EXPECT_EQ(again.grdMVTrn->columnWidth(ColDate - 1), 100);
}

TEST_F(MainWindow, PostCheckStaysOnlyOnAValidUnmatchedRow) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(3);
    SetTrnCell(ColDate, 2, "");   // invalid: no date
    SetTrnCell(ColMatch, 3, "1"); // matched
    SetTrnCell(ColMatchNo, 3, "7");
    // Space on the box of each row, reached by a click on the row and the arrow keys.
    for (int row = 1; row <= 3; ++row)
        UncheckPostRow(row);
    for (int row = 1; row <= 3; ++row) {
        hands::ClickCell(w.grdMVTrn, row - 1, ColID - 1);
        hands::Press(&w, Qt::Key_Left);
        ASSERT_EQ(ReviewGrid().ActiveCol(), ColPost);
        hands::Press(&w, Qt::Key_Space);
    }
    EXPECT_TRUE(IsPostChecked(1));
    EXPECT_FALSE(IsPostChecked(2));
    EXPECT_FALSE(IsPostChecked(3));
    // A click on the box: the same.
    for (int row = 1; row <= 3; ++row)
        UncheckPostRow(row);
    for (int row = 1; row <= 3; ++row)
        ASSERT_TRUE(hands::ClickCellCheckBox(w.grdMVTrn, row - 1, ColPost - 1)) << row;
    EXPECT_TRUE(IsPostChecked(1));
    EXPECT_FALSE(IsPostChecked(2));
    EXPECT_FALSE(IsPostChecked(3));
}

TEST_F(MainWindow, TotalOfDepositAndChargeGivesBothAndTheNet) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(4);
    // Hidden rows are not totalled.
    ReviewGrid().SetRowHiddenAt(1, true);
    ReviewGrid().SetRowHiddenAt(3, true);
    // The user drags over Deposit and Charge of the rows shown (a click, then Shift and a
    // click) and picks Total from the grid's pop-up.
    hands::ClickCell(w.grdMVTrn, 1, ColDeposit - 1);
    hands::ClickCell(w.grdMVTrn, 3, ColCharge - 1, Qt::ShiftModifier);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    hands::ChooseInNextPopup("Total...");
    hands::RightClickCell(w.grdMVTrn, 3, ColCharge - 1);
    hands::Settle();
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
    // An empty grid has nothing to total (no cell to right-click there: the command itself).
    ReviewGrid().SetMaxRows(0);
    prompter.Answer(vb::vbOK);
    w.DisplayTotalAmt(ReviewGrid());
    EXPECT_EQ(prompter.LastBox().prompt, "No more transactions.");
}

TEST_F(MainWindow, MonthItemsFollowAFiscalYearStartingInJuly) {
    ASSERT_TRUE(ApplyEntityCalendar("JulAugSepOctNovDecJanFebMarAprMayJun2026"));
    CurMonthNo = 1;
    frmMVTrn w;
    hands::Show(&w);
    EXPECT_EQ(w.mnuMmm[1]->text().trimmed(), "Ju&ly");
    EXPECT_EQ(w.mnuMmm[2]->text().trimmed(), "Au&gust");
    EXPECT_EQ(w.mnuMmm[7]->text().trimmed(), "&January");
    EXPECT_EQ(w.mnuMmm[11]->text().trimmed(), "Ma&y");
    EXPECT_EQ(w.mnuMmm[12]->text().trimmed(), "J&une");
    EXPECT_EQ(w.mnuMmm[1]->text().size(), 13); // the name's blanks to 12 characters are kept
    EXPECT_TRUE(w.mnuMmm[1]->isChecked());
    // Prev from the first month goes to the twelfth; Next back to the first.
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Prev Month"));
    EXPECT_EQ(CurMonthNo, 12);
    EXPECT_EQ(GetPostMonthNo(), 12);
    int checked = 0;
    for (int i = 1; i <= 12; ++i)
        checked += w.mnuMmm[i]->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(w.mnuMmm[12]->isChecked());
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Next Month"));
    EXPECT_EQ(CurMonthNo, 1);
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Month|November"));
    EXPECT_EQ(CurMonthNo, 5);
    EXPECT_FALSE(w.mnuMmm[1]->isChecked());
}

TEST_F(MainWindow, PostAsksForTheSelectedRowsOfTheMonth) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(5);
    w.EnablePostCommand(true); // as a loaded statement leaves it
    ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Check All to be Posted"));
    for (int r = 1; r <= 5; ++r)
        ASSERT_TRUE(IsPostChecked(r)) << r;
    // Rows 2 to 4 selected by a click and a Shift click.
    hands::ClickCell(w.grdMVTrn, 1, ColDate - 1);
    hands::ClickCell(w.grdMVTrn, 3, ColDate - 1, Qt::ShiftModifier);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbNo);
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Post Transactions"));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "Post 3 Selected Transactions for Mar?");
    EXPECT_EQ(PostQuestionText(7, false, 2, 3),
              "Post 7 Transactions for month based on date of each transaction?");
    EXPECT_EQ(PostQuestionText(0, false, 1, 3), "Post 0 Transactions for Mar?");
    // No rows: only the exit question.
    ReviewGrid().SetMaxRows(0);
    prompter.Answer(vb::vbNo);
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Post Transactions"));
    EXPECT_EQ(prompter.LastBox().prompt, "No transactions to post.\r\n\r\nExit Maravel?");
    EXPECT_EQ(exits, 0);
}

TEST_F(MainWindow, InGridBoxKeysMoveAlongTheShownRows) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(30);
    ReviewGrid().SetRowHiddenAt(2, true);
    // A click on the first row's payee lands on its box, which takes the keys.
    hands::ClickCell(w.grdMVTrn, 0, ColMemo - 1);
    hands::ClickCell(w.grdMVTrn, 0, ColPayee - 1);
    ASSERT_EQ(w.PayeeComboRow, 1);
    ASSERT_TRUE(w.cboPayee->isVisible());
    QLineEdit* edit = w.cboPayee->lineEdit();
    ASSERT_EQ(QApplication::focusWidget(), w.cboPayee);
    // Escape: first the row's payee comes back, then the whole text is selected.
    hands::Type(&w, "Somebody New");
    EXPECT_EQ(w.cboPayee->currentText(), "Somebody New");
    hands::Press(&w, Qt::Key_Escape);
    EXPECT_EQ(w.cboPayee->currentText(), "Payer 1");
    hands::Press(&w, Qt::Key_End);
    ASSERT_EQ(edit->selectedText(), "");
    hands::Press(&w, Qt::Key_Escape);
    EXPECT_EQ(edit->selectedText(), "Payer 1");
    // Down skips the hidden row 2; Up comes back over it.
    hands::Press(&w, Qt::Key_Down);
    EXPECT_EQ(w.PayeeComboRow, 3);
    EXPECT_EQ(ReviewGrid().ActiveRow(), 3);
    EXPECT_EQ(ReviewGrid().ActiveCol(), ColPayee);
    EXPECT_EQ(w.cboPayee->currentText(), "Payer 3");
    hands::Press(&w, Qt::Key_Up);
    EXPECT_EQ(w.PayeeComboRow, 1);
    // PgDn goes 20 rows down, and no further than the last filled row.
    hands::Press(&w, Qt::Key_PageDown);
    EXPECT_EQ(w.PayeeComboRow, 21);
    hands::Press(&w, Qt::Key_PageDown);
    EXPECT_EQ(w.PayeeComboRow, 30);
    EXPECT_EQ(ReviewGrid().ActiveRow(), 30);
    EXPECT_EQ(w.cboPayee->currentText(), "Payer 30");
    hands::Press(&w, Qt::Key_PageUp);
    EXPECT_EQ(w.PayeeComboRow, 10);
    EXPECT_EQ(QApplication::focusWidget(), w.cboPayee); // the keys stay with the box
    // Down on the last shown row stays there.
    hands::Press(&w, Qt::Key_PageDown);
    hands::Press(&w, Qt::Key_Down);
    EXPECT_EQ(w.PayeeComboRow, 30);
    // Enter with the text unchanged goes to the Pay# cell.
    hands::Press(&w, Qt::Key_Return);
    EXPECT_EQ(ReviewGrid().ActiveCol(), ColPayNo);
}

TEST_F(MainWindow, DeleteInThePayeeOrAccountColumnClearsTheWholeAssignment) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(3);
    SetTrnCell(ColMatch, 3, "1");
    // The number columns shown from the View menu; the name cells are under their boxes.
    ASSERT_TRUE(hands::ClickMenu(&w, "View|Payee#"));
    ASSERT_TRUE(hands::ClickMenu(&w, "View|Acct#"));
    auto del = [&](int col, int row) {
        hands::ClickCell(w.grdMVTrn, row - 1, col - 1);
        hands::Press(&w, Qt::Key_Delete);
    };
    del(ColPayNo, 1);
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "");
    EXPECT_EQ(GetTrnCell(ColPayNo, 1), "");
    EXPECT_EQ(hands::CellShows(w.grdMVTrn, 0, ColPayNo - 1), "");
    del(ColActNo, 2);
    EXPECT_EQ(GetTrnCell(ColAccount, 2), "");
    EXPECT_EQ(GetTrnCell(ColActNo, 2), "");
    EXPECT_EQ(GetTrnCell(ColPayee, 2), "Payer 2");
    // A matched row keeps its assignment; a locked cell is cleared all the same.
    del(ColActNo, 3);
    EXPECT_EQ(GetTrnCell(ColAccount, 3), "Dividends");
    EXPECT_EQ(vb::Val(GetTrnCell(ColActNo, 3)), 20);
    LockTrnCell(1, ColActNo, true);
    del(ColActNo, 1);
    EXPECT_EQ(GetTrnCell(ColActNo, 1), "");
    EXPECT_EQ(GetTrnCell(ColAccount, 1), "");
    // Deposit is never cleared by Delete.
    del(ColDeposit, 1);
    EXPECT_EQ(GetTrnCell(ColDeposit, 1), "10.00");
    EXPECT_EQ(hands::CellShows(w.grdMVTrn, 0, ColDeposit - 1), "10.00");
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
    hands::Show(&w);
    EXPECT_FALSE(hands::ClickMenu(&w, "Tools|Chart of Accounts..."));
    EXPECT_TRUE(w.mnuPeriodicTrans->isEnabled());
    EXPECT_FALSE(hands::ClickMenu(&w, "View|Font..."));
    EXPECT_FALSE(w.mnupuFont->isEnabled()); // the pop-up item follows its command
    EXPECT_FALSE(hands::ClickMenu(&w, "Edit|Allow Editing Data"));
    EXPECT_FALSE(w.mnuAllowEdit->isChecked());
    EXPECT_EQ(charts, 0);
    // Enabled by some other road, the command still checks the right itself.
    w.mnuToolsCOA->setEnabled(true);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(&w, "Tools|Chart of Accounts..."));
    EXPECT_EQ(charts, 0);
    EXPECT_EQ(prompter.LastBox().prompt, "Permission is not allowed.");
    denied = false;
    ASSERT_TRUE(hands::ClickMenu(&w, "Tools|Chart of Accounts..."));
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
    hands::Show(&w);
    FillRows(2);
    // The statement is the open one: its path is the one the dialog must refuse.
    int failed = 0;
    SetTrnFileName(statement, failed);
    ASSERT_EQ(failed, 0);
    desk::ScriptedChooser chooser;
    chooser.Install();
    testsupport::ScopedPrompter prompter;
    auto content = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QString unposted = dir.path() + "/ML120105.unp";
    const QString other = dir.path() + "/other.unp";
    write(unposted, "earlier");
    write(other, "keep");
    // Save Unposted finds the statement's unposted file there; No asks for another name.
    // The statement's own path is refused, the existing file is asked about (No: choose
    // again), and a new name is taken.
    const QString fresh = dir.path() + "/fresh.unp";
    chooser.SaveFile(statement).SaveFile(other).SaveFile(fresh);
    prompter.Answer(vb::vbNo).Answer(vb::vbOK).Answer(vb::vbNo);
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Save Unposted Transactions..."));
    ASSERT_EQ(prompter.Boxes().size(), 3u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "File already exists!\r\n" + unposted + "\r\n\r\nWrite over it?");
    EXPECT_TRUE(prompter.Boxes()[1].prompt.contains("statement file"));
    EXPECT_EQ(prompter.Boxes()[2].prompt, "File already exists!\r\n" + other + "\r\n\r\nWrite over it?");
    EXPECT_EQ(content(fresh).count("\r\n"), 2);
    EXPECT_EQ(content(unposted), "earlier");
    EXPECT_EQ(content(statement), "OFXHEADER:100\r\n");
    // The dialog proposes the statement's unposted name under the command's plain caption.
    ASSERT_EQ(chooser.Records().size(), 3u);
    EXPECT_EQ(chooser.Records()[0].file.fileName, "ML120105.unp");
    EXPECT_EQ(chooser.Records()[0].file.initialDir, dir.path());
    EXPECT_EQ(chooser.Records()[0].file.title, "Save Unposted Transactions");
    EXPECT_EQ(chooser.Records()[0].file.helpContext, 10103)
        << "its Help button opens the topic of the command";
    EXPECT_TRUE(chooser.Records()[0].file.filter.startsWith("Unposted Files (ML*.unp)|ML*.unp|"));
    // Cancel in the dialog writes nothing.
    QFile::remove(fresh);
    chooser.SaveFile(std::nullopt);
    prompter.Answer(vb::vbNo);
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Save Unposted Transactions..."));
    EXPECT_EQ(chooser.Records().size(), 4u);
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(content(unposted), "earlier");
    EXPECT_EQ(content(other), "keep");
}

TEST_F(MainWindow, SplitterShareIsKeptBetween1And100) {
    EXPECT_EQ(SplitPercentOfDrop(-500, 6000, 75), 1);
    EXPECT_EQ(SplitPercentOfDrop(9000, 6000, 75), 100);
    EXPECT_EQ(SplitPercentOfDrop(75 + 5925 / 2, 6000, 75), 50);
    frmMVTrn w;
    w.resize(900, 700);
    hands::Show(&w);
    // The splitter dropped on the frame's last line and on its first: the whole room, and the
    // least share, never past either end.
    const QPoint grip = w.picSplit->rect().center();
    const int gripInFrame = w.picSplit->mapTo(w.fraGrd, grip).y();
    hands::Drag(w.picSplit, grip, grip + QPoint(0, w.fraGrd->height() - 1 - gripInFrame));
    EXPECT_EQ(w.SplitPercent, 100);
    const QPoint grip2 = w.picSplit->rect().center();
    hands::Drag(w.picSplit, grip2, grip2 - QPoint(0, w.picSplit->mapTo(w.fraGrd, grip2).y()));
    EXPECT_EQ(w.SplitPercent, 1);
    // A drop outside the grids' frame leaves the share as it was.
    const QPoint grip3 = w.picSplit->rect().center();
    hands::Drag(w.picSplit, grip3, grip3 + QPoint(0, w.fraGrd->height() * 2));
    EXPECT_EQ(w.SplitPercent, 1);
}

TEST_F(MainWindow, ExistingGridCommandsLeaveTheReviewRowsAlone) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(4);
    hands::ClickCell(w.grdMVTrn, 1, ColDate - 1);
    hands::ClickCell(w.grdMVTrn, 0, ColDate - 1);
    ASSERT_EQ(HighlightedNewRow(), 1);
    // The existing grid holds rows of its own; sorting it from the pop-up must not move the
    // review grid's highlight or boxes to the existing grid's row number.
    auto& e = ExistingGrid();
    e.SetMaxRows(3);
    for (int r = 1; r <= 3; ++r)
        e.SetCellRaw(ColDate, r, QString("03/0%1/2026").arg(4 - r));
    e.SetVisible(true);
    hands::Settle();
    ASSERT_TRUE(w.grdQMTrn->isVisible());
    // A click on an existing row highlights it and its partner (none: no review row).
    hands::ClickCell(w.grdQMTrn, 2, ColDate - 1);
    ASSERT_EQ(HighlightedNewRow(), 0);
    hands::ChooseInNextPopup("Sort");
    hands::RightClickCell(w.grdQMTrn, 2, ColDate - 1);
    hands::Settle();
    EXPECT_EQ(e.CellRaw(ColDate, 1), "03/01/2026");
    EXPECT_EQ(hands::CellShows(w.grdQMTrn, 0, ColDate - 1), "03/01/2026");
    EXPECT_EQ(HighlightedNewRow(), 0);
    EXPECT_EQ(ReviewGrid().ActiveRow(), 1);
    EXPECT_EQ(w.PayeeComboRow, 1);
}

TEST_F(MainWindow, StatementPaneShowsTheActiveRow) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(2);
    SetTrnCell(ColRawAmount, 2, "0.5");
    SetTrnCell(ColRawComment, 2, "Fees & charges");
    SetTrnCell(ColRawSymbol, 2, "");
    SetTrnCell(ColRawCusip, 2, "123456789");
    hands::ClickCell(w.grdMVTrn, 1, ColDate - 1);
    EXPECT_EQ(hands::LabelShows(w.lblBrokerStmt[3]), "Date: 03/15/2026");
    EXPECT_EQ(hands::LabelShows(w.lblBrokerStmt[6]), "Amount: .50");
    EXPECT_EQ(hands::LabelShows(w.lblBrokerStmt[12]), "Comment: Fees & charges"); // shown as it is
    EXPECT_EQ(hands::LabelShows(w.lblBrokerStmt[5]), "CUSIP: 123456789");
    EXPECT_EQ(hands::LabelShows(w.lblBrokerStmt[10]), "");
    hands::ClickCell(w.grdMVTrn, 0, ColDate - 1);
    EXPECT_EQ(hands::LabelShows(w.lblBrokerStmt[6]), "Amount: 10.00");
    EXPECT_EQ(hands::LabelShows(w.lblBrokerStmt[5]), ""); // no CUSIP on the first row
}

TEST_F(MainWindow, ClickingACellSelectsItsRow) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(4);
    hands::ClickCell(w.grdMVTrn, 0, ColDate - 1);
    hands::ClickCell(w.grdMVTrn, 2, ColStatus - 1);
    EXPECT_EQ(ReviewGrid().ActiveRow(), 3);
    EXPECT_EQ(HighlightedNewRow(), 3);
    EXPECT_EQ(w.PayeeComboRow, 3);
    EXPECT_EQ(w.AccountComboRow, 3);
    EXPECT_EQ(w.cboPayee->currentText(), "Payer 3");
    EXPECT_EQ(hands::LabelShows(w.lblBrokerStmt[6]), "Amount: 30.00");
    EXPECT_TRUE(ReviewGrid().Info(ColStatus, 3).fontBold); // the active cell is marked
    EXPECT_FALSE(ReviewGrid().Info(ColPost, 1).fontBold);
    // While a new account is being made (its window is modal: no click reaches the grid), the
    // grid keeps its cell.
    w.CellMovesAllowed = false;
    EXPECT_FALSE(ReviewGrid().MoveActiveCell(ColStatus, 1));
    EXPECT_EQ(ReviewGrid().ActiveRow(), 3);
}

TEST_F(MainWindow, MatchedRowsHiddenTakeTheBoxesAndPaneAway) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(3);
    SetTrnCell(ColMatch, 1, "1");
    hands::ClickCell(w.grdMVTrn, 0, ColDate - 1);
    ASSERT_TRUE(w.cboPayee->isVisible());
    EXPECT_FALSE(w.cboPayee->isEnabled()); // a matched row is not edited
    ASSERT_EQ(hands::LabelShows(w.lblBrokerStmt[3]), "Date: 03/15/2026");
    ASSERT_TRUE(hands::ClickMenu(&w, "View|Matched Transactions"));
    EXPECT_FALSE(w.mnuViewMatched->isChecked());
    EXPECT_TRUE(ReviewGrid().RowHiddenAt(1));
    EXPECT_TRUE(w.grdMVTrn->isRowHidden(0));
    EXPECT_FALSE(w.cboPayee->isVisible());
    EXPECT_EQ(hands::LabelShows(w.lblBrokerStmt[3]), "");
    ASSERT_TRUE(hands::ClickMenu(&w, "View|Matched Transactions"));
    EXPECT_FALSE(ReviewGrid().RowHiddenAt(1));
    EXPECT_TRUE(w.cboPayee->isVisible());
}

TEST_F(MainWindow, FindNextUnresolvedStartsAfterTheAccountColumn) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(5);
    SetTrnCell(ColAccount, 2, "");
    SetTrnCell(ColAccount, 4, "");
    auto& g = ReviewGrid();
    hands::ClickCell(w.grdMVTrn, 1, ColStatus - 1);
    hands::Press(&w, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(g.ActiveRow(), 2); // an earlier column of an unresolved row finds that row
    EXPECT_EQ(g.ActiveCol(), ColAccount);
    EXPECT_EQ(QApplication::focusWidget(), w.cboAccount); // the box over the account takes the keys
    ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Find Next Unresolved"));
    EXPECT_EQ(g.ActiveRow(), 4);
    EXPECT_EQ(w.PayeeComboRow, 4);
    EXPECT_EQ(w.cboPayee->currentText(), "Payer 4");
    // Past the last row it asks; No leaves the cell where it is, Yes starts from the top.
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbNo);
    ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Find Next Unresolved"));
    EXPECT_EQ(prompter.LastBox().prompt, "No more unresolved\r\nContinue from top?");
    EXPECT_EQ(g.ActiveRow(), 4);
    prompter.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Find Next Unresolved"));
    EXPECT_EQ(g.ActiveRow(), 2);
}

// Find lands on the found cell; over an account the box there takes the keys, so that a
// name typed next goes into it.
TEST_F(MainWindow, FindLeavesTheKeysWithTheBoxOverTheFoundCell) {
    frmMVTrn::Services().findInGrid = [](vb::SpreadGrid&, bool, QString& text, bool&, bool&, int, int,
                                         int& col, int& row) {
        text = QStringLiteral("Dividends");
        col = ColAccount;
        row = 3;
    };
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(4);
    hands::ClickCell(w.grdMVTrn, 0, ColDate - 1);
    hands::Press(&w, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(ReviewGrid().ActiveRow(), 3);
    EXPECT_EQ(ReviewGrid().ActiveCol(), ColAccount);
    EXPECT_EQ(w.AccountComboRow, 3);
    EXPECT_EQ(QApplication::focusWidget(), w.cboAccount);
    EXPECT_EQ(hands::LabelShows(w.lblBrokerStmt[6]), "Amount: 30.00");
}

TEST_F(MainWindow, HeaderDoubleClicksSortUpDownAndKeepTheEarlierKeys) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(4);
    auto& g = ReviewGrid();
    w.SortByKeys(ColRawDate, 1, ColRawCode, 1, ColRawSymbol, 1, g); // as a load sorts the rows
    hands::ClickCell(w.grdMVTrn, 0, ColDate - 1);
    hands::DoubleClickHeader(w.grdMVTrn, ColPayee - 1);
    EXPECT_EQ(g.SortKey(1), ColPayee);
    EXPECT_EQ(g.SortKeyOrder(1), 1);
    EXPECT_EQ(g.SortKey(2), ColRawDate);
    EXPECT_EQ(g.SortKey(3), ColRawCode);
    hands::DoubleClickHeader(w.grdMVTrn, ColPayee - 1);
    EXPECT_EQ(g.SortKeyOrder(1), 2);
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "Payer 4");
    EXPECT_EQ(hands::CellShows(w.grdMVTrn, 0, ColPayee - 1), "Payer 4");
    hands::DoubleClickHeader(w.grdMVTrn, ColPayee - 1);
    EXPECT_EQ(g.SortKeyOrder(1), 1);
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "Payer 1");
    // The row kept its number: the box and the pane show what the sort moved there.
    hands::DoubleClickHeader(w.grdMVTrn, ColPayee - 1);
    const int row = g.ActiveRow();
    EXPECT_EQ(w.cboPayee->currentText(), GetTrnCell(ColPayee, row));
    EXPECT_EQ(hands::LabelShows(w.lblBrokerStmt[6]),
              "Amount: " + QString::number(vb::Val(GetTrnCell(ColRawAmount, row)), 'f', 2));
}

TEST_F(MainWindow, DateCellKeysStepTheDateWhenEditingIsAllowed) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(2);
    ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Allow Editing Data"));
    ASSERT_TRUE(w.mnuAllowEdit->isChecked());
    SetTrnCell(ColDate, 1, "12/31/1999");
    hands::ClickCell(w.grdMVTrn, 0, ColDate - 1);
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {{"+", "01/01/2000"}, {"=", "01/02/2000"}, {"-", "01/01/2000"}, {"_", "12/31/1999"}};
    for (const auto& c : cases) {
        hands::Type(&w, c.key);
        EXPECT_EQ(hands::CellEditor(w.grdMVTrn), nullptr) << c.key; // the key opened no editor
        EXPECT_EQ(GetTrnCell(ColDate, 1), c.expected) << c.key;
        EXPECT_EQ(hands::CellShows(w.grdMVTrn, 0, ColDate - 1), c.expected) << c.key;
    }
    // A digit is left to the cell's own editing: it opens the editor, Escape leaves the date.
    hands::Type(&w, "5");
    EXPECT_NE(hands::CellEditor(w.grdMVTrn), nullptr);
    hands::Press(&w, Qt::Key_Escape);
    EXPECT_EQ(GetTrnCell(ColDate, 1), "12/31/1999");
    // Without Allow Editing the keys are the grid's: the date stays.
    ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Allow Editing Data"));
    hands::ClickCell(w.grdMVTrn, 0, ColDate - 1);
    hands::Type(&w, "+");
    hands::Press(&w, Qt::Key_Escape);
    EXPECT_EQ(GetTrnCell(ColDate, 1), "12/31/1999");
}

TEST_F(MainWindow, MovingTheBoxesNeverClearsARowButEmptyingThemDoes) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(3);
    SetTrnCell(ColPayee, 2, "");
    SetTrnCell(ColPayNo, 2, "");
    CheckPostRow(1);
    CheckPostRow(3);
    // The boxes go from row to row with the user's clicks, over a row without a payee too.
    for (int row = 0; row < 3; ++row)
        hands::ClickCell(w.grdMVTrn, row, ColDate - 1);
    ASSERT_EQ(w.PayeeComboRow, 3);
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "Payer 1");
    EXPECT_EQ(hands::CellShows(w.grdMVTrn, 0, ColPayee - 1), "Payer 1");
    EXPECT_TRUE(IsPostChecked(1));
    EXPECT_TRUE(IsPostChecked(3));
    // The user empties the payee box of row 3: the payee and its number go, Post? too.
    hands::ClickCell(w.grdMVTrn, 2, ColPayee - 1);
    ASSERT_EQ(QApplication::focusWidget(), w.cboPayee);
    ASSERT_EQ(w.cboPayee->lineEdit()->selectedText(), "Payer 3"); // the box holds the whole name
    hands::Press(&w, Qt::Key_Backspace);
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
    hands::Show(&w);
    FillRows(2);
    SetTrnCell(ColAccount, 2, "");
    SetTrnCell(ColActNo, 2, "");
    hands::ClickCell(w.grdMVTrn, 0, ColDate - 1);
    hands::ClickCell(w.grdMVTrn, 1, ColAccount - 1);
    ASSERT_TRUE(w.cboAccount->lineEdit()->hasFocus());
    // The keys go where the user's keys go: to the widget holding the focus (the box itself).
    ASSERT_EQ(QApplication::focusWidget(), w.cboAccount);
    hands::Type(&w, "dividends");
    EXPECT_EQ(w.cboAccount->currentText(), "DIVIDENDS"); // typed upper case
    hands::Press(&w, Qt::Key_Return);
    EXPECT_EQ(GetTrnCell(ColAccount, 2), "Dividends");
    EXPECT_EQ(vb::Val(GetTrnCell(ColActNo, 2)), 20); // the number's text, as the engine writes it
    EXPECT_EQ(w.cboAccount->currentText(), "Dividends");
    EXPECT_EQ(QApplication::focusWidget(), w.cboAccount); // back in the box after resolving
    // The journal itself is refused, and the row keeps its account.
    const QString kept = GetTrnCell(ColActNo, 2);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    // A click in the box puts the caret in the name; Escape selects the whole of it.
    hands::ClickCell(w.grdMVTrn, 1, ColAccount - 1);
    ASSERT_EQ(QApplication::focusWidget(), w.cboAccount);
    if (!w.cboAccount->lineEdit()->selectedText().isEmpty()) hands::Press(&w, Qt::Key_Escape);
    hands::Press(&w, Qt::Key_Escape);
    ASSERT_EQ(w.cboAccount->lineEdit()->selectedText(), "Dividends");
    hands::Type(&w, "5");
    hands::Press(&w, Qt::Key_Return);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "Account cannot be journal.");
    EXPECT_EQ(GetTrnCell(ColActNo, 2), kept);
    EXPECT_EQ(GetTrnCell(ColAccount, 2), "Dividends");
    TrnEngineHooks().accountName = nullptr;
}

// The widths are read when the window opens.
TEST_F(MainWindow, StoredColumnWidthsComeBackOnlyWithTheHighestKey) {
    int designed = 0, fifth = 0;
    {
        frmMVTrn w;
        hands::Show(&w);
        designed = ReviewGrid().ColWidth(ColDate);
        fifth = ReviewGrid().ColWidth(ColPayee);
    }
    ASSERT_NE(designed, 2000);
    // The highest key missing: nothing is restored, even where lower keys exist.
    WriteChosenSetting(QMWinIniName(), "Maravel Transactions", QString("ColWidth%1").arg(ColDate), "2000");
    {
        frmMVTrn w;
        hands::Show(&w);
        EXPECT_EQ(ReviewGrid().ColWidth(ColDate), designed);
    }
    // With it: the stored widths, a negative one leaving its column as it was.
    WriteChosenSetting(QMWinIniName(), "Maravel Transactions", "ColWidth37", "700");
    WriteChosenSetting(QMWinIniName(), "Maravel Transactions", QString("ColWidth%1").arg(ColPayee), "-30");
    frmMVTrn w;
    hands::Show(&w);
    EXPECT_EQ(ReviewGrid().ColWidth(ColDate), 2000);
    EXPECT_EQ(ExistingGrid().ColWidth(ColDate), 2000);
    EXPECT_EQ(w.grdMVTrn->columnWidth(ColDate - 1), 2000 / 15);
    EXPECT_EQ(ReviewGrid().ColWidth(37), 700);
    EXPECT_EQ(ReviewGrid().ColWidth(ColPayee), fifth);
}

// A statement whose texts are wider than the stored widths widens their columns: that is the
// program's width, not a change its user made, so an untouched close leaves the stored widths.
TEST_F(MainWindow, AColumnTheProgramWidenedForAStatementIsNotWrittenAtAnUntouchedClose) {
    const QString payee = QString("ColWidth%1").arg(ColPayee);
    WriteChosenSetting(QMWinIniName(), "Maravel Transactions", payee, "300");
    WriteChosenSetting(QMWinIniName(), "Maravel Transactions", "ColWidth37", "700");
    frmMVTrn w;
    hands::Show(&w);
    ASSERT_EQ(ReviewGrid().ColWidth(ColPayee), 300);
    FillRows(2);
    SetTrnCell(ColPayee, 1, "A payee with a long name that needs a wide column");
    w.FitReviewColumns();
    ASSERT_GT(ReviewGrid().ColWidth(ColPayee), 300);
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Close"));
    const QString ini = IniText();
    EXPECT_TRUE(ini.contains(payee + "=300")) << ini.toStdString();
}

TEST_F(MainWindow, CheckBoxTooltipsTellWhatPostingWillDo) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    // The pointer reaches only a window that is on the screen.
    ASSERT_TRUE(w.windowHandle() && w.windowHandle()->isExposed());
    FillRows(3);
    CheckPostRow(1);
    SetTrnCell(ColMatch, 3, "1");
    // A matched row's Post? cell shows what posting does to it, as the matching leaves it.
    auto& g = ReviewGrid();
    g.SetBlockMode(false);
    g.SetCol(ColPost);
    g.SetRow(3);
    g.SetCellType(vb::CellTypeStaticText);
    g.SetText("Clr");
    hands::ClickCell(w.grdMVTrn, 0, ColDate - 1);
    auto tipAt = [&](int col, int row) { return hands::TipAt(w.grdMVTrn, row - 1, col - 1); };
    EXPECT_EQ(tipAt(ColPost, 1), "Transaction will be posted.");
    EXPECT_EQ(tipAt(ColMatch, 2), "Transaction will not be posted.");
    EXPECT_EQ(tipAt(ColPost, 3), "Matched transaction will be cleared.");
    EXPECT_EQ(tipAt(ColStatus, 2), "");
}

// A row the Post? box refuses: the click leaves it unchecked and the box's tip says what the
// row lacks, one reason a row.
TEST_F(MainWindow, ARefusedPostBoxTellsWhyInItsTip) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    ASSERT_TRUE(w.windowHandle() && w.windowHandle()->isExposed());
    const struct {
        int col;
        const char* text;
        const char* why;
    } cases[] = {
        {ColPayee, "", "it needs a payee"},
        {ColAccount, "", "it needs an account"},
        {ColDate, "", "it needs a date"},
        {ColStatus, "", "it needs a status"},
    };
    const int n = int(std::size(cases));
    FillRows(n + 1);
    for (int i = 0; i < n; ++i)
        SetTrnCell(cases[i].col, i + 1, cases[i].text);
    for (int r = 1; r <= n + 1; ++r)
        UncheckPostRow(r);
    auto tipAt = [&](int col, int row) { return hands::TipAt(w.grdMVTrn, row - 1, col - 1); };
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].why);
        const int row = i + 1;
        hands::ClickCell(w.grdMVTrn, row - 1, ColPost - 1);
        if (!IsPostChecked(row)) hands::Press(&w, Qt::Key_Space);
        EXPECT_FALSE(IsPostChecked(row));
        EXPECT_EQ(tipAt(ColPost, row).toStdString(),
                  std::string("Transaction cannot be posted: ") + cases[i].why + ".");
    }
    // A whole row left unchecked by the user keeps the plain tip.
    EXPECT_EQ(tipAt(ColPost, n + 1), "Transaction will not be posted.");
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
    hands::Show(&w);
    FillRows(2);
    // No file yet: written at once.
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Save Unposted Transactions..."));
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(content().count("\r\n"), 2);
    // There now: Cancel keeps it, Yes writes over it.
    QFile f(unposted);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    prompter.Answer(vb::vbCancel);
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Save Unposted Transactions..."));
    EXPECT_EQ(prompter.LastBox().prompt, "File already exists!\r\n" + unposted + "\r\n\r\nWrite over it?");
    EXPECT_EQ(prompter.LastBox().title, "Save Unposted Transactions");
    EXPECT_EQ(content(), "old");
    prompter.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Save Unposted Transactions..."));
    EXPECT_EQ(content().count("\r\n"), 2);
}

// The toolbar's buttons run the menu's commands, and Post is off with its menu item.
TEST_F(MainWindow, ToolbarButtonsRunTheirCommands) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(2);
    EXPECT_FALSE(hands::ClickToolButton(w.tbrToolbar, "Post")); // nothing loaded to post
    w.EnablePostCommand(true);                                  // as a loaded statement leaves it
    testsupport::ScopedPrompter prompter;
    // The command runs: no row is ticked, and it says so without asking first.
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickToolButton(w.tbrToolbar, "Post"));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt.toStdString(), "No transactions checked to be posted.");
    EXPECT_EQ(exits, 0);
    ASSERT_TRUE(hands::ClickToolButton(w.tbrToolbar, "Close"));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(help.closes, 1);
}

// Every button the toolbar shows or offers has a picture of the installed icon theme (the
// theme names it), never the drawn letter square.
TEST_F(MainWindow, EveryToolbarButtonHasAPictureOfTheIconTheme) {
    frmMVTrn w;
    hands::Show(&w);
    ASSERT_EQ(w.Toolbar->imlSmall.Count(), w.Toolbar->TBKeys.size());
    for (int i = 1; i <= w.Toolbar->imlSmall.Count(); ++i)
        for (const ImageList* images : {&w.Toolbar->imlSmall, &w.Toolbar->imlLarge})
            EXPECT_FALSE(images->Item(i)->picture.name().isEmpty()) << w.Toolbar->TBKeys[i - 1].toStdString();
    for (QAction* button : w.tbrToolbar->actions())
        if (!button->isSeparator())
            EXPECT_FALSE(button->icon().name().isEmpty()) << button->text().toStdString();
    w.hide();
}

// A click on a Post? box while a cell is still being typed in (the memo cell's editor, or the
// payee box) ends the typing first, keeping what was typed, and then does what the click asked:
// the box clicked on, of that row or of another, ends checked. (The typing's end checks its row
// again, and the click then took that check away.)
TEST_F(MainWindow, AClickOnPostWhileACellIsTypedInKeepsTheTypingAndChecksTheBox) {
    frmMVTrn::Services().findPayee = [](QString& text, int) {
        text = QStringLiteral("Acme Corp");
        return 1;
    };
    TrnEngineHooks().currentPayeeDisplayName = [] { return QStringLiteral("Acme Corp"); };
    TrnEngineHooks().currentPayeeNo = [] { return 7L; };
    const struct {
        const char* name;
        int col;     // the cell typed in: memo (its editor) or payee (the payee box)
        int typed;   // its row
        int clicked; // the row whose Post? box is clicked
    } cases[] = {
        {"memo, its own row", ColMemo, 1, 1},
        {"memo, another row", ColMemo, 1, 2},
        {"payee box, its own row", ColPayee, 2, 2},
        {"payee box, another row", ColPayee, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmMVTrn w;
        w.resize(1000, 700);
        hands::Show(&w);
        FillRows(3);
        for (int r = 1; r <= 3; ++r)
            UncheckPostRow(r);
        if (c.col == ColMemo) {
            hands::TypeIntoCell(w.grdMVTrn, c.typed - 1, ColMemo - 1, "typed here", Qt::Key_unknown);
            ASSERT_TRUE(w.grdMVTrn->IsEditing());
        } else {
            hands::ClickCell(w.grdMVTrn, c.typed - 1, ColPayee - 1);
            ASSERT_TRUE(w.cboPayee->hasFocus());
            hands::Type(&w, "acme");
        }
        ASSERT_TRUE(hands::ClickCellCheckBox(w.grdMVTrn, c.clicked - 1, ColPost - 1));
        hands::Settle();
        EXPECT_TRUE(IsPostChecked(c.clicked));
        if (c.col == ColMemo)
            EXPECT_EQ(GetTrnCell(ColMemo, c.typed), "typed here");
        else
            EXPECT_EQ(GetTrnCell(ColPayee, c.typed), "Acme Corp");
        ReviewGrid().Reset();
    }
    frmMVTrn::Services().findPayee = nullptr;
    TrnEngineHooks().currentPayeeDisplayName = nullptr;
    TrnEngineHooks().currentPayeeNo = nullptr;
}

namespace {
// Where the view draws the check box of a cell, in its window (as the desktop delivers a click).
QPoint CheckBoxInWindow(QAbstractItemView* view, int row, int col) {
    const QModelIndex i = view->model()->index(row, col);
    view->scrollTo(i);
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.rect = view->visualRect(i);
    opt.widget = view;
    opt.features = QStyleOptionViewItem::HasCheckIndicator;
    opt.checkState = Qt::CheckState(i.data(Qt::CheckStateRole).toInt());
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view);
    return view->viewport()->mapTo(view->window(), box.center());
}
} // namespace

// The first click on a Post? box while typing is open takes what was typed through the window's
// check and then ticks the box clicked, once, though the check asked in a list of its own that
// took the click's release (the mouse let go while the list was up); a name the check does not
// take leaves every box as it was.
TEST_F(MainWindow, TheFirstClickOnPostWhileTypingTakesTheTypingAndTicksOnce) {
    QPointer<QDialog> list;
    bool listTaken = false;
    frmMVTrn::Services().findPayee = [&](QString& text, int) {
        // The payee list, shown over the window as the program's own is.
        QDialog shown;
        shown.setObjectName("PayeeList");
        list = &shown;
        const bool picked = shown.exec() == QDialog::Accepted;
        text = picked ? QStringLiteral("Acme Corp") : QString();
        return picked ? 1 : 0;
    };
    TrnEngineHooks().currentPayeeDisplayName = [] { return QStringLiteral("Acme Corp"); };
    TrnEngineHooks().currentPayeeNo = [] { return 7L; };
    const struct {
        const char* name;
        int col;       // typed in: the memo cell's editor, or the payee box
        bool picked;   // the payee list's answer
        int clicked;   // the row whose Post? box is clicked (the typing is on row 2)
        bool ticked;   // the clicked box after the click
    } cases[] = {
        {"memo, its own row", ColMemo, false, 2, true},
        {"payee picked in the list, its own row", ColPayee, true, 2, true},
        {"payee picked in the list, another row", ColPayee, true, 3, true},
        {"payee list cancelled", ColPayee, false, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmMVTrn w;
        w.resize(1000, 700);
        hands::Show(&w);
        FillRows(3);
        if (!w.mnuAllowEdit->isChecked()) ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Allow Editing Data"));
        for (int r = 1; r <= 3; ++r)
            UncheckPostRow(r);
        if (c.col == ColMemo) {
            hands::TypeIntoCell(w.grdMVTrn, 1, ColMemo - 1, "typed here", Qt::Key_unknown);
            ASSERT_TRUE(w.grdMVTrn->IsEditing());
        } else {
            hands::ClickCell(w.grdMVTrn, 1, ColPayee - 1);
            ASSERT_TRUE(w.cboPayee->hasFocus());
            hands::Type(&w, "acme");
        }
        const QPoint at = CheckBoxInWindow(w.grdMVTrn, c.clicked - 1, ColPost - 1);
        listTaken = false;
        if (c.col == ColPayee)
            hands::WhenShown("PayeeList", [&](QWidget* shown) {
                // The button comes up while the list is shown: the release is the list's.
                QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, at);
                listTaken = true;
                if (c.picked)
                    static_cast<QDialog*>(shown)->accept();
                else
                    static_cast<QDialog*>(shown)->reject();
            });
        QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, at);
        if (c.col == ColMemo) QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, at);
        hands::Settle();
        EXPECT_EQ(listTaken, c.col == ColPayee);
        // Row 2's own box follows its payee taken, as the end of any typing does.
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(IsPostChecked(r), r == c.clicked ? c.ticked : r == 2 && c.picked) << "row " << r;
        if (c.col == ColMemo)
            EXPECT_EQ(GetTrnCell(ColMemo, 2), "typed here");
        else
            EXPECT_EQ(GetTrnCell(ColPayee, 2), c.picked ? "Acme Corp" : "Payer 2");
        if (!c.ticked) {
            // The name stays typed in its box, and the status bar says it was not taken.
            EXPECT_EQ(w.cboPayee->currentText(), "acme");
            EXPECT_EQ(GetStatusText(), "Payee or payor not taken: acme. Nothing else was done.");
        } else {
            // The next click on the box unticks it as any click does.
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
            hands::Settle();
            EXPECT_FALSE(IsPostChecked(c.clicked));
        }
        ReviewGrid().Reset();
    }
    frmMVTrn::Services().findPayee = nullptr;
    TrnEngineHooks().currentPayeeDisplayName = nullptr;
    TrnEngineHooks().currentPayeeNo = nullptr;
}

// A click on the Post? cell of a matched row, which posting never books, says why in the status
// bar, as a refused check does.
TEST_F(MainWindow, AClickOnAMatchedRowsPostCellSaysWhyInTheStatusBar) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    FillRows(2);
    auto& g = ReviewGrid();
    SetTrnCell(ColMatch, 2, "1");
    g.SetBlockMode(false);
    g.SetCol(ColPost);
    g.SetRow(2);
    g.SetCellType(vb::CellTypeStaticText);
    g.SetText(" ");
    hands::ClickCell(w.grdMVTrn, 0, ColDate - 1);
    ClearStatusText();
    hands::ClickCell(w.grdMVTrn, 1, ColPost - 1);
    hands::Settle();
    EXPECT_EQ(GetStatusText().toStdString(), "Matched transaction will not be posted again; clear its Match? box "
                                             "to post it as a transaction of its own.");
    EXPECT_EQ(g.CellText(ColPost, 2), " ");
}

// A row's status can be longer than the window is wide (the only place the program says why a
// row is held): it never widens the window, its tip holds it whole, and a click on it shows it
// whole in a box. A click on an empty bar shows nothing.
TEST_F(MainWindow, AStatusTextLongerThanTheBarIsReadWholeByAClickOnIt) {
    frmMVTrn w;
    w.resize(700, 500);
    hands::Show(&w);
    testsupport::ScopedPrompter prompter;
    QTest::mouseClick(w.sbrPanel1, Qt::LeftButton);
    EXPECT_TRUE(prompter.Boxes().empty()) << "nothing to show";
    const QString text =
        "Ticked to be posted: its statement transaction is already in the books (transaction 12 of "
        "03/16/2026, posted meanwhile by user bob), recorded as booked for 64.20 on 03/16/2026; the "
        "statement "
        "now says 66.70 (changed in the books since this window read them: amount 64.20, shown 66.70).";
    SetStatusText(text);
    hands::Settle();
    EXPECT_LE(w.width(), 700) << "the text does not widen the window";
    EXPECT_EQ(w.sbrPanel1->toolTip(), text);
    prompter.Answer(vb::vbOK);
    QTest::mouseClick(w.sbrPanel1, Qt::LeftButton);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, text);
}

// A matched row shows the books' own transaction: none of its review cells offers an editor,
// whether it is the active row or not and whether Allow Editing Data is checked or not, and
// typing into one (a key, F2, a double click) says why where the user looks. Its Match? box
// cleared, the row is the user's again: its memo takes typing with or without Allow Editing.
TEST_F(MainWindow, AMatchedRowsCellsOfferNoEditorAndSayWhyUntilItsMatchIsCleared) {
    const QString why = "Matched transaction cannot be edited; clear its Match? box to edit it as a transaction of "
                        "its own.";
    for (const bool allowEdit : {false, true}) {
        SCOPED_TRACE(allowEdit ? "Allow Editing Data checked" : "Allow Editing Data unchecked");
        frmMVTrn w;
        w.resize(1000, 700);
        hands::Show(&w);
        FillRows(3);
        SetTrnCell(ColMatch, 2, "1");
        SetTrnCell(ColMatchNo, 2, "7");
        SetTrnCell(ColMemo, 2, "as booked");
        if (w.mnuAllowEdit->isChecked() != allowEdit) ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Allow Editing Data"));
        hands::ClickCell(w.grdMVTrn, 0, ColMemo - 1);
        const QAbstractItemModel* m = w.grdMVTrn->model();
        for (int col : {ColDate, ColMemo, ColSymbol, ColTaxBasis})
            EXPECT_FALSE(m->flags(m->index(1, col - 1)) & Qt::ItemIsEditable) << "column " << col;
        EXPECT_TRUE(m->flags(m->index(0, ColMemo - 1)) & Qt::ItemIsEditable) << "the unmatched row's memo";
        const struct {
            const char* how;
            std::function<void()> act;
        } tries[] = {
            {"typed", [&] { hands::TypeIntoCell(w.grdMVTrn, 1, ColMemo - 1, "lunch", Qt::Key_unknown); }},
            {"F2", [&] {
                 hands::ClickCell(w.grdMVTrn, 1, ColMemo - 1);
                 hands::Press(&w, Qt::Key_F2);
             }},
            {"double click", [&] { hands::DoubleClickCell(w.grdMVTrn, 1, ColMemo - 1); }},
            {"Delete", [&] {
                 hands::ClickCell(w.grdMVTrn, 1, ColMemo - 1);
                 hands::Press(&w, Qt::Key_Delete);
             }},
        };
        for (const auto& t : tries) {
            hands::ClickCell(w.grdMVTrn, 0, ColMemo - 1);
            ClearStatusText();
            t.act();
            hands::Settle();
            EXPECT_EQ(hands::CellEditor(w.grdMVTrn), nullptr) << t.how;
            EXPECT_EQ(GetTrnCell(ColMemo, 2), "as booked") << t.how;
            EXPECT_EQ(GetStatusText().toStdString(), why.toStdString()) << t.how;
        }
        // The unmatched row's memo takes what is typed, and says nothing of a match.
        ClearStatusText();
        hands::TypeIntoCell(w.grdMVTrn, 0, ColMemo - 1, "lunch");
        EXPECT_EQ(GetTrnCell(ColMemo, 1), "lunch");
        EXPECT_EQ(GetStatusText(), "");
        // The match cleared by the user: the row's memo is typed in like any other.
        ASSERT_TRUE(hands::ClickCellCheckBox(w.grdMVTrn, 1, ColMatch - 1));
        ASSERT_FALSE(IsRowMatched(2));
        hands::ReplaceInCell(w.grdMVTrn, 1, ColMemo - 1, "dinner");
        EXPECT_EQ(GetTrnCell(ColMemo, 2), "dinner");
        ReviewGrid().Reset();
    }
}
