#include "platform/desktop/commit_point.h"

#include "platform/desktop/typed_ahead.h"

#include "platform/vb/vb_runtime.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QShortcutEvent>
#include <QSplitterHandle>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace desk {
namespace {

// The step a window stated, kept by the window (it goes with it).
class StepHolder : public QObject {
public:
    StepHolder(QWidget* window, TakeStep s) : QObject(window), step(std::move(s)) {
        setObjectName(QStringLiteral("desk_TakeStep"));
    }
    TakeStep step;
};

StepHolder* HolderOf(const QWidget* window) {
    for (QObject* child : window->children())
        if (auto* holder = dynamic_cast<StepHolder*>(child)) return holder;
    return nullptr;
}

// The control and point of the press whose take runs now.
QPointer<QWidget> g_pressTarget;
QPoint g_pressAt;

// The windows whose take runs now (a step may open boxes and lists of its own).
std::vector<QPointer<QWidget>>& Taking() {
    static std::vector<QPointer<QWidget>> taking;
    return taking;
}

// A control that holds typed text: a press or key in it is editing, no command.
bool IsEditor(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}

// ---- Editors held

// The windows of the program's own asking shown so far (a box, an offer with buttons).
unsigned long g_asked = 0;

// How deep the holds go, and the editor that had the focus when the outermost began.
int g_holdDepth = 0;
QPointer<QWidget> g_heldFocus;

// Editors whose loss of the focus was kept from them (each still acts as the one with the focus),
// and editors whose gaining of it was (each acts as one without it).
std::vector<QPointer<QWidget>>& LostUnseen() {
    static std::vector<QPointer<QWidget>> editors;
    return editors;
}
std::vector<QPointer<QWidget>>& GainedUnseen() {
    static std::vector<QPointer<QWidget>> editors;
    return editors;
}

bool Holds(std::vector<QPointer<QWidget>>& list, const QWidget* w) {
    std::erase_if(list, [](const QPointer<QWidget>& p) { return p.isNull(); });
    return std::any_of(list.begin(), list.end(), [w](const QPointer<QWidget>& p) { return p == w; });
}

void Forget(std::vector<QPointer<QWidget>>& list, const QWidget* w) {
    std::erase_if(list, [w](const QPointer<QWidget>& p) { return p.isNull() || p == w; });
}

void Note(std::vector<QPointer<QWidget>>& list, QWidget* w) {
    if (!Holds(list, w)) list.emplace_back(w);
}

bool InsideItemView(const QWidget* w) {
    for (const QWidget* p = w ? w->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p)) return true;
    return false;
}

void HoldBegin() {
    if (g_holdDepth++ > 0) return;
    QWidget* focus = QApplication::focusWidget();
    g_heldFocus = focus && IsEditor(focus) ? focus : nullptr;
}

void HoldEnd() {
    if (g_holdDepth == 1) {
        // The editor that had the focus gets it back, still held: neither it nor the control that
        // had the focus meanwhile is told of the round trip.
        QPointer<QWidget> editor = g_heldFocus;
        g_heldFocus = nullptr;
        if (editor && Holds(LostUnseen(), editor) && editor->isVisible() && editor->isEnabled() &&
            editor->window()->isActiveWindow() && !QApplication::activePopupWidget() &&
            QApplication::focusWidget() != editor)
            editor->setFocus(Qt::OtherFocusReason);
    }
    --g_holdDepth;
}

// An editor left as the user leaves it (its own leaving takes what it holds), then given the
// focus again where it still has it.
void LeaveAndReturn(QWidget* editor, bool stillFocused) {
    const QPointer<QWidget> held(editor);
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(editor, &out);
    if (held && stillFocused && QApplication::focusWidget() == held) {
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(held, &in);
    }
}

// The take of a window that stated none: its cell editors ended, and its editors that hold the
// focus, or lost it unseen, left as the user leaves them. A leaving that brings up a box (the
// value refused, or asked about) stops the command: the user has the box's word first.
bool TakeOfEveryWindow(QWidget* window) {
    const unsigned long boxes = vb::BoxesAsked(), shown = g_asked;
    const bool ended = EndCellEdits(window);
    std::vector<QPointer<QWidget>> unseen;
    for (const QPointer<QWidget>& e : LostUnseen())
        if (e && e->window() == window) unseen.push_back(e);
    for (const QPointer<QWidget>& e : unseen) {
        Forget(LostUnseen(), e);
        if (e && e != QApplication::focusWidget() && !InsideItemView(e)) LeaveAndReturn(e, false);
    }
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == window && IsEditor(focus) && !InsideItemView(focus)) {
        Forget(LostUnseen(), focus);
        Forget(GainedUnseen(), focus);
        LeaveAndReturn(focus, true);
    }
    return ended && vb::BoxesAsked() == boxes && g_asked == shown;
}

