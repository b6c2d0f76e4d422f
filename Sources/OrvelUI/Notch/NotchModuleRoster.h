#pragma once

// The modules of one notch as their registrations declared them: built from the factories in
// order, registered once each, listed for the settings window with their switches, and handed
// exactly the hooks they declared (the application's callbacks and settings, the stored streak,
// clock jumps, dropped files and the application's notices).

#include "NotchKit/NotchModuleRegistration.h"
#include "SubsystemSeams/NotchSeams.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class NotchModuleRegistry;

class NotchModuleRoster final : public NotchModuleSwitches {
public:
    explicit NotchModuleRoster(NotchModuleRegistry& registry);
    ~NotchModuleRoster() override;

    // Builds a module with each factory, in order, and registers it; a factory that answers none
    // and a second module with an id already registered are left out.
    void build(const std::vector<NotchModuleFactory>& factories, NotchModuleContext& context);
    // Destroys every module (the registry forgets them by itself).
    void clear();

    [[nodiscard]] const std::vector<NotchModuleRegistration>& registrations() const {
        return m_registrations;
    }
    [[nodiscard]] std::size_t size() const { return m_registrations.size(); }

    // MARK: NotchModuleSwitches
    [[nodiscard]] QList<ModuleDescriptor> moduleDescriptors() const override;
    [[nodiscard]] QList<std::pair<QString, bool>> moduleStates() const override;
    void setModuleEnabled(const QString& id, bool enabled) override;

    // MARK: hooks, each to every module that declared it
    void connect(const NotchHostCallbacks& callbacks, std::int64_t streak,
                 std::optional<Date> lastPomodoroDay) const;
    void applySettings(const Settings& effective) const;
    void clockMayHaveJumped() const;
    void noticePosted(const NotchNotification& notification) const;
    // To the first module that declared each; false when none did.
    bool addFiles(const QList<QUrl>& files) const;
    // Whether some module takes files dropped on the notch.
    [[nodiscard]] bool acceptsFiles() const;
    bool presentNotification(const NotchNotification& notification) const;
    bool recordNotification(const NotchNotification& notification) const;

    // The hook of the first module that declared it (empty when none did).
    template <typename Hook>
    [[nodiscard]] const Hook* firstHook(Hook NotchModuleHooks::*hook) const {
        for (const NotchModuleRegistration& each : m_registrations) {
            if (each.hooks.*hook) {
                return &(each.hooks.*hook);
            }
        }
        return nullptr;
    }

private:
    NotchModuleRegistry& m_registry;
    std::vector<NotchModuleRegistration> m_registrations;
};

} // namespace orvel
