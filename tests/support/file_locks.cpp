/*
 * Asks about a record lock from a forked child, since a process is never shown its own locks as a
 * conflict.
 */
#include "support/file_locks.h"

#include <QFile>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

bool LockHeldAsSeenFromAnotherProcess(const QString& path, long start, long length) {
    const QByteArray file = QFile::encodeName(path);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(file.constData(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = length;
        // F_GETLK sets the type to F_UNLCK when nothing conflicts. The child leaves through _exit,
        // skipping the exit handlers inherited from the parent.
        _exit(fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? 0 : 1);
    }
    if (child < 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace testsupport
