/*
 * Prints two kinds of grid through one page renderer and connects that to the grids' print
 * commands. PrintSpreadOn and PrintFlexOn each describe their grid as a PrintTable of index lists
 * and callbacks, and Render splits it into pages and paints them. InstallGridPrinting sets the
 * hooks that choose a printer, show progress and report errors. Where no printer is installed, the
 * same print functions run against a PDF file or the preview instead.
 */
#include "ui/toolkit/grid_printing.h"

#include "platform/desktop/chooser.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "ui/toolkit/flex_cells.h"
#include "ui/toolkit/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <functional>

namespace mv {

namespace {

// Makes a failed result with the printer error number. The detail is added to errorText after a
// colon; the message boxes in the hooks below are built from the number alone.
desk::PrintResult PrinterError(const QString& detail) {
    desk::PrintResult r;
    r.ok = false;
    r.errorNumber = vb::errPrinter;
    r.errorText = vb::ErrorDescription(vb::errPrinter);
    if (!detail.isEmpty()) r.errorText += ": " + detail;
    return r;
}

// What a grid gives the page layout, whichever grid it is.
struct PrintTable {
    // These hold the grid's own row and column numbers, with hidden ones already left out. Head
    // rows and columns are repeated on each page, body ones are shared out among the pages.
    std::vector<int> headRows, bodyRows, headCols, bodyCols;
    // Render calls the size, text, header and footer callbacks without a test, so they must be
    // set; bold, back and alignRight may stay empty. The callbacks can refer to the grid, which
    // must therefore outlive the table.
    std::function<int(int)> colTwips, rowTwips;
    std::function<QString(int row, int col)> text;
    std::function<bool(int row, int col)> bold;
    std::function<QColor(int row, int col)> back;
    std::function<bool(int row, int col)> alignRight;
    std::function<std::vector<PrintHeaderLine>(int page)> header, footer;
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0; // twips
    bool gridLines = true, border = true, shadows = true, colours = false;
    int pageStart = 1, pageEnd = 0; // 0: to the last page
    QString jobName;
};

// Splits items of the given sizes into runs that fit `room` (an item larger than the room
// gets a run of its own). Always at least one run, empty when there are no items.
std::vector<std::vector<int>> Bands(const std::vector<int>& items, const std::function<int(int)>& size,
                                    int room) {
    std::vector<std::vector<int>> bands(1);
    int used = 0;
    for (int item : items) {
        int s = size(item);
        // With room 100, sizes 40, 50 and 30 give the runs {40, 50} and {30}, as 90 + 30 is too
        // much. The test for an empty run lets an oversized item in without leaving an empty run
        // before it. If headings leave no room at all, each item gets its own run.
        if (!bands.back().empty() && used + s > room) {
            bands.emplace_back();
            used = 0;
        }
        bands.back().push_back(item);
        used += s;
    }
    return bands;
}

// Works out all pages first, then paints the wanted range, so page numbers and the page count are
// known before anything is drawn. pagesOut may be null; it is filled with the printed pages after
// success and left untouched on an error or a cancelled run.
desk::PrintResult Render(const PrintTable& t, QPrinter& printer, std::vector<GridPage>* pagesOut,
                         const PrintPageReport& report) {
    if (!printer.isValid()) return PrinterError("no printer");
    // A PDF printer without a file name has nowhere to write, so it is treated as no printer.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        return PrinterError("no printer");
    if (!t.jobName.isEmpty()) printer.setDocName(t.jobName);
    QPainter painter;
    if (!painter.begin(&printer)) return PrinterError(printer.printerName());
    painter.setBackgroundMode(Qt::TransparentMode);
    // At 600 dots per inch the scale is 600 / 1440, so a column of 1440 twips becomes 600 units
    // wide.
    const double scale = printer.resolution() / 1440.0; // device units per twip
    QFont font("Sans Serif", 9);
    // The fonts and metrics are made for the print device. Measured for the screen, the text
    // heights would not match the printer's resolution.
    QFont plain(font, painter.device());
    QFont bold(plain);
    bold.setBold(true);
    painter.setFont(plain);
    const QFontMetrics fm(plain, painter.device());
    const int line = fm.lineSpacing();
    const int pad = std::max(1, int(std::lround(30 * scale)));

    // Rounding may not bring a width down to zero. Rows grow to the font's height plus padding
    // when the grid's own height is smaller, so a printed row can be taller than on screen.
    auto colPx = [&](int c) { return std::max(1, int(std::lround(t.colTwips(c) * scale))); };
    auto rowPx = [&](int r) { return std::max(fm.height() + pad, int(std::lround(t.rowTwips(r) * scale))); };

    const QRect view = painter.viewport();
    // The margins are taken off the painter's viewport. On a QPrinter that is not in full-page
    // mode this is the printable area, so they come on top of the printer's own margins.
    const QRect area(int(t.marginLeft * scale), int(t.marginTop * scale),
                     std::max(1, view.width() - int((t.marginLeft + t.marginRight) * scale)),
                     std::max(1, view.height() - int((t.marginTop + t.marginBottom) * scale)));
    // The room is measured from page 1 and used for all pages, so a header or footer callback has
    // to return the same number of lines whatever the page. Two lines of height 100 take 250,
    // including half a line of space.
    const int headerLines = int(t.header(1).size()), footerLines = int(t.footer(1).size());
    const int headerH = headerLines ? headerLines * line + line / 2 : 0;
    const int footerH = footerLines ? footerLines * line + line / 2 : 0;
    int headColsW = 0, headRowsH = 0;
    for (int c : t.headCols)
        headColsW += colPx(c);
    for (int r : t.headRows)
        headRowsH += rowPx(r);
    // The repeated headings take their share of the page first; the body is split to fit the rest.
    auto colBands = Bands(t.bodyCols, colPx, area.width() - headColsW);
    auto rowBands = Bands(t.bodyRows, rowPx, area.height() - headerH - footerH - headRowsH);

    std::vector<GridPage> pages;
    // Pages run down all rows before moving right to the next columns. With two column runs and
    // three row runs, pages 1 to 3 show the left columns and 4 to 6 the right ones.
    for (const auto& cb : colBands)
        for (const auto& rb : rowBands) {
            GridPage p;
            p.number = int(pages.size()) + 1;
            p.rows = t.headRows;
            p.rows.insert(p.rows.end(), rb.begin(), rb.end());
            p.cols = t.headCols;
            p.cols.insert(p.cols.end(), cb.begin(), cb.end());
            p.header = t.header(p.number);
            p.footer = t.footer(p.number);
            pages.push_back(std::move(p));
        }
    // Numbers refer to the whole table, so a range that starts at page 3 is still headed as page
    // 3. An end beyond the last page is cut back.
    const int last = t.pageEnd > 0 ? std::min(t.pageEnd, int(pages.size())) : int(pages.size());
    const int first = std::max(1, t.pageStart);

    auto drawLines = [&](const std::vector<PrintHeaderLine>& lines, int y) {
        for (const auto& l : lines) {
            QRect r(area.left(), y, area.width(), line);
            // The right part (date and page) always shows; a left part too long for the room
            // beside it gives up its middle rather than run under it.
            const QFontMetrics lineFm(painter.font(), painter.device());
            // Four spaces are measured along with the right part, to keep a gap between it and the
            // left part.
            const int rightW = l.right.isEmpty() ? 0 : lineFm.horizontalAdvance(l.right + QStringLiteral("    "));
            const QString left = lineFm.elidedText(l.left, Qt::ElideMiddle, std::max(0, r.width() - rightW));
            painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, left);
            painter.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, l.centre);
            painter.drawText(r, Qt::AlignRight | Qt::AlignVCenter, l.right);
            y += line;
        }
    };
    bool firstPrinted = true;
    for (int n = first; n <= last; ++n) {
        const GridPage& page = pages[size_t(n - 1)];
        // The report gets the position within the printed range, not the page number: for pages 3
        // to 5 it is called with 1, 2 and 3 of 3. It runs before the page is drawn, and true stops
        // the run.
        if (report && report(n - first + 1, last - first + 1)) {
            printer.abort();
            // The painter has to let go of the file before it can be removed.
            painter.end();
            // A file holding the first pages only is no print: it goes with the run.
            if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
                QFile::remove(printer.outputFileName());
            // The ok flag is the same as in a successful result, so callers that test only ok show
            // no error box after a cancel.
            desk::PrintResult stopped;
            stopped.cancelled = true;
            return stopped;
        }
        // Beginning the painter already opened the first page. Asking for a new one there would
        // put out a blank sheet first.
        if (!firstPrinted && !printer.newPage()) {
            painter.end();
            return PrinterError(printer.printerName());
        }
        firstPrinted = false;
        drawLines(page.header, area.top());
        // The half line of spacing lies above the footer. With a line height of 100 and one footer
        // line, footerH is 150 and the text starts 100 above the bottom.
        drawLines(page.footer, area.bottom() - footerH + line / 2);
        int y = area.top() + headerH;
        const int x0 = area.left();
        int tableW = 0;
        for (int c : page.cols)
            tableW += colPx(c);
        int tableTop = y;
        for (size_t ri = 0; ri < page.rows.size(); ++ri) {
            int r = page.rows[ri];
            // Head rows were put at the front of the page's list, so the position tells them
            // apart, not the row number. The same holds for columns below.
            bool headRow = ri < t.headRows.size();
            int h = rowPx(r);
            int x = x0;
            for (size_t ci = 0; ci < page.cols.size(); ++ci) {
                int c = page.cols[ci];
                bool headCol = ci < t.headCols.size();
                int w = colPx(c);
                QRect cell(x, y, w, h);
                QColor fill;
                // Grey shading wins over the grid's own colour in headings. With shadows off,
                // headings are coloured like the body, if colours are on. A white or invalid
                // colour paints nothing and leaves the paper.
                if ((headRow || headCol) && t.shadows)
                    fill = QColor(0xE0, 0xE0, 0xE0);
                else if (t.colours && t.back)
                    fill = t.back(r, c);
                if (fill.isValid() && fill != Qt::white) painter.fillRect(cell, fill);
                painter.setFont(t.bold && t.bold(r, c) ? bold : plain);
                Qt::Alignment align = Qt::AlignVCenter;
                if (headRow)
                    align |= Qt::AlignHCenter;
                else
                    align |= t.alignRight && t.alignRight(r, c) ? Qt::AlignRight : Qt::AlignLeft;
                painter.drawText(cell.adjusted(pad, 0, -pad, 0), int(align) | Qt::TextSingleLine,
                                 t.text(r, c));
                if (t.gridLines) painter.drawRect(cell);
                x += w;
            }
            y += h;
        }
        // The last cell may have left the bold font set, and drawLines measures and draws with
        // whatever font the painter holds on the next page.
        painter.setFont(plain);
        if (t.border && !page.rows.empty() && !page.cols.empty())
            painter.drawRect(QRect(x0, tableTop, tableW, y - tableTop));
    }
    // Finishing the job can fail too, so success is reported only after this.
    if (!painter.end()) return PrinterError(printer.printerName());
    if (pagesOut) {
        pagesOut->clear();
        for (int n = first; n <= last; ++n)
            pagesOut->push_back(pages[size_t(n - 1)]);
    }
    return desk::PrintResult{};
}

