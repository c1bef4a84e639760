/*
 * Checks how typed text turns into a number and how text goes into and out of grid cells, with the
 * message boxes shown on the way. ScopedPrompter hands out queued answers in order and records the
 * boxes, so a test queues its answers before the call and inspects the boxes afterwards. ValEdit
 * accepts money notation and complains about leftovers, while LeadingNumber reads as far as it can
 * without a box.
 */
#include "shell/number_entry.h"
#include "shell/program_end.h"

#include "support/scripted.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace mv;

TEST(ValEdit, Cases) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct C {
        const char* in;
        double out;
        const char* message; // second line of the box, nullptr when none
    } cases[] = {
        {"$1,234.56", 1234.56, nullptr},
        {"(45.00)", -45, nullptr},
        {"7%", 7, nullptr},
        {"abc", 0, nullptr},
        {"0.00", 0, nullptr},
        {"12abc", 0, "12abc"},
        {"$$5", 0, nullptr},
        {"(12a)", 0, "-12a"},
        {"1 234", 0, "1 234"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.in);
        // A fresh prompter for each case keeps the count in Boxes() to that case alone.
        testsupport::ScopedPrompter p;
        if (c.message) p.Answer(vb::vbOK);
        EXPECT_EQ(ValEdit(c.in), c.out);
        if (c.message) {
            ASSERT_EQ(p.Boxes().size(), 1u);
            EXPECT_EQ(p.LastBox().prompt, QString("Invalid number\r\n") + c.message);
            EXPECT_EQ(p.LastBox().style, vb::vbOKOnly);
        } else {
            EXPECT_TRUE(p.Boxes().empty());
        }
    }
}

TEST(ValEdit, PlainNumbersReadToTheNearestDouble) {
    for (const char* text : {"0.1", "-12.50", "0.285", "123456789012.99", "12345678901234567890", "-0", "007.5"}) {
        const double expected = std::strtod(text, nullptr);
        EXPECT_EQ(LeadingNumber(QString::fromLatin1(text)), expected) << text;
        // 0.0 == -0.0 holds, so only the sign bit shows that "-0" keeps its minus.
        EXPECT_EQ(std::signbit(LeadingNumber(QString::fromLatin1(text))), std::signbit(expected)) << text;
    }
    EXPECT_EQ(LeadingNumber("5."), 5);
    EXPECT_EQ(LeadingNumber(".5"), 0.5);
    EXPECT_EQ(LeadingNumber("+2.5"), 2.5);
}

TEST(ValEdit, LeadingNumber) {
    // A comma ends the number here, although ValEdit reads "$1,234.56" whole; blanks are skipped.
    EXPECT_EQ(LeadingNumber("1,234"), 1);
    EXPECT_EQ(LeadingNumber("1 234"), 1234);
    EXPECT_EQ(LeadingNumber("&HFF"), 255);
    EXPECT_EQ(LeadingNumber("&O17"), 15);
    // D marks an exponent as E does: -1.5 times 10^2 is -150, and the x ends the reading.
    EXPECT_EQ(LeadingNumber("-1.5D2x"), -150);
    EXPECT_EQ(LeadingNumber("x1"), 0);
    // Past 32 bits a hexadecimal text is no number (it used to overflow the sum).
    EXPECT_EQ(LeadingNumber("&HFFFFFFFF"), 4294967295.0);
    EXPECT_EQ(LeadingNumber("&H" + QString(20, 'F')), 0);
    EXPECT_EQ(LeadingNumber("&O" + QString(30, '7')), 0);
}

TEST(PutSpreadText, WritesAndRetriesRefusedText) {
    testsupport::ScopedPrompter p;
    vb::SpreadGrid g;
    g.SetCol(2);
    // Row -1 with block mode makes the whole of column 2 integer cells, so "x" is refused at row 4
    // while column 1 still takes "abc".
    g.SetRow(-1);
    g.SetCol2(2);
    g.SetBlockMode(true);
    g.SetCellType(vb::CellTypeInteger);
    g.SetBlockMode(false);
    PutSpreadText(g, 1, 3, "abc");
    EXPECT_EQ(g.CellText(1, 3), "abc");
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 3);
    // Retry writes again and is refused again, which makes the second box; Ignore then leaves the
    // cell empty.
    p.Answer(vb::vbRetry).Answer(vb::vbIgnore);
    PutSpreadText(g, 2, 4, "x");
    ASSERT_EQ(p.Boxes().size(), 2u);
    EXPECT_TRUE(p.LastBox().prompt.endsWith("in row 4 column 2 for 'x'"));
    EXPECT_EQ(p.LastBox().style, vb::vbAbortRetryIgnore | vb::vbDefaultButton3);
    EXPECT_EQ(g.CellText(2, 4), "");
}

TEST(PutSpreadText, AbortAndIgnoreReportToTheCaller) {
    // Called while posting, the helper must not end the program: it tells its caller.
    testsupport::ScopedPrompter p;
    int exits = 0;
    SetEndProgramHandler([&] {
        ++exits;
        throw ProgramEnded{};
    });
    vb::SpreadGrid g;
    g.SetMaxRows(2);
    p.Answer(vb::vbAbort);
    EXPECT_EQ(PutSpreadText(g, 1, 5, "out of range"), TrapOutcome::Aborted);
    p.Answer(vb::vbIgnore);
    EXPECT_EQ(PutSpreadText(g, 1, 5, "out of range"), TrapOutcome::Ignored);
    EXPECT_EQ(PutSpreadText(g, 1, 1, "fits"), TrapOutcome::Done);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(p.Boxes().size(), 2u);
    // The handler outlives the test and holds a reference to the local exits, so it must be
    // removed here.
    SetEndProgramHandler(nullptr);
}

TEST(GetSpreadCellVar, ReadsText) {
    vb::SpreadGrid g;
    g.SetText(1, 1, "v");
    QVariant v;
    EXPECT_TRUE(GetSpreadCellVar(g, 1, 1, v));
    EXPECT_EQ(v.toString(), "v");
    EXPECT_FALSE(GetSpreadCellVar(g, 1, 100000, v));
}
