#pragma once
// The plumbing both account-list windows (Select Account and the lots of a split sell) share:
// the key handling of the window, its list buttons and its grid; the letters of the list
// buttons; Ctrl+C on the grid; the grid's tips and pop-up; the buttons' bold feedback; and the
// column commands (sort toggling, hiding, showing, the stored widths).
#include "accounts/select/act_list_menu.h"
#include "ui/toolkit/window_fwd.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPoint;

namespace mv {

// The window's key-down handling (VB key code and shift state): Ctrl alone with F (Find),
// Q (the qualifier request), Y (the symbol request, where the list takes one) and the Show Only
// keys; then with any shift state F1 help, F3 Find Next, F5 refresh and the context-menu key
// the pop-up; any other key goes to the common print key. True when the key was used.
bool ActListKeyDown(int key, int shift, const ActListCommands& commands);

// The window's own key press (Escape cancels, the rest goes to ActListKeyDown). True when used.
bool ActListWindowKeyPress(QKeyEvent* event, const ActListCommands& commands);

// What a list window hands the shared plumbing.
struct ActListPlumbing {
    QDialog* window = nullptr;
    vb::FlexView* view = nullptr;
    vb::FlexGrid* grid = nullptr;
    std::vector<QPushButton*> buttons; // the list buttons, index 1 first
    // A list button pressed by its letter (its index, 1 first).
    std::function<void(int index)> click;
    ActListCommands commands;
    // The grid's own keys, before the window's: a value when the key was dealt with (true:
    // consumed), none to go on with the window's keys.
    std::function<std::optional<bool>(QKeyEvent*)> gridKey;
    // After the user sized a column (its grid column).
    std::function<void(int col)> columnResized;
};

// Wires the grid, its header and the list buttons of a window to the shared handling; the
// object lives as long as the window.
void InstallActListPlumbing(const ActListPlumbing& plumbing);

// The plumbing of a list window by its own names: flexActList, flexActListView and the list
// buttons cmdListBox(1) to (buttonCount), pressed through ClickButton.
template <class Window>
ActListPlumbing ActListWindowPlumbing(Window* w, int buttonCount, ActListCommands commands) {
    ActListPlumbing p;
    p.window = w;
    p.view = w->flexActListView;
    p.grid = w->flexActList;
    for (int i = 1; i <= buttonCount; ++i)
        p.buttons.push_back(w->cmdListBox[size_t(i)]);
    p.click = [w](int index) { w->ClickButton(index); };
    p.commands = std::move(commands);
    return p;
}

// ---- filling and answers
// Fills rows 1 to count of a list's grid, entry list[i] on row i through fillRow, with the
// drawing held; running out of memory ends the filling with the runtime's box.
void FillActListGridRows(vb::FlexGrid& grid, const std::vector<qint32>& list, qint32 count,
                         const std::function<void(qint32 row, qint32 entry)>& fillRow);
// A list whose symbol no row holds: its title says so and the method's sort is dropped.
void MarkSymbolNotFound(QWidget& window, short& sortMethod);
// What a list window's tag answers by itself: 0 for Cancel or the close box, -1, -2 or -3 for
// the Qualifier, Symbol and Refresh requests; none for OK, which answers with the chosen row.
std::optional<qint32> ActListTagAnswer(const QString& tag);

// ---- column commands
// A column's sort toggled: every other column unsorted; this one descending when it was
// ascending, else ascending; numeric for whole and floating-point columns, generic otherwise.
void ToggleListColSort(vb::FlexGrid& grid, int col);
// Hide item: a column wider than 100 twips is hidden or shown; a narrower one gets its
// default width and is shown.
void HideListColumn(vb::FlexGrid& grid, int col, int defaultWidth);
// Show All: every column from 1 on that is hidden or 100 twips wide or less gets its default
// width and is shown; the first column stays as it is.
void ShowAllListColumns(vb::FlexGrid& grid, const std::function<int(int col)>& defaultWidth);
// The stored widths and hidden flags of the columns (key n for column n - 1): the widths only
// when one of them is above 100, and then all of them (a missing one gives 0); a hidden flag
// only where it is stored.
void LoadListColumns(vb::FlexGrid& grid, const QString& section, int cols,
                     const std::function<QString(int n)>& widthKey, const std::function<QString(int n)>& hiddenKey);

} // namespace mv
