// The notch of the built application on an X server of the test's own: the panel hangs from the
// top centre of the screen, widens to the hint band as a meeting draws near and narrows back
// once the meeting is gone. The input region of the panel's window is the notch's outline, so
// its width is the notch's width as the X server sees it. Under a window manager without a
// compositing manager only the notch itself is drawn on the screen.

#include "AppTestSupport.h"

#include "NotchKit/NotchMeasurement.h"
#include "OrvelBase/FileUserDefaults.h"
#include "OrvelCore/Settings.h"
#include "OrvelCore/SettingsStore.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegion>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using namespace orvel;

namespace {

constexpr int launchBoundMilliseconds = 90'000;

QByteArray icsStamp(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// The calendars folder's one file: one half-hour meeting at `start`, or none.
bool writeCalendar(const QString& path, std::optional<QDateTime> start) {
    QSaveFile calendar(path);
    if (!calendar.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orvel//Tests//TR\r\n";
    if (start) {
        text +=
            "BEGIN:VEVENT\r\nUID:notch-1\r\nDTSTAMP:" + icsStamp(QDateTime::currentDateTimeUtc()) +
            "\r\nDTSTART:" + icsStamp(*start) + "\r\nDTEND:" + icsStamp(start->addSecs(1800)) +
            "\r\nSUMMARY:Notch toplantısı\r\n"
            "DESCRIPTION:https://meet.google.com/abc-defg-hij\r\nEND:VEVENT\r\n";
    }
    calendar.write(text + "END:VCALENDAR\r\n");
    return calendar.commit();
}

// What the X server shows of the notch panel.
struct NotchWindow {
    QRect frame;
    // The input region's bounds, in the window's pixels.
    QRect interaction;
};

// One connection per display, kept open for the test's life: an X server with no client left
// resets itself and refuses connections meanwhile, so a probe that came and went could make the
// application's own connection fail.
xcb_connection_t* connectionTo(const QByteArray& display) {
    // Closed when the test program ends.
    struct Connections {
        QHash<QByteArray, xcb_connection_t*> open;
        ~Connections() {
            for (xcb_connection_t* each : std::as_const(open)) {
                xcb_disconnect(each);
            }
        }
    };
    static Connections kept;
    QHash<QByteArray, xcb_connection_t*>& connections = kept.open;
    xcb_connection_t* connection = connections.value(display);
    // A display number is used again once its server is gone: a connection to the old server
    // shows its error only once it is used.
    if (connection != nullptr) {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
        connection = xcb_connect(display.constData(), nullptr);
        connections.insert(display, connection);
    }
    return xcb_connection_has_error(connection) == 0 ? connection : nullptr;
}

// The mapped windows at the top level of `display`, each with its input region's bounds within
// it (empty when it has no region of its own).
QList<NotchWindow> topLevelWindows(const QByteArray& display, int* screenWidth = nullptr) {
    xcb_connection_t* connection = connectionTo(display);
    if (connection == nullptr) {
        return {};
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screenWidth != nullptr) {
        *screenWidth = screen->width_in_pixels;
    }
    QList<NotchWindow> windows;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr);
    if (tree == nullptr) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int index = 0; index < xcb_query_tree_children_length(tree); ++index) {
        const xcb_window_t window = children[index];
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool mapped =
            attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!mapped) {
            continue;
        }
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        if (geometry == nullptr) {
            continue;
        }
        const QRect frame(geometry->x, geometry->y, geometry->width, geometry->height);
        std::free(geometry);
        QRegion region;
        xcb_shape_get_rectangles_reply_t* shape = xcb_shape_get_rectangles_reply(
            connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_INPUT), nullptr);
        if (shape != nullptr) {
            const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(shape);
            for (int each = 0; each < xcb_shape_get_rectangles_rectangles_length(shape); ++each) {
                region += QRect(rectangles[each].x, rectangles[each].y, rectangles[each].width,
                                rectangles[each].height);
            }
            std::free(shape);
        }
        windows.append(NotchWindow{frame, region.boundingRect()});
    }
    std::free(tree);
    return windows;
}

