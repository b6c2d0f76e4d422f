/*
 * Answers hot key calls from memory, in place of a display server or a desktop service.
 * Registering checks the set refusal, then the combinations held elsewhere and those already in
 * the registration map, and answers at once. A press looks its combination up in the same map and
 * calls the handler before it returns. answerBinding plays the late answer of a service: refusals
 * go out first, the binding result last.
 */
#include "Platform/HotKeys/InProcessHotKeyCenter.h"

#include "OrvelBase/InterfaceThread.h"

namespace orvel {

void InProcessHotKeyCenter::setHandler(Handler handler) {
    assertInterfaceThread();
    m_handler = std::move(handler);
}

bool InProcessHotKeyCenter::hasHandler() const {
    assertInterfaceThread();
    return static_cast<bool>(m_handler);
}

void InProcessHotKeyCenter::setFailureHandler(FailureHandler handler) {
    assertInterfaceThread();
    m_failureHandler = std::move(handler);
}

void InProcessHotKeyCenter::setBindingHandler(std::function<void(bool bound)> handler) {
    assertInterfaceThread();
    m_bindingHandler = std::move(handler);
}

std::expected<HotKeyReference, HotKeyFailure>
InProcessHotKeyCenter::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) {
    assertInterfaceThread();
    if (m_refusal) {
        return std::unexpected(HotKeyFailure{HotKeyFailure::Reason::refused, *m_refusal});
    }
    // Key and modifiers must both match, so the same key with other modifiers is still free.
    bool taken = m_takenElsewhere.contains({keyCode, modifiers});
    for (const auto& [reference, registration] : m_registrations) {
        taken = taken || (registration.keyCode == keyCode && registration.modifiers == modifiers);
    }
    if (taken) {
        return std::unexpected(HotKeyFailure{HotKeyFailure::Reason::alreadyTaken, 10});
    }
    const HotKeyReference reference = m_nextReference++;
    m_registrations.emplace(reference, Registration{keyCode, modifiers, id});
    return reference;
}

void InProcessHotKeyCenter::unregisterHotKey(HotKeyReference reference) {
    assertInterfaceThread();
    // Counts calls, so an unknown or already released reference adds one too.
    ++m_unregisterCount;
    m_registrations.erase(reference);
}

void InProcessHotKeyCenter::takeElsewhere(std::uint32_t keyCode, std::uint32_t modifiers) {
    m_takenElsewhere.insert({keyCode, modifiers});
}

void InProcessHotKeyCenter::press(std::uint32_t keyCode, std::uint32_t modifiers) {
    for (const auto& [reference, registration] : m_registrations) {
        if (registration.keyCode == keyCode && registration.modifiers == modifiers) {
            if (m_handler) {
                // Called through a copy, so a handler that replaces or removes itself does not
                // destroy the function it is running in. The return below also keeps the loop from
                // going on over a map the handler may have changed.
                const Handler handler = m_handler;
                handler(registration.id);
            }
            return;
        }
    }
}

void InProcessHotKeyCenter::answerBinding(bool bound, std::optional<HotKeyFailure> refusal) {
    if (refusal) {
        // The map is emptied before anyone is told, so a failure handler may register again: the
        // new entry goes into the fresh map, is not refused in this round and cannot disturb the
        // loop.
        const auto refused = std::exchange(m_registrations, {});
        for (const auto& [reference, registration] : refused) {
            if (m_failureHandler) {
                const FailureHandler handler = m_failureHandler;
                handler(reference, *refusal);
            }
        }
    }
    if (m_bindingHandler) {
        const std::function<void(bool)> handler = m_bindingHandler;
        handler(bound);
    }
}

// Copies in the order of registration, since references only grow and the map sorts by them.
QList<InProcessHotKeyCenter::Registration> InProcessHotKeyCenter::registrations() const {
    QList<Registration> registrations;
    for (const auto& [reference, registration] : m_registrations) {
        registrations.append(registration);
    }
    return registrations;
}

} // namespace orvel
