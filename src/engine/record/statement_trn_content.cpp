// What a statement transaction is beside its names: the bookings of the journal, in any year's
// books, that can be it by its direction, amount, check number and day, recorded under a name the
// load does not hold or recorded by nobody, paired one to one with the load's statement
// transactions (PairByContent); the names the load holds (LoadNames); and the bookings read for it.
#include "engine/record/statement_trn_account.h"

#include "data/transactions/statement_bookings_table.h"
#include "data/transactions/transactions_table.h"
#include "engine/record/existing_grid.h"
#include "engine/record/number_given_again.h"
#include "engine/record/held_at_load_marks.h"
#include "engine/rows/post_checks.h"
#include "engine/record/statement_trn.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"
#include "shell/numbers.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace mv {

namespace {

QString LikeMoney(qint64 cents) {
    return QLocale(QLocale::English).toString(double(std::llabs(cents)) / 100.0, 'f', 2);
}

// Whether a booking of that check number can be a statement transaction of that ID class: a
// check only one of its number or of none; a charge without a number any charge.
bool CheckNumberFits(qint32 idClass, qint32 checkNo) {
    if (idClass > 0) return checkNo == idClass || checkNo == 0;
    return true;
}

} // namespace

bool IsOwnIdName(const QString& name) {
    return name.startsWith(QLatin1String("F:")) || name.startsWith(QLatin1String("D:"));
}

bool DatedAsPosted(const StatementBooking& r) {
    // Only an OFX gives its statement a date: a row posted from its kept lines, which keep that
    // date and not the days it covered, is dated as posted too.
    return IsOwnIdName(r.trnId) || (r.stmtFrom.isValid() && r.stmtTo.isValid()) || r.stmtDate.isValid();
}

bool KeptWithoutItsPlace(int row) {
    return LoadedFromKeptRows() && !IsSplitAddedRow(row) && ReviewRowDated(row).isNull();
}

bool LikeOnesBookingOfDay(const TrnIdentity& t, const StatementBooking& r, qint64 whole,
                          const std::vector<StatementBooking>& all) {
    if (r.trnCents == whole) return false;
    // Kept copies of one transaction are of the whole each stands for; a kept line without its
    // whole may be a rest of one.
    if ((t.partOf || (!t.part && !LoadedFromKeptRows())) && RecordedAtAmountUnderAnotherName(r, whole, all))
        return true;
    // The record pairs by its amount with that like one: the day alone does not make it this one's.
    const bool own = IsOwnIdName(t.id);
    return std::any_of(all.begin(), all.end(), [&](const StatementBooking& o) {
        return o.brokerAcct == r.brokerAcct && o.trnDate == r.trnDate && o.trnCents == r.trnCents &&
               o.trnId != r.trnId && IsOwnIdName(o.trnId) == own && !RecordOf(t, o);
    });
}

bool RecordDayCanBe(const QDate& recordDay, bool recordOwnId, qint32 recordCheckNo, const QDate& day, bool ownId,
                    qint32 idClass, const QString& id) {
    if (!recordDay.isValid() || !day.isValid()) return false;
    if (recordDay == day) return true;
    // One statement's dates of one kind tell its transactions apart: a fee of the next week is
    // another fee. Another kind dates the same one otherwise (a QIF or CSV its own day, an OFX the
    // day posted), and a check is written days before it clears. Across the year end each year's
    // download may date it otherwise: the books of one year hold no like one of the other's days.
    const bool sameCheck = idClass > 0 && recordCheckNo == idClass;
    if (recordOwnId == ownId && !sameCheck && recordDay.year() == day.year()) return false;
    return IsWithinMatchDays(recordDay.toString(QStringLiteral("MM/dd/yyyy")), day.toString(QStringLiteral("MM/dd/yyyy")),
                             id);
}