// The mapped top-level window hanging from the screen's top edge, centred, with an input region
// of its own shape rather than its whole rectangle: the notch panel. (At rest the window is as
// wide as the drawn notch, and its input shape, the drawn outline with its flared corners, is
// then no narrower than the window.)
std::optional<NotchWindow> notchWindow(const QByteArray& display, int* screenWidth = nullptr) {
    int width = 0;
    for (const NotchWindow& window : topLevelWindows(display, &width)) {
        // The panel may be wider than a small screen: it is placed by its centre.
        if (window.frame.y() == 0 && std::abs(window.frame.center().x() - width / 2) <= 2 &&
            !window.interaction.isEmpty() &&
            window.interaction != QRect(QPoint(0, 0), window.frame.size())) {
            if (screenWidth != nullptr) {
                *screenWidth = width;
            }
            return window;
        }
    }
    if (screenWidth != nullptr) {
        *screenWidth = width;
    }
    return std::nullopt;
}

// What stands on `display` when no notch is found there, for the failure's message.
QString describeTopLevels(const QByteArray& display) {
    QStringList said;
    int width = 0;
    for (const NotchWindow& window : topLevelWindows(display, &width)) {
        said << QStringLiteral("%1,%2 %3x%4 taking the pointer in %5,%6 %7x%8")
                    .arg(window.frame.x())
                    .arg(window.frame.y())
                    .arg(window.frame.width())
                    .arg(window.frame.height())
                    .arg(window.interaction.x())
                    .arg(window.interaction.y())
                    .arg(window.interaction.width())
                    .arg(window.interaction.height());
    }
    return QStringLiteral("on a screen %1 wide: ").arg(width) +
           (said.isEmpty() ? QStringLiteral("no window") : said.join(QStringLiteral("; ")));
}

// Settings of a user past the onboarding, with no takeover to cover the screen.
bool writeCalmStartSettings() {
    FileUserDefaults defaults(
        FileUserDefaults::standardFilePath(QStringLiteral("com.qelvoran.Orvel")));
    Settings settings;
    settings.hasCompletedOnboarding = true;
    settings.takeoverEnabled = false;
    SettingsCodec::write(settings, defaults);
    return defaults.synchronize();
}

// The application's environment on `bus`, on the demo day with its next meeting hours away; the
// display is the launch's.
QProcessEnvironment calmDemoEnvironment(const testsupport::PrivateBus& bus) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("ORVEL_DEBUG_CALENDAR"), QStringLiteral("demo-calm"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("ORVEL_DEBUG_CLOCK_OFFSET"));
    environment.remove(QStringLiteral("ORVEL_DEBUG_NOTCH"));
    return environment;
}

// Starts the application on an X server of its own, with the test's connection open first, and
// waits for its notch panel. An application that could not reach its server exits at once; it is
// then started again on a fresh display (at most three times), so a test peer that failed to
// come up is not taken for a fault of the application.
// `prepare` readies a fresh display before the application starts on it (false: try another).
bool launchWithNotch(std::unique_ptr<testsupport::VirtualDisplay>& display, QProcess& application,
                     QProcessEnvironment environment,
                     const std::function<bool(const QByteArray&)>& prepare = {}) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        display = std::make_unique<testsupport::VirtualDisplay>();
        if (!display->isRunning()) {
            continue;
        }
        if (connectionTo(display->name()) == nullptr) {
            continue;
        }
        if (prepare && !prepare(display->name())) {
            continue;
        }
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display->name()));
        application.setProcessEnvironment(environment);
        application.setProcessChannelMode(QProcess::ForwardedChannels);
        application.start(QStringLiteral(ORVEL_APP_PATH), {});
        if (!application.waitForStarted(10'000)) {
            return false;
        }
        testsupport::waitUntil(
            [&] {
                return notchWindow(display->name()).has_value() ||
                       application.state() == QProcess::NotRunning;
            },
            launchBoundMilliseconds);
        if (application.state() == QProcess::Running) {
            // A window manager reparents the panel into a frame of its own, which takes the
            // panel's input region a moment later: the panel may be missed in between.
            if (testsupport::waitUntil([&] { return notchWindow(display->name()).has_value(); },
                                       10'000)) {
                return true;
            }
            qWarning().noquote() << "no notch panel" << describeTopLevels(display->name());
            return false;
        }
        application.waitForFinished(1000);
    }
    return false;
}

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Openbox on `display`, which runs no compositing manager; true once it has announced itself.
bool startWindowManager(QProcess& process, const QByteArray& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!process.waitForStarted(10'000)) {
        return false;
    }
    xcb_connection_t* connection = connectionTo(display);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    return testsupport::waitUntil(
        [&] {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, root,
                                 atomNamed(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW,
                                 0, 1),
                nullptr);
            const bool announced = reply != nullptr && reply->type == XCB_ATOM_WINDOW;
            std::free(reply);
            return announced && process.state() == QProcess::Running;
        },
        10'000);
}

