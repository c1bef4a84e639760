#pragma once
// A lock of the program's own files that dies with its copy.
//
// The lock is a record lock (an open file description lock) on a lock file beside what it
// guards. The system drops it when the copy ends however it ends, so a copy that crashed never
// blocks the others; the lock file itself is made once, with the folder's group in a household
// folder, and stays, so no member ever has to remove another member's file (which a sticky
// folder would not let them do). While held, the lock file names its holder: the process and
// the account it runs as, so a copy that finds it held can say whose it is.
#include <QString>

namespace files {

// The account the process runs as: its effective user id's name, whatever the environment
// says. A user id without a name on this machine gives "" (see AccountNameOrId).
QString AccountName();
// The account's name, or "uid <n>" for an id without one: never empty, never another's.
QString AccountNameOrId();
// Test support: a second copy of a test program stands for another account ("" ends it).
void SetAccountNameForTests(const QString& name);

class ProcessLock {
public:
    enum class Failure {
        None,
        Held,    // another copy holds it (holder() names it when it said who it is)
        NoRight, // the lock file cannot be made or opened for writing (error() says why)
        Other
    };

    explicit ProcessLock(QString lockFile);
    ~ProcessLock(); // gives the lock up
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Takes the lock, waiting up to waitMs while another copy holds it. True when held.
    bool TryLock(int waitMs = 0);
    void Unlock();
    bool locked() const { return fd_ >= 0; }

    Failure failure() const { return failure_; }
    // Who holds it as the lock file says: "user alice, process 4711 on host" ("" when it does
    // not say).
    QString holder() const { return holder_; }
    // Why the lock could not be had, naming the lock file ("" when locked).
    QString error() const { return error_; }
    QString fileName() const { return name_; }

private:
    bool TryOnce();

    QString name_;
    int fd_ = -1;
    Failure failure_ = Failure::None;
    QString holder_;
    QString error_;
};

} // namespace files
