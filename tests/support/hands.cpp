/*
 * Works the program's widgets as a user's hands would, with mouse and key events, and reads back
 * what they show. Cell functions turn a model row and column into a point of the view's viewport,
 * scroll it into sight and click there; keys then go to whichever widget holds the focus at that
 * moment. Actions generally run the event loop before returning, so that a test sees their
 * effects. Menus and modal dialogs that block their caller are answered by pollers, which have to
 * be started before the action that opens them.
 */
#include "support/hands.h"

#include "support/between_tests.h"
#include "support/window_system.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QStyleOptionButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QHelpEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace hands {

namespace {

// Bounded polling for pop-ups and dialogs: counted steps of the event loop, never a clock.
constexpr int kPollSteps = 400;

// A poller whose pop-up or dialog never came would act in a later test, on that test's windows
// with the ended test's references: each ends with the test that started it.
std::vector<QPointer<QTimer>>& Pollers() {
    // A poller deletes itself when done, which turns its QPointer null, so the clean-up never
    // deletes one twice.
    static std::vector<QPointer<QTimer>> pollers;
    return pollers;
}

// Returns a stopped timer: the caller connects its handler first and then starts it. The handler
// ends the timer with deleteLater, and the clean-up after the test takes any that is left.
QTimer* NewPoller() {
    // A static initialiser runs once, so the clean-up is registered on the first call and not
    // again for each poller.
    static const bool registered = testsupport::ResetAfterEachTest([] {
        for (const QPointer<QTimer>& t : Pollers()) delete t.data();
        Pollers().clear();
    });
    (void)registered;
    auto* timer = new QTimer;
    // With an interval of 0 the timer fires once per turn of the event loop, so the pollers'
    // limits count turns and not time.
    timer->setInterval(0);
    std::erase_if(Pollers(), [](const QPointer<QTimer>& t) { return t.isNull(); });
    Pollers().emplace_back(timer);
    return timer;
}

// Picks the receiver of keys meant for `window`. The focus widget wins if it lies in that window,
// in the active modal window or in another modal one, so keys reach a dialog opened over the
// window. Otherwise the window itself gets them.
QWidget* FocusIn(QWidget* window) {
    QWidget* f = QApplication::focusWidget();
    if (f && window && (f == window || window->isAncestorOf(f) || f->window() == QApplication::activeModalWidget()))
        return f;
    if (f && window && f->window() != window->window() && f->window()->isModal()) return f;
    return window;
}

// Gives a caption as the user reads it, without access-key marks or the shortcut after a tab:
// "Save && &Close", a tab and "Ctrl+S" become "Save & Close". The doubled ampersand is parked as
// character 1 while the single ones are removed, or it would be lost with them.
QString Bare(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove('&');
    caption.replace(QChar(1), QChar('&'));
    const int tab = caption.indexOf('\t');
    if (tab >= 0) caption.truncate(tab);
    return caption.trimmed();
}

// Matches the bare caption or the exact object name, and the first hit in menu order wins. Hidden
// and disabled actions are found too, so callers that click must check for those themselves.
QAction* FindIn(const QList<QAction*>& actions, const QString& caption) {
    const QString want = Bare(caption);
    for (QAction* a : actions)
        if (!a->isSeparator() && (Bare(a->text()) == want || a->objectName() == caption)) return a;
    return nullptr;
}

// QMainWindow::menuBar creates an empty bar when there is none, so the null that callers test for
// comes from other kinds of window.
QMenuBar* BarOf(QWidget* window) {
    if (auto* mw = qobject_cast<QMainWindow*>(window)) return mw->menuBar();
    return window->findChild<QMenuBar*>();
}

// Gives the menu up to 400 rounds of event handling, of at most 5 ms each, to appear. Null means
// that no menu became the active pop-up in that time.
QMenu* OpenPopupMenu() {
    for (int i = 0; i < kPollSteps; ++i) {
        if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) return m;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return nullptr;
}

void ClickAt(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
    QTest::mouseClick(w, b, m, p);
}

// A closed pop-up menu hands the activation back to the window it was opened over, as the
// window manager does; the offscreen platform leaves the closed menu as the active window,
// and then no widget of the window has the focus.
void ActivateAfterPopup(QWidget* window) {
    auto* stale = qobject_cast<QMenu*>(QApplication::activeWindow());
    // Acts only when the active window is a menu already closed. If the chosen item opened a
    // dialog that became active, the cast gives null and the dialog keeps its activation.
    if (!stale || stale->isVisible() || QApplication::activePopupWidget()) return;
    if (!window || !window->window()->isVisible()) return;
    QApplication::setActiveWindow(window->window());
    QApplication::processEvents();
}

// A click on a window that is not the active one activates it first, as the window manager
// does; no window manager does it here, and the offscreen platform hands the activation back
// to no window when a modal one closes. Not while another window is modal: it takes the click.
void ActivateOnClick(QWidget* w) {
    QWidget* modal = QApplication::activeModalWidget();
    if (QApplication::activeWindow() == w->window() || (modal && modal != w->window())) return;
    // The first call asks the platform for the activation, the second sets Qt's own active window
    // without waiting for the answer.
    w->window()->activateWindow();
    QApplication::setActiveWindow(w->window());
    QApplication::processEvents();
}

} // namespace

