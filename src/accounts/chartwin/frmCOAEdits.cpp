// The Chart of Accounts window's changes: add, rename, move, delete and paste.
#include "accounts/chartwin/frmCOA.h"

#include "accounts/chart/report_sections.h"
#include "accounts/chartwin/chart_edits.h"
#include "accounts/chartwin/chart_keys.h"
#include "accounts/chartwin/chart_window_parts.h"
#include "accounts/select/act_list_table.h"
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
#include "engine/rows/rows_follow_books.h"
#include "platform/db/db_error.h"
#include "platform/desktop/clipboard.h"
#include "platform/files/writers.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "ui/toolkit/spread_helpers.h"
#include "ui/toolkit/toolbar_model.h"
#include "users/user_profiles.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace mv {

namespace {

// The account list's row of the account read again (its name as stored now); the current
// account record stays as it was.
void RefreshListedName(qint32 account) {
    if (!ActListLoaded()) return;
    const AccountRec saved = CurAct;
    AddActListRow(account);
    CurAct = saved;
}

QString NoChangeRight() {
    return QStringLiteral("Permission does not allow this user to change accounts.") + Crlf() + Crlf() +
           QStringLiteral("Request user profile for this user to be changed by Administrator.");
}

QString ConverttoActName(const QString& text) {
    return UCaseByOption(text.trimmed());
}

} // namespace

// ---------------------------------------------------------------- add

void frmCOA::AnswerAddRequest(bool requested, const QString& name, qint32 accountNo) {
    // Only the first account added while the request is pending answers it, and only once
    // the database took it.
    if (!requested || NewActState() != 1) return;
    NewActName() = name.leftJustified(255, QLatin1Char(' '), true);
    NewActState() = 2;
    NewActNo() = accountNo;
}

void frmCOA::AddAccount() {
    if (!CanAdd) return;
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node) return;
    if (!IsSelectionCurrent()) {
        tvwCOA->viewport()->update();
        return;
    }
    node = tvwCOA->currentItem();
    const int level = SelectedLevel();
    if (level != 3 && level != 4) return;
    const qint32 p = qint32(NodePosition(node));
    const COAIdxArrays& c = Chart();
    QString proposal;
    CurAct = AccountRec{};
    if (level == 3) {
        proposal = ConverttoActName(Data.GroupName(c.Group_No[size_t(p)]));
        if (proposal.endsWith(QLatin1Char(':'))) proposal = proposal.left(proposal.size() - 1) + QLatin1Char(' ');
    } else {
        CurAct.Account_No = c.Group_No[size_t(p)];
    }
    // The review grid's pending request names the account it wants.
    const bool requested = !NewActName().trimmed().isEmpty() && NewActState() == 1;
    if (requested) proposal = ConverttoActName(NewActName());
    if (ShowActBox(proposal, CurAct.Account_No, QStringLiteral("Add New Account"), 0, 0, 0, 1) != 1) return;
    const QString name = ConverttoActName(CurAct.Account_Name);
    if (name.isEmpty()) return;
    // The name is looked up among the names as stored now, not in this window's list.
    qint32 account = 0;
    ACTIDXPlaceOfName(ACTIDXSQLReadNamed(), name, 0, account);
    if (account > 0) {
        // The name of an existing account: offer to move that account here.
        qint32 old = 0;
        for (qint32 i = 1; i <= ChartCount(c); ++i)
            if (c.Group_Type[size_t(i)] >= 4 && c.Group_No[size_t(i)] == account) {
                old = i;
                break;
            }
        const qint32 category = CategoryAtOrAbove(c, p);
        if (!MayMoveBetweenCodes(Data.Account(account).accountCode, c.Account_Code[size_t(category)])) {
            AlertInfo(QStringLiteral("Account:") + Crlf() + QStringLiteral("     ") + name + Crlf() +
                      QStringLiteral("already exists in another class.") + Crlf() + Crlf() +
                      QStringLiteral("Cannot move accounts across classes."));
            return;
        }
        if (!CanChange) {
            vb::MsgBox(NoChangeRight());
            return;
        }
        const AccountInfo& a = Data.Account(account);
        QString ask = QStringLiteral("Account:") + Crlf() + QStringLiteral("     ") + name + Crlf() +
                      QStringLiteral("already exists.");
        if (!a.activeFrom.trimmed().isEmpty()) ask += Crlf() + QStringLiteral("Active From: ") + a.activeFrom.trimmed();
        if (!a.activeTo.trimmed().isEmpty()) ask += Crlf() + QStringLiteral("Active To: ") + a.activeTo.trimmed();
        ask += Crlf() + Crlf() + QStringLiteral("Do you want to move it?");
        if (AlertYesNoCancel(ask) != 1) return;
        if (old < 1 || old == p || old == p + 1) return;
        const qint32 target = old > p ? p + 1 : p;
        const ChartEditResult r = ChartMoveAccount(c, Data, old, target);
        if (r == ChartEditResult::Moved) ReportMoved(name);
        if (r == ChartEditResult::Done) {
            AnswerAddRequest(requested, name, account);
            ReloadAndSelect(AccountNodeKey(name));
        } else if (r != ChartEditResult::Refused)
            ReloadAndSelect(ChartTree::Key(node));
        return;
    }
    qint32 number = 0;
    const ChartEditResult r = ChartAddAccount(c, Data, p, name, number);
    if (r == ChartEditResult::Moved) ReportMoved(name);
    if (r == ChartEditResult::Done) {
        AnswerAddRequest(requested, name, number);
        ActListChanged();
        ReloadAndSelect(AccountNodeKey(name));
    } else if (r != ChartEditResult::Refused) {
        ReloadAndSelect(ChartTree::Key(node));
    }
    fraCOA->update();
}

