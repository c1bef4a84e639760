#pragma once
// The main transaction window: the one window that stays open from start-up to the end of
// the process. It shows the statement pane, the review grid of downloaded transactions and
// the grid of existing transactions over the engine's grid models, and carries every menu
// command of the road from statement to posted books. Closing it saves its place and view,
// unloads every other window and ends the program.
#include "shell/ini_settings.h"
#include "ui/main/options_help_menus.h"
#include "ui/main/window_toolbar.h"
#include "ui/toolkit/status_panel.h"
#include "ui/toolkit/window_fwd.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace mv {

class GridCombo;

// Pure helpers of the window (no widget needed).
// The caption of month item i: the access key on the letter MonthAccelPos gives.
QString MonthItemCaption(const QString& name12);
// The Post question for n rows ("Post 3 Selected Transactions for Mar?").
QString PostQuestionText(int count, bool selected, int postMonthOption, int month);
// The splitter share of a drop at y twips below the review frame's top.
int SplitPercentOfDrop(int yTwips, int frameHeightTwips, int splitterHeightTwips);
// The unposted save-as dialog's proposed name and first filter for a statement path.
QString UnpostedProposedName(const QString& statementPath);
QString UnpostedFilter(const QString& proposedName);

class frmMVTrn : public QMainWindow, public OptionsHelpMenus {
public:
    explicit frmMVTrn(QWidget* parent = nullptr);
    ~frmMVTrn() override;

    // ---- Panes and controls
    QGroupBox* fraBrokerStmt = nullptr;
    std::array<QLabel*, 13> lblBrokerStmt{}; // 2 to 12
    QCheckBox* chkRememberPay = nullptr;
    QGroupBox* fraGrd = nullptr;
    vb::SpreadView* grdMVTrn = nullptr;
    QFrame* picSplit = nullptr;
    QGroupBox* fraQMTrn = nullptr;
    vb::SpreadView* grdQMTrn = nullptr;
    QComboBox* cboPayee = nullptr;
    QComboBox* cboAccount = nullptr;
    QLabel* lblBalDate = nullptr;
    QLabel* lblBalAmt = nullptr;
    TBToolbar* tbrToolbar = nullptr;
    StatusPanel* sbrPanel1 = nullptr; // first status-bar panel

