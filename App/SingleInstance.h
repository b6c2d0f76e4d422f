#pragma once

#include "OrvelUI/ApplicationActions.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// One copy of the application per session. The first start owns the application's name
// ("com.qelvoran.Orvel") on the session bus and answers org.freedesktop.Application.Activate at
// "/com/qelvoran/Orvel"; a later start finds that owner through the name, asks it to show itself
// and ends, so that the user never gets two tray items and two streams of alerts. The bus frees
// the name when its owner dies, so a start after a crash is a first start again.
//
// The same object offers the application's named actions (ApplicationActions): ActivateAction
// of org.freedesktop.Application, and com.qelvoran.Orvel.Actions (List, Describe, DescribeAll,
// Activate), shaped as GLib's action group (org.gtk.Actions) except that Describe gives the
// parameter type as a string: Qt cannot send the empty signature of an action without
// parameter. A call for an unknown action or with a parameter of the wrong type is answered with
// the errors named below; calls that arrive before the actions are set are answered once they
// are. Interface thread only.
class SingleInstance final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    static constexpr const char* serviceName = "com.qelvoran.Orvel";
    static constexpr const char* objectPath = "/com/qelvoran/Orvel";
    static constexpr const char* interfaceName = "org.freedesktop.Application";
    static constexpr const char* unknownActionError = "com.qelvoran.Orvel.Error.UnknownAction";
    static constexpr const char* invalidParameterError =
        "com.qelvoran.Orvel.Error.InvalidParameter";
    static constexpr const char* unavailableError = "com.qelvoran.Orvel.Error.Unavailable";

    enum class Claim {
        // This process owns the name: it is the one copy and starts.
        first,
        // Another process owns it and was asked to show itself: this one ends.
        handedOver,
        // No session bus (or the bus refused the name): it starts, unable to tell.
        unclaimed,
    };

    explicit SingleInstance(QDBusConnection bus, QObject* parent = nullptr);
    // Gives the name and the object back.
    ~SingleInstance() override;

    // Takes the name, or asks its owner to show itself; waits for no other process but the bus.
    // `handedOver` as soon as another process holds the name: its answer comes later, on the
    // event loop, to `whenSettled`.
    Claim claim(int answerBoundMilliseconds = 5000);
    // Tells `settled` the claim's outcome once it is known: at once when the claim was decided
    // there; after a hand-over once the owner has answered, or `answerBoundMilliseconds` have
    // passed (`handedOver`: an owner that cannot show itself, or does not answer in time, still
    // counts as running), or, when the owner ended before it could answer, the outcome of one
    // more claim (`first` then, should the name have come free). Not told once this object is
    // gone.
    void whenSettled(std::function<void(Claim)> settled);

    // What an activation does in the first copy. One that arrived before is run at once.
    void setOnActivate(std::function<void()> onActivate);
    // The actions offered; `actions` must be a QObject (it is dropped when destroyed) or outlive
    // this object. Calls waiting for them are answered now. Null answers every later call as
    // unavailable (the application is ending).
    void setActions(ApplicationActions* actions);

    // Answers the action call being delivered (to this object or its action group, whose calls
    // QtDBus delivers in this object's context): `reply` builds the answer from the actions; it
    // runs now or, before the actions are set, once they are.
    void answerCall(std::function<QDBusMessage(const QDBusMessage&, ApplicationActions&)> reply);

public slots:
    // Another start (or the desktop) asks the application to show itself.
    void Activate(const QVariantMap& platformData);
    // Runs one named action with at most one parameter.
    void ActivateAction(const QString& name, const QVariantList& parameter,
                        const QVariantMap& platformData);

private:
    enum class Answer { shown, noOwner, failed };
    // One round of the claim: the name, else a request to its owner, whose answer `heard` takes.
    Claim claimRound(int round);
    void heard(Answer answer, int round);
    Claim settle(Claim claim);
    [[nodiscard]] static Answer answerOf(const QDBusPendingCall& call);

    QDBusConnection m_bus;
    bool m_owned = false;
    int m_answerBoundMilliseconds = 0;
    std::optional<Claim> m_settled;
    std::vector<std::function<void(Claim)>> m_whenSettled;
    bool m_pendingActivation = false;
    std::function<void()> m_onActivate;
    ApplicationActions* m_actions = nullptr;
    QPointer<QObject> m_actionsObject;
    bool m_actionsIsObject = false;
    bool m_actionsSet = false;
    std::vector<std::function<void()>> m_waitingForActions;
};

// One entry of the action group's Describe: enabled, the parameter's signature (empty: none),
// the state (none, or one value).
struct ActionGroupEntry {
    bool enabled = true;
    QString parameterType;
    QVariantList state;
};
QDBusArgument& operator<<(QDBusArgument& argument, const ActionGroupEntry& entry);
const QDBusArgument& operator>>(const QDBusArgument& argument, ActionGroupEntry& entry);

// com.qelvoran.Orvel.Actions on the single instance's object.
class ApplicationActionGroup final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.qelvoran.Orvel.Actions")

public:
    explicit ApplicationActionGroup(SingleInstance* instance);

public slots:
    QStringList List();
    ActionGroupEntry Describe(const QString& name);
    QMap<QString, ActionGroupEntry> DescribeAll();
    void Activate(const QString& name, const QVariantList& parameter,
                  const QVariantMap& platformData);

private:
    SingleInstance* m_instance;
};

} // namespace orvel

Q_DECLARE_METATYPE(orvel::ActionGroupEntry)
