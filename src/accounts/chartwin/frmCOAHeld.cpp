// The chart window's rows that another user's change left showing an entry the user never
// chose: the entry of the row was deleted or moved, and its row now lists another one. Such a
// row is held: it takes no edit, is not shown as the row being edited, and a key or click on it
// says what happened, until the user picks a row.
#include "accounts/chartwin/frmCOA.h"

#include "accounts/chartwin/chart_window_parts.h"
#include "data/accounts/coa_index.h"
#include "platform/grid/grid_views.h"
#include "shell/alerts.h"
#include "ui/toolkit/spread_helpers.h"

#include <QItemSelectionModel>
#include <QStatusBar>

#include <algorithm>

namespace mv {

bool frmCOA::RefillGridAt(const GridEntry& entry, int col) {
    grdShowData();
    CurGridRow = 0;
    // The user's place: the same entry, wherever it is listed now.
    const long row = GridRowOfEntry(entry);
    if (row >= 1) {
        grdAcct.MoveActiveCell(col >= 1 ? col : 1, int(row));
        EnterGridRow(row);
        return true;
    }
    if (entry.type == 0) return true;
    // The entry is listed no more (deleted, or moved out of view): the active row now shows
    // another entry, which the user never chose. It takes no key until the user picks a row.
    const long held = grdAcct.ActiveRow();
    HoldRow(held >= 1 && held <= FilledRows() ? held : 0, entry);
    return false;
}

bool frmCOA::RefuseStaleRow(int row) {
    if (GridRowHoldsItsEntry(row)) return false;
    // The row still shows an entry whose position another user's change gave to another
    // entry: nothing is written, the user is told, and the grid shows the chart as loaded.
    const GridEntry entry = GridRowEntry(row);
    ReportMoved(entry.name);
    RefillGridAt(entry, grdAcct.ActiveCol());
    return true;
}

void frmCOA::GridRowClicked(int r) {
    // The user picks a row: the word on a held row no longer holds.
    if (m_goneRow != 0 && sbrCOA->currentMessage() == HeldRowText()) sbrCOA->clearMessage();
    m_goneRow = 0;
    // Another user changed the chart: the window shows it as stored before the row is
    // entered, so the edit cannot land on an entry that moved. The click names what it
    // clicked, below; the reload names nothing itself.
    const GridEntry clicked = GridRowEntry(r);
    if (GRPIDXCountChanged(ChartCount(Chart()))) ReloadChart();
    // A refilled grid may list the clicked entry in another row.
    const GridEntry now = GridRowEntry(r);
    const bool same = now.groupNo == clicked.groupNo && now.type == clicked.type;
    const long row = same ? r : GridRowOfEntry(clicked);
    if (row >= 1 || clicked.type == 0) {
        // The user chose this row: it is entered even where the reload held it.
        m_goneRow = 0;
        EnterGridRow(row);
        return;
    }
    // The entry clicked is listed no more (another user deleted or moved it): the row
    // clicked now shows another entry, which this click never chose. Nothing there is
    // entered or edited until the user picks a row again.
    HoldRow(r, clicked);
    ReportGone(clicked);
}

bool frmCOA::EntryStillCharted(const GridEntry& entry) const {
    const COAIdxArrays& c = Chart();
    for (qint32 p = 1; p <= ChartCount(c); ++p)
        if (c.Group_No[size_t(p)] == entry.groupNo && std::min<int>(c.Group_Type[size_t(p)], 4) == entry.type)
            return true;
    return false;
}

void frmCOA::HoldRow(long row, const GridEntry& entry) {
    LeaveGridRow(CurGridRow);
    CurGridRow = 0;
    HiliteGridRow(0);
    HighlightedRow = 0;
    m_goneRow = row;
    m_goneName = entry.name.trimmed();
    m_goneDeleted = !EntryStillCharted(entry);
    if (row < 1) return;
    // Nothing marks it as the row being edited: not the row's colour, not the current cell's
    // bold, not the view's selection.
    SetSpreadCellBold(grdAcct, grdAcct.ActiveCol(), int(row), false);
    if (QItemSelectionModel* selection = grdAcctView->selectionModel()) selection->clearSelection();
}

bool frmCOA::TellHeldRow(long row) {
    if (row < 1 || row != m_goneRow) return false;
    sbrCOA->showMessage(HeldRowText());
    return true;
}

QString frmCOA::HeldRowText() const {
    return m_goneName + (m_goneDeleted ? QStringLiteral(" was deleted by another user")
                                       : QStringLiteral(" was moved by another user")) +
           QStringLiteral("; click a row to edit it");
}

void frmCOA::ReportGone(const GridEntry& entry) {
    if (EntryStillCharted(entry)) {
        ReportMoved(entry.name);
        return;
    }
    AlertInfo(QStringLiteral("Account:") + Crlf() + QStringLiteral("     ") + entry.name + Crlf() +
              QStringLiteral("has been deleted by another user.") + Crlf() + Crlf() +
              QStringLiteral("Nothing was changed."));
}

void frmCOA::ReportMoved(const QString& name) {
    AlertInfo(QStringLiteral("Account:") + Crlf() + QStringLiteral("     ") + name + Crlf() +
              QStringLiteral("is no longer at this location in the Chart of Accounts") + Crlf() + Crlf() +
              QStringLiteral("Chart of account is being refreshed.") + Crlf() + QStringLiteral("Reselect account."));
}

void frmCOA::ReportChangedMeanwhile(const QString& what, const QString& name, const QString& stored,
                                    const QString& shown) {
    AlertInfo(what + QStringLiteral(" of:") + Crlf() + QStringLiteral("     ") + name + Crlf() +
              QStringLiteral("was changed meanwhile ") + ChangedMeanwhileBy() + QStringLiteral(".") + Crlf() +
              Crlf() + QStringLiteral("Stored now: ") + stored + Crlf() + QStringLiteral("Shown here: ") +
              shown + Crlf() + Crlf() + QStringLiteral("Nothing was changed."));
}

} // namespace mv
