#include "accounts/chartwin/frmCOA.h"

#include "accounts/chart/report_sections.h"
#include "accounts/chartwin/chart_edits.h"
#include "accounts/chartwin/chart_index_edits.h"
#include "accounts/chartwin/chart_keys.h"
#include "accounts/chartwin/chart_window_parts.h"
#include "accounts/select/frmActBox.h"
#include "data/accounts/account_classes.h"
#include "data/accounts/account_list_state.h"
#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"
#include "data/accounts/coa_table.h"
#include "data/accounts/format_classes.h"
#include "data/core/entity_table.h"
#include "data/transactions/record_wrappers.h"
#include "engine/core/closed_period.h"
#include "engine/posting/row_additions.h"
#include "platform/db/db_error.h"
#include "platform/desktop/clipboard.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "ui/toolkit/forms_list.h"
#include "ui/toolkit/spread_helpers.h"
#include "ui/toolkit/toolbar_model.h"
#include "users/user_profiles.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>

#include <cstdlib>

#include <utility>

namespace mv {

namespace {

ChartWindowSpec EditSpec() {
    ChartWindowSpec s;
    s.section = QStringLiteral("Chart of Accounts");
    s.buttonTable = QStringLiteral(
        "Add?Add Account (Ctrl+L):Rename?Rename Account (Ctrl+R):Delete?Delete (Ctrl+D):Copy?Copy (Ctrl+C):"
        "Paste?Paste (Ctrl+V):Find?Find (Ctrl+F):Up?Move Up (Ctrl+[):Down?Move Down (Ctrl+]) :"
        "COA Custom?Custom Chart of Accounts (Ctrl+U):COA Master?Master Chart of Accounts (Ctrl+M):"
        "Expand?Expand:Collapse?Collapse:Print Screen?Print Screen:Print Properties?Print Account Properties:"
        "Refresh?Refresh Screen (F5):Qualifier?Account Qualifier (Ctrl+Q):Find Next?Find Next in Chart (F3):"
        "Go to Chart?Go to Chart (Ctrl+G):Go to Prop?Go to Properties (Ctrl+A):COA Asset?Go to Assets (Ctrl+1):"
        "COA Liab?Go to Liabilities (Ctrl+2):COA Equity?Go to Equity (Ctrl+3):COA Inc?Go to Income (Ctrl+4):"
        "COA Exp?Go to Expenses (Ctrl+5):Find in Prop?Find in Properties:Find Next in Prop?Find Next in "
        "Properties:Sort A-Z?Sort ascending:Sort Z-A?Sort descending:Help?Help (F1):Close?Close (Ctrl+W):");
    s.defaultList = QStringLiteral(
        "Add:Rename:Delete:Copy:Paste:Find:Expand:Collapse:Up:Down:COA Custom:COA Master:Help:Close:");
    s.helpTopic = QStringLiteral("Chart of Accounts");
    return s;
}

} // namespace

frmCOA::frmCOA(QWidget* parent) : ChartWindowBase(EditSpec(), parent) {
    setObjectName(QStringLiteral("frmCOA"));
    setWindowTitle(QStringLiteral("Chart of Accounts"));
    m_unknownButtonText = QStringLiteral("No Tool bar click for button:");
    BuildMenus();
    tvwCOA->viewport()->installEventFilter(this);
    connect(tvwCOA, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int) {
        // Only the end of an in-place edit changes a node's text through the view.
        if (!(node->flags() & Qt::ItemIsEditable)) return;
        node->setFlags(node->flags() & ~Qt::ItemIsEditable);
        const QString typed = node->text(0);
        QSignalBlocker block(tvwCOA);
        node->setText(0, ClickedNodeText);
        block.unblock();
        // The rename runs once the view has closed its editor: it may reload the tree, and a
        // tree reloaded under an open editor loses it ("closeEditor called with an editor that
        // does not belong to this view").
        m_pendingRename = node;
        m_pendingName = typed;
    });
    connect(tvwCOA->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        m_renaming = false;
        if (QTreeWidgetItem* node = tvwCOA->currentItem()) node->setFlags(node->flags() & ~Qt::ItemIsEditable);
        QTreeWidgetItem* node = std::exchange(m_pendingRename, nullptr);
        // A name refused (its box said why) stops the command that ended its typing.
        if (node && !AfterLabelEdit(node, std::exchange(m_pendingName, QString()))) NoteEditRefused();
    });
    connect(&grdAcct, &vb::SpreadGrid::Change, this, [this](int c, int r) { grdAcct_Change(c, r); });
    connect(&grdAcct, &vb::SpreadGrid::EditRefused, this,
            [this](int c, int r, const QString& text) { TellRefusedText(c, r, text); });
    // Text copied while the window is open (here or in another program) makes Paste available
    // at once, not only when the grid next takes the focus.
    if (QClipboard* clip = QGuiApplication::clipboard())
        connect(clip, &QClipboard::dataChanged, this, [this] { EnablePasteIfClipboard(true); });
    connect(&grdAcct, &vb::SpreadGrid::ActiveCellChanged, this, [this](int, int r) {
        // The user moved to another row: the row of a vanished entry is left behind, and so
        // is the word on it.
        if (r != m_goneRow && m_goneRow != 0) {
            m_goneRow = 0;
            if (sbrCOA->currentMessage() == HeldRowText()) sbrCOA->clearMessage();
        }
        EnterGridRow(r);
    });
    connect(&grdAcct, &vb::SpreadGrid::Click, this, [this](int, int r) { GridRowClicked(r); });
    LoadWindow();
    // A double-click opens the cell's editor itself: on the row of a vanished entry it is held.
    grdAcctView->viewport()->installEventFilter(this);
    if (QTreeWidgetItem* node = tvwCOA->currentItem()) ClickedNodeText = node->text(0);
}

frmCOA::~frmCOA() {
    if (m_dragCursor) QGuiApplication::restoreOverrideCursor();
}

void frmCOA::ApplyRights() {
    const long change = CurUserChangeCol(), del = CurUserDeleteCol();
    CanAdd = CanAddAccounts();
    CanEditActiveFrom = CanEditActiveTo = true;
    CanChange = !NoPermission(change, 408);
    if (!CanChange) CanEditActiveFrom = CanEditActiveTo = false;
    CanEditSection = CanChange;
    CanEditBalance = !NoPermission(change, 402);
    CanEditTaxCode = !NoPermission(change, 404);
    CanEditFormat = !NoPermission(change, 401);
    CanEditInfo.fill(CanEditFormat);
    CanDelete = !NoPermission(del, 408);
    if (!CanDelete) CanEditActiveFrom = CanEditActiveTo = false;
    PropEditFlags.Name = CanChange;
    PropEditFlags.StartBal = CanEditBalance;
    PropEditFlags.Format = CanEditFormat;
    PropEditFlags.TaxCode = CanEditTaxCode;
    PropEditFlags.Section = CanEditSection;
    PropEditFlags.ActiveFrom = CanEditActiveFrom;
    PropEditFlags.ActiveTo = CanEditActiveTo;
    PropEditFlags.Info = CanEditFormat;
    QString years;
    USRSQLReadYearList(CurEntityNo, years, QString());
    YearChoiceList = QStringLiteral(" \t") + years.trimmed().replace(QLatin1Char('|'), QLatin1Char('\t'));
    ChartWindowBase::ApplyRights();
}

