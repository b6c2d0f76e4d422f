/*
 * Sets up a private environment of buses, test services, an X server and openbox, and runs the
 * application's program inside it. The constructor brings up the requested peers one after another
 * and returns at the first that fails, which leaves m_ready false and makes start() refuse.
 * start() stores the settings, composes the environment, launches m_process, then waits first for
 * its bus name and next for an answer to List. From then on activate(), state() and actions()
 * reach it by blocking calls on the session bus. stop() ends the application alone, so a later
 * start() finds the same home and peers.
 */
#include "TestSupport/ApplicationRun.h"

#include "OrvelBase/FileUserDefaults.h"
#include "OrvelCore/Settings.h"
#include "OrvelCore/SettingsStore.h"
#include "TestSupport/PeerProcess.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcessEnvironment>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace orvel::testsupport {

namespace {

// Bounds the calls of activate(), state() and actions(); the List call within start() uses the
// caller's bound instead.
constexpr int callBoundMilliseconds = 30'000;
// Applies separately to each of the three waits in startWindowManager(), which together may
// therefore take up to 60 s.
constexpr int windowManagerBoundMilliseconds = 20'000;

QDBusMessage actionGroupCall(const QString& method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(ApplicationRun::serviceName),
                                          QString::fromLatin1(ApplicationRun::objectPath),
                                          QStringLiteral("com.qelvoran.Orvel.Actions"), method);
}

// Whether the window manager on `display` has announced itself and published its client list: a
// window mapped before that may never be managed.
bool windowManagerIsUp(const QByteArray& display) {
    // xcb_connect returns a connection object even when it fails, so the error is asked for
    // separately and xcb_disconnect is due in either case.
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    bool found = xcb_connection_has_error(connection) == 0;
    if (found) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST"}) {
            xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name),
                nullptr);
            // Without a reply the property becomes XCB_ATOM_NONE; the server refuses that request,
            // so the null reply below turns `found` false.
            const xcb_atom_t property = atom != nullptr ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
            std::free(atom);
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, root, property, XCB_ATOM_WINDOW, 0, 1),
                nullptr);
            // A missing property still gets a reply, but with type None, so the type is what
            // tells. The length is not looked at: a client list that exists with no windows in it
            // counts as published.
            found = found && reply != nullptr && reply->type == XCB_ATOM_WINDOW;
            std::free(reply);
        }
    }
    xcb_disconnect(connection);
    return found;
}

} // namespace

ApplicationRun::ApplicationRun(Options options)
    : m_options(std::move(options))
    , m_home(std::make_unique<TemporaryHome>()) {
    // The system bus first: it points DBUS_SYSTEM_BUS_ADDRESS of this process (and so of the
    // application) at itself.
    if (!m_options.systemServices.isEmpty()) {
        m_systemBus = std::make_unique<PrivateBus>(PrivateBus::Role::system);
        if (!m_systemBus->isRunning()) {
            return;
        }
        // The member only points at the object that startServices returns by reference; nothing in
        // this class deletes it.
        m_systemServices = &m_systemBus->startServices(m_options.systemServices);
        if (!m_systemServices->isReady()) {
            return;
        }
    }
    m_sessionBus = std::make_unique<PrivateBus>();
    if (!m_sessionBus->isRunning()) {
        return;
    }
    if (!m_options.sessionServices.isEmpty()) {
        m_sessionServices = &m_sessionBus->startServices(m_options.sessionServices);
        if (!m_sessionServices->isReady()) {
            return;
        }
    }
    if (m_options.display) {
        m_display = std::make_unique<VirtualDisplay>(m_options.displayArguments);
        if (!m_display->isRunning()) {
            return;
        }
        if (m_options.windowManager && !startWindowManager()) {
            return;
        }
    }
    // Reached only when every requested peer came up; each early return above leaves the flag
    // false.
    m_ready = true;
}

// The body runs before any member is destroyed, so the application and openbox end while the buses
// and the display still exist. The application gets up to 10 s after SIGTERM and 5 s more after
// SIGKILL; openbox is killed outright.
ApplicationRun::~ApplicationRun() {
    if (isRunning()) {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(10'000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    if (m_windowManager.state() != QProcess::NotRunning) {
        m_windowManager.kill();
        m_windowManager.waitForFinished(5000);
    }
}

bool ApplicationRun::startWindowManager() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display->name()));
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.setStandardErrorFile(QProcess::nullDevice());
    endWithThisProcess(m_windowManager);
    // The server names its display before it takes connections on every transport: openbox
    // gives up at once on a display it cannot open, so it starts once a client gets through.
    waitUntil(
        [&] {
            xcb_connection_t* connection = xcb_connect(m_display->name().constData(), nullptr);
            const bool open = xcb_connection_has_error(connection) == 0;
            xcb_disconnect(connection);
            return open;
        },
        windowManagerBoundMilliseconds);
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager.waitForStarted(windowManagerBoundMilliseconds)) {
        m_failure = QStringLiteral("openbox did not start");
        return false;
    }
    // The wait also ends when openbox exits, so its true result alone is no success. If openbox
    // dies after 1 s, `up` is true at once and the state check below reports the failure without
    // using up the bound.
    const bool up = waitUntil(
        [&] {
            return m_windowManager.state() != QProcess::Running ||
                   windowManagerIsUp(m_display->name());
        },
        windowManagerBoundMilliseconds);
    if (!up || m_windowManager.state() != QProcess::Running) {
        m_failure = QStringLiteral("openbox did not take the display %1 (exit code %2)")
                        .arg(QString::fromLatin1(m_display->name()))
                        .arg(m_windowManager.exitCode());
        return false;
    }
    return true;
}

