// A deposit of 100.00 split 30 + 70 and the 70 booked from a download without FITIDs; a newer
// download of other days gives it as 30.00 whole. Its rows kept unposted and loaded back, the 30.00
// is that statement's whole, not the line left of the old split that it happens to match: the tick
// asks whether it is a correction, and what the box says the Post books is what it books. Yes books
// the difference (-40.00, the day holding the 30.00), No books it whole beside the 70.00, Cancel
// books nothing (a fee of that download left unticked each time). Control: the same rows opened
// fresh from the newer download.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kDay(2026, 12, 11);
const Trn kDeposit = {"CREDIT", 10000, kDay, "DEP-A", "Transfer from savings"};
const Trn kDepositNow = {"CREDIT", 3000, kDay, "DEP-A", "Transfer from savings"};
const Trn kFee = {"FEE", -1200, QDate(2026, 12, 14), "FEE-A", "Account maintenance fee"};

struct KeptCase {
    const char* what;
    bool kept;     // the newer download's rows kept unposted first, then loaded from the kept file
    int which;     // the answer to whether the 30.00 corrects the 70.00 booked
    qint64 holds;  // what the day holds at the end, in cents
};
const KeptCase kCases[] = {
    {"KeptTakenForACorrection", true, vb::vbYes, 3000},
    {"KeptTakenForANewOne", true, vb::vbNo, 10000},
    {"KeptLeft", true, vb::vbCancel, 7000},
    {"FreshTakenForACorrection", false, vb::vbYes, 3000},
};

class KeptWholeCorrection : public ContentBooks,
                            public ::testing::WithParamInterface<std::tuple<db::Engine, KeptCase>> {
protected:
    qint64 DayHeld() {
        return std::llround(100 * Hand().Scalar("SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN ABS(Amount) ELSE "
                                                "-ABS(Amount) END), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                                "Journal_No = 1 AND Status > 0 AND Trans_Date = '2026-12-11'"));
    }
};

TEST_P(KeptWholeCorrection, TheBoxSaysWhatThePostBooks) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    answers_.push_back({"Your changes to the transactions not posted were saved in", vb::vbOK});
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 12, 1), QDate(2026, 12, 12)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, Write("dec1226", Format::OfxNoIds, {kDeposit})));
    const int row = RowOf(10000, kDay);
    ASSERT_GT(row, 0) << status_.toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(row, "30", "70"));
    ASSERT_NO_FATAL_FAILURE(PostOnly([&](int r) { return r == RowOf(7000, kDay); }));
    ASSERT_EQ(DayHeld(), 7000) << Boxes().toStdString();

    // A newer download of other days gives the deposit as 30.00.
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 12, 1), QDate(2026, 12, 20)));
    const QString newer = Write("dec2026", Format::OfxNoIds, {kDepositNow, kFee});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, newer));
    if (c.kept) {
        // The fee unticked, a change kept: a Post of none keeps the rows; the statement opened
        // again loads them.
        answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
        ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return false; }));
        ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, newer));
        ASSERT_EQ(Me().prompter.Count("Load them instead"), 1) << Boxes().toStdString();
    }
    const int small = RowOf(3000, kDay);
    ASSERT_GT(small, 0) << status_.toStdString();
    EXPECT_FALSE(IsPostChecked(small)) << status_.toStdString();
    const char kWhich[] = "Is it a correction of transaction ";
    answers_.push_back({kWhich, c.which});
    ASSERT_NO_FATAL_FAILURE(Me().Tick(small));
    ASSERT_EQ(Me().prompter.Count(kWhich), 1) << Boxes().toStdString();
    const QString box = Me().prompter.Named(kWhich).last();
    EXPECT_TRUE(box.contains("for 70.00")) << box.toStdString();
    EXPECT_TRUE(box.contains("the Post books the difference, -40.00")) << box.toStdString();
    EXPECT_TRUE(box.contains("the Post books it whole, 30.00")) << box.toStdString();
    if (c.which == vb::vbYes) {
        // The row offers the difference, the 70.00 held shown matched.
        const int rest = RowOf(-4000, kDay);
        ASSERT_GT(rest, 0) << status_.toStdString();
        EXPECT_TRUE(IsPostChecked(rest));
        EXPECT_EQ(RowOf(3000, kDay), 0) << "the 30.00 is still offered whole";
    }
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(DayHeld(), c.holds) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptWholeCorrection,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                              : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

} // namespace