void frmCOA::BuildMenus() {
    QMenuBar* bar = menuBar();

    AddFileMenu(bar);

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuedit"));
    mnuEdit->addAction(mnuEditCopy);
    mnuEditPaste = NewMenuAction("mnuEditPaste", QStringLiteral("&Paste"), [this] { PasteCommand(); });
    mnuEditPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    mnuEdit->addAction(mnuEditPaste);
    AddMenuLine(mnuEdit, "mnueditline1");
    mnuEdit->addAction(mnuRefresh);

    mnuchart = bar->addMenu(QStringLiteral("&Chart"));
    mnuchart->setObjectName(QStringLiteral("mnuChart"));
    mnuAdd = NewMenuAction("mnuAdd", QStringLiteral("&Add Account..."), [this] { AddAccount(); });
    mnuAdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    mnuRename = NewMenuAction("mnuRename", QStringLiteral("&Rename"), [this] { RenameNode(); });
    mnuRename->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuDelete = NewMenuAction("mnuDelete", QStringLiteral("&Delete"), [this] { DeleteAccount(); });
    mnuDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    mnuUp = NewMenuAction("mnuUp", QStringLiteral("Move &Up\tCtrl + ["), [this] { MoveAccountUp(); });
    mnuDown = NewMenuAction("mnuDown", QStringLiteral("Move Do&wn\tCtrl + ]"), [this] { MoveAccountDown(); });
    mnuSort = NewMenuAction("mnuSort", QStringLiteral("Sort"), [this] { SortCategory(); });
    mnuSort->setEnabled(false);
    mnuchart->addAction(mnuAdd);
    mnuchart->addAction(mnuRename);
    mnuchart->addAction(mnuDelete);
    AddMenuLine(mnuchart, "mnuchartline1");
    mnuchart->addAction(mnuUp);
    mnuchart->addAction(mnuDown);
    mnuchart->addAction(mnuSort);
    AddMenuLine(mnuchart, "mnuchartline2");
    AddSharedChartMenuItems();
    for (int i = 0; i <= 4; ++i)
        mnugotoClass[size_t(i)]->setText(mnugotoClass[size_t(i)]->text().section(QLatin1Char('\t'), 0, 0) +
                                         QStringLiteral("\tCtrl +") + StrN(i + 1));
    mnuCollapsetoLevel[1]->setText(mnuCollapsetoLevel[1]->text().section(QLatin1Char('\t'), 0, 0) +
                                   QStringLiteral("\tCtrl -"));
    mnuExpandtoLevel[4]->setText(mnuExpandtoLevel[4]->text().section(QLatin1Char('\t'), 0, 0) +
                                 QStringLiteral("\tCtrl +"));

    AddPropertiesMenu(bar);

    AddOptionsAndHelpMenus(bar);

    BuildSharedPopupItems();
    mnuPUCOAAdd = AddMenuAction(mnuPUCOA, "mnuPUCOAAdd", QStringLiteral("&Add"), [this] { AddAccount(); });
    mnuPUCOARename =
        AddMenuAction(mnuPUCOA, "mnuPUCOARename", QStringLiteral("Rena&me"), [this] { RenameNode(); });
    mnuPUCOADelete =
        AddMenuAction(mnuPUCOA, "mnuPUCOADelete", QStringLiteral("&Delete"), [this] { DeleteAccount(); });
    m_popupLine1 = AddMenuLine(mnuPUCOA, "mnupuCOAline1");
    mnuPUCOAUp =
        AddMenuAction(mnuPUCOA, "mnuPUCOAUp", QStringLiteral("Move &Up"), [this] { MoveAccountUp(); });
    mnuPUCOADown =
        AddMenuAction(mnuPUCOA, "mnuPUCOADown", QStringLiteral("Move Do&wn"), [this] { MoveAccountDown(); });
    mnuPUCOASort =
        AddMenuAction(mnuPUCOA, "mnuPUCOASort", QStringLiteral("&Sort"), [this] { SortCategory(); });
    m_popupLine2 = AddMenuLine(mnuPUCOA, "mnupuCOAline2");
    mnuPUCOAExpand =
        AddMenuAction(mnuPUCOA, "mnuPUCOAExpand", QStringLiteral("Expand(&+)"), [this] { ExpandNode(); });
    mnuPUCOACollapse = AddMenuAction(mnuPUCOA, "mnuPUCOACollapse", QStringLiteral("Collapse(&-)"),
                                     [this] { CollapseNode(); });
    AddMenuLine(mnuPUCOA, "mnupuCOAline3");
    AddSharedTreePopupItems("mnupuCOAline4");
}

void frmCOA::ShowGridPopupMenu() {
    mnuPUProp->popup(QCursor::pos());
}

void frmCOA::ShowChartPopupMenu() {
    // Only the items that apply to the selected node's level are offered.
    const int level = SelectedLevel();
    if (level < 0 || level > 4) {
        vb::MsgBox(QStringLiteral("Invalid level selected for Popup menu"));
        return;
    }
    SetCmdEnabled();
    const bool account = level == 4, folder = level == 3 || level == 4;
    mnuPUCOAAdd->setVisible(folder);
    mnuPUCOARename->setVisible(level >= 1);
    mnuPUCOADelete->setVisible(account);
    m_popupLine1->setVisible(account);
    mnuPUCOAUp->setVisible(account);
    mnuPUCOADown->setVisible(account);
    mnuPUCOASort->setVisible(folder);
    m_popupLine2->setVisible(level >= 1);
    mnuPUCOAGotoProp->setVisible(account);
    mnuPUCOA->popup(QCursor::pos());
}

bool frmCOA::ShownByDefault(int col) const {
    return col == 1 || (col >= 3 && col <= 7) || col == 13 || col == 14;
}

QString frmCOA::LoadErrorText(int number, const QString& description, const QString& key,
                              const QString& phase) const {
    return QStringLiteral("Error:") + StrN(number) + QLatin1Char(' ') + description + Crlf() +
           QStringLiteral("while Loading data for Chart of Accounts during phase:") + phase + Crlf() +
           QStringLiteral("Key:") + key;
}

void frmCOA::SetCmdEnabled() {
    ChartWindowBase::SetCmdEnabled();
    const int level = SelectedLevel();
    QTreeWidgetItem* node = tvwCOA->currentItem();
    const bool add = CanAdd && (level == 3 || level == 4);
    const bool del = CanDelete && level == 4;
    const bool rename = CanChange && level >= 1 && level <= 4;
    const bool move = CanChange && level == 4;
    QTreeWidgetItem* category = level == 3 ? node : (level == 4 && node ? node->parent() : nullptr);
    const bool sort = CanChange && category && category->childCount() >= 2;
    EnableAddCmd(add);
    EnableDeleteCmd(del);
    EnableRenameCmd(rename);
    EnableMoveUpCmd(move);
    EnableMoveDownCmd(move);
    EnableSortCmd(sort);
    const bool paste = CanChange && level >= 1 && !desk::ClipboardGetText().isEmpty();
    mnuEditPaste->setEnabled(paste);
    EnableTBButton(tbrToolbar, QStringLiteral("Paste"), paste);
    if (mnuPUCOAAdd) mnuPUCOAAdd->setEnabled(add);
    if (mnuPUCOARename) mnuPUCOARename->setEnabled(rename);
    if (mnuPUCOADelete) mnuPUCOADelete->setEnabled(del);
    if (mnuPUCOAUp) mnuPUCOAUp->setEnabled(move);
    if (mnuPUCOADown) mnuPUCOADown->setEnabled(move);
}

void frmCOA::Refresh() {
    // The entry the user was on, gone from the chart read again, is named once: here.
    if (const GridEntry gone = ReloadChart(); gone.type != 0) ReportGone(gone);
}

frmCOA::GridEntry frmCOA::ReloadChart() {
    sbrCOA->showMessage(QStringLiteral("Refreshing Chart of Accounts..."));
    sbrCOA->repaint();
    // The reload may put other entries at the positions the tree and the grid showed (another
    // user sorted, added or deleted): the node clicked last is found again by its key, and
    // the grid keeps its rows only while each position still holds the row's entry.
    QTreeWidgetItem* clicked = tvwCOA->Node(int(ClickedNodeIndex));
    m_reselectKey = clicked ? ChartTree::Key(clicked) : QString();
    const int activeCol = grdAcct.ActiveCol();
    // A held row stands for no entry the user chose: the reload does not put the user on it.
    const long activeRow = grdAcct.ActiveRow();
    const GridEntry active = activeRow == m_goneRow ? GridEntry{} : GridRowEntry(activeRow);
    ChartWindowBase::Refresh();
    m_reselectKey.clear();
    if (GridRowsHoldTheirEntries()) {
        ShowKeptRowNames();
        return {};
    }
    return RefillGridAt(active, activeCol) ? GridEntry{} : active;
}

void frmCOA::ReselectNode() {
    // A node clicked last that is gone (another user deleted it) gives way to the root: the
    // node now at its place in the tree is another one, which the user never chose.
    if (!m_reselectKey.isEmpty()) {
        QTreeWidgetItem* node = tvwCOA->NodeByKey(m_reselectKey);
        ClickedNodeIndex = node ? tvwCOA->IndexOf(node) : 1;
    }
    ChartWindowBase::ReselectNode();
    SetCmdEnabled();
}

