#pragma once
// A menu item of the main and file windows: its control name, caption, check mark and key.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QString>

namespace mv {

// The key works while the item's window is active, as the windows' own accelerators do.
inline QAction* MenuItem(QMenu* menu, const QString& name, const QString& caption, bool checkable = false,
                         const QKeySequence& key = {}) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(checkable);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    return a;
}

} // namespace mv
