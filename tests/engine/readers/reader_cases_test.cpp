// The broker-file readers on hand-made edge cases: one amount rule in every reader (signs,
// currencies, thousands, refusals that name the line), dates that exist with the file's
// year, CSV quoting, the two CS layouts told apart by content, boxes asked once per file,
// Abort stopping a file, and the unposted file's exact round trip.
#include "engine/core/engine_hooks.h"
#include "engine/review/row_writers.h"
#include "engine/readers/statement_readers.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "engine/readers/unposted_file.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/vb_number.h"
#include "support/answering_prompter.h"
#include "support/scripted.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

using namespace mv;

// gtest finds PrintTo by argument-dependent lookup, so it has to stand in QString's own global
// namespace; moved into the unnamed namespace below, it would not be found and failures would not
// print the text through it.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using testsupport::AnsweringPrompter;

// Puts text at 1-based position pos of a line of blanks, right-aligned in width when given.
void Put(QString& line, int pos, const QString& text, int width = 0) {
    // With a width, the text is right-aligned and, by the last argument, cut on the right when it
    // is too long: "100000000000000" in a field of 12 becomes "100000000000", another valid
    // number. That is why kAmounts marks the texts which do not fit a fixed record.
    const QString t = width > 0 ? text.rightJustified(width, QLatin1Char(' '), true) : text;
    // The line grows only when the text would run past its end. Otherwise the text overwrites
    // blanks in place, so a record built at full length keeps that length and its later columns do
    // not move.
    if (line.size() < pos - 1 + t.size()) line = line.leftJustified(pos - 1 + t.size(), QLatin1Char(' '));
    line.replace(pos - 1, t.size(), t);
}

// An 89-character record. The fields stand at fixed 1-based columns and some touch: the amount
// fills 32 to 43 and "CASH" starts at 44. Dates are MMDDYY, and the settlement date at 82, not the
// trade date at 13, is the one the tests find in ColRawDate.
QString FixedLine(const QString& amount, const QString& trade = "010305", const QString& settle = "010605",
                  const QString& code = "dv", const QString& qty = "0") {
    QString l(89, QLatin1Char(' '));
    Put(l, 1, "ACCT1");
    Put(l, 10, code);
    Put(l, 13, trade);
    Put(l, 20, "cs");
    Put(l, 23, "IBM");
    Put(l, 32, amount, 12);
    Put(l, 44, "CASH");
    Put(l, 52, qty, 12);
    Put(l, 64, "BRK");
    Put(l, 72, "0", 9);
    Put(l, 82, settle);
    Put(l, 89, "*");
    return l;
}

// A 104-character record: the amount fills 34 to 45, the interest 87 to 97, and the broker 99 to
// 102, which leaves two trailing blanks that the layout test strips. The single date is MMDDYY, so
// the default gives 02/01/2005.
QString GenericLine(const QString& amount, const QString& type = "div", const QString& interest = "0.00",
                    const QString& date = "020105") {
    QString l(104, QLatin1Char(' '));
    Put(l, 1, "SCH1");
    Put(l, 10, date);
    Put(l, 17, type);
    Put(l, 21, "cs");
    Put(l, 24, "ABC");
    Put(l, 34, amount, 12);
    Put(l, 47, "CASH");
    Put(l, 54, "0", 11);
    Put(l, 66, "0", 9);
    Put(l, 87, interest, 11);
    Put(l, 99, "SCHW");
    return l;
}

// The list is indexed from 1 to match the field numbers; f[0] stays empty and is dropped by
// mid(1), which leaves 37 fields. Nothing is quoted here, so a caller whose amount or name holds a
// comma or a quote must pass it already quoted.
QString AggregatorLine(const QString& amount, const QString& date = "20050103",
                       const QString& type = "dividend", const QString& name = "NAME") {
    QStringList f(38);
    f[1] = "AGG1";
    f[2] = "IBM";
    f[3] = "TICKER";
    f[9] = type;
    f[10] = date;
    f[12] = "0";
    f[13] = "0";
    f[15] = amount;
    f[36] = name;
    f[37] = "note";
    return f.mid(1).join(',');
}

// Nine tab-separated fields with the trade date third, the settlement date fourth and the amount
// fifth. The description decides the transaction code and also how the sign is treated, so amount
// tests keep the default dividend, whose sign is left as written.
QString MSPWLine(const QString& amount, const QString& settle = "01/06/2005",
                 const QString& description = "Dividend Income", const QString& type = "Preferred Stocks") {
    return QStringList{"MS-123", description, "01/03/2005", settle, amount, "10", "IBM", "INTL BUS", type}
        .join('\t');
}

