// Pictures of every tab and every onboarding step in both interface languages, for a person to
// look at; the checks are that each renders at its size with its texts, not how it looks.

#include "SettingsUITestSupport.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "SettingsUI/OnboardingView.h"
#include "SettingsUI/SettingsWindow.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::calendarInfo;

namespace {

// Renders once in Turkish (the source texts) and once in English; the picture names end in the
// language.
class SettingsRenderTest : public testsupport::SettingsUITest,
                           public ::testing::WithParamInterface<const char*> {
protected:
    // Turkish needs no translator, being the language of the source texts. For another language a
    // failed load ends SetUp before m_installed is set, and GoogleTest then skips the test body,
    // so no Turkish picture is saved under an English name.
    void SetUp() override {
        if (language() != QStringLiteral("tr")) {
            ASSERT_TRUE(Locale::loadInterfaceTranslation(m_translator, language()));
            QCoreApplication::installTranslator(&m_translator);
            m_installed = true;
        }
    }
    // An installed translator works for the whole application, so left in place it would turn
    // later Turkish cases English.
    void TearDown() override {
        if (m_installed) {
            QCoreApplication::removeTranslator(&m_translator);
        }
    }

    [[nodiscard]] static QString language() { return QString::fromLatin1(GetParam()); }
    // The language goes last: "tab-general" becomes "tab-general-tr", which render() saves as
    // settings-tab-general-tr.png.
    static void picture(QWidget* widget, const QString& name) {
        render(widget, name + u'-' + language());
    }

private:
    QTranslator m_translator;
    bool m_installed = false;
};

} // namespace

