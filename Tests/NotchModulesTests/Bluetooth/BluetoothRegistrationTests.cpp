/*
 * Builds the Bluetooth module through its factory and checks the result: the concrete type behind
 * the module pointer, the disabled starting state and the requirement text that travels in the
 * descriptor beside the module.
 */
#include "NotchModules/Bluetooth/BluetoothModule.h"
#include "NotchModules/Bluetooth/BluetoothRegistration.h"
#include "TestSupport/NotchFactoryHost.h"

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::NotchFactoryHost;

TEST(BluetoothRegistration, TheFactoryBuildsTheModuleSwitchedOffWithItsRequirement) {
    NotchFactoryHost stage;
    std::optional<NotchModuleRegistration> made = stage.build(bluetoothModuleFactory());
    ASSERT_TRUE(made);
    ASSERT_NE(qobject_cast<BluetoothModule*>(made->module.get()), nullptr);
    EXPECT_FALSE(made->module->isEnabled()) << "off until the user switches it on";
    EXPECT_EQ(made->descriptor.requirement, QStringLiteral("BlueZ ister"));
}