void frmCOA::ShowKeptRowNames() {
    // A kept row shows its entry as stored now, every value and not only the name: another
    // user may have changed any of them, and an undo or an edit measures from what is shown.
    const COAIdxArrays& c = Chart();
    auto set = [this](int col, int r, const QString& text) {
        if (!ColumnDenied(col)) grdAcct.SetCellRaw(col, r, text);
    };
    for (int r = 1; r <= FilledRows(); ++r) {
        const qint32 p = qint32(grdAcct.RowData(r).toLongLong());
        const qint16 tax = c.Tax_Code[size_t(p)];
        set(6, r, SafeTaxDesc(tax, TaxCodes));
        set(7, r, SafeTaxForm(tax, TaxCodes));
        set(8, r, SafeSection(c.Pass[size_t(p)]));
        if (c.Group_Type[size_t(p)] >= 4) {
            const AccountInfo& a = Data.Account(c.Group_No[size_t(p)]);
            const QString name = a.name.trimmed();
            set(1, r, name);
            set(12, r, QualifierOfActName(name));
            set(4, r, AccountCellText(4, a));
            set(13, r, a.activeFrom);
            set(14, r, a.activeTo);
            set(18, r, AccountCellText(18, a));
            // An income or expense account's other cells stay blank.
            if (IsIncExpCode(c.Account_Code[size_t(p)])) continue;
            for (int col : {3, 5, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25})
                set(col, r, AccountCellText(col, a));
        } else {
            const qint32 group = c.Group_No[size_t(p)];
            set(1, r, Data.GroupName(group));
            if (!IsIncExpCode(c.Account_Code[size_t(p)])) set(5, r, FormatText(FormatNames, Data.GroupFormat(group)));
        }
    }
    // The row being edited remembers what it shows now (an undo brings back the stored name).
    if (const long row = CurGridRow; row >= 1) {
        LeaveGridRow(row);
        CurGridRow = 0;
        EnterGridRow(row);
    }
}

void frmCOA::RootTitled(const QString& title) {
    SetCaptionEntityYear(this, title);
}

void frmCOA::OnNodeClick(QTreeWidgetItem* node) {
    // A stale chart is reloaded, which replaces every node: the click then names the node
    // that carries the same key in the new tree.
    if (!ChartIsFresh(Chart(), LoadedChartDigest)) {
        IsSelectionCurrent();
        node = tvwCOA->currentItem();
        ClickedNodeIndex = tvwCOA->IndexOf(node);
        SetCmdEnabled();
        ShowNodeStatus();
    }
    if (node) ClickedNodeText = node->text(0);
}

bool frmCOA::IsSelectionCurrent() {
    if (ChartIsFresh(Chart(), LoadedChartDigest)) return true;
    // Another user changed the chart: reload it, and go on only when the chosen entry is
    // still there under its key and text.
    QTreeWidgetItem* before = tvwCOA->currentItem();
    const QString key = before ? ChartTree::Key(before) : QString();
    const QString text = before ? before->text(0) : QString();
    const long tag = before ? ChartTree::Tag(before) : 0;
    const GridEntry gone = ReloadChart();
    QTreeWidgetItem* node = key.isEmpty() ? nullptr : tvwCOA->NodeByKey(key);
    // A chosen node that is gone leaves the root selected, where nothing is renamed or added.
    QTreeWidgetItem* shown = node ? node : before ? tvwCOA->Node(1) : nullptr;
    if (shown) {
        SelectNode(shown);
        tvwCOA->scrollToItem(shown);
        if (!node) ClickedNodeIndex = 1;
    }
    grdShowData();
    const bool current = node && (ChartTree::Tag(node) == tag || node->text(0) == text);
    // The grid's entry gone is named once: not again when the box below names it.
    if (gone.type != 0 && (current || gone.name.trimmed().compare(text.trimmed(), Qt::CaseInsensitive) != 0))
        ReportGone(gone);
    if (current) return true;
    vb::MsgBox(QStringLiteral("Selected account has been changed.") + Crlf() + text + Crlf() + Crlf() +
               QStringLiteral("Please reselect account."));
    return false;
}

bool frmCOA::RunLoadStep(const QString& phase, const std::function<void()>& step) {
    // Retry runs the failing step again, Ignore goes on after it, Abort ends the load and
    // the window opens with what was loaded so far.
    for (;;) {
        int number = 0;
        QString text;
        try {
            step();
            return true;
        } catch (const db::DbError& e) {
            number = e.Number();
            text = e.Description();
        } catch (const ChartTreeError& e) {
            number = e.Number();
            text = QString::fromStdString(e.what());
        } catch (const std::exception& e) {
            text = QString::fromStdString(e.what());
        }
        HourglassOff();
        const int answer = ChartErrorBox(number, text, QStringLiteral("while Loading Chart of Accounts in phase:") +
                                                           QLatin1Char(' ') + phase);
        if (answer == vb::vbRetry) continue;
        return answer == vb::vbIgnore;
    }
}

QString frmCOA::ErrorBoxTrailer() const {
    return FormsLoadedText();
}

bool frmCOA::CanEditStartBal() const {
    // A starting balance inside the closed period would change closed months' balances.
    return CanEditBalance && !IsMonthClosed(1);
}

bool frmCOA::CellNumber(int col, int row, double& value) {
    // A formula counts by its value, and the cell shows that value from then on.
    const QString raw = grdAcct.CellRaw(col, row).trimmed();
    if (raw.startsWith(QLatin1Char('='))) {
        const std::optional<double> v = vb::EvaluateFormula(raw);
        if (!v) return false;
        value = *v;
        grdAcct.SetCellRaw(col, row, Num(value));
        return true;
    }
    return ParseNumberCell(grdAcct.CellText(col, row), value);
}

void frmCOA::ShowNameTooLong(const QString& name) {
    vb::MsgBox(name + Crlf() + QStringLiteral("is too long. Name is limited to ") + StrN(255) +
               QStringLiteral(" characters."));
}

void frmCOA::ReloadAndSelect(const QString& key) {
    // What each grid row shows before the reload: a change made in the grid that moved no
    // chart row keeps the rows, their order and the active cell, so the row under the cursor
    // still holds the account the user is correcting. An entry gone from the grid was named
    // by the box before this reload, or was this user's own change: no further box.
    ReloadChart();
    if (QTreeWidgetItem* node = tvwCOA->NodeByKey(key)) {
        SelectNode(node);
        tvwCOA->scrollToItem(node);
        ClickedNodeIndex = tvwCOA->IndexOf(node);
        ClickedNodeText = node->text(0);
    }
    SetCmdEnabled();
    ShowNodeStatus();
    // Refresh kept the rows only where every position still holds the row's entry.
    if (m_keepGrid && GridRowsHoldTheirEntries()) return;
    grdShowData();
    CurGridRow = 0;
}

QString frmCOA::AccountName(qint32 p) const {
    const COAIdxArrays& c = Chart();
    if (p < 1 || size_t(p) >= c.Group_No.size()) return {};
    return Data.Account(c.Group_No[size_t(p)]).name.trimmed();
}

// ---------------------------------------------------------------- grid

std::pair<qint16, qint32> frmCOA::EntryOfRow(long row) const {
    const qint32 p = row >= 1 && row <= FilledRows() ? qint32(grdAcct.RowData(int(row)).toLongLong()) : 0;
    const COAIdxArrays& c = Chart();
    if (p < 1 || p > ChartCount(c)) return {0, 0};
    return {c.Group_Type[size_t(p)], c.Group_No[size_t(p)]};
}

void frmCOA::EnterGridRow(long row) {
    if (row < 1 || row == CurGridRow || row > FilledRows() || row == m_goneRow) return;
    LeaveGridRow(CurGridRow);
    CurGridRow = row;
    m_rowWrites.clear();
    for (int col = 1; col <= 25; ++col)
        RowEntryTexts[size_t(col)] = grdAcct.CellText(col, int(row));
    RowEntryName = RowEntryTexts[1].trimmed();
    double v = 0;
    ParseNumberCell(RowEntryTexts[3], v);
    RowEntryStartBal = v;
    m_curGridEntry = EntryOfRow(row);
    OfferRowChoices(row);
}