QString BookedLikeItText(const BookedLikeIt& b) {
    QString text = QStringLiteral("transaction ") + QString::number(b.transNo) + QStringLiteral(" of ") +
                   b.date.toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" for ") + LikeMoney(b.cents);
    if (b.year != CurYear) text += QStringLiteral(" in the books of ") + QString::number(b.year);
    if (!b.postedBy.isEmpty())
        text += QStringLiteral(", posted by ") + b.postedBy;
    else if (b.recorded)
        text += QStringLiteral(", posted from a statement");
    else
        text += QStringLiteral(", booked in the suite or by another program");
    return text;
}

QString BookedLikeItTexts(const std::vector<BookedLikeIt>& bookings) {
    std::map<int, std::vector<const BookedLikeIt*>> ways;
    for (const BookedLikeIt& b : bookings)
        ways[b.way].push_back(&b);
    QStringList said;
    for (const auto& [way, of] : ways) {
        QStringList named;
        qint64 sum = 0;
        for (const BookedLikeIt* b : of) {
            named << BookedLikeItText(*b);
            sum += b->cents;
        }
        said << named.join(QStringLiteral(" and ")) +
                    (of.size() > 1 ? QStringLiteral(" (together ") + LikeMoney(sum) + QLatin1Char(')') : QString());
    }
    return said.join(QStringLiteral("; or "));
}

int BookedLikeItWays(const std::vector<BookedLikeIt>& bookings) {
    std::set<int> ways;
    for (const BookedLikeIt& b : bookings)
        ways.insert(b.way);
    return int(ways.size());
}

QString LikeQuestionOf(int head, const std::vector<BookedLikeIt>& like) {
    const bool one = BookedLikeItWays(like) == 1;
    return HeldRowWords(head) + QStringLiteral(": the books hold ") + BookedLikeItTexts(like) +
           (one ? QStringLiteral(", which may be") : QStringLiteral(", each of which may be")) +
           QStringLiteral(" this very transaction, booked under another name (a FITID the bank issued anew, the "
                          "statement in another format or with or without FITIDs) or by hand.\r\n\r\nTick it to "
                          "be posted as another transaction beside ") +
           (like.size() == 1 ? QStringLiteral("it?") : QStringLiteral("them?"));
}

TrnByContent TrnByContentOf(int head, const std::vector<int>& rows, bool ownId) {
    TrnByContent t;
    t.head = head;
    // An OFX dates it the day the bank posted it, with FITIDs or without (its statement gives the
    // days it covers, or, kept, its date); a QIF or a CSV the day it was made.
    const StatementDating dating = StatementDatingOfRow(head);
    t.ownId = ownId || dating.from.isValid() || dating.date.isValid();
    t.date = TrnCellDate(ColDate, head);
    // Lines of a split are of the whole they carry.
    t.cents = CarriedWholeOf(rows).value_or(NetCentsOf(rows));
    t.idClass = WholeIdClassOf(t.cents, head);
    t.id = t.cents > 0 ? QStringLiteral("Dep") : GetTrnCell(ColID, head).trimmed();
    return t;
}

SharedTextsNames::SharedTextsNames(const std::vector<StatementBooking>& records) {
    // Each amount booked whole under the name: two transactions. One corrected since holds only
    // the difference under its newer amount.
    QHash<QString, std::map<qint64, qint64>> bookedOf;
    for (const StatementBooking& r : records)
        if (r.trnId.startsWith(QLatin1String("N:"))) bookedOf[r.brokerAcct + QChar(0x1F) + r.trnId][r.trnCents] += r.cents;
    for (auto it = bookedOf.cbegin(); it != bookedOf.cend(); ++it)
        if (it->size() > 1 &&
            std::all_of(it->begin(), it->end(), [](const auto& amount) { return amount.first == amount.second; }))
            m_two.insert(it.key());
}

void SharedTextsNames::Own(const QString& acct, const QString& id, qint64 cents) {
    const QString name = acct + QChar(0x1F) + id;
    if (m_two.contains(name)) m_ownCents[name].insert(cents);
}

