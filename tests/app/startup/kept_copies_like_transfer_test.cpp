// Two transfers of one day with the same texts, 2,500.00 and 75.00, both booked from the bank's
// QIF in the next year's books; the suite's user changed or voided the 2,500.00 there since. The
// OFX's kept file in its own year holds the 2,500.00 alone, beside another user's copy of it as an
// earlier version kept it. Loaded through the file window: the 75.00 is a like transfer, never
// this one at another amount, so no box asks which statement is newer, and a Post books at most
// the one 2,500.00 the user says Yes to.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kDay(2026, 12, 29);
const char kNewer[] = "do not tell which is newer";

struct CopiesCase {
    const char* what;
    const char* hand; // what the suite's user did to the QIF's 2,500.00 in 2027's books
    bool yes;         // the answer to a tick's question
    qint64 books;     // what one Post of every kept row books of the day in 2026
};
const CopiesCase kCopies[] = {
    {"ReAmountedNo", "UPDATE Transactions SET Amount = Amount + 0.50", false, 0},
    {"VoidedNo", "UPDATE Transactions SET Status = 0", false, 0},
    {"VoidedYes", "UPDATE Transactions SET Status = 0", true, 250000},
};

class KeptCopiesLikeTransfer : public ContentBooks,
                               public ::testing::WithParamInterface<std::tuple<db::Engine, CopiesCase>> {};

TEST_P(KeptCopiesLikeTransfer, LikeTransferIsNoOtherAmountOfIt) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const std::vector<Trn> transfers = {{"CREDIT", 250000, kDay, "DEC-X-A", "Transfer from savings"},
                                        {"CREDIT", 7500, kDay, "DEC-X-B", "Transfer from savings"}};
    ASSERT_NO_FATAL_FAILURE(OpenIn(2027, 1, Write("dec", Format::Qif, transfers)));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    const qint32 big = BookingOf(250000, kDay);
    ASSERT_GT(big, 0);
    Hand().Exec(QString(c.hand) + QString(" WHERE Entity_No = 1 AND Yr = 2027 AND Trans_No = %1").arg(big));

    // The OFX in 2026: its fee posted; both transfers kept, the 75.00 of them taken out.
    std::vector<Trn> ofx = transfers;
    ofx.push_back({"FEE", -1200, QDate(2026, 12, 30), "DEC-FEE", "Account maintenance fee"});
    CoverDays(QDate(2026, 12, 1), QDate(2027, 1, 2));
    const QString name = Write("dec", Format::Ofx, ofx);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, name));
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int r) { return TrnCellNumber(ColCharge, r) > 0; }));
    const QString kept = Me().Downloads("dec.unp");
    QByteArray mine, earlier;
    for (const QByteArray& l : Read(kept).split('\n'))
        if (l.contains("\"2,500.00\"")) {
            mine += l.trimmed() + "\r\n";
            earlier += AsEarlierVersionWroteIt(l) + "\r\n";
        }
    ASSERT_FALSE(mine.isEmpty()) << Read(kept).toStdString();
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(mine + earlier);
    }
    const auto held2026 = [&] {
        return std::llround(Hand().Scalar("SELECT COALESCE(SUM(Amount), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                          "Yr = 2026 AND Journal_No = 1 AND Status > 0 AND Check_No < 0 AND "
                                          "Trans_Date >= '2026-12-29' AND Trans_Date < '2026-12-30'") *
                            100);
    };
    const qint64 before = held2026();

    answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
    answers_.push_back({kAsks, c.yes ? vb::vbYes : vb::vbNo});
    // (The other user's copy, ticked too, is refused once the first books the transfer.)
    answers_.push_back({"is no longer checked", vb::vbOK});
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, name));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    EXPECT_FALSE(Boxes().contains(kNewer)) << Boxes().toStdString();
    for (const QString& p : me_->prompter.prompts.mid(boxes))
        EXPECT_FALSE(p.contains("75.00") && p.contains(kAsks)) << p.toStdString();
    EXPECT_EQ(held2026() - before, c.books) << (mine + earlier).toStdString() << "\n" << Boxes().toStdString();
    // The 75.00 stands in 2027's books as booked.
    EXPECT_EQ(LiveOn(7500, kDay), 1);
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptCopiesLikeTransfer,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kCopies)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                                : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

} // namespace
