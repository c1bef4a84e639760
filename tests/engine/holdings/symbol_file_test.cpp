/*
 * Checks the symbol list kept on disk, the in-memory securities and the closed-month rule against
 * small fixed inputs. The file tests share a fixture that points the program directory at a
 * temporary folder, so the bytes a test writes are what the engine reads and what it appends can
 * be compared byte for byte. The securities and closed-month tests touch no file; they set the
 * global state they depend on before asking for a result.
 */
#include "engine/core/closed_period.h"
#include "engine/holdings/symbol_file.h"

#include "platform/vb/vb_clock.h"
#include "shell/globals.h"
#include "support/scripted.h"

#include <QDir>
#include <QFile>
#include "platform/files/process_lock.h"
#include "support/file_locks.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

namespace {

class SymbolFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Must run before the engine first asks for the symbol file's path, or the test would work
        // outside its temporary folder.
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toLocal8Bit());
    }
    // Replaces the whole file; closing it on return flushes the bytes before the engine reads
    // them.
    void Write(const QByteArray& bytes, const QString& name = "SYM2.PRN") {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that can't be opened reads as empty, so a test that needs absence must check for
    // existence instead.
    QByteArray Read() {
        QFile f(SymbolFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(SymbolFileTest, FirstFieldRules) {
    // Quotes protect the trailing space here, while the unquoted "abc   " below loses its own; a
    // leading space stays in both forms.
    EXPECT_EQ(FirstCSVField("\"ibm \",International Business"), "IBM ");
    EXPECT_EQ(FirstCSVField("\"\"IBM\"\""), "IBM");
    EXPECT_EQ(FirstCSVField(" msft"), " MSFT");
    EXPECT_EQ(FirstCSVField("abc   "), "ABC");
    // A NUL ends the field just as a comma does.
    EXPECT_EQ(FirstCSVField(QString("xy") + QChar(0) + "z,w"), "XY");
    EXPECT_EQ(FirstCSVField(""), "");
}

TEST_F(SymbolFileTest, ReadCountsBlankLinesAndMissingFileIsEmpty) {
    std::vector<QString> list;
    int count = 0;
    ReadSymbolFile(list, count);
    // Entries start at index 1 and the count is one past the last, so no file gives 1 and three
    // lines, one of them blank, give 4.
    EXPECT_EQ(count, 1);
    Write("MSFT,Microsoft\r\n\r\nibm\r\n");
    ReadSymbolFile(list, count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(list[1], "MSFT");
    EXPECT_EQ(list[2], "");
    EXPECT_EQ(list[3], "IBM");
    EXPECT_TRUE(SymbolInList(list, count, "msft"));
    EXPECT_FALSE(SymbolInList(list, count, "ORCL"));
}

TEST_F(SymbolFileTest, AddSymbolAppendsOnlyNewSymbols) {
    AddSymbol("  ");
    EXPECT_FALSE(QFile::exists(SymbolFilePath()));
    AddSymbol("aapl");
    EXPECT_EQ(Read(), "AAPL\r\n");
    // With no line end after the last line, the next append must add one first, or ORCL would run
    // on from "Microsoft".
    Write("MSFT,Microsoft");
    AddSymbol("msft");
    EXPECT_EQ(Read(), "MSFT,Microsoft");
    AddSymbol("orcl, and more");
    EXPECT_EQ(Read(), "MSFT,Microsoft\r\nORCL\r\n");
}

// The symbol file is a Windows-1252 file both ways ("€" is byte 0x80 there).
TEST_F(SymbolFileTest, SymbolsAreWindows1252) {
    Write("\x80STX,Euro Stoxx\r\n");
    std::vector<QString> list;
    int count = 0;
    ReadSymbolFile(list, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[1], QString::fromUtf8("€STX"));
    AddSymbol(QString::fromUtf8("€stx"));
    AddSymbol(QString::fromUtf8("Ærø"));
    EXPECT_EQ(Read(), QByteArray("\x80STX,Euro Stoxx\r\n\xC6R\xD8\r\n"));
}

// Another user's program rewriting the file at the same moment holds its lock: the add waits
// for it (1, 2 and 3 seconds), then reports the locked file; nothing is lost either way.
TEST_F(SymbolFileTest, RewriteRunsUnderTheFileLock) {
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    Write("AAPL\r\n");
    files::ProcessLock other(SymbolFilePath() + ".lck");
    ASSERT_TRUE(other.TryLock(0));
    // Retry starts a second round of waits and Abort ends it, hence two boxes and 1, 2, 3 twice.
    prompter.Answer(vb::vbRetry).Answer(vb::vbAbort);
    EXPECT_FALSE(AppendSymbolFile("MSFT"));
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 2, 3, 1, 2, 3}));
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.contains("Permission denied")) << prompter.Boxes()[0].prompt.toStdString();
    EXPECT_EQ(Read(), "AAPL\r\n");
    other.Unlock();
    EXPECT_TRUE(AppendSymbolFile("MSFT"));
    EXPECT_TRUE(AppendSymbolFile("MSFT")); // added meanwhile by another user: kept once
    EXPECT_EQ(Read(), "AAPL\r\nMSFT\r\n");
    EXPECT_FALSE(testsupport::LockHeldAsSeenFromAnotherProcess(SymbolFilePath() + ".lck", 0, 0));
}

TEST_F(SymbolFileTest, FileFoundRegardlessOfCase) {
    Write("XOM\r\n", "sym2.prn");
    std::vector<QString> list;
    int count = 0;
    ReadSymbolFile(list, count);
    EXPECT_EQ(count, 2);
}

TEST(SecurityStoreTest, StatementSecuritiesAreFoundBySymbolOrCusip) {
    ClearSecurities();
    AddSecurity("ABC", "123456789", "ABC Corp", "stock");
    AddSecurity("", "", "Nothing", "other");
    // The same CUSIP under a new symbol replaces the first entry, so "ABC" is no longer found.
    AddSecurity("ABCD", "123456789", "ABC Corp New", "stock");
    ASSERT_NE(FindSecurity("123456789"), nullptr);
    EXPECT_EQ(FindSecurity("abcd")->name, "ABC Corp New");
    EXPECT_EQ(FindSecurity("ABC"), nullptr);
    EXPECT_EQ(FindSecurity(""), nullptr);
}

struct ClosedCase {
    int closedMonth, closedYear, curYear, month;
    bool closed;
};

TEST(ClosedPeriodTest, MonthsOfTheCurrentYear) {
    // With March 2024 closed, December 2023 is closed although 12 is above 3, and January 2025 is
    // open. A closed month of 0 or -1 closes nothing, even with 2030 as the year.
    const ClosedCase cases[] = {
        {3, 2024, 2024, 3, true},  {3, 2024, 2024, 4, false},  {3, 2024, 2023, 12, true},
        {3, 2024, 2025, 1, false}, {-1, 2030, 2024, 1, false}, {0, 2030, 2024, 1, false},
    };
    for (const auto& c : cases) {
        SysSettings[112] = short(c.closedMonth);
        SysSettings[116] = short(c.closedYear);
        CurYear = c.curYear;
        EXPECT_EQ(IsMonthClosed(c.month), c.closed)
            << c.closedMonth << " " << c.closedYear << " " << c.curYear;
    }
}

} // namespace
