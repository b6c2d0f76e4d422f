#pragma once

#include "SettingsUI/SettingsComponents.h"

#include <QComboBox>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class QCheckBox;

namespace orvel {

class SettingsStore;

// An application offered for exclusion from the clipboard history: its name (never translated)
// and its identifier.
struct SuggestedExclusion {
    const char* name;
    const char* bundleID;
};

// The applications the tools tab offers, in their order.
inline constexpr std::array<SuggestedExclusion, 3> suggestedExclusions{{
    {"1Password", "com.1password.1password"},
    {"Anahtar Zinciri Erişimi", "com.apple.keychainaccess"},
    {"Bitwarden", "com.bitwarden.desktop"},
}};

// The archive limits offered, in their order.
inline constexpr std::array<std::int64_t, 4> clipboardLimitChoices{200, 500, 1000, 5000};

// The excluded identifiers after the user switched capturing in front of `bundleID` on (every
// copy removed, the rest kept in order) or off (appended once when absent).
[[nodiscard]] QStringList exclusionsWith(QStringList excluded, const QString& bundleID,
                                         bool captures);

// The tools tab: the clipboard history's archive limit and the applications it must not read
// from, placing windows by dragging them to an edge, and the menu bar's separator item.
class ToolSettingsView final : public SettingsPage {
    Q_OBJECT
public:
    // `store` outlives the view.
    explicit ToolSettingsView(SettingsStore& store, QWidget* parent = nullptr);

    [[nodiscard]] QComboBox* limitPicker() const { return m_limitPicker; }
    // The switch of the suggested application `bundleID`; null for one not offered.
    [[nodiscard]] QCheckBox* exclusionSwitch(const QString& bundleID) const;

private:
    void addClipboardSection();
    void addWindowSection();
    void addMenuBarSection();
    QCheckBox* exclusionToggle(const QString& bundleID);

    SettingsStore& m_store;
    QComboBox* m_limitPicker = nullptr;
    QList<std::pair<QString, QCheckBox*>> m_exclusionSwitches;
};

} // namespace orvel
