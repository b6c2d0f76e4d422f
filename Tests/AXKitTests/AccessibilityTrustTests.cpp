/*
 * Reads the trust answer twice around a change and counts two queries, so the answer is never
 * cached between reads.
 */
#include "AXKit/AccessibilityTrust.h"
#include "Platform/Accessibility/InProcessAccessibility.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(AccessibilityTrust, IsAskedAfreshOnEveryRead) {
    InProcessAccessibility accessibility;
    EXPECT_TRUE(AccessibilityTrust::isTrusted(accessibility));
    accessibility.setTrusted(false);
    EXPECT_FALSE(AccessibilityTrust::isTrusted(accessibility));
    EXPECT_EQ(accessibility.queries(), 2);
}
