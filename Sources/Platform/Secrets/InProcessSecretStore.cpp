/*
 * Keeps secrets in a map in memory and answers the asynchronous store interface from it. Each
 * operation settles its result at once, then posts the completion to the scheduler instead of
 * calling it directly. While m_failure is set, operations report that error and leave the map
 * alone, though they still count as calls. put() and secret() reach the map directly, without the
 * count, the failure or the scheduler.
 */
#include "Platform/Secrets/InProcessSecretStore.h"

#include "OrvelBase/Scheduler.h"

namespace orvel {

InProcessSecretStore::InProcessSecretStore(Scheduler& scheduler)
    : m_scheduler(scheduler) {}

void InProcessSecretStore::store(const QString& service, const QString& account,
                                 const QByteArray& secret, const QString&,
                                 WriteCompletion completion) {
    ++m_callCount;
    std::expected<void, SecretStoreError> result;
    if (m_failure) {
        result = std::unexpected(*m_failure);
    } else {
        // Inserting under an existing pair replaces its secret, so a pair has at most one.
        m_secrets.insert({service, account}, secret);
    }
    m_scheduler.post([completion = std::move(completion), result] { completion(result); });
}

void InProcessSecretStore::lookup(const QString& service, const QString& account,
                                  ReadCompletion completion) {
    ++m_callCount;
    std::expected<std::optional<QByteArray>, SecretStoreError> result;
    if (m_failure) {
        result = std::unexpected(*m_failure);
    } else {
        // An unknown pair gives a successful result with no value, not an error.
        result = secret(service, account);
    }
    m_scheduler.post([completion = std::move(completion), result] { completion(result); });
}

void InProcessSecretStore::remove(const QString& service, const QString& account,
                                  WriteCompletion completion) {
    ++m_callCount;
    std::expected<void, SecretStoreError> result;
    if (m_failure) {
        result = std::unexpected(*m_failure);
    } else {
        // Removing an unknown pair changes nothing and still succeeds.
        m_secrets.remove({service, account});
    }
    m_scheduler.post([completion = std::move(completion), result] { completion(result); });
}

void InProcessSecretStore::put(const QString& service, const QString& account,
                               const QByteArray& secret) {
    m_secrets.insert({service, account}, secret);
}

std::optional<QByteArray> InProcessSecretStore::secret(const QString& service,
                                                       const QString& account) const {
    const auto found = m_secrets.constFind({service, account});
    if (found == m_secrets.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace orvel
