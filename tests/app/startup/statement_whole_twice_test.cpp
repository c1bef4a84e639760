// A transfer of 2,500.00 the books hold twice already, each booking recorded under a name of its
// own (the QIF's, and the OFX's after the user said it was another transaction): opened a third
// time (the CSV), the row comes up unticked, its status naming both bookings as what it may be,
// never as parts of it with a rest to split. Its tick asks naming both, No the default; No leaves
// it out, and Yes has the Post book it beside them, refusing nothing. Where the books hold it
// once, the load and the tick name that one booking, as before.
#include "statement_content.h"

using namespace content;

namespace {

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

const QDate kDay(2026, 3, 7);
const Trn kTransfer = {"CREDIT", 250000, kDay, "X-0307-A", "Transfer from savings"};

class WholeTwice : public ContentBooks, public ::testing::WithParamInterface<std::tuple<db::Engine, bool>> {
protected:
    // The transfer booked from the QIF and, as another transaction at the user's Yes, from the
    // OFX: the numbers of the two bookings.
    std::pair<qint32, qint32> BookTwice() {
        EXPECT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("first", Format::Qif, {kTransfer})));
        EXPECT_NO_FATAL_FAILURE(PostAll());
        const qint32 first = Newest(2026);
        EXPECT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("second", Format::Ofx, {kTransfer})));
        const int row = RowOf(kTransfer.cents, kDay);
        EXPECT_GT(row, 0) << status_.toStdString();
        if (row <= 0) return {first, 0};
        EXPECT_FALSE(IsPostChecked(row)) << status_.toStdString();
        EXPECT_TRUE(status_.contains(QString("transaction %1 of 03/07/2026 for 2,500.00").arg(first)))
            << status_.toStdString();
        TickAnswering(row, vb::vbYes);
        EXPECT_EQ(asked_, 1) << Boxes().toStdString();
        EXPECT_TRUE(IsPostChecked(row)) << Boxes().toStdString();
        EXPECT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(LiveOn(kTransfer.cents, kDay), 2) << Boxes().toStdString();
        return {first, Newest(2026)};
    }
};

// "transaction N of 03/07/2026 for 2,500.00" as the status and the boxes name a booking.
QString Named(qint32 transNo) {
    return QString("transaction %1 of 03/07/2026 for 2,500.00").arg(transNo);
}

TEST_P(WholeTwice, TheRowIsInTheBooksNeverAPart) {
    const auto& [engine, yes] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const auto [first, second] = BookTwice();
    ASSERT_GT(second, first) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("third", Format::Csv, {kTransfer})));
    const int row = RowOf(kTransfer.cents, kDay);
    ASSERT_GT(row, 0) << status_.toStdString();
    EXPECT_FALSE(IsPostChecked(row)) << status_.toStdString();
    EXPECT_FALSE(status_.contains("may be a part")) << status_.toStdString();
    EXPECT_TRUE(status_.contains(Named(first)) && status_.contains(Named(second))) << status_.toStdString();

    const QString said = TickAnswering(row, yes ? vb::vbYes : vb::vbNo);
    ASSERT_EQ(asked_, 1) << said.toStdString();
    int style = 0;
    const QString asked = LastAsked(&style);
    EXPECT_EQ(style & 0x300, vb::vbDefaultButton2) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QString("transaction %1 ").arg(first)) &&
                asked.contains(QString("transaction %1 ").arg(second)))
        << asked.toStdString();
    EXPECT_FALSE(asked.contains("part")) << asked.toStdString();
    EXPECT_EQ(IsPostChecked(row), yes) << said.toStdString();

    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    const QString told = Me().prompter.prompts.mid(boxes).join("\n");
    EXPECT_FALSE(told.contains("may be a part") || told.contains("no longer checked")) << told.toStdString();
    EXPECT_EQ(LiveOn(kTransfer.cents, kDay), yes ? 3 : 2) << Boxes().toStdString();
    EXPECT_EQ(IsRowPosted(row), yes) << told.toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeTwice,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_Yes" : "_No");
                         });

} // namespace
