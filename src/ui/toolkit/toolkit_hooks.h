#pragma once
// What the grid helpers need of the shell and the desktop: error texts, the thousands
// separator, QMWIN.INI keys, the clipboard, the hourglass, sent keys, a save-file chooser,
// opening a document and ending the program. Each is a replaceable hook so the helpers run
// headless in tests; the program sets the real ones at start-up.
#include <QString>

#include <functional>
#include <optional>

namespace mv {

struct ToolkitHooks {
    // Error description, " (Error #n)", advice lines and a closing blank line.
    std::function<QString(int errorNumber)> errorNumberText;
    // The system's thousands separator.
    std::function<QString()> thousandSeparator;
    // QMWIN.INI access: read ("" when missing) and write.
    std::function<QString(const QString& section, const QString& key)> readQMWinIni;
    std::function<bool(const QString& section, const QString& key, const QString& value)> writeQMWinIni;
    // Keystrokes sent to the focused control ("{Enter}", "{LEFT}").
    std::function<void(const QString& keys)> sendKeys;
    std::function<void()> clipboardClear;
    std::function<void(const QString& text)> clipboardSetText;
    std::function<void()> hourglassOn;
    std::function<void()> hourglassOff;
    // Opens a written document in the program the desktop associates with it.
    std::function<bool(const QString& path)> openDocument;
    // Ends the program at once, without any further saving.
    std::function<void()> exitProgram;
};

// The current hooks; defaults work on the real desktop (clipboard, override cursor,
// QDesktopServices) and give "," as separator and empty INI keys.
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

// Common shell forms the helpers show.
QString ErrorNumberText(int errorNumber);
// Abort/Retry/Ignore box, Ignore the default, no icon.
int AlertAbortRetryIgnore(const QString& text);
void HourglassOn();
void HourglassOff();
void ClipboardClear();
void ClipboardSetText(const QString& text);

} // namespace mv
