// The built application, run as the user would run it: on an X server of the test's own (Xvfb),
// with a private session bus that has a notification service (and, where the tray matters, a
// tray), meetings written into the calendars folder, and alert lead times shortened through the
// settings domain or the clock shifted through ORVEL_DEBUG_CLOCK_OFFSET, so that no alert is
// waited for longer than a few seconds.

#include "AppTestSupport.h"

#include "OrvelBase/FileUserDefaults.h"
#include "OrvelCore/Settings.h"
#include "OrvelCore/SettingsStore.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QSet>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

using namespace orvel;

namespace {

constexpr int launchBoundMilliseconds = 90'000;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Whether a mapped top-level window asks the window manager for full screen: the takeover.
bool showsFullScreenWindow(const QByteArray& display) {
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    const xcb_atom_t fullScreen = atomNamed(connection, "_NET_WM_STATE_FULLSCREEN");
    bool found = false;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (tree != nullptr) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int index = 0; index < xcb_query_tree_children_length(tree) && !found; ++index) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[index]), nullptr);
            const bool mapped =
                attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!mapped) {
                continue;
            }
            xcb_get_property_reply_t* states = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, children[index], state, XCB_ATOM_ATOM, 0, 32),
                nullptr);
            if (states != nullptr) {
                const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(states));
                for (int atom = 0; atom < xcb_get_property_value_length(states) / 4; ++atom) {
                    found = found || atoms[atom] == fullScreen;
                }
                std::free(states);
            }
        }
        std::free(tree);
    }
    xcb_disconnect(connection);
    return found;
}

// How many mapped top-level windows ask the window manager to leave them alone without covering
// the screen: the tray item's panel (a popup).
int mappedPopups(const QByteArray& display) {
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return 0;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    int popups = 0;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr);
    if (tree != nullptr) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int index = 0; index < xcb_query_tree_children_length(tree); ++index) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[index]), nullptr);
            const bool candidate = attributes != nullptr &&
                                   attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                                   attributes->override_redirect != 0;
            std::free(attributes);
            if (!candidate) {
                continue;
            }
            xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
                connection, xcb_get_geometry(connection, children[index]), nullptr);
            if (geometry != nullptr && geometry->width > 100 && geometry->height > 50 &&
                geometry->width < screen->width_in_pixels) {
                ++popups;
            }
            std::free(geometry);
        }
        std::free(tree);
    }
    xcb_disconnect(connection);
    return popups;
}

// The processes whose parent is `pid`.
QList<qint64> childrenOf(qint64 pid) {
    QList<qint64> children;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const qint64 candidate = entry.toLongLong(&isNumber);
        if (!isNumber) {
            continue;
        }
        QFile stat(proc.filePath(entry + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid ...": the name may hold blanks, so read after its ")".
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == pid) {
            children.append(candidate);
        }
    }
    return children;
}

bool isAlive(qint64 pid) {
    return QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

QSet<QString> filesUnder(const QString& folder) {
    QSet<QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.insert(it.next());
    }
    return files;
}

QByteArray icsStamp(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// One calendar file holding one half-hour meeting with a meeting link, written whole (a watcher
// never sees half of it).
bool writeCalendar(const QString& path, const QByteArray& uid, const QDateTime& start) {
    QSaveFile calendar(path);
    if (!calendar.open(QIODevice::WriteOnly)) {
        return false;
    }
    calendar.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orvel//Tests//TR\r\n"
                   "BEGIN:VEVENT\r\nUID:" +
                   uid + "\r\nDTSTAMP:" + icsStamp(QDateTime::currentDateTimeUtc()) +
                   "\r\nDTSTART:" + icsStamp(start) + "\r\nDTEND:" + icsStamp(start.addSecs(1800)) +
                   "\r\nSUMMARY:Entegrasyon toplantısı\r\n"
                   "DESCRIPTION:https://meet.google.com/abc-defg-hij\r\n"
                   "END:VEVENT\r\nEND:VCALENDAR\r\n");
    return calendar.commit();
}

bool writeSettings(const std::function<void(Settings&)>& change) {
    FileUserDefaults defaults(
        FileUserDefaults::standardFilePath(QStringLiteral("com.qelvoran.Orvel")));
    Settings settings;
    settings.hasCompletedOnboarding = true;
    change(settings);
    SettingsCodec::write(settings, defaults);
    return defaults.synchronize();
}

