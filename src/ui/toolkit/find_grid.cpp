/*
 * Finds text in a spreadsheet grid, a tree and a flexible grid through the same three layers. An
 * entry function shows the dialog, which fills the caller's search state, then runs the find-next
 * step. Find-next makes one scanning pass at a time, goes to the hit, or asks whether to start
 * over when the pass found nothing. The state carries the search from call to call: spreadsheet
 * and tree searches keep the next row or node number, the flexible grid keeps the cell of the last
 * hit.
 */
#include "ui/toolkit/find_grid.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/forms.h"
#include "shell/hourglass.h"
#include "shell/strings.h"
#include "ui/toolkit/flex_cells.h"
#include "ui/toolkit/frmFind.h"
#include "ui/toolkit/spread_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

namespace mv {

namespace {
const QString kFindCaption = QStringLiteral("Find");

// A guarded step of Find: the "Error in Find " box; Retry repeats, Ignore goes on, Abort
// stops the search and is handed back to the caller (it never ends the program).
TrapOutcome FindStep(const std::function<void()>& step) {
    return RunGuarded(QStringLiteral("Error in Find "), step);
}

// Asks "Continue search from beginning?" after a pass that found nothing; true on Yes.
bool AskFromBeginning(const QString& text, const QString& title) {
    const QString prompt = QStringLiteral("Text:") + kCrLf + QStringLiteral("     ") + text + kCrLf +
                           QStringLiteral("not found.") + kCrLf + kCrLf +
                           QStringLiteral("Continue search from beginning?");
    // No and Cancel count alike: the caller stops searching on either.
    return vb::MsgBox(prompt, vb::vbYesNoCancel | vb::vbQuestion, title) == vb::vbYes;
}

// Fills the dialog from a state; false when the user cancelled.
bool AskFindDialog(frmFind& dialog, QString& text, std::vector<QString>& history, bool& wholeWord,
                   bool& matchCase, const QString& caption) {
    QStringList items;
    for (const QString& h : history)
        items << h;
    FillCboFromArray(dialog.cboFind, items);
    dialog.cboFind->setEditText(text);
    dialog.chkFind[1]->setChecked(wholeWord);
    dialog.chkFind[2]->setChecked(matchCase);
    dialog.setWindowTitle(caption.isEmpty() ? kFindCaption : caption);
    dialog.exec();
    // The dialog leaves its answer in this button's Tag. Leaving here, before the assignments
    // below, keeps the caller's text, history and options unchanged on a cancel.
    if (dialog.cmdFind[1]->property("Tag").toString() != QLatin1String("Find")) return false;
    text = dialog.cboFind->currentText();
    PushComboHistory(dialog.cboFind, text, history);
    wholeWord = dialog.chkFind[1]->isChecked();
    matchCase = dialog.chkFind[2]->isChecked();
    return true;
}

// Find: the dialog asks for the text, then the first search runs; Abort in either step is
// handed back to the caller.
template <class State>
TrapOutcome AskThenFind(State& state, const QString& caption, const std::function<void()>& findNext) {
    // Stays false when the dialog step fails and the user chooses Ignore, so the search is then
    // skipped just as after a cancel.
    bool asked = false;
    TrapOutcome outcome = FindStep([&] {
        // Retry runs the whole step again with a fresh dialog. The dialog is destroyed at the end
        // of the step, before the search moves the focus to a hit.
        auto dialog = std::make_unique<frmFind>();
        asked = AskFindDialog(*dialog, state.text, state.history, state.wholeWord, state.matchCase, caption);
    });
    if (outcome == TrapOutcome::Aborted) return outcome;
    if (!asked) return TrapOutcome::Done;
    outcome = FindStep(findNext);
    // An ignored error is reported as Done too, so callers have just two outcomes to tell apart.
    return outcome == TrapOutcome::Aborted ? TrapOutcome::Aborted : TrapOutcome::Done;
}

// A parent is listed before its children, and this order gives the node numbers: a root A with
// children B and C, followed by a root D, is numbered A 1, B 2, C 3, D 4.
void CollectNodes(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out) {
    out.push_back(item);
    for (int i = 0; i < item->childCount(); ++i)
        CollectNodes(item->child(i), out);
}

std::vector<QTreeWidgetItem*> Nodes(const QTreeWidget* tree) {
    std::vector<QTreeWidgetItem*> out;
    // A null tree counts as one without nodes, so a search in it finds nothing.
    if (!tree) return out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        CollectNodes(tree->topLevelItem(i), out);
    return out;
}

} // namespace

QString FindPattern(const QString& text, bool matchCase, bool wholeWord) {
    QString p = matchCase ? text : text.toUpper();
    // The blanks make a word at the very start or end of a cell match as well. "cat" becomes " CAT
    // ", which is held by " THE CAT " but not by " CATALOG ". Blanks alone separate words, so
    // "cat," is no whole-word match.
    if (wholeWord) p = QLatin1Char(' ') + p + QLatin1Char(' ');
    return p;
}

// The pattern must come from FindPattern with the same two flags. A lower-case pattern would
// otherwise never match the upper-cased cell text.
bool FindTextMatches(const QString& cellText, const QString& pattern, bool matchCase, bool wholeWord) {
    return FindPattern(cellText, matchCase, wholeWord).contains(pattern);
}

// ---- Spreadsheet grids ----

void SearchSpread(vb::SpreadGrid& grid, const FindState& state, int firstCol, int lastCol, int lastRow,
                  int& foundCol, int& foundRow) {
    foundRow = 0;
    foundCol = 0;
    // After a hit in the last row, say 20, nextStart is 21. The pass then ends at once without a
    // match, which leads the caller to the question about starting again.
    if (state.nextStart < 0 || state.nextStart > lastRow) return;
    HourglassOn();
    const QString pattern = FindPattern(state.text, state.matchCase, state.wholeWord);
    for (int row = int(state.nextStart); row <= lastRow; ++row) {
        for (int col = firstCol; col <= lastCol; ++col) {
            // Columns the user cannot see are passed over, so a hit can be shown.
            if (grid.ColWidth(col) <= 0 || grid.ColHiddenAt(col)) continue;
            if (FindTextMatches(GetSpreadText(grid, col, row), pattern, state.matchCase, state.wholeWord)) {
                foundRow = row;
                foundCol = col;
                HourglassOff();
                return;
            }
        }
    }
    HourglassOff();
}

void FindNextInSpread(vb::SpreadGrid& grid, FindState& state, int firstCol, int lastCol, int lastRow,
                      int& foundCol, int& foundRow) {
    for (;;) {
        SearchSpread(grid, state, firstCol, lastCol, lastRow, foundCol, foundRow);
        if (foundRow > 0) {
            GotoSpreadCell(grid, foundCol, foundRow);
            // The next search begins one row down, so a row is stopped at once, on its leftmost
            // match: with matches in columns 2 and 5 of row 7, column 2 is reported and the search
            // goes on from row 8.
            state.nextStart = foundRow + 1;
            return;
        }
        // Declining leaves nextStart as it was, so a later Find Next resumes from the same row and
        // asks again if nothing turns up.
        if (!AskFromBeginning(state.text, kFindCaption)) {
            foundRow = 0;
            return;
        }
        state.nextStart = 1;
    }
}

TrapOutcome FindInSpread(vb::SpreadGrid& grid, FindState& state, int firstCol, int lastCol, int lastRow,
                         const QString& caption, int& foundCol, int& foundRow) {
    // Cleared before the dialog so that a cancel reads as nothing found; foundCol keeps the
    // caller's value in that case. The dialog does not touch nextStart, so a new text is also
    // searched from there on.
    foundRow = 0;
    return AskThenFind(state, caption, [&] {
        FindNextInSpread(grid, state, firstCol, lastCol, lastRow, foundCol, foundRow);
    });
}

// ---- Trees ----

int TreeNodeCount(const QTreeWidget* tree) {
    return int(Nodes(tree).size());
}

QTreeWidgetItem* TreeNode(QTreeWidget* tree, int index) {
    const auto nodes = Nodes(tree);
    // Numbers start at 1 while the vector starts at 0. A number outside the list gives null.
    return index >= 1 && index <= int(nodes.size()) ? nodes[size_t(index - 1)] : nullptr;
}

void SearchTree(QTreeWidget* tree, const FindState& state, int lastIndex, int& foundIndex) {
    foundIndex = 0;
    const auto nodes = Nodes(tree);
    // A caller's limit beyond the real number of nodes is cut back, which keeps the indexing below
    // within the vector.
    lastIndex = std::min(lastIndex, int(nodes.size()));
    if (state.nextStart < 0 || state.nextStart > lastIndex) return;
    HourglassOn();
    const QString pattern = FindPattern(state.text, state.matchCase, state.wholeWord);
    // A nextStart of 0 is accepted and means the first node.
    for (int i = std::max(1, int(state.nextStart)); i <= lastIndex; ++i) {
        // Just the text of column 0 is compared. Nodes inside collapsed branches are searched too.
        if (FindTextMatches(nodes[size_t(i - 1)]->text(0), pattern, state.matchCase, state.wholeWord)) {
            foundIndex = i;
            break;
        }
    }
    HourglassOff();
}

void FindNextInTree(QTreeWidget* tree, FindState& state, int lastIndex, int& foundIndex) {
    for (;;) {
        SearchTree(tree, state, lastIndex, foundIndex);
        if (foundIndex > 0) {
            // TreeNode lists the nodes anew, so the number fits only as long as the tree has not
            // changed since the pass.
            QTreeWidgetItem* node = TreeNode(tree, foundIndex);
            tree->setCurrentItem(node);
            node->setSelected(true);
            tree->scrollToItem(node);
            state.nextStart = foundIndex + 1;
            tree->setFocus();
            return;
        }
        if (!AskFromBeginning(state.text, kFindCaption)) {
            foundIndex = 0;
            return;
        }
        state.nextStart = 1;
    }
}

TrapOutcome FindInTree(QTreeWidget* tree, FindState& state, int lastIndex, const QString& caption, int& foundIndex) {
    foundIndex = 0;
    return AskThenFind(state, caption, [&] { FindNextInTree(tree, state, lastIndex, foundIndex); });
}

bool ActiveControlIsTreeView() {
    // QTreeWidget derives from QTreeView and counts as well. With no focused widget the cast gives
    // null and the answer is false.
    return qobject_cast<QTreeView*>(QApplication::focusWidget()) != nullptr;
}

// ---- Flexible grids ----

void FindFlexRange(int row, int col, int rowSel, int colSel, int rows, int cols, FlexSearchState& state) {
    // A single selected cell means the whole grid: with 10 rows and 5 columns the range is columns
    // 0 to 4 and last row 9. firstRow stays as the caller set it.
    if (row == rowSel && col == colSel) {
        state.firstCol = 0;
        state.lastCol = cols - 1;
        state.lastRow = rows - 1;
        return;
    }
    state.firstCol = std::min(col, colSel);
    state.lastCol = std::max(col, colSel);
    // The range runs down the grid whichever way the selection was dragged.
    if (rowSel < row) {
        state.firstRow = rowSel;
        state.lastRow = row;
    } else {
        state.lastRow = rowSel;
        // A firstRow just below the selection's top is kept: for a selection from row 3 to 8, a
        // firstRow of 4 stays 4, while other values become 3.
        if (state.firstRow != row + 1) state.firstRow = row;
    }
}

void FindFlexRange(const vb::FlexGrid& grid, FlexSearchState& state) {
    FindFlexRange(grid.Row(), grid.Col(), grid.RowSel(), grid.ColSel(), grid.Rows(), grid.Cols(), state);
}

void SearchFlexCells(vb::FlexGrid& grid, FlexSearchState& state, bool skipHidden) {
    HourglassOn();
    const QString pattern = FindPattern(state.text, state.matchCase, state.wholeWord);
    const int startRow = state.curRow > 0 ? state.curRow : state.firstRow;
    int beginRow = startRow;
    int beginCol = state.firstCol;
    // Resumes on the cell after the last hit. With columns 1 to 4, a hit in row 5, column 2 goes
    // on at row 5, column 3; a hit in column 4 wraps to row 6, column 1.
    if (state.curRow > 0 || state.curCol > 0) {
        beginCol = state.curCol + 1;
        if (beginCol > state.lastCol) {
            beginRow = startRow + 1;
            beginCol = state.firstCol;
        }
    }
    // Cleared once the start is worked out, so that it tells FindNextInFlex whether this pass
    // found something.
    state.curRow = 0;
    // The hourglass goes off however the pass ends (a failing cell read included).
    struct HourglassGuard {
        ~HourglassGuard() { HourglassOff(); }
    } guard;
    for (int row = std::max(0, beginRow); row <= state.lastRow && row < grid.Rows(); ++row) {
        if (skipHidden && (grid.RowHeight(row) <= 0 || grid.RowHidden(row))) continue;
        // The scan moves the grid's own row and column along with it, so a range taken from the
        // selection must be worked out before searching.
        grid.SetRow(row);
        for (int col = std::max(0, row == beginRow ? beginCol : state.firstCol);
             col <= state.lastCol && col < grid.Cols(); ++col) {
            if (skipHidden && grid.ColHidden(col)) continue;
            // Zero-width columns are passed over even when skipHidden is false; that flag governs
            // rows and the column's hidden mark.
            if (grid.ColWidth(col) <= 0) continue;
            grid.SetCol(col);
            if (FindTextMatches(grid.DisplayText(row, col), pattern, state.matchCase, state.wholeWord)) {
                state.curRow = row;
                state.curCol = col;
                return;
            }
        }
    }
}

void FindNextInFlex(vb::FlexGrid& grid, FlexSearchState& state, bool skipHidden) {
    for (;;) {
        SearchFlexCells(grid, state, skipHidden);
        if (state.curRow > 0) {
            GotoFlexCell(grid, state.curCol, state.curRow);
            return;
        }
        if (!AskFromBeginning(state.text, kFindCaption)) return;
        // The empty pass has already cleared curRow. With curCol cleared too, the next pass starts
        // at firstRow and firstCol instead of behind the old hit's column.
        state.curCol = 0;
    }
}

TrapOutcome FindInFlex(vb::FlexGrid& grid, FlexSearchState& state, const QString& caption, bool skipHidden) {
    return AskThenFind(state, caption, [&] { FindNextInFlex(grid, state, skipHidden); });
}

} // namespace mv
