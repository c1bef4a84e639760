/*
 * Shows a column of radio buttons and takes one choice by mouse, focus or accelerator key. While
 * an option or button has the focus, its keys pass through the event filter first, and
 * keyPressEvent gets what is left over. OK, Cancel and closing the window all record their outcome
 * in the Tag of the OK button, where it stays readable after the window is hidden. Positions are
 * computed by hand in resizeEvent, without a Qt layout.
 */
#include "ui/toolkit/frmOptionBox.h"

#include "platform/desktop/typed_ahead.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/strings.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/dialog_keys.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace mv {

frmOptionBox::frmOptionBox(QWidget* parent) : QDialog(parent) {
    desk::MarkAsBox(this);
    setObjectName(QStringLiteral("frmOptionBox"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetFormBorderStyle(this, 3);
    for (int i = 0; i < 21; ++i) {
        optButton[i] = new QRadioButton(this);
        optButton[i]->setObjectName(QStringLiteral("optButton_%1").arg(i));
        optButton[i]->installEventFilter(this);
    }
    // Element 0 is a placeholder, so that the captions line up with button numbers that start at
    // 1.
    const char* captions[] = {"", "O&K", "Cancel", "&Help"};
    NewCommandButtons(this, cmdOptionBox, QStringLiteral("cmdOptionBox"), captions, 1);
    for (int i = 1; i <= 3; ++i)
        cmdOptionBox[i]->installEventFilter(this);
    cmdOptionBox[1]->setDefault(true);
    cmdOptionBox[1]->setProperty("Tag", QString());
    // OK() writes "False" and this line's handler then replaces it with "1". A double-click on an
    // option calls OK() directly and leaves "False", so a reader of the tag may test only for
    // "True".
    connect(cmdOptionBox[1], &QPushButton::clicked, this, [this] {
        OK();
        cmdOptionBox[1]->setProperty("Tag", QStringLiteral("1"));
    });
    connect(cmdOptionBox[2], &QPushButton::clicked, this, [this] { Cancel(); });
    connect(cmdOptionBox[3], &QPushButton::clicked, this, [this] { Help(); });
    std::vector<QWidget*> feedback{cmdOptionBox[1], cmdOptionBox[2], cmdOptionBox[3]};
    for (auto* opt : optButton)
        feedback.push_back(opt);
    InstallFocusFeedback(this, feedback);
    MoveForm(this, FormLeft(this), FormTop(this), 6120, 5250);
}

frmOptionBox::~frmOptionBox() = default;

// Hiding ends a running exec() loop only after this handler has returned, so a tag written after
// hide() is still in time.
void frmOptionBox::OK() {
    hide();
    cmdOptionBox[1]->setProperty("Tag", QStringLiteral("False"));
}

void frmOptionBox::Cancel() {
    hide();
    cmdOptionBox[1]->setProperty("Tag", QStringLiteral("True"));
}

void frmOptionBox::Help() {
    CallHelpForm(this);
    if (cmdOptionBox[1]->isEnabled()) cmdOptionBox[1]->setFocus();
}

// Tries a typed letter or digit against the options first, then against H for Help and K for OK.
// An option with the accelerator K therefore wins over the OK button. A match is used up even when
// the option cannot take the focus, in which case it is not checked.
bool frmOptionBox::HotKey(QKeyEvent* event) {
    const int typed = TypedChar(event);
    if (!QChar(typed).isLetterOrNumber()) return false;
    const QChar letter = QChar(UCaseKeyAscii(typed));
    for (auto* opt : optButton) {
        if (AccelLetterOf(opt->text()) == letter) {
            if (SetFocusOpt(opt)) opt->setChecked(true);
            return true;
        }
    }
    if (letter == QLatin1Char('H')) {
        Help();
        return true;
    }
    if (letter == QLatin1Char('K') && cmdOptionBox[1]->isEnabled()) {
        cmdOptionBox[1]->click();
        return true;
    }
    return false;
}

bool frmOptionBox::eventFilter(QObject* watched, QEvent* event) {
    auto* opt = qobject_cast<QRadioButton*>(watched);
    // An option given the focus is selected (not when the window itself comes forward).
    if (opt && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
        opt->setChecked(true);
    // A double-click both chooses the option and accepts the dialog, but has no such effect while
    // OK is disabled.
    if (opt && event->type() == QEvent::MouseButtonDblClick && cmdOptionBox[1]->isEnabled()) {
        opt->setChecked(true);
        OK();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Home and End are caught here before the radio button sees them, and count only when an
        // option has the focus.
        if (key->key() == Qt::Key_Home && opt) {
            if (SetFocusOpt(optButton[0])) optButton[0]->setChecked(true);
            return true;
        }
        if (key->key() == Qt::Key_End && opt) {
            // Scans down from the last slot, since slots without text count as unused. With texts
            // in slots 0 to 4, End lands on slot 4.
            for (int i = 20; i >= 0; --i)
                if (!optButton[i]->text().isEmpty()) {
                    if (SetFocusOpt(optButton[i])) optButton[i]->setChecked(true);
                    break;
                }
            return true;
        }
        if (HotKey(key)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmOptionBox::keyPressEvent(QKeyEvent* event) {
    if (PrintFormOnKey(event)) return;
    // Enter on the numeric keypad carries KeypadModifier, so that modifier has to count as plain
    // too.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        return Cancel();
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        if (plain && cmdOptionBox[1]->isEnabled()) return cmdOptionBox[1]->click();
        return;
    case Qt::Key_F1:
        if (plain) return Help();
        break;
    case Qt::Key_Home:
        if (SetFocusOpt(optButton[0])) optButton[0]->setChecked(true);
        return;
    case Qt::Key_End:
        for (int i = 20; i >= 0; --i)
            if (!optButton[i]->text().isEmpty()) {
                if (SetFocusOpt(optButton[i])) optButton[i]->setChecked(true);
                return;
            }
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void frmOptionBox::closeEvent(QCloseEvent* event) {
    // The tag is touched only while the window is still showing. Closing it after OK has hidden it
    // must not turn the answer into a cancel.
    if (isVisible()) cmdOptionBox[1]->setProperty("Tag", QStringLiteral("True"));
    QDialog::closeEvent(event);
}

void frmOptionBox::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Each option a row of 240 twips, or the font's height when that is taller.
    const int pitch = std::max(TwipsToPx(240), optButton[0]->sizeHint().height());
    int shown = 0;
    for (int i = 0; i < 21; ++i) {
        QRadioButton* opt = optButton[i];
        // An option may carry its own indent and width in twips as the properties mvIndent and
        // mvWidth. Without them it starts at 105 and is 1188 wide, cut to the room left in the
        // window.
        const int left = opt->property("mvIndent").isValid() ? TwipsToPx(opt->property("mvIndent").toInt())
                                                             : TwipsToPx(105);
        const int w = opt->property("mvWidth").isValid() ? TwipsToPx(opt->property("mvWidth").toInt())
                                                         : TwipsToPx(1188);
        opt->setGeometry(left, TwipsToPx(120) + pitch * i, std::min(w, std::max(1, width() - left)), pitch);
        // Ends as the position of the last option not hidden, plus one. A hidden option in the
        // middle keeps its empty row: with 0, 1 and 4 showing, room for five rows is reserved.
        if (!opt->isHidden()) shown = i + 1;
    }
    const QSize size = CommandButtonSize(cmdOptionBox[1]);
    const int minH = TwipsToPx(120) + pitch * shown + TwipsToPx(120) + size.height();
    if (height() < minH) {
        // Growing the window brings another resize event, and that one places the buttons. Going
        // on here would place them for the old height.
        resize(width(), minH);
        return;
    }
    PlaceOkCancelHelp(cmdOptionBox, width(), height() - size.height(), size);
}

} // namespace mv
