/*
 * Checks how a list of RandR outputs is reduced to a display summary, first with hand-made
 * outputs, then with what a running virtual X server reports. The table cases need no server. The
 * last test reads the outputs of a virtual display and passes them through the same summary
 * function, then asks that server for its idle time.
 */
#include "Platform/Screens/RandRDisplays.h"
#include "Platform/Screens/X11IdleTime.h"

#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

RandROutput output(const char* name, std::uint32_t crtc, QRect area = {}) {
    // A CRTC of 0 marks an output that is connected but switched off. An area left out is an empty
    // rectangle, which must not count as shared with another empty one.
    return RandROutput{QString::fromLatin1(name), crtc, area};
}

TEST(RandRDisplaySummary, CountsActiveExternalOutputsAndSeesMirrors) {
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 2560, 1440);
    const struct {
        const char* what;
        QList<RandROutput> outputs;
        // The expected pair is the number of active outputs that are no built-in panel, then
        // whether two outputs mirror. eDP-1 on CRTC 60 and DP-1 on CRTC 61 differ in CRTC but
        // share the area 0,0 1920x1080, so they give {1, true}.
        DisplaySummary expected;
    } cases[] = {
        {"no outputs at all", {}, {0, false}},
        {"the laptop panel alone", {output("eDP-1", 60, left)}, {0, false}},
        {"a panel and a monitor side by side",
         {output("eDP-1", 60, left), output("HDMI-1", 61, right)},
         {1, false}},
        {"a connected monitor that is switched off has no CRTC",
         {output("eDP-1", 60, left), output("HDMI-1", 0)},
         {0, false}},
        {"two outputs on one CRTC (clone mode)",
         {output("LVDS-1", 60, left), output("VGA-1", 60, left)},
         {1, true}},
        {"two CRTCs showing the same area (same-as layout)",
         {output("eDP-1", 60, left), output("DP-1", 61, left)},
         {1, true}},
        {"a desktop with two monitors and no panel",
         {output("DP-1", 60, left), output("DP-2", 61, right), output("HDMI-1", 0)},
         {2, false}},
        {"outputs without an area never mirror by area",
         {output("DP-1", 60), output("DP-2", 61)},
         {2, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(summarizeDisplays(c.outputs), c.expected) << c.what;
    }
}

TEST(RandRDisplaySummary, NoServerGivesNothing) {
    EXPECT_FALSE(readRandROutputs(":-5"));
    EXPECT_FALSE(readX11IdleSeconds(":-5"));
}

TEST(RandRDisplaySummary, AVirtualServerShowsOneActiveOutputAndAnIdleTime) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    const auto outputs = readRandROutputs(display.name());
    ASSERT_TRUE(outputs);
    ASSERT_FALSE(outputs->isEmpty());
    // Xvfb's one output ("screen") drives the whole screen and is no built-in panel.
    EXPECT_EQ(summarizeDisplays(*outputs), (DisplaySummary{1, false}));

    // Under a full parallel run the server now and then drops one request: ask again, briefly.
    std::optional<double> idle;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            idle = readX11IdleSeconds(display.name());
            return idle.has_value();
        },
        2000));
    // Ends the test when no try got an answer, because the next line dereferences the optional.
    ASSERT_TRUE(idle);
    EXPECT_GE(*idle, 0.0);
}

} // namespace
