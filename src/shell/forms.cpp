#include "shell/forms.h"

#include "platform/desktop/clipboard.h"
#include "platform/desktop/hourglass.h"
#include "platform/desktop/keys.h"
#include "platform/desktop/monitors.h"
#include "platform/desktop/printing.h"
#include "platform/files/process_lock.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMargins>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace mv {

namespace {

QRect PrimaryBounds() {
    const auto monitors = desk::CurrentMonitors();
    for (const auto& m : monitors)
        if (m.primary && !m.bounds.isEmpty()) return m.bounds;
    for (const auto& m : monitors)
        if (!m.bounds.isEmpty()) return m.bounds;
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry();
    return QRect(0, 0, 1024, 768);
}

long ToTwips(int pixels) {
    return long(pixels) * TwipsPerPixel;
}
int ToPixels(double twips) {
    return int(std::lround(twips / TwipsPerPixel));
}

MonitorQueryFactory& Factory() {
    static MonitorQueryFactory factory;
    return factory;
}

} // namespace

// ---- The monitor list of the multi-monitor tests ----

MonitorQuery DesktopMonitorQuery() {
    // Monitor n is element n - 1 of the desktop's list; the count is one more than the
    // number of monitors, as the toolkit's monitor list reports it.
    auto list = std::make_shared<std::vector<desk::MonitorInfo>>(desk::CurrentMonitors());
    auto bounds = [list](int n) {
        return (n >= 1 && n <= int(list->size())) ? (*list)[n - 1].bounds : QRect(0, 0, 0, 0);
    };
    MonitorQuery q;
    q.count = [list, bounds](bool enabledOnly) {
        int c = int(list->size()) + 1;
        if (enabledOnly) {
            const int all = c;
            for (int n = 1; n <= all; ++n)
                if (bounds(n).width() == 0 && bounds(n).height() == 0) --c;
        }
        return c;
    };
    q.Enabled = [bounds](int n) { return bounds(n).width() != 0 || bounds(n).height() != 0; };
    q.MonitorLeft = [bounds](int n) { return bounds(n).left(); };
    q.MonitorTop = [bounds](int n) { return bounds(n).top(); };
    q.MonitorWidth = [bounds](int n) { return bounds(n).width(); };
    q.MonitorHeight = [bounds](int n) { return bounds(n).height(); };
    return q;
}

void SetMonitorQueryFactory(MonitorQueryFactory factory) {
    Factory() = std::move(factory);
}

MonitorQuery NewMonitorQuery() {
    return Factory() ? Factory()() : DesktopMonitorQuery();
}

// ---- Window geometry ----

long ScreenWidthTwips() {
    return ToTwips(PrimaryBounds().width());
}
long ScreenHeightTwips() {
    return ToTwips(PrimaryBounds().height());
}

// Qt takes a window's frame into the window's own place only with a move or resize the window
// system reports: a frame the window manager set after its last answer (a busy desktop) would
// leave the place as the inside corner, and a window stored so opens a title bar lower every
// time. The frame the window manager set is read afresh and taken in.
void TakeFrameIn(const QWidget* window) {
    if (!window->isWindow() || !window->testAttribute(Qt::WA_WState_Created)) return;
    QWindow* handle = window->windowHandle();
    if (!handle || !handle->handle() || !handle->isVisible()) return;
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    const QMargins held(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    if (handle->frameMargins() == held) return;
    QMoveEvent moved(handle->position(), handle->position());
    QCoreApplication::sendEvent(handle, &moved);
}

long FormLeft(const QWidget* window) {
    TakeFrameIn(window);
    return ToTwips(window->frameGeometry().x());
}
long FormTop(const QWidget* window) {
    TakeFrameIn(window);
    return ToTwips(window->frameGeometry().y());
}
long FormWidth(const QWidget* window) {
    return ToTwips(window->width());
}
long FormHeight(const QWidget* window) {
    return ToTwips(window->height());
}

namespace {

bool Framed(const QWidget* window) {
    TakeFrameIn(window);
    // A window manager's frame has its title bar or borders above and left of the inside. Before
    // the window is framed, a late report of an earlier size makes the toolkit reckon a frame
    // with neither (the window's own edges against the size reported).
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    return outer.size() != inner.size() && outer.topLeft() != inner.topLeft();
}

// The frame the window manager last put round a window of this program (title bar and
// borders), for placing a window before it is framed.
std::optional<QMargins>& SeenFrame() {
    static std::optional<QMargins> frame;
    return frame;
}
void NoteFrame(const QWidget* window) {
    if (!window->isWindow() || !Framed(window)) return;
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    SeenFrame() = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                           outer.bottom() - inner.bottom());
}
QMargins ExpectedFrame() {
    if (SeenFrame()) return *SeenFrame();
    // None seen yet: about a title bar and thin borders where a window manager frames windows.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return QMargins(4, 28, 4, 4);
    return QMargins();
}

// Once the window manager has framed a window placed before it was shown, its frame is put
// where it was asked to be (a move asked of a window the toolkit had already created, during
// its show, counts as the inside corner until then).
class FramePlaceKeeper : public QObject {
public:
    FramePlaceKeeper(QWidget* window, QPoint at) : QObject(window), m_window(window), m_at(at) {
        window->installEventFilter(this);
        // A frame put round the window where it stands moves and resizes nothing of it: its
        // showing is the only news of it.
        m_handle = window->windowHandle();
        if (m_handle) m_handle->installEventFilter(this);
    }
    void Retarget(QPoint at) { m_at = at; }
    QPoint Target() const { return m_at; }
    bool Pending() const { return !m_done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_handle && watched == m_handle.data()) {
            if (event->type() != QEvent::Expose) return false;
        } else {
            if (watched != m_window) return false;
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::WindowStateChange: break;
            case QEvent::Hide:
                Done();
                return false;
            default: return false;
            }
        }
        if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
            Done();
            return false;
        }
        if (!Framed(m_window)) return false;
        NoteFrame(m_window);
        Done();
        if (m_window->frameGeometry().topLeft() != m_at) m_window->move(m_at);
        return false;
    }

