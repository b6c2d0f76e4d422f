/*
 * Checks which meeting links detectLinks finds in an event's own address, location and notes, and
 * how unwrapRedirects peels redirect addresses. Events are built with eventWith or withNotes, and
 * the result is compared by provider, source and id. Together the tests fix the rules of the
 * result: redirects are unwrapped, noise is dropped, and one meeting is kept once, from the
 * event's address before the location before the notes. Links are ordered by source and then by
 * text, and unknown addresses are returned only when no known service is among them. The tests
 * share no state.
 */
#include "MeetingLinks/LinkDetection.h"
#include "OrvelCore/MeetingEvent.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A missing url leaves the event's field at its default. A given one is parsed by QUrl, so a text
// Qt cannot read turns into an invalid QUrl, which EventURLSchemes relies on for its out-of-range
// port.
MeetingEvent eventWith(std::optional<QString> url, std::optional<QString> location,
                       std::optional<QString> notes) {
    MeetingEvent event;
    event.id = QStringLiteral("e1");
    event.title = QStringLiteral("Haftalık");
    if (url) {
        event.url = QUrl(*url);
    }
    event.location = std::move(location);
    event.notes = std::move(notes);
    return event;
}

MeetingEvent withNotes(const QString& notes) {
    return eventWith(std::nullopt, std::nullopt, notes);
}

// Keeps the order of the links, so comparing against a QStringList checks their order as well as
// their content.
QStringList ids(const QList<DetectedLink>& links) {
    QStringList result;
    for (const DetectedLink& link : links) {
        result.append(link.id());
    }
    return result;
}

TEST(LinkDetectionTest, NothingToFind) {
    EXPECT_TRUE(detectLinks(eventWith(std::nullopt, std::nullopt, std::nullopt)).isEmpty());
    // Colons, digits and a phone number, but no address: none of it may be taken for a link.
    EXPECT_TRUE(detectLinks(eventWith(std::nullopt, QStringLiteral("Oda 4"),
                                      QStringLiteral("Gündem: bütçe. Tel: +90 212 555 00 00")))
                    .isEmpty());
}

TEST(LinkDetectionTest, PlainZoomInvitation) {
    const QString notes = QStringLiteral(
        "Ayşe is inviting you to a scheduled Zoom meeting.\n\n"
        "Join Zoom Meeting\nhttps://acme.zoom.us/j/81234567890?pwd=QWxhZGRpbjpvcGVu\n\n"
        "Meeting ID: 812 3456 7890\nPasscode: 123456\n\n"
        "One tap mobile\n+16699006833,,81234567890#,,,,*123456# US\n\n"
        "Find your local number: https://acme.zoom.us/u/kdQp1x\n"
        "Download the app: https://zoom.us/download\n");
    // Three addresses are in the text, all on Zoom hosts. The dial-in page under /u/ and the
    // download page are noise, so the host alone does not make a meeting link. The id keeps the
    // pwd query, without which the join address would lose its passcode.
    const QList<DetectedLink> links = detectLinks(withNotes(notes));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].provider, MeetingProvider::zoom);
    EXPECT_EQ(links[0].source, LinkSource::notes);
    EXPECT_EQ(links[0].id(),
              QStringLiteral("https://acme.zoom.us/j/81234567890?pwd=QWxhZGRpbjpvcGVu"));
}

TEST(LinkDetectionTest, HtmlTeamsInvitation) {
    const QString notes = QStringLiteral(
        "<div><span>_______________________________________________________________________________"
        "_</span></div>"
        "<div><b>Microsoft Teams meeting</b></div><div>Join on your computer, mobile app or room "
        "device</div>"
        "<a "
        "href=\"https://teams.microsoft.com/l/meetup-join/19%3ameeting_NjQ%40thread.v2/"
        "0?context=%7b%22Tid%22%3a%22a%22%7d\" "
        "target=\"_blank\">Click here to join the meeting</a><div>Meeting ID: 123 456 789</div>"
        "<div><a href=\"https://www.microsoft.com/en-us/microsoft-teams/download-app\">Download "
        "Teams</a> | "
        "<a href=\"https://www.microsoft.com/microsoft-teams/join-a-meeting\">Join on the "
        "web</a></div>"
        "<div><a href=\"https://aka.ms/JoinTeamsMeeting\">Learn More</a> | "
        "<a "
        "href=\"https://teams.microsoft.com/meetingOptions/?organizerId=1&amp;tenantId=2\">Meeting "
        "options</a></div>");
    const QList<DetectedLink> links = detectLinks(withNotes(notes));
    ASSERT_EQ(links.size(), 2);
    for (const DetectedLink& link : links) {
        EXPECT_EQ(link.provider, MeetingProvider::microsoftTeams);
    }
    // Same source: ascending text order.
    EXPECT_TRUE(
        links[0].id().startsWith(QStringLiteral("https://teams.microsoft.com/l/meetup-join/")));
    // The href has &amp;amp; between its parameters and the id a plain ampersand, so entities are
    // decoded before the address is parsed. It comes second because "/l/" sorts before
    // "/meetingOptions/".
    EXPECT_EQ(
        links[1].id(),
        QStringLiteral("https://teams.microsoft.com/meetingOptions/?organizerId=1&tenantId=2"));
}

