/*
 * Checks how spreadsheet and flex grids, the selection list and a window's picture are printed, by
 * sending the output to PDF files in temporary folders. Printing takes its printer from a
 * replaceable factory or from a scripted print dialog, and without an installed printer it asks
 * whether to write a PDF file or show the preview. The tests read the result in two ways: from the
 * GridPage records that the print functions fill in, and from the finished file. Factory, chooser,
 * progress hook and prompter answers all have to be in place before the print call, since it runs
 * to its end before returning.
 */
#include "ui/toolkit/flex_helpers.h"
#include "ui/toolkit/frmListbox.h"
#include "ui/toolkit/frmProgress.h"
#include "ui/toolkit/grid_printing.h"
#include "ui/toolkit/progress.h"
#include "ui/toolkit/spread_helpers.h"

#include "platform/desktop/chooser.h"
#include "shell/alerts.h"
#include "support/hands.h"
#include "support/scripted.h"

#include <QFile>
#include <QListWidget>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

namespace {

// Gives 0 for a file that is missing, unreadable or no PDF, so a count of 0 also serves as the
// check that nothing usable was written.
int PdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray pdf = f.readAll();
    if (!pdf.startsWith("%PDF")) return 0;
    int pages = 0;
    // The marker is 11 characters long, so i + 11 is the character right after it. An "s" there
    // means "/Type /Pages", the node that groups pages, which must not be counted as a page.
    for (qsizetype i = pdf.indexOf("/Type /Page"); i >= 0; i = pdf.indexOf("/Type /Page", i + 1))
        if (pdf.mid(i + 11, 1) != "s") ++pages;
    return pages;
}

// A review-like sheet: 120 data rows of 5 columns, row 3 and column 2 hidden.
void FillSheet(vb::SpreadGrid& g) {
    // The sheet is larger than its data, so a print that went by the sheet's size instead of the
    // last filled row would give too many rows.
    g.SetMaxRows(300);
    g.SetMaxCols(8);
    // Row 0 holds the column headers, and the cell calls take the column before the row.
    for (int c = 1; c <= 5; ++c)
        g.SetText(c, 0, QString("Col%1").arg(c));
    for (int r = 1; r <= 120; ++r)
        for (int c = 1; c <= 5; ++c)
            g.SetCellRaw(c, r, QString("r%1c%2").arg(r).arg(c));
    // The hidden row and column are filled like the others, so their texts would show up in the
    // output if hiding were ignored.
    g.SetRowHiddenAt(3, true);
    g.SetColHiddenAt(2, true);
}

// Sends default-printer output to a PDF file for as long as the object lives. The factory is
// process-wide, so the destructor takes it out even when an ASSERT leaves the test early.
struct PdfPrinterFactory {
    explicit PdfPrinterFactory(const QString& pdf) {
        // The path is captured by value because the lambda outlives the constructor's argument.
        desk::SetPrinterFactory([pdf] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            desk::SetPdfOutput(*p, pdf);
            return p;
        });
    }
    ~PdfPrinterFactory() { desk::SetPrinterFactory(nullptr); }
};

} // namespace

