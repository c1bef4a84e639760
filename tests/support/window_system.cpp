#include "support/window_system.h"

#include <QApplication>
#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QMoveEvent>
#include <QString>

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace windowsystem {

namespace {

xcb_connection_t* Connection() {
#if QT_CONFIG(xcb)
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return x11->connection();
#endif
    return nullptr;
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window's 32-bit property of this name (empty when it has none).
std::vector<quint32> Cardinals(xcb_connection_t* c, xcb_window_t w, const char* name) {
    const xcb_atom_t atom = Atom(c, name);
    if (atom == XCB_ATOM_NONE) return {};
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 16), nullptr),
        &std::free);
    if (!r || r->format != 32) return {};
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(r.get()));
    return std::vector<quint32>(values, values + xcb_get_property_value_length(r.get()) / 4);
}

xcb_window_t WindowId(const QWidget* window) {
    return window && window->windowHandle() ? xcb_window_t(window->window()->winId()) : xcb_window_t(0);
}

// Hands the program every event the window system sent up to now.
void RoundTrip() {
    QGuiApplication::sync();
    QCoreApplication::processEvents();
}

// Sees the property note the X server sends back for a mark written on a window.
class MarkWatch : public QAbstractNativeEventFilter {
public:
    MarkWatch(xcb_window_t window, xcb_atom_t atom, QEventLoop& loop) : m_window(window), m_atom(atom), m_loop(loop) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* note = static_cast<const xcb_property_notify_event_t*>(message);
        if (note->window == m_window && note->atom == m_atom) {
            seen = true;
            m_loop.quit();
        }
        return false;
    }
    bool seen = false;

private:
    xcb_window_t m_window;
    xcb_atom_t m_atom;
    QEventLoop& m_loop;
};

// Hands the program every event the X server sent before now, handled. A round trip alone
// does not: the toolkit reads the events in a thread of its own and they may still be on
// their way. A mark written on the window comes back as an event behind all of them, in the
// same queue; once the toolkit has handled that one it has handled them.
bool AllHandled(const QWidget* window) {
    xcb_connection_t* c = Connection();
    const xcb_window_t id = WindowId(window);
    if (!c || !id) {
        QCoreApplication::processEvents();
        return true;
    }
    // The mark's atom is asked of the server once a connection: each turn is then one trip.
    static xcb_connection_t* markOf = nullptr;
    static xcb_atom_t mark = XCB_ATOM_NONE;
    if (markOf != c || mark == XCB_ATOM_NONE) {
        static const char kMark[] = "_MARAVEL_TEST_MARK";
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(kMark)), kMark), nullptr), &std::free);
        if (!atom) return false;
        markOf = c;
        mark = atom->atom;
    }
    QEventLoop loop;
    MarkWatch watch(id, mark, loop);
    QCoreApplication::instance()->installNativeEventFilter(&watch);
    const quint32 value = 1;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, mark, XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(c);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(kPatienceMs);
    loop.exec();
    QCoreApplication::instance()->removeNativeEventFilter(&watch);
    // What handling them queued for the widgets (a window's activation among them).
    QCoreApplication::processEvents();
    return watch.seen;
}

// Waits until the window manager has handled everything the program asked of it before now, and
// the program every answer it gave: the window manager handles its requests in order, and a
// message taking from the window a state it does not have changes nothing but is answered by the
// state list written again. Without a window manager managing the window, the program's own
// events only.
bool WindowManagerCaughtUp(const QWidget* window) {
    xcb_connection_t* c = Connection();
    const xcb_window_t id = WindowId(window);
    if (!c || !id || Cardinals(c, id, "WM_STATE").empty()) return AllHandled(window);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (Cardinals(c, root, "_NET_SUPPORTING_WM_CHECK").empty()) return AllHandled(window);
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = state;
    message.data.data32[0] = 0; // remove
    message.data.data32[1] = Atom(c, "_MARAVEL_TEST_NO_STATE");
    message.data.data32[3] = 1; // from an application
    QEventLoop loop;
    MarkWatch watch(id, state, loop); // the state list written again
    QCoreApplication::instance()->installNativeEventFilter(&watch);
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(kPatienceMs);
    loop.exec();
    QCoreApplication::instance()->removeNativeEventFilter(&watch);
    return watch.seen && AllHandled(window);
}

} // namespace

bool HandleAll(const QWidget* window) {
    return AllHandled(window);
}

bool Report(const QWidget* window, const QRect& geometry) {
    xcb_connection_t* c = Connection();
    const xcb_window_t id = WindowId(window);
    if (!c || !id) return false;
    xcb_configure_notify_event_t note{};
    note.response_type = XCB_CONFIGURE_NOTIFY;
    note.event = id;
    note.window = id;
    note.x = int16_t(geometry.x());
    note.y = int16_t(geometry.y());
    note.width = uint16_t(geometry.width());
    note.height = uint16_t(geometry.height());
    xcb_send_event(c, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&note));
    xcb_flush(c);
    return true;
}

WindowManagerPause::WindowManagerPause() {
    bool ok = false;
    const long pid = qEnvironmentVariableIntValue("MARAVEL_WINDOW_MANAGER_PID", &ok);
    if (!ok || pid <= 0 || !Connection()) return;
    // Everything asked before the pause reaches the window manager first.
    QGuiApplication::sync();
    if (::kill(pid_t(pid), SIGSTOP) == 0) m_pid = pid;
}

WindowManagerPause::~WindowManagerPause() {
    Resume();
}

