#include "MeetingLinks/MeetingLauncher.h"
#include "Platform/Workspace/InProcessWorkspace.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace orvel;

namespace {

class InstalledApps final : public AppAvailability {
public:
    explicit InstalledApps(QSet<QString> installed)
        : m_installed(std::move(installed)) {}
    bool isInstalled(const QString& bundleIdentifier) const override {
        ++queries;
        return m_installed.contains(bundleIdentifier);
    }
    mutable int queries = 0;

private:
    QSet<QString> m_installed;
};

DetectedLink link(const char* url, MeetingProvider provider) {
    return {.url = QUrl(QString::fromUtf8(url)), .provider = provider, .source = LinkSource::notes};
}

const QString kZoom = QStringLiteral("us.zoom.xos");
const QString kTeams = QStringLiteral("com.microsoft.teams2");
const QString kWebex = QStringLiteral("Cisco-Systems.Spark");

struct ResolveCase {
    const char* name;
    DetectedLink link;
    bool preferNative;
    QSet<QString> installed;
    LaunchTarget expected;
};

class ResolveLaunchTargetTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveLaunchTargetTest, ChoosesTheTarget) {
    const ResolveCase& c = GetParam();
    const InstalledApps apps(c.installed);
    const LaunchTarget target = resolveLaunchTarget(c.link, c.preferNative, apps, std::nullopt);
    EXPECT_EQ(target, c.expected) << target.url.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveLaunchTargetTest,
    ::testing::Values(
        ResolveCase{"zoomInstalled",
                    link("https://zoom.us/j/42?pwd=p", MeetingProvider::zoom),
                    true,
                    {kZoom},
                    LaunchTarget::nativeApp(
                        QUrl(QStringLiteral("zoommtg://zoom.us/join?confno=42&pwd=p")), kZoom)},
        ResolveCase{
            "zoomNotInstalled",
            link("https://zoom.us/j/42", MeetingProvider::zoom),
            true,
            {},
            LaunchTarget::browser(QUrl(QStringLiteral("https://zoom.us/j/42")), std::nullopt)},
        ResolveCase{
            "zoomPersonalRoom",
            link("https://zoom.us/my/ayse", MeetingProvider::zoom),
            true,
            {kZoom},
            LaunchTarget::browser(QUrl(QStringLiteral("https://zoom.us/my/ayse")), std::nullopt)},
        ResolveCase{
            "nativeNotPreferred",
            link("https://zoom.us/j/42", MeetingProvider::zoom),
            false,
            {kZoom},
            LaunchTarget::browser(QUrl(QStringLiteral("https://zoom.us/j/42")), std::nullopt)},
        ResolveCase{
            "teamsInstalled",
            link("https://teams.microsoft.com/l/meetup-join/1", MeetingProvider::microsoftTeams),
            true,
            {kTeams},
            LaunchTarget::nativeApp(
                QUrl(QStringLiteral("msteams://teams.microsoft.com/l/meetup-join/1")), kTeams)},
        ResolveCase{
            "meetHasNoApplication",
            link("https://meet.google.com/abc-defg-hij", MeetingProvider::googleMeet),
            true,
            {kZoom, kTeams},
            LaunchTarget::browser(QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij")),
                                  std::nullopt)},
        ResolveCase{"webexHasNoNativeLink",
                    link("https://acme.webex.com/meet/x", MeetingProvider::webex),
                    true,
                    {kWebex},
                    LaunchTarget::browser(QUrl(QStringLiteral("https://acme.webex.com/meet/x")),
                                          std::nullopt)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResolveLaunchTargetTest, AsksAvailabilityOnlyForServicesWithAnApplication) {
    const InstalledApps apps({});
    (void)resolveLaunchTarget(
        link("https://meet.google.com/abc-defg-hij", MeetingProvider::googleMeet), true, apps,
        QStringLiteral("firefox"));
    EXPECT_EQ(apps.queries, 0);
    const LaunchTarget target =
        resolveLaunchTarget(link("https://meet.jit.si/x", MeetingProvider::jitsi), true, apps,
                            QStringLiteral("firefox"));
    EXPECT_EQ(target.bundleIdentifier, QStringLiteral("firefox"));
}

class MeetingLauncherTest : public ::testing::Test {
protected:
    MeetingLauncher launcher(QSet<QString> installed) {
        return MeetingLauncher(std::make_shared<InstalledApps>(std::move(installed)), workspace);
    }
    std::shared_ptr<InProcessWorkspace> workspace = std::make_shared<InProcessWorkspace>();
};

TEST_F(MeetingLauncherTest, OpensNativeLinkActivatedAndNotInRecentItems) {
    launcher({kZoom}).open(link("https://zoom.us/j/42", MeetingProvider::zoom));
    ASSERT_EQ(workspace->requests().size(), 1);
    const auto& request = workspace->requests().first();
    EXPECT_EQ(request.urls, QList<QUrl>{QUrl(QStringLiteral("zoommtg://zoom.us/join?confno=42"))});
    EXPECT_FALSE(request.application);
    EXPECT_EQ(request.configuration,
              (OpenConfiguration{.activates = true, .addsToRecentItems = false}));
}

TEST_F(MeetingLauncherTest, FailedNativeOpenFallsBackToTheWebLinkInTheDefaultBrowser) {
    workspace->applications.insert(QStringLiteral("firefox.desktop"),
                                   QStringLiteral("/apps/firefox.desktop"));
    launcher({kTeams}).open(
        link("https://teams.microsoft.com/l/meetup-join/1", MeetingProvider::microsoftTeams), true,
        QStringLiteral("firefox"));
    ASSERT_TRUE(workspace->completeNextOpen(false));
    ASSERT_EQ(workspace->requests().size(), 2);
    EXPECT_EQ(workspace->requests()[1].urls,
              QList<QUrl>{QUrl(QStringLiteral("https://teams.microsoft.com/l/meetup-join/1"))});
    EXPECT_FALSE(workspace->requests()[1].application);
}

TEST_F(MeetingLauncherTest, SuccessfulNativeOpenOpensNothingElse) {
    launcher({kZoom}).open(link("https://zoom.us/j/42", MeetingProvider::zoom));
    ASSERT_TRUE(workspace->completeNextOpen(true));
    EXPECT_EQ(workspace->requests().size(), 1);
}

TEST_F(MeetingLauncherTest, ChosenBrowserWhenInstalledElseDefault) {
    workspace->applications.insert(QStringLiteral("firefox-esr.desktop"),
                                   QStringLiteral("/apps/firefox-esr.desktop"));
    const DetectedLink meet =
        link("https://meet.google.com/abc-defg-hij", MeetingProvider::googleMeet);
    launcher({}).open(meet, true, QStringLiteral("firefox-esr"));
    launcher({}).open(meet, true, QStringLiteral("chromium"));
    ASSERT_EQ(workspace->requests().size(), 2);
    EXPECT_EQ(workspace->requests()[0].application, QStringLiteral("/apps/firefox-esr.desktop"));
    EXPECT_EQ(workspace->requests()[0].urls, QList<QUrl>{meet.url});
    EXPECT_FALSE(workspace->requests()[1].application);
    EXPECT_EQ(workspace->requests()[1].urls, QList<QUrl>{meet.url});
}

TEST_F(MeetingLauncherTest, OnlyWebLinksAndOwnNativeLinksReachTheOpener) {
    // Callers may hand over any link, so anything may arrive here.
    const DetectedLink hostile[] = {
        link("file:///home/ayse/.ssh/id_rsa", MeetingProvider::unknown),
        link("smb://attacker.example/share", MeetingProvider::unknown),
        link("javascript:alert(1)", MeetingProvider::unknown),
        link("zoommtg://zoom.us/join?action=start", MeetingProvider::zoom),
        link("ms-settings://zoom.us/my/room", MeetingProvider::zoom),
        link("vscode://zoom.us/j/1?cmd=x", MeetingProvider::zoom),
        link("https:///nohost", MeetingProvider::unknown),
    };
    for (const DetectedLink& candidate : hostile) {
        launcher({kZoom}).open(candidate);
        launcher({}).open(candidate, false);
    }
    EXPECT_TRUE(workspace->requests().isEmpty())
        << workspace->openedURLs().first().toString().toStdString();

    // A service's native link goes through its web address: the application gets a link built
    // from the meeting alone, and when that fails the browser gets the web address, never the
    // native link as it was written.
    launcher({kTeams}).open(
        link("msteams://teams.microsoft.com/l/meetup-join/1", MeetingProvider::microsoftTeams));
    launcher({kZoom}).open(link("zoommtg://zoom.us/join?confno=1&cmd=x", MeetingProvider::zoom));
    ASSERT_EQ(workspace->requests().size(), 2);
    EXPECT_EQ(workspace->requests()[0].urls.first(),
              QUrl(QStringLiteral("msteams://teams.microsoft.com/l/meetup-join/1")));
    EXPECT_EQ(workspace->requests()[1].urls.first(),
              QUrl(QStringLiteral("zoommtg://zoom.us/join?confno=1")));
    workspace->completeNextOpen(false);
    workspace->completeNextOpen(false);
    EXPECT_EQ(workspace->openedURLs().mid(2),
              (QList<QUrl>{QUrl(QStringLiteral("https://teams.microsoft.com/l/meetup-join/1")),
                           QUrl(QStringLiteral("https://zoom.us/j/1"))}));
}

// The outcomes of the opens a test starts, in the order they were reported.
struct Outcomes {
    LaunchCompletion completion() {
        return [this](LaunchResult result) { results.append(result); };
    }
    QList<LaunchResult> results;
};

struct NativeLinkCase {
    const char* name;
    const char* url;
    QSet<QString> handledSchemes;
    bool preferNative;
    // What reaches the opener; none when the launcher refuses the link with `failure`.
    const char* opened;
    std::optional<LaunchFailure> failure;
};

class NativeLinkTest : public ::testing::TestWithParam<NativeLinkCase> {};

// Native links as calendars hand them over, with and without a desktop handler for their scheme:
// the launcher asks the desktop (as the running system does, through the workspace).
TEST_P(NativeLinkTest, OpensThroughTheWebAddressOrTheHandlerElseRefuses) {
    const NativeLinkCase& c = GetParam();
    auto workspace = std::make_shared<InProcessWorkspace>();
    workspace->handledSchemes = c.handledSchemes;
    const MeetingLauncher launcher(std::make_shared<SystemAppAvailability>(workspace), workspace);
    const QUrl url(QString::fromUtf8(c.url));
    const DetectedLink native{
        .url = url, .provider = meetingProviderFor(url), .source = LinkSource::eventURL};
    Outcomes outcomes;

    EXPECT_EQ(launcher.canOpen(native), !c.failure);
    launcher.open(native, c.preferNative, std::nullopt, outcomes.completion());

    if (c.failure) {
        EXPECT_TRUE(workspace->requests().isEmpty());
        ASSERT_EQ(outcomes.results.size(), 1);
        EXPECT_EQ(outcomes.results.first(), std::unexpected(*c.failure));
        return;
    }
    EXPECT_EQ(workspace->openedURLs(), QList<QUrl>{QUrl(QString::fromUtf8(c.opened))});
    EXPECT_TRUE(outcomes.results.isEmpty());
    ASSERT_TRUE(workspace->completeNextOpen(true));
    EXPECT_EQ(outcomes.results, QList<LaunchResult>{LaunchResult{}});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NativeLinkTest,
    ::testing::Values(NativeLinkCase{"zoomJoinWithoutHandler",
                                     "zoommtg://zoom.us/join?confno=123456789",
                                     {},
                                     true,
                                     "https://zoom.us/j/123456789",
                                     std::nullopt},
                      NativeLinkCase{"zoomJoinWithPasscodeWithoutHandler",
                                     "zoommtg://acme.zoom.us/join?confno=42&pwd=a%2Bb",
                                     {},
                                     true,
                                     "https://acme.zoom.us/j/42?pwd=a%2Bb",
                                     std::nullopt},
                      NativeLinkCase{"zoomJoinWithHandler",
                                     "zoommtg://zoom.us/join?confno=42&pwd=p&uname=x",
                                     {QStringLiteral("zoommtg")},
                                     true,
                                     "zoommtg://zoom.us/join?confno=42&pwd=p",
                                     std::nullopt},
                      NativeLinkCase{"zoomJoinWithHandlerBrowserPreferred",
                                     "zoommtg://zoom.us/join?confno=42",
                                     {QStringLiteral("zoommtg")},
                                     false,
                                     "https://zoom.us/j/42",
                                     std::nullopt},
                      NativeLinkCase{"teamsWithoutHandler",
                                     "msteams:/l/meetup-join/1",
                                     {},
                                     true,
                                     "https://teams.microsoft.com/l/meetup-join/1",
                                     std::nullopt},
                      NativeLinkCase{"noWebFormWithHandler",
                                     "zoommtg://zoom.us/start?confno=1",
                                     {QStringLiteral("zoommtg")},
                                     true,
                                     "zoommtg://zoom.us/start?confno=1",
                                     std::nullopt},
                      NativeLinkCase{"noWebFormWithHandlerBrowserPreferred",
                                     "discord://discord.com/channels/1/2",
                                     {QStringLiteral("discord")},
                                     false,
                                     "discord://discord.com/channels/1/2",
                                     std::nullopt},
                      NativeLinkCase{"noWebFormWithoutHandler",
                                     "zoommtg://zoom.us/start?confno=1",
                                     {},
                                     true,
                                     nullptr,
                                     LaunchFailure::noApplication},
                      NativeLinkCase{"handlerOfAnotherScheme",
                                     "discord://discord.com/channels/1/2",
                                     {QStringLiteral("zoommtg"), QStringLiteral("msteams")},
                                     true,
                                     nullptr,
                                     LaunchFailure::noApplication},
                      NativeLinkCase{"nativeSchemeOnAnotherHost",
                                     "zoommtg://evil.example/join?confno=1",
                                     {QStringLiteral("zoommtg")},
                                     true,
                                     nullptr,
                                     LaunchFailure::unsupportedLink},
                      NativeLinkCase{"otherSchemeWithHandler",
                                     "vscode://zoom.us/j/1?cmd=x",
                                     {QStringLiteral("vscode"), QStringLiteral("zoommtg")},
                                     true,
                                     nullptr,
                                     LaunchFailure::unsupportedLink},
                      NativeLinkCase{"fileWithHandler",
                                     "smb://198.51.100.7/share/x",
                                     {QStringLiteral("smb")},
                                     true,
                                     nullptr,
                                     LaunchFailure::unsupportedLink}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeetingLauncherTest, CompletionReportsEachOpenOnce) {
    workspace->applications.insert(QStringLiteral("firefox.desktop"),
                                   QStringLiteral("/apps/firefox.desktop"));
    const DetectedLink meet =
        link("https://meet.google.com/abc-defg-hij", MeetingProvider::googleMeet);
    const DetectedLink zoom = link("https://zoom.us/j/42", MeetingProvider::zoom);
    const LaunchResult opened;
    const LaunchResult failed = std::unexpected(LaunchFailure::openFailed);

    // The default browser answers through the workspace.
    Outcomes browser;
    launcher({}).open(meet, true, std::nullopt, browser.completion());
    launcher({}).open(meet, true, std::nullopt, browser.completion());
    EXPECT_TRUE(browser.results.isEmpty());
    workspace->completeNextOpen(true);
    workspace->completeNextOpen(false);
    EXPECT_EQ(browser.results, (QList<LaunchResult>{opened, failed}));

    // A chosen browser reports nothing back; handing the link over is all there is to know.
    Outcomes chosen;
    launcher({}).open(meet, true, QStringLiteral("firefox"), chosen.completion());
    EXPECT_EQ(chosen.results, QList<LaunchResult>{opened});

    // A native open answers once, after its fallback when it needed one.
    Outcomes native;
    launcher({kZoom}).open(zoom, true, std::nullopt, native.completion());
    workspace->completeNextOpen(true);
    launcher({kZoom}).open(zoom, true, std::nullopt, native.completion());
    workspace->completeNextOpen(false);
    EXPECT_EQ(native.results, QList<LaunchResult>{opened});
    workspace->completeNextOpen(true);
    launcher({kZoom}).open(zoom, true, std::nullopt, native.completion());
    workspace->completeNextOpen(false);
    workspace->completeNextOpen(false);
    EXPECT_EQ(native.results, (QList<LaunchResult>{opened, opened, failed}));
    EXPECT_EQ(workspace->pendingCompletions(), 0);
}

TEST_F(MeetingLauncherTest, ANativeLinkWithoutWebAddressThatFailsToOpenIsAFailure) {
    workspace->handledSchemes = {QStringLiteral("discord")};
    Outcomes outcomes;
    launcher({}).open(link("discord://discord.com/channels/1/2", MeetingProvider::discord), true,
                      std::nullopt, outcomes.completion());
    workspace->completeNextOpen(false);
    EXPECT_EQ(workspace->requests().size(), 1);
    EXPECT_EQ(outcomes.results, QList<LaunchResult>{std::unexpected(LaunchFailure::openFailed)});
}

TEST(LaunchFailureTest, EachFailureHasItsOwnText) {
    const QString unsupported = failureMessage(LaunchFailure::unsupportedLink);
    const QString noApplication = failureMessage(LaunchFailure::noApplication);
    const QString openFailed = failureMessage(LaunchFailure::openFailed);
    EXPECT_EQ(openFailed, QStringLiteral("Toplantı bağlantısı açılamadı"));
    EXPECT_EQ(noApplication, QStringLiteral("Toplantının uygulaması yüklü değil"));
    EXPECT_EQ(unsupported, QStringLiteral("Bu bağlantı açılamıyor"));
}

TEST(LaunchTargetTest, OpenableTargets) {
    EXPECT_TRUE(
        isOpenable(LaunchTarget::browser(QUrl(QStringLiteral("HTTPS://x.io/a")), std::nullopt)));
    EXPECT_TRUE(
        isOpenable(LaunchTarget::browser(QUrl(QStringLiteral("http://x.io")), std::nullopt)));
    EXPECT_FALSE(isOpenable(
        LaunchTarget::browser(QUrl(QStringLiteral("zoommtg://zoom.us/join")), std::nullopt)));
    EXPECT_TRUE(isOpenable(
        LaunchTarget::nativeApp(QUrl(QStringLiteral("zoommtg://zoom.us/join?confno=1")), kZoom)));
    EXPECT_FALSE(
        isOpenable(LaunchTarget::nativeApp(QUrl(QStringLiteral("https://zoom.us/j/1")), kZoom)));
    EXPECT_FALSE(
        isOpenable(LaunchTarget::nativeApp(QUrl(QStringLiteral("file:///bin/sh")), kZoom)));
    EXPECT_TRUE(isOpenable(LaunchTarget::nativeApp(
        QUrl(QStringLiteral("discord://discord.com/channels/1/2")), QStringLiteral("discord"))));
}

TEST(SystemAppAvailabilityTest, AsksTheWorkspaceForTheApplicationsScheme) {
    auto workspace = std::make_shared<InProcessWorkspace>();
    workspace->handledSchemes = {QStringLiteral("zoommtg")};
    const SystemAppAvailability availability(workspace);
    EXPECT_TRUE(availability.isInstalled(kZoom));
    EXPECT_FALSE(availability.isInstalled(kTeams));
    EXPECT_FALSE(availability.isInstalled(QStringLiteral("com.apple.FaceTime")));
    EXPECT_FALSE(availability.isInstalled(QString()));
}

} // namespace
