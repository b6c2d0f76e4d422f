#include "Platform/Bluetooth/FreedesktopBluetoothDevices.h"
#include "Platform/FileSystem/UDisksDiskImages.h"
#include "Platform/Focus/DesktopFocus.h"
#include "Platform/MediaPlayers/MprisMediaPlayers.h"
#include "Platform/Network/FreedesktopWifiNetworkSource.h"
#include "Platform/PrivilegedIPC/PolkitAuthority.h"
#include "Platform/PrivilegedIPC/SystemdHelperRegistration.h"
#include "Platform/Screens/DesktopIdleTime.h"

#include "ThreadChecks.h"

#include <gtest/gtest.h>

#include <QDBusConnection>

#include <functional>
#include <thread>

using namespace orvel;

// The backends whose calls wait for another program's answer (a bus service, a child program)
// refuse the interface thread, where the wait would freeze everything the user sees: a caller
// that makes the call there ends at once, in every test run, instead of only stalling on a
// machine whose service is slow. They are given a bus that is not connected, so a call that
// goes through answers at once.
TEST(BlockingCallsThreadDeathTest, ACallOnTheInterfaceThreadEndsTheProgramNamingTheEntryPoint) {
    if (!orvelTestChecksThreads) {
        GTEST_SKIP() << "built without ORVEL_CHECK_THREADS";
    }
    const QDBusConnection noBus(QStringLiteral("orvel-no-such-connection"));
    ASSERT_FALSE(noBus.isConnected());
    MprisMediaPlayers players(noBus);
    FreedesktopWifiNetworkSource wifi(noBus);
    FreedesktopBluetoothDevices bluetooth(noBus);
    UDisksDiskImages diskImages(noBus, QStringLiteral("/nonexistent/mountinfo"));
    SessionDesktopFocus focus([noBus] { return noBus; }, {}, {});
    ipc::SystemdHelperRegistration registration(noBus, QStringLiteral("orvel-helper.socket"));

    struct Case {
        // Matched against the function the check names.
        const char* entryPoint;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"readDesktopIdleSeconds", [&] { (void)readDesktopIdleSeconds(noBus); }},
        {"MprisMediaPlayers::playerNames", [&] { (void)players.playerNames(); }},
        {"MprisMediaPlayers::state", [&] { (void)players.state(QStringLiteral("player")); }},
        {"MprisMediaPlayers::identity", [&] { (void)players.identity(QStringLiteral("player")); }},
        {"MprisMediaPlayers::send",
         [&] { players.send(QStringLiteral("player"), MediaPlayerCommand::next); }},
        {"FreedesktopWifiNetworkSource::currentNetwork", [&] { (void)wifi.currentNetwork(); }},
        {"FreedesktopBluetoothDevices::connectedDeviceNames",
         [&] { (void)bluetooth.connectedDeviceNames(); }},
        {"UDisksDiskImages::detach", [&] { diskImages.detach(QStringLiteral("/media/image")); }},
        {"SessionDesktopFocus::read", [&] { (void)focus.read(); }},
        {"SystemdHelperRegistration::state", [&] { (void)registration.state(); }},
        {"SystemdHelperRegistration::enableAndStart", [&] { (void)registration.enableAndStart(); }},
        {"checkAuthorization",
         [&] {
             (void)ipc::checkAuthorization(noBus, QStringLiteral("action"), {},
                                           std::chrono::milliseconds(100));
         }},
    };

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.entryPoint);
        // From a worker the call goes through.
        std::thread(each.call).join();
        EXPECT_DEATH(each.call(),
                     std::string(each.entryPoint) + ".*called on the interface thread");
    }
}
