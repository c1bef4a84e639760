// The Positions window on a real statement: filled through the loader in positions mode when
// it loads, empty columns hidden, the account number masked in the caption and the print
// job, shown again without a new read until the main window opens another file, and saved as
// comma, print and text files in their formats with statement texts kept from becoming
// spreadsheet formulas.
#include "platform/desktop/chooser.h"
#include "review/frmMVPositions.h"
#include "review/positions_store.h"
#include "summary_support.h"
#include "support/hands.h"
#include "support/scripted.h"

#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QScopeGuard>
#include <QApplication>
#include <QFileInfo>
#include <QMenuBar>

using namespace mv;
using namespace summarytest;

namespace {

class PositionsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        OptionsFileName = dir.filePath("Test.mvo");
        LoadTrnCodes();
        InstallBrokerDirectoryHooks();
        InstallStatementParsers();
        InstallPositionsStore();
        InstallPositionsWindowHooks();
        chooser.Install();
    }
    void TearDown() override { UnloadPositions(); }
    void Open(const QString& path) {
        int failed = 0;
        SetTrnFileName(path, failed);
        SetBrokerId(QStringLiteral("OFX"));
        SetBrokerAcctNo(QStringLiteral("1234567890"));
    }
    QString Read(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromLatin1(f.readAll());
    }
    int ColumnOf(const QString& header) {
        auto& g = PositionsGrid();
        for (int c = 0; c < g.Cols(); ++c)
            if (g.TextMatrix(0, c) == header) return c;
        return -1;
    }
    QTemporaryDir dir;
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
};

TEST_F(PositionsWindow, ShowsTheStatementsPositionsWithEmptyColumnsHidden) {
    const QString path = Fixture("fidelity.ofx");
    Open(path);
    SetStmtBalanceTexts(QStringLiteral("20120908"), QStringLiteral("18073.98"));
    ShowPositions();
    frmMVPositions* w = PositionsFormIfLoaded();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Maravel Positions - XXXXXX7890 - " + path);
    auto& g = PositionsGrid();
    ASSERT_EQ(g.Rows(), 7); // the header and six stock positions
    EXPECT_EQ(g.TextMatrix(0, 1), "Security");
    EXPECT_EQ(g.TextMatrix(0, 5), "Market Value");
    bool seadrill = false;
    for (int r = 1; r < g.Rows(); ++r) {
        EXPECT_EQ(g.TextMatrix(r, 0), QString::number(r));
        if (g.TextMatrix(r, 8) != "G7945E105") continue;
        seadrill = true;
        EXPECT_EQ(g.TextMatrix(r, 1), "SEADRILL LTD USD2");
        EXPECT_EQ(g.DisplayText(r, 2), "128");
    }
    EXPECT_TRUE(seadrill);
    // Columns with a value in some row are shown; the bond, option and fund columns hidden.
    for (const char* shown : {"Security", "Qty", "Unit Price", "As of Date", "Market Value", "CUSIP", "Sec Type"})
        EXPECT_FALSE(g.ColHidden(ColumnOf(shown))) << shown;
    for (const char* hidden : {"Bond Type", "Coupon Rate", "Strike Price", "Large Stock", "FI Class 1", "MF Type"})
        EXPECT_TRUE(g.ColHidden(ColumnOf(hidden))) << hidden;
    EXPECT_FALSE(g.ColHidden(0));
    EXPECT_TRUE(w->flexMVPositions->isColumnHidden(ColumnOf("Bond Type") - 1));
    // Reading the positions leaves the statement's balance to the summary.
    EXPECT_EQ(GetStmtBalAmt(), "18073.98");
    EXPECT_EQ(w->TipAt(QPoint(1, 1), true), "Click headers to sort columns.");

    // Shown again: the same window, not read again.
    g.SetTextMatrix(1, 1, QStringLiteral("changed"));
    ShowPositions();
    EXPECT_EQ(PositionsFormIfLoaded(), w);
    EXPECT_EQ(g.TextMatrix(1, 1), "changed");
    // Another statement file: the loader unloads the window and the next showing reads it.
    TrnReaderHooks().unloadPositions();
    EXPECT_EQ(PositionsFormIfLoaded(), nullptr);
    EXPECT_FALSE(PositionsLoaded());
    Open(Fixture("investment_medium.ofx"));
    SetBrokerAcctNo(QStringLiteral("ABC123"));
    ShowPositions();
    ASSERT_NE(PositionsFormIfLoaded(), nullptr);
    EXPECT_NE(g.TextMatrix(1, 1), "changed");
    EXPECT_TRUE(PositionsFormIfLoaded()->windowTitle().startsWith("Maravel Positions - XXC123 - "));
}