// The members are public because CheckAllReaders, a free function, calls LoadLines on the fixture
// it is handed. The grid, the hooks and the broker id are reached through global functions, so
// each load has to set up what it depends on.
class ReaderCases : public ::testing::Test {
public:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to write
        // into a directory that was not created.
        ASSERT_TRUE(m_dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", m_dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", m_dir.path().toUtf8());
        LoadTrnCodes();
        // Under these hooks the ids used in the tests (BAA, TA, CS, MSPW) are neither OFX nor QIF
        // brokers. The lambdas capture nothing, so they stay valid after the test object is gone.
        TrnEngineHooks().isOFXBroker = [](const QString& id) { return id == "OFX"; };
        TrnEngineHooks().isQIFBroker = [](const QString& id) { return id == "QIF"; };
        PrepareGrid();
    }
    // ReviewGrid() is one grid shared by the tests. Without the reset, rows of an earlier load
    // would still be counted by DataRowCnt and could satisfy a check meant for the new file.
    static void PrepareGrid() {
        auto& g = ReviewGrid();
        g.Reset();
        g.SetMaxCols(16);
        SetupBrokerColumns();
    }
    // WriteOnly truncates, so a name can be used again within a test, as LoadLines does with its
    // default. The file is flushed and closed when f goes out of scope, hence before the caller
    // can load the path. EXPECT is used because ASSERT cannot return from a function that gives a
    // value.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A fresh grid loaded from the lines (Windows-1252, CR LF), under the broker id.
    int LoadLines(const QString& brokerId, const QStringList& lines, const QString& acct = "*",
                  const QString& name = "stmt.txt") {
        // Clearing first makes row numbers start at 1 for each call, so a test may load several
        // files in turn and check row 1 of each.
        PrepareGrid();
        QByteArray bytes;
        for (const auto& l : lines)
            bytes += vb::ToCp1252(l) + "\r\n";
        SetBrokerId(brokerId);
        SetBrokerAcctNo(acct);
        bool isOFX = false, found = false, header = false;
        // Write runs while the arguments are evaluated, so the file is complete before the loader
        // opens it. With the default account "*" the lines load whatever their account; a named
        // account skips lines of others.
        LoadTrnFile(Write(name, bytes), acct, false, isOFX, found, header);
        // Refused and skipped lines leave no row, so the count tells how many were accepted. One
        // line may also give two rows, as a purchase with accrued interest does.
        return ReviewGrid().DataRowCnt();
    }
    // The column comes first and the row second, both counted from 1.
    static QString Cell(int col, int row) { return ReviewGrid().CellText(col, row); }
    QTemporaryDir m_dir;
};

// ---------------------------------------------------------------- amounts

struct AmountCase {
    const char* text;
    const char* shown; // the amount cell; nullptr: the line is refused
    bool fitsFixed;    // short enough for the 12 characters of a fixed record
};

// Texts marked true have at most 12 characters, for example "USD 1,234.50" with exactly 12. A
// longer text marked true would be cut by Put and test something else: "100000000000000" would
// arrive as 100,000,000,000, which is under the limit and would not be refused.
const AmountCase kAmounts[] = {
    {"12.00", "12.00", true},
    {"-12.00", "-12.00", true},
    {"12.00-", "-12.00", true},
    {"1,234.50-", "-1,234.50", true},
    {"(1000.00)", "-1,000.00", true},
    {"(12.34)", "-12.34", true},
    {"(1,500.25)", "-1,500.25", true},
    {"$1,000.00", "1,000.00", true},
    {"$12.50", "12.50", true},
    {"USD 1,234.50", "1,234.50", true},
    {"1,234.50 USD", "1,234.50", true},
    {"\"1,234.50\"", "1,234.50", true},
    // A currency other than the books' own (these files name none of their own) is refused:
    // the number is not the amount the books would hold.
    {"\u20ac12.00", nullptr, true},
    {"\u00a312.00", nullptr, true},
    {"\u20ac1,234.50", nullptr, true},
    {"12.50 EUR", nullptr, true},
    // A comma as the decimal point where the number shows it; a lone comma that might be
    // either is refused.
    {"1.234,50", "1,234.50", true},
    {"1.234,56-", "-1,234.56", true},
    {"0,50", "0.50", true},
    {"12,34", nullptr, true},
    {"1,2345", nullptr, true},
    {"1.23,45", nullptr, true},
    // An amount left empty on a line that moves no shares.
    {"", nullptr, true},
    {"12abc", nullptr, true},
    {"--5", nullptr, true},
    {"1e309", nullptr, true},
    {"&HFFFFFFFFFF", nullptr, true},
    // Beyond the transaction limit (9,000,000,000,009.99): refused as read, never shown otherwise.
    {"1E13", nullptr, true},
    {"100000000000000", nullptr, false},
    {"&HFFFFFFFFFFFFFFFFFFFF", nullptr, false},
    {"99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
     "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
     "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
     "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999",
     nullptr, false},
};

// Each reader, each amount: loaded as the plain signed number, or refused with a box that
// names the amount and the line, never a silent 0.
void CheckAmounts(const std::function<int(const AmountCase&)>& load, bool fixedWidth, const char* reader) {
    // A new prompter for each amount keeps the box counts to one load, so a box raised for one
    // text cannot make up for one missing on the next.
    for (const AmountCase& c : kAmounts) {
        if (fixedWidth && !c.fitsFixed) continue;
        AnsweringPrompter prompter;
        const QString text = QString::fromUtf8(c.text);
        const int rows = load(c);
        if (!c.shown) {
            EXPECT_EQ(rows, 0) << reader << " " << c.text;
            EXPECT_EQ(prompter.Count("The amount is "), 1) << reader << " " << c.text;
            EXPECT_EQ(prompter.Count("on line 2 of file:"), 1) << reader << " " << c.text;
        } else {
            // The cell below means nothing without its row, so a wrong count ends this reader's
            // run. The return leaves only CheckAmounts; CheckAllReaders goes on to the next
            // reader.
            ASSERT_EQ(rows, 1) << reader << " " << c.text;
            EXPECT_EQ(ReviewGrid().CellText(ColRawAmount, 1), c.shown) << reader << " " << c.text;
        }
        // gtest evaluates the streamed message only when the check fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(prompter.Unexpected().empty())
            << reader << " " << c.text << ": " << prompter.Unexpected().front().toStdString();
    }
}

