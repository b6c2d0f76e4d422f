/*
 * Tests the settings for the clipboard history, window snapping, the separator and dictation. Data
 * is followed both ways: a control is operated and store.snapshot() is read, or the store is
 * written and the open view has to follow. Exclusion switches are inverted: checked means the
 * application may be captured, so its id is absent from the stored list. Picker choices are made
 * by emitting activated(index), the signal Qt sends for a user's choice. The constructor's further
 * arguments decide whether the separator switch exists and which note on the exclusion list
 * appears.
 */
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
// An identifier stored by an earlier version, no longer offered.
const QString keychain = QStringLiteral("com.apple.keychainaccess");
// The entry that no click in these tests aims at; it has to keep its place through every change of
// the list.
const QString other = QStringLiteral("org.example.vault");
const QString keepass = QStringLiteral("org.keepassxc.KeePassXC");

class ToolSettingsTest : public testsupport::SettingsUITest {};

} // namespace

TEST(ClipboardExclusions, SwitchingCaptureOnAndOff) {
    struct Case {
        const char* name;
        QStringList before;
        bool captures;
        QStringList after;
    };
    // The switch says "capture", the list says "exclude", so false adds the id at the end and true
    // removes it. Removal takes all copies: {bitwarden, other, bitwarden, keychain} becomes
    // {other, keychain}. Adding an id already present must not create a second copy or move it.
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
    // The second argument asks for the separator switch, which is looked up by its title further
    // down.
    ToolSettingsView view(store, true);
    EXPECT_EQ(view.limitPicker()->currentText(), QStringLiteral("1000"));
    QStringList limits;
    for (int index = 0; index < view.limitPicker()->count(); ++index) {
        limits.append(view.limitPicker()->itemText(index));
    }
    // The order matters beyond looks: the picker's index 3 is 5000, which the test of the controls
    // relies on.
    EXPECT_EQ(limits, (QStringList{"200", "500", "1000", "5000"}));
    // Nothing is excluded by default, so each suggested application starts with its switch on.
    for (const SuggestedExclusion& suggestion : suggestedExclusions) {
        EXPECT_TRUE(view.exclusionSwitch(QString::fromUtf8(suggestion.bundleID))->isChecked());
    }
    EXPECT_FALSE(
        controlOf<QCheckBox>(&view, QStringLiteral("Kenara sürükleyerek yerleştir"))->isChecked());
    EXPECT_FALSE(controlOf<QCheckBox>(&view, QStringLiteral("Ayırıcı öğeyi göster"))->isChecked());
    // The password managers of Linux desktops, by their desktop ids.
    const std::pair<const char*, const char*> offered[] = {
        {"1Password öndeyken yakalama", "1password"},
        {"Bitwarden öndeyken yakalama", "com.bitwarden.desktop"},
        {"KeePassXC öndeyken yakalama", "org.keepassxc.KeePassXC"},
        {"KWalletManager öndeyken yakalama", "org.kde.kwalletmanager5"},
        {"Parolalar ve Anahtarlar öndeyken yakalama", "org.gnome.seahorse.Application"},
    };
    for (const auto& [title, id] : offered) {
        SettingRow* row = rowTitled(&view, QString::fromUtf8(title));
        // Stops the test on a missing row, because the next line reads through the pointer.
        ASSERT_NE(row, nullptr) << title;
        EXPECT_EQ(row->detailLabel()->text(), QString::fromUtf8(id));
    }
}

TEST_F(ToolSettingsTest, TheControlsWriteTheirFieldsAndOnlyRealChanges) {
    // An identifier of an earlier version is not offered but stays stored untouched.
    store.set(&Settings::clipboardExcludedBundleIDs, {other, keychain, bitwarden, bitwarden});
    ToolSettingsView view(store, true);
    EXPECT_EQ(view.exclusionSwitch(keychain), nullptr);
    EXPECT_FALSE(view.exclusionSwitch(bitwarden)->isChecked());
    EXPECT_TRUE(view.exclusionSwitch(keepass)->isChecked());
    // Setup writes are dropped here, so the counts below cover just what the controls do.
    writes.clear();

    // The switch is off, so this click allows capture again. The next click goes the other way:
    // keepass was allowed and is appended after the entries that remain.
    view.exclusionSwitch(bitwarden)->click();
    EXPECT_EQ(store.snapshot().clipboardExcludedBundleIDs, (QStringList{other, keychain}));
    view.exclusionSwitch(keepass)->click();
    EXPECT_EQ(store.snapshot().clipboardExcludedBundleIDs, (QStringList{other, keychain, keepass}));
    EXPECT_EQ(writes.count(), 2);

    view.limitPicker()->activated(3);
    EXPECT_EQ(store.snapshot().clipboardMaximumItems, 5000);
    // Choosing 5000 again must not write: the count stays at 3, two for the exclusion clicks and
    // one for the first choice of a limit.
    view.limitPicker()->activated(3);
    EXPECT_EQ(writes.count(), 3);

    controlOf<QCheckBox>(&view, QStringLiteral("Kenara sürükleyerek yerleştir"))->click();
    controlOf<QCheckBox>(&view, QStringLiteral("Ayırıcı öğeyi göster"))->click();
    EXPECT_TRUE(store.snapshot().windowSnapsOnDrag);
    EXPECT_TRUE(store.snapshot().menuBarSeparatorEnabled);
}