// Names a column as spreadsheets do: 1 is A, 26 is Z, 27 is AA. The system has no zero digit,
// hence the n - 1. For 28, 27 % 26 = 1 gives B, then 27 / 26 = 1 gives A in front: "AB". Zero
// gives no letters.
QString ColumnLetters(int col) {
    QString letters;
    for (int n = col; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar('A' + (n - 1) % 26));
    return letters;
}

} // namespace

// Doubles each slash so that SpreadHeaderLines prints it instead of reading a code. Without this,
// "a/p" would come out on page 3 as "a3".
QString SpreadHeaderLiteral(const QString& text) {
    QString literal = text;
    return literal.replace(QLatin1Char('/'), QStringLiteral("//"));
}

// Turns a header string with slash codes into lines of left, centre and right parts. On page 3,
// "/lReport/rPage /p" gives "Report" at the left and "Page 3" at the right. Codes may be in either
// case. An empty string gives no lines, so Render reserves no room for it.
std::vector<PrintHeaderLine> SpreadHeaderLines(const QString& codes, int page) {
    std::vector<PrintHeaderLine> lines;
    if (codes.isEmpty()) return lines;
    lines.emplace_back();
    QString* part = &lines.back().left;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        QChar ch = codes[i];
        if (ch == '/' && i + 1 < codes.size()) {
            QChar code = codes[i + 1].toLower();
            ++i;
            if (code == 'l') {
                part = &lines.back().left;
            } else if (code == 'c') {
                part = &lines.back().centre;
            } else if (code == 'r') {
                part = &lines.back().right;
            } else if (code == 'p') {
                *part += QString::number(page);
            } else if (code == 'n') {
                lines.emplace_back();
                // Adding a line may move the others in memory, so the pointer must be set afresh;
                // the new line starts in its left part.
                part = &lines.back().left;
            } else if (code == '/') {
                *part += '/';
            } else {
                *part += ch;
                *part += codes[i];
            }
            continue;
        }
        *part += ch;
    }
    return lines;
}