// ---------------------------------------------------------------- rename

void frmCOA::RenameNode() {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node || !CanChange || SelectedLevel() < 1) return;
    ClickedNodeText = node->text(0);
    {
        QSignalBlocker block(tvwCOA);
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    m_renaming = true;
    tvwCOA->editItem(node, 0);
}

bool frmCOA::AfterLabelEdit(QTreeWidgetItem* node, const QString& newText) {
    // An error anywhere in the rename cancels the edit.
    try {
        return RenameEnding(node, newText);
    } catch (const db::DbError& e) {
        HourglassOff();
        vb::MsgBox(QStringLiteral("Error:") + StrN(e.Number()) + e.Description() + Crlf() +
                       QStringLiteral("Renaming to ") + newText,
                   vb::vbOKCancel);
    } catch (const std::exception& e) {
        HourglassOff();
        vb::MsgBox(QStringLiteral("Error:") + StrN(0) + QString::fromStdString(e.what()) + Crlf() +
                       QStringLiteral("Renaming to ") + newText,
                   vb::vbOKCancel);
    }
    return false;
}

bool frmCOA::RenameEnding(QTreeWidgetItem* node, const QString& newText) {
    if (!node || !CanChange) return false;
    const QString oldKey = ChartTree::Key(node);
    const qint32 p = qint32(ChartTree::Tag(node));
    const COAIdxArrays& c = Chart();
    if (p < 1 || p > ChartCount(c)) return false;
    QString n = newText.trimmed();
    if (n.isEmpty()) {
        if (c.Group_Type[size_t(p)] >= 4) return DeleteAccount();
        if (!CanDelete)
            AlertInfo(QStringLiteral("Permission does not allow this user to delete accounts.") + Crlf() + Crlf() +
                      QStringLiteral("Request user profile for this user to be changed by Administrator."));
        return false;
    }
    if (n.size() > 255) {
        ShowNameTooLong(n);
        return false;
    }
    const int type = c.Group_Type[size_t(p)];
    if (type >= 1 && type <= 3) {
        if (type == 3 && !n.endsWith(QLatin1Char(':'))) n += QLatin1Char(':');
        const qint32 group = c.Group_No[size_t(p)];
        const QString shown = Data.GroupName(group);
        // The name as it was (an undo of a name never edited): nothing to write.
        if (n == shown) return true;
        QString stored;
        const ChartEditResult r = ChartInOneTransaction(QStringLiteral("Renaming"), [&] {
            if (!ChartRowStillAt(c, p)) return ChartEditResult::Moved;
            const RowImage read = GRPSQLReadImage(group, {2});
            stored = read.Value(GRPFieldName(2)).toString().trimmed();
            if (stored != shown) return ChartEditResult::Changed;
            return GRPSQLUpdateName(n, read) ? ChartEditResult::Done : ChartEditResult::Failed;
        });
        if (r == ChartEditResult::Moved) ReportMoved(shown);
        if (r == ChartEditResult::Changed) ReportChangedMeanwhile(QStringLiteral("Name"), shown, stored, shown);
        if (r == ChartEditResult::Moved || r == ChartEditResult::Changed) {
            ReloadAndSelect(oldKey);
            return false;
        }
        if (r != ChartEditResult::Done) return false;
        LoadedChartDigest = StoredChartDigest();
        Data.SetGroup(c.Group_No[size_t(p)], n, Data.GroupFormat(c.Group_No[size_t(p)]));
        QSignalBlocker block(tvwCOA);
        node->setText(0, n);
        ClickedNodeText = n;
        // A rename typed in the grid keeps the grid's rows; one in the tree refills it.
        if (!m_keepGrid) StartGridTimer();
        return true;
    }
    if (type < 4) {
        vb::MsgBox(QStringLiteral("Invalid type in AfterLabelEdit") + StrN(type));
        return false;
    }
    n = ConverttoActName(n);
    if (QTreeWidgetItem* other = tvwCOA->NodeByKey(AccountNodeKey(n)); other && other != node) {
        AlertInfo(QStringLiteral("Name:") + Crlf() + QStringLiteral("     ") + n + Crlf() +
                  QStringLiteral("already exists.") + Crlf() + Crlf() + QStringLiteral("Enter a different name."));
        return false;
    }
    if (!IsSelectionCurrent()) return false;
    // A reload (another user changed the chart) may have moved the account: its row is
    // where the reselected node now says.
    if (!tvwCOA->currentItem() || ChartTree::Key(tvwCOA->currentItem()) != oldKey) return false;
    const qint32 row = qint32(ChartTree::Tag(tvwCOA->currentItem()));
    const qint32 account = Chart().Group_No[size_t(row)];
    QString stored;
    const ChartEditResult r = ChartRenameAccount(Chart(), Data, row, n, &stored);
    if (r == ChartEditResult::Refused) return n == AccountName(row);
    if (r == ChartEditResult::Moved) ReportMoved(AccountName(row));
    if (r == ChartEditResult::Changed) ReportChangedMeanwhile(QStringLiteral("Name"), AccountName(row), stored, AccountName(row));
    if (r != ChartEditResult::Done) {
        ReloadAndSelect(oldKey);
        return false;
    }
    // The loaded review rows show the account under its new name, and the account list names
    // it so for the rows to come.
    RefreshListedName(account);
    FollowAccountInRows(account, n);
    SysSettings[67] = 1;
    ReloadAndSelect(AccountNodeKey(n));
    return true;
}

