/*
 * Gives dialogs shared answers to key presses and focus changes. Apart from TypedChar, which
 * PressAccelKey builds on, the functions report whether they took the event, so a dialog can try
 * them in turn and handle the rest itself. What must last between events, the latch and the text
 * at focus, belongs to the caller.
 */
#include "ui/toolkit/dialog_keys.h"

#include "shell/forms.h"
#include "shell/strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace mv {

int TypedChar(const QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return 0;
    const QString text = event->text();
    // Keys such as the arrows give no text, and Enter, Tab and Escape give control characters
    // below 32; neither kind counts as typed.
    if (text.size() != 1 || text.at(0).unicode() < 32) return 0;
    return text.at(0).unicode();
}

bool NoteFnKeyPress(FnKeyLatch& latch, const QKeyEvent* event, Qt::KeyboardModifiers voidedBy) {
    if ((event->key() != Qt::Key_F1 && event->key() != Qt::Key_F3) || event->isAutoRepeat()) return false;
    if (event->modifiers() & voidedBy)
        latch.Clear();
    else
        latch.Press(event->key());
    return true;
}

bool PrintFormOnKey(const QKeyEvent* event) {
    // The modifiers must match exactly, so the same key with Shift held as well is not taken.
    if (event->key() != Qt::Key_P || event->modifiers() != (Qt::ControlModifier | Qt::AltModifier)) return false;
    KeyDownPrintForm(80, 6);
    return true;
}

AccelKeyResult PressAccelKey(const QKeyEvent* event, const std::vector<QCheckBox*>& checks,
                             const std::vector<QPushButton*>& buttons) {
    AccelKeyResult result;
    const int typed = TypedChar(event);
    if (typed == 0) return result;
    // Set before the search, so the caller learns the letter even when no control takes it.
    result.key = UCaseKeyAscii(typed);
    // Check boxes are searched first, so one that shares its letter with a button wins.
    for (QCheckBox* check : checks)
        if (check && AccelKeyOf(check) == result.key) {
            check->toggle();
            check->setFocus();
            result.handled = true;
            return result;
        }
    for (QPushButton* button : buttons)
        if (button && button->isVisible() && AccelKeyOf(button) == result.key) {
            button->click();
            result.handled = true;
            return result;
        }
    return result;
}

// focusText must be the same string from one event to the next: it is filled when the focus comes
// and compared on a later Escape.
bool LabelledFieldEvent(QLineEdit* field, QWidget* label, const QEvent* event, QString& focusText,
                        const std::function<void()>& up, const std::function<void()>& down) {
    if (event->type() == QEvent::FocusIn) {
        LblGotFocus(label);
        field->selectAll();
        focusText = field->text();
    } else if (event->type() == QEvent::FocusOut) {
        LblLostFocus(label);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down) {
            down();
            return true;
        }
        if (key == Qt::Key_Up) {
            up();
            return true;
        }
        // Escape is taken only while the text differs. Once the old text is back, a second Escape
        // returns false and is left for the dialog.
        if (key == Qt::Key_Escape && field->text() != focusText) {
            field->setText(focusText);
            return true;
        }
    }
    return false;
}

bool TakeHelpOrEnterKey(QKeyEvent* event, const std::function<void()>& help) {
    if (event->key() == Qt::Key_F1) {
        help();
        event->accept();
        return true;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return true;
    }
    return false;
}

} // namespace mv