void CheckAllReaders(ReaderCases& t) {
    // The line before is of another account, so the amount's line is line 2.
    CheckAmounts(
        [&](const AmountCase& c) {
            // The amount is put in quotes with its own quotes doubled, so the comma of 1,234.50
            // does not split the field. The case that already has quotes arrives as """1,234.50"""
            // and splits to "1,234.50" with its quotes, which the amount rule then has to accept.
            return t.LoadLines(
                "BAA",
                {AggregatorLine("1", "20050103").replace("AGG1", "OTHER"),
                 AggregatorLine("\"" + QString::fromUtf8(c.text).replace("\"", "\"\"") + "\"")},
                "AGG1");
        },
        false, "CSV");
    CheckAmounts(
        [&](const AmountCase& c) {
            // The other account must be as long as the one it replaces, five characters here and
            // four for the 104-character record below, or the columns behind it would shift.
            return t.LoadLines(
                "TA", {QString(FixedLine("1")).replace(0, 5, "OTHER"), FixedLine(QString::fromUtf8(c.text))},
                "ACCT1");
        },
        true, "fixed");
    CheckAmounts(
        [&](const AmountCase& c) {
            return t.LoadLines(
                "CS",
                {QString(GenericLine("1")).replace(0, 4, "OTHR"), GenericLine(QString::fromUtf8(c.text))},
                "SCH1");
        },
        true, "104-character");
    CheckAmounts(
        [&](const AmountCase& c) {
            // In a tab file the fields are found by their separators, so the replaced account may
            // differ in length.
            return t.LoadLines(
                "MSPW",
                {QString(MSPWLine("1")).replace("MS-123", "OTHER"), MSPWLine(QString::fromUtf8(c.text))},
                "MS-123");
        },
        false, "tab");
}

TEST_F(ReaderCases, OneAmountRuleInEveryReader) {
    CheckAllReaders(*this);
}

TEST_F(ReaderCases, OneAmountRuleUnderAGermanDesktop) {
    // The C library's locale when it is installed (scripts/install-deps.sh), Qt's always.
    const char* before = std::setlocale(LC_ALL, nullptr);
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale changes.
    const std::string saved = before ? before : "C";
    // When the locale is not installed the call returns null and changes nothing; the result is
    // ignored, and the run then tests Qt's German locale alone.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CheckAllReaders(*this);
    // Both locales are process-wide and would reach later tests. A failed ASSERT in the checks
    // returns only from CheckAmounts, so these two lines still run after a failure.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
}

// A trade may move shares without money: its amount may be empty. Any other line (a dividend,
// a deposit, a trade of no shares) moves money: an empty amount refuses it, never read as 0.00.
TEST_F(ReaderCases, OnlyATradeOfSharesMayLeaveItsAmountEmpty) {
    QStringList aggregator = {AggregatorLine("", "20050103", "buy"), AggregatorLine("", "20050103", "dividend"),
                              AggregatorLine("", "20050103", "transfer")};
    aggregator[0].replace(",0,0,,,", ",0,10,,,");
    aggregator[1].replace(",0,0,,,", ",0,10,,,");
    // Both lines get 10 shares, which leaves the type as the only difference: a purchase may omit
    // its amount, a dividend may not even with a quantity. The tab lines below do the same through
    // the "10" that MSPWLine writes.
    QString genericBuy = GenericLine("", "buy"), genericDiv = GenericLine("", "div");
    Put(genericBuy, 54, "10", 11);
    Put(genericDiv, 54, "10", 11);
    const struct {
        const char* what;
        const char* broker;
        QStringList lines;
        const char* acct;
        int rows; // the first line (the trade) loads; the others are refused
    } cases[] = {
        {"CSV", "BAA", aggregator, "AGG1", 1},
        {"fixed", "TA", {FixedLine("", "010305", "010605", "by", "10"), FixedLine("", "010305", "010605", "dv", "10"),
                         FixedLine("", "010305", "010605", "sl", "0")}, "ACCT1", 1},
        {"104-character", "CS", {genericBuy, genericDiv}, "SCH1", 1},
        {"tab", "MSPW", {MSPWLine("", "01/06/2005", "Purchase"), MSPWLine("", "01/06/2005", "Dividend Income")},
         "MS-123", 1},
    };
    for (const auto& c : cases) {
        AnsweringPrompter prompter;
        ASSERT_EQ(LoadLines(c.broker, c.lines, c.acct), c.rows) << c.what;
        EXPECT_EQ(Cell(ColRawName, 1).isEmpty(), false) << c.what;
        EXPECT_EQ(prompter.Count("The amount is empty\r\non line 2 of file:"), 1) << c.what;
        // The table mixes files with one refused line and files with two, so no fixed number can
        // be asked of this tally and the result is dropped.
        prompter.Count("Amount missing: ");
        EXPECT_TRUE(prompter.Unexpected().empty()) << c.what << ": " << prompter.Unexpected().front().toStdString();
    }
}

