// The ledger walk of a holding's days judged whole: the walk of every path by day, with returns of
// capital dated before the holding's first share of their day (refused, naming what holds shares
// later) and before a back-dated sale of all the day holds (the sale refused, naming the return),
// a sale and a buy of one day booked in either order before a back-dated sale that only the day's
// end allows, and a Qty typed in the chart undone after another post: none between, a trade of
// another security, the holding's complete sale, a sale of all its day holds with a buy of as
// many later in the month, or a buy of it. Its model is the holding by day of its own (HeldOn,
// GivesOn, the days of its returns), never read back from the program.
#include "ledger_walk.h"

namespace postingtest {
namespace {

class LedgerWalkDays : public LedgerWalk {
protected:
    std::vector<Action> DrawMore(int kind, int y, int month, Security& s) override {
        Security* p = &s;
        const int m = std::max(month, 1);
        switch (kind % 4) {
        case 0:
            return {[this, p, y, m] { ReturnBeforeABuy(*p, y, m); }};
        case 1:
            return {[this, p, y, m] { ReturnThenBackDatedSale(*p, y, m); }};
        case 2:
            return {[this, p, y, m] { TradesOfOneDay(*p, y, m); }};
        default:
            return {[this, p, y, m] { ChartUndoneAfterAPost(*p, y, m); }};
        }
    }

    // A buy later in the month, then a return of capital dated before it: refused where its day
    // holds nothing, booked where it holds shares.
    void ReturnBeforeABuy(Security& s, int y, int month) {
        if (!s.live) return;
        const int bought = Rand(2, 28), day = Rand(1, bought - 1);
        Step buy = Buy(s, y, month, Rand(1, 100), Rand(100, 500000), "by", bought);
        PostStep(buy);
        if (HasFailure()) return;
        PostReturnOfCapital(s, y, month, day);
    }

    // A return of capital booked, then a sale of all the holding held on an earlier day of the
    // month, which nothing between changed: the return would stand on no shares, so the sale is
    // refused naming it.
    void ReturnThenBackDatedSale(Security& s, int y, int month) {
        if (!s.live) return;
        const int r = Rand(2, 28), d = Rand(1, r - 1);
        const QDate returned(y, month, r), sold(y, month, d);
        if (HeldOn(s, returned) <= 0) return;
        const std::optional<Step> rc = ReturnOfCapital(s, y, month, r);
        if (!rc) return;
        Step st = *rc;
        PostStep(st);
        if (HasFailure() || !stepBooked) return; // refused: beyond its day's basis, or before a sale
        const Cents q = HeldOn(s, sold);
        if (q < 1 || GivesOn(s, sold) != q || HeldOn(s, returned) != q) return;
        RowSpec spec = Row("sl", y, month, Rand(int(q * 100), int(q * 4000)), true, s.no, s.name, d);
        spec.qty = QString::number(q);
        spec.symbol = s.symbol;
        log << QString("%1: sl all %2 %3 held on %4, before the return of capital of %5: refused [account %6]")
                   .arg(y)
                   .arg(q)
                   .arg(s.symbol, spec.date, returned.toString("MM/dd/yyyy"))
                   .arg(s.no);
        PostRefused(spec, y, month, "return of capital");
    }

    // A sale and a buy of one day, booked in either order, then a back-dated sale of all the
    // holding keeps from its day on: the day's end counts both trades, whatever their order.
    void TradesOfOneDay(Security& s, int y, int month) {
        if (!s.live) return;
        const int d = Rand(2, 28), d0 = Rand(1, d - 1);
        const Cents gives = GivesOn(s, QDate(y, month, d));
        if (gives < 1) return;
        const Cents k = Rand(1, int(std::min<Cents>(gives, 100))), b = Rand(1, int(k));
        const bool saleFirst = Rand(0, 1) == 0;
        log << QString("%1: a sale of %2 and a buy of %3 %4 on %5, the %6 booked first")
                   .arg(y)
                   .arg(k)
                   .arg(b)
                   .arg(s.symbol, QDate(y, month, d).toString("MM/dd/yyyy"), saleFirst ? "sale" : "buy");
        for (int i = 0; i < 2 && !HasFailure(); ++i) {
            if ((i == 0) == saleFirst) {
                if (auto st = SellPart(s, y, month, false, d, k)) PostStep(*st);
            } else {
                Step st = Buy(s, y, month, b, Rand(100, 500000), "by", d);
                PostStep(st);
            }
        }
        if (HasFailure()) return;
        const Cents q = GivesOn(s, QDate(y, month, d0));
        if (q < 1) return;
        if (auto st = SellPart(s, y, month, false, d0, q)) PostStep(*st);
    }

