// The routes of every window, found by walking each window's controls. For every window of the
// gallery's list, made on the demo's books, the test types into every editor the window shows
// (a text box, an editable box, a number box, a cell of a grid) and then runs each command the
// window offers: its buttons and toolbar buttons, the items of its menus and pop-up menus, its
// column headers clicked and double-clicked, a click in its trees, lists and grids, its tabs,
// its title-bar close; each on the window made afresh, with the editors typed in again, and with
// one of the steps a user takes between typing and a command before it (a resize, the window
// maximised, a splitter dragged, a scroll, another program and back, Ctrl+Home, Ctrl+End,
// Alt+digit), a different one route by route. After each, every value typed is what a window
// shows, or stored (the books, the settings files), or a box the command brought up names it
// whole; a box that names another value, or only part of it, is no account of it, nor is one the
// typing brought up (that one may say why a value was refused as it was typed, and a value gone
// before the command without one is lost). A command whose purpose is to throw away (Cancel,
// Clear, Delete, ...) may drop it. A window with a control that takes typing of a kind the take
// of every window does not end fails the walk, and so does a window of the known list that is
// not walked, and so does an editor the routes type in fewer than a fifth of the routes that show
// it enabled (fewer than half is printed). The windows and routes walked, and those the test cannot drive with the
// reason, are printed.
#include "program_runs.h"

#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/core/sql_connection.h"
#include "data/transactions/record_wrappers.h"
#include "engine/readers/reader_hooks.h"
#include "gallery.h"
#include "payees/auto_entry_lines.h"
#include "payees/frmAutoEntry3.h"
#include "platform/db/recordset.h"
#include "qualifiers/acct_qualifier.h"
#include "platform/desktop/chooser.h"
#include "platform/desktop/commit_point.h"
#include "platform/desktop/help_viewer.h"
#include "platform/desktop/launcher.h"
#include "platform/desktop/url_opener.h"
#include "platform/grid/grid_views.h"
#include "platform/grid/spread_grid.h"
#include "support/hands.h"
#include "ui/main/frmMVTrn.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMap>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/resource.h>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>

using namespace mv;

namespace {

// ---------------------------------------------------------------- what the program asks of the desktop

// Every box answered with its default (the answer that books and writes nothing), each kept.
class RouteBoxes : public vb::Prompter {
public:
    RouteBoxes() { m_previous = vb::SetPrompter(this); }
    ~RouteBoxes() override { vb::SetPrompter(m_previous); }
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        const int buttons = box.style & 7;
        // The same question asked over and over (a dialog it leads to cancelled each time): the
        // user gets out with Cancel, or the answer that goes on without asking.
        if (prompts.count(box.prompt) >= 3) {
            if (buttons == vb::vbYesNoCancel || buttons == vb::vbOKCancel || buttons == vb::vbRetryCancel) return vb::vbCancel;
            if (buttons == vb::vbYesNo) return vb::vbNo;
            if (buttons == vb::vbAbortRetryIgnore) return vb::vbAbort;
        }
        if (prompts.size() < 500) prompts << box.prompt;
        // The Post's own question has Yes as its default: the walk books nothing.
        if (box.prompt.startsWith(QLatin1String("Post ")) && box.prompt.contains(QLatin1String(" Transactions for ")))
            return vb::vbNo;
        return box.defaultAnswer();
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest& box) override {
        prompts << box.prompt;
        return std::nullopt;
    }
    // A question the program asks in a window of its own (answered by the window closer).
    void NoteOwnBox(const vb::MessageBoxRequest& box) override {
        prompts << box.prompt;
    }
    void Clear() { prompts.clear(); }
    QStringList prompts;

private:
    vb::Prompter* m_previous = nullptr;
};

// Every file, printer, font and colour dialog cancelled.
class CancellingChooser : public desk::Chooser {
public:
    CancellingChooser() { m_previous = desk::SetChooser(this); }
    ~CancellingChooser() override { desk::SetChooser(m_previous); }
    std::optional<desk::FileDialogAnswer> ChooseOpenFile(const desk::FileDialogRequest&) override { return {}; }
    std::optional<desk::FileDialogAnswer> ChooseSaveFile(const desk::FileDialogRequest&) override { return {}; }
    bool ChoosePrinter(QPrinter&, const QString&) override { return false; }
    std::optional<QFont> ChooseFont(const QFont&, const QString&) override { return {}; }
    std::optional<QColor> ChooseColour(const QColor&, const QString&) override { return {}; }
    bool ShowPrintPreview(QPrinter&, const std::function<void(QPrinter*)>&, const QString&) override { return false; }
    bool ChoosePageSetup(QPrinter&, const QString&) override { return false; }

private:
    desk::Chooser* m_previous = nullptr;
};

void CollectTexts(QWidget* top, bool editorsToo, QStringList& texts);

// While a route runs, every other window that comes up is closed as a user would leave it, and
// a pop-up menu either has an item chosen or is closed (its items noted).
class WindowCloser : public QObject {
public:
    WindowCloser() { qApp->installEventFilter(this); }
    ~WindowCloser() override { qApp->removeEventFilter(this); }
    // The windows present now stay; later ones are closed.
    void Start() {
        keep.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) keep.insert(w);
        closed.clear();
        said.clear();
        popupItems.clear();
        active = true;
    }
    void Stop() { active = false; }
    bool active = false;
    bool modalOnly = false; // while a shot makes its window: only the modal ones it waits on
    QSet<QWidget*> keep;
    QStringList closed;
    QStringList said;          // the texts of the windows closed
    QString pick;              // the pop-up item to choose, "" to close the pop-up
    QStringList popupItems;    // the enabled items of the last pop-up seen
    bool popupShown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!active || event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || keep.contains(w)) return false;
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            if (qobject_cast<QMenu*>(menu->parentWidget())) return false; // a submenu
            popupShown = true;
            popupItems.clear();
            for (QAction* a : menu->actions())
                if (a->isVisible() && a->isEnabled() && !a->isSeparator() && !a->menu()) popupItems << a->text();
            QPointer<QMenu> m(menu);
            const QString item = pick;
            QMetaObject::invokeMethod(
                qApp,
                [m, item] {
                    if (!m || !m->isVisible()) return;
                    for (QAction* a : m->actions())
                        if (!item.isEmpty() && a->text() == item && a->isEnabled()) {
                            QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
                            return;
                        }
                    m->close();
                },
                Qt::QueuedConnection);
            return false;
        }
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return false;
        if (modalOnly && !w->isModal()) return false;
        closed << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        QPointer<QWidget> p(w);
        QMetaObject::invokeMethod(
            qApp,
            [this, p] {
                if (!p) return;
                // What it said is kept: a window of the program's own asking names the value.
                CollectTexts(p, true, said);
                if (auto* dialog = qobject_cast<QDialog*>(p.data()))
                    dialog->done(QDialog::Rejected);
                else
                    p->close();
                if (p && p->isVisible()) p->hide();
            },
            Qt::QueuedConnection);
        return false;
    }
};

// ---------------------------------------------------------------- finding the window's controls

// A control of the window found again in a window made afresh: the steps down from the window,
// each a child by its name, or by its kind and place among the children of that kind (cell
// editors and pop-ups that come and go elsewhere do not move it).
struct ControlPath {
    QStringList steps;
    QString className;
    bool valid() const { return !className.isEmpty(); }
};

QList<QWidget*> ChildWidgets(const QWidget* parent) {
    QList<QWidget*> children;
    for (QObject* o : parent->children())
        if (o->isWidgetType()) children << static_cast<QWidget*>(o);
    return children;
}