void Show(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    Settle();
    // Keys typed next go to the window the window system made active, which may be another
    // window of the program whose activation was still on its way.
    windowsystem::Activate(window);
}

// Deferred deletions are sent explicitly because processEvents alone may leave them pending.
// Handling one event can post another, so three rounds let short chains run out while an endlessly
// repeating source cannot hang the test.
void Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// Row and column are the model's, under the root, whatever order the view shows them in. Outside
// the model's range the index is invalid.
QModelIndex Cell(QAbstractItemView* view, int row, int col) {
    return view->model()->index(row, col);
}

// Scrolls before measuring, since the cell's rectangle moves with the scroll position. The point
// is in the viewport's coordinates, so events using it must go to the viewport or be mapped first.
static QPoint CellPoint(QAbstractItemView* view, int row, int col) {
    const QModelIndex i = Cell(view, row, col);
    view->scrollTo(i);
    QApplication::processEvents();
    return view->visualRect(i).center();
}

// The widget the mouse meets over a point of the view: a window may lay one of its own
// widgets (an in-grid box) over a cell, and the click lands on that.
static QWidget* OverlayAt(QAbstractItemView* view, QPoint inViewport) {
    // The search runs from the top-level window because an overlay is a sibling of the view, not
    // its child. A hit on the viewport or on an editor inside the view gives null, meaning that
    // the view takes the click itself.
    QWidget* top = view->window();
    QWidget* hit = top->childAt(view->viewport()->mapTo(top, inViewport));
    if (!hit || hit == view || view->isAncestorOf(hit)) return nullptr;
    return hit;
}

void ClickCell(QAbstractItemView* view, int row, int col, Qt::KeyboardModifiers mods) {
    ActivateOnClick(view);
    const QPoint p = CellPoint(view, row, col);
    // The point is mapped from viewport to window to overlay, so the overlay is hit exactly where
    // it covers the cell. The view then gets neither the click nor the focus.
    if (QWidget* over = OverlayAt(view, p)) {
        ClickAt(over, over->mapFrom(view->window(), view->viewport()->mapTo(view->window(), p)), Qt::LeftButton,
                mods);
        QApplication::processEvents();
        return;
    }
    // An open editor inside the view holds the focus itself, so the view counts as unfocused here
    // and takes the focus back before the click.
    if (!view->hasFocus()) view->setFocus(Qt::MouseFocusReason);
    ClickAt(view->viewport(), p, Qt::LeftButton, mods);
    QApplication::processEvents();
}

// Takes down any tip at once (a tip asked to hide lingers a moment): the tip closes itself on
// a window deactivation seen anywhere in the program.
static void TakeDownTip() {
    // The event goes to a plain QObject, so the tip's application-wide event filter sees it while
    // no real window is told that it lost the activation.
    QObject bystander;
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&bystander, &deactivate);
    QApplication::processEvents();
}

// Returns the tip shown for a cell, or an empty string if there is none. An older tip is taken
// down first, so its text cannot be mistaken for this cell's.
QString TipAt(QAbstractItemView* view, int row, int col) {
    TakeDownTip();
    const QPoint p = CellPoint(view, row, col);
    QTest::mouseMove(view->viewport(), p);
    // Sending the help event directly gets the tip without waiting for the hover delay.
    QHelpEvent hover(QEvent::ToolTip, p, view->viewport()->mapToGlobal(p));
    QApplication::sendEvent(view->viewport(), &hover);
    QApplication::processEvents();
    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    TakeDownTip();
    return tip;
}

