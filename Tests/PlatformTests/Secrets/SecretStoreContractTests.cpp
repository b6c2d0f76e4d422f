// What callers of SecretStore rely on, run against the in-process store and against the Secret
// Service client talking to the test service on a private bus; then what only the desktop
// service does: locked collections and their unlock prompts.

#include "OrvelBase/ManualScheduler.h"
#include "Platform/Secrets/FreedesktopSecretStore.h"
#include "Platform/Secrets/InProcessSecretStore.h"

#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <ostream>

using namespace orvel;
using testsupport::waitUntil;

namespace {

using Read = std::expected<std::optional<QByteArray>, SecretStoreError>;
using Write = std::expected<void, SecretStoreError>;

} // namespace

namespace orvel {
// Names the error in failure messages.
void PrintTo(const SecretStoreError& error, std::ostream* out) {
    *out << (error.kind == SecretStoreError::Kind::locked ? "locked " : "service ")
         << error.name.toStdString() << ": " << error.message.toStdString();
}
} // namespace orvel

namespace std {
// GoogleTest calls PrintTo unqualified. Read is an alias of a std::expected type, so
// argument-dependent lookup finds this overload in namespace std.
void PrintTo(const Read& read, std::ostream* out) {
    // Three outcomes are told apart: a secret in quotes, a successful answer without a secret, and
    // an error.
    if (read) {
        *out << (read->has_value() ? "\"" + (*read)->toStdString() + "\"" : "nothing");
    } else {
        orvel::PrintTo(read.error(), out);
    }
}
} // namespace std

namespace {

// Waits for a store's answer, running the scheduler's posted work and the event loop.
template <typename T>
T await(ManualScheduler& scheduler, std::function<void(std::function<void(T)>)> call) {
    std::optional<T> result;
    call([&](T value) { result = std::move(value); });
    // The predicate runs the posted work on each poll, so an answer that depends on the scheduler
    // can arrive during the wait and tests need no step of their own to drive it.
    EXPECT_TRUE(waitUntil([&] {
        scheduler.runPosted();
        return result.has_value();
    }));
    // After a timeout the caller gets an ordinary error and not an empty optional to dereference.
    // T must therefore be constructible from an unexpected SecretStoreError, as Read and Write
    // both are.
    return result.value_or(
        T(std::unexpected(SecretStoreError{SecretStoreError::Kind::service, "no answer", {}})));
}

// Owns one store together with whatever it needs to run, so that the contract tests can work
// through store() alone. Fixtures delete it through this base, hence the virtual destructor.
class SecretBackend {
public:
    virtual ~SecretBackend() = default;
    virtual SecretStore& store() = 0;
};

class InProcessBackend final : public SecretBackend {
public:
    explicit InProcessBackend(ManualScheduler& scheduler)
        : m_store(scheduler) {}
    SecretStore& store() override { return m_store; }

private:
    InProcessSecretStore m_store;
};

// Runs the test service on a private bus and connects the real client to that same bus. Tests
// reach the service's own view through services and items(), past the client.
class FreedesktopBackend final : public SecretBackend {
public:
    explicit FreedesktopBackend(const QStringList& options = {}) {
        EXPECT_TRUE(m_bus.isRunning());
        // Options follow the mode name after an equals sign, joined by commas: {"locked"} asks for
        // "secret-service=locked", and an empty list for plain "secret-service".
        services = &m_bus.startServices(
            {options.isEmpty() ? QStringLiteral("secret-service")
                               : QStringLiteral("secret-service=") + options.join(',')});
        EXPECT_TRUE(services->isReady());
        // The client is made last, when the service it talks to has already been started.
        m_store = std::make_unique<FreedesktopSecretStore>(m_bus.connection());
    }
    SecretStore& store() override { return *m_store; }
    // The items as the service holds them.
    QJsonArray items() const {
        // The service hands its items over as JSON text. Text that does not parse to an array
        // gives an empty array, so a size check then sees 0.
        return QJsonDocument::fromJson(
                   services->controlValue("secret-service", "Items").toString().toUtf8())
            .array();
    }

