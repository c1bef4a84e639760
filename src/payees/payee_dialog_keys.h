#pragma once
// The keys the dialogs of the payee's chain (Name & Address, Periodic Transactions) take the
// same way wherever the focus is: Escape is the Cancel button, Page Up and Page Down the
// Prev and Next buttons, a plain F1 or F3 acts when released (Help, OK); a text field selects
// its text when entered and Escape there first puts back what it held; a letter typed on a
// button moves to the field its label names or presses the button it is the access key of.
#include "shell/forms.h"
#include "ui/toolkit/window_fwd.h"

#include <functional>
#include <vector>

namespace mv {

struct PayeeDialogButtons {
    int cancel = 0;
    int prev = 0;
    int next = 0;
};

class PayeeDialogKeys {
public:
    // press runs the dialog's button of that number; help and ok are F1's and F3's work.
    PayeeDialogKeys(PayeeDialogButtons buttons, std::function<void(int)> press, std::function<void()> help,
                    std::function<void()> ok);

    // Escape, Page Up, Page Down, F1 and F3 pressed: true when the key was one of them.
    bool Press(const QKeyEvent* event);
    // A key released: F1's or F3's work when that key was pressed here; true when it ran.
    bool Release(const QKeyEvent* event);
    // What an event filter of the dialog sees: a key release is taken here (F1's or F3's work)
    // and goes on; a key press comes back for the dialog to handle; any other event is none.
    QKeyEvent* KeyPressOf(QEvent* event);
    // Forgets a pressed F1 or F3 (another key came between).
    void Clear() { m_fnKey.Clear(); }

    // A field took the focus: its text is remembered and selected.
    void FieldEntered(QLineEdit* field);
    // The field's text differs from the one it held when entered.
    bool FieldChanged(const QLineEdit* field) const;
    // The field takes back the text it held when entered.
    void FieldRestore(QLineEdit* field);
    // Escape in a field: the text it held when entered comes back; when nothing changed, Cancel.
    void FieldEscape(QLineEdit* field);

    // A printable letter typed without Ctrl or Alt (with or without Shift) where no text is
    // taken: the field whose
    // label has that access key takes the focus, else the shown button with it is pressed
    // (given the focus first when focusButton). buttons[i] is button number i (null entries
    // are skipped). True when a label or a button has that access key; a disabled button
    // takes the key and does nothing.
    bool AccessKey(const QKeyEvent* event, const std::vector<QLabel*>& labels,
                   const std::vector<QPushButton*>& buttons, bool focusButton);

private:
    PayeeDialogButtons m_buttons;
    std::function<void(int)> m_press;
    std::function<void()> m_help;
    std::function<void()> m_ok;
    FnKeyLatch m_fnKey;
    QString m_focusText;
};

// Cancel (or Escape, or the frame's close) with unsaved changes asks "Save changes before
// exiting?": Yes runs save (the OK step, which closes the dialog when its checks pass), No
// forgets the changes. True when the dialog may close now.
bool ConfirmPayeeDialogExit(bool& changed, const std::function<void()>& save);

} // namespace mv
