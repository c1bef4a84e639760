// A booking of a row's whole amount, recorded under another name on the row's day, is never
// offered as "a part" of it with a rest to split: it is the booking the row may be, and a tick
// asks, No the default; No leaves the row out, Yes has the Post book it beside the booking.
// Two ways there: a check of another number of that day and amount (the QIF booked check 1002,
// the OFX gives check 1003), held unticked at the load naming the booking; and a transfer whose
// own name holds a part booked already (the OFX's 75.00 split and its 30.00 line booked beside
// the QIF's 75.00): opened again, the rest of 45.00 split off is left out by the Post naming the
// 75.00 as what the transaction may be, and a tick then asks.
#include "statement_content.h"

using namespace content;

namespace {

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

const QDate kDay(2026, 3, 3);
const Trn kCheck1002 = {"CHECK", -8250, kDay, "CHK-1002", "Green Valley Grocers", 1002};
const Trn kCheck1003 = {"CHECK", -8250, kDay, "CHK-1003", "Green Valley Grocers", 1003};
const Trn kTransfer = {"CREDIT", 7500, kDay, "XFER-0303", "Transfer from savings"};

class WholeNoPart : public ContentBooks, public ::testing::WithParamInterface<std::tuple<db::Engine, bool>> {
protected:
    // The booking the row's status and its tick's question name: the row's whole, never a part.
    void ExpectNamedWhole(int row, qint32 booking, const QString& amount) {
        const QString named = QString("transaction %1 of 03/03/2026 for %2").arg(booking).arg(amount);
        EXPECT_FALSE(IsPostChecked(row)) << status_.toStdString();
        EXPECT_TRUE(status_.contains(named + ", recorded for a statement transaction")) << status_.toStdString();
        EXPECT_TRUE(status_.contains("may be this transaction")) << status_.toStdString();
        EXPECT_FALSE(status_.contains("may be a part") || status_.contains("new split")) << status_.toStdString();
    }
    // The tick asks naming it, No the default; then the Post books the row only at Yes.
    void TickAndPost(int row, qint32 booking, qint64 cents, int before) {
        const bool yes = std::get<1>(GetParam());
        const QString said = TickAnswering(row, yes ? vb::vbYes : vb::vbNo);
        ASSERT_EQ(asked_, 1) << said.toStdString() << Boxes().toStdString();
        int style = 0;
        const QString asked = LastAsked(&style);
        EXPECT_EQ(style & 0x300, vb::vbDefaultButton2) << asked.toStdString();
        EXPECT_TRUE(asked.contains(QString("transaction %1 ").arg(booking))) << asked.toStdString();
        EXPECT_FALSE(asked.contains("a part")) << asked.toStdString();
        EXPECT_EQ(IsPostChecked(row), yes) << said.toStdString();
        const int boxes = BoxCount();
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        const QString told = Me().prompter.prompts.mid(boxes).join("\n");
        EXPECT_FALSE(told.contains("may be a part") || told.contains("no longer checked")) << told.toStdString();
        EXPECT_EQ(LiveOn(cents, kDay), before + (yes ? 1 : 0)) << Boxes().toStdString();
        EXPECT_EQ(IsRowPosted(row), yes) << told.toStdString();
        ExpectNoAdviceToPostAgain();
    }
};

TEST_P(WholeNoPart, CheckOfAnotherNumber) {
    ASSERT_NO_FATAL_FAILURE(StartOn(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("checks1", Format::Qif, {kCheck1002})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(kCheck1002.cents, kDay), 1) << Boxes().toStdString();
    const qint32 booked = Newest(2026);

    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("checks2", Format::Ofx, {kCheck1003})));
    const int row = RowOf(kCheck1003.cents, kDay);
    ASSERT_GT(row, 0) << status_.toStdString();
    ExpectNamedWhole(row, booked, "82.50");
    TickAndPost(row, booked, kCheck1003.cents, 1);
}

TEST_P(WholeNoPart, BesideAPartOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(StartOn(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("xfer1", Format::Qif, {kTransfer})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(kTransfer.cents, kDay), 1) << Boxes().toStdString();
    const qint32 booked = Newest(2026);

    // The OFX's transfer split, its 30.00 line booked as another transaction at the user's Yes.
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("xfer2", Format::Ofx, {kTransfer})));
    const int whole = RowOf(kTransfer.cents, kDay);
    ASSERT_GT(whole, 0) << status_.toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(whole, "30", "45"));
    const int line = RowOf(3000, kDay);
    ASSERT_GT(line, 0) << Boxes().toStdString();
    TickAnswering(line, vb::vbYes);
    ASSERT_TRUE(IsPostChecked(line)) << Boxes().toStdString();
    for (int r : ProgramUser::ReviewRows())
        if (r != line && IsPostChecked(r)) ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    ASSERT_EQ(LiveOn(3000, kDay), 1) << Boxes().toStdString();
    ASSERT_EQ(LiveOn(kTransfer.cents, kDay), 1) << Boxes().toStdString();

    // Opened again: the row's own 30.00 held, the rest of 45.00 to split; the QIF's 75.00 is no
    // part of it, but the booking its rest may be.
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("xfer3", Format::Ofx, {kTransfer})));
    const int again = RowOf(kTransfer.cents, kDay);
    ASSERT_GT(again, 0) << status_.toStdString();
    EXPECT_TRUE(status_.contains("in the books for 30.00 already")) << status_.toStdString();
    EXPECT_FALSE(status_.contains("may be a part")) << status_.toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(again, "30", "45"));
    const int rest = RowOf(4500, kDay);
    ASSERT_GT(rest, 0) << Boxes().toStdString();
    // The lines are the Post's to judge: it leaves the 45.00 out, naming the 75.00 as what the
    // transaction may be, never as a part of it; a tick then asks.
    for (int r : ProgramUser::ReviewRows())
        if (IsPostChecked(r) != (r == rest)) ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
    ASSERT_TRUE(IsPostChecked(rest)) << Boxes().toStdString();
    answers_.push_back({"no longer checked", vb::vbOK});
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    answers_.pop_back();
    const QString refused = Me().prompter.prompts.mid(boxes).join("\n");
    EXPECT_TRUE(refused.contains(QString("transaction %1 of 03/03/2026 for 75.00").arg(booked)) &&
                refused.contains("may be this transaction"))
        << refused.toStdString();
    EXPECT_FALSE(refused.contains("may be a part") || refused.contains("new split")) << refused.toStdString();
    EXPECT_FALSE(IsPostChecked(rest)) << refused.toStdString();
    EXPECT_EQ(LiveOn(4500, kDay), 0) << Boxes().toStdString();
    TickAndPost(rest, booked, 4500, 0);
    EXPECT_EQ(LiveOn(3000, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kTransfer.cents, kDay), 1) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeNoPart,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_Yes" : "_No");
                         });

} // namespace
