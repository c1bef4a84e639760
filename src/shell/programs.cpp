/*
 * Starts the calculator, the text editor and other programs, and hands web and mail addresses to
 * the desktop. The calculator and editor commands come from settings, pass through
 * ProgramForCommand to find something that is installed, and go by way of ActivateOrRun to
 * RunProgram. RunProgram is where launch failures are shown and retried, so its callers get either
 * a process id or 0.
 */
#include "shell/programs.h"

#include "platform/desktop/launcher.h"
#include "platform/desktop/url_opener.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/files.h"
#include "shell/folders.h"
#include "shell/ini_settings.h"
#include "shell/strings.h"

#include <QProcess>

namespace mv {

namespace {
qint64 g_calculatorPid = 0;
qint64 g_notepadPid = 0;

QString SuiteKeyOrDefault(const QString& key, const QString& defaultValue) {
    const QString value = ReadSuiteKey(key, defaultValue).trimmed();
    // A key that is present but blank counts as not set.
    return value.isEmpty() ? defaultValue : value;
}
} // namespace

QString NotepadExe() {
    return SuiteKeyOrDefault("Notepad.Exe", "Notepad.Exe");
}

QString NotepadClassName() {
    return SuiteKeyOrDefault("Notepad", "Notepad");
}

QString ProgramForCommand(const QString& configured, const QStringList& alternatives) {
    // The configured program wins, then the first alternative found in list order. When none is
    // found the configured name is returned, so that the launch error names what the user set.
    if (!desk::FindProgram(configured).isEmpty()) return configured;
    for (const QString& alt : alternatives)
        if (!desk::FindProgram(alt).isEmpty()) return alt;
    return configured;
}

void RunCalculator() {
    // The setting may carry arguments. Only its first word is looked up or replaced; the rest is
    // passed on to whichever program is chosen.
    const QStringList words = desk::SplitCommandLine(CalculatorProgram());
    if (words.isEmpty()) return;
    const QString program = ProgramForCommand(
        words[0], {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"});
    ActivateOrRun(program, words.mid(1), QString(), CalculatorCaption(), g_calculatorPid);
}

void RunNotepad(const QString& path) {
    const QString program = ProgramForCommand(NotepadExe(), {"gnome-text-editor", "gedit", "kate", "kwrite",
                                                             "mousepad", "pluma", "xed", "featherpad"});
    QStringList arguments;
    // Without a path the list stays empty; an empty string in it would reach the editor as an
    // argument.
    if (!path.isEmpty()) arguments << path;
    ActivateOrRun(program, arguments, NotepadClassName(), QString(), g_notepadPid);
}

void ViewInNotepad(const QString& path, const QString& what, bool force) {
    // With force the editor is started even for a file that does not exist, and the message is
    // skipped.
    if (FileExists(path) || force) {
        RunNotepad(path);
        return;
    }
    vb::MsgBox(path + kCrLf + what + " does not exist.", vb::vbOKOnly);
}

void ActivateOrRun(const QString& program, const QStringList& arguments, const QString& windowClass,
                   const QString& caption, qint64& processId) {
    // Windows of other programs cannot be found and raised from here, so a copy that still
    // runs is left alone and a new one is started, as when its window is not found.
    Q_UNUSED(windowClass);
    // The id is overwritten at each call, with 0 when the user gives up on a failed start.
    processId = RunProgram(program, arguments, 1, caption);
}

QString CommandLineText(const QString& program, const QStringList& arguments) {
    QString text = program;
    for (const QString& a : arguments)
        text += ' ' + (a.contains(' ') || a.isEmpty() ? '"' + a + '"' : a);
    return text;
}

qint64 RunProgram(const QString& program, const QStringList& arguments, int style, const QString& what) {
    Q_UNUSED(style);
    for (;;) {
        const desk::LaunchResult r = desk::CurrentLauncher().Start(program, arguments);
        if (r.started) return r.pid;
        // A failure without a number is treated as file not found, which also brings up the advice
        // that the program may not be installed.
        const int number = r.errorNumber ? r.errorNumber : vb::errFileNotFound;
        const QString advice = NotInstalledAdvice(number);
        const QString prompt = "Error with " + what + kCrLf + CommandLineText(program, arguments) + kCrLf +
                               ErrorNumberText(number) + advice;
        // Only the answer 1 goes round the loop again, with the same program and arguments.
        if (AlertRetryCancel(prompt) != 1) return 0;
    }
}

qint64 RunProgram(const QString& commandLine, int style, const QString& what) {
    const QStringList words = desk::SplitCommandLine(commandLine);
    // An empty command line still goes through the launcher, so a failure is reported in the same
    // way as others.
    if (words.isEmpty()) return RunProgram(QString(), {}, style, what);
    return RunProgram(words[0], words.mid(1), style, what);
}

QString NotInstalledAdvice(int errorNumber) {
    return errorNumber == vb::errFileNotFound ? "Program may not be installed." : QString();
}

void ConnectToURL(const QString& name, const QString& url, const QString& title) {
    // No and Cancel both leave the address unopened.
    if (vb::MsgBox("Connect to " + name + "?" + kCrLf + url, vb::vbQuestion | vb::vbYesNoCancel, title) ==
        vb::vbYes)
        OpenURL(url);
}

void OpenURL(const QString& url) {
    desk::OpenWebUrl(url);
}

QString DefaultBrowserPath() {
    QProcess query;
    // Despite the method's name, xdg-mime answers with the name of a desktop entry, ending in
    // ".desktop", not with the path of a program.
    query.start("xdg-mime", {"query", "default", "text/html"});
    // The caller is blocked for up to three seconds here. False also comes when the tool could not
    // be started, and the result is then empty.
    if (!query.waitForFinished(3000)) {
        query.kill();
        // Gives the killed process time to end before the QProcess object is destroyed, which
        // should not happen while it still runs.
        query.waitForFinished(1000);
        return QString();
    }
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

QString DefaultBrowser() {
    QString path = DefaultBrowserPath();
    // Text from the first null character on is dropped; without one the text is returned whole.
    const int nul = path.indexOf(QChar(0));
    return nul < 0 ? path : path.left(nul);
}

void EmailTo(const QString& address, const QString& subject) {
    MailTo(address, subject);
}

void MailTo(const QString& address, const QString& subject) {
    desk::OpenMailTo(address, subject);
}

QString WindowsDirectory() {
    return WindowsDir();
}

} // namespace mv
