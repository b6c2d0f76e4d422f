/*
 * Drives the alert settings view through its visible controls and checks what reaches the settings
 * store. Controls are found by their Turkish titles, so a reworded title breaks the lookup. The
 * fixture supplies the store and a record of its writes. Clicks and slider moves go from the view
 * into the store, and a value set on the store has to show up in the view.
 */
#include "SettingsUITestSupport.h"

#include "SettingsUI/AlertSettingsView.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::controlOf;

namespace {

class AlertSettingsTest : public testsupport::SettingsUITest {
protected:
    AlertSettingsView view{store};
};

} // namespace

TEST_F(AlertSettingsTest, TheTakeoverRowsAreDisabledWhileItIsOffAndKeepTheirValues) {
    auto* takeover = controlOf<QCheckBox>(&view, QStringLiteral("Tam ekran uyarı göster"));
    auto* lead = controlOf<DurationPicker>(&view, QStringLiteral("Ne kadar önce çıksın"));
    ASSERT_EQ(view.takeoverRows().size(), 5);
    ASSERT_NE(lead, nullptr);

    takeover->click();
    for (SettingRow* row : view.takeoverRows()) {
        EXPECT_FALSE(row->isEnabled()) << row->titleLabel()->text().toStdString();
    }
    EXPECT_TRUE(takeover->isEnabled());
    // The lead time stays at 60 seconds while its row is disabled.
    EXPECT_EQ(lead->shownSeconds(), 60);

    takeover->click();
    for (SettingRow* row : view.takeoverRows()) {
        EXPECT_TRUE(row->isEnabled());
    }
    // Two clicks, two writes: disabling and enabling the rows stores nothing of its own.
    EXPECT_EQ(writes.count(), 2);
    EXPECT_EQ(store.value(&Settings::takeoverLeadTime), 60);
}

TEST_F(AlertSettingsTest, FreshDefaultsShowAChoiceInEveryPickerAndAnUnofferedValueShowsNone) {
    const QList<DurationPicker*> pickers = view.findChildren<DurationPicker*>();
    ASSERT_EQ(pickers.size(), 6);
    for (DurationPicker* picker : pickers) {
        EXPECT_TRUE(picker->shownSeconds().has_value()) << picker->accessibleName().toStdString();
    }

    // As after the import of an edited file.
    store.set(&Settings::recentJoinWindow, 700.0);
    auto* recent =
        controlOf<DurationPicker>(&view, QStringLiteral("Zaten katıldığım toplantı için"));
    // 700 seconds matches no offered choice, so the picker shows none, yet the stored value stays
    // until the user picks one.
    EXPECT_EQ(recent->shownSeconds(), std::nullopt);
    EXPECT_EQ(store.value(&Settings::recentJoinWindow), 700);
    recent->choose(0);
    EXPECT_EQ(store.value(&Settings::recentJoinWindow), 0); // "Kapalı" is 0
}

TEST_F(AlertSettingsTest, TheScrimSliderWritesEveryPositionAndCannotGoBelowAHalf) {
    auto* slider = controlOf<QSlider>(&view, QStringLiteral("Arka plan koyuluğu"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 920);
    writes.clear();
    for (int position : {900, 850, 800}) {
        slider->setValue(position);
    }
    // Each position is written at once in thousandths, so 800 is stored as 0.8.
    EXPECT_EQ(writes.count(), 3);
    EXPECT_DOUBLE_EQ(store.value(&Settings::overlayScrimOpacity), 0.8);
    // Position 100 would be 0.1, but the stored opacity stops at 0.5.
    slider->setValue(100);
    EXPECT_DOUBLE_EQ(store.value(&Settings::overlayScrimOpacity), 0.5);
}

TEST_F(AlertSettingsTest, TheFourSilenceSwitchesAreIndependent) {
    const char* titles[] = {"Ekran paylaşırken veya kameradayken", "Odaklanma modu açıkken",
                            "Ekran kilitliyken", "Tam ekran bir uygulama öndeyken"};
    for (const char* title : titles) {
        // Taken afresh for each switch, so only this click's change is counted.
        const Settings before = store.snapshot();
        controlOf<QCheckBox>(&view, QString::fromUtf8(title))->click();
        int differing = 0;
        differing += before.suppressesDuringScreenSharing !=
                     store.value(&Settings::suppressesDuringScreenSharing);
        differing += before.suppressesDuringFocus != store.value(&Settings::suppressesDuringFocus);
        differing +=
            before.suppressesWhenScreenLocked != store.value(&Settings::suppressesWhenScreenLocked);
        differing +=
            before.suppressesDuringFullScreen != store.value(&Settings::suppressesDuringFullScreen);
        EXPECT_EQ(differing, 1) << title;
    }
    EXPECT_TRUE(usage->events().isEmpty());
}
