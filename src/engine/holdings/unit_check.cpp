#include "engine/holdings/unit_check.h"

#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"
#include "data/accounts/format_classes.h"
#include "data/core/field_readers.h"
#include "data/core/table_module.h"
#include "data/transactions/lot_events.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/transactions_table.h"
#include "engine/holdings/holding_gate.h"
#include "engine/holdings/holding_rederive.h"
#include "engine/holdings/sold_record_guard.h"
#include "platform/vb/vb_number.h"
#include "shell/globals.h"
#include "shell/numbers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace mv {
namespace {

std::vector<UnitHoldingChange>& Noted() {
    static std::vector<UnitHoldingChange> noted;
    return noted;
}

// Each holding as the unit first read it (the year it read from, the rows from the year before).
struct HoldingBefore {
    int fromYear = 0;
    HoldingHistory h;
};
std::map<qint32, HoldingBefore>& Befores() {
    static std::map<qint32, HoldingBefore> befores;
    return befores;
}

// The transactions (year, number) booked by the units of the Post running, if one is.
std::set<std::pair<int, qint32>>& RunBooked() {
    static std::set<std::pair<int, qint32>> booked;
    return booked;
}
bool& PostRunning() {
    static bool running = false;
    return running;
}

// The sold records the unit made: the record and the noted change of the sale that made it.
struct SoldRecordMade {
    qint32 record = 0;
    size_t sale = 0;
};
std::vector<SoldRecordMade>& SoldRecords() {
    static std::vector<SoldRecordMade> made;
    return made;
}

// A sale the unit booked as its holding's own events make it (RederiveLot): what its sold record
// holds.
struct DerivedUnitSale {
    qint32 account = 0, transNo = 0;
    int year = 0, month = 0;
    QDate day;
    double sold = 0;          // shares
    double cost = 0, tax = 0; // its day's share of the cost and tax basis (cents)
    double proceeds = 0;      // its transaction's amount (cents)
    bool proceedsKnown = false;
};

QString Money(double cents) {
    return FormatCents(cents).trimmed();
}

UnitCheckFault TransactionFault(const QString& rule, qint32 transNo, const QString& detail) {
    UnitCheckFault f;
    f.rule = rule;
    f.transNo = transNo;
    f.detail = QStringLiteral("transaction ") + QString::number(transNo) + QLatin1Char(' ') + detail;
    return f;
}

UnitCheckFault HoldingFault(const QString& rule, qint32 account, const QString& detail) {
    UnitCheckFault f;
    f.rule = rule;
    f.account = account;
    f.detail = detail;
    return f;
}

// Every transaction's lines add up to its amount (a deposit's lines to minus it), none is on
// account 0, and one without lines of money names an account.
UnitCheckFault CheckTransactions(const QList<qint32>& transNos, const std::vector<TrnWritten>* given) {
    // A read the unit made already serves where it holds every transaction.
    std::vector<TrnWritten> read;
    if (!given || int(given->size()) != int(transNos.size())) {
        read = TRNSQLReadWritten(CurYear, transNos);
        given = &read;
    }
    for (const TrnWritten& t : *given) {
        double sum = 0;
        bool money = false;
        for (const TrnWrittenLine& line : t.lines) {
            if (line.memo) continue;
            if (line.accountNo <= 0)
                return TransactionFault(QStringLiteral("no line of a transaction is on account 0"), t.transNo,
                                        QStringLiteral("has a line of ") + Money(line.cents) +
                                            QStringLiteral(" on account ") + QString::number(line.accountNo));
            sum += line.cents;
            money = true;
        }
        if (!money) {
            if (t.accountNo <= 0)
                return TransactionFault(QStringLiteral("no line of a transaction is on account 0"), t.transNo,
                                        QStringLiteral("of ") + Money(t.cents) + QStringLiteral(" is on account ") +
                                            QString::number(t.accountNo));
            continue;
        }
        const double amount = t.checkNo == -2 ? -t.cents : t.cents;
        if (std::llround(sum) != std::llround(amount))
            return TransactionFault(QStringLiteral("every transaction's lines add up to its amount"), t.transNo,
                                    QStringLiteral("has lines adding up to ") + Money(sum) +
                                        QStringLiteral(" where its amount is ") + Money(amount));
    }
    return {};
}

QString DateText(const QDate& d) {
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

// A sale's share of its day's basis, re-derived from the holding's own events: the end of the
// sale's day is its month's figure less the month's trades dated after the day, the holding before
// the sale that less the sale's own change (`unit`, given: less the unit's trades that count before
// the sale too but its sales, which take in their day's proportion: the holding as the books held
// it before the unit), and its share of the cost round(cost x sold / held). False where the day
// holds no long holding to sell from.
struct DaysShare {
    double held = 0, cost = 0, share = 0, slack = 0;
};
// A trade the unit wrote: one of its transactions (numbers of the run's year).
bool OfUnit(const HoldingChange& t, const std::set<qint32>& unit) {
    return t.year == CurYear && unit.count(t.transNo) > 0;
}
bool ShareOfItsDay(const HoldingHistory& h, const HoldingChange& sale, const std::vector<HoldingChange>& trades,
                   const std::set<qint32>* unit, DaysShare& out) {
    HoldingPosition after;
    for (const HoldingChange& t : trades) {
        if (&t == &sale) continue;
        const bool sameMonth = t.year == sale.year && t.month == sale.month;
        // The trades are in date order by month: none after the sale's month counts.
        if (std::make_pair(t.year, t.month) > std::make_pair(sale.year, sale.month)) break;
        if (sameMonth && t.day > sale.day) {
            after.qty += t.change.qty;
            after.cost += t.change.cost;
            after.tax += t.change.tax;
        } else if (unit && OfUnit(t, *unit) && (t.split || t.change.qty > -1e-9) &&
                   (std::make_pair(t.year, t.month) < std::make_pair(sale.year, sale.month) || sameMonth)) {
            after.qty += t.change.qty;
            after.cost += t.change.cost;
            after.tax += t.change.tax;
        }
    }
    const HoldingPosition month = h.At(sale.year, sale.month);
    out.held = std::round((month.qty - after.qty - sale.change.qty) * 1e9) / 1e9;
    const double sold = -sale.change.qty;
    if (out.held <= 1e-9 || sold > out.held + 1e-6) return false;
    out.cost = month.cost - after.cost - sale.change.cost;
    const double tax = month.tax - after.tax - sale.change.tax;
    const double ratio = std::min(1.0, sold / out.held);
    out.share = std::abs(sold - out.held) <= 1e-6 ? out.cost : std::round(out.cost * ratio);
    out.slack = 1.01 + ratio * 0.5 * (1 + (std::abs(tax) >= 1 ? std::abs(out.cost / tax) : 1));
    return true;
}

// Each sale of a long holding alone on its day (their order on a day of several is the books'
// own): one the unit booked took its day's share of the basis; one booked before it keeps the
// share it took, the unit's trades counted or not. A sale with no date is not judged here.
UnitCheckFault CheckSaleShares(qint32 account, const QString& name, const HoldingHistory& h,
                               const std::vector<HoldingChange>& trades, const std::set<qint32>& unit) {
    std::map<QDate, int> onDay; // trades by day
    std::set<std::pair<int, int>> undated;
    for (const HoldingChange& t : trades) {
        ++onDay[t.day];
        if (!t.day.isValid()) undated.insert({t.year, t.month});
    }
    for (const HoldingChange& sale : trades) {
        if (sale.split || !sale.day.isValid() || sale.change.qty > -1e-9) continue;
        if (onDay[sale.day] > 1 || undated.count({sale.year, sale.month})) continue;
        DaysShare now;
        if (!ShareOfItsDay(h, sale, trades, nullptr, now)) continue;
        double took = -sale.change.cost;
        if (!OfUnit(sale, unit)) {
            // Booked before the unit: the share it holds is the one its day gave without the unit.
            DaysShare before;
            if (!ShareOfItsDay(h, sale, trades, &unit, before)) continue;
            took = before.share;
        }
        if (std::abs(took - now.share) <= now.slack) continue;
        return HoldingFault(QStringLiteral("each sale takes its day's share of the basis"), account,
                            QStringLiteral("account ") + name.trimmed() + QStringLiteral(": the sale of ") +
                                DateText(sale.day) + QStringLiteral(" (") + vb::NumberText(-sale.change.qty) +
                                QStringLiteral(" sold") +
                                (sale.transNo > 0 ? QStringLiteral(", transaction ") + QString::number(sale.transNo)
                                                  : QString()) +
                                QStringLiteral(") took ") + Money(-sale.change.cost) +
                                QStringLiteral(" of the basis where its day's share is ") + Money(now.share) +
                                QStringLiteral(" (") + vb::NumberText(now.held) + QStringLiteral(" held, ") +
                                Money(now.cost) + QStringLiteral(")"));
    }
    return {};
}

// A return of capital the unit wrote leaves its day's basis at zero or above.
UnitCheckFault CheckBasisLeft(qint32 account, const QString& name, const HoldingHistory& h,
                              const UnitHoldingChange& c, const std::vector<HoldingChange>& later) {
    if (!c.basisOnly) return {};
    const HoldingPosition day = h.OnDay(c.year, c.month, &later);
    const double side = day.qty < 0 ? -1 : 1;
    if (day.tax * side > -0.5) return {};
    return HoldingFault(QStringLiteral("a return of capital takes the basis to zero at most"), account,
                        QStringLiteral("account ") + name.trimmed() + QStringLiteral(": ") + Money(day.tax) +
                            QStringLiteral(" of basis held on ") +
                            (c.day.isValid() ? DateText(c.day) : QStringLiteral("month ") + QString::number(c.month)) +
                            QStringLiteral(" after it"));
}

QString MonthName(int year, int month) {
    return (month <= 0 ? QStringLiteral("the opening of ") : QStringLiteral("month ") + QString::number(month) +
                                                                QStringLiteral(" of ")) +
           QString::number(year);
}

// One figure of a holding as stored against what the holding as the unit found it and the unit's
// changes make it; "" when they agree (shares within the share tolerance, money within a cent for
// each change rounded into it).
QString FigureDiffers(const HoldingPosition& got, const HoldingPosition& want, int changes) {
    const double slack = 0.5 * changes + 0.01;
    if (std::abs(got.qty - want.qty) > kShareTolerance)
        return QStringLiteral("Qty ") + vb::NumberText(got.qty) + QStringLiteral(" where ") +
               vb::NumberText(want.qty);
    if (std::abs(got.cost - want.cost) > slack)
        return QStringLiteral("Cost ") + Money(got.cost) + QStringLiteral(" where ") + Money(want.cost);
    if (std::abs(got.tax - want.tax) > slack)
        return QStringLiteral("Tax basis ") + Money(got.tax) + QStringLiteral(" where ") + Money(want.tax);
    return QString();
}

// Every month from the unit's first change of the holding, every later year's rows and the
// Accounts row hold what the holding held before the unit with each of the unit's changes added
// from its month on. A holding the unit changed in a way it did not tell, or read from a later
// year than it changed, is not judged here.
UnitCheckFault CheckRowsFollowChanges(qint32 account, const QString& name, const HoldingHistory& after,
                                      const std::vector<UnitHoldingChange>& noted) {
    const auto found = Befores().find(account);
    if (found == Befores().end()) return {};
    std::vector<const UnitHoldingChange*> mine;
    std::pair<int, int> first{1 << 30, 0};
    for (const UnitHoldingChange& c : noted) {
        if (c.account != account) continue;
        if (!c.rows) return {};
        mine.push_back(&c);
        first = std::min(first, std::make_pair(c.year, std::clamp(c.month, 0, 12)));
    }
    if (mine.empty() || first.first < found->second.fromYear) return {};
    const HoldingHistory& before = found->second.h;
    const auto want = [&](int year, int month, int& count) {
        HoldingPosition p = year > 9000 ? before.accountRow : before.At(year, month);
        for (const UnitHoldingChange* c : mine) {
            if (std::make_pair(c->year, std::clamp(c->month, 0, 12)) > std::make_pair(year, month)) continue;
            p.cost += c->cost;
            p.tax += c->tax;
            p.qty += c->qty;
            ++count;
        }
        return p;
    };
    const QString where = QStringLiteral("account ") + name.trimmed() + QStringLiteral(": ");
    const QString makeIt = QStringLiteral(" (what it held before this unit and this unit's changes make it)");
    for (const HoldingYear& y : after.years) {
        if (y.year < first.first) continue;
        for (int m = y.year == first.first ? first.second : 0; m <= 12; ++m) {
            int count = 0;
            const HoldingPosition w = want(y.year, m, count);
            if (const QString d = FigureDiffers(y.months[size_t(m)], w, count); !d.isEmpty())
                return HoldingFault(QStringLiteral("every month of a holding holds what its changes make it"),
                                    account, where + MonthName(y.year, m) + QStringLiteral(" holds ") + d + makeIt);
        }
    }
    // The Accounts row moved with the latest month (a row the books held out of step before the
    // unit may stay as far out of it).
    if (!after.years.empty()) {
        int count = 0;
        const HoldingPosition w = want(1 << 20, 12, count);
        const QString d = FigureDiffers(after.accountRow, w, count);
        if (!d.isEmpty() && !FigureDiffers(after.accountRow, after.years.back().months[12], count).isEmpty())
            return HoldingFault(QStringLiteral("the Accounts row of a holding holds what its changes make it"),
                                account, where + QStringLiteral("its Accounts row holds ") + d + makeIt);
    }
    return {};
}

// The shares the unit's transactions moved in a holding are the shares its rows took, month by
// month (a complete sale's record keeps the shares it sold, and is not judged here).
UnitCheckFault CheckRowsFollowEvents(qint32 account, const QString& name, const std::vector<HoldingChange>& trades,
                                     const std::set<qint32>& unit, const std::vector<UnitHoldingChange>& noted) {
    std::map<std::pair<int, int>, double> moved, took;
    for (const UnitHoldingChange& c : noted) {
        if (c.account != account) continue;
        if (!c.rows || c.closes) return {};
        if (c.event) took[{c.year, std::clamp(c.month, 0, 12)}] += c.qty;
    }
    for (const HoldingChange& t : trades)
        if (OfUnit(t, unit)) moved[{t.year, std::clamp(t.month, 0, 12)}] += t.change.qty;
    for (const auto& [month, shares] : moved)
        took.emplace(month, 0.0);
    for (const auto& [month, shares] : took) {
        const double byLines = moved.count(month) ? moved[month] : 0.0;
        if (std::abs(byLines - shares) <= kShareTolerance) continue;
        return HoldingFault(QStringLiteral("a holding's rows move by the shares its transactions move"), account,
                            QStringLiteral("account ") + name.trimmed() + QStringLiteral(": this unit's transactions "
                                                                                       "move ") +
                                vb::NumberText(byLines) + QStringLiteral(" shares in ") +
                                MonthName(month.first, month.second) + QStringLiteral(" where its rows took ") +
                                vb::NumberText(shares));
    }
    return {};
}

bool OfUnitEvent(const LotEvent& e, const std::set<qint32>& unit) {
    return e.year == CurYear && unit.count(e.transNo) > 0;
}

// A sold record holds what its sale's day gives as the holding's own events make it: the shares
// sold, their share of the cost and of the tax basis, and the sale's proceeds (its gain, the
// proceeds less that basis). `row`: the record's Accounts row (Account_Name, Tax_Basis,
// Cost_Basis, Qty and Proceeds read). A lot sold whole that held no cost keeps its basis as its
// cost.
UnitCheckFault CheckRecordOfSale(qint32 record, const RowImage& row, const DerivedUnitSale& sale,
                                 bool whole) {
    HoldingPosition got, want;
    got.tax = std::abs(CentsFromDollars(row.Value(ACTFieldName(19)).toDouble()));
    got.cost = std::abs(CentsFromDollars(row.Value(ACTFieldName(20)).toDouble()));
    got.qty = std::abs(row.Value(ACTFieldName(21)).toDouble());
    want.tax = std::abs(sale.tax);
    want.cost = std::abs(whole && std::abs(sale.cost) < 0.5 ? sale.tax : sale.cost);
    want.qty = std::abs(sale.sold);
    QString d = FigureDiffers(got, want, 2);
    const double proceeds = std::abs(CentsFromDollars(row.Value(ACTFieldName(22)).toDouble()));
    if (d.isEmpty() && sale.proceedsKnown && std::abs(proceeds - std::abs(sale.proceeds)) > 1.01)
        d = QStringLiteral("Proceeds ") + Money(proceeds) + QStringLiteral(" where ") +
            Money(std::abs(sale.proceeds)) + QStringLiteral(" (a gain of ") + Money(proceeds - got.tax) +
            QStringLiteral(" where ") + Money(std::abs(sale.proceeds) - want.tax) + QLatin1Char(')');
    if (d.isEmpty()) return {};
    return HoldingFault(QStringLiteral("a sold record holds its sale's shares, basis and proceeds as the holding's "
                                       "events make them"),
                        record,
                        QStringLiteral("the sold record ") + TextOfValue(row.Value(ACTFieldName(3))).trimmed() +
                            QStringLiteral(" of the sale of ") +
                            (sale.day.isValid() ? DateText(sale.day) : MonthName(sale.year, sale.month)) +
                            (sale.transNo > 0 ? QStringLiteral(" (transaction ") + QString::number(sale.transNo) +
                                                    QLatin1Char(')')
                                              : QString()) +
                            QStringLiteral(" holds ") + d + QStringLiteral(" (its day's share as the events of ") +
                            ACTNameOf(sale.account).trimmed() + QStringLiteral(" make it)"));
}

// A sold record the unit made holds what its sale took from the holding: the shares sold and
// their share of the cost and tax basis; and what the sale's day gives as the holding's events
// make it (`derived`, the unit's sales re-derived), its proceeds too.
UnitCheckFault CheckSoldRecords(const std::vector<UnitHoldingChange>& noted,
                                const std::vector<DerivedUnitSale>& derived) {
    for (const SoldRecordMade& made : SoldRecords()) {
        if (made.sale >= noted.size()) continue;
        const UnitHoldingChange& sale = noted[made.sale];
        const RowImage row = ACTSQLReadImage(made.record, {3, 19, 20, 21, 22});
        if (!row.found) continue;
        HoldingPosition got;
        got.tax = std::abs(CentsFromDollars(row.Value(ACTFieldName(19)).toDouble()));
        got.cost = std::abs(CentsFromDollars(row.Value(ACTFieldName(20)).toDouble()));
        got.qty = std::abs(row.Value(ACTFieldName(21)).toDouble());
        HoldingPosition took;
        took.tax = std::abs(sale.tax);
        took.cost = std::abs(sale.cost);
        took.qty = std::abs(sale.qty);
        // The record's cost is its basis's share of the day's cost, rounded apart from the lot's.
        if (const QString d = FigureDiffers(got, took, 2); !d.isEmpty())
            return HoldingFault(QStringLiteral("a sold record holds what its sale took from the holding"),
                                made.record,
                                QStringLiteral("the sold record ") + TextOfValue(row.Value(ACTFieldName(3))).trimmed() +
                                    QStringLiteral(" of the sale of ") +
                                    (sale.day.isValid() ? DateText(sale.day) : MonthName(sale.year, sale.month)) +
                                    QStringLiteral(" holds ") + d + QStringLiteral(" (what the sale took)"));
        // The sale re-derived: the unit's sales of its lot of those shares, in the order noted.
        const auto same = [&](qint32 account, double sold) {
            return account == sale.account && std::abs(std::abs(sold) - std::abs(sale.qty)) < kShareTolerance;
        };
        int nth = 0;
        for (size_t j = 0; j < made.sale; ++j)
            if (noted[j].event && noted[j].rows && !noted[j].closes && noted[j].qty < 0 &&
                same(noted[j].account, noted[j].qty))
                ++nth;
        for (const DerivedUnitSale& d : derived)
            if (same(d.account, d.sold) && nth-- == 0) {
                if (UnitCheckFault f = CheckRecordOfSale(made.record, row, d, false); f.Any()) return f;
                break;
            }
    }
    return {};
}

// A lot the unit sold whole is its sale's record: from that sale's month on its rows keep what the
// sale sold. Re-derived as the holding its events make it, those months hold what the lot held
// before the unit with the unit's own lines from the month on (the sale taking the lot to none).
void HeldWithoutItsRecord(qint32 account, const UnitHoldingChange& closing,
                          const std::vector<LotEvent>& events, const std::set<qint32>& unit, HoldingHistory& h) {
    // Not read before a write of its rows: the unit wrote none, and they are as it found them.
    const auto found = Befores().find(account);
    const HoldingHistory before = found == Befores().end() ? h : found->second.h;
    const std::pair<int, int> from{closing.year, std::clamp(closing.month, 0, 12)};
    const auto lines = [&](std::pair<int, int> upTo) {
        HoldingPosition p;
        for (const LotEvent& e : events)
            if (OfUnitEvent(e, unit) && std::make_pair(e.year, std::clamp(e.month, 0, 12)) <= upTo) {
                p.qty += e.qty;
                p.cost += e.cents;
                p.tax += e.tax;
            }
        return p;
    };
    const auto take = [](HoldingPosition& to, const HoldingPosition& held, const HoldingPosition& moved) {
        to.qty = std::round((held.qty + moved.qty) * 1e9) / 1e9;
        to.cost = held.cost + moved.cost;
        to.tax = held.tax + moved.tax;
    };
    for (HoldingYear& y : h.years)
        for (int m = 0; m <= 12; ++m)
            if (std::make_pair(y.year, m) >= from)
                take(y.months[size_t(m)], before.At(y.year, m), lines({y.year, m}));
    take(h.accountRow, before.accountRow, lines({1 << 30, 12}));
}

// A split changes only its own account's lots: each lot a split of the unit wrote is one whose
// other transactions are of that split's journal (a lot no other transaction names is kept by
// hand, and counts as its own). One statement, for the lots of the unit's splits.
UnitCheckFault CheckSplitLotsOwn(const std::map<qint32, std::vector<HoldingChange>>& trades,
                                 const std::set<qint32>& unit, const std::vector<TrnWritten>& written) {
    std::map<qint32, qint32> journalOf;
    for (const TrnWritten& t : written)
        journalOf[t.transNo] = t.journalNo;
    std::vector<std::pair<qint32, const HoldingChange*>> splitLots;
    std::vector<qint32> lots;
    for (const auto& [account, list] : trades)
        for (const HoldingChange& t : list)
            if (t.split && OfUnit(t, unit) && journalOf.count(t.transNo) && journalOf[t.transNo] > 0) {
                splitLots.push_back({account, &t});
                if (std::find(lots.begin(), lots.end(), account) == lots.end()) lots.push_back(account);
            }
    if (splitLots.empty()) return {};
    const std::map<qint32, std::set<qint32>> journals =
        TRNSQLJournalsOfAccounts(lots, CurYear, QList<qint32>(unit.begin(), unit.end()));
    for (const auto& [account, t] : splitLots) {
        const auto it = journals.find(account);
        const qint32 journal = journalOf[t->transNo];
        if (it == journals.end() || it->second.count(journal)) continue;
        QStringList others;
        for (const qint32 j : it->second)
            others << QString::number(j);
        return HoldingFault(QStringLiteral("a split changes only its own account's lots"), account,
                            QStringLiteral("the split of ") + DateText(t->day) + QStringLiteral(" (transaction ") +
                                QString::number(t->transNo) + QStringLiteral(", journal ") +
                                QString::number(journal) + QStringLiteral(") changed account ") +
                                ACTNameOf(account).trimmed() + QStringLiteral(", a lot of journal ") +
                                others.join(QStringLiteral(", ")));
    }
    return {};
}

QString EventText(const LotEvent& e, const QString& what) {
    return what + QStringLiteral(" of ") +
           (e.day.isValid() ? DateText(e.day) : MonthName(e.year, e.month)) +
           (e.transNo > 0 ? QStringLiteral(" (transaction ") + QString::number(e.transNo) + QLatin1Char(')')
                          : QString());
}

// Whether one of the lines of the transaction, other than the lot's own, holds the amount (its size).
bool HasLineOf(const TrnWritten& t, qint32 lot, double cents) {
    if (std::abs(cents) < 0.5) return true;
    for (const TrnWrittenLine& line : t.lines)
        if (!line.memo && line.accountNo != lot && std::abs(std::abs(line.cents) - std::abs(cents)) < 1.01)
            return true;
    return false;
}

// The holding re-derived from its own events in date order, from the month of the unit's first
// change on (RederiveLot): each sale the unit booked took its day's share of the cost and of the
// tax basis, and its lines book the gain as its proceeds less that basis (and the cost less the
// basis as unrealised); each split the unit booked left the lot its day's shares times the ratio,
// its fraction paid in cash taking its share of the basis, the gain on it the cash less that. A
// sale booked before the unit that took its day's share as the books held it before the unit must
// still hold it with the unit's changes: one the unit's value typed, buy, return of capital or
// split comes before is refused (not a fault: the sale is to be posted again after it), naming
// the sale. So is a split's fraction paid in cash booked before the unit whose share of the cost
// or of the tax basis the unit moves, named as that split.
UnitCheckFault CheckRederived(qint32 account, const QString& name, const HoldingHistory& h, int fromYear,
                              const std::vector<LotEvent>& all, const std::set<qint32>& unit,
                              const std::vector<UnitHoldingChange>& noted, const std::vector<TrnWritten>* written,
                              std::vector<DerivedUnitSale>& derived) {
    std::vector<LotEvent> events;
    for (const LotEvent& e : all)
        if (e.year >= fromYear) events.push_back(e);
    if (events.empty()) return {};
    // The unit's events and those of its Post are of a later Post than the others.
    std::vector<int> post;
    for (const LotEvent& e : events)
        post.push_back(OfUnitEvent(e, unit) || RunBooked().count({e.year, e.transNo}) ? 1 : 0);
    const DerivedLot now = RederiveLot(h, events, post);
    const QString where = QStringLiteral("account ") + name.trimmed() + QStringLiteral(": ");
    const auto writtenOf = [&](qint32 transNo) -> const TrnWritten* {
        if (!written) return nullptr;
        for (const TrnWritten& t : *written)
            if (t.transNo == transNo) return &t;
        return nullptr;
    };
    // A sale booked before the unit holds its day's share within the cents rounded since the
    // unit's first event: each sale or fraction paid in cash from there up to it rounded its share
    // by up to half a cent, carried into the later share at most whole (an earlier sale at the
    // day's average leaves the average per share as it was, but for that rounding).
    size_t firstOfUnit = events.size();
    for (size_t k = 0; k < events.size() && firstOfUnit == events.size(); ++k)
        if (OfUnitEvent(events[k], unit)) firstOfUnit = k;
    const auto roundingSlack = [&](size_t upTo) {
        double slack = 1.01;
        for (size_t k = firstOfUnit; k < upTo; ++k)
            if (events[k].sale || (events[k].split && std::abs(events[k].cents) >= 0.5)) slack += 0.5;
        return slack;
    };
    std::vector<size_t> changed; // sales booked before the unit whose share is no longer their day's
    for (const DerivedSale& s : now.sales) {
        const LotEvent& e = events[s.event];
        if (!OfUnitEvent(e, unit)) {
            const double slack = roundingSlack(s.event);
            if (std::abs(-e.cents - s.costShare) > slack || std::abs(-e.tax - s.taxShare) > slack)
                changed.push_back(s.event);
            continue;
        }
        const QString sale = where + EventText(e, QStringLiteral("the sale")) + QStringLiteral(" of ") +
                             vb::NumberText(-e.qty);
        const QString day = QStringLiteral(" (") + vb::NumberText(s.held) + QStringLiteral(" held, ");
        if (!s.costOk)
            return HoldingFault(QStringLiteral("each sale takes its day's share of the basis"), account,
                                sale + QStringLiteral(" took ") + Money(-e.cents) +
                                    QStringLiteral(" of the cost where its day's share is ") + Money(s.costShare) +
                                    day + Money(s.cost) + QStringLiteral(")"));
        if (!s.taxOk)
            return HoldingFault(QStringLiteral("each sale takes its day's share of the tax basis"), account,
                                sale + QStringLiteral(" took ") + Money(-e.tax) +
                                    QStringLiteral(" of the tax basis where its day's share is ") +
                                    Money(s.taxShare) + day + Money(s.tax) + QStringLiteral(")"));
        DerivedUnitSale d{account, e.transNo, e.year, e.month, e.day, -e.qty, s.costShare, s.taxShare};
        if (const TrnWritten* t = writtenOf(e.transNo)) {
            d.proceeds = t->cents;
            d.proceedsKnown = true;
        }
        derived.push_back(d);
        if (const TrnWritten* t = writtenOf(e.transNo)) {
            const double gain = t->cents - (-e.tax), unrealised = -e.cents - (-e.tax);
            if (!HasLineOf(*t, account, gain) || !HasLineOf(*t, account, unrealised))
                return HoldingFault(QStringLiteral("a sale's gain is its proceeds less its basis"), account,
                                    sale + QStringLiteral(" has no line of its gain ") + Money(gain) +
                                        QStringLiteral(" (proceeds ") + Money(t->cents) +
                                        QStringLiteral(" less the tax basis ") + Money(-e.tax) +
                                        (std::abs(unrealised) >= 0.5
                                             ? QStringLiteral(") or of the cost less the basis ") + Money(unrealised)
                                             : QStringLiteral(")")));
        }
    }
    // Those booked before the unit paying a fraction in cash: its share of the cost is its lot
    // line's, of the tax basis its gain's (judged against the day as it was before the unit).
    std::vector<size_t> changedSplits, cashSplits;
    for (const DerivedSplit& d : now.splits) {
        const LotEvent& e = events[d.event];
        if (!OfUnitEvent(e, unit)) {
            if (d.fraction > 0) cashSplits.push_back(d.event);
            if (d.fraction > 0 && std::abs(-e.cents - d.costShare) > roundingSlack(d.event))
                changedSplits.push_back(d.event);
            continue;
        }
        const QString split = where + EventText(e, QStringLiteral("the split"));
        if (!d.costOk)
            return HoldingFault(QStringLiteral("a fraction paid in cash takes its share of the basis"), account,
                                split + QStringLiteral(" took ") + Money(-e.cents) +
                                    QStringLiteral(" of the cost for ") +
                                    vb::NumberText(d.fraction) + QStringLiteral(" paid in cash where its share is ") +
                                    Money(d.costShare) + QStringLiteral(" (") + vb::NumberText(d.held) +
                                    QStringLiteral(" held, ") + vb::NumberText(d.whole) +
                                    QStringLiteral(" after the ratio)"));
        // The gain on a fraction is the cash less its basis: judged where the split paid one lot.
        const TrnWritten* t = d.fraction > 0 ? writtenOf(e.transNo) : nullptr;
        int lots = 0;
        if (t)
            for (const TrnWrittenLine& line : t->lines)
                if (!line.memo && std::abs(line.cents) >= 0.5) ++lots;
        if (t && std::abs(-e.cents - d.taxShare) < 0.5 && lots <= 2 && !HasLineOf(*t, account, t->cents - d.taxShare))
            return HoldingFault(QStringLiteral("a fraction paid in cash is sold for that cash"), account,
                                split + QStringLiteral(" paid ") + Money(t->cents) + QStringLiteral(" for ") +
                                    vb::NumberText(d.fraction) + QStringLiteral(" with no line of its gain ") +
                                    Money(t->cents - d.taxShare));
    }
    // A return of capital booked before the unit holds its day's basis: one beyond it (it booked a
    // gain) took all of it, one within it leaves it at zero or above.
    const auto returnHolds = [](const std::vector<LotEvent>& all, const DerivedReturn& r) {
        const double taken = -all[r.event].tax;
        const bool beyond = std::abs(all[r.event].amount) - taken >= 1;
        return beyond ? std::abs(r.tax - taken) <= 1.01 : r.tax - taken >= -1.01;
    };
    std::vector<size_t> returns; // those whose day's basis is no longer what they took
    for (const DerivedReturn& r : now.returns)
        if (!OfUnitEvent(events[r.event], unit) && !returnHolds(events, r)) returns.push_back(r.event);
    if (changed.empty() && returns.empty() && cashSplits.empty()) return {};
    // A value typed, a trade (a sale too: with a buy between, a later sale's share of what is left
    // is another) or a split the unit booked may move a later sale's share.
    bool reprices = false;
    for (const UnitHoldingChange& c : noted)
        reprices = reprices || (c.account == account && !c.event);
    for (const LotEvent& e : events)
        reprices = reprices || (OfUnitEvent(e, unit) && !e.split);
    for (const DerivedSplit& d : now.splits)
        reprices = reprices || OfUnitEvent(events[d.event], unit);
    if (!reprices) return {};
    // Of those, one that held its day's share before the unit: the unit's change moved it.
    const auto found = Befores().find(account);
    if (found == Befores().end()) return {};
    std::vector<LotEvent> before;
    for (const LotEvent& e : events)
        if (!OfUnitEvent(e, unit)) before.push_back(e);
    const DerivedLot was = RederiveLot(found->second.h, before);
    for (const size_t k : changed) {
        const LotEvent& e = events[k];
        const auto it = std::find_if(was.sales.begin(), was.sales.end(), [&](const DerivedSale& s) {
            return before[s.event].transNo == e.transNo && before[s.event].year == e.year;
        });
        if (it == was.sales.end() || !it->costOk || !it->taxOk) continue;
        const auto n =
            std::find_if(now.sales.begin(), now.sales.end(), [&](const DerivedSale& s) { return s.event == k; });
        // Moved by the unit no more than the cents rounded since its first event: a cent the sale
        // stood off its share before the unit is carried, not a move.
        if (n != now.sales.end() && std::abs(n->costShare - it->costShare) <= roundingSlack(k) &&
            std::abs(n->taxShare - it->taxShare) <= roundingSlack(k))
            continue;
        // Told as the Post's gate tells a trade dated before a booked sale.
        UnitCheckFault f = HoldingFault(
            QStringLiteral("a sale takes its day's share whatever the order of posting"), account,
            name.trimmed() + QStringLiteral(": the sale of ") +
                (e.day.isValid() ? DateText(e.day) : MonthName(e.year, e.month)) + QStringLiteral(" (") +
                vb::NumberText(-e.qty) + QStringLiteral(" sold), transaction ") + QString::number(e.transNo) +
                QStringLiteral(", is booked after this change and took its share of the basis without it: ") +
                Money(-e.cents) + QStringLiteral(" of the cost and ") + Money(-e.tax) +
                QStringLiteral(" of the tax basis, where its day's share is now ") + Money(n->costShare) +
                QStringLiteral(" and ") + Money(n->taxShare) + QStringLiteral(" (") + vb::NumberText(n->held) +
                QStringLiteral(" held). To book this change, void that sale in the books, book this change, then "
                               "post the sale again"));
        f.refusal = true;
        return f;
    }
    for (const size_t k : cashSplits) {
        const LotEvent& e = events[k];
        const auto it = std::find_if(was.splits.begin(), was.splits.end(), [&](const DerivedSplit& d) {
            return before[d.event].transNo == e.transNo && before[d.event].year == e.year;
        });
        if (it == was.splits.end()) continue;
        const auto n =
            std::find_if(now.splits.begin(), now.splits.end(), [&](const DerivedSplit& d) { return d.event == k; });
        // The cost its lot line took, or the tax basis its gain took (a value typed for a month
        // before it moves that alone): the unit's change moved its day's share. A tax basis typed
        // (or taken back) from a month's start up to the split's month moves its day's by as much.
        const bool cost = it->costOk && std::find(changedSplits.begin(), changedSplits.end(), k) != changedSplits.end();
        double typedTax = 0;
        for (const UnitHoldingChange& c : noted)
            if (c.account == account && c.rows && !c.event &&
                std::make_pair(c.year, c.month) <= std::make_pair(e.year, std::clamp(e.month, 0, 12)))
                typedTax += c.tax;
        const double taxShare = std::abs(typedTax) >= 0.5 && n->whole > 0
                                    ? std::round((it->tax + typedTax) * n->fraction / n->whole)
                                    : n->taxShare;
        const bool tax = std::abs(taxShare - it->taxShare) > roundingSlack(k);
        if (!cost && !tax) continue;
        UnitCheckFault f = HoldingFault(
            QStringLiteral("a fraction paid in cash takes its day's share whatever the order of posting"), account,
            name.trimmed() + QStringLiteral(": the split of ") +
                (e.day.isValid() ? DateText(e.day) : MonthName(e.year, e.month)) + QStringLiteral(" (") +
                vb::NumberText(n->fraction) + QStringLiteral(" paid in cash), transaction ") +
                QString::number(e.transNo) +
                QStringLiteral(", is booked after this change and took its share of the basis without it: ") +
                (cost ? Money(-e.cents) + QStringLiteral(" of the cost, where its day's share is now ") +
                            Money(n->costShare)
                      : Money(it->taxShare) + QStringLiteral(" of the tax basis, where its day's share is now ") +
                            Money(taxShare)) +
                QStringLiteral(" (") + vb::NumberText(n->held) +
                QStringLiteral(" held). To book this change, void that split in the books, book this change, then "
                               "post the split again"));
        f.refusal = true;
        return f;
    }
    for (const size_t k : returns) {
        const LotEvent& e = events[k];
        const auto it = std::find_if(was.returns.begin(), was.returns.end(), [&](const DerivedReturn& r) {
            return before[r.event].transNo == e.transNo && before[r.event].year == e.year;
        });
        if (it == was.returns.end() || !returnHolds(before, *it)) continue;
        const auto n = std::find_if(now.returns.begin(), now.returns.end(),
                                    [&](const DerivedReturn& r) { return r.event == k; });
        const bool beyond = std::abs(e.amount) + e.tax >= 1;
        UnitCheckFault f = HoldingFault(
            QStringLiteral("a return of capital takes its day's basis whatever the order of posting"), account,
            name.trimmed() + QStringLiteral(": the return of capital of ") +
                (e.day.isValid() ? DateText(e.day) : MonthName(e.year, e.month)) + QStringLiteral(" (") +
                Money(std::abs(e.amount)) + QStringLiteral("), transaction ") + QString::number(e.transNo) +
                QStringLiteral(", is booked after this change and took its share of the basis without it: ") +
                Money(-e.tax) + (beyond ? QStringLiteral(", all of its day's basis then,") : QString()) +
                QStringLiteral(" where its day's basis is now ") + Money(n->tax) +
                QStringLiteral(". To book this change, void that return of capital in the books, book this change, "
                               "then post the return of capital again"));
        f.refusal = true;
        return f;
    }
    return {};
}

UnitCheckFault CheckHoldings(const std::set<qint32>& unit, const std::vector<TrnWritten>* written) {
    const std::vector<UnitHoldingChange> noted = Noted();
    if (noted.empty()) return {};
    std::vector<qint32> accounts;
    int fromYear = noted.front().year, fromMonth = noted.front().month;
    QDate after;
    bool fromMonthStart = false;
    for (const UnitHoldingChange& c : noted) {
        if (std::find(accounts.begin(), accounts.end(), c.account) == accounts.end()) accounts.push_back(c.account);
        if (std::make_pair(c.year, c.month) < std::make_pair(fromYear, fromMonth)) {
            fromYear = c.year;
            fromMonth = c.month;
        }
        if (!c.day.isValid()) fromMonthStart = true;
        else if (!after.isValid() || c.day < after) after = c.day;
    }
    if (fromMonthStart || !after.isValid()) after = QDate(1900, 1, 1);
    // The trades of every holding the unit changed, dated from its earliest change on: one read.
    // `trades` keeps those after that day, `sales` those of the day too (the sales judged).
    // `events`: every event of the first month too, for the re-derivation of each holding.
    std::map<qint32, std::vector<HoldingChange>> trades, sales;
    std::map<qint32, std::vector<LotEvent>> events;
    for (const LotEvent& c :
         TRNSQLLotEventsAfter(fromYear, std::clamp(fromMonth, 0, 12), QDate(1900, 1, 1), accounts)) {
        events[c.accountNo].push_back(c);
        if (c.year == fromYear && c.month == std::clamp(fromMonth, 0, 12) && (!c.day.isValid() || c.day < after))
            continue;
        HoldingChange h{c.year, c.month, {}, c.day};
        h.change.cost = h.change.tax = c.cents;
        h.change.qty = c.qty;
        h.split = c.split;
        h.transNo = c.transNo;
        sales[c.accountNo].push_back(h);
        if (c.year == fromYear && c.month == std::clamp(fromMonth, 0, 12) && c.day.isValid() && c.day <= after)
            continue;
        trades[c.accountNo].push_back(h);
    }
    std::vector<DerivedUnitSale> derived; // the unit's sales as their lots' events make them
    for (const qint32 account : accounts) {
        int year = 1 << 30;
        for (const UnitHoldingChange& c : noted)
            if (c.account == account) year = std::min(year, c.year);
        const HoldingHistory h = BALSQLReadHolding(account, year);
        // The figures of a record of a complete sale too, in the same read.
        const RowImage row = ACTSQLReadImage(account, {3, 10, 12, 19, 20, 21, 22});
        const QString name = TextOfValue(row.Value(ACTFieldName(3)));
        const qint16 format = qint16(LongOfValue(row.Value(ACTFieldName(10))));
        const QDate sold = FullDateOfValue(row.Value(ACTFieldName(12)));
        // The unit's own complete sale of the holding, the last one noted (none: -1).
        int closing = -1;
        for (size_t i = 0; i < noted.size(); ++i)
            if (noted[i].account == account && noted[i].closes) closing = int(i);
        for (size_t i = 0; i < noted.size(); ++i) {
            const UnitHoldingChange& c = noted[i];
            if (c.account != account) continue;
            // Into the record of a complete sale: only that sale itself, and what the unit wrote
            // before it.
            if (int(i) > closing && row.found &&
                SideOfCompleteSale(format, sold, c.year, c.month, c.day) != SaleSide::None)
                return HoldingFault(
                    QStringLiteral("nothing but its own sale is written into the record of a complete sale"), account,
                    CompleteSaleText(name, sold) + QStringLiteral(", and a change of ") +
                        (c.day.isValid() ? c.day.toString(QStringLiteral("MM/dd/yyyy"))
                                         : QStringLiteral("month ") + QString::number(c.month) +
                                               QStringLiteral(" of ") + QString::number(c.year)) +
                        QStringLiteral(" was written into its record"));
            std::vector<HoldingChange> later;
            for (const HoldingChange& t : trades[account]) {
                if (std::make_pair(t.year, t.month) < std::make_pair(c.year, c.month)) continue;
                if (t.year == c.year && t.month == c.month && c.day.isValid() && t.day.isValid() && t.day <= c.day)
                    continue;
                later.push_back(t);
            }
            // What the unit's changes of the holding dated up to that day added together: the day's
            // holding less them is what the books held that day before the unit (a sale the unit
            // booked days before a split it made up for is not the day's own side).
            double unitShares = 0;
            for (const UnitHoldingChange& o : noted) {
                if (o.account != account) continue;
                const bool earlierMonth = std::make_pair(o.year, o.month) < std::make_pair(c.year, c.month);
                const bool sameMonth = o.year == c.year && o.month == c.month;
                if (earlierMonth || (sameMonth && (o.day == c.day || !o.day.isValid() ||
                                                   (c.day.isValid() && o.day <= c.day))))
                    unitShares += o.shares;
            }
            const DayChange change{c.day, c.shares, c.closes, c.basisOnly};
            if (const QString why = HoldingLeftRefusal(h, c.year, c.month, change, unitShares, later); !why.isEmpty())
                return HoldingFault(c.basisOnly ? QStringLiteral("a change of the basis alone stands on shares held "
                                                                 "on its day")
                                    : c.closes ? QStringLiteral("a complete sale has nothing held or traded after it")
                                               : QStringLiteral("a holding stays on its side of zero on every day "
                                                                "from a change on"),
                                    account, why);
            if (UnitCheckFault f = CheckBasisLeft(account, name, h, c, later); f.Any()) return f;
        }
        if (UnitCheckFault f = CheckRowsFollowChanges(account, name, h, noted); f.Any()) return f;
        if (!unit.empty())
            if (UnitCheckFault f = CheckRowsFollowEvents(account, name, sales[account], unit, noted); f.Any())
                return f;
        // A sold record keeps what its sale sold: only a live holding's sales are shares of it.
        if (row.found && !IsSoldFt(format))
            if (UnitCheckFault f = CheckSaleShares(account, name, h, sales[account], unit); f.Any()) return f;
        // A lot the unit sold whole is re-derived without what its record keeps, and the record
        // holds what its sale's day gives.
        if (!row.found) continue;
        HoldingHistory held = h;
        if (IsSoldFt(format)) {
            if (closing < 0) continue;
            HeldWithoutItsRecord(account, noted[size_t(closing)], events[account], unit, held);
        }
        const size_t derivedBefore = derived.size();
        if (UnitCheckFault f =
                CheckRederived(account, name, held, year, events[account], unit, noted, written, derived);
            f.Any())
            return f;
        if (!IsSoldFt(format)) continue;
        // The record is of the unit's last sale of the lot.
        qint32 last = 0;
        for (const LotEvent& e : events[account])
            if (e.sale && OfUnitEvent(e, unit)) last = e.transNo;
        for (size_t k = derivedBefore; k < derived.size(); ++k)
            if (derived[k].transNo == last && last > 0) {
                if (UnitCheckFault f = CheckRecordOfSale(account, row, derived[k], true); f.Any()) return f;
                break;
            }
    }
    if (UnitCheckFault f = CheckSoldRecords(noted, derived); f.Any()) return f;
    if (written && !unit.empty())
        if (UnitCheckFault f = CheckSplitLotsOwn(sales, unit, *written); f.Any()) return f;
    return {};
}

} // namespace

PostRunScope::PostRunScope() {
    RunBooked().clear();
    PostRunning() = true;
}

PostRunScope::~PostRunScope() {
    RunBooked().clear();
    PostRunning() = false;
}

void BeginUnitWrites() {
    Noted().clear();
    Befores().clear();
    SoldRecords().clear();
}

void NoteUnitHoldingBefore(const HoldingHistory& before, int fromYear) {
    if (before.account <= 0 || Befores().count(before.account)) return;
    Befores()[before.account] = {fromYear, before};
}

void NoteUnitSoldRecord(qint32 record, qint32 parent) {
    for (size_t i = Noted().size(); i-- > 0;)
        if (Noted()[i].account == parent) {
            if (Noted()[i].rows) SoldRecords().push_back({record, i});
            return;
        }
}

void NoteUnitHoldingChange(const UnitHoldingChange& change) {
    Noted().push_back(change);
}

QString UnitCheckFault::Text() const {
    if (refusal) return detail;
    return QStringLiteral("the books' last check before saving found that ") + rule + QStringLiteral(" does not hold (") +
           detail + QStringLiteral("), so nothing of it was saved");
}

UnitCheckFault CheckUnitWrites(const QList<qint32>& transNos, const std::vector<TrnWritten>* written) {
    std::vector<TrnWritten> read;
    if (!transNos.isEmpty() && (!written || int(written->size()) != int(transNos.size()))) {
        read = TRNSQLReadWritten(CurYear, transNos);
        written = &read;
    }
    UnitCheckFault fault = CheckTransactions(transNos, written);
    if (!fault.Any()) fault = CheckHoldings(std::set<qint32>(transNos.begin(), transNos.end()), written);
    if (!fault.Any() && PostRunning())
        for (const qint32 t : transNos)
            RunBooked().insert({CurYear, t});
    Noted().clear();
    Befores().clear();
    SoldRecords().clear();
    return fault;
}

} // namespace mv