TEST_F(ReaderCases, SignRulesOfTheReadersStillApply) {
    AnsweringPrompter prompter;
    // CSV: a deposit written with a trailing minus is a withdrawal of the positive amount.
    ASSERT_EQ(LoadLines("BAA", {AggregatorLine("12.00-", "20050103", "deposit"),
                                AggregatorLine("\"1,234.50-\"", "20050103", "deposit"),
                                AggregatorLine("$12.00", "20050103", "withdrawal")}),
              3);
    EXPECT_EQ(Cell(ColRawCode, 1), "wd");
    EXPECT_EQ(Cell(ColRawAmount, 1), "12.00");
    EXPECT_EQ(Cell(ColRawCode, 2), "wd");
    EXPECT_EQ(Cell(ColRawAmount, 2), "1,234.50");
    // The mirror of the rows above: a withdrawal with a plain positive amount loads as a deposit.
    // In this file the sign, and not only the word, decides the direction.
    EXPECT_EQ(Cell(ColRawCode, 3), "dp");
    EXPECT_EQ(Cell(ColRawAmount, 3), "12.00");
    // Tab file: a deposit in parentheses becomes a withdrawal; a purchase is negated.
    ASSERT_EQ(LoadLines("MSPW", {MSPWLine("(1,500.25)", "01/06/2005", "Deposit"),
                                 MSPWLine("1,234.50-", "01/06/2005", "Purchase")}),
              2);
    EXPECT_EQ(Cell(ColRawCode, 1), "wd");
    EXPECT_EQ(Cell(ColRawAmount, 1), "1,500.25");
    EXPECT_EQ(Cell(ColRawCode, 2), "by");
    EXPECT_EQ(Cell(ColRawAmount, 2), "1,234.50");
    // 104-character: accrued interest in parentheses still gives its row.
    ASSERT_EQ(LoadLines("CS", {GenericLine("-1000.00", "buy", "(12.50)")}), 2);
    // One line gives two rows: the purchase first, then the accrued interest as its own ai row.
    // (12.50) has to be read as a number, -12.50, for the second row to appear.
    EXPECT_EQ(Cell(ColRawCode, 2), "ai");
    EXPECT_EQ(Cell(ColRawAmount, 2), "-12.50");
    EXPECT_TRUE(prompter.Unexpected().empty());
}

TEST_F(ReaderCases, ARefusedNumberIsAskedOncePerFileAndTheRestCounted) {
    AnsweringPrompter prompter;
    // Four lines fail: abc, x1, the unclosed (5, and the quantity "ten" on the last line. Only the
    // first is shown with its text; the tally of 4 shows that amounts and quantities are counted
    // together.
    ASSERT_EQ(LoadLines("TA", {FixedLine("abc"), FixedLine("12.00"), FixedLine("x1"), FixedLine("(5"),
                               FixedLine("12.00", "010305", "010605", "dv", "ten")}),
              1);
    EXPECT_EQ(prompter.Count("The amount is not a number:\r\nabc\r\non line 1 of file:"), 1);
    EXPECT_EQ(prompter.Count("The line was not loaded."), 1);
    EXPECT_EQ(prompter.Count("Invalid number: 4 record(s)"), 1);
    EXPECT_TRUE(prompter.Unexpected().empty());
}

TEST_F(ReaderCases, CommentsOfARefusedTransactionStayWithIt) {
    AnsweringPrompter prompter;
    // A comment line carries the code xc and its text from column 20, and belongs to the
    // transaction line before it.
    QString comment(80, QLatin1Char(' '));
    Put(comment, 1, "ACCT1");
    Put(comment, 10, "xc");
    Put(comment, 13, "010305");
    Put(comment, 20, "note of the refused line");
    // The line before the comment is the refused one. If the comment went to the last row in the
    // grid instead, the note would end up on the 12.00 transaction, which it does not describe.
    ASSERT_EQ(LoadLines("TA", {FixedLine("12.00"), FixedLine("bad"), comment}), 1);
    EXPECT_EQ(Cell(ColRawComment, 1), "");
    EXPECT_EQ(prompter.Count("The amount is not a number:"), 1);
}

// ---------------------------------------------------------------- dates

TEST_F(ReaderCases, CsvDatesKeepTheFilesYearAndRefuseDatesThatDoNotExist) {
    // The dates are YYYYMMDD. 2024 is a leap year, so 0229 stands and 0230 does not; a month 13,
    // zeros and a seven-digit text are refused too. An empty date is no error: the row loads with
    // an empty cell and no box.
    const struct {
        const char* date;
        const char* shown; // nullptr: refused
    } cases[] = {
        {"20300115", "01/15/2030"}, {"19291231", "12/31/1929"},
        {"20240229", "02/29/2024"}, {"20240230", nullptr},
        {"20241301", nullptr},      {"00000000", nullptr},
        {"2005010", nullptr},       {"", ""},
    };
    for (const auto& c : cases) {
        AnsweringPrompter prompter;
        const int rows = LoadLines("BAA", {AggregatorLine("1.00", c.date)});
        if (!c.shown) {
            EXPECT_EQ(rows, 0) << c.date;
            EXPECT_EQ(prompter.Count(QStringLiteral("Converting date") + c.date), 1) << c.date;
            EXPECT_EQ(prompter.Count("1 transaction(s) without a date were skipped"), 1) << c.date;
        } else {
            ASSERT_EQ(rows, 1) << c.date;
            EXPECT_EQ(Cell(ColRawDate, 1), c.shown) << c.date;
        }
        EXPECT_TRUE(prompter.Unexpected().empty()) << c.date;
    }
    // The second date (trade date) keeps its year too.
    AnsweringPrompter prompter;
    QString line = AggregatorLine("1.00");
    // The line as written has no unused first element, so index 10 here is the field
    // AggregatorLine calls f[11], one after the main date. Splitting at commas works only because
    // no field of this line is quoted.
    QStringList f = line.split(',');
    f[10] = "20310704";
    ASSERT_EQ(LoadLines("BAA", {f.join(',')}), 1);
    EXPECT_EQ(Cell(ColRawTrade, 1), "07/04/2031");
}

TEST_F(ReaderCases, FixedRecordSettlementDateIsChecked) {
    AnsweringPrompter prompter;
    // Both trade dates are good, so only the settlement date can refuse the first line: 023024 is
    // February 30, while 013024 gives 01/30/2024.
    ASSERT_EQ(LoadLines("TA", {FixedLine("1.00", "010305", "023024"), FixedLine("2.00", "010305", "013024")}),
              1);
    EXPECT_EQ(Cell(ColRawDate, 1), "01/30/2024");
    EXPECT_EQ(prompter.Count("Converting date023024"), 1);
    EXPECT_EQ(prompter.Count("1 transaction(s) without a date were skipped"), 1);
    EXPECT_TRUE(prompter.Unexpected().empty());
}