    // Points at the object that startServices returns by reference; it is not deleted here.
    testsupport::TestServices* services = nullptr;

private:
    testsupport::PrivateBus m_bus;
    // Declared after the bus, so the client is destroyed while the bus still exists.
    std::unique_ptr<FreedesktopSecretStore> m_store;
};

// One parameter of the contract suite: the name becomes part of the test names, and make builds a
// backend for a single test.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<SecretBackend>(ManualScheduler&)> make;
};

void PrintTo(const Backend& backend, std::ostream* out) {
    *out << backend.name;
}

// Turns the callback interface of SecretStore into plain return values, so each contract test
// reads as a sequence of finished steps. The same test bodies run against each backend.
class SecretStoreContract : public ::testing::TestWithParam<Backend> {
protected:
    // A new backend for each test means that it starts with an empty store, which the first lookup
    // of the next test relies on.
    void SetUp() override { backend = GetParam().make(scheduler); }

    Read lookup(const QString& service, const QString& account) {
        return await<Read>(scheduler, [&](auto done) { store().lookup(service, account, done); });
    }
    Write put(const QString& service, const QString& account, const QByteArray& secret) {
        return await<Write>(scheduler, [&](auto done) {
            // The fourth argument is the label, here the service and the account with a space
            // between them.
            store().store(service, account, secret, service + " " + account, done);
        });
    }
    Write remove(const QString& service, const QString& account) {
        return await<Write>(scheduler, [&](auto done) { store().remove(service, account, done); });
    }
    SecretStore& store() { return backend->store(); }

    // Declared before the backend, so it outlives the in-process store that was built with it.
    ManualScheduler scheduler;
    std::unique_ptr<SecretBackend> backend;
};

TEST_P(SecretStoreContract, StoresLoadsAndDeletesPerServiceAndAccount) {
    // A missing secret is a success that holds nullopt, not an error.
    EXPECT_EQ(lookup("svc", "a"), Read(std::nullopt));
    ASSERT_TRUE(put("svc", "a", R"({"accessToken":"1"})").has_value());
    // This pair shares its service with the first one and the next shares its account, so a store
    // that matched on one half alone would return or delete the wrong secret.
    ASSERT_TRUE(put("svc", "b", "second").has_value());
    ASSERT_TRUE(put("other", "a", "third").has_value());
    EXPECT_EQ(lookup("svc", "a"), Read(QByteArray(R"({"accessToken":"1"})")));
    EXPECT_EQ(lookup("svc", "b"), Read(QByteArray("second")));
    EXPECT_EQ(lookup("other", "a"), Read(QByteArray("third")));

    ASSERT_TRUE(remove("svc", "a").has_value());
    EXPECT_EQ(lookup("svc", "a"), Read(std::nullopt));
    EXPECT_EQ(lookup("other", "a"), Read(QByteArray("third")));
    EXPECT_TRUE(remove("svc", "a").has_value()) << "removing nothing is no error";
}