void frmCOA::OfferRowChoices(long row) {
    // The classification cells of the current row offer their fixed lists.
    for (int col : {5, 6, 8, 13, 14}) {
        const QString list = ChoiceList(col, int(row));
        if (list.isEmpty() || !MayEditCell(col, int(row))) continue;
        grdAcct.SetBlockMode(false);
        grdAcct.SetCol(col);
        grdAcct.SetRow(int(row));
        grdAcct.SetCellType(vb::CellTypeComboBox);
        grdAcct.SetTypeComboBoxList(list);
    }
    MoveGridHilite(row);
}

void frmCOA::LeaveGridRow(long row) {
    if (row >= 1 && row <= grdAcct.MaxRows()) ResetRowCellTypes(row);
}

void frmCOA::GridRowsReplaced() {
    // Another account may now sit in the row being edited: the edit row ends, and the active
    // row is entered afresh from what it shows now. A row held for a vanished entry stays held:
    // what a refill lists there is no entry the user chose either.
    const long kept = CurGridRow;
    CurGridRow = 0;
    if (m_goneRow != grdAcct.ActiveRow() || m_goneRow > FilledRows()) m_goneRow = 0;
    for (int r = 1; r <= grdAcct.MaxRows(); ++r)
        ResetRowCellTypes(r);
    // The same entry on the same row (a refill after a refused edit, or a refresh that kept
    // it) is the same row visit: what the row held when entered, and what its edits wrote,
    // stay for the undo.
    const long active = grdAcct.ActiveRow();
    if (kept >= 1 && active == kept && kept != m_goneRow && m_curGridEntry.first != 0 &&
        EntryOfRow(active) == m_curGridEntry) {
        CurGridRow = active;
        OfferRowChoices(active);
        return;
    }
    EnterGridRow(active);
}

QString frmCOA::ChoiceList(int col, int row) const {
    const qint32 p = qint32(grdAcct.RowData(row).toLongLong());
    const COAIdxArrays& c = Chart();
    if (p < 1 || p > ChartCount(c)) return {};
    const qint32 code = c.Account_Code[size_t(p)];
    switch (col) {
    case 5:
        return IsIncExpCode(code) ? QString() : FormatList(FormatNames, QStringLiteral("\t"));
    case 6: {
        const int cls = ClassofCode(code);
        return cls == 3 ? IncomeTaxCodeChoices : (cls == 4 ? ExpenseTaxCodeChoices : BalanceTaxCodeChoices);
    }
    case 8:
        return SectionChoices;
    case 13:
    case 14:
        // On a class, group or category row the year goes to every account below it.
        return YearChoiceList;
    default:
        return {};
    }
}

bool frmCOA::MayEditCell(int col, int row) const {
    if (row == m_goneRow) return false;
    const qint32 p = qint32(grdAcct.RowData(row).toLongLong());
    const COAIdxArrays& c = Chart();
    const bool incExp = p >= 1 && p <= ChartCount(c) && IsIncExpCode(c.Account_Code[size_t(p)]);
    switch (col) {
    case 1:
        return CanChange;
    case 6:
        return CanEditTaxCode;
    case 8:
        return CanEditSection;
    case 13:
        return CanEditActiveFrom;
    case 14:
        return CanEditActiveTo;
    case 18:
        return CanEditInfo[18];
    case 3:
        return !incExp && CanEditStartBal();
    case 5:
        return !incExp && CanEditFormat;
    case 15: case 16: case 17: case 19: case 20: case 21: case 22: case 23: case 24: case 25:
        return !incExp && CanEditInfo[size_t(col)];
    default:
        return false;
    }
}

void frmCOA::grdAcct_KeyPress(int& keyAscii) {
    const int col = grdAcct.ActiveCol();
    if (col < 1 || col > 25) {
        vb::MsgBox(QStringLiteral("Invalid Column before Edit") + StrN(col));
        keyAscii = 0;
        return;
    }
    // Typing starts an edit only where the user may change the cell.
    if (!MayEditCell(col, grdAcct.ActiveRow())) {
        TellHeldRow(grdAcct.ActiveRow());
        keyAscii = 0;
    }
}

void frmCOA::grdAcct_DblClick(int col, int row) {
    if (row == 0) {
        SortGridOnColumn(col, -1);
        return;
    }
    if (row < 0) return;
    if (col < 1 || col > 25) {
        vb::MsgBox(QStringLiteral("Invalid column in grdAcct_DblClick") + StrN(col));
        return;
    }
    // The grid opens the editor where the cell may change; elsewhere the cell is locked or static.
    if (!MayEditCell(col, row) && grdAcctView->IsEditing())
        grdAcctView->setFocus();
}

void frmCOA::grdAcct_KeyDown(int& keyCode, int shift) {
    const int col = grdAcct.ActiveCol();
    if (keyCode == 113) {
        if (col < 1 || col > 25) {
            vb::MsgBox(QStringLiteral("Invalid columns for grdAcct_Keydown") + StrN(col));
            keyCode = 0;
            return;
        }
        // F2 ends edit mode, or starts it where the user may edit the cell.
        if (grdAcctView->IsEditing() || !MayEditCell(col, grdAcct.ActiveRow())) {
            TellHeldRow(grdAcct.ActiveRow());
            keyCode = 0;
        }
        else
            EnterGridRow(grdAcct.ActiveRow());
        return;
    }
    if ((keyCode == 73 || keyCode == 78) && (shift == 4 || (keyCode == 78 && shift == 2))) {
        // Alt+I, Alt+N and Ctrl+N add an account from the grid as from the tree.
        AddAccount();
        tvwCOA->setFocus();
        keyCode = 0;
        return;
    }
    ChartWindowBase::grdAcct_KeyDown(keyCode, shift);
}

void frmCOA::grdAcct_GotFocus() {
    ChartWindowBase::grdAcct_GotFocus();
    EnterGridRow(grdAcct.ActiveRow());
    EnablePasteIfClipboard(true);
}

void frmCOA::CopyCommand() {
    ChartWindowBase::CopyCommand();
    EnablePasteIfClipboard(true);
}

void frmCOA::EnablePasteIfClipboard(bool enable) {
    // Paste needs a node below the root, whatever made the clipboard hold text.
    const bool paste = enable && CanChange && SelectedLevel() >= 1 && !desk::ClipboardGetText().isEmpty();
    mnuEditPaste->setEnabled(paste);
    EnableTBButton(tbrToolbar, QStringLiteral("Paste"), paste);
}

void frmCOA::UndoGridCell() {
    const int col = grdAcct.ActiveCol(), row = grdAcct.ActiveRow();
    if (col < 1 || col > 25) {
        vb::MsgBox(QStringLiteral("Column not valid in Grid Undo") + StrN(col));
        return;
    }
    if (row < 1 || row > FilledRows()) return;
    EnterGridRow(row);
    if (TakeBackRowWrites(col, row)) return;
    if (col == 1)
        grdAcct.SetCellRaw(1, row, RowEntryName);
    else if (col == 3)
        grdAcct.SetCellRaw(3, row, QString::number(RowEntryStartBal, 'f', 2));
    else if (col == 5 || col == 6 || col == 8 || col == 13 || col == 14 || col >= 15)
        grdAcct.SetCellRaw(col, row, RowEntryTexts[size_t(col)]);
    else
        return;
    grdAcct_Change(col, row);
}

void frmCOA::ClearGridCell() {
    const int col = grdAcct.ActiveCol(), row = grdAcct.ActiveRow();
    if (row < 1 || row > FilledRows() || TellHeldRow(row)) return;
    if (col != 13 && col != 14 && col != 16 && col != 19 && col != 23 && col != 25) return;
    // Only a cell the user may change is emptied: the column's right, and a cell that is not
    // locked (an income or expense account's dates and description are blank and locked).
    EnterGridRow(row);
    if (grdAcctView->IsEditing() || !MayEditCell(col, row) || ColumnDenied(col)) return;
    grdAcct.SetCol(col);
    grdAcct.SetRow(row);
    if (grdAcct.Lock()) return;
    grdAcct.SetCellRaw(col, row, QString());
    grdAcct_Change(col, row);
}

