#include "engine/record/held_at_load_marks.h"

#include "engine/rows/statement_trn_key.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"

#include <QHash>
#include <QStringList>

#include <utility>

namespace mv {

namespace {

struct HeldState {
    std::vector<HeldAtLoadMark> judged;
    QHash<QString, size_t> byKey; // each judged row's key -> its judgement
};

HeldState& S() {
    static HeldState state;
    return state;
}

// The row's key as the judgement keeps it: its texts and the place its statement transaction
// takes among like ones (read from the row alone where it carries its place).
QString RowKeyOf(int row) {
    if (row < 1 || row > ReviewGrid().DataRowCnt()) return {};
    // A kept line of this version's (its statement's date on it) is judged apart from another
    // user's copy of it an earlier version kept.
    const QString dated = ReviewRowDated(row).isNull() ? QString() : QStringLiteral("\x1D");
    const int nth = ReviewRowTrnPlace(row);
    if (nth <= 0) {
        const std::vector<StatementTrnKey> keys = ReviewRowTrnKeys();
        return row <= int(keys.size()) ? keys[size_t(row - 1)].key + dated : QString();
    }
    QStringList texts;
    for (int col = ColRawAccount; col <= ColRawCheckNo; ++col)
        if (col != ColRawAmount && col != ColRawQty && col != ColRawCommission) texts << GetTrnCell(col, row);
    return texts.join(QChar(0x1F)) + QChar(0x1E) + QString::number(nth) + dated;
}

} // namespace

void ForgetHeldAtLoadMarks() {
    S() = HeldState{};
}

void MarkRowsHeldAtLoad(const std::vector<int>& rows, HeldAtLoadMark mark) {
    const size_t at = S().judged.size();
    S().judged.push_back(std::move(mark));
    for (int r : rows)
        S().byKey.insert(RowKeyOf(r), at);
}

const HeldAtLoadMark* HeldAtLoadMarkOf(int row) {
    const HeldState& s = S();
    if (s.judged.empty() || row < 1 || row > ReviewGrid().DataRowCnt()) return nullptr;
    const auto it = s.byKey.constFind(RowKeyOf(row));
    if (it == s.byKey.constEnd()) return nullptr;
    const HeldAtLoadMark& mark = s.judged[*it];
    if (mark.wholeOnly && (IsSplitAddedRow(row) || !ReviewRowWhole(row).isNull())) return mark.lines.get();
    return &mark;
}

void ForgetHeldAtLoadMarksOf(const std::vector<int>& rows) {
    HeldState& s = S();
    for (int r : rows)
        s.byKey.remove(RowKeyOf(r));
}

void DecideHeldAtLoad(int row, const QString& told) {
    HeldState& s = S();
    if (s.judged.empty() || row < 1 || row > ReviewGrid().DataRowCnt()) return;
    if (const auto it = s.byKey.constFind(RowKeyOf(row)); it != s.byKey.constEnd()) {
        HeldAtLoadMark& mark = s.judged[*it];
        if (mark.wholeOnly && (IsSplitAddedRow(row) || !ReviewRowWhole(row).isNull())) {
            if (mark.lines) mark.lines->decided = true;
        } else {
            mark.decided = true;
            mark.told = told;
        }
    }
}

QString HeldAtLoadNotTickedText(const RowHeldAtLoad& held) {
    if (held.kind == HeldAtLoad::None) return {};
    return (held.kind == HeldAtLoad::Refused ? QStringLiteral("Transaction cannot be posted: ")
                                             : QStringLiteral("Transaction not ticked: ")) +
           held.why + QLatin1Char('.');
}

// The row as a box names it: its day, its statement's name and its amount.
QString HeldRowWords(int row) {
    QString amount = GetTrnCell(ColDeposit, row).trimmed();
    if (amount.isEmpty()) amount = GetTrnCell(ColCharge, row).trimmed();
    QStringList what{GetTrnCell(ColDate, row).trimmed(), GetTrnCell(ColRawName, row).trimmed().left(40), amount};
    what.removeAll(QString());
    return what.join(QLatin1Char(' '));
}

QString HeldQuestionOf(int head, const QString& said) {
    return HeldRowWords(head) + QStringLiteral(": ") + said + QStringLiteral(".\r\n\r\nTick it to be posted?");
}

void AskOnNextTick(const std::vector<int>& rows, const QString& acct, const QString& id, const QString& why,
                   const QString& ask, std::vector<StatementBooking> asked) {
    HeldAtLoadMark j;
    j.kind = HeldAtLoad::UserDecides;
    j.why = why;
    j.acct = acct;
    j.id = id;
    j.ask = ask;
    j.asked = std::move(asked);
    j.kept = true;
    MarkRowsHeldAtLoad(rows, std::move(j));
}

} // namespace mv
