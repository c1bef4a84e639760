// Two users on one statement transaction split otherwise by each, or booked by hand while one
// splits it: it is booked once.
#include "two_users.h"

using namespace twousers;

// I split the sale over the lots last in, first out; the other user posts the same
// statement with the sale split first in, first out (other lots, other amounts). My Post
// books none of the statement a second time: the sale's two rows, the buy and the interest
// are named in the one box of refused rows as already in the books, unticked and matched.
void TwoUsers::SaleSplitOtherwiseByTheOther(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
    ASSERT_NO_FATAL_FAILURE(GiveTradesTheBroker());
    const auto before = SplitSell(ProgramUser::UnmatchedCode("sl"), "LIFO", true);
    EXPECT_EQ(before.at("ACME Corp Lot 2024").available, 40);
    EXPECT_EQ(before.at("ACME Corp Lot 2025").toSell, 30);
    const std::vector<int> lotRows = SaleRows();
    ASSERT_EQ(lotRows.size(), 2u);
    std::vector<int> ticked;
    for (int r : ProgramUser::ReviewRows())
        if (IsPostChecked(r)) ticked.push_back(r);
    ASSERT_EQ(ticked.size(), 4u) << "the buy, the sale's two lots and the interest";
    ASSERT_TRUE(QFile::copy(dir_.filePath("originals/fx031826.ofx"), dir_.filePath("Downloads/fx031826b.ofx")));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031826b.ofx"));
    ASSERT_EQ(LiveOn("2026-03-19"), 2) << "the other's sale, over two lots";
    const double transactions = Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
    const double balance = JournalBalance();
    const int boxes = Me().prompter.Count("no longer checked:");

    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), transactions);
    EXPECT_EQ(LiveOn("2026-03-19"), 2) << "the sale is in the books once";
    EXPECT_NEAR(JournalBalance(), balance, 0.001);
    const QString box = RefusedBox(boxes);
    EXPECT_TRUE(box.startsWith("4 transactions")) << box.toStdString();
    EXPECT_EQ(box.count(kAlreadyBooked), 4) << box.toStdString();
    EXPECT_EQ(Me().prompter.Count("split the sale again"), 0);
    ExpectShownBooked(ticked);
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Name LIKE 'ACME Corp Lot 2025_sld#%'"),
              1)
        << "one sold record of the second lot, the other's";
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND (Qty3 < 0 OR Qty12 < 0)"), 0)
        << "no lot below zero";
}

// I split the sale first in, first out; meanwhile the suite's user books the sale by hand
// as one deposit of 2,995.00. My Post books neither lot row; the buy and the interest,
// which nobody booked, are posted.
void TwoUsers::SaleBookedByHandWhileISplitIt(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    const std::vector<int> lotRows = SaleRows();
    ASSERT_EQ(lotRows.size(), 2u);
    for (int r : lotRows)
        ASSERT_TRUE(IsPostChecked(r));
    ASSERT_NO_FATAL_FAILURE(HandBooksDeposit("2026-03-19", 2995.00));
    const double balance = JournalBalance();
    const int boxes = Me().prompter.Count("no longer checked:");

    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(LiveOn("2026-03-19"), 1) << "the hand's deposit alone";
    EXPECT_NEAR(LiveOn("2026-03-19", "SUM(Amount)"), 2995.00, 0.001);
    EXPECT_NEAR(JournalBalance(), balance - 505.00 + 1.25, 0.001) << "the buy and the interest";
    const QString box = RefusedBox(boxes);
    EXPECT_TRUE(box.startsWith("2 transactions")) << box.toStdString();
    EXPECT_EQ(box.count(kAlreadyBooked), 2) << box.toStdString();
    ExpectShownBooked(lotRows);
}

// I split the transfer of 2,500.00 into 2,000.00 and 500.00; the other user posts the
// statement whole. My Post books neither part (nor the rows the other booked).
void TwoUsers::DepositISplitTheOtherPostedWhole(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    const int transfer = ProgramUser::UnmatchedRow("Transfer from savings");
    ASSERT_GT(transfer, 0);
    ASSERT_NO_FATAL_FAILURE(SplitTransaction(transfer, "2000", "500"));
    std::vector<int> parts;
    for (int r : ProgramUser::ReviewRows())
        if (GetTrnCell(ColRawName, r).startsWith("Transfer from savings")) parts.push_back(r);
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_NE(ReviewRowOfAmount(2000.00), 0);
    ASSERT_NE(ReviewRowOfAmount(500.00), 0);
    ASSERT_NO_FATAL_FAILURE(TickAll());
    ASSERT_TRUE(QFile::copy(dir_.filePath("originals/fx031526.ofx"), dir_.filePath("Downloads/fx031526b.ofx")));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031526b.ofx"));
    ASSERT_EQ(LiveWithAmount(2500.00), 1.0);
    const double balance = JournalBalance();
    const int boxes = Me().prompter.Count("no longer checked:");

    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(LiveWithAmount(2500.00), 1.0);
    EXPECT_EQ(LiveWithAmount(2000.00), 0.0) << "a part of the transfer booked again";
    EXPECT_EQ(LiveWithAmount(500.00), 0.0) << "a part of the transfer booked again";
    EXPECT_NEAR(JournalBalance(), balance, 0.001);
    const QString box = RefusedBox(boxes);
    EXPECT_TRUE(box.startsWith("5 transactions")) << box.toStdString();
    EXPECT_EQ(box.count(kAlreadyBooked), 5) << box.toStdString();
    ExpectShownBooked(parts);
}

