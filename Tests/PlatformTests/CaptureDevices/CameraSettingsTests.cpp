// The camera pill's page: GNOME's control centre where the session is GNOME and it is installed;
// nothing on any other desktop.

#include "Platform/CaptureDevices/CameraSettings.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

// Both conditions are needed: a GNOME session and an installed control centre. Each row runs with
// its own recorder of started programs, so no real program is launched.
TEST(CameraSettings, OnlyAGnomeSessionWithItsControlCentreHasACameraPage) {
    struct Case {
        QByteArray desktop;
        bool controlCentreInstalled;
        bool canOpen;
    };
    // The desktop may be a colon-separated list, so "ubuntu:GNOME" qualifies through its second
    // entry, while an empty value qualifies for nothing.
    const Case cases[] = {
        {"GNOME", true, true},
        {"ubuntu:GNOME", true, true},
        {"GNOME", false, false},
        // Installed, but another desktop's settings would not govern this one.
        {"XFCE", true, false},
        {"KDE", true, false},
        {"", true, false},
    };
    for (const Case& each : cases) {
        QList<std::pair<QString, QStringList>> started;
        DesktopCameraSettings settings(
            each.desktop,
            [&](const QString& program) {
                // Only this exact program name is reported as installed, so looking for any other
                // would make the positive rows fail.
                return each.controlCentreInstalled && program == u"gnome-control-center"_s;
            },
            [&](const QString& program, const QStringList& arguments) {
                started.append({program, arguments});
            });
        EXPECT_EQ(settings.canOpen(), each.canOpen) << each.desktop.constData();
        // Called even where canOpen() is false, to show that open() itself starts nothing then.
        settings.open();
        if (each.canOpen) {
            // Stops the test here if nothing was started, since first() on an empty list is
            // invalid.
            ASSERT_EQ(started.size(), 1) << each.desktop.constData();
            EXPECT_EQ(started.first().first, u"gnome-control-center"_s);
            EXPECT_EQ(started.first().second, QStringList{u"camera"_s});
        } else {
            EXPECT_TRUE(started.isEmpty()) << each.desktop.constData();
        }
    }
}

TEST(CameraSettings, TheStandInCountsOnlyOpeningsItCanMake) {
    InProcessCameraSettings none(false);
    none.open();
    EXPECT_EQ(none.openings(), 0);
    InProcessCameraSettings page;
    page.open();
    EXPECT_EQ(page.openings(), 1);
}