// The application's environment: the test's display and bus, the user's calendars, and the
// given debug variables.
QProcessEnvironment applicationEnvironment(const testsupport::VirtualDisplay& display,
                                           const testsupport::PrivateBus& bus,
                                           const QList<std::pair<QString, QString>>& extra = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.name()));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("ORVEL_DEBUG_CALENDAR"));
    environment.remove(QStringLiteral("ORVEL_DEBUG_CLOCK_OFFSET"));
    for (const auto& [name, value] : extra) {
        environment.insert(name, value);
    }
    return environment;
}

// The first Notify call whose summary is the meeting's title; empty while there is none.
QJsonObject noticeOf(const testsupport::TestServices& notifications) {
    for (const QJsonValue& call : notifications.notifyCalls()) {
        if (call.toObject().value(QStringLiteral("summary")).toString() ==
            QStringLiteral("Entegrasyon toplantısı")) {
            return call.toObject();
        }
    }
    return {};
}

bool ownsApplicationName(const QDBusConnection& bus) {
    return bus.interface()->isServiceRegistered(QStringLiteral("com.qelvoran.Orvel")).value();
}

} // namespace

TEST(ApplicationRunTest, NoticeThenTakeoverThenAnOrderlyExitOnSigterm) {
    testsupport::TemporaryHome home;
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    const testsupport::TestServices& notifications =
        bus.startServices({QStringLiteral("notifications")});
    ASSERT_TRUE(notifications.isReady());

    // One meeting six minutes ahead in the calendars folder.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(360);
    const QString calendars = home.dataHome() + QStringLiteral("/Orvel/Calendars");
    ASSERT_TRUE(QDir().mkpath(calendars));
    QFile calendar(calendars + QStringLiteral("/Work.ics"));
    ASSERT_TRUE(calendar.open(QIODevice::WriteOnly));
    calendar.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orvel//Tests//TR\r\n"
                   "BEGIN:VEVENT\r\nUID:integration-1\r\nDTSTAMP:" +
                   icsStamp(QDateTime::currentDateTimeUtc()) + "\r\nDTSTART:" + icsStamp(start) +
                   "\r\nDTEND:" + icsStamp(start.addSecs(1800)) +
                   "\r\nSUMMARY:Entegrasyon toplantısı\r\n"
                   "DESCRIPTION:https://meet.google.com/abc-defg-hij\r\n"
                   "END:VEVENT\r\nEND:VCALENDAR\r\n");
    calendar.close();

    // The notice falls due about 10 s after now, the takeover about 20 s after now.
    const QString domainPath =
        FileUserDefaults::standardFilePath(QStringLiteral("com.qelvoran.Orvel"));
    {
        FileUserDefaults defaults(domainPath);
        Settings settings;
        settings.noticeLeadTime = 350;
        settings.takeoverLeadTime = 340;
        settings.overlayArmingDelay = 0.2;
        settings.hasCompletedOnboarding = true;
        SettingsCodec::write(settings, defaults);
        ASSERT_TRUE(defaults.synchronize());
    }
    const QString temporary = home.path() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QSet<QString> filesBefore = filesUnder(home.path());
    const QSet<QString> runtimeBefore = runtime.isEmpty() ? QSet<QString>() : filesUnder(runtime);

    QProcess application;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.name()));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("ORVEL_DEBUG_CALENDAR"));
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    application.setProcessEnvironment(environment);
    application.setProcessChannelMode(QProcess::ForwardedChannels);
    application.start(QStringLiteral(ORVEL_APP_PATH), {});
    ASSERT_TRUE(application.waitForStarted(10'000));
    const qint64 pid = application.processId();

    // The Focus filter is offered under the application's name.
    const QDBusConnection busConnection = bus.connection();
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            return busConnection.interface()
                ->isServiceRegistered(QStringLiteral("com.qelvoran.Orvel"))
                .value();
        },
        launchBoundMilliseconds));

    // The notice reaches the notification service.
    QJsonObject notice;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            for (const QJsonValue& call : notifications.notifyCalls()) {
                if (call.toObject().value(QStringLiteral("summary")).toString() ==
                    QStringLiteral("Entegrasyon toplantısı")) {
                    notice = call.toObject();
                    return true;
                }
            }
            return application.state() == QProcess::NotRunning;
        },
        launchBoundMilliseconds));
    ASSERT_FALSE(notice.isEmpty());
    EXPECT_TRUE(
        notice.value(QStringLiteral("body"))
            .toString()
            .startsWith(QStringLiteral("Entegrasyon toplantısı, 6 dakika içinde başlıyor (")));
    EXPECT_TRUE(notice.value(QStringLiteral("actions"))
                    .toArray()
                    .contains(QStringLiteral("orvel.action.join")));

    // The takeover covers the screen.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            return showsFullScreenWindow(display.name()) ||
                   application.state() == QProcess::NotRunning;
        },
        launchBoundMilliseconds));
    EXPECT_TRUE(showsFullScreenWindow(display.name()));

    // SIGTERM ends it in order: exit code 0, nothing left behind.
    const QList<qint64> children = childrenOf(pid);
    ASSERT_EQ(application.state(), QProcess::Running);
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(application.waitForFinished(30'000));
    EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(application.exitCode(), 0);
    for (const qint64 child : children) {
        EXPECT_FALSE(isAlive(child)) << "process " << child << " outlived the application";
    }
    EXPECT_FALSE(showsFullScreenWindow(display.name()));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            return !busConnection.interface()
                        ->isServiceRegistered(QStringLiteral("com.qelvoran.Orvel"))
                        .value();
        },
        5000));
    EXPECT_TRUE(QDir(temporary).isEmpty());
    // No socket, lock or other file of the application's stays in the runtime folder.
    if (!runtime.isEmpty()) {
        const QStringList added = (filesUnder(runtime) - runtimeBefore).values();
        EXPECT_TRUE(added.isEmpty()) << added.join(QLatin1Char(' ')).toStdString();
    }
    // Only the settings domain may have been written (the language override is a setting),
    // the record of the notices still on screen, which the next run closes, and the clipboard
    // history's store, opened at start so the module can be switched on at any time; caches of
    // the desktop's libraries are not the application's files.
    const QString noticeRecord =
        home.path() + QStringLiteral("/.local/state/Orvel/notifications.json");
    const QString clipboardStore = home.path() + QStringLiteral("/.local/share/Orvel/Clipboard");
    QStringList leftovers;
    for (const QString& file : filesUnder(home.path()) - filesBefore) {
        if (!file.startsWith(home.path() + QStringLiteral("/.cache/")) && file != noticeRecord &&
            !file.startsWith(clipboardStore)) {
            leftovers.append(file);
        }
    }
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();
}

