#include "Platform/StandIns/BrowserFrontTab.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Whatever browser is named, the stand-in has no tab to report and says it cannot read one, so
// the meeting controls that need a tab report themselves unavailable.
TEST(BrowserFrontTab, AnswersNothingForAnyBrowser) {
    for (const QString& browser :
         {QStringLiteral("firefox.desktop"), QStringLiteral("google-chrome"),
          QStringLiteral("com.apple.Safari"), QString()}) {
        EXPECT_EQ(browserfronttab::frontmostURL(browser), std::nullopt) << browser.toStdString();
        EXPECT_FALSE(browserfronttab::canRead(browser)) << browser.toStdString();
    }
}

} // namespace
} // namespace orvel