// Prices and amounts show with their cents, as a statement prints them; Escape closes the
// window from its grid.
TEST_F(PositionsWindow, PricesShowTheirCentsAndEscapeClosesTheWindow) {
    Open(Fixture("fidelity.ofx"));
    ShowPositions();
    frmMVPositions* w = PositionsFormIfLoaded();
    ASSERT_NE(w, nullptr);
    hands::Show(w);
    auto& g = PositionsGrid();
    const int price = ColumnOf("Unit Price"), value = ColumnOf("Market Value");
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"60", "60.00"}, {"25.5", "25.50"}, {"0.5", "0.50"}, {"1234.567", "1,234.57"}};
    for (const auto& c : cases) {
        g.SetTextMatrix(1, price, c.stored);
        g.SetTextMatrix(1, value, c.stored);
        EXPECT_EQ(hands::CellShows(w->flexMVPositions, 0, price - 1), c.shown);
        EXPECT_EQ(hands::CellShows(w->flexMVPositions, 0, value - 1), c.shown);
    }
    hands::ClickCell(w->flexMVPositions, 0, 0);
    hands::Press(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(PositionsLoaded());
}

TEST_F(PositionsWindow, StatementWithoutPositionsShowsItsColumnsOverAnEmptyGrid) {
    Open(Fixture("checking.ofx"));
    ShowPositions();
    frmMVPositions* w = PositionsFormIfLoaded();
    ASSERT_NE(w, nullptr);
    hands::Show(w);
    auto& g = PositionsGrid();
    EXPECT_EQ(g.Rows(), 1);
    // What the user sees: every column's header, and no row under them.
    const QStringList shown = hands::HeaderShows(w->flexMVPositions);
    EXPECT_EQ(shown.size(), g.Cols() - g.FixedCols());
    for (const char* header : {"Security", "Qty", "Symbol", "Market Value"})
        EXPECT_TRUE(shown.contains(header)) << header << " in " << shown.join('|').toStdString();
    EXPECT_EQ(w->flexMVPositions->model()->rowCount(), 0);
    EXPECT_TRUE(w->flexMVPositions->isVisible());
    EXPECT_GT(w->flexMVPositions->horizontalHeader()->length(), w->flexMVPositions->viewport()->width() / 2);
    EXPECT_EQ(w->TipAt(QPoint(1, 1), true), "");
}

TEST_F(PositionsWindow, SaveAsWritesCommaPrintAndTextFilesInTheirFormats) {
    // A security whose name a spreadsheet would take for a formula.
    Open(EditedCopy(dir, "fidelity.ofx", "SEADRILL LTD USD2", "=1+2"));
    ShowPositions();
    frmMVPositions* w = PositionsFormIfLoaded();
    ASSERT_NE(w, nullptr);
    auto& g = PositionsGrid();
    const int seadrill = g.FindRow("G7945E105", 1, 8);
    ASSERT_GT(seadrill, 0);
    EXPECT_EQ(g.TextMatrix(seadrill, 1), "=1+2");

    const QString csv = dir.filePath("pos.csv"), prn = dir.filePath("pos.prn"), txt = dir.filePath("pos.txt");
    chooser.SaveFile(csv).SaveFile(prn).SaveFile(txt).SaveFile(std::nullopt);
    for (int i = 0; i < 4; ++i)
        w->mnuSaveAs->trigger();
    ASSERT_EQ(chooser.Records().size(), 4u);
    EXPECT_EQ(chooser.Records()[0].title, "Save As");
    EXPECT_EQ(chooser.Records()[0].file.defaultExt, "csv");
    EXPECT_TRUE(chooser.Records()[0].file.filter.startsWith("Comma delimited *.csv|*.csv|Prn files *.prn|"));
    EXPECT_EQ(chooser.Records()[0].file.filterIndex, 1);
    EXPECT_EQ(chooser.Records()[0].file.helpContext, 1) << "the dialog's Help button has its topic";

    // Comma text: every column from column 0, header row included, the formula kept as text.
    const QStringList csvLines = Read(csv).split("\r\n");
    EXPECT_EQ(csvLines[0].count(','), 57);
    EXPECT_TRUE(csvLines[0].startsWith(",Security,Qty,Unit Price,As of Date,Market Value,Account,Symbol,CUSIP"));
    EXPECT_TRUE(csvLines[seadrill].startsWith(QString::number(seadrill) + ",'=1+2,128.00000,"));
    // Print text: the shown rows and columns from column 0, one blank between, no quotes.
    const QStringList prnLines = Read(prn).split("\r\n");
    const int shownCols = [&] {
        int n = 0;
        for (int c = 0; c < g.Cols(); ++c)
            n += g.ColHidden(c) ? 0 : 1;
        return n;
    }();
    EXPECT_EQ(prnLines[0], [&] {
        QStringList headers;
        for (int c = 0; c < g.Cols(); ++c)
            if (!g.ColHidden(c)) headers << g.TextMatrix(0, c);
        return headers.join(' ');
    }());
    EXPECT_TRUE(prnLines[seadrill].startsWith(QString::number(seadrill) + " '=1+2 128.00000 "));
    EXPECT_EQ(prnLines[seadrill].count(' '), shownCols - 1 + 0); // no blanks inside these texts
    EXPECT_FALSE(prnLines[seadrill].contains('"'));
    // Tab text: every column, tab-separated.
    const QStringList txtLines = Read(txt).split("\r\n");
    EXPECT_EQ(txtLines[0].count('\t'), 57);
    EXPECT_TRUE(txtLines[seadrill].startsWith(QString::number(seadrill) + "\t'=1+2\t128.00000\t"));
    // Cancel wrote nothing more and asked nothing.
    EXPECT_EQ(QDir(dir.path()).entryList({"pos.*"}, QDir::Files).size(), 3);
    // The grid itself is unchanged.
    EXPECT_EQ(g.TextMatrix(seadrill, 1), "=1+2");
    EXPECT_EQ(g.FixedCols(), 1);
}

