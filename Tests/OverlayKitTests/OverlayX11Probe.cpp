// Shows the takeover on the X server named by DISPLAY (Qt's xcb platform) and prints, one JSON
// object on standard output, the screens Qt found and what each overlay window tells the window
// manager: its _NET_WM_STATE atoms, _NET_WM_DESKTOP, geometry, override-redirect flag, WM_HINTS
// input flag and WM_PROTOCOLS.
//
// With --keys it stays up instead, for a test that types on the display: it prints "shown" once
// every overlay window is mapped, "armed" once the overlay accepts Return, "action <kind>" for
// every answer of the overlay, and "hidden" after hiding the overlay on a dismiss; it quits when
// its standard input closes.
#include "OrvelBase/QtScheduler.h"
#include "OverlayKit/OverlayController.h"
#include "OverlayKit/OverlayPanel.h"
#include "OverlayKit/OverlayView.h"
#include "Platform/Screens/ScreenList.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

using namespace orvel;

namespace {

// The reply's name bytes carry no terminating zero, so the length has to be passed along. A failed
// request shows up here as a null reply and gives an empty string.
QString atomName(xcb_connection_t* connection, xcb_atom_t atom) {
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr);
    if (reply == nullptr) {
        return {};
    }
    const QString name =
        QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

// The 0 (only_if_exists off) makes the server create an atom it does not know yet, so
// XCB_ATOM_NONE means the request failed, not that the name is unused.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Reads everything back from the server on a connection separate from Qt's, so the report holds
// what another client such as the window manager can see, not what Qt believes it has set.
// "states" and "protocols" are always present, perhaps empty; "desktop", "acceptsInput",
// "overrideRedirect" and "mapped" are left out when the server gave no usable value.
QJsonObject describeWindow(xcb_connection_t* connection, xcb_window_t window) {
    QJsonObject description;
    QJsonArray states;
    xcb_get_property_reply_t* state = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, atomNamed(connection, "_NET_WM_STATE"),
                         XCB_ATOM_ATOM, 0, 64),
        nullptr);
    if (state != nullptr) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(state));
        // The value length is in bytes and an atom takes four: 20 bytes make 5 atoms. A window
        // without the property gives length 0, so the loop does not run.
        const int count = xcb_get_property_value_length(state) / 4;
        for (int index = 0; index < count; ++index) {
            states.append(atomName(connection, atoms[index]));
        }
        std::free(state);
    }
    description[QStringLiteral("states")] = states;

    xcb_get_property_reply_t* desktop = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, atomNamed(connection, "_NET_WM_DESKTOP"),
                         XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    // One CARDINAL is exactly 4 bytes; a missing property has length 0 and leaves the key out. A
    // double holds each 32-bit value exactly, so 0xFFFFFFFF (all desktops) arrives in the JSON as
    // 4294967295.
    if (desktop != nullptr && xcb_get_property_value_length(desktop) == 4) {
        description[QStringLiteral("desktop")] =
            static_cast<double>(*static_cast<const uint32_t*>(xcb_get_property_value(desktop)));
    }
    // Freed outside the condition, because a reply may have come and still been too short; freeing
    // null does nothing.
    std::free(desktop);

    xcb_get_property_reply_t* hints = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
        nullptr);
    // The two fields read below, flags and input, take 8 bytes, so a shorter property must not be
    // read.
    if (hints != nullptr && xcb_get_property_value_length(hints) >= 8) {
        const auto* fields = static_cast<const uint32_t*>(xcb_get_property_value(hints));
        // flags bit 0 (InputHint) says whether the input field is given.
        description[QStringLiteral("acceptsInput")] = (fields[0] & 1U) == 0 || fields[1] != 0;
    }
    std::free(hints);
    QJsonArray protocols;
    xcb_get_property_reply_t* protocolList = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, atomNamed(connection, "WM_PROTOCOLS"),
                         XCB_ATOM_ATOM, 0, 32),
        nullptr);
    if (protocolList != nullptr) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(protocolList));
        for (int index = 0; index < xcb_get_property_value_length(protocolList) / 4; ++index) {
            protocols.append(atomName(connection, atoms[index]));
        }
        std::free(protocolList);
    }
    description[QStringLiteral("protocols")] = protocols;

    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    if (attributes != nullptr) {
        description[QStringLiteral("overrideRedirect")] = attributes->override_redirect != 0;
        // Viewable is stricter than mapped: it also needs every ancestor mapped, including a frame
        // the window manager may have put around the window.
        description[QStringLiteral("mapped")] = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
    }
    return description;
}

// Standard output is normally fully buffered when it is a pipe, so without the flush a test
// waiting for a line would not see it until the buffer filled or the probe ended.
void printLine(const QByteArray& text) {
    const QByteArray line = text + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fflush(stdout);
}

bool isMapped(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    // A null reply, for instance for a window that no longer exists, counts as not mapped.
    const bool mapped = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return mapped;
}

// These words are part of the output protocol: the tests wait for exact lines such as "action
// join". The switch has no default, so a compiler can warn when a new kind lacks a name.
QByteArray kindName(const OverlayAction& action) {
    switch (action.kind()) {
    case OverlayAction::Kind::join:
        return "join";
    case OverlayAction::Kind::choose:
        return "choose";
    case OverlayAction::Kind::snooze:
        return "snooze";
    case OverlayAction::Kind::dismiss:
        return "dismiss";
    case OverlayAction::Kind::skipToday:
        return "skipToday";
    case OverlayAction::Kind::fixCamera:
        return "fixCamera";
    }
    return "?";
}