TEST_F(ReaderCases, AbortOnABadDateStopsTheFile) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbAbort); // "Converting date"
    prompter.Answer(vb::vbOK);    // the skipped-record report
    // Only the first line is loaded: the second has the bad trade date 023005, and Abort there
    // keeps the good third line from being read. The skipped-record report still comes up, as the
    // second box.
    ASSERT_EQ(LoadLines("TA", {FixedLine("1.00"), FixedLine("2.00", "023005"), FixedLine("3.00")}), 1);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.contains("Converting date023005"));
    // The next file is read whole again.
    prompter.Answer(vb::vbIgnore);
    prompter.Answer(vb::vbOK);
    EXPECT_EQ(LoadLines("TA", {FixedLine("1.00"), FixedLine("2.00", "023005"), FixedLine("3.00")}), 2);
}

TEST_F(ReaderCases, BadDatesOfAFileAreAskedOnce) {
    AnsweringPrompter prompter;
    // Three kinds of bad date, February 30, month 13 and letters among the digits, count as one
    // kind of problem: one box for the first, then one tally of 3.
    ASSERT_EQ(LoadLines("TA", {FixedLine("1.00", "023005"), FixedLine("2.00", "133005"),
                               FixedLine("3.00", "0130xx"), FixedLine("4.00")}),
              1);
    EXPECT_EQ(prompter.Count("Converting date"), 2); // the box and the tally's report
    EXPECT_EQ(prompter.Count("Converting date: 3 record(s)"), 1);
    EXPECT_EQ(prompter.Count("3 transaction(s) without a date were skipped"), 1);
    EXPECT_TRUE(prompter.Unexpected().empty());
}

TEST_F(ReaderCases, TabDatesInShortFormRaiseNoBox) {
    AnsweringPrompter prompter;
    const QString line = QStringList{"MS-123", "Dividend Income", "01/03/05", "01/06/05", "12.00", "", "IBM",
                                     "INTL",   "Preferred Stocks"}
                             .join('\t');
    // The two-digit year 05 is read as 2005. The same line given twice makes two rows, so alike
    // lines of one file are not merged.
    ASSERT_EQ(LoadLines("MSPW", {line, line}), 2);
    EXPECT_EQ(Cell(ColRawTrade, 1), "01/03/2005");
    EXPECT_EQ(Cell(ColRawDate, 1), "01/06/2005");
    EXPECT_TRUE(prompter.Unexpected().empty()) << prompter.Unexpected().front().toStdString();
}

TEST_F(ReaderCases, TabDescriptionsUnknownAreAskedOncePerFile) {
    AnsweringPrompter prompter;
    // An unknown description or security type does not refuse the line, so 3 rows load. The box
    // shows the first text only, while its tally also counts "Other Mystery"; descriptions and
    // security types are tallied apart.
    ASSERT_EQ(LoadLines("MSPW", {MSPWLine("1.00", "01/06/2005", "Mystery", "Odd"),
                                 MSPWLine("2.00", "01/06/2005", "Mystery", "Odd"),
                                 MSPWLine("3.00", "01/06/2005", "Other Mystery", "Odd")}),
              3);
    EXPECT_EQ(prompter.Count("Undefine MS Transaction:\r\nMystery"), 1);
    EXPECT_EQ(prompter.Count("Undefined MS Security Type:\r\nOdd"), 1);
    EXPECT_EQ(prompter.Count("Undefine MS Transaction: 3 record(s)"), 1);
    EXPECT_EQ(prompter.Count("Undefined MS Security Type: 3 record(s)"), 1);
    EXPECT_TRUE(prompter.Unexpected().empty());
    // The description stands in the code cell as it was written, because no code was found for it.
    EXPECT_EQ(Cell(ColRawCode, 3), "Other Mystery");
}

// ---------------------------------------------------------------- CSV fields and lines

TEST(AggregatorSplit, QuotedFieldsReadAsCsv) {
    // A quote opens a quoted field only at the field's start, after blanks at most; in b"c it is
    // an ordinary character. Blanks after a closing quote are dropped, other text is joined on
    // ("x"y gives xy), and outside quotes only leading blanks go. An unclosed quote takes in the
    // rest of the line, commas included.
    const struct {
        const char* line;
        QStringList fields;
        bool complete;
    } cases[] = {
        {R"(a,"say ""hi""",c)", {"a", "say \"hi\"", "c"}, true},
        {R"(a,"x" ,c)", {"a", "x", "c"}, true},
        {R"(a, "1,234.50" ,c)", {"a", "1,234.50", "c"}, true},
        {R"(a,"",c)", {"a", "", "c"}, true},
        {R"(a,b"c,d)", {"a", "b\"c", "d"}, true},
        {R"("x"y,z)", {"xy", "z"}, true},
        {R"(a,,)", {"a", "", ""}, true},
        {R"(  a , b)", {"a ", "b"}, true},
        {R"(a,"open,c)", {"a", "open,c"}, false},
    };
    for (const auto& c : cases) {
        bool complete = true;
        const QStringList f = SplitAggregatorLine(c.line, 0, &complete);
        // The splitter puts an empty element at index 0 so that field numbers start at 1, hence
        // mid(1).
        EXPECT_EQ(f.mid(1), c.fields) << c.line;
        EXPECT_EQ(complete, c.complete) << c.line;
    }
    // The second argument limits how many fields are split off: 1 gives the empty element and the
    // first field only, and 0, as in the loop, gives them all.
    EXPECT_EQ(SplitAggregatorLine(R"("a,b",c,d)", 1), QStringList({"", "a,b"}));
}

TEST_F(ReaderCases, CsvNameWithDoubledQuotesKeepsTheFieldsInPlace) {
    AnsweringPrompter prompter;
    ASSERT_EQ(LoadLines("BAA", {AggregatorLine("\"1,234.50\"", "20050103", "dividend", R"("say ""hi""")")}),
              1);
    EXPECT_EQ(Cell(ColRawName, 1), "say \"hi\"");
    EXPECT_EQ(Cell(ColRawAmount, 1), "1,234.50");
    // The comment is the field right after the name, so finding "note" here shows that the doubled
    // quotes did not shift the fields.
    EXPECT_EQ(Cell(ColRawComment, 1), "note");
    EXPECT_EQ(Cell(ColRawCode, 1), "dv");
}