bool InsideEditor(const QWidget* w, const QWidget* window) {
    for (; w; w = w->parentWidget()) {
        if (IsEditor(w)) return true;
        if (w == window) break;
    }
    return false;
}

// The control a press starts a command of: a button, a tab, a header, a tree, list or grid, a
// label (the windows act on label clicks); none for a scroll bar, the menu bar (a menu opened is
// no command yet: its item is) or the blank room of the window.
QWidget* CommandTarget(QWidget* w, const QWidget* window) {
    for (; w && w != window; w = w->parentWidget()) {
        if (qobject_cast<QScrollBar*>(w)) return nullptr;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QTabBar*>(w) || qobject_cast<QAbstractItemView*>(w) ||
            qobject_cast<QLabel*>(w))
            return w;
        if (w->isWindow()) break;
    }
    return nullptr;
}

// A window another one's modal box keeps from the user's hands.
bool Blocked(const QWidget* window) {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != window && !modal->isAncestorOf(window);
}

// The window a menu was opened from (a submenu's, the menu bar's, a pop-up's owner), else the
// active window: a pop-up takes no activation.
QWidget* MenuOwner(const QMenu* menu) {
    for (QWidget* w = menu->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<QMenu*>(w)) continue;
        return w->window();
    }
    return QApplication::activeWindow();
}

void CloseMenus() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup) break;
    }
}

// The item of the open menu that a key chooses: the highlighted one for Enter, Return and
// Space, the only one with the letter as its access key for a letter.
QAction* MenuKeyAction(const QMenu* menu, const QKeyEvent* ke) {
    const int key = ke->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) return menu->activeAction();
    if (ke->text().isEmpty() || (ke->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return nullptr;
    const QChar letter = ke->text().at(0).toUpper();
    QAction* found = nullptr;
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        const QString text = a->text();
        const int amp = text.indexOf(QLatin1Char('&'));
        if (amp < 0 || amp + 1 >= text.size() || text.at(amp + 1).toUpper() != letter) continue;
        if (found) return nullptr; // several: the menu moves between them
        found = a;
    }
    return found;
}

// A view's editing state and the options it draws its cells with, which the view keeps to itself
// and its kind.
struct ViewState : QAbstractItemView {
    static bool Editing(const QAbstractItemView* view) {
        return (view->*(&ViewState::state))() == ViewState::EditingState;
    }
    static void InitOption(const QAbstractItemView* view, QStyleOptionViewItem* option) {
        (view->*(&ViewState::initViewItemOption))(option);
    }
};

// How a delegate lays out a cell (its check box among the rest).
struct DelegateOption : QStyledItemDelegate {
    static void Init(const QStyledItemDelegate* delegate, QStyleOptionViewItem* option, const QModelIndex& cell) {
        (delegate->*(&DelegateOption::initStyleOption))(option, cell);
    }
};

// The cell editor a view has open: the current cell's, else the one with the focus, else any the
// view knows as its own. A control a window lays over the view's cells (a box as a child of its
// viewport) is none of the view's editors.
QWidget* OpenEditorOf(const QAbstractItemView* view) {
    if (QWidget* editor = view->indexWidget(view->currentIndex())) return editor;
    const auto own = [view](QWidget* w) {
        const QModelIndex at = view->indexAt(w->geometry().center());
        return at.isValid() && view->indexWidget(at) == w;
    };
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w->parentWidget() == view->viewport()) {
            if (own(w)) return w;
            break;
        }
    for (QObject* child : view->viewport()->children())
        if (child->isWidgetType() && static_cast<QWidget*>(child)->isVisible() && own(static_cast<QWidget*>(child)))
            return static_cast<QWidget*>(child);
    return nullptr;
}

// Something typed is open in the window: an editor with the focus, one that lost it unseen, or a
// cell editor of one of its views.
bool TypingOpen(const QWidget* window) {
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == window && InsideEditor(focus, window)) return true;
    for (const QPointer<QWidget>& e : LostUnseen())
        if (e && e->window() == window) return true;
    for (const QAbstractItemView* view : window->findChildren<QAbstractItemView*>())
        if (ViewState::Editing(view) && OpenEditorOf(view)) return true;
    return false;
}