QString StepTo(const QWidget* child) {
    const QList<QWidget*> siblings = ChildWidgets(child->parentWidget());
    const QString name = child->objectName();
    if (!name.isEmpty() && std::count_if(siblings.begin(), siblings.end(),
                                         [&name](const QWidget* w) { return w->objectName() == name; }) == 1)
        return QStringLiteral("name:") + name;
    int index = 0;
    for (const QWidget* w : siblings) {
        if (w == child) break;
        if (QString::fromLatin1(w->metaObject()->className()) == QString::fromLatin1(child->metaObject()->className()) &&
            w->objectName() == name)
            ++index;
    }
    return QString::fromLatin1(child->metaObject()->className()) + QLatin1Char('#') + name + QLatin1Char('#') +
           QString::number(index);
}

ControlPath PathOf(QWidget* window, QWidget* control) {
    ControlPath path;
    path.className = QString::fromLatin1(control->metaObject()->className());
    for (QWidget* w = control; w && w != window; w = w->parentWidget()) path.steps.prepend(StepTo(w));
    return path;
}

QWidget* Find(QWidget* window, const ControlPath& path) {
    QWidget* at = window;
    for (const QString& step : path.steps) {
        QWidget* next = nullptr;
        for (QWidget* child : ChildWidgets(at))
            if (StepTo(child) == step) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return at != window && QString::fromLatin1(at->metaObject()->className()) == path.className ? at : nullptr;
}

QString Describe(const QWidget* w) {
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) text += QLatin1Char(' ') + w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        text += QStringLiteral(" \"") + hands::Shown(b->text()) + QLatin1Char('"');
    return text;
}

bool Shows(const QWidget* w, const QWidget* window) {
    return w->isVisibleTo(window) && w->isEnabled() && w->window() == window;
}

enum class EditorKind { Line, Box, Number, Text, Cell };

struct Editor {
    ControlPath path;
    EditorKind kind = EditorKind::Line;
    QString name;
    int row = -1, col = -1; // a grid's cell
};

bool IsPartOfAnotherControl(const QWidget* w) {
    const QWidget* p = w->parentWidget();
    return p && (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p));
}

std::vector<Editor> FindEditors(QWidget* window) {
    std::vector<Editor> editors;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!Shows(w, window)) continue;
        Editor e;
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (line->isReadOnly() || IsPartOfAnotherControl(line)) continue;
            e.kind = EditorKind::Line;
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            if (!box->isEditable()) continue;
            e.kind = EditorKind::Box;
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            if (spin->isReadOnly() || qobject_cast<QDateTimeEdit*>(spin)) continue;
            e.kind = EditorKind::Number;
        } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
            if (text->isReadOnly()) continue;
            e.kind = EditorKind::Text;
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            if (plain->isReadOnly()) continue;
            e.kind = EditorKind::Text;
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            if (qobject_cast<QHeaderView*>(view) || view->editTriggers() == QAbstractItemView::NoEditTriggers ||
                !view->model())
                continue;
            // The first cell in sight the grid lets the user type into.
            const QAbstractItemModel* m = view->model();
            for (int r = 0; r < std::min(m->rowCount(), 12) && e.row < 0; ++r)
                for (int c = 0; c < m->columnCount() && e.row < 0; ++c) {
                    const QModelIndex i = m->index(r, c);
                    if (!(m->flags(i) & Qt::ItemIsEditable) || view->visualRect(i).isEmpty()) continue;
                    if (auto* table = qobject_cast<QTableView*>(view); table && (table->isColumnHidden(c) || table->isRowHidden(r)))
                        continue;
                    e.row = r;
                    e.col = c;
                }
            if (e.row < 0) continue;
            e.kind = EditorKind::Cell;
        } else {
            continue;
        }
        e.path = PathOf(window, w);
        e.name = Describe(w) + (e.kind == EditorKind::Cell ? QStringLiteral(" cell %1,%2").arg(e.row).arg(e.col) : QString());
        editors.push_back(e);
    }
    return editors;
}

enum class CommandKind { Button, Menu, Popup, HeaderClick, HeaderDoubleClick, ItemClick, Tab, Close };

struct Command {
    Command(CommandKind k, QString n, ControlPath p = {}) : kind(k), name(std::move(n)), path(std::move(p)) {}
    CommandKind kind;
    QString name;
    ControlPath path;      // the button, view, header's view or tab bar
    QString menuPath;      // a menu bar item ("File|Post Transactions"), or a pop-up's item
    int index = -1;        // a tab, a header's section
    int row = -1, col = -1; // the cell clicked
    bool discards = false; // the command throws away by its purpose
};

// Commands whose purpose is to throw away what the window holds: what was typed may go.
bool Discards(QString caption) {
    caption = hands::Shown(caption).remove(QStringLiteral("...")).trimmed();
    static const QStringList words = {"Cancel", "Clear", "Null", "Delete", "Remove", "Reset", "Undo", "Uncheck",
                                      "Close", "Exit", "Restore", "Revert", "Erase", "X - Erase"};
    for (const QString& word : words)
        if (caption.startsWith(word, Qt::CaseInsensitive) || caption.contains(QLatin1Char(' ') + word, Qt::CaseInsensitive) ||
            caption.contains(QLatin1Char('|') + word, Qt::CaseInsensitive))
            return true;
    return false;
}

// Commands that work the value out anew from the line (an amount from its quantity, what is left
// of the whole): what was typed is taken first, then replaced or added to.
bool Computes(QString caption) {
    caption = hands::Shown(caption).trimmed();
    return caption.startsWith(QLatin1String("Calc ")) || caption == QLatin1String("Remainder");
}

// A picker's step to the previous or next record: what was typed is where it starts from, and
// the record found takes its place.
bool MovesOn(QString caption) {
    caption = hands::Shown(caption).trimmed();
    return caption == QLatin1String("Prev") || caption == QLatin1String("Next");
}

// Commands that reach a server over the network: not run here.
QString Unreachable(const QString& caption) {
    const QString c = hands::Shown(caption);
    if ((c.contains(QStringLiteral("Software Update"), Qt::CaseInsensitive) ||
         c.contains(QStringLiteral("Update Software"), Qt::CaseInsensitive) ||
         c.contains(QStringLiteral("Check for Update"), Qt::CaseInsensitive)) &&
        !c.contains(QStringLiteral("Reminder"), Qt::CaseInsensitive))
        return QStringLiteral("reaches the maker's update server over the network");
    if (c.contains(QStringLiteral("Download"), Qt::CaseInsensitive) ||
        c.contains(QStringLiteral("Sign On"), Qt::CaseInsensitive) || c.contains(QStringLiteral("Connect"), Qt::CaseInsensitive))
        return QStringLiteral("signs on to a broker's server over the network");
    return QString();
}

void MenuCommands(QMenu* menu, const QString& prefix, std::vector<Command>& out, QStringList& notDriven) {
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        const QString path = prefix + hands::Shown(a->text()).section(QLatin1Char('\t'), 0, 0);
        if (a->menu()) {
            if (a->isEnabled()) MenuCommands(a->menu(), path + QLatin1Char('|'), out, notDriven);
            continue;
        }
        if (!a->isEnabled()) continue;
        if (const QString why = Unreachable(a->text()); !why.isEmpty()) {
            notDriven << QStringLiteral("menu ") + path + QStringLiteral(": ") + why;
            continue;
        }
        Command c{CommandKind::Menu, QStringLiteral("menu ") + path};
        c.menuPath = path;
        c.discards = Discards(path);
        out.push_back(c);
    }
}

