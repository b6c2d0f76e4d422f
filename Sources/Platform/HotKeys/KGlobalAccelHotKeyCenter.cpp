#include "Platform/HotKeys/KGlobalAccelHotKeyCenter.h"

#include "OrvelBase/InterfaceThread.h"
#include "Platform/DBus/BusNameOwner.h"
#include "Platform/HotKeys/KeyCodes.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace orvel {

namespace {

const QString objectPath = QStringLiteral("/kglobalaccel");
const QString interfaceName = QStringLiteral("org.kde.KGlobalAccel");
const QString componentInterface = QStringLiteral("org.kde.kglobalaccel.Component");

// setShortcut's flags: the action is there (its key is live), and the key given is the one to
// use, not one the service remembers from an earlier run or the user's changes there.
constexpr uint setPresent = 2;
constexpr uint noAutoloading = 4;

QDBusMessage serviceCall(const QString& method, const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(KGlobalAccelHotKeyCenter::serviceName),
                                       objectPath, interfaceName, method);
    call.setArguments(arguments);
    return call;
}

} // namespace

KGlobalAccelHotKeyCenter::KGlobalAccelHotKeyCenter(QDBusConnection bus, QString component,
                                                   QString componentName,
                                                   std::function<ActionNames(HotKeyID)> names,
                                                   QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_component(std::move(component))
    , m_componentName(std::move(componentName))
    , m_names(std::move(names))
    , m_service(new BusNameOwner(m_bus, QString::fromLatin1(serviceName), this)) {
    // Presses of every action of the component come as one signal on its object. The service's
    // name is not given to QtDBus, which would wait for the bus to say who owns it: the owner is
    // checked for each signal instead. The slot reads the arguments itself (QtDBus, matching a
    // slot's argument types as it connects, can miss types another thread is registering).
    m_bus.connect(QString(), componentPath(m_component), componentInterface,
                  QStringLiteral("globalShortcutPressed"), this,
                  SLOT(shortcutPressed(QDBusMessage)));
}

KGlobalAccelHotKeyCenter::~KGlobalAccelHotKeyCenter() {
    // Gone from QtDBus before this object is: a centre made later at the same address must not
    // find this one's hook, nor lose its own with it.
    m_bus.disconnect(QString(), componentPath(m_component), componentInterface,
                     QStringLiteral("globalShortcutPressed"), this,
                     SLOT(shortcutPressed(QDBusMessage)));
    while (!m_registrations.empty()) {
        unregisterHotKey(m_registrations.begin()->first);
    }
}

QString KGlobalAccelHotKeyCenter::componentPath(const QString& component) {
    QString name = component;
    for (QChar& character : name) {
        const char16_t code = character.unicode();
        const bool plain = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') ||
                           (code >= '0' && code <= '9');
        if (!plain) {
            character = QLatin1Char('_');
        }
    }
    return QStringLiteral("/component/") + name;
}

QStringList KGlobalAccelHotKeyCenter::actionID(const Registration& registration) const {
    return {m_component, registration.names.unique, m_componentName, registration.names.friendly};
}

std::expected<HotKeyReference, HotKeyFailure>
KGlobalAccelHotKeyCenter::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                         HotKeyID id) {
    assertInterfaceThread();
    const std::optional<int> key = keycodes::qtKeyCombination(keyCode, modifiers);
    if (!key) {
        return std::unexpected(
            HotKeyFailure{HotKeyFailure::Reason::refused, hotkeystatus::keyNotOnKeyboard});
    }
    const HotKeyReference reference = m_nextReference++;
    Registration registration{id, m_names ? m_names(id) : ActionNames{}, *key};
    if (registration.names.unique.isEmpty()) {
        registration.names.unique =
            QStringLiteral("%1-%2").arg(id.signature, 8, 16, QLatin1Char('0')).arg(id.id);
    }
    if (registration.names.friendly.isEmpty()) {
        registration.names.friendly = registration.names.unique;
    }
    const QStringList action = actionID(registration);
    m_registrations.emplace(reference, registration);

    // The service takes the calls in order: the action is known before its key is set.
    m_bus.send(serviceCall(QStringLiteral("doRegister"), {action}));
    const QDBusPendingCall pending = m_bus.asyncCall(
        serviceCall(QStringLiteral("setShortcut"), {action, QVariant::fromValue(QList<int>{*key}),
                                                    uint(setPresent | noAutoloading)}));
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    QPointer<KGlobalAccelHotKeyCenter> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [self, reference, key = *key](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (!self) {
                    return;
                }
                const QDBusPendingReply<QList<int>> reply = *finished;
                if (reply.isError()) {
                    self->refuse(reference, HotKeyFailure{HotKeyFailure::Reason::refused,
                                                          hotkeystatus::serviceUnavailable});
                } else if (!reply.value().contains(key)) {
                    // The service gives a key another component holds to nobody.
                    self->refuse(reference, HotKeyFailure{HotKeyFailure::Reason::alreadyTaken, 0});
                }
            });
    return reference;
}

void KGlobalAccelHotKeyCenter::refuse(HotKeyReference reference, HotKeyFailure failure) {
    const auto found = m_registrations.find(reference);
    if (found == m_registrations.end()) {
        return;
    }
    const Registration registration = found->second;
    m_registrations.erase(found);
    m_bus.send(serviceCall(QStringLiteral("unregister"), {m_component, registration.names.unique}));
    if (m_failureHandler) {
        const FailureHandler handler = m_failureHandler;
        handler(reference, failure);
    }
}

void KGlobalAccelHotKeyCenter::unregisterHotKey(HotKeyReference reference) {
    assertInterfaceThread();
    const auto found = m_registrations.find(reference);
    if (found == m_registrations.end()) {
        return;
    }
    // Removed, not only made inactive: an inactive action would keep its key from others.
    m_bus.send(
        serviceCall(QStringLiteral("unregister"), {m_component, found->second.names.unique}));
    m_registrations.erase(found);
}

void KGlobalAccelHotKeyCenter::shortcutPressed(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).toString() != m_component || !m_handler ||
        !m_service->isOwner(message)) {
        return;
    }
    for (const auto& [reference, registration] : m_registrations) {
        if (registration.names.unique == arguments.at(1).toString()) {
            const Handler handler = m_handler;
            handler(registration.id);
            return;
        }
    }
}

} // namespace orvel