    // The chart row of the account (0: none).
    qint32 ChartRowOf(int account) {
        COAIdxArrays chart;
        GRPIDXSQLReadAll(chart);
        for (qint32 i = 1; i < qint32(chart.Group_No.size()) && i <= ChartCount(chart); ++i)
            if (chart.Group_Type[size_t(i)] >= 4 && chart.Group_No[size_t(i)] == account) return i;
        return 0;
    }

    // A Qty typed in the chart for the year's month, `change` from what the chart shows: written,
    // with what it wrote in `written`.
    bool TypeQty(Security& s, int y, int month, Cents change, HoldingWrites& written) {
        log << QString("%1: chart Qty of %2 %3 by %4 in month %5").arg(y).arg(s.symbol).arg(s.no).arg(change).arg(month);
        OnYear(y);
        CurMonthNo = month;
        ChartData data;
        LoadAccountInfo(data);
        LoadAccountBalances(data);
        const AccountInfo shown = data.Account(s.no);
        EXPECT_EQ(std::llround(shown.qty), s.years.at(y).qty[month]) << "the chart's Qty";
        AccountInfo typed = shown;
        typed.qty = shown.qty + double(change);
        COAIdxArrays chart;
        GRPIDXSQLReadAll(chart);
        const qint32 p = ChartRowOf(s.no);
        EXPECT_GT(p, 0) << "the account's chart row";
        AccountInfo stored;
        // Typed for a month before a booked sale whose share of the basis it would move: refused
        // naming one, nothing written.
        const QStringList moved =
            SalesMovedBy([&] { Move(s, y, month, change, 0, 0, FirstDay(y, month), false, true); });
        if (!moved.isEmpty() && p > 0) {
            log << "  (refused: a booked sale after it took its share of the basis without it)";
            const auto before = ReadAll();
            prompter->Answer(vb::vbOK);
            const size_t shown0 = prompter->Boxes().size();
            EXPECT_EQ(int(ChartWriteAccountValue(chart, p, 22, shown, typed, stored, &written)),
                      int(ChartEditResult::Refused))
                << "the typed Qty is refused";
            CurYear = year;
            EXPECT_TRUE(BoxNamesAMovedSale(prompter->Boxes(), shown0, moved))
                << "a box names one of " << moved.join("; ").toStdString();
            const auto after = ReadAll();
            for (const auto& [yy, books] : after) {
                EXPECT_EQ(books.trans, before.at(yy).trans) << "no transaction";
                ExpectBalancesMoved(yy, before.at(yy), books, 13, {});
            }
            return false;
        }
        const ChartEditResult r = p > 0 ? ChartWriteAccountValue(chart, p, 22, shown, typed, stored, &written)
                                        : ChartEditResult::Failed;
        CurYear = year;
        EXPECT_EQ(int(r), int(ChartEditResult::Done)) << "the typed Qty is written";
        if (HasFailure()) return false;
        Move(s, y, month, change, 0, 0, FirstDay(y, month), false, true);
        ExpectPositions();
        return !HasFailure();
    }

