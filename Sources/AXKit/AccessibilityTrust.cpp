/*
 * Forwards the permission question to the given Accessibility object and returns its answer
 * unchanged.
 */
#include "AXKit/AccessibilityTrust.h"

#include "Platform/Accessibility/Accessibility.h"

namespace orvel::AccessibilityTrust {

bool isTrusted(Accessibility& accessibility) {
    return accessibility.isTrusted();
}

} // namespace orvel::AccessibilityTrust
