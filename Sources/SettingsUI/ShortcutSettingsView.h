#pragma once

#include "OrvelCore/AutomationDefinitions.h"
#include "SettingsUI/SettingsComponents.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;

namespace orvel {

class SettingsStore;
class ShortcutRecorder;

// The shortcut map after the user recorded `binding` for `actionID` (replacing any earlier one)
// or cleared it (none: the entry is removed, not stored empty).
[[nodiscard]] QMap<QString, ShortcutBinding> shortcutsWith(QMap<QString, ShortcutBinding> shortcuts,
                                                           const QString& actionID,
                                                           std::optional<ShortcutBinding> binding);

// The shortcuts tab: one row per assignable action with its recorder, and under it, in orange,
// why its combination could not be registered. Under the footnote, where the session limits them,
// where the shortcuts work; where the desktop has shortcuts of its own that fire in front of any
// window, each bound row offers to add its combination there.
class ShortcutSettingsView final : public SettingsPage {
    Q_OBJECT
public:
    // `store` outlives the view; `actions` are (id, display name) pairs in display order;
    // `failures` maps an action id to its registration failure.
    ShortcutSettingsView(SettingsStore& store, QHash<QString, QString> failures,
                         QList<std::pair<QString, QString>> actions, QWidget* parent = nullptr);

    // The recorder of `actionID`; null for an action not listed.
    [[nodiscard]] ShortcutRecorder* recorder(const QString& actionID) const;
    // The failure line of `actionID`; null when it has none.
    [[nodiscard]] QLabel* failureLabel(const QString& actionID) const;
    // Shows `failures` in place of the earlier ones: the view follows them while it is open.
    void setFailures(const QHash<QString, QString>& failures);
    // Called with true while any of its recorders waits for keys, false once it stops.
    void setSuspendShortcuts(const std::function<void(bool suspended)>& suspend);

    using DesktopShortcutAdder = std::function<void(
        const QString& actionID, std::function<void(bool added, const QString& message)> done)>;
    // Where the shortcuts work in this session; hidden when empty.
    void setReachNote(const QString& note);
    [[nodiscard]] QLabel* reachNoteLabel() const { return m_reachNote; }
    // Offers, on each row with a combination, to add it to GNOME's own shortcuts through `add`;
    // an empty function takes the offer back.
    void setDesktopShortcutAdder(DesktopShortcutAdder add);
    // The row's button that adds it to the desktop's shortcuts; null when not offered for it now.
    [[nodiscard]] QPushButton* desktopShortcutButton(const QString& actionID) const;
    // The row's line that says what adding did; null while it says nothing.
    [[nodiscard]] QLabel* desktopShortcutResult(const QString& actionID) const;

private:
    QWidget* actionRow(const QString& id, const QString& name);
    void updateDesktopShortcutButtons();

    SettingsStore& m_store;
    // Action id to display name, for saying which action already has a combination.
    QHash<QString, QString> m_actionNames;
    QHash<QString, ShortcutRecorder*> m_recorders;
    // Every action's failure line, hidden while it has none.
    QHash<QString, QLabel*> m_failureLabels;
    QLabel* m_reachNote = nullptr;
    DesktopShortcutAdder m_addDesktopShortcut;
    QHash<QString, QPushButton*> m_desktopButtons;
    QHash<QString, QLabel*> m_desktopResults;
};

} // namespace orvel