    // ---- Menus
    QMenu* mnuFile = nullptr;
    QAction* mnuFilePost = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileSave = nullptr;
    QMenu* mnuMonth = nullptr;
    std::array<QAction*, 13> mnuMmm{}; // 1 to 12
    QAction* mnuPrevMth = nullptr;
    QAction* mnuNextMth = nullptr;
    QAction* mnuFilePrintScreen = nullptr;
    QAction* mnuFilePrint = nullptr;
    QAction* mnuFilePrintExisting = nullptr;
    QAction* mnuFilePrintSetup = nullptr;
    QAction* mnuFileClose = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuEditCopy = nullptr;
    QAction* mnuFind = nullptr;
    QAction* mnuFindNext = nullptr;
    QAction* mnuFindNextUnresolved = nullptr;
    QAction* mnuEditCheckall = nullptr;
    QAction* mnuEditUncheckall = nullptr;
    QAction* mnuAllowEdit = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuSubtotal = nullptr;
    QAction* mnuSubtotalbySymbol = nullptr;
    QAction* mnuViewTrnCodeDesc = nullptr;
    QAction* mnuViewSecTypeDesc = nullptr;
    QAction* mnuViewSourceCodes = nullptr;
    QAction* mnuViewRowNo = nullptr;
    QAction* mnuViewMatched = nullptr;
    QAction* mnuViewInvestmentData = nullptr;
    QAction* mnuViewBrokerStmt = nullptr;
    QAction* mnuViewPayNo = nullptr;
    QAction* mnuViewActNo = nullptr;
    QAction* mnuViewTransSummary = nullptr;
    QAction* mnuViewTransSummaryAfterLoad = nullptr;
    QAction* mnuViewTransSummaryAfterPost = nullptr;
    QAction* mnuCalculator = nullptr;
    QAction* mnuCalendar = nullptr;
    QAction* mnuNotepad = nullptr;
    QAction* mnuFont = nullptr;
    QAction* mnuViewlinetest = nullptr;
    QAction* mnuViewBrokerTranFile = nullptr;
    QAction* mnuViewOptionsFile = nullptr;
    QMenu* mnuTools = nullptr;
    QAction* mnuMVTranOptions = nullptr;
    QAction* mnuSplitTrn = nullptr;
    QAction* mnuPositions = nullptr;
    QAction* mnuPeriodicTrans = nullptr;
    QAction* mnuAutomaticEntries = nullptr;
    std::array<QAction*, 3> mnuAutoEntry{}; // 1 and 2
    QAction* mnuInfoNameAddress = nullptr;
    QAction* mnuToolsCOA = nullptr;
    // The Options and Help menus (OptionsHelpMenus), under this window's own names too.
    QAction*& mnuShowToolbar = mnuShowToolBar;
    QMenu*& Help = mnuHelpMenu;
    QMenu* mnuPopup = nullptr;
    QAction* mnupuCopy = nullptr;
    QAction* mnupuFind = nullptr;
    QAction* mnupuFindNext = nullptr;
    QAction* mnupuSummary = nullptr;
    QAction* mnupuCalculator = nullptr;
    QAction* mnupuCalendar = nullptr;
    QAction* mnupuFont = nullptr;
    QAction* mnupuSubtotal = nullptr;
    QAction* mnupuSubtotalbySymbol = nullptr;
    QAction* mnupuTotal = nullptr;
    QAction* mnupuSort = nullptr;
    QAction* mnupuSplit = nullptr;

    // ---- Window state
    short SplitPercent = 86;
    // What the window showed of its view keys and column widths.
    ShownSettings ViewShown;
    // The toolbar's lists, image lists and settings; the month keys of the fiscal year.
    std::unique_ptr<WindowToolbar> Toolbar;
    std::array<QString, 13> MonthKeys; // 1 to 12
    bool ExistingGridActive = false;
    bool ReviewFrameHighlighted = false;
    bool CellMovesAllowed = true;
    int PayeeComboRow = 0;
    int AccountComboRow = 0;
    std::array<bool, 13> LookupBusy{};
    bool InComboDropDown = false;

