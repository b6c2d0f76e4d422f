// The global shortcuts through KDE's shortcut service, as a Plasma Wayland session runs them:
// the coordinator over the service's centre, against a stand-in of the service on a private bus,
// seen through the shortcuts tab it feeds.

#include "OrvelUI/ShortcutCoordinator.h"
#include "Platform/HotKeys/KGlobalAccelHotKeyCenter.h"
#include "SettingsUI/ShortcutSettingsView.h"
#include "Shortcuts/ShortcutRegistry.h"
#include "TestSupport/PrivateBus.h"
#include "UITestSupport.h"

#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelCore/SettingsStore.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

const int shiftMetaV = int(Qt::Key_V) | int(Qt::ShiftModifier) | int(Qt::MetaModifier);

std::unique_ptr<HotKeyCenter> kdeCenter(const QDBusConnection& bus) {
    return std::make_unique<KGlobalAccelHotKeyCenter>(
        bus, u"orvel"_s, u"Orvel"_s, [](HotKeyID id) -> KGlobalAccelHotKeyCenter::ActionNames {
            const auto& actions = allCases<ShortcutAction>();
            return {rawText(actions.at(id.id)), displayName(actions.at(id.id))};
        });
}

} // namespace

TEST(ShortcutsThroughKDEsService, PressesRunTheActionAndARefusalShowsInTheTabNotAsSet) {
    testsupport::PrivateBus bus;
    const auto& service = bus.startServices({u"kglobalaccel"_s});
    ASSERT_TRUE(service.isReady());
    // Another application holds Shift+Super+V.
    service.control(u"kglobalaccel"_s, u"TakeElsewhere"_s, {shiftMetaV});

    ShortcutCoordinator coordinator(kdeCenter(bus.connection()), HotKeyRoute::kdeShortcutService);
    std::vector<ShortcutAction> performed;
    coordinator.start([&](ShortcutAction action) { performed.push_back(action); });

    InProcessUserDefaults defaults;
    SettingsStore store(defaults);
    const QMap<QString, ShortcutBinding> bindings{{u"togglePanel"_s, {9, 0x300}},
                                                  {u"joinNextMeeting"_s, {38, 0x300}}};
    store.set(&Settings::shortcuts, bindings);
    ShortcutSettingsView tab(store, {},
                             {{u"joinNextMeeting"_s, u"Katıl"_s}, {u"togglePanel"_s, u"Panel"_s}});
    tab.setReachNote(coordinator.reachNote());
    coordinator.followFailures(&tab, [&] {
        QHash<QString, QString> texts;
        const QHash<ShortcutAction, QString> failures = coordinator.failures();
        for (auto failure = failures.cbegin(); failure != failures.cend(); ++failure) {
            texts.insert(rawText(failure.key()), failure.value());
        }
        tab.setFailures(texts);
    });
    coordinator.apply(bindings);

    // The service's answer comes after apply: the held combination is then shown as refused.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return tab.failureLabel(u"togglePanel"_s) != nullptr; }));
    EXPECT_EQ(tab.failureLabel(u"togglePanel"_s)->text(),
              u"Bu kısayol başka bir uygulama tarafından kullanılıyor."_s);
    EXPECT_EQ(tab.failureLabel(u"joinNextMeeting"_s), nullptr);
    EXPECT_EQ(coordinator.registry().registeredActions(),
              std::set{ShortcutAction::joinNextMeeting});
    EXPECT_TRUE(tab.reachNoteLabel()->text().contains(u"hangi pencere öndeyse"_s));

    // KDE's service says the key was pressed, whatever window is in front.
    EXPECT_TRUE(
        service.controlValue(u"kglobalaccel"_s, u"Press"_s, {u"orvel"_s, u"joinNextMeeting"_s})
            .toBool());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !performed.empty(); }));
    EXPECT_EQ(performed, std::vector{ShortcutAction::joinNextMeeting});
}

// Without the service nothing fires: every binding says so instead of showing as set.
TEST(ShortcutsThroughKDEsService, WithoutTheServiceEveryBindingSaysItDoesNotWork) {
    testsupport::PrivateBus bus;
    ShortcutCoordinator coordinator(kdeCenter(bus.connection()), HotKeyRoute::kdeShortcutService);
    coordinator.apply({{u"togglePanel"_s, {9, 0x300}}, {u"toggleAwake"_s, {0, 0x1000}}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return coordinator.failures().size() == 2; }));
    EXPECT_TRUE(coordinator.failures()
                    .value(ShortcutAction::toggleAwake)
                    .startsWith(u"Masaüstünün kısayol servisi yanıt vermedi"_s));
    EXPECT_TRUE(coordinator.registry().registeredActions().empty());
}

// What the tab says for each route; GNOME's offer only where it is made.
TEST(ShortcutsThroughKDEsService, EachRouteSaysWhereTheShortcutsWork) {
    const struct {
        HotKeyRoute route;
        const char* says;
    } cases[] = {
        {HotKeyRoute::x11Grabs, ""},
        {HotKeyRoute::kdeShortcutService, "KDE Plasma"},
        {HotKeyRoute::portalShortcuts, "portal"},
        {HotKeyRoute::x11WindowsInFront, "yalnızca bir X11 penceresi öndeyken"},
        {HotKeyRoute::none, "çalışmaz"},
    };
    testsupport::PrivateBus bus;
    for (const auto& each : cases) {
        ShortcutCoordinator coordinator(kdeCenter(bus.connection()), each.route);
        const QString note = coordinator.reachNote();
        if (*each.says == '\0') {
            EXPECT_TRUE(note.isEmpty()) << qPrintable(note);
        } else {
            EXPECT_TRUE(note.contains(QString::fromUtf8(each.says))) << qPrintable(note);
        }
        EXPECT_FALSE(coordinator.offersDesktopShortcuts());
    }
}
