#pragma once
// The entity's posting lock, held inside a unit of work until the unit ends. A posting takes
// it before it reads the payees and accounts it books on; a change that retires one takes it
// before it reads whether the record is in use, so the two never pass each other. (SQLite's
// write transaction already holds the whole database: there it does nothing.)

namespace mv {

void LockEntityPosting();

} // namespace mv
