/*
 * Supplies a factory that builds the Bluetooth module over a new service view on the system bus,
 * with the scheduler taken from the context and a localized note handed over beside the module.
 */
#include "NotchModules/Bluetooth/BluetoothRegistration.h"

#include "NotchModules/Bluetooth/BluetoothModule.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "Platform/Bluetooth/FreedesktopBluetoothCenter.h"

#include <QDBusConnection>

namespace orvel {

NotchModuleFactory bluetoothModuleFactory() {
    return [](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        return registration(
            std::make_unique<BluetoothModule>(
                std::make_shared<FreedesktopBluetoothCenter>(QDBusConnection::systemBus()),
                context.scheduler),
            localized(module, QStringLiteral("BlueZ ister")));
    };
}

} // namespace orvel
