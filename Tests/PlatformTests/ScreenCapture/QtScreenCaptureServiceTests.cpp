/*
 * Tests the identifiers derived from output names, and what the capture service still answers when
 * no screen can be grabbed. The second test takes its display facts from an in-process screen
 * list, so the main display and its scale are known while content and images fail.
 */
#include "Platform/ScreenCapture/QtScreenCaptureService.h"

#include "Platform/Screens/InProcessScreenList.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace orvel;

TEST(ScreenCaptureDisplayIdentifier, IsStablePerOutputNameAndNeverZero) {
    // The names include near neighbours such as DP-1 and DP-1-1, and a null name, which must also
    // get a non-zero identifier.
    const QStringList names{QStringLiteral("eDP-1"),  QStringLiteral("HDMI-1"),
                            QStringLiteral("HDMI-2"), QStringLiteral("DP-1"),
                            QStringLiteral("DP-1-1"), QString()};
    QSet<DisplayID> seen;
    for (const QString& name : names) {
        const DisplayID id = QtScreenCaptureService::displayIdentifier(name);
        EXPECT_NE(id, 0u) << name.toStdString();
        EXPECT_EQ(QtScreenCaptureService::displayIdentifier(name), id);
        seen.insert(id);
    }
    // Equal sizes mean that no two of the names collided.
    EXPECT_EQ(seen.size(), names.size());
}

TEST(QtScreenCaptureService, WithoutAGuiApplicationTheScreensCannotBeRead) {
    // This suite runs on a core application: there are no screens to grab.
    InProcessScreenList screens(
        {InProcessScreenList::plainScreen(QStringLiteral("eDP-1"), QRect(0, 0, 1440, 900), 0, 2)},
        0);
    QtScreenCaptureService service(screens);
    EXPECT_FALSE(service.shareableContent());
    // What the list says of its displays holds regardless.
    const DisplayID main = QtScreenCaptureService::displayIdentifier(QStringLiteral("eDP-1"));
    EXPECT_EQ(service.mainDisplayID(), std::optional<DisplayID>(main));
    // The 2 given to plainScreen comes back as the scale; an identifier not in the list gives no
    // value.
    EXPECT_EQ(service.backingScale(main), std::optional<double>(2));
    EXPECT_EQ(service.backingScale(main + 1), std::nullopt);
    const auto image = service.captureImage(CaptureFilter::display(main), {});
    EXPECT_FALSE(image);
}
