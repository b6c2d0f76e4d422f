/*
 * Keeps OAuth credentials per account, either as JSON in a secret store or in a map in memory. The
 * keychain store encodes on save and decodes on load, and turns each failure into a
 * TokenStoreError, so callers do not see the secret store's own error type directly. Its answers
 * come through the secret store's callbacks, except a failed encoding, which is posted to the
 * scheduler. The memory store works out its result during the call and posts only the delivery.
 */
#include "CalendarProviders/TokenStore.h"

#include "OrvelBase/Logging.h"
#include "OrvelBase/Scheduler.h"

#include <QHash>

namespace orvel {

using namespace Qt::StringLiterals;

bool StoredCredentials::isValid(Date date, TimeInterval margin) const {
    if (accessToken.isEmpty()) {
        return false;
    }
    if (!expiresAt) {
        return true;
    }
    // With a margin of 60 and an expiry at second 1000, second 939 passes (999 < 1000) and second
    // 940 does not.
    return date + margin < *expiresAt;
}

// A token refresh may answer without a new refresh token; keeping the older one then is what lets
// the account refresh again.
StoredCredentials StoredCredentials::merging(const StoredCredentials& newer) const {
    return {newer.accessToken, newer.refreshToken ? newer.refreshToken : refreshToken,
            newer.expiresAt ? newer.expiresAt : expiresAt, newer.scope ? newer.scope : scope};
}

// Covers the same four fields as operator==, so equal credentials hash alike. Hashing has_value()
// beside each value keeps an absent field apart from an empty text or a zero expiry.
std::size_t qHash(const StoredCredentials& credentials, std::size_t seed) {
    const auto expiry =
        credentials.expiresAt.transform([](Date date) { return date.secondsSinceReference; });
    return qHashMulti(seed, credentials.accessToken, credentials.refreshToken.has_value(),
                      credentials.refreshToken.value_or(QString()), expiry.has_value(),
                      expiry.value_or(0.0), credentials.scope.has_value(),
                      credentials.scope.value_or(QString()));
}

QJsonValue Codable<StoredCredentials>::encode(const StoredCredentials& value,
                                              coding::Encoder& encoder) {
    coding::ObjectWriter writer(encoder);
    writer.put("accessToken"_L1, value.accessToken);
    writer.put("refreshToken"_L1, value.refreshToken);
    writer.put("expiresAt"_L1, value.expiresAt);
    writer.put("scope"_L1, value.scope);
    return writer.take();
}

// The keys must stay the same as in encode, or items already stored no longer load. Only the
// access token has to be present.
coding::Decoded<StoredCredentials>
Codable<StoredCredentials>::decode(const QJsonValue& json, const coding::CodingPath& path) {
    coding::ObjectReader reader(json, path);
    StoredCredentials value;
    reader.required("accessToken"_L1, value.accessToken);
    reader.optional("refreshToken"_L1, value.refreshToken);
    reader.optional("expiresAt"_L1, value.expiresAt);
    reader.optional("scope"_L1, value.scope);
    return reader.finish(std::move(value));
}

// MARK: keychain

KeychainTokenStore::KeychainTokenStore(SecretStore& secrets, Scheduler& scheduler, QString service)
    : m_secrets(secrets)
    , m_scheduler(scheduler)
    , m_service(std::move(service)) {}

QString KeychainTokenStore::defaultService() {
    // Built once and then shared. Items are looked up under this text, so changing it would leave
    // the ones already saved out of reach.
    static const QString service =
        QString::fromLatin1(Orvel::bundleIdentifier.data(),
                            static_cast<qsizetype>(Orvel::bundleIdentifier.size())) +
        u".oauth"_s;
    return service;
}

QString KeychainTokenStore::account(const QString& provider, const QString& userID) {
    return provider + u':' + userID;
}

void KeychainTokenStore::save(const StoredCredentials& credentials, const QString& account,
                              Completion completion) {
    auto document = encodeJsonDocument(credentials);
    if (!document) {
        // Nothing is written; the answer still comes later, like every other.
        m_scheduler.post([completion = std::move(completion)] {
            completion(std::unexpected(TokenStoreError::encodingFailed()));
        });
        return;
    }
    // The callback captures the completion and not this store, so it does not depend on the store
    // still existing when the answer comes; load and remove do the same.
    m_secrets.store(m_service, account, *document, m_service + u' ' + account,
                    [completion = std::move(completion)](auto stored) {
                        if (!stored) {
                            completion(std::unexpected(TokenStoreError::storage(stored.error())));
                            return;
                        }
                        // The empty braces make an expected<void> that holds success.
                        completion({});
                    });
}

void KeychainTokenStore::load(const QString& account, LoadCompletion completion) {
    m_secrets.lookup(m_service, account, [completion = std::move(completion)](auto found) {
        if (!found) {
            completion(std::unexpected(TokenStoreError::storage(found.error())));
            return;
        }
        // Two layers to tell apart: the outer expected says whether the lookup worked, the inner
        // optional whether the account has an item. A missing item is therefore a success without
        // a value.
        if (!found->has_value()) {
            completion(std::optional<StoredCredentials>());
            return;
        }
        // Damaged or foreign data stays where it is; the caller decides what to do.
        auto credentials = decodeJsonDocument<StoredCredentials>(**found);
        if (!credentials) {
            completion(std::unexpected(TokenStoreError::corruptedItem()));
            return;
        }
        completion(std::optional<StoredCredentials>(std::move(*credentials)));
    });
}

void KeychainTokenStore::remove(const QString& account, Completion completion) {
    m_secrets.remove(m_service, account, [completion = std::move(completion)](auto removed) {
        if (!removed) {
            completion(std::unexpected(TokenStoreError::storage(removed.error())));
            return;
        }
        completion({});
    });
}

// MARK: in memory

InMemoryTokenStore::InMemoryTokenStore(Scheduler& scheduler,
                                       QMap<QString, StoredCredentials> initial,
                                       std::optional<TokenStoreError> failsWith)
    : m_scheduler(scheduler)
    , m_storage(std::move(initial))
    , m_failure(std::move(failsWith)) {}

void InMemoryTokenStore::save(const StoredCredentials& credentials, const QString& account,
                              Completion completion) {
    // Counts attempts, so calls that end in the set failure are included; load and remove count
    // the same way.
    ++m_saveCount;
    std::expected<void, TokenStoreError> result;
    if (m_failure) {
        result = std::unexpected(*m_failure);
    } else {
        m_storage.insert(account, credentials);
    }
    // The result is fixed at the time of the call: a later setFailure() or save does not change an
    // answer already posted.
    m_scheduler.post([completion = std::move(completion), result] { completion(result); });
}

void InMemoryTokenStore::load(const QString& account, LoadCompletion completion) {
    ++m_loadCount;
    std::expected<std::optional<StoredCredentials>, TokenStoreError> result;
    if (m_failure) {
        result = std::unexpected(*m_failure);
    } else {
        result = credentials(account);
    }
    m_scheduler.post([completion = std::move(completion), result] { completion(result); });
}

void InMemoryTokenStore::remove(const QString& account, Completion completion) {
    ++m_removeCount;
    std::expected<void, TokenStoreError> result;
    if (m_failure) {
        result = std::unexpected(*m_failure);
    } else {
        // Removing a key the map does not have does nothing, so the result stays a success.
        m_storage.remove(account);
    }
    m_scheduler.post([completion = std::move(completion), result] { completion(result); });
}

// Reads the map directly, past the set failure and the load counter, so the entries can be
// inspected even while load() fails.
std::optional<StoredCredentials> InMemoryTokenStore::credentials(const QString& account) const {
    const auto found = m_storage.constFind(account);
    if (found == m_storage.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace orvel
