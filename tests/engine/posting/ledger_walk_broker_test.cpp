// The ledger walk of the broker's own trades: the walk of every path by day, with shares removed
// worthless and shares transferred out for 0.00 (part of a holding and all of it), splits of 2
// for 1, 3 for 2 and 1 for 10 (as the OFX reader gives them, with their ratio, and as the
// aggregator gives them, by the shares they add or take) dated among the trades booked and in
// the year before, shares transferred in with the basis the statement gives and without one (the
// user types it), and mergers: the old security's shares transferred out for 0.00, the new one's
// in at the basis carried. Where the books name a transfer clearing account, the shares moved
// with no money book against it and cash never moves; where they name none, both wait unticked.
// Its model is the broker's holding by day, each split applied to every lot of its security that
// its statement's brokerage account holds from its day on, cost and basis unchanged (a fraction
// paid in cash takes its share of them out); a trade or split dated before a booked sale whose
// share of the basis it would change is refused naming that sale (see the walk's PostStep).
#include "engine/record/post_tick.h"
#include "ledger_walk.h"

namespace postingtest {
namespace {

class LedgerWalkBroker : public LedgerWalk {
protected:
    // The merger's new security: no account names it until its shares come in.
    const QString kMerged = "MRGR";

    void TearDown() override {
        SysSettings[41] = 0;
        LedgerWalk::TearDown();
    }

    // The books and the model as the walk found them, for the next seed or case.
    void ResetWalk() {
        securities.clear();
        splits.clear();
        splitOfDay.clear();
        log.clear();
        year = 2004;
        CurYear = 2004;
        cashJournal = kJournal;
        Exec("DELETE FROM StatementBookings");
        ResetBooks();
    }

    std::vector<Action> DrawMore(int kind, int y, int month, Security& s) override {
        Security* p = &s;
        const int m = std::max(month, 1);
        if (options && Rand(0, 2) == 0) return {[this, y, m] { PostOption(y, m); }};
        switch (kind) {
        case -1:
        case 5:
            return {[this, p, y, m] { TransferIn(*p, y, m); }};
        case 0:
            return {[this, p, y, month] { ClosingPart(*p, y, month, Closing::Worthless); }};
        case 1:
            return {
                [this, p] { ClosingAll(*p, Rand(0, 1) == 0 ? Closing::Worthless : Closing::TransferOut); }};
        case 2:
            return {[this, p, y, month] { ClosingPart(*p, y, month, Closing::TransferOut); }};
        case 6:
            return {[this, p] { Merger(*p); }};
        case 7:
            if (beforeSplits) {
                if (Rand(0, 1) == 0) return {[this, p, y] { BuyBeforeASplit(*p, y); }};
                return {[this, p, y] { SellBeforeASplit(*p, y); }};
            }
            [[fallthrough]];
        case 3:
            if (twoAccounts) return {[this, p, y, m] { ReturnBeyondTheBasis(*p, y, m); }};
            [[fallthrough]];
        case 4:
            // Two splits of the account's lots on one day: the second takes what the first left.
            if (twoAccounts) {
                const int day = Rand(2, 28);
                return {[this, p, y, m, day] { Split(p->symbol, y, m, day); },
                        [this, p, y, m, day] { Split(p->symbol, y, m, day); }};
            }
            [[fallthrough]];
        default:
            return {[this, p, y, m] { Split(p->symbol, y, m, Rand(2, 28)); }};
        }
    }

    // A return of capital beyond the basis its day holds: the basis goes to 0.00 and the rest is a
    // capital gain (the row names a gain account).
    void ReturnBeyondTheBasis(Security& s, int y, int month) {
        if (!s.live || s.shorted) return;
        const QDate date(y, month, Rand(1, 28));
        const DayHolding d = HoldingOfDay(s, y, month, date);
        if (HeldOn(s, date) <= 0 || d.held <= 0 || d.tax < 0) return;
        const Cents amount = d.tax + Rand(1, 50000);
        Step st;
        st.year = y;
        st.month = month;
        st.row = Row("rc", y, month, amount, true, s.no, s.name, date.day());
        st.row.symbol = s.symbol;
        st.lines = {{s.journal, amount}, {s.no, -amount}};
        st.what = QString("rc %1 %2 beyond the basis of %3").arg(s.symbol, Dollars(amount), Dollars(d.tax));
        PostStep(st); // the part beyond the basis booked there
    }

    // A sale of part of the holding for 0.00: shares removed worthless, or transferred out.
    void ClosingPart(Security& s, int y, int month, Closing kind) {
        if (!s.live) return;
        closingNext = kind;
        std::optional<Step> st = SellPart(s, y, month);
        closingNext = Closing::Sale;
        if (st) PostClosing(*st, kind);
    }

    // All the holding removed worthless or transferred out, for 0.00: its sold record.
    void ClosingAll(Security& s, Closing kind) {
        if (!s.live) return;
        closingNext = kind;
        std::optional<Step> st = SellAll(s);
        closingNext = Closing::Sale;
        if (st) PostClosing(*st, kind);
    }

