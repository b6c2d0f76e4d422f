/*
 * Lets one copy of the application own a bus name, has a later start ask that owner to show
 * itself, and answers action calls from other processes. A claim exports the object, tries for the
 * name and, failing that, sends `Activate` to the owner; the verdict then comes with the reply,
 * through `settle`. Action calls from both interfaces go through `answerCall`, which holds them
 * until `setActions` has run. An activation that arrives before its handler is remembered in the
 * same spirit.
 */
#include "App/SingleInstance.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>

#include <utility>

namespace orvel {

namespace {

using Failure = ApplicationActions::Failure;

// Turns a failure into a D-Bus error reply: the kind picks the error name, the message passes
// unchanged. The unknown-action name is the starting value, which its own case simply keeps.
QDBusMessage failureReply(const QDBusMessage& call, const Failure& failure) {
    const char* name = SingleInstance::unknownActionError;
    switch (failure.kind) {
    case Failure::Kind::unknownAction:
        break;
    case Failure::Kind::invalidParameter:
        name = SingleInstance::invalidParameterError;
        break;
    case Failure::Kind::unavailable:
        name = SingleInstance::unavailableError;
        break;
    }
    return call.createErrorReply(QString::fromLatin1(name), failure.message);
}

QDBusMessage unknownAction(const QDBusMessage& call, const QString& name) {
    return failureReply(
        call, {Failure::Kind::unknownAction, QStringLiteral("no action named %1").arg(name)});
}

// D-Bus has no null, so the optional state travels as a list: empty for an action without state,
// one element otherwise. `enabled` stays at the entry's own default.
ActionGroupEntry entryOf(const ApplicationActions::Description& description) {
    ActionGroupEntry entry;
    entry.parameterType = description.parameterType;
    if (description.state) {
        entry.state.append(*description.state);
    }
    return entry;
}

// The action call itself: at most one parameter, in the plain type of its signature.
QDBusMessage activation(const QDBusMessage& call, ApplicationActions& actions, const QString& name,
                        const QVariantList& parameter) {
    if (parameter.size() > 1) {
        return failureReply(call, {Failure::Kind::invalidParameter,
                                   QStringLiteral("%1: one parameter at most").arg(name)});
    }
    std::optional<QVariant> value;
    // An empty list means no parameter, which the action sees as an empty optional and not as an
    // invalid value.
    if (!parameter.isEmpty()) {
        value = parameter.first();
        // A value that came wrapped in a variant once more.
        if (value->metaType() == QMetaType::fromType<QDBusVariant>()) {
            value = value->value<QDBusVariant>().variant();
        }
    }
    const std::expected<void, Failure> ran = actions.activateAction(name, value);
    return ran ? call.createReply() : failureReply(call, ran.error());
}

} // namespace

// The field order is the wire format, so it must stay the same as in the reading operator below.
QDBusArgument& operator<<(QDBusArgument& argument, const ActionGroupEntry& entry) {
    argument.beginStructure();
    argument << entry.enabled << entry.parameterType << entry.state;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ActionGroupEntry& entry) {
    argument.beginStructure();
    argument >> entry.enabled >> entry.parameterType >> entry.state;
    argument.endStructure();
    return argument;
}

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    assertInterfaceThread();
    // Qt can only marshal custom types it knows: `Describe` replies with the entry, `DescribeAll`
    // with the map.
    qDBusRegisterMetaType<ActionGroupEntry>();
    qDBusRegisterMetaType<QMap<QString, ActionGroupEntry>>();
    // Owned by this object as its child; the `ExportAdaptors` flag in `claim` is what puts it on
    // the bus.
    new ApplicationActionGroup(this);
}

SingleInstance::~SingleInstance() {
    assertInterfaceThread();
    if (m_owned) {
        m_bus.unregisterService(QString::fromLatin1(serviceName));
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
    }
}

SingleInstance::Claim SingleInstance::claim(int answerBoundMilliseconds) {
    assertInterfaceThread();
    if (m_owned) {
        return settle(Claim::first);
    }
    if (!m_bus.isConnected()) {
        qCWarning(lcLifecycle) << "tek kopya denetlenemedi: oturum veri yolu yok";
        return settle(Claim::unclaimed);
    }
    // The object first, so that a start right after this one finds something to ask.
    if (!m_bus.registerObject(QString::fromLatin1(objectPath), this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAdaptors)) {
        qCWarning(lcLifecycle) << "tek kopya denetlenemedi: nesne kaydedilemedi";
        return settle(Claim::unclaimed);
    }
    // Kept in a member because a second round starts from the reply's callback, long after this
    // call has returned.
    m_answerBoundMilliseconds = answerBoundMilliseconds;
    return claimRound(0);
}