    // A Qty typed, another post, then the typed value undone. The undo is the typed change taken
    // back from the month's first day: refused with a box where the holding's record of a
    // complete sale stands in its way, or where it would take a day past zero or leave a return
    // of capital on no shares; else, where the post changed the months the edit wrote, nothing is
    // written (changed meanwhile); else refused with a box where it would move a booked sale's
    // share of the basis; else every month, year and the Accounts row take it back.
    void ChartUndoneAfterAPost(Security& s, int y, int month) {
        if (!s.live) return;
        const QDate first = FirstDay(y, month);
        const Cents change = Rand(-int(std::min<Cents>(std::max<Cents>(GivesOn(s, first), 0), 50)), 60);
        if (change == 0 || ReturnLeftWithout(s, first, change, true).isValid()) return;
        const bool rowThere =
            Scalar(QString("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND Account_No = %1 AND Yr = %2")
                       .arg(s.no)
                       .arg(y)) > 0;
        HoldingWrites written;
        if (!TypeQty(s, y, month, change, written)) return;
        // Another post, and whether it moved the holding's shares (or wrote into a year row the
        // edit made).
        bool moved = false;
        const int other = Rand(0, 4);
        const auto others = Live();
        switch (other) {
        case 1:
            for (Security* o : others)
                if (o != &s) {
                    Step st = Buy(*o, y, Rand(1, 12), Rand(1, 50), Rand(100, 50000));
                    PostStep(st);
                    break;
                }
            break;
        case 2:
            if (y == year)
                if (auto st = SellAll(s)) {
                    PostStep(*st);
                    moved = !rowThere;
                }
            break;
        case 3: {
            // All the day holds sold, and as many bought later in the month (the buy first, so
            // the sale is a part): the months end as before.
            const int d2 = Rand(2, 28), d1 = Rand(1, d2 - 1);
            const Cents q = HeldOn(s, QDate(y, month, d1));
            if (q < 1 || q > 100000) break;
            Step buy = Buy(s, y, month, q, Rand(100, 50000), "by", d2);
            PostStep(buy);
            if (HasFailure()) return;
            if (!stepBooked) break; // refused: a booked sale after it
            if (auto st = SellPart(s, y, month, false, d1, q)) {
                PostStep(*st);
                // A sale refused leaves the buy alone to move the months.
                moved = !rowThere || !stepBooked;
            } else {
                log << "  (the sale of the day's whole holding is left out)";
                moved = true;
            }
            break;
        }
        case 4: {
            Step st = Buy(s, y, Rand(1, 12), Rand(1, 50), Rand(100, 50000));
            PostStep(st);
            moved = stepBooked;
            break;
        }
        default:
            break;
        }
        if (HasFailure()) return;
        Undo(s, y, month, change, written, moved);
    }

