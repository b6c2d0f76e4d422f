#include "Platform/PowerAssertions/LinuxPowerAssertionCenter.h"

#include "OrvelBase/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <unistd.h>

namespace orvel {

ORVEL_LOGGING_CATEGORY(lcPower, "power")

namespace {
const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString loginManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString applicationName = QStringLiteral("Orvel");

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
                                                     QDBusConnection sessionBus, QObject* parent)
    : QObject(parent)
    , m_systemBus(std::move(systemBus))
    , m_sessionBus(std::move(sessionBus)) {}

LinuxPowerAssertionCenter::~LinuxPowerAssertionCenter() {
    for (auto& [id, assertion] : m_assertions) {
        giveBack(assertion);
    }
}

std::optional<PowerAssertionID> LinuxPowerAssertionCenter::create(const QString& type,
                                                                  const QString& name) {
    const bool logindType = type == powerassertiontype::preventUserIdleSystemSleep ||
                            type == powerassertiontype::preventSystemSleep;
    const bool screenSaverType = type == powerassertiontype::preventUserIdleDisplaySleep;
    if (!logindType && !screenSaverType) {
        qCInfo(lcPower).noquote() << QStringLiteral("bu güç kilidinin karşılığı yok: %1").arg(type);
        return std::nullopt;
    }
    if (!(logindType ? m_systemBus : m_sessionBus).isConnected()) {
        return std::nullopt;
    }
    const PowerAssertionID id = m_nextID++;
    m_assertions.emplace(id, Assertion{});
    if (type == powerassertiontype::preventUserIdleSystemSleep) {
        inhibitWithLogind(id, QStringLiteral("sleep:idle"), name);
    } else if (type == powerassertiontype::preventSystemSleep) {
        inhibitWithLogind(id, QStringLiteral("handle-lid-switch"), name);
    } else {
        inhibitWithScreenSaver(id, name);
    }
    return id;
}

void LinuxPowerAssertionCenter::release(PowerAssertionID id) {
    const auto found = m_assertions.find(id);
    if (found == m_assertions.end() || found->second.released) {
        return;
    }
    Assertion& assertion = found->second;
    assertion.released = true;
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
        Assertion& assertion = found->second;
        assertion.answered = true;
        if (reply.isError()) {
            qCWarning(lcPower).noquote()
                << QStringLiteral("güç kilidi alınamadı: %1").arg(reply.error().message());
        } else {
            // Taken out of the answer, so that this copy is the one that holds the inhibitor
            // and closing it gives the inhibitor back whatever else still holds the answer.
            QDBusUnixFileDescriptor descriptor = reply.value();
            assertion.descriptor = descriptor.isValid() ? descriptor.takeFileDescriptor() : -1;
        }
        if (assertion.released) {
            giveBack(assertion);
            m_assertions.erase(found);
        }
    });
}

void LinuxPowerAssertionCenter::inhibitWithScreenSaver(PowerAssertionID id, const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        screenSaverService, screenSaverPath, screenSaverService, QStringLiteral("Inhibit"));
    call << applicationName << name;
    whenFinished(this, m_sessionBus, call, [this, id](const QDBusPendingCall& pending) {
        const QDBusPendingReply<uint> reply = pending;
        const auto found = m_assertions.find(id);
        if (found == m_assertions.end()) {
            return;
        }
        Assertion& assertion = found->second;
        assertion.answered = true;
        if (reply.isError()) {
            qCWarning(lcPower).noquote()
                << QStringLiteral("ekran kilidi engellenemedi: %1").arg(reply.error().message());
        } else {
            assertion.cookie = reply.value();
        }
        if (assertion.released) {
            giveBack(assertion);
            m_assertions.erase(found);
        }
    });
}

void LinuxPowerAssertionCenter::giveBack(Assertion& assertion) {
    if (assertion.descriptor >= 0) {
        ::close(assertion.descriptor);
        assertion.descriptor = -1;
    }
    if (assertion.cookie) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            screenSaverService, screenSaverPath, screenSaverService, QStringLiteral("UnInhibit"));
        call << *assertion.cookie;
        call.setAutoStartService(false);
        m_sessionBus.send(call); // nothing to wait for: a lost cookie ends with this connection
        assertion.cookie.reset();
    }
}

PowerAssertionCenter& PowerAssertionCenter::shared() {
    static auto* center =
        new LinuxPowerAssertionCenter(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    return *center;
}

} // namespace orvel