    // Shares moved out with no transfer clearing account are still the household's: the row comes
    // up unticked saying one is needed, never a loss.
    void PostClosing(Step& st, Closing kind) {
        if (kind == Closing::TransferOut && !clearing)
            PostUnticked(st, "clearing");
        else
            PostStep(st);
    }

    // The lots of a symbol a split of `day` changes, each with what it held as the day began: the
    // lots of the statement's own brokerage account, never the other's.
    std::map<int, Cents> SplitLots(const QString& symbol, const QDate& day) {
        std::map<int, Cents> held;
        for (auto& [no, s] : securities)
            if (s.live && s.symbol == symbol && s.journal == cashJournal) {
                // As the day began, with the splits of the day booked already.
                const auto same = splitOfDay.find({no, day});
                const Cents h = HeldOn(s, day.addDays(-1)) + (same == splitOfDay.end() ? 0 : same->second);
                if (h != 0) held[no] = h;
            }
        return held;
    }

    // A split of the symbol on `day` of the month (2 for 1, 3 for 2 or 1 for 10, where every lot's
    // shares split whole): every lot holding shares as the day began takes its ratio from the
    // day on, its cost and basis unchanged, in one transaction of 0.00. A reverse split that would
    // take a later day of a lot below zero (a later sale of more) is refused whole.
    // `ratio` (an index of the ratios, -1 drawn) and `form` (0 the aggregator's, 1 OFX, -1
    // drawn) fix the split for a case written by hand.
    void Split(const QString& symbol, int y, int month, int day, int ratio = -1, int form = -1) {
        const QDate date(y, month, day);
        const std::map<int, Cents> lots = SplitLots(symbol, date);
        Cents total = 0;
        for (const auto& [no, h] : lots) {
            if (h < 0) return; // a short position: not this walk's
            total += h;
        }
        if (total < 1) return;
        static const Cents ratios[][2] = {{2, 1}, {3, 2}, {1, 10}, {1, 1000}};
        std::vector<int> fit;
        for (int i = 0; i < 3; ++i) {
            bool whole = true;
            for (const auto& [no, h] : lots)
                whole = whole && (h * ratios[i][0]) % ratios[i][1] == 0;
            if (whole) fit.push_back(i);
        }
        if (ratio >= 0 && std::find(fit.begin(), fit.end(), ratio) == fit.end()) return;
        // Walking two accounts, a split of one lot whose shares do not split whole: the broker
        // pays the fraction in cash (the statement's units and FRACCASH).
        std::vector<int> fraction;
        if (twoAccounts && lots.size() == 1 && ratio < 0)
            for (int i = 0; i < (wholeCash ? 4 : 3); ++i)
                if (std::find(fit.begin(), fit.end(), i) == fit.end()) fraction.push_back(i);
        const bool inCash = !fraction.empty() && Rand(0, 1) == 0;
        const std::vector<int>& drawn = inCash ? fraction : fit;
        const int drawnRatio = ratio >= 0 ? ratio : drawn[size_t(Rand(0, int(drawn.size()) - 1))];
        const Cents num = ratios[drawnRatio][0];
        const Cents den = ratios[drawnRatio][1];
        const Cents after = total * num / den;
        // The readers' forms: the aggregator's (the shares it adds or takes), OFX's (its ratio),
        // and walking two accounts the aggregator's split codes.
        if (form < 0) {
            static const int drawnForms[] = {1, 0, 2};
            form = inCash ? 1 : twoAccounts ? drawnForms[Rand(0, 2)] : Rand(0, 1) == 0 ? 1 : 0;
        }
        const bool ofx = form == 1;
        const QString forms[] = {"aggregator", "OFX", "aggregator's split code"};
        // The fraction: its share of the day's cost and basis goes out with it, for the cash.
        const Cents fracNum = (total * num) % den;
        Cents cash = 0, costOut = 0, taxOut = 0;
        if (inCash) {
            Security& lot = securities.at(lots.begin()->first);
            DayHolding d = HoldingOfDay(lot, y, month, date.addDays(-1));
            // The day's returns of capital booked already came before it: it splits what they left.
            for (const Security::Change& c : lot.changes)
                if (c.y == y && c.month == month && c.day == date && c.qty == 0 && !c.typed) {
                    d.cost += c.cost;
                    d.tax += c.tax;
                }
            const Cents whole = total * num;
            // The statement's units name the whole shares left (none where the whole holding is
            // paid in cash).
            if (splitOfDay.count({lot.no, date}) || std::llround(d.cost) != d.tax || d.held != total ||
                2 * ((d.tax * fracNum) % whole) == whole)
                return;
            taxOut = RoundedQuotient(d.tax * fracNum, whole);
            costOut = taxOut;
            cash = Rand(1, 5000);
        }
        // The row as a reader gives it: a buy of the shares the split gives, its type the split's.
        const Security& named = securities.at(lots.begin()->first);
        RowSpec spec = Row("by", y, month, 0, false, named.no, named.name, day);
        spec.charge = "0";
        spec.qty = "0";
        spec.symbol = symbol;
        spec.marker = ofx ? QString("<SPLIT> %1/%2").arg(num).arg(den) : QString("<SPLIT>");
        spec.rawQty = QString::number(after - total);
        if (inCash) {
            spec.marker += QString(" units %1>%2").arg(total).arg(after);
            spec.id = "Dep";
            spec.charge.clear();
            spec.deposit = Dollars(cash);
        }
        if (form == 2) {
            spec.marker.clear();
            spec.rawComment = after > total ? "STOCK SPLIT" : "REVERSE SPLIT";
            spec.rawQty = QString::number(std::llabs(after - total));
        }
        // Each lot's change, and (dated before splits booked already) their share of those.
        std::map<int, std::vector<SplitShare>> later;
        QStringList below; // the lots a later day of which it would take below zero
        QStringList standing; // a later return of capital it would leave on no shares
        for (const auto& [no, h] : lots) {
            const Cents delta = h * num / den - h;
            // A later return of capital of the lot would stand on nothing (the whole holding paid
            // in cash): the Post refuses the split, naming the return.
            if (const QDate r = ReturnLeftWithout(securities.at(no), date, delta); r.isValid())
                standing << QRegularExpression::escape(r.toString("MM/dd/yyyy"));
            const auto shares = LaterSplitShares(symbol, y, date, delta);
            if (!shares) return;
            later[no] = *shares;
            std::vector<std::pair<QDate, Cents>> adds = {{date, delta}};
            for (const SplitShare& sh : *shares)
                adds.push_back({sh.day, sh.change});
            // A later day of a lot below zero: refused.
            if (!KeepsAboveZero(securities.at(no), date, adds))
                below << QRegularExpression::escape(securities.at(no).name);
        }
        const QString text = QString("%1 for %2: %3 -> %4 shares over %5 lot%6")
                                 .arg(num)
                                 .arg(den)
                                 .arg(total)
                                 .arg(after)
                                 .arg(lots.size())
                                 .arg(lots.size() == 1 ? "" : "s") +
                             (inCash ? QString(", %1 paid in cash %2").arg(double(fracNum) / double(den)).arg(Amount(cash))
                                     : QString());
        Step st;
        st.year = y;
        st.month = month;
        st.row = spec;
        st.says = text;
        st.what = QString("split %1 of %2 (%3)").arg(text, symbol, forms[form]);
        for (const auto& [no, h] : lots)
            st.moved.insert(no);
        const int journal = cashJournal;
        if (inCash) {
            // The fraction sold: the cash in, its basis out, the difference a gain or loss.
            const int lot = lots.begin()->first;
            st.lines = {{journal, cash}, {lot, -costOut}, {kGains, -(cash - taxOut)}};
        }
        st.position = [this, lots, y, month, date, num, den, symbol, journal, costOut, taxOut, fracNum] {
            for (const auto& [no, h] : lots) {
                Move(securities.at(no), y, month, h * num / den - h, -double(costOut), -taxOut, date);
                splitOfDay[{no, date}] += h * num / den - h;
                if (fracNum == 0) continue;
                Security::Change& c = securities.at(no).changes.back();
                c.splitHeld = h;
                c.fracNum = fracNum;
                c.whole = h * num;
                c.fracShares = double(fracNum) / double(den);
            }
            splits[symbol].push_back({y, month, date, num, den, journal});
        };
        if (beforeSplits)
            for (const auto& [no, shares] : later)
                if (!shares.empty()) CountSplits(st, securities.at(no), shares);
        // A return of capital left on no shares: the box names it (or, where a later day would go
        // below zero too, that day).
        const QString onNothing = "(?=.*return of capital)(?=.*(" + standing.join('|') + "))";
        if (!standing.isEmpty() && below.isEmpty()) {
            log << QString("%1: split %2 of %3 on %4 (%5), a later return of capital on no shares: refused")
                       .arg(y)
                       .arg(text, symbol, spec.date, forms[form]);
            PostRefused(spec, y, month, "(?s)^" + onNothing);
            return;
        }
        if (!below.isEmpty()) {
            log << QString("%1: split %2 of %3 on %4 (%5), a later day below zero: refused")
                       .arg(y)
                       .arg(text, symbol, spec.date, forms[form]);
            // The box names a lot it would take below zero and the shares taken, or (the lots
            // judged in turn) a booked sale of another lot whose share of the basis it would change.
            QString says = "(?=.*(" + below.join('|') + "))(?=.*taken here)";
            QStringList sales;
            for (const QString& sale : ChangedBookedSales(st))
                sales << QRegularExpression::escape(sale + ", transaction ");
            if (!sales.isEmpty())
                says += "|(?=.*(" + sales.join('|') + "))(?=.*took its share of the basis without it)";
            if (!standing.isEmpty()) says += "|" + onNothing;
            PostRefused(spec, y, month, "(?s)^(?:" + says + ")");
            return;
        }
        PostStep(st);
    }

