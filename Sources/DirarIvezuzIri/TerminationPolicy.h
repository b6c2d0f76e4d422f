#pragma once

#include "DirarIvezuzIri/FileEnvironment.h"

#include <QString>

#include <array>
#include <cstddef>
#include <variant>

namespace orvel {

// How the user wants holding processes ended.
enum class TerminationPolicy { askThenForce, forceImmediately };

inline constexpr std::array<TerminationPolicy, 2> allTerminationPolicies = {
    TerminationPolicy::askThenForce, TerminationPolicy::forceImmediately};
inline constexpr TerminationPolicy defaultTerminationPolicy = TerminationPolicy::askThenForce;

[[nodiscard]] QString title(TerminationPolicy policy);

// How one process is ended.
struct TerminationStep {
    // Ask the process to quit; kill it if it still runs after `grace` seconds.
    struct RequestThenForce {
        double grace = 0;
        friend bool operator==(const RequestThenForce&, const RequestThenForce&) = default;
    };
    // Kill it at once.
    struct Force {
        friend bool operator==(const Force&, const Force&) = default;
    };

    std::variant<RequestThenForce, Force> value;

    static TerminationStep requestThenForce(double grace) { return {RequestThenForce{grace}}; }
    static TerminationStep force() { return {Force{}}; }

    friend bool operator==(const TerminationStep&, const TerminationStep&) = default;
};

std::size_t qHash(const TerminationStep& step, std::size_t seed = 0);

// `force` only when the policy is forceImmediately and the process has no work to lose;
// otherwise asking first, with `grace` seconds to comply.
[[nodiscard]] TerminationStep terminationStep(const HoldingProcess& process,
                                              TerminationPolicy policy, double grace);

} // namespace orvel