std::vector<Command> FindCommands(QWidget* window, QStringList& notDriven) {
    std::vector<Command> commands;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!Shows(w, window)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // Not the scroll buttons of tabs, a toolbar's overflow, a grid's corner.
            if (qobject_cast<QTabBar*>(b->parentWidget()) || b->objectName() == QLatin1String("qt_toolbar_ext_button") ||
                IsPartOfAnotherControl(b) || qobject_cast<QAbstractItemView*>(b->parentWidget()))
                continue;
            QString caption = b->text();
            if (caption.isEmpty()) caption = b->toolTip();
            if (const QString why = Unreachable(caption); !why.isEmpty()) {
                notDriven << QStringLiteral("button ") + Describe(b) + QStringLiteral(": ") + why;
                continue;
            }
            Command c{CommandKind::Button, QStringLiteral("button ") + Describe(b), PathOf(window, b)};
            c.discards = Discards(caption) || Computes(caption) || (!desk::HasTakeStep(window) && MovesOn(caption));
            commands.push_back(c);
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* top : bar->actions())
                if (top->menu() && top->isVisible() && top->isEnabled())
                    MenuCommands(top->menu(), hands::Shown(top->text()) + QLatin1Char('|'), commands, notDriven);
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (i != tabs->currentIndex() && tabs->isTabEnabled(i) && tabs->isTabVisible(i)) {
                    Command c{CommandKind::Tab, QStringLiteral("tab \"") + hands::Shown(tabs->tabText(i)) + QLatin1Char('"'),
                              PathOf(window, tabs)};
                    c.index = i;
                    commands.push_back(c);
                }
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<QHeaderView*>(view)) {
            if (!view->model() || view->model()->rowCount() == 0) continue;
            const QString name = Describe(view);
            if (auto* table = qobject_cast<QTableView*>(view); table && table->horizontalHeader()->isVisible()) {
                int section = -1;
                for (int s = 0; s < table->model()->columnCount() && section < 0; ++s)
                    if (!table->isColumnHidden(s) && table->horizontalHeader()->sectionSize(s) > 0) section = s;
                if (section >= 0) {
                    Command click{CommandKind::HeaderClick, QStringLiteral("header clicked, ") + name, PathOf(window, view)};
                    click.index = section;
                    commands.push_back(click);
                    Command dbl{CommandKind::HeaderDoubleClick, QStringLiteral("header double-clicked, ") + name,
                                PathOf(window, view)};
                    dbl.index = section;
                    commands.push_back(dbl);
                }
            }
            // A click on the last cell in sight of the first rows (another row than the one typed
            // in, where the grid has one).
            const QAbstractItemModel* m = view->model();
            const int row = std::min(m->rowCount(), 3) - 1;
            int col = -1;
            for (int c = 0; c < m->columnCount(); ++c)
                if (!view->visualRect(m->index(row, c)).isEmpty()) col = c;
            if (col >= 0) {
                Command c{CommandKind::ItemClick, QStringLiteral("click in ") + name, PathOf(window, view)};
                c.row = row;
                c.col = col;
                commands.push_back(c);
            }
            if (view->contextMenuPolicy() != Qt::NoContextMenu && view->contextMenuPolicy() != Qt::PreventContextMenu) {
                Command c{CommandKind::Popup, QStringLiteral("pop-up of ") + name, PathOf(window, view)};
                c.row = 0;
                c.col = std::max(col, 0);
                commands.push_back(c);
            }
        }
    }
    Command close{CommandKind::Close, QStringLiteral("title-bar close")};
    // A dialog's title-bar close is its Cancel; a main window's closes its work.
    close.discards = qobject_cast<QDialog*>(window) != nullptr &&
                     std::any_of(commands.begin(), commands.end(), [](const Command& c) {
                         return c.kind == CommandKind::Button && c.name.contains(QStringLiteral("\"Cancel\""));
                     });
    commands.push_back(close);
    return commands;
}

// ---------------------------------------------------------------- the hands

// A click (or double click) delivered through the window, as the desktop delivers it.
void DesktopClick(QWidget* target, QPoint at, Qt::MouseButton button = Qt::LeftButton, bool twice = false) {
    QWidget* top = target->window();
    QWindow* window = top->windowHandle();
    if (!window) {
        if (twice)
            QTest::mouseDClick(target, button, {}, at);
        else
            QTest::mouseClick(target, button, {}, at);
        return;
    }
    const QPoint p = target->mapTo(top, at);
    if (!top->rect().contains(p)) {
        if (twice)
            QTest::mouseDClick(target, button, {}, at);
        else
            QTest::mouseClick(target, button, {}, at);
        return;
    }
    if (twice)
        QTest::mouseDClick(window, button, {}, p);
    else
        QTest::mouseClick(window, button, {}, p);
    QApplication::processEvents();
}

QString Normal(QString text) {
    return text.remove(QLatin1Char(',')).toCaseFolded();
}

// Whether one of the texts holds the whole value, every character of it in turn (case, thousands'
// commas and the blanks a date is reshaped with aside): a box that shows only part of it names
// some other value.
bool HoldsWhole(const QStringList& texts, const QString& value) {
    const auto bare = [](const QString& text) { return Normal(text).remove(QLatin1Char(' ')); };
    const QString v = bare(value);
    return std::any_of(texts.begin(), texts.end(), [&](const QString& s) { return bare(s).contains(v); });
}

// Values these editors lose on some routes without a box that names them, found by the walk and
// not mended yet: each route that loses one is printed, and a loss of any other editor fails.
// Take an editor out of here once its window keeps or names what it was typed.
const QMap<QString, QStringList>& KnownLosses() {
    static const QMap<QString, QStringList> known = {};
    return known;
}

// A code typed into a box that shows, once taken, the caption of the code.
struct CodedValue {
    QString code, caption;
};

// The automatic entries' action box takes a code the line allows and shows its caption: its user
// types one the line takes (not its present one, nor one that clears the lines), a different one
// route by route, whose caption no window shows yet, so that it is traced by the caption.
std::optional<CodedValue> ActionCodeFor(QWidget* window, const Editor& e, int seed, const QStringList& texts) {
    auto* form = dynamic_cast<frmAutoEntry3*>(window);
    if (!form || e.name != QLatin1String("QComboBox cboAction")) return std::nullopt;
    const int line = form->ActiveRow();
    const AutoEntryLines& lines = form->Lines();
    const size_t i = size_t(line) - 1;
    // The kind is read through the current account: the window's own is put back after.
    const AccountRec saved = CurAct;
    const int kind = line == 1 && lines.md == 1 ? 1 : AccountKindOf(lines.accounts[i]);
    CurAct = saved;
    std::vector<int> codes;
    for (int code = 1; code <= 127; ++code)
        if (code != std::abs(lines.actions[i]) && !ActionCaption(code).trimmed().isEmpty() &&
            ActionRefusal(code, line, kind, lines.md, lines).isEmpty())
            codes.push_back(code);
    for (size_t tried = 0; tried < codes.size(); ++tried) {
        const int code = codes[(size_t(seed) + tried * 13) % codes.size()];
        const QString caption = ActionCaption(code).trimmed();
        if (!HoldsWhole(texts, caption)) return CodedValue{QString::number(code), caption};
    }
    return std::nullopt;
}

// Editors a window shows and enables that take no keys there by design (read-only in that
// state), by window, with the reason: the walk does not count how often they are typed.
const QMap<QString, QStringList>& KeylessEditors() {
    static const QMap<QString, QStringList> keyless = {};
    return keyless;
}

// The steps a user takes between typing and a command: each moves, hides or scrolls the editors,
// or moves the row, or leaves the program for a moment. None may take, complete or drop a value
// behind the user's back.
enum class Step { Resize, Maximise, Splitter, Scroll, FocusOutAndBack, CtrlHome, CtrlEnd, AltDigit, None };

const std::vector<std::pair<Step, const char*>>& Steps() {
    static const std::vector<std::pair<Step, const char*>> steps = {
        {Step::Resize, "a resize"},
        {Step::Maximise, "maximised"},
        {Step::Splitter, "a splitter dragged"},
        {Step::Scroll, "a scroll"},
        {Step::FocusOutAndBack, "another program and back"},
        {Step::CtrlHome, "Ctrl+Home"},
        {Step::CtrlEnd, "Ctrl+End"},
        {Step::AltDigit, "Alt+1"},
        {Step::None, "nothing"},
    };
    return steps;
}