void frmCOA::grdAcct_Change(int col, int row) {
    if (m_inGridChange || row < 1 || row > FilledRows()) return;
    m_inGridChange = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_inGridChange};
    // An error anywhere in the change is trapped here: Retry runs the change again; Abort and
    // Ignore leave it, and the grid shows what is stored.
    for (;;) {
        int number = 0;
        QString text;
        try {
            GridChange(col, row);
            return;
        } catch (const db::DbError& e) {
            number = e.Number();
            text = e.Description();
        } catch (const std::exception& e) {
            text = QString::fromStdString(e.what());
        }
        tvwCOA->setVisible(true);
        HourglassOff();
        NoteEditRefused();
        if (ChartErrorBox(number, text, QStringLiteral("while Changing data for Account Properties.")) != vb::vbRetry) {
            grdShowData();
            return;
        }
    }
}

void frmCOA::GridChange(int col, int row) {
    // A column the user may not see holds nothing to change from: nothing typed, pasted or
    // undone there is taken (the edit would be measured from an empty cell).
    if (ColumnDenied(col)) {
        grdAcct.SetCellRaw(col, row, QString());
        return;
    }
    // Every route of the grid writes to the entry the row shows, or to nothing; the row of a
    // vanished entry takes nothing until the user picks a row again.
    if (row == m_goneRow) {
        ShowKeptRowNames();
        TellHeldRow(row);
        NoteEditRefused();
        return;
    }
    if (RefuseStaleRow(row)) {
        NoteEditRefused();
        return;
    }
    if (row != CurGridRow) {
        // The row is entered with what the model held before this edit.
        CurGridRow = row;
        m_rowWrites.clear();
        for (int c = 1; c <= 25; ++c)
            RowEntryTexts[size_t(c)] = grdAcct.CellText(c, row);
        RowEntryName = grdAcct.RowData(row).isValid() ? AccountName(qint32(grdAcct.RowData(row).toLongLong())) : QString();
        const qint32 p0 = qint32(grdAcct.RowData(row).toLongLong());
        RowEntryStartBal = (p0 >= 1 && size_t(p0) < Chart().Group_No.size())
                               ? Data.Account(Chart().Group_No[size_t(p0)]).startBalance / 100.0
                               : 0;
        m_curGridEntry = EntryOfRow(row);
    }
    const qint32 p = qint32(grdAcct.RowData(row).toLongLong());
    const COAIdxArrays& c = Chart();
    if (p < 1 || p > ChartCount(c)) return;
    if (col == 1) {
        if (!CanChange) {
            grdAcct.SetCellRaw(1, row, RowEntryName);
            return;
        }
        const QString typed = grdAcct.CellText(1, row);
        // The name the row was entered with (an undo of a name never edited): nothing to write,
        // whatever another user stored meanwhile.
        if (typed.trimmed() == RowEntryName) return;
        if (typed.trimmed().size() > 255) {
            ShowNameTooLong(typed.trimmed());
            grdAcct.SetCellRaw(1, row, RowEntryName);
            NoteEditRefused();
            return;
        }
        const QString key = c.Group_Type[size_t(p)] >= 4 ? AccountNodeKey(RowEntryName)
                                                          : ChartTree::Key(tvwCOA->currentItem());
        QTreeWidgetItem* node = nullptr;
        for (int i = 1; i <= tvwCOA->NodeCount(); ++i)
            if (ChartTree::Tag(tvwCOA->Node(i)) == p) node = tvwCOA->Node(i);
        if (!node) node = tvwCOA->NodeByKey(key);
        if (!node) {
            // The tree no longer shows the row's entry (the qualifier or the view hides it):
            // an account is renamed through its own chart row; anything else is refused.
            const bool account = c.Group_Type[size_t(p)] >= 4;
            if (!account)
                AlertInfo(RowEntryName + Crlf() + QStringLiteral("is no longer shown in the chart.") +
                          Crlf() + QStringLiteral("Nothing was changed."));
            const bool renamed = account && RenameHiddenAccount(p, typed);
            if (!renamed) NoteEditRefused();
            // A refused rename that reloaded the chart has refilled the grid already.
            if (row > FilledRows() || grdAcct.RowData(row).toLongLong() != p) return;
            if (renamed) {
                grdAcct.SetCellRaw(1, row, AccountName(p));
                grdAcct.SetCellRaw(12, row, QualifierOfActName(AccountName(p)));
            } else {
                grdAcct.SetCellRaw(1, row, RowEntryName);
            }
            RowEntryName = grdAcct.CellText(1, row).trimmed();
            return;
        }
        SelectNode(node);
        ClickedNodeText = node->text(0);
        m_keepGrid = true;
        const bool accepted = AfterLabelEdit(node, typed);
        m_keepGrid = false;
        if (!accepted) {
            grdAcct.SetCellRaw(1, row, RowEntryName);
            NoteEditRefused();
            return;
        }
        // The cell shows the name as it was taken (an account's upper-cased, a category's
        // with its colon), which a later undo brings back.
        const COAIdxArrays& now = Chart();
        if (p <= ChartCount(now) && GridRowHoldsItsEntry(row))
            grdAcct.SetCellRaw(1, row, now.Group_Type[size_t(p)] >= 4 ? AccountName(p)
                                                                      : Data.GroupName(now.Group_No[size_t(p)]));
        RowEntryName = grdAcct.CellText(1, row).trimmed();
        return;
    }
    if (col == 5 || col == 6 || col == 8 || col == 13 || col == 14 || (col >= 15 && col <= 25)) {
        ChangeAccountProperty(col, row, p);
        return;
    }
    if (col == 3) {
        if (c.Group_Type[size_t(p)] < 4) return;
        double v = 0;
        if (!CanEditStartBal() || !CellNumber(3, row, v)) {
            if (CanEditStartBal()) {
                AlertInfo(grdAcct.CellText(3, row) + Crlf() + QStringLiteral("is not a number."));
                NoteEditRefused();
            }
            grdAcct.SetCellRaw(3, row, QString::number(RowEntryStartBal, 'f', 2));
            return;
        }
        const qint32 account = c.Group_No[size_t(p)];
        StartingBalance stored;
        const ChartEditResult r = ChartChangeStartingBalance(c, p, RowEntryStartBal, v, stored);
        if (r == ChartEditResult::Done || r == ChartEditResult::Changed) {
            // Only this row's balances are shown again (as stored now), so the grid's order and
            // the active row stay as the user left them.
            if (AccountInfo* a = Data.AccountAt(account)) {
                a->startBalance = stored.start;
                a->currentBalance = stored.current;
            }
            grdAcct.SetCellRaw(3, row, Num(stored.start / 100));
            grdAcct.SetCellRaw(4, row, Num(stored.current / 100));
            if (r == ChartEditResult::Changed)
                AlertInfo(QStringLiteral("Starting balance of:") + Crlf() + QStringLiteral("     ") +
                          AccountName(p) + Crlf() + QStringLiteral("was changed meanwhile ") +
                          ChangedMeanwhileBy() + QStringLiteral(".") + Crlf() + Crlf() +
                          QStringLiteral("Stored now: ") + FormatCents(stored.start) + Crlf() +
                          QStringLiteral("Shown here: ") + FormatCents(std::round(RowEntryStartBal * 100.0)) +
                          Crlf() + Crlf() +
                          QStringLiteral("Nothing was changed. Enter the starting balance again."));
            RowEntryStartBal = stored.start / 100;
            if (r == ChartEditResult::Changed) NoteEditRefused();
        } else {
            NoteEditRefused();
            grdAcct.SetCellRaw(3, row, QString::number(RowEntryStartBal, 'f', 2));
            if (r == ChartEditResult::Moved) {
                ReportMoved(AccountName(p));
                ReloadAndSelect(ChartTree::Key(tvwCOA->currentItem()));
            }
        }
    }
}

namespace {
// A year the Active From and Active To columns take: four digits that make a date within a
// century of today, or blank (no year). Other four digits (a pasted form number such as 1040)
// are no year of the books.
bool IsYearText(const QString& text) {
    if (text.isEmpty()) return true;
    if (text.size() != 4) return false;
    for (QChar ch : text)
        if (!ch.isDigit()) return false;
    if (std::abs(text.toInt() - vb::Now().date().year()) > 100) return false;
    return vb::ParseDate(QStringLiteral("01-01-") + text).has_value();
}
} // namespace

