#include "engine/rows_owner.h"

#include "platform/files/process_lock.h"

namespace mv {
namespace {

QString& OwnerName() {
    static QString name;
    return name;
}

} // namespace

void SetKeptRowsOwner(const QString& user) {
    OwnerName() = user.trimmed();
}

QString KeptRowsOwner() {
    if (!OwnerName().isEmpty()) return OwnerName();
    // The account the program runs as, whatever the environment says: two accounts never share
    // rows by having the same (or no) login variable.
    return files::AccountNameOrId();
}

bool KeptRowsOwnerKnown() {
    return !OwnerName().isEmpty() || !files::AccountName().isEmpty();
}

} // namespace mv