// Drags the vertical scroll box down by about `rows` single steps and returns the tip seen during
// the drag, or an empty string.
QString DragScrollBox(QAbstractItemView* view, int rows) {
    QScrollBar* bar = view->verticalScrollBar();
    TakeDownTip();
    // The style needs the bar's state to tell where the box lies. It is filled in by hand because
    // QScrollBar keeps its own initStyleOption protected.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_None;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
    const int span = std::max(1, bar->maximum() - bar->minimum());
    const int free = std::max(1, groove.height() - handle.height());
    // Turns scroll steps into pixels, rounded up so that the drag does not fall short. With 3
    // rows, a single step of 1, a range of 90 and 100 free pixels this is (300 + 89) / 90 = 4. The
    // lower bounds of 1 avoid a division by zero when the range is empty and keep the drag at one
    // pixel or more.
    const int dy = std::max(1, (rows * bar->singleStep() * free + span - 1) / span);
    const QPoint from = handle.center();
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    QTest::mouseMove(bar, from + QPoint(0, dy));
    QApplication::processEvents();
    // Read while the button is still down, since the tip belongs to the drag.
    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(0, dy));
    QApplication::processEvents();
    TakeDownTip();
    return tip;
}

// The events go straight to the viewport. Unlike ClickCell, this does not look for a widget laid
// over the cell.
void DoubleClickCell(QAbstractItemView* view, int row, int col) {
    ActivateOnClick(view);
    const QPoint p = CellPoint(view, row, col);
    // A real double click is a press/release followed by a double-click event and release.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
    QApplication::processEvents();
}

// False means that the cell does not exist or has no check state. True means only that its box was
// clicked; whether the value changed is for the test to check.
bool ClickCellCheckBox(QAbstractItemView* view, int row, int col) {
    const QModelIndex i = Cell(view, row, col);
    if (!i.isValid() || !i.data(Qt::CheckStateRole).isValid()) return false;
    ActivateOnClick(view);
    // Called for its scrolling alone: the rectangle taken below must be the one after the cell has
    // come into view.
    CellPoint(view, row, col);
    // The option the view's delegate lays the cell out with: check box, and text if any.
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.rect = view->visualRect(i);
    opt.widget = view;
    opt.features = QStyleOptionViewItem::HasCheckIndicator;
    opt.checkState = Qt::CheckState(i.data(Qt::CheckStateRole).toInt());
    const QVariant align = i.data(Qt::TextAlignmentRole);
    opt.displayAlignment = align.isValid() ? Qt::Alignment(align.toInt()) : (Qt::AlignLeft | Qt::AlignVCenter);
    opt.text = i.data(Qt::DisplayRole).toString();
    if (!opt.text.isEmpty()) opt.features |= QStyleOptionViewItem::HasDisplay;
    // Qt's standard delegate toggles only on a click inside the indicator, so the click aims at
    // its centre and not at the cell's.
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view);
    if (!view->hasFocus()) view->setFocus(Qt::MouseFocusReason);
    ClickAt(view->viewport(), box.center());
    QApplication::processEvents();
    return true;
}

void RightClickCell(QAbstractItemView* view, int row, int col) {
    ActivateOnClick(view);
    ClickAt(view->viewport(), CellPoint(view, row, col), Qt::RightButton);
    QApplication::processEvents();
}

// Null when the current cell has no widget on it. When the focus is deeper inside the view, the
// focused widget is returned, because that is the one taking the keys.
QWidget* CellEditor(QAbstractItemView* view) {
    QWidget* open = view->indexWidget(view->currentIndex());
    if (!open) return nullptr;
    QWidget* f = QApplication::focusWidget();
    if (f && f != view && view->isAncestorOf(f)) {
        // A combo's line edit has the focus: hand back the combo itself.
        if (auto* cb = qobject_cast<QComboBox*>(f->parentWidget())) return cb;
        return f;
    }
    return open;
}

// Where typed keys go: the cell's editor, or a widget of the window that took the focus from
// the view (a box laid over the cell), or the view.
static QWidget* KeyTarget(QAbstractItemView* view) {
    if (QWidget* ed = CellEditor(view)) return ed;
    QWidget* f = QApplication::focusWidget();
    // A focus widget in another window, such as a dialog, is not taken as the target here.
    if (f && f != view && !view->isAncestorOf(f) && f->window() == view->window()) return f;
    return view;
}

