// The same bank transactions from a statement whose dates are a day or a few off (a QIF or an
// aggregator's CSV dates a transaction on its own day, the bank's OFX on the day it was posted; a
// check is written days before it clears): each one booked from the first file is in the books
// already when the other is opened, its row unticked, the status naming its booking; a tick asks,
// No the default, and only Yes books it. Controls: the same month on the same day, two genuine
// like deposits of one day in one file, a recurring fee a week later.
#include "statement_content.h"

using namespace content;

namespace {

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

// The OFX dates of the month: 03/09 is a Monday (the other formats date the transfer on the
// Friday before).
const std::vector<Trn> kMonth = {
    {"CHECK", -8250, QDate(2026, 3, 3), "CHK-1002", "Green Valley Grocers", 1002},
    {"CREDIT", 50000, QDate(2026, 3, 9), "XFER-0309", "Transfer from savings"},
    {"FEE", -1200, QDate(2026, 3, 17), "FEE-0317", "Account maintenance fee"},
    {"INT", 242, QDate(2026, 3, 25), "INT-0325", "Interest on cash balance"},
};

struct ShiftCase {
    const char* what;
    Format booked, again;
    int shift[4]; // days each transaction of kMonth moves in the file opened second
};
const ShiftCase kShifts[] = {
    {"OfxThenQifDaysEarlier", Format::Ofx, Format::Qif, {-1, -3, -1, -2}},
    {"OfxThenCsvDaysEarlier", Format::Ofx, Format::Csv, {-1, -3, -1, -1}},
    {"QifThenOfxDaysLater", Format::Qif, Format::Ofx, {1, 3, 2, 1}},
    {"CsvThenOfxDaysLater", Format::Csv, Format::Ofx, {1, 3, 1, 1}},
    {"QifThenOfxSameDays", Format::Qif, Format::Ofx, {0, 0, 0, 0}},
    // An OFX without FITIDs dates them as posted too.
    {"OfxWithoutIdsThenQifDaysEarlier", Format::OfxNoIds, Format::Qif, {-1, -3, -1, -2}},
    {"CsvThenOfxWithoutIdsDaysLater", Format::Csv, Format::OfxNoIds, {1, 3, 1, 1}},
};

std::vector<Trn> Shifted(const std::vector<Trn>& trns, const int* shift) {
    std::vector<Trn> out = trns;
    for (size_t i = 0; i < out.size(); ++i)
        out[i].day = out[i].day.addDays(shift[i]);
    return out;
}

class DaysApart : public ContentBooks,
                  public ::testing::WithParamInterface<std::tuple<db::Engine, ShiftCase>> {
protected:
    // The sum the journal holds live in the month.
    qint64 MonthHeld(int year, int month) {
        const QDate first(year, month, 1);
        return std::llround(100 * Hand().Scalar("SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN ABS(Amount) ELSE "
                                                "-ABS(Amount) END), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                                "Journal_No = 1 AND Status > 0 AND Trans_Date >= '" +
                                                first.toString("yyyy-MM-dd") + "' AND Trans_Date < '" +
                                                first.addMonths(1).toString("yyyy-MM-dd") + "'"));
    }
    // The shown row of the amount on the day: unticked, the status naming the booking.
    void ExpectHeld(const Trn& t, qint32 booking) {
        const int row = RowOf(t.cents, t.day);
        if (row == 0) return; // shown matched with its booking
        EXPECT_FALSE(IsPostChecked(row)) << Amount(t.cents).toStdString() << ": " << status_.toStdString();
        EXPECT_TRUE(status_.contains(QString("transaction %1 of ").arg(booking)))
            << Amount(t.cents).toStdString() << ": " << status_.toStdString();
    }
};

// The month posted from one format and opened next in another whose days are off: nothing is
// ticked, the Post books nothing; the fee's tick asks naming its booking, No leaves it, and Yes
// books it once more.
TEST_P(DaysApart, TheMonthIsInTheBooksAlready) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("one0326", c.booked, kMonth)));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    std::vector<qint32> bookings;
    for (const Trn& t : kMonth) {
        ASSERT_EQ(LiveOn(t.cents, t.day), 1) << Amount(t.cents).toStdString() << "\n" << Boxes().toStdString();
        bookings.push_back(BookingOf(t.cents, t.day));
    }
    const qint64 held = MonthHeld(2026, 3);
    ASSERT_EQ(held, -8250 + 50000 - 1200 + 242);

    const std::vector<Trn> again = Shifted(kMonth, c.shift);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("two0326", c.again, again)));
    for (size_t i = 0; i < again.size(); ++i)
        ExpectHeld(again[i], bookings[i]);
    int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(PostCountSince(boxes), -1) << Boxes().toStdString();
    EXPECT_EQ(MonthHeld(2026, 3), held) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();

    const int fee = RowOf(-1200, again[2].day);
    if (fee == 0) return; // shown matched
    TickAnswering(fee, vb::vbNo);
    EXPECT_EQ(asked_, 1) << Boxes().toStdString();
    int style = 0;
    const QString box = LastAsked(&style);
    EXPECT_TRUE(box.contains(QString("transaction %1 of ").arg(bookings[2]))) << box.toStdString();
    EXPECT_EQ(style & 0x300, vb::vbDefaultButton2);
    EXPECT_FALSE(IsPostChecked(fee));
    TickAnswering(fee, vb::vbYes);
    ASSERT_TRUE(IsPostChecked(fee)) << Boxes().toStdString();
    boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(PostCountSince(boxes), 1) << Boxes().toStdString();
    EXPECT_EQ(MonthHeld(2026, 3), held - 1200) << Boxes().toStdString();
}

