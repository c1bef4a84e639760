// The Transaction Summary of a statement two household members post at once: a transaction the
// other member booked since this load is posted, not left to post; one the books held at the
// load stays with the matched ones. The reconcile lines come out the same either way.
#include "two_users.h"

using namespace twousers;

namespace {

// When Bob posts the refund, if he does.
enum class Bob { Never, BeforeHerLoad, AfterHerTick, BeforeHerPost };

struct SummaryCase {
    const char* name;
    Bob bob;
    const char* deposit; // the summary's Deposit line
};

void PrintTo(const SummaryCase& c, std::ostream* os) {
    *os << c.name;
}

const SummaryCase kSummaryCases[] = {
    {"AnnaAlone", Bob::Never, "1|Deposit|1|15.00|1|15.00||0.00"},
    // In the books before her load: matched, and taken off again by the match line.
    {"BobBeforeHerLoad", Bob::BeforeHerLoad, "1|Deposit|1|15.00||0.00|1|15.00"},
    // Her Post finds it booked: posted.
    {"BobAfterHerTick", Bob::AfterHerTick, "1|Deposit|1|15.00|1|15.00||0.00"},
    // She posts the withdrawals alone, the refund left unticked: the summary finds it booked.
    {"BobBeforeHerPost", Bob::BeforeHerPost, "1|Deposit|1|15.00|1|15.00||0.00"},
};

class SummaryShown : public TwoUsers {
protected:
    // The summary the step shows, as it shows each line ("|" between cells), and its new balance.
    struct Shown {
        QString lines, newBalance;
    };
    Shown SummaryOf(const std::function<void()>& step) {
        Shown shown;
        QStringList lines;
        dialogtest::Driver<frmMVSum> summary;
        summary.Then([&](frmMVSum* w) {
            QAbstractItemView* view = w->flexMVSum;
            for (int r = 0; r < view->model()->rowCount(); ++r) {
                QStringList cells;
                for (int col = 0; col < view->model()->columnCount(); ++col)
                    cells << hands::CellShows(view, r, col).simplified();
                lines << cells.join('|');
                if (cells.contains("= New Balance")) shown.newBalance = cells.last();
            }
            w->reject();
        });
        step();
        shown.lines = lines.join('\n');
        return shown;
    }
};

class SummaryBookedElsewhere : public SummaryShown,
                               public ::testing::WithParamInterface<std::tuple<db::Engine, SummaryCase>> {};
class SummaryBookingVoided : public SummaryShown, public ::testing::WithParamInterface<db::Engine> {};

} // namespace

TEST_P(SummaryBookedElsewhere, AfterThePostCountsWhatWasBookedSinceTheLoadAsPosted) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    SetKeptRowsOwner(kMyLogin);
    if (c.bob == Bob::BeforeHerLoad) ASSERT_NO_FATAL_FAILURE(OtherPostsTheRefund());
    {
        // The summary after the load.
        dialogtest::Driver<frmMVSum> afterLoad;
        afterLoad.Then([](frmMVSum* w) { w->reject(); });
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    }
    // Bob's post archived the statement, and kept his rows not posted.
    Me().prompter.Expect("This statement was archived already (by user bob):");
    Me().prompter.Expect("with the changes of user bob, were saved in:");
    Me().prompter.Expect("All transactions posted.");
    if (c.bob == Bob::BeforeHerPost) {
        ASSERT_NO_FATAL_FAILURE(OtherPostsTheRefund());
    } else {
        ASSERT_NO_FATAL_FAILURE(Me().Prepare());
        if (c.bob == Bob::AfterHerTick) ASSERT_NO_FATAL_FAILURE(OtherPostsTheRefund());
    }
    // The summary after the Post, as it shows each line ("|" between cells).
    QStringList lines;
    QString newBalance;
    {
        dialogtest::Driver<frmMVSum> afterPost;
        afterPost.Then([&](frmMVSum* w) {
            QAbstractItemView* view = w->flexMVSum;
            for (int r = 0; r < view->model()->rowCount(); ++r) {
                QStringList cells;
                for (int col = 0; col < view->model()->columnCount(); ++col)
                    cells << hands::CellShows(view, r, col).simplified();
                lines << cells.join('|');
                if (cells.contains("= New Balance")) newBalance = cells.last();
            }
            w->reject();
        });
        ASSERT_NO_FATAL_FAILURE(Me().Post());
    }
    EXPECT_EQ(Me().prompter.Count(kAlreadyBooked), c.bob == Bob::AfterHerTick ? 1 : 0)
        << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_EQ(LiveWithAmount(15.00), 1) << "the refund is booked once";

    const QString summary = lines.join('\n');
    EXPECT_TRUE(summary.contains(c.deposit)) << summary.toStdString();
    EXPECT_TRUE(summary.contains("1|Withdrawal|2|-189.20|2|-189.20||0.00")) << summary.toStdString();
    // The same books in every case: the same new balance.
    EXPECT_EQ(newBalance.toStdString(), "-174.20") << summary.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Engines, SummaryBookedElsewhere,
    ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB), ::testing::ValuesIn(kSummaryCases)),
    [](const ::testing::TestParamInfo<std::tuple<db::Engine, SummaryCase>>& info) {
        return std::string(std::get<1>(info.param).name) +
               (std::get<0>(info.param) == db::Engine::MariaDB ? "_MariaDB" : "_SQLite");
    });

// Bob posts the refund while Anna's rows are under review; she posts the withdrawals alone, and
// her summary counts the refund posted. The suite's user then voids Bob's booking: the summary
// drawn again follows the books as they are then, the refund neither posted nor matched.
TEST_P(SummaryBookingVoided, DrawnAgainFollowsTheBooks) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(SummaryOf([this] { ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx")); }));
    ASSERT_NO_FATAL_FAILURE(OtherPostsTheRefund());
    Me().prompter.Expect("This statement was archived already (by user bob):");
    Me().prompter.Expect("with the changes of user bob, were saved in:");
    Me().prompter.Expect("All transactions posted.");
    const Shown afterPost = SummaryOf([this] { ASSERT_NO_FATAL_FAILURE(Me().Post()); });
    ASSERT_TRUE(afterPost.lines.contains("1|Deposit|1|15.00|1|15.00||0.00")) << afterPost.lines.toStdString();
    ASSERT_EQ(LiveWithAmount(15.00), 1);

    Hand().Exec("UPDATE Transactions SET Status = 0 WHERE Entity_No = 1 AND Yr = 2026 AND Journal_No = 1 AND "
                "ABS(ABS(Amount) - 15.00) < 0.005");
    ASSERT_EQ(LiveWithAmount(15.00), 0);
    hands::Show(ProgramUser::Main());
    const Shown again = SummaryOf([] { ASSERT_TRUE(hands::ClickMenu(ProgramUser::Main(), "View|mnuViewTransSummary")); });
    EXPECT_TRUE(again.lines.contains("1|Deposit|1|15.00||0.00|1|15.00")) << again.lines.toStdString();
    EXPECT_TRUE(again.lines.contains("1|Withdrawal|2|-189.20|2|-189.20||0.00")) << again.lines.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, SummaryBookingVoided, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         ::testsupport::EngineParamName);
