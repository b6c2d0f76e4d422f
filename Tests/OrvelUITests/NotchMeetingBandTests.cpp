// The collapsed notch's meeting bands (hint, calm, live) over the demo day at fixed instants,
// beside a measured housing and on a screen without one, with pictures.

#include "ModelHarness.h"
#include "NotchLanguage.h"
#include "NotchViewStage.h"

#include "CalendarKit/DemoCalendar.h"
#include "NotchKit/NotchController.h"
#include "NotchKit/NotchModule.h"
#include "NotchKit/NotchModuleRegistry.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelUI/Notch/NotchCalmView.h"
#include "OrvelUI/Notch/NotchCountdownText.h"
#include "OrvelUI/Notch/NotchHintView.h"
#include "OrvelUI/Notch/NotchLiveView.h"
#include "OrvelUI/Notch/NotchMeetingWidgets.h"
#include "OrvelUI/PanelWidgets.h"
#include "TestSupport/EventWatch.h"
#include "TestSupport/NotchTestHost.h"
#include "TestSupport/WidgetCensus.h"

#include <QHBoxLayout>
#include <QLabel>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::EventWatch;
using testsupport::ModelHarness;
using testsupport::NotchLanguage;
using testsupport::NotchViewStage;
using testsupport::shownWidgets;
using testsupport::WidgetCensus;

namespace {

// The desktop a live meeting runs on, as the band's cases describe it: trust, the service's
// application, a browser that takes the web clients' camera key, and the microphone.
struct LiveDesktop {
    bool trusted = false;
    bool running = false;
    bool scriptableBrowser = false;
    // Left empty when the desktop does not report the microphone. That is a third state beside
    // true and false: controls() then leaves muteState at its default, and the live model draws
    // the microphone as open without claiming to know it is.
    std::optional<bool> muted;
};

// The meeting controller's state for a meeting of `service` on that desktop.
MeetingControlState controls(MeetingProvider service, const LiveDesktop& desktop) {
    // The fields are filled by position: trust, the running application, then the browser. The
    // browser is an optional name, so a desktop without a scriptable one must give nullopt and not
    // an empty string.
    const MeetingControlEnvironment environment{
        desktop.trusted, desktop.running,
        desktop.scriptableBrowser ? std::optional(QStringLiteral("firefox")) : std::nullopt};
    // The three strategies come from the same functions the application code offers, not from
    // values written here. A case in the tests below therefore covers the strategy choice and the
    // live model built on it together.
    MeetingControlState state;
    state.service = service;
    state.mute = muteStrategy(service, environment);
    state.camera = cameraStrategy(service, environment);
    state.exit = exitStrategy(service, environment);
    // An empty `muted` must skip this assignment. Writing unmuted here instead would turn "not
    // known" into "known open", which the "meet in browser" case tells apart through
    // microphoneIsKnownOpen.
    if (desktop.muted) {
        state.muteState = *desktop.muted ? MuteState::muted : MuteState::unmuted;
    }
    return state;
}

constexpr Date nine = ModelHarness::referenceStart; // 09:00 UTC
// The width is also used in arithmetic: the gap is centred in the band, so beside the housing it
// starts at (760 − 208) / 2 = 276.
constexpr int bandWidth = 760;
constexpr int bandHeight = 38;

// A built-in 1512-point screen whose housing spans x 656…856 (200 points wide, 32 high).
ScreenReport notchedScreen() {
    // The two auxiliary areas define the housing between them: the left one ends at 656 and the
    // right one starts at 856, and 1512 − 656 − 656 leaves the 200 points. Change the three
    // numbers together, or the expected gap of 208 no longer follows.
    ScreenReport report;
    report.name = QStringLiteral("eDP-1");
    report.geometry = QRect(0, 0, 1512, 982);
    report.availableGeometry = report.geometry.adjusted(0, 37, 0, 0);
    report.topSafeAreaInset = 32;
    report.auxiliaryTopLeftArea = QRect(0, 0, 656, 32);
    report.auxiliaryTopRightArea = QRect(856, 0, 656, 32);
    return report;
}

// The safe area inset and both auxiliary areas keep their defaults. With nothing reported there
// the controller finds no housing, and the bands fall back to the gap of 40.
ScreenReport plainScreen() {
    ScreenReport report;
    report.name = QStringLiteral("HDMI-1");
    report.geometry = QRect(0, 0, 1440, 900);
    report.availableGeometry = report.geometry.adjusted(0, 30, 0, 0);
    return report;
}

// A notch controller measured on one screen (or not measured at all).
struct Host : testsupport::NotchTestHost {
    // Without a screen the base gets an empty list and no content is installed, so the bands built
    // on this host use the gap for a missing geometry, 40.
    explicit Host(std::optional<ScreenReport> screen)
        : NotchTestHost(screen ? QList<ScreenReport>{*screen} : QList<ScreenReport>{}) {
        if (screen) {
            controller.install([](NotchController&) { return new QLabel; });
        }
    }
};

// Gives a started model whose clock stands `after` seconds past 09:00. The views keep following
// this model, so the caller has to hold the harness longer than the stage that shows them; the
// tests do it by declaring the harness first.
std::unique_ptr<ModelHarness> demoDay(TimeInterval after) {
    auto harness = std::make_unique<ModelHarness>(
        [](Scheduler& scheduler, Date start) {
            // The provider's clock returns the fixed start however far the scheduler moves on. The
            // demo events are thus laid out around 09:00 for every `after`, and the expected
            // countdowns can be worked out by hand.
            return DemoCalendar::provider([start] { return start; }, 5, true, scheduler);
        },
        nine);
    // The model starts at 09:00 and lives through the time up to the wanted instant, so what a
    // test sees was reached by the clock moving and not by starting late.
    harness->startModel();
    harness->advance(after);
    return harness;
}

// A module that asks for one glyph beside the notch, drawn as a symbol.
class GlyphModule final : public NotchModule {
public:
    GlyphModule(QString id, NotchGlyph::Side side, QString symbol)
        : NotchModule(true)
        , m_id(std::move(id))
        , m_symbol(std::move(symbol)) {
        // The glyph takes its ID from m_id because the parameter `id` has already been moved from.
        // All the modules use the same priority, which leaves the order of registration to decide
        // who gets a place.
        setGlyph(NotchGlyph{m_id, NotchPriority::ambient, side});
    }
    QString id() const override { return m_id; }
    QString displayName() const override { return m_id; }
    void activate() override {}
    void deactivate() override {}
    QWidget* glyphView(QWidget* parent) override {
        // The parent passed in owns the new glyph, as with any Qt child widget, so the module
        // keeps no pointer to it.
        return new SymbolGlyph(m_symbol, 11, Ov::Ink::c400(), parent);
    }

private:
    QString m_id;
    QString m_symbol;
};

} // namespace