// Meanwhile the suite's user books the transfer of 2,500.00 by hand as 2,000.00 and
// 500.00; my Post books the statement's other rows but not the transfer.
void TwoUsers::DepositBookedInPartsMeanwhile(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(TickAll());
    const int transfer = ProgramUser::UnmatchedRow("Transfer from savings");
    ASSERT_GT(transfer, 0);
    ASSERT_TRUE(IsPostChecked(transfer));
    ASSERT_NO_FATAL_FAILURE(HandBooksDeposit("2026-03-02", 2000.00));
    ASSERT_NO_FATAL_FAILURE(HandBooksDeposit("2026-03-02", 500.00));
    const double balance = JournalBalance();
    const int boxes = Me().prompter.Count("no longer checked:");

    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(LiveWithAmount(2500.00), 0.0) << "the transfer booked whole besides its parts";
    EXPECT_NEAR(JournalBalance(), balance + 42.50 + 3.17 - 12.00, 0.001);
    const QString box = RefusedBox(boxes);
    EXPECT_TRUE(box.startsWith("1 transaction")) << box.toStdString();
    EXPECT_EQ(box.count(kAlreadyBooked), 1) << box.toStdString();
    ExpectShownBooked({transfer});
}

// I split a later sale of 10 ACME first in, first out (the first lot); the other user then
// posts the sale of March 18, which sells that lot whole and 10 of the second. My Post
// sells no lot the other sold and tells me to split again; Split Sell, opened again, offers
// only what is held now: the second lot's 20, no sold lot or record of a sale, a Total of
// 20, and its messages name the 20.
void TwoUsers::SplitSellOffersWhatIsHeldNow(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(WriteLaterSale("fx032126.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx032126.ofx"));
    frmMVTrn* w = ProgramUser::Main();
    const int sale = ProgramUser::UnmatchedCode("sl");
    ASSERT_GT(sale, 0);
    ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboPayee, sale, ColPayee, "Demo Brokerage"));
    const auto before = SplitSell(sale, "FIFO", true);
    EXPECT_EQ(before.at("ACME Corp Lot 2024").toSell, 10);
    const std::vector<int> lotRows = SaleRows();
    ASSERT_EQ(lotRows.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031826.ofx"));
    const int told = Me().prompter.Count("split the sale again");

    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(LiveOn("2026-03-21"), 0) << "no lot sold twice";
    EXPECT_EQ(Me().prompter.Count("split the sale again"), told + 1) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_EQ(Me().prompter.Count(kAlreadyBooked), 0) << "another sale";
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND (Qty3 < 0 OR Qty12 < 0)"), 0);
    // Split Sell again: what is held now.
    bool shown = false;
    const int boxes = int(Me().prompter.prompts.size());
    hands::WhenShown("frmMVSplitSecActList", [&](QWidget* lots) {
        shown = true;
        auto* sell = static_cast<frmMVSplitSecActList*>(lots);
        const vb::FlexGrid& g = *sell->flexActList;
        QStringList listed;
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.RowHidden(r) && g.TextMatrix(r, LotName).startsWith("ACME"))
                listed << g.TextMatrix(r, LotName).trimmed() + " " + g.TextMatrix(r, LotQtyAvailable);
        SCOPED_TRACE(listed.join(", ").toStdString());
        const int second = ShownLotRow(lots, "ACME Corp Lot 2025");
        ASSERT_GT(second, 0);
        EXPECT_EQ(g.ValueMatrix(second, LotQtyAvailable), 20);
        for (int r = 1; r < g.Rows(); ++r)
            if (r != second && !g.RowHidden(r) && g.TextMatrix(r, LotName).startsWith("ACME"))
                EXPECT_EQ(g.ValueMatrix(r, LotQtyAvailable), 0) << g.TextMatrix(r, LotName).toStdString();
        EXPECT_EQ(TotalAvailable(lots), 20);
        hands::TypeIntoCell(sell->flexActListView, second - 1, LotQtyToSell, "30");
        EXPECT_TRUE(hands::ClickButton(lots, "FIFO"));
        EXPECT_EQ(g.ValueMatrix(ShownLotRow(lots, "ACME Corp Lot 2025"), LotQtyToSell), 10);
        EXPECT_TRUE(hands::ClickButton(lots, "OK"));
    });
    hands::ClickCell(w->grdMVTrn, lotRows.front() - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    hands::Show(w);
    ASSERT_TRUE(shown);
    const QStringList asked = Me().prompter.prompts.mid(boxes);
    EXPECT_GE(Me().prompter.Count("Qty to Sell ( 30 ) more than Qty Available ( 20 )"), 1) << asked.join("\n").toStdString();
    EXPECT_EQ(asked.filter("Qty Available ( 40 )").size(), 0) << asked.join("\n").toStdString();
    EXPECT_EQ(asked.filter("Remaining Qty to Sell is not zero").size(), 0) << asked.join("\n").toStdString();
    // The split's row now sells 10 of the second lot, and posts.
    ASSERT_NO_FATAL_FAILURE(TickAll());
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(LiveOn("2026-03-21"), 1) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND (Qty3 < 0 OR Qty12 < 0)"), 0);
    EXPECT_EQ(Me().prompter.Count("All transactions posted."), 1);
}

// I load the statement of March 18 and the other user posts it; Split Sell on the sale
// says the sale is in the books instead of offering the split, and its row comes up
// matched.
void TwoUsers::SplitSellOfASaleInTheBooks(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
    ASSERT_NO_FATAL_FAILURE(GiveTradesTheBroker());
    const int sale = ProgramUser::UnmatchedCode("sl");
    ASSERT_TRUE(QFile::copy(dir_.filePath("originals/fx031826.ofx"), dir_.filePath("Downloads/fx031826b.ofx")));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031826b.ofx"));
    auto offered = std::make_shared<bool>(false);
    hands::WhenShown("frmMVSplitSecActList", [offered](QWidget* lots) {
        *offered = true;
        static_cast<QDialog*>(lots)->reject();
    });
    frmMVTrn* w = ProgramUser::Main();
    hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    hands::Show(w);
    EXPECT_FALSE(*offered) << "the split offered";
    EXPECT_EQ(Me().prompter.Count("This sale is already in the books"), 1) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_TRUE(IsRowMatched(sale));
    EXPECT_EQ(SaleRows().size(), 1u) << "not split";
}