static void SendKeys(QAbstractItemView* view, const QString& text) {
    for (const QChar ch : text) {
        // Looked up again for each character: the first key may open the cell's editor, and the
        // following ones then belong to that editor.
        QWidget* target = KeyTarget(view);
        QTest::keyClick(target, ch.toLatin1() ? ch.toLatin1() : ' ');
        if (!ch.toLatin1()) {
            // Outside Latin-1: deliver it as the text of a key event.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(target, &press);
        }
    }
}

static void EndWith(QAbstractItemView* view, Qt::Key end) {
    // Key_unknown means no closing key, so an editor opened by the typing stays open for the test
    // to go on with.
    if (end == Qt::Key_unknown) return;
    QWidget* target = KeyTarget(view);
    // An editable combo does its typing in its line edit, so the closing key is sent there too.
    if (auto* cb = qobject_cast<QComboBox*>(target); cb && cb->isEditable() && cb->lineEdit())
        target = cb->lineEdit();
    QTest::keyClick(target, end);
    QApplication::processEvents();
}

// Types onto the clicked cell without asking for an editor, so the view's own edit triggers decide
// what the first key does. ReplaceInCell opens the editor with F2 instead.
void TypeIntoCell(QAbstractItemView* view, int row, int col, const QString& text, Qt::Key end) {
    ClickCell(view, row, col);
    SendKeys(view, text);
    EndWith(view, end);
}

void ReplaceInCell(QAbstractItemView* view, int row, int col, const QString& text, Qt::Key end) {
    ClickCell(view, row, col);
    QTest::keyClick(view, Qt::Key_F2);
    QApplication::processEvents();
    // Selecting the old content makes the first typed character replace it instead of adding to
    // it.
    if (QWidget* ed = CellEditor(view)) {
        if (auto* le = qobject_cast<QLineEdit*>(ed)) le->selectAll();
        else if (auto* cb = qobject_cast<QComboBox*>(ed); cb && cb->lineEdit()) cb->lineEdit()->selectAll();
    }
    SendKeys(view, text);
    EndWith(view, end);
}

// Tries a click, then a double click, then F2, and stops at the first that leaves an editor open,
// since views differ in what starts editing. Null when the editor that opens is not a combo.
static QComboBox* OpenDropDown(QAbstractItemView* view, int row, int col) {
    ClickCell(view, row, col);
    if (!CellEditor(view)) DoubleClickCell(view, row, col);
    if (!CellEditor(view)) {
        QTest::keyClick(view, Qt::Key_F2);
        QApplication::processEvents();
    }
    return qobject_cast<QComboBox*>(CellEditor(view));
}

// Reads the items from the combo without opening its list, then leaves with Escape so that the
// cell is not changed. An empty list can mean either no combo or a combo without items.
QStringList CellDropDownItems(QAbstractItemView* view, int row, int col) {
    QStringList items;
    QComboBox* cb = OpenDropDown(view, row, col);
    if (!cb) return items;
    for (int i = 0; i < cb->count(); ++i) items << cb->itemText(i);
    QTest::keyClick(cb, Qt::Key_Escape);
    QApplication::processEvents();
    return items;
}

bool PickFromCellDropDown(QAbstractItemView* view, int row, int col, const QString& item) {
    QComboBox* cb = OpenDropDown(view, row, col);
    if (!cb) return false;
    const int at = cb->findText(item);
    if (at < 0) return false;
    // Picking an item may close the editor and delete the combo, so the pointer is checked before
    // Enter is sent.
    QPointer<QComboBox> guard(cb);
    cb->showPopup();
    QApplication::processEvents();
    QAbstractItemView* list = cb->view();
    // The list shows the combo's model column, so the index must use that column for its rectangle
    // to be the visible one.
    const QModelIndex i = list->model()->index(at, cb->modelColumn());
    list->scrollTo(i);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(i).center());
    QApplication::processEvents();
    // The choice is confirmed the way a user leaves a drop-down cell: Enter.
    if (guard && CellEditor(view)) EndWith(view, Qt::Key_Return);
    return true;
}

