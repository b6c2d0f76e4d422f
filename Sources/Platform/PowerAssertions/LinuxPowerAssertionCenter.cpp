/*
 * Turns power assertion types into asynchronous D-Bus Inhibit calls, to logind on the system bus
 * or to a display service on the session bus. An entry in m_assertions carries an assertion from
 * create through ask to the reply, which settle records before telling the watcher. Release and a
 * late reply both end in giveBack, which returns whatever descriptor or cookie the entry holds.
 * Entries left waiting for an absent service are asked again when its name appears, and a refused
 * entry stays in the map until it is released.
 */
#include "Platform/PowerAssertions/LinuxPowerAssertionCenter.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "Platform/DesktopSession/DesktopSession.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

namespace orvel {

namespace {
const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString loginManager = QStringLiteral("org.freedesktop.login1.Manager");
// For the display calls the service name is also passed as the interface name, so these two
// strings serve both roles.
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString sessionManagerService = QStringLiteral("org.gnome.SessionManager");
const QString sessionManagerPath = QStringLiteral("/org/gnome/SessionManager");
const QString applicationName = QStringLiteral("Orvel");
// GNOME's session manager lists an inhibitor under the application's desktop entry.
const QString applicationID = QStringLiteral("com.qelvoran.Orvel");
// Its flag for "the session must not be marked idle": no blanking, locking or idle suspend.
constexpr uint sessionManagerIdleFlag = 8;

// A service that is not on the bus may come later: the assertion waits for it. Anything else is
// a refusal.
PowerAssertionState refusalState(const QDBusError& error) {
    // The result decides whether serviceAppeared asks again: it picks up waiting entries only, so
    // an access denied error, which falls to the default, is final for that id.
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
        return PowerAssertionState::waiting;
    default:
        return PowerAssertionState::refused;
    }
}

// Sends the call without blocking and runs the handler once the reply or error is in. The context
// is both the watcher's parent and the receiver of the connection, so destroying it drops the
// handler; that is why handlers may capture a bare this. The watcher is deleted later because it
// is still emitting its own signal here.
template <typename Handler>
void whenFinished(QObject* context, const QDBusConnection& bus, const QDBusMessage& call,
                  Handler handler) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [handler = std::move(handler)](QDBusPendingCallWatcher* pending) mutable {
                         pending->deleteLater();
                         handler(*pending);
                     });
}
} // namespace

LinuxPowerAssertionCenter::LinuxPowerAssertionCenter(QDBusConnection systemBus,
                                                     QDBusConnection sessionBus,
                                                     DisplayInhibitor displayInhibitor,
                                                     QObject* parent)
    : QObject(parent)
    , m_systemBus(std::move(systemBus))
    , m_sessionBus(std::move(sessionBus))
    , m_displayInhibitor(displayInhibitor) {
    // A bus that is not connected gets no watcher; create turns down the types that need such a
    // bus, so no entry would wait on it.
    if (m_systemBus.isConnected()) {
        m_loginWatcher = new QDBusServiceWatcher(loginService, m_systemBus,
                                                 QDBusServiceWatcher::WatchForRegistration, this);
        connect(m_loginWatcher, &QDBusServiceWatcher::serviceRegistered, this,
                [this] { serviceAppeared(true); });
    }
    if (m_sessionBus.isConnected()) {
        // Must name the same service that inhibitDisplaySleep calls, or waiting display assertions
        // would not be asked again when it appears.
        m_displayWatcher = new QDBusServiceWatcher(
            m_displayInhibitor == DisplayInhibitor::gnomeSessionManager ? sessionManagerService
                                                                        : screenSaverService,
            m_sessionBus, QDBusServiceWatcher::WatchForRegistration, this);
        connect(m_displayWatcher, &QDBusServiceWatcher::serviceRegistered, this,
                [this] { serviceAppeared(false); });
    }
}

