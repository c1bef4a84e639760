// Two users (or two copies of one user) on one statement transaction made ready otherwise by
// each: the boxes name who posted it, and what the books hold otherwise than what was typed here.
#include "two_users.h"

#include "engine/readers/unposted_file.h"

using namespace twousers;

namespace {

const char kMyMemo[] = "Sold to pay the roof";

class NamedPoster : public TwoUsers {
protected:
    // I type a memo on the sale and split it first in, first out (40 of lot 2024, 10 of lot
    // 2025); the other copy posts the same statement with the sale split last in, first out (30
    // of lot 2025, 20 of lot 2024) and no memo. My Post's box of refused rows.
    QString MyPostAfterTheOthers(db::Engine engine) {
        [&] {
            ASSERT_NO_FATAL_FAILURE(Start(engine));
            if (IsSkipped()) return;
            ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
            ASSERT_NO_FATAL_FAILURE(GiveTradesTheBroker());
            const int sale = ProgramUser::UnmatchedCode("sl");
            ASSERT_GT(sale, 0);
            hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, sale - 1, ColMemo - 1, kMyMemo);
            hands::Settle();
            const auto lots = SplitSell(ProgramUser::UnmatchedCode("sl"), "FIFO", true);
            EXPECT_EQ(lots.at("ACME Corp Lot 2024").toSell, 40);
            ASSERT_EQ(SaleRows().size(), 2u);
            ASSERT_TRUE(
                QFile::copy(dir_.filePath("originals/fx031826.ofx"), dir_.filePath("Downloads/fx031826b.ofx")));
            ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031826b.ofx"));
            ASSERT_NO_FATAL_FAILURE(OtherDoes("split-sale LIFO"));
            ASSERT_NO_FATAL_FAILURE(OtherDoes("post-loaded"));
            ASSERT_EQ(LiveOn("2026-03-19"), 2) << "the other's sale, over two lots";
            const int boxes = Me().prompter.Count("no longer checked:");
            ASSERT_NO_FATAL_FAILURE(Me().Post());
            EXPECT_EQ(LiveOn("2026-03-19"), 2) << "the sale is in the books once";
            box_ = RefusedBox(boxes);
        }();
        return box_;
    }
    // The box's line of the sale's first lot row.
    static QString SaleLine(const QString& box) {
        for (const QString& line : box.split("\r\n"))
            if (line.contains("ACME") || line.contains("books sold")) return line;
        return QString();
    }
    // The memo part of the box: what the books hold (the other's sale has no memo typed), who
    // posted it, and what this window holds (the memo typed here).
    static QRegularExpression MemoLine(const QString& who) {
        return QRegularExpression("the books hold (it with no memo|the memo \"[^\"]*\") \\(posted " +
                                  QRegularExpression::escape(who) + "\\), this window \"" + kMyMemo +
                                  "\" as typed here");
    }
    QString box_;
};

} // namespace

// Another user posted it: the box names the user, never "another copy of the program", and
// says the books sold other lots and hold it without my memo.
TEST_F(NamedPoster, AnotherUsersPostIsNamedWithWhatDiffers_SQLite) {
    const QString box = MyPostAfterTheOthers(db::Engine::SQLite);
    if (IsSkipped()) return;
    EXPECT_EQ(box.count(kAlreadyBooked), 4) << box.toStdString();
    EXPECT_EQ(box.count("posted meanwhile by user bob"), 4) << box.toStdString();
    EXPECT_FALSE(box.contains("another copy of the program")) << box.toStdString();
    EXPECT_TRUE(box.contains("the books sold 30 of ACME Corp Lot 2025 and 20 of ACME Corp Lot 2024, not 40 of "
                             "ACME Corp Lot 2024 and 10 of ACME Corp Lot 2025 as here"))
        << box.toStdString();
    EXPECT_TRUE(box.contains(MemoLine("by user bob"))) << box.toStdString();
    EXPECT_FALSE(box.contains("without the memo")) << box.toStdString();
}

