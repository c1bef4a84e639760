// Two December statements of the broker's interest, one with FITIDs and one without, booked across
// the year end (the December run of 2026, or January's run of 2027 whose books take it), opened
// through the file window and posted on each engine: where the statements' dates cannot tell
// which is newer the user is asked, Enter (No) books nothing.
#include "statement_content.h"

using namespace content;

namespace {

const char kWhichNewer[] = "Is this statement the newer one?";

const QDate kDecInt(2026, 12, 28);

struct DecemberCase {
    const char* what;
    Format firstFormat;
    qint64 firstCents;
    int firstIn; // the year of the run that books the first
    int secondDay; // the second statement's date, in days after the first's
    bool asks;     // the second's load asks which is newer
    qint64 held;   // what the books hold of the interest after the second's Post (Enter to a question)
};
const DecemberCase kDecember[] = {
    // 2.03 without FITIDs booked in 2027's books, then the 1.63 with them in the 2026 run.
    {"WithoutIdsNextYearThenWithIds", Format::OfxNoIds, 203, 2027, 0, true, 203},
    // The other way round.
    {"WithIdsNextYearThenWithoutIds", Format::Ofx, 203, 2027, 0, true, 203},
    {"WithIdsThisYearThenWithoutIdsNextYear", Format::Ofx, 203, 2026, 0, true, 203},
    // Controls: the statements' own dates tell which is newer, nothing is asked.
    {"NewerStatementBooksTheDifference", Format::OfxNoIds, 203, 2027, 1, false, 163},
    {"OlderStatementBooksNothing", Format::OfxNoIds, 203, 2027, -1, false, 203},
};

class DecemberStatements : public ContentBooks,
                           public ::testing::WithParamInterface<std::tuple<db::Engine, DecemberCase>> {
protected:
    // What the books of both years hold of the interest of 12/28.
    qint64 Held() {
        return std::llround(Hand().Scalar("SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN Amount ELSE -Amount END), 0) "
                                          "FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND Status > 0 AND "
                                          "Trans_Date >= "
                                          "'2026-12-28' AND Trans_Date < '2026-12-29'") *
                            100);
    }
};

TEST_P(DecemberStatements, TheOtherStatementOfOneDateAsksWhichIsNewer) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const qint64 before = Held();
    const QDate first(2027, 1, 2);
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 12, 1), first));
    const QString a = Write("deca", c.firstFormat, {{"INT", c.firstCents, kDecInt, "DEC-INT-1228", "Interest on cash balance"}});
    ASSERT_NO_FATAL_FAILURE(OpenIn(c.firstIn, c.firstIn == 2026 ? 12 : 1, a));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(Held() - before, c.firstCents) << Boxes().toStdString();

    // The other statement gives 1.63, under the other kind of name, in the other year's run.
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 12, 1), first.addDays(c.secondDay)));
    const Format other = c.firstFormat == Format::Ofx ? Format::OfxNoIds : Format::Ofx;
    const QString b = Write("decb", other, {{"INT", 163, kDecInt, "DEC-INT-1228", "Interest on cash balance"}});
    const int asked = Me().prompter.Count(kWhichNewer);
    // Enter presses the default: No.
    answers_.push_back({kWhichNewer, vb::vbNo});
    ASSERT_NO_FATAL_FAILURE(OpenIn(c.firstIn == 2026 ? 2027 : 2026, c.firstIn == 2026 ? 1 : 12, b));
    EXPECT_EQ(Me().prompter.Count(kWhichNewer) - asked, c.asks ? 1 : 0) << Boxes().toStdString();
    if (c.asks) {
        int style = 0;
        for (qsizetype i = me_->prompter.prompts.size() - 1; i >= 0; --i)
            if (me_->prompter.prompts[i].contains(kWhichNewer)) {
                style = me_->prompter.styles[i];
                EXPECT_TRUE(me_->prompter.prompts[i].contains("2.03")) << me_->prompter.prompts[i].toStdString();
                EXPECT_TRUE(me_->prompter.prompts[i].contains("1.63")) << me_->prompter.prompts[i].toStdString();
                break;
            }
        EXPECT_EQ(style & 0x300, vb::vbDefaultButton2);
    }
    // The rows as they came up posted.
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(Held() - before, c.held) << Boxes().toStdString() << "\n"
                                       << hands::LabelShows(ProgramUser::Main()->sbrPanel1).toStdString();
    ExpectNoAdviceToPostAgain();
}

// The 1.63 booked in the 2026 run; the other statement of the same date gives 2.03, and in the 2027
// run the user says it is the newer: its 0.40 is booked in 2027's books. The 1.63 statement
// opened again in the 2026 run: the dates still cannot tell, it asks, and Enter books nothing.
class DecemberReopened : public DecemberStatements {};

