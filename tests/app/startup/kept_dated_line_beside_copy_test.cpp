// A kept 2,500.00 transfer of this version's (its statement's date, owner and FITID on the line)
// beside another user's copy of it as an earlier version wrote it (none of those): the copy is no
// second half of the transfer. The transfer is judged alone (held where the books hold it, posted
// once where they do not) and the copy is not booked beside it, nor taken for the day's other
// transfer where this user split the line. A split the user made and kept is one transaction
// still, posted whole once.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kDay(2026, 3, 7);

struct BesideCase {
    const char* what;
    bool inBooks; // the transfer booked since from the bank's OFX without FITIDs
    bool split;   // this user split the kept line 2,000.00 + 500.00
    bool copy;    // the other user's earlier copy of the whole line
    bool smallKept = false; // the day's 75.00 transfer kept unposted beside them
    bool copyAlone = false; // the copy kept in place of this user's line
};
const BesideCase kBeside[] = {
    {"InBooksBesideCopy", true, false, true},
    {"NotInBooksBesideCopy", false, false, true},
    // This user split the line; the copy is of the whole line it was, no part of the 75.00.
    {"SplitBesideCopy", false, true, true},
    // Controls: the same where the books hold both transfers, or where the 75.00 is kept too; the
    // line kept alone, whole or split; the copy alone beside the 75.00, both kept.
    {"SplitInBooksBesideCopy", true, true, true},
    {"SplitBesideCopyAndSmallKept", false, true, true, true},
    {"Kept", false, false, false},
    {"SplitKept", false, true, false},
    {"CopyAlone", false, false, true, true, true},
    // The copy alone, the 75.00 posted under its own FITID: that booking is the 75.00's whole, no
    // part of the 2,500.00 the copy stands for.
    {"CopyAloneSmallBooked", false, false, true, false, true},
};

class KeptDatedLineBesideCopy : public ContentBooks,
                                public ::testing::WithParamInterface<std::tuple<db::Engine, BesideCase>> {};

TEST_P(KeptDatedLineBesideCopy, OnePostBooksTheTransferAtMostOnce) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const Trn small{"CREDIT", 7500, kDay, "XFR-0307-A", "Transfer from savings"};
    const Trn big{"CREDIT", 250000, kDay, "XFR-0307-B", "Transfer from savings"};
    if (c.inBooks) {
        // Both transfers posted from the bank's OFX without FITIDs first.
        ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("mar-noid", Format::OfxNoIds, {small, big})));
        ASSERT_NO_FATAL_FAILURE(PostAll());
        ASSERT_EQ(LiveOn(250000, kDay), 1) << Boxes().toStdString();
    }
    const QString month = Write("mar", Format::Ofx, {small, big});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, month));
    if (c.inBooks || c.smallKept) {
        // Held by what they are (or left unticked), both are kept.
        answers_.push_back({"File already exists!", vb::vbYes});
        ASSERT_TRUE(hands::ClickMenu(ProgramUser::Main(), "File|mnuFileSave"));
        hands::Settle();
        answers_.pop_back();
    } else {
        ASSERT_NO_FATAL_FAILURE(PostOnly([](int r) { return TrnCellNumber(ColDeposit, r) < 100; }));
    }
    ASSERT_EQ(LiveOn(7500, kDay), c.smallKept ? 0 : 1);

    const QString kept = Me().Downloads("mar.unp");
    QByteArray copy;
    for (const QByteArray& l : Read(kept).split('\n'))
        if (l.contains("\"2,500.00\"")) copy = AsEarlierVersionWroteIt(l);
    ASSERT_FALSE(copy.isEmpty()) << Read(kept).toStdString();
    if (c.split) {
        answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
        ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, month));
        int line = 0;
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && std::llround(TrnCellNumber(ColDeposit, r) * 100) == 250000) line = r;
        ASSERT_GT(line, 0);
        ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(line, "2000", "500"));
        answers_.push_back({"File already exists!", vb::vbYes});
        ASSERT_TRUE(hands::ClickMenu(ProgramUser::Main(), "File|mnuFileSave"));
        hands::Settle();
        answers_.erase(answers_.begin());
        answers_.pop_back();
        ASSERT_TRUE(Read(kept).contains("\"2,000.00\"")) << Read(kept).toStdString();
    }
    if (c.copy) {
        QByteArray file = Read(kept);
        if (c.copyAlone) {
            // This user's line taken out: the copy stands alone.
            QList<QByteArray> lines = file.split('\n');
            lines.removeIf([](const QByteArray& l) { return l.contains("\"2,500.00\""); });
            file = lines.join('\n');
        }
        if (!file.endsWith('\n')) file += "\r\n";
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file + copy + "\r\n");
    }
    const auto held = [&] {
        return std::llround(Hand().Scalar("SELECT COALESCE(SUM(Amount), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                          "Journal_No = 1 AND Status > 0 AND Trans_Date >= '2026-03-07' AND "
                                          "Trans_Date < '2026-03-08'") *
                            100);
    };

    answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, month));
    int ticked = 0;
    for (int r : ProgramUser::ReviewRows())
        if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r)) ++ticked;
    // The transfer's own lines are ticked unless the books hold it (shown in them, or held); the
    // copy beside them never is, and the 75.00 keeps its own tick.
    EXPECT_EQ(ticked, c.inBooks ? 0 : (c.split && !c.copyAlone ? 2 : 1) + (c.smallKept ? 1 : 0))
        << Read(kept).toStdString() << status_.toStdString();
    if (c.copy && !c.copyAlone) EXPECT_TRUE(status_.contains("another user's copy")) << status_.toStdString();
    // Neither transfer is taken for a part of the other.
    EXPECT_FALSE(status_.contains("may be a part")) << status_.toStdString();
    // The books hold it: told so.
    if (c.inBooks) EXPECT_TRUE(status_.contains("in the books already")) << status_.toStdString();
    // The copy (the file's last line) cannot be ticked: its line stands for the transaction.
    if (c.copy && !c.copyAlone && !c.inBooks) {
        int copyRow = 0;
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) &&
                std::llround(TrnCellNumber(ColDeposit, r) * 100) == 250000)
                copyRow = r;
        ASSERT_GT(copyRow, 0);
        EXPECT_FALSE(IsPostChecked(copyRow));
        ASSERT_NO_FATAL_FAILURE(Me().Tick(copyRow));
        EXPECT_FALSE(IsPostChecked(copyRow));
        EXPECT_TRUE(hands::LabelShows(ProgramUser::Main()->sbrPanel1).contains("another user's copy"));
    }
    const qint64 before = held();
    answers_.push_back({"no longer checked", vb::vbOK});
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(held() - before, c.inBooks ? 0 : 250000 + (c.smallKept ? 7500 : 0)) << Boxes().toStdString();
    EXPECT_EQ(held(), 257500) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(7500, kDay), 1);
    ExpectNoAdviceToPostAgain();
}