TEST(GridPrinting, HeaderCodes) {
    struct C {
        const char* codes;
        int page;
        // Each line has a left, a middle and a right text. "/c" and "/r" switch to the middle and
        // right, "/n" starts a line, "/p" gives the page number and "//" a single slash. So
        // "/cMiddle/nSecond/rP/p" on page 2 gives "Middle" centred, then "Second" on the left and
        // "P2" on the right. An empty code text gives no line at all, not a blank one.
        std::vector<PrintHeaderLine> lines;
    } cases[] = {
        {"", 1, {}},
        {"Review/r03/05/2024 Page /p", 7, {{"Review", "", "03/05/2024 Page 7"}}},
        {"/cMiddle/nSecond/rP/p", 2, {{"", "Middle", ""}, {"Second", "", "P2"}}},
        {"a//b", 1, {{"a/b", "", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes);
        EXPECT_EQ(SpreadHeaderLines(c.codes, c.page), c.lines);
    }
}

// Texts put in a header as they are: a path's and a date's slashes stay text, whatever
// letter follows them ("/r", "/p", "/n" and "/c" among them).
TEST(GridPrinting, LiteralTextsKeepTheirSlashes) {
    const char* texts[] = {"Maravel Transactions - XXXX-1001 - /tmp/run/new/cash/pay.ofx", "12/13/2026", "/", "//p",
                           "plain"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The same text goes left and right of a real "/r", and a real "/p" follows, so the codes
        // must still work next to the literal parts.
        const auto lines = SpreadHeaderLines(SpreadHeaderLiteral(text) + "/r" + SpreadHeaderLiteral(text) + " Page /p", 3);
        // The "/n" of "/new" would start a second line if it were taken as a code.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].left.toStdString(), text);
        EXPECT_EQ(lines[0].right.toStdString(), std::string(text) + " Page 3");
    }
}

TEST(GridPrinting, SheetPagesRepeatHeadersAndSkipHiddenCells) {
    QTemporaryDir dir;
    vb::SpreadGrid g;
    FillSheet(g);
    g.SetPrintHeader("Review/r03/05/2024 Page /p");
    g.SetPrintOrientation(vb::PrintOrientationLandscape);
    g.SetPrintJobName("Review");
    QPrinter printer(QPrinter::HighResolution);
    desk::SetPdfOutput(printer, dir.filePath("sheet.pdf"));
    std::vector<GridPage> pages;
    // The pages vector receives the rows, columns and header of each printed page, which lets the
    // test check the layout without reading it out of the PDF.
    desk::PrintResult r = PrintSpreadOn(g, printer, &pages);
    ASSERT_TRUE(r.ok) << r.errorText.toStdString();
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(PdfPages(dir.filePath("sheet.pdf")), int(pages.size()));
    // The test never sets the orientation or the document name on the printer; both must come from
    // the grid's print settings.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.docName(), "Review");
    int printedRows = 0;
    for (const auto& p : pages) {
        SCOPED_TRACE(p.number);
        ASSERT_EQ(p.header.size(), 1u);
        EXPECT_EQ(p.header[0].left, "Review");
        EXPECT_EQ(p.header[0].right, "03/05/2024 Page " + QString::number(p.number));
        EXPECT_EQ(p.rows.front(), 0); // column headers on every page
        // Column 0 is the row headers, and the gap at 2 is the hidden column.
        EXPECT_EQ(p.cols, (std::vector<int>{0, 1, 3, 4, 5}));
        EXPECT_EQ(std::count(p.rows.begin(), p.rows.end(), 3), 0);
        // The repeated header row is taken off each page's count, so the sum covers data rows
        // only: 120 less the hidden row 3.
        printedRows += int(p.rows.size()) - 1;
    }
    EXPECT_EQ(printedRows, 119); // rows holding data, less the hidden one
    EXPECT_EQ(pages.back().rows.back(), 120);

    // Without headers, and a page range.
    g.SetPrintColHeaders(false);
    g.SetPrintRowHeaders(false);
    g.SetPrintType(vb::PrintTypePageRange);
    g.SetPrintPageStart(2);
    g.SetPrintPageEnd(2);
    QPrinter second(QPrinter::HighResolution);
    desk::SetPdfOutput(second, dir.filePath("range.pdf"));
    // The vector from the first print is passed again; its old pages must be gone afterwards,
    // leaving just the one in the range.
    ASSERT_TRUE(PrintSpreadOn(g, second, &pages).ok);
    ASSERT_EQ(pages.size(), 1u);
    // A page printed from a range keeps its number in the whole document.
    EXPECT_EQ(pages[0].number, 2);
    EXPECT_NE(pages[0].rows.front(), 0);
    // With the row headers off, the columns begin at the first data column instead of 0.
    EXPECT_EQ(pages[0].cols.front(), 1);
    EXPECT_EQ(PdfPages(dir.filePath("range.pdf")), 1);
}

TEST(GridPrinting, PrintSpreadGoesToTheDefaultPrinter) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("default.pdf");
    PdfPrinterFactory factory(pdf);
    vb::SpreadGrid g;
    FillSheet(g);
    g.SetPrintHeader("Account Properties/rPage /p");
    PrintSpread(g, "Account Properties");
    // The second argument of PrintSpread ends up as the grid's abort message.
    EXPECT_EQ(g.PrintAbortMsg(), "Account Properties");
    EXPECT_GE(PdfPages(pdf), 2);
}

TEST(GridPrinting, SpreadPrinterFailureIsShown) {
    testsupport::ScopedPrompter p;
    // The folder does not exist, so the PDF cannot be opened and printing fails at its start.
    PdfPrinterFactory factory("/nonexistent-folder/x.pdf");
    vb::SpreadGrid g;
    FillSheet(g);
    // The answer is queued first because the message box comes up inside the print call.
    p.Answer(vb::vbOK);
    PrintSpread(g, "Printing");
    ASSERT_EQ(p.Boxes().size(), 1u);
    EXPECT_EQ(p.LastBox().prompt, ErrorNumberText(482));
}

TEST(GridPrinting, FlexGridPrintsThroughThePrintDialog) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("flex.pdf");
    desk::ScriptedChooser chooser;
    chooser.Install();
    vb::FlexGrid g;
    g.SetRows(200);
    g.SetCols(4);
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < 4; ++c)
            g.SetTextMatrix(r, c, QString("%1.%2").arg(r).arg(c));
    g.SetRowHidden(5, true);
    g.SetColHidden(2, true);
    g.SetCellChecked(1, 1, vb::flexChecked);

    // Cancelled dialog: nothing printed, no error.
    chooser.Printer(false);
    testsupport::ScopedPrompter p;
    PrintFlexGrid(g, "Addresses");
    EXPECT_TRUE(p.Boxes().empty());
    EXPECT_FALSE(QFile::exists(pdf));

    chooser.PrinterToPdf(pdf);
    PrintFlexGrid(g, "Addresses");
    EXPECT_TRUE(p.Boxes().empty());
    EXPECT_GE(PdfPages(pdf), 2);
    // The cancelled dialog is recorded as well, so the one that printed is at index 1.
    ASSERT_EQ(chooser.Records().size(), 2u);
    EXPECT_EQ(chooser.Records()[1].title, "Addresses");

    QPrinter printer(QPrinter::HighResolution);
    desk::SetPdfOutput(printer, dir.filePath("direct.pdf"));
    std::vector<GridPage> pages;
    ASSERT_TRUE(PrintFlexOn(g, printer, "Addresses", &pages).ok);
    ASSERT_GE(pages.size(), 2u);
    for (const auto& page : pages) {
        ASSERT_EQ(page.header.size(), 1u);
        EXPECT_EQ(page.header[0], (PrintHeaderLine{"Addresses", "", "Page " + QString::number(page.number)}));
        EXPECT_EQ(page.rows.front(), 0);
        // A flex grid counts its cells from 0, with row 0 repeated on each page and column 2 left
        // out as hidden.
        EXPECT_EQ(page.cols, (std::vector<int>{0, 1, 3}));
        EXPECT_EQ(std::count(page.rows.begin(), page.rows.end(), 5), 0);
    }
    EXPECT_EQ(printer.docName(), "Addresses");
}

