#pragma once
// What a user's hands do to a window, for window tests: clicks and keys on the real views,
// never a model's setData or a handler called directly, so cell types, locks, key filters
// and the events between them all run. Rows and columns are the model's own, 0-based, as the
// view shows them (a spread grid's row r, column c is view row r-1, column c-1).
#include <QAbstractItemView>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class QHeaderView;
class QLabel;
class QMenu;
class QTableView;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace hands {

// Shows the window the way the desktop does: shown, laid out, active, with the events done.
void Show(QWidget* window);
// Lets queued events (timers at zero, deferred deletes, repaints) run.
void Settle();

// ---- grids (any QAbstractItemView: the spread and flex views, list and table views)
QModelIndex Cell(QAbstractItemView* view, int row, int col);
// Scrolls the cell into sight and clicks (or double-clicks, right-clicks) its middle.
void ClickCell(QAbstractItemView* view, int row, int col, Qt::KeyboardModifiers mods = {});
void DoubleClickCell(QAbstractItemView* view, int row, int col);
// Clicks the check box drawn in the cell (where the style puts it, not the cell's middle).
// False when the cell shows no check box.
bool ClickCellCheckBox(QAbstractItemView* view, int row, int col);
void RightClickCell(QAbstractItemView* view, int row, int col);
// Clicks the cell, types the text (the first key starts the edit, as a typist's does) and
// ends with the key given (Return, Tab, Escape ... or Qt::Key_unknown to leave the editor
// open).
void TypeIntoCell(QAbstractItemView* view, int row, int col, const QString& text,
                  Qt::Key end = Qt::Key_Return);
// Clicks the cell, opens its editor with F2, selects what it holds, types, ends with the key.
void ReplaceInCell(QAbstractItemView* view, int row, int col, const QString& text,
                   Qt::Key end = Qt::Key_Return);
// Opens the cell's drop-down (double click on the cell, then the combo's own pop-up) and
// clicks the item shown with this text. False when the cell gave no drop-down or no item.
bool PickFromCellDropDown(QAbstractItemView* view, int row, int col, const QString& item);
// The items the cell's drop-down offers (the editor is opened and closed again with Esc).
QStringList CellDropDownItems(QAbstractItemView* view, int row, int col);
// The open cell editor, if any.
QWidget* CellEditor(QAbstractItemView* view);
// What the cell shows (its display text).
QString CellShows(QAbstractItemView* view, int row, int col);
// Rests the mouse on the cell until its tip would show: the tip text then shown, or empty.
QString TipAt(QAbstractItemView* view, int row, int col);
// Drags the vertical scroll box down by `rows` steps: the scroll tip shown while it is held
// (empty when none), the mouse released after.
QString DragScrollBox(QAbstractItemView* view, int rows);
// Clicks (or double-clicks) a column header.
void ClickHeader(QTableView* view, int col);
void DoubleClickHeader(QTableView* view, int col);
// The texts the horizontal header shows, hidden columns left out.
QStringList HeaderShows(QTableView* view);
// True when the column's header section is wide enough for its whole text (each line of it)
// with the header's font and the style's margins: nothing cut or elided.
bool HeaderTextFits(QTableView* view, int col);

// Clicks the middle of the widget the way the desktop delivers a click: through its window,
// so that while the button is down the application knows it is (QApplication::mouseButtons),
// as it does for a real mouse.
void ClickAsTheDesktop(QWidget* w);

// Presses the left button on the widget at `from`, moves to `to` and releases there (both in
// the widget's own coordinates; the widget keeps the mouse while the button is down).
void Drag(QWidget* w, QPoint from, QPoint to);

// ---- keys and text
// Presses a key on the widget that has the focus inside the window (or the window).
void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = {});
// Types the text into the widget that has the focus inside the window.
void Type(QWidget* window, const QString& text);
// Presses Alt with the letter on the widget that has the focus inside the window, as a user
// runs a button by its access key; the button's press, which the desktop shows for a moment
// before it clicks, is let go at once (its timer fired), so the command has run on return.
void PressAccessKey(QWidget* window, QChar letter);
// Clicks the text field (a line edit, or an editable combo box), selects what it holds (Home,
// then Shift+End) and types the text over it; an empty text erases it with Backspace.
void TypeIntoField(QWidget* field, const QString& text);

// ---- buttons, menus, toolbars, trees
// Clicks the middle of a widget (a text box, a label, a spin button), as the mouse does.
void ClickWidget(QWidget* w);
// Finds a push button (or any QAbstractButton) by objectName, or by its caption with the
// access-key '&'s removed, and clicks it. False when there is none, or it is hidden/disabled.
bool ClickButton(QWidget* root, const QString& nameOrCaption);
// A radio button or check box found the same way, clicked on its round or square box (a
// click on the blank room right of its caption does nothing, as on the desktop).
bool ClickOption(QWidget* root, const QString& nameOrCaption);
// The menu bar's menu item reached by captions, '|' between levels ("&File|&Open..." or
// "File|Open..."; '&'s are ignored): the menu bar is clicked, then each item in its pop-up,
// as the mouse does. False when an item is missing, hidden or disabled.
bool ClickMenu(QWidget* window, const QString& path);
// The action a caption path names (for checking its state), or null.
QAction* MenuAction(QWidget* window, const QString& path);
// Opens the drop-down box with a click and clicks the item shown with this text. False when
// the box is hidden or disabled or offers no such item.
bool PickInCombo(QComboBox* box, const QString& item);
// Clicks the toolbar's button whose action has this caption, tooltip or objectName.
bool ClickToolButton(QToolBar* bar, const QString& captionOrName);
// Answers the next pop-up menu that opens (a context menu shown with exec()) by clicking the
// item with this caption; the click happens once the pop-up is up. Call before the click or key
// that opens it. Pass "" to close it with Escape. '|' between captions goes down submenus
// ("Hi&de|&Type": the submenu opened from its item, then the item in it).
void ChooseInNextPopup(const QString& caption);
// The captions the pop-up now open shows ("-" for a separator), or the given menu's.
QStringList PopupShows(QMenu* menu = nullptr);
// Clicks through the pop-up menu now open (one shown with popup()) by captions, '|' between
// levels ("Show Only|Stocks"; '&'s and shortcuts are ignored). False when an item is missing,
// hidden or disabled (the pop-up is closed then).
bool ClickInPopup(const QString& path);
// Clicks the tree node shown with this text (the first found, depth first), scrolling to it.
bool ClickTreeNode(QTreeWidget* tree, const QString& text);
bool ClickTreeItem(QTreeWidget* tree, QTreeWidgetItem* item);
bool DoubleClickTreeItem(QTreeWidget* tree, QTreeWidgetItem* item);
bool RightClickTreeItem(QTreeWidget* tree, QTreeWidgetItem* item);

// ---- what is shown
// The text a label shows on screen: for plain text with a buddy or mnemonic, "&&" shows as
// "&" and a lone '&' is the access key (not shown); rich text has its tags dropped.
QString LabelShows(const QLabel* label);
// A caption as shown: access-key '&'s removed, "&&" as "&".
QString Shown(const QString& caption);
// True when the text fits the widget's width with its font (nothing cut or elided).
bool TextFits(const QWidget* w, const QString& text, int spare = 0);

// ---- modal windows
// Runs `act` on the next modal dialog of type T (or any dialog with T = QWidget) once it is
// shown; polls the event loop, so call it before the click that opens the dialog.
void WhenShown(const QString& objectNameOrEmpty, std::function<void(QWidget*)> act);

} // namespace hands
