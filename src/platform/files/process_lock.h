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

#include <vector>

namespace files {

// The account the process runs as: its effective user id's name, whatever the environment
// says. A user id without a name on this machine gives "" (see AccountNameOrId).
QString AccountName();
// The account's name, or "uid <n>" for an id without one: never empty, never another's.
QString AccountNameOrId();
// Test support: a second copy of a test program stands for another account ("" ends it).
void SetAccountNameForTests(const QString& name);

// The user of the newest write another process recorded in a lock file ("" when none is).
QString RecordedOtherWriter(const QString& lockFile);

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

    // One who wrote the guarded file: its process and user.
    struct Writer {
        qint64 pid = 0;
        QString user;
    };
    // Records this copy as the guarded file's last writer (while the lock is held).
    void NoteWritten();
    // Lines of the holder's own that its lock file carries while held (after the holder and
    // writers), for other copies to read: replaced whole.
    void SetNotes(const QByteArray& lines);
    // The user of the newest write another process made, as the lock file recorded it when this
    // copy took the lock ("" when none is recorded).
    QString OtherWriter() const;

    Failure failure() const { return failure_; }
    // Who holds it as the lock file says: "user alice, process 4711 on host" ("" when it does
    // not say).
    QString holder() const { return holder_; }
    // Why the lock could not be had, naming the lock file ("" when locked).
    QString error() const { return error_; }
    QString fileName() const { return name_; }

private:
    bool TryOnce();
    QByteArray HolderText() const;

    QString name_;
    int fd_ = -1;
    Failure failure_ = Failure::None;
    QString holder_;
    QString error_;
    std::vector<Writer> writers_; // newest first
    QByteArray notes_;
};

} // namespace files
