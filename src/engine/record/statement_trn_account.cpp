#include "engine/record/statement_trn_account.h"

#include "data/transactions/statement_bookings_table.h"
#include "data/transactions/transactions_table.h"
#include "engine/record/existing_grid.h"
#include "engine/record/in_books_notes.h"
#include "engine/record/number_given_again.h"
#include "engine/record/post_tick.h"
#include "engine/record/shares_held.h"
#include "engine/rows/post_checks.h"
#include "engine/record/statement_trn.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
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
qint32 IdClassOfText(const QString& id, bool deposit) {
    if (deposit || id == QLatin1String("Dep")) return -1;
    if (id == QLatin1String("Chg")) return 0;
    const double n = vb::Val(id);
    return n >= 1 ? qint32(std::fmod(std::floor(n), 1000000000.0)) : 0;
}

double CellNumberOf(const QString& raw) {
    QString t = raw.trimmed();
    t.remove(QLatin1Char(','));
    return t.isEmpty() ? 0 : CellLeadingNumber(t);
}

namespace {
// The review row as the posting writes it; without its date where `dated` is false (what a row
// books is asked of every row a load judges).
Seen SeenOfReviewRowDated(int row, bool dated) {
    double a = TrnCellNumber(ColCharge, row);
    if (std::abs(a * 100) < 0.5) a = -TrnCellNumber(ColDeposit, row);
    const double c = vb::RoundHalfEven(a * 100);
    Seen s;
    s.live = true;
    s.cents = qint64(std::llround(std::abs(c)));
    s.idClass = c < 0 ? -1 : IdClassOfText(GetTrnCell(ColID, row).trimmed(), false);
    if (dated) s.date = TrnCellDate(ColDate, row);
    return s;
}
} // namespace

Seen SeenOfReviewRow(int row) {
    return SeenOfReviewRowDated(row, true);
}

// The net of the rows in cents: deposits up, charges down.
qint64 NetCentsOf(const std::vector<int>& rows) {
    qint64 net = 0;
    for (int row : rows) {
        const Seen part = SeenOfReviewRowDated(row, false);
        net += part.idClass < 0 ? part.cents : -part.cents;
    }
    return net;
}

// The ID class of a statement transaction of that net as posting writes it whole.
qint32 WholeIdClassOf(qint64 net, int head) {
    return net > 0 ? -1 : IdClassOfText(GetTrnCell(ColID, head).trimmed(), false);
}

// The shares a statement row trades, as the statement gives them (0 when it names no security).
double RawSharesOf(int row) {
    if (GetTrnCell(ColRawSymbol, row).trimmed().isEmpty()) return 0;
    return CellNumberOf(GetTrnCell(ColRawQty, row));
}

double WholeSharesOf(const std::vector<int>& rows) {
    double whole = 0;
    for (int r : rows)
        whole += RawSharesOf(r);
    return std::abs(whole);
}

// What a review row books, in cents: deposits up, charges down.
qint64 SignedCentsOfRow(int row) {
    const Seen s = SeenOfReviewRowDated(row, false);
    return s.idClass < 0 ? s.cents : -s.cents;
}

namespace {
// Of this load's statement transactions of 0.00, the name each was booked under when that is not
// one of its own (TakeZerosForTheirBookings), by its account and own name.
QHash<QString, QString>& ZeroBookedUnder() {
    static QHash<QString, QString> names;
    return names;
}
} // namespace

std::optional<qint64> CarriedWholeOf(const std::vector<int>& rows) {
    if (rows.empty()) return std::nullopt;
    const QString whole = ReviewRowWhole(rows.front());
    if (whole.isNull()) return std::nullopt;
    bool ok = false;
    const qint64 cents = whole.toLongLong(&ok);
    if (!ok || !std::all_of(rows.begin(), rows.end(), [&](int r) { return ReviewRowWhole(r) == whole; }))
        return std::nullopt;
    return cents;
}

// Kept rows of one statement transaction of which more than one stands for the whole (no split
// added them): copies of it that users kept apart (an earlier version kept lines without their
// owners). Each is of the whole: their net over their count, else the least of them.
static std::optional<qint64> CopiedWholeOf(const std::vector<int>& rows) {
    if (rows.size() < 2 || !LoadedFromKeptRows()) return std::nullopt;
    std::vector<qint64> whole;
    for (int r : rows)
        if (!IsSplitAddedRow(r)) whole.push_back(SignedCentsOfRow(r));
    if (whole.size() < 2) return std::nullopt;
    const qint64 net = NetCentsOf(rows), n = qint64(whole.size());
    if (net % n == 0) return net / n;
    return *std::min_element(whole.begin(), whole.end(), [](qint64 a, qint64 b) { return std::llabs(a) < std::llabs(b); });
}

void MarkSplitLines(int firstRow, int rowCount) {
    MarkSplitRows(firstRow, rowCount);
    if (rowCount < 2 || firstRow < 1) return;
    const int split = firstRow + rowCount - 1;
    // Every line is of the whole the row split was of: its own mark (the lines above took it),
    // else (a row its statement gives whole) what the lines make together. A kept line of an
    // earlier version may be a line left of a split, its whole unknown.
    if (!ReviewRowWhole(split).isNull() || IsSplitAddedRow(split) || StatementDatingOfRow(split).earlier) return;
    qint64 net = 0;
    for (int r = firstRow; r <= split; ++r)
        net += SignedCentsOfRow(r);
    for (int r = firstRow; r <= split; ++r)
        SetReviewRowWhole(r, QString::number(net));
}

TrnIdentity IdentityOf(int head, const std::vector<int>& rows, const QString& key) {
    const qint64 net = NetCentsOf(rows);
    TrnIdentity t;
    static_cast<StatementTrnIdentity&>(t) =
        StatementTrnIdentityOf(head, key, TrnCellDate(ColDate, head), net);
    t.rowsCents = net;
    t.dated = StatementDatingOfRow(head);
    t.payee = KnownPayeeOfRow(head), t.account = KnownAccountOfRow(head);
    t.part = !rows.empty() && std::all_of(rows.begin(), rows.end(), IsSplitAddedRow);
    if (const std::optional<qint64> whole = CarriedWholeOf(rows)) {
        t.partOf = *whole;
        // The row split left alone, its lines booked: a part of that whole all the same.
        if (net != *whole) t.part = true;
    } else if (const std::optional<qint64> copied = CopiedWholeOf(rows)) {
        t.partOf = *copied;
        t.part = true;
    }
    if (net == 0)
        if (const auto it = ZeroBookedUnder().constFind(t.acct + QChar(0x1F) + t.id);
            it != ZeroBookedUnder().constEnd())
            t.formerIds << *it;
    return t;
}

bool RecordOf(const TrnIdentity& t, const StatementBooking& r) {
    return t.Names(r.brokerAcct, r.trnId, r.trnDate, r.trnCents, r.textsId);
}

// Whether a booking is recorded for this statement transaction, under its names or, as earlier
// books named one without an ID, by its texts and place from another copy of its statement file
// (as it says still, of its account, day and amount).
bool RecordedForIt(const TrnIdentity& t, const StatementBooking& r) {
    if (RecordOf(t, r)) return true;
    constexpr qsizetype kDigest = 40; // "P:", the file's name, ":" and the digest
    if (!r.trnId.startsWith(QLatin1String("P:")) || r.trnId.size() <= kDigest + 3 || r.brokerAcct != t.acct ||
        r.trnDate != t.date || r.trnCents != t.cents)
        return false;
    return std::any_of(t.formerIds.begin(), t.formerIds.end(), [&](const QString& id) {
        return id.startsWith(QLatin1String("P:")) && id.size() > kDigest + 3 &&
               id.right(kDigest) == r.trnId.right(kDigest);
    });
}

// A recorded booking the suite's user changed since (re-dated, re-amounted, to nothing too): its
// number still a live transaction of the journal, booked the same way (a number given again to a
// booking the other way round is another transaction).
bool ChangedSince(const StatementBooking& r) {
    return !r.held && r.inJournal && (r.nowCents == 0 || (r.nowCents > 0) == (r.cents > 0));
}

namespace {

// Whether the books hold, besides the record, one recorded for a statement transaction of its account
// and day at the amount `cents`: a record of another amount under a like name is then a like
// transaction's, not this one's corrected.
bool AnotherRecordOfAmount(const StatementBooking& r, qint64 cents, const std::vector<StatementBooking>& all) {
    return std::any_of(all.begin(), all.end(), [&](const StatementBooking& o) {
        return o.held && o.brokerAcct == r.brokerAcct && o.trnDate == r.trnDate && o.trnCents == cents &&
               o.trnId != r.trnId;
    });
}

} // namespace

bool RecordedAtAmountUnderAnotherName(const StatementBooking& r, qint64 cents, const std::vector<StatementBooking>& all) {
    return std::any_of(all.begin(), all.end(), [&](const StatementBooking& o) {
        return o.brokerAcct == r.brokerAcct && o.trnDate == r.trnDate && o.trnCents == cents && o.trnId != r.trnId;
    });
}

