// The text exports of a small grid, byte for byte, and their safety: whole-file writes,
// doubled quotes, and statement texts that never become spreadsheet formulas.
#include "ui/toolkit/flex_helpers.h"
#include "ui/toolkit/toolkit_hooks.h"

#include "support/scripted.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;
using vb::FlexGrid;

namespace {

// Header row and three data rows; fixed column 0; row 2 and the Memo column hidden.
void Fixture(FlexGrid& g) {
    g.SetRows(4);
    g.SetCols(4);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    const char* cells[4][4] = {{"#", "Payee", "Memo", "Amount"},
                               {"1", "Smith, \"Bob\"", "m1", "-12.50"},
                               {"2", "hidden", "m2", "3"},
                               {"3", "=2+5", "m3", "-ACH"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            g.SetTextMatrix(r, c, cells[r][c]);
    g.SetRowHidden(2, true);
    g.SetColHidden(2, true);
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(GridExports, ByteExactFilesOfTheFixture) {
    QTemporaryDir dir;
    struct C {
        const char* name;
        QByteArray expected;
    } cases[] = {
        // The grid's own tab and comma saves: every cell, fixed ones included.
        {"grid.txt", "#\tPayee\tMemo\tAmount\r\n1\t\"Smith, \"\"Bob\"\"\"\tm1\t-12.50\r\n2\thidden\tm2\t3\r\n"
                     "3\t=2+5\tm3\t-ACH\r\n"},
        {"grid.CSV", "#,Payee,Memo,Amount\r\n1,\"Smith, \"\"Bob\"\"\",m1,-12.50\r\n2,hidden,m2,3\r\n"
                     "3,'=2+5,m3,'-ACH\r\n"},
        // The own writer: shown cells from the first data column, blank separated.
        {"grid.prn", "Payee Amount\r\nSmith, \"Bob\" -12.50\r\n=2+5 -ACH\r\n"},
        // "csv" without the dot: the own writer's quoted comma text.
        {"gridcsv", "\"Payee\",\"Amount\"\r\n\"Smith, \"\"Bob\"\"\",\"-12.50\"\r\n\"'=2+5\",\"'-ACH\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlexGrid g;
        Fixture(g);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(SaveFlexGridAs(path, g));
        EXPECT_EQ(ReadAll(path), c.expected);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4); // no temporary files left
}

TEST(GridExports, FilesAreReplacedWholeAndFailuresLeaveNothing) {
    QTemporaryDir dir;
    FlexGrid g;
    Fixture(g);
    // A longer old file is replaced, not overwritten in place.
    const QString prn = dir.filePath("keep.prn");
    WriteAll(prn, QByteArray(500, 'o'));
    ASSERT_TRUE(SaveFlexGridAs(prn, g));
    EXPECT_EQ(ReadAll(prn), "Payee Amount\r\nSmith, \"Bob\" -12.50\r\n=2+5 -ACH\r\n");
    // A write that cannot be done tells the user (own writer) or the caller (grid saves)
    // and leaves no file behind.
    testsupport::ScopedPrompter p;
    const QString missing = dir.filePath("no-such-folder/out.csv");
    EXPECT_FALSE(SaveFlexGridAs(missing, g));
    p.Answer(vb::vbOK);
    WriteFlexText(dir.filePath("no-such-folder/outcsv"), g);
    ASSERT_EQ(p.Boxes().size(), 1u);
    EXPECT_TRUE(
        p.LastBox().prompt.endsWith("Writing file:\r\n     " + dir.filePath("no-such-folder/outcsv")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"keep.prn"});
}

TEST(GridExports, SpreadsheetSafeTexts) {
    struct C {
        const char* in;
        const char* out;
    } cases[] = {
        {"=1+2", "'=1+2"},
        {"+SUM(A1:A9)", "'+SUM(A1:A9)"},
        {"-2+3", "'-2+3"},
        {"@cmd", "'@cmd"},
        {"-", "'-"},
        {"-ACH DEBIT", "'-ACH DEBIT"},
        {"-12.50", "-12.50"},
        {"+3", "+3"},
        {"-$1,234.00", "-$1,234.00"},
        {"-5%", "-5%"},
        {"-1.5E3", "-1.5E3"},
        {"plain", "plain"},
        {"", ""},
        {"a=b", "a=b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::SpreadsheetSafeText(c.in), QString(c.out)) << c.in;
}
