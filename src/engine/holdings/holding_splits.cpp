/*
 * Finds the splits booked on one holding and lets typed prices, the undo of valuation edits and
 * sale allocations take account of them. HoldingSplitsFrom is the base: it folds the holding's
 * split lines into one record a day, and the functions for prices, undo and sales multiply those
 * records' Factor() or compare their days. The undo needs NoteSplitsSeen to have noted the days
 * known at the edit; ScaledBySplitsSince then takes days missing from the notes as new splits. The
 * allocation check works the same way over a map in memory, which NoteSplitAllocation fills and
 * SplitSinceAllocationRefusal reads.
 */
#include "engine/holdings/holding_splits.h"

#include "data/accounts/accounts_table.h"
#include "data/core/field_readers.h"
#include "data/core/sql_connection.h"
#include "engine/holdings/holding_gate.h"
#include "platform/vb/vb_number.h"
#include "shell/date_texts.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace mv {
namespace {

constexpr double kEps = 1e-9;

// Rounds to nine decimals so that sums of share changes do not drift: 0.1 + 0.2 gives 0.3 again.
double Shares(double q) {
    return std::round(q * 1e9) / 1e9;
}

bool Before(int y1, int m1, int y2, int m2) {
    // Strict order. Month 0, the year's opening, sorts before January and after the December of
    // the year before, so a split of December already counts in the next opening.
    return y1 < y2 || (y1 == y2 && m1 < m2);
}

QString MonthText(int year, int month) {
    if (month <= 0) return QStringLiteral("the opening of ") + QString::number(year);
    return FiscalMonthAbbr(month - 1).trimmed() + QLatin1Char(' ') + QString::number(year);
}

// A month holding a later valuation than the reference ends a carry (no reference: any date).
bool HoldsLater(const HoldingPosition& p, const QDate& reference) {
    // A valuation of the same date as the reference is not later, so the carry goes on through it.
    return p.evalDate.isValid() && (!reference.isValid() || p.evalDate > reference);
}

} // namespace

// WalkMonth passes false for `split` because it adds split lines to the day's running position
// itself, with the tax basis it derived for them.
bool CountsBeforeSplitOfItsDay(bool split, double shares) {
    return split || IsZeroShares(shares);
}

double HoldingSplit::Factor() const {
    // 0 stands for "no usable factor", and the callers drop such a split before multiplying, since
    // a 0 would wipe out the price.
    if (std::abs(before) < kEps || std::abs(after) < kEps) return 0;
    // The ratio is preferred because cash for a fraction distorts before / after: 101 shares split
    // 3 for 2 with the half share paid out leave 151, and 101 / 151 is 0.6689 where the ratio
    // gives 0.6667.
    return ratioFactor > 0 ? ratioFactor : before / after;
}

std::vector<HoldingSplit> HoldingSplitsFrom(const HoldingHistory& h, int year, int month) {
    std::vector<HoldingSplit> splits;
    if (!h.holds) return splits;
    month = std::clamp(month, 0, 12);
    const std::vector<HoldingChange> later = HoldingTradesAfter(h.account, year, month, QDate());
    for (size_t i = 0; i < later.size(); ++i) {
        const HoldingChange& c = later[i];
        if (!c.split || !c.day.isValid()) continue;
        // Only the last record is compared, so the lines of one day must come together among the
        // splits of `later`; lines of one day booked in different months stay apart.
        if (!splits.empty() && splits.back().day == c.day && splits.back().year == c.year &&
            splits.back().month == c.month) {
            HoldingSplit& s = splits.back();
            s.after = Shares(s.after + c.change.qty);
            // Ratios of one day multiply: a 2 for 1 leaves 0.5, and a 3 for 1 after it makes 0.5 /
            // 3, one sixth.
            if (c.ratio > 0) s.ratioFactor = (s.ratioFactor > 0 ? s.ratioFactor : 1) / c.ratio;
            continue;
        }
        // What the holding held as the split's day began: its month less the month's trades from
        // that day on.
        std::vector<HoldingChange> fromDay;
        // A trade without a day cannot be placed before the split, so it is taken off with those
        // from the day on.
        for (const HoldingChange& d : later)
            if (d.year == c.year && d.month == c.month && (!d.day.isValid() || d.day >= c.day)) fromDay.push_back(d);
        HoldingSplit s;
        s.year = c.year;
        s.month = c.month;
        s.day = c.day;
        s.before = h.OnDay(c.year, c.month, &fromDay).qty;
        s.after = Shares(s.before + c.change.qty);
        if (c.ratio > 0) s.ratioFactor = 1 / c.ratio;
        splits.push_back(s);
    }
    return splits;
}

