#pragma once
// Who this copy of the program works for, and how a box names whoever else wrote: the one
// wording of "who wrote" every box uses.
#include <QString>

namespace files {

// The user signed on ("" when none is: the account the process runs as stands for the user).
void SetSignedOnUser(const QString& user);
// The user this copy works for: the user signed on, else the account the process runs as (its
// user id's name, never the environment's login variables; "uid <n>" for an id without one).
QString ThisUser();
// The user's name is known (signed on, or the account's name), not a bare user id.
bool ThisUserKnown();

// Whom nobody can tell: in a file only copies of the program write, "another copy of the
// program"; in the books, which other programs write too, "another user or program".
// In the books' rows a window edits, "another user".
enum class Unknown { Copy, UserOrProgram, User };

// Who wrote what this copy finds written since it read it, as every box names the writer:
// "your other window" for another copy of this same user, "user <name>" for another user, and
// the unknown words when nobody can tell who it was ("" given).
QString WhoWrote(const QString& writer, Unknown unknown = Unknown::Copy);
// The same at the start of a sentence ("Your other window", "User bob").
QString WhoWroteAtStart(const QString& writer, Unknown unknown = Unknown::Copy);
// After a verb: "by user bob", "in your other window", "by another copy of the program".
QString ByWhom(const QString& writer, Unknown unknown = Unknown::Copy);
// Several writers, each named once: "by users bob and carol and in your other window".
QString ByWhom(const QStringList& writers, Unknown unknown = Unknown::Copy);

} // namespace files
