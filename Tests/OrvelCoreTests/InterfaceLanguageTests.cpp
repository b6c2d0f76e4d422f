/*
 * Checks how the interface language is chosen, from a stored override to the final locale. apply
 * turns a language choice into a defaults entry or removes it, preferredLanguages reads that entry
 * or falls back to the system, and interfaceLocale matches the result against the localizations
 * found on disk. The last test covers the locale shared by the whole process, which is built on
 * first use and then stays fixed.
 */
#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelBase/UserDefaults.h"
#include "OrvelCore/InterfaceLanguage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;

namespace {
const QString appleLanguages = QStringLiteral("AppleLanguages");
}

TEST(InterfaceLanguage, RawValuesAndNames) {
    EXPECT_EQ(fromRaw<InterfaceLanguage>(u"tr"), InterfaceLanguage::turkish);
    EXPECT_EQ(fromRaw<InterfaceLanguage>(u"en"), InterfaceLanguage::english);
    EXPECT_EQ(fromRaw<InterfaceLanguage>(u"system"), InterfaceLanguage::system);
    // Raw values must match exactly, including letter case, and case names such as "turkish" are
    // not raw values.
    EXPECT_EQ(fromRaw<InterfaceLanguage>(u"TR"), std::nullopt);
    EXPECT_EQ(fromRaw<InterfaceLanguage>(u"turkish"), std::nullopt);
    EXPECT_EQ(allCases<InterfaceLanguage>(),
              (std::array{InterfaceLanguage::system, InterfaceLanguage::turkish,
                          InterfaceLanguage::english}));
    EXPECT_EQ(displayName(InterfaceLanguage::system), QStringLiteral("Sistem dili"));
    EXPECT_EQ(displayName(InterfaceLanguage::turkish), QStringLiteral("Türkçe"));
    EXPECT_EQ(displayName(InterfaceLanguage::english), QStringLiteral("English"));
}

TEST(InterfaceLanguage, ApplyWritesOrRemovesTheOverride) {
    // The unrelated key shows that applying the system language touches nothing but the override.
    InProcessUserDefaults defaults(QVariantMap{{QStringLiteral("orvel.other"), 1}});
    apply(InterfaceLanguage::system, defaults);
    EXPECT_EQ(defaults.dictionaryRepresentation(),
              (QVariantMap{{QStringLiteral("orvel.other"), 1}}));

    apply(InterfaceLanguage::english, defaults);
    // The override is a list with a single language code, the shape preferredLanguages expects
    // when reading it back.
    EXPECT_EQ(defaults.object(appleLanguages), QVariant(QVariantList{QStringLiteral("en")}));
    apply(InterfaceLanguage::turkish, defaults);
    EXPECT_EQ(defaults.object(appleLanguages), QVariant(QVariantList{QStringLiteral("tr")}));
    apply(InterfaceLanguage::system, defaults);
    EXPECT_EQ(defaults.object(appleLanguages), std::nullopt);
}

TEST(InterfaceLocale, PreferredLanguagesComeFromTheOverrideFirst) {
    InProcessUserDefaults defaults;
    apply(InterfaceLanguage::english, defaults);
    EXPECT_EQ(Locale::preferredLanguages(&defaults), QStringList{QStringLiteral("en")});

    // Anything but a list of texts falls back to the system's languages.
    InProcessUserDefaults broken(QVariantMap{{appleLanguages, 42}});
    // A number is no list of texts, so the entry is ignored just as if no defaults had been
    // passed.
    EXPECT_EQ(Locale::preferredLanguages(&broken), QLocale::system().uiLanguages());
    EXPECT_EQ(Locale::preferredLanguages(nullptr), QLocale::system().uiLanguages());
}

TEST(InterfaceLocale, MatchesPreferencesAgainstShippedLocalizations) {
    const QStringList turkishOnly{QStringLiteral("tr")};
    const QStringList both{QStringLiteral("tr"), QStringLiteral("en")};
    struct Case {
        QStringList localizations;
        QStringList preferred;
        QString expected;
    };
    // The order of preferences decides, not the order of localizations: en-GB comes first and
    // picks English although Turkish is listed first among the shipped ones. Regions are dropped
    // when needed, and tr_TR matches with an underscore too. German has no match, so the next
    // preference is tried. When none is left, as with "C" or an empty list, the result is Turkish.
    const Case cases[] = {
        {turkishOnly, {QStringLiteral("en-US")}, QStringLiteral("tr")}, // nothing matches
        {{}, {QStringLiteral("tr")}, QStringLiteral("tr")},             // no localization at all
        {{}, {}, QStringLiteral("tr")},
        {both, {QStringLiteral("en-GB"), QStringLiteral("tr")}, QStringLiteral("en")},
        {both, {QStringLiteral("de"), QStringLiteral("tr_TR")}, QStringLiteral("tr")},
        {both, {QStringLiteral("en")}, QStringLiteral("en")},
        {both, {QStringLiteral("C")}, QStringLiteral("tr")},
    };
    for (const auto& item : cases) {
        // The name carries a region, as in "en_US", so only the two-letter language is compared.
        EXPECT_EQ(Locale::interfaceLocale(item.localizations, item.preferred).name().left(2),
                  item.expected)
            << item.preferred.join(u',').toStdString();
    }
    EXPECT_EQ(Locale::interfaceLocale(turkishOnly, {QStringLiteral("en")}).language(),
              QLocale::Turkish);
    // en-US and en both lead to the one English localization, which is listed once at its first
    // position.
    EXPECT_EQ(Locale::preferredLocalizations(
                  both, {QStringLiteral("en-US"), QStringLiteral("en"), QStringLiteral("tr")}),
              (QStringList{QStringLiteral("en"), QStringLiteral("tr")}));
}

TEST(InterfaceLocale, ShippedLocalizationsAreTurkishPlusInstalledTranslations) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(Locale::shippedLocalizations(folder.path()), QStringList{QStringLiteral("tr")});
    for (const char* name :
         {"OrvelCore_en.qm", "OrvelCore_pt_BR.qm", "OrvelCore_tr.qm", "Other_de.qm"}) {
        QFile file(folder.path() + QLatin1Char('/') + QLatin1String(name));
        // Opening for writing creates an empty file, so the listing has to work from file names
        // without loading any translation.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Turkish comes first with or without a file, and OrvelCore_tr.qm does not add it twice. pt_BR
    // in the file name becomes pt-BR, and Other_de.qm is skipped because its prefix differs.
    EXPECT_EQ(Locale::shippedLocalizations(folder.path()),
              (QStringList{QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("pt-BR")}));
    EXPECT_EQ(Locale::shippedLocalizations(folder.path() + QStringLiteral("/missing")),
              QStringList{QStringLiteral("tr")});
}

TEST(InterfaceLocale, ProcessWideLocaleIsBuiltOnce) {
    // This call builds the locale unless something earlier in the process did. The last check
    // therefore needs that no earlier code prepared it with an override, since it expects the
    // system's languages.
    const QLocale& first = Locale::orvelInterface();
    InProcessUserDefaults defaults;
    apply(InterfaceLanguage::english, defaults);
    Locale::prepareOrvelInterface(defaults); // too late: the locale exists already
    // Equal addresses show that it is the same object, not an equal one built again.
    EXPECT_EQ(&Locale::orvelInterface(), &first);
    EXPECT_EQ(Locale::orvelInterface(), first);
    EXPECT_EQ(first, Locale::interfaceLocale(Locale::shippedLocalizations(),
                                             Locale::preferredLanguages(nullptr)));
}