    // Shares transferred in, as the OFX reader gives them (a buy, its type the transfer's, its
    // charge the basis the statement gives: units times their average cost or price) or as a
    // transfer-in code ("li"). Booked against the clearing account, cash untouched; without a
    // basis the row comes up unticked saying the cost is needed, and the cost the user types is
    // booked. Where the books name no clearing account the row comes up unticked and is not booked.
    void TransferIn(Security& s, int y, int month, Cents basis = 0) {
        if (!s.live || s.shorted) return;
        const bool given = basis > 0 || Rand(0, 2) != 0;
        const Cents qty = Rand(1, 100);
        if (basis == 0) basis = Rand(100, 500000);
        Step st = Buy(s, y, month, qty, basis, Rand(0, 3) == 0 ? "li" : "by", Rand(1, 28));
        if (st.row.code == "by") st.row.marker = "<TRANSFER>";
        if (!given) st.row.charge = "0.00";
        st.lines = {{kClearing, -basis}, {s.no, basis}};
        st.what = QString("transfer in (%1) of %2 %3, %4")
                      .arg(st.row.code)
                      .arg(qty)
                      .arg(s.symbol)
                      .arg(given ? "basis " + Dollars(basis) : "no basis");
        if (!clearing) {
            PostUnticked(st, "clearing");
            return;
        }
        if (!given)
            st.beforePost = [basis](int row) {
                SetPostCheck(row); // as the statement's load ticks its rows
                EXPECT_FALSE(IsRowToPost(row)) << "a transfer in without its cost comes up unticked";
                EXPECT_TRUE(PostRefusalReason(row, true).contains("cost"))
                    << PostRefusalReason(row, true).toStdString();
                SetTrnCell(ColCharge, row, Dollars(basis));
                SetPostCheck(row);
                EXPECT_TRUE(IsRowToPost(row))
                    << "the cost typed: " << PostRefusalReason(row, true).toStdString();
            };
        PostStep(st);
    }

