#pragma once
// The security of a review row and of an account, told apart: a trade books only into an
// account of its own security, and a statement trade pairs only with a booking of its own.
#include <QString>
#include <QStringList>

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

} // namespace mv