// One attempt at the name. When it fails, the returned `handedOver` is provisional: it only says
// that the owner has been asked, and `heard` may still start another round or settle on
// `unclaimed`.
SingleInstance::Claim SingleInstance::claimRound(int round) {
    if (m_bus.registerService(QString::fromLatin1(serviceName))) {
        m_owned = true;
        return settle(Claim::first);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
        QString::fromLatin1(interfaceName), QStringLiteral("Activate"));
    call << QVariantMap();
    // Answered on the event loop, never waited for: the owner may even live in this very process
    // (tests), where a blocking call could never be answered.
    auto* watcher =
        new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_answerBoundMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, round] {
        // Deferred, because the watcher is still emitting its signal and is read on the next line.
        watcher->deleteLater();
        heard(answerOf(*watcher), round);
    });
    // Forgets the verdict of an earlier claim, so that `whenSettled` waits for the new one.
    m_settled.reset();
    return Claim::handedOver;
}

void SingleInstance::heard(Answer answer, int round) {
    const QString path = QString::fromLatin1(objectPath);
    switch (answer) {
    case Answer::shown:
        qCInfo(lcLifecycle) << "orvel zaten çalışıyor: onun paneli açıldı";
        // This copy will not own the name, so its object does not stay exported.
        m_bus.unregisterObject(path);
        settle(Claim::handedOver);
        return;
    case Answer::failed:
        // It holds the name, so it runs; a second copy would still double every alert.
        qCWarning(lcLifecycle) << "orvel zaten çalışıyor: paneli açılamadı";
        m_bus.unregisterObject(path);
        settle(Claim::handedOver);
        return;
    case Answer::noOwner:
        break;
    }
    // Twice at most: an owner that ends between our request and our question leaves the name
    // free for the second round.
    if (round == 0) {
        // The result can be dropped: if the name is won now, `settle` has already told the waiting
        // callbacks, and if not, the next answer will.
        claimRound(1);
        return;
    }
    // No owner was found in the second round either, yet the name could not be taken, so the
    // question ends undecided instead of looping.
    qCWarning(lcLifecycle).noquote()
        << QStringLiteral("tek kopya denetlenemedi: %1").arg(m_bus.lastError().message());
    m_bus.unregisterObject(path);
    settle(Claim::unclaimed);
}

SingleInstance::Claim SingleInstance::settle(Claim claim) {
    // Stored before the callbacks run, so that one calling `whenSettled` from inside gets its
    // answer at once. Each callback runs for one verdict only, since the list is emptied here.
    m_settled = claim;
    std::vector<std::function<void(Claim)>> waiting;
    waiting.swap(m_whenSettled);
    for (const std::function<void(Claim)>& each : waiting) {
        each(claim);
    }
    return claim;
}

void SingleInstance::whenSettled(std::function<void(Claim)> settled) {
    assertInterfaceThread();
    if (m_settled) {
        settled(*m_settled);
        return;
    }
    m_whenSettled.push_back(std::move(settled));
}