QByteArray ApplicationRun::displayName() const {
    return m_display ? m_display->name() : QByteArray();
}

bool ApplicationRun::start(int boundMilliseconds) {
    if (!m_ready || isRunning()) {
        return false;
    }
    {
        // The block ends `defaults` before the program is launched, with the settings already
        // synchronized.
        FileUserDefaults defaults(
            FileUserDefaults::standardFilePath(QString::fromLatin1(serviceName)));
        // The stored settings of an earlier run stay; a first run starts past its onboarding.
        Settings settings = SettingsCodec::load(defaults);
        settings.hasCompletedOnboarding = true;
        // Runs at every start, on the values loaded from the file, and after the onboarding flag
        // is set, so the callback can also set that flag back.
        if (m_options.settings) {
            m_options.settings(settings);
        }
        SettingsCodec::write(settings, defaults);
        if (!defaults.synchronize()) {
            return false;
        }
    }
    const QString temporary = m_home->path() + QStringLiteral("/tmp");
    QDir().mkpath(temporary);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() returns a list of its own, so removing variables inside the loop does not disturb the
    // iteration.
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QStringLiteral("ORVEL_DEBUG_"))) {
            environment.remove(name);
        }
    }
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBus->address());
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    if (m_display) {
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display->name()));
        // The application picks X11 itself.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    } else {
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    // The run's own values come first, then the options' additions, then the removals. An option
    // can thus replace DISPLAY or put WAYLAND_DISPLAY back, and a name in both lists ends up
    // unset.
    for (const auto& [name, value] : m_options.environment) {
        environment.insert(name, value);
    }
    for (const QString& name : m_options.unsetEnvironment) {
        environment.remove(name);
    }
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    if (m_options.launcher.isEmpty()) {
        m_process.start(m_options.program, {});
    } else {
        // With launcher {"a", "b"} and program "p" this runs a with the arguments b and p.
        // m_process then follows the process started as the launcher.
        m_process.start(m_options.launcher.constFirst(),
                        m_options.launcher.mid(1) + QStringList{m_options.program});
    }
    if (!m_process.waitForStarted(10'000)) {
        return false;
    }
    const QDBusConnection bus = m_sessionBus->connection();
    // Ends early when the process exits, hence the second isRunning() check below. A failed query
    // gives false and is simply repeated. This wait and the List call each get the full bound, so
    // the default 90 s can add up to 180 s.
    const bool named = waitUntil(
        [&] {
            return !isRunning() ||
                   bus.interface()->isServiceRegistered(QString::fromLatin1(serviceName)).value();
        },
        boundMilliseconds);
    if (!named || !isRunning()) {
        m_failure = QStringLiteral("the application ended or never took its name");
        return false;
    }
    // The application answers action calls once its start-up has finished.
    const QDBusMessage listed =
        bus.call(actionGroupCall(QStringLiteral("List")), QDBus::Block, boundMilliseconds);
    if (listed.type() != QDBusMessage::ReplyMessage) {
        m_failure = QStringLiteral("no list of actions: %1").arg(listed.errorMessage());
        return false;
    }
    return isRunning();
}

// When the process has already ended, this returns the result of that run without waiting. After
// SIGTERM, only a process that handles the signal and exits by itself yields its exit code; one
// that the signal kills counts as crashed and gives -1.
int ApplicationRun::stop(int boundMilliseconds) {
    if (!isRunning()) {
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(boundMilliseconds)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return -1;
    }
    // Its name is given back with the process; the next start must not find it taken.
    m_sessionBus->waitForName(QString::fromLatin1(serviceName), false);
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QDBusMessage ApplicationRun::activate(const QString& action, const QVariantList& parameter) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("ActivateAction"));
    // The arguments are the action's name, the parameter as an array of variants (empty for an
    // action without one) and empty platform data.
    call << action << QVariant::fromValue(parameter) << QVariantMap();
    return m_sessionBus->connection().call(call, QDBus::Block, callBoundMilliseconds);
}

QVariant ApplicationRun::state(const QString& action) const {
    QDBusMessage call = actionGroupCall(QStringLiteral("Describe"));
    call << action;
    const QDBusMessage reply =
        m_sessionBus->connection().call(call, QDBus::Block, callBoundMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    // QtDBus hands a structure over undecoded, as a QDBusArgument to be read field by field.
    const auto argument = reply.arguments().first().value<QDBusArgument>();
    bool enabled = false;
    QString parameterType;
    QVariantList state;
    argument.beginStructure();
    // Reading is sequential, so the enabled flag and the parameter type must be taken out to reach
    // the state, though neither is used.
    argument >> enabled >> parameterType >> state;
    argument.endStructure();
    // The state comes as an array of at most one value: an empty array gives an invalid QVariant,
    // ["x"] gives "x".
    return state.value(0);
}

QStringList ApplicationRun::stateEntries(const QString& action) const {
    const QVariant state = this->state(action);
    QStringList entries;
    // A container that QtDBus left undecoded inside the variant is read here. Anything else goes
    // through toStringList, which turns a single text into a list of one and an invalid state into
    // an empty list.
    if (state.metaType() == QMetaType::fromType<QDBusArgument>()) {
        state.value<QDBusArgument>() >> entries;
    } else {
        entries = state.toStringList();
    }
    return entries;
}

QStringList ApplicationRun::actions() const {
    const QDBusMessage reply = m_sessionBus->connection().call(
        actionGroupCall(QStringLiteral("List")), QDBus::Block, callBoundMilliseconds);
    // A failed call and a group without actions both give an empty list, so callers cannot tell
    // them apart here.
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toStringList()
                                                      : QStringList();
}

} // namespace orvel::testsupport