// The generator names the cases by language, so a failure reads "tr" or "en" instead of an index.
INSTANTIATE_TEST_SUITE_P(Languages, SettingsRenderTest, ::testing::Values("tr", "en"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(SettingsRenderTest, EveryTab) {
    // The three calendars differ on purpose: colours of three and of four components and none at
    // all, and a source given for just the first. The selection below leaves out "holidays", so
    // the picture has an unselected calendar too.
    loadCalendars({calendarInfo(QStringLiteral("work"), QStringLiteral("İş"),
                                QStringLiteral("ayse@example.org"), QList<double>{0.2, 0.5, 0.9}),
                   calendarInfo(QStringLiteral("home"), QStringLiteral("Ev"), {},
                                QList<double>{0.9, 0.4, 0.2, 1}),
                   calendarInfo(QStringLiteral("holidays"), QStringLiteral("Resmî tatiller"))});
    store.set(&Settings::selectedCalendarIDs, {QStringLiteral("work"), QStringLiteral("home")});
    SettingsWindowContent content;
    content.store = &store;
    content.calendarStore = &calendarStore;
    content.modules = {
        {QStringLiteral("awake"), QStringLiteral("Uyanık tut"), true, std::nullopt},
        {QStringLiteral("systemmonitor"), QStringLiteral("Sistem"), true, std::nullopt},
        {QStringLiteral("window"), QStringLiteral("Pencere"), false,
         QStringLiteral("X11 oturumu ister")},
    };
    content.shortcutActions = {
        {QStringLiteral("toggleNotch"), QStringLiteral("Notch'u aç/kapat")},
        {QStringLiteral("joinNext"), QStringLiteral("Sıradaki toplantıya katıl")},
        {QStringLiteral("keepAwake"), QStringLiteral("Uyanık tut")}};
    // Keyed by the id of an action above, so the message belongs to joinNext. That action also
    // gets a binding below, while keepAwake has none, which puts different states into one
    // picture.
    content.shortcutFailures = {
        {QStringLiteral("joinNext"), QStringLiteral("Bu kısayolu başka bir uygulama kullanıyor.")}};
    store.set(&Settings::shortcuts, {{QStringLiteral("toggleNotch"), ShortcutBinding{45, 0x300}},
                                     {QStringLiteral("joinNext"), ShortcutBinding{38, 0x1800}}});
    store.set(&Settings::moduleOverrides, {{QStringLiteral("systemmonitor"), false}});
    SettingsWindow window(
        content, standardDefaults, [] {}, TriggerSystemReaders{});
    // In tab order, since the index of the tab picks the name of its picture.
    const char* names[] = {"general", "calendars", "alerts",    "notch",      "tools",
                           "system",  "awake",     "shortcuts", "automation", "about"};
    // An ASSERT, because an eleventh tab would read past the end of `names`.
    ASSERT_EQ(window.count(), 10);
    for (int index = 0; index < window.count(); ++index) {
        window.setCurrentIndex(index);
        settle();
        picture(&window, QStringLiteral("tab-%1").arg(QString::fromLatin1(names[index])));
        // Checked after each tab has been shown: a tab whose content needs more room must not push
        // the window past its size.
        EXPECT_EQ(window.size(), QSize(760, 500));
    }
    // Each whole page, in a window made tall enough for it, for the parts below the fold.
    for (int index = 0; index < window.count(); ++index) {
        window.setCurrentIndex(index);
        window.resize(760, 1500);
        settle();
        picture(&window, QStringLiteral("tab-%1-whole").arg(QString::fromLatin1(names[index])));
    }
    // The same window serves the pictures below, so it goes back to its normal size.
    window.resize(760, 500);

    // Calendar files that cannot be read, in the words of the calendars folder's source.
    QList<CalendarInfo> failing = calendarStore.snapshot().calendars;
    // The two broken entries are added to a copy of the three calendars already loaded; first(3)
    // further down drops them again.
    CalendarInfo secret = calendarInfo(QStringLiteral("secret.ics"), QStringLiteral("secret"));
    // Looked up in the "EventStore" context, so the English run shows the translated message. The
    // next one also fills in a number, 12 for the line.
    secret.failure = localized("EventStore", QStringLiteral("Okunamıyor: dosyayı okuma izni yok"));
    CalendarInfo broken = calendarInfo(QStringLiteral("broken.ics"), QStringLiteral("broken"));
    broken.failure = localizedFormat("EventStore", QStringLiteral("Hasarlı: %lld. satır okunamadı"),
                                     {std::int64_t{12}});
    failing.append(secret);
    failing.append(broken);
    loadCalendars(failing);
    window.setCurrentIndex(1);
    settle();
    picture(&window, QStringLiteral("tab-calendars-failing"));
    loadCalendars(failing.first(3));

    // The calendars tab as a first start sees it: no access yet, no calendars.
    provider->authorization = CalendarAuthorization::notDetermined;
    loadCalendars({});
    window.setCurrentIndex(1);
    // Tab 1 is already the current one, so setCurrentIndex changes nothing. Hiding and showing the
    // page gives it a new show event, as on a first visit.
    window.page(1)->hide();
    window.page(1)->show();
    settle();
    picture(&window, QStringLiteral("tab-calendars-no-access"));

    // A window opened with access but no calendar at all, and one made larger by the user.
    provider->authorization = CalendarAuthorization::fullAccess;
    loadCalendars({});
    {
        // A second window, built when access is there and the calendar list is empty, so it
        // carries no state from the earlier pictures. The block ends its life before the takeover
        // is switched off.
        SettingsWindow fresh(
            content, standardDefaults, [] {}, TriggerSystemReaders{});
        fresh.setCurrentIndex(1);
        fresh.show();
        settle();
        picture(&fresh, QStringLiteral("tab-calendars-none"));
        fresh.resize(1000, 700);
        fresh.setCurrentIndex(0);
        settle();
        picture(&fresh, QStringLiteral("window-larger"));
        // The larger size has to survive the change of tab.
        EXPECT_EQ(fresh.size(), QSize(1000, 700));
    }

    store.set(&Settings::takeoverEnabled, false);
    window.setCurrentIndex(2);
    picture(&window, QStringLiteral("tab-alerts-takeover-off"));
}

TEST_P(SettingsRenderTest, EveryOnboardingStep) {
    // The first callback grants at once, the second drops its completion and so never answers, and
    // the last does nothing.
    OnboardingView view(
        store, calendarStore, [](std::function<void(bool)> completion) { completion(true); },
        [](std::function<void(bool)>) {}, [] {});
    const char* names[] = {"welcome", "calendar", "notifications", "alert-style"};
    for (int step = 0; step < 4; ++step) {
        picture(&view,
                QStringLiteral("onboarding-%1-%2").arg(step).arg(QString::fromLatin1(names[step])));
        EXPECT_EQ(view.size(), QSize(480, 400));
        // Moves on after the picture is taken, so `step` and the shown step stay together.
        view.primaryButton()->click();
    }
    // The calendar step once access is granted.
    view.backButton()->click();
    view.backButton()->click();
    // No settle() is needed before the check, because the callback given to the view calls its
    // completion directly.
    view.permissionButton(OnboardingView::calendar)->click();
    picture(&view, QStringLiteral("onboarding-1-calendar-granted"));
    EXPECT_TRUE(view.calendarGranted());
}