private:
    void Done() {
        m_done = true;
        m_window->removeEventFilter(this);
        if (m_handle) m_handle->removeEventFilter(this);
        deleteLater();
    }
    QWidget* m_window;
    QPointer<QWindow> m_handle;
    QPoint m_at;
    bool m_done = false;
};

FramePlaceKeeper* PendingPlace(const QWidget* window) {
    for (QObject* child : window->children())
        if (auto* keeper = dynamic_cast<FramePlaceKeeper*>(child); keeper && keeper->Pending()) return keeper;
    return nullptr;
}

} // namespace

void PlaceFrame(QWidget* window, QPoint at) {
    window->move(at);
    if (!window->isWindow() || !window->testAttribute(Qt::WA_WState_Created) || Framed(window)) return;
    // Created but not framed yet (placed from its own show): Qt would take the point as the
    // inside corner and the window would open a title bar higher at every opening.
    if (QWindow* handle = window->windowHandle(); handle && !handle->isVisible()) handle->setFramePosition(at);
    if (FramePlaceKeeper* keeper = PendingPlace(window)) {
        keeper->Retarget(at);
        return;
    }
    new FramePlaceKeeper(window, at);
}

QPoint FramePlace(const QWidget* window) {
    // Until the window manager frames the window, the window system may report places asked
    // before the last one: the place asked is where the frame goes.
    if (const FramePlaceKeeper* keeper = PendingPlace(window)) return keeper->Target();
    return window->pos();
}

void MoveForm(QWidget* window, double left, double top, double width, double height) {
    // The frame's size is known only once the window manager has framed the window: a size
    // taken with the frame and given back without it grew the window at every opening.
    window->resize(std::max(1, ToPixels(width)), std::max(1, ToPixels(height)));
    PlaceFrame(window, QPoint(ToPixels(left), ToPixels(top)));
}

void SetDesignSize(QWidget* window, long widthTwips, long heightTwips) {
    window->setProperty("mvDesignWidth", qlonglong(widthTwips));
    window->setProperty("mvDesignHeight", qlonglong(heightTwips));
}

static void EnsureDesignSize(QWidget* window) {
    if (!window->property("mvDesignWidth").isValid()) {
        // A window laid out by its layouts and given no size of its own is designed at the
        // size its layout asks for (not the toolkit's default size for an unshown window).
        if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
        SetDesignSize(window, FormWidth(window), FormHeight(window));
    }
}

long DesignWidth(QWidget* window) {
    EnsureDesignSize(window);
    return long(window->property("mvDesignWidth").toLongLong());
}
long DesignHeight(QWidget* window) {
    EnsureDesignSize(window);
    return long(window->property("mvDesignHeight").toLongLong());
}

namespace {
constexpr int kCopyStep = 32; // about a title bar: the window below stays recognisable
constexpr int kCopies = 8;
int& CopyShift() {
    static int shift = 0;
    return shift;
}
std::unique_ptr<files::ProcessLock>& CopyLock() {
    static std::unique_ptr<files::ProcessLock> lock;
    return lock;
}
} // namespace

