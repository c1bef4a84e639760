/*
 * Plugs the password dialog into the profile store's hook, and gives a window a shortcut that
 * calls the print-form key handler.
 */
#include "users/users_windows.h"

#include "users/frmEnterUserPassword.h"
#include "users/user_profiles.h"
#include "shell/forms.h"

#include <QKeySequence>
#include <QShortcut>

namespace mv {

void InstallUsersWindows() {
    SetAskAdminPasswordHook([] { return AskAdminPassword(); });
}

void InstallPrintFormKey(QWidget* window) {
    // The window is the shortcut's parent, so both go together.
    auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P), window);
    key->setObjectName(QStringLiteral("PrintFormKey"));
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, [] { KeyDownPrintForm(80, 6); });
}

} // namespace mv
