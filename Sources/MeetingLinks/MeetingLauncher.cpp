/*
 * Decides how a detected link is opened, hands it to the desktop and reports the outcome.
 * MeetingLauncher first has chooseTarget pick an application or a browser, or a reason to refuse,
 * then checks the pick with isOpenable before the workspace sees it. A failed application open
 * gets one more try through the link's web address. The scheme checks act as a gate in front of
 * the desktop, so a new kind of link has to pass both the choice and the check.
 */
#include "MeetingLinks/MeetingLauncher.h"

#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Hashing.h"
#include "Platform/Workspace/Workspace.h"

#include <QHash>

namespace orvel {

namespace {

constexpr const char* kModule = "MeetingLinks";

bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1StringView("http") || scheme == QLatin1StringView("https"));
}

bool hasNativeMeetingScheme(const QUrl& url) {
    const QString scheme = url.scheme();
    for (const std::string_view native : nativeMeetingSchemes) {
        // The length is passed along because a string_view need not end in a null character.
        if (scheme == QLatin1StringView(native.data(), static_cast<qsizetype>(native.size()))) {
            return url.isValid();
        }
    }
    return false;
}

// The web address a link falls back to when its application does not open it.
std::optional<QUrl> webAddress(const QUrl& url) {
    if (isWebLink(url)) {
        return url;
    }
    return webURLForNativeLink(url);
}

void report(const LaunchCompletion& completion, LaunchResult result) {
    // Callers may leave the completion out, and calling an empty std::function throws.
    if (completion) {
        completion(result);
    }
}

const OpenConfiguration kConfiguration{.activates = true, .addsToRecentItems = false};

} // namespace

QString failureMessage(LaunchFailure failure) {
    switch (failure) {
    case LaunchFailure::unsupportedLink:
        return localized(kModule, QStringLiteral("Bu bağlantı açılamıyor"));
    case LaunchFailure::noApplication:
        return localized(kModule, QStringLiteral("Toplantının uygulaması yüklü değil"));
    case LaunchFailure::openFailed:
        // Leaves the switch for the general message below, which also answers a value outside the
        // enumeration. With no default label, compilers can warn when a new failure has no case.
        break;
    }
    return localized(kModule, QStringLiteral("Toplantı bağlantısı açılamadı"));
}

std::size_t qHash(const LaunchTarget& target, std::size_t seed) {
    seed = hashing::plain(seed, static_cast<int>(target.kind));
    seed = hashing::plain(seed, target.url);
    return hashing::optional(seed, target.bundleIdentifier, hashing::text);
}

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
    // The lookup is case-sensitive. An identifier that is not in the table has no scheme, so
    // isInstalled answers false for it without asking the desktop.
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
    // The application is chosen only if it is preferred, known for the service, installed and able
    // to take this link in native form; if one of these fails, the browser target below is used.
    // The chosen browser is not part of a native target, so it plays no role if the application
    // fails to open.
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
    // The kind decides which schemes pass: an https address marked as nativeApp is refused, and so
    // is a native link marked as browser.
    return target.kind == LaunchTarget::Kind::nativeApp ? hasNativeMeetingScheme(target.url)
                                                        : isWebLink(target.url);
}

// The availability object is dereferenced without a check, here in the class and through its
// accessor, so it must not be null. open likewise needs a workspace for any link it does not
// refuse.
MeetingLauncher::MeetingLauncher(std::shared_ptr<const AppAvailability> availability,
                                 std::shared_ptr<Workspace> workspace)
    : m_availability(std::move(availability))
    , m_workspace(std::move(workspace)) {}

std::expected<LaunchTarget, LaunchFailure>
MeetingLauncher::chooseTarget(const DetectedLink& link, bool preferNativeApp,
                              const std::optional<QString>& browserBundleIdentifier) const {
    // The order matters: web links first, then native links that have a web address, and only then
    // native links as they stand. Checking for a handler earlier would open a native link directly
    // and ignore the caller's choice of application or browser.
    if (isWebLink(link.url)) {
        return resolveLaunchTarget(link, preferNativeApp, *m_availability, browserBundleIdentifier);
    }
    if (const std::optional<QUrl> web = webURLForNativeLink(link.url)) {
        // The service is worked out again from the web address, so that the application lookup
        // fits the address being opened; the source is carried over.
        const DetectedLink webLink{
            .url = *web, .provider = meetingProviderFor(*web), .source = link.source};
        return resolveLaunchTarget(webLink, preferNativeApp, *m_availability,
                                   browserBundleIdentifier);
    }
    if (!isNativeMeetingLink(link.url)) {
        return std::unexpected(LaunchFailure::unsupportedLink);
    }
    if (m_workspace && m_workspace->hasApplicationForScheme(link.url.scheme())) {
        const MeetingProvider provider = meetingProviderFor(link.url);
        // For a service without a known application identifier, the scheme stands in for it. open
        // uses the identifier of a native target only in its log line.
        return LaunchTarget::nativeApp(
            link.url, nativeAppBundleIdentifier(provider).value_or(link.url.scheme()));
    }
    return std::unexpected(LaunchFailure::noApplication);
}

