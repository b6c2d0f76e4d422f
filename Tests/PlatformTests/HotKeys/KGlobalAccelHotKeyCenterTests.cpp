// KDE's shortcut service as the hot keys' centre, against a stand-in of the service on a private
// bus; the route each session takes; the key forms KDE and GNOME take.

#include "Platform/DesktopSession/DesktopSession.h"
#include "Platform/HotKeys/HotKeyRoute.h"
#include "Platform/HotKeys/KGlobalAccelHotKeyCenter.h"
#include "Platform/HotKeys/KeyCodes.h"

#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

constexpr std::uint32_t shiftCommand = keycodes::shiftModifier | keycodes::commandModifier;
// J with Shift and Super, as Qt and so KDE's service name it.
const int shiftMetaJ = int(Qt::Key_J) | int(Qt::ShiftModifier) | int(Qt::MetaModifier);

class KGlobalAccelCenterTest : public ::testing::Test {
protected:
    // Options follow the service's name after an equals sign: "refusing" gives
    // "kglobalaccel=refusing", and none gives plain "kglobalaccel".
    void startService(const QStringList& options = {}) {
        services = &bus.startServices(
            {options.isEmpty() ? u"kglobalaccel"_s : u"kglobalaccel="_s + options.join(u',')});
        ASSERT_TRUE(services->isReady());
    }
    // The action name is made from the id, so id 3 is pressed as action3. The handlers capture the
    // fixture, so the centre must not outlive it.
    std::unique_ptr<KGlobalAccelHotKeyCenter> makeCenter() {
        auto center = std::make_unique<KGlobalAccelHotKeyCenter>(
            bus.connection(), u"orvel"_s, u"Orvel"_s,
            [](HotKeyID id) -> KGlobalAccelHotKeyCenter::ActionNames {
                return {u"action%1"_s.arg(id.id), u"Eylem %1"_s.arg(id.id)};
            });
        center->setHandler([this](HotKeyID id) { pressed.push_back(id.id); });
        center->setFailureHandler([this](HotKeyReference reference, HotKeyFailure failure) {
            failures.push_back({reference, failure});
        });
        return center;
    }
    QStringList shortcuts() const {
        return services->controlValue(u"kglobalaccel"_s, u"Shortcuts"_s).toStringList();
    }
    bool press(const QString& component, const QString& action) const {
        return services->controlValue(u"kglobalaccel"_s, u"Press"_s, {component, action}).toBool();
    }

    testsupport::PrivateBus bus;
    const testsupport::TestServices* services = nullptr;
    std::vector<std::uint32_t> pressed;
    std::vector<std::pair<HotKeyReference, HotKeyFailure>> failures;
};

} // namespace

TEST_F(KGlobalAccelCenterTest, ARegisteredKeyIsTheServicesAndItsPressReachesTheHandler) {
    startService();
    auto center = makeCenter();
    // 38 is the key code of J, so together with shiftCommand the service should list shiftMetaJ.
    const auto reference = center->registerHotKey(38, shiftCommand, {0x4F52564C, 3});
    ASSERT_TRUE(reference.has_value());
    const QString entry = u"orvel/action3=%1"_s.arg(shiftMetaJ);
    // The reference comes back before the service has answered, so its list is polled until the
    // entry appears.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shortcuts() == QStringList{entry}; }))
        << qPrintable(shortcuts().join(u' '));

    ASSERT_TRUE(press(u"orvel"_s, u"action3"_s));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pressed.empty(); }));
    EXPECT_EQ(pressed, std::vector<std::uint32_t>{3});
    EXPECT_TRUE(failures.empty());

    // Given back: the service no longer holds it for us, and nothing else is heard.
    center->unregisterHotKey(*reference);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shortcuts().isEmpty(); }));
    // The result is not checked, since the action is gone. Turning the event loop gives a stray
    // press the chance to arrive before the count.
    press(u"orvel"_s, u"action3"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed.size(), 1u);
}

// Presses are told apart by component and action: another component's, or one of ours we gave
// back, call nothing.
TEST_F(KGlobalAccelCenterTest, OnlyOurComponentsRegisteredActionsArePressed) {
    startService();
    auto center = makeCenter();
    // No handler is set on this centre, so pressed holds only what the first centre lets through.
    auto other = std::make_unique<KGlobalAccelHotKeyCenter>(
        bus.connection(), u"another"_s, u"Another"_s,
        [](HotKeyID id) -> KGlobalAccelHotKeyCenter::ActionNames {
            return {u"action%1"_s.arg(id.id), {}};
        });
    ASSERT_TRUE(center->registerHotKey(38, shiftCommand, {0x4F52564C, 1}).has_value());
    ASSERT_TRUE(other->registerHotKey(9, shiftCommand, {0x4F52564C, 2}).has_value());
    ASSERT_TRUE(testsupport::waitUntil([&] { return shortcuts().size() == 2; }));

    // The other component is pressed first. If the first centre took that press for its own,
    // pressed would hold a 2 before the 1.
    ASSERT_TRUE(press(u"another"_s, u"action2"_s));
    ASSERT_TRUE(press(u"orvel"_s, u"action1"_s));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pressed.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed, std::vector<std::uint32_t>{1});
}

