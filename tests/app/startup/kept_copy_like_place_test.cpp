// Two transfers of one day with the same texts, 2,500.00 and 75.00. The bank's OFX with FITIDs
// lists the 75.00 first; the bank's OFX without them lists it second, and it is booked from there.
// The OFX's kept file held another user's copy of a transfer's line as an earlier version kept it
// beside this user's (no owner, statement's date or FITID; the count of like ones it carried
// stays), and this user's lines are posted or dropped since: the copy is there alone. Loaded
// through the file window, a copy of the 75.00 is the booking of its amount, shown matched with
// it, and a Post books nothing of it again; a copy of the 2,500.00, which the books lack, comes up
// ticked and is booked once.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kDay(2026, 3, 7);
const Trn kLarge = {"CREDIT", 250000, kDay, "X-0307-A", "Transfer from savings"};
const Trn kSmall = {"CREDIT", 7500, kDay, "X-0307-B", "Transfer from savings"};

struct CopyCase {
    const char* what;
    qint64 copied;    // the amount of the line copied
    bool largeBooked; // the 2,500.00 booked first, from the OFX with FITIDs
};
const CopyCase kCopies[] = {
    {"SmallBesideLargeBooked", 7500, true},
    {"SmallAlone", 7500, false},
    // Control: the copy is of the transfer the books lack.
    {"LargeTheBooksLack", 250000, false},
};

class KeptCopyLikePlace : public ContentBooks,
                          public ::testing::WithParamInterface<std::tuple<db::Engine, CopyCase>> {
protected:
    // The day's live deposits, in cents.
    qint64 DayHolds() {
        return std::llround(Hand().Scalar("SELECT COALESCE(SUM(Amount), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                          "Journal_No = 1 AND Status > 0 AND Check_No < 0 AND Trans_Date >= "
                                          "'2026-03-07' AND Trans_Date < '2026-03-08'") *
                            100);
    }
};

TEST_P(KeptCopyLikePlace, TheCopyPairsWithTheBookingOfItsAmount) {
    const CopyCase& c = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(StartOn(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    answers_.push_back({"Your changes to the transactions not posted were saved in", vb::vbOK});
    answers_.push_back({"File already exists!", vb::vbYes});
    // The OFX with FITIDs, the 75.00 first: the 2,500.00 posted from it, or both kept.
    const QString ofx = Write("mar2", Format::Ofx, {kSmall, kLarge});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, ofx));
    if (c.largeBooked) {
        ASSERT_NO_FATAL_FAILURE(PostOnly([](int r) { return TrnCellNumber(ColDeposit, r) > 100; }));
    } else {
        ASSERT_TRUE(hands::ClickMenu(ProgramUser::Main(), "File|mnuFileSave"));
        hands::Settle();
    }
    // Another user's copy of the line, as an earlier version kept it beside this user's lines.
    const QString kept = Me().Downloads("mar2.unp");
    static const QRegularExpression marks("&?(owner|dated|fitid|typed|whole|rest)=[^&\"]*");
    QByteArray copy;
    for (const QByteArray& l : Read(kept).split('\n'))
        if (l.contains(c.copied == 7500 ? "\"75.00\"" : "\"2,500.00\""))
            copy = QString::fromUtf8(l.trimmed()).remove(marks).toUtf8();
    ASSERT_FALSE(copy.isEmpty()) << Read(kept).toStdString();
    if (copy.startsWith("\xEF\xBB\xBF")) copy = copy.mid(3);

    // The OFX without FITIDs, the 75.00 second: booked from there.
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("mar1", Format::OfxNoIds, {kLarge, kSmall})));
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int r) { return std::llround(TrnCellNumber(ColDeposit, r) * 100) == 7500; }));
    ASSERT_EQ(LiveOn(7500, kDay), 1) << Boxes().toStdString();
    ASSERT_EQ(LiveOn(250000, kDay), c.largeBooked ? 1 : 0) << Boxes().toStdString();
    // The kept file as this version left it once this user's lines were posted or dropped: the
    // copy alone.
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("\xEF\xBB\xBF" + copy + "\r\n");
    }
    const qint64 before = DayHolds();

    answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, ofx));
    int shown = 0, ticked = 0;
    for (int r : ProgramUser::ReviewRows())
        if (!ReviewGrid().RowHiddenAt(r) && std::llround(TrnCellNumber(ColDeposit, r) * 100) == c.copied) {
            ++shown;
            if (c.copied == 7500) EXPECT_TRUE(IsRowMatched(r)) << copy.toStdString() << "\n" << status_.toStdString();
            ticked += IsPostChecked(r) ? 1 : 0;
        }
    EXPECT_GT(shown, 0) << copy.toStdString();
    EXPECT_EQ(ticked, c.copied == 7500 ? 0 : 1) << status_.toStdString();
    EXPECT_FALSE(status_.contains("may be a part")) << status_.toStdString();
    // A Post of what the load ticked.
    answers_.push_back({"is no longer checked", vb::vbOK});
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(DayHolds() - before, c.copied == 7500 ? 0 : 250000) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(7500, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(250000, kDay), c.largeBooked || c.copied == 250000 ? 1 : 0) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptCopyLikePlace,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kCopies)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                                : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

} // namespace
