#pragma once

#include "OrvelCore/Usage.h"

#include <QStringList>

#include <memory>
#include <mutex>

namespace orvel::testsupport {

// Records usage events by name (from any thread), all but the meeting model's own reports.
class RecordingUsageReporter final : public UsageReporting {
public:
    void send(UsageEvent event) override;
    [[nodiscard]] QStringList events() const;

private:
    mutable std::mutex m_mutex;
    QStringList m_events;
};

// Installs a recording reporter as the process's usage reporter while it lives.
class UsageRecording final {
public:
    UsageRecording();
    ~UsageRecording();
    UsageRecording(const UsageRecording&) = delete;
    UsageRecording& operator=(const UsageRecording&) = delete;

    [[nodiscard]] QStringList events() const { return m_reporter->events(); }
    [[nodiscard]] const std::shared_ptr<RecordingUsageReporter>& reporter() const {
        return m_reporter;
    }

private:
    std::shared_ptr<RecordingUsageReporter> m_reporter;
    std::shared_ptr<UsageReporting> m_previous;
};

} // namespace orvel::testsupport
