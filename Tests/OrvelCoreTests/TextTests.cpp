/*
 * Exercises the text helpers on inputs where UTF-16 units, scalar values and graphemes disagree,
 * and on case mapping that depends on the language. The tests are independent of each other and
 * share only two constant spellings of the same letter, one decomposed and one precomposed. These
 * must stay different code unit sequences, or the equivalence checks would compare a string with
 * itself and prove nothing.
 */
#include "OrvelCore/Text.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace orvel;

namespace {
const QString decomposedE = QStringLiteral("e\u0301"); // e + combining acute
const QString composedE = QStringLiteral("\u00e9");
} // namespace

TEST(Text, CanonicalEquivalenceForEqualityAndHash) {
    EXPECT_TRUE(text::canonicallyEqual(decomposedE, composedE));
    // Strings that compare equal have to hash equally, or a hash container would miss a key stored
    // in the other spelling.
    EXPECT_EQ(text::canonicalHash(decomposedE), text::canonicalHash(composedE));
    EXPECT_FALSE(text::canonicallyEqual(QStringLiteral("a"), QStringLiteral("A")));
}

TEST(Text, OrdersByScalarValuesNotUtf16Units) {
    // U+FF5E (fullwidth tilde) sorts below U+1F600 by scalar value, though its UTF-16 unit is
    // above the high surrogate.
    const QString bmp = QStringLiteral("\uff5e");
    const QString astral = QString::fromUcs4(U"\U0001F600");
    EXPECT_LT(text::compareScalars(bmp, astral), 0);
    EXPECT_GT(text::compareScalars(astral, bmp), 0);
    // Zero for equivalent spellings keeps the ordering in step with canonicallyEqual.
    EXPECT_EQ(text::compareScalars(decomposedE, composedE), 0);
    EXPECT_LT(text::compareScalars(QStringLiteral("a-1"), QStringLiteral("b-2")), 0);
    EXPECT_LT(text::compareScalars(QStringLiteral("ab"), QStringLiteral("abc")), 0);
}

TEST(Text, CountsAndCutsGraphemes) {
    // Three emoji of two units each and two joiners make 8 UTF-16 units, but one grapheme.
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString flag = QString::fromUcs4(U"\U0001F1F9\U0001F1F7");
    // 8 + 2 + 4 + 1 = 15 UTF-16 units, yet only 4 graphemes, so a count or cut by units or scalars
    // fails the checks below.
    const QString text = family + decomposedE + flag + QStringLiteral("x");
    EXPECT_EQ(text::graphemeCount(text), 4);
    EXPECT_EQ(text::graphemePrefix(text, 2), family + decomposedE);
    // A limit beyond the 4 graphemes present returns the whole text.
    EXPECT_EQ(text::graphemePrefix(text, 10), text);
    EXPECT_EQ(text::graphemePrefix(text, 0), QString());
    // CR LF is a single grapheme, which gives 3 and not 4.
    EXPECT_EQ(text::graphemeCount(QStringLiteral("a\r\nb")), 3);
}

TEST(Text, TrimsTheNamedWhiteSpaceSets) {
    const QString padded = QStringLiteral("\u00a0\t\n Toplantı \u2028\u0085\u3000");
    EXPECT_EQ(text::trimmedWhitespaceAndNewlines(padded), QStringLiteral("Toplantı"));
    // Line breaks are not plain white space.
    EXPECT_EQ(text::trimmedWhitespace(QStringLiteral("\t a \n")), QStringLiteral("a \n"));
    // QString compares null and empty as equal, so this does not fix which of the two is returned.
    EXPECT_EQ(text::trimmedWhitespace(QStringLiteral(" \u2003")), QString());
}

// Characters beyond U+FFFF at either end stay whole: trimming steps over a surrogate pair as one
// character and never cuts between its halves; a lone half is kept as it is.
TEST(Text, TrimmingKeepsCharactersBeyondTheBasicPlaneWhole) {
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // These are the two halves of the emoji above, so the lone-half rows differ from the pair rows
    // only in what is absent.
    const QString highHalf(QChar(0xD83D));
    const QString lowHalf(QChar(0xDE00));
    const struct {
        const char* what;
        QString input;
        QString trimmed;
    } cases[] = {
        {"pair at both ends", QStringLiteral(" \n") + emoji + QStringLiteral("a") + emoji + u' ',
         emoji + QStringLiteral("a") + emoji},
        {"pair alone", u'\t' + emoji + u'\t', emoji},
        {"lone high half at the end", QStringLiteral("a") + highHalf + u' ',
         QStringLiteral("a") + highHalf},
        {"lone low half at the start", u' ' + lowHalf + QStringLiteral("a"),
         lowHalf + QStringLiteral("a")},
        {"nothing to trim", emoji, emoji},
        {"only white space", QStringLiteral(" \u3000\n"), QString()},
        {"empty", QString(), QString()},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(text::trimmedWhitespaceAndNewlines(testCase.input), testCase.trimmed)
            << testCase.what;
    }
}

TEST(Text, CaseMappingTable) {
    struct Case {
        QString input;
        QString language;
        QString upper;
    };
    // Turkish maps i to dotted İ and ı to I, while English and an empty language map i to I. The ß
    // row grows from 6 to 7 characters, so mapping one character to one would fail.
    const Case cases[] = {
        {QStringLiteral("istanbul"), QStringLiteral("tr"), QStringLiteral("İSTANBUL")},
        {QStringLiteral("istanbul"), QStringLiteral("en"), QStringLiteral("ISTANBUL")},
        {QStringLiteral("ılık"), QStringLiteral("tr_TR"), QStringLiteral("ILIK")},
        {QStringLiteral("straße"), QStringLiteral("en"), QStringLiteral("STRASSE")},
        {QStringLiteral("i"), QString(), QStringLiteral("I")},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(text::uppercased(item.input, item.language), item.upper)
            << item.input.toStdString() << " " << item.language.toStdString();
    }
    // Lower-casing ignores the locale: dotted capital I keeps its dot as a combining mark.
    EXPECT_EQ(text::lowercasedLocaleFree(QStringLiteral("İ")), QStringLiteral("i\u0307"));
    EXPECT_EQ(text::lowercasedLocaleFree(QStringLiteral("STAND-UP")), QStringLiteral("stand-up"));
    EXPECT_EQ(text::uppercased(QStringLiteral("iş"), QLocale(QLocale::Turkish)),
              QStringLiteral("İŞ"));
}
