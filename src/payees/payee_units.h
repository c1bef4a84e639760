#pragma once
// The units of work payee maintenance writes in, and the checks they make inside them: the
// payee's fields, its payment amounts and its address link, each written only over what the
// window read.
#include <QString>

#include <functional>

namespace mv {

// The indent of a payee's name in the boxes.
inline const QString kFive = QStringLiteral("     ");

// Runs the writes of one change inside one database transaction: either all of them are
// stored or none. False when the work reported a failure or the database refused. A unit that
// waited too long for another user's (a post holding its lock) is run again from its start,
// so that it reads afresh what the other user wrote.
bool RunAtomically(const std::function<bool()>& work);
// Inside the unit that writes: another user deleted or merged the payee since this window read
// it (the payee's row locked on a server until the unit ends).
bool PayeeRetiredMeanwhile(qint32 payNo);
// The box when the payee is gone: its name, and "Nothing was changed."
QString PayeeGoneText(const QString& name, const QString& forText, qint32 payNo);

} // namespace mv