TEST_F(ReaderCases, CsvLineWithAnUnclosedQuoteIsRefused) {
    AnsweringPrompter prompter;
    QStringList f = AggregatorLine("1.00").split(',');
    f[1] = "\"IBM";
    ASSERT_EQ(LoadLines("BAA", {AggregatorLine("2.00"), f.join(','), AggregatorLine("3.00")}), 2);
    EXPECT_EQ(prompter.Count("A quoted field is not closed:"), 1);
    EXPECT_EQ(prompter.Count("on line 2 of file:"), 1);
    EXPECT_EQ(Cell(ColRawAmount, 2), "3.00");
    EXPECT_TRUE(prompter.Unexpected().empty());
}

TEST_F(ReaderCases, EmptyCsvLinesAreSkipped) {
    AnsweringPrompter prompter;
    const QByteArray line = vb::ToCp1252(AggregatorLine("1.00"));
    SetBrokerId("BAA");
    bool isOFX = false, found = false, header = false;
    // An extra line end at the end, and LF CR line ends.
    LoadTrnFile(Write("a.csv", line + "\r\n" + line + "\r\n\r\n"), "*", false, isOFX, found, header);
    EXPECT_EQ(ReviewGrid().DataRowCnt(), 2);
    PrepareGrid();
    // The bytes are written directly because LoadLines would end the lines with CR LF. In LF CR
    // each of the two characters can end a line, which leaves empty lines between the records;
    // they must give neither rows nor boxes.
    LoadTrnFile(Write("b.csv", line + "\n\r" + line + "\n\r"), "*", false, isOFX, found, header);
    EXPECT_EQ(ReviewGrid().DataRowCnt(), 2);
    EXPECT_TRUE(prompter.boxes.empty());
}

// ---------------------------------------------------------------- the two CS layouts

TEST_F(ReaderCases, CsLayoutIsToldByContent) {
    AnsweringPrompter prompter;
    const QString full = GenericLine("-1000.00", "buy", "0.00");
    QString stripped = full;
    while (stripped.endsWith(' '))
        stripped.chop(1);
    // The interest is right-aligned and ends in column 97, so cutting at 96 leaves it as 0.0. That
    // is still zero, so the line gives one row and no accrued interest row.
    QString noBroker = full.left(96);
    while (noBroker.endsWith(' '))
        noBroker.chop(1);
    const QStringList lines = {
        full,
        stripped.left(102), // trailing blanks stripped
        full.left(103),     // one short
        full + " ",         // one long
        noBroker,           // everything after the interest stripped
        FixedLine("5.00", "010305", "010605", "dv").replace(0, 5, "SCH1 "),
    };
    // Length alone cannot tell the layouts apart, since the first five lines have from 96 to 105
    // characters. They must all read as the 104-character record, and the last as the 89-character
    // one, with its account padded to keep the columns.
    ASSERT_EQ(LoadLines("CS", lines), 6);
    for (int row = 1; row <= 5; ++row) {
        EXPECT_EQ(Cell(ColRawCode, row), "by") << row;
        EXPECT_EQ(Cell(ColRawDate, row), "02/01/2005") << row;
        EXPECT_EQ(Cell(ColRawAmount, row), "-1,000.00") << row;
        EXPECT_EQ(Cell(ColRawSymbol, row), "ABC") << row;
    }
    EXPECT_EQ(Cell(ColRawBroker, 1), "SCHW");
    EXPECT_EQ(Cell(ColRawBroker, 2), "SCHW");
    EXPECT_EQ(Cell(ColRawCode, 6), "dv");
    EXPECT_EQ(Cell(ColRawDate, 6), "01/06/2005");
    EXPECT_TRUE(prompter.Unexpected().empty()) << prompter.Unexpected().front().toStdString();
}

TEST_F(ReaderCases, CsLinesOfNeitherLayoutGetOneMessage) {
    AnsweringPrompter prompter;
    // Only the 104-character line loads. The box quotes the first misfit and its line number; the
    // two after it, even the bare account "SCH1", are only counted, which makes 3.
    ASSERT_EQ(
        LoadLines("CS", {"SCH1     garbage line", GenericLine("1.00"), "SCH1     more garbage", "SCH1"}), 1);
    EXPECT_EQ(prompter.Count(
                  "This line fits neither record layout:\r\nSCH1     garbage line\r\non line 1 of file:"),
              1);
    EXPECT_EQ(prompter.Count("Unknown record layout: 3 record(s)"), 1);
    EXPECT_TRUE(prompter.Unexpected().empty());
}

