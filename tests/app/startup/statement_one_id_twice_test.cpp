// A bank's OFX that gives one transaction twice under one FITID (the same day, amount and texts):
// the load tells it. The first row comes up ticked and stands for the transaction; the second
// comes up unticked, the status saying it is the same transaction as the other row of that ID,
// and its tick is refused. The Post counts and books it once. Its own check stays the last guard:
// the second row ticked all the same (bypassing the tick), the Post leaves it out, naming the
// booking this very Post made from the first row, not one made before the statement was loaded;
// neither box nor status tells to post it again.
#include "statement_content.h"

using namespace content;

namespace {

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

const QDate kDay(2026, 3, 7);
const Trn kTransfer = {"CREDIT", 50000, kDay, "X-0307", "Transfer from savings"};

// The second row ticked all the same (`true`), as a way past the tick would leave it.
class OneIdTwice : public ContentBooks, public ::testing::WithParamInterface<std::tuple<db::Engine, bool>> {};

TEST_P(OneIdTwice, IsBookedOnceByThePost) {
    ASSERT_NO_FATAL_FAILURE(StartOn(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("twice", Format::Ofx, {kTransfer, kTransfer})));
    const std::vector<int> rows = ProgramUser::ReviewRows();
    ASSERT_EQ(rows.size(), 2u) << status_.toStdString();
    const bool guard = std::get<1>(GetParam());
    // The second row held at the load, the first ticked.
    EXPECT_TRUE(IsPostChecked(rows[0])) << status_.toStdString();
    EXPECT_FALSE(IsPostChecked(rows[1])) << status_.toStdString();
    const QString twice =
        "the statement gives this transaction twice under one ID (X-0307, the same day and amount): "
        "it is the same transaction as the other row of that ID, which books it";
    EXPECT_TRUE(status_.contains(twice)) << status_.toStdString();
    // Its tick is refused with the same words.
    ASSERT_NO_FATAL_FAILURE(Me().Tick(rows[1]));
    EXPECT_FALSE(IsPostChecked(rows[1]));
    const QString ticked = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_TRUE(ticked.startsWith("Transaction cannot be posted: " + twice)) << ticked.toStdString();
    if (guard) {
        CheckPostRow(rows[1]);
        answers_.push_back({"no longer checked", vb::vbOK});
    }
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    const QString told = Me().prompter.prompts.mid(boxes).join("\n");
    EXPECT_EQ(PostCountSince(boxes), guard ? 2 : 1) << told.toStdString();
    EXPECT_EQ(LiveOn(kTransfer.cents, kDay), 1) << told.toStdString();
    EXPECT_EQ(told.contains("no longer checked"), guard) << told.toStdString();
    if (guard) {
        const qint32 booked = Newest(2026);
        EXPECT_TRUE(
            told.contains(QString("its statement transaction is already in the books (transaction %1 of "
                                  "03/07/2026, booked by this Post from another line of the same statement "
                                  "transaction); it is not posted again")
                              .arg(booked)))
            << told.toStdString();
        EXPECT_FALSE(told.contains("before this one was loaded") || told.contains("posted meanwhile"))
            << told.toStdString();
    }
    EXPECT_TRUE(IsRowPosted(rows[0])) << told.toStdString();
    EXPECT_FALSE(IsRowPosted(rows[1])) << told.toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Engines, OneIdTwice,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_TickedAllTheSame" : "");
                         });

} // namespace
