/*
 * Works out the splits of a holding from its booked trades, carries a typed price across them, and
 * refuses steps that a split has overtaken. Everything rests on HoldingSplitsFrom, which rebuilds
 * the shares before and after each split day. Two pairs work as note and check: NoteSplitsSeen
 * with SplitBookedSinceRefusal for taking back typed valuation dates, and NoteSplitAllocation with
 * SplitSinceAllocationRefusal for sales allocated over lots. The note stores the split days known
 * at the time, and the check reads the splits again from the same starting year and looks for a
 * new day. A refusal is a text for the user; an empty one lets the step go on.
 */
#include "engine/holding_splits.h"

#include "data/accounts/accounts_table.h"
#include "data/core/field_readers.h"
#include "data/core/sql_connection.h"
#include "engine/holding_gate.h"
#include "platform/vb/vb_number.h"
#include "shell/date_texts.h"
#include "shell/strings.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace mv {
namespace {

constexpr double kEps = 1e-9;

// Rounds to nine decimals so that adding up share counts leaves no floating-point residue.
double Shares(double q) {
    return std::round(q * 1e9) / 1e9;
}

// Strictly earlier, so a month is not before itself; month 0, the opening of a year, sorts ahead
// of its first month.
bool Before(int y1, int m1, int y2, int m2) {
    return y1 < y2 || (y1 == y2 && m1 < m2);
}

QString MonthText(int year, int month) {
    if (month <= 0) return QStringLiteral("the opening of ") + QString::number(year);
    return FiscalMonthAbbr(month - 1).trimmed() + QLatin1Char(' ') + QString::number(year);
}

// A month holding a later valuation than the reference ends a carry (no reference: any date).
bool HoldsLater(const HoldingPosition& p, const QDate& reference) {
    // A month without a valuation date does not end the carry.
    return p.evalDate.isValid() && (!reference.isValid() || p.evalDate > reference);
}

} // namespace

// What a price from before the split is multiplied by: 100 shares becoming 200 give 0.5, so a
// price of 60 becomes 30. The 0 for an empty side avoids a division by zero, and
// ScaleCarriedPriceBySplits drops such a split.
double HoldingSplit::Factor() const {
    if (std::abs(before) < kEps || std::abs(after) < kEps) return 0;
    return before / after;
}

std::vector<HoldingSplit> HoldingSplitsFrom(const HoldingHistory& h, int year, int month) {
    std::vector<HoldingSplit> splits;
    if (!h.holds) return splits;
    month = std::clamp(month, 0, 12);
    // The invalid day asks for every trade of the starting month as well as the later ones.
    const std::vector<HoldingChange> later = HoldingTradesAfter(h.account, year, month, QDate());
    for (size_t i = 0; i < later.size(); ++i) {
        const HoldingChange& c = later[i];
        if (!c.split || !c.day.isValid()) continue;
        // Several split rows of one day count as one split: the first fixes the shares before, the
        // others only move the shares after. Comparing with the last entry is enough because the
        // trades come in date order.
        if (!splits.empty() && splits.back().day == c.day && splits.back().year == c.year &&
            splits.back().month == c.month) {
            splits.back().after = Shares(splits.back().after + c.change.qty);
            continue;
        }
        // What the holding held as the split's day began: its month less the month's trades from
        // that day on.
        std::vector<HoldingChange> fromDay;
        // Other trades of the split's own day are taken off too, and so are undated ones. With 250
        // shares in the month, a split adding 100 on the 10th and a buy of 50 on the 20th, before
        // is 100 and after is 200.
        for (const HoldingChange& d : later)
            if (d.year == c.year && d.month == c.month && (!d.day.isValid() || d.day >= c.day)) fromDay.push_back(d);
        HoldingSplit s;
        s.year = c.year;
        s.month = c.month;
        s.day = c.day;
        s.before = h.OnDay(c.year, c.month, &fromDay).qty;
        s.after = Shares(s.before + c.change.qty);
        splits.push_back(s);
    }
    return splits;
}

std::vector<HoldingSplit> HoldingSplitsFrom(qint32 account, int year, int month, ReadLock lock) {
    return HoldingSplitsFrom(BALSQLReadHolding(account, year, lock), year, month);
}

