/*
 * Checks how a list of meeting attendees is turned into counts, a shortened list, a one-line
 * headline and a multi-line roster. Small lists are built by hand, passed to the free functions
 * under test, and the results compared with exact values, including the Turkish texts shown to the
 * user. The tests share no state. Two orders matter throughout: the shortened list and the roster
 * are sorted by answer, while the headline names people in input order.
 */
#include "OrvelCore/AttendeeSummary.h"

#include <gtest/gtest.h>

using namespace orvel;
using Status = ParticipantStatus;

namespace {

// The name is the id in upper case, so a headline or roster that reads "A" proves the name was
// used and not the id "a".
MeetingAttendee person(const char* id, Status status, bool isCurrentUser = false) {
    return {QString::fromUtf8(id), QString::fromUtf8(id).toUpper(), status, false, isCurrentUser};
}

QStringList shownIDs(const VisibleAttendees& visible) {
    QStringList result;
    for (const auto& attendee : visible.shown) {
        result.append(attendee.id);
    }
    return result;
}

} // namespace

TEST(AttendeeSummary, CountsEveryone) {
    const QList<MeetingAttendee> attendees = {
        person("a", Status::accepted, true), person("b", Status::accepted),
        person("c", Status::declined),       person("d", Status::pending),
        person("e", Status::unknown),        person("f", Status::tentative)};
    const auto summary = attendeeSummary(attendees);
    // Six people, two accepted, one declined, one tentative and two without an answer: pending and
    // unknown fall into the same last count.
    EXPECT_EQ(summary, (AttendeeSummary{6, 2, 1, 1, 2}));
    EXPECT_EQ(summary.acceptedRatioText(), QStringLiteral("2/6"));
    // An empty list equals a default-made summary, and its ratio is plain text, so 0/0 divides
    // nothing.
    EXPECT_EQ(attendeeSummary({}), AttendeeSummary{});
    EXPECT_EQ(attendeeSummary({}).acceptedRatioText(), QStringLiteral("0/0"));
}

TEST(AttendeeSummary, VisibleInListingOrder) {
    const QList<MeetingAttendee> attendees = {
        person("z", Status::declined),  person("y", Status::unknown),
        person("x2", Status::accepted), person("w", Status::tentative),
        person("v", Status::pending),   person("x1", Status::accepted)};
    const auto visible = visibleAttendees(attendees, 4);
    // Accepted comes first, then tentative, then pending. x1 precedes x2 although the input has
    // them the other way round, so ties are sorted too. The unknown y and the declined z are cut
    // off and make up the overflow of 2.
    EXPECT_EQ(shownIDs(visible), (QStringList{"x1", "x2", "w", "v"}));
    EXPECT_EQ(visible.overflow, 2);

    const QList<MeetingAttendee> three = {
        person("a", Status::accepted), person("b", Status::pending), person("c", Status::declined)};
    EXPECT_TRUE(visibleAttendees(three, 0).shown.isEmpty());
    EXPECT_EQ(visibleAttendees(three, 0).overflow, 3);
    // A negative limit acts as 0: nothing is shown and all three people count as overflow, not 3 +
    // 7.
    EXPECT_EQ(visibleAttendees(three, -7).overflow, 3);
    EXPECT_EQ(visibleAttendees(three, 10).shown.size(), 3);
    EXPECT_EQ(visibleAttendees(three, 10).overflow, 0);
    EXPECT_TRUE(visibleAttendees({}, 4).shown.isEmpty());
    EXPECT_EQ(visibleAttendees({}, 4).overflow, 0);

    // Same position and id: input order stays.
    auto first = person("same", Status::accepted);
    first.name = QStringLiteral("First");
    auto second = person("same", Status::accepted);
    second.name = QStringLiteral("Second");
    const auto twins = visibleAttendees({first, second}, 2);
    EXPECT_EQ(twins.shown[0].name, QStringLiteral("First"));
}

TEST(AttendeeSummary, Headlines) {
    struct Case {
        const char* name;
        QList<MeetingAttendee> attendees;
        std::optional<QString> expected;
    };
    // The headline names the first accepted person in input order and counts the rest: b, a, d
    // gives "B" and 2 others. The current user is left out on both sides, neither named when
    // accepted nor counted when pending. With nobody else accepted or waiting there is no headline
    // at all, which is nullopt and not an empty text.
    const std::vector<Case> cases = {
        {"empty", {}, std::nullopt},
        {"user accepted, two others pending",
         {person("me", Status::accepted, true), person("a", Status::pending),
          person("b", Status::unknown)},
         QStringLiteral("2 yanıt yok")},
        {"three accepted, one tentative",
         {person("me", Status::pending, true), person("c", Status::tentative),
          person("b", Status::accepted), person("a", Status::accepted),
          person("d", Status::accepted)},
         QStringLiteral("B ve 2 kişi kabul etti")},
        {"one accepted and one waiting",
         {person("a", Status::accepted), person("b", Status::pending)},
         QStringLiteral("A kabul etti \u00B7 1 yanıt yok")},
        {"only declined and tentative",
         {person("me", Status::accepted, true), person("a", Status::declined),
          person("b", Status::tentative)},
         std::nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(attendeeHeadline(item.attendees), item.expected) << item.name;
    }
}

TEST(AttendeeSummary, LabelsAndRoster) {
    EXPECT_EQ(attendeeStatusLabel(Status::unknown), QStringLiteral("yanıt yok"));
    EXPECT_EQ(attendeeStatusLabel(Status::pending), QStringLiteral("yanıt yok"));
    EXPECT_EQ(attendeeStatusLabel(Status::accepted), QStringLiteral("kabul etti"));
    EXPECT_EQ(attendeeStatusLabel(Status::declined), QStringLiteral("gelmiyor"));
    EXPECT_EQ(attendeeStatusLabel(Status::tentative), QStringLiteral("belki"));

    EXPECT_EQ(attendeeRosterText({}), std::nullopt);
    EXPECT_EQ(attendeeRosterText({person("a", Status::declined)}),
              QStringLiteral("A \u2014 gelmiyor"));
    // The accepted person moves ahead of the pending one given first. Lines are joined by a
    // newline with none at the end.
    EXPECT_EQ(attendeeRosterText({person("b", Status::pending), person("a", Status::accepted)}),
              QStringLiteral("A \u2014 kabul etti\nB \u2014 yanıt yok"));
}
