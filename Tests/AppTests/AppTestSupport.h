#pragma once

#include "App/UsageAnalyticsClient.h"
#include "OrvelCore/Usage.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace orvel::testsupport {

// An analytics client that records every call made to it: "configure <file>", "collection on"
// or "collection off", "event <name>". It is configured when `file` holds one.
class RecordingAnalyticsClient final : public UsageAnalyticsClient {
public:
    std::optional<QString> file;
    QStringList calls;

    [[nodiscard]] std::optional<QString> configurationFile() const override { return file; }
    void configure(const QString& path) override {
        calls.append(QStringLiteral("configure ") + path);
    }
    void setCollectionEnabled(bool enabled) override {
        calls.append(QStringLiteral("collection ") + QLatin1StringView(enabled ? "on" : "off"));
    }
    void logEvent(const QString& name) override { calls.append(QStringLiteral("event ") + name); }
};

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

// Records the NotificationClosed signals one notification service sends on a bus, with the
// moment each arrived.
class NotificationClosedRecorder final : public QObject {
    Q_OBJECT

public:
    struct Closed {
        uint id = 0;
        uint reason = 0;
        QDateTime at;
    };

    // `service` is the service's unique name on `bus`.
    NotificationClosedRecorder(QDBusConnection bus, const QString& service);

    [[nodiscard]] bool isListening() const { return m_listening; }
    [[nodiscard]] const QList<Closed>& closed() const { return m_closed; }

private slots:
    void onClosed(uint id, uint reason);

private:
    bool m_listening = false;
    QList<Closed> m_closed;
};

} // namespace orvel::testsupport
