#include "data/accounts/holding_writes.h"

#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"
#include "data/core/field_readers.h"

#include <algorithm>
#include <cmath>

namespace mv {
namespace {

// The Accounts columns a holding's edits write: Evaluation_Date, Price, Tax_Basis, Cost_Basis, Qty.
const QList<int> kAccountColumns{17, 18, 19, 20, 21};

QVariant ValueIn(const ColumnValues& values, const QString& column, bool* has = nullptr) {
    for (const auto& [c, v] : values)
        if (c == column) {
            if (has) *has = true;
            return v;
        }
    if (has) *has = false;
    return {};
}

HoldingWrites::Row Differences(int year, const RowImage& before, const RowImage& after) {
    HoldingWrites::Row row;
    row.year = year;
    for (const auto& [column, value] : after.values) {
        bool had = false;
        const QVariant old = ValueIn(before.values, column, &had);
        if (had && SameValue(old, value)) continue;
        row.before << qMakePair(column, old);
        row.after << qMakePair(column, value);
    }
    return row;
}

// What is stored now holds every value the edit left; the values that do not are added to
// `differs` (when given).
bool HoldsWhatWasLeft(const RowImage& now, const ColumnValues& left, int year,
                      std::vector<TakeBackDifference>* differs) {
    if (!now.found) {
        if (differs) differs->push_back({year, QString(), QVariant(), QVariant(), true});
        return false;
    }
    bool holds = true;
    for (const auto& [column, value] : left) {
        bool has = false;
        const QVariant v = ValueIn(now.values, column, &has);
        if (has && SameValue(v, value)) continue;
        holds = false;
        if (differs) differs->push_back({year, column, v, value, false});
    }
    return holds;
}

// A row an edit made that another edit has written since holds that edit's values too: it stays
// at the undo, which takes back only its own change there. The change went into the months from
// the one typed for (every month of a later year): those columns hold it over what the row was
// made with.
void KeepMadeRow(HoldingWrites::Row& row, const std::vector<HoldingWrites::Change>& changes) {
    const RowImage made = row.madeRow;
    row.made = false;
    row.before.clear();
    row.after.clear();
    for (const auto& [column, value] : row.madeRow.values) {
        QString base = column;
        while (!base.isEmpty() && base.back().isDigit())
            base.chop(1);
        const int month = column.mid(base.size()).toInt();
        if (base.size() == column.size()) continue;
        // A valuation the edit typed into the row: taken back to what the year held before.
        const bool price = base.compare(QLatin1String("Price"), Qt::CaseInsensitive) == 0;
        if (row.openingRead && (price || base.compare(QLatin1String("Eval_Date"), Qt::CaseInsensitive) == 0)) {
            const bool same = price ? std::abs(value.toDouble() - row.openingPrice) <=
                                          1e-9 * std::max({1.0, std::abs(value.toDouble()), std::abs(row.openingPrice)})
                                    : FullDateOfValue(value) == row.openingDate;
            if (same) continue;
            const QVariant opening = price ? QVariant(row.openingPrice)
                                     : row.openingDate.isValid() ? QVariant(row.openingDate.toString(Qt::ISODate))
                                                                 : QVariant(SQLPackedDateText(0));
            row.before << qMakePair(column, opening);
            row.after << qMakePair(column, value);
            continue;
        }
        double change = 0;
        for (const HoldingWrites::Change& c : changes) {
            if (c.year > row.year || (c.year == row.year && month < c.month)) continue;
            if (base.compare(QLatin1String("Qty"), Qt::CaseInsensitive) == 0) change += c.qty;
            if (base.compare(QLatin1String("Cost"), Qt::CaseInsensitive) == 0) change += c.cost / 100.0;
            if (base.compare(QLatin1String("Tax"), Qt::CaseInsensitive) == 0) change += c.tax / 100.0;
        }
        if (change == 0) continue;
        row.before << qMakePair(column, QVariant(value.toDouble() - change));
        row.after << qMakePair(column, value);
    }
    // What the row held without the edit: as made, its own columns as they were before it.
    row.madeBase = made;
    for (const auto& [column, value] : row.before)
        for (auto& [c, v] : row.madeBase.values)
            if (c == column) v = value;
    row.madeRow = RowImage();
}

// A valuation date is stored as a date or as its text: the same day is the same value.
bool HoldsTheSame(const QString& column, const QVariant& a, const QVariant& b) {
    if (SameValue(a, b)) return true;
    return column.startsWith(QLatin1String("Eval_Date"), Qt::CaseInsensitive) && FullDateOfValue(a) == FullDateOfValue(b);
}

// The row holds every value it was made with.
bool HoldsTheMadeRow(const RowImage& now, const RowImage& base) {
    if (!now.found || !base.found) return false;
    for (const auto& [column, value] : base.values) {
        bool has = false;
        const QVariant v = ValueIn(now.values, column, &has);
        if (!has || !HoldsTheSame(column, v, value)) return false;
    }
    return true;
}

} // namespace

HoldingRows ReadHoldingRows(qint32 account, int fromYear) {
    HoldingRows rows;
    rows.account = account;
    const HoldingHistory h = BALSQLReadHolding(account, fromYear, ReadLock::Update);
    for (const HoldingYear& y : h.years)
        rows.years[y.year] = BALSQLReadImage(account, y.year, {}, ReadLock::Update);
    rows.accountRow = ACTSQLReadImage(account, kAccountColumns);
    return rows;
}

HoldingWrites WritesBetween(const HoldingRows& before, const HoldingRows& after) {
    HoldingWrites w;
    w.account = after.account;
    for (const auto& [year, image] : after.years) {
        if (!image.found) continue;
        const auto was = before.years.find(year);
        if (was == before.years.end() || !was->second.found) {
            HoldingWrites::Row made;
            made.year = year;
            made.made = true;
            made.madeRow = image;
            w.rows.push_back(std::move(made));
            continue;
        }
        HoldingWrites::Row row = Differences(year, was->second, image);
        if (!row.after.isEmpty()) w.rows.push_back(std::move(row));
    }
    if (before.accountRow.found && after.accountRow.found) {
        HoldingWrites::Row row = Differences(0, before.accountRow, after.accountRow);
        if (!row.after.isEmpty()) w.rows.push_back(std::move(row));
    }
    return w;
}

void AddLaterWrites(HoldingWrites& into, const HoldingWrites& later) {
    if (into.account != later.account) {
        into = later;
        return;
    }
    into.changes.insert(into.changes.end(), later.changes.begin(), later.changes.end());
    into.typedYear = later.typedYear;
    into.typedMonth = later.typedMonth;
    if (into.splitsFrom == 0) {
        into.splitsSeen = later.splitsSeen;
        into.splitsFrom = later.splitsFrom;
    }
    if (later.splitsFrom != 0) into.splitsSeenLast = later.splitsSeenLast;
    for (const HoldingWrites::Row& l : later.rows) {
        HoldingWrites::Row* mine = nullptr;
        for (HoldingWrites::Row& r : into.rows)
            if (r.year == l.year) mine = &r;
        if (!mine) {
            into.rows.push_back(l);
            continue;
        }
        if (mine->made) {
            // The row the first edit made: it now holds what the later edit left.
            for (const auto& [column, value] : l.after)
                for (auto& [c, v] : mine->madeRow.values)
                    if (c == column) v = value;
            continue;
        }
        for (int i = 0; i < l.after.size(); ++i) {
            const QString& column = l.after[i].first;
            bool had = false;
            ValueIn(mine->after, column, &had);
            if (!had) {
                mine->before << l.before[i];
                mine->after << l.after[i];
                continue;
            }
            for (auto& [c, v] : mine->after)
                if (c == column) v = l.after[i].second;
        }
    }
}

void FollowOtherEdit(HoldingWrites& earlier, const HoldingWrites& later) {
    if (earlier.account != later.account) return;
    for (const HoldingWrites::Row& l : later.rows)
        for (HoldingWrites::Row& mine : earlier.rows) {
            if (mine.year != l.year) continue;
            if (mine.made && !l.after.isEmpty()) KeepMadeRow(mine, earlier.changes);
            for (int i = 0; i < l.after.size(); ++i) {
                const auto& [column, value] = l.after[i];
                for (auto& [c, v] : mine.made ? mine.madeRow.values : mine.after)
                    if (c == column) v = value;
            }
        }
    // A row made with nothing of the edit's own in it is no longer the edit's to take back.
    std::erase_if(earlier.rows, [](const HoldingWrites::Row& r) { return !r.made && r.after.isEmpty(); });
}

void ForgetRowsRemoved(HoldingWrites& other, const HoldingWrites& undone) {
    if (other.account != undone.account) return;
    for (const HoldingWrites::Row& u : undone.rows)
        if (u.made)
            other.rows.erase(std::remove_if(other.rows.begin(), other.rows.end(),
                                            [&](const HoldingWrites::Row& r) { return r.year == u.year; }),
                             other.rows.end());
}

void ShareMadeRows(HoldingWrites& later, const HoldingWrites& other) {
    if (later.account != other.account) return;
    for (const HoldingWrites::Row& o : other.rows) {
        if (!o.madeBase.found) continue;
        for (HoldingWrites::Row& r : later.rows)
            if (r.year == o.year && !r.made && !r.madeBase.found) r.madeBase = o.madeBase;
    }
}

namespace {

// The month a valuation column is of (-1: none), the Accounts row's as 12.
int ValuationMonth(const QString& column, int year, const QString& base) {
    if (year == 0) return column.compare(base == QLatin1String("Price") ? QLatin1String("Price") : QLatin1String("Evaluation_Date"),
                                         Qt::CaseInsensitive) == 0 ? 12 : -1;
    if (!column.startsWith(base, Qt::CaseInsensitive)) return -1;
    bool ok = false;
    const int m = column.mid(base.size()).toInt(&ok);
    return ok && m >= 0 && m <= 12 ? m : -1;
}

} // namespace

HoldingWrites WithPricesCarriedByTheDate(const HoldingWrites& date, const HoldingWrites& price) {
    HoldingWrites w = date;
    if (date.account != price.account || date.typedYear == 0) return w;
    // The typed month's date as the undo puts it back.
    QDate typedDate;
    bool typedFound = false;
    for (const HoldingWrites::Row& r : date.rows)
        if (r.year == date.typedYear && !r.made)
            for (const auto& [column, value] : r.before)
                if (ValuationMonth(column, r.year, QStringLiteral("Eval_Date")) == date.typedMonth) {
                    typedDate = FullDateOfValue(value);
                    typedFound = true;
                }
    if (!typedFound) return w;
    for (HoldingWrites::Row& r : w.rows) {
        if (r.made) continue;
        const HoldingWrites::Row* other = nullptr;
        for (const HoldingWrites::Row& o : price.rows)
            if (o.year == r.year && !o.made) other = &o;
        if (!other) continue;
        const ColumnValues dates = r.before;
        for (const auto& [column, value] : dates) {
            const int m = ValuationMonth(column, r.year, QStringLiteral("Eval_Date"));
            if (m < 0 || (r.year == date.typedYear && m == date.typedMonth)) continue;
            if (FullDateOfValue(value) == typedDate) continue;
            for (int i = 0; i < other->after.size(); ++i) {
                const QString& priceColumn = other->after[i].first;
                if (ValuationMonth(priceColumn, r.year, QStringLiteral("Price")) != m) continue;
                bool had = false;
                ValueIn(r.after, priceColumn, &had);
                if (had) continue;
                r.before << other->before[i];
                r.after << other->after[i];
            }
        }
    }
    return w;
}

void ForgetPricesTaken(HoldingWrites& price, const HoldingWrites& taken, const HoldingWrites& date) {
    if (price.account != taken.account) return;
    for (const HoldingWrites::Row& t : taken.rows)
        for (HoldingWrites::Row& r : price.rows) {
            if (r.year != t.year || r.made) continue;
            for (const auto& [column, value] : t.after) {
                if (ValuationMonth(column, t.year, QStringLiteral("Price")) < 0) continue;
                bool own = false;
                for (const HoldingWrites::Row& d : date.rows)
                    if (d.year == t.year && !d.made) ValueIn(d.after, column, &own);
                if (own) continue;
                for (int i = int(r.after.size()) - 1; i >= 0; --i)
                    if (r.after[i].first.compare(column, Qt::CaseInsensitive) == 0) {
                        r.after.removeAt(i);
                        r.before.removeAt(i);
                    }
            }
        }
    std::erase_if(price.rows, [](const HoldingWrites::Row& r) { return !r.made && r.after.isEmpty(); });
}

TakeBack TakeBackWrites(const HoldingWrites& writes, std::vector<TakeBackDifference>* differs) {
    // Every row is read and compared before anything is written: a change another writer made
    // to any of them leaves the whole edit as it stands.
    std::vector<RowImage> now;
    bool changed = false;
    for (const HoldingWrites::Row& r : writes.rows) {
        RowImage image = r.year == 0 ? ACTSQLReadImage(writes.account, kAccountColumns)
                                     : BALSQLReadImage(writes.account, r.year, {}, ReadLock::Update);
        if (!HoldsWhatWasLeft(image, r.made ? r.madeRow.values : r.after, r.year, differs)) changed = true;
        now.push_back(std::move(image));
    }
    if (changed) return TakeBack::ChangedMeanwhile;
    for (size_t i = 0; i < writes.rows.size(); ++i) {
        const HoldingWrites::Row& r = writes.rows[i];
        const RowWrite w = r.made ? BALSQLDeleteReadRow(now[i]) : WriteChangedColumns(now[i], r.before);
        if (w.result == RowWrite::ChangedMeanwhile) return TakeBack::ChangedMeanwhile;
        if (!w.Stored()) return TakeBack::Failed;
        // The last edit on a row one of them made: the row goes when it holds again what it was
        // made as; anything else in it since (a trade, another user's value) keeps it.
        if (r.made || r.year == 0 || !r.lastThere || !r.madeBase.found) continue;
        const RowImage taken = BALSQLReadImage(writes.account, r.year, {}, ReadLock::Update);
        if (!HoldsTheMadeRow(taken, r.madeBase)) continue;
        const RowWrite gone = BALSQLDeleteReadRow(taken);
        if (gone.result == RowWrite::ChangedMeanwhile) return TakeBack::ChangedMeanwhile;
        if (!gone.Stored()) return TakeBack::Failed;
    }
    return TakeBack::Done;
}

} // namespace mv
