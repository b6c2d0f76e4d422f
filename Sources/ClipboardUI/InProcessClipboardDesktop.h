#pragma once

#include "ClipboardUI/ClipboardDesktop.h"
#include "OrvelBase/InterfaceThread.h"

#include <QList>

#include <utility>

namespace orvel {

// A desktop a test sets up: who is in front, who holds the clipboard and whether keystrokes may
// be sent; every paste is recorded and, unless told otherwise, succeeds. Starts with nobody in
// front, no clipboard owner and keystrokes allowed.
class InProcessClipboardDesktop final : public ClipboardDesktop {
public:
    [[nodiscard]] std::optional<FrontApplication> frontApplication() override {
        assertInterfaceThread();
        return m_front;
    }
    [[nodiscard]] std::optional<FrontApplication> copySource() override {
        assertInterfaceThread();
        return m_source;
    }
    void activeWaylandApplication(ApplicationTold done) override {
        assertInterfaceThread();
        if (m_holdsWaylandAnswers) {
            m_heldWaylandAnswers.append(std::move(done));
            return;
        }
        done(m_waylandFront);
    }
    [[nodiscard]] bool isTrusted() override {
        assertInterfaceThread();
        return m_trusted;
    }
    bool sendPaste(const FrontApplication& target, PasteDone done = {}) override {
        assertInterfaceThread();
        m_pastedInto.append(target);
        if (done) {
            done(m_typesPastes);
        }
        return m_typesPastes;
    }

    void setFrontApplication(std::optional<FrontApplication> front) { m_front = std::move(front); }
    void setCopySource(std::optional<FrontApplication> source) { m_source = std::move(source); }
    // The application of the Wayland window in front (none at first).
    void setWaylandFrontApplication(std::optional<FrontApplication> front) {
        m_waylandFront = std::move(front);
    }
    // While held, the questions for the Wayland window in front wait for answerWaylandQueries(),
    // as a desktop that answers later does.
    void setHoldsWaylandAnswers(bool holds) { m_holdsWaylandAnswers = holds; }
    void answerWaylandQueries() {
        const QList<ApplicationTold> held = std::exchange(m_heldWaylandAnswers, {});
        for (const ApplicationTold& done : held) {
            done(m_waylandFront);
        }
    }
    void setTrusted(bool trusted) { m_trusted = trusted; }
    // Whether a paste reaches its window (true at first); the paste is recorded either way.
    void setTypesPastes(bool types) { m_typesPastes = types; }
    // The targets pasted into, in order.
    [[nodiscard]] const QList<FrontApplication>& pastedInto() const { return m_pastedInto; }

private:
    std::optional<FrontApplication> m_front;
    std::optional<FrontApplication> m_source;
    std::optional<FrontApplication> m_waylandFront;
    bool m_holdsWaylandAnswers = false;
    QList<ApplicationTold> m_heldWaylandAnswers;
    bool m_trusted = true;
    bool m_typesPastes = true;
    QList<FrontApplication> m_pastedInto;
};

} // namespace orvel
