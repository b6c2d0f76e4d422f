#pragma once

#include "Platform/PowerAssertions/PowerAssertionCenter.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace orvel {

// What the automation runner does to the desktop: the output volume, quitting and starting
// applications, named shortcuts and keeping the display awake. Interface thread only; no call
// waits for the application or service it reaches.
class AutomationEffects {
public:
    virtual ~AutomationEffects() = default;

    // The output volume, 0 to 1; none when it cannot be read.
    [[nodiscard]] virtual std::optional<double> currentVolume() = 0;
    // False when no output device took it.
    virtual bool setVolume(double volume) = 0;
    // Asks the running instances of a (checked) application to quit.
    virtual void quitApplication(const QString& bundleIdentifier) = 0;
    // Starts a (checked) application without bringing it forward; false when it is not
    // installed.
    virtual bool launchApplication(const QString& bundleIdentifier) = 0;
    // Runs the shortcut the address names; false when that cannot be done.
    virtual bool runShortcut(const QUrl& address) = 0;
    // The name the desktop shows for an application (its desktop entry's), for the log; empty
    // when it is not known.
    [[nodiscard]] virtual QString applicationName(const QString& bundleIdentifier) {
        (void)bundleIdentifier;
        return {};
    }
    // None when the display cannot be kept awake.
    [[nodiscard]] virtual std::optional<PowerAssertionID> holdDisplayAwake(const QString& name) = 0;
    virtual void releaseDisplayAwake(PowerAssertionID assertion) = 0;
};

} // namespace orvel
