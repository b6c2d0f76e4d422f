/*
 * Pins down how a meeting link is matched to a service and what is then derived from it: an
 * identifier, a native app URL, an application identifier, texts and capabilities. The table at
 * the top feeds whole URLs through meetingProviderFor, one gtest case per row. The later tests
 * pass a MeetingProvider in directly, so a classification error does not spread into them. An
 * empty optional is a tested result in its own right, meaning there is no such value for that
 * input. The tests share no state and can run in any order.
 */
#include "MeetingLinks/MeetingProvider.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

using namespace orvel;

namespace {

struct ClassificationCase {
    const char* url;
    MeetingProvider expected;
};

class ClassificationTest : public ::testing::TestWithParam<ClassificationCase> {};

TEST_P(ClassificationTest, ClassifiesByHost) {
    const ClassificationCase& c = GetParam();
    // Comparing texts is as strict as comparing enumerators only while no two providers share a
    // raw text. The round trip in RawValuesAreCaseNamesInTableOrder guarantees that.
    EXPECT_EQ(rawText(meetingProviderFor(QUrl(QString::fromUtf8(c.url)))), rawText(c.expected))
        << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    Services, ClassificationTest,
    ::testing::Values(
        ClassificationCase{"https://zoom.us/j/123456789", MeetingProvider::zoom},
        ClassificationCase{"https://acme.zoom.us/j/1", MeetingProvider::zoom},
        ClassificationCase{"https://ACME.Zoom.US/j/1", MeetingProvider::zoom},
        ClassificationCase{"https://agency.zoomgov.com/j/1", MeetingProvider::zoom},
        ClassificationCase{"https://zoomgov.com/j/1", MeetingProvider::unknown},
        ClassificationCase{"https://notzoom.us/j/1", MeetingProvider::unknown},
        ClassificationCase{"https://meet.google.com/abc-defg-hij", MeetingProvider::googleMeet},
        ClassificationCase{"https://google.com/abc-defg-hij", MeetingProvider::unknown},
        ClassificationCase{"https://teams.microsoft.com/l/meetup-join/x",
                           MeetingProvider::microsoftTeams},
        ClassificationCase{"https://teams.live.com/meet/9", MeetingProvider::microsoftTeams},
        ClassificationCase{"https://gov.teams.microsoft.com/l/x", MeetingProvider::microsoftTeams},
        ClassificationCase{"https://acme.webex.com/meet/x", MeetingProvider::webex},
        // No dot is required before the Webex domain.
        ClassificationCase{"https://mywebex.com/x", MeetingProvider::webex},
        ClassificationCase{"https://whereby.com/room", MeetingProvider::whereby},
        ClassificationCase{"https://team.whereby.com/room", MeetingProvider::whereby},
        ClassificationCase{"https://meet.jit.si/Room", MeetingProvider::jitsi},
        ClassificationCase{"https://8x8.jit.si/Room", MeetingProvider::jitsi},
        ClassificationCase{"https://facetime.apple.com/join#v=1", MeetingProvider::faceTime},
        ClassificationCase{"https://app.gather.town/app/x", MeetingProvider::gather},
        ClassificationCase{"https://app.chime.aws/meetings/1", MeetingProvider::chime},
        ClassificationCase{"https://discord.gg/abc", MeetingProvider::discord},
        ClassificationCase{"https://discord.com/channels/1", MeetingProvider::discord},
        ClassificationCase{"https://join.skype.com/x", MeetingProvider::skype},
        ClassificationCase{"https://global.gotomeeting.com/join/1", MeetingProvider::goToMeeting},
        ClassificationCase{"https://meet.goto.com/1", MeetingProvider::goToMeeting},
        ClassificationCase{"https://bluejeans.com/123", MeetingProvider::blueJeans},
        ClassificationCase{"https://v.ringcentral.com/join/1", MeetingProvider::ringCentral},
        ClassificationCase{"https://around.co/r/x", MeetingProvider::around},
        ClassificationCase{"https://app.livestorm.co/p/x", MeetingProvider::livestorm},
        ClassificationCase{"https://tuple.app/c/Call/x", MeetingProvider::tuple},
        ClassificationCase{"https://tuple.app/pricing", MeetingProvider::unknown},
        ClassificationCase{"https://example.com/zoom.us", MeetingProvider::unknown},
        ClassificationCase{"mailto:someone@zoom.us", MeetingProvider::unknown},
        ClassificationCase{"zoommtg://zoom.us/join?confno=1", MeetingProvider::zoom}));

TEST(MeetingProviderTest, RawValuesAreCaseNamesInTableOrder) {
    // 17 services plus unknown. A new provider changes this number, and it has to go before
    // unknown to keep the check on the last case true.
    ASSERT_EQ(allCases<MeetingProvider>().size(), 18u);
    EXPECT_EQ(allCases<MeetingProvider>().front(), MeetingProvider::zoom);
    EXPECT_EQ(allCases<MeetingProvider>().back(), MeetingProvider::unknown);
    EXPECT_EQ(fromRaw<MeetingProvider>(u"zoom"), MeetingProvider::zoom);
    // Lookup is case-sensitive and reports a miss as nullopt; it does not fall back to unknown.
    EXPECT_EQ(fromRaw<MeetingProvider>(u"Zoom"), std::nullopt);
    EXPECT_EQ(fromRaw<MeetingProvider>(u"microsoftTeams"), MeetingProvider::microsoftTeams);
    // Going from case to text and back must give the same case, which also proves that the raw
    // texts are distinct.
    for (MeetingProvider provider : allCases<MeetingProvider>()) {
        EXPECT_EQ(fromRaw<MeetingProvider>(rawText(provider)), provider);
    }
}

TEST(MeetingProviderTest, MeetingIdentifiers) {
    struct Case {
        MeetingProvider provider;
        const char* url;
        std::optional<QString> expected;
    };
    // Where the identifier sits depends on the service. Zoom takes the segment after /j/ or /my/
    // and ignores the query, so /j alone gives nothing. Google Meet also finds the code behind
    // /lookup/, and does not insist on the 3-4-3 shape: abcd-efghi passes with a single dash.
    // Whereby takes the first segment, keeps its letter case and drops the /x after it. Teams has
    // no identifier even for a full join link.
    const Case cases[] = {
        {MeetingProvider::zoom, "https://zoom.us/j/123456789?pwd=x", QStringLiteral("123456789")},
        {MeetingProvider::zoom, "https://zoom.us/my/room", QStringLiteral("room")},
        {MeetingProvider::zoom, "https://zoom.us/j", std::nullopt},
        {MeetingProvider::googleMeet, "https://meet.google.com/abc-defg-hij",
         QStringLiteral("abc-defg-hij")},
        {MeetingProvider::googleMeet, "https://meet.google.com/abcd-efghi",
         QStringLiteral("abcd-efghi")},
        // Nine characters with a dash are not a meeting code.
        {MeetingProvider::googleMeet, "https://meet.google.com/abc-defg", std::nullopt},
        {MeetingProvider::googleMeet, "https://meet.google.com/lookup/abc-defg-hij",
         QStringLiteral("abc-defg-hij")},
        {MeetingProvider::whereby, "https://whereby.com/Team-Room/x", QStringLiteral("Team-Room")},
        {MeetingProvider::jitsi, "https://meet.jit.si/", std::nullopt},
        {MeetingProvider::microsoftTeams, "https://teams.microsoft.com/l/meetup-join/1",
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(meetingIdentifier(c.provider, QUrl(QString::fromUtf8(c.url))), c.expected)
            << c.url;
    }
}

TEST(MeetingProviderTest, ZoomNativeURLKeepsOnlyMeetingNumberAndPasscode) {
    // Covers three things at once: uname is dropped, the first of two pwd items wins, and the acme
    // subdomain survives into the native URL.
    const auto native = nativeAppURL(
        MeetingProvider::zoom,
        QUrl(QStringLiteral("https://acme.zoom.us/j/987654321?uname=x&pwd=s3cr3t.1&pwd=second")));
    ASSERT_TRUE(native);
    EXPECT_EQ(native->toString(),
              QStringLiteral("zoommtg://acme.zoom.us/join?confno=987654321&pwd=s3cr3t.1"));

    // A pwd key without a value counts as no passcode, so the result has no pwd item at all, not
    // an empty one.
    const auto withoutPasscode =
        nativeAppURL(MeetingProvider::zoom, QUrl(QStringLiteral("https://zoom.us/j/42?pwd")));
    ASSERT_TRUE(withoutPasscode);
    EXPECT_EQ(withoutPasscode->toString(), QStringLiteral("zoommtg://zoom.us/join?confno=42"));

    // A personal room and an upper-case "J" have no native form.
    EXPECT_FALSE(
        nativeAppURL(MeetingProvider::zoom, QUrl(QStringLiteral("https://zoom.us/my/room"))));
    EXPECT_FALSE(nativeAppURL(MeetingProvider::zoom, QUrl(QStringLiteral("https://zoom.us/J/42"))));
}

TEST(MeetingProviderTest, ZoomNativeURLCannotBeGivenExtraItemsThroughTheLink) {
    // Encoded delimiters in the meeting number or passcode must stay inside their item.
    const auto native =
        nativeAppURL(MeetingProvider::zoom,
                     QUrl(QStringLiteral("https://zoom.us/j/1%26action%3Dstart?pwd=a%26b%3Dc")));
    ASSERT_TRUE(native);
    // %26 is an encoded & and %3D an encoded =. If the decoded values were pasted in as they are,
    // the query would read confno=1&action=start&pwd=a&b=c and hold four items. Two items, whose
    // decoded values still contain the delimiters, show that they were encoded again.
    const QUrlQuery query(*native);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("confno"), QUrl::FullyDecoded),
              QStringLiteral("1&action=start"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("pwd"), QUrl::FullyDecoded),
              QStringLiteral("a&b=c"));
}