TEST(GridPrinting, FlexPrinterFailureShowsTheErrorText) {
    desk::ScriptedChooser chooser;
    chooser.Install();
    chooser.PrinterToPdf("/nonexistent-folder/x.pdf");
    testsupport::ScopedPrompter p;
    vb::FlexGrid g;
    p.Answer(vb::vbOK);
    PrintFlexGrid(g, "Addresses");
    ASSERT_EQ(p.Boxes().size(), 1u);
    EXPECT_EQ(p.LastBox().prompt, ErrorNumberText(482));
}

TEST(GridPrinting, PrintingShowsItsPagesAndCanBeCancelled) {
    testsupport::ScopedPrompter p;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("default.pdf");
    PdfPrinterFactory factory(pdf);
    vb::SpreadGrid g;
    FillSheet(g);
    // The sheet is enlarged and filled to row 1000 so that the run has enough pages to be stopped
    // partway.
    g.SetMaxRows(1000);
    for (int r = 121; r <= 1000; ++r)
        g.SetCellRaw(1, r, QString("row %1").arg(r));
    ResetProgress();
    // The user presses Cancel while the second page is reported.
    QStringList seen;
    // The fault hook serves here as a place to look at the progress window while printing is under
    // way. It returns 0 on each call, so what ends the run is the click on Cancel.
    SetProgressFault([&](const char* op, char phase) {
        if (QByteArray(op) == "Update" && phase == 'G') {
            seen << ProgressWindow()->lblProgress[2]->text();
            EXPECT_EQ(ProgressWindow()->windowTitle(), "Printing");
            EXPECT_EQ(ProgressWindow()->lblProgress[0]->text(), "Long Report");
            if (seen.size() == 1) ProgressWindow()->cmdCancel->click();
        }
        return 0;
    });
    PrintSpread(g, "Long Report");
    SetProgressFault(nullptr);
    // The first report that matches is already the one for page 2, and a single entry shows that
    // no further page was reported after the click.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].startsWith("Page 2 of ")) << seen[0].toStdString();
    EXPECT_TRUE(p.Boxes().empty()); // a cancel is no failure
    // The progress window is gone after a cancelled run just as after a finished one, so
    // ProgressWindow() may only be used while printing.
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_EQ(PdfPages(pdf), 0); // the run was withdrawn

    // The next print runs to its end.
    PrintSpread(g, "Long Report");
    // A cancel must not carry over: the second print uses the same grid and printer factory and
    // still produces its pages.
    EXPECT_GT(PdfPages(pdf), 2);
    EXPECT_EQ(ProgressWindow(), nullptr);
}