TEST(LinkDetectionTest, GoogleCalendarInvitationWithSearchRedirects) {
    const QString notes = QStringLiteral(
        "<p>Join with Google Meet: <a "
        "href=\"https://www.google.com/url?q=https://meet.google.com/"
        "abc-defg-hij?hs%3D122%26authuser%3D0&amp;sa=D&amp;source=calendar\">"
        "meet.google.com/abc-defg-hij</a></p><p>Join by phone: "
        "<a "
        "href=\"https://www.google.com/url?q=https://meet.google.com/tel/"
        "abc-defg-hij?pin%3D123&amp;sa=D\">more</a></p>"
        "<p><a href=\"https://www.google.com/search?q=unrelated\">search</a> "
        "<a href=\"https://calendar.google.com/calendar/event?action=VIEW\">View event</a></p>");
    // The first href has its entities decoded, then its q value is taken up to the next ampersand
    // and percent-decoded, which gives meet.google.com/abc-defg-hij?hs=122&authuser=0. The second
    // unwraps to a /tel/ address, which is noise, so noise has to be judged after unwrapping. The
    // search and calendar links do not appear beside the known service.
    const QList<DetectedLink> links = detectLinks(withNotes(notes));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].provider, MeetingProvider::googleMeet);
    EXPECT_EQ(links[0].url.host(), QStringLiteral("meet.google.com"));
    EXPECT_EQ(links[0].url.path(), QStringLiteral("/abc-defg-hij"));
}

TEST(LinkDetectionTest, SameZoomMeetingInLocationAndNotesIsOneLinkFromLocation) {
    // The hosts and queries differ, but the meeting number 99887766 is the same, and that is what
    // makes them one meeting. The location outranks the notes and its address is kept as it
    // stands: the pwd from the notes is not merged in.
    const QList<DetectedLink> links =
        detectLinks(eventWith(std::nullopt, QStringLiteral("https://zoom.us/j/99887766"),
                              QStringLiteral("Katıl: https://acme.zoom.us/j/99887766?pwd=abc")));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].source, LinkSource::location);
    EXPECT_EQ(links[0].id(), QStringLiteral("https://zoom.us/j/99887766"));
}

TEST(LinkDetectionTest, SameMeetCodeWithDifferentQueriesIsOneLink) {
    // For Meet the code in the path identifies the meeting; authuser and hs do not make it another
    // one.
    const QList<DetectedLink> links =
        detectLinks(withNotes(QStringLiteral("https://meet.google.com/abc-defg-hij?authuser=0 "
                                             "https://meet.google.com/abc-defg-hij?hs=122")));
    ASSERT_EQ(links.size(), 1);
}

TEST(LinkDetectionTest, AnchorInLocationComesFromTheHrefPass) {
    // The same address stands in the href and in the anchor's text, and must come out once. The
    // href is in single quotes, so both kinds of quote have to be accepted.
    const QList<DetectedLink> links = detectLinks(eventWith(
        std::nullopt,
        QStringLiteral(
            "<a "
            "href='https://whereby.com/ekip?x=1&amp;y=2'>https://whereby.com/ekip?x=1&amp;y=2</a>"),
        std::nullopt));
    ASSERT_EQ(links.size(), 1);
    // The parameters are split by a plain ampersand, so the entity was decoded; left as it was,
    // the second parameter would be named "amp;y".
    EXPECT_EQ(links[0].url.query(), QStringLiteral("x=1&y=2"));
    EXPECT_EQ(links[0].source, LinkSource::location);
}

