// The ledger walk of every path into and out of sold records and new securities: the walk of every
// path by day, with returns of capital, buys and a Qty, Cost or Tax typed in the chart into a
// record a sale sold whole (dated in its sale's month, before it or after it), buys of a security
// sold whole into a new lot of its own, and a statement that buys and sells a security the books
// hold no account of: into a new lot of its own, or into another security's lot, where the user
// is asked and answers No (nothing booked) or Yes (booked into that lot as typed).
#include "ledger_walk.h"

#include "options/trn_options.h"

namespace postingtest {
namespace {

class LedgerWalkSold : public LedgerWalk {
protected:
    // The new security: no account names it until a buy of it is posted.
    const QString kNew = "GLBX";
    std::vector<int> spares; // the lot accounts that name no security yet

    std::vector<Security*> SoldRecords() {
        std::vector<Security*> v;
        for (auto& [no, s] : securities)
            if (!s.live && s.soldOn.isValid()) v.push_back(&s);
        return v;
    }

    Security* Pick(const std::vector<Security*>& v) {
        return v.empty() ? nullptr : v[size_t(Rand(0, int(v.size()) - 1))];
    }

    // A day of the books dated in the sale's month, before it or after it (0, 1, 2; -1 any), in
    // a year the program can run on (the latest or the one before).
    struct When {
        int y = 0, month = 0, day = 0;
    };
    std::optional<When> AroundSale(const QDate& sold, int side) {
        const int first = std::max(sold.year(), year > 2004 ? year - 1 : year);
        if (side < 0) side = sold.year() < first ? 2 : Rand(0, 2);
        When w;
        if (side < 2) {
            if (sold.year() < first) return std::nullopt;
            w.y = sold.year();
            if (side == 0 || sold.month() == 1) {
                w.month = sold.month();
                w.day = side == 0 ? Rand(1, 28) : 1;
                if (side == 1 && sold.day() == 1) w.month = 0; // the month's own row, dated its 1st
            } else {
                w.month = Rand(0, sold.month() - 1);
                w.day = Rand(1, 28);
            }
            return w;
        }
        w.y = Rand(first, year);
        const QDate last(year, 12, 28);
        if (sold >= last) return std::nullopt;
        for (int tries = 0; tries < 20; ++tries) {
            w.month = Rand(1, 12);
            w.day = Rand(1, 28);
            if (QDate(w.y, w.month, w.day) > sold) return w;
        }
        return std::nullopt;
    }

    Security& NewLot(const QString& symbol) {
        const int no = spares.front();
        spares.erase(spares.begin());
        Security s;
        s.no = no;
        s.name = QString("Lot Account %1").arg(no - kSpareLots[0] + 1);
        s.symbol = symbol;
        for (int y = 2004; y <= year; ++y)
            s.years[y] = Holding{};
        return securities[no] = s;
    }

    std::vector<Action> DrawMore(int kind, int y, int month, Security& s) override {
        (void)s;
        switch (kind) {
        case 0:
            return {[this] { PostIntoSoldRecord(false); }};
        case 1:
            return {[this] { ChartIntoSoldRecord(); }};
        case 2:
            return {[this] { PostIntoSoldRecord(true); }};
        case 3:
            return {[this] { BuyIntoNewLot(); }};
        case 4:
            return {[this, y, month] { BuyNew(y, month); }};
        case 5:
            return {[this, y, month] { SellNew(y, month); }};
        case 6:
            return {[this, y, month] { SplitSellNotFound(y, std::max(month, 1)); }};
        default:
            // The statement that buys it and sells part of it in the same month.
            return {[this, y, month] { BuyNew(y, month); }, [this, y, month] { SellNew(y, month); }};
        }
    }

    // A return of capital or a buy into a record a sale sold whole, dated in the sale's month,
    // before it or after it: refused with a box naming the sale, nothing booked.
    void PostIntoSoldRecord(bool buy) {
        Security* r = Pick(SoldRecords());
        if (!r) return;
        const auto w = AroundSale(r->soldOn, -1);
        if (!w) return;
        const Cents amount = Rand(100, 50000);
        RowSpec spec = Row(buy ? "by" : "rc", w->y, w->month, amount, !buy, r->no, r->name, w->day);
        spec.symbol = r->symbol;
        if (buy) spec.qty = QString::number(Rand(1, 50));
        log << QString("%1: %2 %3%4 of record %5 sold whole on %6 [%7]: refused")
                   .arg(w->y)
                   .arg(spec.code, buy ? spec.qty + " " : QString(), r->symbol)
                   .arg(r->no)
                   .arg(r->soldOn.toString("MM/dd/yyyy"), spec.date);
        PostRefused(spec, w->y, w->month, "was sold whole on");
    }

