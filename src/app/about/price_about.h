#pragma once
// The price program's About box and software update: its own About text (with the valuation
// date it was started with), its update launcher for its file window, and the commands of
// that window's Help and Options menus that lead there.
#include <QString>

class QWidget;

namespace mv {

// The About text of the price program: name, version, the valuation date as given, the
// program file and the help file, each line ending in CR LF.
QString BuildPriceAboutText(const QString& valuationDate);
// Help > About of the file window: the About box with the window's picture and the
// valuation date of the command line.
void ShowPriceAbout();
// The update window for `form` (the window whose "mnuSoftwareUpdateReminder" item holds the
// reminder); a reminder changed in the update window is shown and saved under
// "Maravel Prices".
void StartPriceSoftwareUpdate(QWidget* form);
// The same with the price program's file window.
void SoftwareUpdateFromPrices();
// At the file window's load: the update window when the reminder is due.
void CheckPriceUpdateReminder(QWidget* form);

} // namespace mv