// A press on the check box a view draws in a cell: the view, the cell and the state it showed.
struct CheckClick {
    QPointer<QAbstractItemView> view;
    QPersistentModelIndex cell;
    Qt::CheckState shown = Qt::Unchecked;
};

bool UserCheckable(const QModelIndex& cell) {
    const Qt::ItemFlags flags = cell.flags();
    return cell.isValid() && (flags & Qt::ItemIsUserCheckable) && (flags & Qt::ItemIsEnabled) &&
           cell.data(Qt::CheckStateRole).isValid();
}

CheckClick CheckBoxAt(QWidget* target, QPoint at) {
    auto* view = target ? qobject_cast<QAbstractItemView*>(target->parentWidget()) : nullptr;
    if (!view || view->viewport() != target) return {};
    const QModelIndex cell = view->indexAt(at);
    if (!UserCheckable(cell)) return {};
    // Where the cell's delegate draws its box, as the delegate finds it for a click.
    auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(cell));
    if (!delegate) return {};
    QStyleOptionViewItem option;
    ViewState::InitOption(view, &option);
    option.rect = view->visualRect(cell);
    DelegateOption::Init(delegate, &option, cell);
    const QWidget* drawn = option.widget ? option.widget : view;
    if (!drawn->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, drawn).contains(at)) return {};
    return {view, cell, Qt::CheckState(cell.data(Qt::CheckStateRole).toInt())};
}

// The click on a cell's check box whose press took what was typed: done here, once, as the view
// does a click (the focus, the cell made current, the box set to the other state than the one the
// user clicked on), whatever the take did meanwhile (a box it showed took the click's release; its
// end of typing changed the box). A cell gone or no longer checkable takes nothing.
void CompleteCheckClick(const CheckClick& click) {
    // Each step may run the window's handlers, which may close the view or reset its rows.
    const auto gone = [&click] { return !click.view || !UserCheckable(click.cell); };
    if (gone()) return;
    if ((click.view->focusPolicy() & Qt::ClickFocus) && click.view->window()->isActiveWindow())
        click.view->setFocus(Qt::MouseFocusReason);
    if (gone()) return;
    if (click.view->currentIndex() != click.cell) click.view->setCurrentIndex(click.cell);
    if (gone()) return;
    emit click.view->pressed(click.cell);
    if (gone()) return;
    click.view->model()->setData(click.cell, click.shown == Qt::Checked ? Qt::Unchecked : Qt::Checked,
                                 Qt::CheckStateRole);
    if (click.view && click.cell.isValid()) emit click.view->clicked(click.cell);
}

bool RunsCommand(const QAction* a) {
    return a && a->isEnabled() && a->isVisible() && !a->isSeparator() && !a->menu();
}

// A menu's item chosen: the menus close first, so that a box the take shows has the user's hands
// (an open menu keeps the keyboard and the mouse), then the item runs once its window's editors
// are taken. True: the choice was handled here.
bool ChooseMenuItem(QMenu* menu, QAction* action) {
    QPointer<QWidget> owner = MenuOwner(menu);
    QPointer<QAction> chosen = action;
    CloseMenus();
    if (owner && !TakeEditors(owner)) return true;
    if (chosen && chosen->isEnabled()) chosen->activate(QAction::Trigger);
    return true;
}

class CommitPointFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event == m_heldEvent) return false; // delivered again, inside its hold
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (MovesOnly(watched, event)) return HoldWhile(watched, event);
            return Press(watched, static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            if (MovesOnly(watched, event)) return HoldWhile(watched, event);
            return Release(watched, static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            if (MovesOnly(watched, event)) return HoldWhile(watched, event);
            return false;
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::WindowStateChange:
        case QEvent::LayoutRequest:
        case QEvent::Wheel:
            return HoldWhile(watched, event);
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            return Focus(watched, static_cast<QFocusEvent*>(event));
        case QEvent::Show:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
                static_cast<QWidget*>(watched)->isModal())
                ++g_asked;
            return false;
        case QEvent::KeyPress:
            return KeyPress(watched, static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease:
            return KeyRelease(static_cast<QKeyEvent*>(event));
        case QEvent::Shortcut:
            return Shortcut(watched, static_cast<QShortcutEvent*>(event));
        case QEvent::Close:
            return Close(watched, event);
        case QEvent::WindowDeactivate:
            Deactivate(watched);
            return false;
        case QEvent::ContextMenu:
            // The menu a refused right press would open stays shut.
            return std::exchange(m_swallowContextMenu, false);
        default:
            return false;
        }
    }

