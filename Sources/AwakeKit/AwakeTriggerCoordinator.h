#pragma once

#include "AwakeKit/TriggerEnvironmentReader.h"
#include "OrvelBase/Date.h"
#include "OrvelCore/AwakeTrigger.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class AwakeController;

// The costly readings the enabled triggers' conditions need.
[[nodiscard]] EnvironmentNeeds environmentNeeds(const QList<AwakeTrigger>& triggers);

// Keeps the machine awake while one of the user's triggers holds: evaluates the enabled
// triggers, in the user's order, whenever the sampled environment changes; starts an
// open-ended session with the first satisfied trigger's options and name when that trigger
// begins to hold, and stops the shared controller when no trigger holds any more. It tracks
// only which trigger it started last, not the controller's session: a session the user or the
// timer started meanwhile is replaced by a trigger's and is stopped when the trigger stops
// holding. Nothing is evaluated before the reader's first real sample. Interface thread only.
class AwakeTriggerCoordinator final : public QObject {
    Q_OBJECT

public:
    // Owns the reader; `now` is the clock a trigger's time of day is read on.
    AwakeTriggerCoordinator(AwakeController& controller,
                            std::unique_ptr<TriggerEnvironmentReader> reader,
                            std::function<Date()> now, QObject* parent = nullptr);
    ~AwakeTriggerCoordinator() override;

    [[nodiscard]] const QList<AwakeTrigger>& triggers() const { return m_triggers; }
    // Stores the list (triggersChanged only when it differs) and recomputes the reader's needs
    // either way. Evaluates nothing: the next change of the environment does. While watching,
    // the reader polls only while some trigger is enabled; when the last one is switched off it
    // stops, and a session a trigger started ends.
    void setTriggers(const QList<AwakeTrigger>& triggers);

    // The trigger whose session this coordinator started last and has not stopped.
    [[nodiscard]] const std::optional<QString>& activeTriggerID() const {
        return m_activeTriggerID;
    }

    // Writes the needs, starts the reader's polling (once some trigger is enabled) and follows
    // its samples; again: restarts.
    void start();
    // Stops following and polling; ends the session a trigger started, if any.
    void stop();
    [[nodiscard]] bool isWatching() const { return m_watching; }

    // Evaluates the triggers against one sample.
    void apply(const TriggerEnvironment& environment);

    [[nodiscard]] TriggerEnvironmentReader& reader() { return *m_reader; }

signals:
    void triggersChanged();
    void activeTriggerIDChanged();

private:
    [[nodiscard]] bool hasEnabledTrigger() const;
    // Starts or stops the reader as the enabled triggers need it.
    void followPolling();
    void setActiveTriggerID(std::optional<QString> id);

    AwakeController& m_controller;
    std::unique_ptr<TriggerEnvironmentReader> m_reader;
    std::function<Date()> m_now;
    QList<AwakeTrigger> m_triggers;
    std::optional<QString> m_activeTriggerID;
    bool m_watching = false;
    QMetaObject::Connection m_watch;
};

} // namespace orvel
