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
    // Event URLs are taken without a scheme test, so anything may arrive here.
    const DetectedLink hostile[] = {
        link("file:///home/ayse/.ssh/id_rsa", MeetingProvider::unknown),
        link("smb://attacker.example/share", MeetingProvider::unknown),
        link("javascript:alert(1)", MeetingProvider::unknown),
        link("zoommtg://zoom.us/join?action=start", MeetingProvider::zoom),
        link("ms-settings://zoom.us/my/room", MeetingProvider::zoom),
        link("https:///nohost", MeetingProvider::unknown),
    };
    for (const DetectedLink& candidate : hostile) {
        launcher({kZoom}).open(candidate);
        launcher({}).open(candidate, false);
    }
    EXPECT_TRUE(workspace->requests().isEmpty())
        << workspace->openedURLs().first().toString().toStdString();

    // A native link built from a link of another scheme is still one of ours (it carries only
    // the meeting number); its failure must not hand the original link to the opener.
    launcher({kTeams}).open(
        link("msteams://teams.microsoft.com/l/meetup-join/1", MeetingProvider::microsoftTeams));
    launcher({kZoom}).open(link("vscode://zoom.us/j/1?cmd=x", MeetingProvider::zoom));
    ASSERT_EQ(workspace->requests().size(), 2);
    EXPECT_EQ(workspace->requests()[0].urls.first().scheme(), QStringLiteral("msteams"));
    EXPECT_EQ(workspace->requests()[1].urls.first(),
              QUrl(QStringLiteral("zoommtg://zoom.us/join?confno=1")));
    workspace->completeNextOpen(false);
    workspace->completeNextOpen(false);
    EXPECT_EQ(workspace->requests().size(), 2);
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