    // A Qty, Cost or Tax typed in the chart for a record a sale sold whole, in the sale's month,
    // before it or after it: refused with a box naming the sale, nothing written.
    void ChartIntoSoldRecord() {
        Security* r = Pick(SoldRecords());
        if (!r) return;
        const auto w = AroundSale(r->soldOn, -1);
        if (!w) return;
        const int col = 20 + Rand(0, 2);
        static const char* names[] = {"Cost", "Tax", "Qty"};
        log << QString("%1: chart %2 of record %3 sold whole on %4, in month %5: refused")
                   .arg(w->y)
                   .arg(names[col - 20])
                   .arg(r->no)
                   .arg(r->soldOn.toString("MM/dd/yyyy"))
                   .arg(w->month);
        OnYear(w->y);
        CurMonthNo = w->month;
        const auto before = ReadAll();
        ChartData data;
        LoadAccountInfo(data);
        LoadAccountBalances(data);
        const AccountInfo shown = data.Account(r->no);
        AccountInfo typed = shown;
        if (col == 22) typed.qty = shown.qty + Rand(1, 50);
        if (col == 20) typed.costBasis = shown.costBasis + Rand(1, 100000);
        if (col == 21) typed.taxBasis = shown.taxBasis + Rand(1, 100000);
        COAIdxArrays chart;
        GRPIDXSQLReadAll(chart);
        qint32 p = 0;
        for (qint32 i = 1; i < qint32(chart.Group_No.size()) && i <= ChartCount(chart); ++i)
            if (chart.Group_Type[size_t(i)] >= 4 && chart.Group_No[size_t(i)] == r->no) p = i;
        ASSERT_GT(p, 0) << "the record's chart row";
        prompter->Clear();
        prompter->Answer(vb::vbOK);
        AccountInfo stored;
        EXPECT_EQ(int(ChartWriteAccountValue(chart, p, col, shown, typed, stored)), int(ChartEditResult::Refused))
            << "the typed value is refused";
        ExpectBoxSays("was sold whole on");
        prompter->Clear();
        CurYear = year;
        const auto after = ReadAll();
        for (const auto& [yy, books] : after) {
            EXPECT_EQ(books.trans, before.at(yy).trans) << "no transaction";
            ExpectBalancesMoved(yy, before.at(yy), books, 13, {});
        }
        ExpectAccountRowsKept(std::set<int>{}, before.at(year), after.at(year));
        ExpectPositions();
    }

    // A buy of a security a sale sold whole, after that sale, into a lot that names no security
    // yet: booked there, a new holding of it.
    void BuyIntoNewLot() {
        Security* r = Pick(SoldRecords());
        if (!r || spares.size() < 2 || r->symbol == kNew) return;
        const auto w = AroundSale(r->soldOn, 2);
        if (!w) return;
        Security& lot = NewLot(r->symbol);
        Step st = Buy(lot, w->y, w->month, Rand(1, 100), Rand(100, 500000), "by", w->day);
        st.what = QString("after the sale of record %1 on %2, ").arg(r->no).arg(r->soldOn.toString("MM/dd/yyyy")) +
                  st.what + " into a new lot";
        PostStep(st);
    }

    // The new security's own lot: its live account, else (a spare left) a new lot.
    Security* OwnLot() {
        for (auto& [no, s] : securities)
            if (s.live && s.symbol == kNew) return &s;
        if (spares.empty()) return nullptr;
        return &NewLot(kNew);
    }

    // A live lot of another security, for a trade of the new one typed into it.
    Security* OtherLot() {
        std::vector<Security*> v;
        for (Security* s : Live())
            if (s->symbol != kNew && !s->shorted) v.push_back(s);
        return Pick(v);
    }

    // A trade of the new security typed into another security's lot: asked; No books nothing,
    // Yes books it into that lot as typed.
    void PostAsked(Step st, int y, int month) {
        st.row.symbol = kNew;
        st.lot.symbol = kNew; // a sale's record names what the statement sold
        st.sale = false;      // Split Sell lists the new security's lots, not the lot typed
        if (Rand(0, 1) == 0) {
            log << QString("%1: %2 as %3 into lot %4 of %5, asked: No [%6]")
                       .arg(y)
                       .arg(st.what, kNew)
                       .arg(st.row.actNo)
                       .arg(securities.at(st.row.actNo).symbol, st.row.date);
            PostRefused(st.row, y, month, "into an account of another security", vb::vbNo);
            return;
        }
        st.what += QString(" as %1, asked: Yes").arg(kNew);
        prompter->Clear();
        prompter->Answer(vb::vbYes);
        PostStep(st);
        ExpectBoxSays("into an account of another security");
        prompter->Clear();
    }