bool frmCOA::RenameHiddenAccount(qint32 p, const QString& typed) {
    const QString n = ConverttoActName(typed.trimmed());
    // An emptied name would delete the account, which is done on the account's own node.
    if (n.isEmpty() || !CanChange) return false;
    const QString key = ChartTree::Key(tvwCOA->currentItem());
    const qint32 account = Chart().Group_No[size_t(p)];
    QString stored;
    const ChartEditResult r = ChartRenameAccount(Chart(), Data, p, n, &stored);
    if (r == ChartEditResult::Refused) return n == AccountName(p);
    if (r == ChartEditResult::Moved) ReportMoved(AccountName(p));
    if (r == ChartEditResult::Changed) ReportChangedMeanwhile(QStringLiteral("Name"), AccountName(p), stored, AccountName(p));
    m_keepGrid = r == ChartEditResult::Done;
    ReloadAndSelect(key);
    m_keepGrid = false;
    if (r != ChartEditResult::Done) return false;
    // The loaded review rows and the account list follow as after a rename in the tree.
    RefreshListedName(account);
    FollowAccountInRows(account, n);
    SysSettings[67] = 1;
    return true;
}

// ---------------------------------------------------------------- move

qint32 frmCOA::MoveTarget(int direction) {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    const COAIdxArrays& c = Chart();
    const qint32 p = qint32(NodePosition(node));
    const qint32 count = ChartCount(c);
    const qint32 cls = MajorClassofCode(c.Account_Code[size_t(p)]);
    auto sameClassCategory = [&](qint32 i) {
        return c.Group_Type[size_t(i)] == 3 && MajorClassofCode(c.Account_Code[size_t(i)]) == cls;
    };
    if (direction > 0) {
        // The next row: an account of the same category swaps; a category further down takes the
        // account as its first.
        for (qint32 i = p + 1; i <= count; ++i) {
            if (c.Group_Type[size_t(i)] >= 4) return i;
            if (c.Group_Type[size_t(i)] == 1) break;
            if (sameClassCategory(i)) return i;
        }
    } else {
        for (qint32 i = p - 1; i >= 1; --i) {
            if (c.Group_Type[size_t(i)] == 1) break;
            if (c.Group_Type[size_t(i)] >= 4) return i;
            if (c.Group_Type[size_t(i)] == 3 && i != CategoryAtOrAbove(c, p)) {
                if (!sameClassCategory(i)) break;
                return i; // last in the previous category
            }
        }
    }
    AlertInfo(QStringLiteral("Cannot move account across classes."));
    return 0;
}