// Unlike the drop-down of a cell, this combo must be visible and enabled and is opened by a real
// click. If the click does not open the list the result is false and nothing is picked.
bool PickInCombo(QComboBox* box, const QString& item) {
    if (!box || !box->isVisible() || !box->isEnabled()) return false;
    const int at = box->findText(item);
    if (at < 0) return false;
    QTest::mouseClick(box, Qt::LeftButton);
    QApplication::processEvents();
    if (!box->view()->isVisible()) return false;
    QAbstractItemView* list = box->view();
    const QModelIndex i = list->model()->index(at, box->modelColumn());
    list->scrollTo(i);
    // The mouse travels to the item first: a release right after the click that opened the
    // list, without a move, counts as that click's own.
    QTest::mouseMove(list->viewport(), list->visualRect(i).center());
    QApplication::processEvents();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(i).center());
    QApplication::processEvents();
    return true;
}

// Reads the model's display text, so anything a delegate changes while painting is not seen. A
// cell outside the model gives an empty string.
QString CellShows(QAbstractItemView* view, int row, int col) {
    return Cell(view, row, col).data(Qt::DisplayRole).toString();
}

void ClickHeader(QTableView* view, int col) {
    QHeaderView* h = view->horizontalHeader();
    // Scrolling to the column's first cell brings its header into view as well. In a view without
    // rows that index is invalid and nothing scrolls.
    view->scrollTo(Cell(view, 0, col));
    // The middle of the section: one that starts at 120 and is 80 wide is clicked at 160.
    const int x = h->sectionViewportPosition(col) + h->sectionSize(col) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    QApplication::processEvents();
}

// Does not scroll, so the column has to be in view already.
void DoubleClickHeader(QTableView* view, int col) {
    QHeaderView* h = view->horizontalHeader();
    const int x = h->sectionViewportPosition(col) + h->sectionSize(col) / 2;
    QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    QApplication::processEvents();
}

// Headers come in the model's column order, which differs from the screen's once sections have
// been moved. Hidden columns are left out.
QStringList HeaderShows(QTableView* view) {
    QStringList out;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (!view->isColumnHidden(c)) out << view->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Sends the click to the native window, so Qt itself finds the widget under the point, as with a
// real mouse. ClickWidget hands the event to the widget directly. A window without a native handle
// falls back to that.
void ClickAsTheDesktop(QWidget* w) {
    QWidget* top = w->window();
    QWindow* window = top->windowHandle();
    if (!window) {
        ClickWidget(w);
        return;
    }
    const QPoint at = w->mapTo(top, w->rect().center());
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

// Both points are in the widget's own coordinates, and the path between them is a single move.
void Drag(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    QApplication::processEvents();
}

void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods) {
    QTest::keyClick(FocusIn(window), key, mods);
    QApplication::processEvents();
}

// The receiver is chosen once, before the first character, so text that moves the focus partway
// still goes to the first widget. SendKeys looks again for each character.
void Type(QWidget* window, const QString& text) {
    QTest::keyClicks(FocusIn(window), text);
    QApplication::processEvents();
}

void PressAccessKey(QWidget* window, QChar letter) {
    QWidget* top = window->window();
    // Works for the letters A to Z: 's' is raised to 'S', which lies 18 after 'A', and so gives
    // Key_S.
    QTest::keyClick(FocusIn(window), Qt::Key(Qt::Key_A + (letter.toUpper().unicode() - 'A')), Qt::AltModifier);
    // A button run by its access key shows itself pressed and clicks on its timer.
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>()) {
        if (!b->isDown()) continue;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        for (const auto& timer : dispatcher->registeredTimers(b)) {
            // Delivering the timer's event by hand makes the click happen now, instead of after
            // the short time the button stays pressed.
            QTimerEvent fired(timer.timerId);
            QCoreApplication::sendEvent(b, &fired);
        }
    }
    QApplication::processEvents();
}

void TypeIntoField(QWidget* field, const QString& text) {
    QWidget* target = field;
    // A combo that is not editable has no line edit, and then gets the keys itself.
    if (auto* cb = qobject_cast<QComboBox*>(field); cb && cb->lineEdit()) target = cb->lineEdit();
    QTest::mouseClick(target, Qt::LeftButton);
    QApplication::processEvents();
    // Home followed by Shift+End selects the whole content of a single-line field, so typing
    // replaces it. Empty text types nothing, so Backspace removes the selection instead.
    QTest::keyClick(target, Qt::Key_Home);
    QTest::keyClick(target, Qt::Key_End, Qt::ShiftModifier);
    if (text.isEmpty()) QTest::keyClick(target, Qt::Key_Backspace);
    else QTest::keyClicks(target, text);
    QApplication::processEvents();
}

