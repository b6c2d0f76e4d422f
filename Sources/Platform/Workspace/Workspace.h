#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace orvel {

// How an opened application is presented.
struct OpenConfiguration {
    // Bring the application that opens the URL to the front.
    bool activates = true;
    // Let the desktop list the URL among recently used items.
    bool addsToRecentItems = false;

    friend bool operator==(const OpenConfiguration&, const OpenConfiguration&) = default;
};

// The desktop's applications as far as opening links goes: which application handles a URL
// scheme, where an application is, and opening URLs. Used on the interface thread.
class Workspace {
public:
    // Called once, on the interface thread, with whether the handler could be started.
    using Completion = std::function<void(bool succeeded)>;

    virtual ~Workspace() = default;

    // True when an installed application is the desktop's default handler for `scheme` URLs.
    [[nodiscard]] virtual bool hasApplicationForScheme(const QString& scheme) const = 0;

    // The installed application known by `identifier` (a desktop entry id such as
    // "firefox-esr.desktop"; the ".desktop" may be left out), as the path of its desktop entry.
    [[nodiscard]] virtual std::optional<QString>
    applicationPath(const QString& identifier) const = 0;

    // Opens `url` with the desktop's default handler for it. Returns at once.
    virtual void open(const QUrl& url, const OpenConfiguration& configuration,
                      Completion completion) = 0;

    // Opens `urls` with the application whose desktop entry is at `applicationPath`. Returns at
    // once; failures are not reported.
    virtual void open(const QList<QUrl>& urls, const QString& applicationPath,
                      const OpenConfiguration& configuration) = 0;
};

} // namespace orvel
