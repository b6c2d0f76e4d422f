#pragma once

#include "NotchKit/NotchModule.h"
#include "NotchModules/Weather/WeatherViews.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"
#include "Platform/Weather/WeatherService.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// The current temperature and condition at the user's coarse location: one location fix and
// one weather request when switched on and every 15 minutes after. A glyph beside the calm
// notch (dimmed once the reading is old), a band when the temperature has moved by 5 °C since
// the last announcement, and a row in the expanded notch with the reading or the reason there is
// none. Off at start; keeps nothing on disk.
class WeatherModule final : public NotchModule {
    Q_OBJECT

public:
    struct Unavailability {
        enum class Kind {
            missingEntitlement,
            missingUsageDescription,
            locationNotDetermined,
            locationDenied,
            locationUnavailable,
            network,
            unknown,
        };
        Kind kind = Kind::unknown;
        // What went wrong, for `unknown`.
        QString detail;

        [[nodiscard]] QString message() const;
        friend bool operator==(const Unavailability& a, const Unavailability& b) {
            return a.kind == b.kind && (a.kind != Kind::unknown || a.detail == b.detail);
        }
    };

    struct Reading {
        Temperature temperature;
        QString symbolName;
        QString conditionDescription;
        // The module's clock when the reading was made.
        Date measuredAt;

        friend bool operator==(const Reading&, const Reading&) = default;
    };

    struct State {
        enum class Kind { idle, loading, ready, unavailable };
        Kind kind = Kind::idle;
        std::optional<Reading> reading;
        std::optional<Unavailability> unavailability;

        [[nodiscard]] static State ready(Reading reading) {
            return {Kind::ready, std::move(reading), std::nullopt};
        }
        [[nodiscard]] static State unavailable(Unavailability why) {
            return {Kind::unavailable, std::nullopt, std::move(why)};
        }
        friend bool operator==(const State&, const State&) = default;
    };

    static constexpr TimeInterval refreshInterval = 900;
    static constexpr TimeInterval refreshTolerance = 60;
    static constexpr TimeInterval eventDuration = 3;
    static constexpr int order = 20;

    // `now` dates the readings and tells when they are stale.
    WeatherModule(std::shared_ptr<LocationService> location,
                  std::shared_ptr<WeatherService> weather, Scheduler& scheduler,
                  std::function<Date()> now, QObject* parent = nullptr);
    // Cancels the loop; answers still on their way are dropped.
    ~WeatherModule() override;

    // MARK: NotchModule
    [[nodiscard]] QString id() const override { return QStringLiteral("weather"); }
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    void activate() override;
    void deactivate() override;
    [[nodiscard]] QWidget* glyphView(QWidget* parent) override;
    [[nodiscard]] QWidget* eventView(QWidget* parent) override;
    [[nodiscard]] QWidget* expandedView(QWidget* parent) override;
    [[nodiscard]] int expandedOrder() const override { return order; }

    [[nodiscard]] const State& state() const { return m_state; }
    // What the views show now.
    [[nodiscard]] WeatherSnapshot snapshot() const;
    [[nodiscard]] const std::optional<Reading>& lastReading() const { return m_lastReading; }
    [[nodiscard]] double significantChangeThreshold() const { return m_significantChange; }
    void setSignificantChangeThreshold(double celsius);
    [[nodiscard]] double stalenessThreshold() const { return m_staleness; }
    void setStalenessThreshold(TimeInterval seconds);
    [[nodiscard]] bool isRefreshLoopRunning() const { return m_active; }

    // One refresh now, beside the loop.
    void refreshNow();
    void requestLocationPermission();
    // What "Ayarları aç" of the refused-location row does; without it the row has no button.
    void setOpenLocationSettings(std::function<void()> open) {
        m_openLocationSettings = std::move(open);
    }

    // MARK: pure parts
    // None for a cancellation, which changes nothing.
    [[nodiscard]] static std::optional<Unavailability> classify(const WeatherError& error);
    [[nodiscard]] static bool isSignificantChange(const std::optional<Temperature>& from,
                                                  const Temperature& to, double threshold);
    // Whole degrees Celsius, halves away from zero, then "°"; "--°" for a value that is not a
    // finite number within the integer range.
    [[nodiscard]] static QString temperatureText(const Temperature& temperature);
    [[nodiscard]] static bool isStale(const Reading& reading, Date at, TimeInterval threshold);

private:
    void runLoopPass();
    void refresh(std::function<void()> done);
    void announceIfSignificant(const Reading& reading);
    void setState(const State& state);
    void setLastReading(const Reading& reading);
    void scheduleStaleCheck();

    std::shared_ptr<LocationService> m_location;
    std::shared_ptr<WeatherService> m_weather;
    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    QString m_displayName;
    State m_state;
    std::optional<Reading> m_lastReading;
    double m_significantChange = 5.0;
    TimeInterval m_staleness = 5400;
    std::optional<Temperature> m_lastAnnounced;
    std::function<void()> m_openLocationSettings;
    bool m_active = false;
    // Every activation and deactivation starts a new generation: an answer of an older one is
    // dropped, so a module switched off shows nothing that arrives afterwards.
    quint64 m_generation = 0;
    TaskHandle m_loop;
    TaskHandle m_eventClear;
    TaskHandle m_staleCheck;
};

} // namespace orvel
