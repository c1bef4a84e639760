// Bookings recorded for statement transactions under names this load does not hold, and the
// bookings a Post of a row asks about as possible parts of its statement transaction: which of
// them may be the row's own under another name (a FITID given anew, the statement loaded with or
// without FITIDs, another copy of its file, an amount corrected since), and which are another
// transaction's.
#include "engine/record/booked_state.h"
#include "engine/record/other_transaction_whole.h"
#include "engine/record/statement_trn.h"

#include "engine/rows/post_checks.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "engine/rows/trn_engine.h"
#include "platform/vb/vb_number.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <set>

namespace mv::booked {

namespace {

// Of rows loaded from a kept file: how many like transactions of each look their statement held
// that the kept rows lack, made when first asked.
void MakeKeptLookLacks(BookedState& b) {
    if (b.keptLookLacksMade) return;
    b.keptLookLacksMade = true;
    if (!LoadedFromKeptRows()) return;
    // (Another user's copies an earlier version kept hold no places of their own.)
    const std::set<int> copies = EarlierCopyHeads(b.heads, b.keys);
    QHash<QString, int> held, of;
    for (int head = 1; head < int(b.heads.size()) && head <= int(b.keys.size()); ++head) {
        if (b.heads[size_t(head)] != head || copies.count(head)) continue;
        const QString look = StatementTrnLookOfKey(b.keys[size_t(head - 1)].key);
        const int n = ++held[look];
        int& like = of[look];
        like = std::max({like, n, ReviewRowLikeCount(head)});
    }
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        if (of.value(it.key()) > it.value()) b.keptLookLacks.insert(it.key(), of.value(it.key()) - it.value());
}

// Whether the books hold the whole of the record's statement transaction under its name: its
// bookings recorded for it, as they stand, make up the amount recorded.
bool BookedWhole(BookedState& b, const StatementBooking& r) {
    if (!b.recordsByDayMade) {
        b.recordsByDayMade = true;
        for (size_t i = 0; i < b.records.size(); ++i)
            b.recordsByDay[b.records[i].trnDate].push_back(i);
    }
    const auto day = b.recordsByDay.find(r.trnDate);
    if (day == b.recordsByDay.end()) return false;
    qint64 held = 0;
    for (size_t i : day->second) {
        const StatementBooking& x = b.records[i];
        if (x.held && x.brokerAcct == r.brokerAcct && x.trnId == r.trnId && x.trnCents == r.trnCents) held += x.cents;
    }
    return held == r.trnCents;
}

// The key (texts and place) of the statement transaction whose first row is `head` ("" none).
QString RowKeyOf(const BookedState& b, int head) {
    return head >= 1 && head <= int(b.keys.size()) ? b.keys[size_t(head - 1)].key : QString();
}

// Whether the bookings recorded under `r`'s name may be the row's transaction corrected since: of
// its account and day, from a statement of the same first day (the row's download, grown since)
// under the same texts-and-place name. A FITID given anew and an amount corrected again come so;
// a like transaction of another download does not. Judged by the record's bookings together (a
// corrected amount posts its difference beside the first booking), never one by one.
bool CorrectedUnderItsTexts(BookedState& b, const RunTrn& trn, const StatementBooking& r) {
    const StatementDating& dated = trn.t.dated;
    if (r.brokerAcct != trn.t.acct || r.trnDate != trn.t.date || !r.stmtFrom.isValid() || !dated.from.isValid() ||
        r.stmtFrom != dated.from)
        return false;
    const QString rowTexts = IsOwnIdName(trn.t.id) ? trn.t.textsId : trn.t.id;
    const QString recorded = TextsNameOf(r);
    if (rowTexts.isEmpty() || recorded != rowTexts) return false;
    // What its bookings hold together, as they stand: none held, nothing of it is in the books.
    qint64 net = 0;
    bool held = false;
    for (const StatementBooking& x : b.records)
        if (x.held && x.brokerAcct == r.brokerAcct && x.trnId == r.trnId && x.trnDate == r.trnDate) {
            net += x.cents;
            held = true;
        }
    return held && net != trn.t.cents;
}

} // namespace

const LoadNames& NamesOfThisLoad(BookedState& b) {
    if (!b.names) b.names.emplace(NamesOfLoad(b.heads, StatementTrnRowsOf, b.keys, b.placed, b.records));
    return *b.names;
}

bool HeldByThisLoad(BookedState& b, const StatementBooking& r) {
    return NamesOfThisLoad(b).Holds(r);
}

// Whether the statement of kept rows held a like transaction of the statement transaction's look
// that the kept rows lack: that one was posted from the statement (or left out), and a booking
// recorded under a name the kept rows do not hold is as likely its own. Where none is lacking, a
// booking recorded under another name is of no other transaction of that statement.
// Only while the statement transactions recorded under names this load does not hold, of its
// account, day and direction, are no more than the like ones lacking: one more, and one of them is
// this very one's.
bool KeptRowsLackALikeOne(BookedState& b, const StatementTrnIdentity& t, int head) {
    if (!LoadedFromKeptRows() || head < 1 || head > int(b.keys.size())) return false;
    MakeKeptLookLacks(b);
    const int lacks = b.keptLookLacks.value(StatementTrnLookOfKey(b.keys[size_t(head - 1)].key));
    if (lacks == 0) return false;
    if (!b.recordsByDayMade) {
        b.recordsByDayMade = true;
        for (size_t i = 0; i < b.records.size(); ++i)
            b.recordsByDay[b.records[i].trnDate].push_back(i);
    }
    const auto day = b.recordsByDay.find(t.date);
    if (day == b.recordsByDay.end()) return true;
    // A name without an own ID and one with it, of one amount, are taken for one transaction: the
    // statement loaded without FITIDs (a QIF or CSV of it) and with them.
    QHash<QString, qint64> withIds, withoutIds;
    for (size_t i : day->second) {
        const StatementBooking& r = b.records[i];
        if (r.brokerAcct != t.acct || (r.trnCents < 0) != (t.cents < 0) || HeldByThisLoad(b, r)) continue;
        const bool ownId =
            !r.trnId.startsWith(QLatin1String("N:")) && !r.trnId.startsWith(QLatin1String("P:"));
        (ownId ? withIds : withoutIds).insert(r.trnId, r.trnCents);
    }
    std::multiset<qint64> unpaired;
    for (qint64 cents : std::as_const(withIds))
        unpaired.insert(cents);
    int others = int(withIds.size());
    for (qint64 cents : std::as_const(withoutIds)) {
        if (const auto it = unpaired.find(cents); it != unpaired.end())
            unpaired.erase(it);
        else
            ++others;
    }
    return others <= lacks;
}

// Recorded bookings the suite's user changed since (re-dated, re-amounted), recorded under a name
// this load does not hold for a statement transaction of this account, day and amount: it may be
// this very one under another name, and is named as its own changed booking would be.
std::vector<StatementBooking> ChangedUnderAnotherName(const RunTrn& trn) {
    BookedState& b = B();
    std::vector<StatementBooking> out;
    if (KeptRowsLackALikeOne(b, trn.t, trn.head)) return out;
    if (!b.changedByDayMade) {
        b.changedByDayMade = true;
        for (size_t i = 0; i < b.records.size(); ++i)
            if (ChangedSince(b.records[i])) b.changedByDay[b.records[i].trnDate].push_back(i);
    }
    const auto day = b.changedByDay.find(trn.t.date);
    if (day == b.changedByDay.end()) return out;
    // An amount the broker corrected since comes back under another name too: one of its
    // direction is named, unless another statement transaction of this load that day is of the
    // recorded amount (more likely that one's).
    const auto anotherOfAmount = [&](qint64 cents) {
        if (const auto heads = b.headsOfDay.find(trn.t.date); heads != b.headsOfDay.end())
            for (int other : heads->second)
                if (other != trn.head && NetCentsOf(StatementTrnRowsOf(other)) == cents) return true;
        return false;
    };
    for (size_t i : day->second) {
        const StatementBooking& r = b.records[i];
        if (r.brokerAcct != trn.t.acct || HeldByThisLoad(b, r)) continue;
        if (r.trnCents == trn.t.cents ||
            (r.trnCents != 0 && (r.trnCents < 0) == (trn.t.cents < 0) && !anotherOfAmount(r.trnCents)))
            out.push_back(r);
    }
    return out;
}

// Bookings nobody recorded, on the statement transaction's day in its journal, that the matching
// does not pair whole with it or with another statement transaction: of its direction for less
// than its amount, or trading its security its way (for any shares: a split of the sale may have
// left its rows fewer than the statement's, and a sale booked by hand at the price before
// commission is no less than its amount). Each may be a part of it booked by hand; the user is
// asked, never left out of the count in silence.
std::vector<InBooks> PossiblePartsOf(const RunTrn& trn) {
    BookedState& b = B();
    std::vector<InBooks> parts;
    std::unordered_set<qint32> ownPending;
    for (const auto& p : b.pending)
        ownPending.insert(p.first);
    // A booking recorded for a statement transaction this load holds is that one's. One recorded
    // under a name this load does not hold, for a statement transaction of this account, day and
    // amount (or of its payee, at another amount), may be this very one under another name: a FITID
    // the bank gave anew, the statement loaded without FITIDs (a QIF or CSV of it) or with them,
    // another copy of its file, an amount the broker corrected. That one is asked about, whatever
    // its own amount. Kept rows hold only what was left of their statement: a
    // like one of its look they lack was posted from it, and a name they do not hold is as likely
    // that one's (a Post from the statement itself asks).
    const bool likeOnePostedFromKeptRows = KeptRowsLackALikeOne(b, trn.t, trn.head);
    // `bookedPayee`: the payee the booking recorded by `r` holds now.
    const auto UnderAnotherName = [&](const StatementBooking& r, qint32 bookedPayee) {
        if (likeOnePostedFromKeptRows) return false;
        if (r.brokerAcct != trn.t.acct || r.trnDate != trn.t.date || HeldByThisLoad(b, r)) return false;
        if (r.trnCents == trn.t.cents) return true;
        // An amount the broker corrected since comes back under another name too: of its
        // direction; unless another statement transaction of this load that day is of the
        // recorded amount, whose own it more likely is, or one booked to the payee of another
        // statement transaction of this load that day, and not to this row's: that one's
        // corrected amount.
        if ((r.trnCents < 0) != (trn.t.cents < 0)) return false;
        const auto PayeeOf = [](int head) {
            return static_cast<qint32>(vb::RoundHalfEven(TrnCellNumber(ColPayNo, head)));
        };
        // A payee the user typed on the kept row (a payee of split distributions, say) says
        // nothing of which booking is its own: the booking's payee may be the one its statement
        // gave it.
        const bool payeeTyped =
            ReviewRowTyped(trn.head).split(QLatin1Char('.')).contains(QString::number(ColPayee));
        const bool ownPayee = bookedPayee != 0 && (bookedPayee == PayeeOf(trn.head) || payeeTyped);
        // Kept rows lack what was posted from their statement, any of which may be the recorded
        // one: there only a booking to the row's payee is taken for its own.
        if (LoadedFromKeptRows() && !ownPayee) return false;
        // Only one with no booking of its own (none shown matched) can be it, and each such one
        // only one of the bookings of that amount: a like one shown in the books already, or more
        // such bookings than such transactions, leave it this one's to be asked about.
        int unbooked = 0;
        if (const auto day = b.headsOfDay.find(trn.t.date); day != b.headsOfDay.end())
            for (int other : day->second) {
                if (other == trn.head) continue;
                const std::vector<int> otherRows = StatementTrnRowsOf(other);
                if (std::any_of(otherRows.begin(), otherRows.end(),
                                [](int x) { return IsRowMatched(x) && !IsRowPosted(x); }))
                    continue;
                if (NetCentsOf(otherRows) == r.trnCents) ++unbooked;
                if (!ownPayee && bookedPayee != 0 && PayeeOf(other) == bookedPayee) return false;
            }
        if (unbooked == 0) return true;
        // The transactions those bookings were recorded for: a name without an own ID and one
        // with it are taken for one (the statement loaded without FITIDs and with them).
        QSet<QString> withIds, withoutIds;
        for (const StatementBooking& x : b.records)
            if (x.held && x.brokerAcct == trn.t.acct && x.trnDate == trn.t.date && x.trnCents == r.trnCents &&
                !HeldByThisLoad(b, x))
                (x.trnId.startsWith(QLatin1String("N:")) || x.trnId.startsWith(QLatin1String("P:")) ? withoutIds
                                                                                                    : withIds)
                    .insert(x.trnId);
        return std::max(withIds.size(), withoutIds.size()) > unbooked;
    };
    const auto RecordedUnderAnotherName = [&](qint32 n) {
        const auto it = b.heldRecordOf.find(n);
        if (it == b.heldRecordOf.end()) return false;
        const auto in = b.inBooksOf.find(n);
        return UnderAnotherName(b.records[it->second], in != b.inBooksOf.end() ? in->second.payNo : 0);
    };
    const auto RecordedForAnother = [&](qint32 n) {
        return b.recordedNos.count(n) && !RecordedUnderAnotherName(n);
    };
    const auto nobodys = [&](qint32 n) {
        // A transaction the grid shows paired is the pair's only while the books hold it as shown
        // (a number given again to another booking is not). What this window booked since its load
        // is its rows', whether or not the books keep a record of it.
        const bool paired = b.matchedNos.count(n) && !b.changedNos.count(n);
        return !b.taken.count(n) && !paired && !ownPending.count(n) && !Window().own.count(n) &&
               !RecordedForAnother(n);
    };
    const auto mark = [&](InBooks k) {
        if (!k.year) k.recordedElsewhere = b.recordedNos.count(k.transNo) > 0;
        parts.push_back(k);
    };
    const qint64 whole = std::llabs(trn.t.cents);
    const qint32 idClass = WholeIdClassOf(trn.t.cents, trn.head);
    const qint32 rowPayee = KnownPayeeOfRow(trn.head);
    std::vector<qint64> others;
    bool othersRead = false;
    // Nothing books beyond its whole: beside what its own record holds of it (a line of a split
    // posted), a booking beyond the rest is no part of it. Read when first asked; a line paired
    // whole leaves the rest to the Post's cap.
    std::optional<qint64> rest;
    const auto beyondTheRest = [&](const InBooks& k) {
        if (!rest) {
            const BooksHeld held = HeldOf(trn.head, trn.rows, trn.t, b.records, &b.pendingRecords);
            rest = held.whole ? whole : whole - (trn.t.cents < 0 ? -held.cents : held.cents);
        }
        return k.cents > *rest;
    };
    // The records of a transaction corrected since already named by one of their bookings.
    QSet<QString> correctedNamed;
    // A booking of the day: `record` the one that holds it as recorded under another name, if any.
    const auto judge = [&](const InBooks& k, const StatementBooking* record) {
        // One recorded under another name for a statement transaction of this day and amount
        // is as likely this one's as a like one's near it: asked about, never passed over,
        // whatever its size and sign (a split's lines may be of both signs).
        if (record) {
            // But a booking beyond its amount, recorded at another amount under a name of the
            // kind of its own (two FITIDs, or two texts of one day) from a statement of another
            // date, is another transaction's: no part of it, nor it corrected.
            const StatementBooking& r = *record;
            if (r.trnCents != trn.t.cents && k.cents >= whole && IsOwnIdName(r.trnId) == IsOwnIdName(trn.t.id) &&
                r.stmtDate.isValid() && trn.t.dated.date.isValid() && r.stmtDate != trn.t.dated.date) {
                // Unless its record's bookings may be this one corrected since, under a name given
                // anew: then one of them is named as the transaction itself, the rest passed over.
                if (CorrectedUnderItsTexts(b, trn, r) && !correctedNamed.contains(r.trnId)) {
                    correctedNamed.insert(r.trnId);
                    InBooks named = k;
                    named.whole = true;
                    mark(named);
                }
                return;
            }
            // Nor, under the other kind of name, a booking of a transaction of another amount
            // beyond this one's whole whose bookings in the books make up that whole (booked
            // whole, or all its split's lines): nothing books beyond its whole, so none of them
            // is a part of this one. Only a statement from the same first day (the same download
            // given again, or grown since) can give it corrected, and is asked about; one of
            // other days, or giving none (a QIF), gives another transaction.
            // A newer statement that covers the day, though, gave all of that day's transactions:
            // this older one's may be one of them at its earlier amount, and is asked about.
            const bool ranges = r.stmtFrom.isValid() && trn.t.dated.from.isValid();
            const bool newerCoversDay = r.stmtDate.isValid() && trn.t.dated.date.isValid() &&
                                        r.stmtDate > trn.t.dated.date && r.stmtFrom.isValid() && r.stmtTo.isValid() &&
                                        r.stmtFrom <= trn.t.date && trn.t.date <= r.stmtTo;
            if (r.trnCents != trn.t.cents && IsOwnIdName(r.trnId) != IsOwnIdName(trn.t.id) &&
                std::llabs(r.trnCents) > whole && (!ranges || r.stmtFrom != trn.t.dated.from) && !newerCoversDay &&
                BookedWhole(b, r))
                return;
            // Nor one recorded for a transaction of another amount beside a record of this one's
            // whole under a third name that day: a like transaction's, whole in itself.
            if (r.trnCents != trn.t.cents && RecordedAtAmountUnderAnotherName(r, trn.t.cents, b.records)) return;
            // Nor the whole of a transaction of another amount booked to another payee than this
            // row's (a fee beside a purchase): another transaction, neither a part of this one nor
            // it corrected.
            if (WholeOfAnotherPayee(r, k.payNo, trn.t.cents, rowPayee, [&] { return BookedWhole(b, r); })) return;
            // Nor one booked whole for a transaction beyond this one's whole, from another download,
            // or of other texts: another transaction's (unless from a newer statement covering the
            // day, as above).
            if (!newerCoversDay && WholeOfAnotherTransaction(trn, RowKeyOf(b, trn.head), r, [&] { return BookedWhole(b, r); })) return;
            // One of its way of the whole or beyond, or beyond the rest its own record leaves, is
            // no part of it: it may be the transaction itself, named as such.
            InBooks named = k;
            named.whole = !(trn.t.cents > 0 ? k.checkNo >= 0 : k.checkNo < 0) &&
                          (k.cents >= whole || beyondTheRest(k));
            mark(named);
            return;
        }
        // One of its whole amount the matching pairs with it.
        if (k.cents >= whole) return;
        if (trn.t.cents > 0 ? k.checkNo >= 0 : k.checkNo < 0) return;
        if (!othersRead) {
            others = OtherWholesNear(trn.t.date, trn.head, idClass);
            othersRead = true;
        }
        if (const auto it = std::find(others.begin(), others.end(), k.cents); it != others.end()) {
            others.erase(it);
            return;
        }
        // Nor is one beyond the rest: nobody recorded it for this one, and no part can be it.
        if (beyondTheRest(k)) return;
        mark(k);
    };
    if (const auto day = b.inBooks.find(trn.t.date); day != b.inBooks.end())
        for (const InBooks& k : day->second) {
            if (!nobodys(k.transNo) || k.cents == 0) continue;
            judge(k, RecordedUnderAnotherName(k.transNo) ? &b.records[b.heldRecordOf.at(k.transNo)] : nullptr);
        }
    // Those of the day in another year's books (a statement of the year end, loaded in either
    // year's run): nobody's, or held as recorded under a name this load does not hold; only of its
    // direction and less than its whole (one beyond it is the load's to pair or ask about as the
    // transaction itself, corrected or not). This window books into its run's year only.
    ReadOtherYears(b);
    if (const auto day = b.otherYearsInBooks.find(trn.t.date); day != b.otherYearsInBooks.end())
        for (const InBooks& k : day->second) {
            if (k.cents == 0 || k.cents >= whole || (trn.t.cents > 0 ? k.checkNo >= 0 : k.checkNo < 0)) continue;
            const StatementBooking* record = nullptr;
            bool recorded = false;
            for (const StatementBooking& r : b.records)
                if (r.year == k.year && r.transNo == k.transNo && r.journalNo == qint32(GetJournalNo()) &&
                    (r.held || ChangedSince(r))) {
                    recorded = true;
                    if (r.held && !record) record = &r;
                }
            if (recorded && !(record && UnderAnotherName(*record, k.payNo))) continue;
            InBooks other = k;
            other.recordedElsewhere = recorded;
            judge(other, record);
        }
    const QString symbol = GetTrnCell(ColRawSymbol, trn.head).trimmed();
    const double shares = WholeSharesOf(trn.rows);
    if (!symbol.isEmpty() && shares > 1e-9) {
        const qint16 memoType = SoldOrBought(trn.rows);
        // Another statement transaction of this load trading the security the same way that day
        // pairs whole with a trade of its amount: that trade is no part of this one.
        std::vector<qint64> otherTrades;
        if (const auto day = b.headsOfDay.find(trn.t.date); day != b.headsOfDay.end())
            for (int other : day->second) {
                if (other == trn.head) continue;
                const std::vector<int> rows = StatementTrnRowsOf(other);
                if (std::any_of(rows.begin(), rows.end(),
                                [](int r) { return IsRowPosted(r) || IsRowMatched(r); }))
                    continue;
                if (SoldOrBought(rows) == memoType &&
                    GetTrnCell(ColRawSymbol, other).trimmed().compare(symbol, Qt::CaseInsensitive) == 0)
                    otherTrades.push_back(std::llabs(NetCentsOf(rows)));
            }
        for (const TrnTradeShares& trade : b.trades) {
            const auto in = b.inBooksOf.find(trade.transNo);
            if (in == b.inBooksOf.end() || in->second.date != trn.t.date || !nobodys(trade.transNo)) continue;
            if (trade.memoType != memoType || trade.symbol.compare(symbol, Qt::CaseInsensitive) != 0)
                continue;
            if (std::any_of(parts.begin(), parts.end(),
                            [&](const InBooks& p) { return p.transNo == trade.transNo; }))
                continue;
            if (const auto it = std::find(otherTrades.begin(), otherTrades.end(), in->second.cents);
                it != otherTrades.end()) {
                otherTrades.erase(it);
                continue;
            }
            mark(in->second);
        }
    }
    return parts;
}

} // namespace mv::booked
