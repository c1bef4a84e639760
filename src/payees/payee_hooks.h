#pragma once
// What the program's start-up installs of the payee module, and the entries the main window
// calls for its payee box and its payee menu items.
#include <QString>

namespace mv {

// The engine's payee hooks: the payee module at start-up, the look-up of a remembered payee
// by name, and the current payee's number, display name and automatic-entry lines.
void InstallPayeeHooks();

// The position exchanged with the Select Payee/Payor list by the options window and the main
// window: in, the index position to open on (0 none); out, the chosen payee's number.
extern qint32 PayListPos;

// The main window's Periodic Transactions (3), Automatic Entries (4) and Info for Name &
// Address (9) items: the payee of the payee box (its tag, the row's Pay#) becomes current and
// the maintenance runs with the item's caption as plain text.
void RunPayeeMenuForBox(const QString& payeeBoxTag, qint16 menuCode, const QString& menuCaption);

} // namespace mv