TEST_F(NamedPoster, AnotherUsersPostIsNamedWithWhatDiffers_MariaDB) {
    const QString box = MyPostAfterTheOthers(db::Engine::MariaDB);
    if (IsSkipped()) return;
    EXPECT_EQ(box.count("posted meanwhile by user bob"), 4) << box.toStdString();
    EXPECT_FALSE(box.contains("another copy of the program")) << box.toStdString();
    EXPECT_TRUE(box.contains("the books sold 30 of ACME Corp Lot 2025 and 20 of ACME Corp Lot 2024")) << box.toStdString();
    EXPECT_TRUE(box.contains(MemoLine("by user bob"))) << box.toStdString();
}

// A second copy of my own user posted it: "your other window", no user named.
TEST_F(NamedPoster, MyOtherCopysPostNamesNoUser_SQLite) {
    otherLogin_ = mv::KeptRowsOwner();
    const QString box = MyPostAfterTheOthers(db::Engine::SQLite);
    if (IsSkipped()) return;
    EXPECT_EQ(box.count("posted meanwhile in your other window)"), 4) << box.toStdString();
    EXPECT_FALSE(box.contains("by user")) << box.toStdString();
    EXPECT_TRUE(box.contains("the books sold 30 of ACME Corp Lot 2025")) << box.toStdString();
}

TEST_F(NamedPoster, MyOtherCopysPostNamesNoUser_MariaDB) {
    otherLogin_ = mv::KeptRowsOwner();
    const QString box = MyPostAfterTheOthers(db::Engine::MariaDB);
    if (IsSkipped()) return;
    EXPECT_EQ(box.count("posted meanwhile in your other window)"), 4) << box.toStdString();
    EXPECT_FALSE(box.contains("by user")) << box.toStdString();
    EXPECT_TRUE(box.contains(MemoLine("in your other window"))) << box.toStdString();
}

namespace {

// The other user types a note on the dividend's memo and posts the statement first; I type
// nothing on it. My Post's box of refused rows.
class MemoOfTheStatement : public TwoUsers {
protected:
    QString MyPostAfterTheOthers(db::Engine engine) {
        [&] {
            ASSERT_NO_FATAL_FAILURE(Start(engine));
            if (IsSkipped()) return;
            ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
            ASSERT_TRUE(
                QFile::copy(dir_.filePath("originals/fx031526.ofx"), dir_.filePath("Downloads/fx031526b.ofx")));
            ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526b.ofx"));
            ASSERT_NO_FATAL_FAILURE(OtherDoes("memo Quarterly dividend|Quarterly dividend bob's note"));
            ASSERT_NO_FATAL_FAILURE(OtherDoes("post-loaded"));
            const int boxes = Me().prompter.Count("no longer checked:");
            ASSERT_NO_FATAL_FAILURE(Me().Post());
            box_ = RefusedBox(boxes);
        }();
        return box_;
    }
    QString box_;
};

} // namespace

// The box names the memo the books hold and who posted it, and this window's memo as the
// statement gives it: nothing is said to be typed here.
TEST_F(MemoOfTheStatement, TheBoxNamesTheBooksMemoItsPosterAndTheStatementsMemo_SQLite) {
    const QString box = MyPostAfterTheOthers(db::Engine::SQLite);
    if (IsSkipped()) return;
    EXPECT_TRUE(box.contains("the books hold the memo \"Quarterly dividend bob's note\" (posted by user bob), this "
                             "window \"Quarterly dividend\" as the statement gives it"))
        << box.toStdString();
    EXPECT_FALSE(box.contains("typed here")) << box.toStdString();
}

TEST_F(MemoOfTheStatement, TheBoxNamesTheBooksMemoItsPosterAndTheStatementsMemo_MariaDB) {
    const QString box = MyPostAfterTheOthers(db::Engine::MariaDB);
    if (IsSkipped()) return;
    EXPECT_TRUE(box.contains("the books hold the memo \"Quarterly dividend bob's note\" (posted by user bob), this "
                             "window \"Quarterly dividend\" as the statement gives it"))
        << box.toStdString();
    EXPECT_FALSE(box.contains("typed here")) << box.toStdString();
}

