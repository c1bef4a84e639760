// Two transfers of one day with the same texts (2,500.00 and 75.00), each downloaded alone on its
// own day under its own FITID: the second is another transaction, never a part of the first. It
// comes up ticked and its Post books it beside the first, in the same year's run or the next; the
// books then hold the day as the bank does (2,575.00). Once both are in the books, the 75.00 opened
// again under another name is in the books already, never the 2,500.00 corrected. Where one of the
// two came with FITIDs and the other without (or as a QIF, which gives no days), from statements of
// other days, the names cannot tell the 75.00 from the 2,500.00 corrected: the row comes up
// unticked, its tick asks which, and told a new transaction it is booked beside the first.
#include "statement_content.h"

using namespace content;

namespace {

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

const QDate kDay(2026, 12, 29);
const Trn kLarge = {"CREDIT", 250000, kDay, "XFER-1229-A", "Transfer from savings"};
const Trn kSmall = {"CREDIT", 7500, kDay, "XFER-1229-B", "Transfer from savings"};

struct AloneCase {
    const char* what;
    Format first, second;
    int secondIn; // the year of the run that opens the second download
    bool asks = false; // held at the load, the tick asking whether it corrects the 2,500.00 (told No)
};
const AloneCase kAlone[] = {
    {"WithIdsThenWithIds", Format::Ofx, Format::Ofx, 2026},
    {"WithIdsThenWithIdsNextYear", Format::Ofx, Format::Ofx, 2027},
    // Under the other name: the books hold the 2,500.00 alone, so the 75.00 is not in them.
    {"WithIdsThenWithoutIdsNextYear", Format::Ofx, Format::OfxNoIds, 2027, true},
    {"WithIdsThenQifNextYear", Format::Ofx, Format::Qif, 2027, true},
    // The other way round (asked as before).
    {"WithoutIdsThenWithIds", Format::OfxNoIds, Format::Ofx, 2026, true},
    {"WithoutIdsThenWithIdsNextYear", Format::OfxNoIds, Format::Ofx, 2027, true},
};

class AloneBooks : public ContentBooks {
protected:
    // The run of the year that holds the day (December of 2026, January of 2027).
    void OpenInYear(int year, const QString& file) {
        ASSERT_NO_FATAL_FAILURE(OpenIn(year, year == 2026 ? 12 : 1, file));
    }
    // The second download, made days after the first, of other days: its own date and its days
    // are later.
    QString WriteLater(const QString& base, Format format, const std::vector<Trn>& trns) {
        const QByteArray head = head_;
        head_.replace("<DTSERVER>20260315", "<DTSERVER>20270104");
        head_.replace("<DTSTART>20260301", "<DTSTART>20261215");
        head_.replace("<DTEND>20260315", "<DTEND>20270104");
        const QString name = Write(base, format, trns);
        head_ = head;
        return name;
    }
};

class LikeAlone : public AloneBooks, public ::testing::WithParamInterface<std::tuple<db::Engine, AloneCase>> {};

TEST_P(LikeAlone, TheSecondIsBookedBesideTheFirst) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenInYear(2026, Write("xfer1", c.first, {kLarge})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(250000, kDay), 1) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(OpenInYear(c.secondIn, WriteLater("xfer2", c.second, {kSmall})));
    const int row = RowOf(7500, kDay);
    ASSERT_GT(row, 0) << "the 75.00 is shown matched with the 2,500.00\n" << status_.toStdString();
    const char kWhich[] = "Is it a correction of transaction ";
    if (c.asks) {
        EXPECT_FALSE(IsPostChecked(row)) << status_.toStdString();
        EXPECT_TRUE(status_.contains("may be a correction of transaction ")) << status_.toStdString();
        answers_.push_back({kWhich, vb::vbNo});
        ASSERT_NO_FATAL_FAILURE(Me().Tick(row));
    }
    EXPECT_EQ(Me().prompter.Count(kWhich), c.asks ? 1 : 0) << Boxes().toStdString();
    EXPECT_TRUE(IsPostChecked(row)) << status_.toStdString();
    // Nothing else is offered: no difference of 2,425.00 or 2,500.00.
    for (int r : ProgramUser::ReviewRows())
        if (r != row && !ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r))
            ADD_FAILURE() << "row " << r << " offered: " << GetTrnCell(ColDeposit, r).toStdString() << " "
                          << GetTrnCell(ColCharge, r).toStdString();
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(PostAll());
    EXPECT_EQ(PostCountSince(boxes), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(250000, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(7500, kDay), 1) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

// The 2,500.00 posted from a download without FITIDs in the 2026 run and the 75.00 from the QIF in
// the 2027 run; then the bank's OFX of the 75.00 alone in the 2026 run: it is in the books already
// (in 2027's), unticked, and the Post leaves the day as it is.
class LikeAloneHeld : public LikeAlone {};

TEST_P(LikeAloneHeld, TheSecondUnderAnotherNameIsInTheBooksAlready) {
    const db::Engine engine = std::get<0>(GetParam());
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenInYear(2026, Write("xfer1", Format::OfxNoIds, {kLarge})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_NO_FATAL_FAILURE(OpenInYear(2027, Write("xfer2", Format::Qif, {kSmall})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(250000, kDay), 1) << Boxes().toStdString();
    ASSERT_EQ(LiveOn(7500, kDay), 1) << Boxes().toStdString();
    const qint32 small = BookingOf(7500, kDay);

    ASSERT_NO_FATAL_FAILURE(OpenInYear(2026, WriteLater("xfer3", Format::Ofx, {kSmall})));
    const int row = RowOf(7500, kDay);
    ASSERT_GT(row, 0) << status_.toStdString();
    EXPECT_FALSE(IsPostChecked(row)) << status_.toStdString();
    EXPECT_TRUE(status_.contains(QString("transaction %1 of 12/29/2026").arg(small))) << status_.toStdString();
    EXPECT_TRUE(status_.contains("in the books of 2027")) << status_.toStdString();
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return false; }));
    EXPECT_EQ(LiveOn(250000, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(7500, kDay), 1) << Boxes().toStdString();
}

// Each alone in a statement that gives no dates of its own (a QIF) or none of the other's: the
// names and dates cannot tell the 75.00 from the 2,500.00 corrected, and the load asks which
// statement is newer, with a third answer: another transaction. Told so, the 75.00 comes up ticked
// and its Post books it beside the 2,500.00. Either statement opened again, in either order and
// either year's run, then pairs with its own booking: nothing offered, no box.
const char kWhichNewer[] = "Is this statement the newer one?";

struct NewCase {
    const char* what;
    Format first;
    int secondIn;              // the run that opens the 75.00's QIF
    int againIn;               // the run that opens both again
    bool smallFirst;           // the 75.00's statement opened again first
};
const NewCase kNew[] = {
    {"QifThenQif", Format::Qif, 2026, 2026, false},
    {"QifThenQifAgainSmallFirst", Format::Qif, 2026, 2026, true},
    {"QifThenQifAgainNextYear", Format::Qif, 2026, 2027, false},
    {"QifThenQifNextYearAgainSmallFirst", Format::Qif, 2027, 2026, true},
};

class LikeAloneUndated : public AloneBooks {
protected:
    // The box asking which statement is newer since box `from`, with its style (empty: none).
    QString WhichNewerSince(int from, int* style) const {
        for (int i = BoxCount() - 1; i >= from; --i)
            if (me_->prompter.prompts[i].contains(kWhichNewer)) {
                *style = me_->prompter.styles[i];
                return me_->prompter.prompts[i];
            }
        return QString();
    }
    // The day's live bookings, net (deposits up).
    qint64 DayHolds() {
        return std::llround(Hand().Scalar("SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN ABS(Amount) ELSE -ABS(Amount) END), 0) "
                                          "FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND Status > 0 "
                                          "AND Trans_Date >= '2026-12-29' AND Trans_Date < '2026-12-30'") *
                            100);
    }
    // Opened again: every row is in the books (matched, or shown unticked), nothing is asked, and
    // the Post books nothing.
    void ExpectInTheBooks(int year, const QString& file) {
        const int boxes = BoxCount();
        ASSERT_NO_FATAL_FAILURE(OpenInYear(year, file));
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r))
                EXPECT_FALSE(IsPostChecked(r)) << file.toStdString() << " in " << year << ": row " << r
                                               << " offered\n" << status_.toStdString();
        ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return false; }));
        EXPECT_EQ(Me().prompter.prompts.mid(boxes).filter(kWhichNewer).size(), 0)
            << file.toStdString() << " in " << year << "\n" << Boxes().toStdString();
        EXPECT_EQ(Me().prompter.prompts.mid(boxes).filter("Is it a correction of ").size(), 0)
            << file.toStdString() << " in " << year << "\n" << Boxes().toStdString();
        EXPECT_EQ(LiveOn(250000, kDay), 1) << file.toStdString() << " in " << year;
        EXPECT_EQ(LiveOn(7500, kDay), 1) << file.toStdString() << " in " << year;
        EXPECT_EQ(DayHolds(), 257500) << file.toStdString() << " in " << year;
    }
};

