#pragma once
// Outside programs: the calculator and the text editor, any program by its argument list
// (never through a shell), the web browser and the mail program.
#include <QString>
#include <QStringList>

namespace mv {

// The text editor's program from the suite section ("Notepad.Exe") and its window class.
QString NotepadExe();
QString NotepadClassName();

void RunCalculator();
// The text editor on a file (the path is one argument whatever it holds); an empty path
// starts the editor without a file.
void RunNotepad(const QString& path);
// The file in the text editor, or a notice that it does not exist (unless forced).
void ViewInNotepad(const QString& path, const QString& what, bool force);

// Brings the copy started earlier to the front when it still runs and its window can be
// found, otherwise starts the program and keeps the new process id.
void ActivateOrRun(const QString& program, const QStringList& arguments, const QString& windowClass,
                   const QString& caption, qint64& processId);
// Starts a program with its arguments; the process id, or 0 when the user cancels the
// Retry / Cancel box of a failed start. style 1 is a normal window with the focus.
qint64 RunProgram(const QString& program, const QStringList& arguments, int style, const QString& what);
// The same for a classic command line (split into words; quotes group).
qint64 RunProgram(const QString& commandLine, int style, const QString& what);
QString NotInstalledAdvice(int errorNumber);
// A command line as the boxes show it: the program, then each argument (quoted when it
// holds a blank).
QString CommandLineText(const QString& program, const QStringList& arguments);

// "Connect to <name>?" and the URL; on Yes opens it.
void ConnectToURL(const QString& name, const QString& url, const QString& title);
void OpenURL(const QString& url);
// The desktop's program for web pages ("" when none is known).
QString DefaultBrowserPath();
QString DefaultBrowser();
void EmailTo(const QString& address, const QString& subject);
void MailTo(const QString& address, const QString& subject);
QString WindowsDirectory();

// The program that a Windows program name stands for here: the name as configured when it
// is found, else the first desktop program of the same kind that is installed.
QString ProgramForCommand(const QString& configured, const QStringList& alternatives);

} // namespace mv