TEST(NotchMeetingBandTest, TheGapOverTheHousingIsItsWidthAndEightOrFortyWithoutOne) {
    NotchGeometry notched;
    notched.hasNotch = true;
    notched.notchWidth = 200;
    NotchGeometry plain;
    plain.notchWidth = 0;
    // A missing geometry and one with no housing must give the same gap, so a band does not shift
    // sideways when a screen without a housing is measured. With a housing the result is its width
    // plus 8: 200 + 8 = 208.
    EXPECT_EQ(notchGapWidth(std::nullopt), 40);
    EXPECT_EQ(notchGapWidth(plain), 40);
    EXPECT_EQ(notchGapWidth(notched), 208);

    // The same rule over a geometry that the controller measured from a screen report. Both
    // assertions guard the dereferences that follow.
    Host measured(notchedScreen());
    ASSERT_TRUE(measured.controller.geometry());
    ASSERT_TRUE(measured.controller.geometry()->hasNotch);
    EXPECT_EQ(notchGapWidth(measured.controller.geometry()),
              measured.controller.geometry()->notchWidth + 8);
}

// MARK: - Hint band

TEST(NotchHintBandTest, SubtitleNamesAKnownServiceAndTheHeadCount) {
    // The service name comes from the provider stored with the link; subtitle() gets no event,
    // only the link and the head count.
    const DetectedLink zoom{QUrl(QStringLiteral("https://zoom.us/j/1")), MeetingProvider::zoom,
                            LinkSource::eventURL};
    const DetectedLink unknown{QUrl(QStringLiteral("https://example.com/r")),
                               MeetingProvider::unknown, LinkSource::eventURL};
    struct Case {
        std::optional<DetectedLink> link;
        std::int64_t attendees;
        QString turkish;
        QString english;
    };
    // The separator stands only between two parts that are both there. An unknown service counts
    // as no service, so with no attendees its subtitle is as empty as the one without a link.
    const Case cases[] = {
        {zoom, 5, QStringLiteral("Zoom · 5 kişi"), QStringLiteral("Zoom · 5 ppl")},
        {zoom, 0, QStringLiteral("Zoom"), QStringLiteral("Zoom")},
        {std::nullopt, 3, QStringLiteral("3 kişi"), QStringLiteral("3 ppl")},
        {std::nullopt, 0, QString(), QString()},
        {unknown, 2, QStringLiteral("2 kişi"), QStringLiteral("2 ppl")},
        {unknown, 0, QString(), QString()},
    };
    for (const bool english : {false, true}) {
        // Built inside the loop so that its destructor restores the locale and removes the
        // translator before the next language is set. Held outside, the second pass would stack on
        // the first.
        const NotchLanguage language(english);
        // Without the English table the lookups would return Turkish source texts, and each
        // English case would fail for a reason that has nothing to do with subtitle().
        ASSERT_TRUE(language.isReady(english));
        for (const Case& c : cases) {
            EXPECT_EQ(NotchHintView::subtitle(c.link, c.attendees),
                      english ? c.english : c.turkish);
        }
    }
}