void frmCOA::MoveSelectedTo(qint32 target) {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node || target < 1) return;
    const QString key = ChartTree::Key(node);
    const qint32 p = qint32(NodePosition(node));
    const ChartEditResult r = ChartMoveAccount(Chart(), Data, p, target);
    if (r == ChartEditResult::Moved) ReportMoved(node->text(0));
    if (r != ChartEditResult::Refused) ReloadAndSelect(key);
}

void frmCOA::MoveAccountUp() {
    if (!CanChange || SelectedLevel() != 4) return;
    const COAIdxArrays& c = Chart();
    const qint32 p = qint32(NodePosition(tvwCOA->currentItem()));
    qint32 t = MoveTarget(-1);
    if (t < 1) return;
    // Into the previous category: the account lands as its last one.
    if (c.Group_Type[size_t(t)] == 3) {
        qint32 last = t;
        while (last + 1 < p && c.Group_Type[size_t(last + 1)] >= 4)
            ++last;
        t = last + 1 > p ? p : last + 1;
        if (t == p) return;
    } else if (c.Group_Type[size_t(t)] >= 4 && CategoryAtOrAbove(c, t) != CategoryAtOrAbove(c, p)) {
        t = t + 1;
        if (t == p) {
            // Right under the previous category's last account: the row stays, its category changes.
            t = p;
        }
    }
    MoveSelectedTo(t);
}

void frmCOA::MoveAccountDown() {
    if (!CanChange || SelectedLevel() != 4) return;
    const COAIdxArrays& c = Chart();
    qint32 t = MoveTarget(+1);
    if (t < 1) return;
    const qint32 p = qint32(NodePosition(tvwCOA->currentItem()));
    if (c.Group_Type[size_t(t)] < 4) {
        // First in a later category: the rows between close up, so the row lands at t.
        MoveSelectedTo(t);
        return;
    }
    if (CategoryAtOrAbove(c, t) != CategoryAtOrAbove(c, p)) t = t - 1;
    MoveSelectedTo(t);
}

void frmCOA::DropAccountOn(QTreeWidgetItem* target) {
    QTreeWidgetItem* dragged = tvwCOA->currentItem();
    if (!dragged || !target || target == dragged || !CanChange) return;
    const QString prefix = KeyPrefix(ChartTree::Key(target));
    if (prefix != QLatin1String("C_") && prefix != QLatin1String("A_")) return;
    const qint32 p = qint32(NodePosition(dragged));
    qint32 t = qint32(NodePosition(target));
    const COAIdxArrays& c = Chart();
    if (!MayMoveBetweenCodes(c.Account_Code[size_t(p)], c.Account_Code[size_t(t)])) {
        vb::MsgBox(QStringLiteral("Cannot move accounts across classes."), vb::vbOKOnly | vb::vbExclamation);
        return;
    }
    if (t < p) t = t + 1;
    if (t == p) return;
    MoveSelectedTo(t);
}

