/*
 * Plays the desktop from memory: a call may first be turned down by the switches and counters a
 * test has set, and otherwise changes the state and records itself. A change goes into a list of
 * its own kind and into the shared journal, which shows the order across kinds. Volume writes and
 * holds that are turned down leave no record.
 */
#include "Automation/InProcessAutomationEffects.h"

#include "OrvelBase/InterfaceThread.h"

namespace orvel {

std::optional<double> InProcessAutomationEffects::currentVolume() {
    assertInterfaceThread();
    // After missReadings(1) the first call fails and the second returns the volume, so
    // AutomationRunner's two attempts succeed; missReadings(2) exhausts them.
    if (m_missedReadings > 0) {
        --m_missedReadings;
        return std::nullopt;
    }
    return m_volume;
}

bool InProcessAutomationEffects::setVolume(double volume) {
    assertInterfaceThread();
    // Tested before the countdown, so refusals by an unwritable output use up none of the missed
    // writings.
    if (!m_volumeWritable) {
        return false;
    }
    if (m_missedWritings > 0) {
        --m_missedWritings;
        return false;
    }
    m_volume = volume;
    m_volumeWrites.append(volume);
    m_journal.append(QStringLiteral("volume %1").arg(volume));
    return true;
}

void InProcessAutomationEffects::quitApplication(const QString& bundleIdentifier) {
    assertInterfaceThread();
    m_quit.append(bundleIdentifier);
    m_journal.append(QStringLiteral("quit ") + bundleIdentifier);
}

bool InProcessAutomationEffects::launchApplication(const QString& bundleIdentifier) {
    assertInterfaceThread();
    m_launched.append(bundleIdentifier);
    m_journal.append(QStringLiteral("launch ") + bundleIdentifier);
    return true;
}

bool InProcessAutomationEffects::runShortcut(const QUrl& address) {
    assertInterfaceThread();
    m_shortcuts.append(address);
    m_journal.append(QStringLiteral("shortcut ") + address.toString(QUrl::FullyEncoded));
    return false;
}

std::optional<PowerAssertionID> InProcessAutomationEffects::holdDisplayAwake(const QString& name) {
    assertInterfaceThread();
    if (!m_assertionsGranted) {
        return std::nullopt;
    }
    // A refused hold uses up no number, and clearRecords() does not restart the count, so a later
    // hold cannot share a number with an earlier one.
    const PowerAssertionID assertion = m_nextAssertion++;
    m_granted.append(assertion);
    m_assertionNames.append(name);
    m_journal.append(QStringLiteral("hold"));
    return assertion;
}

void InProcessAutomationEffects::releaseDisplayAwake(PowerAssertionID assertion) {
    assertInterfaceThread();
    // Not matched against the granted list: releasing twice shows up as two entries.
    m_released.append(assertion);
    m_journal.append(QStringLiteral("release"));
}

void InProcessAutomationEffects::clearRecords() {
    m_volumeWrites.clear();
    m_quit.clear();
    m_launched.clear();
    m_shortcuts.clear();
    m_granted.clear();
    m_released.clear();
    m_assertionNames.clear();
    m_journal.clear();
}

} // namespace orvel
