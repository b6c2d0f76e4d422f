#pragma once

#include "MeetingControl/MeetingEffects.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QThread>

#include <atomic>
#include <mutex>
#include <utility>

namespace orvel {

// A desktop that tests set up by hand, recording what the meeting controller does to it. The
// state is plain members, written by the test between the controller's readings (which run on
// its background executor); the front tabs may be read at any time, so they are set through
// setFrontTab. It records the threads that read the desktop.
class InProcessMeetingEffects final : public MeetingEffects {
public:
    // What the desktop answers.
    bool trusted = true;
    QSet<QString> running;
    bool keystrokesPost = true;
    std::optional<bool> systemMute = false;
    bool mutesAccepted = true;
    std::optional<double> outputLevel = 0.5;
    bool activationWorks = true;
    std::optional<QString> defaultBrowser;
    // While true, sendKeystrokeUntilTyped keeps its answer in `pendingTyped` for the test to
    // give; otherwise it answers at once with whether the keys were posted.
    bool holdsTypedAnswers = false;

    // What was done to it.
    QList<std::pair<Keystroke, QString>> keystrokes;
    QList<bool> muteWrites;
    QList<QString> activated;
    QList<DetectedLink> opened;
    std::atomic<int> muteReads = 0;
    std::function<void(bool typed)> pendingTyped;

    // The address the browser's front tab shows; none clears it.
    void setFrontTab(const QString& browser, std::optional<QUrl> address);
    [[nodiscard]] int tabReads() const { return m_tabReads; }
    // Readings of the output level (one per reading of the desktop).
    [[nodiscard]] int outputReads() const { return m_outputReads; }
    // The threads on which the running applications, the default browser or the sound devices
    // were read.
    [[nodiscard]] QSet<Qt::HANDLE> readingThreads() const;

    [[nodiscard]] bool isAccessibilityTrusted() override { return trusted; }
    [[nodiscard]] bool isAppRunning(const QString& bundleIdentifier) override {
        noteReadingThread();
        return running.contains(bundleIdentifier);
    }
    bool sendKeystroke(const Keystroke& keystroke, const QString& bundleIdentifier) override;
    void sendKeystrokeUntilTyped(const Keystroke& keystroke, const QString& bundleIdentifier,
                                 std::function<void(bool typed)> done) override;
    [[nodiscard]] std::optional<bool> readSystemMute() override;
    bool writeSystemMute(bool muted) override;
    [[nodiscard]] std::optional<double> readOutputLevel() override;
    bool activateApp(const QString& bundleIdentifier) override;
    [[nodiscard]] std::optional<QString> defaultBrowserBundleIdentifier() override {
        noteReadingThread();
        return defaultBrowser;
    }
    [[nodiscard]] std::optional<QUrl> frontmostTabURL(const QString& bundleIdentifier) override;
    void openLink(const DetectedLink& link) override { opened.append(link); }

private:
    void noteReadingThread();

    mutable std::mutex m_threadsMutex;
    QSet<Qt::HANDLE> m_readingThreads;
    std::atomic<int> m_outputReads = 0;
    mutable std::mutex m_tabsMutex;
    QHash<QString, QUrl> m_frontTabs;
    std::atomic<int> m_tabReads = 0;
};

} // namespace orvel