int ClaimProgramCopy(const QString& folder) {
    CopyLock().reset();
    CopyShift() = 0;
    if (folder.isEmpty()) return 0;
    for (int n = 0; n < kCopies; ++n) {
        const QString name = QDir(folder).filePath(QStringLiteral(".maravel-copy-%1.lock").arg(n));
        // Held for the whole run; the system drops it when the copy ends, however it ends.
        auto lock = std::make_unique<files::ProcessLock>(name);
        if (!lock->TryLock(0)) continue;
        CopyLock() = std::move(lock);
        CopyShift() = n * kCopyStep;
        return n;
    }
    return 0; // more copies than steps: the last ones share the first one's places
}

int ProgramCopyShift() {
    return CopyShift();
}

void LoadFormPosition(const QString& section, QWidget* window, bool fill, bool centre) {
    EnsureDesignSize(window);
    long top = ReadQMWinIniNum(section, "Top", 0);
    long left = ReadQMWinIniNum(section, "Left", 0);
    long height = ReadQMWinIniNum(section, "Height", 0);
    long width = ReadQMWinIniNum(section, "Width", 0);
    const long sw = ScreenWidthTwips();
    const long sh = ScreenHeightTwips();

    if ((left > sw - 255 || left < -255) && !LeftOnOtherMonitor(left, width)) left = 0;
    if ((top > sh - 255 || top < -255) && !TopOnOtherMonitor(top, height)) top = 0;
    if (width < 256) width = fill ? sw : DesignWidth(window);
    if (height <= 510) height = fill ? sh : DesignHeight(window);
    const int style = FormBorderStyle(window);
    if (style == 1 || style == 3) {
        width = DesignWidth(window);
        height = DesignHeight(window);
    }

    if (sh <= height && sw <= width && left <= 0 && top <= 0) {
        // Restored down later, it is its design size in the middle of the screen.
        if (!(window->windowState() & Qt::WindowMaximized)) {
            window->resize(std::max(1, ToPixels(DesignWidth(window))), std::max(1, ToPixels(DesignHeight(window))));
            CentreForm(window);
        }
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        return;
    }
    if (window->windowState() & Qt::WindowMaximized) return;
    window->resize(std::max(1, ToPixels(width)), std::max(1, ToPixels(height)));
    QPoint at = centre && top == 0 && left == 0 ? CentredPlace(window) : QPoint(ToPixels(left), ToPixels(top));
    // A place stored on a larger screen, or another arrangement of monitors, opens on this one.
    at = FittedOnAScreen(window, at);
    window->setProperty("mvCopyOffset", QVariant());
    window->setProperty("mvCopySize", QVariant());
    if (const int shift = CopyShift(); shift > 0) {
        const QPoint first = at;
        const QSize size = window->size();
        at = CopyPlace(first, shift, window);
        window->setProperty("mvCopyOffset", at - first);
        // A window made smaller to stay on the screen stores the first copy's size at close.
        if (window->size() != size) {
            window->setProperty("mvCopySize", window->size());
            window->setProperty("mvFirstCopySize", size);
        }
    }
    PlaceFrame(window, KeptOnAScreen(at, window->size()));
}

QPoint CopyPlace(QPoint at, int shift, QWidget* window) {
    const QMargins frame = ExpectedFrame();
    const QSize size = window->size();
    const QRect outer(at, size.grownBy(frame));
    const QRect area = ScreenAreaOf(at, outer.size());
    // Only a window wholly on the screen at the first copy's place is kept so: one already
    // crossing an edge was put there by its user.
    if (area.isEmpty() || !area.contains(outer)) return at + QPoint(shift, shift);
    // Down and to the right by the step; where the screen's right or bottom edge leaves no room,
    // the other way; where neither way has room, not along that edge.
    const auto along = [shift](int first, int extent, int low, int high) {
        if (first + shift + extent <= high) return first + shift;
        if (first - shift >= low) return first - shift;
        return std::clamp(first, low, std::max(low, high - extent));
    };
    QPoint shifted(along(at.x(), outer.width(), area.left(), area.right() + 1),
                   along(at.y(), outer.height(), area.top(), area.bottom() + 1));
    const int style = FormBorderStyle(window);
    if (shifted == at && style != 1 && style != 3) {
        // As large as the screen: a sizable window gives up a step of its size instead of
        // hiding the first copy's window exactly.
        const QSize smaller(std::max(1, size.width() - shift), std::max(1, size.height() - shift));
        window->resize(smaller);
        shifted = at + QPoint(std::min(shift, size.width() - smaller.width()), std::min(shift, size.height() - smaller.height()));
    }
    return shifted;
}

