// One copy per session, decided over the application's name on a private session bus. The two
// "processes" are two connections of this process to that bus; the later start hears the first
// one's answer on the event loop, so the first one answers although both live here.

#include "App/SingleInstance.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace orvel;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.isRunning()); }
    void TearDown() override {
        for (const QString& name : connectionNames) {
            QDBusConnection::disconnectFromBus(name);
        }
    }

    // A connection of its own, as another process would have.
    QDBusConnection connect(const QString& name) {
        connectionNames.append(name);
        return QDBusConnection::connectToBus(bus.address(), name);
    }

    [[nodiscard]] QString owner() const {
        return bus.connection()
            .interface()
            ->serviceOwner(QString::fromLatin1(SingleInstance::serviceName))
            .value();
    }

    testsupport::PrivateBus bus;
    QStringList connectionNames;
};

// Two actions: "plain" takes nothing and has a Boolean state, "paths" takes a list of texts.
class RecordingActions final : public ApplicationActions {
public:
    QStringList actionNames() const override {
        return {QStringLiteral("plain"), QStringLiteral("paths")};
    }
    std::optional<Description> describeAction(const QString& name) const override {
        if (name == QStringLiteral("plain")) {
            return Description{QString(), QVariant(true)};
        }
        if (name == QStringLiteral("paths")) {
            return Description{QStringLiteral("as"), std::nullopt};
        }
        return std::nullopt;
    }
    std::expected<void, Failure> activateAction(const QString& name,
                                                const std::optional<QVariant>& parameter) override {
        calls.append({name, parameter});
        if (!describeAction(name)) {
            return std::unexpected(Failure{Failure::Kind::unknownAction, QStringLiteral("none")});
        }
        const bool wanted = name == QStringLiteral("paths");
        if (parameter.has_value() != wanted ||
            (parameter && parameter->metaType() != QMetaType::fromType<QStringList>())) {
            return std::unexpected(Failure{Failure::Kind::invalidParameter, QStringLiteral("bad")});
        }
        return {};
    }

    QList<std::pair<QString, std::optional<QVariant>>> calls;
};

// Runs the event loop until `instance`'s claim is settled: meanwhile the running copy hears the
// request to show itself and answers it.
void settle(SingleInstance& instance) {
    const auto settled = std::make_shared<bool>(false);
    instance.whenSettled([settled](SingleInstance::Claim) { *settled = true; });
    testsupport::waitUntil([&] { return *settled; });
}

// One call to the single instance's object from another connection, answered on the event loop
// (a blocking call could not be answered in this very process).
QDBusMessage callOn(const QDBusConnection& caller, const QString& interface, const QString& method,
                    const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(SingleInstance::serviceName),
        QString::fromLatin1(SingleInstance::objectPath), interface, method);
    call.setArguments(arguments);
    QDBusPendingCallWatcher watcher(caller.asyncCall(call));
    testsupport::waitUntil([&] { return watcher.isFinished(); });
    return watcher.reply();
}

QDBusMessage activateAction(const QDBusConnection& caller, const QString& name,
                            const QVariantList& parameter) {
    return callOn(caller, QString::fromLatin1(SingleInstance::interfaceName),
                  QStringLiteral("ActivateAction"),
                  {name, QVariant::fromValue(parameter), QVariantMap()});
}

} // namespace

TEST_F(SingleInstanceTest, ASecondStartShowsTheFirstAndEndsWhileTheFirstKeepsTheName) {
    const QDBusConnection firstBus = connect(QStringLiteral("first"));
    SingleInstance first(firstBus);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
    EXPECT_EQ(owner(), firstBus.baseService());
    int activations = 0;
    first.setOnActivate([&] { ++activations; });

    const QDBusConnection secondBus = connect(QStringLiteral("second"));
    {
        SingleInstance second(secondBus);
        EXPECT_EQ(second.claim(), SingleInstance::Claim::handedOver);
        settle(second);
    }
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(owner(), firstBus.baseService()) << "the second start must not take the name";

    // A third start does the same.
    SingleInstance third(connect(QStringLiteral("third")));
    EXPECT_EQ(third.claim(), SingleInstance::Claim::handedOver);
    settle(third);
    EXPECT_EQ(activations, 2);
}

