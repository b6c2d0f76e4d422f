/*
 * Drives the general settings view through its widgets and checks what reaches the settings store
 * and the defaults beside it. The fixture builds one view per test on the stores it inherits, and
 * counts restart requests instead of restarting anything. A new language chosen in the view goes
 * into the store, into the language override, and into a question whose buttons decide about the
 * restart. A language set directly in the store changes what the view shows, without an override
 * or a question.
 */
#include "SettingsUITestSupport.h"

#include "OrvelCore/InterfaceLanguage.h"
#include "SettingsUI/GeneralSettingsView.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::controlOf;

namespace {

class GeneralSettingsTest : public testsupport::SettingsUITest {
protected:
    [[nodiscard]] std::optional<QVariant> languageOverride() const {
        return standardDefaults.object(QString::fromLatin1(Locale::appleLanguagesKey.data()));
    }
    QPushButton* alertButton(const char* text) const {
        for (QAbstractButton* button : view.relaunchAlert()->buttons()) {
            if (button->text() == QString::fromUtf8(text)) {
                return qobject_cast<QPushButton*>(button);
            }
        }
        return nullptr;
    }

    int relaunches = 0;
    // Declared after relaunches because members are built in declaration order: the counter is
    // already 0 when the view receives the callback that increments it, and it outlives the view.
    GeneralSettingsView view{store, standardDefaults, [this] { ++relaunches; }};
};

} // namespace

TEST_F(GeneralSettingsTest, ChoosingTheStoredLanguageWritesNothingAndAsksNothing) {
    ASSERT_EQ(view.shownLanguage(), InterfaceLanguage::system);
    view.chooseLanguage(InterfaceLanguage::system);
    EXPECT_EQ(writes.count(), 0);
    EXPECT_FALSE(view.languageNeedsRelaunch());
    EXPECT_EQ(languageOverride(), std::nullopt);
}

TEST_F(GeneralSettingsTest, ANewLanguageIsStoredWithItsOverrideAndOffersARestart) {
    struct Case {
        InterfaceLanguage language;
        std::optional<QStringList> override;
    };
    // The order matters: each language differs from the one stored before it, starting from
    // system, since choosing the stored one writes nothing. English sets the list "en", Turkish
    // replaces it with "tr", and system, coming last, must remove the override again.
    const Case cases[] = {
        {InterfaceLanguage::english, QStringList{QStringLiteral("en")}},
        {InterfaceLanguage::turkish, QStringList{QStringLiteral("tr")}},
        {InterfaceLanguage::system, std::nullopt},
    };
    for (const Case& item : cases) {
        writes.clear();
        view.chooseLanguage(item.language);
        EXPECT_EQ(writes.count(), 1);
        EXPECT_EQ(store.value(&Settings::interfaceLanguage), item.language);
        const std::optional<QVariant> stored = languageOverride();
        EXPECT_EQ(stored.has_value(), item.override.has_value());
        if (stored && item.override) {
            EXPECT_EQ(stored->toStringList(), *item.override);
        }
        ASSERT_TRUE(view.languageNeedsRelaunch());
        // "Sonra": the choice stays stored, nothing restarts; the next change asks again.
        alertButton("Sonra")->click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(view.languageNeedsRelaunch());
    }
    EXPECT_EQ(relaunches, 0);
}

TEST_F(GeneralSettingsTest, RestartingIsAskedForOnlyByItsButton) {
    view.chooseLanguage(InterfaceLanguage::english);
    ASSERT_TRUE(view.languageNeedsRelaunch());
    EXPECT_EQ(view.relaunchAlert()->text(), QStringLiteral("Dil için yeniden başlatılsın mı?"));
    EXPECT_EQ(relaunches, 0);

    alertButton("Yeniden başlat")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(relaunches, 1);
    EXPECT_FALSE(view.languageNeedsRelaunch());
}

TEST_F(GeneralSettingsTest, AnOutsideLanguageChangeIsShownWithoutAQuestion) {
    store.set(&Settings::interfaceLanguage, InterfaceLanguage::turkish);
    EXPECT_EQ(view.shownLanguage(), InterfaceLanguage::turkish);
    EXPECT_FALSE(view.languageNeedsRelaunch());
    EXPECT_EQ(languageOverride(), std::nullopt);
}

TEST_F(GeneralSettingsTest, TheTitleLengthStepsBetweenSixAndFortyEightAndShowsTheStoredValue) {
    auto* control = controlOf<StepperValue>(&view, QStringLiteral("Başlık uzunluğu"));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->text(), QStringLiteral("20"));

    store.set(&Settings::maximumTitleLength, std::int64_t{48});
    EXPECT_EQ(control->text(), QStringLiteral("48"));
    // 48 is the upper end, so one more step up must leave 48 stored. The same is checked below for
    // a step down from 6.
    control->stepper()->incrementButton()->click();
    EXPECT_EQ(store.value(&Settings::maximumTitleLength), 48);

    store.set(&Settings::maximumTitleLength, std::int64_t{6});
    control->stepper()->decrementButton()->click();
    EXPECT_EQ(store.value(&Settings::maximumTitleLength), 6);
    EXPECT_EQ(control->text(), QStringLiteral("6"));
}

TEST_F(GeneralSettingsTest, TheSecondsPickerOffersFourValues) {
    auto* picker = controlOf<DurationPicker>(&view, QStringLiteral("Son dakikada saniye göster"));
    ASSERT_NE(picker, nullptr);
    QList<double> values;
    for (const DurationPicker::Option& option : picker->options()) {
        values.append(option.seconds);
    }
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments. The order counts too: 0 seconds comes first, and the next check ties that
    // place to the label for off.
    EXPECT_EQ(values, (QList<double>{0, 30, 60, 300}));
    EXPECT_EQ(picker->options().front().label, QStringLiteral("Kapalı"));
}
