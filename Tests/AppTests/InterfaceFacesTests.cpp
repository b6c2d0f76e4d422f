#include "App/InterfaceFaces.h"

#include "OrvelDesign/Typography.h"

#include <QFontInfo>
#include <QSet>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace orvel;

namespace {

// A variable face has a range of weights or widths, not one value: neither is known for it, and
// no rule names it.
constexpr int unknown = -1;

struct Face {
    QString family;
    int weight = unknown;
    int width = unknown;
};

// Every face a font configuration offers (the current one for nullptr): its first family name,
// weight and width.
QList<Face> facesOf(FcConfig* config) {
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                          FcPatternDestroy);
    const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_WIDTH, nullptr), FcObjectSetDestroy);
    const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set(
        FcFontList(config, pattern.get(), objects.get()), FcFontSetDestroy);
    QList<Face> faces;
    for (int index = 0; set != nullptr && index < set->nfont; ++index) {
        FcChar8* family = nullptr;
        Face face;
        if (FcPatternGetString(set->fonts[index], FC_FAMILY, 0, &family) == FcResultMatch) {
            face.family = QString::fromUtf8(reinterpret_cast<const char*>(family));
        }
        FcPatternGetInteger(set->fonts[index], FC_WEIGHT, 0, &face.weight);
        FcPatternGetInteger(set->fonts[index], FC_WIDTH, 0, &face.width);
        faces.append(face);
    }
    return faces;
}

bool isRegularOrBoldAtNormalWidth(const Face& face) {
    return face.width == FC_WIDTH_NORMAL &&
           (face.weight == FC_WEIGHT_REGULAR || face.weight == FC_WEIGHT_BOLD);
}

} // namespace

// Narrowed, the process offers no face of a weight or width the interface never draws, yet every
// family that has a regular or bold face at normal width is still there (no script loses its
// fallback), and each interface weight still resolves to a face of its own.
TEST(InterfaceFaces, OnlyTheWeightsAndWidthTheInterfaceDrawsRemainAndNoFamilyIsLost) {
    const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> system(FcInitLoadConfigAndFonts(),
                                                                       FcConfigDestroy);
    ASSERT_NE(system, nullptr);
    const QList<Face> before = facesOf(system.get());

    ASSERT_TRUE(InterfaceFaces::narrowToInterfaceWeights());
    const QList<Face> after = facesOf(nullptr);

    const QSet<int> drawnWeights = {FC_WEIGHT_REGULAR, FC_WEIGHT_MEDIUM, FC_WEIGHT_DEMIBOLD,
                                    FC_WEIGHT_BOLD};
    QSet<QString> keptFamilies;
    for (const Face& face : after) {
        keptFamilies.insert(face.family);
        const bool hidden = (face.width != unknown && face.width != FC_WIDTH_NORMAL) ||
                            face.weight == FC_WEIGHT_THIN || face.weight == FC_WEIGHT_EXTRALIGHT ||
                            face.weight == FC_WEIGHT_LIGHT || face.weight == FC_WEIGHT_EXTRABOLD ||
                            face.weight == FC_WEIGHT_BLACK;
        EXPECT_FALSE(hidden) << face.family.toStdString() << " weight " << face.weight << " width "
                             << face.width;
    }
    int noto = 0;
    for (const Face& face : before) {
        if (isRegularOrBoldAtNormalWidth(face)) {
            EXPECT_TRUE(keptFamilies.contains(face.family)) << face.family.toStdString();
        }
        noto += face.family == QStringLiteral("Noto Sans") && face.width == FC_WIDTH_NORMAL &&
                drawnWeights.contains(face.weight);
    }
    EXPECT_LT(after.size(), before.size()) << "scripts/setup installs faces of every weight";
    int notoAfter = 0;
    for (const Face& face : after) {
        notoAfter += face.family == QStringLiteral("Noto Sans");
    }
    EXPECT_EQ(notoAfter, noto) << "Noto Sans keeps its regular, medium, semibold and bold faces";

    // By the face's own name: the font system reports the weight asked for even when it settles
    // for a neighbouring face.
    const std::pair<QFont, QString> interfaceFaces[] = {
        {Ov::UI::regular(), QStringLiteral("Regular")},
        {Ov::UI::medium(), QStringLiteral("Medium")},
        {Ov::UI::strong(), QStringLiteral("SemiBold")},
        {Ov::Mono::m(), QStringLiteral("SemiBold")},
        {Ov::Display::m(), QStringLiteral("Regular")},
    };
    for (const auto& [font, style] : interfaceFaces) {
        const QFontInfo info(font);
        EXPECT_EQ(info.styleName().toStdString(), style.toStdString())
            << info.family().toStdString();
    }
}

TEST(InterfaceFaces, TheRulesNameOnlyValuesTheFontSystemKnows) {
    // An unknown constant fails the whole configuration to load; the rules are checked on a
    // configuration of their own, the process's stays as it is.
    const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcConfigCreate(),
                                                                       FcConfigDestroy);
    const QByteArray rules = InterfaceFaces::rejectionRules();
    EXPECT_EQ(FcConfigParseAndLoadFromMemory(
                  config.get(), reinterpret_cast<const FcChar8*>(rules.constData()), FcTrue),
              FcTrue);
}
