#pragma once
// Starting outside programs: a program and its argument list, never through a shell, so a
// file name with blanks or quotes stays one argument. The launcher is replaceable; tests
// record what would have been started.
#include "platform/desktop/installed_service.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <set>
#include <vector>

namespace desk {

struct LaunchResult {
    bool started = false;
    qint64 pid = 0;
    int errorNumber = 0; // run-time error number when not started (53 file not found, ...)
    QString errorText;
};

class Launcher {
public:
    virtual ~Launcher() = default;
    virtual LaunchResult Start(const QString& program, const QStringList& arguments,
                               const QString& workingDir = QString()) = 0;
    // True while the process started earlier still runs.
    virtual bool IsRunning(qint64 pid) = 0;
};

// The launcher every start goes through; a ProcessLauncher unless another was installed.
Launcher& CurrentLauncher();
Launcher* SetLauncher(Launcher* launcher); // nullptr restores the default; returns the previous

// Detached processes through QProcess.
class ProcessLauncher : public Launcher {
public:
    LaunchResult Start(const QString& program, const QStringList& arguments,
                       const QString& workingDir = QString()) override;
    bool IsRunning(qint64 pid) override;
};

// Records every start; answers from a queue of results (default: started, pids from 1001).
class RecordingLauncher : public Installable<Launcher> {
public:
    struct Launch {
        QString program;
        QStringList arguments;
        QString workingDir;
    };
    RecordingLauncher();

    RecordingLauncher& Fail(int errorNumber); // the next start fails with this error
    void SetRunning(qint64 pid, bool running);

    const std::vector<Launch>& Launches() const { return m_launches; }
    LaunchResult Start(const QString& program, const QStringList& arguments,
                       const QString& workingDir = QString()) override;
    bool IsRunning(qint64 pid) override;

private:
    std::vector<Launch> m_launches;
    std::deque<int> m_failures;
    std::set<qint64> m_running;
    qint64 m_nextPid = 1001;
};

// A classic command line split into program and arguments: blanks separate words, double
// quotes group (a doubled quote inside quotes is one quote character), no other escapes.
QStringList SplitCommandLine(const QString& commandLine);
// Starts a command line through the current launcher after splitting it.
LaunchResult StartCommandLine(const QString& commandLine, const QString& workingDir = QString());
// The executable a program name stands for: a path as given, otherwise found on PATH, also
// without a ".exe" ending and in lower case ("Notepad.Exe" finds "notepad"). Empty if none.
QString FindProgram(const QString& program);

} // namespace desk