// I split the transfer of 2,500.00 into 3,000.00 and -500.00: each line's row takes the ID of
// its own sign (a deposit of 3,000.00, a charge of 500.00), and both Post? boxes tick.
void TwoUsers::TransferSplitIntoADepositAndACharge(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    const int transfer = ProgramUser::UnmatchedRow("Transfer from savings");
    ASSERT_GT(transfer, 0);
    ASSERT_NO_FATAL_FAILURE(SplitTransaction(transfer, "3000", "-500"));
    const int deposit = ReviewRowOfAmount(3000.00), charge = ReviewRowOfAmount(-500.00);
    ASSERT_GT(deposit, 0);
    ASSERT_GT(charge, 0);
    EXPECT_EQ(GetTrnCell(ColID, deposit), "Dep");
    EXPECT_EQ(GetTrnCell(ColID, charge), "Chg");
    EXPECT_EQ(GetTrnCell(ColCharge, deposit), "");
    EXPECT_EQ(GetTrnCell(ColDeposit, charge), "");
    ASSERT_NO_FATAL_FAILURE(TickAll());
    for (int r : {deposit, charge}) {
        SCOPED_TRACE(GetTrnCell(ColID, r).toStdString());
        EXPECT_TRUE(IsPostChecked(r));
        EXPECT_EQ(PostRefusalReason(r, true), "");
    }
    const QString told = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_FALSE(told.contains("cannot be posted")) << told.toStdString();
}

// The other user posts 40 of the sale's 50 shares (the first lot, 2,396.00) from the same
// statement; Split Sell on my whole row says so and shares out only the 10 left (599.00): the
// sold lot shows no gain, and the part booked keeps a row of its own that its Post? box refuses,
// saying why in the status bar. My Post books the rest: the sale is in the books whole, once.
void TwoUsers::SplitSellAfterTheOtherBookedPart(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
    ASSERT_NO_FATAL_FAILURE(GiveTradesTheBroker());
    const int sale = ProgramUser::UnmatchedCode("sl");
    ASSERT_GT(sale, 0);
    const QString saleName = GetTrnCell(ColRawName, sale).trimmed();
    ASSERT_TRUE(QFile::copy(dir_.filePath("originals/fx031826.ofx"), dir_.filePath("Downloads/fx031826b.ofx")));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("load fx031826b.ofx"));
    const QString posted = Other().Do("post-nth " + saleName + "|1");
    ASSERT_TRUE(posted.startsWith("ok") && posted.contains("; count 1")) << posted.toStdString();
    ASSERT_EQ(LiveOn("2026-03-19"), 1);
    ASSERT_NEAR(LiveOn("2026-03-19", "SUM(Amount)"), 2396.00, 0.001);

    bool shown = false;
    QString booked, qty, amount, soldLotGain = "none";
    double toSell = 0;
    IfShown lots("frmMVSplitSecActList", [&](QWidget* window) {
        shown = true;
        auto* sell = static_cast<frmMVSplitSecActList*>(window);
        booked = sell->lblBooked->isVisible() ? sell->lblBooked->text() : QString();
        qty = sell->lblTrans[7]->text();
        amount = sell->lblTrans[9]->text();
        EXPECT_TRUE(hands::ClickButton(window, "FIFO"));
        const vb::FlexGrid& g = *sell->flexActList;
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.RowHidden(r) && g.TextMatrix(r, LotName).startsWith("ACME") && g.ValueMatrix(r, LotQtyAvailable) == 0)
                soldLotGain = g.TextMatrix(r, LotGainLoss);
        if (const int second = ShownLotRow(window, "ACME Corp Lot 2025"); second > 0)
            toSell = g.ValueMatrix(second, LotQtyToSell);
        EXPECT_TRUE(hands::ClickButton(window, "OK"));
        if (window->isVisible()) EXPECT_TRUE(hands::ClickButton(window, "Cancel"));
    });
    frmMVTrn* w = ProgramUser::Main();
    hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    hands::Show(w);
    ASSERT_TRUE(shown);
    EXPECT_EQ(booked, "In the books already: 2,396.00 (40 shares); only the rest is split.");
    EXPECT_EQ(qty, "10");
    EXPECT_EQ(amount, "599.00");
    EXPECT_EQ(toSell, 10);
    EXPECT_EQ(soldLotGain, ".00") << "the first lot, sold by the other";

    // The rest, and the part booked, which its Post? box refuses.
    const int rest = ReviewRowOfAmount(599.00), part = ReviewRowOfAmount(2396.00);
    ASSERT_GT(rest, 0);
    ASSERT_GT(part, 0);
    EXPECT_EQ(SaleRows().size(), 2u);
    EXPECT_EQ(GetTrnCell(ColAccount, rest), "ACME Corp Lot 2025");
    EXPECT_TRUE(IsPostChecked(rest));
    EXPECT_FALSE(IsPostChecked(part));
    ASSERT_NO_FATAL_FAILURE(Me().Tick(part));
    EXPECT_FALSE(IsPostChecked(part));
    const QString told = hands::LabelShows(w->sbrPanel1);
    EXPECT_TRUE(told.startsWith("Transaction cannot be posted: ")) << told.toStdString();
    EXPECT_TRUE(told.contains("of 2,995.00 (50 shares) is in the books for 2,396.00 (40 shares) already"))
        << told.toStdString();
    // The rest's box, ticked again, says what is booked already.
    ASSERT_NO_FATAL_FAILURE(Me().Tick(rest));
    EXPECT_FALSE(IsPostChecked(rest));
    ASSERT_NO_FATAL_FAILURE(Me().Tick(rest));
    EXPECT_TRUE(IsPostChecked(rest));
    EXPECT_EQ(hands::LabelShows(w->sbrPanel1),
              "2,396.00 (40 shares) of its statement transaction of 2,995.00 (50 shares) is in the books already.");

    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(LiveOn("2026-03-19"), 2) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_NEAR(LiveOn("2026-03-19", "SUM(Amount)"), 2995.00, 0.001);
    EXPECT_EQ(Me().prompter.Count(kAlreadyBooked), 0) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_EQ(Hand().Scalar("SELECT Qty FROM Accounts WHERE Entity_No = 1 AND Account_No = 11"), 20)
        << "ten of the second lot's thirty sold";
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND (Qty3 < 0 OR Qty12 < 0)"), 0);
    // What was typed on the part the other booked is not used, and the Post says so.
    EXPECT_EQ(Me().prompter.Count("What was typed here for this transaction was not used: it is in the books already"),
              1);
}

