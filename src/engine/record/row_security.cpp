/*
 * Works out which security a review row trades and whether an account holds a different one. The
 * row's cells, with the symbol and CUSIP that the security lookup adds, become name lists, and an
 * account's stored security is compared with them regardless of letter case.
 * AccountOfAnotherSecurity reads the account through the shared CurAct and reports a conflict. A
 * Yes is kept per row in a static map, which AnotherSecurityAgreed checks against the account and
 * security at hand. That map lasts until ForgetAnotherSecurityAnswers clears it.
 */
#include "engine/record/row_security.h"

#include "data/accounts/format_classes.h"
#include "data/transactions/record_wrappers.h"
#include "engine/core/engine_hooks.h"
#include "engine/rows/post_checks.h"
#include "engine/holdings/symbol_file.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/grid/spread_grid.h"
#include "platform/vb/vb_number.h"
#include "shell/globals.h"
#include "shell/strings.h"

#include <algorithm>
#include <map>

namespace mv {

QStringList RowSecurityNames(int row) {
    QStringList names;
    // The Symbol cell comes first because the question and the refusal name the row by the first
    // entry.
    for (const int col : {ColSymbol, ColRawSymbol, ColRawCusip}) {
        const QString name = NullsToBlanks(GetTrnCell(col, row)).trimmed();
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

bool IsAnotherSecurity(const QString& held, const QStringList& names) {
    const QString security = NullsToBlanks(held).trimmed();
    // With either side unnamed nothing can be contradicted, so the answer is no.
    if (security.isEmpty() || names.isEmpty()) return false;
    return !names.contains(security, Qt::CaseInsensitive);
}

bool IsCusip(const QString& name) {
    const QString n = name.trimmed().toUpper();
    if (n.size() != 9 || !n[8].isDigit()) return false;
    // Worked example: 12345678 gives 1, 4, 3, 8, 5, 12, 7, 16 once every second value is doubled.
    // Their digits add up to 38, so the check digit is 2 and 123456782 passes.
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        const QChar c = n[i];
        int v;
        if (c.isDigit()) v = c.digitValue();
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) v = c.unicode() - 'A' + 10;
        else if (c == QLatin1Char('*')) v = 36;
        else if (c == QLatin1Char('@')) v = 37;
        else if (c == QLatin1Char('#')) v = 38;
        else return false;
        if (i % 2 == 1) v *= 2;
        // Adds the digits of v, not v itself. The largest v is 38 doubled, 76, so two digits are
        // enough.
        sum += v / 10 + v % 10;
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of 10.
    return (10 - sum % 10) % 10 == n[8].digitValue();
}

bool SecurityToldApart(const QString& held, const QStringList& names) {
    if (IsCusip(held)) return true;
    // A held ticker needs at least one row name that is not a CUSIP; an empty list gives false.
    return std::any_of(names.begin(), names.end(), [](const QString& n) { return !IsCusip(n); });
}

QString AnotherSecurityQuestion(int row, const QString& accountName, const QString& held) {
    const QString code = GetTrnCell(ColRawCode, row).trimmed();
    QString trade = QStringLiteral("Trade");
    if (code == QLatin1String("by")) trade = QStringLiteral("Buy");
    else if (code == QLatin1String("ss")) trade = QStringLiteral("Short sale");
    else if (code == QLatin1String("li")) trade = QStringLiteral("Transfer in");
    else if (code == QLatin1String("sl")) trade = QStringLiteral("Sale");
    else if (code == QLatin1String("cs")) trade = QStringLiteral("Cover");
    else if (code == QLatin1String("lo")) trade = QStringLiteral("Transfer out");
    else if (code == QLatin1String("rc")) trade = QStringLiteral("Return of capital");
    const QStringList names = RowSecurityNames(row);
    QString what = trade + QStringLiteral(" of ");
    const double qty = TrnCellNumber(ColQty, row);
    // A return of capital is worded without a quantity, and so is a row whose quantity is zero.
    if (code != QLatin1String("rc") && qty != 0) what += vb::NumberText(qty) + QLatin1Char(' ');
    what += names.isEmpty() ? QString() : names.first();
    const QString date = GetTrnCell(ColDate, row).trimmed();
    if (!date.isEmpty()) what += QStringLiteral(" (") + date + QLatin1Char(')');
    return what + QStringLiteral(" into an account of another security:\r\n\"") + accountName.trimmed() +
           QStringLiteral("\" holds ") + NullsToBlanks(held).trimmed() +
           QStringLiteral(".\r\n\r\nPost it into that account?");
}

namespace {

// An account's security as stored; "," (a buy without a symbol) names none.
QString HeldSecurity(const QString& held) {
    const QString security = NullsToBlanks(held).trimmed();
    return security == QLatin1String(",") ? QString() : security;
}

// A name of the CUSIP's kind: a CUSIP, or an id of its shape (nine letters and digits, some of
// them digits) that a broker gives in its place.
bool IsCusipKind(const QString& name) {
    // Tested first because a real CUSIP may contain *, @ or #, which the shape test below rejects.
    if (IsCusip(name)) return true;
    const QString n = name.trimmed();
    if (n.size() != 9) return false;
    bool digit = false;
    for (const QChar c : n) {
        // isLetterOrNumber also accepts letters outside ASCII, hence the limit at 127.
        if (!c.isLetterOrNumber() || c.unicode() > 127) return false;
        digit = digit || c.isDigit();
    }
    // Nine letters without a digit count as a symbol.
    return digit;
}

void AddName(QStringList& names, const QString& name) {
    const QString n = NullsToBlanks(name).trimmed();
    if (!n.isEmpty() && !names.contains(n, Qt::CaseInsensitive)) names << n;
}

} // namespace

// A Symbol cell that merely repeats the broker's CUSIP goes to the CUSIPs, so a row known only by
// CUSIP gets no false symbol. IsTradeOfAnotherSecurity depends on this split.
TradeSecurity TradeSecurityOf(int row) {
    TradeSecurity s;
    const QString rawSymbol = NullsToBlanks(GetTrnCell(ColRawSymbol, row)).trimmed();
    const QString rawCusip = NullsToBlanks(GetTrnCell(ColRawCusip, row)).trimmed();
    const QString symbol = NullsToBlanks(GetTrnCell(ColSymbol, row)).trimmed();
    AddName(s.symbols, rawSymbol);
    AddName(s.cusips, rawCusip);
    // The Symbol cell is the broker's symbol, else its CUSIP, unless the user typed another.
    if (symbol.compare(rawCusip, Qt::CaseInsensitive) == 0 ||
        (symbol.compare(rawSymbol, Qt::CaseInsensitive) != 0 && IsCusipKind(symbol)))
        AddName(s.cusips, symbol);
    else
        AddName(s.symbols, symbol);
    // All() returns a new list, so adding names inside the loop doesn't disturb it, and names
    // added here are not looked up in turn.
    for (const QString& name : s.All()) {
        if (const SecurityInfo* info = FindSecurity(name)) {
            AddName(s.symbols, info->symbol);
            AddName(s.cusips, info->cusip);
        }
    }
    return s;
}

bool IsOwnSecurity(const QString& held, const QStringList& names) {
    const QString security = HeldSecurity(held);
    return !security.isEmpty() && names.contains(security, Qt::CaseInsensitive);
}

bool IsTradeOfAnotherSecurity(const QString& held, const TradeSecurity& security) {
    const QString h = HeldSecurity(held);
    if (h.isEmpty() || IsOwnSecurity(h, security.All())) return false;
    // A row known only by CUSIP beside an account holding a ticker gives false: the two kinds
    // cannot be compared, so no question arises.
    return IsCusipKind(h) ? !security.cusips.isEmpty() : !security.symbols.isEmpty();
}

AnotherSecurityAccount AccountOfAnotherSecurity(int row, qint32 accountNo, int mode) {
    if (mode == 0 || accountNo <= 0) return {};
    // The current account is the caller's again however the read ends.
    struct Kept {
        // Copied before the fields below are overwritten; the destructor puts it back on an early
        // exit or an exception too.
        AccountRec saved = CurAct;
        ~Kept() { CurAct = saved; }
    } kept;
    CurAct.Account_No = accountNo;
    CurAct.BalanceKind = 4;
    CurAct.MonthFrom = 0;
    CurAct.MonthTo = 12;
    ACTFileRead();
    ACTReverseSigns();
    // As the posting decides it: a retirement account with nothing in the month takes securities.
    qint16 ft = CurAct.Format_Type;
    // Only the local ft changes, not CurAct. The clamp keeps the month within indexes 0 to 12.
    if (ft == 23 && CurAct.Balance[std::clamp(CurMonthNo, 0, 12)] == 0) ft = 24;
    AnotherSecurityAccount found;
    if ((IsHoldingFt(ft) || CurAct.Account_Code == 2701) &&
        IsTradeOfAnotherSecurity(CurAct.Account_Desc, TradeSecurityOf(row)))
        found = {CurAct.Account_Name.trimmed(), HeldSecurity(CurAct.Account_Desc)};
    return found;
}

namespace {

struct AgreedAccount {
    qint32 account = 0;
    QString held;
};
std::map<int, AgreedAccount>& Agreed() {
    static std::map<int, AgreedAccount> agreed;
    return agreed;
}

} // namespace

void AgreeAnotherSecurity(int row, qint32 accountNo, const QString& held) {
    // One answer per row: a later Yes replaces the earlier one. The security is stored normalized,
    // as the check below compares it.
    Agreed()[row] = {accountNo, HeldSecurity(held)};
}

bool AnotherSecurityAgreed(int row, qint32 accountNo, const QString& held) {
    const auto it = Agreed().find(row);
    // A Yes for another account, or for a security the account no longer holds, does not count.
    return it != Agreed().end() && it->second.account == accountNo &&
           it->second.held.compare(HeldSecurity(held), Qt::CaseInsensitive) == 0;
}

void ForgetAnotherSecurityAnswers() {
    Agreed().clear();
}

QString AnotherSecurityRefusal(int row, const QString& accountName, const QString& held) {
    const QStringList names = RowSecurityNames(row);
    return QStringLiteral("\"") + accountName.trimmed() + QStringLiteral("\" holds ") + HeldSecurity(held) +
           QStringLiteral(", another security than ") + (names.isEmpty() ? QStringLiteral("the row's") : names.first()) +
           QStringLiteral(", which the Post did not ask about");
}

void TakeAnotherSecurityAccountOut(int row) {
    // The account box is cleared only when this row is active, as it would otherwise blank another
    // row's account.
    if (ReviewGrid().ActiveRow() == row)
        if (const auto& combo = TrnEngineHooks().setAccountCombo) combo(QString(), QString());
    SetTrnCell(ColAccount, row, QString());
    SetTrnCell(ColActNo, row, QString());
}

} // namespace mv
