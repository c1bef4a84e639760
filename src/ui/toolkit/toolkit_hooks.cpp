/*
 * Keeps one set of replaceable functions for the whole program, built from the real desktop and
 * shell services on first use. Toolkit code calls through Hooks(), so replacing a member changes
 * what the next call does. The save-file chooser is kept apart, as a pointer that is looked at on
 * each request and gives way to the desktop's dialog when it is null.
 */
#include "ui/toolkit/toolkit_hooks.h"

#include "platform/desktop/chooser.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/keys.h"
#include "platform/desktop/url_opener.h"
#include "shell/ini_settings.h"
#include "shell/program_end.h"

namespace mv {

namespace {

ToolkitHooks Defaults() {
    ToolkitHooks h;
    h.thousandSeparator = [] {
        QString sep = ThousandSeparator();
        return sep.isEmpty() ? QString(",") : sep;
    };
    h.readQMWinIni = [](const QString& section, const QString& key) { return ReadQMWinIni(section, key); };
    h.writeQMWinIni = [](const QString& section, const QString& key, const QString& value) {
        return WriteQMWinIni(section, key, value) != 0;
    };
    h.sendKeys = [](const QString& keys) { desk::SendKeys(keys); };
    h.clipboardClear = [] { desk::ClipboardClear(); };
    h.clipboardSetText = [](const QString& t) { desk::ClipboardSetText(t); };
    h.openDocument = [](const QString& path) { return desk::OpenLocalFile(path); };
    h.exitProgram = [] { ExitProgram(); };
    return h;
}

// The save dialog of the desktop's chooser.
class DialogChooser : public SaveFileChooser {
public:
    std::optional<QString> ChooseSaveFile(const QString& title, const QString& filter,
                                          const QString& proposed) override {
        desk::FileDialogRequest request;
        request.title = title;
        request.filter = filter;
        request.fileName = proposed;
        std::optional<desk::FileDialogAnswer> answer = desk::CurrentChooser().ChooseSaveFile(request);
        // An answer with an empty path counts as a cancel, so a caller that gets a value has a
        // file name to work with.
        if (!answer || answer->path.isEmpty()) return std::nullopt;
        return answer->path;
    }
};

SaveFileChooser* g_chooser = nullptr;

} // namespace

ToolkitHooks& Hooks() {
    static ToolkitHooks hooks = Defaults();
    return hooks;
}

void ResetToolkitHooks() {
    // Assigns into the existing object, so references already taken from Hooks() stay valid and
    // see the defaults.
    Hooks() = Defaults();
}

SaveFileChooser& CurrentSaveFileChooser() {
    static DialogChooser dialog;
    return g_chooser ? *g_chooser : dialog;
}

SaveFileChooser* SetSaveFileChooser(SaveFileChooser* chooser) {
    SaveFileChooser* old = g_chooser;
    g_chooser = chooser;
    return old;
}

void ClipboardClear() {
    Hooks().clipboardClear();
}
void ClipboardSetText(const QString& text) {
    Hooks().clipboardSetText(text);
}

} // namespace mv
