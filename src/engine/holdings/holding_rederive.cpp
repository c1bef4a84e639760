#include "engine/holdings/holding_rederive.h"

#include "data/transactions/distributions_table.h"
#include "engine/holdings/holding_splits.h"
#include "shell/numbers.h"

#include <algorithm>
#include <cmath>

namespace mv {
namespace {

// Money derived from a share of the basis may differ from the booked by the rounding of a cent.
constexpr double kCentSlack = 1.01;

void Add(HoldingPosition& p, const LotEvent& e) {
    p.qty = std::round((p.qty + e.qty) * 1e9) / 1e9;
    p.cost += e.cents;
    p.tax += e.tax;
}

// round(basis x sold / held), the whole basis where the whole holding is sold.
double ShareOf(double basis, double sold, double held) {
    return std::abs(sold - held) < kShareTolerance ? basis : std::round(basis * std::min(1.0, sold / held));
}

// Walks the events [i, monthEnd) of one month from its opening `run`, adding what it derives to
// `out`; returns what the month's split lines took of the tax basis less what their lines say
// (their cost), for the opening to count.
double WalkMonth(const std::vector<LotEvent>& events, const std::vector<int>& post, size_t i, size_t monthEnd,
                 HoldingPosition run, DerivedLot& out, const std::vector<LotEvent>& opening = {}) {
    const auto postOf = [&](size_t k) { return k < post.size() ? post[k] : 0; };
    double taxOff = 0;
    while (i < monthEnd) {
        size_t dayEnd = i;
        while (dayEnd < monthEnd && events[dayEnd].day == events[i].day)
            ++dayEnd;
        // The day as it opened, and with every event of it but its sales.
        const HoldingPosition opened = run;
        HoldingPosition withOthers = run, whole = run;
        for (size_t k = i; k < dayEnd; ++k) {
            if (!events[k].sale) Add(withOthers, events[k]);
            Add(whole, events[k]);
        }
        HoldingPosition salesBefore; // the day's sales before the one judged
        HoldingPosition splitsBefore = opened;
        for (size_t k = i; k < dayEnd; ++k) {
            const LotEvent& e = events[k];
            if (e.sale && !e.split) {
                const double sold = -e.qty;
                // Its share as the books ordered the day, with the day's other events first, or
                // before them: either stands. Those of a later Post may have come before it.
                HoldingPosition inOrder = run;
                for (size_t j = k + 1; j < dayEnd; ++j)
                    if (postOf(j) > postOf(k) && !events[j].sale) Add(inOrder, events[j]);
                HoldingPosition withAll = withOthers, alone = opened;
                // January's opening holds the year's start: those of its day are of the day.
                for (const LotEvent& z : opening)
                    if (z.day == e.day && !z.sale) {
                        alone.qty = std::round((alone.qty - z.qty) * 1e9) / 1e9;
                        alone.cost -= z.cents;
                        alone.tax -= z.tax;
                    }
                withAll.qty += salesBefore.qty;
                withAll.cost += salesBefore.cost;
                withAll.tax += salesBefore.tax;
                alone.qty += salesBefore.qty;
                alone.cost += salesBefore.cost;
                alone.tax += salesBefore.tax;
                const HoldingPosition* ways[] = {&inOrder, &withAll, &alone};
                DerivedSale s;
                s.event = k;
                bool judged = false;
                for (const HoldingPosition* w : ways) {
                    if (w->qty < kShareTolerance || sold <= 0 || sold > w->qty + kShareTolerance) continue;
                    const double cost = ShareOf(w->cost, sold, w->qty), tax = ShareOf(w->tax, sold, w->qty);
                    const bool costOk = std::abs(-e.cents - cost) <= kCentSlack;
                    const bool taxOk = std::abs(-e.tax - tax) <= kCentSlack;
                    if (!judged || (costOk && taxOk) || (costOk && !s.costOk)) {
                        s.held = w->qty;
                        s.cost = w->cost;
                        s.tax = w->tax;
                        s.costShare = cost;
                        s.taxShare = tax;
                        s.costOk = costOk;
                        s.taxOk = taxOk;
                    }
                    judged = true;
                    if (costOk && taxOk) break;
                }
                if (judged) out.sales.push_back(s);
                salesBefore.qty += e.qty;
                salesBefore.cost += e.cents;
                salesBefore.tax += e.tax;
            } else if (e.split) {
                double before = 0, after = 0;
                const double ratio = SplitWordsRatio(e.splitMemo.left(e.splitMemo.indexOf(QLatin1Char(':'))));
                if (SplitLineShares(e.splitMemo, before, after) && ratio > 0 && before > 0) {
                    DerivedSplit d;
                    d.event = k;
                    d.held = run.qty;
                    // A line whose "before" is not the day's holding is a trade's own shares of it.
                    d.heldOk = std::abs(before - run.qty) < kShareTolerance ||
                               std::abs(before - splitsBefore.qty) < kShareTolerance;
                    // The day as the split found it: its opening with the day's splits and
                    // returns of capital booked before it (the day's trades come after it).
                    const HoldingPosition& day =
                        std::abs(before - splitsBefore.qty) < kShareTolerance ? splitsBefore : run;
                    d.whole = before * ratio;
                    d.fraction = std::max(0.0, std::round((d.whole - after) * 1e9) / 1e9);
                    if (d.fraction < kShareTolerance) d.fraction = 0;
                    // The fraction's share of the basis the lot held before the split.
                    d.costShare =
                        d.fraction > 0 && d.whole > 0 ? std::round(day.cost * d.fraction / d.whole) : 0;
                    d.taxShare =
                        d.fraction > 0 && d.whole > 0 ? std::round(day.tax * d.fraction / d.whole) : 0;
                    d.tax = day.tax;
                    d.costOk = std::abs(-e.cents - d.costShare) <= kCentSlack;
                    if (d.heldOk && day.qty >= kShareTolerance) out.splits.push_back(d);
                    // The line holds the fraction's cost: its tax basis is its share.
                    LotEvent taken = e;
                    taken.tax = d.heldOk ? -d.taxShare : e.cents;
                    taxOff += e.tax - taken.tax;
                    Add(run, taken);
                    Add(splitsBefore, taken);
                    continue;
                }
                Add(splitsBefore, e);
            } else if (std::abs(e.qty) < kShareTolerance && e.tax < 0.5 && std::abs(e.amount) >= 0.5) {
                // A return of capital (cash for a change of the basis alone), of none where it was
                // all a gain. Where the day's earlier bookings leave it on no shares, it stands on
                // the day whole (its end less the return itself), as one posted on that day now would.
                if (run.qty >= kShareTolerance) out.returns.push_back({k, run.tax});
                else if (whole.qty >= kShareTolerance) out.returns.push_back({k, whole.tax - e.tax});
            }
            if (!e.split && CountsBeforeSplitOfItsDay(false, e.qty)) Add(splitsBefore, e);
            Add(run, e);
        }
        i = dayEnd;
    }
    return taxOff;
}

} // namespace

DerivedLot RederiveLot(const HoldingHistory& h, const std::vector<LotEvent>& events, const std::vector<int>& post) {
    DerivedLot out;
    size_t i = 0;
    while (i < events.size()) {
        const int year = events[i].year, month = std::clamp(events[i].month, 0, 12);
        size_t monthEnd = i;
        // The month opens at its figure less its events: a value typed for it counts from its start.
        HoldingPosition run = h.At(year, month);
        while (monthEnd < events.size() && events[monthEnd].year == year &&
               std::clamp(events[monthEnd].month, 0, 12) == month) {
            run.qty -= events[monthEnd].qty;
            run.cost -= events[monthEnd].cents;
            run.tax -= events[monthEnd].tax;
            ++monthEnd;
        }
        run.qty = std::round(run.qty * 1e9) / 1e9;
        // The events of the year's start (month 0) are of their days in January too.
        std::vector<LotEvent> opening;
        if (month == 1)
            for (size_t k = 0; k < i; ++k)
                if (events[k].year == year && events[k].month == 0 && events[k].day.isValid())
                    opening.push_back(events[k]);
        // A split's line holds its fraction's cost; the tax basis it took is the fraction's share,
        // known once the month is walked: the month's opening counts it, and the month is walked
        // again from there.
        DerivedLot first;
        const double taxOff = WalkMonth(events, post, i, monthEnd, run, first, opening);
        if (std::abs(taxOff) >= 0.5) {
            run.tax += taxOff;
            WalkMonth(events, post, i, monthEnd, run, out, opening);
        } else {
            out.sales.insert(out.sales.end(), first.sales.begin(), first.sales.end());
            out.splits.insert(out.splits.end(), first.splits.begin(), first.splits.end());
            out.returns.insert(out.returns.end(), first.returns.begin(), first.returns.end());
        }
        i = monthEnd;
    }
    return out;
}

} // namespace mv
