#pragma once
// What the grid helpers need of the shell and the desktop beyond the shell's own services
// (error texts, alerts and the hourglass come from shell/ directly): the thousands separator,
// QMWIN.INI keys, the clipboard, sent keys, opening a document and ending the program. Each
// is a replaceable hook so the helpers run headless in tests; the defaults are the real
// services.
#include <QString>

#include <functional>
#include <optional>

namespace mv {

struct ToolkitHooks {
    // The system's thousands separator (WIN.INI [Intl] sThousand; "," when unset).
    std::function<QString()> thousandSeparator;
    // QMWIN.INI access: read ("" when missing) and write (true when written).
    std::function<QString(const QString& section, const QString& key)> readQMWinIni;
    std::function<bool(const QString& section, const QString& key, const QString& value)> writeQMWinIni;
    // Keystrokes sent to the focused control ("{Enter}", "{LEFT}").
    std::function<void(const QString& keys)> sendKeys;
    std::function<void()> clipboardClear;
    std::function<void(const QString& text)> clipboardSetText;
    // Opens a written document in the program the desktop associates with it.
    std::function<bool(const QString& path)> openDocument;
    // Ends the program at once, without any further saving (mv::EndProgram).
    std::function<void()> exitProgram;
};

// The current hooks.
ToolkitHooks& Hooks();
// Restores every default.
void ResetToolkitHooks();

// Save-file chooser: the common dialog's Save As, replaceable for tests.
class SaveFileChooser {
public:
    virtual ~SaveFileChooser() = default;
    // The chosen path, nullopt when the user cancels.
    virtual std::optional<QString> ChooseSaveFile(const QString& title, const QString& filter,
                                                  const QString& proposedPath) = 0;
};
SaveFileChooser& CurrentSaveFileChooser();
// Installs a chooser (not owned); nullptr restores the dialog. Returns the previous one.
SaveFileChooser* SetSaveFileChooser(SaveFileChooser* chooser);

void ClipboardClear();
void ClipboardSetText(const QString& text);

} // namespace mv