// Describes a SpreadGrid by its own print settings. Row 0 and column 0 hold the headings and the
// data starts at 1. The grid's cell calls take the column first, the table's callbacks the row
// first, so the arguments swap in the lambdas.
desk::PrintResult PrintSpreadOn(const vb::SpreadGrid& grid, QPrinter& printer, std::vector<GridPage>* pages,
                                const PrintPageReport& report) {
    const vb::SpreadPrintSettings& s = grid.PrintSettings();
    PrintTable t;
    if (s.colHeaders) t.headRows.push_back(0);
    if (s.rowHeaders) t.headCols.push_back(0);
    const int lastRow = s.useDataMax ? grid.DataRowCnt() : grid.MaxRows();
    const int lastCol = s.useDataMax ? grid.DataColCnt() : grid.MaxCols();
    for (int r = 1; r <= lastRow; ++r)
        if (!grid.RowHiddenAt(r)) t.bodyRows.push_back(r);
    for (int c = 1; c <= lastCol; ++c)
        if (!grid.ColHiddenAt(c)) t.bodyCols.push_back(c);
    t.colTwips = [&](int c) { return grid.ColWidth(c); };
    t.rowTwips = [&](int r) { return grid.RowHeight(r); };
    t.text = [&](int r, int c) -> QString {
        if (r == 0 && c == 0) return grid.CellText(0, 0);
        if (r == 0) {
            QString h = grid.CellText(c, 0);
            // A heading without text falls back to the column's letters, and below to the row's
            // number.
            return h.isEmpty() ? ColumnLetters(c) : h;
        }
        if (c == 0) {
            QString h = grid.CellText(0, r);
            return h.isEmpty() ? QString::number(r) : h;
        }
        if (grid.CellTypeAt(c, r) == vb::CellTypeCheckBox)
            return grid.CellValue(c, r) == "1" ? QStringLiteral("[X]") : QStringLiteral("[ ]");
        return grid.CellText(c, r);
    };
    t.bold = [&](int r, int c) { return grid.Info(c, r).fontBold; };
    t.back = [&](int r, int c) { return grid.Info(c, r).backColor; };
    t.alignRight = [&](int r, int c) {
        int type = grid.CellTypeAt(c, r);
        return type == vb::CellTypeFloat || type == vb::CellTypeInteger;
    };
    t.header = [&](int page) { return SpreadHeaderLines(s.header, page); };
    t.footer = [&](int page) { return SpreadHeaderLines(s.footer, page); };
    t.marginLeft = s.marginLeft;
    t.marginTop = s.marginTop;
    t.marginRight = s.marginRight;
    t.marginBottom = s.marginBottom;
    t.gridLines = s.grid;
    t.border = s.border;
    t.shadows = s.shadows;
    t.colours = s.color;
    if (s.type == vb::PrintTypePageRange) {
        t.pageStart = s.pageStart;
        // An end below the start is raised to it. A start of 4 with an end of 0 prints page 4
        // alone, where a bare 0 would make Render run to the last page.
        t.pageEnd = std::max(s.pageStart, s.pageEnd);
    } else if (s.type == vb::PrintTypeCurrentPage) {
        t.pageStart = t.pageEnd = 1;
    }
    t.jobName = s.jobName;
    // The orientation must be settled before Render begins painting, because the page is measured
    // there. With any other value the printer keeps its own.
    if (s.orientation == vb::PrintOrientationLandscape)
        printer.setPageOrientation(QPageLayout::Landscape);
    else if (s.orientation == vb::PrintOrientationPortrait)
        printer.setPageOrientation(QPageLayout::Portrait);
    return Render(t, printer, pages, report);
}

