#pragma once
// The Chart of Accounts window: the editing twin of the selection window. The user adds,
// renames, moves and deletes accounts in the tree, renames classes, groups and categories,
// and edits account properties in the grid. Every change goes to the database first, as one
// transaction; the tree, the chart index and the caches are reloaded only after it committed.
#include "accounts/chartwin/ChartWindowBase.h"
#include "data/accounts/holding_writes.h"

#include <map>

namespace mv {

class frmCOA : public ChartWindowBase {
    Q_OBJECT
public:
    explicit frmCOA(QWidget* parent = nullptr);
    ~frmCOA() override;

    // The rights of this opening (computed at load from the user's profile).
    bool CanAdd = true, CanChange = true, CanDelete = true, CanEditBalance = true, CanEditFormat = true,
         CanEditTaxCode = true, CanEditSection = true, CanEditActiveFrom = true, CanEditActiveTo = true;
    std::array<bool, 26> CanEditInfo{};
    QString ClickedNodeText;

    QAction* mnuEditPaste = nullptr;
    QAction* mnuPUCOAAdd = nullptr;
    QAction* mnuPUCOARename = nullptr;
    QAction* mnuPUCOADelete = nullptr;
    QAction* mnuPUCOAUp = nullptr;
    QAction* mnuPUCOADown = nullptr;
    // The choice list of the year cells: a blank item, then the entity's years.
    QString YearChoiceList;
    QMenu* PopupTreeMenu() const { return mnuPUCOA; }

    // ---- tree editing
    void AddAccount();
    void RenameNode();
    // The end of an in-place rename with the new text; false when the edit is cancelled.
    bool AfterLabelEdit(QTreeWidgetItem* node, const QString& newText);
    void MoveAccountUp();
    void MoveAccountDown();
    bool DeleteAccount();
    // The drop of the dragged account on a category or account node.
    void DropAccountOn(QTreeWidgetItem* target);
    void SortCategory();
    // A drag of the selected account moving over the point (tree viewport coordinates; the
    // pointer may be over another control): drop highlight, drag icon, scrolling.
    void TreeDragOver(const QPoint& pos);
    QTreeWidgetItem* DropHighlight() const { return m_dropHighlight; }
    bool Dragging() const { return m_dragNode != nullptr; }
    void CloseChart() { close(); }

    // ---- properties grid
    void grdAcct_Change(int col, int row);
    // The row entered last and its texts when it was entered (undo and balance base).
    long CurGridRow = 0;
    QString RowEntryName;
    double RowEntryStartBal = 0;
    std::array<QString, 26> RowEntryTexts;
    void EnterGridRow(long row);
    // The choice cells of the row entered (5, 6, 8, 13, 14) and its highlight.
    void OfferRowChoices(long row);
    // The entry a row shows (level and number; {0, 0} for none).
    std::pair<qint16, qint32> EntryOfRow(long row) const;
    // The row left: its choice cells become static text again.
    void LeaveGridRow(long row);
    // Paste is enabled when the user may change and the clipboard holds text.
    void EnablePasteIfClipboard(bool enable);
    void UndoGridCell();
    void ClearGridCell();
    // Text typed into a cell that refuses it (a date or number it cannot read, or beyond its
    // limits): a box names it; the cell keeps what it held and the command waiting on the edit
    // does not run.
    void TellRefusedText(int col, int row, const QString& text);
    // Columns 5, 6, 8, 13, 14 and 15 to 25 of an account row: the value goes to its table.
    void ChangeAccountProperty(int col, int row, qint32 p);
    // The same columns of a class, group or category row, with the question whether the value
    // goes to everything below it (one transaction).
    void ChangeFolderProperty(int col, int row, qint32 p, const QString& text);

