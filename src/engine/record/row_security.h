#pragma once
// The security of a review row and of an account, told apart: a trade books only into an
// account of its own security, and a statement trade pairs only with a booking of its own.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace mv {

// The names the review row gives its security: its Symbol (the broker's symbol, else its
// CUSIP), the broker's symbol and the broker's CUSIP, trimmed, each once (empty: none).
QStringList RowSecurityNames(int row);
// Whether `held`, an account's security as stored (its symbol or CUSIP), is another security
// than the one the names give: both named, and none of the names is it (letter case aside).
bool IsAnotherSecurity(const QString& held, const QStringList& names);
// For the matching: whether the names tell the row's security apart from `held` at all. A
// statement that names its security only by CUSIP cannot be told from an account that holds a
// ticker, so such a pair is not kept apart (a booking of it would otherwise show as new).
bool SecurityToldApart(const QString& held, const QStringList& names);
// Whether `name` is a CUSIP: nine characters whose last is the check digit of the first eight.
bool IsCusip(const QString& name);
// The question before a trade of the row is booked into an account holding another security
// (Yes books it there, No leaves the row unposted).
QString AnotherSecurityQuestion(int row, const QString& accountName, const QString& held);

// ---- A trade's own security, for posting and Split Sell.

// The names of a row's security, by kind: its symbols (the broker's symbol, a symbol typed in
// the Symbol cell) and its CUSIPs (the broker's CUSIP or id), each with the symbol and CUSIP the
// statement's security list gives it.
struct TradeSecurity {
    QStringList symbols;
    QStringList cusips;
    QStringList All() const { return symbols + cusips; }
};
TradeSecurity TradeSecurityOf(int row);
// Whether `held`, an account's security as stored, is one of the names (letter case aside).
bool IsOwnSecurity(const QString& held, const QStringList& names);
// Whether the names show `held` to be another security: it is none of them, and the row has a
// name of its kind (a CUSIP beside a CUSIP, a symbol beside a symbol). A symbol and a CUSIP
// nothing links cannot be told apart; an account holding no named security ("," or nothing)
// is of no other security.
bool IsTradeOfAnotherSecurity(const QString& held, const TradeSecurity& security);

// The account a trade of the row (mode 1 opening, 7 closing) would book into, as the books hold
// it now, when it is a security account of another security than the row's: its name and the
// security it holds; both empty otherwise. Asked before the posting unit begins.
struct AnotherSecurityAccount {
    QString name;
    QString held;
    bool Any() const { return !held.isEmpty(); }
};
AnotherSecurityAccount AccountOfAnotherSecurity(int row, qint32 accountNo, int mode);

// The user's Yes to the question, for this posting run: the row books into the account only
// while it still holds the security asked about.
void AgreeAnotherSecurity(int row, qint32 accountNo, const QString& held);
bool AnotherSecurityAgreed(int row, qint32 accountNo, const QString& held);
void ForgetAnotherSecurityAnswers();
// Why the posting unit books no trade of the row into the account, which holds another
// security than the row's without the user's Yes to it.
QString AnotherSecurityRefusal(int row, const QString& accountName, const QString& held);
// The row's account taken out after No (the account box too when the row is the active one).
void TakeAnotherSecurityAccountOut(int row);

} // namespace mv
