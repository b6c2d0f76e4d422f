/*
 * Exercises the path of settings between a SettingsStore, the UserDefaults domain behind it and
 * JSON documents. Typically a test puts a store over a domain, changes it by set, modify, reset or
 * import, and then checks that snapshot, revision, changed signal and stored keys agree. Reloading
 * is checked with a second store, or with SettingsCodec::load, over the same domain, since the
 * domain is all that the two share. A refused change has to leave store and domain as they were.
 */
#include "OrvelCore/FocusFilterState.h"
#include "OrvelCore/ModuleDescriptor.h"
#include "OrvelCore/SettingsStore.h"

#include "OrvelBase/FileUserDefaults.h"
#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelBase/UserDefaults.h"

#include "TestSupport/LogCapture.h"
#include "TestSupport/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// The domain key of a field is the prefix plus the field's name: "notchEnabled" gives
// "orvel.notchEnabled".
QString key(const char* field) {
    return u"orvel."_s + QString::fromLatin1(field);
}

// Counts the stored keys that stand for settings fields. The focus filter lives under the same
// prefix without being a field of Settings, so it is left out; otherwise a stored filter would
// turn 48 into 49.
qsizetype settingsKeyCount(const UserDefaults& defaults) {
    qsizetype count = 0;
    for (const QString& k : defaults.dictionaryRepresentation().keys()) {
        count += k.startsWith(u"orvel."_s) && k != u"orvel.focusFilter"_s ? 1 : 0;
    }
    return count;
}

// A domain that refuses every change, as one does for a value of a kind it cannot hold.
class RefusingUserDefaults final : public UserDefaults {
public:
    // Reads as empty, so a store over this domain starts from the defaults.
    [[nodiscard]] std::optional<QVariant> object(const QString&) const override {
        return std::nullopt;
    }
    [[nodiscard]] QVariantMap dictionaryRepresentation() const override { return {}; }
    bool update(const QVariantMap&, const QStringList&) override { return false; }
};

// A valid settings file whose module overrides are `overrides`.
QByteArray documentWithOverrides(const QJsonObject& overrides) {
    // An import needs every key that is not optional, so the encoded defaults serve as the base
    // and the overrides alone can be the reason for a refusal.
    QJsonObject document = encodeJson(Settings())->toObject();
    document.insert(u"moduleOverrides"_s, overrides);
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(SettingsStore, FreshDefaultsLoadTheDefaultsAndWriteNothingUntilAChange) {
    InProcessUserDefaults defaults;
    SettingsStore store(defaults);
    EXPECT_EQ(store.snapshot(), Settings());
    EXPECT_EQ(store.revision(), 0U);
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());

    QSignalSpy changed(&store, &SettingsStore::changed);
    QSignalSpy domainChanges(&defaults, &UserDefaults::valuesChanged);
    // True is already the default, so this call succeeds without counting as a change, and the
    // domain has to stay empty.
    EXPECT_TRUE(store.set(&Settings::notchEnabled, true));
    EXPECT_EQ(store.revision(), 0U);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());

    EXPECT_TRUE(store.set(&Settings::notchEnabled, false));
    EXPECT_EQ(store.revision(), 1U);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(domainChanges.count(), 1) << "all keys are written as one change";
    // The first real change writes the whole record, not just notchEnabled: 52 fields less the 4
    // optional ones without a value make 48 keys.
    EXPECT_EQ(settingsKeyCount(defaults), 48);
    EXPECT_EQ(defaults.object(key("notchEnabled")), QVariant(false));
    // A real without a fraction is stored as an integer, whereas 0.92 stays a double, so loading
    // has to take both kinds for a real field.
    EXPECT_EQ(defaults.object(key("showsSecondsBelow"))->typeId(), int(QMetaType::LongLong));
    EXPECT_EQ(defaults.object(key("overlayScrimOpacity"))->typeId(), int(QMetaType::Double));
    EXPECT_EQ(defaults.object(key("awakeOptions"))->typeId(), int(QMetaType::QVariantMap));
}