void frmCOA::ChangeAccountProperty(int col, int row, qint32 p) {
    const COAIdxArrays& c = Chart();
    const int level = c.Group_Type[size_t(p)] >= 4 ? 4 : c.Group_Type[size_t(p)];
    const QString text = grdAcct.CellText(col, row).trimmed();
    const bool allowed = (col == 5 && CanEditFormat) || (col == 6 && CanEditTaxCode) || (col == 8 && CanEditSection) ||
                         (col == 13 && CanEditActiveFrom) || (col == 14 && CanEditActiveTo) ||
                         (col >= 15 && CanEditInfo[size_t(col)]);
    if (!allowed) return;
    // An emptied classification cell only brings back what the row held when it was entered.
    // (The blank item of a list, such as the blank Section or the blank year, is a blank, not
    // an empty cell: it is a value like any other.)
    if (grdAcct.CellText(col, row).isEmpty() && (col == 5 || col == 6 || col == 8 || col == 13 || col == 14)) {
        grdAcct.SetCellRaw(col, row, RowEntryTexts[size_t(col)]);
        return;
    }
    if (col == 5 || col == 6 || col == 8) {
        // Only an item of the cell's list names a value: anything else (a paste) would be
        // stored as code 0, on a folder row for everything below it.
        bool listed = false;
        for (const QString& item : ChoiceList(col, row).split(QLatin1Char('\t')))
            if (item.trimmed() == text) listed = true;
        if (!listed) {
            static const char* names[] = {"", "", "", "", "", "Format Type", "Tax Code", "", "Section"};
            AlertInfo(text + Crlf() + QStringLiteral("is not in the list of ") + QString::fromLatin1(names[col]) +
                      QStringLiteral("s for this row.") + Crlf() + QStringLiteral("Nothing was changed."));
            grdAcct.SetCellRaw(col, row, RowEntryTexts[size_t(col)]);
            NoteEditRefused();
            return;
        }
    }
    if ((col == 13 || col == 14) && !IsYearText(text)) {
        // Only a year (or the blank item) is a value: anything else (a paste) would be
        // stored as no date, on a folder row for every account below it.
        AlertInfo(text + Crlf() + QStringLiteral("is not a year.") + Crlf() +
                  QStringLiteral("Nothing was changed."));
        const AccountInfo* held = level == 4 ? Data.AccountAt(c.Group_No[size_t(p)]) : nullptr;
        grdAcct.SetCellRaw(
            col, row, held ? (col == 13 ? held->activeFrom : held->activeTo) : RowEntryTexts[size_t(col)]);
        NoteEditRefused();
        return;
    }
    if (level >= 1 && level <= 3) {
        ChangeFolderProperty(col, row, p, text);
        return;
    }
    if (level != 4) return;
    const qint32 a = c.Group_No[size_t(p)];
    AccountInfo* info = Data.AccountAt(a);
    if (!info) return;
    double v = 0;
    const bool numberCol = col == 15 || col == 17 || col == 18 || col == 20 || col == 21 || col == 22 || col == 24;
    if (numberCol && !CellNumber(col, row, v)) {
        AlertInfo(text + Crlf() + QStringLiteral("is not a number."));
        grdShowData();
        NoteEditRefused();
        return;
    }
    auto packed = [&](qint16& out) {
        if (text.isEmpty()) {
            out = 0;
            return true;
        }
        // A date the books cannot hold (typed, or pasted as any text) is told, never stored as
        // another one.
        const std::optional<QDate> d = vb::ParseDate(text);
        if (!d || !PackedDateHolds(*d)) {
            TellRefusedText(col, row, text);
            return false;
        }
        out = DateToPacked(*d);
        return true;
    };
    if (col == 6 || col == 8) {
        // Both are kept by chart row: the row must still hold this account, and the stored
        // code still be the one shown, when written.
        const qint16 value = col == 6 ? TaxCodefromDesc(text, TaxCodes) : SectionfromName(text);
        const qint16 shown = (col == 6 ? Chart().Tax_Code : Chart().Pass)[size_t(p)];
        qint16 stored = shown;
        const ChartEditResult r = ChartWriteRowCode(c, p, col, shown, value, stored);
        if (r != ChartEditResult::Done) NoteEditRefused();
        if (r == ChartEditResult::Moved) {
            ReportMoved(AccountName(p));
            ReloadAndSelect(ChartTree::Key(tvwCOA->currentItem()));
            return;
        }
        if (r == ChartEditResult::Failed) {
            grdShowData();
            return;
        }
        if (r == ChartEditResult::Refused) {
            grdAcct.SetCellRaw(col, row, col == 6 ? SafeTaxDesc(shown, TaxCodes) : SafeSection(shown));
            return;
        }
        (col == 6 ? Chart().Tax_Code : Chart().Pass)[size_t(p)] = stored;
        // Its own write is no other user's change to reload the chart for.
        if (r == ChartEditResult::Done) LoadedChartDigest = StoredChartDigest();
        grdAcct.SetCellRaw(col, row, col == 6 ? SafeTaxDesc(stored, TaxCodes) : SafeSection(stored));
        if (col == 6) grdAcct.SetCellRaw(7, row, SafeTaxForm(stored, TaxCodes));
        // After a refusal an undo brings back the stored value, never the one shown before.
        if (r == ChartEditResult::Changed) RowEntryTexts[size_t(col)] = grdAcct.CellText(col, row);
        if (r == ChartEditResult::Changed)
            ReportChangedMeanwhile(ValueCaption(col), AccountName(p),
                                   col == 6 ? SafeTaxDesc(stored, TaxCodes) : SafeSection(stored),
                                   col == 6 ? SafeTaxDesc(shown, TaxCodes) : SafeSection(shown));
        return;
    }
    // The value typed, over the facts the window read: only that one is written.
    AccountInfo typed = *info;
    bool valid = true;
    switch (col) {
    case 5:
        typed.formatType = FormatfromText(text, FormatNames);
        break;
    case 13:
    case 14: {
        const QString year = grdAcct.CellText(col, row).trimmed();
        (col == 13 ? typed.activeFrom : typed.activeTo) = year.isEmpty() ? QStringLiteral(" ") : year;
        break;
    }
    case 15:
        typed.price = v;
        break;
    case 16:
        valid = packed(typed.evalDate);
        break;
    case 17:
        typed.lastCheckNo = qint32(std::llround(v));
        break;
    case 18:
        typed.payment = std::round(v * 100);
        break;
    case 19:
        valid = packed(typed.dateAcquired);
        break;
    case 23:
        valid = packed(typed.dateSold);
        break;
    case 20:
        typed.costBasis = std::round(v * 100);
        break;
    case 21:
        typed.taxBasis = std::round(v * 100);
        break;
    case 22:
        typed.qty = v;
        break;
    case 24:
        typed.proceeds = std::round(v * 100);
        break;
    case 25:
        typed.description = grdAcct.CellText(25, row);
        break;
    default:
        return;
    }
    if (!valid) {
        grdShowData();
        return;
    }
    // Nothing changed (an Esc or a value typed as it was): nothing is written.
    if (SameAccountValue(col, typed, *info)) return;
    const AccountInfo shown = *info;
    AccountInfo stored;
    HoldingWrites written;
    const ChartEditResult r = ChartWriteAccountValue(c, p, col, shown, typed, stored, &written);
    if (r != ChartEditResult::Done) NoteEditRefused();
    if (!written.Empty()) {
        HoldingWrites& mine = m_rowWrites[{a, col}];
        AddLaterWrites(mine, written);
        // This window's own edit is no other writer's to the undo of its other values.
        for (auto& [key, writes] : m_rowWrites)
            if (key.first == a && key.second != col) {
                FollowOtherEdit(writes, written);
                ShareMadeRows(mine, writes);
            }
    }
    if (r == ChartEditResult::Moved) {
        ReportMoved(AccountName(p));
        ReloadAndSelect(ChartTree::Key(tvwCOA->currentItem()));
        return;
    }
    if (r != ChartEditResult::Done && r != ChartEditResult::Changed) {
        grdShowData();
        return;
    }
    // The window's copy and the cell follow what is stored now.
    CopyAccountValue(col, stored, *info);
    grdAcct.SetCellRaw(col, row, AccountCellText(col, *info));
    // After a refusal an undo brings back the stored value, never the one shown before.
    if (r == ChartEditResult::Changed) RowEntryTexts[size_t(col)] = grdAcct.CellText(col, row);
    if (r == ChartEditResult::Changed)
        ReportChangedMeanwhile(ValueCaption(col), AccountName(p),
                               AccountCellShown(col, stored), AccountCellShown(col, shown));
}