TEST(NotchHintBandTest, AnnouncesTheDemoMeetingAndJoinsItsFirstLink) {
    const NotchLanguage language(false);
    struct Moment {
        const char* name;
        TimeInterval after;
        QString countdown;
    };
    // Three minutes before the design review, and ten minutes into it.
    const Moment moments[] = {{"before", 1620, "3:00"}, {"during", 2400, "35:00"}};
    for (const bool notched : {true, false}) {
        // The host is declared outside the inner loop because the bands take its controller by
        // reference, and both moments are measured on the same screen.
        Host host(notched ? std::optional(notchedScreen()) : std::optional(plainScreen()));
        for (const Moment& moment : moments) {
            // 1620 seconds after 09:00 is 09:27, three minutes before the 09:30 start. 2400
            // seconds is 09:40, when the countdown has turned to the end at 10:15 and shows 35:00.
            auto harness = demoDay(moment.after);
            const MeetingEvent event = *harness->model->nextMeeting();
            const QList<DetectedLink> links = harness->model->links(event);
            // Declared before the stage because the band's join callback refers to it: locals are
            // destroyed in reverse order, so the list outlives the band.
            QList<DetectedLink> joined;
            NotchViewStage stage(bandWidth, QMargins());
            // The countdown is handed over as ready text. The band does not follow the model,
            // which is why a new band is built for each moment.
            auto* band = stage.place(new NotchHintView(
                host.controller, event, links.value(0), notchCountdownText(harness->model->state()),
                event.attendeeCount(), [&](const DetectedLink& link) { joined.append(link); },
                &stage));
            stage.save(QStringLiteral("notch-hint-band-%1-%2")
                           .arg(QLatin1String(moment.name),
                                notched ? QStringLiteral("notched") : QStringLiteral("plain")),
                       bandHeight);
            EXPECT_EQ(band->titleText(), QStringLiteral("Design review"));
            EXPECT_EQ(band->subtitleText(), QStringLiteral("Google Meet · 4 kişi"));
            EXPECT_EQ(band->countdownText(), moment.countdown);
            EXPECT_EQ(band->gapWidth(), notched ? 208 : 40);
            ASSERT_NE(band->joinPill(), nullptr);
            EXPECT_EQ(band->joinPill()->title(), QStringLiteral("Katıl"));
            // No events are processed between the click and the check, so the callback has to run
            // within click() itself.
            band->joinPill()->click();
            EXPECT_EQ(joined, QList<DetectedLink>{links.first()});
        }
    }
}

TEST(NotchHintBandTest, WithoutALinkThereIsNoJoinAndALongTitleStopsShortOfTheHousing) {
    const NotchLanguage language(false);
    Host host(notchedScreen());
    // The meeting starts four minutes after nine, yet the "4:00" below is passed by hand: the band
    // shows the text it is given and does no sums of its own. The harness gives this meeting two
    // attendees.
    MeetingEvent event = ModelHarness::meeting(
        "long",
        "Quarterly planning with every team lead, the finance partners and the whole design group",
        nine + 240, 3600);
    NotchViewStage stage(bandWidth, QMargins());
    auto* band =
        stage.place(new NotchHintView(host.controller, event, std::nullopt, QStringLiteral("4:00"),
                                      event.attendeeCount(), {}, &stage));
    stage.save(QStringLiteral("notch-hint-band-long-title"), bandHeight);
    EXPECT_EQ(band->joinPill(), nullptr);
    EXPECT_EQ(band->subtitleText(), QStringLiteral("2 kişi"));
    EXPECT_LE(band->leadingPart()->width(), NotchHintView::leadingMaximumWidth);
    // The point just past the title's right edge, carried through the nested parts into the band's
    // coordinates, the same ones gapStart is counted in.
    const int titleRight =
        band->titleView()->mapTo(band, QPoint(band->titleView()->width(), 0)).x();
    // The gap sits in the middle of the band, so its left edge is half of what remains: (760 −
    // 208) / 2 = 276. The title has to end before that.
    const int gapStart = (bandWidth - band->gapWidth()) / 2;
    EXPECT_LT(titleRight, gapStart);
    // shownText() is what fits after shortening, while titleText() gives the title as a whole. The
    // ellipsis proves that the title was cut to its room and not simply clipped by the edge.
    EXPECT_TRUE(static_cast<NotchLabel*>(band->titleView())->shownText().endsWith(u'…'));
}