TEST(SettingsStore, StoredFieldsOfTheWrongKindOrFormFallBackOneByOne) {
    // Eight keys, where the rule in everyFieldChanged is given nine values. What is there has the
    // right kind, so the lacking key is what makes the list fail.
    const QVariantList brokenRules{
        QVariantMap{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                    {u"name"_s, u"kural"_s},
                    {u"isEnabled"_s, true},
                    {u"calendarIDs"_s, QVariantList{}},
                    {u"titleContains"_s, u""_s},
                    {u"minimumAttendees"_s, 0},
                    {u"requiresMeetingLink"_s, false},
                    {u"actions"_s, QVariantList{}}}};
    struct Case {
        const char* what;
        const char* field;
        QVariant stored;
    };
    // Damage comes in two sorts: a value of the wrong kind, such as a string under a flag, and one
    // of a fitting kind that still does not decode, such as 2.5 under a whole number.
    const Case cases[] = {
        {"a string under a flag", "takeoverEnabled", u"no"_s},
        {"an integer under a flag (right kind, wrong form)", "takeoverEnabled", 1},
        {"a date under a flag", "takeoverEnabled", QDateTime::currentDateTimeUtc()},
        {"a fraction under a whole number", "upcomingLimit", 2.5},
        {"a rule lacking a key", "automationRules", brokenRules},
        {"a metric that does not exist", "systemStatusItemMetrics", QVariantList{u"gpu"_s}},
        {"a number under an optional text", "browserBundleIdentifier", 7},
        {"data under an optional text", "browserBundleIdentifier", QByteArray("x")},
        {"a date under an optional date", "pomodoroLastDay", QDateTime::currentDateTimeUtc()},
        {"a non-finite real under seconds", "noticeLeadTime",
         std::numeric_limits<double>::infinity()},
        {"a list holding data", "clipboardExcludedBundleIDs", QVariantList{QByteArray("x")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Good values go in first, to show that the neighbours of a damaged field keep theirs. If
        // the damaged field is one of these six, the set below overwrites its good value.
        InProcessUserDefaults defaults(QVariantMap{{key("upcomingLimit"), 3},
                                                   {key("noticeLeadTime"), 120},
                                                   {key("takeoverEnabled"), false},
                                                   {key("lookAheadDays"), 2},
                                                   {key("browserBundleIdentifier"), u"b.id"_s},
                                                   {key("pomodoroLastDay"), 700000000.5}});
        defaults.set(key(c.field), c.stored);
        const Settings loaded = SettingsCodec::load(defaults);
        Settings expected;
        expected.upcomingLimit = 3;
        expected.noticeLeadTime = 120;
        expected.takeoverEnabled = false;
        expected.lookAheadDays = 2;
        expected.browserBundleIdentifier = u"b.id"_s;
        expected.pomodoroLastDay = Date(700000000.5);
        // The damaged field alone takes its default.
        Settings::forEachField([&](QLatin1StringView name, auto member) {
            if (name == QLatin1StringView(c.field)) {
                expected.*member = Settings().*member;
            }
        });
        EXPECT_EQ(loaded, expected);
    }
}

TEST(SettingsStore, ABooleanPassesForANumberOnlyIfItDecodes) {
    InProcessUserDefaults defaults(
        QVariantMap{{key("maximumTitleLength"), true}, {key("lookAheadDays"), 4}});
    // The stored true must not turn into a title length of 1; the field loads as 20, and the good
    // value beside it is kept.
    const Settings loaded = SettingsCodec::load(defaults);
    EXPECT_EQ(loaded.maximumTitleLength, 20);
    EXPECT_EQ(loaded.lookAheadDays, 4);
}

TEST(SettingsStore, ChangesSurviveANewStoreOverTheSameDefaults) {
    InProcessUserDefaults defaults;
    {
        // This store is gone before the next one is made, so whatever the second reports has come
        // from the domain.
        SettingsStore store(defaults);
        store.set(&Settings::pomodoroStreak, 5);
        store.set(&Settings::pomodoroLastDay, Date(739000000.5));
        // This path takes "hava" as it is, although an import refuses the same id as an unknown
        // module.
        store.modify(&Settings::moduleOverrides,
                     [](QMap<QString, bool>& overrides) { overrides.insert(u"hava"_s, false); });
        // Two calls of set and one of modify, each raising the revision by one.
        EXPECT_EQ(store.revision(), 3U);
    }
    SettingsStore reloaded(defaults);
    EXPECT_EQ(reloaded.value(&Settings::pomodoroStreak), 5);
    EXPECT_EQ(reloaded.value(&Settings::pomodoroLastDay), Date(739000000.5));
    EXPECT_EQ(reloaded.value(&Settings::moduleOverrides),
              (QMap<QString, bool>{{u"hava"_s, false}}));
}

TEST(SettingsStore, NonFiniteValuesAreRefusedAndNothingElseChanges) {
    testsupport::LogCapture log;
    InProcessUserDefaults defaults;
    SettingsStore store(defaults);
    // This accepted change brings the revision to 1 and puts a value other than the default in
    // place, so that a refusal which fell back to 0.92 would show.
    store.set(&Settings::overlayScrimOpacity, 0.5);
    const QVariantMap before = defaults.dictionaryRepresentation();

    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(store.set(&Settings::overlayScrimOpacity, bad));
        // The check reaches into list elements: the bad number sits in the threshold of an
        // appended rule. The lambda's edit must not become visible in the store when the change is
        // refused.
        EXPECT_FALSE(
            store.modify(&Settings::systemAlertRules, [bad](QList<MetricAlertRule>& rules) {
                rules.append(
                    {QUuid::createUuid(), MetricID::cpu, MetricComparison::above, bad, 0, 0, true});
            }));
    }
    EXPECT_EQ(store.value(&Settings::overlayScrimOpacity), 0.5);
    EXPECT_TRUE(store.value(&Settings::systemAlertRules).isEmpty());
    EXPECT_EQ(store.revision(), 1U);
    EXPECT_EQ(defaults.dictionaryRepresentation(), before);
    // Each of the three bad values is refused once per field, hence 3 messages for each field
    // name.
    EXPECT_EQ(log.count(u"com.qelvoran.Orvel.settings: refused a change of overlayScrimOpacity"_s),
              3);
    EXPECT_EQ(log.count(u"refused a change of systemAlertRules"_s), 3);

    // Later changes are saved as usual.
    EXPECT_TRUE(store.set(&Settings::upcomingLimit, std::int64_t{2}));
    EXPECT_EQ(defaults.object(key("upcomingLimit")), QVariant(qint64(2)));
}

TEST(SettingsStore, ResetWritesTheDefaultsRemovesOptionalKeysAndLogsOnce) {
    InProcessUserDefaults defaults;
    SettingsStore store(defaults);
    store.set(&Settings::pomodoroLastDay, std::optional<Date>(Date(1)));
    store.set(&Settings::browserBundleIdentifier, std::optional<QString>(u"x"_s));
    // Without this check, the key's absence after the reset would prove nothing.
    ASSERT_TRUE(defaults.object(key("pomodoroLastDay")).has_value());

    // Capturing starts after the two changes above, so only what the reset logs is counted.
    testsupport::LogCapture log;
    store.resetToDefaults();
    // Two changes and one reset: the reset counts once, however many fields it alters.
    EXPECT_EQ(store.revision(), 3U);
    EXPECT_FALSE(defaults.object(key("pomodoroLastDay")).has_value());
    EXPECT_FALSE(defaults.object(key("browserBundleIdentifier")).has_value());
    // A new store shows that the defaults reached the domain and not just the memory of the first
    // store.
    EXPECT_EQ(SettingsStore(defaults).snapshot(), Settings());
    EXPECT_EQ(log.count(u"ayarlar varsayılana döndürüldü"_s), 1);

    store.resetToDefaults();
    EXPECT_EQ(store.revision(), 4U) << "a reset counts as a change even when nothing differs";
}

TEST(SettingsStore, ExportIsSortedJsonWithoutAbsentOptionals) {
    InProcessUserDefaults defaults;
    SettingsStore store(defaults);
    const QByteArray exported = store.exportJSON().value();
    const QJsonObject object = QJsonDocument::fromJson(exported).object();
    EXPECT_EQ(object.size(), 48);
    EXPECT_TRUE(exported.startsWith("{\n    \"automationRules\""));
    // In sorted order automationRules comes first and windowSnapsOnDrag last, so the checks on the
    // start, the end and this order pin the layout, including the indent of four spaces.
    EXPECT_LT(exported.indexOf("\"automationRules\""), exported.indexOf("\"windowSnapsOnDrag\""));
    EXPECT_TRUE(exported.trimmed().endsWith("\"windowSnapsOnDrag\": false\n}"));
    ASSERT_TRUE(store.importJSON(exported).has_value());
    EXPECT_EQ(store.snapshot(), Settings());
    // Importing what the store already holds still raises the revision, unlike set with an
    // unchanged value.
    EXPECT_EQ(store.revision(), 1U);
}

TEST(SettingsStore, ImportStoresAndRemovesOptionalKeys) {
    InProcessUserDefaults defaults;
    SettingsStore store(defaults);
    // An import replaces the whole record, so the document starts complete and only the optional
    // field is varied.
    QJsonObject document = encodeJson(Settings())->toObject();
    document.insert(u"browserBundleIdentifier"_s, u"com.google.Chrome"_s);
    ASSERT_TRUE(store.importJSON(QJsonDocument(document).toJson()).has_value());
    EXPECT_EQ(defaults.object(key("browserBundleIdentifier")), QVariant(u"com.google.Chrome"_s));
    EXPECT_EQ(SettingsStore(defaults).value(&Settings::browserBundleIdentifier),
              u"com.google.Chrome"_s);

    // For an optional field, absence means "no value" and not "leave as it is", so the stored key
    // has to go as well.
    document.remove(u"browserBundleIdentifier"_s);
    ASSERT_TRUE(store.importJSON(QJsonDocument(document).toJson()).has_value());
    EXPECT_FALSE(defaults.object(key("browserBundleIdentifier")).has_value());
    EXPECT_EQ(SettingsStore(defaults).value(&Settings::browserBundleIdentifier), std::nullopt);
}

TEST(SettingsStore, ABadImportChangesNothingEvenOnDisk) {
    // Declared first, so it is there before the path is asked for and is destroyed after the store
    // and the domain.
    testsupport::TemporaryHome home;
    const QString path = FileUserDefaults::standardFilePath(u"com.qelvoran.Orvel"_s);
    FileUserDefaults defaults(path);
    SettingsStore store(defaults);
    store.set(&Settings::upcomingLimit, std::int64_t{3});
    // Brings the change to the file, so that `before` holds the bytes of a saved domain.
    ASSERT_TRUE(defaults.synchronize());
    // Reads the file anew on each call, so the comparison is about the disk and not about what the
    // domain holds in memory.
    const auto fileBytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes();
    const Settings snapshot = store.snapshot();

    QJsonObject valid = encodeJson(Settings())->toObject();
    QJsonObject missing = valid;
    missing.remove(u"upcomingLimit"_s);
    QJsonObject wrongType = valid;
    wrongType.insert(u"notchEnabled"_s, u"evet"_s);
    // Well-formed JSON with nearly all fields lacking, yet the expected kind is dataCorrupted and
    // not keyNotFound: the refusal must not depend on looking for the fields. The padding alone is
    // 50 * 1024 * 1024 = 52,428,800 bytes.
    QByteArray huge = "{\"automationRules\": [], \"padding\": \"";
    huge.append(QByteArray(50 * 1024 * 1024, 'x'));
    huge.append("\"}");
    struct Case {
        const char* what;
        QByteArray document;
        coding::DecodingError::Kind kind;
    };
    // An array parses but is no record, hence typeMismatch; text that does not parse at all is
    // dataCorrupted.
    const Case cases[] = {
        {"not JSON", "ayarlar", coding::DecodingError::Kind::dataCorrupted},
        {"an array", "[]", coding::DecodingError::Kind::typeMismatch},
        {"a missing key", QJsonDocument(missing).toJson(),
         coding::DecodingError::Kind::keyNotFound},
        {"a wrong type", QJsonDocument(wrongType).toJson(),
         coding::DecodingError::Kind::typeMismatch},
        {"a 50 MB file", huge, coding::DecodingError::Kind::dataCorrupted},
    };
    for (const auto& c : cases) {
        const auto result = store.importJSON(c.document);
        // Stops the test here on an accepted import, because the next lines read an error that
        // would not exist.
        ASSERT_FALSE(result.has_value()) << c.what;
        EXPECT_EQ(result.error().kind, c.kind) << c.what;
        EXPECT_FALSE(result.error().message.isEmpty()) << c.what;
    }
    // Anything a bad import had left waiting in the domain would reach the file now, before the
    // bytes are compared.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(store.revision(), 1U);
    EXPECT_EQ(store.snapshot(), snapshot);
    EXPECT_EQ(fileBytes(), before);
}

TEST(SettingsStore, EraseRemovesEveryPrefixedKeyOnly) {
    InProcessUserDefaults defaults(QVariantMap{{u"AppleLanguages"_s, QVariantList{u"en"_s}}});
    SettingsStore store(defaults);
    store.set(&Settings::notchEnabled, false);
    // The filter is not part of Settings but has the same prefix, so erase has to take it along;
    // reading it afterwards gives the unrestricted state.
    FocusFilterState::write({false, true, true}, defaults);
    SettingsCodec::erase(defaults);
    EXPECT_EQ(defaults.dictionaryRepresentation().keys(), QStringList{u"AppleLanguages"_s});
    EXPECT_EQ(SettingsStore(defaults).snapshot(), Settings());
    EXPECT_EQ(FocusFilterState::read(defaults), FocusFilterState::unrestricted());
}

TEST(SettingsStore, WritesLeaveOtherKeysAlone) {
    // Both keys have the settings prefix without naming a field. Writing the record must leave
    // them alone, whereas erase goes by the prefix and would remove them.
    InProcessUserDefaults defaults(
        QVariantMap{{u"orvel.focusFilter"_s, QByteArray("{}")}, {u"orvel.unknownFeature"_s, 1}});
    SettingsStore store(defaults);
    store.set(&Settings::notchEnabled, false);
    EXPECT_EQ(defaults.object(u"orvel.unknownFeature"_s), QVariant(qint64(1)));
    EXPECT_EQ(defaults.object(u"orvel.focusFilter"_s), QVariant(QByteArray("{}")));
}

TEST(SettingsStore, AnImportTheDomainRefusesIsReportedAndChangesNothing) {
    testsupport::LogCapture log;
    RefusingUserDefaults defaults;
    SettingsStore store(defaults);
    QSignalSpy changed(&store, &SettingsStore::changed);
    Settings imported;
    // One field differs from the defaults, so a store that kept the refused import would show 3
    // and not 8.
    imported.upcomingLimit = 3;

    const auto result = store.importJSON(*encodeJsonDocument(imported));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, u"Ayarlar kaydedilemedi; önceki ayarlar geçerli"_s);
    EXPECT_EQ(store.snapshot(), Settings());
    EXPECT_EQ(store.revision(), 0U);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(log.count(u"refused a change of the settings"_s), 1);

    // A single field is refused alike.
    EXPECT_FALSE(store.set(&Settings::upcomingLimit, std::int64_t{4}));
    EXPECT_EQ(store.value(&Settings::upcomingLimit), 8);
    EXPECT_EQ(store.revision(), 0U);
}

