/*
 * Keeps one pending automatic-entry action, shared through g_autoEntryMode, from the moment a menu
 * item is ticked until the user leaves the row. SaveNullAutoEntry sets the mode from the check
 * marks; ResetAutoEntryMenu carries it out through a hook and clears it. Small row tests used by
 * posting stand beside them.
 */
#include "engine/posting/auto_entry.h"

#include "engine/record/trn_audit.h"
#include "engine/rows/trn_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/number_entry.h"

namespace mv {

namespace {

int g_autoEntryMode = 0;

bool Checked(int index) {
    const auto& checked = AutoEntryHooks().menuChecked;
    return checked && checked(index);
}

void Check(int index, bool on) {
    if (const auto& set = AutoEntryHooks().setMenuChecked) set(index, on);
}

} // namespace

AutoEntryHooksSet& AutoEntryHooks() {
    static AutoEntryHooksSet hooks;
    return hooks;
}

int AutoEntryMode() {
    return g_autoEntryMode;
}

void SetAutoEntryMode(int mode) {
    g_autoEntryMode = mode;
}

bool IsMemoPayeeRow(int row) {
    return GetTrnCell(ColPayNo, row).trimmed().isEmpty();
}

bool IsWithdrawalRow(int row) {
    return GetTrnCell(ColRawCode, row) == QLatin1String("wd");
}

bool PayeeKeyEndsWithID(int row) {
    const QString id = GetTrnCell(ColID, row).trimmed();
    // Every string ends with the empty string, so a row without an ID has to be turned away first.
    if (id.isEmpty()) return false;
    return RowPayeeKey(row, true, false).endsWith(id);
}

void RefocusTrnCell(int col, int row) {
    auto& g = ReviewGrid();
    GotoSpreadCell(g, col, row);
    if (const auto& focus = AutoEntryHooks().focusReviewGrid) focus();
    if (col > 0 && row > 0) SetSpreadCellBold(g, col, row, true);
}

void SaveNullAutoEntry(int index) {
    const auto& g = ReviewGrid();
    const int col = g.ActiveCol();
    const int row = g.ActiveRow();
    if (row > 0 && IsMemoPayeeRow(row)) {
        // The item was already toggled when this runs, so a tick on a memo payee's row is taken
        // back along with the mode.
        if ((index == 1 || index == 2) && Checked(index)) {
            AlertInfo(QStringLiteral("Automatic Entries are not allowed with Memo Payees.\r\n") +
                      QStringLiteral("Cannot Save or Null Auto Entry."));
            g_autoEntryMode = 0;
            Check(index, false);
        }
    } else if (index == 1 || index == 2) {
        // 3 - index gives the other item, 2 for 1 and 1 for 2, so that at most one stays ticked.
        const int other = 3 - index;
        if (Checked(index))
            g_autoEntryMode = index;
        else if (g_autoEntryMode == index)
            g_autoEntryMode = 0;
        Check(other, false);
    } else {
        vb::MsgBox(QStringLiteral("Invalid Index for save or null automatic entries menu") + vb::Str(index));
    }
    RefocusTrnCell(col, row);
}

void ResetAutoEntryMenu(int row) {
    if (g_autoEntryMode == 0) return;
    const auto& h = AutoEntryHooks();
    // The hook acts on AutoEntryMode, so the mode may be cleared only after the call.
    if (row > 0 && row <= ReviewGrid().DataRowCnt() && !IsMemoPayeeRow(row) && h.saveRowAutoEntry) {
        const int action = h.currentPayeeFirstAction ? h.currentPayeeFirstAction() : 0;
        h.saveRowAutoEntry(row, std::abs(action));
    }
    // Whatever happened, the pending action belongs to the row just left.
    g_autoEntryMode = 0;
    Check(1, false);
    Check(2, false);
}

void SetAutoEntryMenuRights() {
    const auto& h = AutoEntryHooks();
    const bool held = !h.canChangeAutoEntries || h.canChangeAutoEntries();
    if (h.enableMenu) h.enableMenu(held);
}

void ResetAutoEntry() {
    g_autoEntryMode = 0;
    AutoEntryHooks() = AutoEntryHooksSet{};
}

} // namespace mv
