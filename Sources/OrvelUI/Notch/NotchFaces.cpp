#include "OrvelUI/Notch/NotchFaces.h"

#include "OrvelUI/Notch/NotchCoordinator.h"

namespace orvel {

namespace {

// Each face calls the hook a module declared; it keeps the coordinator, and with it the module,
// alive.
class HookedAwakeToggle final : public AwakeToggle {
public:
    HookedAwakeToggle(std::shared_ptr<NotchCoordinator> owner, std::function<void()> toggle)
        : m_owner(std::move(owner))
        , m_toggle(std::move(toggle)) {}
    void toggleAwake() override { m_toggle(); }

private:
    std::shared_ptr<NotchCoordinator> m_owner;
    std::function<void()> m_toggle;
};

class HookedWindowPlacement final : public WindowPlacement {
public:
    HookedWindowPlacement(std::shared_ptr<NotchCoordinator> owner,
                          std::function<bool(WindowZone)> place)
        : m_owner(std::move(owner))
        , m_place(std::move(place)) {}
    bool placeWindow(WindowZone zone) override { return m_place(zone); }

private:
    std::shared_ptr<NotchCoordinator> m_owner;
    std::function<bool(WindowZone)> m_place;
};

class HookedSystemMonitorDashboard final : public SystemMonitorDashboard {
public:
    HookedSystemMonitorDashboard(std::shared_ptr<NotchCoordinator> owner,
                                 std::function<void()> open)
        : m_owner(std::move(owner))
        , m_open(std::move(open)) {}
    void openSystemMonitorDashboard() override { m_open(); }

private:
    std::shared_ptr<NotchCoordinator> m_owner;
    std::function<void()> m_open;
};

class HookedMenuBarSeparator final : public MenuBarSeparator {
public:
    HookedMenuBarSeparator(std::shared_ptr<NotchCoordinator> owner, NotchMenuBarHooks hooks)
        : m_owner(std::move(owner))
        , m_hooks(std::move(hooks)) {}
    [[nodiscard]] bool isMenuBarSeparatorEnabled() const override {
        return m_hooks.isSeparatorEnabled && m_hooks.isSeparatorEnabled();
    }
    void setMenuBarSeparatorEnabled(bool enabled) override {
        if (m_hooks.setSeparatorEnabled) {
            m_hooks.setSeparatorEnabled(enabled);
        }
    }
    void collapseMenuBar() override {
        if (m_hooks.collapse) {
            m_hooks.collapse();
        }
    }
    void dumpMenuBarDiagnostics() override {
        if (m_hooks.dumpDiagnostics) {
            m_hooks.dumpDiagnostics();
        }
    }

private:
    std::shared_ptr<NotchCoordinator> m_owner;
    NotchMenuBarHooks m_hooks;
};

} // namespace

NotchModules notchModules(std::shared_ptr<NotchCoordinator> coordinator) {
    NotchModules faces;
    faces.host = coordinator;
    faces.debugHooks = coordinator;
    faces.registry = std::shared_ptr<NotchModuleSwitches>(coordinator, &coordinator->modules());
    const NotchModuleRoster& modules = coordinator->modules();
    if (const auto* toggle = modules.firstHook(&NotchModuleHooks::toggleAwake)) {
        faces.awake = std::make_shared<HookedAwakeToggle>(coordinator, *toggle);
    }
    if (const auto* menuBar = modules.firstHook(&NotchModuleHooks::menuBar)) {
        faces.menuBar = std::make_shared<HookedMenuBarSeparator>(coordinator, **menuBar);
    }
    if (const auto* place = modules.firstHook(&NotchModuleHooks::placeWindow)) {
        faces.windowPlacement = std::make_shared<HookedWindowPlacement>(coordinator, *place);
    }
    if (const auto* open = modules.firstHook(&NotchModuleHooks::openSystemMonitorDashboard)) {
        faces.systemMonitor = std::make_shared<HookedSystemMonitorDashboard>(coordinator, *open);
    }
    faces.fillAbsent();
    return faces;
}

} // namespace orvel