// A splitter's handle, or a bar the window drags itself.
QWidget* SplitterHandle(QWidget* w) {
    for (QWidget* c : w->findChildren<QWidget*>())
        if (c->isVisible() && (c->inherits("QSplitterHandle") || c->objectName() == QLatin1String("picSplit"))) return c;
    return nullptr;
}

// The handle dragged by the mouse, through the window, so far up (or down).
void DragSplitter(QWidget* handle, int up) {
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from - QPoint(0, up));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from - QPoint(0, up));
}

// Takes the step on the window; says what was done ("" when the window offers nothing for it).
QString TakeStep(QWidget* w, Step step) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != w) focus = w;
    switch (step) {
    case Step::Resize:
        if (w->minimumSize() == w->maximumSize()) return QString();
        w->resize(w->width() + 70, w->height() + 50);
        break;
    case Step::Maximise:
        if (w->minimumSize() == w->maximumSize()) return QString();
        w->showMaximized();
        break;
    case Step::Splitter: {
        QWidget* handle = SplitterHandle(w);
        if (!handle) return QString();
        DragSplitter(handle, 40);
        break;
    }
    case Step::Scroll: {
        // A click on a scroll bar's far end, through the window; else a wheel over a list.
        for (QScrollBar* bar : w->findChildren<QScrollBar*>()) {
            if (!bar->isVisible() || bar->maximum() <= bar->minimum()) continue;
            const QPoint far = bar->orientation() == Qt::Horizontal ? QPoint(bar->width() - bar->height() - 4, bar->height() / 2)
                                                                    : QPoint(bar->width() / 2, bar->height() - bar->width() - 4);
            DesktopClick(bar, far);
            return QStringLiteral("a scroll bar clicked");
        }
        for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>()) {
            if (!view->isVisible() || qobject_cast<QHeaderView*>(view)) continue;
            QWidget* port = view->viewport();
            const QPointF at(port->width() / 2.0, port->height() / 2.0);
            QWheelEvent wheel(at, port->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(port, &wheel);
            return QStringLiteral("a wheel over a list");
        }
        return QString();
    }
    case Step::FocusOutAndBack:
        QApplication::setActiveWindow(nullptr);
        hands::Settle();
        QApplication::setActiveWindow(w);
        break;
    case Step::CtrlHome:
        QTest::keyClick(focus, Qt::Key_Home, Qt::ControlModifier);
        break;
    case Step::CtrlEnd:
        QTest::keyClick(focus, Qt::Key_End, Qt::ControlModifier);
        break;
    case Step::AltDigit:
        QTest::keyClick(focus, Qt::Key_1, Qt::AltModifier);
        break;
    case Step::None:
        return QStringLiteral("nothing");
    }
    hands::Settle();
    for (const auto& [s, name] : Steps())
        if (s == step) return QString::fromLatin1(name);
    return QString();
}

// Controls that take typing yet are of no kind the take of every window ends: the platform does
// not cover them.
QStringList UncoveredEditors(QWidget* window) {
    QStringList uncovered;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !w->isEnabled() || !w->testAttribute(Qt::WA_InputMethodEnabled)) continue;
        bool inside = false;
        for (QWidget* p = w->parentWidget(); p && p != window && !inside; p = p->parentWidget())
            inside = qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QAbstractItemView*>(p);
        if (!inside && !desk::TakeCovers(w)) uncovered << Describe(w);
    }
    return uncovered;
}

// What the editor holds now, to see the keys arrived.
QString EditorText(QWidget* w, const Editor& e) {
    switch (e.kind) {
    case EditorKind::Line:
        return static_cast<QLineEdit*>(w)->text();
    case EditorKind::Box:
        return static_cast<QComboBox*>(w)->currentText();
    case EditorKind::Number:
        return static_cast<QAbstractSpinBox*>(w)->text();
    case EditorKind::Text:
        if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText();
        return static_cast<QPlainTextEdit*>(w)->toPlainText();
    case EditorKind::Cell: {
        auto* view = static_cast<QAbstractItemView*>(w);
        QWidget* editor = hands::CellEditor(view);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
        if (auto* box = qobject_cast<QComboBox*>(editor)) return box->currentText();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor)) return spin->text();
        // An editor of the view, or a box the window lays over the cell, took the keys. A box
        // elsewhere that kept the focus (its own value refused, the user back at it) took them as
        // its own: not the cell's.
        const QRect cell = view->visualRect(view->model()->index(e.row, e.col));
        const auto over = [view, &cell](QWidget* box) {
            const QRect at(view->viewport()->mapFromGlobal(box->mapToGlobal(QPoint(0, 0))), box->size());
            return at.intersects(cell);
        };
        QWidget* focus = QApplication::focusWidget();
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            if (auto* box = qobject_cast<QComboBox*>(line->parentWidget())) focus = box;
        if (focus && view->window()->isAncestorOf(focus) && (view->isAncestorOf(focus) || over(focus))) {
            if (auto* box = qobject_cast<QComboBox*>(focus)) return box->currentText();
            if (auto* line = qobject_cast<QLineEdit*>(focus)) return line->text();
        }
        return view->model()->index(e.row, e.col).data().toString();
    }
    }
    return QString();
}

// Types the text into the editor without ending the typing.
void TypeInto(QWidget* w, const Editor& e, const QString& text) {
    switch (e.kind) {
    case EditorKind::Line:
    case EditorKind::Box:
        hands::TypeIntoField(w, text);
        break;
    case EditorKind::Number:
    case EditorKind::Text: {
        hands::ClickWidget(w);
        QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : w;
        QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(keys, text);
        break;
    }
    case EditorKind::Cell: {
        auto* view = static_cast<QAbstractItemView*>(w);
        if (view->editTriggers() & QAbstractItemView::AnyKeyPressed) {
            hands::TypeIntoCell(view, e.row, e.col, text, Qt::Key_unknown);
            // The cell's own editor opened on what the cell held, the keys after it: its user
            // types the value over it, as over a text box's (a window kept from route to route
            // would gather every route's value up to the cell's length).
            QWidget* focus = QApplication::focusWidget();
            if (auto* box = qobject_cast<QComboBox*>(focus); box && box->lineEdit()) focus = box->lineEdit();
            if (auto* line = qobject_cast<QLineEdit*>(focus); line && view->isAncestorOf(line) && line->text() != text) {
                line->selectAll();
                QTest::keyClicks(line, text);
            }
            break;
        }
        // A grid edited in place only after F2: no key reaches it before its editor opens.
        hands::ClickCell(view, e.row, e.col);
        QTest::keyClick(view, Qt::Key_F2);
        QApplication::processEvents();
        QWidget* editor = hands::CellEditor(view);
        if (auto* box = qobject_cast<QComboBox*>(editor); box && box->lineEdit()) editor = box->lineEdit();
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) break;
        line->selectAll();
        QTest::keyClicks(line, text);
        break;
    }
    }
    QApplication::processEvents();
}

// ---------------------------------------------------------------- where a value may be found

