/*
 * Swaps the process-wide usage reporter for one that keeps the raw text of each event, and
 * restores the former one on destruction. Events are added and read under one mutex, and events()
 * returns a copy. Recorders that overlap must end in reverse order, or an earlier one would be
 * reinstated wrongly.
 */
#pragma once

#include "OrvelCore/Usage.h"

#include <QStringList>

#include <memory>
#include <mutex>

namespace orvel::testsupport {

// Records the usage events sent while it lives, then puts the earlier reporter back.
class UsageRecorder final {
public:
    UsageRecorder()
        : m_previous(Usage::reporter())
        , m_reporter(std::make_shared<Reporter>()) {
        Usage::setReporter(m_reporter);
    }
    ~UsageRecorder() { Usage::setReporter(m_previous); }
    UsageRecorder(const UsageRecorder&) = delete;
    UsageRecorder& operator=(const UsageRecorder&) = delete;

    [[nodiscard]] QStringList events() const {
        const std::lock_guard lock(m_reporter->mutex);
        return m_reporter->events;
    }

private:
    struct Reporter final : UsageReporting {
        void send(UsageEvent event) override {
            const std::lock_guard lock(mutex);
            events.append(QString::fromLatin1(EnumCases<UsageEvent>::raw(event)));
        }
        mutable std::mutex mutex;
        QStringList events;
    };
    // Initialised before the constructor's body installs the new reporter, so it holds the former
    // one.
    std::shared_ptr<UsageReporting> m_previous;
    std::shared_ptr<Reporter> m_reporter;
};

} // namespace orvel::testsupport