namespace {

// A 0.00 a statement gave under the other name, booked (the booking it named voided by the suite's
// user first) in any year's books: a 0.00 has no direction, so it is taken only for a transaction
// whose own bookings hold nothing now, as the one such name of its account and day under which no
// statement gave an amount, while no other transaction of this load is of that day.
void NameZeroBookedOtherwise(TrnIdentity& t, int head, const std::vector<StatementBooking>& records, bool own) {
    const auto ownId = [](const QString& id) {
        return id.startsWith(QLatin1String("F:")) || id.startsWith(QLatin1String("D:"));
    };
    bool ownSeen = false;
    QString name;
    QSet<QString> gaveMore; // names a statement gave an amount under: no 0.00 of this one alone
    for (const StatementBooking& r : records) {
        if (r.brokerAcct != t.acct || r.trnDate != t.date) continue;
        if (RecordOf(t, r)) {
            if (r.held && r.cents != 0) return;
            ownSeen = true;
            continue;
        }
        if (ownId(r.trnId) == own) continue;
        if (r.trnCents != 0) {
            gaveMore.insert(r.trnId);
            continue;
        }
        if (!r.held) continue;
        if (!name.isEmpty() && name != r.trnId) return;
        name = r.trnId;
    }
    if (!ownSeen || name.isEmpty() || gaveMore.contains(name) || t.formerIds.contains(name)) return;
    const std::vector<int> heads = StatementTrnHeads();
    for (int h = 1; h < int(heads.size()); ++h)
        if (heads[size_t(h)] == h && h != head && TrnCellDate(ColDate, h) == t.date) return;
    t.formerIds << name;
}

} // namespace

qint32 KnownPayeeOfRow(int head) {
    if (ReviewRowTyped(head).split(QLatin1Char('.')).contains(QString::number(ColPayee))) return 0;
    return static_cast<qint32>(vb::RoundHalfEven(TrnCellNumber(ColPayNo, head)));
}

bool BookedWholeIn(const StatementBooking& r, const std::vector<StatementBooking>& records) {
    qint64 held = 0;
    for (const StatementBooking& x : records)
        if (x.held && x.brokerAcct == r.brokerAcct && x.trnDate == r.trnDate && x.trnId == r.trnId &&
            x.trnCents == r.trnCents)
            held += x.cents;
    return held == r.trnCents;
}

bool WholeOfAnotherPayee(const StatementBooking& r, qint32 bookedPayee, qint64 cents, qint32 payee,
                         const std::function<bool()>& whole) {
    return r.trnCents != cents && payee > 0 && bookedPayee > 0 && bookedPayee != payee && whole();
}

void NameOtherYearsBooking(TrnIdentity& t, int head, const std::vector<StatementBooking>& records) {
    const auto ownId = [](const QString& id) {
        return id.startsWith(QLatin1String("F:")) || id.startsWith(QLatin1String("D:"));
    };
    if (t.id.isEmpty() || t.rowsCents == 0 || !t.date.isValid()) return;
    const bool deposit = t.rowsCents > 0, own = ownId(t.id);
    const qint64 whole = t.partOf ? *t.partOf : t.rowsCents;
    const qint32 payee = KnownPayeeOfRow(head);
    QString name;
    for (const StatementBooking& r : records) {
        if (r.year == CurYear || !r.held || r.brokerAcct != t.acct || r.trnDate != t.date ||
            (r.trnCents > 0) != deposit || r.trnCents == 0 || ownId(r.trnId) == own)
            continue;
        if (WholeOfAnotherPayee(r, r.nowPayNo, whole, payee, [&] { return BookedWholeIn(r, records); })) continue;
        // At another amount, beside a booking of its whole or of a like one's, it is a like one's.
        if (LikeOnesBookingOfDay(t, r, whole, records)) continue;
        // Two such names of the day: which is this one's the books cannot tell.
        if (!name.isEmpty() && name != r.trnId) return;
        name = r.trnId;
    }
    if (name.isEmpty()) return NameZeroBookedOtherwise(t, head, records, own);
    if (t.formerIds.contains(name)) return;
    // Nor while another transaction of this load is of that day and direction.
    const std::vector<int> heads = StatementTrnHeads();
    for (int h = 1; h < int(heads.size()); ++h)
        if (heads[size_t(h)] == h && h != head && TrnCellDate(ColDate, h) == t.date) {
            const qint64 net = NetCentsOf(GroupRowsOf(h, heads));
            if (net != 0 && (net > 0) == deposit) return;
        }
    t.formerIds << name;
    t.byDay << name;
}

