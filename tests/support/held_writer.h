#pragma once
// Another user's unit of work held before its commit: on a connection of its own, in a thread
// of its own, it begins, runs its statements and keeps them uncommitted while the code under
// test runs into its rows.
//
// It commits when the first of these comes:
//  - on MariaDB, another session waits for a lock this unit holds (seen in the server's lock
//    waits or its process list), so the commit lands while the code under test waits;
//  - Release() is called (a unit refused as busy lets it commit before it tries again);
//  - the hold time has passed (SQLite tells a writer nothing of the others waiting for it:
//    the waiting connection's busy timeout outlasts the hold). On MariaDB the hold is at least
//    kServerHold, so code under test slow to reach the rows on a busy machine still finds them
//    held (give the program a lock wait as long: ProgramWaitsLongForLocks).
#include "support/databases.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class HeldWriter {
public:
    static constexpr std::chrono::milliseconds kHold{700};
    static constexpr std::chrono::milliseconds kServerHold{30000};

    // Returns once the statements ran (or failed: see Error).
    HeldWriter(const QString& connect, db::Engine engine, QStringList statements,
               std::chrono::milliseconds hold = kHold);
    HeldWriter(const TestDatabase& database, QStringList statements, std::chrono::milliseconds hold = kHold);
    ~HeldWriter();
    HeldWriter(const HeldWriter&) = delete;
    HeldWriter& operator=(const HeldWriter&) = delete;

    // Waits for the commit, which comes on its own (a wait seen, or the hold time over).
    void Join();
    // Commits now (if it has not) and waits for the commit.
    void Release();
    // Whether another session was seen waiting for this unit's rows before it committed
    // (MariaDB only; false on SQLite).
    bool SawAWait() const { return sawWait_; }
    // The database's message when a statement or the commit failed; empty when all went in.
    // A failure nobody asked about fails the test when the writer goes.
    std::string Error() const;

private:
    void Run(const QString& connect, db::Engine engine, const QStringList& statements,
             std::chrono::milliseconds hold);

    std::thread thread_;
    std::atomic<bool> release_{false};
    std::atomic<bool> sawWait_{false};
    mutable std::mutex mutex_;
    std::string error_;
    mutable bool errorRead_ = false;
    std::atomic<bool> ready_{false};
};

} // namespace testsupport
