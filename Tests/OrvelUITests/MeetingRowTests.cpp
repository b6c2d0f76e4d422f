/*
 * Checks the row that shows one meeting: its time, emphasis, detail line, spoken description and
 * join control. Each row is given the meeting, its links and a fixed current time, so the expected
 * results do not depend on when the tests run. Whether the meeting is running decides the emphasis
 * and whether the join control is visible without the pointer, while the number of links decides
 * between no control, a pill and a menu. A chosen link comes back through the callback, and the
 * tests that join collect it in a list.
 */
#include "OrvelUI/MeetingRowView.h"

#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Palette.h"
#include "OrvelUI/PanelWidgets.h"

#include <QAction>
#include <QLocale>
#include <QMenu>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Meetings are placed relative to this value, so now - 600 is shown as 08:50 and now + 3600 as
// 10:00.
const Date now(831'114'000); // 2027-05-03 09:00 UTC

DetectedLink link(const QString& url, MeetingProvider provider) {
    return DetectedLink{QUrl(url), provider, LinkSource::notes};
}

const DetectedLink zoom =
    link(QStringLiteral("https://us02web.zoom.us/j/81234567890"), MeetingProvider::zoom);
const DetectedLink meet =
    link(QStringLiteral("https://meet.google.com/abc-defg-hij"), MeetingProvider::googleMeet);
const DetectedLink other =
    link(QStringLiteral("https://example.com/room"), MeetingProvider::unknown);

// Only the start, the length in seconds and the location vary between events. The end is worked
// out as start + duration, and without a location argument the event has none.
MeetingEvent event(Date start, TimeInterval duration, std::optional<QString> location = {}) {
    return MeetingEvent(QStringLiteral("e"), QStringLiteral("Tasarım incelemesi"), start,
                        start + duration, false, QStringLiteral("work"), std::move(location),
                        std::nullopt, std::nullopt, ParticipantStatus::accepted, std::nullopt,
                        std::int64_t{3});
}

// Sets the default locale for one scope. The destructor puts the old one back even when a failed
// ASSERT leaves the test early. The default belongs to the whole process, so a locale left behind
// would change what later tests see.
class LocaleGuard {
public:
    // The old default must be read before setDefault() replaces it; the initializer runs ahead of
    // the body, which keeps that order.
    explicit LocaleGuard(const QLocale& locale)
        : m_previous(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~LocaleGuard() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

} // namespace

TEST(MeetingRow, ARunningMeetingWithOneLinkIsProminent) {
    LocaleGuard turkish(QLocale(QLocale::Turkish, QLocale::Turkey));
    QList<DetectedLink> joined;
    // Started 600 s ago and lasting 1800 s, the meeting has 1200 s left.
    MeetingRowView row(event(now - 600, 1800), {zoom}, Qt::red, now,
                       [&](const DetectedLink& chosen) { joined.append(chosen); });
    EXPECT_TRUE(row.isRunning());
    EXPECT_EQ(row.startTimeText(), QStringLiteral("08:50"));
    EXPECT_EQ(row.startTimeLabel()->color(), Ov::Ink::c900());
    EXPECT_EQ(row.calendarBar()->opacity(), 1.0);
    EXPECT_EQ(row.detailText(), QStringLiteral("devam ediyor · Zoom"));
    // Fully visible although setHovered() was not called; a later meeting needs the pointer for
    // this.
    EXPECT_EQ(row.joinControlOpacity(), 1.0);
    EXPECT_EQ(row.accessibilityDescription(),
              QStringLiteral("Tasarım incelemesi, saat 08:50, devam ediyor"));
    EXPECT_EQ(row.accessibleName(), row.accessibilityDescription());

    // A single link gives an OvPill. The cast returns null for any other type, and the ASSERT then
    // stops the test before the pointer is used.
    auto* pill = qobject_cast<OvPill*>(row.joinControl());
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->title(), QStringLiteral("Katıl"));
    EXPECT_EQ(pill->tone(), OvPill::Tone::neutral);
    EXPECT_EQ(pill->systemImage(), std::nullopt);
    pill->click();
    EXPECT_EQ(joined, QList<DetectedLink>{zoom});
}

