/*
 * Tests finding links in plain text with linkscan, and the two htmltext helpers that get href
 * values and readable text out of HTML. Most scanner rules sit in one table, where each row gives
 * a text and the URLs expected from it in order. Separate tests cover what the table cannot show:
 * positions, early stopping and overlong links. The HTML helpers are tested on their own, without
 * passing their output to the scanner.
 */
#include "MeetingLinks/HtmlText.h"
#include "MeetingLinks/UrlScanner.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace orvel;

namespace {

QStringList scannedURLs(const QString& text) {
    QStringList urls;
    for (const linkscan::ScannedLink& link : linkscan::scanLinks(text)) {
        urls.append(link.url);
    }
    return urls;
}

struct ScanCase {
    // Becomes part of the gtest test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* text;
    std::vector<const char*> expected;
};

class UrlScannerTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(UrlScannerTest, FindsLinksAsWritten) {
    const ScanCase& c = GetParam();
    QStringList expected;
    for (const char* url : c.expected) {
        expected.append(QString::fromUtf8(url));
    }
    EXPECT_EQ(scannedURLs(QString::fromUtf8(c.text)), expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, UrlScannerTest,
    ::testing::Values(
        ScanCase{"plain", "Join: https://zoom.us/j/123?pwd=abc", {"https://zoom.us/j/123?pwd=abc"}},
        ScanCase{"upperCaseScheme",
                 "HTTPS://Meet.Google.com/abc-defg-hij",
                 {"HTTPS://Meet.Google.com/abc-defg-hij"}},
        ScanCase{"colonBeforeScheme", "Link:https://x.io/a", {"https://x.io/a"}},
        ScanCase{"sentenceEnd",
                 "See https://x.io/a. Then https://y.io/b, or https://z.io/c!",
                 {"https://x.io/a", "https://y.io/b", "https://z.io/c"}},
        ScanCase{"parenthesised", "(see https://x.io/a)", {"https://x.io/a"}},
        ScanCase{
            "balancedBracketKept", "https://en.wiki.org/A_(b) next", {"https://en.wiki.org/A_(b)"}},
        ScanCase{"closingBracketThenPunctuation", "[https://x.io/a].", {"https://x.io/a"}},
        ScanCase{"quoted",
                 "\"https://x.io/a\" and 'https://y.io/b'",
                 {"https://x.io/a", "https://y.io/b"}},
        ScanCase{"typographicQuotes",
                 "“https://x.io/a” «https://y.io/b»",
                 {"https://x.io/a", "https://y.io/b"}},
        ScanCase{"angleBrackets", "<https://x.io/a>", {"https://x.io/a"}},
        ScanCase{"wwwLink", "Site: www.example.com/agenda.", {"https://www.example.com/agenda"}},
        ScanCase{"wwwWithoutDomain", "www.x is not a link", {}},
        ScanCase{"bareMeetingLink", "Join zoom.us/j/555 now", {"https://zoom.us/j/555"}},
        ScanCase{"bareMeetingSubdomain",
                 "acme.zoom.us/j/555?pwd=1",
                 {"https://acme.zoom.us/j/555?pwd=1"}},
        ScanCase{"bareHomePageIsNoLink", "Download from zoom.us. Thanks", {}},
        ScanCase{"bareUnknownHostIsNoLink", "example.com/path", {}},
        ScanCase{"webLinkInsideABarePath",
                 "example.com/r?to=https://zoom.us/j/1 www.x.io",
                 {"https://zoom.us/j/1", "https://www.x.io"}},
        ScanCase{"emailIsNoLink", "mail bob@zoom.us/j/1 or bob@example.com", {}},
        ScanCase{"wordBeforeScheme", "xhttps://x.io/a", {}},
        ScanCase{"otherSchemes", "mailto:a@b.c tel:+1555 ftp://x.io zoommtg://zoom.us/join", {}},
        ScanCase{"emptyHost", "http:// and https:///path", {}},
        ScanCase{"portAndUser",
                 "http://user@host.example:8080/p?q#f",
                 {"http://user@host.example:8080/p?q#f"}},
        ScanCase{"ipv6", "http://[::1]:8080/x", {"http://[::1]:8080/x"}},
        ScanCase{"nestedRedirectIsOneLink",
                 "https://www.google.com/url?q=https://meet.google.com/abc-defg-hij&sa=D",
                 {"https://www.google.com/url?q=https://meet.google.com/abc-defg-hij&sa=D"}},
        ScanCase{"nonAsciiPath",
                 "https://örnek.com.tr/toplantı?x=ş",
                 {"https://örnek.com.tr/toplantı?x=ş"}},
        ScanCase{"noBreakSpaceEnds", "https://x.io/a\u00a0next", {"https://x.io/a"}},
        ScanCase{"zeroWidthSpaceEnds", "https://x.io/a\u200bnext", {"https://x.io/a"}},
        ScanCase{"adjacentAfterTagSpace",
                 "https://x.io/a https://y.io/b",
                 {"https://x.io/a", "https://y.io/b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlScannerTest, ReportsPositionsInTheText) {
    const QString text = QStringLiteral("Go to (zoom.us/j/1).");
    const QList<linkscan::ScannedLink> links = linkscan::scanLinks(text);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(text.mid(links[0].start, links[0].length), QStringLiteral("zoom.us/j/1"));
}

TEST(UrlScannerTest, StopsWhenTheVisitorSaysSo) {
    EXPECT_EQ(
        linkscan::scanLinks(QStringLiteral("https://a.io https://b.io https://c.io"), 2).size(), 2);
    int visits = 0;
    // The visitor's return value steers the scan: false ends it, so the second link is not
    // visited.
    linkscan::scanLinks(QStringLiteral("https://a.io https://b.io"),
                        [&](const linkscan::ScannedLink&) {
                            ++visits;
                            return false;
                        });
    EXPECT_EQ(visits, 1);
}

TEST(UrlScannerTest, PassesOverOverlongLinksWhole) {
    // The prefix adds 13 characters, which puts the link that far over the limit. It must be
    // skipped as a whole: neither a shortened link nor a piece of its tail may show up before the
    // next one.
    const QString overlong =
        QStringLiteral("https://x.io/") + QString(linkscan::maximumLinkLength, u'a');
    EXPECT_EQ(scannedURLs(overlong + QStringLiteral(" https://y.io/b")),
              QStringList{QStringLiteral("https://y.io/b")});
}

TEST(HtmlTextTest, HrefValuesFollowTheAttributePattern) {
    // The attribute name is not tied to a word start, so data-href matches too. Letter case and
    // spaces around the equals sign do not matter, but empty and unquoted values are skipped.
    // Either kind of quote closes a value, which cuts it's down to it.
    const QString html = QStringLiteral(
        "<a href=\"https://a.io/?x=1&amp;y=2\">A</a> <A HREF = 'https://b.io'>B</A> "
        "<a href=\"\">empty</a> <a href=noquotes>n</a> <a data-href=\"https://c.io\">c</a> "
        "<a href=\"https://d.io/it's\">mixed quotes end the value</a>");
    QStringList values;
    htmltext::hrefValues(html, [&](const QString& value) {
        values.append(value);
        return true;
    });
    EXPECT_EQ(values,
              (QStringList{QStringLiteral("https://a.io/?x=1&y=2"), QStringLiteral("https://b.io"),
                           QStringLiteral("https://c.io"), QStringLiteral("https://d.io/it")}));
}

TEST(HtmlTextTest, StrippingReplacesTagsAndDecodesSixEntities) {
    struct Case {
        const char* html;
        const char* text;
    };
    // A tag turns into a space and not into nothing, otherwise the link before <br> would run into
    // the word next. A tag needs at least one character inside, so <> stays. In <<a>> the match
    // runs from the first < to the first >, leaving one > behind.
    const Case cases[] = {
        {"<p>Hello</p>", " Hello "},
        {"https://x.io/a<br>next", "https://x.io/a next"},
        {"a &lt;b&gt; &quot;c&quot; &#39;d&#39; e&nbsp;f &amp; g", "a <b> \"c\" 'd' e f & g"},
        // "&amp;" is decoded first, so a doubly escaped entity ends decoded.
        {"&amp;lt; &amp;amp;", "< &amp;"},
        {"<> stays, <unterminated stays", "<> stays, <unterminated stays"},
        {"<<a>>", " >"},
        {"&copy; &unknown; &", "&copy; &unknown; &"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(htmltext::strippingHTML(QString::fromUtf8(c.html)), QString::fromUtf8(c.text))
            << c.html;
    }
}

} // namespace
