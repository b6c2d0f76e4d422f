#pragma once

#include "OrvelBase/InterfaceThread.h"
#include "Platform/Accessibility/Accessibility.h"

#include <QList>
#include <QSet>

#include <optional>

namespace orvel {

// Trust and windows as the test sets them; keystrokes are recorded and told done at once.
class InProcessAccessibility final : public Accessibility {
public:
    struct Keystroke {
        qint64 processID = 0;
        std::uint32_t keySym = 0;
        ModifierMask modifiers = 0;
        // The window named by the target, 0 when the target named processes.
        quint64 window = 0;

        friend bool operator==(const Keystroke&, const Keystroke&) = default;
    };

    using Accessibility::sendKeystroke;

    [[nodiscard]] bool isTrusted() override {
        assertInterfaceThread();
        ++m_queries;
        return m_trusted;
    }
    bool sendKeystroke(const KeystrokeTarget& target, std::uint32_t keySym, ModifierMask modifiers,
                       KeystrokeDone done) override {
        assertInterfaceThread();
        Keystroke sent{0, keySym, modifiers, target.window};
        if (target.window != 0) {
            if (!m_windows.contains(target.window)) {
                return false;
            }
        } else {
            // The active process's window when it is one of them, else the first with a window.
            std::optional<qint64> chosen;
            for (const qint64 processID : target.processIDs) {
                if (m_processesWithWindows.contains(processID) &&
                    (!chosen || processID == m_activeProcess)) {
                    chosen = processID;
                }
            }
            if (!chosen) {
                return false;
            }
            sent.processID = *chosen;
        }
        if (m_activates) {
            m_sent.append(sent);
        }
        if (done) {
            done(m_activates);
        }
        return true;
    }

    void setTrusted(bool trusted) { m_trusted = trusted; }
    // The processes that have a window to type into.
    void addWindow(qint64 processID) { m_processesWithWindows.insert(processID); }
    // A window, by its id, that can be typed into.
    void addWindowID(quint64 window) { m_windows.insert(window); }
    // The process whose window is active.
    void setActiveProcess(qint64 processID) { m_activeProcess = processID; }
    // Whether target windows come forward; when not, nothing is typed and done hears false.
    void setActivates(bool activates) { m_activates = activates; }
    [[nodiscard]] int queries() const { return m_queries; }
    [[nodiscard]] const QList<Keystroke>& sent() const { return m_sent; }

private:
    bool m_trusted = true;
    bool m_activates = true;
    int m_queries = 0;
    qint64 m_activeProcess = 0;
    QSet<qint64> m_processesWithWindows;
    QSet<quint64> m_windows;
    QList<Keystroke> m_sent;
};

} // namespace orvel
