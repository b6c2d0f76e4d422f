#pragma once

#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelCore/Calendar.h"
#include "OrvelUI/StatusItemAppearance.h"

#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class MeetingModel;
class MenuPanelPopup;
class StatusItem;

// Owns the application's item in the tray. The item shows the meeting model's menu-bar
// presentation (symbol, and the text as label and tool tip); a click toggles a popup next to it
// holding the menu panel. The owner is told whenever the panel becomes visible or hidden. Three
// seconds after installation the controller checks that the item really reached a tray and logs
// an error when it did not. Interface thread only.
class StatusItemController final : public QObject {
    Q_OBJECT

public:
    // The item's id; trays that keep positions keep it under this name.
    static constexpr const char* itemID = "OrvelStatusItem";

    // What the controller runs on besides its collaborators.
    struct Environment {
        // Makes the tray item (given its id); the desktop's tray when empty. Returning null
        // leaves the application without an item.
        std::function<std::unique_ptr<StatusItem>(const QString& id)> makeStatusItem;
        // The off-screen check's and the panel's timing; the application's when null.
        Scheduler* scheduler = nullptr;
        // The panel's `now` at each opening; the current date when empty.
        std::function<Date()> now;
    };

    StatusItemController(MeetingModel& model, std::function<void(bool)> onPanelVisibilityChanged,
                         std::function<void()> onQuit, QObject* parent = nullptr);
    StatusItemController(MeetingModel& model, std::function<void(bool)> onPanelVisibilityChanged,
                         std::function<void()> onQuit, Environment environment,
                         QObject* parent = nullptr);
    ~StatusItemController() override;

    // The calendar of the panel's day strip; the system's until the owner sets another.
    [[nodiscard]] const Calendar& calendar() const { return m_calendar; }
    void setCalendar(Calendar calendar) { m_calendar = std::move(calendar); }
    // Opens the force-delete window; without it the panel has no Force Delete button.
    void setOnForceDelete(std::function<void()> onForceDelete) {
        m_onForceDelete = std::move(onForceDelete);
    }

    // Creates the item and starts following the presentation.
    void install();
    // Stops following, closes the panel, and takes the item out of the tray.
    void remove();
    // Opens the panel unless it is already shown.
    void openPanel();
    void closePanel();
    // The toggle of the shortcut action; the same as a click on the item.
    void togglePanelFromShortcut();
    // Opens the panel without checking whether it is shown (the debug hook's entry).
    void openPanelInternal();

    [[nodiscard]] StatusItem* statusItem() const { return m_statusItem.get(); }
    // The popup while the panel is open.
    [[nodiscard]] MenuPanelPopup* popover() const { return m_popover; }
    [[nodiscard]] bool isPanelShown() const;
    [[nodiscard]] bool isPanelVisible() const { return m_isPanelVisible; }

private:
    void togglePanel(QPoint clickedAt);
    void updateButton();
    void observePresentation();
    void warnIfOffscreen();
    [[nodiscard]] bool pointerIsOverStatusItem(QPoint clickedAt) const;
    void popoverDidClose();
    void reportPanelHidden();
    [[nodiscard]] QRect panelAnchor() const;

    std::unique_ptr<StatusItem> m_statusItem;
    QPointer<MenuPanelPopup> m_popover;
    QMetaObject::Connection m_observation;
    TaskHandle m_offscreenCheck;
    bool m_isPanelVisible = false;
    MeetingModel& m_model;
    std::function<void(bool)> m_onPanelVisibilityChanged;
    Calendar m_calendar;
    std::function<void()> m_onForceDelete;
    std::function<void()> m_onQuit;
    Environment m_environment;
    Scheduler& m_scheduler;
    // Where the tray last said it was clicked; the panel opens there.
    std::optional<QPoint> m_lastClick;
    // When the popup last closed on its own (a click outside it); a click on the item that
    // arrives right after it is the same click.
    std::optional<TimeInterval> m_closedByOutsideClickAt;
    bool m_closingOnRequest = false;
    // Drawn off the interface thread; the item is updated again when new images arrive.
    StatusItemIcons m_icons;
};

} // namespace orvel
