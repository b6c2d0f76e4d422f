#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/Coding.h"
#include "Platform/Secrets/SecretStore.h"

#include <QMap>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace orvel {

class Scheduler;

// OAuth credentials of one account.
struct StoredCredentials {
    QString accessToken;
    std::optional<QString> refreshToken;
    // No value: no known end.
    std::optional<Date> expiresAt;
    // The scopes granted, as the service wrote them.
    std::optional<QString> scope;

    // Usable at `date` for at least `margin` more seconds: a non-empty token that has no expiry or
    // expires strictly after date + margin.
    [[nodiscard]] bool isValid(Date date, TimeInterval margin) const;
    // These (older) credentials updated by newer ones: the newer access token, and the newer
    // refresh token, expiry and scope where present, else the older ones.
    [[nodiscard]] StoredCredentials merging(const StoredCredentials& newer) const;

    friend bool operator==(const StoredCredentials&, const StoredCredentials&) = default;
};
std::size_t qHash(const StoredCredentials& credentials, std::size_t seed = 0);

// {"accessToken", "refreshToken", "expiresAt", "scope"}; absent fields are left out; the expiry is
// seconds since 2001-01-01 UTC.
template <> struct Codable<StoredCredentials> {
    static QJsonValue encode(const StoredCredentials& value, coding::Encoder& encoder);
    static coding::Decoded<StoredCredentials> decode(const QJsonValue& json,
                                                     const coding::CodingPath& path);
};

struct TokenStoreError {
    enum class Kind {
        // The secret storage refused the call; `secretStore` says how.
        secretStore,
        // An item exists but holds data that is not credentials.
        corrupted,
        // The credentials cannot be written as JSON (an expiry that is not finite).
        encoding,
    };

    Kind kind = Kind::corrupted;
    std::optional<SecretStoreError> secretStore;

    [[nodiscard]] static TokenStoreError storage(SecretStoreError error) {
        return {Kind::secretStore, std::move(error)};
    }
    [[nodiscard]] static TokenStoreError corruptedItem() { return {Kind::corrupted, {}}; }
    [[nodiscard]] static TokenStoreError encodingFailed() { return {Kind::encoding, {}}; }

    friend bool operator==(const TokenStoreError&, const TokenStoreError&) = default;
};

// Credentials per account (any text, an opaque key). Operations return at once and complete later
// on the interface thread.
class TokenStore {
public:
    using Completion = std::function<void(std::expected<void, TokenStoreError>)>;
    using LoadCompletion =
        std::function<void(std::expected<std::optional<StoredCredentials>, TokenStoreError>)>;

    virtual ~TokenStore() = default;
    // Replaces what the account had.
    virtual void save(const StoredCredentials& credentials, const QString& account,
                      Completion completion) = 0;
    // No value: the account has nothing stored.
    virtual void load(const QString& account, LoadCompletion completion) = 0;
    // An account with nothing stored is no error.
    virtual void remove(const QString& account, Completion completion) = 0;
};

// One secret per account under `service` in the desktop's secret storage, holding the JSON of the
// credentials.
class KeychainTokenStore final : public TokenStore {
public:
    KeychainTokenStore(SecretStore& secrets, Scheduler& scheduler,
                       QString service = defaultService());

    // The application's identifier followed by ".oauth".
    [[nodiscard]] static QString defaultService();
    // "<provider>:<userID>", unescaped.
    [[nodiscard]] static QString account(const QString& provider, const QString& userID);

    [[nodiscard]] const QString& service() const { return m_service; }

    void save(const StoredCredentials& credentials, const QString& account,
              Completion completion) override;
    void load(const QString& account, LoadCompletion completion) override;
    void remove(const QString& account, Completion completion) override;

private:
    SecretStore& m_secrets;
    Scheduler& m_scheduler;
    QString m_service;
};

// Credentials in memory, for tests. Built with a failure, it fails every save, load and remove with
// it and keeps its entries. Completions run from the scheduler's posted work.
class InMemoryTokenStore final : public TokenStore {
public:
    explicit InMemoryTokenStore(Scheduler& scheduler, QMap<QString, StoredCredentials> initial = {},
                                std::optional<TokenStoreError> failsWith = std::nullopt);

    void save(const StoredCredentials& credentials, const QString& account,
              Completion completion) override;
    void load(const QString& account, LoadCompletion completion) override;
    void remove(const QString& account, Completion completion) override;

    [[nodiscard]] qsizetype count() const { return m_storage.size(); }
    [[nodiscard]] std::optional<StoredCredentials> credentials(const QString& account) const;
    // Tests change the failure to model a keyring that unlocks later.
    void setFailure(std::optional<TokenStoreError> failure) { m_failure = std::move(failure); }
    [[nodiscard]] int loadCount() const { return m_loadCount; }
    [[nodiscard]] int saveCount() const { return m_saveCount; }
    [[nodiscard]] int removeCount() const { return m_removeCount; }

private:
    Scheduler& m_scheduler;
    QMap<QString, StoredCredentials> m_storage;
    std::optional<TokenStoreError> m_failure;
    int m_loadCount = 0;
    int m_saveCount = 0;
    int m_removeCount = 0;
};

} // namespace orvel
