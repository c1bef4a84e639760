#pragma once
// Whether a statement's account is the current brokerage account: account numbers compared
// in a normal form, and the account-id list a brokerage account may stand for (key Acctids
// of its section in the options file).
#include <QString>
#include <QStringList>

namespace mv {

// Both normalised; a normal form of digits alone compares as that number (no leading zeros).
bool SameAcctNo(const QString& a, const QString& b);
bool IsCurrentAcctId(const QString& acctId, const QString& brokerAcctNo);
// ids at 1..count (element 0 unused). The stored list, or the number itself when none.
void ReadAcctIds(const QString& brokerAcctNo, QStringList& ids, long& count);
// Split at CR LF, else at ","; a single id unchanged; "" gives count 0.
void SplitAcctIds(const QString& text, QStringList& ids, long& count);

} // namespace mv