// Describes a FlexGrid, whose rows and columns count from 0 and whose fixed ones become the
// repeated headings. Margins stay at 0, and grid lines, border and shading keep the defaults of
// PrintTable.
desk::PrintResult PrintFlexOn(const vb::FlexGrid& grid, QPrinter& printer, const QString& docName,
                              std::vector<GridPage>* pages, const PrintPageReport& report) {
    PrintTable t;
    for (int r = 0; r < grid.Rows(); ++r)
        if (!IsFlexRowHidden(grid, r)) (r < grid.FixedRows() ? t.headRows : t.bodyRows).push_back(r);
    for (int c = 0; c < grid.Cols(); ++c)
        if (!IsFlexColHidden(grid, c)) (c < grid.FixedCols() ? t.headCols : t.bodyCols).push_back(c);
    t.colTwips = [&](int c) { return grid.ColWidth(c); };
    t.rowTwips = [&](int r) { return grid.RowHeight(r); };
    t.text = [&](int r, int c) -> QString {
        QString text = grid.DisplayText(r, c);
        switch (grid.CellChecked(r, c)) {
        case vb::flexChecked:
        case vb::flexTSChecked:
            return "[X] " + text;
        case vb::flexUnchecked:
        case vb::flexTSUnchecked:
            return "[ ] " + text;
        case vb::flexTSGrayed:
            return "[-] " + text;
        default:
            return text;
        }
    };
    t.bold = [&](int r, int c) { return grid.CellFontBold(r, c); };
    t.back = [&](int r, int c) { return grid.CellBackColor(r, c); };
    // The test uses the text without the check mark, so a number in a ticked cell is still set to
    // the right.
    t.alignRight = [&](int r, int c) { return vb::LooksLikeNumber(grid.DisplayText(r, c)); };
    t.header = [docName](int page) {
        return std::vector<PrintHeaderLine>{{docName, QString(), "Page " + QString::number(page)}};
    };
    t.footer = [](int) { return std::vector<PrintHeaderLine>{}; };
    t.colours = true;
    t.jobName = docName;
    return Render(t, printer, pages, report);
}

