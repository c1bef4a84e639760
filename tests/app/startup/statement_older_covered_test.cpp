// Like transfers of one day (500.00 and 500.80 "Transfer from savings" of 03/12) booked from the
// bank's statement with FITIDs of 03/01-03/15, dated 03/19. An older statement without FITIDs
// (dated 03/17, of 03/08-03/15) gives the second at its earlier amount, 500.40. The newer
// statement covers that day and gave every transaction of it: the 500.40 may be the 500.80
// booked, so it comes up unticked with the booking named, its tick asks (No leaves it so), and
// the Post books nothing of it. So too where the older statement's rows come back as kept rows.
#include "statement_content.h"

#include <QDir>

using namespace content;

namespace {

const QDate kDay(2026, 3, 12);
const Trn kOther = {"CREDIT", 250000, QDate(2026, 3, 9), "X-0309", "Transfer from savings"};
const Trn kLikeA = {"CREDIT", 50000, kDay, "LIKE-A", "Transfer from savings"};
const Trn kLikeB = {"CREDIT", 50080, kDay, "LIKE-B", "Transfer from savings"};
const Trn kLikeBEarlier = {"CREDIT", 50040, kDay, "LIKE-B", "Transfer from savings"};

class OlderCovered : public ContentBooks, public ::testing::WithParamInterface<std::tuple<db::Engine, bool>> {
protected:
    // The statement's days and its own date (its server date).
    void Dated(const QDate& from, const QDate& to, const QDate& date) {
        ASSERT_NO_FATAL_FAILURE(CoverDays(from, to));
        const QByteArray tag = "<DTSERVER>" + to.toString("yyyyMMdd").toLatin1();
        ASSERT_TRUE(head_.contains(tag));
        head_.replace(tag, "<DTSERVER>" + date.toString("yyyyMMdd").toLatin1());
    }
};

TEST_P(OlderCovered, TheEarlierAmountIsAskedAboutAndBooksNothing) {
    const auto [engine, kept] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    answers_.push_back({"were saved in", vb::vbOK});
    answers_.push_back({"after it was archived", vb::vbOK});
    ASSERT_NO_FATAL_FAILURE(Dated(QDate(2026, 3, 8), QDate(2026, 3, 15), QDate(2026, 3, 17)));
    const QString older = Write("mar-older", Format::OfxNoIds, {kOther, kLikeA, kLikeBEarlier});
    if (kept) {
        // Opened first, one row posted: the rest is kept.
        ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, older));
        ASSERT_NO_FATAL_FAILURE(PostOnly([](int r) { return TrnCellDate(ColDate, r) == kOther.day; }));
        ASSERT_EQ(LiveOn(kOther.cents, kOther.day), 1) << Boxes().toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(Dated(QDate(2026, 3, 1), QDate(2026, 3, 15), QDate(2026, 3, 19)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("mar-newer", Format::Ofx, {kLikeA, kLikeB})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(kLikeA.cents, kDay), 1) << Boxes().toStdString();
    ASSERT_EQ(LiveOn(kLikeB.cents, kDay), 1) << Boxes().toStdString();
    const qint32 booked = BookingOf(kLikeB.cents, kDay);
    if (kept) ASSERT_TRUE(QFile::exists(Me().Downloads("mar-older.unp")));

    answers_.push_back({"Load them instead", vb::vbYes});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, older));
    const int row = RowOf(kLikeBEarlier.cents, kDay);
    ASSERT_GT(row, 0) << status_.toStdString();
    EXPECT_FALSE(IsPostChecked(row)) << status_.toStdString();
    EXPECT_TRUE(status_.contains(QString("transaction %1 of 03/12/2026 for 500.80").arg(booked))) << status_.toStdString();
    TickAnswering(row, vb::vbNo);
    EXPECT_EQ(asked_, 1) << Boxes().toStdString();
    EXPECT_FALSE(IsPostChecked(row));
    ASSERT_NO_FATAL_FAILURE(PostOnly([row](int r) { return r != row && IsPostChecked(r); }));
    EXPECT_EQ(LiveOn(kLikeBEarlier.cents, kDay), 0) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kLikeB.cents, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kLikeA.cents, kDay), 1) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Cases, OlderCovered,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB" : "SQLite") +
                                    (std::get<1>(info.param) ? "_KeptRows" : "_Statement");
                         });

} // namespace