namespace {

// A later sale of 10 ACME split first in, first out: the first lot, which the sale of March 18
// split so sells whole.
class LotSoldBefore : public TwoUsers {
protected:
    void SplitTheLaterSale() {
        ASSERT_NO_FATAL_FAILURE(WriteLaterSale("fx032126.ofx"));
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx032126.ofx"));
        frmMVTrn* w = ProgramUser::Main();
        const int sale = ProgramUser::UnmatchedCode("sl");
        ASSERT_GT(sale, 0);
        ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboPayee, sale, ColPayee, "Demo Brokerage"));
        EXPECT_EQ(SplitSell(sale, "FIFO", true).at("ACME Corp Lot 2024").toSell, 10);
        ASSERT_EQ(SaleRows().size(), 1u);
    }
    // My Post of the later sale: the one refusal of its lot.
    QString PostTheLaterSale() {
        const int told = Me().prompter.Count("split the sale again");
        [&] { ASSERT_NO_FATAL_FAILURE(Me().Post()); }();
        EXPECT_EQ(LiveOn("2026-03-21"), 0) << "no lot sold twice";
        EXPECT_EQ(Me().prompter.Count("split the sale again"), told + 1) << Me().prompter.prompts.join("\n").toStdString();
        const QStringList boxes = Me().prompter.Named("split the sale again");
        return boxes.isEmpty() ? QString() : boxes.last();
    }
    // I sold the lot myself (the sale of March 18, posted in an earlier run), and load my kept
    // rows of the later sale at the next start: the refusal names the sale the books held when
    // they were read, no other user or program.
    void SoldInAnEarlierRun(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        Me().prompter.answer = [](const QString& p) {
            if (p.contains("Load them instead")) return int(vb::vbYes);
            return p.contains("File already exists!") ? int(vb::vbYes) : 0;
        };
        ASSERT_NO_FATAL_FAILURE(SplitTheLaterSale());
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
        ASSERT_NO_FATAL_FAILURE(Me().Prepare());
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        ASSERT_EQ(LiveOn("2026-03-19"), 2) << "my sale of March 18, over two lots";
        EXPECT_EQ(Me().prompter.Count("All transactions posted."), 1);
        ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
        EXPECT_EQ(Me().prompter.Count("were saved in:"), 1) << "the later sale as split, kept at the close";
        Me().Restart();
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx032126.ofx"));
        ASSERT_EQ(SaleRows().size(), 1u) << "the later sale as I split it";
        const QString box = PostTheLaterSale();
        EXPECT_TRUE(box.contains("ACME Corp Lot 2024\" was sold by transaction ")) << box.toStdString();
        EXPECT_TRUE(box.contains(", in the books when this window read them: split the sale again"))
            << box.toStdString();
        EXPECT_FALSE(box.contains("meanwhile")) << box.toStdString();
    }
};

} // namespace

// The other user sold the lot while I looked: the refusal names the user.
TEST_F(LotSoldBefore, ALotAnotherUserSoldMeanwhileNamesTheUser_SQLite) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    ASSERT_NO_FATAL_FAILURE(SplitTheLaterSale());
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031826.ofx"));
    const QString box = PostTheLaterSale();
    EXPECT_TRUE(box.contains("ACME Corp Lot 2024\" was sold meanwhile by user bob")) << box.toStdString();
}

TEST_F(LotSoldBefore, ALotAnotherUserSoldMeanwhileNamesTheUser_MariaDB) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::MariaDB));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(SplitTheLaterSale());
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031826.ofx"));
    const QString box = PostTheLaterSale();
    EXPECT_TRUE(box.contains("ACME Corp Lot 2024\" was sold meanwhile by user bob")) << box.toStdString();
}

TEST_F(LotSoldBefore, ALotISoldInAnEarlierRunIsNotSoldMeanwhile_SQLite) {
    SoldInAnEarlierRun(db::Engine::SQLite);
}

TEST_F(LotSoldBefore, ALotISoldInAnEarlierRunIsNotSoldMeanwhile_MariaDB) {
    SoldInAnEarlierRun(db::Engine::MariaDB);
}