LinuxPowerAssertionCenter::~LinuxPowerAssertionCenter() {
    for (auto& [id, assertion] : m_assertions) {
        giveBack(assertion);
    }
}

std::optional<PowerAssertionID> LinuxPowerAssertionCenter::create(const QString& type,
                                                                  const QString& name) {
    assertInterfaceThread();
    const bool logindType = type == powerassertiontype::preventUserIdleSystemSleep ||
                            type == powerassertiontype::preventSystemSleep;
    const bool screenSaverType = type == powerassertiontype::preventUserIdleDisplaySleep;
    if (!logindType && !screenSaverType) {
        qCInfo(lcPower).noquote() << QStringLiteral("bu güç kilidinin karşılığı yok: %1").arg(type);
        return std::nullopt;
    }
    // Checked before an id is taken, so a missing bus fails the creation outright instead of
    // leaving an entry pending.
    if (!(logindType ? m_systemBus : m_sessionBus).isConnected()) {
        return std::nullopt;
    }
    const PowerAssertionID id = m_nextID++;
    Assertion assertion;
    assertion.name = name;
    // A display assertion leaves what empty, and ask and serviceAppeared tell the two kinds apart
    // by that alone.
    if (type == powerassertiontype::preventUserIdleSystemSleep) {
        assertion.what = QStringLiteral("sleep:idle");
    } else if (type == powerassertiontype::preventSystemSleep) {
        assertion.what = QStringLiteral("handle-lid-switch");
    }
    // Stored before asking, since ask reads the entry and the reply handler finds it by id.
    m_assertions.emplace(id, std::move(assertion));
    ask(id);
    return id;
}

void LinuxPowerAssertionCenter::ask(PowerAssertionID id) {
    const Assertion& assertion = m_assertions.at(id);
    if (assertion.what.isEmpty()) {
        inhibitDisplaySleep(id, assertion.name);
    } else {
        inhibitWithLogind(id, assertion.what, assertion.name);
    }
}

PowerAssertionState LinuxPowerAssertionCenter::state(PowerAssertionID id) const {
    assertInterfaceThread();
    const auto found = m_assertions.find(id);
    // A released entry may still be in the map awaiting its reply, yet callers already see it as
    // refused.
    return found == m_assertions.end() || found->second.released ? PowerAssertionState::refused
                                                                 : found->second.state;
}

void LinuxPowerAssertionCenter::watch(PowerAssertionID id, std::function<void()> onChange) {
    assertInterfaceThread();
    const auto found = m_assertions.find(id);
    if (found != m_assertions.end() && !found->second.released) {
        found->second.onChange = std::move(onChange);
    }
}

// Reply handlers must store the descriptor or cookie before calling this. If the assertion was
// released meanwhile, what was just granted is given back at once and the entry goes without a
// watcher being told.
void LinuxPowerAssertionCenter::settle(PowerAssertionID id, PowerAssertionState state) {
    const auto found = m_assertions.find(id);
    if (found == m_assertions.end()) {
        return;
    }
    Assertion& assertion = found->second;
    assertion.answered = true;
    assertion.state = state;
    if (assertion.released) {
        giveBack(assertion);
        m_assertions.erase(found);
        return;
    }
    if (assertion.onChange) {
        // Copied because the watcher may release this id, which erases the entry together with the
        // function being run. Nothing touches the entry after the call.
        const std::function<void()> onChange = assertion.onChange;
        onChange(); // may release the assertion
    }
}

