/*
 * Reads and writes a payee's automatic-entry lines, which the callers hold as parallel arrays with
 * amounts in cents, while the table holds a hundredth of that figure. There are two ways to read:
 * line by line with trapped errors, or all rows in one statement as images that are then decoded
 * into the arrays. The images must be kept for saving, because PAYAESQLWriteLines compares each
 * line with its image to decide between update, insert and delete. Both ways of reading stop at
 * the first missing line number, so the writer removes everything it read from the first empty
 * action on.
 */
#include "data/transactions/payee_lines_table.h"

#include "data/core/field_readers.h"
#include "data/core/sql_exec.h"
#include "data/core/table_module.h"
#include "data/transactions/table_helpers.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"
#include "shell/strings.h"

namespace mv {

namespace {
const QString kTable = QStringLiteral("PayeeAE");
// The reads pick columns by their number here (4 account, 5 action, 6 memo, 7 amount), so the
// order must not change. The null makes the numbers start at 1.
const char* const kColumns[] = {nullptr,      "Entity_No",  "Pay_No",   "Line_No",
                                "Account_No", "Pay_Action", "Pay_Memo", "Amount"};

TableModule& Module() {
    static TableModule module(kTable, PAYAEFieldName);
    return module;
}

QString ForPayee(qint32 payNo) {
    return QStringLiteral("for payee:") + vb::Str(payNo);
}
QString ForLine(qint32 payNo, qint32 lineNo) {
    return ForPayee(payNo) + kCrLf + QStringLiteral("for line no:") + vb::Str(lineNo);
}

// Runs one statement of the module on the write recordset under the lines' box.
bool WriteTrapped(const QString& sql, const QString& phrase, qint32 payNo, qint32 lineNo) {
    TableModule& m = Module();
    // The step reports whether the statement ran; the box names both the payee and the line.
    return m.WriteStep([&] { return m.Query(sql); }, phrase, ForLine(payNo, lineNo), TrapStepPlain);
}
} // namespace

QString PAYAEFieldName(int index) {
    return ColumnName(kColumns, index, QStringLiteral(" for PAYAEFieldName$()"));
}

QString PAYAEKeyWhere(qint32 entityNo, qint32 payNo, qint32 lineNo) {
    return KeyWhere({{PAYAEFieldName(1), entityNo}, {PAYAEFieldName(2), payNo}, {PAYAEFieldName(3), lineNo}});
}

void PAYAEOpenRead() {
    Module().OpenRead();
}
void PAYAECloseRead() {
    Module().CloseRead();
}
void PAYAEOpenWrite() {
    Module().OpenWrite();
}
void PAYAECloseWrite() {
    Module().CloseWrite();
}

void PAYAEClearLines(PayAEActions& actions, PayAEAccounts& accounts, PayAEAmounts& amounts, PayAEMemos& memos,
                     int firstLine) {
    // A firstLine of 100 is a normal call, made when all lines were filled and nothing is left to
    // clear.
    if (firstLine < 0 || firstLine >= kPayAELines) return;
    for (int i = firstLine; i < kPayAELines; ++i) {
        accounts[i] = 0;
        actions[i] = 0;
        amounts[i] = 0;
        memos[i].clear();
    }
}

void PAYAESQLReadLines(qint32 payNo, PayAEActions& actions, PayAEAccounts& accounts, PayAEAmounts& amounts,
                       PayAEMemos& memos) {
    TableModule& m = Module();
    for (int i = 0; i < kPayAELines; ++i) {
        if (!PAYAESQLExist(payNo, i)) {
            PAYAEClearLines(actions, accounts, amounts, memos, i);
            return;
        }
        m.OpenRead();
        m.Query(SelectText(QStringLiteral("*"), kTable, PAYAEKeyWhere(CurEntityNo, payNo, i)));
        RecordsetVar& r = m.Rs();
        // Each field is a step of its own, so an error passed over in one field still lets the
        // others be read.
        const std::function<void()> steps[] = {
            [&] { accounts[i] = LongOrOverflow(trn::NumberFromText(SQLGetText(PAYAEFieldName(4), r))); },
            [&] { actions[i] = IntOrOverflow(trn::NumberFromText(SQLGetText(PAYAEFieldName(5), r))); },
            [&] { amounts[i] = trn::NumberFromText(SQLGetText(PAYAEFieldName(7), r)) * 100; },
            [&] { memos[i] = SQLGetText(PAYAEFieldName(6), r); },
        };
        for (const auto& step : steps) {
            // An abort leaves without clearing: the elements after this line keep what the arrays
            // held before the call.
            if (TrapStepPlain(step, QStringLiteral("SQL Read Error"), ForPayee(payNo)) ==
                StepOutcome::Aborted) {
                m.CloseRead();
                return;
            }
        }
        m.CloseRead();
    }
}

std::vector<RowImage> PAYAESQLReadLineImages(qint32 payNo, ReadLock lock, bool* ran) {
    std::vector<RowImage> lines;
    static const QStringList columns{QStringLiteral("Account_No"), QStringLiteral("Pay_Action"),
                                     QStringLiteral("Pay_Memo"), QStringLiteral("Amount")};
    const QString sql = LockingRead(QStringLiteral("SELECT Line_No, ") + columns.join(QStringLiteral(", ")) +
                                        QStringLiteral(" FROM PayeeAE WHERE Entity_No = ? AND Pay_No = ? "
                                                       "ORDER BY Line_No"),
                                    lock);
    db::Connection::CachedResult result;
    long errorNumber = 0;
    const bool ok = SQLQueryKept(sql, {QVariant::fromValue<qint64>(CurEntityNo), payNo}, result, errorNumber, false);
    // An empty result can mean a payee without lines or a failed read; only this flag tells them
    // apart.
    if (ran) *ran = ok;
    if (!ok) return lines;
    for (const auto& row : result.rows) {
        RowImage line;
        line.table = kTable;
        line.key = {{QStringLiteral("Entity_No"), QVariant::fromValue<qint64>(CurEntityNo)},
                    {QStringLiteral("Pay_No"), payNo},
                    {QStringLiteral("Line_No"), row[0]}};
        // Line_No comes first in the SELECT, so the value of column c sits one place further on in
        // the row.
        for (qsizetype c = 0; c < columns.size(); ++c)
            line.values << qMakePair(columns[c], row[size_t(c) + 1]);
        line.found = true;
        lines.push_back(line);
    }
    return lines;
}

namespace {
// Relies on Line_No being the last key part that PAYAESQLReadLineImages puts in; a part added
// after it would break every comparison of line numbers.
qint64 LineNoOf(const RowImage& line) {
    return line.key.back().second.toLongLong();
}
} // namespace

void PAYAELinesFromImages(const std::vector<RowImage>& read, PayAEActions& actions, PayAEAccounts& accounts,
                          PayAEAmounts& amounts, PayAEMemos& memos) {
    int i = 0;
    for (const RowImage& line : read) {
        // The images come sorted by Line_No, so the first number that differs from i marks a gap.
        // With rows 0 and 2, decoding ends at i = 1 and elements 1 to 99 are cleared.
        if (i >= kPayAELines || LineNoOf(line) != i) break;
        accounts[i] = LongOrOverflow(line.Value(QStringLiteral("Account_No")).toDouble());
        actions[i] = IntOrOverflow(line.Value(QStringLiteral("Pay_Action")).toDouble());
        amounts[i] = line.Value(QStringLiteral("Amount")).toDouble() * 100;
        memos[i] = line.Value(QStringLiteral("Pay_Memo")).toString();
        ++i;
    }
    PAYAEClearLines(actions, accounts, amounts, memos, i);
}

RowWrite PAYAESQLWriteLines(qint32 payNo, const std::vector<RowImage>& read, const PayAEActions& actions,
                            const PayAEAccounts& accounts, const PayAEAmounts& amounts, const PayAEMemos& memos) {
    RowWrite all;
    // Searched by line number, not by place in the vector, because the rows read may have gaps.
    const auto lineRead = [&](int i) -> const RowImage* {
        for (const RowImage& line : read)
            if (LineNoOf(line) == i) return &line;
        return nullptr;
    };
    // Merges the result of one line into the total. Once a line was written the total stays
    // Written, even if later lines need no change. A line that could not be stored replaces the
    // total and ends the work; lines written before it are not undone here, so that is up to the
    // caller's transaction.
    const auto take = [&](const RowWrite& w) {
        if (w.result == RowWrite::Written) all.result = RowWrite::Written;
        all.changed << w.changed;
        if (w.Stored()) return true;
        all.result = w.result;
        all.storedNow = w.storedNow;
        return false;
    };
    for (int i = 0; i < kPayAELines; ++i) {
        if (actions[i] != 0) {
            if (const RowImage* line = lineRead(i)) {
                if (!take(PAYAESQLUpdate(*line, accounts[i], actions[i], memos[i], amounts[i]))) return all;
            } else {
                RowWrite added;
                added.result = PAYAESQLAdd(payNo, actions, accounts, amounts, memos, i) ? RowWrite::Written
                                                                                           : RowWrite::Failed;
                if (!take(added)) return all;
            }
            continue;
        }
        // Action 0 ends the lines here: this row and any read after it go, so no line is left
        // behind that a read could never reach.
        for (const RowImage& line : read)
            if (LineNoOf(line) >= i && !take(PAYAESQLDelete(line))) return all;
        break;
    }
    return all;
}

bool PAYAESQLExist(qint32 payNo, qint32 lineNo) {
    return Module().Exists(SelectText(PAYAEFieldName(2), kTable, PAYAEKeyWhere(CurEntityNo, payNo, lineNo)),
                           QStringLiteral("SQL Record Exist Error"), ForLine(payNo, lineNo), nullptr,
                           TrapStepPlain);
}

bool PAYAESQLAdd(qint32 payNo, const PayAEActions& actions, const PayAEAccounts& accounts,
                 const PayAEAmounts& amounts, const PayAEMemos& memos, qint32 lineNo) {
    // A line out of range or without an action is nothing to add and counts as success, so true
    // does not prove that a row was written.
    if (lineNo < 0 || lineNo >= kPayAELines || actions[lineNo] == 0) return true;
    // The amount is turned from cents back to the stored unit here: 1250 goes in as 12.5.
    const QString sql =
        QStringLiteral(
            "INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Pay_Memo, Amount) "
            "VALUES (") +
        QString::number(CurEntityNo) + QStringLiteral(", ") + QString::number(payNo) + QStringLiteral(", ") +
        QString::number(lineNo) + QStringLiteral(", ") + QString::number(accounts[lineNo]) +
        QStringLiteral(", ") + QString::number(actions[lineNo]) + QStringLiteral(", ") +
        SQLQuote(memos[lineNo]) + QStringLiteral(", ") + vb::NumberText(amounts[lineNo] / 100) +
        QStringLiteral(")");
    return WriteTrapped(sql, QStringLiteral("SQL Add Error"), payNo, lineNo);
}

RowWrite PAYAESQLUpdate(const RowImage& read, qint32 account, qint16 action, const QString& memo, double amount) {
    // No memo is the same whether stored as NULL or as ""; one cleared is stored as NULL.
    const QVariant memoRead = read.Value(QStringLiteral("Pay_Memo"));
    // Giving back the value as read, NULL or "", makes the memo compare equal, so it causes no
    // write by itself.
    const QVariant memoValue =
        !memo.isEmpty() ? QVariant(memo) : memoRead.toString().isEmpty() ? memoRead : QVariant(QMetaType(QMetaType::QString));
    return WriteChangedColumns(read, {{QStringLiteral("Account_No"), account},
                                      {QStringLiteral("Pay_Action"), action},
                                      {QStringLiteral("Pay_Memo"), memoValue},
                                      {QStringLiteral("Amount"), amount / 100}});
}

RowWrite PAYAESQLDelete(const RowImage& read) {
    // Naming every column that was read makes the whole content part of the check: a line whose
    // memo alone was changed meanwhile is not deleted.
    QStringList columns;
    for (const auto& [column, value] : read.values)
        columns << column;
    return DeleteReadRow(read, columns);
}

} // namespace mv