bool MeetingLauncher::canOpen(const DetectedLink& link) const {
    // Follows the same steps as chooseTarget without building a target, so a change to the rules
    // there has to be made here too. The preference for an application plays no part, since a web
    // link has the browser to go to.
    if (isWebLink(link.url)) {
        return true;
    }
    if (webURLForNativeLink(link.url)) {
        return true;
    }
    return isNativeMeetingLink(link.url) && m_workspace &&
           m_workspace->hasApplicationForScheme(link.url.scheme());
}

void MeetingLauncher::open(const DetectedLink& link, bool preferNativeApp,
                           const std::optional<QString>& browserBundleIdentifier,
                           LaunchCompletion completion) const {
    const std::expected<LaunchTarget, LaunchFailure> chosen =
        chooseTarget(link, preferNativeApp, browserBundleIdentifier);
    if (!chosen || !isOpenable(*chosen)) {
        // A target that was chosen but fails isOpenable carries no error of its own and is
        // reported as unsupported.
        const LaunchFailure failure = chosen ? LaunchFailure::unsupportedLink : chosen.error();
        if (failure == LaunchFailure::noApplication) {
            // Only the scheme is logged, as the rest of a meeting link can hold its identifier and
            // passcode.
            qCWarning(lcLauncher, "bağlantı açılmadı: uygulama yüklü değil: %s",
                      qUtf8Printable(link.url.scheme()));
        } else {
            qCWarning(lcLauncher, "bağlantı açılmadı: desteklenmeyen şema: %s",
                      qUtf8Printable(link.url.scheme()));
        }
        report(completion, std::unexpected(failure));
        return;
    }
    const LaunchTarget& target = *chosen;
    if (target.kind == LaunchTarget::Kind::nativeApp) {
        qCInfo(lcLauncher, "native uygulamada açılıyor: %s",
               qUtf8Printable(target.bundleIdentifier.value_or(QString())));
        // Taken from the original link, since the target now holds the native form. It is empty
        // for a native link without a web address, and then the first failure is final. The
        // callback holds copies because it may run after open has returned, and a weak pointer so
        // that it does not keep the workspace alive.
        const std::optional<QUrl> webURL = webAddress(link.url);
        const std::weak_ptr<Workspace> workspace = m_workspace;
        m_workspace->open(target.url, kConfiguration,
                          [workspace, webURL, completion = std::move(completion)](bool succeeded) {
                              if (succeeded) {
                                  report(completion, {});
                                  return;
                              }
                              const auto alive = workspace.lock();
                              if (!alive || !webURL) {
                                  qCWarning(lcLauncher, "bağlantı açılamadı");
                                  report(completion, std::unexpected(LaunchFailure::openFailed));
                                  return;
                              }
                              // This second try names no browser, so the default one is used even
                              // if the caller chose another. Its result is final and is what the
                              // completion gets.
                              alive->open(*webURL, kConfiguration, [completion](bool opened) {
                                  if (!opened) {
                                      qCWarning(lcLauncher, "bağlantı açılamadı");
                                  }
                                  report(completion,
                                         opened ? LaunchResult{}
                                                : std::unexpected(LaunchFailure::openFailed));
                              });
                          });
        return;
    }
    if (target.bundleIdentifier) {
        // If the chosen browser cannot be found, control falls through to the default browser
        // instead of failing.
        if (const std::optional<QString> browser =
                m_workspace->applicationPath(*target.bundleIdentifier)) {
            qCInfo(lcLauncher, "belirli tarayıcıda açılıyor: %s",
                   qUtf8Printable(*target.bundleIdentifier));
            // The desktop reports nothing back for an open with a chosen application.
            m_workspace->open(QList<QUrl>{target.url}, *browser, kConfiguration);
            // Success here means only that the link was handed over, and the completion runs
            // before open returns.
            report(completion, {});
            return;
        }
    }
    qCInfo(lcLauncher, "varsayılan tarayıcıda açılıyor");
    // The completion can still be moved here, because the native branch that also moves it has
    // already returned.
    m_workspace->open(target.url, kConfiguration,
                      [completion = std::move(completion)](bool opened) {
                          if (!opened) {
                              qCWarning(lcLauncher, "bağlantı açılamadı");
                          }
                          report(completion, opened ? LaunchResult{}
                                                    : std::unexpected(LaunchFailure::openFailed));
                      });
}

} // namespace orvel
