#include "SettingsUI/NotchSettingsView.h"

#include "OrvelBase/Localization.h"
#include "SettingsUI/SettingsBinding.h"

namespace orvel {

namespace {
constexpr const char* kModule = "SettingsUI";
} // namespace

bool isModuleEnabled(const ModuleDescriptor& module, const QMap<QString, bool>& overrides) {
    const auto entry = overrides.constFind(module.id);
    return entry != overrides.constEnd() ? *entry : module.isEnabledByDefault;
}

QMap<QString, bool> overridesWith(QMap<QString, bool> overrides, const QString& moduleID, bool on) {
    overrides.insert(moduleID, on);
    return overrides;
}

NotchSettingsView::NotchSettingsView(SettingsStore& store, QList<ModuleDescriptor> modules,
                                     QWidget* parent)
    : SettingsPage(parent)
    , m_store(store)
    , m_modules(std::move(modules)) {
    addNotchSection();
    addModulesSection();
}

QCheckBox* NotchSettingsView::moduleSwitch(const QString& id) const {
    return m_moduleSwitches.value(id, nullptr);
}

void NotchSettingsView::addNotchSection() {
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Notch")),
        localized(kModule, QStringLiteral("Notch'u olmayan ekranlarda ekranın üstünde bir hap "
                                          "gösterilir. Bunu kapatabilirsin.")));
    section->addRow(new SettingRow(localized(kModule, QStringLiteral("Notch arayüzünü kullan")),
                                   std::nullopt, boundToggle(m_store, &Settings::notchEnabled)));
    m_notchRows = {
        new SettingRow(localized(kModule, QStringLiteral("Notch'suz ekranlarda da göster")),
                       std::nullopt,
                       boundToggle(m_store, &Settings::notchShowsOnScreensWithoutNotch)),
        new SettingRow(localized(kModule, QStringLiteral("Üzerine gelince tutamağı göster")),
                       localized(kModule, QStringLiteral("Notch üzerine gelince altında ince bir "
                                                         "çubuk belirir. Panel yalnızca tıklayınca "
                                                         "açılır.")),
                       boundToggle(m_store, &Settings::notchShowsHoverHandle)),
    };
    for (SettingRow* row : std::as_const(m_notchRows)) {
        section->addRow(row);
        followField<bool>(m_store, &Settings::notchEnabled, row,
                          [row](bool enabled) { row->setEnabled(enabled); });
    }
    addContent(section);
}

void NotchSettingsView::addModulesSection() {
    if (m_modules.isEmpty()) {
        return;
    }
    m_modulesSection = new SettingsSection(
        localized(kModule, QStringLiteral("Modüller")),
        localized(kModule, QStringLiteral("Kapatılan modül hiç çalışmaz ve kaynak tüketmez.")));
    for (const ModuleDescriptor& module : std::as_const(m_modules)) {
        m_modulesSection->addRow(moduleRow(module));
    }
    // The whole section, title and footnote included, follows the notch switch.
    SettingsSection* section = m_modulesSection;
    followField<bool>(m_store, &Settings::notchEnabled, section,
                      [section](bool enabled) { section->setEnabled(enabled); });
    addContent(m_modulesSection);
}

SettingRow* NotchSettingsView::moduleRow(const ModuleDescriptor& module) {
    auto* toggle = new QCheckBox;
    m_moduleSwitches.insert(module.id, toggle);
    followField<QMap<QString, bool>>(m_store, &Settings::moduleOverrides, toggle,
                                     [toggle, module](const QMap<QString, bool>& overrides) {
                                         const QSignalBlocker quiet(toggle);
                                         toggle->setChecked(isModuleEnabled(module, overrides));
                                     });
    QPointer<SettingsStore> weakStore(&m_store);
    const QString id = module.id;
    connect(toggle, &QCheckBox::toggled, toggle, [weakStore, id](bool on) {
        if (weakStore) {
            weakStore->set(&Settings::moduleOverrides,
                           overridesWith(weakStore->value(&Settings::moduleOverrides), id, on));
        }
    });
    auto* row = new SettingRow(module.name, module.requirement, toggle);
    row->setObjectName(module.id);
    return row;
}

} // namespace orvel