TEST_F(PositionsWindow, SaveAsXLSWritesAWorkbookAndAFailedSaveSaysWhichFile) {
    Open(Fixture("fidelity.ofx"));
    ShowPositions();
    frmMVPositions* w = PositionsFormIfLoaded();
    ASSERT_NE(w, nullptr);
    const QString xls = dir.filePath("pos.xls");
    const QString nowhere = dir.filePath("missing/pos.csv");
    chooser.SaveFile(xls).SaveFile(nowhere);
    w->mnuSaveAsXLS->trigger();
    ASSERT_EQ(chooser.Records().size(), 1u);
    EXPECT_EQ(chooser.Records()[0].title, "Save As XLS");
    EXPECT_EQ(chooser.Records()[0].file.defaultExt, "xls");
    EXPECT_TRUE(chooser.Records()[0].file.filter.startsWith("XLS files *.xls|*.xls|Comma delimited"));
    EXPECT_TRUE(Read(xls).startsWith("PK")); // a workbook
    EXPECT_EQ(PositionsGrid().FixedCols(), 1);
    // A folder that does not exist: the box names the file; Abort gives up.
    prompter.Answer(vb::vbAbort);
    w->mnuSaveAs->trigger();
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("Error: 75 "));
    EXPECT_TRUE(prompter.Boxes()[0].prompt.endsWith("\r\nsending report to file\r\n" + nowhere));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST_F(PositionsWindow, HeaderClicksSortNumbersAsNumbersAndDatesAsDates) {
    // One security priced at the end of the year before.
    Open(EditedCopy(dir, "fidelity.ofx", "<TICKER>SDRL<DTASOF>20120908", "<TICKER>SDRL<DTASOF>20111231"));
    ShowPositions();
    frmMVPositions* w = PositionsFormIfLoaded();
    ASSERT_NE(w, nullptr);
    auto& g = PositionsGrid();
    QHeaderView* header = w->flexMVPositions->horizontalHeader();
    auto click = [&](int col) {
        const int section = col - g.FixedCols();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                 header->height() / 2));
    };
    w->flexMVPositions->horizontalScrollBar()->setValue(0);
    click(5); // Market Value: 1,010.6 before 2,176.95 before 5,231.36
    EXPECT_EQ(g.TextMatrix(1, 7), "CLCT");
    EXPECT_EQ(g.TextMatrix(g.Rows() - 1, 7), "SDRL");
    click(5);
    EXPECT_EQ(g.TextMatrix(1, 7), "SDRL");
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    click(4); // As of Date: 12/31/2011 is the earliest though its text sorts last
    EXPECT_EQ(g.TextMatrix(1, 4), "12/31/2011");
    EXPECT_EQ(g.TextMatrix(1, 7), "SDRL");
    click(4);
    EXPECT_EQ(g.TextMatrix(g.Rows() - 1, 4), "12/31/2011");
    // Copy of a selected row.
    w->flexMVPositions->selectRow(0);
    w->mnuEditCopy->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(g.TextMatrix(1, 1) + "\t"));
}