// The service answers after registerHotKey has returned: each way it can refuse comes to the
// failure handler for the reference it gave, and the key is not left registered.
TEST_F(KGlobalAccelCenterTest, RefusalsComeLaterThroughTheFailureHandler) {
    // Each row sets up one way to be refused. Only a key held elsewhere is told apart by its
    // reason; a service that refuses and one that is absent give the same failure.
    const struct {
        const char* what;
        bool serviceRuns;
        QStringList options;
        bool heldElsewhere;
        HotKeyFailure expected;
    } cases[] = {
        {"a key another application holds",
         true,
         {},
         true,
         {HotKeyFailure::Reason::alreadyTaken, 0}},
        {"a service that refuses",
         true,
         {u"refusing"_s},
         false,
         {HotKeyFailure::Reason::refused, hotkeystatus::serviceUnavailable}},
        {"no service at all",
         false,
         {},
         false,
         {HotKeyFailure::Reason::refused, hotkeystatus::serviceUnavailable}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // A bus of its own for each row, so that no service or registration is left over from the
        // row before.
        testsupport::PrivateBus caseBus;
        const testsupport::TestServices* caseServices = nullptr;
        if (each.serviceRuns) {
            caseServices = &caseBus.startServices(
                {each.options.isEmpty() ? u"kglobalaccel"_s
                                        : u"kglobalaccel="_s + each.options.join(u',')});
            ASSERT_TRUE(caseServices->isReady());
            if (each.heldElsewhere) {
                // The key has to be taken before the centre asks for it, in the same combined form
                // the centre will send.
                caseServices->control(u"kglobalaccel"_s, u"TakeElsewhere"_s, {shiftMetaJ});
            }
        }
        std::vector<std::pair<HotKeyReference, HotKeyFailure>> refused;
        // Declared after refused, which its failure handler writes to, so the centre is destroyed
        // first.
        KGlobalAccelHotKeyCenter center(caseBus.connection(), u"orvel"_s, u"Orvel"_s, {});
        center.setFailureHandler([&](HotKeyReference reference, HotKeyFailure failure) {
            refused.push_back({reference, failure});
        });
        const auto reference = center.registerHotKey(38, shiftCommand, {0x4F52564C, 0});
        // Holds even with no service on the bus: a reference means that the request was accepted
        // for sending, not that the key was granted.
        ASSERT_TRUE(reference.has_value());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !refused.empty(); }));
        EXPECT_EQ(refused.front().first, *reference);
        EXPECT_EQ(refused.front().second, each.expected);
        if (caseServices != nullptr) {
            EXPECT_TRUE(caseServices->controlValue(u"kglobalaccel"_s, u"Shortcuts"_s)
                            .toStringList()
                            .isEmpty());
        }
        // A reference already refused is not refused again, nor released twice.
        center.unregisterHotKey(*reference);
        QCoreApplication::processEvents();
        EXPECT_EQ(refused.size(), 1u);
    }
}

// A refusal that arrives for a key given back meanwhile is nobody's business.
TEST_F(KGlobalAccelCenterTest, ARefusalForAKeyGivenBackIsNotReported) {
    startService({u"refusing"_s});
    auto center = makeCenter();
    const auto reference = center->registerHotKey(38, shiftCommand, {0x4F52564C, 0});
    ASSERT_TRUE(reference.has_value());
    // Given back before the event loop has turned, so the refusal cannot have been handled yet.
    center->unregisterHotKey(*reference);
    // A second registration's answer comes after the first's.
    ASSERT_TRUE(center->registerHotKey(9, shiftCommand, {0x4F52564C, 1}).has_value());
    // Silence gives nothing to wait for, so the second key's refusal serves as the marker: once it
    // is here, a report for the first key would have come too.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !failures.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures.front().first, *reference);
}

TEST_F(KGlobalAccelCenterTest, AKeyQtHasNoNameForIsRefusedAtOnce) {
    auto center = makeCenter();
    // No service is started, because the key fails before one is needed. The error is the return
    // value and does not come through the failure handler.
    const auto refused = center->registerHotKey(0x7fff, shiftCommand, {0x4F52564C, 0});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().status, hotkeystatus::keyNotOnKeyboard);
}

