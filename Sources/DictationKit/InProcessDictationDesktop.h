#pragma once

#include "DictationKit/DictationDesktop.h"

#include <QList>

#include <utility>

namespace orvel {

// A desktop a test sets up: whether the microphone and keystrokes are allowed, the application
// and the window in front, and whether a keystroke arrives. Every keystroke is recorded, with its
// target, in the order it was sent. Starts with everything allowed, nobody in front and
// keystrokes arriving.
class InProcessDictationDesktop final : public DictationDesktop {
public:
    [[nodiscard]] bool isMicrophoneAllowed() override;
    [[nodiscard]] bool isAccessibilityTrusted() override;
    [[nodiscard]] std::optional<QString> frontmostBundleIdentifier() override;
    [[nodiscard]] std::optional<quint64> frontmostWindow() override;
    bool sendKeystroke(const Keystroke& keystroke, const QString& bundleIdentifier) override;
    bool sendKeystrokeToWindow(const Keystroke& keystroke, quint64 window) override;

    void setMicrophoneAllowed(bool allowed) { m_microphoneAllowed = allowed; }
    void setTrusted(bool trusted) { m_trusted = trusted; }
    void setFrontApplication(std::optional<QString> bundleIdentifier) {
        m_front = std::move(bundleIdentifier);
    }
    void setFrontWindow(std::optional<quint64> window) { m_frontWindow = window; }
    // Whether the keystrokes sent from now on arrive.
    void setKeystrokesArrive(bool arrive) { m_keystrokesArrive = arrive; }

    // The keystrokes sent to applications and to windows, in order.
    [[nodiscard]] const QList<std::pair<Keystroke, QString>>& sentKeys() const {
        return m_sentKeys;
    }
    [[nodiscard]] const QList<std::pair<Keystroke, quint64>>& sentToWindows() const {
        return m_sentToWindows;
    }
    // How often the window in front was asked for.
    [[nodiscard]] int frontWindowQuestions() const { return m_frontWindowQuestions; }

private:
    bool m_microphoneAllowed = true;
    bool m_trusted = true;
    std::optional<QString> m_front;
    std::optional<quint64> m_frontWindow;
    bool m_keystrokesArrive = true;
    QList<std::pair<Keystroke, QString>> m_sentKeys;
    QList<std::pair<Keystroke, quint64>> m_sentToWindows;
    int m_frontWindowQuestions = 0;
};

} // namespace orvel
