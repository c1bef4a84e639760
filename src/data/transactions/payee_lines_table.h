#pragma once
// The PayeeAE table: a payee's automatic-entry lines 0 to 99, kept by callers as four
// parallel arrays (actions, accounts, amounts in cents, memos). Lines are stored from 0 up
// without gaps; action 0 ends a payee's entries.
#include <QString>

#include <array>

namespace mv {

inline constexpr int kPayAELines = 100;
using PayAEActions = std::array<qint16, kPayAELines>;
using PayAEAccounts = std::array<qint32, kPayAELines>;
using PayAEAmounts = std::array<double, kPayAELines>;
using PayAEMemos = std::array<QString, kPayAELines>;

QString PAYAEFieldName(int index);
QString PAYAEKeyWhere(qint32 entityNo, qint32 payNo, qint32 lineNo);
void PAYAEOpenRead();
void PAYAECloseRead();
void PAYAEOpenWrite();
void PAYAECloseWrite();

// Reads lines 0 up to the first missing one; the lines from there to 99 are cleared.
void PAYAESQLReadLines(qint32 payNo, PayAEActions& actions, PayAEAccounts& accounts, PayAEAmounts& amounts,
                       PayAEMemos& memos);
// Sets lines first to 99 to nothing (account 0, action 0, amount 0, memo "").
void PAYAEClearLines(PayAEActions& actions, PayAEAccounts& accounts, PayAEAmounts& amounts, PayAEMemos& memos,
                     int firstLine);
// Writes the lines with actions from 0 up; the first line with action 0 ends the payee's
// lines: its stored row and every stored line after it are deleted. True when every
// statement ran.
bool PAYAESQLWriteLines(qint32 payNo, const PayAEActions& actions, const PayAEAccounts& accounts,
                        const PayAEAmounts& amounts, const PayAEMemos& memos);
bool PAYAESQLExist(qint32 payNo, qint32 lineNo);
bool PAYAESQLAdd(qint32 payNo, const PayAEActions& actions, const PayAEAccounts& accounts,
                 const PayAEAmounts& amounts, const PayAEMemos& memos, qint32 lineNo);
bool PAYAESQLUpdate(qint32 payNo, const PayAEActions& actions, const PayAEAccounts& accounts,
                    const PayAEAmounts& amounts, const PayAEMemos& memos, qint32 lineNo);
bool PAYAESQLDelete(qint32 payNo, qint32 lineNo);

} // namespace mv
