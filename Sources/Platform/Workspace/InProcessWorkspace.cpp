/*
 * Keeps a log of requests beside a queue of unanswered completions, so that a test decides when
 * and how each open ends. An open with the default handler adds to both lists, one with a chosen
 * application only to the log, so positions in the two need not match. Lookups read the public
 * tables and change nothing.
 */
#include "Platform/Workspace/InProcessWorkspace.h"

namespace orvel {

namespace {
QString withDesktopSuffix(const QString& identifier) {
    return identifier.endsWith(QLatin1StringView(".desktop"))
               ? identifier
               : identifier + QLatin1StringView(".desktop");
}
} // namespace

bool InProcessWorkspace::hasApplicationForScheme(const QString& scheme) const {
    // Only the query is lowercased, so the table must hold lowercase schemes: "HTTPS" finds
    // "https".
    return handledSchemes.contains(scheme.toLower());
}

std::optional<QString> InProcessWorkspace::applicationPath(const QString& identifier) const {
    const auto found = applications.constFind(withDesktopSuffix(identifier));
    if (found == applications.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

void InProcessWorkspace::open(const QUrl& url, const OpenConfiguration& configuration,
                              Completion completion) {
    m_requests.append({.urls = {url}, .application = std::nullopt, .configuration = configuration});
    m_pending.append(std::move(completion));
}

void InProcessWorkspace::open(const QList<QUrl>& urls, const QString& applicationPath,
                              const OpenConfiguration& configuration) {
    m_requests.append(
        {.urls = urls, .application = applicationPath, .configuration = configuration});
}

QList<QUrl> InProcessWorkspace::openedURLs() const {
    QList<QUrl> urls;
    for (const OpenRequest& request : m_requests) {
        urls.append(request.urls);
    }
    return urls;
}

bool InProcessWorkspace::completeNextOpen(bool succeeded) {
    if (m_pending.isEmpty()) {
        return false;
    }
    // Taken off the queue before it runs, so a completion may itself open or complete another. An
    // empty completion still uses up its turn and answers true.
    const Completion completion = m_pending.takeFirst();
    if (completion) {
        completion(succeeded);
    }
    return true;
}

} // namespace orvel
