#include "engine/core/rows_owner.h"

#include "platform/files/writers.h"

namespace mv {

void SetKeptRowsOwner(const QString& user) {
    files::SetSignedOnUser(user);
}

QString KeptRowsOwner() {
    // The account the program runs as, whatever the environment says: two accounts never share
    // rows by having the same (or no) login variable.
    return files::ThisUser();
}

bool KeptRowsOwnerKnown() {
    return files::ThisUserKnown();
}

} // namespace mv
