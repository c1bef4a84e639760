#pragma once
// Whom the user-profile store answers to. Every member of a household signs on against one
// store, so nothing a member can do to the folder may change another's rights or password: the
// store (and the catalogue a store is built from) belongs to the account that owns its folder,
// the household's administrator (or to the system's administrator, root), and nobody else may
// write it. A folder others may write must have the sticky bit, or any member could remove the
// store or put another in its place. A store that breaks any of this is not used at all: the
// program does not start on it, rather than run with its checks off.
#include <QString>

namespace mv {

// Why the store (or the catalogue) at path cannot be trusted; "" when it can or is not there.
QString UntrustedUserFileReason(const QString& path);
// Why this account may not write the store at path: only the folder's owner (or root) may;
// "" when it may.
QString StoreWriterRefusal(const QString& path);

} // namespace mv
