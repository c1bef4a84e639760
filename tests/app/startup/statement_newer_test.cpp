// Two statements giving one transaction different amounts, whose dates cannot tell which is the
// newer: the load asks before anything of the difference is booked, No (the default) books
// nothing and Yes books the difference once. Driven through the windows on each engine, across
// the year end.
#include "statement_content.h"

using namespace content;

namespace {

const char kWhichNewer[] = "Is this statement the newer one?";
const QDate kDecInt(2026, 12, 28);

struct NewerCase {
    const char* what;
    int answer;    // to the question which statement is newer
    qint64 held;   // what the books hold of the interest after the Post
};
const NewerCase kNewer[] = {
    {"NoBooksNothing", vb::vbNo, 203},
    {"YesBooksTheDifference", vb::vbYes, 163},
};

class TwoDecemberStatements : public ContentBooks,
                              public ::testing::WithParamInterface<std::tuple<db::Engine, NewerCase>> {
protected:
    // The journal's live bookings of the day, deposits up, in cents, of any year.
    qint64 HeldOn(const QDate& day) {
        return std::llround(Hand().Scalar("SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN ABS(Amount) ELSE "
                                          "-ABS(Amount) END), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                          "Journal_No = 1 AND Status > 0 AND Trans_Date >= '" +
                                          day.toString("yyyy-MM-dd") + "' AND Trans_Date < '" +
                                          day.addDays(1).toString("yyyy-MM-dd") + "'") *
                            100);
    }
};

// Two December statements of one date: one without FITIDs giving the interest of 12/28 as 2.03,
// booked in the 2027 run (2027's books); the other, with FITIDs, giving it as 1.63, opened in the
// 2026 run.
TEST_P(TwoDecemberStatements, OfOneDateTheLoadAsksWhichIsNewer) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const QDate day = kDecInt;
    const qint64 before = HeldOn(day);
    ASSERT_NO_FATAL_FAILURE(OpenIn(
        2027, 1, Write("decb1226", Format::OfxNoIds, {{"INT", 203, day, "DEC-INT", "Interest on cash balance"}})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(HeldOn(day) - before, 203) << Boxes().toStdString();

    answers_.push_back({kWhichNewer, c.answer});
    const int asked = Me().prompter.Count(kWhichNewer);
    ASSERT_NO_FATAL_FAILURE(
        OpenIn(2026, 12, Write("deca1226", Format::Ofx, {{"INT", 163, day, "DEC-INT", "Interest on cash balance"}})));
    EXPECT_EQ(Me().prompter.Count(kWhichNewer) - asked, 1) << Boxes().toStdString();
    ASSERT_NO_FATAL_FAILURE(PostAll());
    EXPECT_EQ(HeldOn(day) - before, c.held) << Boxes().toStdString();
    // Opened again, nothing more is booked.
    ASSERT_NO_FATAL_FAILURE(
        OpenIn(2026, 12, Write("deca1226", Format::Ofx, {{"INT", 163, day, "DEC-INT", "Interest on cash balance"}})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    EXPECT_EQ(HeldOn(day) - before, c.held) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoDecemberStatements,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kNewer)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });

} // namespace