    // ---- Routines other parts call
    void LayoutMainWindow();
    void ShowWindowHelp();
    void InitToolbar();
    void tbrToolbar_ButtonClick(const QString& key);
    // The View items kept in the settings, in the order of their keys.
    std::array<QAction*, 9> ViewMenuItems() const;
    void ReadViewSettings();
    void SaveViewSettings();
    void ReadColumnWidths();
    void SaveColumnWidths();
    // The view keys and the column widths as the close writes them.
    SettingsImage ViewSettingsImage() const;
    SettingsImage ColumnWidthsImage() const;
    void ApplyGridFont();
    void ResetGridScrollBars();
    void PrintGrid(vb::SpreadGrid& grid, const QString& title);
    void ApplySplitterDrop(int yTwipsInFrame);
    void DisplayTotalAmt(vb::SpreadGrid& grid);
    void SavemnuSoftwareUpdateReminder();
    void UpdateReminderCommand();
    void SelectReviewRow(int row);
    void PlacePayeeCombo(int row);
    void PlaceAccountCombo(int row);
    void FocusComboForColumn(int col, int row);
    void FocusPayeeCombo();
    void FocusAccountCombo();
    bool AnyLookupBusy() const;
    void LeaveReviewRow(int row);
    int PrevShownRow(int row) const;
    int NextShownRow(int row) const;
    void ClearRowPayee();
    void ClearRowAccount();
    double RowActNoValue(int row) const;
    bool IsDepositRow(int row) const;
    int RowPayeeKind(int row) const;
    void PrepareLoadedStatement();
    void FitReviewColumns();
    void GotoFirstShownRow();
    void SortByColumn(int col, vb::SpreadGrid& grid);
    void SortReviewByColumn(vb::SpreadGrid& grid, int col);
    void SortByKeys(int c1, int o1, int c2, int o2, int c3, int o3, vb::SpreadGrid& grid);
    bool FindNextUnresolved();
    QString AskUnpostedFileName();
    void DateCellKeyPress(int& keyAscii);
    void StepDateCell(int days);
    void PickCellDate(int col, int row);
    void EnablePostCommand(bool enabled);
    void ApplyMenuPermissions(long column);
    void MarkGridCell(vb::SpreadGrid& grid, int col, int row, bool bold);
    void GotoMarkedCell(vb::SpreadGrid& grid, int col, int row);
    // The number of rows of the range Post would post.
    int CountRowsToPost(int first, int last) const;
    // The lines the Post question adds for the rows to post dated in another year than the
    // one the program runs on; empty when there are none. `named` (when given) receives the
    // number of such rows.
    QString OtherYearRowsNote(int first, int last, int postMonthOption, int* named = nullptr) const;
    // The automatic post of a row left: true unless the row is dated in another year and the
    // user does not say Yes.
    bool MayAutoPostIntoThisYear(int row);
    // The grid the grid commands act on.
    vb::SpreadGrid& ActiveGrid() const;
    // The action of a command name (the menu item's objectName).
    QAction* Command(const QString& name) const;

    // Gives the review grid the focus when it holds rows.
    void FocusReviewGridIfFilled();
    void FocusLoadedRowEntry();

    // What the unload does last: ends the program (tests replace it).
    using ExitHandler = std::function<void()>;
    static void SetExitHandler(ExitHandler handler);