TEST_P(SecretStoreContract, StoringAgainReplacesTheSecret) {
    ASSERT_TRUE(put("svc", "a", "first").has_value());
    // The secret starts with a zero byte, so the length must be given: two bytes plus the six of
    // "second" make 8. Without it the array would end before its first byte.
    ASSERT_TRUE(put("svc", "a", QByteArray("\x00\xffsecond", 8)).has_value());
    EXPECT_EQ(lookup("svc", "a"), Read(QByteArray("\x00\xffsecond", 8)));
    // The cast gives null for the in-process backend, which has no service whose items could be
    // counted.
    if (auto* desktop = dynamic_cast<FreedesktopBackend*>(backend.get())) {
        EXPECT_EQ(desktop->items().size(), 1) << "one item per pair";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Backends, SecretStoreContract,
    ::testing::Values(Backend{"InProcess",
                              [](ManualScheduler& scheduler) -> std::unique_ptr<SecretBackend> {
                                  return std::make_unique<InProcessBackend>(scheduler);
                              }},
                      Backend{"Freedesktop",
                              [](ManualScheduler&) -> std::unique_ptr<SecretBackend> {
                                  // The scheduler is left unused because this client is built from
                                  // the bus connection alone.
                                  return std::make_unique<FreedesktopBackend>();
                              }}),
    [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

// MARK: the desktop service only

class SecretService : public ::testing::Test {
protected:
    // The tests of this fixture pass their own backend, since each starts the service with
    // different options. The helpers keep to the single pair "svc" and "a".
    Read lookup(FreedesktopBackend& backend) {
        return await<Read>(scheduler, [&](auto done) { backend.store().lookup("svc", "a", done); });
    }
    Write put(FreedesktopBackend& backend, const QByteArray& secret) {
        return await<Write>(scheduler, [&](auto done) {
            backend.store().store("svc", "a", secret, "Orvel svc a", done);
        });
    }
    Write remove(FreedesktopBackend& backend) {
        return await<Write>(scheduler,
                            [&](auto done) { backend.store().remove("svc", "a", done); });
    }

    ManualScheduler scheduler;
};

TEST_F(SecretService, ItemsCarryTheAttributesAndLabel) {
    FreedesktopBackend backend;
    ASSERT_TRUE(put(backend, "s").has_value());
    const QJsonObject item = backend.items().at(0).toObject();
    EXPECT_EQ(item.value("label").toString(), "Orvel svc a");
    EXPECT_EQ(item.value("attributes").toObject(),
              (QJsonObject{{"service", "svc"}, {"account", "a"}}));
    EXPECT_EQ(item.value("secret").toString(), "s");
}

TEST_F(SecretService, ALockedCollectionIsUnlockedThroughItsPrompt) {
    FreedesktopBackend backend({"locked"});
    ASSERT_TRUE(put(backend, "s").has_value());
    // The service started locked, so storing took the first prompt. Locking again before the
    // lookup and before the removal adds one prompt each, which makes the 3 at the end.
    EXPECT_EQ(backend.services->controlValue("secret-service", "PromptCount").toInt(), 1);
    backend.services->control("secret-service", "SetLocked", {true});
    EXPECT_EQ(lookup(backend), Read(QByteArray("s")));
    backend.services->control("secret-service", "SetLocked", {true});
    EXPECT_TRUE(remove(backend).has_value());
    EXPECT_EQ(backend.items().size(), 0);
    EXPECT_EQ(backend.services->controlValue("secret-service", "PromptCount").toInt(), 3);
}

TEST_F(SecretService, ADismissedUnlockPromptIsLocked) {
    FreedesktopBackend backend({"dismiss-prompts"});
    ASSERT_TRUE(put(backend, "s").has_value()) << "unlocked: no prompt";
    // The first store had to succeed while unlocked, so that there is a secret to refuse from here
    // on.
    backend.services->control("secret-service", "SetLocked", {true});
    const auto read = lookup(backend);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, SecretStoreError::Kind::locked);
    const auto written = put(backend, "t");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind, SecretStoreError::Kind::locked);
    const auto removed = remove(backend);
    ASSERT_FALSE(removed.has_value());
    EXPECT_EQ(removed.error().kind, SecretStoreError::Kind::locked);

    // Unlocking directly needs no prompt. Reading "s" then shows that neither the refused "t" nor
    // the refused removal reached the item.
    backend.services->control("secret-service", "SetLocked", {false});
    EXPECT_EQ(lookup(backend), Read(QByteArray("s"))) << "nothing was changed while locked";
}

TEST_F(SecretService, WithoutAServiceEveryCallFailsWithTheBusError) {
    // No service is started on this bus, so its daemon answers that the name is unknown, and the
    // client must pass that error name on unchanged.
    testsupport::PrivateBus bus;
    FreedesktopSecretStore store(bus.connection());
    const auto read = await<Read>(scheduler, [&](auto done) { store.lookup("svc", "a", done); });
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, SecretStoreError::Kind::service);
    EXPECT_EQ(read.error().name, "org.freedesktop.DBus.Error.ServiceUnknown");
    const auto written =
        await<Write>(scheduler, [&](auto done) { store.store("svc", "a", "s", "label", done); });
    EXPECT_FALSE(written.has_value());
}

} // namespace
