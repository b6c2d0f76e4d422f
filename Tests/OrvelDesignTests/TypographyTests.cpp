/*
 * Checks the type scale, line wrapping, uppercasing and the choice of interface language, then the
 * label widget that combines them. Fonts are tested at two levels: what the QFont asks for, and
 * what QFontInfo and QFontMetricsF say the system really supplied. The second level depends on the
 * installed font families, and the label test depends on the interface being Turkish.
 */
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"

#include "OrvelCore/Text.h"

#include <QAccessible>
#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace orvel;

namespace {
// Tells a font whose weight was set from one that was left alone. weight() cannot do this, because
// an unset weight reads as Normal; the resolve mask records which attributes were set.
bool hasWeight(const QFont& font) {
    return (font.resolveMask() & QFont::WeightResolved) != 0;
}
} // namespace

TEST(Typography, ScalesHaveTheirSizesWeightsAndFaces) {
    struct Case {
        const char* name;
        const QFont& font;
        double size;
        // Empty means the font must leave its weight unset, which differs from asking for Normal:
        // Display.xxl sets Normal, UI.body sets nothing.
        std::optional<QFont::Weight> weight;
        QFont::StyleHint hint;
    };
    const Case cases[] = {
        {"Display.xxl", Ov::Display::xxl(), 132, QFont::Normal, QFont::Serif},
        {"Display.xxs", Ov::Display::xxs(), 34, QFont::Normal, QFont::Serif},
        {"UI.title", Ov::UI::title(), 19, QFont::DemiBold, QFont::SansSerif},
        {"UI.body", Ov::UI::body(), 14, std::nullopt, QFont::SansSerif},
        {"UI.medium", Ov::UI::medium(), 13, QFont::Medium, QFont::SansSerif},
        {"UI.regular", Ov::UI::regular(), 13, std::nullopt, QFont::SansSerif},
        {"UI.control", Ov::UI::control(), 12, std::nullopt, QFont::SansSerif},
        {"UI.captionStrong", Ov::UI::captionStrong(), 11, QFont::DemiBold, QFont::SansSerif},
        {"UI.caption", Ov::UI::caption(), 11, std::nullopt, QFont::SansSerif},
        {"Mono.l", Ov::Mono::l(), 16, QFont::DemiBold, QFont::Monospace},
        {"Mono.label", Ov::Mono::label(), 9, std::nullopt, QFont::Monospace},
    };
    for (const Case& item : cases) {
        EXPECT_DOUBLE_EQ(ovFontSize(item.font), item.size) << item.name;
        EXPECT_EQ(hasWeight(item.font), item.weight.has_value()) << item.name;
        if (item.weight) {
            EXPECT_EQ(item.font.weight(), *item.weight) << item.name;
        }
        EXPECT_EQ(item.font.styleHint(), item.hint) << item.name;
    }
    EXPECT_EQ(Ov::Mono::label(), OvMonoLabel::baseFont(9));
}

TEST(Typography, FacesComeFromTheInstalledFamilies) {
    // The families scripts/setup installs; a missing package shows up here, not as a fallback.
    EXPECT_EQ(QFontInfo(Ov::Display::m()).family(), QStringLiteral("Noto Serif"));
    EXPECT_EQ(QFontInfo(Ov::UI::body()).family(), QStringLiteral("Noto Sans"));
    EXPECT_EQ(QFontInfo(Ov::Mono::s()).family(), QStringLiteral("Noto Sans Mono"));
    // The narrowest and widest letters taking the same advance shows that the face is fixed-pitch.
    const QFontMetricsF mono(Ov::Mono::s());
    EXPECT_DOUBLE_EQ(mono.horizontalAdvance(QLatin1Char('i')),
                     mono.horizontalAdvance(QLatin1Char('W')));
}

