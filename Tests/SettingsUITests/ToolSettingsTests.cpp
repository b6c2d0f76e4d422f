#include "SettingsUITestSupport.h"

#include "OrvelCore/InterfaceLanguage.h"
#include "SettingsUI/ToolSettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::controlOf;
using testsupport::rowTitled;

namespace {

const QString bitwarden = QStringLiteral("com.bitwarden.desktop");
const QString keychain = QStringLiteral("com.apple.keychainaccess");
const QString other = QStringLiteral("org.example.vault");

class ToolSettingsTest : public testsupport::SettingsUITest {};

} // namespace

TEST(ClipboardExclusions, SwitchingCaptureOnAndOff) {
    struct Case {
        const char* name;
        QStringList before;
        bool captures;
        QStringList after;
    };
    const Case cases[] = {
        {"off appends", {other}, false, {other, bitwarden}},
        {"off again adds no copy", {bitwarden, other}, false, {bitwarden, other}},
        {"on removes every copy and keeps the others in order",
         {bitwarden, other, bitwarden, keychain},
         true,
         {other, keychain}},
        {"on when not excluded changes nothing", {other}, true, {other}},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(exclusionsWith(item.before, bitwarden, item.captures), item.after) << item.name;
    }
}

TEST_F(ToolSettingsTest, DefaultsShowTheLimitAllApplicationsOnAndBothTogglesOff) {
    ToolSettingsView view(store);
    EXPECT_EQ(view.limitPicker()->currentText(), QStringLiteral("1000"));
    QStringList limits;
    for (int index = 0; index < view.limitPicker()->count(); ++index) {
        limits.append(view.limitPicker()->itemText(index));
    }
    EXPECT_EQ(limits, (QStringList{"200", "500", "1000", "5000"}));
    for (const SuggestedExclusion& suggestion : suggestedExclusions) {
        EXPECT_TRUE(view.exclusionSwitch(QString::fromUtf8(suggestion.bundleID))->isChecked());
    }
    EXPECT_FALSE(
        controlOf<QCheckBox>(&view, QStringLiteral("Kenara sürükleyerek yerleştir"))->isChecked());
    EXPECT_FALSE(controlOf<QCheckBox>(&view, QStringLiteral("Ayırıcı öğeyi göster"))->isChecked());
    SettingRow* row = rowTitled(&view, QStringLiteral("Bitwarden öndeyken yakalama"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->detailLabel()->text(), bitwarden);
}

TEST_F(ToolSettingsTest, TheControlsWriteTheirFieldsAndOnlyRealChanges) {
    store.set(&Settings::clipboardExcludedBundleIDs, {other, bitwarden, bitwarden});
    ToolSettingsView view(store);
    EXPECT_FALSE(view.exclusionSwitch(bitwarden)->isChecked());
    writes.clear();

    view.exclusionSwitch(bitwarden)->click();
    EXPECT_EQ(store.snapshot().clipboardExcludedBundleIDs, QStringList{other});
    view.exclusionSwitch(keychain)->click();
    EXPECT_EQ(store.snapshot().clipboardExcludedBundleIDs, (QStringList{other, keychain}));
    EXPECT_EQ(writes.count(), 2);

    view.limitPicker()->activated(3);
    EXPECT_EQ(store.snapshot().clipboardMaximumItems, 5000);
    view.limitPicker()->activated(3);
    EXPECT_EQ(writes.count(), 3);

    controlOf<QCheckBox>(&view, QStringLiteral("Kenara sürükleyerek yerleştir"))->click();
    controlOf<QCheckBox>(&view, QStringLiteral("Ayırıcı öğeyi göster"))->click();
    EXPECT_TRUE(store.snapshot().windowSnapsOnDrag);
    EXPECT_TRUE(store.snapshot().menuBarSeparatorEnabled);
}

TEST_F(ToolSettingsTest, AStoredLimitThatIsNotOfferedShowsNoChoice) {
    store.set(&Settings::clipboardMaximumItems, 750);
    ToolSettingsView view(store);
    EXPECT_EQ(view.limitPicker()->currentIndex(), -1);
    store.set(&Settings::clipboardMaximumItems, 200);
    EXPECT_EQ(view.limitPicker()->currentText(), QStringLiteral("200"));
}

TEST_F(ToolSettingsTest, AnApplicationNameInARowTitleIsNeverTranslated) {
    QTranslator english;
    ASSERT_TRUE(Locale::loadInterfaceTranslation(english, QStringLiteral("en"),
                                                 Locale::defaultTranslationFolder()));
    QCoreApplication::installTranslator(&english);
    ToolSettingsView view(store);
    QCoreApplication::removeTranslator(&english);
    EXPECT_NE(rowTitled(&view, QStringLiteral("Capture while Anahtar Zinciri Erişimi is in front")),
              nullptr);
    EXPECT_NE(rowTitled(&view, QStringLiteral("History limit")), nullptr);
}
