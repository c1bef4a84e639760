// The engine's own statement readers from byte-exact fixtures: the aggregator CSV, the
// fixed-record and 104-character files, the tab-separated export, and the unposted file's
// round trip; and the loader's choices (accounts, daily files, messages).
#include "engine/core/engine_hooks.h"
#include "engine/readers/kept_file_names.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/post_driver.h"
#include "engine/readers/statement_archive.h"
#include "engine/readers/reader_hooks.h"
#include "engine/review/row_writers.h"
#include "engine/readers/statement_readers.h"
#include "engine/rows/stmt_context.h"
#include "engine/posting/stock_splits.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "engine/readers/unposted_file.h"
#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"
#include "support/answering_prompter.h"
#include "support/plain_user.h"
#include "shell/program_end.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <sys/stat.h>

using namespace mv;

// Texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using testsupport::AnsweringPrompter;

const QString kFixtures = QStringLiteral(MARAVEL_SOURCE_DIR "/tests/fixtures/readers/");

class EngineReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", m_dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", m_dir.path().toUtf8());
        LoadTrnCodes();
        TrnEngineHooks().isOFXBroker = [](const QString& id) { return id == "OFX"; };
        TrnEngineHooks().isQIFBroker = [](const QString& id) { return id == "QIF"; };
        PrepareGrid();
    }
    // Hooks that point at this test (the open-file tests' menus and window) go with it.
    void TearDown() override {
        ResetTrnReaderHooks();
        ResetStatementReaderMessages();
    }
    static void PrepareGrid() {
        auto& g = ReviewGrid();
        g.Reset();
        g.SetMaxCols(16);
        SetupBrokerColumns();
    }
    int Load(const QString& path, const QString& brokerId, const QString& acct) {
        SetBrokerId(brokerId);
        SetBrokerAcctNo(acct);
        bool isOFX = false, found = false, header = false;
        LoadTrnFile(path, acct, false, isOFX, found, header);
        return ReviewGrid().DataRowCnt();
    }
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QString Cell(int col, int row) { return ReviewGrid().CellText(col, row); }
    static QStringList Row(int row) {
        QStringList r;
        for (int col = 1; col <= 16; ++col)
            r << Cell(col, row);
        return r;
    }
    QTemporaryDir m_dir;
    AnsweringPrompter prompter;
};

// ---------------------------------------------------------------- aggregator

TEST_F(EngineReaderTest, AggregatorRowsFromTheFixture) {
    ASSERT_EQ(Load(kFixtures + "aggregator.csv", "BAA", "AGG1"), 5);
    struct Expect {
        const char* code;
        const char* amount;
        const char* symbol;
        const char* cusip;
        double qty;
    };
    const Expect rows[] = {
        {"by", "0.00", "IBM", "", 5},           // dividend, amount 0, quantity 5: a buy
        {"dp", "1,234.50", "", "459200101", 0}, // withdrawal with a positive amount: a deposit
        {"sl", "0.00", "", "", 10},             // transfer out of shares: no money comes
        {"sl", "1,000.00", "", "", 10},         // sell: quantity made positive, "$1,000.00" whole
        {"wd", "12.00", "", "", 0},             // deposit in parentheses: a withdrawal
    };
    for (int i = 0; i < 5; ++i) {
        const int row = i + 1;
        EXPECT_EQ(Cell(ColRawCode, row), rows[i].code) << row;
        EXPECT_EQ(Cell(ColRawAmount, row), rows[i].amount) << row;
        EXPECT_EQ(Cell(ColRawSymbol, row), rows[i].symbol) << row;
        EXPECT_EQ(Cell(ColRawCusip, row), rows[i].cusip) << row;
        EXPECT_DOUBLE_EQ(CellLeadingNumber(Cell(ColRawQty, row)), rows[i].qty) << row;
        EXPECT_EQ(Cell(ColRawBroker, row), "BAA");
        EXPECT_EQ(Cell(ColRawAccount, row), "AGG1");
    }
    EXPECT_EQ(Cell(ColRawDate, 1), "01/03/2005");
    EXPECT_EQ(Cell(ColRawTrade, 1), "01/04/2005");
    EXPECT_EQ(Cell(ColRawName, 1), "IBM DIV");
    EXPECT_EQ(Cell(ColRawComment, 1), "upper type");
    EXPECT_EQ(Cell(ColRawTrade, 2), "");
}

