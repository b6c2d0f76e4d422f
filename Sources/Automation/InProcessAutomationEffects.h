#pragma once

#include "Automation/AutomationEffects.h"

#include <QList>
#include <QStringList>

namespace orvel {

// A desktop a test sets up: one output volume, display assertions handed out in turn, and a
// journal of every change in the order it was asked for ("volume 0.2", "quit <id>",
// "launch <id>", "shortcut <address>", "hold", "release"). Named shortcuts cannot be run, as on
// this desktop.
class InProcessAutomationEffects final : public AutomationEffects {
public:
    [[nodiscard]] std::optional<double> currentVolume() override;
    bool setVolume(double volume) override;
    void quitApplication(const QString& bundleIdentifier) override;
    bool launchApplication(const QString& bundleIdentifier) override;
    bool runShortcut(const QUrl& address) override;
    [[nodiscard]] std::optional<PowerAssertionID> holdDisplayAwake(const QString& name) override;
    void releaseDisplayAwake(PowerAssertionID assertion) override;

    // None: the volume cannot be read.
    void setVolumeLevel(std::optional<double> volume) { m_volume = volume; }
    [[nodiscard]] const std::optional<double>& volume() const { return m_volume; }
    // Whether an output device takes a new volume.
    void setVolumeWritable(bool writable) { m_volumeWritable = writable; }
    // The next `count` readings (or writings) of the volume miss the sound server's deadline.
    void missReadings(int count) { m_missedReadings = count; }
    void missWritings(int count) { m_missedWritings = count; }
    // Whether the display may be kept awake.
    void setAssertionsGranted(bool granted) { m_assertionsGranted = granted; }

    // The volumes written, in order.
    [[nodiscard]] const QList<double>& volumeWrites() const { return m_volumeWrites; }
    [[nodiscard]] const QStringList& quitApplications() const { return m_quit; }
    [[nodiscard]] const QStringList& launchedApplications() const { return m_launched; }
    [[nodiscard]] const QList<QUrl>& shortcuts() const { return m_shortcuts; }
    // Every assertion handed out and every one given back, in order, and the names asked with.
    [[nodiscard]] const QList<PowerAssertionID>& grantedAssertions() const { return m_granted; }
    [[nodiscard]] const QList<PowerAssertionID>& releasedAssertions() const { return m_released; }
    [[nodiscard]] const QStringList& assertionNames() const { return m_assertionNames; }
    [[nodiscard]] const QStringList& journal() const { return m_journal; }
    // Forgets what was recorded; the desktop's state stays.
    void clearRecords();

private:
    std::optional<double> m_volume = 0.7;
    bool m_volumeWritable = true;
    int m_missedReadings = 0;
    int m_missedWritings = 0;
    bool m_assertionsGranted = true;
    PowerAssertionID m_nextAssertion = 1;

    QList<double> m_volumeWrites;
    QStringList m_quit;
    QStringList m_launched;
    QList<QUrl> m_shortcuts;
    QList<PowerAssertionID> m_granted;
    QList<PowerAssertionID> m_released;
    QStringList m_assertionNames;
    QStringList m_journal;
};

} // namespace orvel