// Control: this user split the 2,500.00 2,425.00 + 75.00 and posted its 75.00 line beside the
// day's own 75.00 transfer; another user's earlier copy of the whole line, alone in the kept file,
// may be the whole of that split transaction: the 75.00 booked as a part of it is asked about (No
// the default), while the day's own 75.00, booked whole under its FITID, is not named.
class KeptCopyAloneBesideItsPart : public ContentBooks, public ::testing::WithParamInterface<db::Engine> {};

TEST_P(KeptCopyAloneBesideItsPart, AskedAboutThePartOnly) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    const Trn small{"CREDIT", 7500, kDay, "XFR-0307-A", "Transfer from savings"};
    const Trn big{"CREDIT", 250000, kDay, "XFR-0307-B", "Transfer from savings"};
    const QString month = Write("mar", Format::Ofx, {small, big});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, month));
    answers_.push_back({"File already exists!", vb::vbYes});
    ASSERT_TRUE(hands::ClickMenu(ProgramUser::Main(), "File|mnuFileSave"));
    hands::Settle();
    answers_.pop_back();
    const QString kept = Me().Downloads("mar.unp");
    QByteArray copy;
    for (const QByteArray& l : Read(kept).split('\n'))
        if (l.contains("\"2,500.00\"")) copy = AsEarlierVersionWroteIt(l);
    ASSERT_FALSE(copy.isEmpty()) << Read(kept).toStdString();

    answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, month));
    const int line = RowOf(250000, kDay);
    ASSERT_GT(line, 0);
    ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(line, "2425", "75"));
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int r) { return TrnCellNumber(ColDeposit, r) < 100; }));
    answers_.erase(answers_.begin());
    ASSERT_EQ(LiveOn(7500, kDay), 2) << Boxes().toStdString();
    // The day's own 75.00 recorded whole under its FITID; the line recorded as a part of the 2,500.00.
    const auto recordedAt = [&](int trnCents) {
        return qint32(Hand().Scalar(QString("SELECT COALESCE(MAX(Trans_No), 0) FROM StatementBookings WHERE "
                                            "Cents = 7500 AND Trn_Cents = %1")
                                        .arg(trnCents)));
    };
    const qint32 whole = recordedAt(7500), part = recordedAt(250000);
    ASSERT_GT(whole, 0);
    ASSERT_GT(part, 0) << "the 75.00 line is not recorded as a part of the 2,500.00";

    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(copy + "\r\n");
    f.close();
    answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, month));
    const int row = RowOf(250000, kDay);
    ASSERT_GT(row, 0);
    EXPECT_FALSE(IsPostChecked(row)) << status_.toStdString();
    EXPECT_TRUE(status_.contains("transaction " + QString::number(part) + " of")) << status_.toStdString();
    EXPECT_FALSE(status_.contains("transaction " + QString::number(whole) + " of")) << status_.toStdString();
    // The tick asks; No leaves it, and nothing of it is booked.
    TickAnswering(row, vb::vbNo);
    EXPECT_EQ(asked_, 1);
    EXPECT_FALSE(IsPostChecked(row));
    EXPECT_EQ(LiveOn(250000, kDay) + LiveOn(242500, kDay), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptCopyAloneBesideItsPart, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const auto& info) {
                             return std::string(info.param == db::Engine::MariaDB ? "MariaDB" : "SQLite");
                         });

INSTANTIATE_TEST_SUITE_P(Cases, KeptDatedLineBesideCopy,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kBeside)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                                : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

} // namespace
