// The expanded notch's Meeting and Today tabs over the demo day at fixed instants, with pictures.

#include "ModelHarness.h"
#include "NotchLanguage.h"
#include "NotchViewStage.h"

#include "CalendarKit/DemoCalendar.h"
#include "MeetingLinks/MeetingProvider.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Components/DayStrip.h"
#include "OrvelUI/Notch/AgendaSummaryText.h"
#include "OrvelUI/Notch/MeetingTabView.h"
#include "OrvelUI/Notch/NotchMeetingWidgets.h"
#include "OrvelUI/Notch/TodayTabView.h"
#include "OrvelUI/PanelWidgets.h"
#include "SettingsUI/CalendarSources.h"
#include "TestSupport/WidgetCensus.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::ModelHarness;
using testsupport::NotchLanguage;
using testsupport::NotchViewStage;
using testsupport::shownWidgets;
using testsupport::WidgetCensus;

namespace {

constexpr Date nine = ModelHarness::referenceStart; // 09:00 UTC

// The demo day from 09:00: its second meeting, "Design review", runs 09:30–10:15; "One-to-one"
// and "Vendor sync" both start at 11:30.
std::unique_ptr<ModelHarness> demoDay(TimeInterval after) {
    auto harness = std::make_unique<ModelHarness>(
        [](Scheduler& scheduler, Date start) {
            // The provider's clock stays at the start while the scheduler moves on, so the demo
            // events keep their times and `after` changes only where the day stands.
            return DemoCalendar::provider([start] { return start; }, 5, true, scheduler);
        },
        nine);
    harness->startModel();
    harness->advance(after);
    return harness;
}

// With 09:00 as zero, 0 seconds is half an hour before the review, 2400 is 09:40 in the middle of
// it, and 4800 is 10:20, five minutes after its end.
struct Moment {
    const char* name;
    TimeInterval after;
};

// Before the design review, during it, and after it (the next meetings start together).
constexpr Moment moments[] = {{"before", 0}, {"during", 2400}, {"after", 4800}};

// Times are worked out in UTC whatever the machine's zone, so the expected hours match `nine` read
// as 09:00.
const Calendar utc{QTimeZone::utc()};

// The ID also fills the second field, so one short string is enough to tell the attendees apart.
MeetingAttendee person(const QString& id, ParticipantStatus status) {
    return MeetingAttendee{id, id, status, false, false};
}

// Replaces the calendar's events and lets the store's throttled refresh reach the model.
void changeCalendar(ModelHarness& harness, QList<MeetingEvent> events) {
    // Each call moves the harness clock on by two seconds. A tab compared with an updated one has
    // to be built after the change, or the two would count down from different instants.
    harness.provider->replaceEvents(std::move(events));
    harness.advance(2);
    harness.settle();
}

// Lays the stage out as the notch shows it, without writing a picture.
void layOut(NotchViewStage& stage, int height) {
    // The size is fixed before the stage is shown, and the posted layout events are delivered
    // last. A grab or a list of shown widgets taken earlier could still see the old layout.
    stage.setFixedHeight(height);
    stage.show();
    QCoreApplication::processEvents();
}

} // namespace

TEST(NotchMeetingTabTest, FollowsTheDemoDayBeforeDuringAndAfterAMeeting) {
    struct Expected {
        QString title;
        QString countdown;
        QString headline;
        QString subtitle;
        std::optional<QString> attendees;
    };
    // Matched to `moments` by index, so both lists must keep the same order and length. At 10:20
    // the next start is 11:30, 70 minutes away, and "1:10" means hours and minutes where "35:00"
    // means minutes and seconds. Two meetings start at 11:30; the first one is the one shown.
    const Expected expected[] = {
        {"Design review", "30:00", "başlamasına", "09:30 – 10:15 · Google Meet",
         "Katılımcılar · 3/4 kabul"},
        {"Design review", "35:00", "bitişine", "09:30 – 10:15 · Google Meet",
         "Katılımcılar · 3/4 kabul"},
        {"One-to-one", "1:10", "başlamasına", "11:30 – 12:00 · Zoom", "Katılımcılar · 2/2 kabul"},
    };
    const NotchLanguage language(false);
    for (std::size_t index = 0; index < std::size(moments); ++index) {
        const Moment& moment = moments[index];
        auto harness = demoDay(moment.after);
        // Checked first because the tests below dereference the optional, and a missing meeting
        // would otherwise end in undefined behaviour instead of a named failure.
        ASSERT_TRUE(harness->model->nextMeeting()) << moment.name;
        NotchViewStage stage(1000);
        auto* tab = stage.place(
            new MeetingTabView(*harness->model, {true, true, true}, {}, {}, {}, {}, &stage));
        stage.save(QStringLiteral("notch-meeting-tab-%1").arg(QLatin1String(moment.name)), 300);

        const Expected& want = expected[index];
        EXPECT_EQ(harness->model->nextMeeting()->title, want.title) << moment.name;
        EXPECT_FALSE(tab->showsEmptyState());
        EXPECT_EQ(tab->countdownText(), want.countdown) << moment.name;
        EXPECT_EQ(tab->headlineText(), want.headline) << moment.name;
        EXPECT_EQ(tab->subtitleText(), want.subtitle) << moment.name;
        EXPECT_EQ(tab->attendeeLabelText(), want.attendees) << moment.name;
        EXPECT_NE(tab->joinButton(), nullptr);
        EXPECT_NE(tab->avatarStack(), nullptr);
        // Never the shown meeting among the later ones, and three at most.
        EXPECT_LE(tab->laterIDs().size(), 3);
        EXPECT_FALSE(tab->laterIDs().contains(harness->model->nextMeeting()->id)) << moment.name;
    }
}

TEST(NotchMeetingTabTest, CountdownAndCaptionFollowTheModelInPlace) {
    const NotchLanguage language(false);
    auto harness = demoDay(1500); // 09:25, five minutes before the review
    NotchViewStage stage(1000);
    auto* tab = stage.place(new MeetingTabView(*harness->model, {}, {}, {}, {}, {}, &stage));
    // Kept to prove at the end that the tab was updated in place: a rebuilt tab would return
    // another address.
    QWidget* join = tab->joinButton();
    EXPECT_EQ(tab->countdownText(), QStringLiteral("5:00"));
    // 299 of the 300 seconds pass, leaving 0:01. Nothing is called on the tab; it follows the
    // model by itself as the clock advances.
    harness->advance(299);
    EXPECT_EQ(tab->countdownText(), QStringLiteral("0:01"));
    EXPECT_EQ(tab->headlineText(), QStringLiteral("başlamasına"));
    // The last second brings 09:30. From here the countdown runs to the end at 10:15, so it jumps
    // from 0:01 up to 45:00 and the caption changes with it.
    harness->advance(1);
    EXPECT_EQ(tab->headlineText(), QStringLiteral("bitişine"));
    EXPECT_EQ(tab->countdownText(), QStringLiteral("45:00"));
    // The same meeting stays: the tab was updated, not rebuilt.
    EXPECT_EQ(tab->joinButton(), join);
}

TEST(NotchMeetingTabTest, WithoutANextMeetingShowsTheCalmEmptyState) {
    for (const bool english : {false, true}) {
        const NotchLanguage language(english);
        ASSERT_TRUE(language.isReady(english));
        // The typed empty list starts the harness with no events at all, so there is no next
        // meeting from the first moment.
        ModelHarness harness(QList<MeetingEvent>{});
        harness.startModel();
        NotchViewStage stage(1000);
        auto* tab = stage.place(new MeetingTabView(*harness.model, {}, {}, {}, {}, {}, &stage));
        stage.save(english ? QStringLiteral("notch-meeting-tab-empty-en")
                           : QStringLiteral("notch-meeting-tab-empty"),
                   300);
        EXPECT_TRUE(tab->showsEmptyState());
        // In the empty state both accessors must answer null, so a caller cannot reach a button
        // that has no meeting to act on.
        EXPECT_EQ(tab->joinButton(), nullptr);
        EXPECT_EQ(tab->runningLateButton(), nullptr);
    }
}

