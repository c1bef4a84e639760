#pragma once
// Services every window shares: geometry kept in QMWIN.INI (in twips) with the fit to the
// screen and to other monitors, focus and hover feedback (bold captions), enabling and
// disabling entry controls, text and list helpers, key handling, a wait that keeps the
// windows alive, unloading all windows at exit, the clipboard and the status-bar setting.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <qnamespace.h>

#include <functional>
#include <vector>

class QAbstractButton;
class QEvent;
class QKeyEvent;
class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;

namespace mv {

// Screen measures are twips: 15 to the pixel.
constexpr int TwipsPerPixel = 15;
// A measure in twips as whole pixels, rounded.
constexpr int TwipsToPx(int twips) {
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

// ---- The monitor list of the multi-monitor tests ----
// What the tests ask of a monitor list (the toolkit's clsScreens answers the same
// questions; start-up installs it). Monitors are numbered from 1; count is one more than
// the number of monitors, as that class reports it.
struct MonitorQuery {
    std::function<int(bool enabledOnly)> count;
    std::function<bool(int)> Enabled;
    std::function<int(int)> MonitorLeft, MonitorTop, MonitorWidth, MonitorHeight;
};
using MonitorQueryFactory = std::function<MonitorQuery()>;
// The desktop's monitor list, asked once when the query is made.
MonitorQuery DesktopMonitorQuery();
// Installs the maker of a new list for each test; an empty function restores the default.
void SetMonitorQueryFactory(MonitorQueryFactory factory);
MonitorQuery NewMonitorQuery();

// ---- Window geometry ----
// The primary screen's size in twips (from the desktop's monitor list).
long ScreenWidthTwips();
long ScreenHeightTwips();
// A window's place in twips: left and top of its frame, width and height of its inside (what
// the window manager adds around it is never counted, so a stored place comes back the same).
long FormLeft(const QWidget* window);
long FormTop(const QWidget* window);
long FormWidth(const QWidget* window);
long FormHeight(const QWidget* window);
// Moves and sizes a window by the measures above, in twips.
void MoveForm(QWidget* window, double left, double top, double width, double height);
// Puts a window's frame (title bar included) at the point, in pixels, whether or not the
// window manager has framed it yet.
void PlaceFrame(QWidget* window, QPoint at);
// Where the window's frame stands, or the place asked for it while the window manager has yet
// to frame it there.
QPoint FramePlace(const QWidget* window);
// Where a window's frame goes for its frame's top left at `at` and its inside of `size` to
// keep its title bar on a monitor (pixels).
QPoint KeptOnAScreen(QPoint at, QSize size);
// Where a window's frame goes for its frame's top left at `at` to be on the monitor it opens on
// (pixels): unchanged when the frame lies wholly on the monitors' work areas; else moved in until
// it does, a sizable window larger than the work area made as large as it first.
QPoint FittedOnAScreen(QWidget* window, QPoint at);
// The work area of the monitor a window placed at `at` is on (the nearest one); empty when no
// monitor is known.
QRect ScreenAreaOf(QPoint at, QSize size);
// Where a later copy of the program opens a window the first copy opens at `at`: a step down
// and to the right, kept wholly on the screen when the first copy's window is (a step the
// other way at the right and bottom edges; a sizable window as large as the screen is made a
// step smaller instead).
QPoint CopyPlace(QPoint at, int shift, QWidget* window);

// The size a window was built with (taken the first time it is asked, unless set).
void SetDesignSize(QWidget* window, long widthTwips, long heightTwips);
long DesignWidth(QWidget* window);
long DesignHeight(QWidget* window);

// Several copies of the program on the same window settings (users of one server on one
// desktop): each copy claims the lowest free number in the settings folder for its run, and
// every window of copy n opens shifted n steps down and right of its stored place (stored
// places stay those of the first copy). Returns the number claimed, 0 for the first copy; an
// empty folder lets the number claimed before go.
int ClaimProgramCopy(const QString& folder);
// Pixels a window of this copy is shifted by (0 until a later copy is claimed).
int ProgramCopyShift();

// Restores the window from its section ("Top", "Left", "Height", "Width").
void LoadFormPosition(const QString& section, QWidget* window, bool fill, bool centre);
// Unless the window is minimised, writes "Top", "Left", "Height" and "Width"; a maximised
// window is written as one at least as large as the screen at its top left (which the next
// LoadFormPosition maximises).
void SaveFormPosition(const QString& section, QWidget* window);
void CentreForm(QWidget* window);
// The place CentreForm gives the window.
QPoint CentredPlace(const QWidget* window);
// 0 none, 1 fixed single, 2 sizable, 3 fixed dialog, 4 fixed tool window, 5 sizable tool
// window. A window states its style with SetFormBorderStyle; otherwise a window of fixed
// size is a fixed dialog and any other window sizable.
int FormBorderStyle(const QWidget* window);
void SetFormBorderStyle(QWidget* window, int style);
// The multi-monitor tests of LoadFormPosition (saved measures in twips).
bool LeftOnOtherMonitor(long left, long width);
bool TopOnOtherMonitor(long top, long height);
QString TextBeforeDash(const QString& text);
bool IsActiveForm(const QWidget* window);

// ---- Focus and hover feedback ----
void SetCaptionBold(QWidget* control, bool bold);
bool IsCaptionBold(const QWidget* control);
void CmdGotFocus(QWidget* button);
void CmdLostFocus(QWidget* button);
void CmdMouseMove(QWidget* button);
void ChkGotFocus(QWidget* box);
void ChkLostFocus(QWidget* box);
void OptGotFocus(QWidget* option);
void OptLostFocus(QWidget* option);
void LblGotFocus(QWidget* label);
void LblLostFocus(QWidget* label);
void FraGotFocus(QWidget* frame);
void FraLostFocus(QWidget* frame);
void UnboldAllCmd(const std::vector<QWidget*>& buttons);
// Wires the feedback: each control's caption bold while it has the focus; the pointer over
// one makes every caption of the group normal and then that one bold; the pointer over the
// window's background makes them all normal.
void InstallFocusFeedback(QWidget* window, const std::vector<QWidget*>& controls);

// ---- Enable and disable ----
void DisableCbo(QWidget* combo);
void EnableCbo(QWidget* combo);
void DisableLst(QWidget* list);
void DisableTxt(QWidget* text);
void EnableTxt(QWidget* text);
void DisableCmd(QWidget* button);
void EnableCmd(QWidget* button);
// Focus only to an enabled control; true when the focus was given.
bool SetFocusIfEnabled(QWidget* control);
bool SetFocusCbo(QWidget* combo);
bool SetFocusCmd(QWidget* button);
bool SetFocusOpt(QWidget* option);
bool SetFocusTxt(QWidget* text);

// ---- Text and list operations ----
void SelectAllTxt(QLineEdit* text);
void SelectAllCbo(QComboBox* combo);
void ToggleCboSelect(QComboBox* combo);
void SetTxtMaxLength(QLineEdit* text, int length);
// The number a typed text stands for (see ValEdit); replaceable by the toolkit's reader.
double TxtNumberValue(const QLineEdit* text);
using NumberReader = std::function<double(const QString&)>;
void SetTypedNumberReader(NumberReader reader);
// The reader used until another is set: "%" and "$" removed, parentheses negative, a
// leading 0 (or no number) gives 0, a text that is no number shows "Invalid number".
double DefaultValEdit(const QString& text);
void FillCboFromArray(QComboBox* combo, const QStringList& items);
int CboIndexOfText(const QComboBox* combo);
// Element 0 the new entry, then the combo's items (without the new entry) while room is left.
void PushComboHistory(const QComboBox* combo, const QString& entry, std::vector<QString>& history);
void FindListPrefix(const QString& text, QListWidget* list);
// Height of the drop-down list in pixels; nothing for a combo box inside a frame.
void SetCboDropHeight(QComboBox* combo, long heightPixels);
// Right edge 120 twips left of `right`, at `top` (twips, in the parent).
void AlignCmdRight(QWidget* button, long right, long top);
// Members 1 to the count (element 0 and missing members are skipped).
void SetItemsVisible(const std::vector<QWidget*>& controls, bool visible);

// ---- Key handling (classic key codes and shift states: 1 Shift, 2 Ctrl, 4 Alt) ----
int UCaseKeyAscii(int key);
int LCaseKeyAscii(int key);
int UCaseKeyByOption(int key);
bool HomeEndJumpsField(int shift);
void KeyDownPrintForm(int key, int shift);
void PrintFormRetry(QWidget* window);
void KeyAltLOpensList(int& key, int& shift);
void CboDropDownFix();
void SendAltDown();
void SendShiftF4();
void NumericCboKeyPress(int& key, QComboBox* combo, int maxLength);
void DigitKeyFilter(int& key);

// F1 (Help) and F3 (OK) act when the key is released, and only when it was pressed in the
// same window, so the release of a key that opened or closed another window does nothing.
class FnKeyLatch {
public:
    // Notes the press of F1 or F3 (any other key clears the note).
    void Press(int qtKey) { m_key = qtKey == Qt::Key_F1 || qtKey == Qt::Key_F3 ? qtKey : 0; }
    void Clear() { m_key = 0; }
    bool Pending() const { return m_key != 0; }
    // A release of the noted key clears the note and runs onF1 or onF3; true when one ran.
    bool Release(int qtKey, const std::function<void()>& onF1, const std::function<void()>& onF3) {
        if (m_key == 0 || qtKey != m_key) return false;
        m_key = 0;
        (qtKey == Qt::Key_F1 ? onF1 : onF3)();
        return true;
    }
    // A window's filter saw a key released: while a press is noted, F1's or F3's release runs
    // as Release does, and the other one's drops the note without acting. True when taken.
    bool TakeRelease(int qtKey, const std::function<void()>& onF1, const std::function<void()>& onF3) {
        if ((qtKey != Qt::Key_F1 && qtKey != Qt::Key_F3) || !Pending()) return false;
        if (!Release(qtKey, onF1, onF3)) Clear();
        return true;
    }

private:
    int m_key = 0;
};
// In a dialog's event filter: a press or release of F1 or F3 goes to the dialog's own key
// handlers wherever the focus is; true when the event was one of them.
bool HandOverFnKey(QEvent* event, const std::function<void(QKeyEvent*)>& press,
                   const std::function<void(QKeyEvent*)>& release);

// ---- Other services ----
void WaitSeconds(double seconds);
// Lets pending events run, at most every 50 ms of the program's clock: the platform offers no
// cheap "is input pending" test, so loops that call it often pay for the event loop rarely.
void DoEventsIfInput();
bool IsWinNT();
// The program's collection of loaded windows (top-level windows and dialogs, hidden ones
// included) in the order they were loaded.
QList<QWidget*> LoadedForms();
void UnloadAllForms(QWidget* keep);
// The clipboard's text (setting and clearing it: ClipboardSetText and ClipboardClear of the
// toolkit's services, over the desktop clipboard).
QString ClipboardGetText();
int SaveStatusBarSetting(const QString& section, bool shown);
bool LoadStatusBarSetting(const QString& section, const QString& defaultText);
inline void FormLoadStub(QWidget*) {}
inline void UserProfileStub() {}
inline void ControlFocusStub(QWidget*) {}
inline int AccessFamilySettingsStub() {
    return 0;
}

} // namespace mv