// D-Bus object paths allow only letters, digits and underscores between slashes, so the dots,
// hyphens and spaces of a name become underscores.
TEST(KGlobalAccelCenter, ComponentPathsAreTheServicesOwn) {
    EXPECT_EQ(KGlobalAccelHotKeyCenter::componentPath(u"orvel"_s), u"/component/orvel"_s);
    EXPECT_EQ(KGlobalAccelHotKeyCenter::componentPath(u"com.qelvoran-Orvel 2"_s),
              u"/component/com_qelvoran_Orvel_2"_s);
}

// The rows fix an order of choice. An X11 session uses grabs even when a portal is there. On
// Wayland, KDE's own service goes before the portal, and the portal before XWayland, which serves
// only while X11 windows are in front. With neither portal nor XWayland, another desktop has no
// route.
TEST(HotKeyRoute, EachSessionTakesTheWayThatFiresWhereverItCan) {
    using Kind = DesktopSession::Kind;
    using Desktop = DesktopSession::Desktop;
    const struct {
        const char* what;
        DesktopSession session;
        bool portal;
        HotKeyRoute expected;
    } cases[] = {
        {"X11", {Kind::x11, Desktop::kde, true}, true, HotKeyRoute::x11Grabs},
        {"Plasma", {Kind::wayland, Desktop::kde, true}, true, HotKeyRoute::kdeShortcutService},
        {"Plasma without XWayland",
         {Kind::wayland, Desktop::kde, false},
         false,
         HotKeyRoute::kdeShortcutService},
        {"GNOME", {Kind::wayland, Desktop::gnome, true}, false, HotKeyRoute::x11WindowsInFront},
        {"GNOME whose portal has them",
         {Kind::wayland, Desktop::gnome, true},
         true,
         HotKeyRoute::portalShortcuts},
        {"another desktop without XWayland",
         {Kind::wayland, Desktop::other, false},
         false,
         HotKeyRoute::none},
        {"another desktop's portal without XWayland",
         {Kind::wayland, Desktop::other, false},
         true,
         HotKeyRoute::portalShortcuts},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(hotKeyRoute(each.session, each.portal), each.expected) << each.what;
    }
}

TEST(HotKeyForms, KDEGNOMEAndThePortalNameTheStoredCombination) {
    // All four modifiers at once fix both their names and their order: option becomes ALT and
    // command becomes LOGO, whatever the order of the flags in the call.
    EXPECT_EQ(keycodes::portalTrigger(49, keycodes::controlModifier | keycodes::optionModifier |
                                              keycodes::shiftModifier | keycodes::commandModifier),
              u"CTRL+ALT+SHIFT+LOGO+space"_s);
    // Each row gives one stored combination and the forms expected from it. Command is Meta to Qt
    // and Super to GNOME, and option is Alt to both. A key code with keySymKeyCodeFlag carries a
    // key sym in its other bits. The last row's key has no name, so its forms are empty and not a
    // guess.
    const struct {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        std::optional<int> qt;
        std::optional<QString> gnome;
    } cases[] = {
        {38, shiftCommand, shiftMetaJ, u"<Shift><Super>j"_s},
        {49, keycodes::controlModifier | keycodes::optionModifier,
         int(Qt::Key_Space) | int(Qt::ControlModifier) | int(Qt::AltModifier),
         u"<Control><Alt>space"_s},
        {36, keycodes::commandModifier, int(Qt::Key_Return) | int(Qt::MetaModifier),
         u"<Super>Return"_s},
        {96, keycodes::shiftModifier, int(Qt::Key_F5) | int(Qt::ShiftModifier), u"<Shift>F5"_s},
        // ş on a Turkish keyboard, stored as its key sym: Qt names it by its capital.
        {keycodes::keySymKeyCodeFlag | 0x1ba, keycodes::controlModifier,
         int(0x015E) | int(Qt::ControlModifier), u"<Control>scedilla"_s},
        {0x7fff, keycodes::commandModifier, std::nullopt, std::nullopt},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(keycodes::qtKeyCombination(each.keyCode, each.modifiers), each.qt)
            << each.keyCode;
        // The portal's text is not compared here, only whether there is one: a key must have a
        // name in every form or in none.
        EXPECT_EQ(keycodes::portalTrigger(each.keyCode, each.modifiers).has_value(),
                  each.gnome.has_value())
            << each.keyCode;
        EXPECT_EQ(keycodes::gnomeAccelerator(each.keyCode, each.modifiers), each.gnome)
            << each.keyCode;
    }
}
