/*
 * Gives an account-list window its key, mouse and column behaviour. InstallActListPlumbing
 * attaches a filter object to the grid, its header and the list buttons; the filter keeps its own
 * copy of the plumbing. A key pressed on the grid is offered to gridKey and then to
 * ActListKeyDown, while one pressed on a list button goes to ActListKeyDown first and is then
 * tried as a button letter. The remaining functions keep no state of their own and work on the
 * grid, title or tag handed to them.
 */
#include "accounts/select/act_list_window.h"

#include "platform/grid/flex_grid.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/forms.h"
#include "shell/ini_settings.h"
#include "shell/strings.h"
#include "ui/toolkit/list_grid.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <new>

namespace mv {

namespace {

constexpr int kShiftMask = 1, kCtrlMask = 2;
constexpr int kKeyF1 = 112, kKeyF3 = 114, kKeyF5 = 116, kKeyApps = 93, kKeyP = 80;

int ShiftOf(const QKeyEvent* e) {
    return vb::ShiftStateOf(e->modifiers() & ~Qt::KeypadModifier);
}

// Calling an empty std::function throws, so a command the window left unset is skipped here; its
// key still counts as used in ActListKeyDown.
void Run(const std::function<void()>& f) {
    if (f) f();
}

class ActListFilter : public QObject {
public:
    explicit ActListFilter(const ActListPlumbing& p) : QObject(p.window), m_p(p) {
        m_view = p.view;
        p.view->installEventFilter(this);
        p.view->viewport()->installEventFilter(this);
        p.view->horizontalHeader()->viewport()->installEventFilter(this);
        std::vector<QWidget*> feedback;
        for (QPushButton* b : p.buttons) {
            b->installEventFilter(this);
            feedback.push_back(b);
        }
        InstallFocusFeedback(p.window, feedback);
        // The right button pressed on the grid opens the pop-up (below), not a context menu.
        p.view->setContextMenuPolicy(Qt::PreventContextMenu);
        // A column the user sizes keeps its width in the grid (the view writes it there); the
        // window follows it.
        QObject::connect(p.view->horizontalHeader(), &QHeaderView::sectionResized, this,
                         [this](int section, int, int size) {
                             // The signal also comes when code sizes or hides a section, so a
                             // resize counts as the user's own only with the left button down and
                             // a size above 0. Header sections leave out the fixed columns: with
                             // one fixed column, section 2 is grid column 3.
                             if (!(QApplication::mouseButtons() & Qt::LeftButton) || size <= 0) return;
                             if (m_p.columnResized) m_p.columnResized(section + m_p.grid->FixedCols());
                         });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            return KeyPress(watched, static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (watched != m_view->viewport() || e->button() != Qt::RightButton) return false;
            if (m_p.commands.popupAt) m_p.commands.popupAt(e->globalPosition().toPoint());
            return true;
        }
        case QEvent::KeyRelease:
            if (watched == m_view.data()) {
                auto* e = static_cast<QKeyEvent*>(event);
                if (e->key() == Qt::Key_C && (e->modifiers() & Qt::ControlModifier)) {
                    CopyFlexCell(*m_p.grid, m_p.grid->RowSel(), m_p.grid->ColSel());
                    return true;
                }
            }
            return false;
        case QEvent::ToolTip:
            // Over the headers the sorting hint, over a cell too narrow for its text the text;
            // a button keeps its own tip.
            return ShowListGridTip(m_p.view, *m_p.grid, watched, static_cast<QHelpEvent*>(event),
                                   ListTipText::Displayed);
        default:
            return false;
        }
    }

private:
    // Any value from gridKey ends the handling here. A false there lets the event go on to the
    // grid itself, but the window's keys are not tried for it.
    bool KeyPress(QObject* watched, QKeyEvent* e) {
        const int shift = ShiftOf(e);
        if (watched == m_view.data()) {
            if (m_p.gridKey)
                if (const std::optional<bool> used = m_p.gridKey(e)) return *used;
            return ActListKeyDown(ActListKeyCodeOf(e), shift, m_p.commands);
        }
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button) return false;
        if (ActListKeyDown(ActListKeyCodeOf(e), shift, m_p.commands)) return true;
        // A letter typed on a list button presses the visible, enabled button it stands for.
        const QString text = e->text();
        // Shift may be held, Ctrl or Alt may not. The loop index starts at 0 while click expects 1
        // for the first button, hence the + 1 below.
        if ((shift & ~kShiftMask) != 0 || text.size() != 1 || !text.at(0).isLetter()) return false;
        const int key = UCaseKeyAscii(text.at(0).unicode());
        for (size_t i = 0; i < m_p.buttons.size(); ++i) {
            QPushButton* b = m_p.buttons[i];
            if (b->isVisible() && b->isEnabled() && AccelKeyOf(b) == key) {
                if (m_p.click) m_p.click(int(i) + 1);
                return true;
            }
        }
        return false;
    }

    ActListPlumbing m_p;
    QPointer<QAbstractScrollArea> m_view;
};

} // namespace

// The Ctrl block comes first and does not end the handling: Ctrl+F1 drops through to help, and
// Ctrl+Y without a useSymbol command goes on to the print key. Letters are compared as capitals,
// which are also their VB key codes.
bool ActListKeyDown(int key, int shift, const ActListCommands& cmd) {
    if (shift == kCtrlMask) {
        switch (key) {
        case 'F':
            if (cmd.find) cmd.find(false);
            return true;
        case 'Q':
            Run(cmd.qualifier);
            return true;
        case 'Y':
            if (cmd.useSymbol) {
                cmd.useSymbol();
                return true;
            }
            break;
        default:
            if (ActListFilterKey(key, cmd)) return true;
            break;
        }
    }
    switch (key) {
    case kKeyF1:
        Run(cmd.help);
        return true;
    case kKeyF3:
        if (cmd.find) cmd.find(true);
        return true;
    case kKeyF5:
        Run(cmd.refresh);
        return true;
    case kKeyApps:
        Run(cmd.popup);
        return true;
    default:
        break;
    }
    KeyDownPrintForm(key, shift);
    // KeyDownPrintForm sees each key left over, but only P with state 6 (Ctrl 2 + Alt 4) is
    // reported as used; other keys stay available to the caller.
    return key == kKeyP && shift == 6;
}