TEST_F(PositionsWindow, PrintJobIsNamedByTheMaskedCaption) {
    Open(Fixture("fidelity.ofx"));
    ShowPositions();
    frmMVPositions* w = PositionsFormIfLoaded();
    ASSERT_NE(w, nullptr);
    const QString pdf = dir.filePath("positions.pdf");
    chooser.PrinterToPdf(pdf);
    w->mnuFilePrint->trigger();
    ASSERT_EQ(chooser.Records().size(), 1u);
    EXPECT_EQ(chooser.Records()[0].title, w->windowTitle());
    EXPECT_FALSE(chooser.Records()[0].title.contains("1234567890"));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_EQ(PositionsGrid().BackColorFixed(), QColor(0xF0, 0xF0, 0xF0));
}

} // namespace

// Dragging the scroll box tells where the list is: the row's number before any sort, its value
// in the sorted column after a header click.
TEST_F(PositionsWindow, TheScrollTipShowsRowNumbersAndThenTheSortedColumn) {
    Open(Fixture("fidelity.ofx"));
    ShowPositions();
    frmMVPositions* w = PositionsFormIfLoaded();
    ASSERT_NE(w, nullptr);
    auto& g = PositionsGrid();
    ASSERT_GE(g.Rows(), 4);
    // Small enough that the rows scroll.
    w->resize(600, 20 + w->menuBar()->height() + 3 * w->flexMVPositions->verticalHeader()->defaultSectionSize());
    hands::Settle();
    QScrollBar* bar = w->flexMVPositions->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const auto topRow = [&] { return w->flexMVPositions->rowAt(0) + g.FixedRows(); };
    QString tip = hands::DragScrollBox(w->flexMVPositions, 1);
    EXPECT_EQ(tip, g.TextMatrix(topRow(), 0));
    bar->setValue(0);
    QHeaderView* header = w->flexMVPositions->horizontalHeader();
    const int section = 5 - g.FixedCols(); // Market Value
    w->flexMVPositions->horizontalScrollBar()->setValue(0);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                             header->height() / 2));
    ASSERT_EQ(g.TextMatrix(0, 5), "Market Value");
    tip = hands::DragScrollBox(w->flexMVPositions, 1);
    EXPECT_FALSE(tip.isEmpty());
    EXPECT_EQ(tip, g.DisplayText(topRow(), 5));
}

// The desktop may draw lists in a larger font than the program's own: the Account column (and
// every other column shown, within the fill's bound) still shows its header and its cells whole.
TEST_F(PositionsWindow, ColumnsShowTheirCellsWholeInTheListsOwnFont) {
    const QFont programFont = QApplication::font();
    QFont larger = programFont;
    larger.setPointSizeF(programFont.pointSizeF() * 1.5);
    QApplication::setFont(larger, "QAbstractItemView");
    QApplication::setFont(larger, "QHeaderView");
    const auto restore = qScopeGuard([&] {
        QApplication::setFont(programFont, "QAbstractItemView");
        QApplication::setFont(programFont, "QHeaderView");
    });
    Open(Fixture("fidelity.ofx"));
    ShowPositions();
    frmMVPositions* w = PositionsFormIfLoaded();
    ASSERT_NE(w, nullptr);
    hands::Show(w);
    auto& g = PositionsGrid();
    auto* view = static_cast<QAbstractItemView*>(w->flexMVPositions);
    QHeaderView* header = w->flexMVPositions->horizontalHeader();
    const int account = ColumnOf("Account");
    ASSERT_FALSE(g.ColHidden(account));
    for (int c = g.FixedCols(); c < g.Cols(); ++c) {
        if (g.ColHidden(c) || g.ColWidth(c) >= 3744) continue;
        const int section = c - g.FixedCols();
        SCOPED_TRACE(g.TextMatrix(0, c).toStdString());
        EXPECT_GE(header->sectionSize(section), view->sizeHintForColumn(section)) << "a cell is cut";
        EXPECT_GE(header->sectionSize(section), header->sectionSizeHint(section)) << "the header is cut";
    }
}