// Paints the desktop's background (the root window) white.
void lightBackground(const QByteArray& display) {
    xcb_connection_t* connection = connectionTo(display);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t white = screen->white_pixel;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_BACK_PIXEL, &white);
    xcb_clear_area(connection, 0, screen->root, 0, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// What the screen shows, as the X server has it (a 24-bit screen comes as 32 bits a pixel).
QImage screenshot(const QByteArray& display) {
    xcb_connection_t* connection = connectionTo(display);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0U),
                            nullptr);
    QImage image;
    if (reply != nullptr && reply->depth == 24 &&
        xcb_get_image_data_length(reply) ==
            4 * screen->width_in_pixels * screen->height_in_pixels) {
        image = QImage(xcb_get_image_data(reply), screen->width_in_pixels, screen->height_in_pixels,
                       QImage::Format_RGB32)
                    .copy();
    }
    std::free(reply);
    return image;
}

// The dark pixels among the image's top `rows` rows, and the rectangle they span.
struct DarkPixels {
    int count = 0;
    QRect bounds;
};

DarkPixels darkPixels(const QImage& image, int rows) {
    DarkPixels dark;
    for (int y = 0; y < std::min(rows, image.height()); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < 128) {
                ++dark.count;
                dark.bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return dark;
}

} // namespace