TEST(SettingsStore, ImportTakesModuleOverridesOfKnownModulesOnly) {
    InProcessUserDefaults defaults;
    SettingsStore store(defaults);

    QJsonObject every;
    for (const QLatin1StringView id : notchModuleIDs) {
        // The flag follows the length of the id: even lengths are switched on, odd ones off.
        every.insert(id, id.size() % 2 == 0);
    }
    ASSERT_TRUE(store.importJSON(documentWithOverrides(every)).has_value());
    EXPECT_EQ(store.value(&Settings::moduleOverrides).size(), qsizetype(notchModuleIDs.size()));
    const Settings accepted = store.snapshot();
    const QVariantMap stored = defaults.dictionaryRepresentation();

    // Written as text: a QJsonObject grows by sorted insertion, far too slowly for this.
    QJsonObject withoutOverrides = encodeJson(Settings())->toObject();
    withoutOverrides.remove(u"moduleOverrides"_s);
    QByteArray many = QJsonDocument(withoutOverrides).toJson(QJsonDocument::Compact);
    // Takes off the closing brace so that one more member can follow; the "}}" after the loop
    // closes the overrides and then the document.
    many.chop(1);
    many += ",\"moduleOverrides\":{";
    for (int i = 0; i < 200'000; ++i) {
        // Builds "modül.0":true,"modül.1":false and so on; the first entry alone goes without a
        // leading comma.
        many += (i == 0 ? "\"" : ",\"") + u"modül.%1"_s.arg(i).toUtf8() +
                (i % 2 == 0 ? "\":true" : "\":false");
    }
    many += "}}";
    QJsonObject oneUnknown = every;
    oneUnknown.insert(u"hava"_s, true);
    struct Case {
        const char* what;
        QByteArray document;
        QString firstUnknown;
        qsizetype unknownCount;
    };
    // A single unknown id refuses the whole import, even beside all the known ones, and ids are
    // compared with regard to letter case.
    const Case cases[] = {
        {"one id no module has", documentWithOverrides(oneUnknown), u"hava"_s, 1},
        {"a module id in other letter case", documentWithOverrides({{u"Awake"_s, true}}),
         u"Awake"_s, 1},
        {"200,000 entries", many, u"modül.0"_s, 200'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = store.importJSON(c.document);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, coding::DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(result.error().codingPath, (QStringList{u"moduleOverrides"_s, c.firstUnknown}));
        // The count covers all unknown ids while only the first is named: the last case reads
        // 200000, without digit grouping, and modül.0.
        EXPECT_EQ(result.error().message,
                  u"Ayar dosyası tanınmayan %1 modül için ayar içeriyor (ilki: “%2”)"_s
                      .arg(c.unknownCount)
                      .arg(c.firstUnknown));
        EXPECT_EQ(store.snapshot(), accepted);
        EXPECT_EQ(store.revision(), 1U);
        EXPECT_EQ(defaults.dictionaryRepresentation(), stored);
    }

    // The overrides are still decoded strictly.
    const auto wrongType = store.importJSON(documentWithOverrides({{u"awake"_s, u"evet"_s}}));
    ASSERT_FALSE(wrongType.has_value());
    EXPECT_EQ(wrongType.error().kind, coding::DecodingError::Kind::typeMismatch);
}
