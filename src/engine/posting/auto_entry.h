#pragma once
// Automatic entries of the active row's payee (the Tools menu's Save Auto Entry and Null Auto
// Entry, carried out when the user leaves the row) and the row tests the posting run and the
// menu use. The menu items belong to the main window and the payee record to the payee
// module: both are reached through AutoEntryHooks, which the program sets.
#include <QString>

#include <functional>

namespace mv {

struct AutoEntryHooksSet {
    // The check mark of mnuAutoEntry(index), index 1 or 2.
    std::function<bool(int index)> menuChecked;
    std::function<void(int index, bool checked)> setMenuChecked;
    // Both items enabled or disabled.
    std::function<void(bool enabled)> enableMenu;
    // The Change right of permission function 223 (unset: held).
    std::function<bool()> canChangeAutoEntries;
    // The action of the current payee's first automatic-entry line.
    std::function<int()> currentPayeeFirstAction;
    // Saves or clears the automatic entry of the row's payee as AutoEntryMode says
    // (SaveRowAutoEntry); the action is the absolute action of the current payee's line 0.
    std::function<void(int row, int action)> saveRowAutoEntry;
    // The review grid gets the keyboard focus.
    std::function<void()> focusReviewGrid;
};
AutoEntryHooksSet& AutoEntryHooks();

// The pending automatic-entry action for the active row's payee: 0 none, 1 save, 2 clear.
int AutoEntryMode();
void SetAutoEntryMode(int mode);

// The handler of mnuAutoEntry(index) after the item's check mark was toggled.
void SaveNullAutoEntry(int index);
// The user leaves the review row: a pending action is carried out for it (not for a memo
// payee) and both items are unchecked.
void ResetAutoEntryMenu(int row);
// Both items enabled when the user holds the right to change automatic entries.
void SetAutoEntryMenuRights();
// The cell becomes the active cell of the review grid, which gets the focus; the cell is
// shown in bold when column and row are above 0.
void RefocusTrnCell(int col, int row);

// The row's Pay# cell is empty.
bool IsMemoPayeeRow(int row);
// The row's code is "wd".
bool IsWithdrawalRow(int row);
// The row's ID is not empty and its remembered-payee key (lower case, digits kept) ends with
// exactly that ID.
bool PayeeKeyEndsWithID(int row);

// Resets the module state and hooks (tests).
void ResetAutoEntry();

} // namespace mv