TEST(LinkDetectionTest, TextLinkBeforeATagEndsAtTheTag) {
    // No space comes before the tag, so the bracket itself has to end the address. Otherwise the
    // tag and the word after it would run into the path.
    const QList<DetectedLink> links =
        detectLinks(withNotes(QStringLiteral("Oda: https://meet.jit.si/Ekip<br/>Teşekkürler")));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].id(), QStringLiteral("https://meet.jit.si/Ekip"));
}

TEST(LinkDetectionTest, SafeLinksAreUnwrappedAtMostFiveTimes) {
    // Six wrappings, one more than the limit. Each round percent-encodes the whole address so far,
    // so the inner "&data=05" stays part of the url value and is not read as a parameter of the
    // outer address.
    QString link = QStringLiteral("https://meet.google.com/abc-defg-hij");
    for (int i = 0; i < 6; ++i) {
        link = QStringLiteral("https://eur01.safelinks.protection.outlook.com/?url=") +
               QString::fromLatin1(QUrl::toPercentEncoding(link)) + QStringLiteral("&data=05");
    }
    const QUrl unwrapped = unwrapRedirects(QUrl(link));
    // Five layers are removed and the sixth is left, so the host is still the wrapper's. A second
    // call starts counting anew and takes off the last one.
    EXPECT_EQ(unwrapped.host(), QStringLiteral("eur01.safelinks.protection.outlook.com"));
    EXPECT_EQ(unwrapRedirects(unwrapped).host(), QStringLiteral("meet.google.com"));

    // Detection does not start over where the limit stopped it: the link that remains is the
    // wrapper, which belongs to no known service.
    const QList<DetectedLink> links = detectLinks(withNotes(link));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].provider, MeetingProvider::unknown);
}

TEST(LinkDetectionTest, RedirectsThatCannotBeUnwrapped) {
    struct Case {
        const char* url;
        const char* expectedHost;
    };
    const Case cases[] = {
        {"https://google.com/url?q=https://zoom.us/j/1", "zoom.us"},
        {"https://www.google.com/search?q=https://zoom.us/j/1", "www.google.com"},
        {"https://www.google.com/url?sa=D", "www.google.com"},
        {"https://www.google.com/url?q", "www.google.com"},
        {"https://www.google.com/url?q=not%20a%20link", "www.google.com"},
        {"https://www.google.com/url?Q=https://zoom.us/j/1", "www.google.com"},
        {"https://nam02.safelinks.protection.outlook.com/?data=1",
         "nam02.safelinks.protection.outlook.com"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unwrapRedirects(QUrl(QString::fromUtf8(c.url))).host(),
                  QString::fromUtf8(c.expectedHost))
            << c.url;
    }
}

TEST(LinkDetectionTest, NoiseIsDropped) {
    // Pages of known services are mixed with addresses on other hosts. The result is empty
    // although no known service is left, so noise is removed before the fallback that would return
    // unknown links.
    const QList<DetectedLink> links = detectLinks(withNotes(QStringLiteral(
        "https://meet.google.com/tel/abc-defg-hij?pin=1 https://zoom.us/download "
        "https://zoom.us/signin "
        "https://zoom.us/test https://zoom.us/profile https://acme.zoom.us/u/abc "
        "https://example.com/unsubscribe?id=1 https://example.com/notification-settings "
        "https://support.google.com/a https://docs.google.com/d/1 https://goo.gl/maps/x "
        "https://aka.ms/x "
        "https://go.microsoft.com/fwlink https://help.webex.com/x https://support.zoom.us/hc")));
    EXPECT_TRUE(links.isEmpty()) << ids(links).join(u' ').toStdString();
}

TEST(LinkDetectionTest, SchemesInTextPasses) {
    // The scheme and host match in any case, so the upper-case address is found. The zoommtg link
    // is not, although Zoom is a known service: native schemes count only in the event's own
    // address, as EventURLOfAnyScheme shows.
    const QList<DetectedLink> links = detectLinks(withNotes(QStringLiteral(
        "HTTPS://WHEREBY.COM/Oda mailto:ayse@example.com <a href=\"javascript:alert(1)\">x</a> "
        "<a href=\"zoommtg://zoom.us/join?confno=1\">app</a>")));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].provider, MeetingProvider::whereby);
}

