/*
 * Covers what an awake session is made of: its kind, the end planned from kind and start, and its
 * options. Expected ends are worked out from a fixed start, and the JSON form is checked in both
 * directions. Decoding expects exactly one known case name per kind, and its errors are told apart
 * by type. Equality and hashing are tested together because equal kinds must hash alike.
 */
#include "OrvelCore/AwakeSession.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {
// Wraps decoding from literal text, so tests can feed in malformed input that the encoder would
// not produce.
coding::Decoded<AwakeSessionKind> kindFrom(const char* text) {
    return decodeJsonDocument<AwakeSessionKind>(QByteArray(text));
}
} // namespace

TEST(AwakeSession, PlannedEndFollowsTheKind) {
    const Date start(1000);
    struct Case {
        AwakeSessionKind kind;
        std::optional<Date> end;
    };
    // A duration is added to the start: 1000 + 3600 = 4600. Zero, negative and NaN lengths end at
    // the start, so the end cannot fall before it. A fixed time is returned as given, even 940,
    // which lies before the start. Kinds without a known end give nullopt.
    const Case cases[] = {
        {AwakeSessionKind::duration(3600), Date(4600)},
        {AwakeSessionKind::duration(0), start},
        {AwakeSessionKind::duration(-30), start},
        {AwakeSessionKind::duration(std::nan("")), start},
        {AwakeSessionKind::duration(0.5), Date(1000.5)},
        {AwakeSessionKind::untilTime(Date(940)), Date(940)},
        {AwakeSessionKind::untilTime(Date(9000)), Date(9000)},
        {AwakeSessionKind::indefinite(), std::nullopt},
        {AwakeSessionKind::whileAppRunning(u"com.example.Editor"_s), std::nullopt},
    };
    for (const auto& c : cases) {
        // On a mismatch this prints the index of the kind, which all duration rows share, so the
        // compared values are needed to tell the rows apart.
        EXPECT_EQ(awakeSessionEnd(c.kind, start), c.end) << c.kind.value.index();
    }
}

TEST(AwakeSession, DefaultOptionsKeepOnlyTheDisplayAwake) {
    // The constexpr also makes the build fail if the defaults can no longer be computed at compile
    // time.
    constexpr AwakeOptions options = AwakeOptions::defaultValue();
    EXPECT_TRUE(options.keepsDisplayAwake);
    EXPECT_FALSE(options.worksWithLidClosed);
    EXPECT_FALSE(options.keepsDiskAwake);
    const QJsonObject json = encodeJson(options)->toObject();
    EXPECT_EQ(json, (QJsonObject{{u"keepsDisplayAwake"_s, true},
                                 {u"worksWithLidClosed"_s, false},
                                 {u"keepsDiskAwake"_s, false}}));
    // A missing option is an error and is not filled from the defaults, while the unknown key "x"
    // below is ignored.
    EXPECT_FALSE(
        decodeJsonDocument<AwakeOptions>(R"({"keepsDisplayAwake":true,"worksWithLidClosed":false})")
            .has_value());
    EXPECT_EQ(
        decodeJsonDocument<AwakeOptions>(
            R"({"keepsDisplayAwake":false,"worksWithLidClosed":true,"keepsDiskAwake":true,"x":1})")
            .value(),
        (AwakeOptions{false, true, true}));
}

TEST(AwakeSession, KindsHaveTheirCodedForm) {
    const auto text = [](const AwakeSessionKind& kind) { return *encodeJsonDocument(kind); };
    EXPECT_EQ(text(AwakeSessionKind::indefinite()), R"({"indefinite":{}})");
    EXPECT_EQ(text(AwakeSessionKind::duration(1800)), R"({"duration":{"_0":1800}})");
    EXPECT_EQ(text(AwakeSessionKind::untilTime(Date(12.5))), R"({"untilTime":{"_0":12.5}})");
    EXPECT_EQ(text(AwakeSessionKind::whileAppRunning(u"a.b"_s)),
              R"({"whileAppRunning":{"bundleIdentifier":"a.b"}})");

    // Unknown names are ignored at both levels: inside a payload, and beside the case name, where
    // "notACase" does not count as a second case.
    EXPECT_EQ(kindFrom(R"({"indefinite":{"ignored":1}})").value(), AwakeSessionKind::indefinite());
    EXPECT_EQ(kindFrom(R"({"duration":{"_0":60},"notACase":{}})").value(),
              AwakeSessionKind::duration(60));
    for (const char* bad : {"{}", R"({"duration":{"_0":60},"indefinite":{}})"}) {
        const auto decoded = kindFrom(bad);
        // ASSERT ends the test here, since the error read below exists only when decoding failed.
        ASSERT_FALSE(decoded.has_value()) << bad;
        EXPECT_EQ(decoded.error().kind, coding::DecodingError::Kind::typeMismatch);
        EXPECT_EQ(decoded.error().message, u"Invalid number of keys found, expected one."_s);
    }
    EXPECT_EQ(kindFrom(R"({"duration":{}})").error().kind,
              coding::DecodingError::Kind::keyNotFound);
    EXPECT_EQ(kindFrom(R"({"whileAppRunning":{"bundleIdentifier":3}})").error().kind,
              coding::DecodingError::Kind::typeMismatch);
}

TEST(AwakeSession, KindEqualityComparesCaseAndPayload) {
    EXPECT_EQ(AwakeSessionKind::duration(60), AwakeSessionKind::duration(60.0));
    EXPECT_NE(AwakeSessionKind::duration(60), AwakeSessionKind::duration(61));
    // The number is 60 on both sides, so only the case sets them apart.
    EXPECT_NE(AwakeSessionKind::duration(60), AwakeSessionKind::untilTime(Date(60)));
    EXPECT_EQ(AwakeSessionKind::duration(0), AwakeSessionKind::duration(-0.0));
    EXPECT_EQ(qHash(AwakeSessionKind::duration(0)), qHash(AwakeSessionKind::duration(-0.0)));
    EXPECT_NE(AwakeSessionKind::duration(std::nan("")), AwakeSessionKind::duration(std::nan("")));
    // Bundle identifiers compare as texts, canonically.
    EXPECT_EQ(AwakeSessionKind::whileAppRunning(u"caf\u00e9"_s),
              AwakeSessionKind::whileAppRunning(u"cafe\u0301"_s));
    EXPECT_EQ(qHash(AwakeSessionKind::whileAppRunning(u"caf\u00e9"_s)),
              qHash(AwakeSessionKind::whileAppRunning(u"cafe\u0301"_s)));
    EXPECT_NE(AwakeSessionKind::indefinite(), AwakeSessionKind::whileAppRunning({}));
}
