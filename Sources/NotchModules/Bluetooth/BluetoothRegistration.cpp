#include "NotchModules/Bluetooth/BluetoothRegistration.h"

#include "NotchModules/Bluetooth/BluetoothModule.h"
#include "OrvelBase/Localization.h"
#include "Platform/Bluetooth/FreedesktopBluetoothCenter.h"

#include <QDBusConnection>

namespace orvel {

namespace {
const char* const module = "NotchModules";
}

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
