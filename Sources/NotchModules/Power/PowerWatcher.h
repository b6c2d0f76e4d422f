#pragma once

#include "NotchKit/NotchActivity.h"
#include "OrvelBase/Date.h"
#include "Platform/PowerSources/PowerSources.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// Reports connecting and removing the charger as a notch activity ("power.state"). A change of
// the charge level alone reports nothing; the state at start, or the first one read after start
// when the sources had not answered yet, is the baseline. It is not a notch
// module: the notch coordinator starts it with the activity watch and stops it with the notch.
// Interface thread only.
class PowerWatcher final : public QObject {
    Q_OBJECT

public:
    // What one look at the power sources gives.
    struct Reading {
        // The first source runs on external power.
        bool isCharging = false;
        // The first source's charge in per cent, halves away from zero; none without usable
        // capacities.
        std::optional<int> percent;

        friend bool operator==(const Reading&, const Reading&) = default;
    };

    static constexpr const char* activityID = "power.state";

    // `sources` should follow the machine's power sources; `now` dates the activities.
    PowerWatcher(std::shared_ptr<PowerSources> sources, std::function<Date()> now,
                 QObject* parent = nullptr);
    // Stops watching: no change reaches a watcher that is gone.
    ~PowerWatcher() override;

    // Where activities go; set before start().
    void setOnActivity(std::function<void(const NotchActivity&)> onActivity) {
        m_onActivity = std::move(onActivity);
    }

    // Takes the current state as the baseline and follows the sources; again from a fresh
    // baseline when already watching.
    void start();
    // Nothing when not watching. Keeps the state last seen.
    void stop();
    [[nodiscard]] bool isWatching() const { return static_cast<bool>(m_watch); }

    // The first source decides; none without sources.
    [[nodiscard]] static std::optional<Reading>
    reading(const std::optional<PowerSourcesInfo>& info);
    [[nodiscard]] static NotchActivity activity(const Reading& reading, Date startedAt);

private:
    void handleChange();

    std::shared_ptr<PowerSources> m_sources;
    std::function<Date()> m_now;
    std::function<void(const NotchActivity&)> m_onActivity;
    QMetaObject::Connection m_watch;
    std::optional<bool> m_wasCharging;
};

} // namespace orvel