TEST_F(EngineReaderTest, AggregatorAllAccountsSkipsHeaderAndAsksAboutUnknownType) {
    ASSERT_EQ(Load(kFixtures + "aggregator.csv", "BAA", "*"), 6);
    EXPECT_EQ(Cell(ColRawCode, 6), "");
    EXPECT_EQ(Cell(ColRawDate, 6), "01/10/2005");
    ASSERT_EQ(prompter.Count("Invalid ByAllAccounts Transaction code:\r\nbogus\r\non row: 6"), 1);
}

// A line's signed amount gives its direction; an amount of 0 gives none, and the line's type
// does (a booked deposit corrected to nothing stays that deposit).
TEST_F(EngineReaderTest, AggregatorLineOfNothingGoesTheWayOfItsType) {
    const struct {
        const char* type;
        const char* amount;
        const char* code;
        const char* shown;
    } cases[] = {
        {"deposit", "0", "dp", "0.00"},      {"income", "0.00", "dp", "0.00"},   {"credit", "-0.00", "dp", "0.00"},
        {"withdrawal", "0", "wd", "0.00"},   {"fee", "0.00", "wd", "0.00"},      {"deposit", "(12.00)", "wd", "12.00"},
        {"withdrawal", "5.00", "dp", "5.00"}, {"deposit", "5.00", "dp", "5.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.amount);
        PrepareGrid();
        const QByteArray line = QByteArray("AGG1,,,,,,,,") + c.type + ",20260313,,0,0,," + c.amount +
                                ",,,,,,,,,,,,,,,,,,,,,Interest,\n";
        ASSERT_EQ(Load(Write("zero.csv", line), "BAA", "AGG1"), 1);
        EXPECT_EQ(Cell(ColRawCode, 1), c.code);
        EXPECT_EQ(Cell(ColRawAmount, 1), c.shown);
    }
}

// A split line (its quantity the shares it gives) and shares transferred in are rows of their
// own kind, not buys: their rows carry the kind in the type column, as an OFX statement's do.
TEST_F(EngineReaderTest, AggregatorSplitsAndTransfersInAreToldFromBuys) {
    const struct {
        const char* type;
        const char* qty;
        const char* amount;
        const char* marker;
        bool split, transferIn;
    } cases[] = {
        {"split", "70", "0", "<SPLIT>", true, false},
        {"transfer", "50", "0", "<TRANSFER>", false, true},
        {"buy", "5", "-50", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        PrepareGrid();
        const QByteArray line = QByteArray("AGG1,ACME,TICKER,,,,,,") + c.type + ",20260313,,0," + c.qty + ",," +
                                c.amount + ",,,,,,,,,,,,,,,,,,,,,ACME,\n";
        ASSERT_EQ(Load(Write("kinds.csv", line), "BAA", "AGG1"), 1);
        EXPECT_EQ(Cell(ColRawCode, 1), "by");
        EXPECT_EQ(Cell(ColRawMarker, 1).trimmed(), c.marker);
        EXPECT_EQ(IsStockSplitRow(1), c.split);
        EXPECT_EQ(IsTransferInRow(1), c.transferIn);
    }
}

TEST_F(EngineReaderTest, AggregatorTransferTable) {
    const struct {
        const char* qty;
        const char* amount;
        const char* code;
        int sign;
    } cases[] = {{"0", "-50", "wd", 1}, {"10", "-50", "sl", -1}, {"10", "50", "by", 1}};
    for (const auto& c : cases) {
        int sign = 1;
        EXPECT_EQ(AggregatorTypeToCode("transfer", c.qty, c.amount, sign), c.code);
        EXPECT_EQ(sign, c.sign);
    }
    const struct {
        const char* text;
        double value;
    } numbers[] = {{"1,234.50", 1234.5}, {"$1,234.50", 1234.5}, {"(12.00)", -12}, {"-7", -7}, {"", 0}};
    for (const auto& n : numbers)
        EXPECT_DOUBLE_EQ(AggregatorNumber(n.text), n.value) << n.text;
}

// ---------------------------------------------------------------- fixed records

TEST_F(EngineReaderTest, FixedRecordsWithCommentsAndSettlementDates) {
    ASSERT_EQ(Load(kFixtures + "fixed.txt", "TA", "ACCT1"), 3);
    EXPECT_EQ(Cell(ColRawAccount, 1), "ACCT1   ");
    EXPECT_EQ(Cell(ColRawCode, 1), "by");
    EXPECT_EQ(Cell(ColRawTrade, 1), "01/03/2005");
    EXPECT_EQ(Cell(ColRawDate, 1), "01/06/2005");
    EXPECT_EQ(Cell(ColRawSecType, 1), "cs");
    EXPECT_EQ(Cell(ColRawSymbol, 1), "IBM");
    EXPECT_EQ(Cell(ColRawAmount, 1), "-1,000.00");
    EXPECT_EQ(Cell(ColRawName, 1), "CASH");
    EXPECT_EQ(Cell(ColRawBroker, 1), "BRK    ");
    EXPECT_EQ(Cell(ColRawMarker, 1), "*");
    // The comment lines join; the trailer adds one blank.
    EXPECT_EQ(Cell(ColRawComment, 1), "first note  second note");
    // Blank settlement: the trade date. A "; " line of the same account joins the last row.
    EXPECT_EQ(Cell(ColRawDate, 2), "01/07/2005");
    EXPECT_EQ(Cell(ColRawComment, 2), "orphan comment");
    // Character 88 not blank: the trade date.
    EXPECT_EQ(Cell(ColRawDate, 3), "01/10/2005");
    // The short line at the end is refused, counted and reported; nothing is lost before it.
    EXPECT_EQ(SkippedRecordCount(), 1);
    EXPECT_EQ(prompter.Count("1 transaction(s) without a date were skipped"), 1);
}

TEST_F(EngineReaderTest, FixedCommentAfterAnotherAccountOpensItsOwnRow) {
    ASSERT_EQ(Load(kFixtures + "fixed.txt", "TA", "*"), 5);
    EXPECT_EQ(Cell(ColRawAccount, 3), "ACCT2   ");
    EXPECT_EQ(Cell(ColRawCode, 4), "; ");
    EXPECT_EQ(Cell(ColRawDate, 4), "01/09/2005");
    EXPECT_EQ(Cell(ColRawComment, 4), "orphan comment");
    // A sale's quantity stays as the file has it in a fixed record.
    EXPECT_DOUBLE_EQ(CellLeadingNumber(Cell(ColRawQty, 3)), -5);
    // The file's line without a date is told, once.
    EXPECT_EQ(prompter.Count("1 transaction(s) without a date were skipped in file:"), 1);
}

TEST_F(EngineReaderTest, FixedRecordOfExactly87CharactersTakesItsSettlementDate) {
    QString line = QString("ACCT1    by 010305 cs IBM          -1000.00").leftJustified(80, ' ') + " 020305";
    ASSERT_EQ(line.size(), 87);
    bool stop = false;
    ReadFixedRecord(line, stop);
    EXPECT_EQ(Cell(ColRawDate, 1), "02/03/2005");
}

TEST_F(EngineReaderTest, SBContinuationLineTakesTheAccountBefore) {
    const QByteArray text =
        "ACCT1    by 010305 cs IBM          -1000.00CASH              10BRK          9.95\r\n"
        ";        xc 010305 continued\r\n";
    ASSERT_EQ(Load(Write("sb.txt", text), "SB", "ACCT1"), 1);
    EXPECT_EQ(Cell(ColRawComment, 1), "continued");
}

TEST_F(EngineReaderTest, GenericRecordsWithAccruedInterest) {
    ASSERT_EQ(Load(kFixtures + "cs104.txt", "CS", "*"), 3);
    EXPECT_EQ(Cell(ColRawAccount, 1), "SCH1    ");
    EXPECT_EQ(Cell(ColRawCode, 1), "by");
    EXPECT_EQ(Cell(ColRawDate, 1), "02/01/2005");
    EXPECT_EQ(Cell(ColRawSymbol, 1), "BOND1");
    EXPECT_EQ(Cell(ColRawBroker, 1), "SCHW");
    EXPECT_EQ(Cell(ColRawComment, 1), "");
    // The interest row: account trimmed, broker as it stands.
    EXPECT_EQ(Cell(ColRawCode, 2), "ai");
    EXPECT_EQ(Cell(ColRawAccount, 2), "SCH1");
    EXPECT_EQ(Cell(ColRawAmount, 2), "-12.50");
    EXPECT_EQ(Cell(ColRawBroker, 2), "SCHW  ");
    // The comment line goes to the last row.
    EXPECT_EQ(Cell(ColRawComment, 2), "bond comment");
    // An unknown type: an empty code after the box.
    EXPECT_EQ(Cell(ColRawCode, 3), "");
    EXPECT_EQ(prompter.Count("Invalid Schwab Generic Transaction code:\r\nXYZ\r\non row: 3"), 1);
}

// ---------------------------------------------------------------- MSPW

TEST_F(EngineReaderTest, TabSeparatedExport) {
    ASSERT_EQ(Load(kFixtures + "mspw.txt", "MSPW", "MS-123"), 3);
    EXPECT_EQ(Cell(ColRawAccount, 1), "MS-123");
    EXPECT_EQ(Cell(ColRawCode, 1), "by");
    EXPECT_EQ(Cell(ColRawAmount, 1), "1,234.50");
    EXPECT_EQ(Cell(ColRawSecType, 1), "ps");
    EXPECT_EQ(Cell(ColRawComment, 1), "Purchase");
    EXPECT_EQ(Cell(ColRawTrade, 1), "01/03/2005");
    EXPECT_EQ(Cell(ColRawDate, 1), "01/06/2005");
    EXPECT_EQ(Cell(ColRawName, 1), "INTL BUS");
    // Deposit in parentheses: a withdrawal of the positive amount; no ")" still finds the account.
    EXPECT_EQ(Cell(ColRawAccount, 2), "MS-123");
    EXPECT_EQ(Cell(ColRawCode, 2), "wd");
    EXPECT_EQ(Cell(ColRawAmount, 2), "100.00");
    // The line without a settlement date is refused and counted; the line after it loads.
    EXPECT_EQ(Cell(ColRawDate, 3), "01/05/2005");
    EXPECT_EQ(SkippedRecordCount(), 1);
    EXPECT_EQ(prompter.Count("1 transaction(s) without a date were skipped in file:"), 1);
}

TEST_F(EngineReaderTest, MSPWAccountField) {
    EXPECT_EQ(MSPWLineAcctNo("Joint (MS-123)\tx"), "MS-123");
    EXPECT_EQ(MSPWLineAcctNo("Joint (MS-123\tx"), "MS-123");
    EXPECT_EQ(MSPWLineAcctNo("MS-123\tx"), "MS-123");
}

// Shares moved in or out with no money (a holding transferred, a merger's or name change's
// shares exchanged for nothing) are transfers of shares, told apart from cash and from trades by
// their row's type: in, the amount is their cost; out, no money comes, whatever value the line
// gives. A line that moves money stays what its words say.
TEST_F(EngineReaderTest, SharesMovedWithoutMoneyAreTransfers) {
    const struct {
        const char* broker;
        const char* line;
        const char* code;
        double amount, qty;
        bool in, out;
    } cases[] = {
        {"BAA", "AGG1,ACME,TICKER,,,,,,transfer,20260313,,0,30,,-1500,,,,,,,,,,,,,,,,,,,,,ACME,\n", "sl", 0,
         30, false, true},
        {"BAA", "AGG1,ACME,TICKER,,,,,,transfer,20260313,,0,50,,625,,,,,,,,,,,,,,,,,,,,,ACME,\n", "by", 625,
         50, true, false},
        {"MSPW",
         "MS-123\tTRANSFER HOLDING\t03/13/2026\t03/13/2026\t625.00\t50\tZETA\tZETA FUND\tPreferred Stocks\n",
         "by", 625, 50, true, false},
        {"MSPW",
         "MS-123\tTRANSFER HOLDING\t03/13/2026\t03/13/2026\t\t-30\tACME\tACME CORP\tPreferred Stocks\n", "sl",
         0, 30, false, true},
        {"MSPW",
         "MS-123\tLONG NAMECHG OUT\t03/13/2026\t03/13/2026\t0\t70\tACME\tACME CORP\tPreferred Stocks\n", "sl",
         0, 70, false, true},
        {"MSPW", "MS-123\tLONG NAMECHG IN\t03/13/2026\t03/13/2026\t\t35\tNEWCO\tNEWCO\tPreferred Stocks\n",
         "by", 0, 35, true, false},
        {"MSPW",
         "MS-123\tDEBIT EXCHANGED\t03/13/2026\t03/13/2026\t100.00\t10\tACME\tACME CORP\tPreferred Stocks\n",
         "sl", 100.00, 10, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        PrepareGrid();
        ASSERT_EQ(Load(Write("moved.txt", c.line), c.broker, QString(c.broker) == "BAA" ? "AGG1" : "MS-123"),
                  1);
        EXPECT_EQ(Cell(ColRawCode, 1), c.code);
        EXPECT_DOUBLE_EQ(CellLeadingNumber(Cell(ColRawAmount, 1).remove(',')), c.amount);
        EXPECT_DOUBLE_EQ(CellLeadingNumber(Cell(ColRawQty, 1).remove(',')), c.qty);
        EXPECT_EQ(IsTransferInRow(1), c.in);
        EXPECT_EQ(IsTransferOutRow(1), c.out);
    }
}

// ---------------------------------------------------------------- unposted file

TEST_F(EngineReaderTest, UnpostedRoundTripKeepsSixteenColumns) {
    bool stop = false;
    ReadFixedRecord("ACCT1    by 010305 cs IBM          -1000.00CASH              10BRK          9.95", stop);
    SetCurrentTrnRow(1);
    SetCellText(ColRawComment, "with, comma and \"quotes\"");
    SetCellText(ColMatchNo, "7");
    BeginTrnRow();
    SetCellText(ColRawAccount, "ACCT1");
    SetCellText(ColRawCode, "dp");
    SetCellDate(ColRawDate, "020305");
    BeginTrnRow();
    SetCellText(ColRawAccount, "HIDDEN");
    ReviewGrid().SetRowHiddenAt(3, true);
    const QStringList first = Row(1), second = Row(2);
    const QString path = m_dir.filePath("stmt.unp");
    ASSERT_TRUE(SaveUnposted(path));
    EXPECT_EQ(GetStatusText(), "Saved Unposted Transactions to file:" + path + " with 2 Transactions.");
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions())
        << "a statement's rows are for their owner only";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.count("\r\n"), 2);
    EXPECT_TRUE(bytes.contains("\"with, comma and \"\"quotes\"\"\""));
    PrepareGrid();
    ASSERT_EQ(Load(path, "TA", "acct1"), 2);
    EXPECT_EQ(Row(1), first);
    EXPECT_EQ(Row(2), second);
}

// A new kept file is for its owner only, unless its folder is shared by the group (the
// household's accounts download into it and keep their rows in the one file); never for others.
TEST_F(EngineReaderTest, ANewKeptFileIsSharedOnlyAsItsFolderIs) {
    bool stop = false;
    ReadFixedRecord("ACCT1    by 010305 cs IBM          -1000.00CASH              10BRK          9.95", stop);
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    const QFileDevice::Permissions group = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup;
    const QFileDevice::Permissions other = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const struct {
        const char* folder;
        QFileDevice::Permissions mode;
        QFileDevice::Permissions fileGroup;
    } cases[] = {
        {"private", owner, {}},
        {"readable", owner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                         QFileDevice::ExeOther,
         {}},
        {"shared", owner | group, QFileDevice::ReadGroup | QFileDevice::WriteGroup},
        // A folder everyone may write (/tmp-like) is no household's: the writer's whole primary
        // group must not read the rows.
        {"open", owner | group | other, {}},
        {"open, sticky", owner | group | other, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = m_dir.filePath(c.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::setPermissions(folder, c.mode));
        if (QByteArray(c.folder).contains("sticky"))
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
        const QString path = folder + "/stmt.unp";
        ASSERT_TRUE(SaveUnposted(path));
        EXPECT_EQ(QFile::permissions(path) & (group | other), c.fileGroup);
    }
}

// The archive of a kept file is a copy as open as the kept file (the household's rows are not
// opened to every user), and an earlier archive of that name is never written over: the copy
// takes the next free name, which still names the statement's kept file.
TEST_F(EngineReaderTest, AKeptFilesArchiveIsAsOpenAsItAndNeverGoesOverAnEarlierOne) {
    int failed = 0;
    for (const mode_t mode : {mode_t(0600), mode_t(0640)}) {
        SCOPED_TRACE(mode);
        const QString kept = Write("stmt.unp", "rows\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), mode), 0);
        QFile::remove(m_dir.filePath("stmt.un9.un9"));
        const QString earlier = Write("stmt.un9", "earlier\r\n");
        SetTrnFileName(kept, failed);
        ArchiveTrnFile();
        const QString copy = m_dir.filePath("stmt.un9.un9");
        EXPECT_EQ(GetTrnFileName(), copy);
        EXPECT_EQ(UnpostedFileName(), kept);
        QFile e(earlier), c(copy);
        ASSERT_TRUE(e.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly));
        EXPECT_EQ(e.readAll(), "earlier\r\n");
        EXPECT_EQ(c.readAll(), "rows\r\n");
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
    }
}

// A statement in a folder the user may not enter (a member outside the household's group) is
// not "missing": the box names the folder and why.
TEST_F(EngineReaderTest, AStatementBehindAFolderTheUserCannotEnterNamesTheFolder) {
    const QString closed = m_dir.filePath("household");
    ASSERT_TRUE(QDir().mkpath(closed));
    const QString path = Write("household/stmt.prn", "ACCT1    by 010305 cs IBM\r\n");
    ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::Permissions()));
    {
        const testsupport::PlainUserPermissions plain;
        AnsweringPrompter prompter;
        EXPECT_EQ(Load(path, "CS", "ACCT1"), 0);
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_EQ(prompter.Count("You have no right to open the folder " + closed), 1) << prompter.boxes[0].toStdString();
        EXPECT_EQ(prompter.Count("File not found"), 0);
    }
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(EngineReaderTest, UnpostedFileWithoutDoublingStillReads) {
    const QByteArray old =
        "\"A1\",\"by\",\"1/3/05\",\"cs\",\"IBM\",\"\",\"1,000.00\",\"say \"hi\" there\","
        "\"10\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
        "\"B2\",\"dp\",\"01/04/2005\",\"\",\"\",\"\",\"5\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
    ASSERT_EQ(Load(Write("old.unp", old), "TA", "a-1"), 1);
    EXPECT_EQ(Cell(ColRawDate, 1), "01/03/2005");
    EXPECT_EQ(Cell(ColRawAmount, 1), "1,000.00");
    EXPECT_EQ(Cell(ColRawName, 1), "say \"hi\" there");
    PrepareGrid();
    EXPECT_EQ(Load(m_dir.filePath("old.unp"), "TA", "*"), 2);
}

TEST_F(EngineReaderTest, UnpostedNameInCapitalsIsNotAnUnpostedFile) {
    const QByteArray line = "\"A1\",\"by\",\"01/03/2005\"\r\n";
    EXPECT_EQ(Load(Write("x.unp", line), "TA", "*"), 1);
    PrepareGrid();
    // Read as a fixed-record file instead, whose date at characters 13-18 is no date.
    EXPECT_EQ(Load(Write("x.UNP", line), "TA", "*"), 0);
    EXPECT_EQ(prompter.Count("Converting date1/03/2"), 1);
    // The kept file's short line is told as such; the other reading's dateless line is counted.
    EXPECT_EQ(prompter.Count("This line has 3 of the 16 fields of an unposted line:"), 1);
    EXPECT_EQ(prompter.Count("1 transaction(s) without a date were skipped in file:"), 1);
}

// A line with more fields than the format reads its sixteen and ignores the rest; one with too
// few still gives its row, and the user is told the line and what it lacks.
TEST_F(EngineReaderTest, UnpostedLinesWithMoreOrFewerFields) {
    QByteArray longLine;
    // (Fields 7, 9 and 11 hold numbers: a kept number that does not read stops the file.)
    for (int i = 1; i <= 17; ++i)
        longLine += (i == 7 || i == 9 || i == 11 ? "\"" : "\"f") + QByteArray::number(i) + "\",";
    longLine.chop(1);
    const QByteArray text = longLine + "\r\n\"A\",\"dp\",\"01/04/2005\"\r\n\r\n" + longLine + "\r\n";
    EXPECT_EQ(Load(Write("long.unp", text), "TA", "*"), 3);
    EXPECT_EQ(prompter.Count(" while reading transaction file "), 0);
    EXPECT_EQ(Cell(1, 1), "f1");
    EXPECT_EQ(Cell(15, 1), "f15");
    EXPECT_EQ(ReviewGrid().CellText(16, 1), "f16");
    EXPECT_EQ(Cell(ColRawCode, 2), "dp");
    EXPECT_EQ(Cell(ColRawDate, 2), "01/04/2005");
    EXPECT_EQ(Cell(ColRawAmount, 2), "");
    EXPECT_EQ(Cell(1, 3), "f1");
    EXPECT_EQ(prompter.Count(
                  "This line has 3 of the 16 fields of an unposted line:\r\n\"A\",\"dp\",\"01/04/2005\"\r\n"
                  "on line 2 of file:"),
              1);
    EXPECT_EQ(prompter.Count("Missing: fields 4 Security, 5 Symbol"), 1);
    EXPECT_EQ(prompter.Count("16 Match number. The row was loaded with them empty."), 1);
}

TEST_F(EngineReaderTest, SavingAnEmptyGridTouchesNothing) {
    const QString path = Write("keep.unp", "old\r\n");
    EXPECT_FALSE(SaveUnposted(path));
    EXPECT_EQ(GetStatusText(), "No transactions to save.");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old\r\n");
}

// ---------------------------------------------------------------- the loader

TEST_F(EngineReaderTest, UnreadableOrEmptyFileLeavesTheGridAsItWas) {
    bool stop = false;
    ReadFixedRecord("ACCT1    by 010305 cs IBM          -1000.00CASH              10BRK          9.95", stop);
    EXPECT_EQ(Load(m_dir.filePath("missing.txt"), "TA", "*"), 1);
    EXPECT_EQ(prompter.Count(" while reading transaction file "), 1);
    EXPECT_EQ(Load(Write("empty.txt", ""), "TA", "*"), 1);
    EXPECT_EQ(Cell(ColRawCode, 1), "by");
}

class OpenFileTest : public EngineReaderTest {
protected:
    void SetUp() override {
        EngineReaderTest::SetUp();
        auto& h = TrnReaderHooks();
        h.showFileWindow = [this] {
            ++windowShown;
            if (!nextFile.isEmpty()) {
                int failed = 0;
                SetTrnFileName(nextFile, failed);
                SetBrokerId(nextBroker);
                SetTrnDateFrom(dateFrom);
                SetTrnDateTo(dateTo);
            }
        };
        h.enableMenu = [this](const QString& name, bool on) { menus[name] = on; };
        h.unloadMainWindow = [this] { unloaded = true; };
        h.setMainCaption = [this](const QString& c) { caption = c; };
        h.saveBroker = [this](const QString& a, const QString& b) { savedBroker = a + "/" + b; };
        prompter.input = QStringLiteral("ACCT1");
        SetJournalAccountAccess([](long) { return std::optional<JournalAccountInfo>(); },
                                [](long, const QString&) { return true; });
    }
    void TearDown() override {
        // The hooks point at this fixture: the next test must not call them.
        ResetTrnReaderHooks();
        EngineReaderTest::TearDown();
    }
    QString nextFile, nextBroker, dateFrom, dateTo, caption, savedBroker;
    int windowShown = 0;
    bool unloaded = false;
    std::map<QString, bool> menus;
};

TEST_F(OpenFileTest, ClosingTheWindowWithoutAFileUnloadsTheMainWindow) {
    OpenTrnFile();
    EXPECT_TRUE(unloaded);
    EXPECT_EQ(windowShown, 1);
}

TEST_F(OpenFileTest, RangeOfDailyFilesLoadsEachDayThatExists) {
    const QByteArray rec =
        "ACCT1    by 010305 cs IBM          -1000.00CASH              10BRK          9.95\r\n";
    nextFile = Write("xx010203.trn", rec);
    Write("xx010303.trn", rec);
    Write("xx010503.trn", rec);
    nextBroker = "TA";
    dateFrom = "010203";
    dateTo = "010503";
    SetBrokerAcctNo("ACCT1");
    OpenTrnFile();
    EXPECT_EQ(ReviewGrid().DataRowCnt(), 3);
    EXPECT_EQ(GetTrnFileName(), m_dir.filePath("xx010503.trn"));
    EXPECT_TRUE(menus["mnuFilePrint"]);
    EXPECT_FALSE(menus["mnuFilePost"]);
    EXPECT_EQ(savedBroker, "ACCT1/TA");
    EXPECT_TRUE(caption.contains(" - XCCT1 - " + m_dir.filePath("xx010203.trn")));
}

TEST_F(OpenFileTest, NothingForTheAccountGivesOneMessage) {
    nextFile = Write("other.txt",
                     "OTHER    by 010305 cs IBM          -1000.00CASH              10BRK          9.95\r\n");
    nextBroker = "TA";
    SetBrokerAcctNo("ACCT1");
    OpenTrnFile();
    EXPECT_EQ(ReviewGrid().DataRowCnt(), 0);
    ASSERT_EQ(prompter.Count("No transactions for Brokerage Account Number:\r\nACCT1\r\nin File:"), 1);
    EXPECT_EQ(prompter.Count("Verify the Brokerage Account Number and the file name are correct."), 1);
    EXPECT_FALSE(menus["mnuFilePrint"]);
    EXPECT_FALSE(menus["mnuSplitTrn"]);
    // The load ended with its box: the status line no longer says it is loading.
    EXPECT_EQ(GetStatusText(), "");
}

TEST_F(OpenFileTest, OFXFileMessagesTellWhatWasMissing) {
    const struct {
        QByteArray text;
        const char* message;
    } cases[] = {
        {"<HTML><BODY>Session expired</BODY></HTML>\r\n", "Not a valid OFX file for file:"},
        {"Account,Date,Amount\r\n<OFX><ACCTID>9</OFX>\r\n", "Not a valid OFX file for file:"},
        {"OFXHEADER:100\r\n<OFX><ACCTID>9</OFX>\r\n", "was not found in OFX file:"},
        // A file without a header whose first tag is <OFX> is read as OFX.
        {"<OFX><ACCTID>9</OFX>\r\n", "was not found in OFX file:"},
    };
    int i = 0;
    std::map<std::string, int> shown; // the prompter keeps the boxes of the earlier cases
    for (const auto& c : cases) {
        TrnReaderHooks().parseOFXInvLine = [](const QString& line, bool, bool&, bool& found) {
            if (line.contains("<ACCTID>ACCT1")) found = true;
        };
        nextFile = Write(QString("f%1.ofx").arg(i++), c.text);
        nextBroker = "OFX";
        SetBrokerAcctNo("ACCT1");
        OpenTrnFile();
        EXPECT_EQ(prompter.Count(c.message), ++shown[c.message]) << c.message << " " << c.text.toStdString();
        EXPECT_EQ(GetStatusText(), "") << c.message;
    }
}

TEST_F(EngineReaderTest, UnknownBrokerIdStopsTheFileWithAMessage) {
    TrnEngineHooks().isOFXBroker = [](const QString&) { return false; };
    TrnEngineHooks().isQIFBroker = [](const QString&) { return false; };
    EXPECT_EQ(Load(Write("z.txt", "line one\r\nline two\r\n"), "ZZ", "*"), 0);
    EXPECT_EQ(prompter.Count("Invalid Broker id: ZZ for data\r\nline one"), 1);
}

TEST(RowWriterDates, ConvertDateAndOFXDates) {
    AnsweringPrompter prompter;
    EXPECT_EQ(ConvertDate("12312005"), QDate(2005, 12, 31));
    EXPECT_FALSE(ConvertDate("1234").isValid());
    EXPECT_EQ(prompter.boxes.size(), 0u);
    EXPECT_FALSE(ConvertDate("13012005").isValid());
    EXPECT_EQ(prompter.Count("Converting date13012005"), 1);
    EXPECT_EQ(OFXDateToMDY("20050102120000.000[-5:EST]"), "01022005");
    EXPECT_EQ(OFXDateToMDY("010205"), "010205");
    EXPECT_EQ(OFXDateToShortDate("20050102"), "1/2/2005");
    EXPECT_EQ(YmdToMdy("20050102"), "010205");
    EXPECT_EQ(YmdToMdy("2005010"), "2005010");
}

} // namespace