void CollectTexts(QWidget* top, bool editorsToo, QStringList& texts) {
    texts << top->windowTitle();
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (editorsToo) texts << line->text();
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            if (editorsToo) texts << box->currentText();
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            if (editorsToo) texts << spin->text();
        } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
            if (editorsToo) texts << text->toPlainText();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            if (editorsToo) texts << plain->toPlainText();
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            texts << label->text();
        } else if (auto* bar = qobject_cast<QStatusBar*>(w)) {
            texts << bar->currentMessage();
            texts << bar->toolTip();
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            const QAbstractItemModel* m = view->model();
            if (!m || qobject_cast<QComboBox*>(view->parentWidget())) continue;
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    texts << m->index(r, c).data().toString();
            if (auto* tree = qobject_cast<QTreeView*>(view); tree && m->rowCount() < 400) {
                std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
                    for (int r = 0; r < m->rowCount(parent); ++r) {
                        const QModelIndex i = m->index(r, 0, parent);
                        texts << i.data().toString();
                        if (m->hasChildren(i)) walk(i);
                    }
                };
                walk(QModelIndex());
            }
        }
    }
}

class Store {
public:
    explicit Store(QString dir) : m_dir(std::move(dir)) {}
    // The books: every text of every table.
    bool InBooks(const QString& token) const {
        db::Connection& c = SQLConn();
        QStringList tables;
        {
            db::Recordset rs(c);
            rs.Open(c.GetEngine() == db::Engine::MariaDB ? QStringLiteral("SHOW TABLES")
                                                        : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
            for (; !rs.Eof(); rs.MoveNext()) tables << rs.Value(0).toString();
        }
        const QString wanted = Normal(token);
        for (const QString& table : tables) {
            db::Recordset rs(c);
            try {
                rs.Open(QStringLiteral("SELECT * FROM ") + table);
            } catch (...) {
                continue;
            }
            for (; !rs.Eof(); rs.MoveNext())
                for (int f = 0; f < rs.FieldCount(); ++f)
                    if (Normal(rs.Value(f).toString()).contains(wanted)) return true;
        }
        return false;
    }
    // The settings and files of the demo's folder (not the books' own files).
    bool InFiles(const QString& token) const {
        QDirIterator it(m_dir, QDir::Files, QDirIterator::Subdirectories);
        const QByteArray latin = token.toLatin1().toLower();
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String(".db")) || path.contains(QLatin1String(".db-")) ||
                path.endsWith(QLatin1String(".sqlite")))
                continue;
            QFile f(path);
            if (f.size() > 8 * 1024 * 1024 || !f.open(QIODevice::ReadOnly)) continue;
            if (f.readAll().toLower().replace(',', "").contains(latin)) return true;
        }
        return false;
    }

private:
    QString m_dir;
};

// ---------------------------------------------------------------- the walk

struct Walk {
    int windows = 0, routes = 0;
    QStringList log;       // every window and route, with what became of the values typed
    QStringList failures;  // routes that lost a value without a word
    QStringList knownLosses; // the same, of an editor the known list names
    QStringList notDriven; // windows and routes not driven, with why
    QStringList thinlyTyped; // editors typed in fewer than half the routes that show them
    QStringList untypedMostly; // editors typed in fewer than a fifth of them
};

