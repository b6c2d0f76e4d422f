/*
 * Pins down how a wish to stay awake becomes an assertion that is held and given back. Options are
 * turned into a set of kinds, a kind into its system type, and a session's reason into an ASCII
 * name. A PowerAssertion then owns one id from a centre and returns it on release() or on
 * destruction, whichever comes first. The in-process centre records what was created and released,
 * so the tests can check ids and their order.
 */
#include "AwakeKit/PowerAssertion.h"
#include "AwakeKit/PowerAssertionKind.h"
#include "Platform/PowerAssertions/InProcessPowerAssertionCenter.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

TEST(PowerAssertionKind, RawValuesAndSystemTypes) {
    const struct {
        PowerAssertionKind kind;
        const char* raw;
        QString type;
    } cases[] = {
        {PowerAssertionKind::systemSleep, "systemSleep", "PreventUserIdleSystemSleep"},
        {PowerAssertionKind::displaySleep, "displaySleep", "PreventUserIdleDisplaySleep"},
        {PowerAssertionKind::lidClosed, "lidClosed", "PreventSystemSleep"},
        {PowerAssertionKind::diskIdle, "diskIdle", "PreventDiskIdle"},
    };
    // Each kind is taken through its raw text and back, so a raw value changed on one side only
    // fails here.
    for (const auto& testCase : cases) {
        EXPECT_EQ(rawText(testCase.kind), QLatin1String(testCase.raw));
        EXPECT_EQ(fromRaw<PowerAssertionKind>(QString::fromLatin1(testCase.raw)), testCase.kind);
        EXPECT_EQ(ioKitType(testCase.kind), testCase.type);
    }
    // Matching is exact: a capital first letter or an empty text gives no kind instead of a nearby
    // or default one.
    EXPECT_FALSE(fromRaw<PowerAssertionKind>(u"SystemSleep"));
    EXPECT_FALSE(fromRaw<PowerAssertionKind>(u""));
}

TEST(PowerAssertionKind, TheOptionsAddKindsToIdleSystemSleep) {
    using K = PowerAssertionKind;
    // The system kind is in every row, even with all options off; each option adds exactly one
    // kind to it.
    const struct {
        AwakeOptions options;
        std::set<K> expected;
    } cases[] = {
        {{false, false, false}, {K::systemSleep}},
        {AwakeOptions::defaultValue(), {K::systemSleep, K::displaySleep}},
        {{false, true, false}, {K::systemSleep, K::lidClosed}},
        {{false, false, true}, {K::systemSleep, K::diskIdle}},
        {{true, true, true}, {K::systemSleep, K::displaySleep, K::lidClosed, K::diskIdle}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(requiredAssertions(testCase.options), testCase.expected);
    }
}

TEST(PowerAssertionName, TheReasonIsFoldedToTrimmedAscii) {
    const struct {
        QString reason;
        QString name;
    } cases[] = {
        {u""_s, u"Orvel"_s},
        {u"   \t "_s, u"Orvel"_s},
        {u"🎉"_s, u"Orvel"_s},
        {u"süresiz"_s, u"Orvel - suresiz"_s},
        {u"30 dakika"_s, u"Orvel - 30 dakika"_s},
        {u"  Haftalık   toplantı  "_s, u"Orvel - Haftalik   toplanti"_s},
        {u"ıIİi"_s, u"Orvel - iIIi"_s},
        {u"ŞĞÜÖÇ şğüöç"_s, u"Orvel - SGUOC sguoc"_s},
        {u"a—b–c"_s, u"Orvel - a-b-c"_s},
        {u"ＡＢ１"_s, u"Orvel - AB1"_s},
        {u"a\u00A0b 日本"_s, u"Orvel - ab"_s},
        {u"\tsatır\n"_s, u"Orvel - satir\n"_s}, // line breaks are not trimmed
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(powerAssertionName(testCase.reason), testCase.name)
            << testCase.reason.toStdString();
    }
}

TEST(PowerAssertion, IsGivenBackExactlyOnce) {
    // Lives outside the inner scope, so the releases made by the two destructors can still be read
    // afterwards.
    InProcessPowerAssertionCenter center;
    {
        auto released = PowerAssertion::create(PowerAssertionKind::systemSleep, u"a"_s, center);
        auto dropped = PowerAssertion::create(PowerAssertionKind::displaySleep, u"b"_s, center);
        ASSERT_TRUE(released && dropped);
        EXPECT_TRUE(released->isHeld());
        EXPECT_EQ(center.created().at(1).type, u"PreventUserIdleDisplaySleep"_s);
        // create() passes the name on as given; the "Orvel - " prefix comes from
        // powerAssertionName() and is not added here.
        EXPECT_EQ(center.created().at(1).name, u"b"_s);
        released->release();
        // The second call must do nothing, or the centre would get the same id back twice.
        released->release();
        EXPECT_FALSE(released->isHeld());
        EXPECT_EQ(center.releases(), QList<PowerAssertionID>{center.created().at(0).id});
    }
    // Destroying the released holder gives back nothing more; the dropped one gives back once.
    EXPECT_EQ(center.releases(),
              (QList<PowerAssertionID>{center.created().at(0).id, center.created().at(1).id}));
    EXPECT_TRUE(center.held().isEmpty());
}

// A refusal shows as a null pointer, from create() and from the factory alike, so a caller must
// test the result before using it. No id was handed out, and so none is released.
TEST(PowerAssertion, ARefusedAssertionDoesNotExist) {
    InProcessPowerAssertionCenter center;
    center.setRefusedTypes({u"PreventDiskIdle"_s});
    EXPECT_EQ(PowerAssertion::create(PowerAssertionKind::diskIdle, u"a"_s, center), nullptr);
    EXPECT_EQ(powerAssertionFactory(center)(PowerAssertionKind::diskIdle, u"a"_s), nullptr);
    EXPECT_TRUE(center.releases().isEmpty());
}

namespace {

// The centre behind a plain accessor, as the application hands in the desktop's.
int centreRequests = 0;
// Counts every call, the test's own included. The static centre is built on the first call and
// keeps its state until the process ends.
PowerAssertionCenter& countedCentre() {
    static InProcessPowerAssertionCenter centre;
    ++centreRequests;
    return centre;
}

} // namespace

// Uses the factory made from an accessor instead of a centre: the accessor is kept and is called
// only when an assertion is asked for.
TEST(PowerAssertionFactory, ReachesTheCentreOnlyWhenAnAssertionIsMade) {
    centreRequests = 0;
    const AssertionFactory factory = powerAssertionFactory(&countedCentre);
    EXPECT_EQ(centreRequests, 0) << "a controller that never starts a session opens nothing";
    const auto held = factory(PowerAssertionKind::systemSleep, u"a"_s);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(centreRequests, 1);
    // This line calls the accessor again, so the request count has to be checked before it. The
    // cast holds because countedCentre() returns exactly this type, and one assertion is listed
    // because "held" is still alive.
    EXPECT_EQ(static_cast<InProcessPowerAssertionCenter&>(countedCentre()).held().size(), 1);
}
