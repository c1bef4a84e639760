/*
 * Lets the engine open the modal sign-on dialog through a hook, which must be installed first.
 */
#include "download/windows/signon_windows.h"

#include "download/broker_directory.h"
#include "download/windows/frmOFXComm.h"
#include "engine/core/engine_hooks.h"

#include <QApplication>

namespace mv {

void ShowSignonWindow() {
    frmOFXComm window(QApplication::activeWindow());
    window.exec();
}

QString SelectedBrokerId() {
    const auto& broker = TrnEngineHooks().fileWindowBroker;
    // An unset hook gives an empty name, so it counts as no broker.
    const QString name = broker ? broker() : QString();
    return name.isEmpty() ? QString() : BrokerIdFromName(name);
}

void InstallSignonWindowHooks() {
    TrnEngineHooks().showSignonWindow = ShowSignonWindow;
}

} // namespace mv