// A band handed another meeting keeps its widgets and looks as one built for that meeting: the
// pill hides without leaving room, comes back, and joins the link it was last given.
TEST(NotchHintBandTest, AnotherMeetingIsShownInTheSameWidgetsAndThePillFollowsTheLink) {
    const NotchLanguage language(false);
    Host host(notchedScreen());
    const DetectedLink zoom{QUrl(QStringLiteral("https://zoom.us/j/1")), MeetingProvider::zoom,
                            LinkSource::eventURL};
    // This link differs from the Zoom one in address, provider and source, so a pill that still
    // held the old link could not pass the comparison after its click.
    const DetectedLink meet{QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij")),
                            MeetingProvider::googleMeet, LinkSource::notes};
    const MeetingEvent review = ModelHarness::meeting(
        QStringLiteral("m1"), QStringLiteral("Design review"), nine + 240, 1800);
    // A copy with another ID and title; times and attendees stay, which is why the expected head
    // count is the same in each step.
    MeetingEvent budget = review;
    budget.id = QStringLiteral("m2");
    budget.title = QStringLiteral("Bütçe");
    // The order of the steps matters, since each starts from what the one before left: the pill is
    // hidden first, then returns with another link, changes its link while visible, and is hidden
    // again at the end.
    struct Step {
        const char* name;
        MeetingEvent event;
        std::optional<DetectedLink> link;
        QString countdown;
        QString subtitle;
    };
    // Applied one after the other to the band built for the review with its Zoom link.
    const Step steps[] = {
        {"link to none", review, std::nullopt, QStringLiteral("3:59"), QStringLiteral("2 kişi")},
        {"none to a link", review, meet, QStringLiteral("3:58"),
         QStringLiteral("Google Meet · 2 kişi")},
        {"another link", review, zoom, QStringLiteral("3:57"), QStringLiteral("Zoom · 2 kişi")},
        {"another title", budget, zoom, QStringLiteral("3:56"), QStringLiteral("Zoom · 2 kişi")},
        {"another meeting without a link", budget, std::nullopt, QStringLiteral("0:30"),
         QStringLiteral("2 kişi")},
    };
    QList<DetectedLink> joined;
    NotchViewStage stage(bandWidth, QMargins());
    auto* band = stage.place(new NotchHintView(
        host.controller, review, zoom, QStringLiteral("4:00"), review.attendeeCount(),
        [&](const DetectedLink& link) { joined.append(link); }, &stage));
    stage.save(QStringLiteral("notch-hint-band-update-first"), bandHeight);
    // The pointers of all descendants, in child order. Comparing this list after an update finds a
    // widget that was added, removed, replaced or moved in the order of its siblings.
    const QList<QWidget*> widgets = band->findChildren<QWidget*>();
    // Found by type and kept, because joinPill() answers null while there is no link. The hidden
    // pill could not be reached through that accessor.
    OvPill* const pill = band->findChild<OvPill*>();
    ASSERT_NE(pill, nullptr);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        band->setMeeting(step.event, step.link, step.event.attendeeCount(), step.countdown);
        EXPECT_EQ(band->findChildren<QWidget*>(), widgets) << "no widget made or deleted";
        EXPECT_EQ(band->titleText(), step.event.title);
        EXPECT_EQ(band->subtitleText(), step.subtitle);
        EXPECT_EQ(band->countdownText(), step.countdown);
        // A hidden pill is reported as no pill at all, although the widget still exists; the next
        // check looks at the widget itself.
        EXPECT_EQ(band->joinPill(), step.link ? pill : nullptr);
        EXPECT_EQ(pill->isVisible(), step.link.has_value());
        if (step.link) {
            // Emptied before the click so that the comparison sees this step's link alone.
            joined.clear();
            pill->click();
            EXPECT_EQ(joined, QList<DetectedLink>{*step.link}) << "joins the link given last";
        }
        // Drawn as a band built for this meeting from the start, once the layouts that the new
        // texts asked for have passed down from the column to the band.
        NotchViewStage fresh(bandWidth, QMargins());
        // Built without a join callback. The pill appears because there is a link, so both bands
        // draw the same although only one of them can join.
        fresh.place(new NotchHintView(host.controller, step.event, step.link, step.countdown,
                                      step.event.attendeeCount(), {}, &fresh));
        // One pass may post the layout request that the next one delivers, so a single pass could
        // compare a half-finished layout. The events are the whole application's, so the updated
        // stage settles here as well.
        for (int pass = 0; pass < 4; ++pass) {
            QCoreApplication::processEvents();
        }
        // The comparison uses the images returned by save(). The picture names are the same in
        // each step, so they do not tell the steps apart.
        const QImage built = fresh.save(QStringLiteral("notch-hint-band-update-built"), bandHeight);
        const QImage updated = stage.save(QStringLiteral("notch-hint-band-update"), bandHeight);
        EXPECT_TRUE(updated == built) << "the updated band differs from one built for it";
    }
}

// MARK: - Calm band