// The param's second: the format of the 1.63 statement (the 2.03 one is of the other).
TEST_P(DecemberReopened, TheFirstStatementOpenedAgainAsksWhichIsNewer) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const qint64 before = Held();
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 12, 1), QDate(2027, 1, 2)));
    const Format other = c.firstFormat == Format::Ofx ? Format::OfxNoIds : Format::Ofx;
    const QString a = Write("deca", c.firstFormat, {{"INT", 163, kDecInt, "DEC-INT-1228", "Interest on cash balance"}});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, a));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(Held() - before, 163) << Boxes().toStdString();
    const QString b = Write("decb", other, {{"INT", 203, kDecInt, "DEC-INT-1228", "Interest on cash balance"}});
    answers_.push_back({kWhichNewer, vb::vbYes});
    int asked = Me().prompter.Count(kWhichNewer);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2027, 1, b));
    ASSERT_EQ(Me().prompter.Count(kWhichNewer) - asked, 1) << Boxes().toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    ASSERT_EQ(Held() - before, 203) << Boxes().toStdString();
    EXPECT_EQ(int(Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Yr = 2027 AND "
                                "Journal_No = 1 AND Status > 0 AND Trans_Date >= '2026-12-28' AND Trans_Date < "
                                "'2026-12-29'")),
              1);

    // Yes where the case's books end at the 1.63.
    answers_.back() = {kWhichNewer, c.held == 163 ? vb::vbYes : vb::vbNo};
    asked = Me().prompter.Count(kWhichNewer);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, a));
    EXPECT_EQ(Me().prompter.Count(kWhichNewer) - asked, 1) << Boxes().toStdString();
    // The rows as they came up posted.
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(Held() - before, c.held) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

// December's interest of 0.40 kept unposted in the 2027 run, its kept file holding another
// user's copy of its line as an earlier version kept it; the other copy books the 0.40 in the 2026
// run; the kept rows loaded again in the 2027 run: the 0.40 is in 2026's books, and neither line
// of it is booked again.
struct KeptCopiesCase {
    const char* what;
    Format format;
    bool earlierFile; // the whole file as an earlier version wrote it (this user's lines too)
};

class DecemberKeptCopies : public ContentBooks,
                           public ::testing::WithParamInterface<std::tuple<db::Engine, KeptCopiesCase>> {
protected:
    qint64 Held() {
        return std::llround(Hand().Scalar("SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN Amount ELSE -Amount END), 0) "
                                          "FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND Status > 0 AND "
                                          "Trans_Date >= '2026-12-28' AND Trans_Date < '2026-12-29'") *
                            100);
    }
};

TEST_P(DecemberKeptCopies, KeptLinesHeldInTheOtherYearsBooksBookNothing) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const qint64 before = Held();
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 12, 1), QDate(2027, 1, 2)));
    const QString name = Write("dec40", c.format,
                               {{"INT", 40, kDecInt, "DEC-INT-1228", "Interest on cash balance"},
                                {"FEE", -1200, QDate(2026, 12, 30), "DEC-FEE-1230", "Account maintenance fee"}});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2027, 1, name));
    answers_.push_back({"File already exists!", vb::vbYes});
    ASSERT_TRUE(hands::ClickMenu(ProgramUser::Main(), "File|mnuFileSave"));
    hands::Settle();
    const QString kept = Me().Downloads("dec40.unp");
    QByteArray text = Read(kept);
    QByteArray line;
    for (const QByteArray& l : text.split('\n'))
        if (l.contains("Interest on cash balance")) line = l.trimmed();
    ASSERT_FALSE(line.isEmpty()) << text.toStdString();
    const QByteArray copy = AsEarlierVersionWroteIt(line);
    if (c.earlierFile) {
        // The whole file as an earlier version wrote it: this user's line too, no byte-order mark.
        text.clear();
        for (const QByteArray& l : Read(kept).split('\n'))
            if (l.contains("DEMO-1001") && !l.contains("Interest on cash balance"))
                text += AsEarlierVersionWroteIt(l) + "\r\n";
        text += copy + "\r\n";
    }
    text += (text.endsWith('\n') ? QByteArray() : QByteArray("\r\n")) + copy + "\r\n";
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // The other copy, in the 2026 run: the statement's interest booked there.
    answers_.push_back({"was not used: it is in the books already", vb::vbOK});
    answers_.push_back({"Write over them with the transactions shown?", vb::vbYes});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, name));
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int r) { return TrnCellNumber(ColDeposit, r) > 0; }));
    ASSERT_EQ(Held() - before, 40) << Boxes().toStdString();
    {
        // This window's kept file, as it left it.
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
    answers_.push_back({kAsks, vb::vbNo});
    answers_.push_back({"no longer checked:", vb::vbOK});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2027, 1, name));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    EXPECT_EQ(Held() - before, 40) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Cases, DecemberStatements,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kDecember)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                                : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

// The 1.63 statement with FITIDs (the 2.03 without), and the other way round; its question
// answered No (Enter), or Yes: its -0.40 is booked in 2026's books.
const DecemberCase kReopened[] = {
    {"WithIdsOpenedAgain", Format::Ofx, 163, 2026, 0, true, 203},
    {"WithoutIdsOpenedAgain", Format::OfxNoIds, 163, 2026, 0, true, 203},
    {"WithIdsOpenedAgainYes", Format::Ofx, 163, 2026, 0, true, 163},
};
INSTANTIATE_TEST_SUITE_P(Cases, DecemberReopened,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kReopened)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                                : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

// With FITIDs or without; the control: the file as this version writes it, the other user's line
// of the earlier version beside this user's.
const KeptCopiesCase kKeptCopies[] = {
    {"WithoutIdsThisVersionsFile", Format::OfxNoIds, false},
    {"WithIdsEarlierVersionsFile", Format::Ofx, true},
    {"WithoutIdsEarlierVersionsFile", Format::OfxNoIds, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, DecemberKeptCopies,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kKeptCopies)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                                : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

} // namespace