void LinuxPowerAssertionCenter::serviceAppeared(bool logind) {
    std::vector<PowerAssertionID> waiting;
    for (const auto& [id, assertion] : m_assertions) {
        // The last test matches the kind of assertion to the service that appeared. For logind,
        // "sleep:idle" gives false != true and is picked, while an empty what gives true != true
        // and is left; for the display service it is the other way round.
        if (!assertion.released && assertion.state == PowerAssertionState::waiting &&
            assertion.what.isEmpty() != logind) {
            waiting.push_back(id);
        }
    }
    for (const PowerAssertionID id : waiting) {
        qCInfo(lcPower).noquote() << QStringLiteral("güç kilidi yeniden isteniyor: %1").arg(id);
        m_assertions.at(id).state = PowerAssertionState::pending;
        // Cleared so that a release during the new request waits for its reply. Left true, release
        // would erase the entry at once and a granted inhibitor would have no record to be given
        // back from.
        m_assertions.at(id).answered = false;
        ask(id);
    }
}

void LinuxPowerAssertionCenter::release(PowerAssertionID id) {
    assertInterfaceThread();
    const auto found = m_assertions.find(id);
    // A second release, also one made while the reply is outstanding, does nothing, so an
    // inhibitor is not returned twice.
    if (found == m_assertions.end() || found->second.released) {
        return;
    }
    Assertion& assertion = found->second;
    assertion.released = true;
    assertion.onChange = nullptr;
    // The entry must outlive this call so that settle can give back what the reply brings. A
    // waiting entry counts as answered, so it is erased below and not asked for again.
    if (!assertion.answered) {
        return; // given back when the answer arrives
    }
    giveBack(assertion);
    m_assertions.erase(found);
}

void LinuxPowerAssertionCenter::inhibitWithLogind(PowerAssertionID id, const QString& what,
                                                  const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(loginService, loginPath, loginManager,
                                                       QStringLiteral("Inhibit"));
    call << what << applicationName << name << QStringLiteral("block");
    whenFinished(this, m_systemBus, call, [this, id](const QDBusPendingCall& pending) {
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = pending;
        const auto found = m_assertions.find(id);
        if (found == m_assertions.end()) {
            return;
        }
        if (reply.isError()) {
            qCWarning(lcPower).noquote()
                << QStringLiteral("güç kilidi alınamadı: %1").arg(reply.error().message());
            settle(id, refusalState(reply.error()));
            return;
        }
        // Taken out of the answer, so that this copy is the one that holds the inhibitor and
        // closing it gives the inhibitor back whatever else still holds the answer.
        QDBusUnixFileDescriptor descriptor = reply.value();
        found->second.descriptor = descriptor.isValid() ? descriptor.takeFileDescriptor() : -1;
        // With the descriptor already in the entry, settle can close it straight away if the
        // assertion was released in the meantime. A reply without a usable descriptor leaves -1
        // and counts as refused.
        settle(id, found->second.descriptor >= 0 ? PowerAssertionState::held
                                                 : PowerAssertionState::refused);
    });
}

// The two services take different arguments, four for GNOME and two for the screen saver, but both
// reply with an unsigned cookie, so one handler serves both.
void LinuxPowerAssertionCenter::inhibitDisplaySleep(PowerAssertionID id, const QString& name) {
    QDBusMessage call;
    if (m_displayInhibitor == DisplayInhibitor::gnomeSessionManager) {
        call = QDBusMessage::createMethodCall(sessionManagerService, sessionManagerPath,
                                              sessionManagerService, QStringLiteral("Inhibit"));
        // No window of ours stands for the inhibitor (0: none).
        call << applicationID << uint(0) << name << sessionManagerIdleFlag;
    } else {
        call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath,
                                              screenSaverService, QStringLiteral("Inhibit"));
        call << applicationName << name;
    }
    whenFinished(this, m_sessionBus, call, [this, id](const QDBusPendingCall& pending) {
        const QDBusPendingReply<uint> reply = pending;
        const auto found = m_assertions.find(id);
        if (found == m_assertions.end()) {
            return;
        }
        if (reply.isError()) {
            qCWarning(lcPower).noquote()
                << QStringLiteral("ekran kilidi engellenemedi: %1").arg(reply.error().message());
            settle(id, refusalState(reply.error()));
            return;
        }
        // Kept as an optional, so a cookie of 0 still counts as one to give back.
        found->second.cookie = reply.value();
        settle(id, PowerAssertionState::held);
    });
}

