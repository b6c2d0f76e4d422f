#pragma once

#include "Automation/AutomationEffects.h"
#include "Automation/AutomationRule.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace orvel {

// Performs the actions the automation rules select for a meeting and undoes, at the meeting's end,
// what the rules that ask for it changed: the output volume goes back to what it was before their
// first volume action, and their hold on display sleep is given back. A volume set by a rule that
// keeps its changes stays (and is what a later undo returns to); a hold taken for such a rule lasts
// until the runner ends. A volume action whose undo is asked for is left out when the volume before
// it cannot be read, since it could not be undone. Knows nothing of meetings or rules. Acts only
// through its effects, so tests drive it with InProcessAutomationEffects. Interface thread only; no
// effect is waited for.
class AutomationRunner final {
public:
    explicit AutomationRunner(std::shared_ptr<AutomationEffects> effects);
    // Gives a held display-sleep assertion back; the volume is left as it is.
    ~AutomationRunner();
    AutomationRunner(const AutomationRunner&) = delete;
    AutomationRunner& operator=(const AutomationRunner&) = delete;

    // Whether a run's changes are undone by the next revert or kept after it.
    enum class Changes { undoneAtRevert, kept };

    // Performs the actions in order. A failing action is logged and the next one runs.
    void run(const QList<AutomationAction>& actions, Changes changes = Changes::undoneAtRevert);
    // Restores the remembered volume and releases the display-sleep assertion taken for changes
    // that are undone; whether there was anything to undo.
    bool revert();

    [[nodiscard]] const std::optional<double>& previousVolume() const { return m_previousVolume; }
    [[nodiscard]] bool holdsDisplayAwake() const {
        return m_sleepAssertion.has_value() || m_lastingSleepAssertion.has_value();
    }
    // The applications asked to launch since the last revert (they keep running after it).
    [[nodiscard]] const QSet<QString>& launchedApps() const { return m_launchedApps; }

private:
    // Tries a volume reading, and giving the volume back, this many times before giving up.
    static constexpr int volumeAttempts = 2;

    void perform(const AutomationAction& action, Changes changes);
    [[nodiscard]] std::optional<PowerAssertionID> holdDisplayAwake();
    [[nodiscard]] std::optional<double> readVolume();
    void setVolume(double volume, int attempts = 1);

    std::shared_ptr<AutomationEffects> m_effects;
    std::optional<double> m_previousVolume;
    // Held until the next revert.
    std::optional<PowerAssertionID> m_sleepAssertion;
    // Held for a rule that keeps its changes: until the runner ends.
    std::optional<PowerAssertionID> m_lastingSleepAssertion;
    QSet<QString> m_launchedApps;
};

} // namespace orvel