TEST(NotchRunTest, TheNotchHangsFromTheTopCentreWidensToTheHintBandAndNarrowsBack) {
    testsupport::TemporaryHome home;
    std::unique_ptr<testsupport::VirtualDisplay> display;
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    const testsupport::TestServices& notifications =
        bus.startServices({QStringLiteral("notifications")});
    ASSERT_TRUE(notifications.isReady());

    // Alerts shortened so that none covers the screen while the notch is watched.
    {
        FileUserDefaults defaults(
            FileUserDefaults::standardFilePath(QStringLiteral("com.qelvoran.Orvel")));
        Settings settings;
        settings.hasCompletedOnboarding = true;
        settings.noticeLeadTime = 5;
        settings.takeoverEnabled = false;
        SettingsCodec::write(settings, defaults);
        ASSERT_TRUE(defaults.synchronize());
    }
    // Far from a meeting the countdown moves at whole minutes, so the five-minute mark is put
    // one second before a whole minute at least 12 s away: calm first, then the hint band at
    // that minute.
    const QString calendars = home.dataHome() + QStringLiteral("/Orvel/Calendars");
    ASSERT_TRUE(QDir().mkpath(calendars));
    const QString calendarFile = calendars + QStringLiteral("/Work.ics");
    const qint64 nowSeconds = QDateTime::currentSecsSinceEpoch();
    const qint64 minute = (nowSeconds + 12 + 59) / 60 * 60;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(minute - 1 + 300, Qt::UTC);
    ASSERT_TRUE(writeCalendar(calendarFile, start));

    QProcess application;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("ORVEL_DEBUG_CALENDAR"));
    environment.remove(QStringLiteral("ORVEL_DEBUG_CLOCK_OFFSET"));
    environment.remove(QStringLiteral("ORVEL_DEBUG_NOTCH"));
    ASSERT_TRUE(launchWithNotch(display, application, environment)) << "no notch panel";

    // Widths of the notch on a screen without a housing (the drawn pill).
    const int calmWithCountdown =
        int(NotchMeasurement::fallbackPillWidth + NotchMeasurement::calmContentWidth);
    const int hintWidth = int(NotchMeasurement::hintBandWidth);

    // The calm notch, with the countdown beside it, at the top centre.
    int screenWidth = 0;
    // How far the notch's drawn middle lies from the screen's.
    const auto offCentre = [&](const NotchWindow& window) {
        return std::abs(window.frame.x() + window.interaction.center().x() - screenWidth / 2);
    };
    std::optional<NotchWindow> calm;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // Calm with the countdown beside the pill, once the calendar is read, and settled:
            // the input region follows a move of the window once the application hears of it
            // (a window moved and shrunk keeps its old one till then), late on a loaded
            // machine.
            calm = notchWindow(display->name(), &screenWidth);
            return (calm && calm->interaction.width() >= calmWithCountdown &&
                    offCentre(*calm) <= 2) ||
                   application.state() == QProcess::NotRunning;
        },
        launchBoundMilliseconds));
    ASSERT_TRUE(calm.has_value()) << "no notch panel at the top centre";
    EXPECT_LT(calm->interaction.width(), hintWidth)
        << "calm, not the hint band, more than 5 min ahead";
    EXPECT_EQ(calm->frame.y(), 0);
    EXPECT_LE(std::abs(calm->frame.center().x() - screenWidth / 2), 2);
    EXPECT_EQ(calm->interaction.top(), 0) << "the notch hangs from the top edge";
    EXPECT_LE(offCentre(*calm), 2) << "the notch is centred on the screen";

    // Within five minutes of the start the notch widens to the hint band.
    std::optional<NotchWindow> hint;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            hint = notchWindow(display->name());
            return (hint && hint->interaction.width() >= hintWidth) ||
                   application.state() == QProcess::NotRunning;
        },
        int(QDateTime::currentDateTimeUtc().msecsTo(start.addSecs(-300))) + 65'000));
    ASSERT_TRUE(hint.has_value());
    ASSERT_GE(hint->interaction.width(), hintWidth) << "the notch never widened to the hint band";
    EXPECT_GE(QDateTime::currentDateTimeUtc(), start.addSecs(-301))
        << "the hint band came before the five-minute mark";

    // The meeting is called off: the band goes and the notch narrows back.
    ASSERT_TRUE(writeCalendar(calendarFile, std::nullopt));
    std::optional<NotchWindow> after;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            after = notchWindow(display->name());
            return (after && after->interaction.width() < calmWithCountdown) ||
                   application.state() == QProcess::NotRunning;
        },
        30'000));
    ASSERT_TRUE(after.has_value());
    EXPECT_LT(after->interaction.width(), calmWithCountdown) << "no meeting, no countdown";

    ::kill(pid_t(application.processId()), SIGTERM);
    ASSERT_TRUE(application.waitForFinished(30'000));
    EXPECT_EQ(application.exitCode(), 0);
    EXPECT_FALSE(notchWindow(display->name()).has_value()) << "the panel outlived the application";
}

// Runs the application on a demo day and waits for the notch to show the hint band
// (`showsHint`) or the calm notch with its countdown.
static void expectDemoDayNotch(const char* calendar, bool showsHint) {
    {
        testsupport::TemporaryHome home;
        std::unique_ptr<testsupport::VirtualDisplay> display;
        testsupport::PrivateBus bus;
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(bus.startServices({QStringLiteral("notifications")}).isReady());
        {
            FileUserDefaults defaults(
                FileUserDefaults::standardFilePath(QStringLiteral("com.qelvoran.Orvel")));
            Settings settings;
            settings.hasCompletedOnboarding = true;
            settings.noticeLeadTime = 5;
            settings.takeoverEnabled = false;
            SettingsCodec::write(settings, defaults);
            ASSERT_TRUE(defaults.synchronize());
        }
        QProcess application;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.insert(QStringLiteral("ORVEL_DEBUG_CALENDAR"), QString::fromLatin1(calendar));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("ORVEL_DEBUG_CLOCK_OFFSET"));
        environment.remove(QStringLiteral("ORVEL_DEBUG_NOTCH"));
        ASSERT_TRUE(launchWithNotch(display, application, environment)) << "no notch panel";

        const int calmWithCountdown =
            int(NotchMeasurement::fallbackPillWidth + NotchMeasurement::calmContentWidth);
        const int hintWidth = int(NotchMeasurement::hintBandWidth);
        std::optional<NotchWindow> shown;
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                shown = notchWindow(display->name());
                const int width = shown ? shown->interaction.width() : 0;
                return (showsHint ? width >= hintWidth
                                  : width >= calmWithCountdown && width < hintWidth) ||
                       application.state() == QProcess::NotRunning;
            },
            launchBoundMilliseconds));
        ASSERT_TRUE(shown.has_value());
        if (showsHint) {
            EXPECT_GE(shown->interaction.width(), hintWidth);
        } else {
            EXPECT_GE(shown->interaction.width(), calmWithCountdown);
            EXPECT_LT(shown->interaction.width(), hintWidth);
        }
        ::kill(pid_t(application.processId()), SIGTERM);
        ASSERT_TRUE(application.waitForFinished(30'000));
        EXPECT_EQ(application.exitCode(), 0);
    }
}

// The demo day "demo-hint" puts the next meeting 4.6 min ahead: the hint band from the start.
TEST(NotchRunTest, TheDemoDayWithAMeetingInFourMinutesShowsTheHintBand) {
    expectDemoDayNotch("demo-hint", true);
}

