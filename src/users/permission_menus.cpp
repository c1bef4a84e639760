/*
 * Turns permission checks into enabled or disabled actions; no result is kept, so call again once
 * the rights change.
 */
#include "users/permission_menus.h"

#include "users/user_profiles.h"

#include <QAction>
#include <QToolBar>

namespace mv {

void EnableMenuButtonbyPermission(long col, QAction* item, long function, QToolBar* toolbar, const QString& key) {
    const bool allowed = !NoMenuPermission(col, function);
    if (item && !item->isSeparator() && item->text() != QLatin1String("-")) item->setEnabled(allowed);
    if (key.isEmpty() || !toolbar) return;
    // The loop does not stop at a match, so several buttons sharing the key all change, even when
    // item is null.
    for (QAction* button : toolbar->actions()) {
        const QString description = button->data().toString();
        if (description == key || button->objectName() == key) button->setEnabled(allowed);
    }
}

void EnableMenubyPermission(long col, long function, QAction* item) {
    if (item) item->setEnabled(!NoPermission(col, function));
}

} // namespace mv