private:
    struct PressKey {
        int type = 0;
        quint64 timestamp = 0;
        int button = 0;
        QPointF global;
        bool operator==(const PressKey&) const = default;
    };
    PressKey m_lastPress;
    Qt::MouseButton m_swallowRelease = Qt::NoButton;
    int m_swallowKeyRelease = 0;
    bool m_swallowContextMenu = false;
    QPointer<QAbstractButton> m_unclicked; // pressed as its box refused a value: no click
    const QEvent* m_resent = nullptr;
    const QEvent* m_heldEvent = nullptr;

    // A scroll bar or a splitter's handle: what the mouse does there moves the view, no command.
    // Seen at the window first (through the window system), before the press gives a focus.
    static bool MovesOnly(const QObject* watched, const QEvent* event = nullptr) {
        if (auto* qwin = qobject_cast<const QWindow*>(watched); qwin && event) {
            const auto* me = static_cast<const QMouseEvent*>(event);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowHandle() == qwin) return MovesOnly(top->childAt(me->position().toPoint()));
            return false;
        }
        return qobject_cast<const QScrollBar*>(watched) || qobject_cast<const QSplitterHandle*>(watched);
    }

    // A resize, a move, a change of state, a layout or a scroll runs with the editors held; the
    // event is delivered once, inside its hold.
    bool HoldWhile(QObject* watched, QEvent* event) {
        if (g_holdDepth > 0 || !(watched->isWidgetType() || qobject_cast<QWindow*>(watched))) return false;
        const QEvent* outer = m_heldEvent;
        m_heldEvent = event;
        {
            HeldEditors hold;
            // An event of the window system stays one: a window tells a size the user or the
            // window manager gave from one it asked for itself by it (sendEvent would clear it).
            if (event->spontaneous())
                QCoreApplication::instance()->notify(watched, event);
            else
                QCoreApplication::sendEvent(watched, event);
        }
        m_heldEvent = outer;
        // Handled here: the widget's parents have had it already where it went on to them.
        event->setAccepted(true);
        return true;
    }

    // An editor is not told of a focus a hold or another program's window took from it, nor of
    // its coming back; while held, not of a focus it is given either.
    static bool Focus(QObject* watched, QFocusEvent* fe) {
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!IsEditor(w) || fe->reason() == Qt::PopupFocusReason) return false;
        const bool held = g_holdDepth > 0;
        if (fe->type() == QEvent::FocusOut) {
            if (!held && fe->reason() != Qt::ActiveWindowFocusReason) {
                Forget(GainedUnseen(), w);
                return false;
            }
            if (Holds(GainedUnseen(), w))
                Forget(GainedUnseen(), w);
            else
                Note(LostUnseen(), w);
            return true;
        }
        if (Holds(LostUnseen(), w)) {
            Forget(LostUnseen(), w);
            return true;
        }
        if (!held) return false;
        Note(GainedUnseen(), w);
        return true;
    }

    // Takes the window's editors for a command started in it; true (swallow the event) when a
    // value could not be taken.
    static bool Refused(QWidget* window) {
        return window && !TakeEditors(window);
    }

    bool Press(QObject* watched, QMouseEvent* me) {
        if (TakingEditors()) return false;
        const PressKey key{int(me->type()), me->timestamp(), int(me->button()), me->globalPosition()};
        // A press reaches the window first (through the window system), then its control, then
        // the control's parents: the command is judged once, before the focus moves.
        if (key == m_lastPress) return false;
        // A new press is a new click: a release held back for an earlier press that never came
        // here (a box took it) does not eat this one's.
        m_swallowRelease = Qt::NoButton;
        if (m_unclicked) m_unclicked->setDown(false);
        m_unclicked = nullptr;
        m_swallowContextMenu = false;
        QWidget* target = nullptr;
        bool focusMoved = false;
        if (auto* qwin = qobject_cast<QWindow*>(watched)) {
            QWidget* top = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowHandle() == qwin) top = w;
            if (!top) return false;
            target = top->childAt(me->position().toPoint());
            if (!target) target = top;
        } else if (watched->isWidgetType()) {
            target = static_cast<QWidget*>(watched);
            focusMoved = true; // a press sent to a control straight has given it the focus already
        } else {
            return false;
        }
        m_lastPress = key;
        QWidget* window = target->window();
        if (window->windowType() == Qt::Popup || Blocked(window)) return false;
        if (InsideEditor(target, window)) return false;
        QWidget* command = CommandTarget(target, window);
        if (!command || !command->isEnabled()) return false;
        // The focus given to a button on the press was taken back into a box by the box's own
        // leaving (its value refused, its box said so): the button's command does not run. The
        // press goes on (a window may note it), its release does not click.
        if (focusMoved && qobject_cast<QAbstractButton*>(command) && (command->focusPolicy() & Qt::ClickFocus) &&
            window == QApplication::activeWindow()) {
            QWidget* focus = QApplication::focusWidget();
            if (focus && focus != command && !command->isAncestorOf(focus) && InsideEditor(focus, window)) {
                m_swallowRelease = me->button();
                m_unclicked = static_cast<QAbstractButton*>(command);
                return false;
            }
        }
        g_pressTarget = target;
        g_pressAt = watched == target ? me->position().toPoint()
                                      : target->mapFrom(window, me->position().toPoint());
        // A press on a cell's check box while typing is open: the click is done here once the
        // take is done.
        const CheckClick check = me->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton &&
                                         TypingOpen(window)
                                     ? CheckBoxAt(target, g_pressAt)
                                     : CheckClick();
        const bool refused = Refused(window);
        g_pressTarget = nullptr;
        if (!refused && !check.view) return false;
        if (!refused) CompleteCheckClick(check);
        m_swallowRelease = me->button();
        m_swallowContextMenu = me->button() == Qt::RightButton;
        return true;
    }

    bool Release(QObject* watched, QMouseEvent* me) {
        if (m_swallowRelease != Qt::NoButton && me->button() == m_swallowRelease) {
            m_swallowRelease = Qt::NoButton;
            if (m_unclicked) m_unclicked->setDown(false);
            m_unclicked = nullptr;
            return true;
        }
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || TakingEditors() || me->button() != Qt::LeftButton) return false;
        QAction* action = menu->actionAt(me->position().toPoint());
        if (!RunsCommand(action)) return false;
        return ChooseMenuItem(menu, action);
    }

    bool KeyPress(QObject* watched, QKeyEvent* ke) {
        if (ke == m_resent || TakingEditors() || !watched->isWidgetType()) return false;
        if (MovesOnly(watched)) return HoldWhile(watched, ke);
        auto* w = static_cast<QWidget*>(watched);
        const Qt::KeyboardModifiers mods = ke->modifiers();
        const int key = ke->key();
        // Alt with a letter never types it: the key goes on without its text.
        m_swallowContextMenu = false;
        if ((mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier)) &&
            !ke->text().isEmpty() && IsEditor(w)) {
            QKeyEvent bare(ke->type(), key, mods, ke->nativeScanCode(), ke->nativeVirtualKey(), ke->nativeModifiers(),
                           QString(), ke->isAutoRepeat(), ke->count());
            m_resent = &bare;
            QCoreApplication::sendEvent(w, &bare);
            m_resent = nullptr;
            ke->setAccepted(true);
            return true;
        }
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            QAction* action = MenuKeyAction(menu, ke);
            if (!RunsCommand(action)) return false;
            return ChooseMenuItem(menu, action);
        }
        QWidget* window = w->window();
        if (window->windowType() == Qt::Popup) return false;
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        const bool command =
            key == Qt::Key_Menu || (key == Qt::Key_F10 && (mods & Qt::ShiftModifier)) ||
            (qobject_cast<QAbstractButton*>(w) && (enter || key == Qt::Key_Space) && !ke->isAutoRepeat()) ||
            // Enter that no control took goes to the dialog's default button.
            (enter && w == window && qobject_cast<QDialog*>(w));
        if (!command) return false;
        if (!Refused(window)) return false;
        m_swallowKeyRelease = key;
        m_swallowContextMenu = key == Qt::Key_Menu || key == Qt::Key_F10;
        return true;
    }

    bool KeyRelease(QKeyEvent* ke) {
        if (m_swallowKeyRelease == 0 || ke->key() != m_swallowKeyRelease) return false;
        m_swallowKeyRelease = 0;
        return true;
    }

    bool Shortcut(QObject* watched, QShortcutEvent* se) {
        // A menu bar's access key opens a menu: its item, once chosen, is the command.
        if (TakingEditors() || se->isAmbiguous() || qobject_cast<QMenuBar*>(watched)) return false;
        QWidget* window = nullptr;
        if (watched->isWidgetType()) window = static_cast<QWidget*>(watched)->window();
        if (!window || window->windowType() == Qt::Popup) window = QApplication::activeWindow();
        if (!window && qobject_cast<QShortcut*>(watched))
            if (QObject* p = watched->parent(); p && p->isWidgetType()) window = static_cast<QWidget*>(p)->window();
        return Refused(window);
    }

    bool Close(QObject* watched, QEvent* event) {
        if (TakingEditors() || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || w->windowType() == Qt::Popup || !w->isVisible()) return false;
        if (!Refused(w)) return false;
        event->ignore();
        return true;
    }

    void Deactivate(QObject* watched) {
        if (TakingEditors() || !watched->isWidgetType()) return;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || w->windowType() == Qt::Popup || !w->isVisible()) return;
        // Only a switch to another window of the program: not a box or list this one opened,
        // not a pop-up, not another program.
        QWidget* next = QApplication::activeWindow();
        if (!next || next == w || QApplication::activeModalWidget()) return;
        if (next->windowType() == Qt::Popup || next->windowType() == Qt::ToolTip || next->isModal()) return;
        for (QWidget* p = next->parentWidget(); p; p = p->parentWidget())
            if (p == w) return;
        if (TakeEditors(w)) return;
        // Refused: the user is back at the value, its box said why.
        QPointer<QWidget> back(w);
        QMetaObject::invokeMethod(
            w,
            [back] {
                if (back) back->activateWindow();
            },
            Qt::QueuedConnection);
    }
};

