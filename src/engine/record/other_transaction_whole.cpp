// A booking recorded whole for another statement transaction, told apart from a row by its amount
// beyond the row's whole or by its texts.
#include "engine/record/other_transaction_whole.h"

#include "engine/record/booked_state.h"
#include "engine/record/statement_trn_account.h"
#include "engine/rows/statement_trn_key.h"

#include <QCryptographicHash>

#include <cstdlib>

namespace mv::booked {

namespace {

// The most places among like ones a record's texts name is looked for at: beyond them the row's
// texts are taken to agree (it stays a possible part).
constexpr int kPlacesLooked = 32;

QString Sha1Name(const QString& text) {
    return QStringLiteral("N:") +
           QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Whether the record's texts-and-place name may name the row's texts at some place: as one without
// an own ID, with one (its own ID left out), or as a like one's neighbour booked under it with its
// amount.
bool TextsMayAgree(const QString& key, const QString& recorded, qint64 recordedCents) {
    const QString look = StatementTrnLookOfKey(key);
    for (int nth = 1; nth <= kPlacesLooked; ++nth) {
        const QString place = QChar(0x1E) + QString::number(nth);
        for (const QString& name : {TextsAndPlaceName(KeyAtPlace(key, nth)), Sha1Name(look + place)})
            if (name == recorded || LikeOneName(name, recordedCents) == recorded) return true;
    }
    return false;
}

} // namespace

bool WholeOfAnotherTransaction(const RunTrn& trn, const QString& key, const StatementBooking& r,
                               const std::function<bool()>& bookedWhole) {
    if (r.trnCents == trn.t.cents || r.trnCents == 0 || r.brokerAcct != trn.t.acct || !bookedWhole()) return false;
    const StatementDating& dated = trn.t.dated;
    const bool sameFirstDay = r.stmtFrom.isValid() && dated.from.isValid() && r.stmtFrom == dated.from;
    const bool sameDate = r.stmtDate.isValid() && dated.date.isValid() && r.stmtDate == dated.date;
    // The row's own download given again (or grown since) may give it corrected, its texts too.
    if (sameFirstDay || sameDate) return false;
    if (std::llabs(r.trnCents) > std::llabs(trn.t.cents)) return true;
    // Texts compare only where both statements give them in one form (each a dated download of the
    // bank's own), of the same day; a name of an earlier version tells nothing.
    const QString recorded = TextsNameOf(r);
    const bool recordDated = r.stmtDate.isValid() || r.stmtFrom.isValid();
    const bool rowDated = dated.date.isValid() || dated.from.isValid();
    if (recorded.isEmpty() || key.isEmpty() || !recordDated || !rowDated || r.trnDate != trn.t.date) return false;
    return !TextsMayAgree(key, recorded, r.trnCents);
}

} // namespace mv::booked