TEST_F(ToolSettingsTest, NoSeparatorSwitchWithoutTheSeparatorsModule) {
    // Where the tray cannot place a separator the notch has no such module, and the tab neither
    // offers the switch nor promises what it would do.
    ToolSettingsView view(store);
    // The search text leaves out the first letter, so it finds the word with a capital or a small
    // "a". "Sistem tepsisi" is barred just as a whole label; longer texts may still contain it.
    for (const QString& text : testsupport::labelTexts(&view)) {
        EXPECT_FALSE(text.contains(QStringLiteral("yırıcı")) ||
                     text == QStringLiteral("Sistem tepsisi"))
            << text.toStdString();
    }
}

TEST_F(ToolSettingsTest, AStoredLimitThatIsNotOfferedShowsNoChoice) {
    store.set(&Settings::clipboardMaximumItems, 750);
    ToolSettingsView view(store);
    // An index of -1 leaves the picker blank instead of pointing at a nearby limit that is not the
    // stored one. The later write of 200 shows that an open view finds its item again.
    EXPECT_EQ(view.limitPicker()->currentIndex(), -1);
    store.set(&Settings::clipboardMaximumItems, 200);
    EXPECT_EQ(view.limitPicker()->currentText(), QStringLiteral("200"));
}

TEST_F(ToolSettingsTest, AnApplicationNameInARowTitleIsNeverTranslated) {
    QTranslator english;
    ASSERT_TRUE(Locale::loadInterfaceTranslation(english, QStringLiteral("en"),
                                                 Locale::defaultTranslationFolder()));
    // The view takes its texts while it is being built, so the translator has to be installed
    // before the constructor and can go right after it. The English rows are still found once it
    // is removed.
    QCoreApplication::installTranslator(&english);
    ToolSettingsView view(store);
    QCoreApplication::removeTranslator(&english);
    EXPECT_NE(rowTitled(&view, QStringLiteral("Capture while KeePassXC is in front")), nullptr);
    EXPECT_NE(rowTitled(&view, QStringLiteral("Capture while Passwords and Keys is in front")),
              nullptr);
    EXPECT_NE(rowTitled(&view, QStringLiteral("History limit")), nullptr);
}

TEST_F(ToolSettingsTest, TheDictationLanguageIsTheInterfacesOrEnglish) {
    ToolSettingsView view(store);
    QComboBox* picker = view.dictationLanguagePicker();
    // Entry 0 stands for having no stored language, entry 1 for "en-US".
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->currentIndex(), 0) << "no stored language: the interface's";
    EXPECT_EQ(picker->itemText(1), QStringLiteral("English (US)"));
    writes.clear();

    picker->activated(1);
    EXPECT_EQ(store.snapshot().dictationLocaleIdentifier, QStringLiteral("en-US"));
    // Choosing the first entry clears the field to nullopt instead of storing the interface's
    // language by name.
    picker->activated(0);
    EXPECT_EQ(store.snapshot().dictationLocaleIdentifier, std::nullopt);
    EXPECT_EQ(writes.count(), 2);

    // A language stored elsewhere that is not offered shows no choice.
    store.set(&Settings::dictationLocaleIdentifier, QStringLiteral("tr_TR"));
    // The stored value is not matched loosely: "tr_TR" selects nothing, not even the entry for the
    // interface's language. The picker fetched at the start must stay the same widget throughout,
    // as this test keeps its pointer.
    EXPECT_EQ(picker->currentIndex(), -1);
    store.set(&Settings::dictationLocaleIdentifier, QStringLiteral("en-US"));
    EXPECT_EQ(picker->currentIndex(), 1);
}

// Where the desktop cannot tell which application a Wayland copy came from, the clipboard section
// says how far the exclusion list holds; where it holds everywhere, it says nothing of it.
TEST_F(ToolSettingsTest, TheClipboardSectionSaysWhereTheExclusionListCannotHold) {
    // The three flags are what exclusionReach() receives; said is the note expected for them,
    // empty where none is due.
    struct Case {
        const char* session;
        bool wayland;
        bool kde;
        bool gnome;
        QString said;
    };
    const QString x11Only = QStringLiteral("yalnızca X11 uygulamalarında geçerli");
    const QString accessible = QStringLiteral("erişilebilirlik veri yoluna katılan Wayland");
    // The desktop matters under Wayland alone: GNOME gets the accessibility note there and no note
    // under X11. KDE Plasma on Wayland needs none either, and other Wayland desktops get the X11
    // note.
    const Case cases[] = {
        {"X11", false, false, false, QString()},
        {"X11 under GNOME", false, false, true, QString()},
        {"KDE Plasma on Wayland", true, true, false, QString()},
        {"GNOME on Wayland", true, false, true, accessible},
        {"another Wayland desktop", true, false, false, x11Only},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.session);
        ToolSettingsView view(store, false, exclusionReach(each.wayland, each.kde, each.gnome));
        ASSERT_NE(view.clipboardFootnote(), nullptr);
        const QString footnote = view.clipboardFootnote()->text();
        // The general sentence about password managers opens the footnote in each session; a note
        // comes in addition to it.
        EXPECT_TRUE(footnote.startsWith(QStringLiteral("Parola yöneticilerinin")))
            << qPrintable(footnote);
        // Both notes are looked for every time, so a session fails if it shows the wrong one as
        // well as if its own is absent.
        for (const QString& note : {x11Only, accessible}) {
            EXPECT_EQ(footnote.contains(note), note == each.said) << qPrintable(footnote);
        }
    }
}
