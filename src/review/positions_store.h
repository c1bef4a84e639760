#pragma once
// The positions store: the position list and the security list of an OFX investment
// statement become rows of the Positions window's grid (flexMVPositions, 58 columns). One
// record collects the tags of a position or of a security description; a finished position
// is a new row, a finished security description is merged into the row of its security.
#include "engine/readers/ofx_pos_record.h"
#include "platform/grid/flex_grid.h"

#include <QString>

namespace mv {

vb::FlexGrid& PositionsGrid(); // flexMVPositions
constexpr int PositionsColCount = 58;
// The grid column that shows a record field (1 to 55).
int PositionFieldColumn(int field);
// Columns, formats and data types of the grid (no rows).
void SetupPositionsGrid();
// Headers of columns 1 to 57 in row 0.
void SetPositionHeaders();

void PositionTagToField(const QString& tag, const QString& value, OFXPosRecord& record);
void AddMFAssetPortion(const QString& assetClass, const QString& percent, OFXPosRecord& record);
void AddFIAssetPortion(const QString& assetClass, const QString& percent, int& count, OFXPosRecord& record);
void AddPositionRow(const QString& acctId, const QString& uniqueId, const OFXPosRecord& record);
void MergeSecInfoRow(const QString& uniqueId, const OFXPosRecord& record);
void FillPositionRow(int row, const OFXPosRecord& record);
void SetPosCell(int row, int col, const QString& text);
void SetPosDateCell(int row, int col, const QString& text);

// Reads the open statement file in positions mode into the grid, sizes the columns to their
// texts, writes the headers and hides the columns no position filled. The caption gets the
// brokerage account number (masked) and the file's path.
void FillPositions(QString& caption);
// Hides every column 1 to 57 without text in any data row (column 0 never).
void HideEmptyPositionCols();

// Connects the statement loader's position parser to this store.
void InstallPositionsStore();
// Forgets the tag state and the silenced messages (tests).
void ResetPositionsStore();

} // namespace mv
