/*
 * Turns the user's policy into the step that ends one process, and supplies the policy's localized
 * title and a hash for steps. The policy does not decide alone: terminationStep weighs it against
 * the process's unsaved work. Steps are plain values, so nothing here touches a process.
 */
#include "DirarIvezuzIri/TerminationPolicy.h"

#include "DirarIvezuzIri/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Hashing.h"

namespace orvel {

QString title(TerminationPolicy policy) {
    switch (policy) {
    case TerminationPolicy::askThenForce:
        return localized(textModule,
                         QStringLiteral("Önce kapatmasını iste, 5 sn'de kapanmazsa zorla"));
    case TerminationPolicy::forceImmediately:
        return localized(textModule, QStringLiteral("Doğrudan zorla kapat"));
    }
    return {};
}

std::size_t qHash(const TerminationStep& step, std::size_t seed) {
    // The index keeps Force apart from RequestThenForce; grace counts for the latter alone, in
    // step with operator==.
    seed = hashing::combine(seed, step.value.index());
    if (const auto* request = std::get_if<TerminationStep::RequestThenForce>(&step.value)) {
        seed = hashing::real(seed, request->grace);
    }
    return seed;
}

TerminationStep terminationStep(const HoldingProcess& process, TerminationPolicy policy,
                                double grace) {
    // Any unsavedWork other than none falls back to asking: forceImmediately with grace 5 then
    // gives requestThenForce(5).
    if (policy == TerminationPolicy::forceImmediately && process.unsavedWork == UnsavedWork::none) {
        return TerminationStep::force();
    }
    return TerminationStep::requestThenForce(grace);
}

} // namespace orvel