namespace {

struct CashCase {
    const char* name;
    bool cash;      // the suite's user's deposit, before my load
    bool othersLot; // the other user's lot sale, its record gone
    const char* booked; // what Split Sell says is in the books ("" nothing)
    const char* qty;
    const char* amount;
    double posted; // what my Posts book on the sale's day
};
const CashCase kCashCases[] = {
    {"CashOfItsDay", true, false, "", "50", "2,995.00", 2995.00},
    {"TheOthersLotItsRecordGone", false, true, "In the books already: 2,396.00 (40 shares); only the rest is split.",
     "10", "599.00", 599.00},
};

} // namespace

// Before my load the suite's user books by hand a deposit of 2,396.00 on the day of the sale:
// cash alone, as much as the sale's first lot of 40 shares brings, recorded for nothing. It may
// be that part, but Split Sell cannot share out the rest around it (the rest would sell all 50
// shares for 599.00): it shares out the whole sale, 50 shares for 2,995.00. My Post then names
// the deposit as a possible part and books nothing of the sale; I say it is none (the tick asks,
// Yes), and the Post books the sale whole, its 50 shares sold once. The other user's booking of
// the first lot (40 shares, 2,396.00), its record gone, is a part Split Sell shares out around:
// only the 10 shares left, 599.00, and the sale is in the books whole, once.
void TwoUsers::SaleBesideCashOfItsDay(db::Engine engine, int which) {
    const CashCase& c = kCashCases[which];
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    if (c.cash) ASSERT_NO_FATAL_FAILURE(HandBooksDeposit("2026-03-19", 2396.00));
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
    ASSERT_NO_FATAL_FAILURE(GiveTradesTheBroker());
    const int sale = ProgramUser::UnmatchedCode("sl");
    ASSERT_GT(sale, 0);
    if (c.othersLot) {
        const QString saleName = GetTrnCell(ColRawName, sale).trimmed();
        ASSERT_TRUE(QFile::copy(dir_.filePath("originals/fx031826.ofx"), dir_.filePath("Downloads/fx031826b.ofx")));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("load fx031826b.ofx"));
        const QString posted = Other().Do("post-nth " + saleName + "|1");
        ASSERT_TRUE(posted.startsWith("ok") && posted.contains("; count 1")) << posted.toStdString();
        Hand().Exec("DELETE FROM StatementBookings WHERE Entity_No = 1");
    }
    bool shown = false;
    QString booked, qty, amount;
    IfShown lots("frmMVSplitSecActList", [&](QWidget* window) {
        shown = true;
        auto* sell = static_cast<frmMVSplitSecActList*>(window);
        booked = sell->lblBooked->isVisible() ? sell->lblBooked->text() : QString();
        qty = sell->lblTrans[7]->text();
        amount = sell->lblTrans[9]->text();
        EXPECT_TRUE(hands::ClickButton(window, "FIFO"));
        EXPECT_TRUE(hands::ClickButton(window, "OK"));
        if (window->isVisible()) EXPECT_TRUE(hands::ClickButton(window, "Cancel"));
    });
    frmMVTrn* w = ProgramUser::Main();
    hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    hands::Show(w);
    ASSERT_TRUE(shown);
    EXPECT_EQ(booked, c.booked);
    EXPECT_EQ(qty, c.qty);
    EXPECT_EQ(amount, c.amount);
    ASSERT_NO_FATAL_FAILURE(TickAll());
    const double before = LiveOn("2026-03-19", "SUM(Amount)");
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    const auto boxes = [&] { return Me().prompter.prompts.join("\n").toStdString(); };
    if (c.cash) {
        EXPECT_NEAR(LiveOn("2026-03-19", "SUM(Amount)"), before, 0.001) << "booked beside a possible part\n" << boxes();
        const QString refused = RefusedBox(0);
        EXPECT_TRUE(refused.contains("for 2,396.00")) << refused.toStdString();
        EXPECT_TRUE(refused.contains("may be a part")) << refused.toStdString();
        // Not a part: the tick asks, Yes.
        Me().prompter.answer = [](const QString& p) {
            return p.contains("Tick it to be posted") && p.contains("2,396.00") ? int(vb::vbYes) : 0;
        };
        ASSERT_NO_FATAL_FAILURE(TickAll());
        Me().prompter.answer = nullptr;
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(Me().prompter.Count("no longer checked:"), 1) << boxes();
    } else {
        EXPECT_EQ(Me().prompter.Count("no longer checked:"), 0) << boxes();
    }
    Me().prompter.Count("All transactions posted.");
    EXPECT_NEAR(LiveOn("2026-03-19", "SUM(Amount)") - before, c.posted, 0.001) << boxes();
    // First in, first out: the first lot's 40 and 10 of the second's 30 (one record of that sale).
    EXPECT_EQ(Hand().Scalar("SELECT Qty FROM Accounts WHERE Entity_No = 1 AND Account_Name = 'ACME Corp Lot 2025'"), 20);
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Name LIKE 'ACME Corp Lot 2025_sld#%'"),
              1);
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND (Qty3 < 0 OR Qty12 < 0)"), 0);
}

