/*
 * Defines the action codes of a payee's automatic entry lines: which codes a line accepts, what
 * value each shows, the rates some of them use, and how typed grid texts become stored lines. The
 * sign of an action carries its side, plus for charge and minus for deposit, so code that needs
 * only the kind of action takes the absolute value first. An account's kind, from AccountKindOf,
 * selects the code list that SelectableActions and ActionRefusal filter by line. Values come from
 * the globals CurAct, CurPay and USRAmt, so the line's account must be loaded before
 * AutoEntryValueText is called. Rates are read, shown, and stored only where the shown text was
 * changed.
 */
#include "payees/auto_entry_lines.h"

#include "data/accounts/account_classes.h"
#include "data/accounts/format_classes.h"
#include "data/core/entity_table.h"
#include "data/transactions/record_wrappers.h"
#include "payees/payee_record.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "platform/vb/vb_text.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "ui/toolkit/frmEditBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <cmath>

namespace mv {

namespace {

struct UsedAction {
    int code;
    const char* formula;
    const char* caption;
};

// Each code indexes the 128-element arrays of ActionTable, so it must stay within 0 to 127. A code
// also needs a formula that is not empty, or SelectableActions leaves it out.
const UsedAction kUsed[] = {
    {0, "Z", "End Entries"},
    {1, "Z", "Skip Entry"},
    {2, "Z", "Net Distribution Amount"},
    {16, "Z", "Enter Amount"},
    {17, "Z", "Amt from Next Account"},
    {18, "BECL", "Balance x (Rate/Cycle)"},
    {19, "FCDE", "(Rate x Qty) - Balance"},
    {20, "EIHE", "Payment w/YTD Budget Limit"},
    {21, "Z", "Enter Amt & Save Entries"},
    {22, "Z", "Remainder x Discount %"},
    {23, "Z", "FICA Rate w/Bal Limit"},
    {24, "Z", "Tax Rate #1 w/Bal Limit"},
    {25, "Z", "Tax Rate #2 w/Bal Limit"},
    {26, "Z", "Tax Rate #3 w/Bal Limit"},
    {27, "Z", "Tax Rate #4 w/Bal Limit"},
    {28, "Z", "Tax Rate #1 w/Amt Limit"},
    {29, "Z", "Tax Rate #2 w/Amt Limit"},
    {30, "Z", "Tax Rate #3 w/Amt Limit"},
    {31, "Z", "Tax Rate #4 w/Amt Limit"},
    {32, "Z", "Remaining Amount"},
    {33, "N", "Account Balance"},
    {34, "O", "Monthly Budget"},
    {35, "P", "Payment Amount"},
    {36, "Q", "Tax Basis"},
    {37, "R", "Proceeds"},
    {38, "S", "Rate"},
    {39, "T", "Qty"},
    {40, "ACDK", "Rate x Qty"},
    {41, "AIDK", "Payment x Qty"},
    {42, "CEAK", "Acct Balance - Tax Basis"},
    {43, "CBAK", "Proceeds - Tax Basis"},
    {44, "W", "Cost Basis"},
    {45, "CEOK", "Acct Balance - Cost Basis"},
    {46, "CBOK", "Proceeds - Cost Basis"},
    {47, "GIDL", "Payment x Qty/Cycle"},
    {48, "Z", "Net Income - YTD Balance"},
    {64, "V", "Remaining Amount x Factor"},
    {65, "AEJK", "Account Balance x Factor"},
    {66, "AGJK", "Monthly Budget x Factor"},
    {67, "AIJK", "Payment Amount x Factor"},
    {68, "AAJK", "Tax Basis x Factor"},
    {69, "ABJK", "Proceeds x Factor"},
    {70, "ACJK", "Rate x Factor"},
    {71, "ADJK", "Qty x Factor"},
    {72, "ACDJ", "Rate x Qty x Factor"},
    {73, "AIDJ", "Payment x Qty x Factor"},
    {74, "CEAJ", "(Bal-Tax Basis) x Factor"},
    {75, "V", "1st Amount x Factor"},
    {76, "V", "2nd Amount x Factor"},
    {77, "V", "3rd Amount x Factor"},
    {78, "V", "Previous Amount x Factor"},
    {79, "V", "Previous ID w/Amt x Factor"},
    {80, "V", "Enter Amount x Factor"},
    {81, "CBAJ", "(Proceeds-TaxBasis)xFactor"},
    {82, "AOJK", "Cost Basis x Factor"},
    {83, "CEOJ", "(Bal-Cost Basis) x Factor"},
    {84, "CBOJ", "(Proceeds-CostBasis)xFactor"},
    {96, "U", "Sales Tax"},
    {104, "M", "Constant Amount"},
    {105, "M", "Confirm Amount & Save"},
    {106, "M", "Confirm Amount"},
    {113, "Z", "Enter Memo"},
    {114, "Z", "Memo=Month"},
    {115, "Z", "Memo=Month & Enter"},
    {116, "Z", "Memo=For"},
    {117, "Z", "Memo=For & Enter"},
    {118, "Z", "Memo=Month & For"},
    {119, "Z", "Memo=Month, For & Enter"},
    {120, "Z", "Memo=For & Constant"},
    {121, "Z", "Memo=Month,For & Constant"},
    {122, "Z", "Memo=Month & Constant"},
    {123, "Z", "Memo=Constant Memo"},
    {124, "Z", "Memo=Next Month & Constant"},
};

// A code missing from kUsed keeps an empty formula and has its own number as caption.
struct ActionTable {
    std::array<QString, 128> formula;
    std::array<QString, 128> caption;
};

// Rebuilt whole each time it is consulted: it never changes.
ActionTable BuildActionTable() {
    ActionTable t;
    for (int code = 0; code < 128; ++code)
        t.caption[size_t(code)] = QString::number(code); // the unused codes
    for (const UsedAction& u : kUsed) {
        t.formula[size_t(u.code)] = QString::fromLatin1(u.formula);
        t.caption[size_t(u.code)] = QString::fromLatin1(u.caption);
    }
    return t;
}

// code:mask pairs of one account kind, ranges spelled out.
struct CodeMask {
    int from, to, mask;
};
const CodeMask kKind0[] = {{0, 0, 6}, {1, 1, 4}, {113, 124, 4}};
// Kind 1 is a balance sheet account.
const CodeMask kKind1[] = {{0, 0, 6},   {2, 2, 1},   {16, 16, 7},  {17, 17, 7},  {18, 18, 6},   {19, 19, 6},
                           {21, 21, 3}, {22, 32, 4}, {33, 33, 6},  {35, 48, 6},  {64, 64, 4},   {65, 65, 6},
                           {67, 74, 6}, {75, 79, 4}, {80, 80, 7},  {81, 84, 6},  {96, 96, 4},   {104, 104, 7},
                           {105, 105, 3}, {106, 106, 7}};
// Kind 2 is an account with any other code. It alone offers the budget actions 20, 34 and 66.
const CodeMask kKind2[] = {{0, 0, 6},   {2, 2, 1},   {16, 16, 7},  {17, 17, 7},  {20, 20, 6},   {21, 21, 3},
                           {22, 31, 4}, {32, 32, 4}, {33, 33, 6},  {34, 34, 6},  {35, 35, 6},   {64, 64, 4},
                           {65, 65, 6}, {66, 66, 6}, {67, 67, 6},  {75, 79, 4},  {80, 80, 7},   {96, 96, 4},
                           {104, 104, 7}, {105, 105, 3}, {106, 106, 7}};

// Appends to both strings in step, so position i in one belongs to position i in the other. {22,
// 32, 4} adds eleven codes and eleven '4' characters. A mask must be a single digit.
template <size_t N>
void Spell(const CodeMask (&list)[N], QString& codes, QString& masks) {
    for (const CodeMask& c : list)
        for (int code = c.from; code <= c.to; ++code) {
            // The code itself is the character value. Code 0 becomes a null character, which
            // QString stores and counts like any other.
            codes += QChar(code);
            masks += QChar('0' + c.mask);
        }
}

QString Money(double cents) {
    return FormatCents(cents);
}
// Products of rates and quantities can leave parts of a cent; these are rounded away before
// formatting.
QString WholeMoney(double cents) {
    return FormatCents(RoundToWhole(cents));
}

} // namespace

// The code must be 0 to 127: at() throws for anything else, and a negative code turns into a huge
// index.
void GetActionInfo(int code, QString& caption, QString& formula) {
    const ActionTable t = BuildActionTable();
    caption = t.caption.at(size_t(code));
    formula = t.formula.at(size_t(code));
}

// Does not drop the sign, so a deposit action such as -35 gives an empty text; pass the absolute
// value.
QString ActionCaption(int code) {
    if (code < 0 || code > 127) return QString();
    QString caption, formula;
    GetActionInfo(code, caption, formula);
    return caption;
}

bool IsFactorAction(int code) {
    code = std::abs(code);
    return code >= 64 && code <= 84;
}

// Nine decimals match the format AutoEntryValueText uses for factors.
int ActionDecimals(int code) {
    return IsFactorAction(code) ? 9 : 2;
}

// With which 0 the codes come back, otherwise their masks. An unknown kind gives an empty string
// after the message, so no code is then selectable.
QString ActionsForRegister(int which, int kind) {
    QString codes, masks;
    switch (kind) {
    case 0: Spell(kKind0, codes, masks); break;
    case 1: Spell(kKind1, codes, masks); break;
    case 2: Spell(kKind2, codes, masks); break;
    default:
        vb::MsgBox(QStringLiteral("Invalid Vacct$") + vb::Str(which) + vb::Str(kind));
        return QString();
    }
    return which == 0 ? codes : masks;
}

// Builds 14 characters with the decimal point in the seventh place, so rates line up. For 7.65, as
// " 7.65" after seven blanks, p is 10; twelve characters from position 4 give "7.65000" behind
// five blanks, and " %" follows. Decimals past the fifth are cut, not rounded: 1.234567 shows
// 1.23456. The seven blanks keep p - 6 at 1 or more.
QString RateText(double rate) {
    const QString s = vb::Space(7) + vb::Str(rate);
    const int p = s.indexOf(QLatin1Char('.')) + 1;
    if (p == 0) return vb::Right(s + QStringLiteral(".00000 %"), 14);
    return vb::Mid(s + QStringLiteral("00000"), p - 6, 12) + QStringLiteral(" %");
}

// The result 0 for an unknown value must be tested before dividing by it, as noSchedule does in
// AutoEntryValueText.
int PeriodsPerYear(int howOften) {
    static const int kPeriods[] = {12, 365, 52, 24, 24, 12, 12, 1};
    return howOften >= 0 && howOften <= 7 ? kPeriods[howOften] : 0;
}

QString AutoEntryValueText(int action, int lineNo, int month, const PayAEAmounts& values,
                           const PayAEMemos& memos) {
    action = std::abs(action);
    // Reads CurAct at the moment of the call, which case 48 relies on. A month outside 0 to 12
    // counts as 0, so month - 1 needs no check at month 0.
    const auto B = [&](int m) { return m >= 0 && m <= 12 ? CurAct.Balance[size_t(m)] : 0.0; };
    // The Budget array has two uses. The actions for kind 2 read it by month, while those for kind
    // 1 take fixed elements: 0 tax basis, 1 proceeds, 2 rate, 3 quantity, 5 cost basis.
    const auto A = [&](int i) { return i >= 0 && i <= 12 ? CurAct.Budget[size_t(i)] : 0.0; };
    const double P = CurAct.Payment;
    const double bond = IsBondFt(CurAct.Format_Type) ? 10.0 : 1.0;
    const double value = lineNo >= 0 && lineNo < kPayAELines ? values[size_t(lineNo)] : 0.0;
    const int h = CurPay.How_Often, c = CurPay.How_OftenNo;
    // Either part of the schedule missing makes the cycle actions show a text instead of an
    // amount, and keeps the divisions below from dividing by 0.
    const bool noSchedule = h == 0 || c == 0 || PeriodsPerYear(h) == 0;
    const QString noHowOften = QStringLiteral("No How Often  ");
    switch (action) {
    case 18:
        if (noSchedule) return noHowOften;
        // The rate is a percentage. With rate 6, a balance of 120000 cents, c 1 and 12 periods:
        // 0.06 x 120000 / 12 = 600 cents.
        return WholeMoney(c * (A(2) / 100.0 * B(month)) / PeriodsPerYear(h));
    // The rate is in currency units and becomes cents first: 25.5 x 100 x 10 less a balance of
    // 20000 gives 5500 cents. For a bond format the product counts ten times.
    case 19: return WholeMoney(A(2) * 100.0 * A(3) * bond - B(month));
    // Pays no more than the budget has left, and never a negative amount. Payment 50000, budget
    // 120000 and balance 90000 give 30000; a balance of 130000 gives 0.
    case 20: return Money(std::min(P, std::max(0.0, A(month) - B(month))));
    case 22: return RateText(USRAmt[0]);
    case 23: return RateText(USRAmt[1]);
    // Actions 24 and 28 share one stored rate, as do the pairs up to 27 and 31. The elements used
    // here must agree with the index AutoEntryRateSpec works out.
    case 24: case 28: return RateText(USRAmt[3]);
    case 25: case 29: return RateText(USRAmt[5]);
    case 26: case 30: return RateText(USRAmt[7]);
    case 27: case 31: return RateText(USRAmt[9]);
    case 33:
        // For income and expense accounts the balance runs on from month to month, so the month's
        // own amount is the difference from the month before.
        return IsIncExpCode(CurAct.Account_Code) ? Money(B(month) - B(month - 1)) : Money(B(month));
    case 34: return Money(A(month) - A(month - 1));
    case 35: return Money(P);
    case 36: return Money(A(0));
    case 37: return Money(A(1));
    case 44: return Money(A(5));
    case 38: return WholeMoney(A(2) * 100.0);
    case 39: return WholeMoney(A(3) * 100.0);
    case 40: return WholeMoney(A(3) * A(2) * 100.0 * bond);
    case 41: return WholeMoney(P * A(3));
    case 42: return Money(B(month) - A(0));
    case 45: return Money(B(month) - A(5));
    case 43: return Money(A(1) - A(0));
    case 46: return Money(A(1) - A(5));
    case 47:
        if (noSchedule) return noHowOften;
        return WholeMoney(P * A(3) * c / PeriodsPerYear(h));
    case 48: {
        // The line account's movement since element 0 must be taken before CurAct is switched to
        // another account.
        double v = B(month) - B(0);
        if (IsLiabEquityCode(CurAct.Account_Code)) v = -v;
        const qint32 lineAccount = CurAct.Account_No;
        // Account -1 supplies the net income. After this read B(month) is its balance, no longer
        // the line account's: 200000 less a movement of 60000 gives 140000.
        CurAct.Account_No = -1;
        ACTFileRead();
        ACTReverseSigns();
        const QString text = Money(B(month) - v);
        // Puts the line's account back by reading it again, signs included, because callers go on
        // using CurAct. Anything changed in CurAct but not stored would not survive this.
        CurAct.Account_No = lineAccount;
        ACTFileRead();
        ACTReverseSigns();
        return text;
    }
    case 96: return RateText(value);
    case 104: case 105: case 106: return Money(value);
    case 120: case 121: case 122: case 123: case 124:
        return lineNo >= 0 && lineNo < kPayAELines ? memos[size_t(lineNo)] : QString();
    default:
        if (action >= 64 && action <= 84) return vb::Format(value, QStringLiteral("#.#########"));
        return QString();
    }
}

qint16 AutoEntryMemoLimit(int action, const QString& forText) {
    action = std::abs(action);
    // The For text takes part of the room in actions 120 and 121: with 20 characters, 234 and 230
    // are left for the constant. Trailing blanks do not count.
    const int f = RTrim(forText).size();
    // These memos are made up without a typed constant, so nothing may be entered.
    if (action >= 113 && action <= 119) return 0;
    if (action == 120) return qint16(254 - f);
    if (action == 121) return qint16(250 - f);
    if (action == 122 || action == 124) return 251;
    if (action == 123) return 255;
    return 14;
}

// Meant for codes 22 to 31. The index is the USRAmt element of the rate, and a second field, if
// there is one, is the limit in the element after it.
RateDialogSpec AutoEntryRateSpec(int code) {
    code = std::abs(code);
    RateDialogSpec spec;
    const QString rate = QStringLiteral("Rate %");
    const QString limit = QStringLiteral("Limit ") + CurrencySymbol();
    if (code == 22) {
        spec.index = 0;
        spec.fields = 1;
        spec.caption = ActionCaption(22);
        spec.labels << QStringLiteral("Discount &") + rate;
        return spec;
    }
    QString first, second;
    if (code == 23) {
        spec.index = 1;
        first = QStringLiteral("FICA ");
        second = QStringLiteral("Balance ");
    } else {
        int n = code - 23;
        second = QStringLiteral("Balance ");
        // Codes 24 to 27 give n 1 to 4 and a balance limit; 28 to 31 start again at 1 with an
        // amount limit. Code 25 gives 2 and index 5, and so does code 29, so both edit the same
        // stored pair.
        if (n > 4) {
            n = code - 27;
            second = QStringLiteral("Amount ");
        }
        spec.index = 2 * n + 1;
        first = QStringLiteral("Tax #") + QString::number(n) + QLatin1Char(' ');
    }
    spec.fields = 2;
    spec.caption = QStringLiteral("Rate w/") + second + QStringLiteral(" Limit");
    spec.labels << first + QLatin1Char('&') + rate << second + QLatin1Char('&') + limit;
    return spec;
}

namespace {
// The ampersand marks the shortcut letter in a dialog label and would be out of place in a
// message.
QString PromptText(const QString& label) {
    return QString(label).remove(QLatin1Char('&'));
}
} // namespace

// Refreshes USRAmt from the stored row and keeps the row with the shown texts, so that
// StoreAutoEntryRates can tell what was typed and what changed meanwhile. If no row is found,
// USRAmt stays as it was and supplies the texts.
ShownRates ReadAutoEntryRates(int code) {
    const RateDialogSpec spec = AutoEntryRateSpec(code);
    ShownRates shown;
    shown.read = USRReadUserAmts(CurEntityNo, spec.index, spec.fields);
    if (shown.read.found) {
        for (int i = 0; i < spec.fields; ++i)
            USRAmt[size_t(spec.index + i)] = shown.read.values.at(i).second.toDouble();
    }
    shown.rateText = RateText(USRAmt[size_t(spec.index)]).trimmed();
    if (spec.fields == 2) shown.limitText = FormatCents(USRAmt[size_t(spec.index) + 1]).trimmed();
    return shown;
}

// False means the dialog should stay open: an invalid number or a failed write. True means it may
// close, which includes a write refused because another user changed the values. Both checks come
// before any write, so a bad limit also holds back a good rate.
bool StoreAutoEntryRates(int code, const QString& rateText, const QString& limitText, const ShownRates* shown) {
    const RateDialogSpec spec = AutoEntryRateSpec(code);
    const double rate = DefaultValEdit(rateText);
    if (rate < 0 || rate > 100) {
        AlertExclaim(QStringLiteral("Rate % is invalid!") + kCrLf +
                     QStringLiteral("Must be between 0 & 100%"));
        return false;
    }
    double limit = 0;
    if (spec.fields == 2) {
        // Whole cents: 21,000,009.99 typed must not become 2100000998.9999.
        limit = std::nearbyint(DefaultValEdit(limitText) * 100.0 * 1000.0) / 1000.0;
        if (limit < 0 || limit > kAutoEntryLimitMax) {
            AlertExclaim(QStringLiteral("Limit is invalid!") + kCrLf +
                         QStringLiteral("Must be between 0 & ") + FormatCents(kAutoEntryLimitMax));
            return false;
        }
    }
    // A text left as the dialog showed it is not a change: the shown text may round what is
    // stored, and another user may have changed it since.
    QList<QPair<int, double>> typed;
    if (!shown || rateText.trimmed() != shown->rateText) typed << qMakePair(spec.index, rate);
    if (spec.fields == 2 && (!shown || limitText.trimmed() != shown->limitText))
        typed << qMakePair(spec.index + 1, limit);
    // The row read when the dialog opened is the basis for noticing other users' changes. Without
    // shown, a fresh read takes its place.
    const RowImage read = shown ? shown->read : USRReadUserAmts(CurEntityNo, spec.index, spec.fields);
    const RowWrite w = USRWriteUserAmts(read, typed);
    if (w.result == RowWrite::Failed) return false;
    if (w.result == RowWrite::ChangedMeanwhile) {
        const auto label = [&](const QString& column) {
            // The element number follows the first eight characters of the column name; less
            // spec.index it is 0 for the rate and 1 for the limit.
            const int i = column.mid(8).toInt() - spec.index;
            return PromptText(spec.labels.value(i));
        };
        const auto text = [&](const QString& column, const QVariant& v) {
            return column.mid(8).toInt() == spec.index ? RateText(v.toDouble()).trimmed()
                                                       : FormatCents(v.toDouble()).trimmed();
        };
        AlertInfo(ChangedMeanwhileText(spec.caption + QLatin1Char(':'),
                                       ChangedMeanwhileLines(read, w.storedNow, w.changed, label, text, w.wanted)));
        // Nothing typed is kept: USRAmt takes over the values stored now, so later amounts use
        // what the message reported.
        for (int i = 0; i < spec.fields && w.storedNow.found; ++i)
            USRAmt[size_t(spec.index + i)] = w.storedNow.values.at(i).second.toDouble();
        return true;
    }
    // What is stored now, the other user's values beside the typed ones.
    ReadAutoEntryRates(code);
    return true;
}

void EditAutoEntryRates(int code) {
    code = std::abs(code);
    // AutoEntryRateSpec does not check its code; 40, for example, would get index 27.
    if (code < 22 || code > 31) return;
    const RateDialogSpec spec = AutoEntryRateSpec(code);
    frmEditBox box;
    box.setWindowTitle(spec.caption);
    // Starts at 1 because the form already has its first label and field.
    for (int i = 1; i < spec.fields; ++i)
        box.AddPair(i);
    box.txtEditField[0]->setProperty("Tag", QString::number(spec.fields));
    for (int i = 0; i < spec.fields; ++i) {
        box.lblPrompt[size_t(i)]->setText(spec.labels.at(i));
        box.lblPrompt[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box.lblPrompt[size_t(i)]->setVisible(true);
        box.txtEditField[size_t(i)]->setVisible(true);
    }
    // The values as stored now, not as read at start-up: another user may have set them since.
    const ShownRates shown = ReadAutoEntryRates(code);
    box.txtEditField[0]->setText(shown.rateText);
    if (spec.fields == 2) box.txtEditField[1]->setText(shown.limitText);
    // Repeats until the entry is stored or the box is left without OK. The typed texts stay in the
    // fields after a refusal, and shown remains the first reading, so each try is compared with
    // what the user was first given.
    for (;;) {
        box.txtEditField[0]->selectAll();
        box.exec();
        if (box.cmdEditBox[1]->property("Tag").toString() != QStringLiteral("OK")) return;
        const QString limit = spec.fields == 2 ? box.txtEditField[1]->text() : QString();
        if (StoreAutoEntryRates(code, box.txtEditField[0]->text(), limit, &shown)) return;
    }
}

// ---- working lines ----

int LineMask(int line, qint16 md) {
    // Returns exactly one bit, to be tested against the masks of the code lists.
    if (line == 1) return md == 1 ? 1 : 2;
    return 4;
}

// Leaves CurAct loaded with this account, which callers must expect. For a number below 1 it
// returns before touching CurAct.
int AccountKindOf(qint32 account) {
    if (account < 1) return 0;
    CurAct.Account_No = account;
    ACTFileRead();
    ACTReverseSigns();
    return IsBalSheetCode(CurAct.Account_Code) ? 1 : 2;
}

std::vector<int> SelectableActions(int kind, qint16 md, int line) {
    std::vector<int> out;
    const QString codes = ActionsForRegister(0, kind);
    const QString masks = ActionsForRegister(1, kind);
    const int lineMask = LineMask(line, md);
    const ActionTable t = BuildActionTable();
    for (int i = 0; i < codes.size(); ++i) {
        const int code = codes.at(i).unicode();
        if (((masks.at(i).unicode() - '0') & lineMask) == 0) continue;
        if (line <= 2 && ((code >= 23 && code <= 31) || code == 76)) continue;
        if (line <= 3 && code == 77) continue;
        if (t.formula[size_t(code)].isEmpty()) continue;
        out.push_back(code);
    }
    return out;
}

// An empty result means the code is accepted. The range test comes first because the code is later
// turned into a character.
QString ActionRefusal(int code, int line, int kind, qint16 md, const AutoEntryLines& lines) {
    if (code < 0 || code > 127) return QStringLiteral("Enter number between 0 and 127.");
    if ((code >= 23 && code <= 31) || code == 76) {
        if (line <= 2 || std::abs(lines.actions[1]) >= 112) return QStringLiteral("Not valid with action in line 2.");
    }
    if (code == 77) {
        if (line <= 3 || std::abs(lines.actions[2]) >= 112) return QStringLiteral("Not valid with action in line 3.");
    }
    const QString codes = ActionsForRegister(0, kind);
    const int at = codes.indexOf(QChar(code));
    if (at < 0) return QStringLiteral("Not valid for this account.");
    const int mask = ActionsForRegister(1, kind).at(at).unicode() - '0';
    if ((mask & LineMask(line, md)) == 0) return QStringLiteral("Not valid on this line.");
    return QString();
}

void InsertLineAt(AutoEntryLines& l, int line) {
    if (line < 1 || line > kPayAELines) return;
    for (int i = kPayAELines - 1; i >= line; --i) {
        l.accounts[size_t(i)] = l.accounts[size_t(i) - 1];
        l.actions[size_t(i)] = l.actions[size_t(i) - 1];
        l.amounts[size_t(i)] = l.amounts[size_t(i) - 1];
        l.memos[size_t(i)] = l.memos[size_t(i) - 1];
    }
    const size_t k = size_t(line) - 1;
    l.accounts[k] = 0;
    l.actions[k] = 0;
    l.amounts[k] = 0;
    l.memos[k].clear();
}

void DeleteLineAt(AutoEntryLines& l, int line) {
    if (line < 1 || line > kPayAELines) return;
    // Runs forwards, the reverse of inserting, and the freed last line is cleared, as it would
    // otherwise appear twice.
    for (int i = line - 1; i < kPayAELines - 1; ++i) {
        l.accounts[size_t(i)] = l.accounts[size_t(i) + 1];
        l.actions[size_t(i)] = l.actions[size_t(i) + 1];
        l.amounts[size_t(i)] = l.amounts[size_t(i) + 1];
        l.memos[size_t(i)] = l.memos[size_t(i) + 1];
    }
    const size_t k = kPayAELines - 1;
    l.accounts[k] = 0;
    l.actions[k] = 0;
    l.amounts[k] = 0;
    l.memos[k].clear();
}

qint16 LineActionCode(const AutoEntryLines& lines, int index) {
    // An index outside the lines reads as 0, the code for End Entries.
    return index >= 0 && index < kPayAELines ? lines.actions[size_t(index)] : 0;
}

// Goes through all lines even after a refusal, so missing collects every line lacking an account,
// counted from 1. The lines are changed even when the result is false. Lists that are too short
// read as empty texts.
bool StoreLinesFromTexts(AutoEntryLines& l, const QStringList& col3, const QStringList& col4, const QString& charge,
                         const QString& deposit, std::vector<int>* missing) {
    bool ok = true;
    for (int k = 1; k <= kPayAELines; ++k) {
        const size_t i = size_t(k) - 1;
        int a = std::abs(l.actions[i]);
        if (a >= 16 && a <= 112 && l.accounts[i] < 1) {
            AlertExclaim(QStringLiteral("An account is required for this action code!") + vb::Str(a));
            if (missing) missing->push_back(k);
            ok = false;
        }
        // Only an exact match with one of the two words sets the sign; with another text, such as
        // Memo, the action keeps the sign it had.
        const QString side = RTrim(col3.value(k - 1));
        if (side == charge) l.actions[i] = qint16(a);
        else if (side == deposit) l.actions[i] = qint16(-a);
        const QString cell = col4.value(k - 1);
        // Thousands commas are removed first, so "1,234.50" reads as 1234.5.
        const double number = DefaultValEdit(QString(cell).remove(QLatin1Char(',')));
        // Each range keeps only the parts its actions use and clears the rest, so nothing is left
        // over from an earlier action. Here not even the account remains.
        if (a <= 15) {
            l.accounts[i] = 0;
            l.amounts[i] = 0;
            l.memos[i].clear();
        } else if ((a >= 16 && a <= 34) || (a >= 36 && a <= 63)) {
            // These values are worked out when shown, so a number in the cell is not stored.
            l.amounts[i] = 0;
            l.memos[i].clear();
        } else if (a == 35 || (a >= 104 && a <= 111)) {
            // Typed in currency units and stored in cents: 1234.5 becomes 123450.
            l.amounts[i] = std::nearbyint(number * 100.0 * 1000.0) / 1000.0;
            l.memos[i].clear();
        } else if ((a >= 64 && a <= 103) || a == 112) {
            // Factors and the sales tax rate are stored as typed, not turned into cents.
            l.amounts[i] = number;
            l.memos[i].clear();
        } else if (a >= 113 && a <= 119) {
            l.accounts[i] = 0;
            l.amounts[i] = 0;
            l.memos[i].clear();
        } else if (a >= 120 && a <= 124) {
            l.accounts[i] = 0;
            l.amounts[i] = 0;
            l.memos[i] = RTrim(cell);
        }
    }
    // Must follow the loop, which may have set this account to 0.
    if (l.md == 1) l.accounts[0] = 1;
    return ok;
}

bool CheckChgDepText(QString& text, qint16& action, const QString& charge, const QString& deposit) {
    const QString t = RTrim(text);
    const int a = std::abs(action);
    const auto prefixOf = [&](const QString& choice) { return choice.startsWith(t, Qt::CaseInsensitive); };
    // Needed before the prefix tests, since an empty text is a prefix of every word and would
    // always pick charge.
    if (t.isEmpty()) return action == 0;
    // The start of a word is enough, in either case, and charge is tried first if both words fit.
    // With deposit named "Deposit", typing "d" fills in the word and turns action 16 into -16.
    if (prefixOf(charge)) {
        text = charge;
        action = qint16(a);
        return true;
    }
    if (prefixOf(deposit)) {
        text = deposit;
        action = qint16(-a);
        return true;
    }
    if (prefixOf(QStringLiteral("Memo"))) {
        text = QStringLiteral("Memo");
        // Typing "m" on action 40 selects 113, while an action of 115 stays as it is.
        if (!(action >= 113 && action <= 123)) action = 113;
        return true;
    }
    // Text and action are both left unchanged for the caller to refuse.
    return false;
}

} // namespace mv