std::vector<HoldingSplit> HoldingSplitsFrom(qint32 account, int year, int month, ReadLock lock) {
    return HoldingSplitsFrom(BALSQLReadHolding(account, year, lock), year, month);
}

QString SplitAfterTypedRefusal(qint32 account, int year, int month) {
    const std::vector<HoldingSplit> splits = HoldingSplitsFrom(account, year, month);
    // The list is in date order, so front() below names the earliest split that stands in the way.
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

// Works from `price` and not from the stored months, so each month gets the typed price times the
// product of the splits up to it. With 60 typed in February, a 2 for 1 in March and a 3 for 1 in
// June, March to May take 30 and June onward takes 10.
bool ScaleCarriedPriceBySplits(qint32 account, int year, int month, double price) {
    month = std::clamp(month, 0, 12);
    const HoldingHistory h = BALSQLReadHolding(account, year, ReadLock::Update);
    const HoldingYear* own = h.Year(year);
    if (!h.holds || !own) return true;
    // Without a date on the typed month, every split booked after that month counts, and the first
    // dated valuation met ends the carry.
    const QDate reference = own->months[size_t(month)].evalDate;
    // The splits after the typed month that the price comes before.
    std::vector<HoldingSplit> splits;
    for (const HoldingSplit& s : HoldingSplitsFrom(h, year, month))
        if (Before(year, month, s.year, s.month) && s.Factor() > 0 && (!reference.isValid() || s.day > reference))
            splits.push_back(s);
    if (splits.empty()) return true;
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
        // The typed year starts at the month after the typed one; later years start at their
        // opening, month 0.
        for (int m = y.year == year ? month + 1 : 0; m <= 12; ++m) {
            HoldingPosition p = y.months[size_t(m)];
            if (HoldsLater(p, reference)) {
                stopped = true;
                break;
            }
            const double f = factorAt(y.year, m);
            // Before the first split the carried price is already right, so the month is not
            // written.
            if (f == 1) continue;
            p.price = price * f;
            wanted << BALSQLPositionValues(m, p);
        }
        // Comes before the test of `stopped`, as the months gathered ahead of the later valuation
        // still have to be written.
        if (!wanted.isEmpty() && !BALSQLWriteChanges(y.image, wanted).Stored()) return false;
        if (stopped) return true;
    }
    // The Accounts row is the latest year's December: past every split.
    if (HoldsLater(h.accountRow, reference)) return true;
    const RowImage held = ACTSQLReadImage(account, {18});
    if (!held.found) return false;
    // Year 9999 lies past every booked split, so all the factors are multiplied in.
    return ACTSQLWriteChanges(held, {{18, QVariant(price * factorAt(9999, 12))}}).Stored();
}

// Reads from the opening of the year before, and keeps that year in `splitsFrom` so that the undo
// searches the same span. Both lists start out equal, and a second call replaces them.
void NoteSplitsSeen(HoldingWrites& writes, int year) {
    writes.splitsFrom = year - 1;
    writes.splitsSeen.clear();
    for (const HoldingSplit& s : HoldingSplitsFrom(writes.account, year - 1, 0))
        writes.splitsSeen.push_back(s.day);
    writes.splitsSeenLast = writes.splitsSeen;
}