    // A row that comes up unticked, saying why (`says`), and books nothing at the Post.
    void PostUnticked(const Step& st, const QString& says) {
        log << QString("%1: %2 [account %3, %4]: unticked")
                   .arg(st.year)
                   .arg(st.what)
                   .arg(st.row.actNo)
                   .arg(st.row.date);
        if (LeftOutBeforeSplit(st.row)) return;
        OnYear(st.year);
        UseJournal(JournalOfRow(st.row));
        PickMonth(st.month);
        const auto before = ReadAll();
        const int row = AddRow(st.row);
        SetPostCheck(row); // as the statement's load ticks its rows
        EXPECT_FALSE(IsRowToPost(row)) << "the row comes up unticked";
        EXPECT_TRUE(PostRefusalReason(row, true).contains(says, Qt::CaseInsensitive))
            << "it says \"" << says.toStdString() << "\": " << PostRefusalReason(row, true).toStdString();
        prompter->Clear();
        prompter->Answer(vb::vbOK);
        PostTransactions(row, row);
        prompter->Clear();
        CurYear = year;
        EXPECT_NE(GetTrnCell(ColPost, row), "Posted") << "the row is not booked";
        const auto after = ReadAll();
        for (const auto& [yy, books] : after) {
            EXPECT_EQ(books.trans, before.at(yy).trans) << "nothing of the row is booked in " << yy;
            ExpectBalancesMoved(yy, before.at(yy), books, 13, {});
        }
        ReviewGrid().SetMaxRows(row - 1);
        ExpectPositions();
    }

    // A merger: all of a security transferred out for 0.00, and the new security's shares in on
    // the same day at the basis carried, into a lot that names no security yet (or the new
    // security's lot of an earlier merger). With a clearing account the two net to nothing there.
    void Merger(Security& s) {
        // The new security's lot sold whole is a record: no merger's shares go into it.
        const auto merged = securities.find(kMergerLot);
        if (!s.live || s.symbol == kMerged ||
            (merged != securities.end() && (!merged->second.live || merged->second.journal != s.journal)))
            return;
        closingNext = Closing::TransferOut;
        std::optional<Step> out = SellAll(s);
        closingNext = Closing::Sale;
        if (!out) return;
        Cents basis = 0;
        for (const auto& [a, v] : out->lines)
            if (a == kClearing || a == kGains) basis = v;
        out->what = "merger: " + out->what;
        if (!clearing) {
            PostUnticked(*out, "clearing");
            return;
        }
        PostStep(*out);
        if (HasFailure()) return;
        if (s.live) return; // left out
        if (basis < 1) return;
        // The new security's lot: a holding of the walk once shares come into it.
        Security fresh;
        fresh.no = kMergerLot;
        fresh.name = "Lot Account M";
        fresh.symbol = kMerged;
        fresh.journal = s.journal;
        for (int yy = 2004; yy <= year; ++yy)
            fresh.years[yy] = Holding{};
        const QDate day = s.soldOn;
        const Cents qty = Rand(1, 100);
        const auto shares = [&](Security& lot) {
            Step in = Buy(lot, day.year(), out->month, qty, basis, "by", day.day());
            in.row.marker = "<TRANSFER>";
            in.lines = {{kClearing, -basis}, {lot.no, basis}};
            in.what = QString("merger: transfer in of %1 %2 at the basis carried, %3")
                          .arg(qty)
                          .arg(kMerged, Dollars(basis));
            return in;
        };
        if (!clearing) {
            PostUnticked(shares(fresh), "clearing");
            return;
        }
        if (!securities.count(kMergerLot)) securities[kMergerLot] = fresh;
        Step in = shares(securities.at(kMergerLot));
        PostStep(in);
    }