TEST(NotchCalmBandTest, ACountdownTakesThePlaceOfTheLeftGlyphsOnly) {
    const NotchLanguage language(false);
    Host host(notchedScreen());
    NotchModuleRegistry registry;
    // Three modules ask for the left side at equal priority and in this order, one more than the
    // registry gives places to. The fourth, on the right, shows what the countdown leaves alone.
    GlyphModule timer("timer", NotchGlyph::Side::leading, "timer");
    GlyphModule awake("awake", NotchGlyph::Side::leading, "cup.and.saucer.fill");
    GlyphModule shelf("shelf", NotchGlyph::Side::leading, "tray.full.fill");
    GlyphModule battery("battery", NotchGlyph::Side::trailing, "battery.75percent");
    for (NotchModule* module :
         {static_cast<NotchModule*>(&timer), static_cast<NotchModule*>(&awake),
          static_cast<NotchModule*>(&shelf), static_cast<NotchModule*>(&battery)}) {
        registry.registerModule(*module);
    }

    // Before the design review (30 minutes away) and with no meeting ahead.
    auto harness = demoDay(0);
    const CountdownState state = harness->model->state();
    // 43'200 seconds are twelve hours. At 09:00 the review is 1800 seconds away, well inside that,
    // so the band has a countdown to show.
    ASSERT_TRUE(state.remainingSeconds() && *state.remainingSeconds() < 43'200);
    NotchViewStage stage(bandWidth, QMargins());
    auto* band = stage.place(
        new NotchCalmView(host.controller, registry, notchCountdownText(state), &stage));
    stage.save(QStringLiteral("notch-calm-band-before"), bandHeight);
    EXPECT_EQ(band->countdownText(), QStringLiteral("30:00"));
    EXPECT_TRUE(band->leadingGlyphIDs().isEmpty());
    EXPECT_EQ(band->trailingGlyphIDs(), QStringList{"battery"});
    EXPECT_EQ(band->gapWidth(), 208);

    // The modules did not change, so the left glyphs have to come back from the registry as soon
    // as the countdown no longer takes their place.
    band->setCountdown(std::nullopt);
    stage.save(QStringLiteral("notch-calm-band-no-meeting"), bandHeight);
    EXPECT_EQ(band->countdownText(), std::nullopt);
    // Three modules want a left glyph; the registry allows two.
    EXPECT_EQ(band->leadingGlyphIDs(), (QStringList{"timer", "awake"}));
    EXPECT_EQ(band->trailingGlyphIDs(), QStringList{"battery"});

    // A module switched off gives its place to the next.
    registry.setEnabled(false, QStringLiteral("timer"));
    EXPECT_EQ(band->leadingGlyphIDs(), (QStringList{"awake", "shelf"}));
}

// A countdown ticks every second in a face whose digits share one width: the band is laid out
// again only when the text's room changes (another digit, a new font), never on a plain tick.
TEST(NotchCalmBandTest, ATickOfTheSameWidthAsksForNoLayout) {
    // Parent and label stand alone, without a band: a label whose size hint may have changed posts
    // a LayoutRequest to its parent, and that is the event counted here.
    QWidget parent;
    auto* layout = new QHBoxLayout(&parent);
    auto* label = new NotchLabel(QStringLiteral("12:34"), notchCountdownFont(QFont()), Qt::white,
                                 true, &parent);
    layout->addWidget(label);
    // The first layout is done at once, so that what follows can only come from the label's
    // changes.
    layout->activate();
    // Only the band's own layout requests are delivered: the queue may hold other tests' events.
    const auto deliverLayoutRequests = [&] {
        QCoreApplication::sendPostedEvents(&parent, QEvent::LayoutRequest);
    };
    // Empties the queue of what building the label and the layout posted; otherwise the first step
    // would count it as its own.
    deliverLayoutRequests();

    int layoutRequests = 0;
    const EventWatch counter(&parent, QEvent::LayoutRequest, [&](QEvent*) { ++layoutRequests; });
    // The width at "12:34", kept to show at the end that the four characters of "9:58" take less
    // room than these five.
    const int width = label->sizeHint().width();
    struct Step {
        QString text;
        // None where it depends on the face (a monospaced fallback gives a letter a digit's
        // width): the width is then only checked.
        std::optional<bool> widthChanges;
        const char* what;
    };
    const Step steps[] = {
        {QStringLiteral("12:33"), false, "a tick: the same digits' width"},
        {QStringLiteral("12:33"), false, "the same text again"},
        {QStringLiteral("9:59"), true, "a digit fewer"},
        {QStringLiteral("9:58"), false, "the next tick at the new width"},
        {QStringLiteral("9m58"), std::nullopt, "a letter in a digit's text, at the same length"},
        {QStringLiteral("9:58"), std::nullopt, "back to digits"},
    };
    for (const Step& step : steps) {
        // Counted anew in each step. The checks ask only whether a request came, not how many,
        // since Qt merges several waiting layout requests for one widget.
        layoutRequests = 0;
        label->setText(step.text);
        deliverLayoutRequests();
        if (step.widthChanges) {
            EXPECT_EQ(layoutRequests > 0, *step.widthChanges) << step.what;
        }
        // The hint is the text's advance plus one pixel. It is checked in each step, so a width
        // kept from an earlier text shows up even where no layout was expected.
        EXPECT_EQ(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(step.text) + 1)
            << step.what;
    }
    EXPECT_LT(label->sizeHint().width(), width);

    // A larger face measures the text anew.
    QFont larger = label->font();
    // The text stays "9:58" while its face doubles in size, so the label has to measure again on a
    // font change alone, without setText().
    larger.setPointSizeF(larger.pointSizeF() * 2);
    label->setFont(larger);
    EXPECT_EQ(label->sizeHint().width(), QFontMetrics(larger).horizontalAdvance("9:58") + 1);
}

// MARK: - Live band

TEST(NotchLiveBandTest, ModelFollowsTheServiceTheEnvironmentAndTheClock) {
    const NotchLanguage language(false);
    // Runs from 09:00 to 09:30. The overrun cases count from `end`, the elapsed ones from the
    // start.
    const MeetingEvent event = ModelHarness::meeting("m", "Review", nine, 1800);
    const Date end = nine + 1800;
    struct Case {
        const char* name;
        MeetingProvider provider;
        LiveDesktop environment;
        // The model takes its time from this argument and reads no clock, so the cases can jump to
        // any instant in any order.
        Date now;
        std::optional<QString> overrun;
        std::optional<QString> scope;
        bool camera;
        QString exit;
        bool destructive;
        bool indicator;
        // Differs from `indicator` when the mute state is missing: "meet in browser" draws an
        // active indicator because nothing says muted, but does not claim that the microphone is
        // open.
        bool knownOpen;
        bool muted;
    };
    // Trusted, with the application running and the microphone known to be open. This gives the
    // full set of controls: camera, the exit that leaves the meeting, and no scope label. The
    // untrusted case differs in trust and mute state and loses the first two.
    const LiveDesktop zoomReady{true, true, false, false};
    const Case cases[] = {
        {"zoom app", MeetingProvider::zoom, zoomReady, nine + 600, std::nullopt, std::nullopt, true,
         "Ayrıl", true, true, true, false},
        {"zoom untrusted",
         MeetingProvider::zoom,
         {false, true, false, true},
         nine + 600,
         std::nullopt,
         "Sistem",
         false,
         "Sekmeye git",
         false,
         false,
         false,
         true},
        {"meet in browser",
         MeetingProvider::googleMeet,
         {true, false, true, std::nullopt},
         nine + 600,
         std::nullopt,
         "Sistem",
         true,
         "Sekmeye git",
         false,
         true,
         false,
         false},
        {"no link",
         MeetingProvider::unknown,
         {true, false, true, std::nullopt},
         nine + 600,
         std::nullopt,
         "Sistem",
         false,
         "Sekmeye git",
         false,
         true,
         false,
         false},
        {"59 s over", MeetingProvider::zoom, zoomReady, end + 59, std::nullopt, std::nullopt, true,
         "Ayrıl", true, true, true, false},
        {"60 s over", MeetingProvider::zoom, zoomReady, end + 60, "1 dk aşım", std::nullopt, true,
         "Ayrıl", true, true, true, false},
        {"179 s over", MeetingProvider::zoom, zoomReady, end + 179, "2 dk aşım", std::nullopt, true,
         "Ayrıl", true, true, true, false},
    };
    // The overrun counts whole minutes after the end: 59 seconds give 0 and no text, 60 give 1,
    // and 179 give 2, since 179 / 60 is rounded down.
    for (const Case& c : cases) {
        const NotchLiveModel model =
            notchLiveModel(event, controls(c.provider, c.environment), c.now);
        EXPECT_EQ(model.title, QStringLiteral("Review")) << c.name;
        EXPECT_EQ(model.overrun, c.overrun) << c.name;
        EXPECT_EQ(model.scopeLabel, c.scope) << c.name;
        EXPECT_EQ(model.showsCameraButton, c.camera) << c.name;
        EXPECT_EQ(model.exitTitle, c.exit) << c.name;
        EXPECT_EQ(model.exitIsDestructive, c.destructive) << c.name;
        EXPECT_EQ(model.indicatorIsActive, c.indicator) << c.name;
        EXPECT_EQ(model.microphoneIsKnownOpen, c.knownOpen) << c.name;
        EXPECT_EQ(model.isMuted, c.muted) << c.name;
    }
    // 725 seconds are 12 × 60 + 5, hence 12:05. From an hour on the hours come first and the
    // minutes get two digits.
    EXPECT_EQ(notchLiveModel(event, controls(MeetingProvider::zoom, zoomReady), nine + 725).elapsed,
              QStringLiteral("12:05"));
    // 3729 seconds are 3600 + 2 × 60 + 9. The meeting ended at 1800, so this also shows that the
    // elapsed time runs on past the planned end.
    EXPECT_EQ(
        notchLiveModel(event, controls(MeetingProvider::zoom, zoomReady), nine + 3729).elapsed,
        QStringLiteral("1:02:09"));

    // Models that draw alike but differ in what they carry are still different.
    NotchLiveModel a =
        notchLiveModel(event, controls(MeetingProvider::zoom, zoomReady), nine + 600);
    NotchLiveModel b = a;
    b.title = QStringLiteral("Other");
    EXPECT_NE(a, b);
    // Starts again from a full copy; with the changed title still in place, the inequality below
    // would hold without the microphone field being compared.
    b = a;
    b.microphoneIsKnownOpen = !a.microphoneIsKnownOpen;
    EXPECT_NE(a, b);
    // Equal models must hash alike, or they could not be found again in a hash or as a key.
    EXPECT_EQ(qHash(a), qHash(NotchLiveModel(a)));
}

TEST(NotchLiveBandTest, DrawsTheControlsTheModelAllowsAndReportsTaps) {
    const NotchLanguage language(false);
    Host host(notchedScreen());
    auto harness = demoDay(2400); // ten minutes into the design review
    const MeetingEvent review = *harness->model->nextMeeting();
    struct Case {
        const char* name;
        MeetingProvider provider;
        LiveDesktop environment;
        // Chosen apart from the harness clock: the overrun case takes 150 seconds after the
        // review's end, two whole minutes, while the model's day stays at 09:40.
        Date now;
    };
    const Case cases[] = {
        {"zoom", MeetingProvider::zoom, {true, true, false, false}, harness->now()},
        {"meet-muted", MeetingProvider::googleMeet, {true, false, true, true}, harness->now()},
        {"zoom-overrun", MeetingProvider::zoom, {true, true, false, false}, review.end + 150},
    };
    for (const Case& c : cases) {
        const NotchLiveModel model =
            notchLiveModel(review, controls(c.provider, c.environment), c.now);
        // Declared inside the loop, so each case counts its own taps from zero.
        int mutes = 0;
        int cameras = 0;
        int exits = 0;
        NotchViewStage stage(bandWidth, QMargins());
        auto* band = stage.place(new NotchLiveView(
            host.controller, model, [&] { ++mutes; }, [&] { ++cameras; }, [&] { ++exits; },
            &stage));
        stage.save(QStringLiteral("notch-live-band-%1").arg(QLatin1String(c.name)), bandHeight);
        EXPECT_EQ(band->elapsedText(), model.elapsed) << c.name;
        EXPECT_EQ(band->gapWidth(), 208);
        EXPECT_EQ(band->speechIndicator()->isActive(), !model.isMuted) << c.name;
        EXPECT_EQ(band->muteButton()->systemImage(),
                  model.isMuted ? QStringLiteral("mic.slash.fill") : QStringLiteral("mic.fill"));
        EXPECT_EQ(band->overrunLabel() != nullptr, model.overrun.has_value()) << c.name;
        // One slot: the scope label, else the camera button.
        EXPECT_EQ(band->scopeLabel() != nullptr, model.scopeLabel.has_value()) << c.name;
        // In "meet-muted" the model allows a camera button and also has a scope label. The label
        // wins the slot, so here the button must be missing.
        EXPECT_EQ(band->cameraButton() != nullptr, !model.scopeLabel && model.showsCameraButton)
            << c.name;
        EXPECT_EQ(band->exitPill()->title(), model.exitTitle);
        EXPECT_EQ(band->exitPill()->tone(),
                  model.exitIsDestructive ? OvPill::Tone::danger : OvPill::Tone::neutral);
        band->muteButton()->click();
        if (band->cameraButton()) {
            band->cameraButton()->click();
        }
        band->exitPill()->click();
        EXPECT_EQ(mutes, 1);
        // The camera callback must not run when its button gave way to the scope label; the other
        // two controls exist in all three cases.
        EXPECT_EQ(cameras, band->cameraButton() ? 1 : 0);
        EXPECT_EQ(exits, 1);
    }
}

// A band handed another model keeps every widget, the mute button the user just clicked among
// them, and lays its parts out as a band built for that model: the scope, the camera, the overrun
// and another exit come and go in place.
TEST(NotchLiveBandTest, ANewModelReachesTheSameWidgets) {
    const NotchLanguage language(false);
    Host host(notchedScreen());
    auto harness = demoDay(2400); // ten minutes into the design review
    const MeetingEvent review = *harness->model->nextMeeting();
    // Each step starts from the state the last one left, so optional parts are both added and
    // taken away. The last step goes back from 200 to 30 seconds after the end, less than a whole
    // minute, to make the overrun disappear.
    struct Step {
        const char* name;
        MeetingProvider provider;
        LiveDesktop environment;
        Date now;
    };
    // Applied one after the other to the band built for Zoom with its camera.
    const Step steps[] = {
        {"muted", MeetingProvider::zoom, {true, true, false, true}, harness->now()},
        {"unmuted", MeetingProvider::zoom, {true, true, false, false}, harness->now() + 1},
        {"the system's scope",
         MeetingProvider::googleMeet,
         {true, false, true, true},
         harness->now() + 2},
        {"an overrun", MeetingProvider::googleMeet, {true, false, true, true}, review.end + 150},
        {"back to the camera", MeetingProvider::zoom, {true, true, false, false}, review.end + 200},
        {"the overrun goes", MeetingProvider::zoom, {true, true, false, false}, review.end + 30},
    };
    int mutes = 0;
    NotchViewStage stage(bandWidth, QMargins());
    auto* band = stage.place(new NotchLiveView(
        host.controller,
        notchLiveModel(review, controls(MeetingProvider::zoom, {true, true, false, false}),
                       harness->now()),
        [&] { ++mutes; }, {}, {}, &stage));
    stage.save(QStringLiteral("notch-live-band-update-first"), bandHeight);
    // Taken before the first update. The overrun and scope labels that later steps show must
    // therefore exist by now, though overrunLabel() and scopeLabel() answer null while they are
    // not shown.
    const WidgetCensus census(*band);
    OvIconButton* const mute = band->muteButton();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const NotchLiveModel model =
            notchLiveModel(review, controls(step.provider, step.environment), step.now);
        // Clicked before the new model arrives, as when a tap causes the update. The total below
        // equals the number of steps only if the kept button still reports after each setModel().
        mute->click();
        band->setModel(model);
        EXPECT_TRUE(census.unchanged()) << "no widget made or deleted";
        EXPECT_EQ(band->muteButton(), mute);
        EXPECT_EQ(band->overrunLabel() != nullptr, model.overrun.has_value());
        EXPECT_EQ(band->scopeLabel() != nullptr, model.scopeLabel.has_value());
        EXPECT_EQ(band->cameraButton() != nullptr, !model.scopeLabel && model.showsCameraButton);

        NotchViewStage fresh(bandWidth, QMargins());
        auto* built = fresh.place(new NotchLiveView(host.controller, model, {}, {}, {}, &fresh));
        fresh.save(QStringLiteral("notch-live-band-update-built"), bandHeight);
        stage.save(QStringLiteral("notch-live-band-update"), bandHeight);
        EXPECT_EQ(shownWidgets(*band), shownWidgets(*built))
            << "the updated band differs from one built for it";
        // Tone and symbols are compared one by one, against the band built for this model, beside
        // the general comparison of the shown widgets.
        EXPECT_EQ(band->exitPill()->tone(), built->exitPill()->tone());
        EXPECT_EQ(band->exitPill()->systemImage(), built->exitPill()->systemImage());
        EXPECT_EQ(band->muteButton()->systemImage(), built->muteButton()->systemImage());
    }
    EXPECT_EQ(mutes, int(std::size(steps)));
}

