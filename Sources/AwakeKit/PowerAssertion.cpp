/*
 * Ties one assertion of the centre to the life of an object. The identifier doubles as the held
 * flag: once it is cleared, releasing and watching do nothing and the state reads as refused. The
 * factories wrap creation for the controller.
 */
#include "AwakeKit/PowerAssertion.h"

namespace orvel {

std::unique_ptr<PowerAssertion> PowerAssertion::create(PowerAssertionKind kind, const QString& name,
                                                       PowerAssertionCenter& center) {
    const std::optional<PowerAssertionID> identifier = center.create(ioKitType(kind), name);
    if (!identifier) {
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<PowerAssertion>(new PowerAssertion(kind, *identifier, center));
}

PowerAssertion::PowerAssertion(PowerAssertionKind kind, PowerAssertionID identifier,
                               PowerAssertionCenter& center)
    : m_kind(kind)
    , m_identifier(identifier)
    , m_center(center) {}

PowerAssertion::~PowerAssertion() {
    release();
}

void PowerAssertion::release() {
    if (!m_identifier) {
        return;
    }
    const PowerAssertionID identifier = *m_identifier;
    // Cleared before the centre is called, so a nested or repeated release finds nothing to give
    // back.
    m_identifier.reset();
    m_center.release(identifier);
}

PowerAssertionState PowerAssertion::state() const {
    return m_identifier ? m_center.state(*m_identifier) : PowerAssertionState::refused;
}

void PowerAssertion::watch(std::function<void()> onChange) {
    if (m_identifier) {
        m_center.watch(*m_identifier, std::move(onChange));
    }
}

AssertionFactory powerAssertionFactory(PowerAssertionCenter& center) {
    // Captured by reference, so the centre must outlive the factory and the assertions it makes.
    return [&center](PowerAssertionKind kind,
                     const QString& name) -> std::unique_ptr<AssertionHolding> {
        return PowerAssertion::create(kind, name, center);
    };
}

AssertionFactory powerAssertionFactory(PowerAssertionCenter& (*center)()) {
    return [center](PowerAssertionKind kind,
                    const QString& name) -> std::unique_ptr<AssertionHolding> {
        // Calling the function here, not when the factory is built, puts off the centre's creation
        // until an assertion is wanted.
        return PowerAssertion::create(kind, name, center());
    };
}

} // namespace orvel
