// The Post? rules of review rows and the proposed security account name.
#include "engine/record/post_tick.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/post_one.h"
#include "engine/core/posting_hooks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "support/scripted.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace mv;

namespace {

// Row 1 starts as a dividend deposit that passes every check, so a test can spoil one cell and
// know that cell caused the refusal.
class PostChecks : public ::testing::Test {
protected:
    void SetUp() override {
        // SecurityAccountNames puts lambdas over its own locals into these hooks, so each case
        // starts by resetting them.
        ResetPostingHooks();
        // No database here: every list the engine loads comes from these.
        EngineLoaders().actIdxReadAll = [](std::vector<qint32>& l) { l.assign(1, 0); };
        EngineLoaders().payIdxReadAll = [](std::vector<qint32>&) {};
        EngineLoaders().maxActNo = [] { return 50L; };
        // 5 becomes the journal account, which the journal test relies on; 3 is the posting month,
        // the month of the row's date.
        InitTrnEngine(5, 3);
        ReviewGrid().Reset(); // no cell of an earlier case stays
        SetupTrnGrid();
        ReviewGrid().SetMaxRows(1);
        SetTrnCell(ColRawCode, 1, "dv");
        SetTrnCell(ColID, 1, "Dep");
        SetTrnCell(ColDate, 1, "03/15/2004");
        SetTrnCell(ColPayee, 1, "ACME");
        SetTrnCell(ColStatus, 1, "C");
        SetTrnCell(ColDeposit, 1, "12.50");
        SetTrnCell(ColAccount, 1, "Dividends");
        SetTrnCell(ColActNo, 1, "20");
    }
    // Turns the Post cell from a check box into plain text. Type and text go to the grid's current
    // cell, so column and row must be set first.
    void SetPostText(const QString& text) {
        auto& g = ReviewGrid();
        g.SetBlockMode(false);
        g.SetCol(ColPost);
        g.SetRow(1);
        g.SetCellType(vb::CellTypeStaticText);
        g.SetText(text);
    }
};

} // namespace

TEST_F(PostChecks, ValidityRules) {
    testsupport::ScopedPrompter prompter;
    EXPECT_TRUE(IsValidTrn(1, true));
    struct Case {
        int col;
        QString value;
        bool valid;
    };
    const Case cases[] = {
        {ColID, "1043", true}, // a check number needs no amount test
        {ColID, "", false},     {ColDate, "", false},    {ColPayee, "", false},
        {ColStatus, "", false}, {ColAccount, "", false}, {ColActNo, "0", false},
    };
    // The old value goes back after each case, so faults never add up and the next case starts
    // from the valid row.
    for (const Case& c : cases) {
        const QString old = GetTrnCell(c.col, 1);
        SetTrnCell(c.col, 1, c.value);
        EXPECT_EQ(IsValidTrn(1, true), c.valid) << c.col << " " << c.value.toStdString();
        SetTrnCell(c.col, 1, old);
    }
    // Account number 0 was refused above with true as the second argument; with false the same row
    // passes.
    SetTrnCell(ColActNo, 1, "0");
    EXPECT_TRUE(IsValidTrn(1, false));
    // A sale needs its capital-gain account; a cover does not.
    SetTrnCell(ColActNo, 1, "20");
    SetTrnCell(ColRawCode, 1, "sl");
    EXPECT_FALSE(IsValidTrn(1, true));
    SetTrnCell(ColRawCode, 1, "cs");
    EXPECT_TRUE(IsValidTrn(1, true));
}

// Account 5 is the journal InitTrnEngine was given. The row is refused either way, but the box
// appears only once its Post cell is ticked.
TEST_F(PostChecks, JournalAccountIsRefusedWithAMessageOnlyWhenTicked) {
    testsupport::ScopedPrompter prompter;
    SetTrnCell(ColActNo, 1, "5");
    EXPECT_FALSE(IsValidTrn(1, true));
    EXPECT_TRUE(prompter.Boxes().empty());
    CheckPostRow(1);
    // The answer is queued before the call, because the box comes up inside IsValidTrn.
    prompter.Answer(vb::vbOK);
    EXPECT_FALSE(IsValidTrn(1, true));
    EXPECT_EQ(prompter.LastBox().prompt, "Account cannot be journal");
}