namespace {

// The progress window over one print run: each page is reported, and the run stops when the
// user presses Cancel.
class PrintProgress {
public:
    explicit PrintProgress(const QString& document) {
        ShowProgress(QStringLiteral("Printing"), document.isEmpty() ? QStringLiteral("Printing") : document,
                     QString());
    }
    // Closing in the destructor takes the window down on each way out of the print run.
    ~PrintProgress() { CloseProgress(); }
    PrintPageReport Report() {
        return [](int page, int pages) {
            // Counts the pages already finished, as the report comes before the page is drawn.
            // Page 1 of 4 shows 0 and page 3 of 4 shows 50. What UpdateProgress returns goes back
            // to Render as its stop signal.
            const int percent = int(std::lround(double(page - 1) * 100.0 / std::max(1, pages)));
            return UpdateProgress(QStringLiteral("Page ") + QString::number(page) + QStringLiteral(" of ") +
                                      QString::number(pages),
                                  percent);
        };
    }
};

} // namespace

// A name for a document's PDF file: the document's name without the characters a file name
// cannot hold.
QString PdfFileNameFor(const QString& document) {
    // Also turns line breaks and tabs into single spaces. "Q1: a/b" becomes "Q1- a-b.pdf".
    QString name = document.simplified();
    static const QString kBad = QStringLiteral("\\/:*?\"<>|");
    for (qsizetype i = 0; i < name.size(); ++i)
        if (kBad.contains(name[i])) name[i] = QLatin1Char('-');
    if (name.isEmpty()) name = QStringLiteral("Printout");
    return name + QStringLiteral(".pdf");
}

