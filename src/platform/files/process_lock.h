#pragma once
// A lock of the program's own files that dies with its copy.
//
// The lock is a record lock (an open file description lock) on a lock file beside what it
// guards. The system drops it when the copy ends however it ends, so a copy that crashed never
// blocks the others; the lock file itself is made once, with the folder's group in a household
// folder, and stays, so no member ever has to remove another member's file (which a sticky
// folder would not let them do). While held, the lock file names its holder: the process and
// the account it runs as, so a copy that finds it held can say whose it is.
#include "platform/files/writers.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace files {

// The user of the newest write another process recorded in a lock file ("" when none is, or
// when the file it guards was changed after the newest write recorded).
QString RecordedOtherWriter(const QString& lockFile);
// The user of the newest write of a part of the guarded file (a key of a settings file) that
// another process recorded in the lock file after `since` (ms since the epoch); nullopt when none
// is recorded.
std::optional<QString> RecordedOtherPartWriter(const QString& lockFile, const QString& part, qint64 since);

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
        qint64 at = 0; // when (ms since the epoch; 0: not recorded)
    };
    // Records this copy as the guarded file's last writer (while the lock is held).
    void NoteWritten();
    // Records this copy as the last writer of a part of the guarded file (a key of a settings
    // file: "<section>\t<key>"), with when, for a copy that finds the part changed since it read it.
    void NotePartWritten(const QString& part);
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
    QList<QByteArray> parts_; // "p", process, user, when, part: newest first
};

} // namespace files