TEST_F(PostChecks, PostCellStates) {
    SetPostCheck(1);
    EXPECT_TRUE(IsPostChecked(1));
    EXPECT_TRUE(IsRowToPost(1));
    UncheckPostRow(1);
    EXPECT_FALSE(IsRowToPost(1));
    // UncheckPostRow must leave all four texts as they are. "Clr" and "Out" still count as rows to
    // post although IsPostChecked is false for them, so the two questions are not interchangeable.
    for (const char* text : {"Posted", "Clr", "Out", " "}) {
        SetPostText(text);
        UncheckPostRow(1);
        EXPECT_EQ(GetTrnCell(ColPost, 1), text);
        EXPECT_EQ(IsRowToPost(1), QSet<QString>({"Clr", "Out"}).contains(text));
        EXPECT_FALSE(IsPostChecked(1));
    }
    SetPostText("Clr");
    // "Clr" goes back to an unticked check box, while "Posted" below survives the same call, so a
    // posted row is not offered again.
    ResetPostCell(1);
    EXPECT_EQ(ReviewGrid().CellTypeAt(ColPost, 1), vb::CellTypeCheckBox);
    EXPECT_FALSE(IsRowToPost(1));
    SetPostText("Posted");
    ResetPostCell(1);
    EXPECT_EQ(GetTrnCell(ColPost, 1), "Posted");
    SetTrnCell(ColRawCode, 1, "li");
    EXPECT_TRUE(IsSecurityTrnRow(1));
    EXPECT_TRUE(IsOpeningTrnRow(1));
    SetTrnCell(ColRawCode, 1, "rc");
    EXPECT_TRUE(IsSecurityTrnRow(1));
    EXPECT_FALSE(IsOpeningTrnRow(1));
}

TEST_F(PostChecks, SecurityAccountNames) {
    QSet<QString> on = {"CreateSecNameSymbol", "CreateSecNameQty"};
    // The lambda holds the set by reference, so later changes to it switch the name flags without
    // setting the hook again.
    PostingHooks().createSecNameFlag = [&](const QString& n) { return on.contains(n); };
    SetTrnCell(ColSymbol, 1, " ACME ");
    SetTrnCell(ColQty, 1, "50");
    // Read back from the cell, so the expected name holds however the grid formats 50.
    const QString qty = GetTrnCell(ColQty, 1).trimmed();
    EXPECT_EQ(MakeSecActName(1), "ACME " + qty);
    on << "CreateSecNameQual";
    PostingHooks().secNameQual = [] { return QStringLiteral("/IRA"); };
    EXPECT_EQ(MakeSecActName(1), "ACME " + qty + "/IRA");
    // A symbol of 300 letters is already too long by itself; the finished name is cut to 255.
    SetTrnCell(ColSymbol, 1, QString(300, 'S'));
    EXPECT_EQ(MakeSecActName(1).size(), 255);
    int lookups = 0;
    on = {"CreateSecNameOnly"};
    PostingHooks().secDBAvailable = [] { return true; };
    PostingHooks().secReadTextField = [&](const QString&, const QString&) {
        ++lookups;
        return QStringLiteral("Acme Corp");
    };
    SetTrnCell(ColSymbol, 1, "ACME");
    EXPECT_EQ(MakeSecActName(1), "Acme Corp");
    EXPECT_EQ(MakeSecActName(1), "Acme Corp");
    // Two calls gave the same name from one read: the second must reuse the first result for the
    // unchanged symbol.
    EXPECT_EQ(lookups, 1);
}

TEST(MemoSplit, PartsNeverExceedALine) {
    QStringList parts;
    int count = 0;
    QString words;
    // With their blanks the words make 850 characters (10 of 6, 90 of 7, 20 of 8), more than three
    // parts of 255 can hold.
    for (int i = 0; i < 120; ++i)
        words += "word" + QString::number(i) + " ";
    SplitMemo(words, parts, count);
    EXPECT_GE(count, 3);
    for (const QString& p : parts)
        EXPECT_LE(p.size(), 255);
    // Blanks may change at the cuts, so both sides are compared with runs of blanks collapsed. A
    // lost word, or one cut in two, would still show.
    EXPECT_EQ(parts.join(' ').simplified(), words.simplified());
    // With no blank to break at, the text must be cut inside the run: 600 characters need three
    // parts of at most 255.
    SplitMemo(QString(600, 'x'), parts, count);
    EXPECT_EQ(count, 3);
    for (const QString& p : parts)
        EXPECT_LE(p.size(), 255);
    // Double blanks split the text where they stand.
    SplitMemo("first part  second part  third", parts, count);
    EXPECT_EQ(parts, QStringList({"first part", "second part", "third"}));
}