// I split the sale first in, first out before giving it a payee: its two lot rows take the
// sale row's (none) and stay unchecked. My Post's question names both rows and what they need;
// neither is booked.
void TwoUsers::LotRowsWithoutAPayeeAreNamedAtPost(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
    const int sale = ProgramUser::UnmatchedCode("sl");
    ASSERT_GT(sale, 0);
    ASSERT_TRUE(GetTrnCell(ColPayee, sale).trimmed().isEmpty());
    SplitSell(sale, "FIFO", true);
    const std::vector<int> lotRows = SaleRows();
    ASSERT_EQ(lotRows.size(), 2u);
    for (int r : lotRows)
        ASSERT_FALSE(IsPostChecked(r)) << r;
    const int boxes = int(Me().prompter.prompts.size());

    ASSERT_NO_FATAL_FAILURE(Me().Post());
    const QStringList asked = Me().prompter.prompts.mid(boxes);
    const QStringList told = asked.filter("2 rows of a split sale are not checked and will not be posted:");
    ASSERT_EQ(told.size(), 1) << asked.join("\n").toStdString();
    EXPECT_TRUE(programtest::DemoUserPrompter::EndsWithPostQuestion(told[0]) ||
                told[0].endsWith("No transactions checked to be posted."))
        << told[0].toStdString();
    for (int r : lotRows)
        EXPECT_TRUE(told[0].contains("row " + QString::number(r) + " ")) << told[0].toStdString();
    EXPECT_EQ(told[0].count("it needs a payee"), 2) << told[0].toStdString();
    EXPECT_EQ(LiveOn("2026-03-19"), 0) << "the sale is not booked";
    for (int r : lotRows)
        EXPECT_FALSE(IsRowPosted(r));
}

// A lot row left out of a Post for want of a payee is named, never left out unsaid.
TEST_F(TwoUsers, LotRowsWithoutAPayeeAreNamedAtPost_MariaDB) {
    LotRowsWithoutAPayeeAreNamedAtPost(db::Engine::MariaDB);
}

TEST_F(TwoUsers, LotRowsWithoutAPayeeAreNamedAtPost_SQLite) {
    LotRowsWithoutAPayeeAreNamedAtPost(db::Engine::SQLite);
}

// One statement transaction is booked once, however either side split it.
TEST_F(TwoUsers, ASaleTheOtherSplitOtherwiseIsNotBookedTwice_MariaDB) {
    SaleSplitOtherwiseByTheOther(db::Engine::MariaDB);
}

TEST_F(TwoUsers, ASaleTheOtherSplitOtherwiseIsNotBookedTwice_SQLite) {
    SaleSplitOtherwiseByTheOther(db::Engine::SQLite);
}

TEST_F(TwoUsers, ASaleBookedByHandWhileISplitItIsNotBookedAgain_MariaDB) {
    SaleBookedByHandWhileISplitIt(db::Engine::MariaDB);
}

TEST_F(TwoUsers, ASaleBookedByHandWhileISplitItIsNotBookedAgain_SQLite) {
    SaleBookedByHandWhileISplitIt(db::Engine::SQLite);
}

TEST_F(TwoUsers, ADepositISplitTheOtherPostedWholeIsNotBookedTwice_MariaDB) {
    DepositISplitTheOtherPostedWhole(db::Engine::MariaDB);
}

TEST_F(TwoUsers, ADepositISplitTheOtherPostedWholeIsNotBookedTwice_SQLite) {
    DepositISplitTheOtherPostedWhole(db::Engine::SQLite);
}

TEST_F(TwoUsers, ADepositBookedInPartsMeanwhileIsNotBookedWhole_MariaDB) {
    DepositBookedInPartsMeanwhile(db::Engine::MariaDB);
}

TEST_F(TwoUsers, ADepositBookedInPartsMeanwhileIsNotBookedWhole_SQLite) {
    DepositBookedInPartsMeanwhile(db::Engine::SQLite);
}

TEST_F(TwoUsers, LotsTheOtherSoldAreNotSoldAgainAndSplitSellOffersWhatIsHeldNow_MariaDB) {
    SplitSellOffersWhatIsHeldNow(db::Engine::MariaDB);
}

TEST_F(TwoUsers, LotsTheOtherSoldAreNotSoldAgainAndSplitSellOffersWhatIsHeldNow_SQLite) {
    SplitSellOffersWhatIsHeldNow(db::Engine::SQLite);
}

TEST_F(TwoUsers, SplitSellSaysASaleIsInTheBooksAlready_MariaDB) {
    SplitSellOfASaleInTheBooks(db::Engine::MariaDB);
}

TEST_F(TwoUsers, SplitSellSaysASaleIsInTheBooksAlready_SQLite) {
    SplitSellOfASaleInTheBooks(db::Engine::SQLite);
}

TEST_F(TwoUsers, ASplitLineTakesTheIDOfItsOwnSign_MariaDB) {
    TransferSplitIntoADepositAndACharge(db::Engine::MariaDB);
}

TEST_F(TwoUsers, ASplitLineTakesTheIDOfItsOwnSign_SQLite) {
    TransferSplitIntoADepositAndACharge(db::Engine::SQLite);
}

TEST_F(TwoUsers, SplitSellOffersOnlyWhatTheOtherLeftOfASale_MariaDB) {
    SplitSellAfterTheOtherBookedPart(db::Engine::MariaDB);
}

TEST_F(TwoUsers, SplitSellOffersOnlyWhatTheOtherLeftOfASale_SQLite) {
    SplitSellAfterTheOtherBookedPart(db::Engine::SQLite);
}

class TwoUsersCashOfASalesDay : public TwoUsers,
                                public ::testing::WithParamInterface<std::tuple<db::Engine, int>> {};

TEST_P(TwoUsersCashOfASalesDay, IsNoPartOfTheSale) {
    SaleBesideCashOfItsDay(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoUsersCashOfASalesDay,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Range(0, int(std::size(kCashCases)))),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, int>>& info) {
                             return std::string(kCashCases[std::get<1>(info.param)].name) + "_" +
                                    (std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB" : "SQLite");
                         });

