/*
 * Runs two question boxes whose buttons record an answer in the public tag and then close the
 * dialog. A typed key and a mouse click share one path: OnKey turns the key into a button click,
 * the click calls Answer, and Answer sets tag before done ends the modal loop. The title bar's
 * close button goes through reject and leaves tag empty. ShowAlertB3 drives the first box from
 * measuring the text to reading tag, while the second only offers its controls to a caller and
 * stores its place when it closes. Both lay their buttons out again in resizeEvent.
 */
#include "shell/frmAlertB3.h"

#include "platform/desktop/keys.h"
#include "platform/desktop/typed_ahead.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/strings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <initializer_list>

namespace mv {

namespace {

// Rounds to the nearest pixel: a button's 972 by 372 twips are 64.8 by 24.8 pixels and become 65
// by 25.
int Px(double twips) {
    return int(std::lround(twips / TwipsPerPixel));
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                        int width = 972, int height = 372) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Buttons in a QDialog are auto-default otherwise, and the focused one would then take Enter
    // from the button chosen with setDefault.
    b->setAutoDefault(false);
    b->setGeometry(Px(left), Px(top), Px(width), Px(height));
    return b;
}

QFont AlertFont(QFont f) {
    f.setPointSizeF(9.75);
    return f;
}

// Includes the window manager's borders. Until the window is framed this equals the inside width,
// so the resize code then sees no extra.
int OuterWidth(const QWidget* w) {
    return w->frameGeometry().width();
}

// An alert's keys: Esc presses `cancel`; a letter typed without Alt presses the first button
// whose access key it is. True when a button was pressed; `letter` gets the upper-case letter
// typed (0 when the key typed none).
bool PressAlertButton(const QKeyEvent& event, QPushButton* cancel, std::initializer_list<QPushButton*> buttons,
                      int& letter) {
    letter = 0;
    if (event.key() == Qt::Key_Escape) {
        cancel->click();
        return true;
    }
    // Alt with a letter is left to Qt's own handling of the "&" shortcuts in the captions.
    if (event.modifiers() & Qt::AltModifier) return false;
    const int key = UCaseKeyAscii(event.text().isEmpty() ? 0 : event.text().at(0).unicode());
    if (key < 'A' || key > 'Z') return false;
    // Set before the search, so that a caller told false can still try the letter on controls that
    // are not in the list.
    letter = key;
    // The first match wins, so the order of the list decides between buttons that share an access
    // key.
    for (QPushButton* b : buttons)
        if (AccelKeyOf(b) == key) {
            b->click();
            return true;
        }
    return false;
}

} // namespace

void MeasureAlertText(const QString& message, int minWidth, int& top, int& left, int& bottom, int& right) {
    QString copy = message;
    // The loop counts a line only at its line break, so the last line needs one too. An empty
    // message counts as one line of length 0.
    if (!copy.endsWith(kCrLf)) copy += kCrLf;
    int lines = 0;
    int longest = 0;
    int start = 0;
    for (;;) {
        const int at = int(copy.indexOf(kCrLf, start));
        if (at < 0) break;
        ++lines;
        longest = std::max(longest, at - start);
        start = at + 2;
    }
    int width = std::max(longest, minWidth);
    if (width > 78) width = 78;
    // Allows for word wrap when the text needs more rows than it has breaks. The test on width
    // avoids dividing by zero for an empty message with a minWidth of 0.
    if (width > 0 && double(message.size()) / width > lines)
        lines = int(vb::RoundHalfEven(double(message.size()) / width));
    // Order matters from here on: bottom is derived from top and right from left, whether those
    // were given or just computed.
    if (top == 0) top = (26 - lines) / 2;
    if (left == 0) left = (81 - width) / 2;
    if (bottom == 0) bottom = top + lines + 1;
    if (right == 0) right = left + width + 1;
}

// ---- frmAlertB3 ----

frmAlertB3::frmAlertB3(QWidget* parent) : QDialog(parent) {
    desk::MarkAsBox(this);
    setObjectName("frmAlertB3");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetFormBorderStyle(this, 2);
    // The window is still hidden, so Qt holds the resize event back until it is shown. resizeEvent
    // uses the buttons and the label, which do not exist yet at this point.
    resize(Px(6615), Px(3345));
    cmdAlertB3[1] = MakeButton(this, "cmdAlertB3_1", "O&K", 4320, 2880);
    cmdAlertB3[2] = MakeButton(this, "cmdAlertB3_2", "Cancel", 5520, 2880);
    cmdAlertB3[3] = MakeButton(this, "cmdAlertB3_3", "&B3", 108, 2880);
    cmdAlertB3[1]->setDefault(true);
    lblAlertB3 = new QLabel(this);
    lblAlertB3->setObjectName("lblAlertB3");
    lblAlertB3->setGeometry(0, Px(120), Px(1215), Px(495));
    lblAlertB3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblAlertB3->setWordWrap(true);
    lblAlertB3->setFont(AlertFont(lblAlertB3->font()));
    for (int i = 1; i <= 3; ++i)
        connect(cmdAlertB3[i], &QPushButton::clicked, this, [this, i] { Answer(QString::number(i)); });
    InstallFocusFeedback(this, {cmdAlertB3[1], cmdAlertB3[2], cmdAlertB3[3]});
    m_keys = std::make_unique<desk::KeyHook>(this, [this](QKeyEvent& e) { return OnKey(e); });
    UpdateMinimumSize();
}

