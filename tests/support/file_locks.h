// Whether a record lock of this process on a file is seen from another process: closing any
// descriptor of a file gives up every lock the process holds on it, and only another process
// can tell.
#pragma once

#include <QString>

namespace testsupport {

// True when another process, asking for a write lock on `length` bytes of `path` from `start`,
// is told that someone (this process) holds them.
bool LockHeldAsSeenFromAnotherProcess(const QString& path, long start, long length);

} // namespace testsupport
