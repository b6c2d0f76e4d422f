/*
 * Two links of a usage-reporting chain: one forwards an event's text to the analytics client if a
 * predicate allows it, the other writes the text to a descriptor and passes the event to the
 * reporter it wraps. start() sets up the client separately from send(), which doesn't check that
 * it ran.
 */
#include "App/UsageReporters.h"

#include "App/UsageAnalyticsClient.h"

#include <QByteArray>

#include <cerrno>
#include <unistd.h>

namespace orvel {

AnalyticsUsageReporter::AnalyticsUsageReporter(std::function<bool()> isEnabled)
    : AnalyticsUsageReporter(std::move(isEnabled), UsageAnalyticsClient::shared()) {}

AnalyticsUsageReporter::AnalyticsUsageReporter(std::function<bool()> isEnabled,
                                               UsageAnalyticsClient& client)
    : m_isEnabled(std::move(isEnabled))
    , m_client(client) {}

bool AnalyticsUsageReporter::start(bool isEnabled) {
    return start(isEnabled, UsageAnalyticsClient::shared());
}

bool AnalyticsUsageReporter::start(bool isEnabled, UsageAnalyticsClient& client) {
    const std::optional<QString> configuration = client.configurationFile();
    if (!configuration) {
        return false;
    }
    client.configure(*configuration);
    client.setCollectionEnabled(isEnabled);
    return true;
}

void AnalyticsUsageReporter::send(UsageEvent event) {
    // An empty predicate counts as switched off.
    if (!m_isEnabled || !m_isEnabled()) {
        return;
    }
    m_client.logEvent(rawText(event));
}

// A null reporter is replaced by a silent one, so send() can call it unconditionally.
EchoingUsageReporter::EchoingUsageReporter(std::shared_ptr<UsageReporting> wrapped,
                                           int fileDescriptor)
    : m_wrapped(wrapped ? std::move(wrapped) : std::make_shared<SilentUsageReporter>())
    , m_fileDescriptor(fileDescriptor) {}

void EchoingUsageReporter::send(UsageEvent event) {
    const QByteArray line = QByteArrayLiteral("olay: ") + rawText(event).toUtf8() + '\n';
    // One write per line, so that lines of several threads never interleave.
    ssize_t written = -1;
    // Only an interrupted write is repeated; after another error the event still goes on to the
    // wrapped reporter.
    do {
        written = ::write(m_fileDescriptor, line.constData(), size_t(line.size()));
    } while (written < 0 && errno == EINTR);
    m_wrapped->send(event);
}

} // namespace orvel
