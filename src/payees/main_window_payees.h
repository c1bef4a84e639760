#pragma once
// The payee services of the main window's in-grid payee box and its payee menu items, in the
// form the main window asks for them: resolving typed text, the Select list behind the
// drop-down, the offer to add a payee that is not in the list, Prev/Next with Ctrl+Up and
// Ctrl+Down, and the Periodic Transactions, Automatic Entries and Info for Name & Address items.
#include <QString>

namespace mv {

// Typed text (name, or name/for) resolved with mode 1: the position (above 0, CurPay holds the
// payee and the text becomes its display name), 0 for a cancelled list (text emptied), below
// 0 for a name not in the list.
int MainWindowFindPayee(QString& text, int kind);
// The Select list on the box text: the chosen payee's number (CurPay holds it), below 1 none.
int MainWindowSelectPayeeList(int row, const QString& text, int kind);
// A typed payee that is not in the list: 1 added (CurPay holds it), 2 memo payee, 0 nothing.
int MainWindowAddNewPayee(const QString& text, int row);
// Ctrl+Up (-1) and Ctrl+Down (+1) from the box's payee: its display name and number.
bool MainWindowStepPayee(int direction, int kind, QString& text, long& number);
// The payee commands: 3 Periodic Transactions, 4 Automatic Entries, 9 Info for Name & Address.
void MainWindowRunPayeeMenu(int command, const QString& title, long payNo);
// The payee type a new payee of the row gets: 3 in a journal-entry register or when the
// entity's journal number is 1, 2 for a deposit row, else 1.
qint16 PayeeTypeForRow(int row);
// Saves (AutoEntryMode 1: line 0 with the action, 105 and 21 kept, else 16, negated for a
// deposit row, and the row's account) or clears (mode 2: every line) the automatic entry of
// the row's payee, writes the payee and sets the mode back to 0.
void SaveRowAutoEntry(int row, int action);

} // namespace mv