namespace {

// After my load the suite's user books by hand a sale of all the statement sale's 50 ACME shares
// on its day: for less than its 2,995.00 (Split Sell then leaves the row of that part alone,
// nothing left to share out over the lots), or for the whole. I type a memo on the sale and close.
struct HandSaleCase {
    const char* name;
    double amount;
    bool split; // Split Sell tried on the sale before the memo
    bool kept;  // the memo stays in the kept file (else the close says it was not used)
};
const HandSaleCase kHandSaleCases[] = {
    {"APartOfItsAmount", 1860.00, true, true},
    {"TheWhole", 2995.00, false, false},
};

} // namespace

class TwoUsersHandSaleAtClose : public TwoUsers,
                                public ::testing::WithParamInterface<std::tuple<db::Engine, int>> {
protected:
    void HandBooksSale(double amount, double shares) {
        const auto next = [&](const char* column, const char* table) {
            return qint32(Hand().Scalar(QString("SELECT COALESCE(MAX(%1), 0) FROM %2 WHERE Entity_No = 1 AND Yr = 2026")
                                            .arg(column, table))) +
                   1;
        };
        const qint32 no = next("Trans_No", "Transactions"), memo = next("Memo_No", "Memos");
        const qint32 lot = qint32(
            Hand().Scalar("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = 'ACME Corp Lot 2024'"));
        Hand().Exec(QString("INSERT INTO Memos (Entity_No, Memo_No, Yr, Memos, Qty, Memo_Type, Inv_Trans, Tax_Basis, "
                            "Memo_Ptr) VALUES (1, %1, 2026, 'Sold Qty', %2, 14, 0, 0, 0)")
                        .arg(memo)
                        .arg(-shares));
        Hand().Exec(QString("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, Amount, "
                            "Dis_Ptr) VALUES (1, 0, 2026, %1, 1, %2, %3, 0)")
                        .arg(no)
                        .arg(lot)
                        .arg(QString::number(-amount, 'f', 2)));
        Hand().Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                            "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2026, 3, 1, -1, "
                            "0, '2026-03-19', 2, %2, 0, 0, %3)")
                        .arg(no)
                        .arg(QString::number(amount, 'f', 2))
                        .arg(memo));
    }
};