// A later start's claim waits for nothing but the bus: it returns before the running copy has
// heard of it (no event loop runs inside it), and the outcome is settled on the event loop.
TEST_F(SingleInstanceTest, ALaterStartsClaimReturnsAtOnceAndSettlesOnTheEventLoop) {
    SingleInstance first(connect(QStringLiteral("first")));
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
    int activations = 0;
    first.setOnActivate([&] { ++activations; });

    SingleInstance second(connect(QStringLiteral("second")));
    std::optional<SingleInstance::Claim> settled;
    EXPECT_EQ(second.claim(), SingleInstance::Claim::handedOver);
    second.whenSettled([&](SingleInstance::Claim claim) { settled = claim; });
    EXPECT_EQ(activations, 0) << "the claim ran the event loop";
    EXPECT_FALSE(settled.has_value()) << "settled before the running copy answered";

    ASSERT_TRUE(testsupport::waitUntil([&] { return settled.has_value(); }));
    EXPECT_EQ(settled, SingleInstance::Claim::handedOver);
    EXPECT_EQ(activations, 1);

    // A claim decided at once is settled at once.
    std::optional<SingleInstance::Claim> firstSettled;
    first.whenSettled([&](SingleInstance::Claim claim) { firstSettled = claim; });
    EXPECT_EQ(firstSettled, SingleInstance::Claim::first);
    SingleInstance alone(QDBusConnection(QStringLiteral("no-bus-in-this-test")));
    ASSERT_EQ(alone.claim(), SingleInstance::Claim::unclaimed);
    std::optional<SingleInstance::Claim> aloneSettled;
    alone.whenSettled([&](SingleInstance::Claim claim) { aloneSettled = claim; });
    EXPECT_EQ(aloneSettled, SingleInstance::Claim::unclaimed);
}

// An owner that holds the name but cannot show itself still runs: the hand-over stands.
TEST_F(SingleInstanceTest, AnOwnerThatCannotShowItselfSettlesAsHandedOver) {
    QDBusConnection holderBus = connect(QStringLiteral("holder"));
    ASSERT_TRUE(holderBus.registerService(QString::fromLatin1(SingleInstance::serviceName)));
    SingleInstance second(connect(QStringLiteral("second")));
    ASSERT_EQ(second.claim(), SingleInstance::Claim::handedOver);
    std::optional<SingleInstance::Claim> settled;
    second.whenSettled([&](SingleInstance::Claim claim) { settled = claim; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled.has_value(); }));
    EXPECT_EQ(settled, SingleInstance::Claim::handedOver);
}

TEST_F(SingleInstanceTest, AnActivationBeforeTheApplicationIsReadyWaitsForIt) {
    SingleInstance first(connect(QStringLiteral("first")));
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
    SingleInstance second(connect(QStringLiteral("second")));
    ASSERT_EQ(second.claim(), SingleInstance::Claim::handedOver);
    settle(second);

    int activations = 0;
    first.setOnActivate([&] { ++activations; });
    EXPECT_EQ(activations, 1);
    first.setOnActivate([&] { activations += 10; });
    EXPECT_EQ(activations, 1) << "an activation runs once";
}

// (A first copy that dies is left to the application's own run test: the bus frees the name of
// a process that is gone.)
TEST_F(SingleInstanceTest, AfterTheFirstEndsTheNextStartIsTheFirstAgain) {
    {
        SingleInstance ended(connect(QStringLiteral("ended")));
        ASSERT_EQ(ended.claim(), SingleInstance::Claim::first);
    }
    ASSERT_TRUE(bus.waitForName(QString::fromLatin1(SingleInstance::serviceName), false));
    const QDBusConnection nextBus = connect(QStringLiteral("next"));
    SingleInstance next(nextBus);
    EXPECT_EQ(next.claim(), SingleInstance::Claim::first);
    EXPECT_EQ(owner(), nextBus.baseService());
}

TEST_F(SingleInstanceTest, AnOwnerThatCannotShowItselfStillCountsAsRunning) {
    // A process holding the name without the activation object (an older copy, say).
    QDBusConnection holderBus = connect(QStringLiteral("holder"));
    ASSERT_TRUE(holderBus.registerService(QString::fromLatin1(SingleInstance::serviceName)));

    SingleInstance second(connect(QStringLiteral("second")));
    EXPECT_EQ(second.claim(), SingleInstance::Claim::handedOver);
    EXPECT_EQ(owner(), holderBus.baseService());
}

