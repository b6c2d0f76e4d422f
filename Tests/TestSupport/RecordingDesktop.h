#pragma once

#include "AXKit/Keystroke.h"
#include "Automation/AutomationRunner.h"
#include "MeetingLinks/LinkDetection.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <optional>
#include <utility>

namespace orvel::testsupport {

// A desktop the test sets up, recording what the code under test asks of it: the sound server's
// volume and microphone, applications, keys, power assertions, the browser and links. It hands
// out the effects of the automation runner; each effect answers
// from the fields below, which a test may change between calls. Lives on the test's thread; only
// the front tab is read from the meeting controller's worker.
struct RecordingDesktop {
    // The output volume: read and written by the automation runner.
    std::optional<double> volume = 0.7;
    bool volumeWritable = true;
    // The next readings and writings of the volume that miss the sound server's deadline.
    int missedReads = 0;
    int missedWrites = 0;
    QList<double> volumeWrites;
    // The output level and the default microphone, as the meeting controller reads them.
    std::optional<double> outputLevel = 0.5;
    std::optional<bool> systemMute = false;
    bool mutesAccepted = true;
    QList<bool> muteWrites;
    int muteReads = 0;

    // Applications, by desktop-entry id.
    QSet<QString> running;
    QStringList quit;
    QStringList launched;
    bool activationWorks = true;
    QList<QString> activated;

    // Keys sent to an application, once the desktop trusts us to send them.
    bool trusted = true;
    bool keystrokesPost = true;
    QList<std::pair<Keystroke, QString>> keystrokes;

    // Power assertions that keep the display awake.
    bool assertionsGranted = true;
    PowerAssertionID nextAssertion = 1;
    QList<PowerAssertionID> held;
    QList<PowerAssertionID> released;
    QStringList assertionNames;

    // The browser in use, its front tab, links opened and shortcuts run.
    std::optional<QString> defaultBrowser;
    std::optional<QUrl> frontTab;
    std::atomic<int> tabReads = 0;
    QList<DetectedLink> opened;
    QList<QUrl> shortcuts;

    // Every change to the desktop in order: "volume <value>", "quit <id>", "launch <id>",
    // "hold" and "release".
    QStringList journal;

    AutomationRunner::Effects automationEffects() {
        AutomationRunner::Effects effects;
        effects.currentVolume = [this]() -> std::optional<double> {
            if (missedReads > 0) {
                --missedReads;
                return std::nullopt;
            }
            return volume;
        };
        effects.setVolume = [this](double value) {
            if (!volumeWritable) {
                return false;
            }
            if (missedWrites > 0) {
                --missedWrites;
                return false;
            }
            volumeWrites.append(value);
            volume = value;
            journal.append(QStringLiteral("volume %1").arg(value));
            return true;
        };
        effects.quitApplication = [this](const QString& id) {
            quit.append(id);
            journal.append(QStringLiteral("quit ") + id);
        };
        effects.launchApplication = [this](const QString& id) {
            launched.append(id);
            journal.append(QStringLiteral("launch ") + id);
            return true;
        };
        effects.runShortcut = [this](const QUrl& url) {
            shortcuts.append(url);
            return false;
        };
        effects.holdDisplayAwake = [this](const QString& name) -> std::optional<PowerAssertionID> {
            if (!assertionsGranted) {
                return std::nullopt;
            }
            assertionNames.append(name);
            held.append(nextAssertion);
            journal.append(QStringLiteral("hold"));
            return nextAssertion++;
        };
        effects.releaseDisplayAwake = [this](PowerAssertionID id) {
            released.append(id);
            journal.append(QStringLiteral("release"));
        };
        return effects;
    }
};

} // namespace orvel::testsupport