void ClickWidget(QWidget* w) {
    ActivateOnClick(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
}

// An object name wins over a caption even if the caption's button comes earlier in the tree. Once
// a name matches, that button decides: if it is hidden or disabled the result is false, with no
// second try by caption.
bool ClickButton(QWidget* root, const QString& nameOrCaption) {
    QAbstractButton* hit = nullptr;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (b->objectName() == nameOrCaption) { hit = b; break; }
        if (!hit && Bare(b->text()) == Bare(nameOrCaption) && b->isVisible()) hit = b;
    }
    if (!hit || !hit->isVisible() || !hit->isEnabled()) return false;
    QTest::mouseClick(hit, Qt::LeftButton);
    QApplication::processEvents();
    return true;
}

// Searches as ClickButton does, but among radio buttons and check boxes alone, so a push button
// with the same caption is passed over.
bool ClickOption(QWidget* root, const QString& nameOrCaption) {
    QAbstractButton* hit = nullptr;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QRadioButton*>(b) && !qobject_cast<QCheckBox*>(b)) continue;
        if (b->objectName() == nameOrCaption) { hit = b; break; }
        if (!hit && Bare(b->text()) == Bare(nameOrCaption) && b->isVisible()) hit = b;
    }
    if (!hit || !hit->isVisible() || !hit->isEnabled()) return false;
    QStyleOptionButton opt;
    opt.initFrom(hit);
    opt.text = hit->text();
    const bool radio = qobject_cast<QRadioButton*>(hit) != nullptr;
    // These buttons normally take clicks on their indicator and text only, and in a wide widget
    // the centre can lie beyond both. The indicator's centre is a point that counts.
    const QRect box = hit->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, hit);
    QTest::mouseClick(hit, Qt::LeftButton, {}, box.center());
    QApplication::processEvents();
    return true;
}

// Finds the action along a path such as "File|Save" without opening a menu or clicking, so it can
// be used to look at hidden and disabled items. Null when a part of the path is not found.
QAction* MenuAction(QWidget* window, const QString& path) {
    QMenuBar* bar = BarOf(window);
    if (!bar) return nullptr;
    const QStringList parts = path.split('|');
    QList<QAction*> level = bar->actions();
    QAction* a = nullptr;
    for (const QString& p : parts) {
        a = FindIn(level, p);
        if (!a) return nullptr;
        if (a->menu()) level = a->menu()->actions();
    }
    return a;
}

namespace {

// Clicks the item that opens a submenu and returns the submenu, open.
QMenu* OpenSubmenu(QMenu* menu, QAction* item) {
    // The caller makes sure that the item has a submenu.
    menu->setActiveAction(item);
    ClickAt(menu, menu->actionGeometry(item).center());
    QApplication::processEvents();
    // If the click did not open the submenu, it is opened directly at the item's right edge.
    if (!item->menu()->isVisible()) item->menu()->popup(menu->mapToGlobal(menu->actionGeometry(item).topRight()));
    QApplication::processEvents();
    return item->menu();
}

} // namespace

