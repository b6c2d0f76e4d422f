/*
 * Pins the exact texts, symbols and banners shown for a meeting countdown. Tables of input and
 * expected text check formatRemaining and truncate alone; the presentation test then builds its
 * expected countdowns with remainingText, so it checks how title, separator and countdown are
 * joined rather than the unit wording again. The band test covers banner choice, elapsed time and
 * overrun. Fixed locales keep the unit tables free of the machine's settings, whereas the
 * presentation test follows the interface locale.
 */
#include "MeetingFixtures.h"

#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/MeetingBand.h"
#include "OrvelCore/MenuBarText.h"

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::at;
using testsupport::meeting;

namespace {
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale turkish(QLocale::Turkish, QLocale::Turkey);

// Takes the expected countdown from formatRemaining itself. The threshold of 60 has to give the
// same text as the style in use, or the comparisons below fail.
QString remainingText(TimeInterval seconds, TimeInterval threshold = 60) {
    return formatRemaining(seconds, threshold, Locale::orvelInterface());
}
} // namespace

TEST(MenuBarText, FormatRemainingTable) {
    struct Case {
        TimeInterval seconds;
        TimeInterval threshold;
        const char* english;
    };
    // Below the threshold, seconds are rounded to the nearest: 59.5 gives 60s. From the threshold
    // up, time is rounded up to whole minutes and at most the two largest units show: 61 gives 2m,
    // 3599 becomes 60 minutes and so 1h, and 90061 becomes 1502 minutes, shown as 1d 1h. In 86401
    // the hours are zero and the extra minute is left out, giving 1d. Negative time counts as 0.
    const Case cases[] = {
        {0, 60, "0s"},        {0, 0, "0m"},
        {59.4, 60, "59s"},    {59.5, 60, "60s"},
        {60, 60, "1m"},       {61, 60, "2m"},
        {-5, 0, "0m"},        {-5, 60, "0s"},
        {3599, 60, "1h"},     {3600, 60, "1h"},
        {3601, 60, "1h 1m"},  {86400, 60, "1d"},
        {90061, 60, "1d 1h"}, {90000, 60, "1d 1h"},
        {86401, 0, "1d"},     {172800 + 7200 - 1, 0, "2d 2h"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(formatRemaining(item.seconds, item.threshold, english),
                  QString::fromLatin1(item.english))
            << item.seconds << " / " << item.threshold;
    }
    EXPECT_EQ(formatRemaining(3601, 60, turkish), QStringLiteral("1sa 1dk"));
    EXPECT_EQ(formatRemaining(42, 60, turkish), QStringLiteral("42sn"));
    EXPECT_EQ(formatRemaining(90000, 60, turkish), QStringLiteral("1g 1sa"));
    EXPECT_EQ(formatRemaining(42, 60, QLocale::c()), QStringLiteral("42s"));
}

TEST(MenuBarText, Truncate) {
    const QString twenty = QStringLiteral("abcdefghijklmnopqrst");
    struct Case {
        QString title;
        std::int64_t limit;
        QString expected;
    };
    // The limit includes the ellipsis, so 5 keeps four letters. Blanks left at the cut are
    // dropped: a limit of 20 leaves room for 19 characters, the last a space, and the result is 18
    // letters and the ellipsis. A newline at the cut stays, and a title that fits keeps its
    // padding.
    const Case cases[] = {
        {twenty, 20, twenty},
        {twenty, 1, QStringLiteral("\u2026")},
        {twenty, 0, QString()},
        {twenty, -4, QString()},
        {twenty, 5, QStringLiteral("abcd\u2026")},
        {QStringLiteral("abcdefghijklmnopqr tuvw"), 20, QStringLiteral("abcdefghijklmnopqr\u2026")},
        {QStringLiteral("  padded  "), 20, QStringLiteral("  padded  ")},
        {QStringLiteral("abc\u2003\tde"), 6, QStringLiteral("abc\u2026")},
        {QStringLiteral("ab\ncdef"), 4, QStringLiteral("ab\n\u2026")},
        // Graphemes, not code units: flags and combined letters count once.
        {QStringLiteral("\U0001F1F9\U0001F1F7\U0001F1EC\U0001F1E7xyz"), 3,
         QStringLiteral("\U0001F1F9\U0001F1F7\U0001F1EC\U0001F1E7\u2026")},
        {QStringLiteral("e\u0301e\u0301e\u0301"), 3, QStringLiteral("e\u0301e\u0301e\u0301")},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(truncate(item.title, item.limit), item.expected)
            << item.title.toStdString() << " / " << item.limit;
    }
}

TEST(MenuBarText, PresentationBySymbolAndParts) {
    const auto event = meeting("m", "2026-03-02T10:00:00", "2026-03-02T10:30:00",
                               "Ürün yol haritası gözden geçirme"); // 32 characters
    const auto style = StatusBarStyle::defaultValue();

    // The title is cut to 19 characters and the ellipsis, 20 in all.
    const auto imminent = statusBarPresentation(CountdownState::imminent(42), event, style, false);
    EXPECT_EQ(imminent.text,
              QStringLiteral("Ürün yol haritası g\u2026 \u00B7 ") + remainingText(42));
    EXPECT_EQ(imminent.symbolName, QStringLiteral("circle.fill"));
    EXPECT_TRUE(imminent.needsAttention);
    EXPECT_FALSE(imminent.isStale);

    auto noTitle = style;
    noTitle.showsTitle = false;
    const auto running =
        statusBarPresentation(CountdownState::inProgress(1500), event, noTitle, false);
    EXPECT_EQ(running.text, QStringLiteral("%1 kaldı").arg(remainingText(1500)));
    EXPECT_EQ(running.symbolName, QStringLiteral("record.circle"));
    EXPECT_FALSE(running.needsAttention);

    const auto upcoming =
        statusBarPresentation(CountdownState::upcoming(7200), event, noTitle, false);
    EXPECT_EQ(upcoming.text, remainingText(7200));
    EXPECT_EQ(upcoming.symbolName, QStringLiteral("circle"));

    // Stale data keeps the countdown text but swaps the symbol and turns off needsAttention, even
    // for an imminent meeting.
    const auto stale = statusBarPresentation(CountdownState::imminent(42), event, style, true);
    EXPECT_EQ(stale.text, imminent.text);
    EXPECT_EQ(stale.symbolName, QStringLiteral("exclamationmark.triangle"));
    EXPECT_FALSE(stale.needsAttention);
    EXPECT_TRUE(stale.isStale);

    EXPECT_EQ(statusBarPresentation(CountdownState::idle(), event, style, false),
              (StatusBarPresentation{QString(), QStringLiteral("circle"), false, false}));
    EXPECT_EQ(statusBarPresentation(CountdownState::idle(), event, style, true),
              (StatusBarPresentation{QString(), QStringLiteral("exclamationmark.triangle"), false,
                                     true}));

    // With both parts off no separator is left over, and the symbol alone shows the state.
    auto nothing = style;
    nothing.showsTitle = false;
    nothing.showsCountdown = false;
    const auto bare = statusBarPresentation(CountdownState::imminent(42), event, nothing, false);
    EXPECT_TRUE(bare.text.isEmpty());
    EXPECT_EQ(bare.symbolName, QStringLiteral("circle.fill"));

    // No event, or an empty title: the countdown alone. A limit below 1 keeps an empty title part.
    EXPECT_EQ(statusBarPresentation(CountdownState::imminent(42), std::nullopt, style, false).text,
              remainingText(42));
    auto zeroLimit = style;
    zeroLimit.maximumTitleLength = 0;
    EXPECT_EQ(statusBarPresentation(CountdownState::imminent(42), event, zeroLimit, false).text,
              QStringLiteral(" \u00B7 ") + remainingText(42));
}

TEST(MeetingBand, BannerElapsedAndOverrun) {
    // The limit is inclusive: 300 gives a hint, 301 none. A meeting in progress is not held to it,
    // as 600 still gives a banner, and the flag turns that one from hint to live.
    EXPECT_EQ(meetingBanner(CountdownState::imminent(300), false, 300), MeetingBanner::hint);
    EXPECT_EQ(meetingBanner(CountdownState::imminent(301), false, 300), MeetingBanner::none);
    EXPECT_EQ(meetingBanner(CountdownState::upcoming(120), true, 300), MeetingBanner::hint);
    EXPECT_EQ(meetingBanner(CountdownState::upcoming(0), false, 300), MeetingBanner::none);
    EXPECT_EQ(meetingBanner(CountdownState::inProgress(600), false, 300), MeetingBanner::hint);
    EXPECT_EQ(meetingBanner(CountdownState::inProgress(600), true, 300), MeetingBanner::live);
    EXPECT_EQ(meetingBanner(CountdownState::idle(), true, 300), MeetingBanner::none);

    const Date start = at("2026-03-02T10:00:00");
    struct Elapsed {
        TimeInterval offset;
        const char* text;
    };
    // Fractions are cut off, so 3599.9 stays 59:59. The hour field appears from 3600 on, and
    // minutes are then padded to two digits. A time before the start reads 0:00.
    const Elapsed elapsed[] = {{3599, "59:59"}, {3599.9, "59:59"}, {3600, "1:00:00"},
                               {-30, "0:00"},   {65, "1:05"},      {36000 + 61, "10:01:01"}};
    for (const auto& item : elapsed) {
        EXPECT_EQ(meetingElapsedText(start, start + item.offset), QString::fromLatin1(item.text))
            << item.offset;
    }

    const Date end = at("2026-03-02T11:00:00");
    // Only whole minutes past the end count, so 119 s is 1, and a moment before the end gives 0
    // rather than a negative number.
    EXPECT_EQ(meetingOverrunMinutes(end, end + 59), 0);
    EXPECT_EQ(meetingOverrunMinutes(end, end + 60), 1);
    EXPECT_EQ(meetingOverrunMinutes(end, end + 119), 1);
    EXPECT_EQ(meetingOverrunMinutes(end, end - 600), 0);
}
