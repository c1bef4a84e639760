/*
 * Turns a grid into tab-separated text and that text into a workbook on the disk.
 * ExportFlexToExcel builds the text and hands it to InvokeExcel, which copies it to the clipboard,
 * asks for a file name, splits the text into cells again and has WriteXlsx write them before the
 * document is opened. WriteXlsx fills a temporary file, flushes it and then renames it over the
 * target, so the old workbook stays in place until the new one is complete. A grid's own saving
 * reaches the same writer through the function that InstallFlexExcelWriter sets.
 */
#include "ui/toolkit/excel_export.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/hourglass.h"
#include "ui/toolkit/error_box.h"
#include "ui/toolkit/flex_cells.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace mv {

namespace {

// While empty, SyncToDisk calls fsync. When set, it gets the open descriptor instead, and false
// counts as a failed flush.
std::function<bool(int)> g_syncFile;

// The written workbook reaches the disk before it replaces the old file, so a crash or a
// power cut leaves the old file or the new one, never an empty one.
bool SyncToDisk(const QString& path) {
    // The workbook library has closed its own handle by now. A new read-only one will do, since
    // fsync flushes the file's data whichever descriptor wrote it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = g_syncFile ? g_syncFile(fd) : ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The common error box; true when the caller should retry the step.
enum class Next { Retry, Ignore, Abort };
Next ErrorBox(int number, const QString& context) {
    const int answer = ToolkitErrorBox(number, context);
    if (answer == vb::vbRetry) return Next::Retry;
    if (answer == vb::vbAbort) return Next::Abort;
    return Next::Ignore;
}

// The CR LF after the last row would give an empty extra line, so that one is dropped; empty lines
// in between stay as rows. "a", tab, "b", CR LF, "c", CR LF gives the rows {a, b} and {c}.
std::vector<QStringList> PastedCells(const QString& text) {
    std::vector<QStringList> rows;
    if (text.isEmpty()) return rows;
    QStringList lines = text.split("\r\n");
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    for (const QString& l : lines)
        rows.push_back(l.split('\t'));
    return rows;
}

} // namespace

QString FlexExportText(const vb::FlexGrid& grid) {
    QString text;
    int first = FirstFlexDataCol(grid.FixedCols());
    int last = grid.Cols() - 1;
    for (int r = 0; r < grid.Rows(); ++r) {
        if (IsFlexRowHidden(grid, r)) continue;
        for (int c = first; c <= last; ++c) {
            if (IsFlexColHidden(grid, c)) {
                // A hidden last column must still end the line, or the next row would run on from
                // this one. The tab after the last shown cell then stays, which gives an empty
                // cell that WriteXlsx skips.
                if (c == last) text += "\r\n";
                continue;
            }
            QString cell = grid.DisplayText(r, c);
            // A line break inside a cell would be read as the end of the row by PastedCells.
            cell.remove("\r\n");
            text += cell;
            text += c == last ? QString("\r\n") : QString("\t");
        }
    }
    return text;
}

void ExportFlexToExcel(const vb::FlexGrid& grid, const QString& extraText) {
    QString text = FlexExportText(grid);
    if (!extraText.isEmpty()) text += extraText;
    InvokeExcel(text);
}

bool WriteXlsx(const QString& path, const std::vector<QStringList>& rows, QString& error) {
    QFileInfo target(path);
    // The temporary file lies in the target's own directory because rename cannot move a file
    // across file systems.
    QTemporaryFile tmp(target.absoluteDir().filePath(".xlsx-XXXXXX"));
    if (!tmp.open()) {
        error = tmp.errorString();
        return false;
    }
    QString tmpPath = tmp.fileName();
    tmp.close();
    QByteArray tmpName = QFile::encodeName(tmpPath);
    lxw_workbook* wb = workbook_new(tmpName.constData());
    if (!wb) {
        error = "Cannot create the workbook.";
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    // Up to 15 digits before the point, as a double holds 15 significant decimal digits. "-12.50"
    // becomes the number -12.5, while "1,234", "1e5" and a 16-digit number stay text.
    static const QRegularExpression plainNumber(R"(^-?\d{1,15}(\.\d+)?$)");
    for (size_t r = 0; r < rows.size() && r < LXW_ROW_MAX; ++r)
        for (int c = 0; c < rows[r].size() && c < LXW_COL_MAX; ++c) {
            const QString& cell = rows[r][c];
            if (cell.isEmpty()) continue;
            if (plainNumber.match(cell).hasMatch()) {
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), cell.toDouble(), nullptr);
            } else {
                QByteArray utf8 = cell.toUtf8();
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), utf8.constData(), nullptr);
            }
        }
    // Closing is what assembles and writes the file, so write errors show up here; it also frees
    // the workbook, which must not be used afterwards.
    lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        error = QString::fromUtf8(lxw_strerror(rc));
        QFile::remove(tmpPath);
        return false;
    }
    // Until here the destructor of tmp deletes the file on an early return. From now on each
    // failure has to remove it by name.
    tmp.setAutoRemove(false);
    if (!SyncToDisk(tmpPath)) {
        error = "Cannot write " + path + " to the disk";
        QFile::remove(tmpPath);
        return false;
    }
    if (std::rename(tmpName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        error = "Cannot replace " + path;
        QFile::remove(tmpPath);
        return false;
    }
    return true;
}