// The QIF of the month open here, its rows ticked, while another copy posts the bank's OFX of it:
// the Post's unit finds each booked meanwhile under the other name, days apart, and books none of
// them again.
class BookedMeanwhile : public ContentBooks, public ::testing::WithParamInterface<db::Engine> {};

TEST_P(BookedMeanwhile, TheOtherFormatsBookingsAreFoundInTheUnit) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    const int shift[] = {-1, -3, -1, -2};
    const std::vector<Trn> byQif = Shifted(kMonth, shift);
    const QString ofx = Write("one0326", Format::Ofx, kMonth);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("two0326", Format::Qif, byQif)));
    int ticked = 0;
    for (const Trn& t : byQif)
        if (const int row = RowOf(t.cents, t.day); row > 0 && IsPostChecked(row)) ++ticked;
    ASSERT_GT(ticked, 0) << status_.toStdString();

    ASSERT_NO_FATAL_FAILURE(OtherDoes("post " + ofx));
    std::vector<int> booked;
    for (const Trn& t : kMonth)
        booked.push_back(LiveOn(t.cents, t.day));
    ASSERT_GT(std::count(booked.begin(), booked.end(), 1), 0);
    answers_.push_back({"no longer checked:", vb::vbOK});
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    for (size_t i = 0; i < kMonth.size(); ++i)
        EXPECT_EQ(LiveOn(kMonth[i].cents, kMonth[i].day) + LiveOn(byQif[i].cents, byQif[i].day), 1)
            << Amount(kMonth[i].cents).toStdString() << "\n" << Boxes().toStdString();
}

// A check written on one day and cleared days later: the QIF gives the day written, the OFX the
// day cleared. Whichever is posted first, the other's check is in the books already, though its
// payee is known and would tick it. Either file's check shows its number and is booked with it.
struct CheckCase {
    const char* what;
    Format booked;
    int clearedAfter; // days
};
const CheckCase kChecks[] = {
    {"QifThenOfxClearedThreeDaysLater", Format::Qif, 3},
    {"QifThenOfxClearedAWeekLater", Format::Qif, 7},
    {"OfxClearedThreeDaysLaterThenQif", Format::Ofx, 3},
    {"OfxClearedAWeekLaterThenQif", Format::Ofx, 7},
};

class ChecksCleared : public ContentBooks,
                      public ::testing::WithParamInterface<std::tuple<db::Engine, CheckCase>> {};

