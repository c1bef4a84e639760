// The main window as a newcomer first sees it: at its default size both grids show rows, the
// texts of its headers fit, and printing works on a system without a printer.
#include "ui/main/frmMVTrn.h"

#include "engine/core/engine_hooks.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/post_checks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/desktop/chooser.h"
#include "platform/desktop/help_viewer.h"
#include "platform/desktop/printing.h"
#include "platform/grid/grid_views.h"
#include "platform/grid/spread_grid.h"
#include "shell/date_texts.h"
#include "shell/globals.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/toolkit/grid_printing.h"
#include "headless_engine.h"

#include <QAction>
#include <cmath>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>
#include <gtest/gtest.h>

using namespace mv;

namespace {

const QByteArray kStatement = "\"A1\",\"dp\",\"03/15/2026\",\"\",\"\",\"\",\"10.00\",\"Acme Corp\",\"\",\"BRK\",\"\",\"\","
                              "\"\",\"\",\"\",\"\"\r\n"
                              "\"A1\",\"wd\",\"03/16/2026\",\"\",\"\",\"\",\"4.00\",\"Bank Fee\",\"\",\"BRK\",\"\",\"\","
                              "\"\",\"\",\"\",\"\"\r\n"
                              "\"A1\",\"dp\",\"03/17/2026\",\"\",\"\",\"\",\"2.50\",\"Interest\",\"\",\"BRK\",\"\",\"\","
                              "\"\",\"\",\"\",\"\"\r\n";

class DefaultSizeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        savedOptionsFile = OptionsFileName;
        OptionsFileName = dir.filePath("Test.mvo");
        frmMVTrn::SetExitHandler([] {});
        help.Install();
        ResetTrnEngineHooks();
        testsupport::StartHeadlessEngine();
        statement = testsupport::WriteStatement(dir, kStatement);
        ASSERT_FALSE(statement.isEmpty());
        InstallGridPrinting();
    }
    void TearDown() override {
        frmMVTrn::SetExitHandler(nullptr);
        ResetTrnEngineHooks();
        TrnReaderHooks().showFileWindow = nullptr;
        ResetTrnAudit();
        ResetStmtContext();
        ResetTrnEngine();
        ReviewGrid().Reset();
        ExistingGrid().Reset();
        vb::SpreadGrid::defaultPrint = nullptr;
        vb::FlexGrid::defaultPrint = nullptr;
        OptionsFileName = savedOptionsFile;
    }
    // File > Open with the statement above, the summary after a load switched off.
    void Open(frmMVTrn& w) {
        const QString path = statement;
        TrnReaderHooks().showFileWindow = [path] {
            int failed = 0;
            SetTrnFileName(path, failed);
            SetBrokerId("TA");
            SetBrokerAcctNo("A1");
        };
        w.mnuFileOpen->setEnabled(true); // no file window here to enable it
        if (w.mnuViewTransSummaryAfterLoad->isChecked()) {
            ASSERT_TRUE(hands::ClickMenu(&w, "View|Transactions Summary After Load"));
        }
        ASSERT_FALSE(w.mnuViewTransSummaryAfterLoad->isChecked());
        ASSERT_TRUE(hands::ClickMenu(&w, "File|Open Maravel File..."));
        ASSERT_EQ(ReviewGrid().DataRowCnt(), 3);
    }
    // Existing transactions as the engine shows them once it has read the books.
    static void FillExisting(int rows) {
        auto& e = ExistingGrid();
        e.SetMaxRows(rows);
        for (int r = 1; r <= rows; ++r) {
            e.SetCellRaw(1, r, QString("03/%1/2026").arg(r, 2, 10, QChar('0')));
            e.SetCellRaw(2, r, QString("Existing %1").arg(r));
        }
        e.SetVisible(true);
    }
    // The rows whose whole height the view shows.
    static int RowsInSight(const vb::SpreadView* v) {
        const int rowHeight = v->verticalHeader()->defaultSectionSize();
        return rowHeight > 0 ? v->viewport()->height() / rowHeight : 0;
    }

    QTemporaryDir dir;
    QString statement, savedOptionsFile;
    desk::RecordingHelpViewer help;
    testsupport::ScopedPrompter prompter;
};

} // namespace

