// A bank's OFX that gives one transaction twice under one FITID (the same day, amount and texts):
// both rows come up ticked as lines of one statement transaction, and the Post books it once. The
// second row is left out, its box naming the booking this very Post made from the first row, not
// one made before the statement was loaded; neither box nor status tells to post it again.
#include "statement_content.h"

using namespace content;

namespace {

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

const QDate kDay(2026, 3, 7);
const Trn kTransfer = {"CREDIT", 50000, kDay, "X-0307", "Transfer from savings"};

class OneIdTwice : public ContentBooks, public ::testing::WithParamInterface<db::Engine> {};

TEST_P(OneIdTwice, IsBookedOnceByThePost) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("twice", Format::Ofx, {kTransfer, kTransfer})));
    const std::vector<int> rows = ProgramUser::ReviewRows();
    ASSERT_EQ(rows.size(), 2u) << status_.toStdString();
    answers_.push_back({"no longer checked", vb::vbOK});
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(PostAll());
    const QString told = Me().prompter.prompts.mid(boxes).join("\n");
    EXPECT_EQ(LiveOn(kTransfer.cents, kDay), 1) << told.toStdString();
    const qint32 booked = Newest(2026);
    EXPECT_TRUE(told.contains(QString("its statement transaction is already in the books (transaction %1 of 03/07/2026, "
                                      "booked by this Post from another line of the same statement transaction); "
                                      "it is not posted again")
                                  .arg(booked)))
        << told.toStdString();
    EXPECT_FALSE(told.contains("before this one was loaded") || told.contains("posted meanwhile")) << told.toStdString();
    EXPECT_EQ(int(IsRowPosted(rows[0])) + int(IsRowPosted(rows[1])), 1) << told.toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Engines, OneIdTwice, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const auto& info) { return EngineLabel(info.param); });

} // namespace
