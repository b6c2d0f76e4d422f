#pragma once

#include "NotchModules/Focus/FocusReading.h"
#include "OrvelBase/Date.h"

#include <QWidget>

#include <functional>

namespace orvel {

class FocusBadge;
class NotchText;
class OvPill;

// What the Focus pane shows, as the module publishes it after each change.
struct FocusSnapshot {
    FocusReading reading;
    // How often the state is read.
    TimeInterval pollInterval = 20;
    // The desktop has notification settings to open.
    bool canOpenSettings = false;

    friend bool operator==(const FocusSnapshot&, const FocusSnapshot&) = default;
};

// The Focus module's pane: whether do-not-disturb is on, which of the desktop's switches told it
// and how often it is read (or, plainly, that this desktop does not tell it), three lines on what
// Orvel can and cannot do with it, and a pill to the desktop's notification settings where there
// are some. Nothing here asks for a permission: the desktop needs none. It keeps no Focus state:
// it shows the module's snapshot, applied to the widgets it keeps.
class FocusFocusedView final : public QWidget {
    Q_OBJECT
public:
    // `openSettings` is what the settings pill does.
    FocusFocusedView(const FocusSnapshot& snapshot, std::function<void()> openSettings,
                     QWidget* parent = nullptr);

    void setSnapshot(const FocusSnapshot& snapshot);

    // The state texts for the snapshot; the source is empty while nothing tells.
    [[nodiscard]] QString headline() const;
    [[nodiscard]] QString detail() const;
    [[nodiscard]] QString sourceText() const;

private:
    [[nodiscard]] QWidget* stateRow();
    [[nodiscard]] QWidget* explanation();
    [[nodiscard]] QWidget* actions(std::function<void()> openSettings);
    [[nodiscard]] QWidget* bullet(const QString& symbol, const QString& text, QWidget* parent);
    void apply();

    FocusSnapshot m_snapshot;
    FocusBadge* m_badge = nullptr;
    NotchText* m_headline = nullptr;
    NotchText* m_detail = nullptr;
    NotchText* m_source = nullptr;
    OvPill* m_settings = nullptr;
};

} // namespace orvel