TEST(NotchMeetingTabTest, WithoutACalendarOfTheirOwnSaysWhereCalendarsComeFrom) {
    // A new user: the desktop calendar service holds only the calendars it makes by itself,
    // both empty. Nothing ahead is no all-clear then.
    const QList<CalendarInfo> serviceDefaults{
        {QStringLiteral("eds:system-calendar"), QStringLiteral("Personal"), {}, {}, true},
        {QStringLiteral("eds:birthdays"), QStringLiteral("Birthdays"), {}, {}, false}};
    for (const bool english : {false, true}) {
        const NotchLanguage language(english);
        ASSERT_TRUE(language.isReady(english));
        // The calendars are passed beside an empty event list. With no events in either test, the
        // calendar list alone decides between the calm empty state and this one.
        ModelHarness harness(QList<MeetingEvent>{}, serviceDefaults);
        harness.startModel();
        NotchViewStage stage(1000);
        auto* tab = stage.place(new MeetingTabView(*harness.model, {}, {}, {}, {}, {}, &stage));
        stage.save(english ? QStringLiteral("notch-meeting-tab-no-calendar-en")
                           : QStringLiteral("notch-meeting-tab-no-calendar"),
                   300);
        ASSERT_TRUE(tab->showsEmptyState());
        const auto symbols = tab->findChildren<SymbolGlyph*>();
        // findChildren() also returns hidden widgets. Exactly one symbol therefore means that the
        // warning replaced the all-clear symbol and does not merely cover it.
        ASSERT_EQ(symbols.size(), 1);
        EXPECT_EQ(symbols.first()->name(), QStringLiteral("calendar.badge.exclamationmark"));
        // Found by its object name. Renaming the label in the view makes this lookup return null.
        auto* sources = tab->findChild<QLabel*>(QStringLiteral("calendarSources"));
        ASSERT_NE(sources, nullptr);
        EXPECT_EQ(sources->text(), calendarSourcesText());
        EXPECT_TRUE(sources->text().contains(QStringLiteral("/Orvel/Calendars")));
        EXPECT_TRUE(sources->isVisible());
        // The text wraps, so the height it needs depends on the width it got. A label lower than
        // heightForWidth() would lose its last lines.
        EXPECT_GE(sources->height(), sources->heightForWidth(sources->width())) << "not cut";
    }
}

// A calendars folder whose every file is damaged reads as an empty day: the tab must say the
// calendars could not be read, and where, instead of the all-clear tick.
TEST(NotchMeetingTabTest, WhenEveryCalendarFailsSaysSoAndWhere) {
    // Two calendars carry an error text in their last field and the third has none. That one must
    // neither be listed as unreadable nor bring back the calm empty state.
    const QList<CalendarInfo> failed{
        {QStringLiteral("ics:work.ics"),
         QStringLiteral("work"),
         {},
         {},
         false,
         QStringLiteral("Hasarlı: 36. satır okunamadı")},
        {QStringLiteral("ics:home.ics"),
         QStringLiteral("home"),
         {},
         {},
         false,
         QStringLiteral("Okunamıyor: dosyayı okuma izni yok")},
        // The service's own empty calendar reads, but holds no meetings of the user's.
        {QStringLiteral("eds:system-calendar"), QStringLiteral("Personal"), {}, {}, true}};
    for (const bool english : {false, true}) {
        const NotchLanguage language(english);
        ASSERT_TRUE(language.isReady(english));
        ModelHarness harness(QList<MeetingEvent>{}, failed);
        harness.startModel();
        NotchViewStage stage(1000);
        auto* tab = stage.place(new MeetingTabView(*harness.model, {}, {}, {}, {}, {}, &stage));
        stage.save(english ? QStringLiteral("notch-meeting-tab-unreadable-en")
                           : QStringLiteral("notch-meeting-tab-unreadable"),
                   300);
        ASSERT_TRUE(tab->showsEmptyState());
        const auto symbols = tab->findChildren<SymbolGlyph*>();
        ASSERT_EQ(symbols.size(), 1);
        // Another symbol than the one for a user without calendars: nothing to read and failed to
        // read must not look alike.
        EXPECT_EQ(symbols.first()->name(), QStringLiteral("exclamationmark.triangle"));
        auto* where = tab->findChild<QLabel*>(QStringLiteral("unreadableCalendars"));
        ASSERT_NE(where, nullptr);
        // One line for each failed calendar, its title before its error, in the order of the list.
        // The errors are data from the provider, so they read the same in both languages.
        EXPECT_EQ(where->text(), QStringLiteral("work: Hasarlı: 36. satır okunamadı\n"
                                                "home: Okunamıyor: dosyayı okuma izni yok"));
        EXPECT_TRUE(where->isVisible());
    }
}

TEST(NotchMeetingTabTest, ALaterMeetingOnAnotherDaySaysWhichDay) {
    // Each case sets its own language, so word and clock style change together: Turkish on a
    // 24-hour clock, English with AM and PM.
    struct Case {
        bool english;
        TimeInterval after; // from 09:00 UTC on the first day
        const char* expected;
    };
    // A start on the same day shows its time alone, the next day adds the word for tomorrow, and
    // later days add the weekday. 86400 + 4 × 3600 is tomorrow at 13:00, hence 1:00 PM, and three
    // days after Tuesday is Friday.
    const Case cases[] = {
        {false, 1800, "09:30"},
        {false, 86400, "Yarın 09:00"},
        {true, 1800, "9:30 AM"},
        {true, 86400, "Tomorrow 9:00 AM"},
        {true, 86400 + 4 * 3600, "Tomorrow 1:00 PM"},
        {true, 3 * 86400, "Friday 9:00 AM"}, // the first day is Tuesday 4 May 2027
    };
    for (const Case& item : cases) {
        const NotchLanguage language(item.english);
        ASSERT_TRUE(language.isReady(item.english));
        // Newer locale data puts a narrow no-break space before AM and PM.
        const QString shown =
            laterStartText(nine + item.after, nine, utc).replace(QChar(0x202F), u' ');
        // The expected texts hold letters outside ASCII, such as the one in "Yarın", so they are
        // decoded as UTF-8.
        EXPECT_EQ(shown, QString::fromUtf8(item.expected)) << item.expected;
    }
}

TEST(NotchMeetingTabTest, TheLaterRowShowsTomorrowsMeetingWithItsDay) {
    // The tray groups tomorrow's meeting under "Tomorrow"; the notch's LATER row must not show
    // it as a bare time that reads as today.
    const NotchLanguage language(true);
    ASSERT_TRUE(language.isReady(true));
    // The review at 09:30 is next and fills the main part of the tab, which leaves the stand-up
    // exactly one day after nine as the only later meeting.
    ModelHarness harness(QList<MeetingEvent>{
        ModelHarness::meeting(QStringLiteral("review"), QStringLiteral("Design review"),
                              nine + 1800, 1800),
        ModelHarness::meeting(QStringLiteral("standup"), QStringLiteral("Standup"), nine + 86400,
                              900)});
    harness.startModel();
    NotchViewStage stage(1000);
    auto* tab = stage.place(new MeetingTabView(*harness.model, {}, {}, {}, {}, {}, &stage));
    stage.save(QStringLiteral("notch-meeting-tab-later-tomorrow-en"), 300);
    ASSERT_EQ(tab->laterIDs(), QStringList{QStringLiteral("standup")});
    QStringList texts;
    // Collects the text of each label in the tab, since the row offers no accessor for its time.
    // text() is the whole text, even if the row had to shorten it.
    for (const NotchLabel* label : tab->findChildren<NotchLabel*>()) {
        texts.append(label->text());
    }
    // Computed with the machine's calendar, as the tab is given no zone of its own. The hour may
    // thus differ from one machine to another, so only the leading "Tomorrow " is written out.
    const QString expected = laterStartText(nine + 86400, harness.now(), Calendar::current());
    EXPECT_TRUE(expected.startsWith(QStringLiteral("Tomorrow "))) << expected.toStdString();
    EXPECT_TRUE(texts.contains(expected)) << texts.join(u'|').toStdString();
}

