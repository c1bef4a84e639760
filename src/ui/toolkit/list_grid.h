#pragma once
// What the list windows do with their grid of rows (a header row, no fixed columns): the
// scroll tip, the header and cell tips, Find and Find Next, the export, printing and the
// copy of one cell.
#include "ui/toolkit/window_fwd.h"

#include <QString>

class QHelpEvent;
class QObject;
class QPoint;

namespace mv {

struct FlexSearchState;

// A read-only view of the grid where one whole row is chosen at a time.
vb::FlexView* NewPickListView(vb::FlexGrid* grid, QWidget* parent, const QString& name, const QString& tip);
// Makes a view read-only, with one whole row chosen at a time.
void SetPickOneRow(vb::FlexView* view);

// Which text of a cell a tip shows: as displayed, or as stored.
enum class ListTipText { Displayed, Stored };

// While the scroll box is dragged: the top row's text in the first sorted column (the first
// column when none is sorted).
void InstallListScrollTip(vb::FlexView* view, vb::FlexGrid* grid, ListTipText text);
// The tip of the header ("Click headers to sort columns.") or of a cell too narrow for its
// text; empty elsewhere and while the list has no rows.
QString ListGridTip(const vb::FlexView* view, const vb::FlexGrid& grid, const QObject* watched,
                    const QPoint& pos, ListTipText text);
// A ToolTip event over the grid's cells or headers: the tip shown, or any tip hidden when
// there is none; true. False for any other widget (a button keeps its own tip).
bool ShowListGridTip(vb::FlexView* view, const vb::FlexGrid& grid, const QObject* watched,
                     const QHelpEvent* help, ListTipText text);

// Find (next false) asks for the text; Find Next searches on, or asks when nothing was
// searched yet. Hidden rows are passed over.
void FindInFlexList(vb::FlexGrid& grid, FlexSearchState& state, bool next);
// The grid to the spreadsheet, under the hourglass.
void ExportFlexList(vb::FlexGrid& grid);
// Prints the grid with the installed grid printing; a failure is reported.
void PrintFlexList(vb::FlexGrid& grid, const QString& docName);
// The clipboard gets the text of one cell.
void CopyFlexCell(const vb::FlexGrid& grid, int row, int col);

} // namespace mv