void frmCOA::SortCategory() {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node || !CanChange) return;
    QTreeWidgetItem* category = SelectedLevel() == 3 ? node : node->parent();
    if (!category || category->childCount() < 2) return;
    if (vb::MsgBox(QStringLiteral("Sort all accounts in category:") + Crlf() + QStringLiteral("     ") +
                       category->text(0) + QStringLiteral("?"),
                   vb::vbYesNoCancel | vb::vbQuestion | vb::vbDefaultButton2, QStringLiteral("Sort Accounts")) !=
        vb::vbYes)
        return;
    const QString key = ChartTree::Key(node);
    // The accounts the tree shows take the rows those accounts hold now, in the order of their
    // names as stored; an account the view, Include Sold or the qualifier hides keeps its row.
    std::vector<qint32> positions;
    for (int i = 0; i < category->childCount(); ++i)
        positions.push_back(qint32(NodePosition(category->child(i))));
    const ChartEditResult r = ChartSortAccountRows(Chart(), positions);
    if (r == ChartEditResult::Refused) return; // already in order: nothing written
    if (r == ChartEditResult::Moved) ReportMoved(category->text(0));
    ReloadAndSelect(key);
}

// ---------------------------------------------------------------- delete


bool frmCOA::DeleteAccount() {
    if (!CanDelete) {
        AlertInfo(QStringLiteral("Permission does not allow this user to delete accounts.") + Crlf() + Crlf() +
                  QStringLiteral("Request user profile for this user to be changed by Administrator."));
        return false;
    }
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node || SelectedLevel() != 4) return false;
    const QString text = node->text(0);
    if (!IsSelectionCurrent()) return false;
    node = tvwCOA->currentItem();
    if (!node || node->text(0) != text) {
        AlertInfo(QStringLiteral("Selected account to delete:") + Crlf() + text + Crlf() +
                  QStringLiteral("has been deleted or moved.") + Crlf() +
                  QStringLiteral("Please reselect account to delete."));
        return false;
    }
    const qint32 p = qint32(NodePosition(node));
    if (!CheckDeleteAccount(Chart(), Data, p)) {
        if (!ChartRowStillAt(Chart(), p)) ReloadAndSelect(ChartTree::Key(node));
        return false;
    }
    QTreeWidgetItem* next = tvwCOA->itemAbove(node);
    if (node->parent() && node->parent()->indexOfChild(node) > 0)
        next = node->parent()->child(node->parent()->indexOfChild(node) - 1);
    else
        next = node->parent();
    const QString nextKey = next ? ChartTree::Key(next) : RootNodeKey();
    const qint32 account = Chart().Group_No[size_t(p)];
    QString stored;
    const ChartEditResult r = ChartDeleteAccount(Chart(), Data, p, &stored);
    if (r == ChartEditResult::Moved) ReportMoved(text);
    if (r == ChartEditResult::Changed) ReportChangedMeanwhile(QStringLiteral("Name"), text, stored, text);
    if (r == ChartEditResult::Refused) return false;
    // A loaded review row holding the account loses it: its Post? box asks for another.
    if (r == ChartEditResult::Done) {
        RefreshListedName(account); // a payee's automatic entry naming it is not taken again
        ForgetAccountInRows(account);
    }
    SysSettings[67] = 1;
    ReloadAndSelect(r == ChartEditResult::Done ? nextKey : ChartTree::Key(node));
    return r == ChartEditResult::Done;
}

// ---------------------------------------------------------------- paste