void WindowManagerPause::Resume() {
    if (m_pid > 0) ::kill(pid_t(m_pid), SIGCONT);
    m_pid = 0;
}

void TakeFrameIn(const QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!handle || !handle->handle() || !handle->isVisible()) return;
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    if (handle->frameMargins() == QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                           outer.right() - inner.right(), outer.bottom() - inner.bottom()))
        return;
    QMoveEvent moved(handle->position(), handle->position());
    QCoreApplication::sendEvent(handle, &moved);
}

std::optional<QMargins> FrameExtents(const QWidget* window) {
    xcb_connection_t* c = Connection();
    const xcb_window_t id = WindowId(window);
    if (!c || !id) return std::nullopt;
    const std::vector<quint32> v = Cardinals(c, id, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    if (v.size() != 4 || v[0] + v[1] + v[2] + v[3] == 0) return std::nullopt;
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

bool ServerAgrees(const QWidget* window) {
    xcb_connection_t* c = Connection();
    const xcb_window_t id = WindowId(window);
    if (!c || !id) return true;
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &std::free);
    if (!g) return false;
    Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, g->root, 0, 0), nullptr), &std::free);
    if (!at) return false;
    const QRect server(at->dst_x, at->dst_y, g->width, g->height);
    return server == window->window()->geometry();
}

bool SetFrameExtents(QWidget* window, const QMargins& frame) {
    xcb_connection_t* c = Connection();
    const xcb_window_t id = WindowId(window);
    if (!c || !id) return false;
    const quint32 v[4] = {quint32(frame.left()), quint32(frame.right()), quint32(frame.top()), quint32(frame.bottom())};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4, v);
    xcb_flush(c);
    const QDeadlineTimer deadline(kPatienceMs);
    while (!deadline.hasExpired()) {
        RoundTrip();
        if (window->windowHandle()->frameMargins() == frame) return true;
        QTest::qWait(10);
    }
    return false;
}

std::string Describe(const QWidget* window) {
    xcb_connection_t* c = Connection();
    const xcb_window_t id = WindowId(window);
    if (!c || !id) return "no X window";
    QString text;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::vector<quint32> wm = Cardinals(c, root, "_NET_SUPPORTING_WM_CHECK");
    text += wm.empty() ? QStringLiteral("no window manager runs; ") : QStringLiteral("a window manager runs; ");
    const std::vector<quint32> state = Cardinals(c, id, "WM_STATE");
    text += QStringLiteral("WM_STATE %1; ").arg(state.empty() ? QStringLiteral("none") : QString::number(state[0]));
    if (const auto f = FrameExtents(window))
        text += QStringLiteral("frame %1,%2,%3,%4; ").arg(f->left()).arg(f->top()).arg(f->right()).arg(f->bottom());
    else
        text += QStringLiteral("no frame; ");
    text += window->windowHandle() && window->windowHandle()->isExposed() ? QStringLiteral("exposed; ")
                                                                          : QStringLiteral("not exposed; ");
    const auto rect = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    if (window->windowHandle()) {
        const QMargins m = window->windowHandle()->frameMargins();
        text += QStringLiteral("its frame in the toolkit %1,%2,%3,%4; ").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
    }
    text += QStringLiteral("program: ") + rect(window->window()->geometry()) + QStringLiteral(" in ") +
            rect(window->window()->frameGeometry());
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &std::free);
    if (g) {
        Reply<xcb_translate_coordinates_reply_t> at(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, g->root, 0, 0), nullptr), &std::free);
        if (at) text += QStringLiteral("; server: ") + rect(QRect(at->dst_x, at->dst_y, g->width, g->height));
    }
    return text.toStdString();
}

bool WaitForWindowManager(const QWidget* window, const std::function<bool()>& done, int limitMs) {
    const QDeadlineTimer deadline(limitMs);
    for (;;) {
        RoundTrip();
        if (done() && ServerAgrees(window)) {
            // Once more when the window manager has answered all that was asked of it: an answer
            // it was still giving (a frame first, then the place) would change what was seen.
            if (WindowManagerCaughtUp(window) && done() && ServerAgrees(window)) return true;
        }
        if (deadline.hasExpired()) return false;
        QTest::qWait(10);
    }
}

bool Activate(QWidget* window) {
    QWidget* top = window->window();
    const auto active = [top] {
        return QApplication::activeWindow() == top && QGuiApplication::focusWindow() == top->windowHandle();
    };
    if (!Connection()) return active();
    // Each turn has every answer to what was asked before it handled, including the
    // activation another window asked for while the last answers were being handled: active
    // after two turns in a row, nothing is left to take it away.
    constexpr int kTurns = 100;
    int steady = 0;
    for (int i = 0; i < kTurns; ++i) {
        if (!AllHandled(top)) return false;
        if (active()) {
            if (++steady == 2) return true;
            continue;
        }
        steady = 0;
        top->raise();
        top->activateWindow();
    }
    return false;
}

bool ShowFramed(QWidget* window, int limitMs) {
    window->show();
    return WaitForWindowManager(
        window,
        [window] {
            xcb_connection_t* c = Connection();
            // The window manager has framed the window and mapped it (WM_STATE normal), and the
            // program has taken the frame in.
            const std::vector<quint32> state = c ? Cardinals(c, WindowId(window), "WM_STATE") : std::vector<quint32>();
            if (!FrameExtents(window) || state.empty() || state[0] != 1 || !window->windowHandle()->isExposed())
                return false;
            TakeFrameIn(window);
            return window->frameGeometry().height() > window->height();
        },
        limitMs);
}

} // namespace windowsystem