void SaveFormPosition(const QString& section, QWidget* window) {
    if (window->windowState() & Qt::WindowMinimized) return;
    // A window's place and size are its own: the last window to close wins, whatever another
    // copy stored meanwhile, and nobody is asked.
    const auto put = [&](const char* key, long value) {
        WriteOwnSetting(QMWinIniName(), section, QString::fromLatin1(key), QString::number(value));
    };
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // Stored as a window at least as large as the screen at its top left, which the next
        // opening maximises; a maximised window's inside is smaller than the screen by its
        // title bar, and its frame may stand a border outside the screen.
        put("Top", std::min(0L, FormTop(window)));
        put("Left", std::min(0L, FormLeft(window)));
        put("Height", std::max(FormHeight(window), ScreenHeightTwips()));
        put("Width", std::max(FormWidth(window), ScreenWidthTwips()));
        return;
    }
    NoteFrame(window);
    // A later copy's shift is its own: the stored place stays the first copy's, and so does the
    // size when this copy made the window smaller to keep it on the screen and its user left it so.
    const QVariant offset = window->property("mvCopyOffset");
    const QPoint shift = offset.isValid() ? offset.toPoint() : QPoint(CopyShift(), CopyShift());
    const QVariant copySize = window->property("mvCopySize");
    const QSize size = copySize.isValid() && copySize.toSize() == window->size()
                           ? window->property("mvFirstCopySize").toSize()
                           : window->size();
    put("Top", FormTop(window) - long(shift.y()) * TwipsPerPixel);
    put("Left", FormLeft(window) - long(shift.x()) * TwipsPerPixel);
    put("Height", ToTwips(size.height()));
    put("Width", ToTwips(size.width()));
}

QPoint CentredPlace(const QWidget* window) {
    const double sw = ScreenWidthTwips(), sh = ScreenHeightTwips();
    const double w = FormWidth(window), h = FormHeight(window);
    double left = (sw - w) / 2;
    double top = (sh - h) / 2;
    if (h + 240 >= sh) top = 0;
    return QPoint(ToPixels(left), ToPixels(top));
}

void CentreForm(QWidget* window) {
    PlaceFrame(window, CentredPlace(window));
}

QRect ScreenAreaOf(QPoint at, QSize size) {
    // The monitor the window's top edge is on (the nearest when it is on none).
    const int width = std::max(1, size.width());
    const QRect topEdge(at, QSize(width, 1));
    QRect chosen;
    long chosenDistance = -1;
    for (const auto& m : desk::CurrentMonitors()) {
        const QRect area = m.workArea.isEmpty() ? m.bounds : m.workArea;
        if (area.isEmpty()) continue;
        long distance = 0;
        if (!area.intersects(topEdge)) {
            const long dx = topEdge.right() < area.left() ? area.left() - topEdge.right()
                            : at.x() > area.right()       ? at.x() - area.right()
                                                          : 0;
            const long dy = at.y() < area.top() ? area.top() - at.y() : at.y() > area.bottom() ? at.y() - area.bottom() : 0;
            distance = dx + dy + 1;
        }
        if (chosenDistance < 0 || distance < chosenDistance) {
            chosen = area;
            chosenDistance = distance;
        }
    }
    return chosen;
}

