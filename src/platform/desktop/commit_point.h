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
// A window states its step once, where it is built. Without one, every window still has a take:
// the open cell editors of its item views are ended, keeping what was typed, and the editor that
// holds the focus is left and entered again, so that its own leaving takes what it holds.
//
// Between the typing and a command, nothing ends an editor behind the user's back: a resize, a
// move, a change of the window's state (maximised), a layout, a scroll (a scroll bar, a wheel)
// and a splitter dragged only move or hide editors; the switch to another program and back does
// not leave them either. An editor that loses the focus that way is not told: it keeps what was
// typed, nothing takes, completes or asks about it, and it gets the focus back when the layout is
// done, if it is still shown. No box opens from a leaving inside such a step.
#include <functional>

class QPoint;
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

// Holds the editors while a window moves or hides them by its own steps (a layout of its own, a
// splitter of its own): a focus they lose meanwhile is no leaving. Holds nest.
class HeldEditors {
public:
    HeldEditors();
    ~HeldEditors();
    HeldEditors(const HeldEditors&) = delete;
    HeldEditors& operator=(const HeldEditors&) = delete;
};

// True while editors are held: a leaving now is no one's, and takes nothing.
bool EditorsHeld();

// True when the editor's value is the window's by its take: the window stated a step, or the
// editor is one the take of every window ends (a cell of an item view, a line edit, an editable
// box, a number or date box, a text box).
bool TakeCovers(const QWidget* editor);

// Starts the commit point for the whole program (the start-up does; a second call does
// nothing).
void InstallCommitPoint();

// True while a take runs: the boxes and lists a step opens are no commands of their own.
bool TakingEditors();

// The control a mouse press landed on, while the take for that press runs (null for a take of
// any other route: a key, a menu item, a close), and the point of the press in it.
QWidget* PressTarget(QPoint* at = nullptr);

} // namespace desk
