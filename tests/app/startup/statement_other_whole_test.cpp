// A booking recorded whole for another statement transaction of that day is neither the row nor a
// part of it where its amount or its texts say otherwise. A transfer of 2,500.00 booked from a
// download without FITIDs (or a QIF), then a like transfer of 75.00 of that day given alone by a
// QIF or the aggregator's CSV: the 2,500.00 is beyond the 75.00's whole and of another amount, so
// the 75.00 comes up ticked and its Post books it once with no box (the day then holds 2,575.00,
// as the bank). A wire transfer fee of 30.00 booked whole under its own FITID beside a maintenance
// fee of 75.00 (one payee) a later download gives with or without FITIDs: its texts say it is
// another transaction, so the fee comes up ticked and posts with no box. (Of the same texts, a
// smaller booking stays a possible part: see WholeBesideAPart and LargerBooking.)
#include "statement_content.h"

using namespace content;

namespace {

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

const QDate kDay(2026, 3, 7);
const Trn kLarge = {"CREDIT", 250000, kDay, "XFER-A", "Transfer from savings"};
const Trn kSmall = {"CREDIT", 7500, kDay, "XFER-B", "Transfer from savings"};
const Trn kWire = {"FEE", -3000, kDay, "WIRE-A", "Wire transfer fee"};
const Trn kCharge = {"FEE", -7500, kDay, "SVC-A", "Account maintenance fee"};

struct OtherCase {
    const char* what;
    Format first, second;
    const Trn* booked; // booked from the first file, alone there
    const Trn* row;    // given alone by the second
};
const OtherCase kOther[] = {
    {"LargerThenCsv", Format::OfxNoIds, Format::Csv, &kLarge, &kSmall},
    {"LargerThenQif", Format::OfxNoIds, Format::Qif, &kLarge, &kSmall},
    {"LargerQifThenCsv", Format::Qif, Format::Csv, &kLarge, &kSmall},
    {"OtherTextsThenWithIds", Format::Ofx, Format::Ofx, &kWire, &kCharge},
    {"OtherTextsThenWithoutIds", Format::Ofx, Format::OfxNoIds, &kWire, &kCharge},
};

class OtherWhole : public ContentBooks, public ::testing::WithParamInterface<std::tuple<db::Engine, OtherCase>> {};

TEST_P(OtherWhole, IsNoPartNorTheRow) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    // Both fees of the bank to one payee: the payee tells them apart no more than the day does.
    for (const char* key : {"wd--wire transfer fee", "wd-other-wire transfer fee"})
        ASSERT_TRUE(ini::WritePrivateProfileString("DEMO-1001", key, "Brokerage Fee",
                                                   dir_.filePath("Demo Household.mvo")));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("first", c.first, {*c.booked})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(c.booked->cents, kDay), 1) << Boxes().toStdString();

    // A later download of other days gives the row alone.
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 3, 5), QDate(2026, 3, 20)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("second", c.second, {*c.row})));
    const int row = RowOf(c.row->cents, kDay);
    ASSERT_GT(row, 0) << status_.toStdString();
    EXPECT_TRUE(IsPostChecked(row)) << status_.toStdString();
    EXPECT_FALSE(status_.contains("may be")) << status_.toStdString();
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    const QString told = Me().prompter.prompts.mid(boxes).join("\n");
    EXPECT_EQ(PostCountSince(boxes), 1) << told.toStdString();
    EXPECT_FALSE(told.contains("may be") || told.contains("no longer checked")) << told.toStdString();
    EXPECT_TRUE(IsRowPosted(row)) << told.toStdString();
    EXPECT_EQ(LiveOn(c.row->cents, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(c.booked->cents, kDay), 1) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Cases, OtherWhole,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kOther)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });

} // namespace