// Expects a finished call. Only errors saying that nobody holds the name count as `noOwner`; all
// others, a reply that exceeds the time bound among them, become `failed`, which `heard` treats as
// an owner that is running.
SingleInstance::Answer SingleInstance::answerOf(const QDBusPendingCall& call) {
    if (!call.isError()) {
        return Answer::shown;
    }
    const QDBusError error = call.error();
    if (error.type() == QDBusError::ServiceUnknown ||
        error.name() == QLatin1StringView("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        return Answer::noOwner;
    }
    qCWarning(lcLifecycle).noquote()
        << QStringLiteral("çalışan kopyaya ulaşılamadı: %1").arg(error.message());
    return Answer::failed;
}

void SingleInstance::setOnActivate(std::function<void()> onActivate) {
    assertInterfaceThread();
    m_onActivate = std::move(onActivate);
    // Makes up for an activation that came too early. Setting an empty handler leaves the flag
    // standing for a later one.
    if (m_pendingActivation && m_onActivate) {
        m_pendingActivation = false;
        m_onActivate();
    }
}

void SingleInstance::Activate(const QVariantMap&) {
    assertInterfaceThread();
    qCInfo(lcLifecycle) << "başka bir başlatma: panel açılıyor";
    if (!m_onActivate) {
        // A flag and not a count: three activations before the handler is set lead to one call.
        m_pendingActivation = true;
        return;
    }
    // A copy, so that the callback may replace itself.
    const auto onActivate = m_onActivate;
    onActivate();
}

void SingleInstance::setActions(ApplicationActions* actions) {
    assertInterfaceThread();
    m_actions = actions;
    // When the actions are also a `QObject`, the guarded pointer lets `answerCall` notice their
    // deletion. Any other implementation must be cleared with a null pointer before it dies.
    m_actionsObject = dynamic_cast<QObject*>(actions);
    m_actionsIsObject = m_actionsObject != nullptr;
    // Set for a null pointer too: the held calls are then answered as unavailable instead of
    // waiting on.
    m_actionsSet = true;
    // Held calls are answered in the order they arrived, from a list already detached from the
    // member.
    for (const auto& waiting : std::exchange(m_waitingForActions, {})) {
        waiting();
    }
}

// Answers the D-Bus call being served, now or once the actions are known. `reply` builds the
// message, an error included, and runs only while the actions exist.
void SingleInstance::answerCall(
    std::function<QDBusMessage(const QDBusMessage&, ApplicationActions&)> reply) {
    assertInterfaceThread();
    setDelayedReply(true);
    // Copied now, since the call's context is valid only while the call is being served and the
    // reply may go out later.
    const QDBusMessage message = this->message();
    const QDBusConnection connection = this->connection();
    QPointer<SingleInstance> self(this);
    auto send = [self, message, connection, reply = std::move(reply)] {
        if (!self) {
            return;
        }
        // Checked when sending and not on arrival, because the actions may go while a call is
        // held.
        const bool gone = self->m_actions == nullptr ||
                          (self->m_actionsIsObject && self->m_actionsObject.isNull());
        QDBusConnection(connection)
            .send(gone ? message.createErrorReply(QString::fromLatin1(unavailableError),
                                                  QStringLiteral("the application is ending"))
                       : reply(message, *self->m_actions));
    };
    if (m_actionsSet) {
        send();
    } else {
        // Nothing here limits the wait; the caller's own timeout may pass first.
        m_waitingForActions.push_back(std::move(send));
    }
}

void SingleInstance::ActivateAction(const QString& name, const QVariantList& parameter,
                                    const QVariantMap&) {
    assertInterfaceThread();
    // Captured by value, as the arguments are gone by the time a held call is answered.
    answerCall([name, parameter](const QDBusMessage& call, ApplicationActions& actions) {
        return activation(call, actions, name, parameter);
    });
}

ApplicationActionGroup::ApplicationActionGroup(SingleInstance* instance)
    : QDBusAbstractAdaptor(instance)
    , m_instance(instance) {}

QStringList ApplicationActionGroup::List() {
    m_instance->answerCall([](const QDBusMessage& call, ApplicationActions& actions) {
        return call.createReply(actions.actionNames());
    });
    // Not what the caller receives: `answerCall` has marked the reply as delayed, so Qt ignores
    // this value. The same goes for the two methods below.
    return {};
}

ActionGroupEntry ApplicationActionGroup::Describe(const QString& name) {
    m_instance->answerCall([name](const QDBusMessage& call, ApplicationActions& actions) {
        const auto description = actions.describeAction(name);
        if (!description) {
            return unknownAction(call, name);
        }
        return call.createReply(QVariant::fromValue(entryOf(*description)));
    });
    return {};
}

QMap<QString, ActionGroupEntry> ApplicationActionGroup::DescribeAll() {
    m_instance->answerCall([](const QDBusMessage& call, ApplicationActions& actions) {
        QMap<QString, ActionGroupEntry> entries;
        for (const QString& name : actions.actionNames()) {
            // A listed action that has no description is left out, and the rest are still
            // reported.
            if (const auto description = actions.describeAction(name)) {
                entries.insert(name, entryOf(*description));
            }
        }
        return call.createReply(QVariant::fromValue(entries));
    });
    return {};
}

void ApplicationActionGroup::Activate(const QString& name, const QVariantList& parameter,
                                      const QVariantMap&) {
    // Shares `activation` with `ActivateAction`, so the one-parameter limit and the error names
    // are the same on both interfaces.
    m_instance->answerCall(
        [name, parameter](const QDBusMessage& call, ApplicationActions& actions) {
            return activation(call, actions, name, parameter);
        });
}

} // namespace orvel
