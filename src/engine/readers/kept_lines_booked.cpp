#include "engine/readers/kept_lines_booked.h"

#include "data/core/sql_connection.h"
#include "data/transactions/statement_bookings_table.h"
#include "engine/readers/kept_line_fields.h"
#include "engine/record/statement_trn_account.h"
#include "engine/rows/statement_trn_key.h"

#include <QCryptographicHash>
#include <QDate>

#include <cmath>
#include <cstdlib>

namespace mv {

namespace {

struct KeptTrn {
    QString acct, id, look;
    QDate date;
    qint64 cents = 0;
    bool judged = true; // every line of it names it alike, and its whole is known
    bool ownId = false;
    QStringList wholes; // the whole each line of a split carries
    int lines = 0, splitLines = 0;
};

QString OwnIdName(const QString& own) {
    return own.size() <= 200 ? QStringLiteral("F:") + own
                             : QStringLiteral("D:") + QString::fromLatin1(QCryptographicHash::hash(
                                                           own.toUtf8(), QCryptographicHash::Sha256)
                                                           .toHex());
}

// Whether the records show the transaction booked whole, and who posted it.
struct HeldWhole {
    bool whole = false;
    QString by;
};
HeldWhole HeldWholeOf(const KeptTrn& t) {
    qint64 held = 0;
    QStringList who;
    for (const StatementBooking& r : BookingsOfTrn(t.acct, t.id)) {
        if (r.trnId != t.id) continue;
        if (!r.held || std::llabs(r.trnCents) != t.cents || r.trnDate != t.date) return {};
        held += r.cents;
        if (!r.postedBy.isEmpty() && !who.contains(r.postedBy)) who << r.postedBy;
    }
    if (held == 0 || std::llabs(held) != t.cents) return {};
    return {true, who.size() == 1 ? who.first() : QString()};
}

} // namespace

QHash<QString, QString> KeptTrnsBookedWhole(const std::vector<KeptTrnLine>& lines) {
    QHash<QString, QString> out;
    if (!SQLConnected() || !BookingsTableThere()) return out;
    QHash<QString, KeptTrn> trns;
    QStringList order;
    for (const KeptTrnLine& line : lines) {
        const QHash<QString, QString> marks = ParsePercentPairs(line.fields.value(19));
        const QString own = marks.value(QString(kOwnIdMark)).trimmed();
        const QString acct = line.fields.value(ColRawAccount).trimmed();
        auto it = trns.find(line.name);
        if (it == trns.end()) {
            order << line.name;
            it = trns.insert(line.name, {});
            it->acct = acct;
            it->ownId = !own.isEmpty();
            it->id = it->ownId ? OwnIdName(own) : TextsAndPlaceName(line.key);
            it->look = acct + QChar(0x1F) + StatementTrnLookOfKey(line.key);
            it->date = QDate::fromString(line.fields.value(ColRawDate).trimmed(), QStringLiteral("MM/dd/yyyy"));
        }
        // A line without the ID that an earlier version kept in column 13 is named otherwise.
        const bool earlierId = own.isEmpty() && !marks.contains(QString(kOwnIdMark)) &&
                               !line.fields.value(ColRawMarker).trimmed().isEmpty();
        if (own.isEmpty() == it->ownId || earlierId || acct.isEmpty() || acct != it->acct || !it->date.isValid())
            it->judged = false;
        ++it->lines;
        if (marks.value(kSplitKey) == QLatin1String("1")) ++it->splitLines;
        else it->cents += std::llround(std::abs(CellNumberOf(line.fields.value(ColRawAmount))) * 100.0);
        it->wholes << marks.value(QString(kWholeMark));
    }
    // Like transactions without an own ID (one look) are told apart by their places alone: one
    // is judged only where it is alone of its look, or each of them has a booking of its own.
    QHash<QString, int> looks;
    for (const QString& name : std::as_const(order))
        if (!trns[name].ownId) ++looks[trns[name].look];
    QHash<QString, HeldWhole> held;
    QHash<QString, bool> lookHeld; // every like one held
    for (const QString& name : std::as_const(order)) {
        KeptTrn& t = trns[name];
        // Lines of a split: each carries the whole its statement gave (their own amounts are parts).
        if (t.lines > 1 || t.splitLines > 0) {
            bool ok = false;
            const qint64 whole = t.wholes.value(0).toLongLong(&ok);
            if (!ok || t.wholes.count(t.wholes.value(0)) != t.wholes.size()) t.judged = false;
            else t.cents = std::llabs(whole);
        }
        if (!t.judged || t.cents == 0) {
            if (!t.ownId) lookHeld[t.look] = false;
            continue;
        }
        held.insert(name, HeldWholeOf(t));
        if (!t.ownId) lookHeld.insert(t.look, lookHeld.value(t.look, true) && held[name].whole);
    }
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        const KeptTrn& t = trns[it.key()];
        if (!it->whole || (!t.ownId && looks.value(t.look) > 1 && !lookHeld.value(t.look))) continue;
        out.insert(it.key(), it->by);
    }
    return out;
}

} // namespace mv