class WindowRoutes : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        if (GetParam() == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        // A command that loops on a box answered as the walk answers it fails here, not by
        // taking the memory of the machine the tests share.
        const rlimit memory{8UL << 30, 8UL << 30};
        setrlimit(RLIMIT_AS, &memory);
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), GetParam(), database_));
        // The suite's user booked the demo statement's interest by hand: the statement the main
        // window holds last (fx031526.ofx) opens with that row matched beside its existing
        // transaction, read-only, among rows the user edits.
        {
            programtest::SuiteHand suite(dir_.path());
            const qint64 next =
                qint64(suite.Scalar("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026")) + 1;
            ASSERT_EQ(suite.Exec(QStringLiteral("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, "
                                                "Pay_No, Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES "
                                                "(1, %1, 2026, 3, 1, -1, 0, '2026-03-13', 2, 3.17, 0, 0, 0)")
                                     .arg(next)),
                      1);
        }
        qputenv("MARAVEL_PROGRAM_DIR", dir_.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir_.path().toUtf8());
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
        TrnReaderHooks().showFileWindow = nullptr;
        launcher_.Install();
        urls_.Install();
        help_.Install();
        ASSERT_TRUE(StartUp(programtest::DemoCommandLine(dir_.path())));
        hands::Settle();
    }
    void TearDown() override {
        programtest::EndProgramRun();
        TrnReaderHooks().showFileWindow = nullptr;
    }

    QWidget* Make(const gallery::ShotMaker& make) {
        gallery::Context ctx;
        ctx.demoDir = dir_.path();
        ctx.sourceDir = QStringLiteral(MARAVEL_SOURCE_DIR);
        BetweenRoutes();
        QPointer<QWidget> w = make(ctx);
        // The window made is the one walked: it stays, shown modal or not.
        if (w) closer_.keep.insert(w.data());
        hands::Settle();
        return w.data();
    }
    void Discard(QWidget* w) {
        if (!w) return;
        for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget()) {
            popup->close();
            if (QApplication::activePopupWidget() == popup) break;
        }
        w->hide();
        if (!w->property("galleryKeep").toBool()) delete w;
        hands::Settle();
    }
    // Between the routes, a box a window shows (another window's, at a switch) is answered as
    // the others: the modal windows that come up are closed.
    void BetweenRoutes() {
        closer_.Start();
        closer_.modalOnly = true;
    }
    void Run(QWidget* window, const Command& c) {
        QWidget* control = c.path.valid() ? Find(window, c.path) : nullptr;
        switch (c.kind) {
        case CommandKind::Button:
            if (control) DesktopClick(control, control->rect().center());
            break;
        case CommandKind::Menu:
            hands::ClickMenu(window, c.menuPath);
            break;
        case CommandKind::Tab:
            if (auto* tabs = qobject_cast<QTabBar*>(control)) DesktopClick(tabs, tabs->tabRect(c.index).center());
            break;
        case CommandKind::HeaderClick:
        case CommandKind::HeaderDoubleClick:
            if (auto* table = qobject_cast<QTableView*>(control)) {
                QHeaderView* h = table->horizontalHeader();
                const QPoint at(h->sectionViewportPosition(c.index) + h->sectionSize(c.index) / 2, h->height() / 2);
                DesktopClick(h->viewport(), at, Qt::LeftButton, c.kind == CommandKind::HeaderDoubleClick);
            }
            break;
        case CommandKind::ItemClick:
        case CommandKind::Popup:
            if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
                const QRect cell = view->visualRect(view->model()->index(c.row, c.col));
                if (!cell.isEmpty())
                    DesktopClick(view->viewport(), cell.center(),
                                 c.kind == CommandKind::Popup ? Qt::RightButton : Qt::LeftButton);
                if (c.kind == CommandKind::Popup && !closer_.popupShown && !cell.isEmpty()) {
                    // The menu a right press opens on a desktop.
                    QContextMenuEvent e(QContextMenuEvent::Mouse, cell.center(), view->viewport()->mapToGlobal(cell.center()));
                    QApplication::sendEvent(view->viewport(), &e);
                }
            }
            break;
        case CommandKind::Close:
            if (window->windowHandle()) window->windowHandle()->close();
            break;
        }
        hands::Settle();
    }

    void WalkWindow(const QString& shot, const gallery::ShotMaker& make, Walk& walk) {
        std::printf("walking %s\n", qPrintable(shot));
        std::fflush(stdout);
        QWidget* first = Make(make);
        if (!first) {
            walk.notDriven << shot + QStringLiteral(": the shot makes no window on these books");
            return;
        }
        if (auto* label = qobject_cast<QLabel*>(first); label && !label->pixmap().isNull()) {
            walk.notDriven << shot + QStringLiteral(": a picture of a pop-up over its window; the window is walked under its own shot");
            Discard(first);
            return;
        }
        hands::Show(first);
        std::vector<Editor> editors = FindEditors(first);
        for (const QString& uncovered : UncoveredEditors(first))
            walk.failures << shot + QStringLiteral(": an editor the take of the window does not cover: ") + uncovered;
        QStringList unreachable;
        std::vector<Command> commands = FindCommands(first, unreachable);
        for (const QString& why : unreachable) walk.notDriven << shot + QStringLiteral(": ") + why;
        if (editors.empty()) {
            walk.log << shot + QStringLiteral(": no editor, nothing typed to keep");
            Discard(first);
            return;
        }
        // A grid's cell that takes typing: its editable cells tried in turn on this window.
        for (Editor& e : editors) {
            if (e.kind != EditorKind::Cell) continue;
            auto* view = qobject_cast<QAbstractItemView*>(Find(first, e.path));
            if (!view) continue;
            const QAbstractItemModel* m = view->model();
            bool found = false;
            for (int r = 0; r < std::min(m->rowCount(), 3) && !found; ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                const QModelIndex i = m->index(r, c);
                const QRect shown = view->visualRect(i);
                if (!(m->flags(i) & Qt::ItemIsEditable) || shown.isEmpty() || shown.width() < 4) continue;
                Editor trial = e;
                trial.row = r;
                trial.col = c;
                closer_.Start();
                TypeInto(view, trial, QStringLiteral("1357"));
                const bool takes = Normal(EditorText(view, trial)).contains(QStringLiteral("1357"));
                if (QWidget* open = hands::CellEditor(view)) QTest::keyClick(open, Qt::Key_Escape);
                BetweenRoutes();
                if (!first->isVisible()) hands::Show(first);
                if (takes) {
                    e.row = r;
                    e.col = c;
                    e.name = Describe(view) + QStringLiteral(" cell %1,%2").arg(e.row).arg(e.col);
                    found = true;
                    break;
                }
            }
        }
        ++walk.windows;
        QStringList names;
        for (const Editor& e : editors) names << e.name;
        walk.log << shot + QStringLiteral(": editors ") + names.join(QStringLiteral(", "));
        // A pop-up's items are routes of their own: the pop-up opened once to read them.
        std::vector<Command> expanded;
        for (const Command& c : commands) {
            if (c.kind != CommandKind::Popup) {
                expanded.push_back(c);
                continue;
            }
            closer_.Start();
            closer_.pick.clear();
            closer_.popupShown = false;
            Run(first, c);
            BetweenRoutes();
            if (!closer_.popupShown) {
                walk.log << shot + QStringLiteral(": ") + c.name + QStringLiteral(": a right click there opens no pop-up");
                continue;
            }
            for (const QString& item : closer_.popupItems) {
                Command p = c;
                p.menuPath = item;
                p.name = c.name + QStringLiteral(": ") + hands::Shown(item);
                p.discards = Discards(item);
                if (const QString why = Unreachable(item); !why.isEmpty()) {
                    walk.notDriven << shot + QStringLiteral(": ") + p.name + QStringLiteral(": ") + why;
                    continue;
                }
                expanded.push_back(p);
            }
        }
        Discard(first);
        // The commands that end the window's work (Close, Cancel, ...) last: a window the program
        // keeps (the main window) is made again for each route, as the last one left it.
        std::stable_partition(expanded.begin(), expanded.end(), [](const Command& c) { return !c.discards; });
        std::stable_partition(expanded.begin(), expanded.end(), [](const Command& c) { return c.kind != CommandKind::Close; });
        int counter = 0;
        std::optional<Command> retoggle;
        std::optional<int> splitterAt; // where the last route found the splitter it dragged
        std::map<QString, int> typedIn; // by editor, the routes that typed in it
        std::map<QString, int> shownIn; // by editor, the routes that found it shown and enabled
        for (size_t i = 0; i < expanded.size(); ++i) {
            const Command& c = expanded[i];
            ++walk.routes;
            QWidget* w = Make(make);
            const QPointer<QWidget> made = w;
            if (!w) {
                walk.notDriven << shot + QStringLiteral(": ") + c.name + QStringLiteral(": the window could not be made again");
                continue;
            }
            hands::Show(w);
            const bool keptWindow = w->property("galleryKeep").toBool();
            if (keptWindow) {
                // Maximised by the last route: the user puts it back to its size first.
                if (w->isMaximized()) {
                    w->showNormal();
                    hands::Settle();
                }
                // A menu item the last route checked or unchecked (editing allowed, a pane shown)
                // is chosen again, as its user would put it back.
                if (retoggle) {
                    Run(w, *retoggle);
                    retoggle.reset();
                    if (!w->isVisible()) hands::Show(w);
                }
                // A splitter the last route dragged is dragged back where it was: dragged again
                // and again, the pane above it would close up and its cells could not be clicked.
                if (splitterAt) {
                    if (QWidget* handle = SplitterHandle(w)) {
                        DragSplitter(handle, handle->mapTo(w, handle->rect().center()).y() - *splitterAt);
                        hands::Settle();
                    }
                    splitterAt.reset();
                }
            }
            boxes_.Clear();
            closer_.Start();
            closer_.pick = c.menuPath;
            closer_.popupShown = false;
            // Every editor typed in, a different one left open last each time.
            std::vector<std::pair<Editor, QString>> typed;
            std::map<QString, QString> typedCodes; // by editor, the code typed for the caption traced
            QStringList untyped;
            for (size_t k = 0; k < editors.size(); ++k) {
                const Editor& e = editors[(k + i + 1) % editors.size()];
                // The user comes back to the window after a box the last editor brought up.
                if (QApplication::activeWindow() != w) hands::Show(w);
                QWidget* control = Find(w, e.path);
                if (!control || !Shows(control, w)) {
                    untyped << e.name + QStringLiteral(" (not shown)");
                    continue;
                }
                ++counter;
                ++shownIn[e.name];
                const QString letters = QStringLiteral("Qz%1x").arg(walk.routes * 100 + counter);
                const QString digits = QStringLiteral("%1.37").arg(walk.routes * 100 + counter);
                // A box for a short whole number (a year, a code, a count, a size) takes only
                // digits, and only as many as it holds: its user types one that fits, a
                // different one route by route, and one no window shows yet, so that it is
                // found later only where it went.
                const auto whole = [&walk, counter](int from, int span) {
                    QStringList texts;
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip) CollectTexts(top, true, texts);
                    QString number;
                    for (int tried = 0; tried < 50; ++tried) {
                        number = QString::number(from + (walk.routes * 7 + counter + tried * 13) % span);
                        if (!HoldsWhole(texts, number)) break;
                    }
                    return number;
                };
                const QString wholeFour = QStringLiteral("#4"), wholeThree = QStringLiteral("#3");
                // A number cell is typed a number, as its user would; other editors letters
                // first, a number where they take no letters.
                bool numberCell = false;
                if (e.kind == EditorKind::Cell)
                    if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
                        const int type = view->model()->index(e.row, e.col).data(vb::CellTypeRole).toInt();
                        numberCell = qobject_cast<vb::SpreadView*>(view) &&
                                     (type == vb::CellTypeFloat || type == vb::CellTypeInteger);
                    }
                QString token;
                QWidget* focus = nullptr;
                {
                    QStringList texts;
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip) CollectTexts(top, true, texts);
                    if (const std::optional<CodedValue> coded = ActionCodeFor(w, e, walk.routes * 7 + counter, texts)) {
                        TypeInto(control, e, coded->code);
                        control = Find(w, e.path);
                        if (control && EditorText(control, e).trimmed() == coded->code) {
                            token = coded->caption;
                            typedCodes[e.name] = coded->code;
                        }
                    }
                }
                // A box elsewhere that the window sent the user back to (a name it refused and a
                // box named, kept to be mended) keeps the keys: its user gives the name up with
                // Escape, which puts back the row's own, and clicks the cell again. Not a second
                // time, and never over a name no box named (Escape would drop it unsaid).
                for (int attempt = 0; attempt < 2 && token.isEmpty(); ++attempt) {
                    for (QString candidate : numberCell ? QStringList{digits, letters, wholeFour, wholeThree}
                                                        : QStringList{letters, digits, wholeFour, wholeThree}) {
                        if (candidate == wholeFour) candidate = whole(1000, 9000);
                        if (candidate == wholeThree) candidate = whole(100, 900);
                        TypeInto(control, e, candidate);
                        control = Find(w, e.path);
                        if (control && Normal(EditorText(control, e)).contains(Normal(candidate))) {
                            token = candidate;
                            break;
                        }
                        if (auto* view = qobject_cast<QAbstractItemView*>(control); view && hands::CellEditor(view))
                            QTest::keyClick(hands::CellEditor(view), Qt::Key_Escape);
                        if (!control || !w->isVisible()) break;
                    }
                    focus = QApplication::focusWidget();
                    if (auto* line = qobject_cast<QLineEdit*>(focus); line && qobject_cast<QComboBox*>(line->parentWidget()))
                        focus = line->parentWidget();
                    const bool keptElsewhere = token.isEmpty() && e.kind == EditorKind::Cell && focus && control &&
                                               focus->window() == w && !control->isAncestorOf(focus) && focus != control;
                    if (!keptElsewhere || attempt > 0 || !w->isVisible()) break;
                    auto* box = qobject_cast<QComboBox*>(focus);
                    if (!box || std::any_of(typed.begin(), typed.end(), [&](const auto& t) {
                            return Find(w, t.first.path) == box && !HoldsWhole(boxes_.prompts, t.second) &&
                                   !HoldsWhole(closer_.said, t.second);
                        }))
                        break;
                    QTest::keyClick(box && box->lineEdit() ? box->lineEdit() : focus, Qt::Key_Escape);
                    hands::Settle();
                    if (QApplication::activeWindow() != w) hands::Show(w);
                }
                if (token.isEmpty() && e.kind == EditorKind::Cell && focus && control && focus->window() == w &&
                    !control->isAncestorOf(focus) && focus != control)
                    untyped << e.name + QStringLiteral(" (") + Describe(focus) +
                                   QStringLiteral(" kept the focus: the keys were its own)");
                else if (token.isEmpty())
                    untyped << e.name + QStringLiteral(" (takes neither letters nor numbers here)");
                else {
                    typed.emplace_back(e, token);
                    ++typedIn[e.name];
                }
                if (!w->isVisible()) break;
            }
            // The boxes and windows of the typing: they may say why a value was refused as it was
            // typed, never what the command did with one.
            const QStringList typingBoxes = boxes_.prompts, typingSaid = closer_.said;
            // A step between the typing and the command, a different one route by route.
            const Step step = Steps()[i % Steps().size()].first;
            QString stepTaken;
            if (keptWindow && step == Step::Splitter && w->isVisible() && !typed.empty())
                if (QWidget* handle = SplitterHandle(w)) splitterAt = handle->mapTo(w, handle->rect().center()).y();
            if (w->isVisible() && !typed.empty()) stepTaken = TakeStep(w, step);
            // A key that leaves the box ends the editor as the user's own end would, and may refuse
            // its value: its box, naming the value, says why. No other step may ask.
            const bool keyStep = step == Step::CtrlHome || step == Step::CtrlEnd || step == Step::AltDigit;
            const QStringList stepBoxes = keyStep ? boxes_.prompts.mid(typingBoxes.size()) : QStringList(),
                              stepSaid = keyStep ? closer_.said.mid(typingSaid.size()) : QStringList();
            if (!w->isVisible()) hands::Show(w);
            if (QApplication::activeWindow() != w && !QApplication::activeModalWidget()) hands::Show(w);
            const Store store(dir_.path());
            // Each value is held when the command comes (a window has it, or it is stored), or it
            // was refused as typed by a box that named it; else it was lost before the command.
            std::vector<std::pair<Editor, QString>> held;
            QStringList outcomes;
            bool lost = false;
            QStringList lostEditors;
            {
                QStringList texts;
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip) CollectTexts(top, true, texts);
                for (const auto& [e, token] : typed) {
                    // A code not taken yet is still in its box.
                    const auto code = typedCodes.find(e.name);
                    QWidget* box = code != typedCodes.end() ? Find(w, e.path) : nullptr;
                    const bool codeInBox = box && EditorText(box, e).trimmed() == code->second;
                    if (codeInBox || HoldsWhole(texts, token) || store.InBooks(token) || store.InFiles(token)) {
                        held.emplace_back(e, token);
                    } else if (HoldsWhole(typingBoxes, token) || HoldsWhole(typingSaid, token)) {
                        outcomes << e.name + QStringLiteral(": refused as typed, a box said why");
                    } else if (HoldsWhole(stepBoxes, token) || HoldsWhole(stepSaid, token)) {
                        outcomes << e.name + QStringLiteral(": refused at ") + stepTaken + QStringLiteral(", a box said why");
                    } else {
                        outcomes << e.name + QStringLiteral(": LOST before the command");
                        lost = true;
                        lostEditors << e.name;
                        std::printf("    %s lost before the command; boxes: %s; said: %s\n", qPrintable(token),
                                    qPrintable(typingBoxes.join(QStringLiteral(" | ")).left(400)),
                                    qPrintable(typingSaid.join(QStringLiteral(" | ")).left(400)));
                    }
                }
            }
            const qsizetype commandBoxesFrom = boxes_.prompts.size(), commandSaidFrom = closer_.said.size();
            const bool shown = w->isVisible();
            std::vector<std::pair<QPointer<QAction>, bool>> checks;
            for (QAction* a : w->findChildren<QAction*>())
                if (a->isCheckable()) checks.emplace_back(a, a->isChecked());
            if (shown) Run(w, c);
            // Only what the command brought up may say why a value went.
            const QStringList commandBoxes = boxes_.prompts.mid(commandBoxesFrom);
            const QStringList commandSaid = closer_.said.mid(commandSaidFrom);
            const QStringList closedWindows = closer_.closed;
            BetweenRoutes();
            // Where each value went.
            // A window hidden by the command hands its values to its caller: what its editors
            // hold where it reads them (no take step of its own), else what it took.
            QStringList visibleTexts, handedBack;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip) continue;
                if (top->isVisible())
                    CollectTexts(top, true, visibleTexts);
                else
                    CollectTexts(top, !desk::HasTakeStep(top), handedBack);
            }
            for (const auto& [e, typedToken] : held) {
                const QString token = typedToken;
                const auto inAny = [&token](const QStringList& texts) { return HoldsWhole(texts, token); };
                QString outcome;
                if (inAny(visibleTexts))
                    outcome = QStringLiteral("shown");
                else if (inAny(commandBoxes) || inAny(commandSaid))
                    outcome = QStringLiteral("a box said why");
                else if (!c.discards && inAny(handedBack))
                    outcome = QStringLiteral("handed back");
                else if (store.InBooks(token))
                    outcome = QStringLiteral("stored in the books");
                else if (store.InFiles(token))
                    outcome = QStringLiteral("stored in a file");
                else if (c.discards)
                    outcome = QStringLiteral("dropped, as the command is for");
                else {
                    outcome = QStringLiteral("LOST");
                    lost = true;
                    lostEditors << e.name;
                    {
                        // What the route showed, for the one who reads the failure.
                        std::printf("    %s lost; boxes: %s; windows closed %s\n", qPrintable(token),
                                    qPrintable(commandBoxes.join(QStringLiteral(" | ")).left(400)),
                                    qPrintable(closedWindows.join(QStringLiteral(", "))));
                        const QString start = Normal(token).left(3);
                        for (const QString& v : visibleTexts + handedBack + commandBoxes + commandSaid)
                            if (Normal(v).contains(start)) std::printf("    like it: %s\n", qPrintable(v.left(200)));
                    }
                }
                outcomes << e.name + QStringLiteral(": ") + outcome;
            }
            QString line = QStringLiteral("  ") + (stepTaken.isEmpty() ? QString() : stepTaken + QStringLiteral(", then ")) +
                           c.name + QStringLiteral(" -> ") + outcomes.join(QStringLiteral("; "));
            if (!untyped.isEmpty()) line += QStringLiteral(" [not typed: ") + untyped.join(QStringLiteral(", ")) + QLatin1Char(']');
            if (!shown) line += QStringLiteral(" [the window went while typing]");
            if (!closedWindows.isEmpty()) line += QStringLiteral(" [closed: ") + closedWindows.join(QStringLiteral(", ")) + QLatin1Char(']');
            walk.log << line;
            const QString said = shot + QStringLiteral(": ") + (stepTaken.isEmpty() ? QString() : stepTaken + QStringLiteral(", then ")) +
                                 c.name + QStringLiteral(": ") + outcomes.join(QStringLiteral("; "));
            const QStringList known = KnownLosses().value(shot);
            if (lost && std::all_of(lostEditors.begin(), lostEditors.end(),
                                    [&known](const QString& editor) { return known.contains(editor); }))
                walk.knownLosses << said;
            else if (lost)
                walk.failures << said;
            // A window the program keeps is made again as this route leaves it: the next route
            // starts by putting back a menu item this one checked or unchecked.
            if (keptWindow && c.kind == CommandKind::Menu &&
                std::any_of(checks.begin(), checks.end(),
                            [](const auto& check) { return check.first && check.first->isChecked() != check.second; }))
                retoggle = c;
            // The command may have deleted the window (a close of the program's own).
            Discard(made);
        }
        // How often each editor was typed in: one shown and enabled in a route yet left untyped
        // in most of them, or a grid's cell (found to take typing) left untyped in most routes,
        // is little walked. A box that takes no keys in this window by design is named apart.
        const QStringList keyless = KeylessEditors().value(shot);
        for (const Editor& e : editors) {
            const int in = typedIn[e.name], shownRoutes = shownIn[e.name];
            const QString figure = QStringLiteral("%1 typed in %2 of %3 routes (shown in %4)")
                                       .arg(e.name).arg(in).arg(expanded.size()).arg(shownRoutes);
            walk.log << shot + QStringLiteral(": ") + figure;
            if (keyless.contains(e.name)) continue;
            const size_t of = e.kind == EditorKind::Cell ? std::max<size_t>(expanded.size(), size_t(shownRoutes))
                                                         : size_t(shownRoutes);
            if (size_t(in) * 5 < of)
                walk.untypedMostly << shot + QStringLiteral(": ") + figure;
            else if (size_t(in) * 2 < of)
                walk.thinlyTyped << shot + QStringLiteral(": ") + figure;
        }
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    RouteBoxes boxes_;
    CancellingChooser chooser_;
    WindowCloser closer_;
    desk::RecordingLauncher launcher_;
    desk::RecordingUrlOpener urls_;
    desk::RecordingHelpViewer help_;
};

