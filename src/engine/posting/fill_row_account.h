#pragma once
// A review row whose account was named but not yet chosen (the new security account name
// the option AutoFillSecName writes) gets its account before it is posted: a new account of
// that name, with a numbered name when the name is taken, through the add-account prompt.
#include <QString>
#include <QtGlobal>

namespace mv {

// The posting run's step for a row: ResolveTypedAccount.
void FillRowAccount(int row);

// For a row that is not matched, has a Payee/Payor and a Pay#, and an Account name without
// an Acct#: a name the books hold already gets a new numbered account (AddNumberedAccount),
// an unknown name is offered for adding (AddNewAccount); the account goes into the row.
void ResolveTypedAccount(int row);

// Creates the security account of the row under the first free name "name_#002/qualifier",
// "name_#003/qualifier", ... (the qualifier is the option SecNameQual, cut off the end of
// the name). True when an account was added and put into the row; the position is its
// index position.
bool AddNumberedAccount(int row, QString& name, qint32& position);

// The account index position of a name (exact, case ignored): above 0 when found, otherwise
// minus the position where it would be inserted.
qint32 FindActPosByName(const QString& name);

} // namespace mv
