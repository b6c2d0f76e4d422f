/*
 * Checks the value rules of the clipboard model: how kinds convert to and from text and sort, and
 * when two clips or two pinboards are equal. Equality is tested together with hashing because
 * unordered_set and QSet need both: equal values with different hashes could be stored twice. The
 * tests copy a base value and change one field at a time, so a failure points to that field.
 */
#include "ClipboardKit/ClipModel.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

using namespace orvel;

namespace {

// Fields are given by position and have to follow the order in which ClipItem declares them. The
// id is fixed, so repeated calls give equal clips.
ClipItem sampleClip() {
    return ClipItem{QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")),
                    ClipKind::text,
                    QStringLiteral("merhaba"),
                    std::nullopt,
                    QStringLiteral(" merhaba "),
                    QStringLiteral("org.kde.kate"),
                    QStringLiteral("Kate"),
                    Date(700'000'000),
                    std::nullopt,
                    0};
}

} // namespace

TEST(ClipKind, RawValuesMatchExactlyAndOrderFollowsTheCases) {
    for (ClipKind kind : allCases<ClipKind>()) {
        EXPECT_EQ(fromRaw<ClipKind>(rawText(kind)), kind);
    }
    // Raw texts have to match whole and in the same letter case; "images" is not accepted for the
    // image kind.
    for (const char* raw : {"Text", "TEXT", "", "images"}) {
        EXPECT_FALSE(fromRaw<ClipKind>(QString::fromLatin1(raw)).has_value()) << raw;
    }
    std::vector kinds{ClipKind::image, ClipKind::text, ClipKind::file, ClipKind::color,
                      ClipKind::link};
    // Sorts by comparing the ClipKind values themselves, so a different order of kinds would break
    // the expectation below.
    std::ranges::sort(kinds);
    EXPECT_EQ(kinds, (std::vector{ClipKind::text, ClipKind::color, ClipKind::link, ClipKind::file,
                                  ClipKind::image}));
    EXPECT_EQ(systemImage(ClipKind::color), QStringLiteral("paintpalette"));
    EXPECT_EQ(systemImage(ClipKind::image), QStringLiteral("photo"));
}

TEST(ClipItem, PinningAndEveryFieldTakePartInEquality) {
    const ClipItem clip = sampleClip();
    EXPECT_FALSE(clip.isPinned());
    ClipItem pinned = clip;
    pinned.pinboardID = QUuid::createUuid();
    EXPECT_TRUE(pinned.isPinned());
    EXPECT_NE(pinned, clip);

    ClipItem later = clip;
    later.copiedAt = clip.copiedAt + 1;
    ClipItem larger = clip;
    larger.byteCount = 1;
    // Four clips go in and clip is there twice, so three remain.
    const std::unordered_set<ClipItem> set{clip, later, larger, clip};
    EXPECT_EQ(set.size(), 3U) << "clips that differ only in time or size are not folded";

    // An e followed by U+0301 and the single character U+00E9 look the same but differ as code
    // units, so a plain QString comparison would call them different. The hashes have to agree as
    // well, or a set could hold both.
    ClipItem decomposed = clip;
    decomposed.preview = QStringLiteral("cafe\u0301");
    ClipItem composed = clip;
    composed.preview = QStringLiteral("caf\u00E9");
    EXPECT_EQ(decomposed, composed) << "texts compare by canonical equivalence";
    EXPECT_EQ(qHash(decomposed), qHash(composed));
}

TEST(Pinboard, ColourComponentsCompareElementByElement) {
    const Pinboard board{QUuid::createUuid(), QStringLiteral("İş"), {1, 0.5, 0, 1}, 0};
    Pinboard otherComponent = board;
    otherComponent.colorRGBA[2] = 0.25;
    Pinboard fewerComponents = board;
    // The remaining components still match, so the length of the list has to count as well.
    fewerComponents.colorRGBA.removeLast();
    EXPECT_NE(board, otherComponent);
    EXPECT_NE(board, fewerComponents);
    EXPECT_EQ(QSet<Pinboard>({board, board}).size(), 1);
}

TEST(ClipItem, PayloadNamesAreUpperCaseUuidTexts) {
    // The id is parsed from lower case with braces, as QUuid writes it by default. The resulting
    // text has neither.
    const QUuid id = QUuid::fromString(QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}"));
    EXPECT_EQ(upperCaseUuidText(id), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
}