void frmCOA::ChangeFolderProperty(int col, int row, qint32 p, const QString& text) {
    // Columns 15 to 25 of a class, group or category keep what was typed; nothing is written.
    if (col != 5 && col != 6 && col != 8 && col != 13 && col != 14) return;
    const COAIdxArrays& c = Chart();
    const qint32 group = c.Group_No[size_t(p)];
    const int level = c.Group_Type[size_t(p)];
    const QString n = grdAcct.CellText(1, row).trimmed();
    // The entries below p: up to the first whose type is not greater than p's.
    qint32 last = p;
    while (last + 1 <= ChartCount(c) && c.Group_Type[size_t(last + 1)] > level)
        ++last;
    const qint16 taxCode = TaxCodefromDesc(text, TaxCodes);
    const qint16 section = SectionfromName(text);
    const qint16 format = FormatfromText(text, FormatNames);
    // The value the folder holds already (an undo of a cell never edited): nothing to ask or
    // write. A year is a folder's only as the value given to the accounts below it.
    if ((col == 6 && taxCode == c.Tax_Code[size_t(p)]) || (col == 8 && section == c.Pass[size_t(p)]) ||
        (col == 5 && format == Data.GroupFormat(group)))
        return;
    static const char* words[] = {"", "", "", "", "", "Format", "Tax Code", "", "Section", "", "", "", "",
                                  "Active From", "Active To"};
    const QString question = (col == 6 ? QStringLiteral("Change Tax Code for all accounts under:")
                                       : QStringLiteral("Change ") + QString::fromLatin1(words[col]) +
                                             QStringLiteral(" for all under:")) +
                             Crlf() + QStringLiteral("     ") + n + Crlf() + QStringLiteral("to ") + text +
                             QStringLiteral("?");
    const int answer = AlertYesNoCancelDef2(question);
    if (answer == vb::vbCancel || ((col == 13 || col == 14) && answer != vb::vbYes)) {
        grdAcct.SetCellRaw(col, row, RowEntryTexts[size_t(col)]);
        return;
    }
    const bool all = answer == vb::vbYes;
    bool cascade = all;
    if (col == 6 && all && level < 3)
        cascade = AlertYesNoCancelDef2(
                      QStringLiteral("Are you sure you want to change all Tax Codes for all categories and accounts under:") +
                      Crlf() + QStringLiteral("     ") + n + Crlf() + QStringLiteral("to ") + text +
                      QStringLiteral("?")) == vb::vbYes;
    QString storedText, shownText;
    const ChartEditResult r = ChartInOneTransaction(QStringLiteral("Changing data for Account Properties"), [&] {
        // The whole range below the folder, and the row that ends it, as the window loaded them:
        // another user's move may have taken an account into it or out of it.
        if (!ChartIsCurrent(c) || !ChartRowsStillAt(c, p, std::min(last + 1, ChartCount(c))))
            return ChartEditResult::Moved;
        // The folder's own value is written as a change from the one shown.
        COAIdxEntry e;
        GRPIDXSQLRead(p, e);
        if (col == 6 && e.Tax_Code != c.Tax_Code[size_t(p)]) {
            storedText = SafeTaxDesc(e.Tax_Code, TaxCodes);
            shownText = SafeTaxDesc(c.Tax_Code[size_t(p)], TaxCodes);
            return ChartEditResult::Changed;
        }
        if (col == 8 && e.Pass != c.Pass[size_t(p)]) {
            storedText = SafeSection(e.Pass);
            shownText = SafeSection(c.Pass[size_t(p)]);
            return ChartEditResult::Changed;
        }
        // The heading's own row as this unit reads it: the format compared with the one shown,
        // and either column written over it.
        const RowImage heading =
            col == 5 || col == 6 ? GRPSQLReadImage(group, {col == 5 ? 4 : 5}) : RowImage{};
        if (col == 5) {
            const qint16 stored = qint16(heading.Value(GRPFieldName(4)).toInt());
            if (stored != Data.GroupFormat(group)) {
                storedText = FormatText(FormatNames, stored);
                shownText = FormatText(FormatNames, Data.GroupFormat(group));
                return ChartEditResult::Changed;
            }
        }
        bool ok = true;
        // The folder's own entry alone: only its column, over the entry as read above.
        const auto WrittenOver = [](qint32 at, const COAIdxEntry& read, int column, qint16 value) {
            COAIdxEntry wanted = read;
            (column == 6 ? wanted.Tax_Code : wanted.Pass) = value;
            return GRPIDXSQLUpdateChanged(at, read, wanted).Stored();
        };
        switch (col) {
        case 6:
            ok = cascade ? GRPIDXSQLUpdateTaxCodeRange(p, last, taxCode) : WrittenOver(p, e, 6, taxCode);
            ok = ok && GRPSQLUpdateTaxCode(taxCode, heading);
            break;
        case 8:
            ok = all ? GRPIDXSQLUpdateSectionRange(p, last, section) : WrittenOver(p, e, 8, section);
            break;
        case 5:
            ok = GRPSQLUpdateFormatType(format, heading);
            for (qint32 i = p + 1; all && ok && i <= last; ++i) {
                if (c.Group_Type[size_t(i)] < 4) {
                    // The folder's format goes to every heading below it, over what each holds.
                    ok = GRPSQLUpdateFormatType(format, GRPSQLReadImage(c.Group_No[size_t(i)], {4}));
                } else {
                    // A sold account keeps its format: decided on the format stored now, and
                    // written over it.
                    const RowImage held = ACTSQLReadImage(c.Group_No[size_t(i)], {3, 7, 10});
                    const QString name = held.Value(ACTFieldName(3)).toString().trimmed();
                    const bool live = held.found && !name.isEmpty() &&
                                      held.Value(ACTFieldName(7)).toInt() != 0 &&
                                      !name.startsWith(QStringLiteral("~Del"));
                    const qint16 stored = qint16(held.Value(ACTFieldName(10)).toInt());
                    if (live && !IsSoldFt(stored) && !IsIncExpCode(c.Account_Code[size_t(i)]))
                        ok = ACTSQLUpdateFormatType(c.Group_No[size_t(i)], format, held);
                }
            }
            break;
        case 13:
        case 14:
            for (qint32 i = p + 1; ok && i <= last; ++i)
                if (c.Group_Type[size_t(i)] >= 4)
                    // Over the date each account holds as this unit reads it: the folder's
                    // year goes to every account below it, whatever each held.
                    ok = col == 13 ? ACTSetStartYear(c.Group_No[size_t(i)], text,
                                                     ACTSQLReadImage(c.Group_No[size_t(i)], {5}))
                                   : ACTSetDeleteYear(c.Group_No[size_t(i)], text,
                                                      ACTSQLReadImage(c.Group_No[size_t(i)], {6}));
            break;
        default:
            break;
        }
        return ok ? ChartEditResult::Done : ChartEditResult::Failed;
    });
    if (r != ChartEditResult::Done) {
        NoteEditRefused();
        grdAcct.SetCellRaw(col, row, RowEntryTexts[size_t(col)]);
        if (r == ChartEditResult::Changed) ReportChangedMeanwhile(ValueCaption(col), n, storedText, shownText);
        if (r == ChartEditResult::Moved) ReportMoved(n);
        if (r == ChartEditResult::Moved || r == ChartEditResult::Changed)
            ReloadAndSelect(ChartTree::Key(tvwCOA->currentItem()));
        return;
    }
    // The database took it: the window's copy follows.
    LoadedChartDigest = StoredChartDigest();
    COAIdxArrays& m = Chart();
    switch (col) {
    case 6:
        for (qint32 i = p; i <= (cascade ? last : p); ++i)
            m.Tax_Code[size_t(i)] = taxCode;
        grdAcct.SetCellRaw(7, row, TaxCodeForm(taxCode, TaxCodes));
        break;
    case 8:
        for (qint32 i = p; i <= (all ? last : p); ++i)
            m.Pass[size_t(i)] = section;
        break;
    case 5:
        Data.SetGroup(group, Data.GroupName(group), format);
        for (qint32 i = p + 1; all && i <= last; ++i) {
            if (m.Group_Type[size_t(i)] < 4) {
                Data.SetGroup(m.Group_No[size_t(i)], Data.GroupName(m.Group_No[size_t(i)]), format);
            } else if (AccountInfo* a = Data.AccountAt(m.Group_No[size_t(i)]);
                       a && !IsSoldFt(a->formatType) && !IsIncExpCode(m.Account_Code[size_t(i)])) {
                a->formatType = format;
            }
        }
        break;
    default:
        for (qint32 i = p + 1; i <= last; ++i)
            if (AccountInfo* a = Data.AccountAt(m.Group_No[size_t(i)]); a && m.Group_Type[size_t(i)] >= 4)
                (col == 13 ? a->activeFrom : a->activeTo) = text.isEmpty() ? QStringLiteral(" ") : text;
        break;
    }
}

