#pragma once

#include "OrvelCore/ModuleDescriptor.h"
#include "SettingsUI/SettingsComponents.h"

#include <QList>
#include <QMap>
#include <QString>

class QCheckBox;

namespace orvel {

class SettingsStore;

// Whether a module runs: the user's override when there is one, else the module's default.
[[nodiscard]] bool isModuleEnabled(const ModuleDescriptor& module,
                                   const QMap<QString, bool>& overrides);
// The overrides after the user switched `moduleID` to `on`: the entry is set (also when it equals
// the module's default) and every other entry, known module or not, is kept.
[[nodiscard]] QMap<QString, bool> overridesWith(QMap<QString, bool> overrides,
                                                const QString& moduleID, bool on);

// The fourth tab: the notch interface on or off, on screens without a notch, the hover handle,
// and one switch per notch module. Everything but the first switch is disabled (keeping its
// value) while the notch is off.
class NotchSettingsView final : public SettingsPage {
    Q_OBJECT
public:
    // `store` outlives the view; `modules` in the order they are listed.
    NotchSettingsView(SettingsStore& store, QList<ModuleDescriptor> modules,
                      QWidget* parent = nullptr);

    // The rows that follow the notch switch.
    [[nodiscard]] const QList<SettingRow*>& notchRows() const { return m_notchRows; }
    // The "Modüller" section; null when there are no modules.
    [[nodiscard]] SettingsSection* modulesSection() const { return m_modulesSection; }
    // The switch of the module `id`; null when no module has that id.
    [[nodiscard]] QCheckBox* moduleSwitch(const QString& id) const;

private:
    void addNotchSection();
    void addModulesSection();
    SettingRow* moduleRow(const ModuleDescriptor& module);

    SettingsStore& m_store;
    QList<ModuleDescriptor> m_modules;
    QList<SettingRow*> m_notchRows;
    SettingsSection* m_modulesSection = nullptr;
    QMap<QString, QCheckBox*> m_moduleSwitches;
};

} // namespace orvel
