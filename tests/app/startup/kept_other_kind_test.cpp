// One download kept twice: its rows kept unposted from its statement with FITIDs (a transfer split
// 2,600 / -100), and the same statement downloaded again without them, loaded without the kept
// rows and split 2,700 / -200. The like transfer of its day comes first in the one and second in
// the other, so each numbers them otherwise. The save knows the two copies as one transaction:
// its box asks whether the rows shown write over the file's, and the kept file holds the transfer
// once, as the answer chose. Loaded back and posted, the day holds the statement's 3,000.00.
// Control: both downloads with FITIDs.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kDay(2026, 3, 2);
const Trn kBig = {"CREDIT", 250000, kDay, "XFER-BIG", "Transfer from savings"};
const Trn kSmall = {"CREDIT", 50000, kDay, "XFER-SMALL", "Transfer from savings"};
const Trn kFee = {"FEE", -1200, QDate(2026, 3, 9), "FEE-1", "Account maintenance fee"};
const char kWriteOver[] = "Write over them with the transactions shown?";

struct KeptCase {
    const char* what;
    Format again;                 // the second download's format
    int answer;                   // to whether the rows shown write over the file's
    std::multiset<qint64> lines;  // the transfer's lines loaded back, in cents
};
const KeptCase kCases[] = {
    {"WithoutIdsWritesOver", Format::OfxNoIds, vb::vbYes, {270000, -20000}},
    {"WithoutIdsKeepsTheFiles", Format::OfxNoIds, vb::vbNo, {260000, -10000}},
    {"WithIdsWritesOver", Format::Ofx, vb::vbYes, {270000, -20000}},
};

class KeptOtherKind : public ContentBooks,
                      public ::testing::WithParamInterface<std::tuple<db::Engine, KeptCase>> {
protected:
    qint64 DayHeld() {
        return std::llround(100 * Hand().Scalar("SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN ABS(Amount) ELSE "
                                                "-ABS(Amount) END), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                                "Journal_No = 1 AND Status > 0 AND Trans_Date = '2026-03-02'"));
    }
    // The big transfer's rows shown (the like one's 500.00 left out).
    static std::multiset<qint64> TransferLines() {
        std::multiset<qint64> lines;
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && TrnCellDate(ColDate, r) == kDay)
                if (const qint64 cents = std::llround((TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r)) * 100);
                    cents != 50000)
                    lines.insert(cents);
        return lines;
    }
};

TEST_P(KeptOtherKind, TheKeptFileHoldsTheTransactionOnce) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    answers_.push_back({"Your changes to the transactions not posted were saved in", vb::vbOK});
    answers_.push_back({kWriteOver, c.answer});
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 3, 1), QDate(2026, 3, 15)));
    const QString name = Write("mar", Format::Ofx, {kSmall, kBig, kFee});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, name));
    ASSERT_GT(RowOf(250000, kDay), 0) << status_.toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(RowOf(250000, kDay), "2600", "-100"));
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return false; }));
    ASSERT_EQ(DayHeld(), 0) << Boxes().toStdString();

    // Downloaded again, loaded without the kept rows, split otherwise; File > Close keeps it.
    ASSERT_EQ(Write("mar", c.again, {kBig, kSmall, kFee}), name);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, name));
    ASSERT_EQ(Me().prompter.Count("Load them instead"), 1) << Boxes().toStdString();
    ASSERT_GT(RowOf(250000, kDay), 0) << status_.toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(RowOf(250000, kDay), "2700", "-200"));
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
    Me().Restart();
    ASSERT_EQ(Me().prompter.Count(kWriteOver), 1) << Boxes().toStdString();
    EXPECT_FALSE(Me().prompter.Named(kWriteOver).last().contains("posted or removed there"))
        << Boxes().toStdString();

    answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, name));
    ASSERT_EQ(Me().prompter.Count("Load them instead"), 2) << Boxes().toStdString();
    EXPECT_EQ(TransferLines(), c.lines) << Boxes().toStdString();
    ASSERT_NO_FATAL_FAILURE(PostAll());
    EXPECT_EQ(DayHeld(), 300000) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(-1200, kFee.day), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptOtherKind,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                              : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

} // namespace
