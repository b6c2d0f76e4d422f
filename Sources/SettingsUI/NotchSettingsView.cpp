/*
 * Builds the tab from the settings store, the list of modules and the list of session tools. A
 * module's switch shows the stored override or the module's default, and toggling it writes the
 * override map back with that one entry set. The dependent notch rows and the modules section
 * follow the stored `notchEnabled` value and are enabled or disabled with it. What the session
 * says of a tool is used twice: under the module that drives it, and in a section of its own.
 */
#include "SettingsUI/NotchSettingsView.h"

#include "OrvelBase/Localization.h"
#include "Platform/DesktopSession/DesktopSession.h"
#include "SettingsUI/SettingsBinding.h"
#include "SettingsUI/Texts.h"

namespace orvel {

bool isModuleEnabled(const ModuleDescriptor& module, const QMap<QString, bool>& overrides) {
    const auto entry = overrides.constFind(module.id);
    // A stored `false` differs from a missing entry: for a module that is on by default, the first
    // gives off and the second gives on.
    return entry != overrides.constEnd() ? *entry : module.isEnabledByDefault;
}

QMap<QString, bool> overridesWith(QMap<QString, bool> overrides, const QString& moduleID, bool on) {
    // The map was passed by value, so the caller's copy stays as it was; `insert` replaces an
    // entry that is already there.
    overrides.insert(moduleID, on);
    return overrides;
}

std::optional<QString> moduleRequirement(const ModuleDescriptor& module,
                                         const QList<SessionToolReach>& tools) {
    // The tools of the session's list (sessionTools) each module drives.
    static const std::pair<QLatin1StringView, QLatin1StringView> drives[] = {
        {QLatin1StringView("window"), QLatin1StringView("pencere yerleşimi")},
        {QLatin1StringView("capture"), QLatin1StringView("ekran görüntüsü")},
        {QLatin1StringView("awake"), QLatin1StringView("uyanık tutma")},
        {QLatin1StringView("dictation"), QLatin1StringView("tuş gönderme")},
    };
    // Tools are matched by their untranslated names, so `tools` has to carry the same Turkish
    // wording as the table. Only the reach is translated, when the line is built.
    for (const auto& [moduleID, toolName] : drives) {
        if (module.id != moduleID) {
            continue;
        }
        for (const auto& [name, reach] : tools) {
            // The table's views hold the UTF-8 bytes of the names. Decoding them here restores
            // letters such as "ş" and "ü", which a direct Latin-1 comparison would read as two
            // characters each and never match.
            if (name == QString::fromUtf8(toolName.data(), toolName.size())) {
                const QString line = localizedFormat(kModule, QStringLiteral("Bu oturumda: %@"),
                                                     {localizedSessionText(reach)});
                // A module with its own note gets two lines, the note and then the session line;
                // one without a note gets the session line alone.
                return module.requirement ? *module.requirement + QLatin1Char('\n') + line : line;
            }
        }
    }
    // Reached by a module that is not in the table and also by one whose tool is absent from
    // `tools`.
    return module.requirement;
}

NotchSettingsView::NotchSettingsView(SettingsStore& store, QList<ModuleDescriptor> modules,
                                     QList<SessionToolReach> tools, QWidget* parent)
    : SettingsPage(parent)
    , m_store(store)
    , m_modules(std::move(modules))
    , m_tools(std::move(tools)) {
    // Both lists are already stored here, which the sections need: the module rows read `m_tools`
    // as well as `m_modules`.
    addNotchSection();
    addModulesSection();
    addSessionSection();
}

QCheckBox* NotchSettingsView::moduleSwitch(const QString& id) const {
    return m_moduleSwitches.value(id, nullptr);
}

SettingRow* NotchSettingsView::moduleRowOf(const QString& id) const {
    return m_moduleRows.value(id, nullptr);
}

void NotchSettingsView::addSessionSection() {
    if (m_tools.isEmpty()) {
        return;
    }
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Bu oturumda")),
        localized(kModule, QStringLiteral("Masaüstünün izin verdiği kadarı. Orvel başlarken aynı "
                                          "satırları günlüğe de yazar.")));
    for (const auto& [name, reach] : std::as_const(m_tools)) {
        QString title = localizedSessionText(name);
        // An empty title has no first character to replace.
        if (!title.isEmpty()) {
            title[0] = title[0].toUpper();
        }
        // Nothing to switch: the row only says.
        auto* row = new SettingRow(title, localizedSessionText(reach), new QWidget);
        // The row is named after the raw tool name, so it can be found whatever the interface
        // language is.
        row->setObjectName(name);
        section->addRow(row);
        m_sessionRows.append(row);
    }
    addContent(section);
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
        // The callback keeps its own copy of the row pointer, as it runs again after the loop has
        // ended.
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
                                         // Without the blocker, showing a stored value would emit
                                         // `toggled` and write the map straight back to the store.
                                         const QSignalBlocker quiet(toggle);
                                         toggle->setChecked(isModuleEnabled(module, overrides));
                                     });
    // The guarded pointer makes a toggle do nothing once the store is gone.
    QPointer<SettingsStore> weakStore(&m_store);
    const QString id = module.id;
    connect(toggle, &QCheckBox::toggled, toggle, [weakStore, id](bool on) {
        if (weakStore) {
            // The map is read at the moment of the click, so entries written since the row was
            // built are kept: from {a: false}, switching b on stores {a: false, b: true}.
            weakStore->set(&Settings::moduleOverrides,
                           overridesWith(weakStore->value(&Settings::moduleOverrides), id, on));
        }
    });
    auto* row = new SettingRow(module.name, moduleRequirement(module, m_tools), toggle);
    row->setObjectName(module.id);
    m_moduleRows.insert(module.id, row);
    return row;
}

} // namespace orvel
