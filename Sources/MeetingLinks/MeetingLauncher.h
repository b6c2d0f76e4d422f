#pragma once

#include "MeetingLinks/LinkDetection.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace orvel {

class Workspace;

// Where a meeting link is opened.
struct LaunchTarget {
    enum class Kind { nativeApp, browser };

    Kind kind = Kind::browser;
    QUrl url;
    // nativeApp: the service application's bundle identifier; browser: the chosen browser, if any.
    std::optional<QString> bundleIdentifier;

    static LaunchTarget nativeApp(QUrl url, QString bundleIdentifier) {
        return {Kind::nativeApp, std::move(url), std::move(bundleIdentifier)};
    }
    static LaunchTarget browser(QUrl url, std::optional<QString> browserBundleIdentifier) {
        return {Kind::browser, std::move(url), std::move(browserBundleIdentifier)};
    }

    friend bool operator==(const LaunchTarget&, const LaunchTarget&) = default;
};
std::size_t qHash(const LaunchTarget& target, std::size_t seed = 0);

// Whether a meeting service's desktop application is installed.
class AppAvailability {
public:
    virtual ~AppAvailability() = default;
    [[nodiscard]] virtual bool isInstalled(const QString& bundleIdentifier) const = 0;
};

// Asks the desktop: a service's application counts as installed when it is the default handler
// of the URL scheme its native links use ("zoommtg" for Zoom, "msteams" for Teams, and so on).
// Applications without a URL scheme on this desktop are never installed.
class SystemAppAvailability final : public AppAvailability {
public:
    SystemAppAvailability();
    explicit SystemAppAvailability(std::shared_ptr<const Workspace> workspace);
    [[nodiscard]] bool isInstalled(const QString& bundleIdentifier) const override;

    // The URL scheme by which the desktop finds an application.
    [[nodiscard]] static std::optional<QString> urlScheme(const QString& bundleIdentifier);

private:
    std::shared_ptr<const Workspace> m_workspace;
};

// The native application when preferred, installed and the link has a native form; otherwise
// the browser (the given one, if any).
[[nodiscard]] LaunchTarget
resolveLaunchTarget(const DetectedLink& link, bool preferNativeApp,
                    const AppAvailability& availability,
                    const std::optional<QString>& browserBundleIdentifier);

// True for what may be handed to the system opener: web links (http, https with a host) for a
// browser, and the native links this module builds itself for an application.
[[nodiscard]] bool isOpenable(const LaunchTarget& target);

// Opens meeting links in the service's application or a browser. Holds no state of its own;
// copies behave alike. Used on the interface thread.
class MeetingLauncher final {
public:
    explicit MeetingLauncher(std::shared_ptr<const AppAvailability> availability);
    MeetingLauncher(std::shared_ptr<const AppAvailability> availability,
                    std::shared_ptr<Workspace> workspace);

    // Starts opening the link and returns at once. A native open that fails falls back to the
    // web link in the default browser. Links of other schemes than http and https are never
    // opened: an invitation must not be able to start arbitrary handlers.
    void open(const DetectedLink& link, bool preferNativeApp = true,
              const std::optional<QString>& browserBundleIdentifier = std::nullopt) const;

    [[nodiscard]] const AppAvailability& availability() const { return *m_availability; }

private:
    std::shared_ptr<const AppAvailability> m_availability;
    std::shared_ptr<Workspace> m_workspace;
};

} // namespace orvel
