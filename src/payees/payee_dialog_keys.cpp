#include "payees/payee_dialog_keys.h"

#include <QKeyEvent>

namespace mv {

bool PayeeDialogKey(const QKeyEvent* e, FnKeyLatch& fnKey, const PayeeDialogButtons& buttons,
                    const std::function<void(int)>& press) {
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (e->key()) {
    case Qt::Key_Escape:
        press(buttons.cancel);
        return true;
    case Qt::Key_PageUp:
        press(buttons.prev);
        return true;
    case Qt::Key_PageDown:
        press(buttons.next);
        return true;
    case Qt::Key_F1:
    case Qt::Key_F3:
        if (mods == Qt::NoModifier) fnKey.Press(e->key());
        return true;
    default:
        return false;
    }
}

} // namespace mv