TEST(MeetingProviderTest, TeamsNativeURLSwapsOnlyTheScheme) {
    const QUrl web(QStringLiteral("https://teams.microsoft.com/l/meetup-join/"
                                  "19%3ameeting_X%40thread.v2/0?context=%7b%22Tid%22%7d#frag"));
    const auto native = nativeAppURL(MeetingProvider::microsoftTeams, web);
    ASSERT_TRUE(native);
    EXPECT_EQ(native->scheme(), QStringLiteral("msteams"));
    EXPECT_EQ(native->host(), web.host());
    // The encoded forms are compared because decoding would hide differences: %2F and a plain
    // slash look the same once decoded.
    EXPECT_EQ(native->path(QUrl::FullyEncoded), web.path(QUrl::FullyEncoded));
    EXPECT_EQ(native->query(QUrl::FullyEncoded), web.query(QUrl::FullyEncoded));
    EXPECT_EQ(native->fragment(), web.fragment());
}

TEST(MeetingProviderTest, ServicesWithAnApplicationButNoNativeLinkForm) {
    for (MeetingProvider provider :
         {MeetingProvider::webex, MeetingProvider::faceTime, MeetingProvider::discord,
          MeetingProvider::skype, MeetingProvider::googleMeet, MeetingProvider::unknown}) {
        // The path /j/1 has the form of a Zoom meeting link, so the empty result must come from
        // the provider argument and not from an unsuitable path.
        EXPECT_FALSE(nativeAppURL(provider, QUrl(QStringLiteral("https://example.com/j/1"))))
            << rawText(provider).toStdString();
    }
    int withApplication = 0;
    for (MeetingProvider provider : allCases<MeetingProvider>()) {
        withApplication += nativeAppBundleIdentifier(provider).has_value() ? 1 : 0;
    }
    // Having an application is separate from having a native link, so this total is checked on its
    // own. It changes whenever a provider gains or loses its bundle identifier.
    EXPECT_EQ(withApplication, 6);
    EXPECT_EQ(nativeAppBundleIdentifier(MeetingProvider::zoom), QStringLiteral("us.zoom.xos"));
}

