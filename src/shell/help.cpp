/*
 * Turns help requests into commands for the desktop's help viewer and tells the user when the help
 * file is missing. CallHelp and CallHelpContext go through Show, which asks the viewer first and
 * looks at the file only when the viewer refuses. ShowHelpTopic and ShowHelpContents take the file
 * from their caller and test it before the viewer is asked. Both ways share one notice.
 */
#include "shell/help.h"

#include "platform/desktop/help_viewer.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/files.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <QWidget>

namespace mv {

namespace {
// Lasts until ResetHelpTrace, so one refusal silences the prompt for later calls too.
bool g_traceOff = false;

void Show(desk::HelpCommand command, const QString& file, const QString& text) {
    desk::HelpRequest request;
    request.command = command;
    request.helpFile = file;
    request.text = text;
    // The help file's own viewer reported a missing file; here the program says so.
    if (!desk::CurrentHelpViewer().Show(request) && FileState(file) <= 0) ShowMissingHelpFile(file);
}
} // namespace

void ResetHelpTrace() {
    g_traceOff = false;
}

void CallHelp(const QString& topic) {
    if (IsTestMode() && !g_traceOff) {
        const int answer =
            vb::MsgBox("call Help for " + QString(kCrLf) + topic + kCrLf + vb::Str(int(topic.size())) +
                           kCrLf + kCrLf + "Continue to receive these messages?",
                       vb::vbYesNoCancel, "Help");
        // No and Cancel both stop the prompt; the help itself still opens below.
        if (answer != vb::vbYes) g_traceOff = true;
    }
    const QString file = HelpFilePath();
    // An empty topic opens the index of a .chm file but the contents of another kind, where
    // "Index" and "Contents" have no branch of their own and are looked up as keywords.
    if (IsChmFile(file)) {
        if (topic.isEmpty() || topic == "Index")
            Show(desk::HelpCommand::Index, file, QString());
        else if (topic == "Contents")
            Show(desk::HelpCommand::Contents, file, QString());
        else if (topic == "Search for Help on")
            Show(desk::HelpCommand::Search, file, QString());
        else
            Show(desk::HelpCommand::Keyword, file, topic);
    } else {
        if (topic.isEmpty())
            Show(desk::HelpCommand::Contents, file, QString());
        else if (topic == "Search for Help on")
            Show(desk::HelpCommand::Search, file, QString());
        else
            Show(desk::HelpCommand::Keyword, file, topic);
    }
}

void CallHelpContext(int context) {
    // The number travels as text: context 120 asks for topic "120".
    Show(desk::HelpCommand::Topic, HelpFilePath(), QString::number(context));
}

// The window's title serves as the topic, so rewording a title changes which help opens; a null
// window gives the empty topic.
void CallHelpForm(const QWidget* window) {
    CallHelp(window ? window->windowTitle() : QString());
}

bool IsChmFile(const QString& fileName) {
    return fileName.right(4).toLower() == ".chm";
}

void CloseHelp() {
    desk::CurrentHelpViewer().CloseAll();
}

void ShowMissingHelpFile(const QString& helpFile) {
    vb::MsgBox("Help file not found." + QString(kCrLf) + kCrLf + "   " + helpFile + kCrLf + kCrLf +
                   "Reinstall application or contact " + "Quenmark, Inc." + " for support",
               vb::vbExclamation | vb::vbOKOnly, "Missing help file");
}

void ShowHelpTopic(QWidget*, const QString& helpFile, const QString& topic) {
    if (FileState(helpFile) > 0) {
        desk::HelpRequest request;
        request.command = desk::HelpCommand::Topic;
        request.helpFile = helpFile;
        request.text = desk::HelpTopicPage(topic.trimmed());
        desk::CurrentHelpViewer().Show(request);
    } else {
        ShowMissingHelpFile(helpFile);
    }
}

void ShowHelpContents(QWidget*, const QString& helpFile) {
    if (FileState(helpFile) > 0) {
        desk::HelpRequest request;
        request.command = desk::HelpCommand::Contents;
        request.helpFile = helpFile;
        desk::CurrentHelpViewer().Show(request);
    } else {
        ShowMissingHelpFile(helpFile);
    }
}

} // namespace mv
