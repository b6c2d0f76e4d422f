// Every control of the general, calendars and alerts tabs against the one settings store: a
// change of the user is one write of its own field, and a change from elsewhere (another tab, an
// import, a reset) is shown without being written back.

#include "SettingsUITestSupport.h"

#include "SettingsUI/AlertSettingsView.h"
#include "SettingsUI/CalendarSettingsView.h"
#include "SettingsUI/GeneralSettingsView.h"
#include "SettingsUI/SettingsComponents.h"

#include <QCheckBox>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <variant>

using namespace orvel;
using testsupport::controlOf;

namespace {

enum class Tab { general, calendars, alerts };

using Field = std::variant<bool Settings::*, double Settings::*, std::int64_t Settings::*>;

// The alternative held by `field` decides which branch of the test runs: a bool looks for a check
// box, an std::int64_t for a stepper, a double for a duration picker or else a slider.
struct BindingCase {
    Tab tab;
    // Has to equal the row's title label exactly, since rowTitled compares whole texts and fails
    // the test when no row matches.
    const char* row;
    // A pointer to member, so one case can read its field from any snapshot and also name it to
    // store.set.
    Field field;
    // For a picker: an offered value other than the default, to choose and to set from outside.
    double chosen = 0;
    // Has to differ from `chosen`: with 600 chosen and 900 set from outside, a control that
    // ignored the outside change would still show 600 and fail.
    double external = 0;
};

// Found by GoogleTest through argument-dependent lookup, so it has to stay in the namespace of
// BindingCase. A failing case is then reported by its row title instead of a dump of its bytes.
void PrintTo(const BindingCase& item, std::ostream* out) {
    *out << item.row;
}

// Rows for bool and integer fields leave the two trailing numbers at 0, because their branches
// don't read them. The double rows need both.
const BindingCase bindingCases[] = {
    {Tab::general, "Sistem tepsisinde göster", &Settings::showsStatusItem},
    {Tab::general, "Toplantı başlığını göster", &Settings::showsTitleInMenuBar},
    {Tab::general, "Geri sayımı göster", &Settings::showsCountdownInMenuBar},
    {Tab::general, "Başlık uzunluğu", &Settings::maximumTitleLength},
    {Tab::general, "Son dakikada saniye göster", &Settings::showsSecondsBelow, 30, 300},
    {Tab::general, "Oturum açıldığında başlat", &Settings::launchesAtLogin},
    {Tab::general, "Mümkünse uygulamada aç", &Settings::prefersNativeApp},
    {Tab::calendars, "Tüm gün süren etkinlikler", &Settings::excludesAllDayEvents},
    {Tab::calendars, "Reddettiğim etkinlikler", &Settings::excludesDeclinedEvents},
    {Tab::calendars, "Katılımcısı olmayan etkinlikler", &Settings::excludesSoloEvents},
    {Tab::calendars, "Şundan kısa etkinlikler", &Settings::minimumEventDuration, 600, 900},
    {Tab::calendars, "Kaç toplantı gösterilsin", &Settings::upcomingLimit},
    {Tab::calendars, "Kaç gün ileriye bakılsın", &Settings::lookAheadDays},
    {Tab::alerts, "Toplantıdan önce bildir", &Settings::noticeLeadTime, 0, 900},
    {Tab::alerts, "Tam ekran uyarı göster", &Settings::takeoverEnabled},
    {Tab::alerts, "Ne kadar önce çıksın", &Settings::takeoverLeadTime, 15, 300},
    {Tab::alerts, "Arka plan koyuluğu", &Settings::overlayScrimOpacity, 0.75, 0.5},
    {Tab::alerts, "Yanlış tıklama koruması", &Settings::overlayArmingDelay, 0.5, 2},
    {Tab::alerts, "Yalnızca ana ekranda göster", &Settings::overlayPrimaryScreenOnly},
    {Tab::alerts, "Katılmazsan tekrar uyar", &Settings::escalationDelay, 0, 300},
    {Tab::alerts, "Ekran paylaşırken veya kameradayken", &Settings::suppressesDuringScreenSharing},
    {Tab::alerts, "Odaklanma modu açıkken", &Settings::suppressesDuringFocus},
    {Tab::alerts, "Ekran kilitliyken", &Settings::suppressesWhenScreenLocked},
    {Tab::alerts, "Tam ekran bir uygulama öndeyken", &Settings::suppressesDuringFullScreen},
    {Tab::alerts, "Zaten katıldığım toplantı için", &Settings::recentJoinWindow, 1800, 0},
    {Tab::alerts, "Bu süreden az kalınca vurgula", &Settings::imminentThreshold, 120, 900},
};

// GoogleTest builds a new fixture for each case, with its own in-memory store, so no case starts
// from what another one wrote.
class SettingsBindingTest : public testsupport::SettingsUITest,
                            public ::testing::WithParamInterface<BindingCase> {
protected:
    // Builds just the tab that holds the row, on the fixture's stores, and hands it to the caller.
    // The callbacks passed to the views do nothing; the one for the calendars tab drops its
    // completion, so what is asked through it stays unanswered.
    std::unique_ptr<QWidget> makeTab(Tab tab) {
        switch (tab) {
        case Tab::general:
            return std::make_unique<GeneralSettingsView>(store, standardDefaults, [] {});
        case Tab::calendars:
            return std::make_unique<CalendarSettingsView>(store, calendarStore,
                                                          [](std::function<void(bool)>) {});
        case Tab::alerts:
            return std::make_unique<AlertSettingsView>(store);
        }
        // Reached just for a value outside the enumerators. With no default label in the switch, a
        // compiler can warn when a new Tab has no case.
        return nullptr;
    }

    // Every field but `except` as it was before.
    void expectOnlyChanged(const Settings& before, const Field& except) {
        // Takes the present settings, puts the one excepted field back and compares the whole
        // structure. After a change of launchesAtLogin, for example, that flag is restored and a
        // difference in another field then shows up as inequality.
        Settings restored = store.snapshot();
        std::visit([&](auto field) { restored.*field = before.*field; }, except);
        EXPECT_EQ(restored, before);
    }
};

} // namespace

