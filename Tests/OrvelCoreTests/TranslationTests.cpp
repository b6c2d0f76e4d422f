/*
 * Checks that the Turkish source texts have matching English translations, that the scanner
 * collecting those texts reads the forms the code uses, and that language choice and table loading
 * fall back as intended. The coverage test goes from the source tree through scanTree to a lookup
 * of each found key in the English table, then compares placeholders. Installed translators are
 * global to the application, so each must be removed before the next lookup that expects other
 * texts: InstalledTranslation does this by scope, the Qt test by hand.
 */
#include "InterfaceTextScan.h"

#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/UserDefaults.h"
#include "OrvelCore/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::InterfaceText;
using testsupport::TextForwarder;

namespace {

// The path comes from a build definition that must expand to a string literal, and the source tree
// has to be present there when the tests run.
const QString sourceRoot = QStringLiteral(ORVEL_SOURCE_DIR);
const QStringList scannedFolders{QStringLiteral("App"), QStringLiteral("Helper"),
                                 QStringLiteral("Sources")};
// The lookup itself passes its parameters on; it has no texts of its own.
const QStringList lookupFiles{QStringLiteral("Sources/OrvelBase/Localization.h"),
                              QStringLiteral("Sources/OrvelBase/Localization.cpp")};

// Helpers that take literal keys and hand them to the lookup.
const QList<TextForwarder> forwarders{
    {QStringLiteral("Sources/OrvelCore/AwakeConditionSummary.cpp"),
     QStringLiteral("phrase"),
     {0},
     QStringLiteral("OrvelCore")},
    {QStringLiteral("Sources/OverlayKit/OverlayView.cpp"),
     QStringLiteral("text"),
     {0},
     QStringLiteral("OverlayKit")},
    {QStringLiteral("Sources/OverlayKit/OverlayView.cpp"),
     QStringLiteral("row"),
     {1, 3},
     QStringLiteral("OverlayKit")},
    {QStringLiteral("Sources/OverlayKit/OverlayView.cpp"),
     QStringLiteral("secondary"),
     {0},
     QStringLiteral("OverlayKit")},
    {QStringLiteral("Sources/MeetingLinks/MeetingProvider.cpp"),
     QStringLiteral("key"),
     {},
     QStringLiteral("MeetingLinks")},
    // The clauses of the helper's question, in Turkish and in English.
    {QStringLiteral("Helper/main.cpp"),
     QStringLiteral("addClause"),
     {2},
     QStringLiteral("DirarIvezuzIri")},
    // The session's tools and their reach: written to the log as they stand, looked up for the
    // settings window (localizedSessionText).
    {QStringLiteral("Sources/Platform/DesktopSession/DesktopSession.cpp"),
     QStringLiteral("QStringLiteral"),
     {0},
     QStringLiteral("DesktopSession")},
};

// A translation installed on the application for the life of the guard.
class InstalledTranslation {
public:
    // Loading may fail without failing the test: the result is kept for loaded(), since some rows
    // expect no table. A translator is installed only after a successful load.
    explicit InstalledTranslation(const QString& localization,
                                  const QString& folder = Locale::defaultTranslationFolder())
        : m_loaded(Locale::loadInterfaceTranslation(m_translator, localization, folder)) {
        if (m_loaded) {
            QCoreApplication::installTranslator(&m_translator);
        }
    }
    // Runs before m_translator is destroyed, so the application is not left with a pointer to a
    // dead object. Removing a translator that was never installed has no effect, so no check of
    // m_loaded is needed.
    ~InstalledTranslation() { QCoreApplication::removeTranslator(&m_translator); }
    // The application holds the address of m_translator, so the guard must not be copied.
    InstalledTranslation(const InstalledTranslation&) = delete;
    InstalledTranslation& operator=(const InstalledTranslation&) = delete;

    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] const QTranslator& translator() const { return m_translator; }

private:
    // Must stay declared before m_loaded: members are initialized in declaration order, and the
    // initializer of m_loaded already loads into this translator.
    QTranslator m_translator;
    bool m_loaded;
};

// Scans the configured folders, overwrites *texts with the texts found and returns the problems
// that matter. The pointer must not be null.
QStringList scanTree(QList<InterfaceText>* texts) {
    const auto scan = testsupport::scanInterfaceTextTree(sourceRoot, scannedFolders, forwarders);
    QStringList unresolved;
    for (const QString& problem : scan.unresolved) {
        // A problem begins with its file's path, so the part before the first colon is compared
        // with the lookup files, whose own pass-through calls cannot be resolved and are expected.
        if (!lookupFiles.contains(problem.section(u':', 0, 0))) {
            unresolved.append(problem);
        }
    }
    *texts = scan.texts;
    return unresolved;
}

} // namespace