TEST(NotchMeetingTabTest, ActionsCarryTheFirstLinkAndTheShownMeeting) {
    const NotchLanguage language(false);
    auto harness = demoDay(0);
    // Both lists are declared before the stage because the callbacks in the tab refer to them and
    // must not outlive them.
    QList<DetectedLink> joined;
    QStringList late;
    NotchViewStage stage(1000);
    auto* tab = stage.place(new MeetingTabView(
        *harness->model, {}, [&](const DetectedLink& link) { joined.append(link); },
        [&](const MeetingEvent& event) { late.append(event.id); }, {}, {}, &stage));
    stage.save(QStringLiteral("notch-meeting-tab-actions"), 300);
    // The accessors return plain QWidget pointers, so the cast states what the tab must keep true:
    // both are QAbstractButtons. Another widget type here would make the call undefined.
    static_cast<QAbstractButton*>(tab->joinButton())->click();
    static_cast<QAbstractButton*>(tab->runningLateButton())->click();
    // Read after the clicks, which is sound because the clock has not moved: it is still the
    // meeting that the tab showed when it was clicked.
    const MeetingEvent next = *harness->model->nextMeeting();
    ASSERT_EQ(joined.size(), 1);
    EXPECT_EQ(joined.first(), harness->model->links(next).first());
    EXPECT_EQ(late, QStringList{next.id});
}

TEST(NotchMeetingTabTest, ReadinessPillsWarnAndOfferAFixOnlyForMicrophoneAndCamera) {
    // The three lists run in the order of the pills: microphone, sound, camera. The readiness
    // flags follow the same order.
    struct Case {
        OverlayReadiness readiness;
        QStringList titles;
        QList<OvPill::Tone> tones;
        QList<bool> clickable;
    };
    using Tone = OvPill::Tone;
    // A lowered volume warns but gets no action, so its pill is not a button even in the case
    // where all three warn.
    const Case cases[] = {
        {{true, true, true},
         {"Mikrofon", "Ses", "Kamera"},
         {Tone::success, Tone::success, Tone::success},
         {false, false, false}},
        {{false, false, false},
         {"Mikrofon kapalı", "Ses kısık", "Kamera kapalı"},
         {Tone::warning, Tone::warning, Tone::warning},
         {true, false, true}},
        {{true, false, true},
         {"Mikrofon", "Ses kısık", "Kamera"},
         {Tone::success, Tone::warning, Tone::success},
         {false, false, false}},
    };
    const NotchLanguage language(false);
    auto harness = demoDay(0);
    int microphoneFixes = 0;
    int cameraFixes = 0;
    NotchViewStage stage(1000);
    // The camera's callback comes before the microphone's in the constructor, the reverse of the
    // pills' order. Each has its own counter, so swapped arguments would be noticed once only one
    // of them is given, as below.
    auto* tab = stage.place(new MeetingTabView(
        *harness->model, {}, {}, {}, [&] { ++cameraFixes; }, [&] { ++microphoneFixes; }, &stage));
    for (const Case& c : cases) {
        tab->setReadiness(c.readiness);
        // Fetched again after each change, so the checks hold whether the pills are kept or made
        // anew.
        const QList<OvPill*> pills = tab->readinessPills();
        ASSERT_EQ(pills.size(), 3);
        for (int index = 0; index < 3; ++index) {
            EXPECT_EQ(pills[index]->title(), c.titles[index]);
            EXPECT_EQ(pills[index]->tone(), c.tones[index]);
            EXPECT_EQ(pills[index]->isButton(), c.clickable[index])
                << c.titles[index].toStdString();
        }
    }
    // The last case left the microphone and the camera ready, so they have to be switched off
    // again before their pills can be clicked.
    tab->setReadiness({false, false, false});
    stage.save(QStringLiteral("notch-meeting-tab-not-ready"), 300);
    // The sound pill is clicked too. As it has no action, each counter must end at exactly one.
    for (OvPill* pill : tab->readinessPills()) {
        pill->click();
    }
    EXPECT_EQ(microphoneFixes, 1);
    EXPECT_EQ(cameraFixes, 1);

    // A desktop without camera settings: the camera pill says so and is no button.
    auto* plain = stage.place(new MeetingTabView(
        *harness->model, {}, {}, {}, {}, [&] { ++microphoneFixes; }, &stage));
    // This tab was given an empty camera callback and a microphone one. A missing callback takes
    // away the button, not the warning.
    plain->setReadiness({false, false, false});
    const QList<OvPill*> pills = plain->readinessPills();
    ASSERT_EQ(pills.size(), 3);
    EXPECT_EQ(pills[2]->title(), QStringLiteral("Kamera kapalı"));
    EXPECT_FALSE(pills[2]->isButton());
    EXPECT_TRUE(pills[0]->isButton()) << "the microphone can still be unmuted";
}

TEST(NotchMeetingTabTest, LaterMeetingsLeaveOutTheShownOneAndStopAtThree) {
    // All the meetings start at the same time, so the order of the result can come only from the
    // order of the list.
    const auto meetings = [](const QStringList& ids) {
        QList<MeetingEvent> list;
        for (const QString& id : ids) {
            list.append(ModelHarness::meeting(id, id, nine, 1800));
        }
        return list;
    };
    const auto ids = [](const QList<MeetingEvent>& list) {
        QStringList result;
        for (const MeetingEvent& event : list) {
            result.append(event.id);
        }
        return result;
    };
    // The shown meeting is left out before counting to three: of a to e without a, the first three
    // are b, c and d. Counting first would give only b and c.
    EXPECT_EQ(ids(MeetingTabView::laterMeetings(meetings({"a", "b", "c", "d", "e"}), "a")),
              (QStringList{"b", "c", "d"}));
    // The shown meeting is found by its ID and not by its place, so it is left out from the middle
    // as well.
    EXPECT_EQ(ids(MeetingTabView::laterMeetings(meetings({"b", "a", "c"}), "a")),
              (QStringList{"b", "c"}));
    EXPECT_EQ(ids(MeetingTabView::laterMeetings(meetings({"a"}), "a")), QStringList{});
    // Without the shown meeting in the list nothing is left out, but the limit of three still
    // holds and e is dropped.
    EXPECT_EQ(ids(MeetingTabView::laterMeetings(meetings({"b", "c", "d", "e"}), "a")),
              (QStringList{"b", "c", "d"}));
}

TEST(NotchMeetingTabTest, UnknownServicesAreNeverNamedAndAttendeeRatiosCountAcceptances) {
    const NotchLanguage language(false);
    MeetingEvent event = ModelHarness::meeting("m", "Planning", nine + 3600, 1800);
    const DetectedLink unknown{QUrl(QStringLiteral("https://example.com/room")),
                               MeetingProvider::unknown, LinkSource::eventURL};
    // An unknown service gives the same subtitle as no link at all: the times alone, with no
    // separator left at the end.
    EXPECT_EQ(MeetingTabView::subtitle(event, {unknown}), QStringLiteral("10:00 – 10:30"));
    EXPECT_EQ(MeetingTabView::subtitle(event, {}), QStringLiteral("10:00 – 10:30"));
    EXPECT_EQ(joinTitle(MeetingProvider::unknown), QStringLiteral("Toplantıya katıl"));

    // Neither a pending nor a declined answer counts as accepted, but both count in the total,
    // hence 0/2.
    event.attendees = {person("a", ParticipantStatus::pending),
                       person("b", ParticipantStatus::declined)};
    EXPECT_EQ(MeetingTabView::attendeeLabel(event), QStringLiteral("Katılımcılar · 0/2 kabul"));
    // With nobody invited there is no label at all, as opposed to a ratio of 0/0.
    event.attendees.clear();
    EXPECT_EQ(MeetingTabView::attendeeLabel(event), std::nullopt);
}