namespace {

// The statement being loaded, as its file dates it.
struct LoadDates {
    QDate server, end;
    QDate start; // the first day its statements cover
    // The user's word on records of a statement that gave another amount where the dates cannot
    // tell: true where this load is the newer.
    std::map<QString, bool> newerThan;
    // The user's word on a row that may be a booking's transaction corrected or a like one of its
    // own (by the record and the row's amount): true where it is a like one.
    std::map<QString, bool> likeOne;
    // Of those told like ones, the record's name, day and the row's amount: booked, the row takes
    // a name of its own (LikeOneName) where it would take the record's.
    std::set<QString> newBeside;
};

LoadDates& Dates() {
    static LoadDates dates;
    return dates;
}

// Where the tag (beginning with '<') first stands on the line, in any case; -1 where it does not.
// As indexOf(tag, 0, Qt::CaseInsensitive) finds it, but tried only where a '<' stands (nothing
// else folds to one) before a character that folds as the tag's next: that search folds every
// character of every line of the file, and it was a quarter of a load's time.
qsizetype TagAt(QStringView line, QLatin1String tag) {
    // A letter of ASCII folds to its small letter, any other character of ASCII to itself.
    const auto fold = [](char16_t c) -> char32_t {
        if (c >= 0x80) return QChar::toCaseFolded(char32_t(c));
        return c >= u'A' && c <= u'Z' ? char32_t(c + (u'a' - u'A')) : char32_t(c);
    };
    const char32_t next = fold(char16_t(uchar(tag.at(1).toLatin1())));
    const QChar* text = line.data();
    for (qsizetype at = 0, last = line.size() - tag.size(); at <= last; ++at)
        if (text[at] == u'<' && fold(text[at + 1].unicode()) == next &&
            line.sliced(at, tag.size()).compare(tag, Qt::CaseInsensitive) == 0)
            return at;
    return -1;
}

// The date of an OFX tag on the line ("" when the line has none).
QDate TagDate(const QString& line, QLatin1String tag) {
    const qsizetype at = TagAt(line, tag);
    if (at < 0) return {};
    return QDate::fromString(line.mid(at + tag.size()).trimmed().left(8), QStringLiteral("yyyyMMdd"));
}

// A record as the user's word on it is kept.
QString RecordKey(const StatementBooking& r) {
    return r.brokerAcct + QChar(0x1F) + r.trnId + QChar(0x1F) + QString::number(r.year) + QChar(0x1F) +
           QString::number(r.transNo);
}

// Whether record `a` (booked after `b`: records come in booking order) is of a newer statement
// than `b`: by the statements' own dates where both give one; else the one booked later, as a
// booking of another amount is made only from a statement taken as the newer (by its date or by
// the user's word).
bool NewerOrAsNew(const StatementBooking& a, const StatementBooking& b) {
    if (a.stmtDate.isValid() && b.stmtDate.isValid()) return a.stmtDate >= b.stmtDate;
    return true;
}

QString DateWords(const QDate& date) {
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

} // namespace

void NoteStatementLine(const QString& line) {
    // The tags begin "<DTS" or "<DTE": most lines hold no such start (a transaction's "<DTPOSTED>"
    // neither), and are left after a look.
    if (TagAt(line, QLatin1String("<DTS")) < 0 && TagAt(line, QLatin1String("<DTE")) < 0) return;
    LoadDates& d = Dates();
    if (!d.server.isValid()) d.server = TagDate(line, QLatin1String("<DTSERVER>"));
    if (const QDate end = TagDate(line, QLatin1String("<DTEND>")); end.isValid() && (!d.end.isValid() || end > d.end))
        d.end = end;
    if (const QDate start = TagDate(line, QLatin1String("<DTSTART>"));
        start.isValid() && (!d.start.isValid() || start < d.start))
        d.start = start;
}

void ForgetStatementDates() {
    Dates() = LoadDates{};
}

QDate LoadStatementDate() {
    const LoadDates& d = Dates();
    return d.server.isValid() ? d.server : d.end;
}

StatementDating StatementDatingOfRow(int row) {
    const QString dated = ReviewRowDated(row);
    if (!dated.isNull()) {
        // A kept line carries the days its statement covered, where it gave them.
        StatementDating kept{QDate::fromString(dated, QStringLiteral("yyyyMMdd")), false};
        const QString range = ReviewRowRange(row);
        const QDate from = QDate::fromString(range.section(QLatin1Char('-'), 0, 0), QStringLiteral("yyyyMMdd")),
                    to = QDate::fromString(range.section(QLatin1Char('-'), 1, 1), QStringLiteral("yyyyMMdd"));
        if (from.isValid() && to.isValid() && from <= to) {
            kept.from = from;
            kept.to = to;
        }
        return kept;
    }
    // A kept line of an earlier version says nothing of its statement.
    if (LoadedFromKeptRows()) return {{}, true};
    const LoadDates& d = Dates();
    StatementDating out{LoadStatementDate(), false};
    if (d.start.isValid() && d.end.isValid() && d.start <= d.end) {
        out.from = d.start;
        out.to = d.end;
    }
    return out;
}

// The whole is the amount the newest statement gives. Rows the statement gives whole (a fresh
// load, or an unsplit row kept) are their statement's own amount: a record of another amount is
// a correction of it (this statement newer) or one this statement is too old to book (a newer
// statement's record). Rows left of a transaction booked in part (lines a split added, or kept
// rows that with what is held make a recorded amount) are parts of the newest recorded amount.
namespace {

// Whether the record names the statement transaction by its texts and place alone: no own ID of
// both agrees.
bool NamedByTextsAlone(const TrnIdentity& t, const StatementBooking& r) {
    if (r.brokerAcct != t.acct) return false;
    if (IsOwnIdName(r.trnId) && (r.trnId == t.id || (t.formerIds.contains(r.trnId) && !t.byDay.contains(r.trnId)) ||
                                 t.datedIds.contains(r.trnId)))
        return false;
    const bool textsId = t.id.startsWith(QLatin1String("N:"));
    return (textsId && r.trnId == t.id) || (!t.textsId.isEmpty() && r.trnId == t.textsId) ||
           (t.lone && textsId && r.textsId == t.id) || t.byDay.contains(r.trnId);
}

// A transaction alone of its look in a download without FITIDs is named by its texts and place, as
// a like one alone in another download is: the name tells them apart only by their amounts. A
// record of another amount under that name alone, from a statement no newer than this one, where
// the books hold one of this transaction's amount recorded for that day besides, is a like
// transaction's booking, not this one corrected. So too, of a split's lines making up its whole,
// from a newer statement that recorded one of that whole that day besides: it gave two.
bool LikeOnesRecord(const TrnIdentity& t, const StatementBooking& r, const std::vector<StatementBooking>& all) {
    if (t.rowsCents == 0 || r.trnCents == 0 || r.trnCents == t.rowsCents || !NamedByTextsAlone(t, r)) return false;
    if (r.stmtDate.isValid() && t.dated.date.isValid() && r.stmtDate > t.dated.date) {
        // Only of lines that make up the whole their split carries (kept ones too): the user
        // split what that whole is (a row unsplit may be a like one of its amount corrected).
        if (t.part || !t.partOf || *t.partOf != t.rowsCents) return false;
        return std::any_of(all.begin(), all.end(), [&](const StatementBooking& o) {
            return o.held && o.brokerAcct == r.brokerAcct && o.trnDate == r.trnDate && o.trnCents == t.rowsCents &&
                   o.trnId != r.trnId && o.stmtDate == r.stmtDate && o.stmtFrom == r.stmtFrom && o.stmtTo == r.stmtTo;
        });
    }
    if (t.part || t.partOf || LoadedFromKeptRows()) return false;
    // The booking of this amount is this transaction's own, under its name, and one record carries
    // the other's name beside its own (a FITID and the texts-and-place name of one load): of a
    // statement of the same date, the other amount may be this transaction corrected as well as a
    // like one's; which statement is newer is asked.
    if (r.stmtDate.isValid() && r.stmtDate == t.dated.date &&
        std::any_of(all.begin(), all.end(), [&](const StatementBooking& o) {
            return o.held && o.brokerAcct == r.brokerAcct && o.trnId == t.id && o.trnCents == t.rowsCents &&
                   ((!o.textsId.isEmpty() && o.textsId == r.trnId) || (!r.textsId.isEmpty() && r.textsId == o.trnId));
        }))
        return false;
    return AnotherRecordOfAmount(r, t.rowsCents, all);
}

// Another amount under the texts-and-place name alone, from a statement of other days than the
// booking's (newer or older): a like transaction alone of its look in its download is named so too, and a download
// that grows (the same first day, a later last) gives this one corrected the same way. Neither
// the name nor the range tells them apart: the user's word does.
bool CorrectionOrLikeOne(const TrnIdentity& t, const StatementBooking& r) {
    if (t.part || t.partOf || t.rowsCents == 0 || !r.held || r.trnCents == 0 || r.trnCents == t.rowsCents ||
        r.trnDate != t.date || !NamedByTextsAlone(t, r))
        return false;
    // Of a statement older than the booking's too: told a correction, the newer one stands.
    const bool ranges = r.stmtFrom.isValid() && r.stmtTo.isValid() && t.dated.from.isValid() && t.dated.to.isValid();
    const bool sameRange = ranges && r.stmtFrom == t.dated.from && r.stmtTo == t.dated.to;
    // Booked under the other kind of name (a FITID, or texts and place): only a statement from the
    // same first day (the same download, or one grown since) tells it the same transaction; one of
    // other days, or giving none (a QIF), cannot.
    if (IsOwnIdName(r.trnId) != IsOwnIdName(t.id)) return !ranges || r.stmtFrom != t.dated.from;
    return ranges && !sameRange;
}

QString LikeOneKey(const StatementBooking& r, qint64 rowsCents) {
    return RecordKey(r) + QChar(0x1F) + QString::number(rowsCents);
}

QString NewBesideKey(const QString& acct, const QString& name, const QDate& day, qint64 cents) {
    return acct + QChar(0x1F) + name + QChar(0x1F) + day.toString(Qt::ISODate) + QChar(0x1F) +
           QString::number(cents);
}

} // namespace

void NoteCorrectionOrLikeOne(const StatementBooking& r, qint64 rowsCents, bool likeOne) {
    Dates().likeOne[LikeOneKey(r, rowsCents)] = likeOne;
    const QString key = NewBesideKey(r.brokerAcct, r.trnId, r.trnDate, rowsCents);
    if (likeOne) Dates().newBeside.insert(key);
    else Dates().newBeside.erase(key);
}

QString RecordNameOf(const StatementTrnIdentity& t) {
    if (t.id.startsWith(QLatin1String("N:")) && Dates().newBeside.count(NewBesideKey(t.acct, t.id, t.date, t.cents)))
        return LikeOneName(t.id, t.cents);
    return t.id;
}

StatementTrnAccount AccountOf(TrnIdentity& t, const std::vector<StatementBooking>& records,
                              const std::vector<StatementBooking>* pending, const std::vector<StatementBooking>* all) {
    StatementTrnAccount out;
    std::vector<const StatementBooking*> mine;
    for (const StatementBooking& r : records) {
        if (!RecordOf(t, r) || LikeOnesRecord(t, r, all ? *all : records)) continue;
        // Told a like one's booking (at the tick, or where the load asked which is newer): none of
        // this one's.
        const auto word = Dates().likeOne.find(LikeOneKey(r, t.rowsCents));
        if (word != Dates().likeOne.end() && word->second) continue;
        if (CorrectionOrLikeOne(t, r) && word == Dates().likeOne.end()) {
            // Until the user says which, nothing of the booking counts as this one's, and nothing
            // of this one is booked.
            out.correctionOrNew = true;
            out.maybeCorrected = r;
            continue;
        }
        mine.push_back(&r);
    }
    if (pending)
        for (const StatementBooking& r : *pending)
            if (RecordOf(t, r)) mine.push_back(&r);
    qint64 heldCents = 0;
    const StatementBooking* newest = nullptr;
    for (const StatementBooking* r : mine)
        if (r->held) {
            heldCents += r->cents;
            if (r->trnDate == t.date && (!newest || NewerOrAsNew(*r, *newest))) newest = r;
        }
    // Lines left of a split are of the whole they carry, whether or not the books hold any of it
    // now (what was held may be voided since).
    qint64 whole = t.part && t.partOf ? *t.partOf : t.rowsCents;
    out.given = whole;
    if (newest) {
        // Of the records, the newest that the rows with what is held make up: the rows are what is
        // left of it.
        const StatementBooking* leftOf = nullptr;
        if (heldCents != 0)
            for (const StatementBooking* r : mine)
                if (r->held && r->trnDate == t.date && r->trnCents == t.rowsCents + heldCents &&
                    (!leftOf || NewerOrAsNew(*r, *leftOf)))
                    leftOf = r;
        // Kept rows of 0.00 are no part left of a held amount: they are their statement's own. Nor
        // are kept rows of a statement newer than the one that amount was booked from: it gave them
        // whole (a line left of a split carries its whole).
        const bool keptOfNewer = leftOf && leftOf->stmtDate.isValid() && t.dated.date.isValid() &&
                                 t.dated.date > leftOf->stmtDate;
        const bool part = t.part || (LoadedFromKeptRows() && leftOf && t.rowsCents != 0 && !keptOfNewer);
        // Rows offered as the rest beside what was held then are of the whole their statement gave,
        // whatever is held now: what is held and the rows together make it only while nothing was
        // booked of it since.
        const qint64 given = !part          ? t.rowsCents
                             : t.part && t.partOf ? *t.partOf
                             : leftOf             ? leftOf->trnCents
                                                  : t.rowsCents + heldCents;
        bool older = false;
        out.given = given;
        if (newest->trnCents != given) {
            // Only the statements' own dates tell which is newer; a kept line of an earlier
            // version is older than any dated booking.
            const QDate load = t.dated.date, booked = newest->stmtDate;
            if (booked.isValid() && load.isValid() && booked != load) {
                older = booked > load;
            } else if (booked.isValid() && t.dated.earlier) {
                older = true;
            } else {
                // Of the same date, or either without one: which is newer is the user's word, asked
                // at the load (until then, as a booking made meanwhile, the cap tells what is left).
                const std::map<QString, bool>& words = Dates().newerThan;
                if (const auto word = words.find(RecordKey(*newest)); word != words.end()) {
                    older = !word->second;
                } else {
                    out.undecided = true;
                    out.against = *newest;
                }
            }
        }
        if (older) {
            // A statement older than the newest one seen books nothing of it.
            out.newest = false;
            out.newerCents = newest->trnCents;
            out.newerStatement = newest->stmtDate;
            whole = newest->trnCents;
        } else {
            whole = given;
        }
    }
    for (const StatementBooking* r : mine) {
        if (r->held && r->trnDate == t.date) {
            out.counted.push_back(*r);
            if (r->trnCents != whole) out.corrected.push_back(*r);
        } else if (r->held) {
            out.differ.push_back(*r);
        } else if (ChangedSince(*r)) {
            AddChangedSince(*r, t.payee, t.account, out.changed, out.inDoubt);
        }
    }
    t.cents = whole;
    out.whole = whole;
    for (const StatementBooking& r : out.counted)
        out.held += r.cents;
    return out;
}

QString OlderStatementRefusal(const StatementTrnAccount& account) {
    const auto money = [](qint64 cents) {
        return QLocale(QLocale::English).toString(double(std::llabs(cents)) / 100.0, 'f', 2);
    };
    // A statement without a date is newer only by the user's word.
    const QString newer = account.newerStatement.isValid()
                              ? QStringLiteral("a newer statement (of ") +
                                    account.newerStatement.toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(")")
                              : QStringLiteral("a newer statement");
    return newer + QStringLiteral(" gives its statement transaction as ") + money(account.newerCents) +
           QStringLiteral(", and the books hold ") + money(account.held) +
           QStringLiteral(" of it; this older statement books nothing of it");
}

QString CorrectionOrNewText(const StatementTrnAccount& account) {
    const StatementBooking& r = account.maybeCorrected;
    return QStringLiteral("it may be a correction of transaction ") + QString::number(r.transNo) +
           QStringLiteral(" of ") + r.date.toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" for ") +
           QLocale(QLocale::English).toString(double(std::llabs(r.cents)) / 100.0, 'f', 2) +
           (r.year != CurYear ? QStringLiteral(" in the books of ") + QString::number(r.year) : QString()) +
           QStringLiteral(" (booked under the same texts from another statement), or a new transaction "
                          "like it: a tick asks which");
}