TEST(InterfaceTranslation, EveryInterfaceTextHasAnEnglishTranslationWithTheSamePlaceholders) {
    InstalledTranslation english(QStringLiteral("en"));
    // Without the table each lookup would come back empty and the whole code base would be listed
    // as missing, so the test stops here.
    ASSERT_TRUE(english.loaded());

    QList<InterfaceText> texts;
    const QStringList unresolved = scanTree(&texts);
    // A text the scanner cannot read would escape the translation checks below, so an unresolved
    // call is itself a failure.
    EXPECT_TRUE(unresolved.isEmpty())
        << "texts the scan cannot see (add a forwarder to the table):\n"
        << unresolved.join(u'\n').toStdString();
    // The scan must still see the code base's texts, and each listed helper must still add some.
    ASSERT_GT(texts.size(), 100);
    // Scans each helper's file once with only this forwarder and once with none; the difference is
    // what the entry contributes. If the helper is renamed or its key moves to another argument,
    // both counts come out equal and the entry is reported as stale.
    for (const TextForwarder& forwarder : forwarders) {
        QFile file(sourceRoot + u'/' + forwarder.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << forwarder.file.toStdString();
        const QString source = QString::fromUtf8(file.readAll());
        EXPECT_GT(testsupport::scanInterfaceTexts(source, forwarder.file, {forwarder}).texts.size(),
                  testsupport::scanInterfaceTexts(source, forwarder.file, {}).texts.size())
            << forwarder.file.toStdString() << " no longer has " << forwarder.name.toStdString();
    }

    QStringList missing;
    QStringList mismatched;
    for (const InterfaceText& text : texts) {
        // Asks the translator directly instead of calling localized(), which returns the key
        // itself when there is no entry and would hide the gap.
        const QString translation = english.translator().translate(
            text.context.toUtf8().constData(), text.key.toUtf8().constData());
        // A translation made only of white space counts as missing too.
        if (translation.trimmed().isEmpty()) {
            missing.append(text.location + QStringLiteral(" [") + text.context +
                           QStringLiteral("] ") + text.key);
        } else if (testsupport::placeholderSignature(translation) !=
                   testsupport::placeholderSignature(text.key)) {
            mismatched.append(text.location + QStringLiteral(" [") + text.context +
                              QStringLiteral("] ") + text.key + QStringLiteral(" → ") +
                              translation);
        }
    }
    // Both lists are filled before either is checked, so one run names all the texts that need
    // work.
    EXPECT_TRUE(missing.isEmpty()) << "no English text in translations/OrvelCore_en.ts for:\n"
                                   << missing.join(u'\n').toStdString();
    EXPECT_TRUE(mismatched.isEmpty()) << "placeholders differ from the key's:\n"
                                      << mismatched.join(u'\n').toStdString();
}

TEST(InterfaceTranslation, PlaceholderSignaturesMatchWhenTheValuesFit) {
    struct Case {
        const char* key;
        const char* translation;
        bool fits;
    };
    // A signature ties each value's position to its kind. In "%2$lld more besides %1$@" the first
    // value is still the text and the second still the number, so it matches "%@ ve %lld kişi".
    // Without explicit positions, swapping the two hands the number slot a text, and the
    // signatures differ.
    const Case cases[] = {
        {"%@ ve %lld kişi", "%@ and %lld more", true},
        {"%@ ve %lld kişi", "%2$lld more besides %1$@", true}, // reordered by position
        {"%@ ve %lld kişi", "%lld more and %@", false},        // kinds swapped
        {"%@ ve %lld kişi", "%@ and others", false},           // a value dropped
        {"%@: %@", "%1$@: %2$@", true},
        {"%@: %@", "%2$@: %2$@", false}, // one value twice, the other never
        {"pil %%%lld", "battery %lld%%", true},
        {"pil %%%lld", "battery %lld%", false}, // a lone "%" is no literal percent sign
        {"%lld dk", "%d min", true},            // the same whole-number slot
        {"50% indirim", "50% off", true},       // not placeholders at all
    };
    // Compares whether the signatures are equal with the expected answer, so a row marked false
    // fails when its signatures do match.
    for (const Case& item : cases) {
        EXPECT_EQ(testsupport::placeholderSignature(QString::fromUtf8(item.key)) ==
                      testsupport::placeholderSignature(QString::fromUtf8(item.translation)),
                  item.fits)
            << item.key << " / " << item.translation;
    }
}

TEST(InterfaceTextScan, FindsKeysInEveryFormTheCodeUses) {
    // This fixture is only text to be scanned and is never compiled. Being a raw string, it keeps
    // escapes such as \n and \" as backslash pairs, which the scanner has to decode itself. The
    // raw string opens with a line break, so its first line is empty; adding or removing lines
    // above a() shifts the location checked below.
    const QString source = QString::fromUtf8(R"cpp(
constexpr const char* module = "Kit";
const char* const kOther = "Other";
// localized("Kit", QStringLiteral("yorumda")) is a comment
/* localizedFormat(module, u"blok yorum"_s, {}) */
QString a() { return localized(module, QStringLiteral("Bir")); }
QString b() { return localizedFormat("Lit", u"%@ iki"_s, {x}); }
QString c(bool on) {
    return localized(kOther, on ? QStringLiteral("Açık") : QStringLiteral("Kapalı"));
}
QString d() { return localized(module, QStringLiteral("Gündem:\n- bağ: https://example.org/x\n"
                                                       "- \"tırnak\"")); }
QString e() { return localized(module, name); }
QString f() { return localized(unknownModule, QStringLiteral("Kayıp")); }
QString g() { return forward(1'000, "Yönlendirilen", 'x'); }
QString h() {
    const char* key = "Atanan";
    if (y) { key = "Başka"; }
    return localized(module, QString::fromUtf8(key));
}
)cpp");
    // Argument positions count from zero: in forward(1'000, "Yönlendirilen", 'x') the key is
    // argument 1. The digit separator must not be read as an opening quote, or the arguments after
    // it would be split wrongly.
    const QList<TextForwarder> helpers{
        {QStringLiteral("Fixture.cpp"), QStringLiteral("forward"), {1}, QStringLiteral("Kit")},
    };
    // The file name is only a label for locations and for matching forwarders; the scanned text is
    // passed in.
    const auto plain = testsupport::scanInterfaceTexts(source, QStringLiteral("Fixture.cpp"), {});
    QStringList found;
    for (const InterfaceText& text : plain.texts) {
        found.append(text.context + u'|' + text.key);
    }
    // The list is in the scanner's order, not the fixture's: the localizedFormat text comes last
    // although b() stands above c(). It also shows that module constants are replaced by their
    // values, both branches of a conditional are taken, adjacent literals are joined, and the
    // commented-out calls are skipped.
    EXPECT_EQ(found, (QStringList{
                         QStringLiteral("Kit|Bir"),
                         QStringLiteral("Other|Açık"),
                         QStringLiteral("Other|Kapalı"),
                         QStringLiteral("Kit|Gündem:\n- bağ: https://example.org/x\n- \"tırnak\""),
                         QStringLiteral("Lit|%@ iki"),
                     }));
    EXPECT_EQ(plain.texts.value(0).location, QStringLiteral("Fixture.cpp:6"));
    // Without a helper on file, a key held in a variable and an unknown context are reported.
    ASSERT_EQ(plain.unresolved.size(), 3) << plain.unresolved.join(u'\n').toStdString();
    // Three calls cannot be resolved as they stand: e() passes a variable, f() names an undefined
    // module and h() wraps a key assigned elsewhere.
    EXPECT_TRUE(plain.unresolved.join(u'\n').contains(QStringLiteral("context unknownModule")));

    // An empty position list makes the entry follow assignments to the named variable instead of
    // call arguments, so both the initial value and the later one of key in h() are found.
    const QList<TextForwarder> withAssignment{
        helpers.front(),
        {QStringLiteral("Fixture.cpp"), QStringLiteral("key"), {}, QStringLiteral("Kit")},
    };
    const auto forwarded =
        testsupport::scanInterfaceTexts(source, QStringLiteral("Fixture.cpp"), withAssignment);
    QStringList forwardedKeys;
    for (const InterfaceText& text : forwarded.texts) {
        forwardedKeys.append(text.key);
    }
    EXPECT_TRUE(forwardedKeys.contains(QStringLiteral("Yönlendirilen")));
    EXPECT_TRUE(forwardedKeys.contains(QStringLiteral("Atanan")));
    EXPECT_TRUE(forwardedKeys.contains(QStringLiteral("Başka")));
    // The character literal 'x' in the forward() call is not a string and must not become a key.
    EXPECT_FALSE(forwardedKeys.contains(QStringLiteral("x")));
}

TEST(InterfaceTranslation, EnglishChoiceShowsEnglishTextsAndFormats) {
    InProcessUserDefaults defaults;
    // Stores the choice in this defaults object; preferredLanguages reads it back below, and its
    // result selects the localization and then the table to load.
    apply(InterfaceLanguage::english, defaults);
    const QStringList shipped = Locale::shippedLocalizations();
    EXPECT_EQ(shipped, (QStringList{QStringLiteral("tr"), QStringLiteral("en")}));
    const QStringList preferred = Locale::preferredLanguages(&defaults);
    const QString localization = Locale::interfaceLocalization(shipped, preferred);
    EXPECT_EQ(localization, QStringLiteral("en"));
    EXPECT_EQ(Locale::interfaceLocale(shipped, preferred).language(), QLocale::English);

    // The lookups from here on depend on this guard, which stays in force to the end of the test.
    InstalledTranslation english(localization);
    ASSERT_TRUE(english.loaded());
    EXPECT_EQ(localized("OrvelCore", QStringLiteral("Bugün")), QStringLiteral("Today"));
    EXPECT_EQ(displayName(InterfaceLanguage::system), QStringLiteral("System language"));
    // The lookup comes first and the values are put into the translated format, so the key must be
    // the unfilled Turkish text.
    EXPECT_EQ(localizedFormat("OrvelCore", QStringLiteral("%@ ve %lld kişi kabul etti"),
                              {QStringLiteral("Ayşe"), std::int64_t{2}}),
              QStringLiteral("Ayşe and 2 more accepted"));
    // Reads as "%%", a literal percent sign, followed by "%lld", the number; the English text
    // places the sign after the 40.
    EXPECT_EQ(localizedFormat("OrvelCore", QStringLiteral("pil en az %%%lld"), {std::int64_t{40}}),
              QStringLiteral("battery at least 40%"));
    // Surrounding spaces and line breaks survive the table.
    EXPECT_EQ(localized("OrvelCore", QStringLiteral(" veya ")), QStringLiteral(" or "));
    // Only the beginning is compared, so the link and the lines after it are free to differ.
    EXPECT_TRUE(localized("OrvelUI", QStringLiteral("Gündem:\n- Sprint durumu\n"
                                                    "https://meet.google.com/orv-elde-bug\n"
                                                    "- Riskler"))
                    .startsWith(QStringLiteral("Agenda:\n- Sprint status\n")));
    // The context is part of the key: the same Turkish word in another module is another entry.
    EXPECT_EQ(localized("NotificationsKit", QStringLiteral("Kapat")), QStringLiteral("Dismiss"));
    // With no entry in this context, the lookup returns the key itself, not the translation from
    // the other module.
    EXPECT_EQ(localized("OrvelCore", QStringLiteral("Kapat")), QStringLiteral("Kapat"));
    EXPECT_EQ(localized("OrvelCore", QStringLiteral("Henüz çevrilmemiş")),
              QStringLiteral("Henüz çevrilmemiş"));
}

TEST(InterfaceTranslation, TurkishOrUnsupportedLanguagesKeepTheTurkishTexts) {
    const QStringList shipped = Locale::shippedLocalizations();
    struct Case {
        QStringList preferred;
        QString expected;
    };
    // The first preferred language that is shipped wins, with its region ignored: "de" is passed
    // over and "en-US" gives "en". When nothing matches, or the list is empty, the result is
    // Turkish.
    const Case cases[] = {
        {{QStringLiteral("tr")}, QStringLiteral("tr")},
        {{QStringLiteral("tr-TR"), QStringLiteral("en")}, QStringLiteral("tr")},
        {{QStringLiteral("de-DE")}, QStringLiteral("tr")},
        {{QStringLiteral("de"), QStringLiteral("fr-FR")}, QStringLiteral("tr")},
        {{QStringLiteral("C")}, QStringLiteral("tr")},
        {{}, QStringLiteral("tr")},
        {{QStringLiteral("en-GB"), QStringLiteral("tr")}, QStringLiteral("en")},
        {{QStringLiteral("de"), QStringLiteral("en-US")}, QStringLiteral("en")},
    };
    for (const Case& item : cases) {
        const QString localization = Locale::interfaceLocalization(shipped, item.preferred);
        EXPECT_EQ(localization, item.expected) << item.preferred.join(u',').toStdString();
        // Created inside the loop so that its destructor removes the English table before the next
        // row, which may expect Turkish.
        InstalledTranslation installed(localization);
        // Turkish loads no table, because the keys are already the Turkish texts.
        EXPECT_EQ(installed.loaded(), item.expected != QStringLiteral("tr"));
        EXPECT_EQ(localized("OrvelCore", QStringLiteral("Yarın")),
                  item.expected == QStringLiteral("tr") ? QStringLiteral("Yarın")
                                                        : QStringLiteral("Tomorrow"))
            << item.preferred.join(u',').toStdString();
    }

    // The override wins over an English system.
    InProcessUserDefaults defaults;
    apply(InterfaceLanguage::turkish, defaults);
    EXPECT_EQ(Locale::interfaceLocalization(shipped, Locale::preferredLanguages(&defaults)),
              QStringLiteral("tr"));
}

TEST(InterfaceTranslation, LoadsOnlyAReadableShippedTranslation) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Copies the table embedded in the program's resources, so the English translation must be
    // linked into the test binary. The content stays English; only the file name matters here.
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/translations/OrvelCore_en.qm"),
                            folder.filePath(QStringLiteral("OrvelCore_pt_BR.qm"))));
    QFile damaged(folder.filePath(QStringLiteral("OrvelCore_en.qm")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a translation");
    // Closing flushes the buffered bytes to disk, so the loader meets the damaged content and not
    // an empty file.
    damaged.close();

    struct Case {
        const char* localization;
        QString folder;
        bool loads;
    };
    // The last row also shows that a given folder is not backed up by the default one, where the
    // same language loads.
    const Case cases[] = {
        {"en", Locale::defaultTranslationFolder(), true},
        {"tr", Locale::defaultTranslationFolder(), false}, // the source texts need no table
        {"tr-TR", Locale::defaultTranslationFolder(), false},
        {"de", Locale::defaultTranslationFolder(), false}, // not shipped
        {"", Locale::defaultTranslationFolder(), false},
        {"pt-BR", folder.path(), true}, // a tag finds its underscore-named file
        {"en", folder.path(), false},   // damaged file
    };
    for (const Case& item : cases) {
        // A fresh translator for each row keeps a table loaded earlier from affecting the next
        // result.
        QTranslator translator;
        EXPECT_EQ(Locale::loadInterfaceTranslation(translator, QString::fromUtf8(item.localization),
                                                   item.folder),
                  item.loads)
            << item.localization << " in " << item.folder.toStdString();
    }
}

// Qt's own texts (the standard buttons, the file chooser) come in the interface's language from
// Qt's translations; English, Qt's own language, needs none.
TEST(QtTranslation, QtsOwnTextsFollowTheInterfaceLanguage) {
    // An existing folder with no files in it, so a failed load is due to the absent translation
    // and not to a bad path.
    const QTemporaryDir empty;
    struct Case {
        const char* localization;
        QString folder;
        bool loads;
        const char* cancel;
    };
    // The rows expecting a load need Qt's own translation files installed in the folder that
    // qtTranslationFolder() returns.
    const Case cases[] = {
        {"tr", Locale::qtTranslationFolder(), true, "İptal"},
        {"tr-TR", Locale::qtTranslationFolder(), true, "İptal"},
        {"en", Locale::qtTranslationFolder(), false, "Cancel"},
        {"", Locale::qtTranslationFolder(), false, "Cancel"},
        {"tr", empty.path(), false, "Cancel"}, // Qt's translations not installed
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.localization);
        QTranslator translator;
        // Stops before the translator is installed, so a failure here leaves nothing behind in the
        // application.
        ASSERT_EQ(Locale::loadQtTranslation(translator, QString::fromUtf8(item.localization),
                                            item.folder),
                  item.loads);
        QCoreApplication::installTranslator(&translator);
        // A translator with no table finds nothing, and the source text "Cancel" comes through. As
        // a non-fatal check, a mismatch still reaches the removal below.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                  QString::fromUtf8(item.cancel));
        // The translator lives only for this pass of the loop, and its Turkish button text must
        // not reach the next row.
        QCoreApplication::removeTranslator(&translator);
    }
}