QPoint FittedOnAScreen(QWidget* window, QPoint at) {
    const QMargins frame = ExpectedFrame();
    const QRect area = ScreenAreaOf(at, window->size().grownBy(frame));
    if (area.isEmpty()) return at;
    // A frame wholly on the monitors' work areas (across two side by side too) stays where its
    // user put it.
    QRegion desktop;
    for (const auto& m : desk::CurrentMonitors())
        desktop += m.workArea.isEmpty() ? m.bounds : m.workArea;
    if (QRegion(QRect(at, window->size().grownBy(frame))).subtracted(desktop).isEmpty()) return at;
    // Larger than the monitor's work area: as large as it, where the window can be that small.
    const QSize room = area.size().shrunkBy(frame);
    const int style = FormBorderStyle(window);
    if (style != 1 && style != 3) {
        const QSize fitted = window->size().boundedTo(room).expandedTo(window->minimumSize());
        if (fitted != window->size()) window->resize(fitted);
    }
    // Moved in: the whole frame on the monitor, else its title bar's left end at least.
    const QSize outer = window->size().grownBy(frame);
    return QPoint(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
                  std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
}

QPoint KeptOnAScreen(QPoint at, QSize size) {
    // The title bar stays below the monitor's top and within reach across, so the window can
    // always be taken and moved.
    constexpr int kTitleReach = 120; // pixels of the title bar kept on the screen across
    const int width = std::max(1, size.width());
    const QRect chosen = ScreenAreaOf(at, size);
    if (chosen.isEmpty()) return at;
    const int reach = std::min(kTitleReach, width);
    return QPoint(std::clamp(at.x(), chosen.left() - width + reach, std::max(chosen.left(), chosen.right() - reach)),
                  std::clamp(at.y(), chosen.top(), std::max(chosen.top(), chosen.bottom() - 40)));
}

int FormBorderStyle(const QWidget* window) {
    const QVariant v = window->property("mvBorderStyle");
    if (v.isValid()) return v.toInt();
    const QSize mn = window->minimumSize(), mx = window->maximumSize();
    if (!mn.isEmpty() && mn == mx) return 3;
    return 2;
}

void SetFormBorderStyle(QWidget* window, int style) {
    window->setProperty("mvBorderStyle", style);
}

bool LeftOnOtherMonitor(long left, long width) {
    const MonitorQuery screens = NewMonitorQuery();
    const int count = screens.count(false);
    if (count <= 1) return false;
    const long l = std::lround(double(left) / TwipsPerPixel);
    const double w = double(width) / TwipsPerPixel;
    for (int n = 1; n <= count; ++n) {
        if (!screens.Enabled(n)) continue;
        const long ml = screens.MonitorLeft(n);
        const long mw = screens.MonitorWidth(n);
        if (ml < 0) {
            if (l + w / 10 >= ml && l < 0) return true;
        } else if (l + w / 2 < ml + mw && l > 0) {
            return true;
        }
    }
    return false;
}

bool TopOnOtherMonitor(long top, long height) {
    const MonitorQuery screens = NewMonitorQuery();
    const int count = screens.count(false);
    if (count <= 1) return false;
    const long t = std::lround(double(top) / TwipsPerPixel);
    const double h = double(height) / TwipsPerPixel;
    for (int n = 1; n <= count; ++n) {
        if (!screens.Enabled(n)) continue;
        const long mt = screens.MonitorTop(n);
        const long mh = screens.MonitorHeight(n);
        if (mt < 0) {
            if (mt <= t && t < 0) return true;
        } else if (t + h / 2 < mt + mh && t > 0) {
            return true;
        }
    }
    return false;
}

QString TextBeforeDash(const QString& text) {
    const int at = text.indexOf(" - ");
    return at < 0 ? text : text.left(at);
}

bool IsActiveForm(const QWidget* window) {
    const QWidget* active = QApplication::activeWindow();
    return active && window && active->windowTitle() == window->windowTitle();
}

// ---- Focus and hover feedback ----

void SetCaptionBold(QWidget* control, bool bold) {
    if (!control) return;
    control->setProperty("mvCaptionBold", bold);
    if (qobject_cast<QGroupBox*>(control)) {
        // A frame's font would pass to the controls inside it: only its title turns bold.
        control->setStyleSheet(bold ? "QGroupBox { font-weight: bold; }" : QString());
        return;
    }
    QFont f = control->font();
    f.setBold(bold);
    control->setFont(f);
}

bool IsCaptionBold(const QWidget* control) {
    return control && control->property("mvCaptionBold").toBool();
}

void CmdGotFocus(QWidget* button) {
    SetCaptionBold(button, true);
}
void CmdLostFocus(QWidget* button) {
    SetCaptionBold(button, false);
}
void CmdMouseMove(QWidget* button) {
    SetCaptionBold(button, true);
}
void ChkGotFocus(QWidget* box) {
    SetCaptionBold(box, true);
}
void ChkLostFocus(QWidget* box) {
    SetCaptionBold(box, false);
}
void OptGotFocus(QWidget* option) {
    SetCaptionBold(option, true);
}
void OptLostFocus(QWidget* option) {
    SetCaptionBold(option, false);
}
void LblGotFocus(QWidget* label) {
    SetCaptionBold(label, true);
}
void LblLostFocus(QWidget* label) {
    SetCaptionBold(label, false);
}
void FraGotFocus(QWidget* frame) {
    SetCaptionBold(frame, true);
}
void FraLostFocus(QWidget* frame) {
    SetCaptionBold(frame, false);
}

void UnboldAllCmd(const std::vector<QWidget*>& buttons) {
    for (QWidget* b : buttons)
        if (b) SetCaptionBold(b, false);
}

namespace {

class FocusFeedback : public QObject {
public:
    FocusFeedback(QWidget* window, const std::vector<QWidget*>& controls)
        : QObject(window), m_window(window) {
        for (QWidget* c : controls)
            if (c) {
                m_controls.emplace_back(c);
                c->installEventFilter(this);
                c->setMouseTracking(true);
            }
        window->installEventFilter(this);
        window->setMouseTracking(true);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (watched == m_window) {
            if (type == QEvent::MouseMove || type == QEvent::Enter) UnboldAll();
            return false;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        if (type == QEvent::FocusIn) {
            SetCaptionBold(w, true);
        } else if (type == QEvent::FocusOut) {
            SetCaptionBold(w, false);
        } else if (type == QEvent::Enter || type == QEvent::MouseMove) {
            UnboldAll();
            SetCaptionBold(w, true);
        }
        return false;
    }

private:
    void UnboldAll() {
        for (auto& c : m_controls)
            if (c) SetCaptionBold(c, false);
    }
    QWidget* m_window;
    std::vector<QPointer<QWidget>> m_controls;
};

void SetBackground(QWidget* control, QPalette::ColorRole from) {
    QPalette p = control->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(from));
    control->setPalette(p);
}

} // namespace

void InstallFocusFeedback(QWidget* window, const std::vector<QWidget*>& controls) {
    new FocusFeedback(window, controls);
}

// ---- Enable and disable ----

void DisableCbo(QWidget* combo) {
    SetBackground(combo, QPalette::Button);
    combo->setEnabled(false);
}
void EnableCbo(QWidget* combo) {
    SetBackground(combo, QPalette::Base);
    combo->setEnabled(true);
}
void DisableLst(QWidget* list) {
    SetBackground(list, QPalette::Button);
    list->setEnabled(false);
}
void DisableTxt(QWidget* text) {
    SetBackground(text, QPalette::Button);
    text->setEnabled(false);
}
void EnableTxt(QWidget* text) {
    SetBackground(text, QPalette::Base);
    text->setEnabled(true);
}
void DisableCmd(QWidget* button) {
    button->setEnabled(false);
    SetCaptionBold(button, true);
}
void EnableCmd(QWidget* button) {
    SetCaptionBold(button, false);
    button->setEnabled(true);
}

bool SetFocusIfEnabled(QWidget* control) {
    if (!control || !control->isEnabled()) return false;
    control->setFocus();
    return true;
}
bool SetFocusCbo(QWidget* combo) {
    return SetFocusIfEnabled(combo);
}
bool SetFocusCmd(QWidget* button) {
    return SetFocusIfEnabled(button);
}
bool SetFocusOpt(QWidget* option) {
    return SetFocusIfEnabled(option);
}
bool SetFocusTxt(QWidget* text) {
    return SetFocusIfEnabled(text);
}

// ---- Text and list operations ----

void SelectAllTxt(QLineEdit* text) {
    text->setSelection(0, int(text->text().size()));
}

void SelectAllCbo(QComboBox* combo) {
    if (QLineEdit* e = combo->lineEdit()) e->setSelection(0, int(e->text().size()));
}

void ToggleCboSelect(QComboBox* combo) {
    QLineEdit* e = combo->lineEdit();
    if (!e) return;
    if (e->hasSelectedText()) {
        e->deselect();
        e->setCursorPosition(int(e->text().size()));
    } else {
        e->setSelection(0, int(e->text().size()));
    }
}

void SetTxtMaxLength(QLineEdit* text, int length) {
    text->setMaxLength(length > 0 ? length : 32767);
}

namespace {
NumberReader& Reader() {
    static NumberReader reader;
    return reader;
}
} // namespace

void SetTypedNumberReader(NumberReader reader) {
    Reader() = std::move(reader);
}

double DefaultValEdit(const QString& typed) {
    QString text = typed;
    text.remove('%');
    text.remove('$');
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith('(') && text.endsWith(')') && text.size() >= 2) {
        negative = true;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    if (vb::Val(text) == 0) return 0;
    bool ok = false;
    double value = QLocale::system().toDouble(text, &ok);
    if (!ok) value = QLocale::c().toDouble(text, &ok);
    if (!ok) {
        vb::MsgBox(QString("Invalid number") + kCrLf + typed, vb::vbOKOnly);
        return 0;
    }
    return negative ? -value : value;
}

double TxtNumberValue(const QLineEdit* text) {
    return Reader() ? Reader()(text->text()) : DefaultValEdit(text->text());
}

void FillCboFromArray(QComboBox* combo, const QStringList& items) {
    combo->clear();
    for (const QString& item : items)
        if (!item.isEmpty()) combo->addItem(item);
}

int CboIndexOfText(const QComboBox* combo) {
    if (combo->currentIndex() >= 0 &&
        (!combo->isEditable() || combo->currentText() == combo->itemText(combo->currentIndex())))
        return combo->currentIndex();
    const QString text = combo->currentText();
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text) return i;
    return -1;
}