TEST_F(ReaderCases, UnknownGenericTypeIsAskedOncePerFile) {
    AnsweringPrompter prompter;
    // The rows are kept with an empty code, unlike the tab reader, which puts the unknown text
    // there. The tally counts lines and not distinct types: xyz, abc and xyz make 3.
    ASSERT_EQ(
        LoadLines("CS", {GenericLine("1.00", "xyz"), GenericLine("2.00", "abc"), GenericLine("3.00", "xyz")}),
        3);
    EXPECT_EQ(prompter.Count("Invalid Schwab Generic Transaction code:\r\nxyz\r\non row: 1"), 1);
    EXPECT_EQ(prompter.Count("Invalid Schwab Generic Transaction code: 3 record(s)"), 1);
    EXPECT_TRUE(prompter.Unexpected().empty());
    EXPECT_EQ(Cell(ColRawCode, 3), "");
}

// ---------------------------------------------------------------- long inputs

TEST_F(ReaderCases, OneMegabyteQuotedCsvLineSplitsRight) {
    // 45,000 quoted fields with a comma and doubled quotes inside each.
    QStringList fields;
    for (int i = 0; i < 45000; ++i)
        fields << QStringLiteral("\"field,%1 \"\"q\"\" ...\"").arg(i, 5, 10, QLatin1Char('0'));
    const QString line = fields.join(',');
    // Each field has 23 characters, so with the commas the line is 45,000 * 24 - 1 = 1,079,999
    // characters long. The check guards the test's own size should the field text be changed.
    ASSERT_GT(line.size(), 1000000);
    const QStringList f = SplitAggregatorLine(line);
    // One more than the 45,000 fields, for the empty element at index 0.
    ASSERT_EQ(f.size(), 45001);
    EXPECT_EQ(f[1], "field,00000 \"q\" ...");
    EXPECT_EQ(f[45000], "field,44999 \"q\" ...");
}

TEST_F(ReaderCases, EightyThousandCommentLinesJoinInOrder) {
    AnsweringPrompter prompter;
    QByteArray bytes = vb::ToCp1252(FixedLine("1.00")) + "\r\n";
    QString expected;
    for (int i = 0; i < 80000; ++i) {
        QString c(80, QLatin1Char(' '));
        Put(c, 1, "ACCT1");
        Put(c, 10, "xc");
        Put(c, 13, "010305");
        const QString text = QStringLiteral("note %1").arg(i);
        Put(c, 20, text);
        bytes += vb::ToCp1252(c) + "\r\n";
        // The texts are joined by one blank, with none before the first. Because each text carries
        // its number, a lost, doubled or misplaced comment would break the comparison.
        expected += (i ? " " : "") + text;
    }
    SetBrokerId("TA");
    bool isOFX = false, found = false, header = false;
    LoadTrnFile(Write("long.txt", bytes), "*", false, isOFX, found, header);
    ASSERT_EQ(ReviewGrid().DataRowCnt(), 1);
    EXPECT_EQ(Cell(ColRawComment, 1), expected);
}

// ---------------------------------------------------------------- unposted file

