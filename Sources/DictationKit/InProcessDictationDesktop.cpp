#include "DictationKit/InProcessDictationDesktop.h"

namespace orvel {

std::optional<quint64> InProcessDictationDesktop::frontmostWindow() {
    ++m_frontWindowQuestions;
    return m_frontWindow;
}

bool InProcessDictationDesktop::sendKeystroke(const Keystroke& keystroke,
                                              const QString& bundleIdentifier) {
    m_sentKeys.append({keystroke, bundleIdentifier});
    return m_keystrokesArrive;
}

bool InProcessDictationDesktop::sendKeystrokeToWindow(const Keystroke& keystroke, quint64 window) {
    m_sentToWindows.append({keystroke, window});
    return m_keystrokesArrive;
}

} // namespace orvel