void frmCOA::PasteCommand() {
    if (!CanChange) {
        vb::MsgBox(NoChangeRight());
        return;
    }
    const QString text = desk::ClipboardGetText().section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\t'), 0, 0).trimmed();
    if (text.isEmpty() || SelectedLevel() < 1) return;
    if (m_treeActive) {
        QTreeWidgetItem* node = tvwCOA->currentItem();
        if (!node || SelectedLevel() < 1) return;
        ClickedNodeText = node->text(0);
        AfterLabelEdit(node, text);
        return;
    }
    const int col = grdAcct.ActiveCol(), row = grdAcct.ActiveRow();
    if (row < 1 || row > FilledRows() || ColumnDenied(col)) return;
    if (!MayEditCell(col, row)) return;
    // The row's choice cells are set up first; then a locked or static cell takes nothing.
    EnterGridRow(row);
    if (IsSpreadCellReadOnly(grdAcct, col, row)) return;
    if (col == 3 || (col >= 15 && col <= 24 && col != 16 && col != 19 && col != 23)) {
        double v = 0;
        if (!(text.startsWith(QLatin1Char('=')) && vb::EvaluateFormula(text)) && !ParseNumberCell(text, v)) {
            AlertInfo(QStringLiteral("Paste:") + Crlf() + QStringLiteral("     ") + text + Crlf() +
                      QStringLiteral("is not a number."));
            return;
        }
    }
    grdAcct.SetCellRaw(col, row, text);
    grdAcct_Change(col, row);
}

void frmCOA::TellRefusedText(int col, int row, const QString& text) {
    if (row < 1 || row > FilledRows()) return;
    const bool date = col == 16 || col == 19 || col == 23;
    // The value and the account it was typed for, where the row shows an account.
    const qint32 p = qint32(grdAcct.RowData(row).toLongLong());
    const COAIdxArrays& c = Chart();
    const bool account = p >= 1 && p <= ChartCount(c) && c.Group_Type[size_t(p)] == 4;
    const QString caption = ValueCaption(col);
    const QString of = caption.isEmpty() || !account
                           ? QString()
                           : caption + QStringLiteral(" of ") + AccountName(p) + QStringLiteral(":") + Crlf();
    const QString why =
        date ? QStringLiteral(
                   "is not a date the books can hold: month, day and year (05/15/2026), from 01/01/1980 "
                   "to 12/31/2079, none in 2044.")
             : QStringLiteral(
                   "is not a number the cell takes (from -2,000,000,009.99 to 2,000,000,009.99, or a "
                   "formula beginning with =).");
    AlertInfo(of + text.trimmed() + Crlf() + why + Crlf() + QStringLiteral("Nothing was changed."));
    NoteEditRefused();
}

bool frmCOA::TakeBackRowWrites(int col, int row) {
    if (col != 15 && col != 16 && (col < 20 || col > 22)) return false;
    const qint32 p = qint32(grdAcct.RowData(row).toLongLong());
    const COAIdxArrays& c = Chart();
    if (p < 1 || p > ChartCount(c) || c.Group_Type[size_t(p)] < 4) return false;
    const qint32 a = c.Group_No[size_t(p)];
    const auto it = m_rowWrites.find({a, col});
    if (it == m_rowWrites.end() || it->second.Empty()) return false;
    if (row == m_goneRow) {
        TellHeldRow(row);
        return true;
    }
    if (RefuseStaleRow(row)) return true;
    AccountInfo* info = Data.AccountAt(a);
    if (!info) return true;
    // The months, years and Accounts row the edits wrote take back what they held, as one unit
    // compared with what the edits left there; a value carried by retyping the old one would
    // stop where the typed value met a later one, and leave the rest.
    // A date's undo takes with it the prices this window's Price carried only because of it.
    const auto priceEdit = col == 16 ? m_rowWrites.find({a, 15}) : m_rowWrites.end();
    HoldingWrites writes =
        priceEdit == m_rowWrites.end() ? it->second : WithPricesCarriedByTheDate(it->second, priceEdit->second);
    // A row no other edit of this window wrote is this undo's to take back whole.
    for (HoldingWrites::Row& r : writes.rows) {
        r.lastThere = true;
        for (const auto& [key, other] : m_rowWrites)
            if (key.first == a && key.second != col)
                for (const HoldingWrites::Row& o : other.rows)
                    if (o.year == r.year) r.lastThere = false;
    }
    AccountInfo stored;
    std::vector<TakeBackDifference> differs;
    const ChartEditResult r = ChartTakeBackAccountValue(c, p, writes, stored, &differs);
    if (r == ChartEditResult::Moved) {
        ReportMoved(AccountName(p));
        ReloadAndSelect(ChartTree::Key(tvwCOA->currentItem()));
        return true;
    }
    if (r == ChartEditResult::Failed || r == ChartEditResult::Refused) {
        grdShowData();
        return true;
    }
    if (r == ChartEditResult::Done) {
        if (priceEdit != m_rowWrites.end()) {
            ForgetPricesTaken(priceEdit->second, writes, it->second);
            if (priceEdit->second.Empty()) m_rowWrites.erase(priceEdit);
        }
        m_rowWrites.erase(it);
        for (auto& [key, other] : m_rowWrites)
            if (key.first == a) ForgetRowsRemoved(other, writes);
    }
    CopyAccountValue(col, stored, *info);
    grdAcct.SetCellRaw(col, row, AccountCellText(col, *info));
    // A date taken back across a split booked since moved the month's price into the shares that
    // date is of: the cell shows it, and an undo of it brings back the stored value.
    if (r == ChartEditResult::Done && col == 16 && !SameAccountValue(15, stored, *info)) {
        CopyAccountValue(15, stored, *info);
        grdAcct.SetCellRaw(15, row, AccountCellText(15, *info));
        RowEntryTexts[15] = grdAcct.CellText(15, row);
    }
    if (r == ChartEditResult::Changed) {
        // The values another writer changed since the edit: each where it is, as stored now and
        // as the edit left it, in the user's sign.
        const double sign = ACTBalanceSign(c.Account_Code[size_t(p)]);
        QStringList lines;
        for (const TakeBackDifference& d : differs)
            lines << UndoDifferenceLine(d, sign);
        AlertInfo(QStringLiteral("The undo of ") + ValueCaption(col) + QStringLiteral(" of:") + Crlf() +
                  QStringLiteral("     ") + AccountName(p) + Crlf() +
                  QStringLiteral("finds values changed ") +
                  files::ByWhom(QString(), files::Unknown::UserOrProgram) +
                  QStringLiteral(" since this window's edit wrote them:") + Crlf() + lines.join(Crlf()) +
                  Crlf() + Crlf() + QStringLiteral("Nothing was changed."));
    }
    return true;
}