TEST(MeetingProviderTest, TextsAndCapabilities) {
    EXPECT_EQ(displayName(MeetingProvider::chime), QStringLiteral("Amazon Chime"));
    EXPECT_EQ(displayName(MeetingProvider::unknown), QStringLiteral("Bağlantı"));
    // The Turkish ending has to agree with the service name, here 'ye after Jitsi, so one fixed
    // suffix would not suit every service. The unknown provider gets a general wording without a
    // name.
    EXPECT_EQ(joinTitle(MeetingProvider::jitsi), QStringLiteral("Jitsi'ye katıl"));
    EXPECT_EQ(joinTitle(MeetingProvider::unknown), QStringLiteral("Toplantıya katıl"));

    EXPECT_EQ(capabilities(MeetingProvider::zoom),
              (ProviderCapabilities{
                  .appLevelMute = true, .canLeave = true, .muteScope = MuteScope::app}));
    EXPECT_EQ(leaveTitle(MeetingProvider::zoom), QStringLiteral("Ayrıl"));
    for (MeetingProvider provider : allCases<MeetingProvider>()) {
        if (provider == MeetingProvider::zoom) {
            continue;
        }
        // Zoom is the single exception. A provider that gains capabilities of its own must be
        // taken out of this loop, because the loop expects default capabilities, the focusApp exit
        // and the same leave title together.
        EXPECT_EQ(capabilities(provider), ProviderCapabilities{});
        EXPECT_EQ(exitAction(provider), MeetingExitAction::focusApp);
        EXPECT_EQ(leaveTitle(provider), QStringLiteral("Sekmeye git"));
    }
    EXPECT_EQ(label(MuteScope::system), QStringLiteral("Sistem"));
    EXPECT_EQ(label(MuteScope::app), QStringLiteral("Uygulama"));
}

} // namespace