    void BuyNew(int y, int month) {
        const Cents qty = Rand(1, 100), amount = Rand(100, 500000);
        if (Rand(0, 2) == 0) {
            if (Security* o = OtherLot()) PostAsked(Buy(*o, y, month, qty, amount), y, month);
            return;
        }
        if (Security* own = OwnLot()) {
            Step st = Buy(*own, y, month, qty, amount);
            PostStep(st);
        }
    }

    void SellNew(int y, int month) {
        if (Rand(0, 2) == 0) {
            if (Security* o = OtherLot())
                if (auto st = SellPart(*o, y, month)) PostAsked(*st, y, month);
            return;
        }
        for (auto& [no, s] : securities)
            if (s.live && s.symbol == kNew) {
                if (auto st = SellPart(s, y, month)) PostStep(*st);
                return;
            }
    }

    // Split Sell for a sale of a security no account names: every lot is listed, and nothing is
    // put on any of them, whatever selling method is set.
    void SplitSellNotFound(int y, int month) {
        for (const auto& [no, s] : securities)
            if (s.symbol == kNew) return;
        Security* o = OtherLot();
        if (!o) return;
        const Cents qty = Rand(1, 20);
        RowSpec spec = Row("sl", y, month, qty * 1000, true, o->no, o->name);
        spec.qty = QString::number(qty);
        spec.symbol = kNew;
        log << QString("%1: Split Sell of %2 %3 on %4, no account names it: nothing put on any lot")
                   .arg(y)
                   .arg(qty)
                   .arg(kNew, spec.date);
        OnYear(y);
        PickMonth(month);
        const int row = AddRow(spec);
        const short method = GetSelectAccount();
        LetSelectAccount(short(Rand(1, 2)));
        SplitSellLots(row, spec, [&](frmMVSplitSecActList& w, const std::map<int, Cents>&, const LotRows& rows) {
            for (const auto& [no, r] : rows) {
                const QString put = w.flexActList->TextMatrix(r, LotQtyToSell).trimmed();
                EXPECT_TRUE(put.isEmpty() || vb::Val(put) == 0) << "lot " << no << " is given " << put.toStdString();
            }
            EXPECT_TRUE(hands::ClickButton(&w, "Cancel"));
        });
        LetSelectAccount(method);
        ReviewGrid().SetMaxRows(row - 1);
        CurYear = year;
        ExpectPositions();
    }

    void ExpectBoxSays(const QString& text) {
        QStringList boxes;
        for (const auto& b : prompter->Boxes())
            boxes << b.prompt;
        EXPECT_TRUE(boxes.join("\n").contains(text)) << "a box says \"" << text.toStdString()
                                                     << "\": " << boxes.join(" | ").toStdString();
    }
};

// Four seeds here, on both engines, each failing on the program that booked into a sold record
// and into another security's lot unasked: 7 (its last step, a return of capital of 11/22/2004
// into ACME lot 43, sold whole on 11/27/2004, was booked), 26 (its last step, a buy of 7 INTC of
// 07/12/2004 into the record of the sale of 07/07/2004, was booked into it), 15 (its last step, a
// buy of 22 GLBX into Initech's lot 41, was booked there without a question) and 2 (its last
// step, Split Sell of 8 GLBX, which no account names, put all 8 on Umbrella's lot 42 by the
// selling method set). Others failing there: 4 (a Cost typed in the chart for record 2 in its
// sale's month was written) and 3 (a buy of 84 GLBX into Umbrella's lot 42 was booked unasked).
// Seed 1032 (MariaDB's 24 steps) fails on a model that let a change stand where it gave a booked
// sale's day another reading: GLBX's buy of 58 and sale of 16 of 12/13/2005 booked (449.46), a buy
// of 24 of 08/14/2005 gives that day 82 held with the buy and 24 without, and the sale's share
// moves either way (refused, naming it).
// MARAVEL_WALK_SEED(S), MARAVEL_WALK_STEPS and MARAVEL_WALK_LOG as for the other walks.
TEST_P(LedgerWalkSold, EveryPathIntoASoldRecordOrANewSecurityKeepsItsHolding) {
    const QList<quint32> seeds = testsupport::WalkSeeds({7u, 26u, 15u, 2u, 1032u});
    int steps = GetParam() == db::Engine::SQLite ? 40 : 24;
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS"))
        steps = qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS");
    lots = true;
    everyPath = true;
    soldPaths = true;
    for (quint32 seed : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        testsupport::ScopedPrompter boxes;
        prompter = &boxes;
        spares.assign(std::begin(kSpareLots), std::end(kSpareLots));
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

MARAVEL_DB_ENGINES(LedgerWalkSold);

} // namespace
} // namespace postingtest