TEST_P(SettingsBindingTest, AChangeIsOneWriteOfItsFieldAndAnOutsideChangeIsShown) {
    const BindingCase& item = GetParam();
    const std::unique_ptr<QWidget> tab = makeTab(item.tab);
    const QString title = QString::fromUtf8(item.row);
    // Taken after the tab is built, and the spy is cleared next, so that a write during
    // construction would not count as the user's.
    const Settings before = store.snapshot();
    writes.clear();

    // get_if yields a pointer to the stored member pointer, hence the double star: `before.**flag`
    // reads the field that `*flag` names.
    if (const auto* flag = std::get_if<bool Settings::*>(&item.field)) {
        auto* toggle = controlOf<QCheckBox>(tab.get(), title);
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->isChecked(), before.**flag);
        // click() takes the user's path and emits clicked(), which setChecked() would not do.
        toggle->click();
        EXPECT_EQ(writes.count(), 1);
        EXPECT_EQ(store.snapshot().**flag, !(before.**flag));

        // The second write is this one. A control that answered the outside change by storing it
        // again would bring the count to 3.
        store.set(*flag, before.**flag);
        EXPECT_EQ(toggle->isChecked(), before.**flag);
        EXPECT_EQ(writes.count(), 2); // shown, not written back
    } else if (const auto* count = std::get_if<std::int64_t Settings::*>(&item.field)) {
        auto* control = controlOf<StepperValue>(tab.get(), title);
        ASSERT_NE(control, nullptr);
        // Counts on the default lying below the upper end of the range, as a disabled button
        // ignores click().
        control->stepper()->incrementButton()->click();
        EXPECT_EQ(writes.count(), 1);
        EXPECT_EQ(store.snapshot().**count, before.**count + 1);
        EXPECT_TRUE(control->text().contains(QString::number(before.**count + 1)));

        // The same 5 serves maximumTitleLength, upcomingLimit and lookAheadDays, so it has to lie
        // within the range of all three. The text check would also accept 15; the stepper's value
        // is what pins the number.
        store.set(*count, std::int64_t{5});
        EXPECT_TRUE(control->text().contains(QStringLiteral("5")));
        EXPECT_EQ(control->stepper()->value(), 5);
        EXPECT_EQ(writes.count(), 2);
    } else {
        const auto seconds = std::get<double Settings::*>(item.field);
        // A row with another kind of control gives null here, because controlOf casts with
        // qobject_cast, and the slider branch takes over.
        if (auto* picker = controlOf<DurationPicker>(tab.get(), title)) {
            EXPECT_EQ(picker->shownSeconds(), before.*seconds);
            // Stays -1 when no option has exactly the chosen seconds.
            int index = -1;
            for (int option = 0; option < picker->options().size(); ++option) {
                if (picker->options()[option].seconds == item.chosen) {
                    index = option;
                }
            }
            // An ASSERT, so that choose() is never called with -1.
            ASSERT_GE(index, 0) << "not offered: " << item.chosen;
            picker->choose(index);
            EXPECT_EQ(writes.count(), 1);
            EXPECT_EQ(store.snapshot().*seconds, item.chosen);

            store.set(seconds, item.external);
            EXPECT_EQ(picker->shownSeconds(), item.external);
            EXPECT_EQ(writes.count(), 2);
        } else {
            auto* slider = controlOf<QSlider>(tab.get(), title);
            ASSERT_NE(slider, nullptr);
            // The slider counts in thousandths: 0.75 becomes 750, and the outside value 0.5 is
            // expected back as 500.
            slider->setValue(int(item.chosen * 1000));
            EXPECT_EQ(writes.count(), 1);
            // The value went through an integer and back, so a rounding difference in the last
            // digits is allowed.
            EXPECT_DOUBLE_EQ(store.snapshot().*seconds, item.chosen);

            store.set(seconds, item.external);
            EXPECT_EQ(slider->value(), int(item.external * 1000));
            EXPECT_EQ(writes.count(), 2);
        }
    }
    // No other field was touched on the way.
    expectOnlyChanged(before, item.field);
}

