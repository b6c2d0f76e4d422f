#pragma once

#include "Platform/Secrets/SecretStore.h"

#include <QMap>
#include <QPair>

namespace orvel {

class Scheduler;

// Secrets kept in memory for tests. Completions run from the scheduler's posted work. The test may
// make every call fail with one error, as a locked or missing service does.
class InProcessSecretStore final : public SecretStore {
public:
    explicit InProcessSecretStore(Scheduler& scheduler);

    void store(const QString& service, const QString& account, const QByteArray& secret,
               const QString& label, WriteCompletion completion) override;
    void lookup(const QString& service, const QString& account, ReadCompletion completion) override;
    void remove(const QString& service, const QString& account,
                WriteCompletion completion) override;

    // While set, every call fails with `error` and changes nothing.
    void setFailure(std::optional<SecretStoreError> error) { m_failure = std::move(error); }
    // Puts bytes in place directly (another program's data, a damaged item).
    void put(const QString& service, const QString& account, const QByteArray& secret);
    [[nodiscard]] std::optional<QByteArray> secret(const QString& service,
                                                   const QString& account) const;
    [[nodiscard]] qsizetype count() const { return m_secrets.size(); }
    [[nodiscard]] int callCount() const { return m_callCount; }

private:
    Scheduler& m_scheduler;
    QMap<QPair<QString, QString>, QByteArray> m_secrets;
    std::optional<SecretStoreError> m_failure;
    int m_callCount = 0;
};

} // namespace orvel