namespace {

// Without a printer on the system the pages go to a PDF file the user names, or to the print
// preview (from which the system's own print dialog can still write them to a file). Returns
// false only when printing was asked for and failed (the error box has been shown).
bool PrintWithoutPrinter(QPrinter& printer, const QString& document,
                         const std::function<desk::PrintResult(QPrinter&, const PrintPageReport&)>& print) {
    const QString crlf = QStringLiteral("\r\n");
    const int answer = vb::MsgBox(QStringLiteral("No printer is installed.") + crlf + crlf +
                                      QStringLiteral("Yes: save the pages as a PDF file.") + crlf +
                                      QStringLiteral("No: show them in the print preview."),
                                  vb::vbYesNoCancel | vb::vbQuestion);
    const QString proposed =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(PdfFileNameFor(document));
    if (answer == vb::vbNo) {
        // The preview also needs a file name set, since Render refuses a PDF printer without one.
        // The pages are drawn there with no report, so no progress window appears.
        desk::SetPdfOutput(printer, proposed);
        desk::CurrentChooser().ShowPrintPreview(
            printer, [&](QPrinter* p) { print(*p, nullptr); }, QStringLiteral("Print Preview - ") + document);
        return true;
    }
    // Cancel is not a failure, so it returns true like a finished print.
    if (answer != vb::vbYes) return true;
    desk::FileDialogRequest request;
    request.title = QStringLiteral("Print to PDF File");
    request.filter = QStringLiteral("PDF Files (*.pdf)|*.pdf");
    request.initialDir = QFileInfo(proposed).absolutePath();
    request.fileName = QFileInfo(proposed).fileName();
    request.defaultExt = QStringLiteral("pdf");
    const auto chosen = desk::CurrentChooser().ChooseSaveFile(request);
    if (!chosen || chosen->path.isEmpty()) return true; // cancelled: nothing printed, no failure
    desk::SetPdfOutput(printer, desk::WithDefaultExtension(chosen->path, request.defaultExt));
    // Opened only after the file has been chosen, so it does not stand beside the dialog.
    PrintProgress progress(document);
    const desk::PrintResult r = print(printer, progress.Report());
    if (!r.ok) vb::MsgBox(ErrorNumberText(r.errorNumber), vb::vbOKOnly);
    return r.ok;
}

} // namespace

// Sets the handlers that the grids and the other print commands call, so it has to run before they
// are used. In the handlers true means that nothing failed, which includes a print the user called
// off.
void InstallGridPrinting() {
    // Every other print command (a window's image, a list) makes the same offer.
    desk::SetNoPrinterHandler([](const QString& document, const desk::DocumentPrint& print) {
        std::unique_ptr<QPrinter> printer = desk::DefaultPrinter();
        // Even without a default printer a printer object is needed, to be pointed at a PDF file.
        if (!printer) printer = std::make_unique<QPrinter>();
        // The document's print function takes just the printer, so the page report is dropped on
        // this path.
        return PrintWithoutPrinter(*printer, document,
                                   [&print](QPrinter& p, const PrintPageReport&) { return print(p); });
    });
    vb::SpreadGrid::defaultPrint = [](vb::SpreadGrid& grid) {
        std::unique_ptr<QPrinter> printer = desk::DefaultPrinter();
        const QString document =
            grid.PrintAbortMsg().isEmpty() ? grid.PrintSettings().jobName : grid.PrintAbortMsg();
        if (printer && !desk::PrinterInstalled()) {
            // The progress window prefers the abort message as its text, but a file name is better
            // made from the job name, so the order is reversed here.
            const QString name = grid.PrintSettings().jobName.isEmpty() ? document : grid.PrintSettings().jobName;
            return PrintWithoutPrinter(*printer, name, [&grid](QPrinter& p, const PrintPageReport& report) {
                return PrintSpreadOn(grid, p, nullptr, report);
            });
        }
        PrintProgress progress(document);
        // A missing printer becomes an ordinary error result, so it ends in the same message box
        // as a failed run.
        desk::PrintResult r = printer ? PrintSpreadOn(grid, *printer, nullptr, progress.Report())
                                      : PrinterError("no printer");
        if (!r.ok) vb::MsgBox(ErrorNumberText(r.errorNumber), vb::vbOKOnly);
        return r.ok;
    };
    vb::FlexGrid::defaultPrint = [](vb::FlexGrid& grid, const QString& docName, bool showDialog) {
        std::unique_ptr<QPrinter> printer = desk::DefaultPrinter();
        if (!printer) return false;
        // The print dialog offers a file of its own; without it and without a printer, ask.
        if (!showDialog && !desk::PrinterInstalled())
            return PrintWithoutPrinter(*printer, docName, [&grid, &docName](QPrinter& p, const PrintPageReport& report) {
                return PrintFlexOn(grid, p, docName, nullptr, report);
            });
        // Leaving the print dialog without a choice returns true, as nothing went wrong.
        if (showDialog && !desk::CurrentChooser().ChoosePrinter(*printer, docName)) return true;
        PrintProgress progress(docName);
        // This hook shows no error box of its own for a failed run; the caller learns of it from
        // the false result.
        return PrintFlexOn(grid, *printer, docName, nullptr, progress.Report()).ok;
    };
}

} // namespace mv
