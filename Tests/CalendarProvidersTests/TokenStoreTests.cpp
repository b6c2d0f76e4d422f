// Credentials, their JSON form, and the two token stores: over the desktop's secret storage and in
// memory.

#include "CalendarProviders/TokenStore.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Secrets/InProcessSecretStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvel;

namespace {

// isValid takes the time as an argument, so the cases compare with this fixed instant and not with
// the clock. A Date holds seconds counted from 2001-01-01 UTC.
const Date now(800'000'000);

TEST(StoredCredentials, ValidityNeedsATokenAndMoreThanTheMargin) {
    struct Case {
        QString token;
        std::optional<Date> expiry;
        bool valid;
    };
    // The margin is 60 seconds and the comparison is strict: an expiry 61 seconds ahead is valid,
    // one exactly 60 ahead is not. A token without an expiry counts as valid.
    const Case cases[] = {
        {"", now + 1'000'000, false}, {"", std::nullopt, false}, {"t", std::nullopt, true},
        {"t", now + 61, true},        {"t", now + 60, false},    {"t", now + 59, false},
        {"t", now - 1, false},
    };
    for (const auto& [token, expiry, valid] : cases) {
        // The parentheses around the comparison are needed: the preprocessor does not treat braces
        // as grouping, so the commas of the initialiser would otherwise split it into several
        // macro arguments.
        EXPECT_EQ((StoredCredentials{token, {}, expiry, {}}.isValid(now, 60)), valid)
            << token.toStdString() << " "
            << (expiry ? expiry->secondsSinceReference - now.secondsSinceReference : -1);
    }
}

TEST(StoredCredentials, MergingKeepsOlderFieldsTheNewerOnesLack) {
    const StoredCredentials older{"old", "refresh", now, "calendar"};
    // Field by field the argument wins and the older value fills the gaps. Here only the refresh
    // token and the scope are missing, so those two come from older.
    EXPECT_EQ(older.merging({"new", {}, now + 3600, {}}),
              (StoredCredentials{"new", "refresh", now + 3600, "calendar"}));
    // A missing expiry is filled in like the other fields, so the new access token is paired with
    // the older expiry.
    EXPECT_EQ(older.merging({"new", {}, {}, {}}),
              (StoredCredentials{"new", "refresh", now, "calendar"}));
    const StoredCredentials complete{"new", "r2", now + 1, "s2"};
    EXPECT_EQ(older.merging(complete), complete);
}

TEST(StoredCredentials, JSONFormLeavesOutAbsentFields) {
    // An absent field leaves no key at all, not a null. The whole text is compared, so an extra
    // key or a space would fail too.
    const auto minimal = encodeJsonDocument(StoredCredentials{"a", {}, {}, {}});
    ASSERT_TRUE(minimal.has_value());
    EXPECT_EQ(*minimal, R"({"accessToken":"a"})");

    const auto full = encodeJsonDocument(StoredCredentials{"a", "r", Date(60), "s"});
    ASSERT_TRUE(full.has_value());
    // The number is read from the plain JSON first. A round trip alone would still pass if writing
    // and reading shared the same wrong epoch or unit.
    const auto parsed = coding::parseDocument(*full);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->toObject().value("expiresAt").toDouble(), 60.0)
        << "2001-01-01 00:01:00 UTC is the number 60";
    EXPECT_EQ(decodeJsonDocument<StoredCredentials>(*full),
              (StoredCredentials{"a", "r", Date(60), "s"}));
}

TEST(StoredCredentials, ReadingAcceptsNullsAndUnknownKeysButNotWrongTypes) {
    const StoredCredentials minimal{"a", {}, {}, {}};
    // For an optional field null means the same as absent, but a value of the wrong type makes the
    // whole reading fail; the field is not just dropped. accessToken is required, so leaving it
    // out or giving null fails as well.
    const std::pair<QByteArray, std::optional<StoredCredentials>> cases[] = {
        {R"({"accessToken":"a","scope":null,"refreshToken":null,"other":[1]})", minimal},
        {R"({"accessToken":"a","expiresAt":12.5})", StoredCredentials{"a", {}, Date(12.5), {}}},
        {R"({"refreshToken":"r"})", std::nullopt},
        {R"({"accessToken":null})", std::nullopt},
        {R"({"accessToken":5})", std::nullopt},
        {R"({"accessToken":"a","expiresAt":"soon"})", std::nullopt},
        {R"({"accessToken":"a","scope":1})", std::nullopt},
        {R"(["a"])", std::nullopt},
    };
    for (const auto& [json, expected] : cases) {
        const auto decoded = decodeJsonDocument<StoredCredentials>(json);
        // The error is turned into an empty optional, so the table checks that reading fails but
        // not with which error.
        EXPECT_EQ(decoded.has_value() ? std::optional(*decoded) : std::nullopt, expected)
            << json.toStdString();
    }
}

TEST(KeychainTokenStoreNames, ServiceAndAccount) {
    EXPECT_EQ(KeychainTokenStore::defaultService(), "com.qelvoran.Orvel.oauth");
    EXPECT_EQ(KeychainTokenStore::account("google", "u1"), "google:u1");
    // The two parts are joined with a colon, and a colon already inside a part stays as it is,
    // without escaping.
    EXPECT_EQ(KeychainTokenStore::account("a:b", "c"), "a:b:c");
}

// MARK: stores

using Loaded = std::expected<std::optional<StoredCredentials>, TokenStoreError>;