bool SharedTextsNames::OfAnother(const StatementBooking& r) const {
    const auto it = m_ownCents.constFind(r.brokerAcct + QChar(0x1F) + r.trnId);
    return it != m_ownCents.constEnd() && !it->contains(r.trnCents);
}

LoadNames::LoadNames(const std::map<int, std::vector<int>>& groups, const std::vector<StatementTrnKey>& keys,
                     const PlacedKeys& placed, const std::vector<StatementBooking>& records)
    : m_shared(records) {
    std::map<std::pair<QString, QDate>, int> unnamedOfDay; // records without an own ID, by account and day
    // A texts-and-place name recorded for two amounts named two transactions (one alone of its look
    // in its download): at a like one's place it tells nothing of which is whose.
    QHash<QString, qint64> amountOf;
    QSet<QString> twoAmounts;
    for (const StatementBooking& r : records)
        if (r.trnId.startsWith(QLatin1String("N:"))) {
            ++unnamedOfDay[{r.brokerAcct, r.trnDate}];
            const QString name = r.brokerAcct + QChar(0x1F) + r.trnId;
            const auto was = amountOf.constFind(name);
            if (was == amountOf.constEnd()) amountOf.insert(name, r.trnCents);
            else if (*was != r.trnCents) twoAmounts.insert(name);
        }
    for (const auto& [head, rows] : groups) {
        const QString key = PlacedKeyOf(placed, head, keys);
        TrnIdentity t = IdentityOf(head, rows, key);
        NameOtherYearsBooking(t, head, records);
        m_shared.Own(t.acct, t.id, t.part && t.partOf ? *t.partOf : t.cents);
        for (const QString& id : QStringList{t.id} + t.formerIds) {
            m_names.insert(t.acct + QChar(0x1F) + id);
            if (id.startsWith(QLatin1String("P:"))) m_names.insert(t.acct + QChar(0x1F) + id.right(40));
        }
        if (!t.textsId.isEmpty()) m_names.insert(t.acct + QChar(0x1F) + t.textsId);
        if (t.lone && t.id.startsWith(QLatin1String("N:"))) m_textNames.insert(t.acct + QChar(0x1F) + t.id);
        if (!t.datedIds.isEmpty()) m_dated.push_back(t);
        // A like one's name at any place is of this statement too (posted from it, or left out).
        if (t.id.startsWith(QLatin1String("N:")) && !key.isEmpty())
            if (const auto it = unnamedOfDay.find({t.acct, t.date}); it != unnamedOfDay.end()) {
                const int places = std::max(ReviewRowLikeCount(head), int(groups.size())) + it->second;
                for (int j = 1; j <= places; ++j) {
                    const QString name =
                        t.acct + QChar(0x1F) + StatementTrnIdentityOf(head, KeyAtPlace(key, j), t.date, 0).id;
                    if (name != t.acct + QChar(0x1F) + t.id && twoAmounts.contains(name)) continue;
                    m_names.insert(name);
                }
            }
    }
}

bool LoadNames::Holds(const StatementBooking& r) const {
    if (m_shared.OfAnother(r)) return false;
    if (m_names.contains(r.brokerAcct + QChar(0x1F) + r.trnId)) return true;
    if (r.trnId.startsWith(QLatin1String("P:")) && m_names.contains(r.brokerAcct + QChar(0x1F) + r.trnId.right(40)))
        return true;
    if (!r.textsId.isEmpty() && m_textNames.contains(r.brokerAcct + QChar(0x1F) + r.textsId)) return true;
    return std::any_of(m_dated.begin(), m_dated.end(), [&](const TrnIdentity& t) {
        return t.Names(r.brokerAcct, r.trnId, r.trnDate, r.trnCents, r.textsId);
    });
}

