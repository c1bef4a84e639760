#pragma once
// What the load's judgement found of each review row the books hold already (see
// rows_held_at_load.h), kept by the row's texts and place so a sort or a re-draw keeps it. The
// ticking of a row reads it here.
#include "data/transactions/statement_bookings_table.h"

#include <QString>

#include <memory>
#include <vector>

namespace mv {

enum class HeldAtLoad {
    None,
    // Nothing of it is left to book: a tick is refused.
    Refused,
    // The user decides (its booking voided since, or a booking that may be it under another
    // name or booked by hand): a tick asks once, naming the bookings, No the default; Yes
    // ticks it, and the Post books the row without asking again.
    UserDecides,
};

struct RowHeldAtLoad {
    HeldAtLoad kind = HeldAtLoad::None;
    QString why;
};

struct HeldAtLoadMark {
    HeldAtLoad kind = HeldAtLoad::None;
    QString why;
    QString acct, id;                      // the name the record gives its statement transaction
    std::vector<StatementBooking> changed; // the bookings told that the suite's user changed since
    // Of a row the user decides: the question a tick asks, and the bookings it names (their
    // number, journal, date and amount as they stand now), the user's decided on Yes.
    QString ask;
    std::vector<StatementBooking> asked;
    bool decided = false; // the user said Yes
    // Of a row that may be the booking `maybeCorrected` corrected or a like transaction of its own
    // (its rows' net `rowsCents`): the tick asks which, and the answer decides what the Post books.
    bool asksWhich = false;
    StatementBooking maybeCorrected;
    qint64 rowsCents = 0;
    QString told; // the status a tick that stands shows ("" the usual)
    // Told of the row that stands for the whole: lines of a split of it are the Post's cap's to
    // judge.
    bool wholeOnly = false;
    // Then what is told of its lines (none: nothing).
    std::shared_ptr<HeldAtLoadMark> lines;
    // Not of what the books hold alone (asked by a Post's check, or a copy among the kept rows): a
    // tick does not judge it again.
    bool kept = false;
};

void ForgetHeldAtLoadMarks();
// The rows of one statement transaction judged so.
void MarkRowsHeldAtLoad(const std::vector<int>& rows, HeldAtLoadMark mark);
// The judgement of the review row, posted or not (nullptr when it was not judged held).
const HeldAtLoadMark* HeldAtLoadMarkOf(int row);
// The judgement of these rows forgotten (they are judged again).
void ForgetHeldAtLoadMarksOf(const std::vector<int>& rows);
// The user said Yes to the row's question: its tick stands from now on.
void DecideHeldAtLoad(int row, const QString& told = QString());
// What the status bar says of a row left unticked by an edit that would have ticked it.
QString HeldAtLoadNotTickedText(const RowHeldAtLoad& held);

// The row as a box names it: its day, its statement's name and its amount.
QString HeldRowWords(int row);
// The question a tick asks of the statement transaction, told `said` of what the books hold.
QString HeldQuestionOf(int head, const QString& said);
// A Post found the rows' statement transaction may be in the books (`why`): a tick on them asks
// `ask` first, naming the bookings `asked`.
void AskOnNextTick(const std::vector<int>& rows, const QString& acct, const QString& id, const QString& why,
                   const QString& ask, std::vector<StatementBooking> asked);

} // namespace mv