TEST(Typography, EachWeightResolvesToAFaceOfItsOwnWeight) {
    // Without the Medium and SemiBold faces the font system falls back to the nearest one, so
    // medium text reads as regular and semibold as bold.
    struct Case {
        const char* name;
        // Brace initialisation binds the reference directly, so a font returned by value lives as
        // long as the array.
        const QFont& font;
        const char* family;
    };
    const Case cases[] = {
        {"UI.regular", Ov::UI::regular(), "Noto Sans"},
        {"UI.medium", Ov::UI::medium(), "Noto Sans"},
        {"UI.captionMedium", Ov::UI::captionMedium(), "Noto Sans"},
        {"UI.title", Ov::UI::title(), "Noto Sans"},
        {"UI.controlStrong", Ov::UI::controlStrong(), "Noto Sans"},
        {"Mono.xs", Ov::Mono::xs(), "Noto Sans Mono"},
        {"Mono.m", Ov::Mono::m(), "Noto Sans Mono"},
        {"Mono.medium", ovSystemFont(11, QFont::Medium, OvFontDesign::monospaced),
         "Noto Sans Mono"},
        {"Display.m", Ov::Display::m(), "Noto Serif"},
    };
    for (const Case& item : cases) {
        const QFontInfo info(item.font);
        EXPECT_EQ(info.family(), QString::fromLatin1(item.family)) << item.name;
        EXPECT_EQ(info.weight(), item.font.weight())
            << item.name << " resolved to " << info.styleName().toStdString();
    }
    // The faces differ in their drawing too, not only in their names.
    const QString sample = QStringLiteral("Sprint planlama 09:30");
    // If two weights resolved to the same face, their widths would be equal and the strict
    // comparisons below would fail.
    const double regular = QFontMetricsF(Ov::UI::regular()).horizontalAdvance(sample);
    const double medium = QFontMetricsF(Ov::UI::medium()).horizontalAdvance(sample);
    const double semibold = QFontMetricsF(Ov::UI::strong()).horizontalAdvance(sample);
    // A copy, so that setting bold leaves the shared interface font unchanged.
    QFont bold = Ov::UI::regular();
    bold.setWeight(QFont::Bold);
    const double boldWidth = QFontMetricsF(bold).horizontalAdvance(sample);
    EXPECT_LT(regular, medium);
    EXPECT_LT(medium, semibold);
    EXPECT_LT(semibold, boldWidth);
}

TEST(Typography, DigitsHaveOneWidthInTheInterfaceAndMonospacedFaces) {
    // The first is a proportional face, where equal digits are not a given; they keep changing
    // numbers such as a countdown from shifting sideways.
    for (const QFont& font : {Ov::UI::captionStrong(), Ov::Mono::xs()}) {
        const QFontMetricsF metrics(font);
        const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
        for (char digit = '1'; digit <= '9'; ++digit) {
            EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), zero) << digit;
        }
    }
}

TEST(Typography, DesignPointsBecomePixels) {
    // The design size has to arrive as the same number of pixels; a size taken as points would
    // scale with the screen's resolution.
    EXPECT_EQ(QFontInfo(Ov::UI::title()).pixelSize(), 19);
    EXPECT_EQ(QFontInfo(Ov::Mono::label()).pixelSize(), 9);
}

TEST(WrappedLines, BreakAtWordsOrInsideALongOneAndCutTheLastLineAllowed) {
    const QFont& font = Ov::UI::caption();
    const QFontMetricsF metrics(font);
    const QChar ellipsis(0x2026);
    // Wide enough for "kelime" with 2 pixels to spare, but not for a second word, so each break
    // below falls in a known place.
    const double word = metrics.horizontalAdvance(QStringLiteral("kelime")) + 2;

    EXPECT_EQ(ovWrappedLines(QStringLiteral("kısa"), font, 200, 2),
              QStringList{QStringLiteral("kısa")})
        << "a text that fits is one line";
    EXPECT_EQ(ovWrappedLines(QStringLiteral("kelime kelime"), font, word, 2),
              (QStringList{QStringLiteral("kelime"), QStringLiteral("kelime")}))
        << "words go to the next line, without the space between them";

    // Three words with two lines allowed: the second line has to take "kelime kelime", which does
    // not fit and ends in an ellipsis.
    const QStringList cut = ovWrappedLines(QStringLiteral("kelime kelime kelime"), font, word, 2);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(cut.first(), QStringLiteral("kelime"));
    EXPECT_TRUE(cut.last().endsWith(ellipsis)) << "the last line allowed takes the rest, cut";
    // The ellipsis counts towards the width; adding it after cutting to the full width would
    // overflow the line.
    EXPECT_LE(metrics.horizontalAdvance(cut.last()), word);

    // Eighteen letters at six to a line fill exactly the three lines allowed, so nothing needs
    // cutting.
    const QStringList broken = ovWrappedLines(QStringLiteral("kelimekelimekelime"), font, word, 3);
    ASSERT_EQ(broken.size(), 3) << "a word wider than the line is broken inside";
    EXPECT_EQ(broken.first(), QStringLiteral("kelime"));
}

