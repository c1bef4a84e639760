#pragma once
// The PayeeAE table: a payee's automatic-entry lines 0 to 99, kept by callers as four
// parallel arrays (actions, accounts, amounts in cents, memos). Lines are stored from 0 up
// without gaps; action 0 ends a payee's entries.
#include "data/core/row_image.h"

#include <QString>

#include <array>
#include <vector>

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
// The payee's stored lines, each as read (any Line_No, in order), for the writes over them.
// On a server the rows are taken with `lock`. `ran` is false when the read failed.
std::vector<RowImage> PAYAESQLReadLineImages(qint32 payNo, ReadLock lock, bool* ran = nullptr);
// The lines of `read` decoded into the arrays: lines 0 up to the first missing one; the rest
// are cleared.
void PAYAELinesFromImages(const std::vector<RowImage>& read, PayAEActions& actions, PayAEAccounts& accounts,
                          PayAEAmounts& amounts, PayAEMemos& memos);
// Writes the lines with actions from 0 up over the lines as read: a line read is written in
// the columns that differ only, a line not read is added; the first line with action 0 ends
// the payee's lines: its row and every line read after it are deleted, each while it still
// holds what was read. Stops at the first line changed meanwhile or failed.
RowWrite PAYAESQLWriteLines(qint32 payNo, const std::vector<RowImage>& read, const PayAEActions& actions,
                            const PayAEAccounts& accounts, const PayAEAmounts& amounts, const PayAEMemos& memos);
bool PAYAESQLExist(qint32 payNo, qint32 lineNo);
bool PAYAESQLAdd(qint32 payNo, const PayAEActions& actions, const PayAEAccounts& accounts,
                 const PayAEAmounts& amounts, const PayAEMemos& memos, qint32 lineNo);
// One line written over the line as read (its account, action, memo and amount in cents).
RowWrite PAYAESQLUpdate(const RowImage& read, qint32 account, qint16 action, const QString& memo, double amount);
// One line deleted while it holds what was read.
RowWrite PAYAESQLDelete(const RowImage& read);

} // namespace mv