TEST_F(ReaderCases, UnpostedFileRoundTripsEveryText) {
    AnsweringPrompter prompter;
    const QStringList texts = {
        "say \"hi\", then \"\"bye\"\"",
        "line one\nline two",
        "windows\r\nbreak and a lone\rCR",
        "back\\slash \\n not a break",
        "\u0141\u00f3d\u017a \u4e2d\u6587",
        "\u0391\u03b8\u03ae\u03bd\u03b1 \u0645\u0631\u062d\u0628\u0627 \U0001F600",
        "encoding:utf-8",
        "\"",
        ",",
        "  blanks kept  ",
    };
    BeginTrnRow();
    SetCellText(ColRawAccount, "ACCT1");
    SetCellText(ColRawCode, "dp");
    SetCellText(ColRawDate, "01062005");
    SetCellText(ColRawAmount, "12.5");
    int col = ColRawComment;
    for (int i = 0; i < texts.size(); ++i) {
        // Every text in the comment of a row of its own, and one row with texts in each text column.
        if (i > 0) {
            BeginTrnRow();
            SetCellText(ColRawAccount, "ACCT1");
        }
        // The first text goes into the row begun above, beside its code, date and amount; each
        // later text gets its own row. With the mixed row added below, that makes 11 rows.
        SetCellText(col, texts[i]);
    }
    BeginTrnRow();
    // This list and the texts are paired by index and both have ten entries; a text added to one
    // needs its partner in the other.
    const int textCols[] = {ColRawAccount, ColRawCode,   ColRawSecType, ColRawSymbol,  ColRawCusip,
                            ColRawName,    ColRawBroker, ColRawMarker,  ColRawComment, ColRawCheckNo};
    for (int i = 0; i < 10; ++i)
        SetCellText(textCols[i], texts[i]);
    const int rows = ReviewGrid().DataRowCnt();
    // The shown cells are copied before saving, because the grid is cleared before the file is
    // read back. Comparing shown text with shown text covers the amount as well, whatever form the
    // grid gives it.
    std::vector<QStringList> before;
    for (int r = 1; r <= rows; ++r) {
        QStringList row;
        for (int c = 1; c <= 16; ++c)
            row << Cell(c, r);
        before.push_back(row);
    }
    const QString path = m_dir.filePath("rows.unp");
    ASSERT_TRUE(SaveUnposted(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file begins with the UTF-8 byte order mark. It also tells the loader that breaks and
    // backslashes are escaped: a file without it is read without undoing escapes.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes.count("\r\n"), rows); // one line per row: the breaks inside are escaped

    PrepareGrid();
    SetBrokerId("TA");
    bool isOFX = false, found = false, header = false;
    LoadTrnFile(path, "*", false, isOFX, found, header);
    // A fatal check, because the loops below index the saved copy by row number.
    ASSERT_EQ(ReviewGrid().DataRowCnt(), rows);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 16; ++c)
            EXPECT_EQ(Cell(c, r), before[r - 1][c - 1]) << "row " << r << " col " << c;
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(ReaderCases, OldUnpostedFilesStillReadAsWindows1252) {
    AnsweringPrompter prompter;
    QByteArray old =
        "\"A1\",\"dp\",\"01/04/2005\",\"\",\"\",\"\",\"5\",\"Caf\xE9 \\n\",\"\",\"\",\"\",\"\",\"\","
        "\"encoding:utf-8\",\"\",\"\"\r\n";
    SetBrokerId("TA");
    bool isOFX = false, found = false, header = false;
    LoadTrnFile(Write("old.unp", old), "*", false, isOFX, found, header);
    ASSERT_EQ(ReviewGrid().DataRowCnt(), 1);
    // No escapes in a file without the mark: the backslash stays as it was written.
    EXPECT_EQ(Cell(ColRawName, 1), "Caf\u00e9 \\n");
}

// A kept line an earlier version wrote holds its numbers as the statement wrote them: they read
// as the statement's rows do. One that cannot be read stops the file with a box naming the line:
// none of its rows comes up (a row of 0.00 would be posted as a correction to nothing), and the
// file is left as it is.
TEST_F(ReaderCases, KeptNumbersReadAsTheStatementsOrStopTheFile) {
    // The amount is the seventh of sixteen fields, the quantity the ninth and the commission the
    // eleventh; the others are the same in each line, so only the numbers can decide the result.
    const auto line = [](const QString& amount, const QString& qty = "", const QString& commission = "") {
        return "\"A1\",\"dp\",\"01/04/2005\",\"\",\"\",\"\",\"" + amount + "\",\"SHOP\",\"" + qty + "\",\"\",\"" +
               commission + "\",\"\",\"\",\"\",\"\",\"\"";
    };
    {
        AnsweringPrompter prompter;
        ASSERT_EQ(LoadLines("TA",
                            {line("(12.50)"), line("$1,234.50", "(3)", "USD 1.50"), line("12.50-"), line("1.234,56"),
                             line("7.25"), line("", "10")},
                            "*", "old.unp"),
                  6);
        // The last line has 10 shares and no amount. It loads with the cell left empty, not as
        // 0.00, although its code is dp.
        const char* amounts[] = {"-12.50", "1,234.50", "-12.50", "1,234.56", "7.25", ""};
        for (int r = 1; r <= 6; ++r)
            EXPECT_EQ(Cell(ColRawAmount, r), amounts[r - 1]) << r;
        // Compared as numbers because only the value matters here: "(3)" is -3 and "USD 1.50" is
        // 1.5.
        EXPECT_DOUBLE_EQ(vb::Val(Cell(ColRawQty, 2)), -3);
        EXPECT_DOUBLE_EQ(vb::Val(Cell(ColRawCommission, 2)), 1.5);
        EXPECT_TRUE(prompter.boxes.empty());
    }
    for (const char* bad : {"12.50 EUR", "12,50", "abc"}) {
        AnsweringPrompter prompter;
        const QString path = Write("bad.unp", vb::ToCp1252(line("5.00") + "\r\n" + line(bad) + "\r\n" + line("6.00")));
        PrepareGrid();
        SetBrokerId("TA");
        bool isOFX = false, found = false, header = false;
        LoadTrnFile(path, "*", false, isOFX, found, header);
        EXPECT_EQ(ReviewGrid().DataRowCnt(), 0) << bad;
        EXPECT_EQ(prompter.Count(QString("The amount is ")), 1) << bad;
        EXPECT_EQ(prompter.Count(QString(bad) + "\r\non line 2 of file:\r\n" + path), 1) << bad;
        EXPECT_EQ(prompter.Count("None of the rows kept in this file was loaded; the file is left as it is."), 1)
            << bad;
        EXPECT_TRUE(prompter.Unexpected().empty()) << bad;
    }
}

TEST_F(ReaderCases, EncodingIsDeclaredOnlyInAnOfxHeader) {
    QStringList lines;
    int err = 0;
    QString text;
    // A CSV line whose memo reads like a declaration stays Windows-1252.
    const QString csv = Write("memo.csv", "AGG1,Caf\xE9,encoding:utf-8\r\n");
    ASSERT_TRUE(ReadStatementLines(csv, lines, err, text));
    EXPECT_EQ(lines.value(0), "AGG1,Caf\u00e9,encoding:utf-8");
    // The same word in an OFX file's data, after <OFX>, decides nothing either.
    const QString data = Write("data.ofx", "OFXHEADER:100\r\nENCODING:USASCII\r\n\r\n<OFX><MEMO>Caf\xE9 "
                                           "ENCODING:UTF-8</OFX>\r\n");
    ASSERT_TRUE(ReadStatementLines(data, lines, err, text));
    EXPECT_TRUE(lines.last().contains("Caf\u00e9"));
    // In the header it does, in either OFX form.
    const QString sgml =
        Write("h.ofx", "OFXHEADER:100\r\nENCODING:UTF-8\r\n\r\n<OFX><MEMO>Caf\xC3\xA9</OFX>\r\n");
    ASSERT_TRUE(ReadStatementLines(sgml, lines, err, text));
    EXPECT_TRUE(lines.last().contains("Caf\u00e9"));
    const QString xml =
        Write("x.ofx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<?OFX OFXHEADER=\"200\"?>\r\n"
                       "<OFX><MEMO>Caf\xC3\xA9</MEMO></OFX>\r\n");
    ASSERT_TRUE(ReadStatementLines(xml, lines, err, text));
    EXPECT_TRUE(lines.last().contains("Caf\u00e9"));
}

} // namespace