void PushComboHistory(const QComboBox* combo, const QString& entry, std::vector<QString>& history) {
    if (history.empty()) return;
    for (auto& h : history)
        h.clear();
    history[0] = entry;
    size_t next = 1;
    for (int i = 0; i < combo->count() && next < history.size(); ++i) {
        const QString item = combo->itemText(i);
        if (item == entry) continue;
        history[next++] = item;
    }
}

void FindListPrefix(const QString& text, QListWidget* list) {
    if (!text.isEmpty())
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
                list->setCurrentRow(i);
                return;
            }
    list->setCurrentRow(-1);
}

void SetCboDropHeight(QComboBox* combo, long heightPixels) {
    if (qobject_cast<QGroupBox*>(combo->parentWidget())) return;
    const int row = std::max(1, combo->view() ? combo->view()->sizeHintForRow(0) : combo->height());
    combo->setMaxVisibleItems(std::max(1, int(heightPixels / std::max(1, row))));
}

void AlignCmdRight(QWidget* button, long right, long top) {
    const long width = ToTwips(button->width());
    button->move(ToPixels(right - 120 - width), ToPixels(top));
}

void SetItemsVisible(const std::vector<QWidget*>& controls, bool visible) {
    for (size_t i = 1; i < controls.size(); ++i)
        if (controls[i]) controls[i]->setVisible(visible);
}