// ---------------------------------------------------------------- keys, mouse, toolbar

void frmCOA::TreeKeyDown(int& keyCode, int shift) {
    // Keys the label editor lets through belong to the edit, not to the tree's commands.
    if (m_renaming) {
        keyCode = 0;
        return;
    }
    switch (keyCode) {
    case 46: // Delete
        if (CanDelete) DeleteAccount();
        keyCode = 0;
        return;
    case 27: // Escape
        if (!ClickedNodeText.isEmpty() && tvwCOA->currentItem()) tvwCOA->currentItem()->setText(0, ClickedNodeText);
        keyCode = 0;
        return;
    case 113: // F2
        if (CanChange) RenameNode();
        keyCode = 0;
        return;
    case 45: // Insert
        if (CanAdd) AddAccount();
        keyCode = 0;
        return;
    case 13:
        if (tvwCOA->IndexOf(tvwCOA->currentItem()) == tvwCOA->NodeCount()) AddAccount();
        keyCode = 0;
        return;
    case 219:
    case 221:
        if (shift == 2) keyCode == 219 ? MoveAccountUp() : MoveAccountDown();
        keyCode = 0;
        return;
    case 90:
        if (shift == 2 && !ClickedNodeText.isEmpty() && tvwCOA->currentItem())
            tvwCOA->currentItem()->setText(0, ClickedNodeText);
        keyCode = 0;
        return;
    case 73: // Alt+I
    case 78: // Alt+N, Ctrl+N
        if (shift == 4 || (keyCode == 78 && shift == 2)) {
            AddAccount();
            tvwCOA->setFocus();
            keyCode = 0;
            return;
        }
        break;
    default:
        break;
    }
    ChartWindowBase::TreeKeyDown(keyCode, shift);
}

bool frmCOA::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grdAcctView->viewport()) {
        // The second click of a double-click on the row of a vanished entry opens no editor,
        // and its release is no click that would enter the row.
        if (event->type() == QEvent::MouseButtonDblClick && m_goneRow >= 1) {
            const QModelIndex under =
                grdAcctView->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (under.isValid() && under.row() + 1 == m_goneRow) {
                TellHeldRow(m_goneRow);
                m_heldDblClick = true;
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease && m_heldDblClick) {
            m_heldDblClick = false;
            return true;
        } else if (event->type() == QEvent::MouseButtonPress) {
            m_heldDblClick = false;
        }
    }
    // Keys typed into an open cell editor go to the editor, not to the view.
    if (watched == grdAcctView && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const bool ctrlOnly = (ke->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        if (ke->key() == Qt::Key_Escape || (ke->key() == Qt::Key_Z && ctrlOnly)) {
            UndoGridCell();
            return true;
        }
        if (ke->key() == Qt::Key_Delete) {
            ClearGridCell();
            return true;
        }
    }
    if (watched == tvwCOA->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            QTreeWidgetItem* under = tvwCOA->itemAt(me->position().toPoint());
            EndDrag();
            if (me->button() == Qt::LeftButton && under && under == tvwCOA->currentItem() && SelectedLevel() == 4 &&
                CanChange) {
                m_dragNode = under;
                SetDragIcon(1);
                ShowDragIcon();
            }
        } else if (event->type() == QEvent::MouseMove && m_dragNode) {
            TreeDragOver(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint at = me->position().toPoint();
            QTreeWidgetItem* under = tvwCOA->viewport()->rect().contains(at) ? tvwCOA->itemAt(at) : nullptr;
            QTreeWidgetItem* dragged = m_dragNode;
            EndDrag();
            if (dragged && under && under != dragged && tvwCOA->currentItem() == dragged) {
                DropAccountOn(under);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            if (CanChange) RenameNode();
            return true;
        }
        return false;
    }
    return ChartWindowBase::eventFilter(watched, event);
}

void frmCOA::TreeDragOver(const QPoint& pos) {
    QWidget* viewport = tvwCOA->viewport();
    const int fraY = viewport->mapTo(fraCOA, pos).y();
    if (viewport->rect().contains(pos)) {
        QTreeWidgetItem* under = tvwCOA->itemAt(pos);
        SetDropHighlight(under);
        if (!under) {
            SetDragIcon(0);
        } else {
            const QString prefix = KeyPrefix(ChartTree::Key(under));
            if (prefix == QLatin1String("R_") || prefix == QLatin1String("F_") || prefix == QLatin1String("G_"))
                SetDragIcon(0);
            else if (prefix == QLatin1String("C_") || prefix == QLatin1String("A_"))
                SetDragIcon(CanChange ? 1 : 0);
            else
                vb::MsgBox(QStringLiteral("Invalid key for tvwCOA_DragOver."));
        }
        // Near the top or the bottom edge the tree scrolls one node per move.
        const int rows = std::max(1, tvwCOA->VisibleCount());
        const double h = double(viewport->height()) / rows;
        if (pos.y() < h / 2 || pos.y() > viewport->height() - h / 2) DragScroll(2, fraY);
    } else {
        // Over the rest of the window nothing can be dropped; over the labels above the tree
        // and the status bar below it the tree scrolls toward the pointer.
        SetDragIcon(0);
        SetDropHighlight(nullptr);
        QWidget* over = childAt(mapFromGlobal(viewport->mapToGlobal(pos)));
        auto within = [over](QWidget* w) { return w && over && (over == w || w->isAncestorOf(over)); };
        if (within(lblCOA[1]))
            DragScroll(1, fraY);
        else if (within(lblCOA[2]))
            DragScroll(2, fraY);
        else if (within(sbrCOA))
            DragScroll(1, fraY);
    }
    ShowDragIcon();
}

void frmCOA::SetDropHighlight(QTreeWidgetItem* node) {
    if (node == m_dropHighlight) return;
    if (m_dropHighlight) m_dropHighlight->setBackground(0, QBrush());
    m_dropHighlight = node;
    if (node) node->setBackground(0, palette().color(QPalette::Highlight).lighter(160));
}

void frmCOA::ShowDragIcon() {
    const Qt::CursorShape shape = DragIconKey == QLatin1String("drag") ? Qt::DragMoveCursor : Qt::ForbiddenCursor;
    if (m_dragCursor)
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
    m_dragCursor = true;
}

void frmCOA::EndDrag() {
    m_dragNode = nullptr;
    SetDropHighlight(nullptr);
    if (m_dragCursor) QGuiApplication::restoreOverrideCursor();
    m_dragCursor = false;
}

void frmCOA::ToolbarButtonClick(const QString& key) {
    // This window's buttons for the classes have keys of their own.
    static const QHash<QString, QString> classKeys = {
        {QStringLiteral("COA Asset"), QStringLiteral("Asset")},
        {QStringLiteral("COA Liab"), QStringLiteral("Liabilities")},
        {QStringLiteral("COA Equity"), QStringLiteral("Equity")},
        {QStringLiteral("COA Inc"), QStringLiteral("Income")},
        {QStringLiteral("COA Exp"), QStringLiteral("Expenses")}};
    if (key == QLatin1String("Add"))
        AddAccount();
    else if (key == QLatin1String("Rename"))
        RenameNode();
    else if (key == QLatin1String("Delete"))
        DeleteAccount();
    else if (key == QLatin1String("Paste"))
        PasteCommand();
    else if (key == QLatin1String("Up"))
        MoveAccountUp();
    else if (key == QLatin1String("Down"))
        MoveAccountDown();
    else
        ChartWindowBase::ToolbarButtonClick(classKeys.value(key, key));
}

void ShowCOA(QWidget* parent) {
    ShowChartWindowModal(new frmCOA(parent));
}

} // namespace mv
