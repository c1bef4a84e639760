// Two transfers of one day with the same texts, 75.00 and then 2,500.00, in the bank's OFX without
// FITIDs: the 75.00 posted (and voided since by the suite's user), the 2,500.00 kept. The 2,500.00
// is then posted from a download where it is alone, under the name of its day's first transfer
// (the 75.00's). The kept file loaded
// again (with or without another user's copy of the line as an earlier version kept it): the books
// hold the 2,500.00, so its row comes up unticked and a Post books nothing of it again.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kDay(2026, 3, 7);

struct AloneCase {
    const char* what;
    bool earlierCopy; // another user's copy of the kept line, as an earlier version wrote it
};
const AloneCase kAlone[] = {{"Kept", false}, {"KeptBesideEarlierCopy", true}};

class KeptLikeTransferAlone : public ContentBooks,
                              public ::testing::WithParamInterface<std::tuple<db::Engine, AloneCase>> {};

TEST_P(KeptLikeTransferAlone, BookedAloneElsewhereComesUpUnticked) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const Trn small{"CREDIT", 7500, kDay, "", "Transfer from savings"};
    const Trn big{"CREDIT", 250000, kDay, "", "Transfer from savings"};
    const QString month = Write("mar", Format::OfxNoIds, {small, big});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, month));
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int r) { return TrnCellNumber(ColDeposit, r) < 100; }));
    ASSERT_EQ(LiveOn(7500, kDay), 1);
    ASSERT_EQ(LiveOn(250000, kDay), 0);

    const QString kept = Me().Downloads("mar.unp");
    if (c.earlierCopy) {
        QByteArray earlier;
        for (const QByteArray& l : Read(kept).split('\n'))
            if (l.contains("\"2,500.00\"")) earlier += AsEarlierVersionWroteIt(l) + "\r\n";
        ASSERT_FALSE(earlier.isEmpty()) << Read(kept).toStdString();
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(earlier);
    }

    // The suite's user voids the 75.00 (so the lone 2,500.00 is no correction of it to ask about).
    const qint32 small75 = BookingOf(7500, kDay);
    ASSERT_GT(small75, 0);
    Hand().Exec(QString("UPDATE Transactions SET Status = 0 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1")
                    .arg(small75));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("mar-one", Format::OfxNoIds, {big})));
    // (Taken for the voided 75.00 by its name, a tick asks: Yes.)
    answers_.push_back({kAsks, vb::vbYes});
    ASSERT_NO_FATAL_FAILURE(PostAll());
    answers_.pop_back();
    ASSERT_EQ(LiveOn(250000, kDay), 1);

    answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, month));
    const std::vector<int> rows = ProgramUser::ReviewRows();
    for (int r : rows)
        EXPECT_FALSE(IsPostChecked(r)) << "row " << r << " comes up ticked\n" << Read(kept).toStdString();
    answers_.push_back({kAsks, vb::vbNo});
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(LiveOn(250000, kDay), 1) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptLikeTransferAlone,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kAlone)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                                : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

} // namespace