INSTANTIATE_TEST_SUITE_P(EveryControl, SettingsBindingTest, ::testing::ValuesIn(bindingCases));

namespace {

// Not parameterised, so its test runs once and not once per binding case.
class SettingsImportTest : public testsupport::SettingsUITest {};

} // namespace

TEST_F(SettingsImportTest, ABadFileChangesNothingAndAGoodOneIsShownEverywhere) {
    // Both tabs live on the same store at the same time, so one import has to reach controls in
    // two separate views.
    GeneralSettingsView general(store, standardDefaults, [] {});
    AlertSettingsView alerts(store);
    auto* seconds =
        controlOf<DurationPicker>(&general, QStringLiteral("Son dakikada saniye göster"));
    auto* takeover = controlOf<QCheckBox>(&alerts, QStringLiteral("Tam ekran uyarı göster"));
    ASSERT_NE(seconds, nullptr);
    ASSERT_NE(takeover, nullptr);

    // The file is exported from a scratch store, which keeps the fixture's store and its write
    // count out of it. It differs from the defaults in both watched fields: 300 against 60
    // seconds, and the takeover off instead of on.
    const QByteArray good = [&] {
        InProcessUserDefaults scratch;
        SettingsStore scratchStore(scratch);
        scratchStore.set(&Settings::showsSecondsBelow, 300.0);
        scratchStore.set(&Settings::takeoverEnabled, false);
        return *scratchStore.exportJSON();
    }();

    const Settings before = store.snapshot();
    writes.clear();
    // Two ways to be bad: JSON cut off in the middle, and well-formed JSON with a string where a
    // number belongs. Both have to be refused before the first write.
    EXPECT_FALSE(store.importJSON(good.left(good.size() / 2)).has_value());
    EXPECT_FALSE(
        store.importJSON(QByteArrayLiteral("{\"showsSecondsBelow\": \"sixty\"}")).has_value());
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(store.snapshot(), before);
    EXPECT_EQ(seconds->shownSeconds(), 60);
    EXPECT_TRUE(takeover->isChecked());

    ASSERT_TRUE(store.importJSON(good).has_value());
    EXPECT_EQ(seconds->shownSeconds(), 300);
    EXPECT_FALSE(takeover->isChecked());
    // The takeover's rows follow its switch.
    for (SettingRow* row : alerts.takeoverRows()) {
        EXPECT_FALSE(row->isEnabled());
    }

    // The reset has to reach the open controls as the import did, taking them from 300 and off
    // back to 60 and on.
    store.resetToDefaults();
    EXPECT_EQ(seconds->shownSeconds(), 60);
    EXPECT_TRUE(takeover->isChecked());
}