TEST_P(ChecksCleared, AreBookedOnce) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_TRUE(ini::WritePrivateProfileString("DEMO-1001", "wd--1010", "City Power", dir_.filePath("Demo Household.mvo")));
    const QDate written(2026, 3, 2), cleared = written.addDays(c.clearedAfter);
    const Trn byQif = {"CHECK", -25000, written, "CHK-1010", "City Power and Light", 1010};
    Trn byOfx = byQif;
    byOfx.day = cleared;
    const Trn first = c.booked == Format::Qif ? byQif : byOfx, second = c.booked == Format::Qif ? byOfx : byQif;
    const Format other = c.booked == Format::Qif ? Format::Ofx : Format::Qif;
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("chk0326", c.booked, {first})));
    EXPECT_EQ(GetTrnCell(ColID, RowOf(-25000, first.day)).trimmed(), "1010") << status_.toStdString();
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(-25000, first.day), 1) << Boxes().toStdString();
    const qint32 booking = BookingOf(-25000, first.day);
    const auto checkNo = [&] {
        return Hand().Scalar(QString("SELECT Check_No FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND "
                                     "Trans_No = %1").arg(booking));
    };
    EXPECT_EQ(checkNo(), 1010) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("chk0426", other, {second})));
    const int row = RowOf(-25000, second.day);
    if (row > 0) {
        EXPECT_EQ(GetTrnCell(ColID, row).trimmed(), "1010") << status_.toStdString();
        EXPECT_EQ(GetTrnCell(ColPayee, row).trimmed(), "City Power") << status_.toStdString();
        EXPECT_FALSE(IsPostChecked(row)) << status_.toStdString();
        EXPECT_TRUE(status_.contains(QString("transaction %1 of ").arg(booking))) << status_.toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(LiveOn(-25000, first.day), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(-25000, second.day), 0) << Boxes().toStdString();
    EXPECT_EQ(checkNo(), 1010) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

// Across the year end: the fee of 12/31 from the OFX in the 2026 run, and the QIF dating it 01/02
// in the 2027 run (and the other way round): in the books already, named with its year.
struct YearEndCase {
    const char* what;
    bool ofxFirst;
};
const YearEndCase kYearEnds[] = {{"OfxIn2026ThenQifIn2027", true}, {"QifIn2027ThenOfxIn2026", false}};

class AcrossTheYearEnd : public ContentBooks,
                public ::testing::WithParamInterface<std::tuple<db::Engine, YearEndCase>> {};

TEST_P(AcrossTheYearEnd, AFeeADayOrTwoApartIsBookedOnce) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const Trn byOfx = {"FEE", -1200, QDate(2026, 12, 31), "FEE-1231", "Account maintenance fee"};
    Trn byQif = byOfx;
    byQif.day = QDate(2027, 1, 2);
    if (c.ofxFirst) {
        ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, Write("fee1226", Format::Ofx, {byOfx})));
    } else {
        ASSERT_NO_FATAL_FAILURE(OpenIn(2027, 1, Write("fee0127", Format::Qif, {byQif})));
    }
    ASSERT_NO_FATAL_FAILURE(PostAll());
    const Trn& first = c.ofxFirst ? byOfx : byQif;
    const Trn& second = c.ofxFirst ? byQif : byOfx;
    ASSERT_EQ(LiveOn(-1200, first.day), 1) << Boxes().toStdString();
    const qint32 booking = BookingOf(-1200, first.day);

    if (c.ofxFirst) {
        ASSERT_NO_FATAL_FAILURE(OpenIn(2027, 1, Write("fee0127", Format::Qif, {byQif})));
    } else {
        ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, Write("fee1226", Format::Ofx, {byOfx})));
    }
    const int row = RowOf(-1200, second.day);
    ASSERT_GT(row, 0) << status_.toStdString();
    EXPECT_FALSE(IsPostChecked(row)) << status_.toStdString();
    EXPECT_TRUE(status_.contains(QString("transaction %1 of %2").arg(booking).arg(first.day.toString("MM/dd/yyyy"))))
        << status_.toStdString();
    EXPECT_TRUE(status_.contains(QString("in the books of %1").arg(first.day.year()))) << status_.toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(LiveOn(-1200, first.day), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(-1200, second.day), 0) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

// Rows kept from an OFX without FITIDs keep their statement's date, not the days it covered: they
// are dated as posted still. The month booked from a QIF days earlier is in the books when the kept
// rows are loaded again; and the month booked from the kept rows is when the QIF is opened.
struct KeptCase {
    const char* what;
    bool keptPosted; // the kept rows posted first, else the QIF
};
const KeptCase kKept[] = {{"QifThenKeptOfxWithoutIds", false}, {"KeptOfxWithoutIdsThenQif", true}};

class KeptRowsDaysApart : public ContentBooks,
                          public ::testing::WithParamInterface<std::tuple<db::Engine, KeptCase>> {};

