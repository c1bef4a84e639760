/*
 * Handles F1, Return and Enter for the windows' key handlers, accepting those keys and leaving
 * every other one untouched.
 */
#include "download/windows/dialog_keys.h"

#include <QKeyEvent>

namespace mv {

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