TEST(LinkDetectionTest, UnknownLinksOnlyWhenNoServiceIsKnown) {
    const MeetingEvent unknownOnly =
        eventWith(QStringLiteral("https://b.example/x"),
                  QStringLiteral("https://z.example/ https://a.example/"),
                  QStringLiteral("https://0.example/"));
    // Source goes before text: b.example is first as the event's address, a.example and z.example
    // follow from the location in text order, and 0.example is last because it comes from the
    // notes, though it would sort first by text.
    EXPECT_EQ(
        ids(detectLinks(unknownOnly)),
        (QStringList{QStringLiteral("https://b.example/x"), QStringLiteral("https://a.example/"),
                     QStringLiteral("https://z.example/"), QStringLiteral("https://0.example/")}));

    // One known link in the notes, the weakest source, is enough to drop the unknown ones from all
    // three fields, the event's own address included.
    MeetingEvent withKnown = unknownOnly;
    withKnown.notes = QStringLiteral("https://0.example/ https://whereby.com/oda");
    const QList<DetectedLink> links = detectLinks(withKnown);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].provider, MeetingProvider::whereby);
}

TEST(LinkDetectionTest, KnownLinksOrderedBySourceThenText) {
    const QList<DetectedLink> links = detectLinks(eventWith(
        std::nullopt, QStringLiteral("https://zoom.us/j/2"),
        QStringLiteral(
            "https://meet.jit.si/b https://meet.google.com/aaa-bbbb-ccc https://meet.jit.si/a")));
    // The Zoom link sorts last by text but leads because the location outranks the notes. Within
    // the notes the written order is lost: "meet.g" comes before "meet.j", and /a before /b.
    EXPECT_EQ(ids(links), (QStringList{QStringLiteral("https://zoom.us/j/2"),
                                       QStringLiteral("https://meet.google.com/aaa-bbbb-ccc"),
                                       QStringLiteral("https://meet.jit.si/a"),
                                       QStringLiteral("https://meet.jit.si/b")}));
}

TEST(LinkDetectionTest, EventURLOfAnyScheme) {
    // Checks only that a native address in this field gives a link with the right provider and
    // source; the table in EventURLSchemes covers the address it turns into.
    const QList<DetectedLink> native = detectLinks(
        eventWith(QStringLiteral("zoommtg://zoom.us/join?confno=5"), std::nullopt, std::nullopt));
    ASSERT_EQ(native.size(), 1);
    EXPECT_EQ(native[0].provider, MeetingProvider::zoom);
    EXPECT_EQ(native[0].source, LinkSource::eventURL);
    EXPECT_TRUE(
        detectLinks(eventWith(QStringLiteral("file:///etc/passwd"), std::nullopt, std::nullopt))
            .isEmpty());
}

// What an event's own address yields: web links as they are, a service's native link as its web
// address where one can be derived (so that it opens without the application) and as it is where
// not, and nothing for any other scheme or for an address Qt cannot read.
TEST(LinkDetectionTest, EventURLSchemes) {
    // Where expected is null, the loop stops after checking for an empty result, so the provider
    // in such a row is not looked at.
    struct Case {
        const char* url;
        const char* expected; // none: no link
        MeetingProvider provider;
    };
    // In the second row confno moves into the path, action is dropped and pwd keeps its escapes,
    // giving acme.zoom.us/j/81234567890?pwd=a%2Bb%26c. Decoding pwd on the way would turn %26 into
    // a separator and cut the passcode short. Teams addresses change only their scheme, and one
    // without a host gets teams.microsoft.com.
    const Case cases[] = {
        {"zoommtg://zoom.us/join?confno=123456789", "https://zoom.us/j/123456789",
         MeetingProvider::zoom},
        {"zoommtg://acme.zoom.us/join?action=join&confno=81234567890&pwd=a%2Bb%26c",
         "https://acme.zoom.us/j/81234567890?pwd=a%2Bb%26c", MeetingProvider::zoom},
        {"msteams://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0?context=%7b%7d",
         "https://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0?context=%7b%7d",
         MeetingProvider::microsoftTeams},
        {"msteams:/l/meetup-join/19%3ameeting_x%40thread.v2/0",
         "https://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0",
         MeetingProvider::microsoftTeams},
        // Native links without a web form stay native; the launcher decides whether they open.
        {"zoommtg://zoom.us/start?confno=1", "zoommtg://zoom.us/start?confno=1",
         MeetingProvider::zoom},
        {"discord://discord.com/channels/1/2", "discord://discord.com/channels/1/2",
         MeetingProvider::discord},
        // A meeting number that is no number has no web form either.
        {"zoommtg://zoom.us/join?confno=1%2F..%2Fx", "zoommtg://zoom.us/join?confno=1%2F..%2Fx",
         MeetingProvider::zoom},
        // A native scheme on another service's host.
        {"zoommtg://evil.example/join?confno=1", nullptr, MeetingProvider::unknown},
        {"msteams://zoom.us/j/1", nullptr, MeetingProvider::unknown},
        // Other schemes are no join action, whatever the host.
        {"ftp://zoom.us/j/1", nullptr, MeetingProvider::unknown},
        {"smb://198.51.100.7/share/x", nullptr, MeetingProvider::unknown},
        {"vscode://zoom.us/j/1?cmd=x", nullptr, MeetingProvider::unknown},
        {"javascript:alert(1)", nullptr, MeetingProvider::unknown},
        // Invalid: an out-of-range port; Qt keeps the host but gives no text.
        {"https://zoom.us:99999/j/1", nullptr, MeetingProvider::unknown},
    };
    for (const Case& c : cases) {
        const QList<DetectedLink> links =
            detectLinks(eventWith(QString::fromUtf8(c.url), std::nullopt, std::nullopt));
        if (c.expected == nullptr) {
            EXPECT_TRUE(links.isEmpty()) << c.url << " -> " << ids(links).join(u' ').toStdString();
            continue;
        }
        // An assertion and not an expectation, because links[0] is read next and must exist. A
        // failure here ends the test, so later rows are not run.
        ASSERT_EQ(links.size(), 1) << c.url;
        // The expected text goes through QUrl and full encoding, so both sides are written in the
        // same form and the comparison does not hang on how Qt spells an escape.
        EXPECT_EQ(links[0].id(), QUrl(QString::fromUtf8(c.expected)).toString(QUrl::FullyEncoded))
            << c.url;
        EXPECT_EQ(links[0].provider, c.provider) << c.url;
    }
}