bool CorrectedToNothing(const StatementTrnAccount& account) {
    // Lines of a transaction of a net of 0.00 (split both ways) were booked at that amount: only
    // a booking made while a statement gave another amount is one to void.
    return account.newest && account.whole == 0 && account.held != 0 && !account.corrected.empty();
}

QString CorrectedToNothingText(const StatementTrnAccount& account) {
    QStringList named;
    for (const StatementBooking& r : account.counted)
        named << QStringLiteral("transaction ") + QString::number(r.transNo) + QStringLiteral(" of ") +
                     r.date.toString(QStringLiteral("MM/dd/yyyy")) +
                     (r.year != CurYear ? QStringLiteral(" in the books of ") + QString::number(r.year) : QString()) +
                     QStringLiteral(", ") +
                     QLocale(QLocale::English).toString(double(std::llabs(r.cents)) / 100.0, 'f', 2);
    return named.join(QStringLiteral(" and ")) + QStringLiteral(": the statement now gives 0.00; void ") +
           (named.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
           QStringLiteral(" in the books to follow it");
}

std::vector<StatementBooking> ZeroHeldUnderAnotherName(int head, const std::vector<int>& heads,
                                                       const std::vector<StatementTrnKey>& keys,
                                                       const std::vector<StatementBooking>& records) {
    std::vector<StatementBooking> out;
    if (head < 1 || head >= int(heads.size()) || head > int(keys.size())) return out;
    const std::vector<int> rows = GroupRowsOf(head, heads);
    // Lines split both ways to a net of 0.00 are booked at their amounts: no correction.
    if (std::any_of(rows.begin(), rows.end(), [](int r) { return SignedCentsOfRow(r) != 0; })) return out;
    const TrnIdentity t = IdentityOf(head, rows, keys[size_t(head - 1)].key);
    if (!t.date.isValid()) return out;
    const auto recordedForIt = [&](const StatementBooking& r) {
        return (r.held || ChangedSince(r)) && RecordedForIt(t, r);
    };
    if (std::any_of(records.begin(), records.end(), recordedForIt)) return out;
    for (const StatementBooking& r : records)
        if (r.held && r.brokerAcct == t.acct && r.trnDate == t.date && r.trnCents != 0) out.push_back(r);
    if (out.empty()) return out;
    // A name this load gives another statement transaction is that one's; so is a booking of the
    // amount another one of the day gives (the matching pairs it so). Like ones without an own ID
    // are named by their own places and by those the record may give them.
    for (int h = 1; h < int(heads.size()) && h <= int(keys.size()) && !out.empty(); ++h) {
        if (heads[size_t(h)] != h || h == head) continue;
        const std::vector<int> hRows = GroupRowsOf(h, heads);
        const TrnIdentity other = IdentityOf(h, hRows, keys[size_t(h - 1)].key);
        const bool sameDay = other.acct == t.acct && other.date == t.date;
        const auto its = [&](const StatementBooking& r) {
            if (RecordedForIt(other, r) || (sameDay && r.trnCents == other.rowsCents)) return true;
            if (!other.id.startsWith(QLatin1String("N:"))) return false;
            const QString& key = keys[size_t(h - 1)].key;
            const QString texts = key.left(key.lastIndexOf(QChar(0x1E)));
            // (The name a record under an own ID carries beside it: only of one alone of its look.)
            const QString named =
                other.lone ? TextsNameOf(r) : (r.trnId.startsWith(QLatin1String("N:")) ? r.trnId : QString());
            return !named.isEmpty() && sameDay &&
                   std::any_of(keys.begin(), keys.end(), [&](const StatementTrnKey& k) {
                       return k.key.left(k.key.lastIndexOf(QChar(0x1E))) == texts &&
                              StatementTrnIdentityOf(h, k.key, other.date, other.rowsCents).id == named;
                   });
        };
        out.erase(std::remove_if(out.begin(), out.end(), its), out.end());
    }
    return out;
}

QString ZeroHeldUnderAnotherNameText(const std::vector<StatementBooking>& bookings) {
    QStringList named;
    for (const StatementBooking& r : bookings)
        named << QStringLiteral("transaction ") + QString::number(r.transNo) + QStringLiteral(" of ") +
                     r.date.toString(QStringLiteral("MM/dd/yyyy")) +
                     (r.year != CurYear ? QStringLiteral(" in the books of ") + QString::number(r.year) : QString()) +
                     QStringLiteral(", ") +
                     QLocale(QLocale::English).toString(double(std::llabs(r.cents)) / 100.0, 'f', 2);
    const bool one = named.size() == 1;
    return named.join(QStringLiteral(" and ")) +
           QStringLiteral(", recorded for a statement transaction of this account that this statement does not "
                          "give (under another ID, or loaded with or without IDs), may be ") +
           (one ? QStringLiteral("its booking") : QStringLiteral("its bookings")) +
           QStringLiteral(": the statement now gives 0.00; if so, void ") +
           (one ? QStringLiteral("it") : QStringLiteral("them")) + QStringLiteral(" in the books to follow it");
}

// The review rows of a statement transaction, outside a posting run's check too.
std::vector<int> GroupRowsOf(int head, const std::vector<int>& heads) {
    std::vector<int> rows;
    for (int r = 1; r < int(heads.size()); ++r)
        if (heads[size_t(r)] == head) rows.push_back(r);
    if (rows.empty()) rows.push_back(head);
    return rows;
}

QString TextsNameOf(const StatementBooking& r) {
    if (r.trnId.startsWith(QLatin1String("N:"))) return r.trnId;
    return r.textsId.startsWith(QLatin1String("N:")) ? r.textsId : QString();
}

QString KeyAtPlace(const QString& key, int nth) {
    return key.left(key.lastIndexOf(QChar(0x1E))) + QChar(0x1E) + QString::number(nth);
}

// Like statement transactions without an own ID (alike in every text the statement gives them)
// are told apart by their places among them; but a later file may list them in another order
// (newest first) or hold others beside them. Each takes the place whose record agrees with its
// date and amount, so that k recorded bookings hold k of them whatever their order and no like
// one's booking is named as another's: a place recorded for it stays its own; the places
// recorded for its amount go to those still without one, in their order; the rest take places
// nobody recorded, their own first. Answered: the heads whose place changes, with their keys.
using PlacedKeys = std::unordered_map<int, QString>;

PlacedKeys LikePlaces(const std::vector<int>& headRows, const std::vector<StatementTrnKey>& keys,
                      const std::function<std::vector<int>(int)>& rowsOf,
                      const std::vector<StatementBooking>& records) {
    PlacedKeys placed;
    // Records under a name of texts and place (their own, or the one a record under an own ID
    // carries beside it), by account and statement date.
    std::map<std::pair<QString, QDate>, std::vector<const StatementBooking*>> unnamed;
    for (const StatementBooking& r : records)
        if (!TextsNameOf(r).isEmpty() && (r.held || ChangedSince(r)))
            unnamed[{r.brokerAcct, r.trnDate}].push_back(&r);
    if (unnamed.empty()) return placed;
    struct Like {
        int head = 0, nth = 0, place = 0;
        qint64 cents = 0;
    };
    struct Group {
        QString acct;
        QDate date;
        std::vector<Like> likes;
    };
    QHash<QString, Group> groups;
    for (int head : headRows) {
        if (head < 1 || head > int(keys.size())) continue;
        const QString& key = keys[size_t(head - 1)].key;
        const QDate date = TrnCellDate(ColDate, head);
        // Lines of a split left of a like one are judged by the whole they are of.
        const std::vector<int> rows = rowsOf(head);
        const StatementTrnIdentity t =
            StatementTrnIdentityOf(head, key, date, CarriedWholeOf(rows).value_or(NetCentsOf(rows)));
        if (!t.id.startsWith(QLatin1String("N:")) || !unnamed.count({t.acct, date})) continue;
        Group& g = groups[t.acct + QChar(0x1D) + date.toString(Qt::ISODate) + QChar(0x1D) +
                          key.left(key.lastIndexOf(QChar(0x1E)))];
        g.acct = t.acct;
        g.date = date;
        g.likes.push_back({head, keys[size_t(head - 1)].nth, 0, t.cents});
    }
    for (Group& g : groups) {
        std::vector<Like>& likes = g.likes;
        const std::vector<const StatementBooking*>& recs = unnamed[{g.acct, g.date}];
        const int head0 = likes.front().head;
        const QString& key0 = keys[size_t(head0 - 1)].key;
        int places = int(likes.size() + recs.size());
        for (const Like& l : likes)
            places = std::max(places, l.nth);
        std::vector<std::vector<const StatementBooking*>> at(size_t(places) + 1);
        bool any = false;
        // The texts-and-place name a record under an own ID carries names its transaction only
        // where it is alone of its look: among like ones a place is another download's order.
        const bool lone = StatementTrnIdentityOf(head0, key0, g.date, 0).lone;
        for (int j = 1; j <= places; ++j) {
            const QString id = StatementTrnIdentityOf(head0, KeyAtPlace(key0, j), g.date, 0).id;
            for (const StatementBooking* r : recs)
                if (r->trnId == id || (lone && TextsNameOf(*r) == id)) {
                    at[size_t(j)].push_back(r);
                    any = true;
                }
        }
        if (!any) continue;
        const auto recorded = [&](int j) { return j >= 1 && j <= places && !at[size_t(j)].empty(); };
        // As RecordedFor takes a record to name what the statement says now; a part the suite's
        // user changed since (re-dated, re-amounted) still stands for what was booked of it, so
        // rows kept beside it keep its place and the Post names it.
        const auto agrees = [&](int j, qint64 cents) {
            if (!recorded(j)) return false;
            qint64 held = 0;
            for (const StatementBooking* r : at[size_t(j)])
                if (r->held || ChangedSince(*r)) held += r->cents;
            return std::any_of(at[size_t(j)].begin(), at[size_t(j)].end(), [&](const StatementBooking* r) {
                return r->trnCents == cents || (held != 0 && r->trnCents == cents + held);
            });
        };
        std::sort(likes.begin(), likes.end(), [](const Like& x, const Like& y) { return x.nth < y.nth; });
        // A place of the statement no row here holds is a like one's that was posted (from a kept
        // file, here or elsewhere) or left out: what is recorded for it is its own.
        int holds = int(likes.size());
        std::set<int> shown;
        for (const Like& l : likes) {
            holds = std::max({holds, l.nth, ReviewRowLikeCount(l.head)});
            shown.insert(l.nth);
        }
        const auto free = [&](int j) { return shown.count(j) || j > holds; };
        // Places recorded only from other statements at an amount none of these rows gives, while
        // a place is recorded from this one: another download's like transaction, alone of its
        // look there and so named by the first place. These rows count their places past them, so
        // that each keeps the name it was booked under once some of them are posted.
        const StatementDating dating = StatementDatingOfRow(head0);
        const auto ofThisStatement = [&](const StatementBooking* r) {
            return (dating.date.isValid() || dating.from.isValid()) && r->stmtDate == dating.date &&
                   r->stmtFrom == dating.from && r->stmtTo == dating.to;
        };
        bool thisOnes = false;
        for (int j = 1; j <= places && !thisOnes; ++j)
            thisOnes = std::any_of(at[size_t(j)].begin(), at[size_t(j)].end(), ofThisStatement);
        std::set<int> foreign;
        if (thisOnes)
            for (int j = 1; j <= places; ++j)
                if (recorded(j) && free(j) && std::none_of(at[size_t(j)].begin(), at[size_t(j)].end(), ofThisStatement) &&
                    std::none_of(likes.begin(), likes.end(), [&](const Like& l) { return agrees(j, l.cents); }))
                    foreign.insert(j);
        const auto placeOf = [&](int nth) {
            int j = 0;
            for (int k = 0; k < nth;)
                if (!foreign.count(++j)) ++k;
            return nth < 1 ? nth : j;
        };
        std::set<int> taken(foreign.begin(), foreign.end());
        for (Like& l : likes)
            if (agrees(placeOf(l.nth), l.cents)) taken.insert(l.place = placeOf(l.nth));
        for (Like& l : likes)
            for (int j = 1; !l.place && j <= places; ++j)
                if (!taken.count(j) && free(j) && agrees(j, l.cents)) taken.insert(l.place = j);
        // A kept line keeps the place of the load it was kept from, and another download may give
        // like ones in another order: one whose own place is recorded for another amount (or that
        // kept none: KeptWithoutItsPlace) takes a place no row here shows whose record is of its own
        // amount (its own booking, posted from a load of the other order), never leaving it for a
        // like one of another amount.
        for (Like& l : likes)
            if (!l.place && (recorded(placeOf(l.nth)) || KeptWithoutItsPlace(l.head)))
                for (int j = 1; !l.place && j <= places; ++j)
                    if (!taken.count(j) && !shown.count(j) && agrees(j, l.cents)) taken.insert(l.place = j);
        // Every like one of the statement booked, places shown here recorded for none of the
        // amounts they show are like ones the broker corrected since they were booked. As many
        // left without a place take them (their own first), so that what is booked of them is
        // counted, never booked beside. (While a like one is unbooked, a new one may be the one
        // left: it takes a place nobody recorded, below.)
        std::vector<int> corrected;
        bool allBooked = true;
        for (int k = 1; k <= holds; ++k) {
            const int j = placeOf(k);
            allBooked = allBooked && recorded(j);
            if (shown.count(k) && recorded(j) && !taken.count(j)) corrected.push_back(j);
        }
        if (allBooked && !corrected.empty() &&
            size_t(std::count_if(likes.begin(), likes.end(), [](const Like& l) { return !l.place; })) ==
                corrected.size()) {
            for (Like& l : likes)
                if (!l.place && std::find(corrected.begin(), corrected.end(), placeOf(l.nth)) != corrected.end())
                    taken.insert(l.place = placeOf(l.nth));
            for (Like& l : likes)
                for (int j : corrected)
                    if (!l.place && !taken.count(j)) taken.insert(l.place = j);
        }
        for (Like& l : likes) {
            if (l.place) continue;
            int j = placeOf(l.nth);
            // The statement's only one of its look that day: what is recorded at its place was
            // booked for it, at an amount the broker corrected since (as with an own ID).
            if (holds == 1 && j == 1 && !taken.count(j)) {
                taken.insert(l.place = j);
                continue;
            }
            if (j < 1 || taken.count(j) || recorded(j))
                for (j = 1; taken.count(j) || recorded(j) || !free(j);)
                    ++j;
            taken.insert(l.place = j);
        }
        for (const Like& l : likes)
            if (l.place != l.nth) placed[l.head] = KeyAtPlace(keys[size_t(l.head - 1)].key, l.place);
    }
    return placed;
}

// The key a statement transaction is named by: its own, or the place it takes among like ones.
QString PlacedKeyOf(const PlacedKeys& placed, int head, const std::vector<StatementTrnKey>& keys) {
    if (const auto it = placed.find(head); it != placed.end()) return it->second;
    return head >= 1 && head <= int(keys.size()) ? keys[size_t(head - 1)].key : QString();
}

// The statement transactions' accounts (the brokerage account's, when a row names none).
QStringList AccountsOfRows(const std::vector<int>& heads) {
    QStringList accts;
    accts << GetBrokerAcctNo().trimmed();
    for (int r = 1; r < int(heads.size()); ++r)
        if (heads[size_t(r)] == r) {
            const QString a = GetTrnCell(ColRawAccount, r).trimmed();
            if (!a.isEmpty() && !accts.contains(a)) accts << a;
        }
    accts.removeAll(QString());
    return accts;
}

// Whether the rows were loaded from a kept file (the statement's rows left unposted).
bool LoadedFromKeptRows() {
    const QString file = GetTrnFileName().toLower();
    return file.endsWith(QLatin1String(".unp")) || file.endsWith(QLatin1String(".un9"));
}

namespace {

// The review row's statement transaction as the record names it, and the record read of it.
struct RecordedTrn {
    int head = 0;
    std::vector<int> rows;
    TrnIdentity t;
    std::vector<StatementBooking> records;
};

RecordedTrn RecordedTrnOf(int row) {
    RecordedTrn out;
    const std::vector<int> heads = StatementTrnHeads();
    const int head = heads[size_t(row)];
    const std::vector<int> rows = GroupRowsOf(head, heads);
    const std::vector<StatementTrnKey> keys = ReviewRowTrnKeys();
    const QString key = head <= int(keys.size()) ? keys[size_t(head - 1)].key : QString();
    TrnIdentity t = IdentityOf(head, rows, key);
    std::vector<StatementBooking> records = BookingsOfTrn(t.acct, t.AllIds());
    const std::vector<StatementBooking> day =
        t.date.isValid() ? BookingsOfDays({t.acct}, qint32(GetJournalNo()), t.date, t.date)
                         : std::vector<StatementBooking>();
    if (t.id.startsWith(QLatin1String("N:"))) {
        // Like ones without an own ID take the places the record of their day gives them.
        for (const StatementBooking& r : day)
            if (r.brokerAcct == t.acct && r.trnDate == t.date && !TextsNameOf(r).isEmpty() &&
                std::none_of(records.begin(), records.end(), [&](const StatementBooking& m) {
                    return m.year == r.year && m.transNo == r.transNo && m.trnId == r.trnId;
                }))
                records.push_back(r);
        const QString texts = key.left(key.lastIndexOf(QChar(0x1E)));
        std::vector<int> likes;
        for (int r = 1; r < int(heads.size()) && r <= int(keys.size()); ++r)
            if (heads[size_t(r)] == r &&
                keys[size_t(r - 1)].key.left(keys[size_t(r - 1)].key.lastIndexOf(QChar(0x1E))) == texts)
                likes.push_back(r);
        const PlacedKeys placed = LikePlaces(
            likes, keys, [&](int h) { return GroupRowsOf(h, heads); }, records);
        t = IdentityOf(head, rows, PlacedKeyOf(placed, head, keys));
    }
    // Another year's booking of it recorded from a download that gave it the other way.
    NameOtherYearsBooking(t, head, day);
    for (const StatementBooking& r : day)
        if (r.year != CurYear && RecordOf(t, r) &&
            std::none_of(records.begin(), records.end(), [&](const StatementBooking& m) {
                return m.year == r.year && m.transNo == r.transNo && m.trnId == r.trnId;
            }))
            records.push_back(r);
    out.head = head;
    out.rows = rows;
    out.t = t;
    out.records = std::move(records);
    return out;
}

} // namespace

BooksHeld BooksHoldOfStatementTrn(int row) {
    if (row < 1 || row > ReviewGrid().DataRowCnt()) return {};
    RecordedTrn r = RecordedTrnOf(row);
    AccountOf(r.t, r.records, nullptr);
    BooksHeld h = HeldOf(r.head, r.rows, r.t, r.records, nullptr);
    h.of = r.t.cents;
    return h;
}

QString HeldWholeAsRecordedText(int row) {
    if (row < 1 || row > ReviewGrid().DataRowCnt()) return {};
    RecordedTrn r = RecordedTrnOf(row);
    const StatementTrnAccount account = AccountOf(r.t, r.records, nullptr);
    // What the matching pairs counts for nothing here: only bookings recorded for it and held
    // as recorded leave a Post of it nothing to book.
    if (account.counted.empty() || account.undecided || account.Rest() != 0) return {};
    QStringList named;
    for (const StatementBooking& b : account.counted)
        named << QString::number(b.transNo) +
                     (b.year != CurYear ? QStringLiteral(" in the books of ") + QString::number(b.year) : QString());
    return (named.size() == 1 ? QStringLiteral("transaction ") : QStringLiteral("transactions ")) +
           named.join(QStringLiteral(", "));
}

QString BookingsToVoidText(int row) {
    if (row < 1 || row > ReviewGrid().DataRowCnt() || !BookingsTableThere()) return {};
    RecordedTrn r = RecordedTrnOf(row);
    const StatementTrnAccount account = AccountOf(r.t, r.records, nullptr);
    if (CorrectedToNothing(account)) return CorrectedToNothingText(account);
    if (!account.newest || account.whole != 0 || !account.counted.empty() || !r.t.date.isValid()) return {};
    const std::vector<StatementBooking> others =
        ZeroHeldUnderAnotherName(r.head, StatementTrnHeads(), ReviewRowTrnKeys(),
                                 BookingsOfDays({r.t.acct}, qint32(GetJournalNo()), r.t.date, r.t.date));
    return others.empty() ? QString() : ZeroHeldUnderAnotherNameText(others);
}

bool MatchRecord::ForAnother(int existingRow, int row) const {
    const auto it = m_owners.find(existingRow);
    if (it == m_owners.end()) return false;
    const int head = row >= 1 && row < int(m_heads.size()) ? m_heads[size_t(row)] : row;
    return std::find(it->second.begin(), it->second.end(), head) == it->second.end();
}

// Bookings recorded from an earlier statement, as the status names them: "transaction 4 of
// 12/28/2026 in the books of 2026, booked from a statement before this one was loaded".
static QString BookingsNamedText(const std::vector<StatementBooking>& bookings) {
    QStringList named;
    for (const StatementBooking& r : bookings)
        named << QStringLiteral("transaction ") + QString::number(r.transNo) + QStringLiteral(" of ") +
                     r.date.toString(QStringLiteral("MM/dd/yyyy")) +
                     (r.year != CurYear ? QStringLiteral(" in the books of ") + QString::number(r.year) : QString());
    return named.join(QStringLiteral(", ")) + QStringLiteral(", booked from a statement before this one was loaded");
}

// The review rows of each statement transaction by its first row, and the days they cover
// (invalid when no row has a date).
static std::map<int, std::vector<int>> StatementTrnGroups(const std::vector<int>& heads, QDate& from, QDate& to) {
    std::map<int, std::vector<int>> groups;
    for (int row = 1; row <= ReviewGrid().DataRowCnt(); ++row) {
        groups[heads[size_t(row)]].push_back(row);
        const QDate d = TrnCellDate(ColDate, row);
        if (!d.isValid()) continue;
        if (!from.isValid() || d < from) from = d;
        if (!to.isValid() || d > to) to = d;
    }
    return groups;
}

namespace {

bool NamedWithOwnId(const QString& trnId) {
    return trnId.startsWith(QLatin1String("F:")) || trnId.startsWith(QLatin1String("D:"));
}

// A statement transaction the broker corrected to 0.00 may come under another name than it was
// booked under: without FITIDs after a load with them (or the other way round), or with a FITID
// the broker re-issued. No name of this load's names the booking then, and an amount of 0.00
// matches none. It is taken for the one booking of its account, day and direction recorded under
// a name no statement transaction of this load gives (nor is of that day's amount), to its payee
// where the row has one; two or more such, none is taken. Two names without FITIDs are two
// transactions (their texts or places differ).
void TakeZerosForTheirBookings(const std::map<int, std::vector<int>>& groups,
                               const std::vector<StatementBooking>& records, const PlacedKeys& placed,
                               const std::vector<StatementTrnKey>& keys,
                               const std::unordered_map<qint32, int>& existingRowOf) {
    ZeroBookedUnder().clear();
    std::vector<TrnIdentity> ids;
    std::set<std::pair<qint32, qint32>> owned; // (year, number) of the bookings this load names
    for (const auto& [head, rows] : groups) {
        ids.push_back(IdentityOf(head, rows, PlacedKeyOf(placed, head, keys)));
        for (const StatementBooking& r : records)
            if (RecordedForIt(ids.back(), r)) owned.insert({r.year, r.transNo});
    }
    QHash<QString, QString> taken;
    QSet<QString> claimed, twice;
    size_t i = 0;
    for (const auto& [head, rows] : groups) {
        const TrnIdentity& t = ids[i++];
        if (t.rowsCents != 0 || !t.date.isValid() || std::any_of(rows.begin(), rows.end(), IsRowPosted))
            continue;
        if (std::any_of(records.begin(), records.end(),
                        [&](const StatementBooking& r) { return RecordedForIt(t, r); }))
            continue;
        const bool deposit = SeenOfReviewRow(head).idClass < 0;
        const qint32 payee = static_cast<qint32>(vb::RoundHalfEven(TrnCellNumber(ColPayNo, head)));
        QSet<QString> names;
        for (const StatementBooking& r : records) {
            if (!r.held || r.brokerAcct != t.acct || r.trnDate != t.date || r.trnCents == 0 ||
                (r.trnCents > 0) != deposit || (!NamedWithOwnId(r.trnId) && !NamedWithOwnId(t.id)) ||
                owned.count({r.year, r.transNo}))
                continue;
            // Another statement transaction of this load that day of the recorded amount is more
            // likely its own.
            if (std::any_of(ids.begin(), ids.end(), [&](const TrnIdentity& o) {
                    return o.acct == t.acct && o.date == t.date && o.rowsCents == r.trnCents;
                }))
                continue;
            if (payee > 0 && r.year == CurYear)
                if (const auto it = existingRowOf.find(r.transNo); it != existingRowOf.end()) {
                    const qint32 booked = static_cast<qint32>(vb::Val(GetExistingCell(ColPayNo, it->second)));
                    if (booked > 0 && booked != payee) continue;
                }
            names.insert(r.trnId);
        }
        if (names.size() != 1) continue;
        const QString name = *names.cbegin();
        (claimed.contains(t.acct + QChar(0x1F) + name) ? twice : claimed).insert(t.acct + QChar(0x1F) + name);
        taken.insert(t.acct + QChar(0x1F) + t.id, name);
    }
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        if (!twice.contains(it.key().section(QChar(0x1F), 0, 0) + QChar(0x1F) + it.value()))
            ZeroBookedUnder().insert(it.key(), it.value());
}

} // namespace

MatchRecord MatchRecordedStatementTrns() {
    MatchRecord out;
    ZeroBookedUnder().clear();
    ForgetBookedInAnotherYear();
    const int n = ReviewGrid().DataRowCnt();
    // Another year's books may hold a statement transaction though this year's hold nothing.
    if (n <= 0 || !BookingsTableThere()) return out;
    const std::vector<int> heads = StatementTrnHeads();
    QDate from, to;
    const std::map<int, std::vector<int>> groups = StatementTrnGroups(heads, from, to);
    if (!from.isValid()) return out;
    // The passes pair a row with a booking within the matching's days of it.
    const int days = WidestMatchDays();
    const std::vector<StatementBooking> records =
        BookingsOfDays(AccountsOfRows(heads), qint32(GetJournalNo()), from.addDays(-days), to.addDays(days));
    const auto recorded = [](const StatementBooking& r) { return r.held || ChangedSince(r); };
    if (std::none_of(records.begin(), records.end(), recorded)) return out;
    std::unordered_map<qint32, int> existingRowOf;
    const auto& e = ExistingGrid();
    for (int row = 1; row <= e.DataRowCnt(); ++row)
        if (const long no = GetExistingTransNo(row); no > 0) existingRowOf[qint32(no)] = row;
    // The records by the names they give, and by the digest of an earlier book's file name.
    QHash<QString, std::vector<const StatementBooking*>> byName, byFileDigest;
    std::unordered_map<qint32, std::vector<int>> ownersOf;
    for (const StatementBooking& r : records) {
        if (!recorded(r)) continue;
        // Only this year's are the existing grid's rows; a number given again is owned as a row says.
        if (r.year == CurYear && !NumberMayBeGivenAgain(r)) ownersOf[r.transNo];
        byName[r.brokerAcct + QChar(0x1F) + r.trnId].push_back(&r);
        // A load without FITIDs names one recorded under its own ID by its texts and place.
        if (!r.textsId.isEmpty()) byName[r.brokerAcct + QChar(0x1F) + r.textsId].push_back(&r);
        if (r.trnId.startsWith(QLatin1String("P:")))
            byFileDigest[r.brokerAcct + QChar(0x1F) + r.trnId.right(40)].push_back(&r);
    }
    const std::vector<StatementTrnKey> keys = ReviewRowTrnKeys();
    std::vector<int> headRows;
    for (const auto& group : groups)
        headRows.push_back(group.first);
    const PlacedKeys placed = LikePlaces(
        headRows, keys, [&](int head) { return groups.at(head); }, records);
    TakeZerosForTheirBookings(groups, records, placed, keys, existingRowOf);
    for (const auto& group : groups) {
        const int head = group.first;
        const std::vector<int>& rows = group.second;
        if (std::any_of(rows.begin(), rows.end(), IsRowPosted)) continue;
        TrnIdentity t = IdentityOf(head, rows, PlacedKeyOf(placed, head, keys));
        NameOtherYearsBooking(t, head, records);
        std::vector<StatementBooking> mine;
        const auto consider = [&](const QString& name,
                                  const QHash<QString, std::vector<const StatementBooking*>>& index) {
            for (const StatementBooking* r : index.value(t.acct + QChar(0x1F) + name))
                if (RecordedForIt(t, *r) &&
                    std::none_of(mine.begin(), mine.end(), [&](const StatementBooking& m) {
                        return m.year == r->year && m.transNo == r->transNo && m.trnId == r->trnId;
                    })) {
                    mine.push_back(*r);
                    if (r->year == CurYear && ClaimsItsNumber(*r, t.payee, t.account)) ownersOf[r->transNo].push_back(head);
                }
        };
        for (const QString& id : t.AllIds()) {
            consider(id, byName);
            if (id.startsWith(QLatin1String("P:"))) consider(id.right(40), byFileDigest);
        }
        if (mine.empty()) continue;
        const StatementTrnAccount account = AccountOf(t, mine, nullptr, &records);
        // Held in parts that make another amount than its whole (or, of 0.00, fewer shares): no one
        // of them is its whole, and no pass pairs it so (one may be of the whole's amount by chance).
        if (HeldInParts(account.counted, account.held, account.whole, head, rows))
            for (const StatementBooking& r : account.counted)
                if (const auto it = ownersOf.find(r.transNo); r.year == CurYear && it != ownersOf.end())
                    it->second.erase(std::remove(it->second.begin(), it->second.end(), head), it->second.end());
        // Rows the books hold otherwise than this statement gives them are told, matched or not.
        if (!account.newest)
            NoteNotTicked(head, OlderStatementRefusal(account));
        else if (CorrectedToNothing(account))
            NoteNotTicked(head, CorrectedToNothingText(account));
        if (std::any_of(rows.begin(), rows.end(), IsRowMatched)) continue;
        const std::vector<StatementBooking>& counted = account.counted;
        // In the books as its record holds it (whole or beyond, or as the suite's user changed it):
        // the load refuses it, so it takes no booking a like one of the load may be.
        if (account.newest && !account.correctionOrNew && !CorrectedToNothing(account) && account.whole != 0) {
            qint64 held = 0;
            for (const StatementBooking& r : counted)
                held += r.cents;
            const bool beyond = (account.whole > 0 ? held > account.whole : held < account.whole) &&
                                std::none_of(rows.begin(), rows.end(), [&](int r) {
                                    const qint64 c = SignedCentsOfRow(r);
                                    return c != 0 && (c < 0) != (account.whole < 0);
                                });
            if (!account.changed.empty() || (!counted.empty() && (held == account.whole || beyond))) {
                if (out.m_held.size() <= size_t(head)) out.m_held.resize(size_t(n) + 1, 0);
                out.m_held[size_t(head)] = 1;
            }
        }
        const BooksHeld held = HeldOf(head, rows, t, mine, nullptr);
        if (held.transNos.empty() || !HeldWhole(held.cents, held.shares, t.cents, head, rows)) continue;
        // A booking of another year's books is not shown here: no row of this year's stands for it.
        std::vector<int> existing;
        for (const StatementBooking& r : counted)
            if (const auto it = existingRowOf.find(r.transNo);
                r.year == CurYear && it != existingRowOf.end() && !IsExistingRowMatched(it->second))
                existing.push_back(it->second);
        if (existing.size() == counted.size()) {
            // A booking of it the suite's user changed since is in the books still, beside those
            // held as booked: the rows are not shown matched with the rest, which would hide it.
            if (!account.changed.empty()) continue;
            MatchRowsWithExisting(rows, existing, true);
        } else if (existing.size() ==
                       size_t(std::count_if(counted.begin(), counted.end(),
                                            [](const StatementBooking& r) { return r.year == CurYear; }))) {
            // Held whole in another year's books, or in part there and the rest in this year's (a
            // correction's difference posted in the other year's run): in the books, so not ticked,
            // and told so. No row of this year's stands for the whole to match it with.
            for (int r : rows)
                ResetPostCell(r);
            NoteBookedInAnotherYear(head, BookingsNamedText(counted));
        }
    }
    for (auto& [transNo, owners] : ownersOf)
        if (const auto it = existingRowOf.find(transNo); it != existingRowOf.end())
            out.m_owners[it->second] = std::move(owners);
    out.m_heads = heads;
    return out;
}

namespace {

// The load's statement transactions with the records of their own days, and the names like ones
// without an own ID take by the places the record gives them, as the Post names them (a like
// one's booking is never taken for this one's): what the offer and the question start from.
struct LoadRecords {
    std::vector<int> heads;
    std::map<int, std::vector<int>> groups;
    std::vector<StatementBooking> records;
    std::vector<StatementTrnKey> keys;
    PlacedKeys placed;
};

// False when the load has no statement transaction, or the books hold no record of its days.
bool ReadLoadRecords(LoadRecords& l) {
    if (ReviewGrid().DataRowCnt() <= 0 || !BookingsTableThere()) return false;
    l.heads = StatementTrnHeads();
    QDate from, to;
    l.groups = StatementTrnGroups(l.heads, from, to);
    if (!from.isValid()) return false;
    l.records = BookingsOfDays(AccountsOfRows(l.heads), qint32(GetJournalNo()), from, to);
    if (std::none_of(l.records.begin(), l.records.end(), [](const StatementBooking& r) { return r.held; }))
        return false;
    l.keys = ReviewRowTrnKeys();
    std::vector<int> headRows;
    for (const auto& group : l.groups)
        headRows.push_back(group.first);
    l.placed = LikePlaces(
        headRows, l.keys, [&l](int head) { return l.groups.at(head); }, l.records);
    return true;
}

} // namespace

void OfferCorrectedDifferences(bool split, int onlyRow) {
    LoadRecords load;
    if (!ReadLoadRecords(load)) return;
    const std::vector<int>& heads = load.heads;
    const std::map<int, std::vector<int>>& groups = load.groups;
    const std::vector<StatementBooking>& records = load.records;
    const std::vector<StatementTrnKey>& keys = load.keys;
    const PlacedKeys& placed = load.placed;
    std::unordered_map<qint32, int> existingRowOf;
    const auto& e = ExistingGrid();
    for (int row = 1; row <= e.DataRowCnt(); ++row)
        if (const long no = GetExistingTransNo(row); no > 0) existingRowOf[qint32(no)] = row;
    struct Offer {
        int row;
        qint64 held, rest;
        std::vector<int> existing;
        std::vector<StatementBooking> otherYears; // what is held, in another year's books
    };
    std::vector<Offer> offers;
    for (const auto& [head, rows] : groups) {
        if (onlyRow > 0 && (onlyRow >= int(heads.size()) || heads[size_t(onlyRow)] != head)) continue;
        if (std::any_of(rows.begin(), rows.end(), [](int r) { return IsRowPosted(r) || IsRowMatched(r); }))
            continue;
        TrnIdentity t = IdentityOf(head, rows, PlacedKeyOf(placed, head, keys));
        NameOtherYearsBooking(t, head, records);
        const StatementTrnAccount recorded = AccountOf(t, records, nullptr);
        // A statement older than the newest one seen ticks nothing of it, nor does a correction
        // to nothing at its load: its booking is the suite's user's to void, as its Post? box
        // says when ticked by hand.
        if (!recorded.newest || CorrectedToNothing(recorded)) {
            for (int r : rows)
                if (IsPostChecked(r) && (split || !recorded.newest)) UncheckPostRow(r);
            NoteNotTicked(head,
                          recorded.newest ? CorrectedToNothingText(recorded) : OlderStatementRefusal(recorded));
            continue;
        }
        // Nor of one the statement gives as 0.00 that may be booked under another name.
        if (recorded.newest && recorded.whole == 0 && recorded.counted.empty()) {
            if (const std::vector<StatementBooking> others = ZeroHeldUnderAnotherName(head, heads, keys, records);
                !others.empty()) {
                for (int r : rows)
                    if (split && IsPostChecked(r)) UncheckPostRow(r);
                NoteNotTicked(head, ZeroHeldUnderAnotherNameText(others));
                continue;
            }
        }
        // A trade's shares stay whole: its corrected amount is the cap's to tell.
        if (WholeSharesOf(rows) > 1e-9) continue;
        if (recorded.corrected.empty()) continue;
        qint64 held = 0;
        std::vector<int> existing;
        std::vector<StatementBooking> otherYears;
        for (const StatementBooking& r : recorded.counted) {
            held += r.cents;
            if (r.year != CurYear) otherYears.push_back(r);
            if (const auto it = existingRowOf.find(r.transNo);
                r.year == CurYear && it != existingRowOf.end() && !IsExistingRowMatched(it->second))
                existing.push_back(it->second);
        }
        if (held == 0 || held == t.cents) continue;
        // What another year's books hold has no row here to pair: its line is left unticked, every
        // booking named with its year (held in both years' books, the rest is what neither holds).
        if (existing.size() + otherYears.size() != recorded.counted.size()) continue;
        if (!otherYears.empty()) otherYears = recorded.counted;
        // Its line of what is held: one of its rows of that amount, else its one row split in two.
        const auto line =
            std::find_if(rows.begin(), rows.end(), [&](int r) { return SignedCentsOfRow(r) == held; });
        if (line != rows.end()) {
            if (otherYears.empty()) {
                MatchRowsWithExisting({*line}, existing, true);
            } else {
                ResetPostCell(*line);
                NoteBookedInAnotherYear(*line, BookingsNamedText(otherYears));
            }
        } else if (split && rows.size() == 1 && t.rowsCents == t.cents) {
            offers.push_back({rows.front(), held, t.cents - held, existing, otherYears});
        } else if (split && rows.size() == 1 && t.part && t.partOf && ReviewRowOfferedRest(rows.front()) &&
                   t.rowsCents != t.cents - held) {
            // A rest line kept from an earlier offer, with more or less held since: it offers the
            // rest as it is now. Lines the user split keep what the user gave them.
            const int row = rows.front();
            const qint64 inDirection =
                GetTrnCell(ColID, row).trimmed() == QLatin1String("Dep") ? t.cents - held : held - t.cents;
            const QString amount = QString::number(double(inDirection) / 100.0, 'f', 2);
            SetRowAmount(row, amount, GetTrnCell(ColID, row).trimmed());
            SetRawAmount(row, amount);
        }
    }
    // Bottom up, so that the rows still to split keep their numbers.
    std::sort(offers.begin(), offers.end(), [](const Offer& x, const Offer& y) { return x.row > y.row; });
    for (const Offer& o : offers) {
        const QString id = GetTrnCell(ColID, o.row).trimmed();
        DuplicateReviewRow(o.row);
        // The statement's own row keeps what is held; the line above it, the rest. Each amount in
        // the row's own direction, as a split's line is typed (a deposit up, else a charge up).
        const int heldRow = o.row + 1, restRow = o.row;
        for (const auto& [row, cents] : {std::pair{heldRow, o.held}, std::pair{restRow, o.rest}}) {
            const qint64 inDirection = id == QLatin1String("Dep") ? cents : -cents;
            const QString amount = QString::number(double(inDirection) / 100.0, 'f', 2);
            SetRowAmount(row, amount, id);
            SetRawAmount(row, amount);
        }
        MarkSplitLines(restRow, 2);
        // The rest line is the program's own: offered again as what is left if the books change.
        SetReviewRowOfferedRest(restRow, true);
        if (o.otherYears.empty()) {
            MatchRowsWithExisting({heldRow}, o.existing, true);
        } else {
            ResetPostCell(heldRow);
            NoteBookedInAnotherYear(heldRow, BookingsNamedText(o.otherYears));
        }
        SetPostCheck(restRow);
    }
}


void AskWhichStatementIsNewer() {
    // A record counts only of the statement transaction's own day.
    LoadRecords load;
    if (!ReadLoadRecords(load)) return;
    const std::map<int, std::vector<int>>& groups = load.groups;
    const std::vector<StatementBooking>& records = load.records;
    const std::vector<StatementTrnKey>& keys = load.keys;
    const PlacedKeys& placed = load.placed;
    const auto money = [](qint64 cents) {
        return QLocale(QLocale::English).toString(double(cents) / 100.0, 'f', 2);
    };
    // Booked under its texts and place alone, the booking may as well be a like transaction's,
    // alone of its look in its own download: the user may say so too. The others are one
    // transaction by their names.
    struct Asked {
        QStringList lines;
        std::vector<std::pair<StatementBooking, qint64>> records; // with the rows' amount
    };
    Asked byName, byTexts;
    for (const auto& [head, rows] : groups) {
        if (std::any_of(rows.begin(), rows.end(), IsRowPosted)) continue;
        TrnIdentity t = IdentityOf(head, rows, PlacedKeyOf(placed, head, keys));
        // As the matching, the offer and the Post read its account: every name, every year.
        NameOtherYearsBooking(t, head, records);
        const StatementTrnAccount account = AccountOf(t, records, nullptr);
        if (!account.undecided) continue;
        QString name = GetTrnCell(ColRawName, head).trimmed();
        if (name.isEmpty()) name = GetTrnCell(ColRawComment, head).trimmed();
        // Both amounts, and both statements by what they say of their dates.
        const QDate booked = account.against.stmtDate;
        // Statements from the same first day are one download, re-dated or grown since: of one
        // transaction.
        const QDate from = t.dated.from.isValid() ? t.dated.from : LoadedFromKeptRows() ? QDate() : Dates().start;
        const bool oneDownload = from.isValid() && account.against.stmtFrom == from;
        const bool likeOne = account.against.trnId.startsWith(QLatin1String("N:")) && !oneDownload && !t.part &&
                             !t.partOf && t.rowsCents != 0;
        Asked& asked = likeOne ? byTexts : byName;
        asked.lines << QStringLiteral("    ") + DateWords(t.date) + QStringLiteral(" ") + name +
                           QStringLiteral(": booked ") + money(account.against.trnCents) +
                           (booked.isValid() ? QStringLiteral(" from a statement of ") + DateWords(booked)
                                             : QStringLiteral(" from a statement that gives no date of its own")) +
                           QStringLiteral("; this statement ") + money(account.given) +
                           (t.dated.date.isValid() ? QStringLiteral(", of ") + DateWords(t.dated.date)
                            : t.dated.earlier      ? QStringLiteral(", kept by an earlier version without its date")
                                                   : QStringLiteral(", which gives no date of its own"));
        asked.records.push_back({account.against, t.rowsCents});
    }
    for (const Asked* asked : {&byName, &byTexts}) {
        if (asked->records.empty()) continue;
        const bool one = asked->records.size() == 1;
        const QString it = one ? QStringLiteral("it") : QStringLiteral("them");
        QString prompt =
            (one ? QStringLiteral("This transaction was booked at another amount from another statement")
                 : QStringLiteral("These transactions were booked at other amounts from other statements")) +
            QStringLiteral(", and the statements' dates do not tell which is newer:") + QStringLiteral("\r\n") +
            asked->lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") +
            QStringLiteral("Is this statement the newer one?") + QStringLiteral("\r\n");
        const bool third = asked == &byTexts;
        if (!third) {
            prompt += QStringLiteral("(No: nothing of ") + it + QStringLiteral(" is booked from this statement.)");
        } else {
            prompt += QStringLiteral("Yes: this statement's amount stands (the Post books the difference).\r\n") +
                      QStringLiteral("No: nothing of ") + it + QStringLiteral(" is booked from this statement.\r\n") +
                      QStringLiteral("Cancel: ") +
                      (one ? QStringLiteral("it is another transaction of that day, booked beside the one in the books.")
                           : QStringLiteral("they are other transactions of those days, booked beside the ones in "
                                            "the books."));
        }
        // The safe answer, No, is the default: Enter books nothing, and so does Esc.
        const int answer = vb::MsgBox(prompt,
                                      (third ? vb::vbYesNoCancel | vb::vbEscapeAnswersDefault : vb::vbYesNo) |
                                          vb::vbQuestion | vb::vbDefaultButton2,
                                      ProgramTitle());
        for (const auto& [r, rowsCents] : asked->records) {
            if (third && answer == vb::vbCancel) {
                // Another transaction: the booking is not its own, and its Post names it apart.
                NoteCorrectionOrLikeOne(r, rowsCents, true);
                continue;
            }
            Dates().newerThan[RecordKey(r)] = answer == vb::vbYes;
        }
    }
}

} // namespace mv
