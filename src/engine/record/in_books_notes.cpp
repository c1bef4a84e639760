/*
 * Builds the sentences that tell the user a statement transaction is already in the books. Two
 * function-local statics carry state between calls: the list of finished notes, which
 * InBooksNotTickedText joins for the status bar, and the latest refusal reason, which NotSplitText
 * takes apart. Reading either leaves it in place; the notes go on a Forget call and the reason
 * when another is noted. The remaining functions work from their arguments alone and word what can
 * still be done with an amount or with shares partly booked.
 */
#include "engine/record/in_books_notes.h"

#include "engine/rows/post_checks.h"
#include "engine/rows/trn_grid.h"
#include "platform/files/writers.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

namespace mv {

namespace {

QStringList& NotTickedNotes() {
    static QStringList notes;
    return notes;
}

QString& BookedSinceReadReason() {
    static QString reason;
    return reason;
}

} // namespace

// Empties the whole list, including notes added through NoteNotTicked; the split reason stays.
void ForgetBookedInAnotherYear() {
    NotTickedNotes().clear();
}

void NoteBookedInAnotherYear(int row, const QString& bookings) {
    NoteNotTicked(row, bookings);
}

namespace {

// The deposit cell gives the amount and the charge cell stands in when it is blank; empty parts
// are dropped so no double spaces appear. A row reads like "01/15/2024 ACME STORE 120.00 (why)".
QString NotTickedNote(int row, const QString& why) {
    QString amount = GetTrnCell(ColDeposit, row).trimmed();
    if (amount.isEmpty()) amount = GetTrnCell(ColCharge, row).trimmed();
    QStringList what{TrnCellDate(ColDate, row).toString(QStringLiteral("MM/dd/yyyy")),
                     GetTrnCell(ColRawName, row).trimmed().left(40), amount};
    what.removeAll(QString());
    return what.join(QLatin1Char(' ')) + QStringLiteral(" (") + why + QLatin1Char(')');
}

} // namespace

// Notes are compared as finished text, so noting the same row for the same reason again adds
// nothing.
void NoteNotTicked(int row, const QString& why) {
    const QString note = NotTickedNote(row, why);
    if (!NotTickedNotes().contains(note)) NotTickedNotes() << note;
}

// The note is found by building its text again, so this needs the same reason and unchanged date,
// name and amount cells; otherwise the earlier note stays.
void ForgetNotTicked(int row, const QString& why) {
    NotTickedNotes().removeAll(NotTickedNote(row, why));
}

QString InBooksNotTickedText() {
    const QStringList& notes = NotTickedNotes();
    if (notes.isEmpty()) return {};
    return QStringLiteral("In the books already, not ticked: ") + notes.join(QStringLiteral("; ")) +
           QLatin1Char('.');
}

void NoteBookedSinceReadReason(const QString& reason) {
    BookedSinceReadReason() = reason;
}

// With the reason "its statement transaction is already in the books (Ann, 3:10 PM); ..." the text
// shows "Ann, 3:10 PM". The cut runs to the last closing parenthesis, so a name may hold
// parentheses itself. A reason worded otherwise, or none noted, falls back to the "posted
// meanwhile" wording.
QString NotSplitText(bool sale, bool matched) {
    // The reason reads "its statement transaction is already in the books (who, when); ...".
    static const QString kLead = QStringLiteral("its statement transaction is already in the books (");
    const QString& reason = BookedSinceReadReason();
    const qsizetype close = reason.lastIndexOf(QLatin1Char(')'));
    const QString who =
        reason.startsWith(kLead) && close > kLead.size()
            ? reason.mid(kLead.size(), close - kLead.size())
            : QStringLiteral("posted meanwhile ") + files::ByWhom(QString(), files::Unknown::UserOrProgram);
    return (sale ? QStringLiteral("This sale is already in the books")
                 : QStringLiteral("This transaction is already in the books")) +
           QStringLiteral(" (") + who + QStringLiteral("), so it is not split.") +
           (matched ? QStringLiteral(" It is shown as matched.") : QString());
}

// An empty `left` is settled first, so `everyShareBooked` matters just while some amount remains.
QString RestLeftToBookText(const QString& left, size_t bookings, bool everyShareBooked) {
    if (left.isEmpty()) return QStringLiteral("; nothing of it is left to book");
    if (!everyShareBooked) return QStringLiteral("; the rest needs a new split: ") + left + QStringLiteral(" is left to book");
    return QStringLiteral("; every share of it is booked and the rest of its amount, ") + left +
           QStringLiteral(", holds no shares to split: book that rest by hand, or void ") +
           (bookings > 1 ? QStringLiteral("those bookings") : QStringLiteral("that booking")) +
           QStringLiteral(" and post the transaction whole");
}

namespace {

QString SharesWords(double shares) {
    return QLocale(QLocale::English).toString(shares, 'f', QLocale::FloatingPointShortest);
}

} // namespace

// The 1e-9 margin keeps rounding noise in summed shares from counting as an excess: 150 booked of
// 100 reads "(150 of its 100)", while 100 of 100 goes on to the rest booked by hand.
QString EveryShareBookedText(double wholeShares, double partShares, bool severalBookings) {
    const QString booking = severalBookings ? QStringLiteral("those bookings") : QStringLiteral("that booking");
    if (partShares > wholeShares + 1e-9)
        return QStringLiteral("the books hold more shares of it than it trades (") + SharesWords(partShares) +
               QStringLiteral(" of its ") + SharesWords(wholeShares) + QStringLiteral("): correct or void ") + booking +
               QStringLiteral(" in the books, then post the transaction (or leave it unposted); book nothing more "
                              "of it");
    return QStringLiteral("every share of it is booked and the rest of its amount holds no shares to split: book "
                          "that rest by hand, or void ") +
           booking + QStringLiteral(" and post the transaction whole");
}

// The result brings its own leading "; " or ": ", so it is appended directly to a sentence left
// without its end.
QString SharesHeldRestText(double wholeShares, double heldShares, bool severalBookings) {
    if (heldShares <= wholeShares + 1e-9) return QStringLiteral("; the rest needs a new split");
    return QStringLiteral(": more shares than it trades, so correct or void ") +
           (severalBookings ? QStringLiteral("those bookings") : QStringLiteral("that booking")) +
           QStringLiteral(" in the books, then post the transaction (or leave it unposted); book nothing more of it");
}

} // namespace mv