// The --keys mode: the overlay stays up for a test that types on the display.
int runKeys(QApplication& application, xcb_connection_t* connection, const MeetingEvent& event) {
    OverlayController controller(
        QtScheduler::shared(), [] { return Date::fromQDateTime(QDateTime::currentDateTimeUtc()); },
        ScreenList::system());
    controller.setArmingDelay(0.3);
    const DetectedLink link{QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij")),
                            MeetingProvider::googleMeet, LinkSource::location};
    // The caller sets the start about 120 seconds ahead, so event.start - 120 is roughly now. The
    // callback uses the controller by reference, which holds because the controller lives in this
    // frame until the event loop has ended.
    controller.show(OverlayContent(event, {link}, event.start - 120, std::nullopt),
                    OverlayReadiness::unknown(), [&](const OverlayAction& action) {
                        printLine("action " + kindName(action));
                        // Other answers are printed but leave the overlay up, so one run can
                        // report several actions.
                        if (action.kind() == OverlayAction::Kind::dismiss) {
                            controller.hide();
                            printLine("hidden");
                        }
                    });
    // Both flags are set once and not cleared, so "shown" and "armed" are each printed at most
    // once, in that order.
    bool shown = false;
    bool armed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &application, [&] {
        if (!shown) {
            // std::all_of is true for an empty list, so without the isEmpty() check "shown" would
            // be printed before there is any window.
            shown = !controller.panels().isEmpty() &&
                    std::all_of(controller.panels().begin(), controller.panels().end(),
                                [&](const OverlayPanel* panel) {
                                    return isMapped(connection,
                                                    static_cast<xcb_window_t>(panel->winId()));
                                });
            if (shown) {
                printLine("shown");
            }
        }
        if (shown && !armed && controller.isVisible()) {
            // constFirst() needs a non-empty list; shown guarantees there was a panel, and
            // isVisible() keeps this from running after a dismiss. The first panel's view stands
            // for all of them.
            armed = controller.viewOf(controller.panels().constFirst())->isArmed();
            if (armed) {
                printLine("armed");
            }
        }
    });
    poll.start(20);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[64];
        // Input that does arrive is thrown away; 0 means the writer closed the pipe, and a
        // negative value is a read error. Both end the probe.
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            // A closed pipe stays readable, so the notifier would keep firing until the event loop
            // has stopped.
            input.setEnabled(false);
            application.quit();
        }
    });
    const int status = application.exec();
    // Covers the exit by closed input, where no dismiss need have hidden the overlay.
    controller.hide();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin on construction. The
    // casts of winId() to xcb_window_t hold on the xcb platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect does not return null on failure, so the error has to be asked for.
    if (xcb_connection_has_error(connection) != 0) {
        return 2;
    }

    // The meeting starts in 120 seconds and ends at 1920, which makes it 30 minutes long.
    const MeetingEvent event(QStringLiteral("x11"), QStringLiteral("X11"),
                             Date::fromQDateTime(QDateTime::currentDateTimeUtc()) + 120,
                             Date::fromQDateTime(QDateTime::currentDateTimeUtc()) + 1920, false,
                             QStringLiteral("work"), std::nullopt, std::nullopt, std::nullopt,
                             ParticipantStatus::accepted, std::nullopt, QList<MeetingAttendee>{});
    if (application.arguments().contains(QStringLiteral("--keys"))) {
        const int status = runKeys(application, connection, event);
        xcb_disconnect(connection);
        return status;
    }
    OverlayController controller(
        QtScheduler::shared(), [] { return Date::fromQDateTime(QDateTime::currentDateTimeUtc()); },
        ScreenList::system());
    controller.setPrimaryScreenOnly(application.arguments().contains(QStringLiteral("--primary")));
    controller.show(OverlayContent(event, {}, event.start - 120, std::nullopt),
                    OverlayReadiness::unknown(), [](const OverlayAction&) {});

    // The delay gives the windows time to be mapped and their properties to reach the server
    // before they are read. The timer fires inside exec() below, while the controller and
    // connection captured by reference are still alive.
    QTimer::singleShot(500, &application, [&] {
        QJsonObject report;
        QJsonArray screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect geometry = screen->geometry();
            screens.append(
                QJsonArray{geometry.x(), geometry.y(), geometry.width(), geometry.height()});
        }
        report[QStringLiteral("screens")] = screens;
        QJsonArray windows;
        for (const OverlayPanel* panel : controller.panels()) {
            QJsonObject window =
                describeWindow(connection, static_cast<xcb_window_t>(panel->winId()));
            // Taken from Qt, not from the server, so that it is in the same coordinates as
            // QScreen::geometry(). The test compares windows and screens index by index, so the
            // order of both arrays matters.
            const QRect geometry = panel->geometry();
            window[QStringLiteral("geometry")] =
                QJsonArray{geometry.x(), geometry.y(), geometry.width(), geometry.height()};
            windows.append(window);
        }
        report[QStringLiteral("windows")] = windows;
        const QByteArray line = QJsonDocument(report).toJson(QJsonDocument::Compact) + '\n';
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
        std::fflush(stdout);
        // The report is already flushed here, so hiding the windows cannot change what it says.
        controller.hide();
        application.quit();
    });
    const int status = application.exec();
    xcb_disconnect(connection);
    return status;
}
