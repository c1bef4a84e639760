#pragma once
// The unit of work of a change to the chart (add, rename, move, sort, delete, a value of an
// account): one enclosing database transaction that sees and holds what it rests on. On a
// server it runs SERIALIZABLE, as every unit does, so every read inside it is a locking read and
// reads the rows as last committed (a writer that has not committed yet is waited for); it takes
// the entity's posting lock, then both count rows of the chart and the account index, before its
// first read. SQLite's write transaction already holds the whole file.
namespace mv {

// Begins the unit and takes its lock rows.
void BeginChartUnit();
void CommitChartUnit();
// Rolls the unit back when one is open; a failure of the rollback itself is dropped (the server
// has already let go of a unit whose session died).
void RollbackChartUnit();

} // namespace mv