TEST(GridPrinting, PageReportStopsTheRun) {
    vb::FlexGrid g;
    g.SetRows(300);
    g.SetCols(3);
    for (int r = 0; r < 300; ++r)
        g.SetTextMatrix(r, 1, QString::number(r));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    desk::SetPdfOutput(printer, dir.filePath("stop.pdf"));
    std::vector<std::pair<int, int>> reports;
    // The report gets the page and the page total, and returning true stops the run. No page
    // records are wanted here, hence the null pointer.
    const desk::PrintResult r = PrintFlexOn(g, printer, "Doc", nullptr, [&](int page, int pages) {
        reports.emplace_back(page, pages);
        return page == 3;
    });
    EXPECT_TRUE(r.cancelled);
    // Pages 1, 2 and 3 are reported and nothing after the true result.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].first, 1);
    // The total is known at the first report, so the pages are laid out before any of them is
    // reported.
    EXPECT_GT(reports[0].second, 3);
}

namespace {

// The text of a PDF file as pdftotext reads it (empty when the tool or the file is missing).
QString PdfText(const QString& path) {
    QProcess p;
    // The final "-" makes pdftotext write to standard output instead of a file, and "-layout"
    // keeps the text placed as on the page.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A tool that cannot be started also ends here, since waitForFinished then returns false.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(GridPrinting, WithoutAPrinterThePagesGoToAPdfFileOrThePreview) {
    // The question about a PDF file or the preview comes up only without a printer, so a system
    // that has one cannot run these cases.
    if (desk::PrinterInstalled()) GTEST_SKIP() << "this system has a printer";
    QTemporaryDir dir;
    // The name has no extension on purpose: the checks look for the file with ".pdf" added.
    const QString chosen = dir.filePath("transactions");
    const struct Case {
        const char* what;
        int answer;          // to "No printer is installed."
        bool giveFile;       // the save dialog: a file, or Cancel
        bool pdfWritten;
        desk::DialogKind dialog;
    } cases[] = {
        {"a PDF file named", vb::vbYes, true, true, desk::DialogKind::Save},
        {"the file dialog cancelled", vb::vbYes, false, false, desk::DialogKind::Save},
        {"the print preview", vb::vbNo, false, false, desk::DialogKind::Preview},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case writes the file, and the later ones would find it and fail their check
        // that nothing was written.
        QFile::remove(chosen + ".pdf");
        // A new prompter and chooser for each case let the counts of boxes and dialogs start from
        // zero.
        testsupport::ScopedPrompter p;
        desk::ScriptedChooser chooser;
        chooser.Install();
        if (c.dialog == desk::DialogKind::Save)
            chooser.SaveFile(c.giveFile ? std::optional<QString>(chosen) : std::nullopt);
        else
            chooser.Preview(false);
        vb::SpreadGrid g;
        FillSheet(g);
        g.SetPrintJobName("New Transactions: Demo");
        p.Answer(c.answer);
        PrintSpread(g, "Printing New Transactions");
        // One question, never the printer error.
        ASSERT_EQ(p.Boxes().size(), 1u);
        EXPECT_TRUE(p.Boxes()[0].prompt.startsWith("No printer is installed."));
        EXPECT_NE(p.Boxes()[0].prompt, ErrorNumberText(482));
        ASSERT_EQ(chooser.Records().size(), 1u);
        EXPECT_EQ(chooser.Records()[0].kind, c.dialog);
        // Nothing left pending means the scripted dialog answer was really used.
        EXPECT_EQ(chooser.Pending(), 0u);
        if (c.dialog == desk::DialogKind::Save) {
            // The name proposed is the document's, made fit for a file name; ".pdf" is added.
            EXPECT_EQ(chooser.Records()[0].file.fileName, "New Transactions- Demo.pdf");
            EXPECT_EQ(chooser.Records()[0].file.defaultExt, "pdf");
        } else {
            // The preview title keeps the colon of the job name, which the proposed file name
            // replaces with a dash.
            EXPECT_EQ(chooser.Records()[0].title, "Print Preview - New Transactions: Demo");
        }
        EXPECT_EQ(QFile::exists(chosen + ".pdf"), c.pdfWritten);
        if (c.pdfWritten) {
            EXPECT_GE(PdfPages(chosen + ".pdf"), 2);
            const QString text = PdfText(chosen + ".pdf");
            EXPECT_TRUE(text.contains("r1c1")) << text.left(300).toStdString();
            // The last data cell shows that the text reaches the end of the sheet. These two
            // positive checks also fail on an empty text, which the check for the hidden column
            // alone would let pass.
            EXPECT_TRUE(text.contains("r120c5"));
            EXPECT_FALSE(text.contains("r1c2")); // the hidden column stays off the pages
        }
    }
}

// Outside the grids too: the selection list's Print and Ctrl+Alt+P (the window's picture)
// offer the PDF file or the preview when the system has no printer, never the printer error.
TEST(GridPrinting, WithoutAPrinterTheListAndTheWindowPicturePrintToAPdfFileOrThePreview) {
    if (desk::PrinterInstalled()) GTEST_SKIP() << "this system has a printer";
    InstallGridPrinting();
    QTemporaryDir dir;
    const QString chosen = dir.filePath("list");
    const struct Case {
        const char* what;
        bool key; // Ctrl+Alt+P, or the Print button
        int answer;
    } cases[] = {
        {"Print, a PDF file", false, vb::vbYes},
        {"Print, the preview", false, vb::vbNo},
        {"Ctrl+Alt+P, a PDF file", true, vb::vbYes},
        {"Ctrl+Alt+P, the preview", true, vb::vbNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(chosen + ".pdf");
        testsupport::ScopedPrompter p;
        desk::ScriptedChooser chooser;
        chooser.Install();
        if (c.answer == vb::vbYes)
            chooser.SaveFile(chosen);
        else
            chooser.Preview(false);
        frmListbox list;
        list.setWindowTitle("Prices could not be retrieved");
        list.lstListBox->addItems({"IBM - Invalid Price", "XOM - Invalid Date"});
        hands::Show(&list);
        p.Answer(c.answer);
        if (c.key)
            hands::Press(&list, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
        else
            ASSERT_TRUE(hands::ClickButton(&list, "cmdListBox_4"));
        ASSERT_EQ(p.Boxes().size(), 1u);
        EXPECT_TRUE(p.Boxes()[0].prompt.startsWith("No printer is installed."));
        ASSERT_EQ(chooser.Records().size(), 1u);
        EXPECT_EQ(chooser.Records()[0].kind, c.answer == vb::vbYes ? desk::DialogKind::Save : desk::DialogKind::Preview);
        EXPECT_EQ(QFile::exists(chosen + ".pdf"), c.answer == vb::vbYes);
        // The text is looked for only after the Print button; Ctrl+Alt+P prints a picture of the
        // window, which holds no text to extract.
        if (c.answer == vb::vbYes && !c.key) EXPECT_TRUE(PdfText(chosen + ".pdf").contains("XOM - Invalid Date"));
    }
    // The no-printer handler is process-wide, so it is taken out for the tests that follow.
    desk::SetNoPrinterHandler(nullptr);
}