    // The user's rights, from the sign-on's user-profile store (unset: every right held).
    struct RightsSet {
        std::function<long()> viewCol;
        std::function<long()> changeCol;
        std::function<bool(long column, long function)> noPermission;
    };
    static RightsSet& Rights() {
        static RightsSet rights;
        return rights;
    }
    // The toolkit windows this window opens (set by the program's start-up).
    struct ServicesSet {
        // The calendar on a date (month 0: today); true and the chosen date on OK.
        std::function<bool(short& month, short& day, short& year)> showCalendar;
        std::function<void()> showCalendarToday;
        // Find (dialog, next = false) or Find Next in a grid: found cell, 0 when none.
        std::function<void(vb::SpreadGrid& grid, bool next, QString& text, bool& matchCase, bool& wholeWord,
                           int lastCol, int lastRow, int& foundCol, int& foundRow)>
            findInGrid;
        // The payee and account lookups of the in-grid boxes: the position found (above 0),
        // 0 for a cancelled list, below 0 for a name not found. They make the found payee or
        // account current.
        std::function<int(QString& text, int kind)> findPayee;
        std::function<int(QString& text)> findAct;
        // The lists behind the boxes' drop-down: the chosen position, below 1 for none.
        std::function<int(int row, const QString& text, int kind)> selectPayeeList;
        // The account list opens on startActNo (0: no account chosen beforehand).
        std::function<int(long startActNo, const QString& text, const QString& symbol, int method,
                          const QString& title)>
            selectActList;
        // The register's short caption of the deposit column ("Dep"); empty until built.
        std::function<QString()> depColShortCaption;
        // The offers for a name not found: payee (answer: 1 added, 2 memo payee, 0 no) and
        // account (true when an account was created and put into the row).
        std::function<int(const QString& text, int row)> addNewPayee;
        std::function<bool(const QString& text, int row)> addNewAccount;
        // Ctrl+Up and Ctrl+Down: the neighbouring payee or account (text and number).
        std::function<bool(int direction, int kind, QString& text, long& number)> stepPayee;
        std::function<bool(int direction, QString& text, long& number)> stepAccount;
        // Windows of other subsystems: payee commands, chart of accounts, positions, about,
        // the split-sell list.
        std::function<void(int command, const QString& title, long payNo)> runPayeeMenu;
        std::function<void()> showChartOfAccounts;
        std::function<void()> showPositions;
        std::function<void()> unloadPositions;
        std::function<void()> showAbout;
        std::function<void()> unloadAbout;
        std::function<void(int position, const QString& text, const QString& symbol, int method,
                           const QString& title)>
            splitSellSecurity;
        // The account index read again when another window or user changed the chart.
        std::function<void()> refreshActIdxIfChanged;
        std::function<void(QWidget* window)> startSoftwareUpdate;
        std::function<void()> helpDeskOnWeb;
        std::function<void()> emailSupport;
        std::function<void()> printerSetup;
        // The Save Auto Entry (1) and Null Auto Entry (2) items.
        std::function<void(int index)> saveNullAutoEntry;
        // The Software Update Reminder was toggled here (the file window follows).
        std::function<void(bool checked)> updateReminderChanged;
        // The Font dialog on the window's settings section; true when OK stored new settings.
        std::function<bool(const QString& section)> showFontDialog;
        // After a Post that booked rows: what the user is owed a word about (a year the suite
        // has not carried over, once its first rows are written).
        std::function<void()> afterPost;
    };
    static ServicesSet& Services();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void InstallAltLetterKeys();
public:
    // Alt+C, Alt+N or Alt+P let go in the window.
    void AltLetterReleased(QKeyEvent* event);
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildPanes();
    // Where the review grid ends (twips below the pane): the share, with the floors of both
    // grids, and an empty review grid leaving the existing rows the room they need.
    int ReviewSplitTwips() const;
    void PlaceGridPanes();
    // The panes follow a change of the grids' rows, the focus left where it is.
    void FollowGridRows();
    void WireGrids();
    void InstallHooks();
    void UninstallHooks();
    // Sets one hook and notes it, so that UninstallHooks takes back exactly the hooks set.
    template <class Signature>
    void SetHook(std::function<Signature>& hook, std::type_identity_t<std::function<Signature>> handler);
    void Load();
    // Connects a command: the handler runs only while the user holds the command's right.
    void OnCommand(QAction* action, std::function<void()> handler);
    // The window's take step, run before every command (desk::StateTakeStep): the grid's cell
    // editor ended, and a name typed into the payee or account box taken into its row. False
    // (told in the status bar, the box focused) when a typed name could not be taken: the
    // command does not run.
    bool TakeTyped();
    void RequireRight(QAction* action, bool changeColumn, long function);
    bool RightHeld(QAction* action, bool tell) const;
    void MirrorAction(QAction* copy, QAction* command);
    void SetMonthCaptions();
    void ApplyTestModeMenus();
    void ToggleAndRun(QAction* item, const std::function<void(bool)>& apply);

    // Commands.
    void PostCommand();
    void SaveUnpostedCommand();
    void OpenCommand();
    void CopyCommand();
    void FindInActiveGrid(bool next, vb::SpreadGrid& grid);
    void FindNextUnresolvedCommand();
    void MatchedCommand();
    void FontCommand();
    void SplitCommand();
    void PayeeCommand(int command, QAction* item);
    void PrintNewCommand();
    void PrintExistingCommand();
    // Asks (the menu item's caption) and prints the grid under its frame's title; a grid with no
    // row shown has nothing to print.
    void PrintShownRows(vb::SpreadGrid& grid, const QString& menuText, const QString& frameTitle);
    void MonthCommand(int month);
    void ShowPopup(bool existing, const QPoint& globalPos);
    void ExitIfAnswered(const QString& firstLine);