LoadNames NamesOfLoad(const std::vector<int>& heads, const std::function<std::vector<int>(int)>& rowsOf,
                      const std::vector<StatementTrnKey>& keys, const PlacedKeys& placed,
                      const std::vector<StatementBooking>& records) {
    const std::set<int> copies = EarlierCopyHeads(heads, keys);
    std::map<int, std::vector<int>> own;
    for (int head = 1; head < int(heads.size()) && head <= int(keys.size()); ++head)
        if (heads[size_t(head)] == head && !copies.count(head)) own.emplace(head, rowsOf(head));
    return LoadNames(own, keys, placed, records);
}

namespace {
// The whole cents of a plain amount's text ("-1,234.5", "12.00"), unsigned; none for any other text.
std::optional<qint64> PlainCents(QStringView text) {
    text = text.trimmed();
    if (text.startsWith(u'-')) text = text.sliced(1);
    qint64 cents = 0;
    int decimals = -1, digits = 0;
    for (const QChar c : text) {
        if (c == u',' && decimals < 0) continue;
        if (c == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < u'0' || c > u'9' || decimals >= 2 || ++digits > 15) return std::nullopt;
        cents = cents * 10 + (c.unicode() - u'0');
        if (decimals >= 0) ++decimals;
    }
    if (digits == 0) return std::nullopt;
    for (int d = std::max(decimals, 0); d < 2; ++d)
        cents *= 10;
    return cents;
}

// A day's text as "MM/dd/yyyy" reads it: its digits taken straight where it is of that form.
QDate DayOfText(const QString& text) {
    if (text.size() == 10 && text[2] == u'/' && text[5] == u'/') {
        int n[8], k = 0;
        for (int i = 0; i < 10; ++i) {
            if (i == 2 || i == 5) continue;
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9') break;
            n[k++] = c - u'0';
        }
        if (k == 8) {
            const QDate d(n[4] * 1000 + n[5] * 100 + n[6] * 10 + n[7], n[0] * 10 + n[1], n[2] * 10 + n[3]);
            if (d.isValid()) return d;
        }
    }
    return QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
}
} // namespace

std::vector<TrnOfDays> UnpairedThisYearsBookings(const QDate& from, const QDate& to,
                                                 const std::unordered_set<qint64>& wanted) {
    std::vector<TrnOfDays> out;
    if (wanted.empty()) return out;
    const auto& e = ExistingGrid();
    const QString first = from.toString(QStringLiteral("MM/dd/yyyy")), last = to.toString(QStringLiteral("MM/dd/yyyy"));
    // The amount first: most rows are of none wanted, and are left after reading it.
    const auto centsOf = [&](int col, int row) -> qint64 {
        if (e.CellEmpty(col, row)) return 0;
        // A number the grid keeps is read as it is kept.
        qint64 units = 0;
        int decimals = 0;
        if (e.CellNumberUnits(col, row, units, decimals) && decimals >= 0 && decimals <= 2)
            return std::llabs(decimals == 2 ? units : decimals == 1 ? units * 10 : units * 100);
        // A plain amount's text read where it is kept, else as the checks of posting read it.
        QStringView view;
        std::array<char16_t, 16> scratch{};
        if (e.CellTextView(col, row, view, scratch))
            if (const std::optional<qint64> cents = PlainCents(view)) return *cents;
        return std::llround(std::abs(vb::RoundHalfEven(CellNumberOf(e.CellRaw(col, row)) * 100)));
    };
    // The rows of those amounts as the matching just read them, else every row.
    std::vector<int> rows;
    const bool indexed = TakeExistingRowsOfCents(wanted, rows);
    for (int at = 1, count = indexed ? int(rows.size()) : e.DataRowCnt(); at <= count; ++at) {
        const int row = indexed ? rows[size_t(at - 1)] : at;
        if (!wanted.count(centsOf(ColDeposit, row)) && !wanted.count(centsOf(ColCharge, row))) continue;
        if (IsExistingRowMatched(row) || IsExistingRowPosted(row)) continue;
        // (The grid's dates are of one year: their texts sort as the days.)
        const QString day = GetExistingCell(ColDate, row).trimmed();
        if (from.year() == to.year() && (day < first || day > last)) continue;
        const long no = GetExistingTransNo(row);
        const QString status = GetExistingCell(ColStatus, row).trimmed();
        if (no <= 0 || status.isEmpty() || status == QLatin1String("X")) continue;
        const QString deposit = GetExistingCell(ColDeposit, row).trimmed();
        const bool isDeposit = !deposit.isEmpty() && std::abs(CellNumberOf(deposit)) >= 0.005;
        const qint64 cents = std::llround(
            std::abs(vb::RoundHalfEven((isDeposit ? CellNumberOf(deposit) : CellNumberOf(GetExistingCell(ColCharge, row))) * 100)));
        TrnOfDays t;
        t.year = qint32(CurYear);
        t.transNo = qint32(no);
        t.checkNo = IdClassOfText(GetExistingCell(ColID, row).trimmed(), isDeposit);
        t.date = DayOfText(day);
        t.cents = isDeposit ? cents : -cents;
        if (t.date.isValid() && t.cents != 0 && t.date >= from && t.date <= to) out.push_back(t);
    }
    return out;
}