namespace {

// The value of `column` (any case) in `values`; `name` takes the column's name as given there.
QVariant FindColumn(const ColumnValues& values, const QString& column, bool& has, QString* name = nullptr) {
    // `has` is set on every call, while `name` is left alone when the column is not found.
    for (const auto& [c, v] : values)
        if (c.compare(column, Qt::CaseInsensitive) == 0) {
            has = true;
            if (name) *name = c;
            return v;
        }
    has = false;
    return {};
}

void SetColumn(ColumnValues& values, const QString& column, const QVariant& value) {
    for (auto& [c, v] : values)
        if (c.compare(column, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    values << qMakePair(column, value);
}

bool NearlySame(double a, double b) {
    // The tolerance is relative, with a floor for small values: 1e-9 for prices up to 1, and 2e-6
    // at 2000.
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

// The valuation columns of a made row that differ from the year's opening valuation, each as the
// row would have held it without the edit and as the edit left it.
void KeepMadeValuation(HoldingWrites::Row& r) {
    // An undated opening is written as the packed text of date 0, so that putting it back clears
    // the date instead of leaving the edit's.
    const QVariant openingDate = r.openingDate.isValid() ? QVariant(r.openingDate.toString(Qt::ISODate))
                                                         : QVariant(SQLPackedDateText(0));
    ColumnValues before, after;
    for (int m = 0; m <= 12; ++m) {
        const QString priceColumn = QStringLiteral("Price%1").arg(m);
        const QString dateColumn = QStringLiteral("Eval_Date%1").arg(m);
        bool has = false;
        QString name;
        const QVariant price = FindColumn(r.madeRow.values, priceColumn, has, &name);
        if (has && !NearlySame(price.toDouble(), r.openingPrice)) {
            before << qMakePair(name, QVariant(r.openingPrice));
            after << qMakePair(name, price);
        }
        const QVariant date = FindColumn(r.madeRow.values, dateColumn, has, &name);
        if (has && FullDateOfValue(date) != r.openingDate) {
            before << qMakePair(name, openingDate);
            after << qMakePair(name, date);
        }
    }
    // From here the row is an ordinary changed row, which lets the caller go on to scale it.
    // `madeRow` is cleared last because `before` and `after` were built from it.
    r.made = false;
    r.before = before;
    r.after = after;
    r.madeRow = RowImage();
}

} // namespace

HoldingWrites ScaledBySplitsSince(qint32 account, const HoldingWrites& writes) {
    // A `splitsFrom` of 0 means that no splits were noted, so there is nothing to compare with and
    // the writes go back unchanged.
    if (writes.splitsFrom == 0 || writes.account != account) return writes;
    // The splits booked since the edit first wrote (what it found would have met them) and since
    // it last wrote (what it left has met them).
    std::vector<HoldingSplit> sinceFirst, sinceLast;
    for (const HoldingSplit& s : HoldingSplitsFrom(account, writes.splitsFrom, 0)) {
        // Leaving out factors of 0 keeps every product positive, which the division by `fLeft`
        // further down relies on.
        if (s.Factor() <= 0) continue;
        const auto seen = [&](const std::vector<QDate>& days) {
            return std::find(days.begin(), days.end(), s.day) != days.end();
        };
        // The two lists differ when a split was booked between the edit's first and last write.
        // The price it found, 40 before a 2 for 1, must then go back as 20, while the price it
        // left is already in new shares and stays.
        if (!seen(writes.splitsSeen)) sinceFirst.push_back(s);
        if (!seen(writes.splitsSeenLast)) sinceLast.push_back(s);
    }
    if (sinceFirst.empty() && sinceLast.empty()) return writes;
    // A month's price as the splits scaled it, its valuation dated `date` (the Accounts row is
    // past every split).
    const auto factor = [](const std::vector<HoldingSplit>& splits, int year, int month, const QDate& date) {
        // A split counts when the month is at or past the split's own and the valuation is older
        // than its day: in March, a price dated the 20th is not scaled by a split of the 10th.
        double f = 1;
        for (const HoldingSplit& s : splits)
            if ((year == 0 || !Before(year, month, s.year, s.month)) && (!date.isValid() || date < s.day))
                f *= s.Factor();
        return f;
    };
    HoldingWrites scaled = writes;
    for (HoldingWrites::Row& r : scaled.rows) {
        // A row the edit made that a split has written since stays: the edit's valuation in it
        // is taken back to what the year held before, as the split scales it.
        if (r.made && r.openingRead) KeepMadeValuation(r);
        // A made row whose opening valuation was not read has nothing to fall back to, so it stays
        // as it was noted.
        if (r.made) continue;
        const RowImage now = r.year == 0 ? ACTSQLReadImage(account, {17, 18})
                                         : BALSQLReadImage(account, r.year, {}, ReadLock::Update);
        if (!now.found) continue;
        // The Accounts row has a single price and date, so its loop runs once, with m = 12.
        for (int m = r.year == 0 ? 12 : 0; m <= 12; ++m) {
            const QString priceColumn = r.year == 0 ? QStringLiteral("Price") : QStringLiteral("Price%1").arg(m);
            const QString dateColumn =
                r.year == 0 ? QStringLiteral("Evaluation_Date") : QStringLiteral("Eval_Date%1").arg(m);
            bool priceWritten = false, dateWritten = false, held = false;
            const QVariant priceFound = FindColumn(r.before, priceColumn, priceWritten);
            // Overwrites the flag of the call before it, so a column counts as written when
            // `after` holds it.
            const QVariant priceLeft = FindColumn(r.after, priceColumn, priceWritten);
            const QVariant dateFound = FindColumn(r.before, dateColumn, dateWritten);
            const QVariant dateLeft = FindColumn(r.after, dateColumn, dateWritten);
            if (!priceWritten && !dateWritten) continue;
            QString priceName;
            const QVariant priceNow = FindColumn(now.values, priceColumn, held, &priceName);
            if (!held) continue;
            const QVariant dateNow = FindColumn(now.values, dateColumn, held);
            // Where the edit left the date alone, the row's present date serves for both sides.
            const QDate before = FullDateOfValue(dateWritten ? dateFound : dateNow);
            const QDate left = FullDateOfValue(dateWritten ? dateLeft : dateNow);
            const double fFound = factor(sinceFirst, r.year, m, before);
            const double fLeft = factor(sinceLast, r.year, m, left);
            const double stored = priceNow.toDouble();
            if (priceWritten) {
                // The price the edit left, as the splits since scaled it; what it found, as they
                // would have scaled it.
                const double expected = priceLeft.toDouble() * fLeft;
                // The stored value is preferred when it agrees within the tolerance, so that the
                // last digits of the product do not make `after` differ from the row. A price that
                // truly differs keeps the expected value.
                if (fLeft != 1)
                    SetColumn(r.after, priceColumn, NearlySame(stored, expected) ? priceNow : QVariant(expected));
                if (fFound != 1) SetColumn(r.before, priceColumn, QVariant(priceFound.toDouble() * fFound));
            } else if (fFound != fLeft) {
                // Only the date was the edit's: the price stays what it is, in the shares of the
                // date put back.
                r.before << qMakePair(priceName, QVariant(stored * fFound / fLeft));
                // The edit never wrote this price, so both sides gain the column. If the date goes
                // back from after a 2 for 1 to before it, `fFound` is 0.5 and `fLeft` 1: a stored
                // 30 is put back as 15.
                r.after << qMakePair(priceName, priceNow);
            }
        }
    }
    return scaled;
}

namespace {

struct Allocation {
    // The first year read for the note; the later check starts from it too, or older splits would
    // look new.
    int from = 0;
    std::vector<QDate> splits;
};
// Lives as long as the process and is not written to the books.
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
    // A new allocation of the same sale on the same lot replaces the earlier note, so the check
    // weighs the latest one.
    Allocations()[{saleId.trimmed(), account}] = a;
}

QString SplitSinceAllocationRefusal(const QString& saleId, qint32 account, const QDate& saleDay) {
    const auto it = Allocations().find({saleId.trimmed(), account});
    // A sale with no note for this lot is not refused.
    if (it == Allocations().end()) return QString();
    for (const HoldingSplit& s : HoldingSplitsFrom(account, it->second.from, 0)) {
        // A split of the sale's own day still counts; without a valid sale day every split is
        // checked.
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