TEST(Uppercasing, TurkishRulesAlways) {
    // Dotted i becomes İ and dotless ı becomes I. The ß grows into two letters, so the result may
    // be longer than the input.
    EXPECT_EQ(ovUppercased(QStringLiteral("istanbul")), QStringLiteral("İSTANBUL"));
    EXPECT_EQ(ovUppercased(QStringLiteral("ılık")), QStringLiteral("ILIK"));
    EXPECT_EQ(ovUppercased(QStringLiteral("straße")), QStringLiteral("STRASSE"));
}

// The user's languages are tried in order and a region does not matter: "en-GB" finds "en" even
// with Turkish second, while "de-DE" is passed over for "tr". An empty list, or one without a
// match, ends at the development language.
TEST(InterfaceLocale, PreferredLocalizationFollowsTheUsersLanguages) {
    const QStringList offered{QStringLiteral("tr"), QStringLiteral("en")};
    struct Case {
        QStringList user;
        QString expected;
    };
    const Case cases[] = {
        {{QStringLiteral("en-GB"), QStringLiteral("tr-TR")}, QStringLiteral("en")},
        {{QStringLiteral("de-DE"), QStringLiteral("tr")}, QStringLiteral("tr")},
        {{QStringLiteral("de-DE")}, QStringLiteral("tr")}, // nothing offered: development language
        {{QStringLiteral("C")}, QStringLiteral("tr")},
        {{}, QStringLiteral("tr")},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(ovInterfaceLocaleIdentifier(
                      ovPreferredLocalizations(offered, item.user, QStringLiteral("tr"))),
                  item.expected)
            << item.user.join(QLatin1Char(',')).toStdString();
    }
    EXPECT_EQ(ovInterfaceLocaleIdentifier({}), QStringLiteral("tr"));
}

TEST(InterfaceLocale, UppercasingFollowsTheInterfaceLanguage) {
    const QString english =
        text::uppercased(QStringLiteral("istanbul"), QLocale(QStringLiteral("en")));
    // The same word as in the Turkish test, here with a plain I, so the result shows which
    // language's rules were applied.
    EXPECT_EQ(english, QStringLiteral("ISTANBUL"));
    // Compares with the interface's own locale instead of a fixed text, so it holds in whatever
    // language the suite runs.
    EXPECT_EQ(ovUppercasedForInterface(QStringLiteral("istanbul")),
              text::uppercased(QStringLiteral("istanbul"), ovInterfaceLocale()));
    EXPECT_EQ(&ovInterfaceLocale(), &ovInterfaceLocale()); // worked out once
}

TEST(MonoLabel, UppercasesForTheInterfaceAndReadsTheSurface) {
    // The suite runs under LANG=C.UTF-8, which offers no translation: the interface is Turkish.
    ASSERT_EQ(ovInterfaceLocale().language(), QLocale::Turkish);
    QWidget dark;
    setOvSurface(&dark, OvSurfaceKind::dark);
    // The parent widget owns the label and deletes it, so there is no delete here.
    auto* label = new OvMonoLabel(QStringLiteral("Sıradaki"), 9, 0.14, std::nullopt, &dark);
    EXPECT_EQ(label->shownText(), QStringLiteral("SIRADAKİ"));
    EXPECT_EQ(label->effectiveColor(), Ov::Ink::c400());
    EXPECT_DOUBLE_EQ(ovFontSize(label->labelFont()), 9);
    // Fonts keep spacing in 1/64 pixel steps.
    EXPECT_NEAR(label->labelFont().letterSpacing(), 1.26, 1.0 / 64);
    EXPECT_EQ(label->labelFont().letterSpacingType(), QFont::AbsoluteSpacing);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(accessible, nullptr);
    // Assistive tools get the text as it was written, not the capitals on screen.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Sıradaki"));

    // Changing the parent's surface has to reach a label that already exists. A colour set by hand
    // then takes precedence over the surface's.
    setOvSurface(&dark, OvSurfaceKind::light);
    EXPECT_EQ(label->effectiveColor(), Ov::Ink::c500());
    label->setColor(Ov::Vermilion::c500());
    EXPECT_EQ(label->effectiveColor(), Ov::Vermilion::c500());
    EXPECT_GT(label->sizeHint().width(), 0);
}
