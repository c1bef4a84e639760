/*
 * Translates Qt's keys into the classic codes, watches the keys of a window and plays scripted
 * ones. KeyHook filters at application level, narrows the events to its window's widgets and hands
 * a key to the handler once, however many parents it climbs through. SendKeys runs the text
 * through ParseSendKeys first and then posts press and release pairs, so the receiver handles them
 * from the event loop, after the call has returned.
 */
#include "platform/desktop/keys.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

#include <map>

namespace desk {

int ShiftStateOf(Qt::KeyboardModifiers m) {
    // Bits add up: Ctrl+Shift gives 3, Ctrl+Alt gives 6.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

int KeyCodeOf(int k) {
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
    // F5 lies four after F1, so it gives 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    static const std::map<int, int> codes = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},     {Qt::Key_Backtab, 9},  {Qt::Key_Return, 13},
        {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},  {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},
        {Qt::Key_Pause, 19},    {Qt::Key_Escape, 27}, {Qt::Key_Space, 32},   {Qt::Key_PageUp, 33},
        {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},    {Qt::Key_Home, 36},    {Qt::Key_Left, 37},
        {Qt::Key_Up, 38},       {Qt::Key_Right, 39},  {Qt::Key_Down, 40},    {Qt::Key_Insert, 45},
        {Qt::Key_Delete, 46},   {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
    };
    const auto it = codes.find(k);
    return it == codes.end() ? 0 : it->second;
}

KeyHook::KeyHook(QWidget* window, Handler handler, bool releases)
    : m_window(window), m_handler(std::move(handler)), m_releases(releases) {
    // A filter on the application runs before the receiver's own filters and handler, and covers
    // children added later.
    qApp->installEventFilter(this);
}

KeyHook::~KeyHook() {
    // A hook may outlive the application object; qApp is null by then.
    if (qApp) qApp->removeEventFilter(this);
}

bool KeyHook::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && !(m_releases && type == QEvent::KeyRelease)) return false;
    // The QPointer turns null when the window is destroyed before the hook.
    if (!m_window || !m_handler) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Key events also pass through window objects that are not widgets, and isAncestorOf does not
    // count children that are windows themselves, so a dialog's keys are left alone.
    if (!widget || (widget != m_window && !m_window->isAncestorOf(widget))) return false;
    // Only a parent of the last receiver sees the same event again; a new event may reuse the
    // address of the last one, and then it arrives at the same or another control.
    if (event == m_lastEvent && m_lastReceiver && widget != m_lastReceiver &&
        widget->isAncestorOf(m_lastReceiver)) {
        // Moving the receiver up lets the next parent in the chain be recognised as well.
        m_lastReceiver = widget;
        return false;
    }
    m_lastEvent = event;
    m_lastReceiver = widget;
    return m_handler(*static_cast<QKeyEvent*>(event));
}

std::optional<std::vector<KeyStroke>> ParseSendKeys(const QString& keys) {
    static const std::map<QString, int> named = {
        {"DOWN", Qt::Key_Down},      {"UP", Qt::Key_Up},         {"LEFT", Qt::Key_Left},
        {"RIGHT", Qt::Key_Right},    {"ENTER", Qt::Key_Return},  {"TAB", Qt::Key_Tab},
        {"ESC", Qt::Key_Escape},     {"ESCAPE", Qt::Key_Escape}, {"HOME", Qt::Key_Home},
        {"END", Qt::Key_End},        {"PGUP", Qt::Key_PageUp},   {"PGDN", Qt::Key_PageDown},
        {"DEL", Qt::Key_Delete},     {"DELETE", Qt::Key_Delete}, {"INS", Qt::Key_Insert},
        {"INSERT", Qt::Key_Insert},  {"BS", Qt::Key_Backspace},  {"BACKSPACE", Qt::Key_Backspace},
        {"BKSP", Qt::Key_Backspace},
    };
    std::vector<KeyStroke> out;
    // Prefixes gather here until a key uses them: "^+a" is A with Ctrl and Shift.
    Qt::KeyboardModifiers mods;
    auto charStroke = [&](QChar c) {
        KeyStroke s;
        s.modifiers = mods;
        s.text = QString(c);
        const QChar u = c.toUpper();
        if (u >= 'A' && u <= 'Z')
            s.key = Qt::Key_A + (u.unicode() - 'A');
        else
            s.key = c.unicode(); // Qt's keys for printable ASCII are their codes
        // A Ctrl or Alt stroke is a command, so it carries no text to type.
        if (mods & (Qt::ControlModifier | Qt::AltModifier)) s.text.clear();
        return s;
    };
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys[i];
        if (c == '+') {
            mods |= Qt::ShiftModifier;
            continue;
        }
        if (c == '^') {
            mods |= Qt::ControlModifier;
            continue;
        }
        if (c == '%') {
            mods |= Qt::AltModifier;
            continue;
        }
        if (c == '(' || c == ')' || c == '}') return std::nullopt;
        if (c == '~') {
            out.push_back({Qt::Key_Return, mods, "\r"});
        } else if (c == '{') {
            // "{}}" names the closing brace itself.
            qsizetype close = keys.indexOf('}', i + 2);
            // The search starts two past the opening brace, so a name has at least one character;
            // "{}" alone finds no end and is refused.
            if (close < 0) return std::nullopt;
            const QString name = keys.mid(i + 1, close - i - 1);
            if (name.size() == 1) {
                out.push_back(charStroke(name[0]));
            } else {
                const QString upper = name.toUpper();
                KeyStroke s;
                s.modifiers = mods;
                if (const auto it = named.find(upper); it != named.end()) {
                    s.key = it->second;
                    if (s.key == Qt::Key_Return) s.text = "\r";
                    if (s.key == Qt::Key_Tab) s.text = "\t";
                } else if (upper.startsWith('F') && upper.mid(1).toInt() >= 1 && upper.mid(1).toInt() <= 16) {
                    // "F12" gives Key_F1 + 11.
                    s.key = Qt::Key_F1 + upper.mid(1).toInt() - 1;
                } else {
                    return std::nullopt;
                }
                out.push_back(s);
            }
            // Leaves i on the closing brace; the loop's own step moves past it.
            i = close;
        } else {
            out.push_back(charStroke(c));
        }
        // A prefix covers one key: in "+ab" the b goes without Shift.
        mods = Qt::NoModifier;
    }
    if (mods != Qt::NoModifier) return std::nullopt; // a modifier with no key after it
    return out;
}

bool SendKeys(const QString& keys, QWidget* target) {
    // Parsed as a whole before any posting, so text with an error sends nothing.
    const auto strokes = ParseSendKeys(keys);
    if (!strokes) return false;
    QWidget* to = target ? target : QApplication::focusWidget();
    if (!to) return false;
    QComboBox* combo = qobject_cast<QComboBox*>(to);
    // The focus of an editable combo box can sit in its line edit, whose parent is the combo.
    if (!combo && to->parentWidget()) combo = qobject_cast<QComboBox*>(to->parentWidget());
    for (KeyStroke s : *strokes) {
        QWidget* receiver = to;
        const bool opensList =
            s.key == Qt::Key_F4 || (s.key == Qt::Key_Down && (s.modifiers & Qt::AltModifier));
        if (combo && opensList) {
            // Qt's combo box opens its list on Alt+Down.
            s.key = Qt::Key_Down;
            s.modifiers = Qt::AltModifier;
            receiver = combo;
        }
        // The event queue owns and deletes posted events, hence new without delete.
        QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, s.key, s.modifiers, s.text));
        QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyRelease, s.key, s.modifiers, s.text));
    }
    return true;
}

} // namespace desk
