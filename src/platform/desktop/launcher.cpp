/*
 * Resolves a program name to an executable file, starts it detached and reports the outcome as a
 * LaunchResult with an error number. StartCommandLine splits its text and goes through the
 * installed launcher, so a RecordingLauncher sees the same words as ProcessLauncher would. The
 * checks in ProcessLauncher's Start run before the process is made, so a blank name, a missing
 * file and a file that may not be run each get their own number.
 */
#include "platform/desktop/launcher.h"

#include "platform/vb/vb_runtime.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>

namespace desk {

namespace {

LaunchResult Failed(int number) {
    LaunchResult r;
    r.errorNumber = number;
    r.errorText = vb::ErrorDescription(number);
    return r;
}

} // namespace

Launcher& CurrentLauncher() {
    return CurrentService<Launcher, ProcessLauncher>();
}

Launcher* SetLauncher(Launcher* launcher) {
    return InstallService(launcher);
}

QString FindProgram(const QString& program) {
    if (program.isEmpty()) return QString();
    // A name with a slash is not searched for on PATH; it must exist as a file.
    if (program.contains('/')) return QFileInfo(program).isFile() ? program : QString();
    QString found = QStandardPaths::findExecutable(program);
    if (!found.isEmpty()) return found;
    QString bare = program;
    if (bare.endsWith(".exe", Qt::CaseInsensitive)) bare.chop(4);
    // With "Notepad.Exe" the tries are "Notepad", then "notepad".
    for (const QString& name : {bare, bare.toLower()}) {
        found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty()) return found;
    }
    return QString();
}

LaunchResult ProcessLauncher::Start(const QString& program, const QStringList& arguments,
                                    const QString& workingDir) {
    if (program.trimmed().isEmpty()) return Failed(vb::errInvalidCall);
    const QString path = FindProgram(program);
    if (path.isEmpty()) return Failed(vb::errFileNotFound);
    // FindProgram takes a path with a slash whether or not it may be run, so that is checked here.
    if (!QFileInfo(path).isExecutable()) return Failed(vb::errPermissionDenied);
    qint64 pid = 0;
    if (!QProcess::startDetached(path, arguments, workingDir, &pid)) return Failed(vb::errPathFileAccess);
    LaunchResult r;
    r.started = true;
    r.pid = pid;
    return r;
}

bool ProcessLauncher::IsRunning(qint64 pid) {
    // Zero and negative numbers would address process groups in kill.
    if (pid <= 0) return false;
    // Signal 0 sends nothing and only checks the process; EPERM means it exists but may not be
    // signalled by this user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

RecordingLauncher::RecordingLauncher() = default;

RecordingLauncher& RecordingLauncher::Fail(int errorNumber) {
    m_failures.push_back(errorNumber);
    return *this;
}

void RecordingLauncher::SetRunning(qint64 pid, bool running) {
    if (running)
        m_running.insert(pid);
    else
        m_running.erase(pid);
}

LaunchResult RecordingLauncher::Start(const QString& program, const QStringList& arguments,
                                      const QString& workingDir) {
    // Recorded before the failure queue is read, so failed starts are listed too.
    m_launches.push_back({program, arguments, workingDir});
    if (!m_failures.empty()) {
        const int number = m_failures.front();
        m_failures.pop_front();
        return Failed(number);
    }
    LaunchResult r;
    r.started = true;
    r.pid = m_nextPid++;
    m_running.insert(r.pid);
    return r;
}

bool RecordingLauncher::IsRunning(qint64 pid) {
    return m_running.count(pid) > 0;
}

QStringList SplitCommandLine(const QString& commandLine) {
    QStringList words;
    QString word;
    bool inQuotes = false;
    // Kept apart from the word's text so that "" still yields an empty argument.
    bool haveWord = false;
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine[i];
        if (c == '"') {
            // Inside quotes, a""b gives a"b; the second quote is skipped.
            if (inQuotes && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
                word += '"';
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            haveWord = true;
        } else if (!inQuotes && (c == ' ' || c == '\t')) {
            if (haveWord) words << word;
            word.clear();
            haveWord = false;
        } else {
            word += c;
            haveWord = true;
        }
    }
    // The last word may have no blank after it; an unclosed quote runs to the end of the text.
    if (haveWord) words << word;
    return words;
}

LaunchResult StartCommandLine(const QString& commandLine, const QString& workingDir) {
    QStringList words = SplitCommandLine(commandLine);
    if (words.isEmpty()) return Failed(vb::errInvalidCall);
    const QString program = words.takeFirst();
    return CurrentLauncher().Start(program, words, workingDir);
}

} // namespace desk