class LikeAloneToldNew : public LikeAloneUndated, public ::testing::WithParamInterface<std::tuple<db::Engine, NewCase>> {
};

TEST_P(LikeAloneToldNew, IsBookedBesideTheFirstAndEachPairsWithItsOwnAfter) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const QString large = Write("xfer1", c.first, {kLarge});
    ASSERT_NO_FATAL_FAILURE(OpenInYear(2026, large));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(250000, kDay), 1) << Boxes().toStdString();

    const QString small = WriteLater("xfer2", Format::Qif, {kSmall});
    answers_.push_back({kWhichNewer, vb::vbCancel});
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(OpenInYear(c.secondIn, small));
    answers_.pop_back();
    int style = 0;
    const QString box = WhichNewerSince(boxes, &style);
    ASSERT_FALSE(box.isEmpty()) << Boxes().toStdString();
    // Three answers, each told; Enter and Esc book nothing.
    EXPECT_EQ(style & 7, int(vb::vbYesNoCancel)) << box.toStdString();
    EXPECT_EQ(style & 0xF00, int(vb::vbDefaultButton2)) << box.toStdString();
    vb::MessageBoxRequest asked;
    asked.style = style;
    EXPECT_EQ(asked.escapeAnswer(), int(vb::vbNo)) << box.toStdString();
    for (const char* text : {"booked 2,500.00", "this statement 75.00", "\r\nNo: nothing of it is booked",
                             "\r\nCancel: it is another transaction of that day, booked beside the one in the books."})
        EXPECT_TRUE(box.contains(text)) << box.toStdString();
    const int row = RowOf(7500, kDay);
    ASSERT_GT(row, 0) << status_.toStdString();
    EXPECT_TRUE(IsPostChecked(row)) << status_.toStdString();
    const int posted = BoxCount();
    ASSERT_NO_FATAL_FAILURE(PostAll());
    EXPECT_EQ(PostCountSince(posted), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(250000, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(7500, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(DayHolds(), 257500);
    ExpectNoAdviceToPostAgain();

    for (const QString& file : c.smallFirst ? QStringList{small, large} : QStringList{large, small})
        ASSERT_NO_FATAL_FAILURE(ExpectInTheBooks(c.againIn, file));
    ExpectNoAdviceToPostAgain();
}

// One transaction corrected between two QIFs (2,500.00, then 2,400.00): still asked, and Yes
// books the difference: the day holds 2,400.00.
class LikeAloneCorrected : public LikeAloneUndated, public ::testing::WithParamInterface<db::Engine> {};

TEST_P(LikeAloneCorrected, YesStillReplacesTheBookedAmount) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenInYear(2026, Write("xfer1", Format::Qif, {kLarge})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    Trn corrected = kLarge;
    corrected.cents = 240000;
    answers_.push_back({kWhichNewer, vb::vbYes});
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(OpenInYear(2026, WriteLater("xfer2", Format::Qif, {corrected})));
    answers_.pop_back();
    int style = 0;
    const QString box = WhichNewerSince(boxes, &style);
    ASSERT_FALSE(box.isEmpty()) << Boxes().toStdString();
    EXPECT_EQ(style & 7, int(vb::vbYesNoCancel)) << box.toStdString();
    EXPECT_EQ(style & 0xF00, int(vb::vbDefaultButton2)) << box.toStdString();
    ASSERT_NO_FATAL_FAILURE(PostAll());
    EXPECT_EQ(LiveOn(250000, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(DayHolds(), 240000) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, LikeAloneToldNew,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kNew)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });
INSTANTIATE_TEST_SUITE_P(Cases, LikeAloneCorrected, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const auto& info) { return EngineLabel(info.param); });
INSTANTIATE_TEST_SUITE_P(Cases, LikeAlone,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kAlone)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });
INSTANTIATE_TEST_SUITE_P(Cases, LikeAloneHeld,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Values(kAlone[0])),
                         [](const auto& info) { return EngineLabel(std::get<0>(info.param)); });

} // namespace