TEST(NotchLiveBandTest, ATickChangesTheTimeInPlaceAndTheOverrunAppearsAfterAWholeMinute) {
    const NotchLanguage language(false);
    // No screen was measured here, so the band takes the gap of 40, like one on a screen without a
    // housing.
    Host host(std::nullopt);
    const MeetingEvent event = ModelHarness::meeting("m", "Review", nine, 1800);
    const LiveDesktop environment{true, true, false, false};
    NotchViewStage stage(bandWidth, QMargins());
    auto* band = stage.place(new NotchLiveView(
        host.controller,
        notchLiveModel(event, controls(MeetingProvider::zoom, environment), nine + 1790), {}, {},
        {}, &stage));
    EXPECT_EQ(band->gapWidth(), 40);
    OvIconButton* mute = band->muteButton();
    // 1799 seconds are 29:59, the last second before the planned end of 1800.
    band->setModel(
        notchLiveModel(event, controls(MeetingProvider::zoom, environment), nine + 1799));
    EXPECT_EQ(band->elapsedText(), QStringLiteral("29:59"));
    EXPECT_EQ(band->muteButton(), mute);
    // 59 seconds past the end: less than a whole minute, so there is still no label.
    band->setModel(
        notchLiveModel(event, controls(MeetingProvider::zoom, environment), nine + 1859));
    EXPECT_EQ(band->overrunLabel(), nullptr);
    // One second later the overrun is 1860 − 1800 = 60 seconds, and the label appears with its
    // first minute.
    band->setModel(
        notchLiveModel(event, controls(MeetingProvider::zoom, environment), nine + 1860));
    ASSERT_NE(band->overrunLabel(), nullptr);
    EXPECT_EQ(band->overrunLabel()->text(), QStringLiteral("1 dk aşım"));
    stage.save(QStringLiteral("notch-live-band-plain-overrun"), bandHeight);
}
