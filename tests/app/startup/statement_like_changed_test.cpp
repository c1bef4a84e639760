// Two like fees of one day in one statement: the first booked from it, the suite's user changing
// that booking's amount since. Opened again, the second comes up ticked (the books hold one fee).
// Once the suite's user has booked the second by hand, the statement opened again holds both: the
// changed one in the books as it stands, the other paired with the hand's booking; nothing comes
// up ticked and a Post books nothing.
#include "statement_content.h"

using namespace content;

namespace {

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

const QDate kDay(2026, 3, 13);
const Trn kFeeA = {"FEE", -750, kDay, "FEE-0313-A", "Account maintenance fee"};
const Trn kFeeB = {"FEE", -750, kDay, "FEE-0313-B", "Account maintenance fee"};

struct ChangedCase {
    const char* what;
    Format format;
};
const ChangedCase kChanged[] = {
    {"Csv", Format::Csv},
    {"Qif", Format::Qif},
    {"WithoutIds", Format::OfxNoIds},
    {"WithIds", Format::Ofx},
};

class LikeChanged : public ContentBooks,
                    public ::testing::WithParamInterface<std::tuple<db::Engine, ChangedCase>> {
protected:
    // The live bookings of the journal's fees of the days around the fees'.
    int LiveFees() {
        return int(Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND "
                                 "Status > 0 AND Check_No = 0 AND Trans_Date >= '2026-03-12' AND Trans_Date < "
                                 "'2026-03-16'"));
    }
};

TEST_P(LikeChanged, TheOtherIsHeldByTheHandsBooking) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const QString file = Write("fees", c.format, {kFeeA, kFeeB});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, file));
    const std::vector<int> rows = ProgramUser::ReviewRows();
    ASSERT_EQ(rows.size(), 2u) << status_.toStdString();
    const int first = rows.front();
    ASSERT_NO_FATAL_FAILURE(PostOnly([first](int r) { return r == first; }));
    ASSERT_EQ(LiveFees(), 1) << Boxes().toStdString();
    const qint32 booked = Newest(2026);
    Hand().Exec(
        QString("UPDATE Transactions SET Amount = Amount + 0.50 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1")
            .arg(booked));
    // The statement opened again (its kept rows not loaded) ticks what the books lack.
    answers_.push_back({"Load them instead", vb::vbNo});
    const auto ticked = [] {
        std::vector<int> out;
        for (int r : ProgramUser::ReviewRows())
            if (!IsRowMatched(r) && IsPostChecked(r)) out.push_back(r);
        return out;
    };
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, file));
    EXPECT_EQ(ticked().size(), 1u) << status_.toStdString();

    // The suite's user books the second fee by hand.
    Hand().Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                        "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2026, 3, 1, 0, 0, "
                        "'2026-03-13', 2, 7.50, 0, 0, 0)")
                    .arg(booked + 1));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, file));
    const std::vector<int> left = ticked();
    EXPECT_TRUE(left.empty()) << "row " << left.front() << " comes up ticked: " << status_.toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(LiveFees(), 2) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Cases, LikeChanged,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kChanged)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });

} // namespace
