/*
 * Plays the desktop for tests from settable answers and switches. Keystrokes, mute writes and
 * activations are recorded only when their switch lets them succeed, so a refused action leaves no
 * trace but its false result. Front tabs and reading threads each have their own mutex, and the
 * read counters are atomic, because readings run on background threads.
 */
#include "MeetingControl/InProcessMeetingEffects.h"

namespace orvel {

void InProcessMeetingEffects::setFrontTab(const QString& browser, std::optional<QUrl> address) {
    const std::lock_guard lock(m_tabsMutex);
    if (address) {
        m_frontTabs.insert(browser, *address);
    } else {
        m_frontTabs.remove(browser);
    }
}

bool InProcessMeetingEffects::sendKeystroke(const Keystroke& keystroke,
                                            const QString& bundleIdentifier) {
    if (keystrokesPost) {
        keystrokes.append({keystroke, bundleIdentifier});
    }
    return keystrokesPost;
}

void InProcessMeetingEffects::sendKeystrokeUntilTyped(const Keystroke& keystroke,
                                                      const QString& bundleIdentifier,
                                                      std::function<void(bool typed)> done) {
    // A held request records no keystroke, and there is one slot: a second request replaces the
    // first answer.
    if (holdsTypedAnswers) {
        pendingTyped = std::move(done);
        return;
    }
    done(sendKeystroke(keystroke, bundleIdentifier));
}

QSet<Qt::HANDLE> InProcessMeetingEffects::readingThreads() const {
    const std::lock_guard lock(m_threadsMutex);
    return m_readingThreads;
}

void InProcessMeetingEffects::noteReadingThread() {
    const std::lock_guard lock(m_threadsMutex);
    m_readingThreads.insert(QThread::currentThreadId());
}

std::optional<double> InProcessMeetingEffects::readOutputLevel() {
    noteReadingThread();
    ++m_outputReads;
    return outputLevel;
}

std::optional<bool> InProcessMeetingEffects::readSystemMute() {
    noteReadingThread();
    ++muteReads;
    return systemMute;
}

bool InProcessMeetingEffects::writeSystemMute(bool muted) {
    if (mutesAccepted) {
        muteWrites.append(muted);
        // An accepted write also changes what the next readSystemMute answers, as a real device
        // would.
        systemMute = muted;
    }
    return mutesAccepted;
}

bool InProcessMeetingEffects::activateApp(const QString& bundleIdentifier) {
    if (activationWorks) {
        activated.append(bundleIdentifier);
    }
    return activationWorks;
}

std::optional<QUrl> InProcessMeetingEffects::frontmostTabURL(const QString& bundleIdentifier) {
    // Counted before the lookup, so a browser without a front tab counts as a read too.
    ++m_tabReads;
    const std::lock_guard lock(m_tabsMutex);
    const auto found = m_frontTabs.constFind(bundleIdentifier);
    if (found == m_frontTabs.cend()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace orvel