    // The later splits' share of `shares` that came in (or went) on `day` in year y: each booked
    // split of the symbol dated after it multiplies them from its day on, in date order (year,
    // month, day and the change). None where a split's share is no whole number of shares or the
    // split is booked in another year's books, which such a trade cannot reach (it is refused).
    struct SplitShare {
        int y = 0, month = 0;
        QDate day;
        Cents change = 0;
    };
    std::optional<std::vector<SplitShare>> LaterSplitShares(const QString& symbol, int y, const QDate& day,
                                                            Cents shares) {
        std::vector<SplitShare> out;
        const auto it = splits.find(symbol);
        if (it == splits.end()) return out;
        std::vector<SplitDone> later;
        for (const SplitDone& sp : it->second)
            if (sp.day > day && sp.journal == cashJournal) later.push_back(sp);
        std::stable_sort(later.begin(), later.end(),
                         [](const SplitDone& a, const SplitDone& b) { return a.day < b.day; });
        Cents held = shares;
        for (const SplitDone& sp : later) {
            if (sp.y < y || (held * sp.num) % sp.den != 0) return std::nullopt;
            const Cents now = held * sp.num / sp.den;
            if (now != held) out.push_back({sp.y, sp.month, sp.day, now - held});
            held = now;
        }
        return out;
    }

    // Whether the holding keeps to its side of zero on every day from `from` on with `adds` (a
    // change on a day) taken in.
    bool KeepsAboveZero(const Security& s, const QDate& from,
                        const std::vector<std::pair<QDate, Cents>>& adds) {
        std::set<QDate> days = {from};
        for (const auto& [d, q] : s.days)
            if (d >= from) days.insert(d);
        for (const auto& [d, q] : adds)
            days.insert(d);
        for (const QDate& d : days) {
            Cents held = HeldOn(s, d);
            for (const auto& [a, q] : adds)
                if (a <= d) held += q;
            if (held < 0) return false;
        }
        return true;
    }

    // A buy dated before a booked split of its security: its shares count every later split from
    // that split's day on, as the broker's holding does.
    void BuyBeforeASplit(Security& s, int y) {
        const auto it = splits.find(s.symbol);
        if (!s.live || s.shorted || it == splits.end()) return;
        const SplitDone* own = nullptr;
        for (const SplitDone& sp : it->second)
            if (sp.journal == s.journal) own = &sp;
        if (!own) return;
        const SplitDone& last = *own;
        // Walking two accounts, as often a trade of the year before a split of the latest year's
        // books, the program started on that year.
        if (twoAccounts && last.y == year && year > 2004 && Rand(0, 1) == 0) y = year - 1;
        // A split of a later year's books: any day of the trade's year is before it.
        if (last.y < y || last.month < 1) return;
        const int month = last.y > y ? Rand(1, 12) : Rand(1, last.month);
        const int day = Rand(1, last.y == y && month == last.month ? std::max(1, last.day.day() - 1) : 28);
        const QDate date(y, month, day);
        if (date >= last.day) return;
        const Cents qty = 10 * Rand(1, 10);
        const auto shares = LaterSplitShares(s.symbol, y, date, qty);
        if (!shares || shares->empty()) return;
        Step st = Buy(s, y, month, qty, Rand(100, 500000), "by", day);
        CountSplits(st, s, *shares);
        PostStep(st);
    }

    // A sale of part of a lot dated before a booked split of its security: it takes what its day
    // held, in that day's shares, no more than every later day keeps of them (each day's shares
    // over the splits between), and its shares count every later split from that split's day on.
    void SellBeforeASplit(Security& s, int y) {
        const auto it = splits.find(s.symbol);
        if (!s.live || s.shorted || it == splits.end()) return;
        const SplitDone* own = nullptr;
        for (const SplitDone& sp : it->second)
            if (sp.journal == s.journal) own = &sp;
        if (!own) return;
        const SplitDone& last = *own;
        // Walking two accounts, as often a trade of the year before a split of the latest year's
        // books, the program started on that year.
        if (twoAccounts && last.y == year && year > 2004 && Rand(0, 1) == 0) y = year - 1;
        // A split of a later year's books: any day of the trade's year is before it.
        if (last.y < y || last.month < 1) return;
        const int month = last.y > y ? Rand(1, 12) : Rand(1, last.month);
        const int day = Rand(1, last.y == y && month == last.month ? std::max(1, last.day.day() - 1) : 28);
        const QDate date(y, month, day);
        if (date >= last.day) return;
        // What each later day keeps of the sale's day's shares.
        Cents keeps = HeldOn(s, date) - 1;
        for (const auto& [d, q] : s.days) {
            if (d <= date) continue;
            Cents num = 1, den = 1;
            for (const SplitDone& sp : it->second)
                if (sp.journal == s.journal && sp.day > date && sp.day <= d) num *= sp.num, den *= sp.den;
            keeps = std::min(keeps, HeldOn(s, d) * den / num);
        }
        if (keeps < 10) return;
        const Cents qty = 10 * Rand(1, int(keeps / 10));
        const auto shares = LaterSplitShares(s.symbol, y, date, -qty);
        if (!shares || shares->empty()) return;
        std::optional<Step> st = SellPart(s, y, month, false, day, qty);
        if (!st) return;
        // Split Sell's offers stand in the later days' shares: not this walk's.
        st->sale = false;
        CountSplits(*st, s, *shares);
        PostStep(*st);
    }