std::vector<qint32> OtherYearsOfDays(const QDate& from, const QDate& to) {
    std::vector<qint32> years;
    if (!from.isValid() || !to.isValid()) return years;
    for (int y = from.year() - 1; y <= to.year() + 1; ++y)
        if (y != CurYear) years.push_back(qint32(y));
    return years;
}

std::vector<TrnOfDays> OtherYearsBookings(const QDate& from, const QDate& to) {
    return TRNSQLJournalOfDays(qint32(GetJournalNo()), OtherYearsOfDays(from, to), from, to);
}

std::map<int, std::vector<BookedLikeIt>> PairByContent(const std::vector<TrnByContent>& trns,
                                                       const std::vector<StatementBooking>& records,
                                                       const std::vector<TrnOfDays>& unrecorded,
                                                       const std::function<bool(const StatementBooking&)>& accounted) {
    std::map<int, std::vector<BookedLikeIt>> out;
    if (trns.empty()) return out;
    // What the books hold that can be a statement transaction: a transaction recorded under
    // another name, its bookings held whole as recorded; or one booking nobody recorded.
    struct Unit {
        QDate day;
        qint64 cents = 0;
        qint32 checkNo = 0;
        bool recorded = false;
        bool ownId = false; // recorded under the statement's own ID
        qint64 held = 0;
        std::vector<BookedLikeIt> bookings;
    };
    std::vector<Unit> units;
    const qint32 journal = qint32(GetJournalNo());
    std::set<std::pair<qint32, qint32>> recordedNos; // every booking a record still names
    std::map<std::tuple<QString, QString, QDate, qint64>, size_t> unitOf;
    for (const StatementBooking& r : records) {
        if (r.held || r.voided || (r.inJournal && !NumberMayBeGivenAgain(r))) recordedNos.insert({r.year, r.transNo});
        if (!r.held || r.journalNo != journal || r.trnCents == 0 || !r.trnDate.isValid() || accounted(r)) continue;
        const auto key = std::make_tuple(r.brokerAcct, r.trnId, r.trnDate, r.trnCents);
        auto it = unitOf.find(key);
        if (it == unitOf.end()) {
            it = unitOf.emplace(key, units.size()).first;
            Unit u;
            u.day = r.trnDate;
            u.cents = r.trnCents;
            u.recorded = true;
            u.ownId = DatedAsPosted(r);
            units.push_back(u);
        }
        Unit& u = units[it->second];
        if (r.nowCheckNo > 0) u.checkNo = r.nowCheckNo;
        u.held += r.cents;
        u.bookings.push_back({r.year, r.transNo, r.date, r.cents, true, r.postedBy});
    }
    // Held in part only: what is held may be parts of it, which the Post asks about.
    units.erase(std::remove_if(units.begin(), units.end(), [](const Unit& u) { return u.held != u.cents; }),
                units.end());
    for (const TrnOfDays& b : unrecorded) {
        if (b.cents == 0 || recordedNos.count({b.year, b.transNo})) continue;
        Unit u;
        u.day = b.date;
        u.cents = b.cents;
        u.checkNo = b.checkNo > 0 ? b.checkNo : 0;
        u.held = b.cents;
        u.bookings.push_back({b.year, b.transNo, b.date, b.cents, false, QString()});
        units.push_back(std::move(u));
    }
    if (units.empty()) return out;
    std::unordered_map<qint64, std::vector<size_t>> unitsOf;
    for (size_t j = 0; j < units.size(); ++j)
        unitsOf[units[j].cents].push_back(j);
    // Every statement transaction with every booking it can be: the nearest day first, of one day
    // a recorded one first.
    struct Pair {
        int rank;
        qint64 distance;
        size_t trn, unit;
        bool operator<(const Pair& o) const {
            return std::tie(distance, rank, trn, unit) < std::tie(o.distance, o.rank, o.trn, o.unit);
        }
    };
    std::vector<Pair> pairs;
    std::vector<std::vector<size_t>> canBe(trns.size());
    for (size_t i = 0; i < trns.size(); ++i) {
        const TrnByContent& t = trns[i];
        if (t.cents == 0 || !t.date.isValid()) continue;
        const auto it = unitsOf.find(t.cents);
        if (it == unitsOf.end()) continue;
        const QString day = t.date.toString(QStringLiteral("MM/dd/yyyy"));
        for (size_t j : it->second) {
            const Unit& u = units[j];
            if (!CheckNumberFits(t.idClass, u.checkNo)) continue;
            if (u.recorded ? !RecordDayCanBe(u.day, u.ownId, u.checkNo, t.date, t.ownId, t.idClass, t.id)
                           : !IsWithinMatchDays(u.day.toString(QStringLiteral("MM/dd/yyyy")), day, t.id))
                continue;
            canBe[i].push_back(j);
            pairs.push_back({u.recorded ? 0 : 1, std::llabs(u.day.daysTo(t.date)), i, j});
        }
    }
    std::sort(pairs.begin(), pairs.end());
    std::vector<int> unitTaken(units.size(), -1), trnGot(trns.size(), -1);
    for (const Pair& p : pairs)
        if (trnGot[p.trn] < 0 && unitTaken[p.unit] < 0) {
            trnGot[p.trn] = int(p.unit);
            unitTaken[p.unit] = int(p.trn);
        }
    for (size_t i = 0; i < trns.size(); ++i) {
        if (canBe[i].empty()) continue;
        std::vector<BookedLikeIt>& named = out[trns[i].head];
        if (trnGot[i] >= 0) {
            named = units[size_t(trnGot[i])].bookings;
            for (BookedLikeIt& b : named)
                b.way = trnGot[i];
            // More bookings of its whole than statement transactions they can be: those left over
            // may be it as well (the whole booked twice), never a part of it.
            for (size_t j : canBe[i]) {
                if (unitTaken[j] >= 0) continue;
                for (BookedLikeIt b : units[j].bookings)
                    if (std::find(named.begin(), named.end(), b) == named.end()) {
                        b.way = int(j);
                        named.push_back(b);
                    }
            }
            continue;
        }
        // Its like ones took every booking it can be: which is whose the books cannot tell.
        for (size_t j : canBe[i]) {
            for (BookedLikeIt b : units[j].bookings)
                if (std::find(named.begin(), named.end(), b) == named.end()) {
                    b.way = int(j);
                    named.push_back(b);
                }
        }
    }
    return out;
}

} // namespace mv
