#pragma once
// Printing of the two grid models on a QPrinter, rendered from the models: the cells that
// are shown (hidden rows and columns left out), the header row and column repeated on every
// page, pages cut down first and then across, and a page header and footer with the page
// number. The spreadsheet grid prints with its own Print... settings; the flexible grid
// under a document name that heads every page.
#include "platform/desktop/printing.h"
#include "platform/grid/flex_grid.h"
#include "platform/grid/spread_grid.h"

#include <QString>

#include <functional>
#include <vector>

class QPrinter;

namespace mv {

// One line of a page header or footer.
struct PrintHeaderLine {
    QString left, centre, right;
    bool operator==(const PrintHeaderLine&) const = default;
};

// The lines of a header in the sheet's codes ("/l", "/c" and "/r" start the left, centre
// and right part, "/p" is the page number, "/n" starts a new line, "//" is a slash).
std::vector<PrintHeaderLine> SpreadHeaderLines(const QString& codes, int page);
// A text as it is, to stand in such a header: its slashes (a path's, a date's) doubled so
// that none is read as a code.
QString SpreadHeaderLiteral(const QString& text);

// What one printed page holds: grid rows and columns (the header row and column first when
// they are printed) and its header and footer lines.
struct GridPage {
    int number = 1;
    std::vector<int> rows;
    std::vector<int> cols;
    std::vector<PrintHeaderLine> header;
    std::vector<PrintHeaderLine> footer;
};

// Told before each page is printed (1-based, of the pages to print); answering true stops
// the print run: the job is aborted and the result says cancelled.
using PrintPageReport = std::function<bool(int page, int pages)>;

// Prints the sheet with its Print... settings (orientation, job name, header and footer,
// margins, headers, grid lines, colours, page range, data-only range). `pages`, when given,
// receives what each printed page held.
desk::PrintResult PrintSpreadOn(const vb::SpreadGrid& grid, QPrinter& printer,
                                std::vector<GridPage>* pages = nullptr, const PrintPageReport& report = nullptr);
// Prints the flexible grid: fixed rows and columns repeated on each page, the document name
// at the left of the header and "Page n" at its right.
desk::PrintResult PrintFlexOn(const vb::FlexGrid& grid, QPrinter& printer, const QString& docName,
                              std::vector<GridPage>* pages = nullptr, const PrintPageReport& report = nullptr);

// The proposed PDF file name for a document printed with no printer installed.
QString PdfFileNameFor(const QString& document);

// Makes every sheet print on the default printer and every flexible grid on the printer the
// print dialog chooses (a cancelled dialog prints nothing and is no failure). The progress
// window shows the pages as they go; its Cancel stops the print run. With no printer on the
// system, the user chooses a PDF file for the pages or looks at them in the print preview.
void InstallGridPrinting();

} // namespace mv