void InvokeExcel(const QString& text) {
    // Each step may be retried, skipped or end the export, as the user answers.
    auto run = [](auto&& step) -> bool {
        for (;;) {
            int err = step();
            if (err == 0) return true;
            Next n = ErrorBox(err, "Invoking Excel");
            if (n == Next::Retry) continue;
            // False comes from Abort alone. Ignore returns true like a success, so a caller that
            // needs the step's result must check it separately.
            return n == Next::Ignore;
        }
    };
    // The clipboard is filled before the file name is asked for, so the text can still be pasted
    // when the user cancels the chooser.
    if (!run([&] {
            ClipboardClear();
            ClipboardSetText(text);
            return 0;
        }))
        return;
    std::optional<QString> path = CurrentSaveFileChooser().ChooseSaveFile(
        "Export to Excel", "Excel Workbook (*.xlsx)", QDir::home().filePath("Book1.xlsx"));
    if (!path) return;
    QString file = *path;
    if (!file.endsWith(".xlsx", Qt::CaseInsensitive)) file += ".xlsx";
    bool written = false;
    if (!run([&] {
            QString error;
            written = WriteXlsx(file, PastedCells(text), error);
            return written ? 0 : int(vb::errPathFileAccess);
        }))
        return;
    // Ignore after a failed write gets past run, but there is no new workbook to open.
    if (!written) return;
    run([&] { return Hooks().openDocument(file) ? 0 : int(vb::errFileNotFound); });
}

void SetXlsxSyncForTests(std::function<bool(int fd)> sync) {
    g_syncFile = std::move(sync);
}

void InstallFlexExcelWriter() {
    // Unlike FlexExportText, this writes hidden rows and columns too, and keeps line breaks inside
    // cells, as the cells go to WriteXlsx directly and not by way of text. Without withFixed it
    // starts after the fixed rows and columns.
    vb::FlexGrid::excelWriter = [](const vb::FlexGrid& grid, const QString& path, bool withFixed,
                                   QString& error) {
        std::vector<QStringList> rows;
        for (int r = withFixed ? 0 : grid.FixedRows(); r < grid.Rows(); ++r) {
            QStringList row;
            for (int c = withFixed ? 0 : grid.FixedCols(); c < grid.Cols(); ++c)
                row << grid.DisplayText(r, c);
            rows.push_back(row);
        }
        return WriteXlsx(path, rows, error);
    };
}

} // namespace mv
