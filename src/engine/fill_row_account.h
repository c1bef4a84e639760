#pragma once
// A review row whose account was named but not yet chosen (the new security account name
// the option AutoFillSecName writes) gets its account before it is posted: the account of
// that name, or a new one through the add-account prompt.
#include <QString>
#include <QtGlobal>

#include <functional>

namespace mv {

// For a row that is not matched, has a Payee/Payor and a Pay#, and an Account name without
// an Acct#: the account of that name goes into the row (its Post? box is checked again); an
// unknown name is added through the add-account prompt.
void FillRowAccount(int row);

// The account index position of a name (exact, case ignored): above 0 when found, otherwise
// minus the position where it would be inserted.
qint32 FindActPosByName(const QString& name);

// Creates an account of the name (class 0 asset 2701, 1 liability 12701, 2 equity 13599,
// 3 income 22701, 4 expense 32701; -1 the given code and format type), inserts it into the
// account index at the position (negated insert positions are accepted) and places it in the
// chart. The new number, 0 when the database gave none.
qint32 AddAccountAtPosition(const QString& name, int accountClass, qint32 position, qint32 code,
                            qint16 formatType);

// The add-account prompt of the review grid (name, minus the insert position, row): the
// window that asks the user installs it. Unset, a purchase row is added as the option
// AddSectoCOA says (2 or 3) and any other row is refused with the "not found." message.
using AddAccountPrompt = std::function<void(const QString& name, qint32 position, int row)>;
void SetAddAccountPrompt(AddAccountPrompt prompt);

} // namespace mv
