#pragma once

#include "Platform/Workspace/Workspace.h"

#include <QHash>
#include <QSet>

namespace orvel {

// A workspace for tests: answers from tables the test fills and records every open. Opens with
// the default handler stay pending until the test completes them.
class InProcessWorkspace final : public Workspace {
public:
    struct OpenRequest {
        QList<QUrl> urls;
        // The desktop entry path for an open with a chosen application; none for the default
        // handler.
        std::optional<QString> application;
        OpenConfiguration configuration;
    };

    // Schemes that have an installed handler.
    QSet<QString> handledSchemes;
    // Installed applications: identifier (with ".desktop") to desktop entry path.
    QHash<QString, QString> applications;

    [[nodiscard]] bool hasApplicationForScheme(const QString& scheme) const override;
    [[nodiscard]] std::optional<QString> applicationPath(const QString& identifier) const override;
    void open(const QUrl& url, const OpenConfiguration& configuration,
              Completion completion) override;
    void open(const QList<QUrl>& urls, const QString& applicationPath,
              const OpenConfiguration& configuration) override;

    [[nodiscard]] const QList<OpenRequest>& requests() const { return m_requests; }
    // Every URL opened so far, in order.
    [[nodiscard]] QList<QUrl> openedURLs() const;
    // Answers the oldest pending default-handler open; false when none is pending.
    bool completeNextOpen(bool succeeded);
    [[nodiscard]] qsizetype pendingCompletions() const { return m_pending.size(); }

private:
    QList<OpenRequest> m_requests;
    QList<Completion> m_pending;
};

} // namespace orvel
