#pragma once

#include "NotchKit/NotchModule.h"
#include "OrvelBase/Scheduler.h"

#include <QColor>
#include <QPointer>

#include <memory>
#include <optional>

namespace orvel {

class BatterySource;

// The internal battery in the notch (id "battery"): a symbol beside the calm notch while the
// battery is low or charging, the charge in the expanded notch's chrome row, and a 2-second hint
// whenever the charger is connected or removed. Without a battery it shows nothing and raises
// nothing. Power-source notifications drive it, not the metrics store. Interface thread only.
class BatteryModule final : public NotchModule {
    Q_OBJECT
public:
    static constexpr const char* moduleID = "battery";
    static constexpr TimeInterval eventDuration = 2;

    // `source` should observe the system; `scheduler` clears the charger hint.
    BatteryModule(std::shared_ptr<BatterySource> source, Scheduler& scheduler,
                  QObject* parent = nullptr);
    ~BatteryModule() override;

    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    // Follows the source's changes and reads it at once.
    void activate() override;
    // Stops following the source and withdraws the hint; the readings stay.
    void deactivate() override;

    [[nodiscard]] QWidget* glyphView(QWidget* parent) override;
    [[nodiscard]] QWidget* eventView(QWidget* parent) override;
    [[nodiscard]] QWidget* expandedView(QWidget* parent) override;
    [[nodiscard]] NotchPlacement expandedPlacement() const override {
        return m_isPresent ? NotchPlacement::chrome : NotchPlacement::none;
    }
    [[nodiscard]] int expandedOrder() const override { return 10; }

    [[nodiscard]] std::optional<int> percentage() const { return m_percentage; }
    [[nodiscard]] bool isCharging() const { return m_isCharging; }
    [[nodiscard]] bool isPresent() const { return m_isPresent; }
    [[nodiscard]] std::optional<int> minutesRemaining() const { return m_minutesRemaining; }
    [[nodiscard]] int lowThreshold() const { return m_lowThreshold; }
    void setLowThreshold(int threshold);

    // Derived from the readings on each call.
    [[nodiscard]] bool needsAttention() const;
    [[nodiscard]] QString symbolName() const;
    [[nodiscard]] QColor tint() const;
    // The expanded view's help text: the time left (to full while charging), or the name.
    [[nodiscard]] QString remainingText() const;
    // "2sa 5dk", "45dk".
    [[nodiscard]] static QString timeText(int minutes);

    // Reads the source now.
    void refresh();

private:
    void emitEventIfChargingChanged(bool charging);
    void updateGlyph();

    std::shared_ptr<BatterySource> m_source;
    Scheduler& m_scheduler;
    QString m_displayName;
    std::optional<int> m_percentage;
    bool m_isCharging = false;
    bool m_isPresent = false;
    std::optional<int> m_minutesRemaining;
    int m_lowThreshold = 20;
    std::optional<bool> m_lastChargingState;
    TaskHandle m_eventClearTask;
    // Ends the refreshes queued by the source once the module has gone.
    std::shared_ptr<QPointer<BatteryModule>> m_self;
};

} // namespace orvel
