// Credentials kept by the desktop's Secret Service: the token store and the OAuth client against
// the test Secret Service on a private bus, including a keyring that is locked at first.

#include "CalendarProviders/OAuthClient.h"
#include "CalendarProviders/TokenStore.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Secrets/FreedesktopSecretStore.h"

#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::waitUntil;

namespace {

using Loaded = std::expected<std::optional<StoredCredentials>, TokenStoreError>;
using Written = std::expected<void, TokenStoreError>;

// Nothing here needs the network.
class NoNetwork final : public HTTPClient {
public:
    // Records a failure without stopping the test. The completion is not called and no transfer is
    // returned, so any request marks the test as failed.
    std::unique_ptr<HTTPTransfer> send(const HTTPRequest&, Completion) override {
        ADD_FAILURE() << "unexpected request";
        return nullptr;
    }
};

// Builds a token store on top of a secret store that talks to the test service over the private
// bus. The store answers through callbacks, which the helpers turn into plain return values for
// one fixed account.
class SecretServiceTokenStore : public ::testing::Test {
protected:
    // Has to run before the other helpers, since it fills the pointers they use. The mode selects
    // how the test service behaves.
    void start(const QString& mode) {
        ASSERT_TRUE(bus.isRunning());
        services = &bus.startServices({mode});
        ASSERT_TRUE(services->isReady());
        secrets = std::make_unique<FreedesktopSecretStore>(bus.connection());
        // The token store works through the secret store by reference, so the latter is created
        // first and, being declared first, destroyed last.
        store = std::make_unique<KeychainTokenStore>(*secrets, scheduler);
    }
    // Turns a callback-style call into a returned value. T is named at each call because it cannot
    // be deduced from a generic lambda.
    template <typename T> T await(std::function<void(std::function<void(T)>)> call) {
        std::optional<T> result;
        call([&](T value) { result = std::move(value); });
        EXPECT_TRUE(waitUntil([&] {
            // The manual scheduler runs nothing by itself, so posted completions have to be run on
            // every check or the wait would not end.
            scheduler.runPosted();
            return result.has_value();
        }));
        return std::move(*result);
    }
    Loaded load() {
        return await<Loaded>([&](auto done) { store->load("google:u1", done); });
    }
    Written save(const StoredCredentials& credentials) {
        return await<Written>([&](auto done) { store->save(credentials, "google:u1", done); });
    }
    Written remove() {
        return await<Written>([&](auto done) { store->remove("google:u1", done); });
    }
    QJsonArray items() const {
        // The service reports its items as JSON text; text that does not parse yields an empty
        // array.
        return QJsonDocument::fromJson(
                   services->controlValue("secret-service", "Items").toString().toUtf8())
            .array();
    }

    ManualScheduler scheduler;
    testsupport::PrivateBus bus;
    // Not owned here: it points at the object that the bus returned by reference.
    testsupport::TestServices* services = nullptr;
    std::unique_ptr<FreedesktopSecretStore> secrets;
    std::unique_ptr<KeychainTokenStore> store;
};

TEST_F(SecretServiceTokenStore, StoresLoadsAndDeletesTheCredentialsJSON) {
    start("secret-service");
    const StoredCredentials credentials{"A", "R", Date(60), "s"};
    // Nothing stored is a successful answer without a value, not an error.
    EXPECT_EQ(load(), Loaded(std::nullopt));
    // Saved first so that the next save meets an existing item; the single item counted afterwards
    // shows that it was replaced, not joined by a second.
    ASSERT_TRUE(save({"first", {}, {}, {}}).has_value());
    ASSERT_TRUE(save(credentials).has_value());
    ASSERT_EQ(items().size(), 1);
    const QJsonObject item = items().first().toObject();
    EXPECT_EQ(item.value("attributes").toObject(),
              (QJsonObject{{"service", "com.qelvoran.Orvel.oauth"}, {"account", "google:u1"}}));
    EXPECT_EQ(load(), Loaded(credentials));

    ASSERT_TRUE(remove().has_value());
    EXPECT_EQ(load(), Loaded(std::nullopt));
    EXPECT_TRUE(items().isEmpty());
}

TEST_F(SecretServiceTokenStore, ForeignDataIsCorruptedAndStaysInPlace) {
    start("secret-service");
    // Places bytes that are not credentials JSON under the attributes the store looks for,
    // bypassing the store. Loading must report them and leave the item where it is.
    services->control("secret-service", "PutItem",
                      {"com.qelvoran.Orvel.oauth", "google:u1", QByteArray("hunter2")});
    EXPECT_EQ(load(), Loaded(std::unexpected(TokenStoreError::corruptedItem())));
    EXPECT_EQ(items().size(), 1);
}

TEST_F(SecretServiceTokenStore, TheClientAsksALockedKeyringAgainOnceItIsUnlocked) {
    start("secret-service=dismiss-prompts");
    // Saved while the keyring is still open, so the later failure can only come from the lock.
    ASSERT_TRUE(save({"A", "R", {}, {}}).has_value());
    services->control("secret-service", "SetLocked", {true});
    const auto locked = load();
    // A locked keyring must be an error and not an empty result, which would look like an account
    // that never signed in.
    ASSERT_FALSE(locked.has_value());
    ASSERT_TRUE(locked.error().secretStore.has_value());
    EXPECT_EQ(locked.error().secretStore->kind, SecretStoreError::Kind::locked);

    NoNetwork http;
    OAuthClient client(
        {"c",
         QUrl("https://a.test/auth"),
         QUrl("https://a.test/token"),
         {},
         "/callback",
         {},
         false},
        "google:u1", http, *store, scheduler, [] { return Date(0); }, [](const QUrl&) {},
        [](const QString&) { return nullptr; });
    // The client answers no for now, but must not remember that answer: the same object is asked
    // again after unlocking.
    EXPECT_FALSE(await<bool>([&](auto done) { client.hasCredentials(done); }));

    services->control("secret-service", "SetLocked", {false}); // the login keyring opens
    EXPECT_TRUE(await<bool>([&](auto done) { client.hasCredentials(done); }));
    // The saved credentials have no expiry date, so the stored token is returned as it is; a
    // refresh would reach NoNetwork and fail the test.
    EXPECT_EQ(await<OAuthClient::Result<QString>>([&](auto done) { client.accessToken(done); }),
              OAuthClient::Result<QString>("A"));
}

} // namespace
