#pragma once

#include "MeetingLinks/LinkDetection.h"

#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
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
// browser, and links in the native schemes of the meeting services for an application.
[[nodiscard]] bool isOpenable(const LaunchTarget& target);

// Why a meeting link did not open.
enum class LaunchFailure {
    // Neither a web link nor a native link of a meeting service: never handed to the desktop.
    unsupportedLink,
    // A native link without a web address whose application is not installed.
    noApplication,
    // The desktop could not start a handler for the link (nor for its web address).
    openFailed,
};

// The short text that tells the user a join did not open, in the interface language.
[[nodiscard]] QString failureMessage(LaunchFailure failure);

using LaunchResult = std::expected<void, LaunchFailure>;
// Called once with the outcome of an open, on the interface thread; a link that is refused is
// answered before open returns.
using LaunchCompletion = std::function<void(LaunchResult)>;

// Opens meeting links in the service's application or a browser. Holds no state of its own;
// copies behave alike. Used on the interface thread.
class MeetingLauncher final {
public:
    MeetingLauncher(std::shared_ptr<const AppAvailability> availability,
                    std::shared_ptr<Workspace> workspace);

    // Starts opening the link and returns at once; `completion` learns how it went. A native
    // open that fails falls back to the web link in the default browser. Web links (http,
    // https) open in the application or browser as resolveLaunchTarget chooses. A native link
    // of a meeting service ("zoommtg://…") is opened through its web address where one can be
    // derived (so that the choice of application or browser applies to it as to a web link),
    // else as it is when the desktop has a handler for its scheme. Nothing else is ever opened:
    // an invitation must not be able to start arbitrary handlers.
    void open(const DetectedLink& link, bool preferNativeApp = true,
              const std::optional<QString>& browserBundleIdentifier = std::nullopt,
              LaunchCompletion completion = {}) const;

    // Whether open would hand the link to the desktop at all: a web link, or a native link with
    // a web address or with an installed handler. Join actions are offered only for these.
    [[nodiscard]] bool canOpen(const DetectedLink& link) const;

    [[nodiscard]] const AppAvailability& availability() const { return *m_availability; }

private:
    [[nodiscard]] std::expected<LaunchTarget, LaunchFailure>
    chooseTarget(const DetectedLink& link, bool preferNativeApp,
                 const std::optional<QString>& browserBundleIdentifier) const;

    std::shared_ptr<const AppAvailability> m_availability;
    std::shared_ptr<Workspace> m_workspace;
};

} // namespace orvel
