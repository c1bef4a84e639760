/*
 * Checks how repeated message boxes are held back while one file is being read. While a
 * FileBoxTally object lives, TallyMsgBox and TallyBox show the first box of a kind and count the
 * later ones, and Report sums up the repeated kinds in one closing box. With no tally open, boxes
 * appear as usual. The scripted prompter supplies the answers in order and records each box shown.
 */
#include "platform/msgbox/msgbox.h"
#include "shell/box_tally.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;

TEST(BoxTally, OutsideAFileEveryBoxIsShown) {
    testsupport::ScopedPrompter p;
    p.Answer(vb::vbOK).Answer(vb::vbOK);
    TallyMsgBox(QStringLiteral("Bad date"), QStringLiteral("one"));
    TallyMsgBox(QStringLiteral("Bad date"), QStringLiteral("two"));
    EXPECT_EQ(p.Boxes().size(), 2u);
}

TEST(BoxTally, AFloodIsOneBoxPerKindAndACountAtTheEnd) {
    testsupport::ScopedPrompter p;
    // Four answers are queued for four boxes: the first of each of the three kinds, then the
    // report.
    p.Answer(vb::vbOK).Answer(vb::vbIgnore).Answer(vb::vbOK).Answer(vb::vbOK);
    FileBoxTally tally(QStringLiteral("/tmp/damaged.qif"));
    for (int i = 0; i < 50000; ++i)
        TallyMsgBox(QStringLiteral("Invalid transaction code"), QStringLiteral("code ") + QString::number(i));
    // A second kind shows its own first box; its later boxes take the first answer.
    int ignored = 0;
    // The callback opens a box on the first pass; passes two and three get the remembered Ignore,
    // so the count of three comes from one box.
    for (int i = 0; i < 3; ++i)
        if (TallyBox(QStringLiteral("Converting date"), [] {
                return vb::MsgBox(QStringLiteral("date"), vb::vbAbortRetryIgnore);
            }) == vb::vbIgnore)
            ++ignored;
    TallyMsgBox(QStringLiteral("Shown once only"), QStringLiteral("x"));
    EXPECT_EQ(ignored, 3);
    EXPECT_EQ(tally.Count(QStringLiteral("Invalid transaction code")), 50000);
    ASSERT_EQ(p.Boxes().size(), 3u);
    EXPECT_EQ(p.Boxes()[0].prompt, QStringLiteral("code 0"));
    tally.Report();
    ASSERT_EQ(p.Boxes().size(), 4u);
    const QString report = p.LastBox().prompt;
    EXPECT_TRUE(report.contains(QStringLiteral("/tmp/damaged.qif")));
    EXPECT_TRUE(report.contains(QStringLiteral("Invalid transaction code: 50000 record(s)")));
    EXPECT_TRUE(report.contains(QStringLiteral("Converting date: 3 record(s)")));
    EXPECT_FALSE(report.contains(QStringLiteral("Shown once only")));
}

TEST(BoxTally, ARetryAnswerIsAskedAgainAndTalliesEndWithTheirFile) {
    testsupport::ScopedPrompter p;
    // Retry is not remembered, because the caller is about to try again and needs a fresh answer.
    // Abort is remembered, so the third call below returns it without a box.
    p.Answer(vb::vbRetry).Answer(vb::vbAbort);
    {
        FileBoxTally tally(QStringLiteral("a.ofx"));
        auto box = [] { return vb::MsgBox(QStringLiteral("bad"), vb::vbAbortRetryIgnore); };
        EXPECT_EQ(TallyBox(QStringLiteral("k"), box), vb::vbRetry);
        EXPECT_EQ(TallyBox(QStringLiteral("k"), box), vb::vbAbort);
        EXPECT_EQ(TallyBox(QStringLiteral("k"), box), vb::vbAbort);
        EXPECT_EQ(p.Boxes().size(), 2u);
        EXPECT_EQ(FileBoxTally::Open(), &tally);
    }
    EXPECT_EQ(FileBoxTally::Open(), nullptr);
    // Nothing repeated: no report.
    FileBoxTally quiet(QStringLiteral("b.ofx"));
    p.Answer(vb::vbOK);
    // This kind was answered with Abort in the earlier tally, yet its box appears again: answers
    // belong to one tally and do not pass to the next.
    TallyMsgBox(QStringLiteral("k"), QStringLiteral("once"));
    quiet.Report();
    // Two boxes from the first tally plus this one make three; Report added none, as no kind came
    // up twice.
    EXPECT_EQ(p.Boxes().size(), 3u);
}