QString frmCOA::UndoDifferenceLine(const TakeBackDifference& d, double sign) {
    const QString where = d.year == 0 ? QStringLiteral("the account's own record")
                                      : QStringLiteral("%1's balances").arg(d.year);
    if (d.rowGone) return where + QStringLiteral(": no longer there");
    // Balances columns end in their month (0 to 12); the Accounts row's have their own names.
    QString base = d.column;
    while (!base.isEmpty() && base.back().isDigit())
        base.chop(1);
    const QString month = d.column.mid(base.size());
    static const QHash<QString, QString> captions{
        {QStringLiteral("qty"), QStringLiteral("Qty")},
        {QStringLiteral("cost"), QStringLiteral("Cost")},
        {QStringLiteral("cost_basis"), QStringLiteral("Cost")},
        {QStringLiteral("tax"), QStringLiteral("Tax")},
        {QStringLiteral("tax_basis"), QStringLiteral("Tax")},
        {QStringLiteral("price"), QStringLiteral("Price")},
        {QStringLiteral("eval_date"), QStringLiteral("Entry Date")},
        {QStringLiteral("evaluation_date"), QStringLiteral("Entry Date")}};
    const QString caption = captions.value(base.toLower(), d.column);
    const auto text = [&](const QVariant& v) {
        if (caption == QLatin1String("Entry Date")) {
            const QDate date = v.toDate();
            return date.isValid() && date.year() >= 1900 ? date.toString(QStringLiteral("MM/dd/yyyy"))
                                                         : QStringLiteral("no date");
        }
        const double n = v.toDouble() * (caption == QLatin1String("Price") ? 1.0 : sign);
        return caption == QLatin1String("Cost") || caption == QLatin1String("Tax")
                   ? FormatCents(std::round(n * 100))
                   : QString::number(n, 'f', 2);
    };
    const QString place =
        d.year != 0 && !month.isEmpty() ? QStringLiteral("month %1 of %2").arg(month).arg(d.year) : where;
    return caption + QStringLiteral(" of ") + place + QStringLiteral(": stored now ") + text(d.storedNow) +
           QStringLiteral(", left by the edit ") + text(d.left);
}

} // namespace mv
