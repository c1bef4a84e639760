#pragma once
// The commit point of every window: before a command of a window runs, what its open editors
// hold (a cell being typed in, an editable box, a line edit) is taken through the window's own
// take step, whether or not the editor still holds the focus. A value that cannot be taken stops
// the command: the step has said why in its box.
//
// The commands are seen where the user starts them, for every window of the program, with no
// wiring per button: a mouse press on a button, a tab, a header, a tree, list or grid, or a
// label; a menu item chosen, by click or key (the menus close first, so that a box has the
// user's hands); a shortcut or an access key (Alt+letter); Enter or Space on a button, Enter
// reaching a dialog's default button; the context-menu key; the close of a window (its title-bar
// button, or its code's own close); a switch to another window of the program. An Alt+letter
// never types its letter into an editor.
//
// A window states its step once, where it is built. Without one, the open cell editors of the
// window's item views are ended, keeping what was typed.
#include <functional>

class QWidget;

namespace desk {

// True when every value was taken (or nothing was open); false when one could not be taken and
// its box said why.
using TakeStep = std::function<bool()>;

// States the window's take step (a later statement replaces it) and starts the commit point.
void StateTakeStep(QWidget* window, TakeStep step);

// Takes the open editors of the window that holds `widget`, now: its stated step, else its
// open cell editors are ended. For a window's own commands that a key of its own runs (F3 as
// OK, Page Down as Next): the routes above already take before the others.
bool TakeEditors(QWidget* widget);

// Ends the open cell editors of the item views inside `root`, each keeping what was typed.
// False when one stays open: its cell refused the text.
bool EndCellEdits(QWidget* root);

// True when the window holding `widget` stated a take step of its own: its editors' values are
// the window's once taken, not before.
bool HasTakeStep(const QWidget* widget);

// Starts the commit point for the whole program (the start-up does; a second call does
// nothing).
void InstallCommitPoint();

// True while a take runs: the boxes and lists a step opens are no commands of their own.
bool TakingEditors();

} // namespace desk
