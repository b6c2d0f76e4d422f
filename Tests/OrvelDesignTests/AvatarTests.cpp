/*
 * Checks how a name becomes initials, how an identifier picks a tint, and how a row of overlapping
 * circles measures and announces itself. Initials and tint index come from two plain functions,
 * which ovAvatar joins into one value; a list of such values feeds the stack. The stacks are never
 * shown, since their geometry and accessible name can be read straight after construction.
 */
#include "ComponentSupport.h"

#include "OrvelDesign/Components/AvatarStack.h"
#include "OrvelDesign/Palette.h"

#include <gtest/gtest.h>

using namespace orvel;

// Words are split at white space and those without a letter are dropped. The first and last that
// remain give their first character in upper case; a single word gives one character, and none at
// all gives "?".
TEST(AvatarInitials, FirstAndLastLetteredWords) {
    struct Case {
        const char16_t* name;
        const char16_t* initials;
    };
    const Case cases[] = {
        {u"", u"?"},
        {u"   ", u"?"},
        {u"2024 42", u"?"},
        {u"ayşe", u"A"},
        {u"ayşe can vural", u"AV"},
        {u"  ayşe   can\tvural \n", u"AV"},
        {u"ılgaz ipek", u"Iİ"},
        {u"(Ayşe) Vural", u"(V"},
        {u"3d ekibi", u"3E"},
        {u"Ali - Veli", u"AV"}, // the dash alone holds no letter
        {u"e\u0301mile zola", u"E\u0301Z"},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(ovAvatarInitials(QString::fromUtf16(item.name)),
                  QString::fromUtf16(item.initials))
            << QString::fromUtf16(item.name).toStdString();
    }
}

TEST(AvatarTint, StableHashOverCodePoints) {
    struct Case {
        const char16_t* id;
        int index;
    };
    // Fixed results pin the hash itself: changing it would give people a different tint than
    // before.
    const Case cases[] = {{u"", 1}, {u"a", 2}, {u"ab", 0}, {u"ş", 0}};
    for (const Case& item : cases) {
        EXPECT_EQ(ovAvatarTintIndex(QString::fromUtf16(item.id)), item.index)
            << QString::fromUtf16(item.id).toStdString();
    }
    // A long identifier gives a running hash every chance to overflow. The index must still land
    // in 0 to 3 and not turn negative.
    const QString longId(500, QLatin1Char('z'));
    const int index = ovAvatarTintIndex(longId);
    EXPECT_GE(index, 0);
    EXPECT_LE(index, 3);
    EXPECT_EQ(ovAvatar(QStringLiteral("ayşe can"), QStringLiteral("ab")),
              (OvAvatar{QStringLiteral("AC"), 0}));
}

TEST(AvatarTint, IndexPicksOneOfFourTints) {
    // The indexes 5 and -1 lie outside 0 to 3 and must still give a tint. In C++ -1 % 4 is -1, so
    // a bare remainder would not do as a table index.
    EXPECT_EQ((OvAvatar{QString(), 0}).tint(), Ov::Vermilion::c300());
    EXPECT_EQ((OvAvatar{QString(), 5}).tint(), Ov::Cobalt::c100());
    EXPECT_EQ((OvAvatar{QString(), -1}).tint(), Ov::Amber::c100());
}

TEST(AvatarStack, CirclesOverlapAndCountForAssistiveTechnologies) {
    const QList<OvAvatar> three{
        {QStringLiteral("A"), 0}, {QStringLiteral("B"), 1}, {QStringLiteral("C"), 2}};
    // Three avatars and an overflow of 2 make four circles, the last reading "+2", and the
    // announced total is 3 + 2 = 5. With a diameter of 30 and an overlap of 8.1, each circle
    // starts 21.9 after the one before, so the width is 3 × 21.9 + 30 = 95.7, rounded up to 96.
    OvAvatarStack stack(three, 2, 30, Qt::black);
    EXPECT_EQ(stack.circleCount(), 4);
    EXPECT_EQ(stack.overflowText(), QStringLiteral("+2"));
    EXPECT_DOUBLE_EQ(stack.overlap(), 8.1);
    EXPECT_DOUBLE_EQ(stack.initialsFontSize(), 11.1);
    EXPECT_DOUBLE_EQ(stack.overflowFontSize(), 10.2);
    EXPECT_DOUBLE_EQ(stack.circleRect(1).left(), 30 - 8.1);
    EXPECT_EQ(stack.sizeHint(), QSize(static_cast<int>(std::ceil(3 * 21.9 + 30)), 30));
    EXPECT_EQ(accessible(&stack)->text(QAccessible::Name), QStringLiteral("5"));
    EXPECT_EQ(accessible(&stack)->childCount(), 0);
    EXPECT_EQ(OvAvatarStack::overflowFill().name(), QStringLiteral("#2b2721"));

    OvAvatarStack empty({}, 0, 30, Qt::black);
    EXPECT_EQ(empty.circleCount(), 0);
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
    EXPECT_EQ(accessible(&empty)->text(QAccessible::Name), QStringLiteral("0"));
    // A negative overflow counts as none: no extra circle appears, and the total stays 3 instead
    // of dropping to 0.
    OvAvatarStack negative(three, -3, 34, Qt::black);
    EXPECT_EQ(negative.circleCount(), 3);
    EXPECT_EQ(accessible(&negative)->text(QAccessible::Name), QStringLiteral("3"));
}