TEST_F(DefaultSizeWindow, BothGridsShowSeveralRowsAtTheDefaultSize) {
    frmMVTrn w;
    EXPECT_EQ(w.size(), QSize(900, 640));
    hands::Show(&w);
    Open(w);
    FillExisting(8);
    hands::Settle();
    ASSERT_TRUE(w.grdQMTrn->isVisible());
    EXPECT_GE(RowsInSight(w.grdMVTrn), 3);
    EXPECT_GE(RowsInSight(w.grdQMTrn), 3);
    // The review grid keeps the larger part, and the stored share stays as it was.
    EXPECT_GT(w.grdMVTrn->height(), w.grdQMTrn->height());
    EXPECT_EQ(w.SplitPercent, 86);
    // A window with room for more than the share gives: the share alone places the splitter.
    FillExisting(2);
    w.resize(900, 1400);
    hands::Settle();
    const int room = w.fraGrd->height();
    const double splitTwips = std::floor(86 * std::nearbyint(room * 15 - 75 - 37.5) / 100);
    EXPECT_EQ(w.picSplit->y(), int(std::nearbyint(splitTwips / 15)));
}

// At the default column widths a posted row's Post? cell reads "Posted" whole, and the
// existing transactions' dates (four-digit years) are not cut.
TEST_F(DefaultSizeWindow, PostedCellsAndExistingDatesFitTheirColumns) {
    frmMVTrn w;
    hands::Show(&w);
    Open(w);
    auto& e = ExistingGrid();
    e.SetMaxRows(2);
    e.SetCellRaw(ColDate, 1, "03/17/2026");
    e.SetCellRaw(ColDate, 2, "12/28/2026");
    e.SetVisible(true);
    MarkRowPosted(1);
    hands::Settle();
    const auto fits = [](QTableView* v, int row, int col) {
        const QModelIndex i = v->model()->index(row, col);
        QFont font = v->font();
        if (const QVariant f = i.data(Qt::FontRole); f.isValid()) font = f.value<QFont>();
        const QString text = i.data(Qt::DisplayRole).toString();
        EXPECT_FALSE(text.trimmed().isEmpty()) << row << "," << col;
        return QFontMetrics(font).horizontalAdvance(text) + 6 <= v->columnWidth(col);
    };
    EXPECT_EQ(hands::CellShows(w.grdMVTrn, 0, ColPost - 1), "Posted");
    EXPECT_TRUE(fits(w.grdMVTrn, 0, ColPost - 1));
    for (int r = 0; r < 3; ++r) EXPECT_TRUE(fits(w.grdMVTrn, r, ColDate - 1)) << r;
    for (int r = 0; r < 2; ++r) EXPECT_TRUE(fits(w.grdQMTrn, r, ColDate - 1)) << r;
}

TEST_F(DefaultSizeWindow, PrintingWithoutAPrinterWritesAPdfOrShowsThePreview) {
    if (desk::PrinterInstalled()) GTEST_SKIP() << "this system has a printer";
    frmMVTrn w;
    hands::Show(&w);
    Open(w);
    desk::ScriptedChooser chooser;
    chooser.Install();

    // Yes: the pages go to the PDF file the user names.
    const QString pdf = dir.filePath("new-transactions.pdf");
    chooser.SaveFile(pdf);
    prompter.Answer(vb::vbYes).Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Print New Transactions..."));
    hands::Settle();
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Print New Transactions?");
    EXPECT_TRUE(prompter.Boxes()[1].prompt.startsWith("No printer is installed."));
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    // The reader gives "fl", "fi" and "ff" as one ligature character, and the folder's random
    // name may hold them: compatibility form splits them again.
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    for (const char* shown : {"03/15/2026", "03/16/2026", "03/17/2026", "10.00", "4.00", "2.50", "Post?"})
        EXPECT_TRUE(printed.contains(shown)) << shown << "\n" << printed.left(400).toStdString();
    // The page header names the statement's path whole.
    EXPECT_TRUE(printed.contains(statement)) << printed.left(400).toStdString();

    // No: the print preview comes up with the document's name.
    chooser.Preview(false);
    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Print New Transactions..."));
    hands::Settle();
    ASSERT_EQ(chooser.Records().size(), 2u);
    EXPECT_EQ(chooser.Records()[1].kind, desk::DialogKind::Preview);
    EXPECT_TRUE(chooser.Records()[1].title.startsWith("Print Preview - ")) << chooser.Records()[1].title.toStdString();
    EXPECT_EQ(prompter.Boxes().size(), 4u); // no printer error after either
    EXPECT_EQ(chooser.Pending(), 0u);
}

