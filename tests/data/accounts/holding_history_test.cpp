// What a holding keeps for good from a sale's day on (HoldingHistory::LeastFrom), given the trades
// dated after that day: a month's path runs from where the month begins through each trade.
#include "data/accounts/balances_table.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {

// A lot of 58 shares through 2005 until November, where a Qty typed 41 lower (counted from the
// month's start) and a buy of 93 on 11/25 leave 110. `typed` without the typed Qty: 151.
HoldingHistory LotOf2005(bool typed, std::vector<HoldingChange>& later) {
    HoldingHistory h;
    h.account = 44;
    h.holds = true;
    HoldingYear y;
    y.year = 2005;
    for (int m = 0; m <= 12; ++m)
        y.months[size_t(m)].qty = m < 11 ? 58 : typed ? 110 : 151;
    h.years.push_back(y);
    h.accountRow = y.months[12];
    later = {{2005, 11, {0, 0, 93, 0, {}}, QDate(2005, 11, 25)}};
    return h;
}

// A sale on 03/26/2005 (month 3): the lot keeps what November held before its buy, 17 after the
// typed Qty, else the 58 it holds on the day.
TEST(HoldingHistoryLeastFrom, ALaterMonthCountsFromWhereItBeginsBeforeItsTrades) {
    const struct Case {
        const char* what;
        bool typed;
        double keeps;
        std::pair<int, int> where;
    } cases[] = {
        {"a Qty typed lower in November", true, 17, {2005, 11}},
        {"no Qty typed", false, 58, {2005, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<HoldingChange> later;
        const HoldingHistory h = LotOf2005(c.typed, later);
        std::pair<int, int> where;
        EXPECT_DOUBLE_EQ(h.LeastFrom(2005, 3, &where, &later).qty, c.keeps);
        EXPECT_EQ(where, c.where);
        // Without the trades the months' figures are all there is.
        EXPECT_DOUBLE_EQ(h.LeastFrom(2005, 3, nullptr, nullptr).qty, 58);
    }
}

} // namespace
