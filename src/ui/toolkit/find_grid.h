#pragma once
// Find in a spreadsheet grid, a tree and a flexible grid: the Find dialog fills the search
// state, and Find Next goes on from where the last match left off, asking whether to start
// again from the beginning when nothing more is found.
#include "platform/grid/flex_grid.h"
#include "platform/grid/spread_grid.h"
#include "shell/alerts.h"

#include <QString>

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace mv {

// The search state a window keeps between searches of a spreadsheet grid or a tree.
struct FindState {
    QString text;
    std::vector<QString> history; // newest first; its size is the number of entries kept
    long nextStart = 1;           // row or node index where the next search begins
    bool matchCase = false;
    bool wholeWord = false;
};

// Text comparison shared by every find: upper-cased unless match case, padded with one blank
// on each side for whole word; true when the cell text holds the pattern.
QString FindPattern(const QString& text, bool matchCase, bool wholeWord);
bool FindTextMatches(const QString& cellText, const QString& pattern, bool matchCase, bool wholeWord);

// The Find dialog, then Find Next. foundRow 0 means nothing found. Returns Aborted when an
// error box was answered Abort (the caller stops), else Done.
TrapOutcome FindInSpread(vb::SpreadGrid& grid, FindState& state, int firstCol, int lastCol, int lastRow,
                         const QString& caption, int& foundCol, int& foundRow);
void FindNextInSpread(vb::SpreadGrid& grid, FindState& state, int firstCol, int lastCol, int lastRow,
                      int& foundCol, int& foundRow);
void SearchSpread(vb::SpreadGrid& grid, const FindState& state, int firstCol, int lastCol, int lastRow,
                  int& foundCol, int& foundRow);

// Trees: nodes are numbered 1.. in the order they are listed (depth first).
int TreeNodeCount(const QTreeWidget* tree);
QTreeWidgetItem* TreeNode(QTreeWidget* tree, int index);
TrapOutcome FindInTree(QTreeWidget* tree, FindState& state, int lastIndex, const QString& caption,
                       int& foundIndex);
void FindNextInTree(QTreeWidget* tree, FindState& state, int lastIndex, int& foundIndex);
void SearchTree(QTreeWidget* tree, const FindState& state, int lastIndex, int& foundIndex);
bool ActiveControlIsTreeView();

// The search state of a flexible grid.
struct FlexSearchState {
    QString text;
    std::vector<QString> history; // newest first; its size is the number of entries kept
    bool wholeWord = false;
    bool matchCase = false;
    int firstCol = 0, lastCol = 0, curCol = 0;
    int firstRow = 0, lastRow = 0, curRow = 0;
};

// The range from the grid's selection.
void FindFlexRange(int row, int col, int rowSel, int colSel, int rows, int cols, FlexSearchState& state);
void FindFlexRange(const vb::FlexGrid& grid, FlexSearchState& state);
// The Find dialog, then FindNextInFlex. Returns Aborted when an error box was answered Abort.
TrapOutcome FindInFlex(vb::FlexGrid& grid, FlexSearchState& state, const QString& caption, bool skipHidden);
void FindNextInFlex(vb::FlexGrid& grid, FlexSearchState& state, bool skipHidden);
// One pass from the cell after the current one to the end of the range, without questions.
void SearchFlexCells(vb::FlexGrid& grid, FlexSearchState& state, bool skipHidden);

} // namespace mv