    // Grid events.
    void ReviewButtonClicked(int col, int row, int state);
    void ReviewChange(int col, int row);
    // The typing on the row ended: its Post? box is judged again; `before` is the box as the
    // user saw it while typing.
    void RecheckPostAfterTyping(int row, bool before);
    void ForgetPostRefusalText();
    // Rows shown matched follow the books where the window reads them again: one whose booking
    // is gone comes back unticked, told on the status bar. True when a row came back.
    bool MatchedRowsFollow();
    // A key, F2 or a double click on a review cell of a matched row, which opens no editor: the
    // status bar says why. False when the cell is not one (or its row came back unmatched).
    bool TellMatchedRowLocked(int col, int row);
    void ReviewLeaveCell(int col, int row, int newCol, int newRow, bool& cancel);
    void ReviewActiveCellChanged(int col, int row);
    void ReviewKeyDown(int& key, int shift);
    void ReviewKeyPress(int& key);
    void ReviewTopLeftChange(int oldLeft, int oldTop, int newLeft, int newTop);
    void ReviewColWidthChange(int col);
    void ExistingColWidthChange(int col);
    void ExistingLeaveCell(int col, int row, int newCol, int newRow, bool& cancel);
    void ExistingKeyDown(int& key, int shift);
    void GridMouseMove(bool review, const QPoint& pos);
    // toBox: the active cell's payee or account box takes the focus on.
    void ReviewGotFocus(bool toBox = true);
    void ReviewLostFocus();

    // In-grid boxes.
    void MeasureComboColumns();
    void PlaceCombo(QComboBox* box, int col, int row);
    bool ComboKeyDown(QComboBox* box, int key, int shift);
    bool ComboKeyPress(QComboBox* box, QChar ch);
    void ComboGotFocus(QComboBox* box);
    void ComboLostFocus(QComboBox* box);
    // A name typed into the box and not yet taken is taken into its row (as leaving the box
    // takes it); false when it could not be: the row keeps what it had.
    bool CommitCombo(QComboBox* box);
    // True when the box shows a name typed in it and not yet taken.
    bool HoldsTyping(const QComboBox* box) const;
    // True when the typed name went into the row.
    bool ResolveTypedPayee(int row, QString text);
    bool ResolveTypedAccount(int row, QString text);
    void PickRowPayee(int row);
    void PickRowAccount(int row);
    void StepPayeeCombo(int direction);
    void StepAccountCombo(int direction);
    void ShowCombos(bool shown);
    bool PayeeResolveActive = false;
    bool AccountResolveActive = false;

    std::map<QAction*, std::pair<bool, long>> m_rights; // change column?, function
    QWidget* m_area = nullptr;
    bool m_followPending = false;
    bool m_loaded = false;
    bool m_loadDone = false; // the load's steps have run: File > Open comes from the menu
    bool m_unloading = false;
    std::vector<std::function<void()>> m_hookResets; // one a hook this window set
    // The review rows as last loaded, posted or saved: rows changed since are saved at close.
    QByteArray m_rowsAtLastSave;
    QByteArray ReviewRowsFingerprint() const;
    void RememberRowsSaved();
    bool SaveChangedRowsAtClose();
    bool m_splitDragging = false;
    struct PendingMove {
        int col = -1, row = -1;
        bool rowChanged = false;
    };
    PendingMove m_pendingMove;
    // A Post? box the end of typing checked or cleared, and its state before: when a click on
    // that box is what ended the typing, the click does what the user saw it would. Armed once
    // the click's press lands on the box; forgotten after that click (row 0: none).
    struct TypingEndCheck {
        int row = 0;
        bool before = false;
        bool armed = false;
    };
    TypingEndCheck m_typingEndCheck;
    QString FindText;
    bool FindWholeWord = false;
    bool FindMatchCase = false;
    int FindStartRow = 0;
};

} // namespace mv