bool ClickMenu(QWidget* window, const QString& path) {
    QMenuBar* bar = BarOf(window);
    if (!bar) return false;
    const QStringList parts = path.split('|');
    QAction* top = FindIn(bar->actions(), parts.value(0));
    if (!top || !top->isVisible() || !top->isEnabled()) return false;
    // A path of one part only clicks the bar's entry. A menu that opens from it stays open, ready
    // for PopupShows or ClickInPopup.
    if (parts.size() == 1) {
        ClickAt(bar, bar->actionGeometry(top).center());
        return true;
    }
    ClickAt(bar, bar->actionGeometry(top).center());
    QMenu* menu = OpenPopupMenu();
    if (!menu) return false;
    for (int i = 1; i < parts.size(); ++i) {
        QAction* a = FindIn(menu->actions(), parts[i]);
        if (!a || !a->isVisible() || !a->isEnabled()) {
            // An unusable item ends the attempt with the menus closed, because a pop-up left open
            // would take the next click of the test.
            QTest::keyClick(menu, Qt::Key_Escape);
            while (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
            ActivateAfterPopup(window);
            return false;
        }
        if (a->menu() && i + 1 < parts.size()) {
            menu = OpenSubmenu(menu, a);
            continue;
        }
        // If the action runs a modal dialog, this click does not return until the dialog has
        // closed, so WhenShown has to be called before ClickMenu.
        ClickAt(menu, menu->actionGeometry(a).center());
        QApplication::processEvents();
        ActivateAfterPopup(window);
        return true;
    }
    return false;
}

bool ClickToolButton(QToolBar* bar, const QString& captionOrName) {
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) continue;
        // Object name, caption and tool tip all count, as a button with just an icon may show no
        // caption. The first match decides: if it is hidden or disabled the result is false.
        if (a->objectName() != captionOrName && Bare(a->text()) != Bare(captionOrName) &&
            Bare(a->toolTip()) != Bare(captionOrName))
            continue;
        QWidget* w = bar->widgetForAction(a);
        if (!w || !w->isVisible() || !w->isEnabled()) return false;
        QTest::mouseClick(w, Qt::LeftButton);
        QApplication::processEvents();
        return true;
    }
    return false;
}

// Returns at once and acts later, from the event loop. Call it before the step that opens the
// menu, since a menu run with exec blocks that step until something is chosen.
void ChooseInNextPopup(const QString& caption) {
    auto steps = std::make_shared<int>(0);
    auto timer = NewPoller();
    QObject::connect(timer, &QTimer::timeout, [timer, steps, caption] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!m) {
            // Gives up after 400 * 50 = 20000 turns without a menu. This reports no failure, so a
            // test that depends on the menu must check the result of the choice.
            if (++*steps > kPollSteps * 50) timer->deleteLater();
            return;
        }
        // Stopped before anything else, because the steps below run the event loop and the timer
        // would otherwise fire again in the middle of the choice.
        timer->stop();
        timer->deleteLater();
        // An empty caption means to dismiss the menu without choosing.
        if (caption.isEmpty()) {
            QTest::keyClick(m, Qt::Key_Escape);
            return;
        }
        const QStringList path = caption.split('|');
        QAction* a = nullptr;
        for (int i = 0; i < path.size(); ++i) {
            a = FindIn(m->actions(), path[i]);
            const bool last = i + 1 == path.size();
            // Each part must be visible and enabled, and each but the last must lead to a submenu.
            // Otherwise the test fails and the menus are closed, so that a blocking exec can
            // return.
            if (!a || !a->isEnabled() || !a->isVisible() || (!last && !a->menu())) {
                ADD_FAILURE() << "pop-up has no enabled item " << caption.toStdString();
                while (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
                return;
            }
            if (last) break;
            // A submenu opens from its item, as when the mouse rests on it.
            m->setActiveAction(a);
            QApplication::processEvents();
            if (!a->menu()->isVisible()) a->menu()->popup(m->mapToGlobal(m->actionGeometry(a).topRight()));
            QApplication::processEvents();
            m = a->menu();
        }
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
    });
    timer->start();
}

