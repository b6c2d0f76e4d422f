#include "MeetingLinks/MeetingLauncher.h"

#include "OrvelBase/Logging.h"
#include "OrvelCore/Hashing.h"
#include "Platform/Workspace/Workspace.h"
#include "Platform/Workspace/XdgWorkspace.h"

#include <QHash>

namespace orvel {

ORVEL_LOGGING_CATEGORY(lcLauncher, "launcher")

namespace {

bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1StringView("http") || scheme == QLatin1StringView("https"));
}

bool isNativeMeetingLink(const QUrl& url) {
    const QString scheme = url.scheme();
    for (const std::string_view native : nativeMeetingSchemes) {
        if (scheme == QLatin1StringView(native.data(), static_cast<qsizetype>(native.size()))) {
            return url.isValid();
        }
    }
    return false;
}

const OpenConfiguration kConfiguration{.activates = true, .addsToRecentItems = false};

} // namespace

std::size_t qHash(const LaunchTarget& target, std::size_t seed) {
    seed = hashing::plain(seed, static_cast<int>(target.kind));
    seed = hashing::plain(seed, target.url);
    return hashing::optional(seed, target.bundleIdentifier, hashing::text);
}

SystemAppAvailability::SystemAppAvailability()
    : SystemAppAvailability(XdgWorkspace::shared()) {}

SystemAppAvailability::SystemAppAvailability(std::shared_ptr<const Workspace> workspace)
    : m_workspace(std::move(workspace)) {}

std::optional<QString> SystemAppAvailability::urlScheme(const QString& bundleIdentifier) {
    // The schemes the services' Linux applications register for their links.
    static const QHash<QString, QString> schemes{
        {QStringLiteral("us.zoom.xos"), QStringLiteral("zoommtg")},
        {QStringLiteral("com.microsoft.teams2"), QStringLiteral("msteams")},
        {QStringLiteral("com.hnc.Discord"), QStringLiteral("discord")},
        {QStringLiteral("com.skype.skype"), QStringLiteral("skype")},
    };
    const auto found = schemes.constFind(bundleIdentifier);
    if (found == schemes.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

bool SystemAppAvailability::isInstalled(const QString& bundleIdentifier) const {
    const std::optional<QString> scheme = urlScheme(bundleIdentifier);
    return scheme && m_workspace && m_workspace->hasApplicationForScheme(*scheme);
}

LaunchTarget resolveLaunchTarget(const DetectedLink& link, bool preferNativeApp,
                                 const AppAvailability& availability,
                                 const std::optional<QString>& browserBundleIdentifier) {
    if (preferNativeApp) {
        if (const std::optional<QString> bundle = nativeAppBundleIdentifier(link.provider);
            bundle && availability.isInstalled(*bundle)) {
            if (const std::optional<QUrl> native = nativeAppURL(link.provider, link.url)) {
                return LaunchTarget::nativeApp(*native, *bundle);
            }
        }
    }
    return LaunchTarget::browser(link.url, browserBundleIdentifier);
}

bool isOpenable(const LaunchTarget& target) {
    return target.kind == LaunchTarget::Kind::nativeApp ? isNativeMeetingLink(target.url)
                                                        : isWebLink(target.url);
}

MeetingLauncher::MeetingLauncher(std::shared_ptr<const AppAvailability> availability)
    : MeetingLauncher(std::move(availability), XdgWorkspace::shared()) {}

MeetingLauncher::MeetingLauncher(std::shared_ptr<const AppAvailability> availability,
                                 std::shared_ptr<Workspace> workspace)
    : m_availability(std::move(availability))
    , m_workspace(std::move(workspace)) {}

void MeetingLauncher::open(const DetectedLink& link, bool preferNativeApp,
                           const std::optional<QString>& browserBundleIdentifier) const {
    const LaunchTarget target =
        resolveLaunchTarget(link, preferNativeApp, *m_availability, browserBundleIdentifier);
    if (!isOpenable(target)) {
        qCWarning(lcLauncher, "bağlantı açılmadı: desteklenmeyen şema: %s",
                  qUtf8Printable(target.url.scheme()));
        return;
    }
    if (target.kind == LaunchTarget::Kind::nativeApp) {
        qCInfo(lcLauncher, "native uygulamada açılıyor: %s",
               qUtf8Printable(target.bundleIdentifier.value_or(QString())));
        const QUrl webURL = link.url;
        const std::weak_ptr<Workspace> workspace = m_workspace;
        m_workspace->open(target.url, kConfiguration, [workspace, webURL](bool succeeded) {
            const auto alive = workspace.lock();
            if (succeeded || !alive || !isWebLink(webURL)) {
                return;
            }
            alive->open(webURL, kConfiguration, {});
        });
        return;
    }
    if (target.bundleIdentifier) {
        if (const std::optional<QString> browser =
                m_workspace->applicationPath(*target.bundleIdentifier)) {
            qCInfo(lcLauncher, "belirli tarayıcıda açılıyor: %s",
                   qUtf8Printable(*target.bundleIdentifier));
            m_workspace->open(QList<QUrl>{target.url}, *browser, kConfiguration);
            return;
        }
    }
    qCInfo(lcLauncher, "varsayılan tarayıcıda açılıyor");
    m_workspace->open(target.url, kConfiguration, {});
}

} // namespace orvel