    void Undo(Security& s, int y, int month, Cents change, const HoldingWrites& written, bool moved) {
        const QDate first = FirstDay(y, month);
        // The model's answer.
        QString refusedFor;
        if (!s.live && s.soldOn.isValid()) {
            refusedFor = "was sold whole on";
        } else {
            const Cents before = HeldOn(s, first), dq = -change;
            const bool opens = before == 0;
            const int side = opens ? (dq > 0 ? 1 : -1) : (before > 0 ? 1 : -1);
            bool crosses = false;
            if (opens || dq * side < 0) {
                crosses = (before + dq) * side < 0;
                for (const auto& [d, q] : s.days)
                    crosses = crosses || (d >= first && (HeldOn(s, d) + dq) * side < 0);
            }
            // The gate's words: "... less than the N taken here", or "... here would cross it".
            if (crosses) refusedFor = "here";
            else if (ReturnLeftWithout(s, first, dq, true).isValid()) refusedFor = "return of capital";
            // A booked sale after the month whose share of the basis the undo would move: judged on
            // what the undo writes, so never where the post changed what the edit wrote (nothing
            // written, changed meanwhile).
            else if (!moved && !SalesMovedBy([&] { Move(s, y, month, dq, 0, 0, first, false, true); }).isEmpty())
                refusedFor = "took its share of the basis without it";
        }
        const QString expected = !refusedFor.isEmpty() ? "refused" : moved ? "changed meanwhile" : "done";
        log << QString("%1: chart Qty of %2 %3 by %4 in month %5 undone: %6")
                   .arg(y)
                   .arg(s.symbol)
                   .arg(s.no)
                   .arg(change)
                   .arg(month)
                   .arg(expected);
        OnYear(y);
        CurMonthNo = month;
        const auto beforeBooks = ReadAll();
        COAIdxArrays chart;
        GRPIDXSQLReadAll(chart);
        const qint32 p = ChartRowOf(s.no);
        ASSERT_GT(p, 0) << "the account's chart row";
        prompter->Clear();
        prompter->Answer(vb::vbOK);
        AccountInfo stored;
        const ChartEditResult r = ChartTakeBackAccountValue(chart, p, written, stored);
        CurYear = year;
        if (!refusedFor.isEmpty()) {
            EXPECT_EQ(int(r), int(ChartEditResult::Refused)) << "the undo is refused";
            ASSERT_EQ(prompter->Boxes().size(), 1u) << "a box says what stands in its way";
            EXPECT_TRUE(prompter->LastBox().prompt.contains(refusedFor.trimmed()))
                << prompter->LastBox().prompt.toStdString();
        } else {
            EXPECT_EQ(int(r), int(moved ? ChartEditResult::Changed : ChartEditResult::Done));
            EXPECT_TRUE(prompter->Boxes().empty()) << prompter->LastBox().prompt.toStdString();
        }
        prompter->Clear();
        if (HasFailure()) return;
        const auto after = ReadAll();
        for (const auto& [yy, books] : after) {
            EXPECT_EQ(books.trans, beforeBooks.at(yy).trans) << "no transaction";
            ExpectBalancesMoved(yy, beforeBooks.at(yy), books, 13, {});
        }
        if (r == ChartEditResult::Done) Move(s, y, month, -change, 0, 0, first);
        ExpectPositions();
    }
};

// Seeds 1, 2, 4 and 16, on both engines, each failing on the program that judged a holding trade by
// trade in the order booked, skipped changes of the basis alone and wrote the chart's undo past
// the gate: 1 (its last steps, a Qty of Initech typed 3 lower for December, the account sold whole
// on 12/05/2004, then the Qty undone: taken back with no box, the record's months moved), 2 (a
// return of capital of Initech dated 10/06/2004 before the buy of 10/23 that gave its day its
// first shares: booked), 4 (ACME's return of capital of 04/25/2005, then a sale of all its 674
// held on 04/21: booked, the return left standing on nothing) and 16 (a sale of 16 and a buy of
// 11 Initech on 09/07/2004, the sale booked first, then a sale of 95 of the 100 held on 09/05:
// refused, "84 left after the sale of 09/07/2004 (16 sold)", though that day ends holding 95).
// Seed 1 fails too on a program that booked a return of capital of ACME of 03/12/2004 after a
// later-dated sale of the lot, which kept the share of the basis it took without it.
// Seed 1066 (SQLite's 40 steps) undoes a Qty of Initech typed 7 lower for February 2005, which made
// the year's row, after a buy of 7 of 02/22 and a sale of the 7 held on 02/20: the post changed
// what the edit wrote, so nothing is written (changed meanwhile), though written it would move the
// sale's share.
// Seed 1014 (MariaDB's 24 steps) splits a sale of 01/16/2005 by FIFO, selling all 76 shares a lot
// holds that day where Qty (38 more from August) and Tax were typed for later months: refused as
// a complete sale to take the typed Tax back first, though the lot holds shares after it.
// Seed 1129 (SQLite's 40 steps) posts a sale of 12 UMBR onto 12/09/2005, where a sale of 41 and
// then a buy of 9 are booked: the sale posted last takes its share of what the day left, and the
// sale of 41 booked first keeps its own (the walk once counted the later sale out of it, and
// expected a refusal). Seed 1281 undoes a Qty of ACME typed for May after a buy of 05/14 was booked
// and the sale of 05/04 refused: the buy alone changed what the edit wrote, so nothing is written
// (the walk once expected the undo done, as though the sale had been booked too).
// Seed 3065 (SQLite's 40 steps) sells ACME of 10/05/2004 from a lot whose 2005 opening month
// holds nothing (its 25 sold in month 0, dated 01/01/2005, where a buy of that day is in
// month 1): Split Sell offers the lot nothing, as the months must not fall below zero, where the
// walk once counted the day's whole holding (43) alone.
// MARAVEL_WALK_SEED(S), MARAVEL_WALK_STEPS and MARAVEL_WALK_LOG as for the other walks.
TEST_P(LedgerWalkDays, EveryDayOfAHoldingIsJudgedWhole) {
    const QList<quint32> seeds = testsupport::WalkSeeds({1u, 2u, 4u, 16u, 1066u, 1129u, 1281u, 3065u});
    int steps = GetParam() == db::Engine::SQLite ? 40 : 24;
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS"))
        steps = qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS");
    lots = true;
    everyPath = true;
    dayPaths = true;
    for (quint32 seed : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        testsupport::ScopedPrompter boxes;
        prompter = &boxes;
        Walk(seed, steps);
        prompter = nullptr;
        if (HasFailure()) return;
        securities.clear();
        log.clear();
        year = 2004;
        CurYear = 2004;
        Exec("DELETE FROM StatementBookings");
        ResetBooks();
    }
}

MARAVEL_DB_ENGINES(LedgerWalkDays);

} // namespace
} // namespace postingtest
