#pragma once
// Who this copy of the program works for: the name kept rows carry ("owner=") and bookings
// record as their poster. Kept apart from the kept file so that posting and the kept file can
// both name the user without resting on each other.
#include <QString>

namespace mv {

// The user signed on (empty: none signed on).
void SetKeptRowsOwner(const QString& user);
// The user signed on, else the name of the account the program runs as (its user id's, never
// the environment's login variables).
QString KeptRowsOwner();
// The owner's name is known (set, or the account's name), not a bare user id.
bool KeptRowsOwnerKnown();

} // namespace mv