// "demo-calm" puts it more than three hours ahead: the calm notch with its countdown.
TEST(NotchRunTest, TheCalmDemoDayShowsTheCalmCountdown) {
    expectDemoDayNotch("demo-calm", false);
}

// On a light desktop under openbox, which runs no compositing manager, the collapsed notch of the
// calm demo day is all that is dark at the top of the screen: the panel's transparent canvas
// around it is not drawn black over the desktop.
TEST(NotchRunTest, WithoutACompositorTheCollapsedNotchIsAllThatIsDrawn) {
    testsupport::TemporaryHome home;
    std::unique_ptr<testsupport::VirtualDisplay> display;
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    ASSERT_TRUE(bus.startServices({QStringLiteral("notifications")}).isReady());
    ASSERT_TRUE(writeCalmStartSettings());
    QProcess application;
    const QProcessEnvironment environment = calmDemoEnvironment(bus);
    // Killed by its process id when the test ends.
    QProcess windowManager;
    const auto prepare = [&](const QByteArray& name) {
        if (windowManager.state() != QProcess::NotRunning) {
            windowManager.kill();
            windowManager.waitForFinished(10'000);
        }
        lightBackground(name);
        return startWindowManager(windowManager, name);
    };
    ASSERT_TRUE(launchWithNotch(display, application, environment, prepare)) << "no notch panel";

    // The calm notch with its countdown beside the pill.
    const int calmWithCountdown =
        int(NotchMeasurement::fallbackPillWidth + NotchMeasurement::calmContentWidth);
    std::optional<NotchWindow> calm;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            calm = notchWindow(display->name());
            return (calm && calm->interaction.width() >= calmWithCountdown) ||
                   application.state() == QProcess::NotRunning;
        },
        launchBoundMilliseconds));
    ASSERT_TRUE(calm.has_value());
    ASSERT_GE(calm->interaction.width(), calmWithCountdown);
    // The notch as the pointer meets it; the drawn notch lies within it.
    const QRect notch = calm->interaction.translated(calm->frame.topLeft());
    const int notchArea = notch.width() * notch.height();

    // The drawn notch reaches its width once its animation has ended: the outline the pointer
    // meets has a flare of 8 on each side of its top edge, which the drawn notch may not have.
    DarkPixels dark;
    QImage shot;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            shot = screenshot(display->name());
            dark = darkPixels(shot, 400);
            // Nothing wider either: the window manager cuts its frame around the panel once
            // it hears of the panel's shape.
            return dark.bounds.width() >= notch.width() - 2 * 8 - 2 &&
                   dark.bounds.width() <= notch.width() + 4;
        },
        30'000))
        << "the dark pixels never spanned the notch's width " << notch.width() << ": "
        << dark.bounds.width();
    EXPECT_LE(dark.count, notchArea)
        << dark.count << " dark pixels in the top 400 rows; the notch covers " << notchArea;
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/notch-renders");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/app-calm-without-compositor.png")));
    EXPECT_TRUE(notch.adjusted(-2, 0, 2, 2).contains(dark.bounds))
        << "dark pixels outside the notch, within " << dark.bounds.x() << "," << dark.bounds.y()
        << " " << dark.bounds.width() << "x" << dark.bounds.height();
    EXPECT_GE(dark.count, notchArea / 2) << "the notch itself is drawn";

    ::kill(pid_t(application.processId()), SIGTERM);
    ASSERT_TRUE(application.waitForFinished(30'000));
    EXPECT_EQ(application.exitCode(), 0);
    windowManager.kill();
    windowManager.waitForFinished(10'000);
}

// The display's server goes (the session ended, the server crashed): Qt ends the application
// then, from inside its event loop, and it must go, not stay behind without a window, deaf to a
// polite end, waiting for threads that serve its objects for their whole life.
TEST(NotchRunTest, TheApplicationEndsWhenItsDisplayGoes) {
    testsupport::TemporaryHome home;
    std::unique_ptr<testsupport::VirtualDisplay> display;
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    ASSERT_TRUE(writeCalmStartSettings());
    QProcess application;
    const QProcessEnvironment environment = calmDemoEnvironment(bus);
    // With its notch up, every module and the threads serving them have started.
    ASSERT_TRUE(launchWithNotch(display, application, environment)) << "no notch panel";

    display.reset();
    const bool ended = application.waitForFinished(30'000);
    if (!ended) {
        application.kill();
        application.waitForFinished(10'000);
    }
    EXPECT_TRUE(ended) << "still running 30 s after its display went";
}