TEST(LinkDetectionTest, NativeEventURLAndTheSameMeetingInNotesAreOneLink) {
    // The native address becomes its web form, zoom.us/j/99887766, which has the same meeting
    // number as the link in the notes. The event's address wins, so the id has the plain zoom.us
    // host and not acme.zoom.us.
    const QList<DetectedLink> links = detectLinks(
        eventWith(QStringLiteral("zoommtg://zoom.us/join?confno=99887766&pwd=abc"), std::nullopt,
                  QStringLiteral("Katıl: https://acme.zoom.us/j/99887766?pwd=abc")));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].source, LinkSource::eventURL);
    EXPECT_EQ(links[0].id(), QStringLiteral("https://zoom.us/j/99887766?pwd=abc"));
}

// Plain-text invitations (Outlook, Teams) write the join address in angle brackets right after
// its label; tag stripping alone would take it for a tag.
TEST(LinkDetectionTest, AddressesInAngleBracketsAreLinks) {
    const QString teams =
        QStringLiteral("https://teams.microsoft.com/l/meetup-join/19%3ameeting_NjQ%40thread.v2/"
                       "0?context=%7b%22Tid%22%3a%22a%22%7d");
    const QString notes =
        QStringLiteral("________________________________________________________________\n"
                       "Microsoft Teams meeting\n"
                       "Join on your computer, mobile app or room device\n"
                       "Click here to join the meeting<") +
        teams +
        QStringLiteral(">\n\nMeeting ID: 123 456 789\nPasscode: a1B2c3\n"
                       "Learn More<https://aka.ms/JoinTeamsMeeting> | Meeting "
                       "options<https://teams.microsoft.com/meetingOptions/?organizerId=1>\n");
    const QList<DetectedLink> links = detectLinks(withNotes(notes));
    // Three addresses stand in angle brackets. The aka.ms one is noise; the join and options links
    // remain, in text order.
    ASSERT_EQ(links.size(), 2) << ids(links).join(u' ').toStdString();
    EXPECT_EQ(links[0].url, QUrl(teams));
    EXPECT_EQ(links[0].provider, MeetingProvider::microsoftTeams);

    struct Case {
        const char* text;
        const char* expected; // none: no link
    };
    // The rows cover a scheme in capitals, a repeat that merges, doubled brackets and a bracketed
    // address inside a real anchor. With a space before the closing bracket the content is no
    // address, so the whole goes the way of a tag and nothing is left. A scheme that merely begins
    // like http does not count either.
    const Case cases[] = {
        {"Katıl<HTTPS://zoom.us/j/1>", "https://zoom.us/j/1"},
        {"<http://meet.jit.si/Ekip>", "http://meet.jit.si/Ekip"},
        {"a<https://whereby.com/oda> b<https://whereby.com/oda>", "https://whereby.com/oda"},
        {"<<https://meet.jit.si/a>>", "https://meet.jit.si/a"},
        {"<a href=x><https://meet.jit.si/b></a>", "https://meet.jit.si/b"},
        // Without its closing bracket it is no tag either, and the text pass finds it.
        {"<https://zoom.us/j/1", "https://zoom.us/j/1"},
        {"<https://zoom.us/j/ 1>", nullptr},
        {"<httpx://zoom.us/j/1>", nullptr},
        {"<http>", nullptr},
        {"<mailto:ayse@example.com>", nullptr},
    };
    for (const Case& c : cases) {
        const QList<DetectedLink> found = detectLinks(withNotes(QString::fromUtf8(c.text)));
        if (c.expected == nullptr) {
            EXPECT_TRUE(found.isEmpty()) << c.text << " -> " << ids(found).join(u' ').toStdString();
        } else {
            // Joining the ids makes one comparison check the number of links and their text: a
            // second link would add a space and another address.
            EXPECT_EQ(ids(found).join(u' ').toStdString(), c.expected) << c.text;
        }
    }
}

