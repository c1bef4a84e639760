#include "data/transactions/payee_lines_table.h"

#include "data/core/field_readers.h"
#include "data/core/table_module.h"
#include "data/transactions/table_helpers.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"
#include "shell/strings.h"

namespace mv {

namespace {
const QString kTable = QStringLiteral("PayeeAE");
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
        const std::function<void()> steps[] = {
            [&] { accounts[i] = LongOrOverflow(trn::NumberFromText(SQLGetText(PAYAEFieldName(4), r))); },
            [&] { actions[i] = IntOrOverflow(trn::NumberFromText(SQLGetText(PAYAEFieldName(5), r))); },
            [&] { amounts[i] = trn::NumberFromText(SQLGetText(PAYAEFieldName(7), r)) * 100; },
            [&] { memos[i] = SQLGetText(PAYAEFieldName(6), r); },
        };
        for (const auto& step : steps) {
            if (TrapStepPlain(step, QStringLiteral("SQL Read Error"), ForPayee(payNo)) ==
                StepOutcome::Aborted) {
                m.CloseRead();
                return;
            }
        }
        m.CloseRead();
    }
}

bool PAYAESQLWriteLines(qint32 payNo, const PayAEActions& actions, const PayAEAccounts& accounts,
                        const PayAEAmounts& amounts, const PayAEMemos& memos) {
    bool allRan = true;
    for (int i = 0; i < kPayAELines; ++i) {
        if (actions[i] != 0) {
            if (PAYAESQLExist(payNo, i))
                allRan = PAYAESQLUpdate(payNo, actions, accounts, amounts, memos, i) && allRan;
            else
                allRan = PAYAESQLAdd(payNo, actions, accounts, amounts, memos, i) && allRan;
            continue;
        }
        // Action 0 ends the lines here: this row and any stored after it go, so no line is
        // left behind that a read could never reach.
        if (PAYAESQLExist(payNo, i)) {
            allRan = PAYAESQLDelete(payNo, i) && allRan;
            allRan = WriteTrapped(QStringLiteral("DELETE FROM PayeeAE WHERE Entity_No = ") +
                                      QString::number(CurEntityNo) + QStringLiteral(" AND Pay_No = ") +
                                      QString::number(payNo) + QStringLiteral(" AND Line_No > ") +
                                      QString::number(i),
                                  QStringLiteral("SQL Delete Line Error"), payNo, i) &&
                     allRan;
        }
        break;
    }
    return allRan;
}

bool PAYAESQLExist(qint32 payNo, qint32 lineNo) {
    return Module().Exists(SelectText(PAYAEFieldName(2), kTable, PAYAEKeyWhere(CurEntityNo, payNo, lineNo)),
                           QStringLiteral("SQL Record Exist Error"), ForLine(payNo, lineNo), nullptr,
                           TrapStepPlain);
}

bool PAYAESQLAdd(qint32 payNo, const PayAEActions& actions, const PayAEAccounts& accounts,
                 const PayAEAmounts& amounts, const PayAEMemos& memos, qint32 lineNo) {
    if (lineNo < 0 || lineNo >= kPayAELines || actions[lineNo] == 0) return true;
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

bool PAYAESQLUpdate(qint32 payNo, const PayAEActions& actions, const PayAEAccounts& accounts,
                    const PayAEAmounts& amounts, const PayAEMemos& memos, qint32 lineNo) {
    if (lineNo < 0 || lineNo >= kPayAELines || actions[lineNo] == 0) return true;
    const QStringList items{SQLSetText(PAYAEFieldName(4), QString::number(accounts[lineNo])),
                            SQLSetText(PAYAEFieldName(5), QString::number(actions[lineNo])),
                            SQLSetText(PAYAEFieldName(6), memos[lineNo]),
                            SQLSetText(PAYAEFieldName(7), vb::NumberText(amounts[lineNo] / 100))};
    return WriteTrapped(UpdateText(kTable, items, PAYAEKeyWhere(CurEntityNo, payNo, lineNo)),
                        QStringLiteral("SQL Update Error"), payNo, lineNo);
}

bool PAYAESQLDelete(qint32 payNo, qint32 lineNo) {
    return WriteTrapped(DeleteText(kTable, PAYAEKeyWhere(CurEntityNo, payNo, lineNo)),
                        QStringLiteral("SQL Delete Line Error"), payNo, lineNo);
}

} // namespace mv