TEST(ApplicationRunTest, AMeetingAddedWhileRunningGetsItsNoticeAndASecondStartOpensThePanel) {
    testsupport::TemporaryHome home;
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    const testsupport::TestServices& services = bus.startServices(
        {QStringLiteral("notifications"), QStringLiteral("status-notifier-watcher")});
    ASSERT_TRUE(services.isReady());
    ASSERT_TRUE(writeSettings([](Settings&) {}));
    const QString calendars = home.dataHome() + QStringLiteral("/Orvel/Calendars");
    ASSERT_FALSE(QFileInfo::exists(calendars));

    // The application's clock runs this far ahead of the test's, so that its five-minute mark
    // for a meeting written 5 min 40 s before its start comes a few seconds after the writing.
    constexpr int clockOffset = 30;
    const QProcessEnvironment environment = applicationEnvironment(
        display, bus, {{QStringLiteral("ORVEL_DEBUG_CLOCK_OFFSET"), QString::number(clockOffset)}});
    QProcess first;
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(QStringLiteral(ORVEL_APP_PATH), {});
    ASSERT_TRUE(first.waitForStarted(10'000));
    const auto trayItems = [&] {
        return services
            .controlValue(QStringLiteral("status-notifier-watcher"), QStringLiteral("Items"))
            .toStringList();
    };
    const QDBusConnection busConnection = bus.connection();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return (ownsApplicationName(busConnection) && trayItems().size() == 1) ||
                   first.state() == QProcess::NotRunning;
        },
        launchBoundMilliseconds));
    // A first run makes the calendars folder, where the user is told to put calendars.
    EXPECT_TRUE(QFileInfo(calendars).isDir());
    ASSERT_TRUE(QDir().mkpath(calendars));

    // The meeting is written while the application runs; it had nothing to show before.
    const QDateTime written = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(
        writeCalendar(calendars + QStringLiteral("/Work.ics"), "added-1", written.addSecs(340)));
    const QDateTime noticeDue = written.addSecs(340 - 300 - clockOffset);

    QJsonObject notice;
    QDateTime noticedAt;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            notice = noticeOf(services);
            noticedAt = QDateTime::currentDateTimeUtc();
            return !notice.isEmpty() || first.state() == QProcess::NotRunning;
        },
        int(QDateTime::currentDateTimeUtc().msecsTo(noticeDue)) + 30'000));
    ASSERT_FALSE(notice.isEmpty()) << "the notice of a meeting added while running was lost";
    EXPECT_GE(noticedAt, noticeDue.addMSecs(-1000)) << "the notice came before its time";
    EXPECT_TRUE(
        notice.value(QStringLiteral("body"))
            .toString()
            .startsWith(QStringLiteral("Entegrasyon toplantısı, 5 dakika içinde başlıyor (")));

    // A second start hands over to the first: it ends with 0, the first one's panel opens,
    // and the tray still holds one item.
    ASSERT_EQ(mappedPopups(display.name()), 0);
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral(ORVEL_APP_PATH), {});
    ASSERT_TRUE(second.waitForStarted(10'000));
    ASSERT_TRUE(second.waitForFinished(launchBoundMilliseconds));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(testsupport::waitUntil([&] { return mappedPopups(display.name()) == 1; }));
    EXPECT_EQ(trayItems().size(), 1);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(noticeOf(services).value(QStringLiteral("id")), notice.value(QStringLiteral("id")))
        << "one stream of alerts";

    // The first one dies without giving anything back; the bus frees its name, and the next
    // start is a first start again.
    ASSERT_EQ(first.state(), QProcess::Running);
    ::kill(pid_t(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(30'000));
    EXPECT_TRUE(bus.waitForName(QStringLiteral("com.qelvoran.Orvel"), false));
    QProcess third;
    third.setProcessEnvironment(environment);
    third.setProcessChannelMode(QProcess::ForwardedChannels);
    third.start(QStringLiteral(ORVEL_APP_PATH), {});
    ASSERT_TRUE(third.waitForStarted(10'000));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return ownsApplicationName(busConnection) || third.state() == QProcess::NotRunning; },
        launchBoundMilliseconds));
    EXPECT_EQ(third.state(), QProcess::Running);
    ::kill(pid_t(third.processId()), SIGTERM);
    ASSERT_TRUE(third.waitForFinished(30'000));
    EXPECT_EQ(third.exitCode(), 0);
}

TEST(ApplicationRunTest, ANoticeIsWithdrawnOnceItsMeetingHasStarted) {
    testsupport::TemporaryHome home;
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    const testsupport::TestServices& notifications =
        bus.startServices({QStringLiteral("notifications")});
    ASSERT_TRUE(notifications.isReady());
    testsupport::NotificationClosedRecorder closings(bus.connection(), notifications.uniqueName());
    ASSERT_TRUE(closings.isListening());
    // The notice six seconds before the start; no takeover to cover the screen.
    ASSERT_TRUE(writeSettings([](Settings& settings) {
        settings.noticeLeadTime = 6;
        settings.takeoverEnabled = false;
    }));

    QProcess application;
    application.setProcessEnvironment(applicationEnvironment(display, bus));
    application.setProcessChannelMode(QProcess::ForwardedChannels);
    application.start(QStringLiteral(ORVEL_APP_PATH), {});
    ASSERT_TRUE(application.waitForStarted(10'000));
    const QDBusConnection busConnection = bus.connection();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return ownsApplicationName(busConnection) ||
                   application.state() == QProcess::NotRunning;
        },
        launchBoundMilliseconds));
    const QString calendars = home.dataHome() + QStringLiteral("/Orvel/Calendars");
    ASSERT_TRUE(QDir().mkpath(calendars));
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(12);
    ASSERT_TRUE(writeCalendar(calendars + QStringLiteral("/Work.ics"), "withdrawn-1", start));

    QJsonObject notice;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            notice = noticeOf(notifications);
            return !notice.isEmpty() || application.state() == QProcess::NotRunning;
        },
        launchBoundMilliseconds));
    ASSERT_FALSE(notice.isEmpty());
    const uint id = uint(notice.value(QStringLiteral("id")).toInteger());

    // Once the meeting has started the notice means nothing: the application closes it.
    const auto closedNotice =
        [&]() -> std::optional<testsupport::NotificationClosedRecorder::Closed> {
        for (const auto& closed : closings.closed()) {
            if (closed.id == id) {
                return closed;
            }
        }
        return std::nullopt;
    };
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return closedNotice().has_value() || application.state() == QProcess::NotRunning; },
        int(QDateTime::currentDateTimeUtc().msecsTo(start)) + 30'000));
    const auto closed = closedNotice();
    ASSERT_TRUE(closed.has_value()) << "the notice stayed on screen after the meeting started";
    EXPECT_EQ(closed->reason, 3u) << "closed by the application's CloseNotification call";
    EXPECT_GE(closed->at, start.addMSecs(-1000)) << "withdrawn before the meeting started";

    ::kill(pid_t(application.processId()), SIGTERM);
    ASSERT_TRUE(application.waitForFinished(30'000));
    EXPECT_EQ(application.exitCode(), 0);
}
