#pragma once
// The About text and the support commands of the Help menus and the About window, and the
// software-update commands: the entry points the main window and the file-selection window
// call, and the price program's own (its About text with the valuation date it was started
// with, its update launcher for its file window). The About window itself: frmAbout.h.
#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace mv {

// ---- About box and support ----
// The program's top-level window of that object name (null when none is open).
QWidget* ProgramWindow(const char* name);
// The About text: title, version, an empty line, the program file and the help file.
QString BuildAboutText(const QString& valuationDate);
// Help > Email: a mail to support (needs the View right of function 802).
void EmailSupport();
// Help > on the Web: offers the help-desk page.
void HelpDeskOnWeb();
QString HelpDeskUrl();
// The hidden switch: test mode for the rest of the run (settings slot 16 becomes 9).
void SetTestMode();

// ---- Software update ----
// Rights of function 801 (Change): without it no update starts, whatever asked for it.
bool MayUpdateSoftware();
bool MayEmailSupport();
// The update window for the caller (the window whose "mnuSoftwareUpdateReminder" item
// holds the reminder setting); returns when the window has closed.
void StartSoftwareUpdate(QWidget* caller);
// What one showing of the update window left: whether the reminder setting changed, the
// setting now, and whether the updater was started.
struct UpdateWindowRun {
    bool reminderChanged = false;
    bool reminderOn = false;
    bool updaterStarted = false;
};
// Sets the updater's values and shows the update window for the caller. The reminder starts
// from the caller's "mnuSoftwareUpdateReminder" item, or where it has none from the setting
// in the program's section of QMWIN.INI.
// saveReminder keeps a changed setting when Yes closes every window (the program ends then).
UpdateWindowRun RunUpdateWindow(QWidget* caller, const QString& section,
                                const std::function<void(bool on)>& saveReminder);
// The caller's "mnuSoftwareUpdateReminder" item (null without one).
QAction* ReminderItem(QWidget* window);
// The same with the main window as the caller.
void SoftwareUpdateFromMain();
// At the file-selection window's load: the update window when the reminder is due.
void CheckUpdateReminder(QWidget* form);

// ---- The price program ----
// The About text of the price program: name, version, the valuation date as given, the
// program file and the help file, each line ending in CR LF.
QString BuildPriceAboutText(const QString& valuationDate);
// The update window for `form` (the window whose "mnuSoftwareUpdateReminder" item holds the
// reminder); a reminder changed in the update window is shown and saved under
// "Maravel Prices".
void StartPriceSoftwareUpdate(QWidget* form);
// The same with the price program's file window.
void SoftwareUpdateFromPrices();
// At the file window's load: the update window when the reminder is due.
void CheckPriceUpdateReminder(QWidget* form);

} // namespace mv