// A split in the typed month itself counts too. Only the first split found is named.
QString SplitAfterTypedRefusal(qint32 account, int year, int month) {
    const std::vector<HoldingSplit> splits = HoldingSplitsFrom(account, year, month);
    if (splits.empty()) return QString();
    const HoldingSplit& s = splits.front();
    const QString name = NullsToBlanks(ReadAccountRow(account).name).trimmed();
    return name + QStringLiteral(": the split of ") + s.day.toString(QStringLiteral("MM/dd/yyyy")) +
           QStringLiteral(" (") + vb::NumberText(s.before) + QStringLiteral(" -> ") + vb::NumberText(s.after) +
           QStringLiteral(" shares) is booked after the start of ") + MonthText(year, month) +
           QStringLiteral(", where a quantity typed here counts from, and its shares would not count the change. "
                          "To change what the holding holds after the split, pick a month after it in the Month "
                          "menu and type the quantity there, or correct the split itself");
}

// A typed 60, with splits of 100 to 200 in May and 200 to 600 in August, gives 30 from May and 10
// from August. True also covers having nothing to scale; false means that a row was not found or
// not stored, which can come after earlier years were written.
bool ScaleCarriedPriceBySplits(qint32 account, int year, int month, double price) {
    month = std::clamp(month, 0, 12);
    const HoldingHistory h = BALSQLReadHolding(account, year, ReadLock::Update);
    const HoldingYear* own = h.Year(year);
    if (!h.holds || !own) return true;
    const QDate reference = own->months[size_t(month)].evalDate;
    // The splits after the typed month that the price comes before.
    std::vector<HoldingSplit> splits;
    // Splits of the typed month itself are left out, and so are those dated on or before the
    // valuation, whose effect the price already has.
    for (const HoldingSplit& s : HoldingSplitsFrom(h, year, month))
        if (Before(year, month, s.year, s.month) && s.Factor() > 0 && (!reference.isValid() || s.day > reference))
            splits.push_back(s);
    if (splits.empty()) return true;
    // Multiplies the factors of the splits up to and including the given month, so each month is
    // scaled from the typed price and not from the month before it.
    const auto factorAt = [&](int y, int m) {
        double f = 1;
        for (const HoldingSplit& s : splits)
            if (!Before(y, m, s.year, s.month)) f *= s.Factor();
        return f;
    };
    bool stopped = false;
    for (const HoldingYear& y : h.years) {
        if (y.year < year) continue;
        ColumnValues wanted;
        for (int m = y.year == year ? month + 1 : 0; m <= 12; ++m) {
            HoldingPosition p = y.months[size_t(m)];
            // From here on the price belongs to a newer valuation. The months gathered before it
            // are still written below, while the following years and the Accounts row are left as
            // they are.
            if (HoldsLater(p, reference)) {
                stopped = true;
                break;
            }
            const double f = factorAt(y.year, m);
            // Before the first split is reached there is nothing to scale, and the month is not
            // written.
            if (f == 1) continue;
            p.price = price * f;
            wanted << BALSQLPositionValues(m, p);
        }
        if (!wanted.isEmpty() && !BALSQLWriteChanges(y.image, wanted).Stored()) return false;
        if (stopped) return true;
    }
    // The Accounts row is the latest year's December: past every split.
    if (HoldsLater(h.accountRow, reference)) return true;
    const RowImage held = ACTSQLReadImage(account, {18});
    if (!held.found) return false;
    // Year 9999 lies past every booked split, so the product takes in all of them.
    return ACTSQLWriteChanges(held, {{18, QVariant(price * factorAt(9999, 12))}}).Stored();
}

// Needs writes.account set. The range starts at the opening of the year before, and splitsFrom
// keeps that start: a check reading from an earlier year would take old splits for new ones.
void NoteSplitsSeen(HoldingWrites& writes, int year) {
    writes.splitsFrom = year - 1;
    writes.splitsSeen.clear();
    for (const HoldingSplit& s : HoldingSplitsFrom(writes.account, year - 1, 0))
        writes.splitsSeen.push_back(s.day);
}

