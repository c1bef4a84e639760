#include "engine/booked_rows.h"

#include "data/transactions/transactions_table.h"
#include "engine/existing_grid.h"
#include "engine/post_checks.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "engine/trn_matching.h"
#include "platform/vb/vb_number.h"
#include "shell/numbers.h"

#include <QString>

#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <vector>

namespace mv {

namespace {

struct Candidate {
    qint32 transNo = 0;
    qint32 checkNo = 0;
    qint64 cents = 0;
    QString date; // mm/dd/yyyy
};

struct BookedState {
    bool active = false;
    long upTo = 0;
    std::unordered_set<qint32> known; // shown in the grid or posted by the run
    std::unordered_set<qint32> taken; // found for a row of the run
    std::vector<Candidate> candidates;
    int booked = 0;
};

BookedState& B() {
    static BookedState state;
    return state;
}

} // namespace

void BeginBookedCheck() {
    BookedState& b = B();
    b = BookedState{};
    const long upTo = ExistingTrnReadUpTo();
    if (upTo < 0) return;
    b.active = true;
    b.upTo = upTo;
    const auto& e = ExistingGrid();
    for (int row = 1; row <= e.DataRowCnt(); ++row)
        if (const long n = GetExistingTransNo(row); n > 0) b.known.insert(qint32(n));
}

void ReadBookedSinceGridRead() {
    BookedState& b = B();
    b.candidates.clear();
    if (!b.active) return;
    RecordsetVar rs;
    bool found = false;
    TRNSQLJournalAfterOpen(qint32(GetJournalNo()), qint32(b.upTo), rs, found);
    while (found) {
        qint32 transNo = 0, journalNo = 0, checkNo = 0, payNo = 0, disNo = 0, accountNo = 0, invMemoNo = 0;
        qint16 transDate = 0, mth = 0, status = 0;
        QString letter;
        double cents = 0;
        TRNSQLRangeNext(rs, transNo, journalNo, transDate, checkNo, payNo, mth, status, letter, disNo, accountNo,
                        cents, invMemoNo, found);
        if (!found) break;
        if (status < 1 || b.known.count(transNo) || b.taken.count(transNo)) continue;
        b.candidates.push_back({transNo, checkNo, qint64(std::llround(std::abs(cents))),
                                PackedDateTextSafe(transDate, QStringLiteral("mm/dd/yyyy")).trimmed()});
    }
    TRNSQLRangeClose(rs);
}

qint32 TakeBookedTrnOfRow(int row) {
    BookedState& b = B();
    if (!b.active || b.candidates.empty()) return 0;
    // The row's amount and check number as the posting writes them.
    double a = TrnCellNumber(ColCharge, row);
    if (std::abs(a * 100) < 0.5) a = -TrnCellNumber(ColDeposit, row);
    const double c = vb::RoundHalfEven(a * 100);
    const qint64 cents = qint64(std::llround(std::abs(c)));
    qint32 check = 0;
    if (c >= 0) {
        const double id = TrnCellNumber(ColID, row);
        if (id >= 1) check = qint32(std::fmod(std::floor(id), 1000000000.0));
    }
    const QString id = GetTrnCell(ColID, row).trimmed();
    const QString date = GetTrnCell(ColDate, row).trimmed();
    const QDate day = TrnCellDate(ColDate, row);
    int best = -1;
    qint64 bestDistance = 0;
    for (int i = 0; i < int(b.candidates.size()); ++i) {
        const Candidate& k = b.candidates[size_t(i)];
        if (k.cents != cents) continue;
        if (c < 0 ? k.checkNo >= 0 : k.checkNo != check) continue;
        if (!IsWithinMatchDays(k.date, date, id)) continue;
        const QDate kDay = QDate::fromString(k.date, QStringLiteral("MM/dd/yyyy"));
        const qint64 distance = day.isValid() && kDay.isValid() ? std::llabs(kDay.daysTo(day)) : 0;
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best < 0) return 0;
    const qint32 transNo = b.candidates[size_t(best)].transNo;
    b.candidates.erase(b.candidates.begin() + best);
    b.taken.insert(transNo);
    ++b.booked;
    return transNo;
}

void NoteRunPosted(qint32 transNo) {
    if (transNo > 0) B().known.insert(transNo);
}

int BookedRowCount() {
    return B().booked;
}

QString BookedRowsText(int count) {
    if (count <= 0) return QString();
    const QString rows = count == 1 ? QStringLiteral("1 transaction checked to post was")
                                    : QString::number(count) + QStringLiteral(" transactions checked to post were");
    return rows + QStringLiteral(" already in the books (posted meanwhile by another user or another copy of the "
                                 "program) and not posted again. ") +
           (count == 1 ? QStringLiteral("It is shown as matched.") : QStringLiteral("They are shown as matched."));
}

} // namespace mv