// ---- Key handling ----

int UCaseKeyAscii(int key) {
    return key > 0 ? QChar(key).toUpper().unicode() : key;
}
int LCaseKeyAscii(int key) {
    return key > 0 ? QChar(key).toLower().unicode() : key;
}
int UCaseKeyByOption(int key) {
    return SysSettings[96] != 0 ? key : UCaseKeyAscii(key);
}

bool HomeEndJumpsField(int shift) {
    if (shift == 4) return true;
    QWidget* active = QApplication::focusWidget();
    if (!active) return true;
    if (qobject_cast<QLineEdit*>(active) || qobject_cast<QTextEdit*>(active) ||
        qobject_cast<QPlainTextEdit*>(active) || qobject_cast<QComboBox*>(active) ||
        qobject_cast<QAbstractSpinBox*>(active))
        return false;
    return true;
}

void KeyDownPrintForm(int key, int shift) {
    if (key == 80 && shift == 6) {
        if (QWidget* w = QApplication::activeWindow()) PrintFormRetry(w);
    }
}

void PrintFormRetry(QWidget* window) {
    bool printed = false;
    if (desk::PrintWithoutPrinter(window->windowTitle(),
                                  [window](QPrinter& printer) {
                                      return desk::PrintImage(printer, desk::GrabWindowImage(window));
                                  },
                                  printed))
        return;
    for (;;) {
        const desk::PrintResult r = desk::PrintWindowImage(window);
        if (r.ok) return;
        desk::SetHourglass(false);
        const QString description = r.errorText.isEmpty() ? vb::ErrorDescription(r.errorNumber) : r.errorText;
        const int answer = vb::MsgBox("Error:" + vb::Str(r.errorNumber) + " " + description + kCrLf +
                                          "Printing form: " + window->windowTitle(),
                                      vb::vbAbortRetryIgnore | vb::vbDefaultButton1);
        if (answer != vb::vbRetry) return;
    }
}

void KeyAltLOpensList(int& key, int& shift) {
    if (key == 76 && shift == 4) {
        desk::SendKeys("+{F4}");
        key = 0;
        shift = 0;
    }
}

void CboDropDownFix() {
    if (!IsWinNT()) SendShiftF4();
}
void SendAltDown() {
    desk::SendKeys("%{DOWN}");
}
void SendShiftF4() {
    desk::SendKeys("+{F4}");
}

void NumericCboKeyPress(int& key, QComboBox* combo, int maxLength) {
    if (key == 32 || key == 8) return;
    QLineEdit* edit = combo->lineEdit();
    const QString text = combo->currentText();
    if (key >= '0' && key <= '9') {
        const int selected = edit ? int(edit->selectedText().size()) : 0;
        if (text.size() >= maxLength && selected != maxLength) {
            key = 0;
            BeepOnce();
        }
        return;
    }
    int step = 0;
    if (key == '+' || key == '.' || key == '=' || key == '>') step = 1;
    if (key == ',' || key == '-' || key == '<' || key == '_') step = -1;
    if (step != 0) {
        const QString next = vb::NumberText(vb::Val(text) + step);
        combo->setEditText(next);
        if (edit) edit->setSelection(0, int(next.size()));
        key = 0;
        return;
    }
    if (key == 27) {
        key = 0;
        return;
    }
    if (key == 3 || key == 22) return;
    DigitKeyFilter(key);
}

