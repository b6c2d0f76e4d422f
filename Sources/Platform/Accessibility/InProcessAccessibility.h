#pragma once

#include "Platform/Accessibility/Accessibility.h"

#include <QList>
#include <QSet>

namespace orvel {

// Trust and windows as the test sets them; keystrokes are recorded.
class InProcessAccessibility final : public Accessibility {
public:
    struct Keystroke {
        qint64 processID = 0;
        std::uint32_t keySym = 0;
        ModifierMask modifiers = 0;

        friend bool operator==(const Keystroke&, const Keystroke&) = default;
    };

    [[nodiscard]] bool isTrusted() override {
        ++m_queries;
        return m_trusted;
    }
    bool sendKeystroke(qint64 processID, std::uint32_t keySym, ModifierMask modifiers) override {
        if (!m_processesWithWindows.contains(processID)) {
            return false;
        }
        m_sent.append({processID, keySym, modifiers});
        return true;
    }

    void setTrusted(bool trusted) { m_trusted = trusted; }
    // The processes that have a window to type into.
    void addWindow(qint64 processID) { m_processesWithWindows.insert(processID); }
    [[nodiscard]] int queries() const { return m_queries; }
    [[nodiscard]] const QList<Keystroke>& sent() const { return m_sent; }

private:
    bool m_trusted = true;
    int m_queries = 0;
    QSet<qint64> m_processesWithWindows;
    QList<Keystroke> m_sent;
};

} // namespace orvel