TEST_P(KeptRowsDaysApart, TheMonthIsInTheBooksAlready) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
    answers_.push_back({"Your changes to the transactions not posted were saved in", vb::vbOK});
    const int shift[] = {-1, -3, -1, -2};
    const std::vector<Trn> byQif = Shifted(kMonth, shift);
    const QString ofx = Write("one0326", Format::OfxNoIds, kMonth), qif = Write("two0326", Format::Qif, byQif);
    // The OFX opened, its rows unticked and a Post of none: its rows kept.
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, ofx));
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return false; }));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, qif));
    if (c.keptPosted) ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, ofx));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    const std::vector<Trn>& first = c.keptPosted ? kMonth : byQif;
    const std::vector<Trn>& second = c.keptPosted ? byQif : kMonth;
    std::vector<qint32> bookings;
    for (const Trn& t : first) {
        ASSERT_EQ(LiveOn(t.cents, t.day), 1) << Amount(t.cents).toStdString() << "\n" << Boxes().toStdString();
        bookings.push_back(BookingOf(t.cents, t.day));
    }

    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, c.keptPosted ? qif : ofx));
    for (size_t i = 0; i < second.size(); ++i) {
        const int row = RowOf(second[i].cents, second[i].day);
        if (row == 0) continue; // shown matched
        EXPECT_FALSE(IsPostChecked(row)) << Amount(second[i].cents).toStdString() << ": " << status_.toStdString();
        EXPECT_TRUE(status_.contains(QString("transaction %1 of ").arg(bookings[i])))
            << Amount(second[i].cents).toStdString() << ": " << status_.toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    for (size_t i = 0; i < kMonth.size(); ++i)
        EXPECT_EQ(LiveOn(kMonth[i].cents, kMonth[i].day) + LiveOn(byQif[i].cents, byQif[i].day), 1)
            << Amount(kMonth[i].cents).toStdString() << "\n" << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

// What is new beside a month in the books from another format is booked with no question: two
// genuine like deposits of one day in one file, and the fee of the next week, in the same format
// as the first month and in the other.
struct NewCase {
    const char* what;
    Format booked, again;
};
const NewCase kNews[] = {
    {"OfxThenOfx", Format::Ofx, Format::Ofx},
    {"QifThenQif", Format::Qif, Format::Qif},
    {"OfxThenQif", Format::Ofx, Format::Qif},
};

class NewBeside : public ContentBooks, public ::testing::WithParamInterface<std::tuple<db::Engine, NewCase>> {};

TEST_P(NewBeside, LikeDepositsAndTheNextWeeksFeeAreBooked) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const Trn fee = {"FEE", -1200, QDate(2026, 3, 10), "FEE-0310", "Account maintenance fee"};
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("one0326", c.booked, {fee})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(-1200, fee.day), 1) << Boxes().toStdString();

    const QDate later = c.booked == c.again ? fee.day.addDays(7) : fee.day.addDays(14);
    const std::vector<Trn> next = {
        {"FEE", -1200, later, "FEE-NEXT", "Account maintenance fee"},
        {"CREDIT", 7500, QDate(2026, 3, 20), "XFER-A", "Transfer from savings"},
        {"CREDIT", 7500, QDate(2026, 3, 20), "XFER-B", "Transfer from savings"},
    };
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("two0326", c.again, next)));
    for (int r : ProgramUser::ReviewRows())
        if (!ReviewGrid().RowHiddenAt(r)) EXPECT_TRUE(IsPostChecked(r)) << r << ": " << status_.toStdString();
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(PostCountSince(boxes), 3) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(-1200, fee.day), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(-1200, later), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(7500, QDate(2026, 3, 20)), 2) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, DaysApart,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kShifts)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });
INSTANTIATE_TEST_SUITE_P(Engines, BookedMeanwhile, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const auto& info) { return EngineLabel(info.param); });
INSTANTIATE_TEST_SUITE_P(Cases, ChecksCleared,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kChecks)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });
INSTANTIATE_TEST_SUITE_P(Cases, AcrossTheYearEnd,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kYearEnds)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });
INSTANTIATE_TEST_SUITE_P(Cases, KeptRowsDaysApart,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kKept)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });
INSTANTIATE_TEST_SUITE_P(Cases, NewBeside,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kNews)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });

} // namespace