    // The box for a name of more than 255 characters.
    void ShowNameTooLong(const QString& name);
    // The Refresh command, and the check that runs it when another user changed the chart.
    bool IsSelectionCurrent();
    void SetCmdEnabled() override;
    void Refresh() override;
    void ReselectNode() override;

protected:
    void ApplyRights() override;
    void RootTitled(const QString& title) override;
    bool PropertiesEditable() const override { return true; }
    bool CanEditStartBal() const override;
    QString ErrorBoxTrailer() const override;
    bool RunLoadStep(const QString& phase, const std::function<void()>& step) override;
    void OnNodeClick(QTreeWidgetItem* node) override;
    void TreeKeyDown(int& keyCode, int shift) override;
    void ToolbarButtonClick(const QString& key) override;
    void ShowGridPopupMenu() override;
    void ShowChartPopupMenu() override;
    void GridRowsReplaced() override;
    bool ShownByDefault(int col) const override;
    QString LoadErrorText(int number, const QString& description, const QString& key,
                          const QString& phase) const override;
    void grdAcct_DblClick(int col, int row) override;
    void grdAcct_KeyDown(int& keyCode, int shift) override;
    void grdAcct_KeyPress(int& keyAscii) override;
    void grdAcct_GotFocus() override;
    void CopyCommand() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    // The user's right to edit the column on the active row (income and expense rows take no
    // balance-sheet values); false for the read-only columns.
    bool MayEditCell(int col, int row) const;
    // The items the choice cell of the column offers on the row ("" for a column without one).
    QString ChoiceList(int col, int row) const;
    // After a committed change: reload everything and select the node with the key. The grid
    // is refilled, unless the change came from the grid and every row still shows its entry.
    void ReloadAndSelect(const QString& key);
    bool m_keepGrid = false;
    // The key of the node clicked last, found again in the tree a Refresh rebuilds.
    QString m_reselectKey;
    void ShowKeptRowNames();
    // The chart read again, the grid kept or refilled. Returns the entry the active row showed
    // when the chart no longer lists it (its row is then held; nothing is told), else none.
    GridEntry ReloadChart();
    // Refills the grid and puts the active cell on the row of the entry (when listed); false
    // when the entry is listed no more, its row then held.
    bool RefillGridAt(const GridEntry& entry, int col);
    // True (after the box and a refill) when the row's position no longer holds its entry.
    bool RefuseStaleRow(int row);
    void ReportMoved(const QString& name);
    // The box for a clicked entry a reload no longer lists: deleted, or moved out of view.
    void ReportGone(const GridEntry& entry);
    // The grid row whose clicked entry a reload showed gone (0 when none): it now shows another
    // entry, which takes no edit until the user picks a row again.
    long m_goneRow = 0;
    // What the held row's entry was and whether it was deleted (else moved out of view).
    QString m_goneName;
    bool m_goneDeleted = false;
    // Holds the row (0: none) for the entry gone from it.
    void HoldRow(long row, const GridEntry& entry);
    bool EntryStillCharted(const GridEntry& entry) const;
    // On the held row: the status bar says what happened and what to do; true when held.
    bool TellHeldRow(long row);
    QString HeldRowText() const;
    bool RowHeld(long row) const override { return row >= 1 && row == m_goneRow; }
    // What the edits of the edit row wrote by account and column (a carried Price, Entry Date,
    // Cost, Tax or Qty), for the undo to take back; cleared when another row is entered.
    std::map<std::pair<qint32, int>, HoldingWrites> m_rowWrites;
    // The entry of the edit row when it was entered.
    std::pair<qint16, qint32> m_curGridEntry{0, 0};
    // The undo of such an edit: true when the cell had one to take back (and it was handled).
    bool TakeBackRowWrites(int col, int row);
    // A line of the undo's box for a value changed since the edit: what and where, as stored now
    // and as the edit left it (in the user's sign).
    static QString UndoDifferenceLine(const TakeBackDifference& d, double sign);
    void GridRowClicked(int row);
    bool m_heldDblClick = false;
    // The one box of a write refused because another user changed the value meanwhile: what
    // is stored now and what this window showed; nothing was written.
    // The raw text the grid holds for an account's value in the column, and the same as a
    // box shows it.
    QString AccountCellText(int col, const AccountInfo& a) const;
    QString AccountCellShown(int col, const AccountInfo& a) const;
    // The name of a column's value in a box ("Cost").
    static QString ValueCaption(int col);
    void ReportChangedMeanwhile(const QString& what, const QString& name, const QString& stored,
                                const QString& shown);
    // The chart position the account of the selected node goes to for Move Up (-1) / Down (+1);
    // 0 when it cannot move (message shown).
    qint32 MoveTarget(int direction);
    void MoveSelectedTo(qint32 target);
    QString AccountName(qint32 p) const;
    void PasteCommand();
    // The number a number cell holds, a formula's value included; false when it is none.
    bool CellNumber(int col, int row, double& value);
    bool RenameEnding(QTreeWidgetItem* node, const QString& newText);
    // A name typed in the grid for an account the tree does not show: renamed through its chart
    // row; false when refused (the box said why) or when the name is empty.
    bool RenameHiddenAccount(qint32 p, const QString& typed);
    // The change handling of grdAcct_Change, under its trap.
    void GridChange(int col, int row);
    void SetDropHighlight(QTreeWidgetItem* node);
    void ShowDragIcon();
    void EndDrag();
    // Answers the review grid's add-account request (NewActName, NewActState, NewActNo).
    void AnswerAddRequest(bool requested, const QString& name, qint32 accountNo);
    QTreeWidgetItem* m_dragNode = nullptr;
    QTreeWidgetItem* m_dropHighlight = nullptr;
    bool m_dragCursor = false;
    bool m_inGridChange = false;
    bool m_renaming = false;
    // A rename typed in the tree, done when its editor has closed.
    QTreeWidgetItem* m_pendingRename = nullptr;
    QString m_pendingName;
    QAction* m_popupLine1 = nullptr;
    QAction* m_popupLine2 = nullptr;
};

// Shows the window modally and returns when it has gone. The review grid's add-account
// prompt opens it this way after setting NewActName and NewActState = 1 (engine row
// additions): the next account added proposes that name and answers with state 2 and the
// new number in NewActNo.
void ShowCOA(QWidget* parent = nullptr);

} // namespace mv