TEST(NotchMeetingTabTest, EnglishInterface) {
    const NotchLanguage language(true);
    ASSERT_TRUE(language.isReady(true));
    auto harness = demoDay(2400);
    NotchViewStage stage(1000);
    // The readiness is given to the constructor here, so the first pill must already warn without
    // a call to setReadiness().
    auto* tab = stage.place(
        new MeetingTabView(*harness->model, {false, true, false}, {}, {}, {}, {}, &stage));
    stage.save(QStringLiteral("notch-meeting-tab-during-en"), 300);
    EXPECT_EQ(tab->headlineText(), QStringLiteral("until end"));
    EXPECT_EQ(tab->attendeeLabelText(), QStringLiteral("Attendees · 3/4 accepted"));
    EXPECT_EQ(tab->readinessPills().first()->title(), QStringLiteral("Microphone off"));
}

// The tab follows the model, the readiness and the accent with the widgets it has: new titles
// and times, a link and attendees gone, another next meeting before the same later ones, pills
// that warn, a new accent, a day without meetings and back make or delete no widget, and the tab
// then shows what a tab made for that state shows, to the pixel. A later meeting that stays
// keeps its row, and the buttons act on the meeting shown now.
TEST(NotchMeetingTabTest, UpdatesKeepTheWidgets) {
    const NotchLanguage language(false);
    // `after` counts seconds from 09:00 and each meeting lasts half an hour. Without a link the
    // address is nullopt, so the model finds nothing to join.
    const auto meeting = [](const QString& id, const QString& title, TimeInterval after,
                            bool link) {
        return ModelHarness::meeting(
            id, title, nine + after, 1800,
            link ? std::optional<QString>(QStringLiteral("https://meet.google.com/abc-defg-hij"))
                 : std::nullopt);
    };
    MeetingEvent review = meeting("review", "Design review", 1800, true);
    review.attendees = {person("ayşe", ParticipantStatus::accepted),
                        person("can", ParticipantStatus::pending)};
    // At 10:00, 11:00 and 12:00, three meetings after the one shown, which fills the later rows to
    // their limit.
    const QList<MeetingEvent> later{meeting("standup", "Standup", 3600, false),
                                    meeting("planning", "Planning", 7200, true),
                                    meeting("retro", "Retro", 10800, false)};
    ModelHarness harness(QList<MeetingEvent>{review} + later);
    harness.startModel();
    QList<DetectedLink> joined;
    QStringList late;
    // Readiness and accent are shared by the steps and makeTab(). A step that changes one has to
    // write it here as well as to the tab, or the tab made for comparison would still show the old
    // state.
    OverlayReadiness readiness{true, true, true};
    std::optional<OvAccent> accent;
    const auto makeTab = [&](NotchViewStage& stage) {
        // Empty until the accent step. The accent is set on the stage before the tab is made, so
        // the new tab is drawn in it from the start.
        if (accent) {
            setOvAccent(&stage, *accent);
        }
        // Both fix callbacks are given, though they do nothing: a warning pill without one would
        // not be a button and would look different.
        auto* tab = stage.place(new MeetingTabView(
            *harness.model, {true, true, true},
            [&](const DetectedLink& link) { joined.append(link); },
            [&](const MeetingEvent& event) { late.append(event.id); }, [] {}, [] {}, &stage));
        // The constructor is told that everything is ready, so the current readiness has to follow
        // before the layout is made.
        tab->setReadiness(readiness);
        layOut(stage, 300);
        return tab;
    };
    NotchViewStage stage(1000);
    MeetingTabView* tab = makeTab(stage);
    // Each page is made the first time it is shown.
    changeCalendar(harness, {});
    ASSERT_TRUE(tab->showsEmptyState());
    changeCalendar(harness, QList<MeetingEvent>{review} + later);
    ASSERT_FALSE(tab->showsEmptyState());
    // Taken only after both the empty page and the meeting page have been shown once. Taken
    // earlier, it would count the first making of a page as a widget too many.
    const WidgetCensus census(*tab);

    // The same ID with new details: the start moves from 09:30 to 09:35 and the end from 10:00 to
    // 10:15, so the tab has to take over title and times without treating it as another meeting.
    MeetingEvent moved = review;
    moved.title = QStringLiteral("Design review, moved");
    moved.start = moved.start + 300;
    moved.end = moved.end + 900;
    // Starts at 09:20, before the review, so it becomes the next meeting while the later ones
    // stay. Its six attendees, four of them accepted, also ask more of the avatar row than the
    // review's two.
    MeetingEvent kickoff = meeting("kickoff", "Kickoff", 1200, true);
    kickoff.attendees = {
        person("deniz", ParticipantStatus::accepted), person("ece", ParticipantStatus::accepted),
        person("filiz", ParticipantStatus::declined), person("gül", ParticipantStatus::accepted),
        person("hakan", ParticipantStatus::pending),  person("ilke", ParticipantStatus::accepted)};
    // The steps build on each other: readiness and accent stay in force through the days without
    // and with a meeting until a later step changes them.
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a new title and times", [&] { changeCalendar(harness, QList{moved} + later); }},
        {"the link and the attendees go",
         [&] {
             changeCalendar(harness,
                            QList{meeting("review", "Design review", 1800, false)} + later);
         }},
        {"another meeting is next", [&] { changeCalendar(harness, QList{kickoff} + later); }},
        {"the microphone and the camera are off",
         [&] {
             // The shared variable is written first, then the tab; the tab made for comparison
             // reads the variable.
             readiness = {false, true, false};
             tab->setReadiness(readiness);
         }},
        {"a new accent",
         [&] {
             accent = OvAccent(OvRGB{0.2, 0.35, 0.8});
             setOvAccent(&stage, *accent);
         }},
        {"no meeting", [&] { changeCalendar(harness, {}); }},
        {"a meeting again", [&] { changeCalendar(harness, QList{review} + later); }},
        {"ready again",
         [&] {
             readiness = {true, true, true};
             tab->setReadiness(readiness);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The change comes first, then the layout, and only then the tab for comparison. Both tabs
        // follow the same model at the same instant, so their countdowns agree.
        step.change();
        layOut(stage, 300);
        // Checked before the second tab is made. The census covers the updated tab alone and goes
        // back to the start of all the steps, not just to the last one.
        EXPECT_TRUE(census.unchanged()) << "no widget made or deleted";
        NotchViewStage freshStage(1000);
        const MeetingTabView* fresh = makeTab(freshStage);
        EXPECT_EQ(shownWidgets(*tab), shownWidgets(*fresh))
            << "the updated tab differs from one made for it";
        EXPECT_EQ(tab->showsEmptyState(), fresh->showsEmptyState());
        EXPECT_EQ(tab->joinButton() != nullptr, fresh->joinButton() != nullptr);
        EXPECT_EQ(tab->avatarStack() != nullptr, fresh->avatarStack() != nullptr);
        EXPECT_EQ(tab->attendeeLabelText(), fresh->attendeeLabelText());
        EXPECT_EQ(tab->laterIDs(), fresh->laterIDs());
        EXPECT_EQ(tab->laterServices(), fresh->laterServices());
        // Both stages have the same width and height, and both have been laid out; without that
        // the images would differ in size or catch an unfinished layout.
        EXPECT_TRUE(stage.grab().toImage() == freshStage.grab().toImage())
            << "the updated tab looks unlike one made for it";
    }
    stage.save(QStringLiteral("notch-meeting-tab-updated"), 300);

    // The later meeting that stays keeps its row while one goes and another comes.
    const auto titleLabel = [&](const QString& text) -> NotchLabel* {
        // Looks through visible labels only, because a page that is not shown may still hold
        // labels with old texts. isVisibleTo() asks about the tab's own parts, whatever the state
        // of the window.
        for (NotchLabel* label : tab->findChildren<NotchLabel*>()) {
            if (label->text() == text && label->isVisibleTo(tab)) {
                return label;
            }
        }
        return nullptr;
    };
    // A QPointer turns null when the label is deleted. A plain pointer could by chance equal the
    // address of a new label and hide that the row was rebuilt.
    const QPointer<NotchLabel> planning = titleLabel(QStringLiteral("Planning"));
    ASSERT_NE(planning, nullptr);
    // "Standup" goes and "Demo" comes at 13:00, so "Planning" moves from the second row to the
    // first. Its label has to move along; rows filled again by position would show the title in
    // another label.
    changeCalendar(harness, {review, later[1], later[2], meeting("demo", "Demo", 14400, false)});
    EXPECT_EQ(tab->laterIDs(), (QStringList{"planning", "retro", "demo"}));
    EXPECT_EQ(titleLabel(QStringLiteral("Planning")), planning.data());

    // The kept buttons act on the meeting shown now.
    changeCalendar(harness, QList{kickoff} + later);
    // The button was made for an earlier meeting and kept since. If it still held that meeting's
    // link or ID, the comparisons below would show it.
    ASSERT_NE(tab->joinButton(), nullptr);
    static_cast<QAbstractButton*>(tab->joinButton())->click();
    static_cast<QAbstractButton*>(tab->runningLateButton())->click();
    // No step above clicks a button, and the tabs made for comparison add to the same list, so
    // exactly one entry must be there.
    ASSERT_EQ(joined.size(), 1);
    EXPECT_EQ(joined.first(), harness.model->links(kickoff).first());
    EXPECT_EQ(late, QStringList{"kickoff"});
}

// MARK: - Today tab

namespace {

// Any ID other than the personal one gets the second colour, so made-up calendars such as "work"
// need no entry.
QColor colorOf(const QString& calendarID) {
    return calendarID == QStringLiteral("demo.personal") ? QColor(0x4f, 0x8f, 0x6a)
                                                         : QColor(0x5b, 0x7c, 0xd6);
}

DayAgenda demoAgenda(TimeInterval after) {
    // The events are laid out from 09:00 whatever `after` is; only the current time moves. It is
    // passed twice, as the day to show and as the instant within it, which agree as long as
    // `after` stays within that day.
    const Date now = nine + after;
    return dayAgenda(DemoCalendar::events(nine, 5, true), now, utc, now,
                     EventFilter::defaultValue());
}

// An empty axis from 09:00 to 19:00 with no meetings, conflicts, free block or current time. Tests
// add just what they check, without dayAgenda() working anything out.
DayAgenda plainDay() {
    DayAgenda agenda;
    agenda.axisStart = nine;
    agenda.axisEnd = nine + 10 * 3600.0;
    return agenda;
}

} // namespace

TEST(NotchTodayTabTest, ShowsTheDemoDayBeforeDuringAndAfterAMeeting) {
    const NotchLanguage language(false);
    for (const Moment& moment : moments) {
        const DayAgenda agenda = demoAgenda(moment.after);
        NotchViewStage stage(1000);
        auto* tab = stage.place(new TodayTabView(
            agenda, utc, colorOf, {}, {}, QLocale(QLocale::Turkish, QLocale::Turkey), &stage));
        stage.save(QStringLiteral("notch-today-tab-%1").arg(QLatin1String(moment.name)), 220);
        // Only the start of the summary is compared, because the rest changes with the moment:
        // weekday and number of meetings hold for the whole day.
        EXPECT_TRUE(tab->summaryText().startsWith(QStringLiteral("Salı · 7 toplantı · ")))
            << tab->summaryText().toStdString();
        EXPECT_EQ(tab->dayStrip()->blocks().size(), agenda.blocks.size());
        EXPECT_EQ(tab->dayStrip()->laneCount(), agenda.laneCount());
        EXPECT_EQ(tab->dayStrip()->nowFraction(), agenda.nowFraction);
        // Asserted before the first card is read, since that card exists because of the conflict
        // at 11:30 between "One-to-one" and "Vendor sync".
        ASSERT_FALSE(agenda.conflicts.isEmpty());
        // The conflict card first, then the free block.
        ASSERT_EQ(tab->cardTexts().size(), agenda.longestFreeBlock ? 2 : 1) << moment.name;
        EXPECT_EQ(tab->cardTexts().first(), QStringLiteral("11:30'da 2 toplantı çakışıyor"));
    }
}

// Each hour label stands at its own hour on the strip, over the meetings that start then: a day
// whose axis runs to 23:00 has no label at its end, and its "21" stands over the 21:00 meeting.
// Labels at the ends of the axis are pulled in just far enough to be whole.
TEST(NotchTodayTabTest, HourLabelsStandAtTheirHoursOverTheMeetings) {
    const NotchLanguage language(false);
    // The zero for hour numbers below, so that at(9) is `nine` again.
    const Date midnight = nine - 9 * 3600.0;
    // Takes fractions and goes past the day: at(22.5) is 22:30 and at(24) is the next midnight.
    const auto at = [&](double hours) { return midnight + hours * 3600.0; };
    // Turns pairs of start and end hours into meetings and lets dayAgenda() choose the axis. A
    // span of 21 to 22.5 becomes a meeting of 1.5 × 3600 = 5400 seconds.
    const auto built = [&](QList<std::pair<double, double>> spans) {
        QList<MeetingEvent> events;
        for (const auto& [start, end] : spans) {
            events.append(ModelHarness::meeting(QStringLiteral("m%1").arg(start),
                                                QStringLiteral("%1:00").arg(start), at(start),
                                                (end - start) * 3600.0));
        }
        return dayAgenda(events, nine, utc, nine, EventFilter::defaultValue());
    };
    // A short day as the tab may be handed one: 14:00 to 17:00, meetings at 15 and 16.
    DayAgenda shortDay;
    // This agenda does not come from dayAgenda(), so its fields have to agree with each other by
    // hand.
    shortDay.axisStart = at(14);
    shortDay.axisEnd = at(17);
    shortDay.meetingCount = 2;
    // Positions and lengths are fractions of the three-hour axis: 15:00 lies (15 − 14) / 3 = 1/3
    // along, 16:00 lies 2/3 along, and half an hour takes 0.5 / 3 = 1/6.
    shortDay.blocks = {{"a", "15:00", "work", at(15), at(15.5), 1.0 / 3, 1.0 / 6, 0},
                       {"b", "16:00", "work", at(16), at(16.5), 2.0 / 3, 1.0 / 6, 0}};
    // `labels` and `hours` belong together by index: the text expected and the hour whose place it
    // must stand over. They are kept apart because midnight at the end reads "24" and counts as
    // hour 24, not 0.
    struct Case {
        const char* name;
        DayAgenda agenda;
        QStringList labels;
        QList<double> hours;
    };
    // The distance between labels varies with the day: three hours in "late" and "evening", five
    // in "whole" and one in "short". A label stands at the very end only if a step lands there, as
    // 24 does in "evening".
    const Case cases[] = {
        {"late",
         built({{12, 13}, {21, 22.5}}),
         {"09", "12", "15", "18", "21"},
         {9, 12, 15, 18, 21}},
        // A meeting to midnight stretches the axis to the next day's start: hour 24.
        {"whole",
         built({{0, 1}, {10, 11}, {20, 24}}),
         {"00", "05", "10", "15", "20"},
         {0, 5, 10, 15, 20}},
        {"evening",
         built({{9, 10}, {23, 24}}),
         {"09", "12", "15", "18", "21", "24"},
         {9, 12, 15, 18, 21, 24}},
        {"short", shortDay, {"14", "15", "16", "17"}, {14, 15, 16, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotchViewStage stage(1000);
        auto* tab =
            stage.place(new TodayTabView(c.agenda, utc, colorOf, {}, {}, QLocale(), &stage));
        stage.save(QStringLiteral("notch-today-tab-hours-%1").arg(QLatin1String(c.name)), 220);
        // Has to stop the case on failure: the loop below indexes the label widgets by the number
        // of expected texts.
        ASSERT_EQ(tab->hourLabelTexts(), c.labels);
        const OvDayStrip* strip = tab->dayStrip();
        // The strip's own rectangle moved into the tab's coordinates. Labels and strip have
        // different parents or offsets, so both are compared in the tab's.
        const QRectF track = strip->stripRect().translated(strip->mapTo(tab, QPoint(0, 0)));
        const double span = c.agenda.axisEnd - c.agenda.axisStart;
        // Starts left of the tab, so the first label passes; each later one has to begin after the
        // end of its neighbour.
        double previousRight = -1;
        for (qsizetype index = 0; index < c.labels.size(); ++index) {
            const QWidget* label = tab->hourLabels()[index];
            const QRect shown(label->mapTo(tab, QPoint(0, 0)), label->size());
            // Where the hour falls on the drawn track. In "short", 16:00 gives (16 − 14) / 3 = 2/3
            // of the track's width from its left edge.
            const double x =
                track.left() + (at(c.hours[index]) - c.agenda.axisStart) / span * track.width();
            // Whole, in order, and over its own hour: centred on it unless an end holds it in.
            EXPECT_GE(shown.left(), std::lround(track.left()) - 1) << c.labels[index].toStdString();
            // One pixel is allowed on either side, as labels stand on whole pixels while the track
            // is a QRectF.
            EXPECT_LE(shown.right(), std::lround(track.right()) + 1)
                << c.labels[index].toStdString();
            EXPECT_GT(shown.left(), previousRight) << c.labels[index].toStdString();
            previousRight = shown.right();
            EXPECT_TRUE(shown.left() - 1 <= x && x <= shown.right() + 1)
                << c.labels[index].toStdString() << " at " << shown.left() << "–" << shown.right()
                << ", its hour at " << x;
            // True when a label centred on its hour would stick out of the track by more than a
            // pixel. Such a label is pulled in, so its middle no longer marks the hour and the two
            // checks below do not apply to it.
            const bool heldIn = x - shown.width() / 2.0 < track.left() - 1 ||
                                x + shown.width() / 2.0 > track.right() + 1;
            if (!heldIn) {
                EXPECT_NEAR(shown.left() + shown.width() / 2.0, x, 1.0)
                    << c.labels[index].toStdString();
            }
            // A meeting that starts at the label's hour begins under the label's middle.
            for (qsizetype block = 0; block < c.agenda.blocks.size(); ++block) {
                // Compares the drawn left edge of the block with the middle of the label. It
                // allows 1.5 pixels, a little more than before, since both positions carry their
                // own rounding.
                if (c.agenda.blocks[block].start == at(c.hours[index]) && !heldIn) {
                    const QRectF drawn = strip->blockRect(int(block));
                    EXPECT_NEAR(shown.left() + shown.width() / 2.0,
                                strip->mapTo(tab, QPoint(0, 0)).x() + drawn.left(), 1.5)
                        << c.labels[index].toStdString();
                }
            }
        }
    }
}

TEST(NotchTodayTabTest, CardsAppearForWhatTheDayOffers) {
    const NotchLanguage language(false);
    // At 10:00 with three meetings; the other is at 11:00 with two. The free block below runs from
    // 14:00 to 16:00, nine plus five and plus seven hours.
    DayAgenda::Conflict early{nine + 3600, {"a", "b", "c"}, {"Alpha", "Beta", "Gamma"}};
    DayAgenda::Conflict late{nine + 7200, {"d", "e"}, {"Delta", "Epsilon"}};
    DayAgenda::FreeBlock block{nine + 5 * 3600.0, nine + 7 * 3600.0};
    struct Case {
        const char* name;
        QList<DayAgenda::Conflict> conflicts;
        std::optional<DayAgenda::FreeBlock> freeBlock;
        QStringList texts;
    };
    // "both" passes two conflicts and still expects one conflict card, for the first in the list.
    // The free block comes after it.
    const Case cases[] = {
        {"none", {}, std::nullopt, {}},
        {"free", {}, block, {"14:00–16:00 boş — derin çalışma bloğu"}},
        {"conflict", {early}, std::nullopt, {"10:00'da 3 toplantı çakışıyor"}},
        {"both",
         {early, late},
         block,
         {"10:00'da 3 toplantı çakışıyor", "14:00–16:00 boş — derin çalışma bloğu"}},
    };
    for (const Case& c : cases) {
        DayAgenda agenda = plainDay();
        // Set by hand although the agenda has no blocks on its strip: the cards follow the
        // conflicts and the free block alone.
        agenda.meetingCount = 3;
        agenda.conflicts = c.conflicts;
        agenda.longestFreeBlock = c.freeBlock;
        NotchViewStage stage(1000);
        auto* tab = stage.place(new TodayTabView(agenda, utc, colorOf, {}, {}, QLocale(), &stage));
        stage.save(QStringLiteral("notch-today-tab-cards-%1").arg(QLatin1String(c.name)), 200);
        EXPECT_EQ(tab->cardTexts(), c.texts) << c.name;
        // Without cards there is no row either, so the accessor must answer null and leave no
        // empty strip behind.
        EXPECT_EQ(tab->cardRow() != nullptr, !c.texts.isEmpty()) << c.name;
        // The row is asked for its direct children only; otherwise a label or a button inside the
        // card could be found first and measured instead.
        if (c.texts.size() == 1) {
            // A single card fills the row.
            const QWidget* card =
                tab->cardRow()
                    ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                    .first();
            EXPECT_EQ(card->width(), tab->cardRow()->width()) << c.name;
        }
    }
}

TEST(NotchTodayTabTest, ChoosingAConflictWinnerPassesThatMeetingAndClosesTheChooser) {
    const NotchLanguage language(false);
    DayAgenda agenda = plainDay();
    agenda.meetingCount = 3;
    agenda.conflicts = {{nine + 3600, {"a", "b", "c"}, {"Alpha", "Beta", "Gamma"}}};
    QStringList chosen;
    NotchViewStage stage(1000);
    auto* tab = stage.place(new TodayTabView(
        agenda, utc, colorOf, [&](const QString& id) { chosen.append(id); }, {}, QLocale(),
        &stage));
    ASSERT_NE(tab->chooseButton(), nullptr);
    // Opens the chooser in place of the cards: from here cardTexts() holds just the question, and
    // chooserRows() one row for each meeting in the conflict.
    static_cast<QAbstractButton*>(tab->chooseButton())->click();
    EXPECT_EQ(tab->expandedConflict(), agenda.conflicts.first());
    stage.save(QStringLiteral("notch-today-tab-chooser"));
    EXPECT_EQ(tab->cardTexts(), QStringList{"Hangisi izlensin?"});
    ASSERT_EQ(tab->chooserRows().size(), 3);
    QStringList rowTitles;
    // The rows draw their own titles, so they are read through their accessible names, the same
    // text a screen reader gets.
    for (QWidget* row : tab->chooserRows()) {
        rowTitles.append(row->accessibleName());
    }
    EXPECT_EQ(rowTitles, (QStringList{"Alpha", "Beta", "Gamma"}));
    // The second row must pass "b". Titles and event IDs are two lists matched by index, so a row
    // has to keep the index of its title.
    static_cast<QAbstractButton*>(tab->chooserRows()[1])->click();
    EXPECT_EQ(chosen, QStringList{"b"});
    // The choice also closes the chooser, at once and without a new agenda: the conflict is still
    // in the agenda, so the card and its button come back.
    EXPECT_EQ(tab->expandedConflict(), std::nullopt);
    EXPECT_EQ(tab->chooserRows().size(), 0);
    EXPECT_NE(tab->chooseButton(), nullptr);
}

TEST(NotchTodayTabTest, AnOpenChooserClosesWhenTheFirstConflictChanges) {
    // No language is set, as this test compares no texts, only whether the chooser is open and how
    // many rows it has.
    DayAgenda agenda = plainDay();
    agenda.conflicts = {{nine + 3600, {"a", "b"}, {"Alpha", "Beta"}}};
    NotchViewStage stage(1000);
    auto* tab = stage.place(new TodayTabView(agenda, utc, colorOf, {}, {}, QLocale(), &stage));
    static_cast<QAbstractButton*>(tab->chooseButton())->click();
    ASSERT_TRUE(tab->expandedConflict());

    // Another redraw with the same conflict keeps it open.
    DayAgenda later = agenda;
    // The conflict stays equal while the current time moves, as on a tick of the clock. Closing
    // here would take the list away while the user reads it.
    later.nowFraction = 0.2;
    tab->setAgenda(later);
    EXPECT_TRUE(tab->expandedConflict());
    EXPECT_EQ(tab->chooserRows().size(), 2);

    // IDs and titles have to grow together because they are matched by index. The start time
    // stays, so a conflict with another set of meetings counts as a changed one.
    later.conflicts.first().eventIDs.append(QStringLiteral("c"));
    later.conflicts.first().titles.append(QStringLiteral("Gamma"));
    tab->setAgenda(later);
    // The open list no longer covers the whole conflict, so it is closed and not extended under
    // the pointer.
    EXPECT_EQ(tab->expandedConflict(), std::nullopt);
    EXPECT_EQ(tab->chooserRows().size(), 0);
}

TEST(NotchTodayTabTest, ReservingPassesExactlyTheOfferedBlock) {
    DayAgenda agenda = demoAgenda(0);
    ASSERT_TRUE(agenda.longestFreeBlock);
    QList<DayAgenda::FreeBlock> reserved;
    NotchViewStage stage(1000);
    auto* tab = stage.place(new TodayTabView(
        agenda, utc, colorOf, {},
        [&](const DayAgenda::FreeBlock& block, const std::function<void(bool)>&) {
            reserved.append(block);
        },
        QLocale(), &stage));
    ASSERT_NE(tab->reserveButton(), nullptr);
    static_cast<QAbstractButton*>(tab->reserveButton())->click();
    // Compares start and end with the agenda's own block, so a block rounded for its text on the
    // card would not pass.
    EXPECT_EQ(reserved, QList<DayAgenda::FreeBlock>{*agenda.longestFreeBlock});
}

// "Kilitle" writes a block into the user's calendar: pressed again, or offered the same time by
// the next agenda (the clock moved a second, or the calendar's filter leaves solo events out, so
// the written block does not count as busy), it must not write a second one. A failed write
// offers the block again.
TEST(NotchTodayTabTest, TheBlockJustReservedIsNotOfferedAgain) {
    const DayAgenda agenda = demoAgenda(0);
    ASSERT_TRUE(agenda.longestFreeBlock);
    const DayAgenda::FreeBlock block = *agenda.longestFreeBlock;
    QList<DayAgenda::FreeBlock> reserved;
    // Keeps the completion callback so that the test can answer later. Between the click and the
    // answer the tab stands as it does while a calendar is being written.
    std::function<void(bool)> answer;
    NotchViewStage stage(1000);
    auto* tab = stage.place(new TodayTabView(
        agenda, utc, colorOf, {},
        [&](const DayAgenda::FreeBlock& given, std::function<void(bool)> done) {
            reserved.append(given);
            answer = std::move(done);
        },
        QLocale(), &stage));
    // A QPointer because the first click may delete the button along with its card; it then reads
    // as null instead of pointing to freed memory.
    QPointer<QAbstractButton> button = static_cast<QAbstractButton*>(tab->reserveButton());
    ASSERT_NE(button, nullptr);
    button->click();
    // Skipped if the button is already gone. If it still exists, the second click must be ignored,
    // so the count below is one in both cases.
    if (button) {
        button->click(); // a double click on the same card
    }
    EXPECT_EQ(reserved.size(), 1);
    EXPECT_EQ(tab->reserveButton(), nullptr) << "not offered while it is written";
    EXPECT_FALSE(tab->offeredFreeBlock());

    struct Case {
        const char* name;
        DayAgenda::FreeBlock next;
        bool offered;
    };
    // Any overlap with the block being written keeps the offer away: one second later still
    // overlaps nearly all of it, and the third case shares its last 600 seconds. A block that
    // starts exactly where the other ends only touches it and is offered.
    const Case cases[] = {
        {"the same block", block, false},
        {"a second later", {block.start + 1, block.end + 1}, false},
        {"overlapping its end", {block.end - 600, block.end + 3000}, false},
        {"right after it", {block.end, block.end + 3600}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DayAgenda next = agenda;
        next.longestFreeBlock = c.next;
        // Moves the current time a little, so that even the case with the same block hands over an
        // agenda that differs from the last one, as a tick would.
        next.nowFraction = agenda.nowFraction.value_or(0) + 0.001;
        tab->setAgenda(next);
        EXPECT_EQ(tab->offeredFreeBlock().has_value(), c.offered);
        // The button has to agree with offeredFreeBlock(): a block that is held back must not
        // leave a button to press.
        EXPECT_EQ(tab->reserveButton() != nullptr, c.offered);
    }

    // The write is answered: a success keeps it off the card, a failure brings it back.
    tab->setAgenda(agenda);
    ASSERT_TRUE(answer);
    // After a success the block stays away although the agenda still names it as free, since a
    // calendar filter may keep the written event from counting as busy.
    answer(true);
    EXPECT_FALSE(tab->offeredFreeBlock());
    DayAgenda other = agenda;
    // Starts where the reserved block ends, so it is offered even though the first reservation
    // still holds.
    other.longestFreeBlock = DayAgenda::FreeBlock{block.end, block.end + 3600};
    tab->setAgenda(other);
    ASSERT_NE(tab->reserveButton(), nullptr);
    // This click replaces the stored `answer` with the second reservation's, so the failure below
    // belongs to this block and not to the first.
    static_cast<QAbstractButton*>(tab->reserveButton())->click();
    ASSERT_EQ(reserved.size(), 2);
    answer(false);
    // The failure releases the block without a new agenda, so the user can try again at once.
    EXPECT_EQ(tab->offeredFreeBlock(), other.longestFreeBlock) << "a failed write is offered again";
    EXPECT_NE(tab->reserveButton(), nullptr);
}

// The tab follows each new agenda (the clock moved, the calendar changed) in the widgets it
// has: a card the pointer is on is not rebuilt under it every second.
TEST(NotchTodayTabTest, NewAgendasChangeTheShownWidgetsInPlace) {
    const NotchLanguage language(false);
    const DayAgenda agenda = demoAgenda(0);
    NotchViewStage stage(1000);
    auto* tab = stage.place(new TodayTabView(agenda, utc, colorOf, {}, {}, QLocale(), &stage));
    // Held as QPointers so that a widget deleted and made again cannot pass for the old one by
    // reusing its address.
    const QPointer<QWidget> choose = tab->chooseButton();
    const QPointer<QWidget> reserve = tab->reserveButton();
    const QPointer<OvDayStrip> strip = tab->dayStrip();
    ASSERT_NE(choose, nullptr);
    ASSERT_NE(reserve, nullptr);

    const DayAgenda later = demoAgenda(60);
    // Makes sure that the two agendas differ at all; with equal ones the unchanged widgets below
    // would prove nothing.
    ASSERT_NE(later.nowFraction, agenda.nowFraction);
    tab->setAgenda(later);
    EXPECT_EQ(tab->dayStrip()->nowFraction(), later.nowFraction);
    // Progress and summary are compared with the functions that word them, applied to the new
    // agenda, so a text left from the old one is noticed.
    EXPECT_EQ(tab->progressText(), agendaProgressText(later));
    EXPECT_EQ(tab->summaryText(), agendaSummaryText(later, utc, QLocale()));
    // The free block's card comes after the conflict card, hence last(). Its text may change as
    // time passes, while its button must stay the same widget.
    EXPECT_EQ(tab->cardTexts().last(),
              TodayTabView::freeBlockText(*later.longestFreeBlock, utc, QLocale()));
    EXPECT_EQ(tab->chooseButton(), choose.data());
    EXPECT_EQ(tab->reserveButton(), reserve.data());
    EXPECT_EQ(tab->dayStrip(), strip.data());

    // A day with a meeting more: the strip shows it.
    DayAgenda busier = later;
    // A copy of the first block under its own ID, so the strip gets one block more at a place it
    // already draws.
    DayAgenda::Block extra = busier.blocks.first();
    extra.id = QStringLiteral("extra");
    busier.blocks.append(extra);
    tab->setAgenda(busier);
    EXPECT_EQ(tab->dayStrip()->blocks().size(), busier.blocks.size());
}

// The tab follows new agendas with the widgets it has, on a 24-hour and a 12-hour clock: the
// clock moving, a meeting in a new lane, an axis an hour longer, another first conflict and
// another free block make or delete no widget, and the tab then shows what a tab made for the
// agenda shows, to the pixel. A card that goes takes only its own widgets: reserving the free
// block leaves the conflict card as it was. A day without meetings keeps its strip too.
TEST(NotchTodayTabTest, NewAgendasKeepTheWidgets) {
    const NotchLanguage language(false);
    const DayAgenda first = demoAgenda(0);
    ASSERT_FALSE(first.conflicts.isEmpty());
    ASSERT_TRUE(first.longestFreeBlock);
    // From here each agenda is a copy of the one before with one thing changed. If a step fails,
    // the cause is that one change.
    DayAgenda moved = demoAgenda(60);
    DayAgenda laneMore = moved;
    DayAgenda::Block extra = laneMore.blocks.first();
    extra.id = QStringLiteral("extra");
    // Lanes are counted from zero, so the present number of lanes is the index of the next free
    // one: with lanes 0 and 1 the count is 2, and the new block goes into lane 2.
    extra.lane = laneMore.laneCount();
    laneMore.blocks.append(extra);
    DayAgenda longer = laneMore;
    // Moves only the start of the axis, so the hour labels must change. The blocks keep their
    // fractions, which does no harm here because both tabs get the same agenda.
    longer.axisStart = longer.axisStart - 3600;
    DayAgenda otherConflict = longer;
    otherConflict.conflicts = {{nine + 3600, {"a", "b", "c"}, {"Alpha", "Beta", "Gamma"}}};
    DayAgenda otherBlock = otherConflict;
    // 17:00 to 18:00. Nothing has been reserved in this tab yet, so the new block replaces the old
    // one on the same card.
    otherBlock.longestFreeBlock = DayAgenda::FreeBlock{nine + 8 * 3600.0, nine + 9 * 3600.0};
    const std::pair<const char*, DayAgenda> steps[] = {
        {"the clock moves", moved},         {"a meeting in a new lane", laneMore},
        {"an axis an hour longer", longer}, {"another first conflict", otherConflict},
        {"another free block", otherBlock},
    };
    // The interface texts stay Turkish in both passes. The locale given to the tab changes the
    // clock, and with it the width of the hour labels and times that have to fit into the kept
    // widgets.
    for (const QLocale& locale : {QLocale(QLocale::Turkish, QLocale::Turkey),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        // The reserve callback accepts its arguments and never answers, so the reservation made at
        // the end of the pass stays open and its card stays away.
        const auto makeTab = [&](NotchViewStage& stage, const DayAgenda& agenda) {
            auto* tab = stage.place(new TodayTabView(
                agenda, utc, colorOf, {}, [](auto&&...) {}, locale, &stage));
            layOut(stage, 220);
            return tab;
        };
        NotchViewStage stage(1000);
        TodayTabView* tab = makeTab(stage, first);
        // Taken once for all the steps: each step is compared with the first agenda's widgets, so
        // widgets cannot be swapped little by little.
        const WidgetCensus census(*tab);
        for (const auto& [name, agenda] : steps) {
            SCOPED_TRACE(name);
            tab->setAgenda(agenda);
            layOut(stage, 220);
            EXPECT_TRUE(census.unchanged()) << "no widget made or deleted";
            NotchViewStage freshStage(1000);
            // Made from the same agenda, locale and size, so what differs afterwards can only be
            // left over from the earlier agendas.
            const TodayTabView* fresh = makeTab(freshStage, agenda);
            EXPECT_EQ(shownWidgets(*tab), shownWidgets(*fresh))
                << "the updated tab differs from one made for it";
            EXPECT_EQ(tab->cardTexts(), fresh->cardTexts());
            EXPECT_EQ(tab->hourLabelTexts(), fresh->hourLabelTexts());
            EXPECT_EQ(tab->dayStrip()->laneCount(), fresh->dayStrip()->laneCount());
            EXPECT_TRUE(stage.grab().toImage() == freshStage.grab().toImage())
                << "the updated tab looks unlike one made for it";
        }

        const QPointer<QWidget> choose = tab->chooseButton();
        ASSERT_NE(choose, nullptr);
        ASSERT_NE(tab->reserveButton(), nullptr);
        // Takes the free block's card away through the tab itself, without a new agenda. The
        // conflict card then has the row to itself but must remain the same widget.
        static_cast<QAbstractButton*>(tab->reserveButton())->click();
        EXPECT_EQ(tab->reserveButton(), nullptr);
        EXPECT_EQ(tab->chooseButton(), choose.data()) << "the conflict card stays";
    }

    NotchViewStage stage(1000);
    auto* plain =
        stage.place(new TodayTabView(plainDay(), utc, colorOf, {}, {}, QLocale(), &stage));
    layOut(stage, 160);
    const WidgetCensus census(*plain);
    // Only the marker for the current time is added. An agenda without meetings is easily taken
    // for an empty page to build again, which would replace the strip at each tick.
    DayAgenda later = plainDay();
    later.nowFraction = 0.3;
    plain->setAgenda(later);
    EXPECT_TRUE(census.unchanged()) << "a day without meetings keeps its strip";
}

TEST(NotchTodayTabTest, EnglishInterface) {
    const NotchLanguage language(true);
    ASSERT_TRUE(language.isReady(true));
    const DayAgenda agenda = demoAgenda(2400);
    NotchViewStage stage(1000);
    // The tab takes a locale of its own for times and the weekday, while the words come from the
    // translation set above. Both have to be English, or the texts would mix the two languages.
    auto* tab = stage.place(new TodayTabView(
        agenda, utc, colorOf, {}, {}, QLocale(QLocale::English, QLocale::UnitedStates), &stage));
    stage.save(QStringLiteral("notch-today-tab-during-en"), 220);
    EXPECT_TRUE(tab->summaryText().startsWith(QStringLiteral("Tuesday · 7 mtg · ")))
        << tab->summaryText().toStdString();
    // The clash is at 11:30 in UTC. It is read from the first card, because a card for a free
    // block may follow it.
    EXPECT_EQ(tab->cardTexts().first(), QStringLiteral("2 meetings clash at 11:30 AM"));
    // The axis tells time on the same 12-hour clock as the rest of the tab.
    EXPECT_EQ(tab->hourLabelTexts(), (QStringList{"7 AM", "10 AM", "1 PM", "4 PM", "7 PM"}));
}

TEST(NotchMeetingTabTest, ANewAccentRedrawsTheJoinButtonInIt) {
    const NotchLanguage language(false);
    auto harness = demoDay(0);
    NotchViewStage stage(1000);
    auto* tab = stage.place(new MeetingTabView(*harness->model, {}, {}, {}, {}, {}, &stage));
    const OvAccent cobalt(OvRGB{0.2, 0.35, 0.8});
    // Set on the stage after the tab was made, so the change has to travel down from the parent
    // and reach a button that has already been drawn in the old accent.
    setOvAccent(&stage, cobalt);
    ASSERT_NE(tab->joinButton(), nullptr);
    // Reads the fill that the button paints with. The cast relies on the join button being a
    // NotchFilledButton.
    EXPECT_EQ(static_cast<NotchFilledButton*>(tab->joinButton())->fill(), cobalt.color());
    EXPECT_EQ(tab->countdownText(), QStringLiteral("30:00"));
}