// A sale the books hold only in part keeps its row and the memo typed on it in the kept file;
// one the books hold whole is not kept, and the close says the memo was not used.
TEST_P(TwoUsersHandSaleAtClose, KeepsTheMemoOfASaleNotWholeInTheBooks) {
    const HandSaleCase& c = kHandSaleCases[std::get<1>(GetParam())];
    ASSERT_NO_FATAL_FAILURE(Start(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
    ASSERT_NO_FATAL_FAILURE(GiveTradesTheBroker());
    ASSERT_NO_FATAL_FAILURE(HandBooksSale(c.amount, 50));
    frmMVTrn* w = ProgramUser::Main();
    if (c.split) {
        QString booked;
        IfShown lots("frmMVSplitSecActList", [&](QWidget* window) {
            auto* sell = static_cast<frmMVSplitSecActList*>(window);
            booked = sell->lblBooked->isVisible() ? sell->lblBooked->text() : QString();
            EXPECT_TRUE(hands::ClickButton(window, "FIFO"));
            EXPECT_TRUE(hands::ClickButton(window, "OK"));
            if (window->isVisible()) EXPECT_TRUE(hands::ClickButton(window, "Cancel"));
        });
        hands::ClickCell(w->grdMVTrn, ProgramUser::UnmatchedCode("sl") - 1, ColDate - 1);
        ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
        hands::Show(w);
        // Every share is booked: nothing is split, and the row stays the sale whole.
        EXPECT_EQ(booked, QString()) << "no lot window";
        EXPECT_EQ(Me().prompter.Count("Nothing to split: the books hold 1,860.00 (50 shares)"), 1);
    }
    ASSERT_EQ(SaleRows().size(), 1u);
    const int sale = SaleRows().front();
    ASSERT_FALSE(IsRowMatched(sale));
    const QString memo = "Typed on the sale";
    hands::ReplaceInCell(w->grdMVTrn, sale - 1, ColMemo - 1, memo);
    hands::Settle();
    Me().prompter.Expect("Your changes to the transactions not posted were saved in:");
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
    Me().Restart();
    const QString kept = Kept("fx031826");
    EXPECT_EQ(kept.contains(Encoded(memo)), c.kept) << kept.toStdString();
    EXPECT_EQ(Me().prompter.Count("not used"), c.kept ? 0 : 1) << Me().prompter.prompts.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoUsersHandSaleAtClose,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Range(0, int(std::size(kHandSaleCases)))),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, int>>& info) {
                             return std::string(kHandSaleCases[std::get<1>(info.param)].name) + "_" +
                                    (std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB" : "SQLite");
                         });

namespace {

struct HandSharesCase {
    const char* name;
    double amount, shares; // what the suite's user booked by hand of the sale of 2,995.00 (50 shares)
    bool nothingToSplit;   // every share booked: Split Sell changes nothing and says why
    const char* splitSays; // its box (%1: the hand's transaction)
    const char* postSays;  // what the Post's refusal says of the row
    double laterShares = 0; // after the split, the hand's booking changed to that many shares
};
const HandSharesCase kHandSharesCases[] = {
    {"EveryShareNotTheWhole", 1860.00, 50, true,
     "Nothing to split: the books hold 1,860.00 (50 shares) of this sale of 2,995.00 (50 shares) already (booked "
     "as transaction %1). Every share of it is booked: the rest of its amount, 1,135.00, holds no shares to split. "
     "Book that rest yourself (as the rest of the sale, by hand), or void that booking and post the sale whole.",
     "may be a part of its statement transaction of 2,995.00: if so, every share of it is booked and the rest of its "
     "amount holds no shares to split: book that rest by hand, or void that booking and post the transaction whole; "
     "if not, a tick on the row asks first."},
    // More shares booked than the sale trades: that booking is not the sale as it stands, and
    // nothing may be booked beside it.
    {"MoreSharesThanTheSale", 1860.00, 60, true,
     "Nothing to split: the books hold 1,860.00 (60 shares) of this sale of 2,995.00 (50 shares) already (booked "
     "as transaction %1): more shares than the sale trades, so that booking is not this sale as it stands. Correct "
     "or void that booking in the books, then post the sale (or leave it unposted); book nothing more of it.",
     "may be a part of its statement transaction of 2,995.00: if so, the books hold more shares of it than it "
     "trades (60 of its 50): correct or void that booking in the books, then post the transaction (or leave it "
     "unposted); book nothing more of it; if not, a tick on the row asks first."},
    {"PartOfTheShares", 1116.00, 30, false, nullptr, nullptr},
    // The hand's part of 30 shares split around, then changed to 60: the lots are not booked
    // beside it, nor is a new split advised.
    {"MoreSharesAfterTheSplit", 1116.00, 30, false, nullptr,
     "its statement transaction of 50 shares is in the books for 60 shares already (booked as transaction 1): more "
     "shares than it trades, so correct or void that booking in the books, then post the transaction (or leave it "
     "unposted); book nothing more of it.",
     60},
};

} // namespace

class TwoUsersSplitSellAroundHand : public TwoUsersHandSaleAtClose {};

// Split Sell around a hand's booking of the sale: with every share booked there is no lot to
// share the rest of the amount over, so the row stays the sale whole and the box says what to
// do; with part of the shares booked, the rest is shared out over the lots.
TEST_P(TwoUsersSplitSellAroundHand, SharesOutOnlyWhatHoldsShares) {
    const HandSharesCase& c = kHandSharesCases[std::get<1>(GetParam())];
    ASSERT_NO_FATAL_FAILURE(Start(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
    ASSERT_NO_FATAL_FAILURE(GiveTradesTheBroker());
    ASSERT_NO_FATAL_FAILURE(HandBooksSale(c.amount, c.shares));
    frmMVTrn* w = ProgramUser::Main();
    const int sale = ProgramUser::UnmatchedCode("sl");
    ASSERT_GT(sale, 0);
    const QString memo = GetTrnCell(ColMemo, sale);
    bool shown = false;
    QString booked;
    IfShown lots("frmMVSplitSecActList", [&](QWidget* window) {
        shown = true;
        auto* sell = static_cast<frmMVSplitSecActList*>(window);
        booked = sell->lblBooked->isVisible() ? sell->lblBooked->text() : QString();
        EXPECT_TRUE(hands::ClickButton(window, "LIFO"));
        EXPECT_TRUE(hands::ClickButton(window, "OK"));
        if (window->isVisible()) EXPECT_TRUE(hands::ClickButton(window, "Cancel"));
    });
    const int boxes = Me().prompter.Count("Nothing to split");
    hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    hands::Show(w);
    const std::vector<int> rows = SaleRows();
    double amount = 0, shares = 0;
    for (int r : rows) {
        amount += TrnCellNumber(ColDeposit, r);
        shares += std::abs(TrnCellNumber(ColQty, r));
    }
    EXPECT_NEAR(amount, 2995.00, 0.001) << "the sale's rows add up to the sale";
    EXPECT_NEAR(shares, 50, 1e-9);
    if (c.nothingToSplit) {
        EXPECT_FALSE(shown) << "no lot holds a share of the sale still to sell";
        const QStringList said = Me().prompter.Named("Nothing to split");
        ASSERT_EQ(said.size(), boxes + 1) << Me().prompter.prompts.join("\n").toStdString();
        const qint32 no = qint32(Hand().Scalar("SELECT MAX(Trans_No) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026"));
        EXPECT_EQ(said.last().toStdString(), QString(c.splitSays).arg(no).toStdString());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(GetTrnCell(ColMemo, rows.front()), memo) << "the row is the sale as it was";
        EXPECT_FALSE(IsRowMatched(rows.front()));
    } else {
        EXPECT_TRUE(shown);
        EXPECT_EQ(booked, "In the books already: 1,116.00 (30 shares); only the rest is split.");
        ASSERT_GE(rows.size(), 2u) << "the part booked and the lots of the rest";
    }
    if (c.laterShares > 0)
        Hand().Exec(QString("UPDATE Memos SET Qty = %1 WHERE Entity_No = 1 AND Yr = 2026 AND Memo_No = (SELECT MAX(Memo_No) "
                            "FROM Memos WHERE Entity_No = 1 AND Yr = 2026 AND Memo_Type = 14)")
                        .arg(-c.laterShares));
    // The Post books nothing beyond the sale's whole, and its words on the sale's row advise no
    // split that cannot be made.
    if (c.nothingToSplit)
        ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboAccount, rows.front(), ColAccount, "ACME Corp Lot 2024"));
    ASSERT_NO_FATAL_FAILURE(TickAll());
    Me().prompter.AcceptAnyBox();
    const int refused = Me().prompter.Count("no longer checked:");
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_NEAR(LiveOn("2026-03-19", "SUM(Amount)"), c.nothingToSplit || c.laterShares > 0 ? c.amount : 2995.00, 0.001);
    if (c.postSays) {
        const QString box = RefusedBox(refused);
        EXPECT_TRUE(box.contains(c.postSays)) << box.toStdString();
        EXPECT_FALSE(box.contains("new split")) << box.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoUsersSplitSellAroundHand,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Range(0, int(std::size(kHandSharesCases)))),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, int>>& info) {
                             return std::string(kHandSharesCases[std::get<1>(info.param)].name) + "_" +
                                    (std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB" : "SQLite");
                         });

namespace {

// Split Sell around 30 of the sale's 50 shares booked by hand for 1,116.00: the row left for that
// part stays unticked. With the payee given the lots' rows are ticked and the Post's question
// names no row of the sale; without it the lots' rows are named for their payee, the part's not.
struct PartRowCase {
    const char* name;
    bool payee;
};
const PartRowCase kPartRowCases[] = {
    {"LotsReady", true},
    {"LotsNeedAPayee", false},
};

} // namespace

class TwoUsersPartRowAtPost : public TwoUsersHandSaleAtClose {
protected:
    const PartRowCase& Case() const { return kPartRowCases[std::get<1>(GetParam())]; }
};

// The Post's question never advises ticking the row of a part the books hold already.
TEST_P(TwoUsersPartRowAtPost, IsNotAdvisedToBeChecked) {
    ASSERT_NO_FATAL_FAILURE(Start(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
    if (Case().payee) ASSERT_NO_FATAL_FAILURE(GiveTradesTheBroker());
    ASSERT_NO_FATAL_FAILURE(HandBooksSale(1116.00, 30));
    const int sale = ProgramUser::UnmatchedCode("sl");
    ASSERT_GT(sale, 0);
    SplitSell(sale, "LIFO", true);
    std::vector<int> lots, part;
    for (int r : SaleRows())
        (std::abs(TrnCellNumber(ColQty, r)) == 30 ? part : lots).push_back(r);
    ASSERT_EQ(part.size(), 1u) << "the row of the part booked";
    ASSERT_GE(lots.size(), 1u);
    ASSERT_FALSE(IsPostChecked(part.front()));
    for (int r : lots)
        ASSERT_EQ(IsPostChecked(r), Case().payee) << r;
    const int boxes = int(Me().prompter.prompts.size());

    ASSERT_NO_FATAL_FAILURE(Me().Post());
    const QStringList asked = Me().prompter.prompts.mid(boxes);
    ASSERT_FALSE(asked.isEmpty());
    const QString& question = asked.front();
    EXPECT_FALSE(question.contains("row " + QString::number(part.front()) + " ")) << question.toStdString();
    if (Case().payee) {
        EXPECT_FALSE(question.contains("of a split sale")) << question.toStdString();
        EXPECT_NEAR(LiveOn("2026-03-19", "SUM(Amount)"), 2995.00, 0.001) << "the part and the rest, once each";
    } else {
        const QString head = lots.size() == 1 ? QString("1 row of a split sale is not checked")
                                              : QString("%1 rows of a split sale are not checked").arg(lots.size());
        EXPECT_TRUE(question.startsWith(head)) << question.toStdString();
        EXPECT_EQ(question.count("it needs a payee"), int(lots.size())) << question.toStdString();
        EXPECT_NEAR(LiveOn("2026-03-19", "SUM(Amount)"), 1116.00, 0.001) << "the hand's part alone";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoUsersPartRowAtPost,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Range(0, int(std::size(kPartRowCases)))),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, int>>& info) {
                             return std::string(kPartRowCases[std::get<1>(info.param)].name) + "_" +
                                    (std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB" : "SQLite");
                         });

class TwoUsersNewerSaleAmount : public TwoUsers, public ::testing::WithParamInterface<db::Engine> {
protected:
    void WriteNewer(const QString& name) {
        QString text = QString::fromLatin1(Read(dir_.filePath("originals/fx031826.ofx")));
        ASSERT_FALSE(text.isEmpty());
        text.replace("<DTSERVER>20260320120000", "<DTSERVER>20260321120000");
        text.replace("<TOTAL>2995.00", "<TOTAL>3000.00");
        QFile f(Me().Downloads(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
    }
};

// I open a newer statement giving the sale as 3,000.00 (the same ID), give it a lot and tick it;
// meanwhile the other copy posts the older statement's 2,995.00 over the lots, every share. My
// Post refuses the sale in words that advise no split (Split Sell has nothing to split), and the
// books keep the other's 2,995.00.
TEST_P(TwoUsersNewerSaleAmount, RefusedWithoutAdvisingASplit) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(WriteNewer("fx031826n.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826n.ofx"));
    frmMVTrn* w = ProgramUser::Main();
    const int sale = ProgramUser::UnmatchedCode("sl");
    ASSERT_GT(sale, 0);
    ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboPayee, sale, ColPayee, "Demo Brokerage"));
    // (The lot holds 40 of the 50 shares: its box's answer keeps the sale whole.)
    Me().prompter.AcceptAnyBox();
    ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboAccount, sale, ColAccount, "ACME Corp Lot 2024"));
    if (!IsPostChecked(sale)) ASSERT_NO_FATAL_FAILURE(Me().Tick(sale));
    ASSERT_TRUE(IsPostChecked(sale));
    ASSERT_EQ(SaleRows().size(), 1u);
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031826.ofx"));
    ASSERT_NEAR(LiveOn("2026-03-19", "SUM(Amount)"), 2995.00, 0.001);
    const int refused = Me().prompter.Count("no longer checked:");

    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_NEAR(LiveOn("2026-03-19", "SUM(Amount)"), 2995.00, 0.001) << "the other's sale alone";
    const QString box = RefusedBox(refused);
    EXPECT_TRUE(box.contains("is in the books for 2,995.00 (50 shares) already (booked as transactions ") &&
                box.contains("every share of it is booked and the rest of its amount, 5.00, holds no shares to "
                             "split: book that rest by hand, or void those bookings and post the transaction whole."))
        << box.toStdString();
    EXPECT_FALSE(box.contains("new split")) << box.toStdString();
    // Split Sell agrees: nothing to split.
    const int again = ProgramUser::UnmatchedCode("sl");
    ASSERT_GT(again, 0);
    const int nothing = Me().prompter.Count("Nothing to split");
    hands::WhenShown("frmMVSplitSecActList", [](QWidget* lots) { EXPECT_TRUE(hands::ClickButton(lots, "Cancel")); });
    hands::ClickCell(w->grdMVTrn, again - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    hands::Show(w);
    EXPECT_EQ(Me().prompter.Count("Nothing to split"), nothing + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoUsersNewerSaleAmount, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const ::testing::TestParamInfo<db::Engine>& info) {
                             return std::string(info.param == db::Engine::MariaDB ? "MariaDB" : "SQLite");
                         });