    // The step counts the later splits' share of its shares.
    void CountSplits(Step& st, Security& s, const std::vector<SplitShare>& shares) {
        st.countsSplits = true;
        st.what += QString(", counting %1 later split(s)").arg(shares.size());
        const auto own = st.position;
        Security* p = &s;
        st.position = [own, p, shares] {
            if (own) own();
            for (const SplitShare& sh : shares)
                Move(*p, sh.y, sh.month, sh.change, 0, 0, sh.day);
        };
        for (const SplitShare& sh : shares)
            if (sh.y == st.year)
                st.splitMonths.push_back(sh.month);
            else
                st.laterYearSplits.insert({sh.y, sh.month});
    }
};

// Four seeds here, on both engines: 1, 2 and 3 with a transfer clearing account, 4 without one.
// Each fails on the program that charged cash for shares transferred in, booked a loss for shares
// transferred out where the books name a clearing account, and booked a trade or a split dated
// before a booked split in unsplit shares: 1 (its last step, a 3 for 2 split of ACME lot 43 on
// 03/19/2006 before the 2 for 1 split of 04/28/2006 booked already: the lot kept 230 from April
// where the broker holds 276), 2 (a merger's 59 UMBR transferred out for 0.00 on 05/11/2004: its
// basis booked as a loss, not to the clearing account), 3 (the same for 299 INTC on 12/17/2005:
// a loss of 3,574.67) and 4 (49 ACME transferred in with their basis, no clearing account set:
// ticked, and its cost charged to cash). Others failing there: 5 (39 of 50 ACME transferred out
// for 0.00 on 07/12/2004: a loss of 468.00), 7 (38 UMBR transferred in: 2,227.46 charged to cash),
// 9 (15 ACME transferred in without a basis, its cost typed: charged to cash) and 12 (a merger's
// new shares transferred in, no clearing account set: ticked). Sales for 0.00 and splits each made
// seeds 1, 2 and 3 fail on a program that booked a 0.00 sale on the charge side (its lines out of
// balance) and on one that split only a security's first lot.
// Seed 94 (SQLite, 40 steps; MariaDB's 209 met the same) fails on a program that judged a reverse
// split dated before a booked one on its own shares before their share of the later split: a
// 1 for 10 of 100 refused as taking a later day below zero, where the broker holds 10, then 1.
// Seed 1 fails too on a program that booked a trade or split dated before a booked sale of its
// lot, leaving that sale's share of the basis as it was: a split of INTC dated 01/01/2004 posted
// after a sale of the lot, which kept the basis of the unsplit shares.
// A refusal passes only on a box that names what is refused: the days walk's seed 1 and the sold
// walk's seed 26 fail on a program whose box names another trade than the sale a change would
// reprice.
// MARAVEL_WALK_SEED(S), MARAVEL_WALK_STEPS and MARAVEL_WALK_LOG as for the other walks.
TEST_P(LedgerWalkBroker, EveryTradeABrokerSendsBooksTheHoldingTheBrokerReports) {
    const QList<quint32> seeds = testsupport::WalkSeeds({1u, 2u, 3u, 4u, 94u});
    int steps = GetParam() == db::Engine::SQLite ? 40 : 24;
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS"))
        steps = qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS");
    lots = true;
    everyPath = true;
    brokerPaths = true;
    beforeSplits = true;
    for (quint32 seed : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Seed 94 walks as far as its reverse split on both engines.
        const int walked = seed == 94 && !qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS") ? 40 : steps;
        testsupport::ScopedPrompter boxes;
        prompter = &boxes;
        clearing = seed % 4 != 0;
        Walk(seed, walked);
        prompter = nullptr;
        if (HasFailure()) return;
        ResetWalk();
    }
}

// Two brokerage accounts of one household hold ACME, each in lots of its own (its statements' trades
// name them): every event of a statement (a trade, a split of any form, two on one day, a return of
// capital, a transfer, a merger) changes only its own account's lots, posted in any date order,
// across year ends and dated before splits of its year's books or a later year's. The model holds
// each lot's shares and basis by day and each sale's basis, and expects the refusals by name.
// MARAVEL_WALK_SEED(S) and MARAVEL_WALK_STEPS run it longer. Its seeds, on both engines:
// - 1, 3 and 11 fail on a program whose box for a return of capital beyond the basis names the
//   whole return as the excess;
// - 3 (80 steps) and 5 fail on one that split every lot naming the security: the IRA's 2 for 1
//   of 41 shares found 294 over all lots (3), and a refused IRA split came up unticked instead of
//   naming the IRA's lot (5); 3 fails too on one that judged the second split of a day on the
//   day's opening holding (its 3 for 2 booked as 2 for 1: 205 -> 410), and reaches a buy of 2004
//   dated before two splits of 2005's books;
// - 11 fails on one that paid a fraction in cash leaving its basis in the lot (47.76 where 42.50);
// - 4 walks with no transfer clearing account: a merger's and a transfer's shares out unticked;
// - 304 (SQLite's 30 steps) fails on one that read a sale's day in posting order across Posts:
//   the IRA's buy of 1 and sale of all 41 of 01/01/2004 booked, a buy of 50 of that day posted
//   later was booked after the sale, which kept 410.00 where the day with the buy gives another
//   share (refused, naming it);
// - 1034 (SQLite's) fails on one that read the year's start before January's first day: a sale of
//   1 of 7 UMBR of 01/01/2006 booked in January, a buy of 42 of that day posted into the year's
//   start was refused as moving the sale's share, though the sale may be its day's first;
// - 28 fails on one that wrote a Tax typed for June 2004 (1,355.52 more) before the IRA's split of
//   07/10/2004 that paid 0.5 in cash, leaving the fraction's 3.33 of the tax basis where its day's
//   share is 14.35 (refused, naming the split).
TEST_P(LedgerWalkBroker, TwoAccountsOfOneHouseholdEachBookTheirOwnLots) {
    const QList<quint32> seeds = testsupport::WalkSeeds({1u, 3u, 4u, 5u, 11u, 28u, 304u, 1034u});
    int steps = GetParam() == db::Engine::SQLite ? 30 : 20;
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS"))
        steps = qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS");
    lots = true;
    everyPath = true;
    brokerPaths = true;
    beforeSplits = true;
    twoAccounts = true;
    for (quint32 seed : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        testsupport::ScopedPrompter boxes;
        prompter = &boxes;
        clearing = seed % 4 != 0;
        // Seed 3 walks as far as a trade of 2004 dated before a split of 2005's books.
        Walk(seed, seed == 3 && !qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS") ? 80 : steps);
        prompter = nullptr;
        if (HasFailure()) return;
        ResetWalk();
    }
}

// The same two accounts, where a reverse split may pay the whole holding in cash (1 for 1000: the
// statement's new units 0): the lot holds none from the split's day on, all its basis goes out
// with the cash, and trades dated before the split count their share of it. Seeds 24 (its 100 INTC
// of 08/11/2004) and 40 (58 INTC of 01/13/2005) book one; 16's of 50 ACME on 02/25/2004 would
// leave the return of capital after it on no shares and is refused, its box naming that return.
// Seed 104 fails on a walk that judged a split dated before a booked sale of its lot by either
// order of the sale's day: the sale of 54 ACME of 07/11/2004 took 179.18, its share with the day's
// buy, and the split of 06/01 moves that share to 175.70 (refused, naming the sale), while the day
// read without the buy held no basis either way.
// Seed 3062 (18 steps) fails on a walk whose split of 3 for 2 of 41 ACME of 02/07/2004, 0.5 paid in
// cash, took its fraction's share of the basis as the day began (3.33), where the return of
// capital of that day booked before it had taken the whole basis (the split refused by its own
// last check); the fraction takes 0.00 of what the return left.
// MARAVEL_WALK_SEED(S) and MARAVEL_WALK_STEPS run it longer.
TEST_P(LedgerWalkBroker, TwoAccountsWithSplitsPaidWhollyInCash) {
    const QList<quint32> seeds = testsupport::WalkSeeds({16u, 24u, 40u, 104u, 3062u});
    int steps = 30;
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS"))
        steps = qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS");
    lots = true;
    everyPath = true;
    brokerPaths = true;
    beforeSplits = true;
    twoAccounts = true;
    wholeCash = true;
    for (quint32 seed : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        testsupport::ScopedPrompter boxes;
        prompter = &boxes;
        clearing = seed % 4 != 0;
        Walk(seed, seed == 3062 && !qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS") ? 18 : steps);
        prompter = nullptr;
        if (HasFailure()) return;
        ResetWalk();
    }
}

// Options among the two accounts' events: calls bought to open book their contracts' shares, a
// closure of calls held long is refused naming why, and a put sold to open is closed by its cover.
// MARAVEL_WALK_SEED(S) and MARAVEL_WALK_STEPS run it longer.
TEST_P(LedgerWalkBroker, OptionsOpenedAndClosedBookTheirContractsShares) {
    // Seed 2 (40 steps) buys calls, has a closure of them refused and sells and covers the put.
    // Seeds 2, 18 and 66 (those two at 80 steps) fail on a program that booked a change dated
    // before a booked return of capital that moved the basis it took: 2's buy of 01/01/2006 under
    // the return of 06/27/2006 that took all the basis (its gain left as booked), 66's sale of 36
    // ACME of 06/04/2004 under the return of 11/11/2004 (its basis left at -113.16), 18's Tax typed
    // for July under a return of 10/24/2004 that was all a gain (its day then held 1,361.96).
    // Seed 361 fails on a program that refused a lot's sale of 1 on 07/08/2006 for moving the
    // share of the booked sale of 12/22/2006 by 0.02: the rounding of the cents of the sales
    // between, not a move of the average.
    // Seed 1054 fails on a program that left unticked a 3 for 2 split of 1 share (1 -> 1, 0.5 paid
    // in cash 38.29) as changing no shares, and on one that booked it under the booked sale of
    // 10/01/2006, which took the whole basis without the fraction's share out (refused, naming it).
    const QList<quint32> seeds = testsupport::WalkSeeds({2u, 18u, 66u, 361u, 1054u});
    int steps = 40;
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS"))
        steps = qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS");
    lots = true;
    everyPath = true;
    brokerPaths = true;
    beforeSplits = true;
    twoAccounts = true;
    options = true;
    for (quint32 seed : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        testsupport::ScopedPrompter boxes;
        prompter = &boxes;
        clearing = seed % 4 != 0;
        Walk(seed, seed != 2 && !qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS") ? 80 : steps);
        prompter = nullptr;
        if (HasFailure()) return;
        ResetWalk();
    }
}

// One account's split changes its own lots alone: the IRA's 40 ACME split (its statement's lots)
// leave the brokerage's 201 and 51 as they are, and the brokerage's split leaves the IRA's, in each
// of the readers' forms (the aggregator's +shares form takes its ratio over the account alone).
// Each fails on a program that split every lot naming the security: the IRA's 2 for 1 booked the
// brokerage's lots to 402 and 102, and its +40 shares came to "7 for 6" over all lots.
TEST_P(LedgerWalkBroker, OneAccountsSplitChangesItsOwnLotsAlone) {
    lots = true;
    everyPath = true;
    brokerPaths = true;
    beforeSplits = true;
    twoAccounts = true;
    clearing = true;
    for (const int form : {0, 1, 2})
        for (const int first : {int(kIra), int(kJournal)}) {
            SCOPED_TRACE(testing::Message() << "form " << form << ", first the split of account " << first);
            testsupport::ScopedPrompter boxes;
            prompter = &boxes;
            rng.seed(1);
            SetUpBooks();
            OwnLots();
            for (const int journal : {first, first == kIra ? int(kJournal) : int(kIra)}) {
                cashJournal = journal;
                Split("ACME", 2004, journal == first ? 3 : 6, 15, 0, form);
                EXPECT_TRUE(stepBooked) << "the split of account " << journal << " is booked";
                const Cents ira = journal == first && first == kJournal ? 41 : 82;
                EXPECT_EQ(StoredAccountRow(kIraLot).qty, ira) << "the IRA's lot";
                const Cents brokerage = journal == first && first == kIra ? 1 : 2;
                EXPECT_EQ(StoredAccountRow(40).qty, 201 * brokerage) << "the brokerage's lot 40";
                EXPECT_EQ(StoredAccountRow(43).qty, 51 * brokerage) << "the brokerage's lot 43";
            }
            prompter = nullptr;
            if (HasFailure()) {
                ADD_FAILURE() << log.join("\n").toStdString();
                return;
            }
            ResetWalk();
        }
}

// A split dated before a split the books hold counts its share of that split, in the same year's
// books or a later year's, in both of the readers' forms. 100 INTC: the later split is posted
// first, then the earlier one. The first two cases fail on a program that judged a reverse split
// dated before a booked one on its own shares before their share of the later split: the 1 for
// 10 of 03/10 refused as taking May below zero, where the broker holds 10 from March and 1 from
// May. The last is a control: a forward split before the reverse one.
TEST_P(LedgerWalkBroker, ASplitDatedBeforeABookedSplitCountsItsShareOfIt) {
    enum { kTwoForOne = 0, kOneForTen = 2 };
    struct Case {
        const char* what;
        int later, earlier;  // the ratios, the later-dated split posted first
        bool nextYear;       // the later split is of the next year's books
        Cents march, may;    // INTC held after each split's day
    };
    const Case cases[] = {
        {"1 for 10 before a booked 1 for 10", kOneForTen, kOneForTen, false, 10, 1},
        {"1 for 10 before a booked 1 for 10 of the next year", kOneForTen, kOneForTen, true, 10, 1},
        {"1 for 10 before a booked 2 for 1", kTwoForOne, kOneForTen, false, 10, 20},
        {"2 for 1 before a booked 1 for 10", kOneForTen, kTwoForOne, false, 200, 20},
    };
    lots = true;
    everyPath = true;
    brokerPaths = true;
    beforeSplits = true;
    clearing = true;
    for (const Case& c : cases)
        for (const int form : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.what << (form == 1 ? " (OFX)" : " (aggregator)"));
            testsupport::ScopedPrompter boxes;
            prompter = &boxes;
            rng.seed(1);
            SetUpBooks();
            if (c.nextYear) CloseYear();
            const int late = c.nextYear ? 2005 : 2004;
            Split("INTC", late, 5, 10, c.later, form);
            EXPECT_TRUE(stepBooked) << "the later split is booked";
            Split("INTC", 2004, 3, 10, c.earlier, form);
            EXPECT_TRUE(stepBooked) << "the earlier split is booked";
            const Security& intc = securities.at(41);
            EXPECT_EQ(HeldOn(intc, QDate(2004, 3, 31)), c.march);
            EXPECT_EQ(HeldOn(intc, QDate(late, 5, 31)), c.may);
            EXPECT_EQ(StoredAccountRow(41).qty, c.may) << "the Accounts row holds the broker's shares";
            prompter = nullptr;
            if (HasFailure()) {
                ADD_FAILURE() << log.join("\n").toStdString();
                return;
            }
            ResetWalk();
        }
}

MARAVEL_DB_ENGINES(LedgerWalkBroker);

} // namespace
} // namespace postingtest
