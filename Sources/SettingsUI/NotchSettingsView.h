#pragma once

#include "OrvelCore/ModuleDescriptor.h"
#include "SettingsUI/SettingsComponents.h"

#include <QList>
#include <QMap>
#include <QString>

#include <utility>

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

// A tool's name and how far it reaches in this session, as the log at start says it (the view
// shows them in the interface's language).
using SessionToolReach = std::pair<QString, QString>;

// A module's requirement line: its own note, then how far the session lets the tool it drives
// reach ("Bu oturumda: …"); the note alone for a module that drives none of `tools`.
[[nodiscard]] std::optional<QString> moduleRequirement(const ModuleDescriptor& module,
                                                       const QList<SessionToolReach>& tools);

// The fourth tab: the notch interface on or off, on screens without a notch, the hover handle,
// and one switch per notch module, then what works in this session, one line per tool.
// Everything but the first switch is disabled (keeping its value) while the notch is off.
class NotchSettingsView final : public SettingsPage {
    Q_OBJECT
public:
    // `store` outlives the view; `modules` in the order they are listed; `tools` as
    // sessionTools() gives them (no section without them).
    NotchSettingsView(SettingsStore& store, QList<ModuleDescriptor> modules,
                      QList<SessionToolReach> tools = {}, QWidget* parent = nullptr);

    // The rows that follow the notch switch.
    [[nodiscard]] const QList<SettingRow*>& notchRows() const { return m_notchRows; }
    // The "Modüller" section; null when there are no modules.
    [[nodiscard]] SettingsSection* modulesSection() const { return m_modulesSection; }
    // The switch of the module `id`; null when no module has that id.
    [[nodiscard]] QCheckBox* moduleSwitch(const QString& id) const;
    // The row of the module `id`; null when no module has that id.
    [[nodiscard]] SettingRow* moduleRowOf(const QString& id) const;
    // The "Bu oturumda" section's rows, one per tool; empty without tools.
    [[nodiscard]] const QList<SettingRow*>& sessionRows() const { return m_sessionRows; }

private:
    void addNotchSection();
    void addModulesSection();
    void addSessionSection();
    SettingRow* moduleRow(const ModuleDescriptor& module);

    SettingsStore& m_store;
    QList<ModuleDescriptor> m_modules;
    QList<SettingRow*> m_notchRows;
    SettingsSection* m_modulesSection = nullptr;
    QMap<QString, QCheckBox*> m_moduleSwitches;
    QMap<QString, SettingRow*> m_moduleRows;
    QList<SessionToolReach> m_tools;
    QList<SettingRow*> m_sessionRows;
};

} // namespace orvel
