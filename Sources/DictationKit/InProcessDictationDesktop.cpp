/*
 * Answers the desktop questions from values set beforehand and records keystrokes instead of
 * sending them. Each method first asserts that it runs on the interface thread.
 */
#include "DictationKit/InProcessDictationDesktop.h"

#include "OrvelBase/InterfaceThread.h"

namespace orvel {

bool InProcessDictationDesktop::isMicrophoneAllowed() {
    assertInterfaceThread();
    return m_microphoneAllowed;
}

bool InProcessDictationDesktop::isAccessibilityTrusted() {
    assertInterfaceThread();
    return m_trusted;
}

std::optional<QString> InProcessDictationDesktop::frontmostBundleIdentifier() {
    assertInterfaceThread();
    return m_front;
}

std::optional<quint64> InProcessDictationDesktop::frontmostWindow() {
    assertInterfaceThread();
    ++m_frontWindowQuestions;
    return m_frontWindow;
}

bool InProcessDictationDesktop::sendKeystroke(const Keystroke& keystroke,
                                              const QString& bundleIdentifier) {
    assertInterfaceThread();
    // Recorded before the answer is given, so an attempt that is reported as not arriving still
    // shows up in the list. Neither trust nor the front application is checked here.
    m_sentKeys.append({keystroke, bundleIdentifier});
    return m_keystrokesArrive;
}

bool InProcessDictationDesktop::sendKeystrokeToWindow(const Keystroke& keystroke, quint64 window) {
    assertInterfaceThread();
    m_sentToWindows.append({keystroke, window});
    return m_keystrokesArrive;
}

} // namespace orvel