// Null stands for the pop-up now open. Texts keep their access-key marks and shortcuts, separators
// show as "-" and hidden items are left out; with no menu the list is empty.
QStringList PopupShows(QMenu* menu) {
    if (!menu) menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList out;
    if (!menu) return out;
    for (QAction* a : menu->actions())
        if (a->isVisible()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

bool ClickInPopup(const QString& path) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Taken before the click, because the menu may be gone once its action has run.
    QWidget* owner = menu ? menu->parentWidget() : nullptr;
    const QStringList parts = path.split('|');
    for (int i = 0; menu && i < parts.size(); ++i) {
        QAction* a = FindIn(menu->actions(), parts[i]);
        // Leaves the loop for the shared ending below, which closes the menus and returns the
        // activation to the owner.
        if (!a || !a->isVisible() || !a->isEnabled()) break;
        if (a->menu() && i + 1 < parts.size()) {
            menu = OpenSubmenu(menu, a);
            continue;
        }
        ClickAt(menu, menu->actionGeometry(a).center());
        QApplication::processEvents();
        ActivateAfterPopup(owner);
        return true;
    }
    while (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
    ActivateAfterPopup(owner);
    return false;
}

// Compares the first column exactly and goes depth first, each node before its children, so of
// several equal texts the topmost in the tree is found.
static QTreeWidgetItem* FindItem(QTreeWidgetItem* at, const QString& text) {
    if (at->text(0) == text) return at;
    for (int i = 0; i < at->childCount(); ++i)
        if (QTreeWidgetItem* hit = FindItem(at->child(i), text)) return hit;
    return nullptr;
}

bool ClickTreeItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (!item) return false;
    // An item inside a collapsed branch has no place on the screen, so its ancestors are opened
    // first.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    tree->scrollToItem(item);
    QApplication::processEvents();
    const QRect r = tree->visualItemRect(item);
    // An item that is still not laid out, such as a hidden one, has an invalid rectangle and
    // cannot be clicked.
    if (!r.isValid()) return false;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
    return true;
}

bool DoubleClickTreeItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (!ClickTreeItem(tree, item)) return false;
    // The rectangle is read again because the first click may have scrolled the tree or changed
    // its layout.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    QApplication::processEvents();
    return true;
}

bool RightClickTreeItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (!item) return false;
    tree->scrollToItem(item);
    QApplication::processEvents();
    const QPoint p = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, p);
    // A context-menu event follows a right click on a real desktop.
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, tree->viewport()->mapToGlobal(p));
    // If the tree answers by running a menu with exec, this call waits until the menu closes, so
    // ChooseInNextPopup has to be called first.
    QApplication::sendEvent(tree->viewport(), &e);
    QApplication::processEvents();
    return true;
}

bool ClickTreeNode(QTreeWidget* tree, const QString& text) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* hit = FindItem(tree->topLevelItem(i), text)) return ClickTreeItem(tree, hit);
    return false;
}

QString Shown(const QString& caption) {
    return Bare(caption);
}

QString LabelShows(const QLabel* label) {
    const QString t = label->text();
    // Follows QLabel's own rule: automatic format counts as rich when the text looks like markup.
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(t));
    if (rich) {
        // The document drops the tags and resolves the entities, leaving the words a user reads.
        QTextDocument d;
        d.setHtml(t);
        return d.toPlainText();
    }
    // A plain label draws '&' as the access key only when it has a buddy.
    if (label->buddy()) return Bare(t);
    return t;
}

bool HeaderTextFits(QTableView* view, int col) {
    QHeaderView* header = view->horizontalHeader();
    const QString text = view->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    QFont font = header->font();
    // A font the model gives for this section replaces the header's own, since a bold heading
    // needs more room than a plain one.
    const QVariant own = view->model()->headerData(col, Qt::Horizontal, Qt::FontRole);
    if (own.canConvert<QFont>()) font = own.value<QFont>();
    const QFontMetrics fm(font);
    int widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The widest line needs the style's margin on both sides: 70 pixels with a margin of 4 need
    // 78, which fits a section of 78 but not one of 77.
    return widest + 2 * margin <= header->sectionSize(col);
}

// `spare` is the width in pixels the caller sets aside beside the text. A widest line of 70 with a
// spare of 10 needs a contents width of 80 or more.
bool TextFits(const QWidget* w, const QString& text, int spare) {
    const QFontMetrics fm(w->font());
    int widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest + spare <= w->contentsRect().width();
}

// Call this before the step that opens the dialog: it returns at once, and `act` runs later inside
// the dialog's own event loop. An empty name accepts whichever modal window comes first. `act` is
// expected to close the dialog if the blocked step is to go on.
void WhenShown(const QString& objectName, std::function<void(QWidget*)> act) {
    auto steps = std::make_shared<int>(0);
    auto timer = NewPoller();
    QObject::connect(timer, &QTimer::timeout, [timer, steps, objectName, act] {
        QWidget* m = QApplication::activeModalWidget();
        if (m && m->isVisible() && (objectName.isEmpty() || m->objectName() == objectName)) {
            // Stopped before `act` runs, as that may run the event loop or open another dialog,
            // and the same action must not start twice.
            timer->stop();
            timer->deleteLater();
            Settle();
            act(m);
            return;
        }
        // Turns spent under a different modal window count too. After 20000 the poller ends
        // without reporting a failure.
        if (++*steps > kPollSteps * 50) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace hands