QPointer<CommitPointFilter>& Filter() {
    static QPointer<CommitPointFilter> filter;
    return filter;
}

} // namespace

void StateTakeStep(QWidget* window, TakeStep step) {
    if (!window) return;
    InstallCommitPoint();
    if (StepHolder* holder = HolderOf(window)) {
        holder->step = std::move(step);
        return;
    }
    new StepHolder(window, std::move(step));
}

bool HasTakeStep(const QWidget* widget) {
    return widget && HolderOf(widget->window()) != nullptr;
}

bool TakeEditors(QWidget* widget) {
    if (!widget) return true;
    QPointer<QWidget> window = widget->window();
    auto& taking = Taking();
    std::erase_if(taking, [](const QPointer<QWidget>& w) { return w.isNull(); });
    for (const auto& w : taking)
        if (w == window) return true; // its take runs already
    taking.push_back(window);
    bool taken = true;
    if (StepHolder* holder = HolderOf(window))
        taken = !holder->step || holder->step();
    else
        taken = TakeOfEveryWindow(window);
    std::erase_if(taking, [&window](const QPointer<QWidget>& w) { return w.isNull() || w == window; });
    return taken;
}

bool EndCellEdits(QWidget* root) {
    if (!root) return true;
    bool ended = true;
    QList<QAbstractItemView*> views = root->findChildren<QAbstractItemView*>();
    if (auto* view = qobject_cast<QAbstractItemView*>(root)) views.prepend(view);
    for (QAbstractItemView* view : views) {
        if (!ViewState::Editing(view)) continue;
        QWidget* editor = OpenEditorOf(view);
        if (!editor) continue;
        const QPointer<QWidget> held(editor);
        QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget*, editor));
        if (held && ViewState::Editing(view) && OpenEditorOf(view) == editor)
            QMetaObject::invokeMethod(view, "closeEditor", Q_ARG(QWidget*, editor),
                                      Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        if (ViewState::Editing(view)) ended = false;
    }
    return ended;
}

HeldEditors::HeldEditors() {
    HoldBegin();
}

HeldEditors::~HeldEditors() {
    HoldEnd();
}

bool EditorsHeld() {
    return g_holdDepth > 0;
}

bool TakeCovers(const QWidget* editor) {
    if (!editor) return true;
    if (HasTakeStep(editor)) return true;
    return IsEditor(editor) || qobject_cast<const QAbstractItemView*>(editor) != nullptr;
}

void InstallCommitPoint() {
    // What was typed is never taken as a box's answer either.
    InstallTypedAheadGuard();
    if (Filter() || !qApp) return;
    Filter() = new CommitPointFilter;
    Filter()->setParent(qApp);
    qApp->installEventFilter(Filter());
}

QWidget* PressTarget(QPoint* at) {
    if (at) *at = g_pressAt;
    return g_pressTarget;
}

bool TakingEditors() {
    auto& taking = Taking();
    std::erase_if(taking, [](const QPointer<QWidget>& w) { return w.isNull(); });
    return !taking.empty();
}

} // namespace desk
