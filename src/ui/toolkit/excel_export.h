#pragma once
// What a flexible grid shows, copied into a new spreadsheet workbook (.xlsx) that the
// desktop then opens; the same text also goes on the clipboard.
#include "platform/grid/flex_grid.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace mv {

// The grid's shown cells as tab-separated lines ended by CR LF (fixed header row included,
// a lone fixed column left out), extraText appended; then InvokeExcel.
void ExportFlexToExcel(const vb::FlexGrid& grid, const QString& extraText);
// The text ExportFlexToExcel builds.
QString FlexExportText(const vb::FlexGrid& grid);
// Puts the text on the clipboard, asks for the workbook's file name, writes the text into
// its sheet "Sheet1" as a paste would place it, and opens the workbook.
void InvokeExcel(const QString& text);

// Writes rows of cell texts to an .xlsx file with one worksheet "Sheet1"; plain numbers
// become numeric cells. Written to a temporary file and renamed over the target.
bool WriteXlsx(const QString& path, const std::vector<QStringList>& rows, QString& error);

// Replaces the flush of the written workbook to the disk (tests see it happen before the
// rename, and make it fail); nullptr restores fsync.
void SetXlsxSyncForTests(std::function<bool(int fd)> sync);

// Lets FlexGrid::SaveGrid write spreadsheet files.
void InstallFlexExcelWriter();

} // namespace mv