TEST(MeetingRow, ALaterMeetingStaysQuietUntilThePointerIsOverIt) {
    LocaleGuard turkish(QLocale(QLocale::Turkish, QLocale::Turkey));
    QList<DetectedLink> joined;
    MeetingRowView row(event(now + 3600, 1800), {zoom, meet}, Qt::blue, now,
                       [&](const DetectedLink& chosen) { joined.append(chosen); });
    EXPECT_FALSE(row.isRunning());
    EXPECT_EQ(row.startTimeLabel()->color(), Ov::Ink::c500());
    // 0.45 has no exact binary value, so it is compared with a small tolerance; 0.0 and 1.0 are
    // exact.
    EXPECT_DOUBLE_EQ(row.calendarBar()->opacity(), 0.45);
    EXPECT_EQ(row.joinControlOpacity(), 0.0);
    EXPECT_EQ(row.accessibilityDescription(),
              QStringLiteral("Tasarım incelemesi, saat 10:00, 2 katılma seçeneği"));

    // Hover is set directly, so the test needs no shown window and no real pointer.
    row.setHovered(true);
    EXPECT_EQ(row.joinControlOpacity(), 1.0);
    auto* menu = qobject_cast<JoinMenuButton*>(row.joinControl());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->text(), QStringLiteral("Katıl"));
    QStringList titles;
    for (QAction* action : menu->linkMenu()->actions()) {
        titles.append(action->text());
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Zoom"), QStringLiteral("Google Meet")}));
    // The menu keeps the order of the links, so index 1 is Google Meet and must hand back that
    // link, not the first one.
    menu->linkMenu()->actions().at(1)->trigger();
    EXPECT_EQ(joined, QList<DetectedLink>{meet});
    row.setHovered(false);
    EXPECT_EQ(row.joinControlOpacity(), 0.0);
}

TEST(MeetingRow, DetailLineFromServiceOrPlainLocation) {
    // An empty expected value means no detail line. A link to a known service comes first, then
    // the trimmed location; a location that is blank or a web address gives nothing.
    struct Case {
        const char* name;
        QList<DetectedLink> links;
        std::optional<QString> location;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"web address as location", {}, QStringLiteral("https://example.com/x"), std::nullopt},
        {"blank location", {}, QStringLiteral("  \n\t "), std::nullopt},
        {"trimmed location",
         {},
         QStringLiteral("  Toplantı odası 3 \n"),
         QStringLiteral("Toplantı odası 3")},
        {"unknown service falls back to the location",
         {other},
         QStringLiteral("Kat 2"),
         QStringLiteral("Kat 2")},
        {"a known service wins over the location",
         {meet, zoom},
         QStringLiteral("Kat 2"),
         QStringLiteral("Google Meet")},
        {"nothing at all", {}, std::nullopt, std::nullopt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The start is 600 s ahead, so the text for a running meeting, which would stand before
        // the service name, stays out of the expected strings.
        MeetingRowView row(event(now + 600, 600, testCase.location), testCase.links, Qt::green, now,
                           [](const DetectedLink&) {});
        EXPECT_EQ(row.detailText(), testCase.expected);
        // Without a text there must be no label at all, not an empty one.
        EXPECT_EQ(row.detailLabel() != nullptr, testCase.expected.has_value());
    }
}

TEST(MeetingRow, RunningIsFromTheStartUpToButNotIncludingTheEnd) {
    // This meeting lasted from now - 600 to now and counts as over, while the next one starts at
    // now and counts as running. Of two back-to-back meetings, only the later one is therefore
    // running at the moment they meet.
    MeetingRowView endsNow(event(now - 600, 600), {}, Qt::green, now, [](const DetectedLink&) {});
    EXPECT_FALSE(endsNow.isRunning());
    MeetingRowView startsNow(event(now, 600), {}, Qt::green, now, [](const DetectedLink&) {});
    EXPECT_TRUE(startsNow.isRunning());
    EXPECT_EQ(startsNow.joinControl(), nullptr) << "no links, no join control";
    EXPECT_FALSE(startsNow.accessibilityDescription().contains(QStringLiteral("seçeneği")));
}
