#pragma once
// The payee and the account a row is given, as the windows and the posting choose them.
#include <QString>

namespace mv {

void SetRowPayee(int row, const QString& name, long number);
void SetRowAccount(int row, const QString& name, long number);
// Puts the given account (the current account record) into the row unless it is the
// journal ("Account cannot be journal."); flag is set to 0.
void AssignRowAccount(int row, long accountNo, const QString& accountName, int& flag);

} // namespace mv