// The printed page's header: the window's title (which names the statement's path, slashes
// and all) and the grid's frame at the left, today's date and the page at the right.
TEST_F(DefaultSizeWindow, ThePrintHeaderHoldsTheWholeTitleAndTheDateApart) {
    frmMVTrn w;
    hands::Show(&w);
    Open(w);
    ASSERT_TRUE(w.windowTitle().contains(statement)) << w.windowTitle().toStdString();
    std::vector<PrintHeaderLine> header;
    ReviewGrid().onPrint = [&](vb::SpreadGrid& grid) {
        header = SpreadHeaderLines(grid.PrintSettings().header, 1);
        return true;
    };
    prompter.Answer(vb::vbYes);
    // Today as the header writes it, month/day/year without leading zeros; the day before the
    // print and the day after it both do, should midnight come between.
    const QDate dayBefore = QDate::currentDate();
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Print New Transactions..."));
    const QDate dayAfter = QDate::currentDate();
    ReviewGrid().onPrint = nullptr;
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0].left.toStdString(), (w.windowTitle() + "  New Maravel Transactions").toStdString());
    EXPECT_EQ(header[0].centre, "");
    const auto written = [](const QDate& d) {
        return QString::number(d.month()) + "/" + QString::number(d.day()) + "/" + QString::number(d.year()) + " Page 1";
    };
    EXPECT_TRUE(header[0].right == written(dayBefore) || header[0].right == written(dayAfter))
        << header[0].right.toStdString() << " against " << written(dayBefore).toStdString();
}

// A tall window (as maximized) whose review grid is empty (every row posted, or no statement
// yet): the review grid keeps its header and a few rows, and the existing grid takes the room
// its rows need instead of the share's few rows under an empty grid. With rows again the
// review grid takes the room they need and the larger part; the stored share never changes.
TEST_F(DefaultSizeWindow, AnEmptyReviewGridLeavesATallWindowToTheExistingRows) {
    frmMVTrn w;
    w.resize(1400, 1100);
    hands::Show(&w);
    Open(w);
    FillExisting(11);
    hands::Settle();
    const int withRows = RowsInSight(w.grdQMTrn);
    EXPECT_LT(withRows, 11) << "the larger part of the room is the review grid's";
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        HideTrnRow(r);
    hands::Settle();
    EXPECT_GE(RowsInSight(w.grdQMTrn), 11);
    EXPECT_GE(RowsInSight(w.grdMVTrn), 3);
    EXPECT_LT(w.grdMVTrn->height(), w.grdQMTrn->height());
    EXPECT_EQ(w.SplitPercent, 86);
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        ReviewGrid().SetRowHiddenAt(r, false);
    hands::Settle();
    EXPECT_EQ(RowsInSight(w.grdQMTrn), withRows);
    EXPECT_GT(w.grdMVTrn->height(), w.grdQMTrn->height());
}

// Maximized while a statement's rows are under review: the review grid keeps what its rows
// need and the existing grid grows with the window, never stuck at the few rows of its share.
TEST_F(DefaultSizeWindow, AMaximizedWindowShowsTheExistingRowsBesideTheRowsUnderReview) {
    frmMVTrn w;
    hands::Show(&w);
    Open(w);
    FillExisting(10);
    hands::Settle();
    const int before = RowsInSight(w.grdQMTrn);
    w.resize(1400, 1100);
    hands::Settle();
    ASSERT_GT(ReviewGrid().DataRowCnt(), 0);
    EXPECT_GE(RowsInSight(w.grdMVTrn), ReviewGrid().DataRowCnt());
    EXPECT_GE(RowsInSight(w.grdQMTrn), 10);
    EXPECT_GT(RowsInSight(w.grdQMTrn), before);
    EXPECT_EQ(w.SplitPercent, 86);
}