// Lets the tests call the callback-based stores as if they returned their results. load, save and
// remove each wrap one store call in wait, and they take any TokenStore, so both kinds of store go
// through the same path.
class TokenStores : public ::testing::Test {
protected:
    // T has to be named by the caller, because it cannot be deduced from a lambda passed as a
    // std::function.
    template <typename T> T wait(std::function<void(std::function<void(T)>)> start) {
        std::optional<T> result;
        start([&](T value) { result = std::move(value); });
        // The callback may run inside start or from work posted to the scheduler, but it must have
        // come by the end of this call. It writes to a local by reference, so it must not run
        // after wait has returned.
        scheduler.runPosted();
        EXPECT_TRUE(result.has_value());
        return std::move(*result);
    }
    Loaded load(TokenStore& store, const QString& account) {
        return wait<Loaded>([&](auto done) { store.load(account, done); });
    }
    std::expected<void, TokenStoreError> save(TokenStore& store, const StoredCredentials& value,
                                              const QString& account) {
        return wait<std::expected<void, TokenStoreError>>(
            [&](auto done) { store.save(value, account, done); });
    }
    std::expected<void, TokenStoreError> remove(TokenStore& store, const QString& account) {
        return wait<std::expected<void, TokenStoreError>>(
            [&](auto done) { store.remove(account, done); });
    }

    // Must stay first: members are constructed in the order of declaration, secrets is built from
    // the scheduler and keychain from both.
    ManualScheduler scheduler;
    InProcessSecretStore secrets{scheduler};
    KeychainTokenStore keychain{secrets, scheduler, "svc"};
};

TEST_F(TokenStores, KeychainKeepsOneItemPerAccountHoldingTheJSON) {
    const StoredCredentials first{"a1", "r1", Date(10), {}};
    const StoredCredentials second{"a2", {}, {}, "s"};
    ASSERT_TRUE(save(keychain, first, "google:u1").has_value());
    ASSERT_TRUE(save(keychain, second, "google:u1").has_value());
    EXPECT_EQ(secrets.count(), 1);
    // The second save replaces the item and merges nothing: r1 and the expiry of the first
    // credentials are gone from the text.
    EXPECT_EQ(secrets.secret("svc", "google:u1"), R"({"accessToken":"a2","scope":"s"})");
    EXPECT_EQ(load(keychain, "google:u1"), Loaded(second));
    // An account without an item is a successful load of nothing, not an error.
    EXPECT_EQ(load(keychain, "google:u2"), Loaded(std::nullopt));

    ASSERT_TRUE(remove(keychain, "google:u1").has_value());
    EXPECT_EQ(secrets.count(), 0);
    EXPECT_TRUE(remove(keychain, "google:u1").has_value()) << "removing nothing is no error";
}

TEST_F(TokenStores, KeychainReportsDamagedItemsAndLeavesThem) {
    for (const QByteArray& data :
         {QByteArray(), QByteArray("not json"), QByteArray(R"({"token":"a"})"), QByteArray("[]")}) {
        secrets.put("svc", "acct", data);
        // Empty data, text that is not JSON, an object without accessToken and an array all end in
        // the same error.
        EXPECT_EQ(load(keychain, "acct"), std::unexpected(TokenStoreError::corruptedItem()))
            << data.toStdString();
        // A failed load neither deletes nor rewrites the item.
        EXPECT_EQ(secrets.secret("svc", "acct"), data);
    }
}

TEST_F(TokenStores, KeychainPassesTheSecretStoresErrorOn) {
    const SecretStoreError locked{SecretStoreError::Kind::locked,
                                  "org.freedesktop.Secret.Error.IsLocked", "locked"};
    secrets.setFailure(locked);
    // The secret store's error is carried inside the token store's own error, so its kind, name
    // and message still reach the caller.
    const auto expected = std::unexpected(TokenStoreError::storage(locked));
    EXPECT_EQ(load(keychain, "acct"), expected);
    EXPECT_EQ(save(keychain, {"a", {}, {}, {}}, "acct"), expected);
    EXPECT_EQ(remove(keychain, "acct"), expected);
}

TEST_F(TokenStores, KeychainWritesNothingForAnExpiryJSONCannotHold) {
    const int callsBefore = secrets.callCount();
    const StoredCredentials broken{"a", {}, Date(std::numeric_limits<double>::infinity()), {}};
    EXPECT_EQ(save(keychain, broken, "acct"), std::unexpected(TokenStoreError::encodingFailed()));
    // JSON has no infinity, so encoding fails, and it comes before the secret store is touched:
    // not even a failed call is counted.
    EXPECT_EQ(secrets.callCount(), callsBefore);
    EXPECT_EQ(secrets.count(), 0);
}

TEST_F(TokenStores, InMemoryStoreWithAFailureFailsEveryCallAndKeepsItsEntries) {
    const StoredCredentials kept{"a", {}, {}, {}};
    InMemoryTokenStore store(scheduler, {{"one", kept}}, TokenStoreError::corruptedItem());
    const auto failure = std::unexpected(TokenStoreError::corruptedItem());
    EXPECT_EQ(load(store, "one"), failure);
    EXPECT_EQ(save(store, kept, "two"), failure);
    EXPECT_EQ(remove(store, "one"), failure);
    // The failing save added no entry for "two" and the failing remove did not take "one" away.
    EXPECT_EQ(store.count(), 1);

    store.setFailure(std::nullopt);
    EXPECT_EQ(load(store, "one"), Loaded(kept));
    ASSERT_TRUE(save(store, kept, "two").has_value());
    ASSERT_TRUE(remove(store, "one").has_value());
    // One entry at the start, one saved and one removed: 1 + 1 − 1 = 1.
    EXPECT_EQ(store.count(), 1);
}

} // namespace