// Defined here because the header only declares KeyHook, and unique_ptr needs the complete type to
// delete it.
frmAlertB3::~frmAlertB3() = default;

// Cancel also ends with Accepted, so the dialog's result does not tell the buttons apart; only tag
// does.
void frmAlertB3::Answer(const QString& value) {
    tag = value;
    done(Accepted);
}

void frmAlertB3::reject() {
    // Only the title bar's close button gets here (Esc answers Cancel): no answer.
    done(Rejected);
}

bool frmAlertB3::OnKey(QKeyEvent& event) {
    int letter = 0;
    return PressAlertButton(event, cmdAlertB3[2], {cmdAlertB3[1], cmdAlertB3[2], cmdAlertB3[3]}, letter);
}

// Leaves room for the three buttons side by side. With the widths from the constructor that is 7 +
// 65 + 65 + 65 + 32 = 234 pixels.
void frmAlertB3::UpdateMinimumSize() {
    const int minHeight = cmdAlertB3[1]->height() + Px(1440);
    const int minWidth = cmdAlertB3[3]->x() + cmdAlertB3[3]->width() + cmdAlertB3[1]->width() +
                         cmdAlertB3[2]->width() + Px(480);
    setMinimumSize(minWidth, minHeight);
}

void frmAlertB3::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int buttonTop = height() - Px(120) - cmdAlertB3[1]->height();
    lblAlertB3->resize(std::max(0, width() - lblAlertB3->x()), std::max(0, buttonTop));
    const int extra = OuterWidth(this) - width();
    // Half of the frame's extra width is taken off again. At an inside width of 441 with 16 pixels
    // of borders, Cancel starts at 457 - 80 - 8 = 369.
    const int cancelLeft = OuterWidth(this) - Px(1200) - extra / 2;
    cmdAlertB3[2]->move(cancelLeft, buttonTop);
    cmdAlertB3[1]->move(cancelLeft - Px(1200), buttonTop);
    cmdAlertB3[3]->move(cmdAlertB3[3]->x(), buttonTop);
}

int ShowAlertB3(const QString& message, const QString& thirdCaption) {
    int top = 0, left = 0, bottom = 0, right = 0;
    MeasureAlertText(message, int(thirdCaption.size()) + 34, top, left, bottom, right);
    // The question belongs over the window it is about (kept above it by the window manager),
    // as every other box; the text-screen place stands only when no window is open.
    QWidget* owner = vb::BoxOwner();
    frmAlertB3 window(owner);
    window.setWindowTitle(ProgramTitle());
    window.cmdAlertB3[3]->setText(thirdCaption);
    window.cmdAlertB3[3]->resize(Px((thirdCaption.size() + 3) * 120), window.cmdAlertB3[3]->height());
    // The minimum taken in the constructor used the placeholder's button width, so it is renewed
    // before the window is sized.
    window.UpdateMinimumSize();
    // A character cell is 120 by 240 twips, or 8 by 16 pixels. A one-line message of 20 characters
    // with the caption "&B3" measures columns 22 to 60 and rows 12 to 14, which makes the window
    // 39 * 8 = 312 by 8 * 16 = 128 pixels.
    MoveForm(&window, (left - 1) * 120.0, (top - 1) * 240.0, (right - left + 1) * 120.0,
             (bottom - top + 6) * 240.0);
    if (owner) {
        // Its frame is not known before it is shown: the owner's, from the same window
        // manager, stands for it.
        const QRect over = owner->frameGeometry();
        const QSize frame = window.size() + (over.size() - owner->size());
        // Centres frame on frame: over an owner 800 wide at x 100, a box 328 wide with its borders
        // goes to 100 + 472 / 2 = 336.
        const QPoint at(over.x() + (over.width() - frame.width()) / 2, over.y() + (over.height() - frame.height()) / 2);
        PlaceFrame(&window, KeptOnAScreen(at, window.size()));
    }
    vb::MessageBoxRequest noted;
    noted.prompt = message;
    noted.title = window.windowTitle();
    noted.titleGiven = true;
    noted.style = vb::vbOKCancel;
    // Has to come before exec, which returns only once the box is closed.
    vb::CurrentPrompter().NoteOwnBox(noted);
    window.lblAlertB3->resize(window.width(), window.lblAlertB3->height());
    window.lblAlertB3->setText(message);
    window.exec();
    bool ok = false;
    const int answer = window.tag.trimmed().toInt(&ok);
    // An empty tag does not convert, which gives the 0 for a box closed without a button.
    return ok ? answer : 0;
}