// The windows of the gallery's list that show an editor on the demo's books, by name.
QStringList WindowsWithEditors() {
    return {"frmAcctQual",   "frmActBox",     "frmAddQual",         "frmAdrInfo",     "frmAutoEntry3",
            "frmCOA",        "frmChgPayName", "frmClosedMonths",    "frmEditBox",     "frmEditQualTable",
            "frmEditUser",   "frmEnterSym",   "frmEnterUserPassword", "frmFind",      "frmFont",
            "frmMVPrices",   "frmMVSplit",    "frmMVSplitSecActList", "frmMVTrn",     "frmMVTrnOptions",
            "frmOFXChgPW",   "frmOFXComm",    "frmPayBox",          "frmPerTrans",    "frmReplace",
            "frmUserSignOn"};
}

} // namespace

TEST_P(WindowRoutes, EveryCommandOfEveryWindowKeepsWhatWasTyped) {
    Walk walk;
    // A window shown by several shots (its states, a pop-up over it) is walked once, under the
    // shot that shows it with the most editors.
    struct Pick {
        QString shot;
        size_t editors = 0;
        QStringList others;
    };
    std::map<QString, Pick> byWindow;
    // MARAVEL_ROUTES_WINDOWS: a pattern of the shots to walk (all when unset), to look at a few.
    // Every shot is still made and counted, so that each window named is walked under the shot
    // the whole walk takes for it, on what the shots before it left: a walk of one window
    // proves what the whole walk proves of it.
    const QString only = qEnvironmentVariable("MARAVEL_ROUTES_WINDOWS");
    const auto named = [&only](const QString& shot) { return only.isEmpty() || shot.contains(QRegularExpression(only)); };
    for (const auto& [shot, make] : gallery::AllShots()) {
        ResetAcctQualifier();
        QWidget* w = Make(make);
        if (!w) {
            if (named(shot)) walk.notDriven << shot + QStringLiteral(": the shot makes no window on these books");
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->pixmap().isNull()) {
            if (named(shot))
                walk.notDriven << shot + QStringLiteral(": a picture of a pop-up over its window; the window is walked on its own");
            Discard(w);
            continue;
        }
        hands::Show(w);
        const QString form = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        const size_t editors = FindEditors(w).size();
        Discard(w);
        Pick& pick = byWindow[form];
        if (pick.shot.isEmpty() || editors > pick.editors) {
            if (!pick.shot.isEmpty()) pick.others << pick.shot;
            pick.shot = shot;
            pick.editors = editors;
        } else {
            pick.others << shot;
        }
    }
    QStringList walked; // the windows whose editors were typed into
    for (const auto& [form, pick] : byWindow) {
        if (!named(pick.shot) && std::none_of(pick.others.begin(), pick.others.end(), named)) continue;
        for (const QString& other : pick.others)
            walk.log << other + QStringLiteral(": the window ") + form + QStringLiteral(", walked under ") + pick.shot;
        const int windowsBefore = walk.windows;
        WalkWindow(pick.shot, gallery::AllShots().at(pick.shot), walk);
        if (walk.windows > windowsBefore) walked << form;
        // The account filter a qualifier window's OK set is the user's for the run, not the next
        // window's: each window is walked on the whole chart.
        ResetAcctQualifier();
    }
    std::printf("\n");
    for (const QString& line : walk.log) std::printf("%s\n", qPrintable(line));
    std::printf("\nWindows walked: %d, routes: %d\n", walk.windows, walk.routes);
    for (const QString& line : walk.notDriven) std::printf("not driven: %s\n", qPrintable(line));
    std::fflush(stdout);
    // Every window of the list whose editors take typing is walked, and the list knows every
    // window walked (a window new to the gallery is added here).
    if (only.isEmpty()) {
        const QStringList expected = WindowsWithEditors();
        for (const QString& form : expected)
            EXPECT_TRUE(walked.contains(form)) << form.toStdString() << " was not walked";
        for (const QString& form : walked)
            EXPECT_TRUE(expected.contains(form)) << form.toStdString() << " was walked but is not in the list";
    }
    for (const QString& loss : walk.knownLosses) std::printf("known loss, left open: %s\n", qPrintable(loss));
    for (const QString& thin : walk.thinlyTyped) std::printf("thinly typed, left open: %s\n", qPrintable(thin));
    for (const QString& failure : walk.failures) ADD_FAILURE() << failure.toStdString();
    // The walk covers little of an editor that its routes rarely type in: the keys meant for it
    // went elsewhere, a fault of the window or of the walk's hands.
    for (const QString& few : walk.untypedMostly) ADD_FAILURE() << "seldom typed: " << few.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, WindowRoutes, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         ::testsupport::EngineParamName);