// Puts both questions at once and calls answer a single time, when both results are in. If neither
// bus is connected, that happens before this method returns.
void LinuxPowerAssertionCenter::findServices(
    std::function<void(bool logind, bool displayInhibitor)> answer) {
    assertInterfaceThread();
    struct Found {
        std::optional<bool> logind;
        std::optional<bool> display;
        std::function<void(bool, bool)> answer;
    };
    // Shared by the settle copies in the reply handlers, which keep it alive after this method has
    // returned.
    auto found = std::make_shared<Found>();
    found->answer = std::move(answer);
    const auto settle = [found] {
        // With the system bus down, logind becomes false at once, but display is still empty and
        // nothing is called; a later yes from the session bus then gives answer(false, true).
        if (found->logind && found->display && found->answer) {
            // Moved out before the call, so the callback cannot run again and what it captured is
            // freed after it.
            const auto answer = std::exchange(found->answer, {});
            answer(*found->logind, *found->display);
        }
    };
    const auto ask = [this, settle](const QDBusConnection& bus, const QString& service,
                                    std::optional<bool>& result) {
        if (!bus.isConnected()) {
            result = false;
            settle();
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
        call << service;
        // The reference points into Found; the settle captured beside it owns a share of Found and
        // so keeps the reference valid until the reply.
        whenFinished(this, bus, call, [&result, settle](QDBusPendingCallWatcher& pending) {
            const QDBusPendingReply<bool> reply = pending;
            // A failed query counts as a service without an owner.
            result = !reply.isError() && reply.value();
            settle();
        });
    };
    ask(m_systemBus, loginService, found->logind);
    ask(m_sessionBus,
        m_displayInhibitor == DisplayInhibitor::gnomeSessionManager ? sessionManagerService
                                                                    : screenSaverService,
        found->display);
}

// Clears each handle as it returns it, so a repeated call has nothing left to do. Closing the same
// descriptor number twice could close a file that has since been given that number.
void LinuxPowerAssertionCenter::giveBack(Assertion& assertion) {
    if (assertion.descriptor >= 0) {
        ::close(assertion.descriptor);
        assertion.descriptor = -1;
    }
    if (assertion.cookie) {
        // The method must go to the service that issued the cookie. The spelling differs,
        // "Uninhibit" for GNOME and "UnInhibit" for the screen saver, and D-Bus names are
        // case-sensitive.
        QDBusMessage call =
            m_displayInhibitor == DisplayInhibitor::gnomeSessionManager
                ? QDBusMessage::createMethodCall(sessionManagerService, sessionManagerPath,
                                                 sessionManagerService, QStringLiteral("Uninhibit"))
                : QDBusMessage::createMethodCall(screenSaverService, screenSaverPath,
                                                 screenSaverService, QStringLiteral("UnInhibit"));
        call << *assertion.cookie;
        // Without this the bus could start a service that is not running, merely to hand it a
        // cookie the new instance did not issue.
        call.setAutoStartService(false);
        m_sessionBus.send(call); // nothing to wait for: a lost cookie ends with this connection
        assertion.cookie.reset();
    }
}

PowerAssertionCenter& PowerAssertionCenter::shared() {
    // Built on first use, with the display service chosen once from the current desktop. It is
    // held by a plain pointer, so no destructor runs at exit; inhibitors still held then end as
    // the process's descriptors and bus connections close.
    static auto* center = new LinuxPowerAssertionCenter(
        QDBusConnection::systemBus(), QDBusConnection::sessionBus(),
        DesktopSession::current().desktop == DesktopSession::Desktop::gnome
            ? LinuxPowerAssertionCenter::DisplayInhibitor::gnomeSessionManager
            : LinuxPowerAssertionCenter::DisplayInhibitor::screenSaver);
    return *center;
}

} // namespace orvel
