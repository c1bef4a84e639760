/*
 * Turns a dialog's key events into button presses, help and OK calls, and focus moves. KeyPressOf
 * deals with key releases itself and hands presses back, for the dialog to try on methods such as
 * Press or AccessKey. Buttons are known by number, and the press callback does their work. One
 * remembered text serves whichever field has the focus, so FieldEntered must run on each entry
 * before the other Field methods are used.
 */
#include "payees/payee_dialog_keys.h"

#include "platform/msgbox/msgbox.h"
#include "shell/strings.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mv {

PayeeDialogKeys::PayeeDialogKeys(PayeeDialogButtons buttons, std::function<void(int)> press,
                                 std::function<void()> help, std::function<void()> ok)
    : m_buttons(buttons), m_press(std::move(press)), m_help(std::move(help)), m_ok(std::move(ok)) {}

bool PayeeDialogKeys::Press(const QKeyEvent* e) {
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (e->key()) {
    case Qt::Key_Escape:
        m_press(m_buttons.cancel);
        return true;
    case Qt::Key_PageUp:
        m_press(m_buttons.prev);
        return true;
    case Qt::Key_PageDown:
        m_press(m_buttons.next);
        return true;
    case Qt::Key_F1:
    case Qt::Key_F3:
        // With Shift, Ctrl or Alt held the key is still taken, but it is not latched, so this
        // press starts nothing.
        if (mods == Qt::NoModifier) m_fnKey.Press(e->key());
        return true;
    default:
        return false;
    }
}

bool PayeeDialogKeys::Release(const QKeyEvent* e) {
    // A held key can send repeated releases; skipping them keeps the work for the real one.
    if (e->isAutoRepeat()) return true;
    return m_fnKey.Release(e->key(), m_help, m_ok);
}

QKeyEvent* PayeeDialogKeys::KeyPressOf(QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        Release(static_cast<QKeyEvent*>(event));
        return nullptr;
    }
    return event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
}

void PayeeDialogKeys::FieldEntered(QLineEdit* field) {
    m_focusText = field->text();
    field->selectAll();
}

bool PayeeDialogKeys::FieldChanged(const QLineEdit* field) const {
    return field->text() != m_focusText;
}

void PayeeDialogKeys::FieldRestore(QLineEdit* field) {
    field->setText(m_focusText);
}

void PayeeDialogKeys::FieldEscape(QLineEdit* field) {
    // Two Escapes leave an edited field: the first restores its text, the second finds no change
    // and cancels.
    if (FieldChanged(field))
        FieldRestore(field);
    else
        m_press(m_buttons.cancel);
}

bool PayeeDialogKeys::AccessKey(const QKeyEvent* e, const std::vector<QLabel*>& labels,
                                const std::vector<QPushButton*>& buttons, bool focusButton) {
    // Shift only makes the letter a capital: the access keys are compared in capitals.
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (e->text().isEmpty() || mods != Qt::NoModifier || !e->text().at(0).isPrint()) return false;
    const int key = e->text().at(0).toUpper().unicode();
    for (QLabel* label : labels)
        if (label && AccelKeyOf(label->text(), true) == key) {
            // The letter counts as used even when the label has no field or a disabled one, so no
            // button is tried.
            if (QWidget* field = label->buddy(); field && field->isEnabled()) field->setFocus();
            return true;
        }
    for (size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* b = buttons[i];
        // Hidden buttons are passed over, so a shown one later in the list can own the same
        // letter.
        if (!b || AccelKeyOf(b->text(), true) != key || !b->isVisible()) continue;
        if (b->isEnabled()) {
            if (focusButton) b->setFocus();
            m_press(int(i));
        }
        return true;
    }
    return false;
}

bool ConfirmPayeeDialogExit(bool& changed, const std::function<void()>& save) {
    if (!changed) return true;
    const int answer = vb::MsgBox(QStringLiteral("Save changes before exiting?"),
                                  vb::vbYesNoCancel | vb::vbQuestion, QStringLiteral("Maravel Transactions"));
    if (answer == vb::vbYes) {
        save();
        return false;
    }
    if (answer == vb::vbNo) {
        // With the flag cleared, a further call during the same close does not ask again.
        changed = false;
        return true;
    }
    return false;
}

} // namespace mv