// ---- frmAlertChk ----

frmAlertChk::frmAlertChk(QWidget* parent) : QDialog(parent) {
    desk::MarkAsBox(this);
    setObjectName("frmAlertChk");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Only a minimum size is set below, so without this FormBorderStyle would report the window as
    // sizable.
    SetFormBorderStyle(this, 3);
    resize(Px(6615), Px(3345));
    lblAlertChk[1] = new QLabel(this);
    lblAlertChk[1]->setObjectName("lblAlertChk_1");
    lblAlertChk[1]->setGeometry(Px(120), 0, Px(6375), Px(495));
    lblAlertChk[1]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblAlertChk[2] = new QLabel(this);
    lblAlertChk[2]->setObjectName("lblAlertChk_2");
    lblAlertChk[2]->setGeometry(Px(120), Px(720), Px(1215), Px(495));
    lblAlertChk[2]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (int i = 1; i <= 2; ++i) {
        lblAlertChk[i]->setWordWrap(true);
        lblAlertChk[i]->setFont(AlertFont(lblAlertChk[i]->font()));
    }
    chkAlertchk = new QCheckBox("&Don't show in the future", this);
    chkAlertchk->setObjectName("chkAlertchk");
    chkAlertchk->setGeometry(Px(120), Px(2760), Px(2175), Px(495));
    cmdAlertchk[1] = MakeButton(this, "cmdAlertchk_1", "&Yes", 2280, 2880);
    cmdAlertchk[2] = MakeButton(this, "cmdAlertchk_2", "&No", 3360, 2880);
    cmdAlertchk[3] = MakeButton(this, "cmdAlertchk_3", "&Cancel", 4440, 2880);
    cmdAlertchk[4] = MakeButton(this, "cmdAlertchk_4", "&Help", 5520, 2880);
    cmdAlertchk[1]->setDefault(true);
    connect(cmdAlertchk[1], &QPushButton::clicked, this, [this] { Answer(6); });
    connect(cmdAlertchk[2], &QPushButton::clicked, this, [this] { Answer(7); });
    connect(cmdAlertchk[3], &QPushButton::clicked, this, [this] { Answer(2); });
    // Sets no answer, so the box stays open after Help.
    connect(cmdAlertchk[4], &QPushButton::clicked, this, [this] { CallHelp(windowTitle()); });
    InstallFocusFeedback(this, {cmdAlertchk[1], cmdAlertchk[2], cmdAlertchk[3], cmdAlertchk[4], chkAlertchk});
    m_keys = std::make_unique<desk::KeyHook>(this, [this](QKeyEvent& e) { return OnKey(e); });
    const int minHeight = cmdAlertchk[1]->height() + Px(960);
    // Comes to 152 + 4 * 65 + 32 = 444 pixels, so setMinimumSize widens the window from the 441
    // set above. It is taken here, before resizeEvent moves the first button.
    const int minWidth = cmdAlertchk[1]->x() + 4 * cmdAlertchk[1]->width() + Px(480);
    setMinimumSize(minWidth, minHeight);
}

frmAlertChk::~frmAlertChk() = default;

// The text keeps a leading space for the sign, so a reader must trim or convert it before
// comparing. The state of the check box is not part of it.
void frmAlertChk::Answer(int code) {
    tag = vb::Str(code);
    done(Accepted);
}

void frmAlertChk::reject() {
    done(Rejected);
}

// Answer and reject both end here, so the place is stored however the box is closed. The window
// title is the section name, so boxes with the same title share one stored place.
void frmAlertChk::done(int result) {
    SaveFormPosition(windowTitle(), this);
    QDialog::done(result);
}

bool frmAlertChk::OnKey(QKeyEvent& event) {
    int letter = 0;
    if (PressAlertButton(event, cmdAlertchk[3], {cmdAlertchk[1], cmdAlertchk[2], cmdAlertchk[3], cmdAlertchk[4]},
                         letter))
        return true;
    // Reached only when no button took the letter. The check box changes state and takes the
    // focus, and the box stays open.
    if (letter != 0 && AccelKeyOf(chkAlertchk) == letter) {
        chkAlertchk->toggle();
        chkAlertchk->setFocus();
        return true;
    }
    return false;
}

void frmAlertChk::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int buttonTop = height() - Px(120) - cmdAlertchk[3]->height();
    lblAlertChk[2]->resize(lblAlertChk[2]->width(), std::max(0, buttonTop - lblAlertChk[2]->y()));
    chkAlertchk->move(chkAlertchk->x(), buttonTop - cmdAlertchk[1]->height() - Px(240));
    const int extra = OuterWidth(this) - width();
    int left = OuterWidth(this) - Px(1200) - extra / 2;
    // Places the buttons from Help at the right edge back to Yes, 80 pixels apart; at 65 pixels
    // wide they keep a gap of 15.
    for (int i = 4; i >= 1; --i) {
        cmdAlertchk[i]->move(left, buttonTop);
        left -= Px(1200);
    }
}

} // namespace mv
