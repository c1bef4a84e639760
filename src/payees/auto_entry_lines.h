#pragma once
// Automatic-entry lines of a payee: the action table, the actions allowed per account kind
// and line, the value texts and rates shown for a line, and the working copy of the lines
// that the Automatic Entries window edits (checked line by line, taken back at OK).
#include "data/core/row_image.h"
#include "data/transactions/payee_lines_table.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace mv {

// ---- action table ----
void GetActionInfo(int code, QString& caption, QString& formula);
QString ActionCaption(int code);
// 9 decimals for the factor actions 64..84, else 2.
bool IsFactorAction(int code);
int ActionDecimals(int code);

// ---- rates, values, allowed actions ----
// The allowed codes of an account kind (0 no account, 1 balance sheet, 2 income/expense) as
// one character per code (which 0), or the parallel position-mask digits (which 1).
QString ActionsForRegister(int which, int kind);
// A rate as 14 characters ending in " %": five decimals, further ones cut off.
QString RateText(double rate);
// The display text of an action's value for line lineNo (0..99) in month m (1..12). CurAct
// holds the line's account; values are the working amounts; memos the working memos.
QString AutoEntryValueText(int action, int lineNo, int month, const PayAEAmounts& values,
                           const PayAEMemos& memos);
// Periods per year of a how-often code (0..7), 0 for others.
int PeriodsPerYear(int howOften);
qint16 AutoEntryMemoLimit(int action, const QString& forText);

// The rate and limit dialog of actions 22..31: which USRAmt index and fields, and the texts.
struct RateDialogSpec {
    int index = 0;
    int fields = 1;
    QString caption;
    QStringList labels; // prefix + "&" + prompt per field
};
RateDialogSpec AutoEntryRateSpec(int code);
// What the dialog shows: the rate and limit as stored when it opened, and their texts.
struct ShownRates {
    RowImage read;
    QString rateText;
    QString limitText;
};
// Reads the dialog's rate and limit as stored now (USRAmt follows them).
ShownRates ReadAutoEntryRates(int code);
// Checks the typed texts and stores them (USRAmt and the Entity row). False after its message.
// With `shown`, a text left as shown changes nothing, and a typed one is written only over the
// value shown: another user's change meanwhile is kept and told in one box (true: the dialog
// closes, USRAmt holds what is stored). Without it, the typed values are stored as typed.
bool StoreAutoEntryRates(int code, const QString& rateText, const QString& limitText,
                         const ShownRates* shown = nullptr);
// The dialog itself (edit box), shown again after a refused entry.
void EditAutoEntryRates(int code);
// The largest limit, in cents.
inline constexpr double kAutoEntryLimitMax = 2100000999.0;

// ---- the working lines ----
struct AutoEntryLines {
    PayAEAccounts accounts{};
    PayAEActions actions{};
    PayAEAmounts amounts{};
    PayAEMemos memos{};
    qint16 md = 0;
};
// Line mask of line (1..100): 1 line 1 of a multiple distribution, 2 line 1, 4 later lines.
int LineMask(int line, qint16 md);
// Account kind of an account number (reads the account into CurAct).
int AccountKindOf(qint32 account);
// The codes the "Select Action" list offers for a line, in list order.
std::vector<int> SelectableActions(int kind, qint16 md, int line);
// Why a code is refused on a line ("" when allowed).
QString ActionRefusal(int code, int line, int kind, qint16 md, const AutoEntryLines& lines);
void InsertLineAt(AutoEntryLines& lines, int line);
void DeleteLineAt(AutoEntryLines& lines, int line);
qint16 LineActionCode(const AutoEntryLines& lines, int index);
// Takes the column-3 and column-4 texts (element k-1 for line k) into the lines. Reports
// each line that needs an account (one message each); missing lists those lines.
bool StoreLinesFromTexts(AutoEntryLines& lines, const QStringList& col3, const QStringList& col4,
                         const QString& charge, const QString& deposit, std::vector<int>* missing = nullptr);
// The "Chg/Dep" check: the completed column-3 text, the action changed, or false when the
// text matches no choice.
bool CheckChgDepText(QString& text, qint16& action, const QString& charge, const QString& deposit);

} // namespace mv