bool ActListWindowKeyPress(QKeyEvent* event, const ActListCommands& commands) {
    if (event->key() == Qt::Key_Escape && commands.cancel) {
        commands.cancel();
        return true;
    }
    return ActListKeyDown(ActListKeyCodeOf(event), ShiftOf(event), commands);
}

void InstallActListPlumbing(const ActListPlumbing& plumbing) {
    // Nothing needs to delete this object: its constructor makes the window its parent, and Qt
    // deletes it with the window.
    new ActListFilter(plumbing);
}

void ToggleListColSort(vb::FlexGrid& g, int col) {
    if (col < 0 || col >= g.Cols()) return;
    const int current = g.ColSort(col);
    for (int c = 0; c < g.Cols(); ++c)
        if (c != col) g.SetColSort(c, vb::flexSortNone);
    const int type = g.ColDataType(col);
    const bool numeric = type == vb::flexDTShort || type == vb::flexDTLong || type == vb::flexDTSingle ||
                         type == vb::flexDTDouble;
    // Either ascending kind counts, whatever the column's data type is now. An unsorted Double
    // column goes to numeric ascending, then numeric descending, then numeric ascending again.
    const bool ascending = current == vb::flexSortGenericAscending || current == vb::flexSortNumericAscending;
    if (ascending)
        g.SetColSort(col, numeric ? vb::flexSortNumericDescending : vb::flexSortGenericDescending);
    else
        g.SetColSort(col, numeric ? vb::flexSortNumericAscending : vb::flexSortGenericAscending);
}

void HideListColumn(vb::FlexGrid& g, int col, int defaultWidth) {
    if (col < 0 || col >= g.Cols()) return;
    // The width decides, not the hidden flag: a hidden column 1200 wide is shown again at 1200,
    // while one 60 wide gets the default width and is shown even if it was visible already.
    if (g.ColWidth(col) > 100) {
        g.SetColHidden(col, !g.ColHidden(col));
    } else {
        g.SetColWidth(col, defaultWidth);
        g.SetColHidden(col, false);
    }
}

void ShowAllListColumns(vb::FlexGrid& g, const std::function<int(int col)>& defaultWidth) {
    g.SetRedraw(false);
    for (int c = 1; c < g.Cols(); ++c)
        if (g.ColHidden(c) || g.ColWidth(c) <= 100) {
            g.SetColWidth(c, defaultWidth(c));
            g.SetColHidden(c, false);
        }
    g.SetRedraw(true);
}

void LoadListColumns(vb::FlexGrid& g, const QString& section, int cols,
                     const std::function<QString(int n)>& widthKey, const std::function<QString(int n)>& hiddenKey) {
    g.SetRedraw(false);
    // A negative count is raised to 0 first, as it would turn into a huge size when converted to
    // size_t.
    std::vector<long> widths(size_t(std::max(cols, 0)), 0);
    bool anyWide = false;
    for (int n = 1; n <= cols; ++n) {
        widths[size_t(n - 1)] = ReadQMWinIniNum(section, widthKey(n), 0);
        if (widths[size_t(n - 1)] > 100) anyWide = true;
        const QString hidden = ReadQMWinIni(section, hiddenKey(n));
        if (!hidden.isEmpty()) g.SetColHidden(n - 1, BoolFromIni(hidden));
    }
    // Stored widths 1200, 0, 900 are all applied, so the second column gets width 0. Stored 0, 0,
    // 0 leaves the grid's present widths alone, which is what a section with no stored widths
    // needs.
    if (anyWide)
        for (int c = 0; c < cols; ++c)
            g.SetColWidth(c, int(widths[size_t(c)]));
    g.SetRedraw(true);
}

void FillActListGridRows(vb::FlexGrid& grid, const std::vector<qint32>& list, qint32 count,
                         const std::function<void(qint32 row, qint32 entry)>& fillRow) {
    grid.SetRedraw(false);
    grid.SetRows(count + 1);
    try {
        // Row 0 is the heading and list[0] is not used, so entry and row numbers match. The list
        // size is a second bound: a count of 5 with a list of 4 elements fills rows 1 to 3, and
        // rows 4 and 5 exist but are not filled.
        for (qint32 i = 1; i <= count && i < qint32(list.size()); ++i)
            fillRow(i, list[size_t(i)]);
    } catch (const std::bad_alloc&) {
        vb::MsgBox(vb::ErrorDescription(vb::errOutOfMemory));
    }
    grid.SetRedraw(true);
}

void MarkSymbolNotFound(QWidget& window, short& sortMethod) {
    window.setWindowTitle(window.windowTitle() + QStringLiteral(" not found"));
    sortMethod = 0;
}

// The answer 0 and no answer differ: callers must test whether the optional holds a value, not
// whether that value is zero.
std::optional<qint32> ActListTagAnswer(const QString& tag) {
    if (tag.isEmpty() || tag == QLatin1String("True")) return 0;
    if (tag == QLatin1String("-1") || tag == QLatin1String("-2") || tag == QLatin1String("-3"))
        return tag.toInt();
    return std::nullopt;
}

} // namespace mv
