#pragma once

#include "AwakeKit/PowerAssertionKind.h"
#include "Platform/PowerAssertions/PowerAssertionCenter.h"

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// A held assertion as the keep-awake controller sees it.
class AssertionHolding {
public:
    virtual ~AssertionHolding() = default;
    [[nodiscard]] virtual PowerAssertionKind kind() const = 0;
    // Gives the assertion back; later calls do nothing.
    virtual void release() = 0;
    // What the system made of it; held unless the holder learns otherwise.
    [[nodiscard]] virtual PowerAssertionState state() const { return PowerAssertionState::held; }
    // Calls `onChange` after every change of state() until the assertion is given back.
    virtual void watch(std::function<void()>) {}
};

// Exactly one assertion of the system, given back at most once: on release() or, failing that,
// when the object goes.
class PowerAssertion final : public AssertionHolding {
public:
    // The held assertion, or null when the system refuses it. `name` is used as it stands.
    [[nodiscard]] static std::unique_ptr<PowerAssertion>
    create(PowerAssertionKind kind, const QString& name, PowerAssertionCenter& center);
    ~PowerAssertion() override;
    PowerAssertion(const PowerAssertion&) = delete;
    PowerAssertion& operator=(const PowerAssertion&) = delete;

    [[nodiscard]] PowerAssertionKind kind() const override { return m_kind; }
    void release() override;
    [[nodiscard]] PowerAssertionState state() const override;
    void watch(std::function<void()> onChange) override;
    // Not yet given back (whatever the system answered).
    [[nodiscard]] bool isHeld() const { return m_identifier.has_value(); }

private:
    PowerAssertion(PowerAssertionKind kind, PowerAssertionID identifier,
                   PowerAssertionCenter& center);

    PowerAssertionKind m_kind;
    std::optional<PowerAssertionID> m_identifier;
    PowerAssertionCenter& m_center;
};

// Makes a held assertion of a kind under a name, or null when none could be created.
using AssertionFactory =
    std::function<std::unique_ptr<AssertionHolding>(PowerAssertionKind, const QString& name)>;

// The factory that creates PowerAssertions on `center`.
[[nodiscard]] AssertionFactory powerAssertionFactory(PowerAssertionCenter& center);
// The factory that creates PowerAssertions on the centre `center` answers, asked at each
// assertion (the application hands in the desktop's, which opens its bus connection on first use:
// a controller that never starts a session opens none).
[[nodiscard]] AssertionFactory powerAssertionFactory(PowerAssertionCenter& (*center)());

} // namespace orvel