// Whatever a redirect wraps, only a web link comes out of it.
TEST(LinkDetectionTest, RedirectsToOtherThanWebLinksYieldNothing) {
    // The targets are other schemes, addresses that start with two slashes and have no scheme, and
    // a native Zoom link that would be accepted as an event's own address. The last row nests two
    // redirects: safelinks wraps a Google address that wraps smb, so the check has to hold for the
    // innermost target and not just for the first one unwrapped.
    const char* const wrapped[] = {
        "https://www.google.com/url?q=smb://198.51.100.7/share/x",
        "https://www.google.com/url?q=//zoo",
        "https://www.google.com/url?q=file:///etc/passwd",
        "https://www.google.com/url?q=zoommtg://zoom.us/join?confno%3D1",
        "https://eur01.safelinks.protection.outlook.com/?url=smb%3A%2F%2F198.51.100.7%2Fs&data=1",
        "https://eur01.safelinks.protection.outlook.com/?url=%2F%2Fzoom.us%2Fj%2F1",
        "https://eur01.safelinks.protection.outlook.com/"
        "?url=https%3A%2F%2Fwww.google.com%2Furl%3Fq%3Dsmb%3A%2F%2F198.51.100.7%2Fs",
    };
    for (const char* url : wrapped) {
        const QString text = QString::fromUtf8(url);
        // The same redirect goes in by three routes, as the event's own address, as plain text and
        // as an href, since each of them must refuse the target. An empty result also means that
        // the redirect itself is not returned as an unknown link.
        const MeetingEvent events[] = {
            eventWith(text, std::nullopt, std::nullopt),
            withNotes(text),
            withNotes(QStringLiteral("<a href=\"%1\">Katıl</a>").arg(text)),
        };
        for (const MeetingEvent& event : events) {
            const QList<DetectedLink> links = detectLinks(event);
            EXPECT_TRUE(links.isEmpty()) << url << " -> " << ids(links).join(u' ').toStdString();
        }
    }
    // A web link inside still comes out.
    EXPECT_EQ(ids(detectLinks(
                  withNotes(QStringLiteral("https://www.google.com/url?q=http://meet.jit.si/a")))),
              QStringList{QStringLiteral("http://meet.jit.si/a")});
}

TEST(LinkDetectionTest, EventURLWinsOverTheSameMeetingInNotes) {
    // All three fields name the same Meet code, the location without a scheme and the notes with
    // an extra query. One link may come out, and its source must be the strongest field.
    const QList<DetectedLink> links =
        detectLinks(eventWith(QStringLiteral("https://meet.google.com/abc-defg-hij"),
                              QStringLiteral("meet.google.com/abc-defg-hij"),
                              QStringLiteral("https://meet.google.com/abc-defg-hij?authuser=1")));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].source, LinkSource::eventURL);
}

TEST(LinkDetectionTest, LinksCompareAndHashByAllFields) {
    // Designated initializers have to follow the order in which the struct declares its fields:
    // url, provider, source.
    const DetectedLink a{.url = QUrl(QStringLiteral("https://zoom.us/j/1")),
                         .provider = MeetingProvider::zoom,
                         .source = LinkSource::notes};
    DetectedLink b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Only the source changes, so a comparison by address alone would still call the two equal.
    // The hashes are not compared after this, because unequal values may share one.
    b.source = LinkSource::location;
    EXPECT_NE(a, b);
    // The id is the address alone; neither provider nor source is part of it.
    EXPECT_EQ(a.id(), QStringLiteral("https://zoom.us/j/1"));
}

} // namespace