TEST_F(SingleInstanceTest, WithoutASessionBusItStartsUnableToTell) {
    SingleInstance alone(QDBusConnection(QStringLiteral("no-bus-in-this-test")));
    EXPECT_EQ(alone.claim(), SingleInstance::Claim::unclaimed);
}

TEST_F(SingleInstanceTest, ActionCallsThatCameBeforeTheActionsAreAnsweredOnceTheyAreSet) {
    SingleInstance first(connect(QStringLiteral("first")));
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
    const QDBusConnection caller = connect(QStringLiteral("caller"));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(SingleInstance::serviceName),
        QString::fromLatin1(SingleInstance::objectPath),
        QString::fromLatin1(SingleInstance::interfaceName), QStringLiteral("ActivateAction"));
    call.setArguments({QStringLiteral("paths"),
                       QVariant::fromValue(QVariantList{QStringList{QStringLiteral("/a")}}),
                       QVariantMap()});
    QDBusPendingCallWatcher watcher(caller.asyncCall(call));
    EXPECT_FALSE(testsupport::waitUntil([&] { return watcher.isFinished(); }, 300))
        << "answered before the application could run it";

    RecordingActions actions;
    first.setActions(&actions);
    ASSERT_TRUE(testsupport::waitUntil([&] { return watcher.isFinished(); }));
    EXPECT_FALSE(watcher.isError()) << watcher.error().message().toStdString();
    ASSERT_EQ(actions.calls.size(), 1);
    EXPECT_EQ(actions.calls[0].first, QStringLiteral("paths"));
    EXPECT_EQ(actions.calls[0].second, QVariant(QStringList{QStringLiteral("/a")}));
}

TEST_F(SingleInstanceTest, ActionCallsAreRunOrRefusedWithANamedError) {
    SingleInstance first(connect(QStringLiteral("first")));
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
    RecordingActions actions;
    first.setActions(&actions);
    const QDBusConnection caller = connect(QStringLiteral("caller"));

    struct Case {
        const char* what;
        QString name;
        QVariantList parameter;
        QString error;
    };
    const QString unknown = QString::fromLatin1(SingleInstance::unknownActionError);
    const QString invalid = QString::fromLatin1(SingleInstance::invalidParameterError);
    const Case cases[] = {
        {"runs", QStringLiteral("plain"), {}, QString()},
        {"runs with its parameter", QStringLiteral("paths"), {QStringList{}}, QString()},
        {"no such action", QStringLiteral("nothing"), {}, unknown},
        {"a parameter it does not take", QStringLiteral("plain"), {true}, invalid},
        {"a parameter of another type", QStringLiteral("paths"), {7}, invalid},
        {"more than one parameter",
         QStringLiteral("paths"),
         {QStringList{}, QStringList{}},
         invalid},
    };
    for (const Case& each : cases) {
        const QDBusMessage reply = activateAction(caller, each.name, each.parameter);
        EXPECT_EQ(reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString(),
                  each.error)
            << each.what;
    }

    // The action group: the list, and each action's parameter type and state.
    const QString group = QStringLiteral("com.qelvoran.Orvel.Actions");
    EXPECT_EQ(callOn(caller, group, QStringLiteral("List"), {}).arguments().value(0).toStringList(),
              actions.actionNames());
    const QDBusMessage described =
        callOn(caller, group, QStringLiteral("Describe"), {QStringLiteral("plain")});
    ASSERT_EQ(described.type(), QDBusMessage::ReplyMessage)
        << described.errorMessage().toStdString();
    ActionGroupEntry entry;
    described.arguments().value(0).value<QDBusArgument>() >> entry;
    EXPECT_TRUE(entry.enabled);
    EXPECT_EQ(entry.parameterType, QString());
    EXPECT_EQ(entry.state, QVariantList{true});
    EXPECT_EQ(
        callOn(caller, group, QStringLiteral("Describe"), {QStringLiteral("nothing")}).errorName(),
        unknown);

    // The application is ending: every later call is refused as unavailable.
    first.setActions(nullptr);
    EXPECT_EQ(activateAction(caller, QStringLiteral("plain"), {}).errorName(),
              QString::fromLatin1(SingleInstance::unavailableError));
}
