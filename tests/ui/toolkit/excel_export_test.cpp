/*
 * Checks how a FlexGrid becomes tab-separated text and an xlsx workbook. Env replaces the save
 * dialog, clipboard and document opener with recording fakes, so an export runs without a desktop
 * and each effect can be inspected. Finished workbooks are unpacked with the unzip command and
 * their XML parts searched or parsed back into cells. The last test calls WriteXlsx directly and
 * hooks its disk flush to check the order in which the old file is replaced.
 */
#include "ui/toolkit/excel_export.h"
#include "ui/toolkit/toolkit_hooks.h"

#include "support/scripted.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>

#include <unistd.h>

using namespace mv;
using vb::FlexGrid;

namespace {

class FakeChooser : public SaveFileChooser {
public:
    // Left unset, this acts as the user cancelling the save dialog.
    std::optional<QString> answer;
    int asked = 0;
    std::optional<QString> ChooseSaveFile(const QString&, const QString&, const QString&) override {
        ++asked;
        return answer;
    }
};

// The hooks capture this object and the chooser pointer refers to a member, so an Env must stay
// alive for the whole export; the destructor detaches both before the members go.
struct Env {
    QTemporaryDir dir;
    FakeChooser chooser;
    QString clipboard;
    QStringList opened;
    Env() {
        ResetToolkitHooks();
        Hooks().clipboardClear = [this] { clipboard.clear(); };
        Hooks().clipboardSetText = [this](const QString& t) { clipboard = t; };
        Hooks().openDocument = [this](const QString& p) {
            opened << p;
            // True reports a successful open; FailuresOfferAbortRetryIgnore swaps in a hook
            // returning false to get the error path.
            return true;
        };
        SetSaveFileChooser(&chooser);
    }
    ~Env() {
        SetSaveFileChooser(nullptr);
        ResetToolkitHooks();
    }
};

QString Unzip(const QString& zip, const QString& member) {
    QProcess p;
    // With -p the member's bytes go to standard output and nothing is unpacked to disk. If the
    // member is absent or the command cannot start, the result is an empty string.
    p.start("unzip", {"-p", zip, member});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A small spreadsheet reader: every cell of the first sheet by its reference ("B2"), shared
// strings resolved; numbers prefixed "#", strings "$", so types can be told apart.
std::map<QString, QString> ReadCells(const QString& xlsx) {
    QStringList shared;
    QXmlStreamReader ss(Unzip(xlsx, "xl/sharedStrings.xml"));
    QString current;
    bool inSi = false;
    while (!ss.atEnd()) {
        ss.readNext();
        // One shared string may be split over several text runs, so the pieces are joined until
        // the item ends. Its position in the list is the index that cells refer to.
        if (ss.isStartElement() && ss.name() == u"si") inSi = true, current.clear();
        if (ss.isStartElement() && ss.name() == u"t" && inSi) current += ss.readElementText();
        if (ss.isEndElement() && ss.name() == u"si") inSi = false, shared << current;
    }
    std::map<QString, QString> cells;
    QXmlStreamReader sh(Unzip(xlsx, "xl/worksheets/sheet1.xml"));
    QString ref, type;
    while (!sh.atEnd()) {
        sh.readNext();
        if (sh.isStartElement() && sh.name() == u"c") {
            ref = sh.attributes().value("r").toString();
            type = sh.attributes().value("t").toString();
        } else if (sh.isStartElement() && sh.name() == u"f") {
            cells[ref] = "formula:" + sh.readElementText();
        } else if (sh.isStartElement() && sh.name() == u"v") {
            QString v = sh.readElementText();
            // For type "s" the value is an index into the shared strings, so a cell holding IBM
            // reads as "$IBM", while a numeric 12.5 reads as "#12.5".
            cells[ref] = type == "s" ? "$" + shared.value(v.toInt()) : "#" + v;
        }
    }
    return cells;
}

void Fill(FlexGrid& g, int fixedCols) {
    g.SetRows(3);
    g.SetCols(3);
    g.SetFixedCols(fixedCols);
    // Column 0 acts as row numbers, and one cell holds a line break, which would split a row of
    // the exported text if it were kept; the tests expect "twowords".
    const char* cells[3][3] = {{"", "Symbol", "Amount"}, {"1", "IBM", "12.5"}, {"2", "two\r\nwords", "7"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            g.SetTextMatrix(r, c, cells[r][c]);
}

} // namespace

TEST(ExcelExport, TextByFixedColumns) {
    FlexGrid g;
    Fill(g, 1);
    // A single fixed column is left out of the text. With two or none, column 0 is written as
    // well, and its empty heading gives the first line a leading tab.
    EXPECT_EQ(FlexExportText(g), "Symbol\tAmount\r\nIBM\t12.5\r\ntwowords\t7\r\n");
    g.SetFixedCols(2);
    EXPECT_EQ(FlexExportText(g), "\tSymbol\tAmount\r\n1\tIBM\t12.5\r\n2\ttwowords\t7\r\n");
    g.SetFixedCols(0);
    EXPECT_EQ(FlexExportText(g), "\tSymbol\tAmount\r\n1\tIBM\t12.5\r\n2\ttwowords\t7\r\n");
}

TEST(ExcelExport, HiddenRowsAndColumns) {
    FlexGrid g;
    Fill(g, 0);
    g.SetRowHidden(1, true);
    g.SetColHidden(1, true);
    EXPECT_EQ(FlexExportText(g), "\tAmount\r\n2\t7\r\n");
    g.SetColHidden(1, false);
    g.SetColHidden(2, true); // last column hidden: line ends in a tab and CR LF
    EXPECT_EQ(FlexExportText(g), "\tSymbol\t\r\n2\ttwowords\t\r\n");
    // The column format applies to the number but not to the heading: 7 becomes 7.00 and Amount
    // stays. Row 1 is still hidden from above.
    g.SetColFormat(2, "0.00");
    g.SetColHidden(2, false);
    EXPECT_EQ(FlexExportText(g), "\tSymbol\tAmount\r\n2\ttwowords\t7.00\r\n");
}

TEST(ExcelExport, WritesWorkbookWithCellTexts) {
    Env env;
    FlexGrid g;
    Fill(g, 1);
    QString path = env.dir.filePath("out.xlsx");
    env.chooser.answer = path;
    ExportFlexToExcel(g, "Total line");
    // The extra line follows the last row's line break and gets none of its own. In the sheet it
    // lands below the three grid rows, hence the check for A4.
    EXPECT_EQ(env.clipboard, "Symbol\tAmount\r\nIBM\t12.5\r\ntwowords\t7\r\nTotal line");
    ASSERT_EQ(env.opened, QStringList{path});
    QString workbook = Unzip(path, "xl/workbook.xml");
    EXPECT_TRUE(workbook.contains("name=\"Sheet1\""));
    QString strings = Unzip(path, "xl/sharedStrings.xml");
    for (const char* t : {"Symbol", "Amount", "IBM", "twowords", "Total line"})
        EXPECT_TRUE(strings.contains(t)) << t;
    QString sheet = Unzip(path, "xl/worksheets/sheet1.xml");
    // The amount must be stored as a number in the sheet itself, not as an index to a shared
    // string.
    EXPECT_TRUE(sheet.contains("<v>12.5</v>"));
    EXPECT_TRUE(sheet.contains("r=\"A4\""));
}

TEST(ExcelExport, EmptyGridStillOpensWorkbook) {
    Env env;
    FlexGrid g;
    g.SetRows(0);
    // The chosen name has no extension, and the opened path must have gained .xlsx.
    env.chooser.answer = env.dir.filePath("empty");
    ExportFlexToExcel(g, "");
    EXPECT_EQ(env.clipboard, "");
    ASSERT_EQ(env.opened.size(), 1);
    EXPECT_TRUE(env.opened[0].endsWith("empty.xlsx"));
    EXPECT_FALSE(Unzip(env.opened[0], "xl/worksheets/sheet1.xml").isEmpty());
}

TEST(ExcelExport, CancelledChooserWritesNothing) {
    Env env;
    FlexGrid g;
    Fill(g, 1);
    ExportFlexToExcel(g, "");
    EXPECT_EQ(env.chooser.asked, 1);
    EXPECT_TRUE(env.opened.isEmpty());
    // Cancelling stops the file and the opening, yet the text has still been put on the clipboard.
    EXPECT_FALSE(env.clipboard.isEmpty());
}

TEST(ExcelExport, FailuresOfferAbortRetryIgnore) {
    Env env;
    testsupport::ScopedPrompter p;
    FlexGrid g;
    Fill(g, 1);
    env.chooser.answer = "/nonexistent-folder/out.xlsx";
    // Retry runs into the same missing folder and raises a second box, where Abort ends the
    // export. That makes two boxes for one call.
    p.Answer(vb::vbRetry).Answer(vb::vbAbort);
    ExportFlexToExcel(g, "");
    ASSERT_EQ(p.Boxes().size(), 2u);
    EXPECT_TRUE(p.LastBox().prompt.startsWith("Error: 75 "));
    EXPECT_TRUE(p.LastBox().prompt.endsWith("\r\nInvoking Excel"));
    EXPECT_EQ(p.LastBox().buttonsCode(), vb::vbAbortRetryIgnore);
    EXPECT_TRUE(env.opened.isEmpty());

    // Now the folder exists but opening fails, which must raise the same kind of prompt. The box
    // count runs on from the first export, so one more makes three.
    Hooks().openDocument = [](const QString&) { return false; };
    env.chooser.answer = env.dir.filePath("ok.xlsx");
    p.Answer(vb::vbIgnore);
    ExportFlexToExcel(g, "");
    EXPECT_EQ(p.Boxes().size(), 3u);
}

TEST(ExcelExport, WorkbookReadsBackWithTheSameCellsAndNoFormulas) {
    Env env;
    FlexGrid g;
    g.SetRows(3);
    g.SetCols(3);
    g.SetFixedCols(0);
    // Text starting with =, +, - or @ could be taken for a formula and must come back as a plain
    // string. A leading minus alone does not decide it: -12.5 is a number, -ACH is text.
    const char* cells[3][3] = {
        {"Payee", "Memo", "Amount"}, {"=HYPERLINK(\"x\")", "+SUM(A1)", "-12.5"}, {"@cmd", "-ACH", "3"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            g.SetTextMatrix(r, c, cells[r][c]);
    const std::map<QString, QString> expected = {
        {"A1", "$Payee"},    {"B1", "$Memo"},  {"C1", "$Amount"}, {"A2", "$=HYPERLINK(\"x\")"},
        {"B2", "$+SUM(A1)"}, {"C2", "#-12.5"}, {"A3", "$@cmd"},   {"B3", "$-ACH"},
        {"C3", "#3"}};
    const QString path = env.dir.filePath("safe.xlsx");
    env.chooser.answer = path;
    ExportFlexToExcel(g, "");
    EXPECT_EQ(ReadCells(path), expected);
    // The grid's own spreadsheet save writes the same cells.
    const QString saved = env.dir.filePath("saved.xls");
    InstallFlexExcelWriter();
    ASSERT_TRUE(g.SaveGrid(saved, vb::flexFileExcel, true));
    // The file is named .xls, yet it unzips like the other, so its content is the same zipped
    // format whatever the extension.
    EXPECT_EQ(ReadCells(saved), expected);
}

TEST(ExcelExport, TheWorkbookIsOnTheDiskBeforeItReplacesTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old workbook");
    }
    int synced = 0;
    // The hook stands in for the flush and receives the descriptor of the new file. Finding the
    // old text at the target here proves that the replacement comes only after the flush.
    SetXlsxSyncForTests([&](int fd) {
        ++synced;
        // Flushed while the target still holds the old file, from a whole new file.
        QFile target(path);
        EXPECT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.readAll(), "the old workbook");
        EXPECT_GT(::lseek(fd, 0, SEEK_END), 0);
        return true;
    });
    QString error;
    ASSERT_TRUE(WriteXlsx(path, {{"a", "1"}}, error)) << error.toStdString();
    EXPECT_EQ(synced, 1);
    // A flush that fails leaves the old file as it was and says so.
    SetXlsxSyncForTests([](int) { return false; });
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // These are the bytes of the first successful write, which the failed second one must leave
    // untouched.
    const QByteArray kept = before.readAll();
    before.close();
    EXPECT_FALSE(WriteXlsx(path, {{"b", "2"}}, error));
    EXPECT_FALSE(error.isEmpty());
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), kept);
    // Hidden files are listed too, so a leftover temporary with a dot name would also raise the
    // count above one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary left";
    // The hook is shared beyond this test; left in place, the failing one would make later
    // workbook writes fail.
    SetXlsxSyncForTests(nullptr);
}