QString SplitBookedSinceRefusal(qint32 account, const HoldingWrites& writes) {
    // A splitsFrom of 0 means that no splits were noted, so there is nothing to compare with.
    if (writes.splitsFrom == 0 || writes.account != account) return QString();
    for (const HoldingSplit& s : HoldingSplitsFrom(account, writes.splitsFrom, 0)) {
        // The day alone identifies a split, since HoldingSplitsFrom merges the split rows of one
        // day.
        if (std::find(writes.splitsSeen.begin(), writes.splitsSeen.end(), s.day) != writes.splitsSeen.end()) continue;
        for (const HoldingWrites::Row& r : writes.rows) {
            if (r.made) continue;
            for (const auto& [column, was] : r.before) {
                // Balances' Eval_Date0 to Eval_Date12, or the Accounts row's valuation date.
                int month = 13;
                if (r.year != 0) {
                    if (!column.startsWith(QStringLiteral("Eval_Date"))) continue;
                    // Eval_Date is nine characters long, so Eval_Date12 gives month 12.
                    month = column.mid(9).toInt();
                    // A month before the split's month still prices the old shares.
                    if (Before(r.year, month, s.year, s.month)) continue;
                } else if (column != QStringLiteral("Evaluation_Date")) {
                    continue;
                }
                QVariant left;
                for (const auto& [c, v] : r.after)
                    if (c == column) left = v;
                const QDate back = FullDateOfValue(was), written = FullDateOfValue(left);
                // Refuses only when the date would go back across the split. With a split on
                // 06/10, going from 06/30 back to 05/31 or to no date is refused, while going back
                // to 06/15 is not.
                if (!written.isValid() || written < s.day || (back.isValid() && back >= s.day)) continue;
                const QString name = NullsToBlanks(ReadAccountRow(account).name).trimmed();
                const QString where =
                    r.year == 0 ? QStringLiteral("its Accounts row") : MonthText(r.year, month);
                return name + QStringLiteral(": the split of ") + s.day.toString(QStringLiteral("MM/dd/yyyy")) +
                       QStringLiteral(" (") + vb::NumberText(s.before) + QStringLiteral(" -> ") +
                       vb::NumberText(s.after) +
                       QStringLiteral(" shares) was booked after this valuation date was typed: taking it back "
                                      "would put ") +
                       (back.isValid() ? QStringLiteral("a valuation dated ") +
                                             back.toString(QStringLiteral("MM/dd/yyyy")) +
                                             QStringLiteral(", before the split,")
                                       : QStringLiteral("an undated valuation")) +
                       QStringLiteral(" on the price of its new shares in ") + where +
                       QStringLiteral(". Type the price and date of the new shares instead");
            }
        }
    }
    return QString();
}

namespace {

struct Allocation {
    int from = 0;
    std::vector<QDate> splits;
};
// Held in memory only, so the notes end with the program. A new note for the same sale and account
// replaces the old one.
std::map<std::pair<QString, qint32>, Allocation>& Allocations() {
    static std::map<std::pair<QString, qint32>, Allocation> kept;
    return kept;
}

} // namespace

void NoteSplitAllocation(const QString& saleId, qint32 account, int year) {
    // Without books open there is nothing the allocation rests on.
    if (!SQLConn().IsOpen()) return;
    Allocation a;
    a.from = year - 1;
    for (const HoldingSplit& s : HoldingSplitsFrom(account, a.from, 0, ReadLock::None))
        a.splits.push_back(s.day);
    Allocations()[{saleId.trimmed(), account}] = a;
}

QString SplitSinceAllocationRefusal(const QString& saleId, qint32 account, const QDate& saleDay) {
    const auto it = Allocations().find({saleId.trimmed(), account});
    // A sale with no note for this account, such as one allocated in an earlier run of the
    // program, passes unchecked.
    if (it == Allocations().end()) return QString();
    for (const HoldingSplit& s : HoldingSplitsFrom(account, it->second.from, 0)) {
        // A split after the sale's day does not change the shares sold; one on that day counts,
        // and without a valid sale day every split does.
        if (saleDay.isValid() && s.day > saleDay) continue;
        if (std::find(it->second.splits.begin(), it->second.splits.end(), s.day) != it->second.splits.end()) continue;
        return QStringLiteral("lot \"") + NullsToBlanks(ReadAccountRow(account).name).trimmed() +
               QStringLiteral("\": the split of ") + s.day.toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" (") +
               vb::NumberText(s.before) + QStringLiteral(" -> ") + vb::NumberText(s.after) +
               QStringLiteral(" shares) was booked after Split Sell allocated this sale over its lots, and the "
                              "shares and basis the allocation weighed are no longer the lot's: split the sale again");
    }
    return QString();
}

} // namespace mv