void DigitKeyFilter(int& key) {
    if (key < '0' || key > '9') {
        key = 0;
        BeepOnce();
    }
}

// ---- Other services ----

void WaitSeconds(double seconds) {
    vb::Pause(seconds);
}

void DoEventsIfInput() {
    static double last = -1;
    const double now = vb::Timer();
    if (last >= 0 && now >= last && now - last < 0.05) return;
    last = now;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool IsWinNT() {
    return true;
}

namespace {

// Menus, tool tips and combo pop-ups are parts of windows, not windows.
bool IsForm(QObject* o) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !w->isWindow()) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// The collection of loaded windows in load order: a window is noted at the first event it
// gets as a window (its constructor adding children sends the first ones).
class FormsCollection : public QObject {
public:
    QList<QPointer<QWidget>> forms;
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::ChildAdded:
        case QEvent::WindowTitleChange:
        case QEvent::Show:
        case QEvent::Polish:
        case QEvent::ParentChange:
            Note(o);
            break;
        default:
            break;
        }
        return false;
    }
    void Note(QObject* o) {
        if (!o->isWidgetType() || !IsForm(o)) return;
        auto* w = static_cast<QWidget*>(o);
        for (const auto& f : forms)
            if (f == w) return;
        forms.append(QPointer<QWidget>(w));
    }
};

FormsCollection* Collection() {
    static FormsCollection* collection = nullptr;
    if (!collection && qApp) {
        collection = new FormsCollection;
        collection->setParent(qApp);
        qApp->installEventFilter(collection);
    }
    return collection;
}

void InstallFormsCollection() {
    Collection();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFormsCollection)

QList<QWidget*> LoadedForms() {
    QList<QWidget*> result;
    FormsCollection* c = Collection();
    if (!c) return result;
    // Windows made before the collection existed join it now (in the toolkit's order).
    for (QWidget* w : QApplication::topLevelWidgets())
        c->Note(w);
    c->forms.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
    for (const auto& f : c->forms)
        if (f && f->isWindow()) result.append(f.data());
    return result;
}

void UnloadAllForms(QWidget* keep) {
    WaitSeconds(0.1);
    const QString keepCaption = keep ? keep->windowTitle() : QString();
    // Unloaded windows stay out of the collection even when they are only hidden.
    QList<QPointer<QWidget>> unloaded;
    auto open = [&] {
        QList<QWidget*> forms = LoadedForms();
        forms.removeIf([&](QWidget* w) {
            for (const auto& u : unloaded)
                if (u == w) return true;
            return false;
        });
        return forms;
    };
    QList<QWidget*> forms = open();
    int index = int(forms.size()) - 1;
    QWidget* noted = nullptr;
    int notedIndex = -1, notedCount = -1;
    while (index >= 0 && index < forms.size()) {
        QWidget* w = forms[index];
        if (keep && w->windowTitle() == keepCaption) {
            --index;
            continue;
        }
        const int before = int(forms.size());
        QPointer<QWidget> guard(w);
        // A hidden window gets its close event too (close() alone skips a hidden window).
        QCloseEvent event;
        QCoreApplication::sendEvent(w, &event);
        if (guard && event.isAccepted()) {
            guard->hide();
            unloaded.append(guard);
            if (guard->testAttribute(Qt::WA_DeleteOnClose)) guard->deleteLater();
        }
        forms = open();
        if (forms.size() > 1) {
            index = int(forms.size()) - 1;
            if (forms[index] == noted && index == notedIndex && forms.size() == notedCount) break;
            noted = forms[index];
            notedIndex = index;
            notedCount = int(forms.size());
        }
        if (forms.size() >= before) break;
    }
}

QString ClipboardGetText() {
    return desk::ClipboardGetText();
}

int SaveStatusBarSetting(const QString& section, bool shown) {
    return WriteQMWinIni(section, "StatusBar", IniFromBool(shown ? 1 : 0));
}

bool LoadStatusBarSetting(const QString& section, const QString& defaultText) {
    QString text = ReadQMWinIni(section, "StatusBar");
    if (text.trimmed().isEmpty()) text = defaultText;
    return BoolFromIni(text);
}

bool HandOverFnKey(QEvent* event, const std::function<void(QKeyEvent*)>& press,
                   const std::function<void(QKeyEvent*)>& release) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 && key->key() != Qt::Key_F3) return false;
    (event->type() == QEvent::KeyPress ? press : release)(key);
    return true;
}

} // namespace mv
