#pragma once

#include "SettingsUI/SettingsComponents.h"

#include <QComboBox>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

class QCheckBox;
class QLabel;

namespace orvel {

class SettingsStore;

// An application offered for exclusion from the clipboard history: its name and its desktop id
// (the desktop entry's file name without ".desktop").
struct SuggestedExclusion {
    const char* name;
    const char* bundleID;
};

// The password managers Linux users run, in the order the tools tab offers them. Their brand
// names stay as they are in every language; GNOME's keyring manager is named in the interface's
// language (`suggestedExclusionName`). A stored identifier of an application no longer offered
// stays in the list and simply matches no running application.
inline constexpr std::array<SuggestedExclusion, 5> suggestedExclusions{{
    {"1Password", "1password"},
    {"Bitwarden", "com.bitwarden.desktop"},
    {"KeePassXC", "org.keepassxc.KeePassXC"},
    {"KWalletManager", "org.kde.kwalletmanager5"},
    {"Passwords and Keys", "org.gnome.seahorse.Application"},
}};

// The name a row shows for `suggestion`.
[[nodiscard]] QString suggestedExclusionName(const SuggestedExclusion& suggestion);

// The archive limits offered, in their order.
inline constexpr std::array<std::int64_t, 4> clipboardLimitChoices{200, 500, 1000, 5000};

// The excluded identifiers after the user switched capturing in front of `bundleID` on (every
// copy removed, the rest kept in order) or off (appended once when absent).
[[nodiscard]] QStringList exclusionsWith(QStringList excluded, const QString& bundleID,
                                         bool captures);

// How far the clipboard history's exclusion list holds on the desktop: for every application
// (X11 sessions, and KDE Plasma's Wayland session, where the compositor names the window in
// front); in GNOME's Wayland session for X11 applications and the Wayland applications that join
// the accessibility bus (GTK applications); on other Wayland desktops for X11 applications only.
// A copy made where the list cannot hold has no known source.
enum class ExclusionReach { everyApplication, x11AndAccessibleApplications, x11Applications };
[[nodiscard]] ExclusionReach exclusionReach(bool isWayland, bool isKde, bool isGnome);
// What the clipboard section says of it; none where the list holds everywhere.
[[nodiscard]] std::optional<QString> exclusionReachNote(ExclusionReach reach);

// The tools tab: the clipboard history's archive limit and the applications it must not read
// from, placing windows by dragging them to an edge, and the status area's separator item where
// the desktop can place one.
class ToolSettingsView final : public SettingsPage {
    Q_OBJECT
public:
    // `store` outlives the view. The separator's switch is offered only with
    // `offersMenuBarSeparator`: where the notch has the separator's module.
    // `reach` says how far the exclusion list holds on this desktop.
    explicit ToolSettingsView(SettingsStore& store, bool offersMenuBarSeparator = false,
                              ExclusionReach reach = ExclusionReach::everyApplication,
                              QWidget* parent = nullptr);

    [[nodiscard]] QComboBox* limitPicker() const { return m_limitPicker; }
    // The dictation language: the interface's (no stored value) or US English ("en-US").
    [[nodiscard]] QComboBox* dictationLanguagePicker() const { return m_dictationPicker; }
    // The switch of the suggested application `bundleID`; null for one not offered.
    [[nodiscard]] QCheckBox* exclusionSwitch(const QString& bundleID) const;
    // The clipboard section's footnote.
    [[nodiscard]] QLabel* clipboardFootnote() const { return m_clipboardFootnote; }

private:
    void addClipboardSection(ExclusionReach reach);
    void addWindowSection();
    void addDictationSection();
    void addMenuBarSection();
    QCheckBox* exclusionToggle(const QString& bundleID);

    SettingsStore& m_store;
    QComboBox* m_limitPicker = nullptr;
    QLabel* m_clipboardFootnote = nullptr;
    QComboBox* m_dictationPicker = nullptr;
    QList<std::pair<QString, QCheckBox*>> m_exclusionSwitches;
};

} // namespace orvel
