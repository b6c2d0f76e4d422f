// The desktop portal's global shortcuts as the hot keys' centre, against a stand-in of the portal
// on a private bus: whether it is offered, binding, presses, and each way a bind falls short.

#include "Platform/HotKeys/KeyCodes.h"
#include "Platform/HotKeys/PortalHotKeyCenter.h"

#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

constexpr std::uint32_t shiftSuper = keycodes::shiftModifier | keycodes::commandModifier;
constexpr std::uint32_t orvlSignature = 0x4F52564C;

class PortalCenterTest : public ::testing::Test {
protected:
    const testsupport::TestServices& startPortal(const QString& options = {}) {
        return bus.startServices(
            {options.isEmpty() ? u"global-shortcuts"_s : u"global-shortcuts="_s + options});
    }
    // The action names are built from the id, so id 1 becomes "action1", the name the tests use to
    // press or refuse a shortcut. Both handlers write into the fixture through `this`, so a center
    // must not outlive the test that made it.
    std::unique_ptr<PortalHotKeyCenter> makeCenter() {
        auto center = std::make_unique<PortalHotKeyCenter>(
            bus.connection(), [](HotKeyID id) -> PortalHotKeyCenter::ActionNames {
                return {u"action%1"_s.arg(id.id), u"Eylem %1"_s.arg(id.id)};
            });
        center->setHandler([this](HotKeyID id) { pressed.push_back(id.id); });
        center->setFailureHandler([this](HotKeyReference reference, HotKeyFailure failure) {
            failures.push_back({reference, failure});
        });
        return center;
    }
    static QStringList bound(const testsupport::TestServices& portal) {
        return portal.controlValue(u"global-shortcuts"_s, u"Bound"_s).toStringList();
    }

    testsupport::PrivateBus bus;
    std::vector<std::uint32_t> pressed;
    std::vector<std::pair<HotKeyReference, HotKeyFailure>> failures;
};

// Turns the callback's answer into a return value by waiting for it. With no answer in time the
// result is empty, which equals neither true nor false, so a silent portal fails both expectations
// below.
std::optional<bool> askOffered(const QDBusConnection& connection) {
    QObject context;
    std::optional<bool> answer;
    PortalHotKeyCenter::askOffered(connection, &context, [&](bool offered) { answer = offered; });
    testsupport::waitUntil([&] { return answer.has_value(); });
    return answer;
}

} // namespace

TEST_F(PortalCenterTest, OfferedOnlyWhereThePortalHasGlobalShortcuts) {
    EXPECT_EQ(askOffered(bus.connection()), false);
    ASSERT_TRUE(startPortal().isReady());
    EXPECT_EQ(askOffered(bus.connection()), true);
}

// Bindings of one turn go to the portal as one set, with their triggers; a press of one calls
// the handler with its id; a later change binds the set again, without the one given back.
TEST_F(PortalCenterTest, BindsTheSetAndItsPressesReachTheHandler) {
    const auto& portal = startPortal();
    ASSERT_TRUE(portal.isReady());
    auto center = makeCenter();
    // A reference comes back before the portal has answered; what it bound shows only in the wait
    // below. Key codes 38 and 9 are "j" and "v", hence the triggers expected there.
    ASSERT_TRUE(center->registerHotKey(38, shiftSuper, {orvlSignature, 0}).has_value());
    const auto panel = center->registerHotKey(9, keycodes::controlModifier, {orvlSignature, 1});
    ASSERT_TRUE(panel.has_value());
    const QStringList both{u"action0=SHIFT+LOGO+j"_s, u"action1=CTRL+v"_s};
    ASSERT_TRUE(testsupport::waitUntil([&] { return bound(portal) == both; }))
        << qPrintable(bound(portal).join(u' '));
    // One session for two registrations shows that they went out together and not as a bind each.
    EXPECT_EQ(portal.controlValue(u"global-shortcuts"_s, u"Sessions"_s).toInt(), 1);

    ASSERT_TRUE(portal.controlValue(u"global-shortcuts"_s, u"Press"_s, {u"action1"_s}).toBool());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pressed.empty(); }));
    EXPECT_EQ(pressed, std::vector<std::uint32_t>{1});

    center->unregisterHotKey(*panel);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return bound(portal) == QStringList{u"action0=SHIFT+LOGO+j"_s}; }));
    // The smaller set was bound through a second session, taking the count from 1 to 2.
    EXPECT_EQ(portal.controlValue(u"global-shortcuts"_s, u"Sessions"_s).toInt(), 2);
    EXPECT_TRUE(failures.empty());
}

// Registering succeeds at first in both cases, and the refusal comes afterwards through the
// failure handler, once for each binding that was not granted.
TEST_F(PortalCenterTest, WhatThePortalDoesNotBindIsRefusedLater) {
    const struct {
        const char* what;
        QString options;
        bool refuseSecond;
        std::vector<std::uint32_t> refusedIDs;
        HotKeyFailure failure;
    } cases[] = {
        {"one shortcut left unbound", {}, true, {1}, {HotKeyFailure::Reason::alreadyTaken, 0}},
        {"the user cancels the bind",
         u"cancel"_s,
         false,
         {0, 1},
         {HotKeyFailure::Reason::alreadyTaken, 0}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // A bus for each case keeps one case's refusals and options from reaching the next.
        testsupport::PrivateBus caseBus;
        const auto& portal =
            caseBus.startServices({each.options.isEmpty() ? u"global-shortcuts"_s
                                                          : u"global-shortcuts="_s + each.options});
        ASSERT_TRUE(portal.isReady());
        // Told before anything is registered, so the refusal is in place when the bind arrives.
        if (each.refuseSecond) {
            portal.control(u"global-shortcuts"_s, u"Refuse"_s, {u"action1"_s});
        }
        // The failure handler gets only a reference, so this map leads back to the id. It must be
        // filled before a failure is delivered, since `at` throws on an unknown reference. The map
        // and `refused` are declared before the center, so they outlive the handler that uses
        // them.
        std::map<HotKeyReference, std::uint32_t> ids;
        std::vector<std::uint32_t> refused;
        PortalHotKeyCenter center(caseBus.connection(),
                                  [](HotKeyID id) -> PortalHotKeyCenter::ActionNames {
                                      return {u"action%1"_s.arg(id.id), {}};
                                  });
        center.setFailureHandler([&](HotKeyReference reference, HotKeyFailure failure) {
            EXPECT_EQ(failure, each.failure);
            refused.push_back(ids.at(reference));
        });
        for (const std::uint32_t id : {0u, 1u}) {
            // Id 0 takes key code 38 and id 1 takes 39, so the two combinations differ and neither
            // is refused for repeating the other.
            const auto reference = center.registerHotKey(38 + id, shiftSuper, {orvlSignature, id});
            ASSERT_TRUE(reference.has_value());
            ids.emplace(*reference, id);
        }
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return refused.size() == each.refusedIDs.size(); }));
        // The order in which refusals arrive is not part of what is tested.
        std::sort(refused.begin(), refused.end());
        EXPECT_EQ(refused, each.refusedIDs);
    }
}

// Without a portal every binding is refused as a service that did not answer.
TEST_F(PortalCenterTest, WithoutThePortalEveryBindingIsRefused) {
    auto center = makeCenter();
    ASSERT_TRUE(center->registerHotKey(38, shiftSuper, {orvlSignature, 0}).has_value());
    // No portal was started on this bus, yet registering still returned a reference; the failure
    // follows on its own.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(failures.front().second,
              (HotKeyFailure{HotKeyFailure::Reason::refused, hotkeystatus::serviceUnavailable}));
}
