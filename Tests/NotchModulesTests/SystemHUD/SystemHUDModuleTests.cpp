/*
 * Runs the HUD module over in-memory sound, key and backlight sources and checks its state,
 * reading, pending event and views. A sound notice or a key press enters through a fake; the
 * module hands any read to `reads`, which holds it until the test lets it run, and settle() brings
 * the answer back through the scheduler. Bands and the delay before a backlight read use the same
 * manual clock, so tests advance it to make them end. Many checks look at the moment between a
 * request and its answer, so the order of advance() and settle() matters.
 */
#include "NotchModules/SystemHUD/SystemHUDModule.h"

#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/AudioDevices/InProcessAudioDevices.h"
#include "Platform/Backlight/InProcessBacklight.h"
#include "TestSupport/HeldJobs.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace orvel;
using Quantity = SystemHUDModule::Quantity;
using Reading = SystemHUDModule::Reading;
using Trend = SystemHUDModule::Trend;
using State = SystemHUDModule::State;

namespace {

// The two channels differ on purpose: a volume of 0.5 gives 0.4 and 0.5, and the tests expect a
// reading of 0.5. The louder channel therefore decides, where an average would give 0.45.
AudioDeviceState output(const QString& name, double volume, bool muted = false) {
    AudioDeviceState device;
    device.name = name;
    device.isMuted = muted;
    device.channelVolumes = {volume * 0.8, volume};
    return device;
}

// The module over fakes: a sound server in memory, keys pressed by hand, backlight levels set
// by the test, and reads that run when the test says.
class SystemHUD : public ::testing::Test {
protected:
    SystemHUD() {
        // An output exists before the module is made, so there is a volume to learn on activation.
        audio.setDevice(AudioScope::output, output(QStringLiteral("speakers"), 0.5));
        SystemHUDModule::Environment environment;
        environment.audio = &audio;
        environment.mediaKeys = keys;
        environment.backlight = backlight;
        // Every read the module starts lands in `reads`, which lets a test count it, delay it or
        // run it.
        environment.runDetached = reads.executor();
        hud = std::make_unique<SystemHUDModule>(std::move(environment), scheduler);
    }

    void activate() {
        hud->activate();
        settle();
    }
    // Runs the held reads and applies their answers. It does not stand in for the passing of time:
    // delays and band endings still need scheduler.advance().
    void settle() { reads.settle(scheduler); }
    // The default output changes, and the module has read what the notice announced.
    void setOutput(const AudioDeviceState& device) {
        audio.setDevice(AudioScope::output, device);
        settle();
    }

    // Answers an empty string when no event is pending, so a comparison fails with a message
    // instead of reading an absent event.
    [[nodiscard]] QString eventID() const {
        return hud->pendingEvent() ? hud->pendingEvent()->id : QString();
    }

    ManualScheduler scheduler;
    InProcessAudioDevices audio;
    std::shared_ptr<InProcessMediaKeySource> keys = std::make_shared<InProcessMediaKeySource>();
    std::shared_ptr<InProcessBacklight> backlight = std::make_shared<InProcessBacklight>();
    // Reads held back until the test runs them, each on a thread of its own: the test's thread
    // plays the interface thread, and no read may run there.
    testsupport::HeldJobs reads{testsupport::HeldJobs::RunOn::ownThread};
    // Declared last and so destroyed first, while the scheduler and the sources it was given still
    // exist.
    std::unique_ptr<SystemHUDModule> hud;
};

QImage render(QWidget& view, QSize size, const QString& name) {
    view.resize(size);
    view.show();
    // Layout requests run as the event loop would run them before the next paint.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Sized from the requested size and not from the view's, so pixel positions stay at twice the
    // points even if the view ends up with another size.
    QImage image(size * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    QPainter painter(&image);
    // Draws the children without the window background, which keeps the black fill visible behind
    // them.
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/display-renders");
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
    return image;
}

// What a person would see: views keep the widgets of what they do not show, hidden.
template <typename Part> QList<Part*> shown(QWidget& view) {
    QList<Part*> parts;
    for (Part* part : view.findChildren<Part*>()) {
        if (part->isVisibleTo(&view)) {
            parts.append(part);
        }
    }
    return parts;
}

// Names come in child order, so comparing the list also checks which symbol comes first in a row.
QStringList symbols(QWidget& view) {
    QStringList names;
    for (const NotchSymbol* symbol : shown<NotchSymbol>(view)) {
        names << symbol->name();
    }
    return names;
}

QStringList texts(QWidget& view) {
    QStringList found;
    for (const NotchText* text : shown<NotchText>(view)) {
        found << text->text();
    }
    return found;
}

} // namespace

TEST(SystemHUDValues, KeysReadingsAndSymbols) {
    // Volume keys give no reading of their own, because the volume shown comes from the sound
    // server. The other keys here give a direction and leave the level empty.
    EXPECT_EQ(SystemHUDModule::reading(MediaKey::volumeUp), std::nullopt);
    EXPECT_EQ(SystemHUDModule::reading(MediaKey::mute), std::nullopt);
    EXPECT_EQ(SystemHUDModule::reading(MediaKey::brightnessDown),
              (Reading{Quantity::brightness, std::nullopt, false, Trend::down}));
    EXPECT_EQ(SystemHUDModule::reading(MediaKey::keyboardBacklightToggle),
              (Reading{Quantity::keyboardBacklight, std::nullopt, false, Trend::toggled}));

    struct Case {
        Reading reading;
        const char* symbol;
    };
    // Being muted wins over any level, even 0.9. An unknown level and 0.005 both count as silent,
    // 0.2 shows one wave, and 0.34 and 0.67, just above one and two thirds, show two and three.
    const Case cases[] = {
        {{Quantity::volume, 0.9, true, {}}, "speaker.slash.fill"},
        {{Quantity::volume, std::nullopt, false, {}}, "speaker.fill"},
        {{Quantity::volume, 0.005, false, {}}, "speaker.fill"},
        {{Quantity::volume, 0.2, false, {}}, "speaker.wave.1.fill"},
        {{Quantity::volume, 0.34, false, {}}, "speaker.wave.2.fill"},
        {{Quantity::volume, 0.67, false, {}}, "speaker.wave.3.fill"},
        {{Quantity::brightness, std::nullopt, false, Trend::down}, "sun.min.fill"},
        {{Quantity::brightness, std::nullopt, false, Trend::up}, "sun.max.fill"},
        {{Quantity::keyboardBacklight, std::nullopt, false, Trend::down}, "keyboard"},
        {{Quantity::keyboardBacklight, std::nullopt, false, Trend::toggled},
         "keyboard.badge.ellipsis"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(SystemHUDModule::symbolName(each.reading), QLatin1String(each.symbol))
            << each.symbol;
    }
    EXPECT_EQ(SystemHUDModule::clampedLevel(1.4), 1.0);
    EXPECT_EQ(SystemHUDModule::clampedLevel(-0.2), 0.0);
    // NaN compares false with everything, so an ordinary clamp would let it through; it has to
    // become 0.
    EXPECT_EQ(SystemHUDModule::clampedLevel(std::nan("")), 0.0);
}

TEST_F(SystemHUD, ActivationKnowsTheVolumeSilentlyAndAChangeShowsTheBand) {
    // Calls the module directly, without settling, to see the state while the first read is still
    // held.
    hud->activate();
    EXPECT_EQ(hud->state(), State::observing());
    EXPECT_TRUE(keys->isListening());
    EXPECT_EQ(hud->reading(), std::nullopt) << "read off the interface thread";
    settle();
    EXPECT_EQ(hud->reading(), (Reading{Quantity::volume, 0.5, false, {}}));
    EXPECT_FALSE(hud->pendingEvent()) << "no band until a change";

    setOutput(output(QStringLiteral("speakers"), 0.7));
    EXPECT_EQ(eventID(), QStringLiteral("systemhud.volume"));
    EXPECT_EQ(hud->pendingEvent()->priority, NotchPriority::system);
    EXPECT_EQ(hud->reading()->level, 0.7);

    // Another device's change (the microphone) shows nothing new.
    scheduler.advance(1.0);
    // One second of the band has passed. If the microphone's change restarted it, the band would
    // still be up at the check 1.6 s after the speaker's change.
    AudioDeviceState microphone = output(QStringLiteral("mic"), 0.3);
    audio.setDevice(AudioScope::input, microphone);
    settle();
    scheduler.advance(0.6);
    EXPECT_FALSE(hud->pendingEvent()) << "the band ends 1.5 s after the last change";

    // Several changes keep the band up; it ends 1.5 s after the last one.
    setOutput(output(QStringLiteral("speakers"), 0.6));
    scheduler.advance(1.0);
    // The level stays at 0.6, so muting alone has to count as a change and extend the band.
    setOutput(output(QStringLiteral("speakers"), 0.6, true));
    EXPECT_EQ(SystemHUDModule::symbolName(*hud->reading()), QStringLiteral("speaker.slash.fill"));
    // Now two seconds after the change to 0.6 but only one after the mute, so the band is up only
    // if the mute restarted its time. Another 0.6 s goes past the 1.5 s limit.
    scheduler.advance(1.0);
    EXPECT_TRUE(hud->pendingEvent());
    scheduler.advance(0.6);
    EXPECT_FALSE(hud->pendingEvent());
}

TEST_F(SystemHUD, ANewDefaultOutputUpdatesTheReadingWithoutABand) {
    activate();
    // Only the name tells this output from the previous one. Its lower volume belongs to a
    // different device and is no change a person made, so no band is raised.
    setOutput(output(QStringLiteral("headset"), 0.2));
    EXPECT_EQ(hud->reading(), (Reading{Quantity::volume, 0.2, false, {}}));
    EXPECT_FALSE(hud->pendingEvent());
    // Same name as before, so this is a volume change and does raise the band. The level 1.3 is
    // clamped to 1.0.
    setOutput(output(QStringLiteral("headset"), 1.3));
    EXPECT_EQ(hud->reading()->level, 1.0) << "amplification shows as full";
    EXPECT_TRUE(hud->pendingEvent());
}

TEST_F(SystemHUD, BrightnessKeysShowTheDirectionAndTheLevelOnceSettled) {
    backlight->setLevel(BacklightKind::screen, 0.4);
    activate();
    // Fails only if the key was taken and an event also came up; whether the key is taken is left
    // open.
    EXPECT_FALSE(keys->press(MediaKey::volumeUp) && hud->pendingEvent())
        << "volume keys show only through the sound server";

    keys->press(MediaKey::brightnessUp);
    EXPECT_EQ(eventID(), QStringLiteral("systemhud.brightness"));
    EXPECT_EQ(hud->reading(), (Reading{Quantity::brightness, 0.4, false, Trend::up}))
        << "the level read at activation stands in at once";
    backlight->setLevel(BacklightKind::screen, 0.5); // the desktop applies the press
    // Counted after the press but before the delay has run out, so the read that follows is
    // exactly the one this press causes.
    const int readsBefore = backlight->readCount();
    // The end of the delay only queues the read. The level stays at the old 0.4 until settle()
    // runs it.
    scheduler.advance(SystemHUDModule::levelSettleDelay);
    EXPECT_EQ(hud->reading()->level, 0.4) << "not read on the interface thread";
    settle();
    EXPECT_EQ(hud->reading()->level, 0.5);
    EXPECT_EQ(backlight->readCount(), readsBefore + 1);

    // A held key: every press shows, one read once it settles, and the next press starts from it.
    for (int press = 0; press < 10; ++press) {
        backlight->setLevel(BacklightKind::screen, 0.5 + press * 0.05);
        keys->press(MediaKey::brightnessUp);
        // Half the delay passes after each press, so the next press always comes before a read is
        // due and restarts the wait. Ten presses therefore add no read.
        scheduler.advance(SystemHUDModule::levelSettleDelay / 2);
        settle();
    }
    EXPECT_EQ(backlight->readCount(), readsBefore + 1);
    scheduler.advance(SystemHUDModule::levelSettleDelay);
    settle();
    EXPECT_EQ(backlight->readCount(), readsBefore + 2);
    // The last pass set 0.5 + 9 × 0.05 = 0.95, and the single read after the loop picks it up.
    EXPECT_DOUBLE_EQ(*hud->reading()->level, 0.95);
    keys->press(MediaKey::brightnessDown);
    // The new press shows the last known level at once, before any further read.
    EXPECT_DOUBLE_EQ(*hud->reading()->level, 0.95);

    // Without a backlight the direction alone.
    keys->press(MediaKey::keyboardBacklightToggle);
    // No keyboard level was set in this test, so even after the delay and the read the level stays
    // empty.
    scheduler.advance(SystemHUDModule::levelSettleDelay);
    settle();
    EXPECT_EQ(eventID(), QStringLiteral("systemhud.keyboardBacklight"));
    EXPECT_EQ(hud->reading(),
              (Reading{Quantity::keyboardBacklight, std::nullopt, false, Trend::toggled}));

    // A repeated key raises the band anew each time, so the host restarts its time.
    QSignalSpy changes(hud.get(), &NotchModule::changed);
    keys->press(MediaKey::keyboardBacklightToggle);
    // Raising the same event again without withdrawing it first would look unchanged to the host,
    // so at least two signals are expected for one press.
    EXPECT_GE(changes.count(), 2) << "withdrawn and raised again";
    EXPECT_EQ(eventID(), QStringLiteral("systemhud.keyboardBacklight"));
}

TEST_F(SystemHUD, ALevelThatArrivesAfterAnotherPressIsNotShownForIt) {
    // The two levels differ, so the final check would expose the screen's 0.4 shown under the
    // keyboard's name.
    backlight->setLevel(BacklightKind::screen, 0.4);
    backlight->setLevel(BacklightKind::keyboard, 0.2);
    activate();
    keys->press(MediaKey::brightnessUp);
    scheduler.advance(SystemHUDModule::levelSettleDelay);
    // Makes sure the screen's read is queued but has not run when the second key is pressed.
    ASSERT_EQ(reads.pending(), 1u);
    keys->press(MediaKey::keyboardBacklightDown); // while the screen's level is being read
    settle();
    // The 0.2 was learned at activation. The screen's late answer must not replace this reading.
    EXPECT_EQ(hud->reading(), (Reading{Quantity::keyboardBacklight, 0.2, false, Trend::down}));
}

TEST_F(SystemHUD, KeysThatCannotBeFollowedLeaveANoticeAndTheVolumeWorking) {
    struct Case {
        MediaKeyFailure failure;
        SystemHUDModule::Unavailability reason;
        int buttons;
    };
    const Case cases[] = {
        {MediaKeyFailure::unavailable, SystemHUDModule::Unavailability::eventTapFailed, 0},
        {MediaKeyFailure::notPermitted, SystemHUDModule::Unavailability::accessibilityDenied, 3},
    };
    // Each case goes from activation with a failure through a retry to deactivation, so the next
    // one starts from an idle module.
    for (const Case& each : cases) {
        keys->setFailure(each.failure);
        hud->activate();
        EXPECT_EQ(hud->state(), State::unavailable(each.reason));
        EXPECT_EQ(hud->expandedPlacement(), NotchPlacement::band);

        // Made while the notice is up and kept through the retry, so the same view can be checked
        // for hiding its text later.
        std::unique_ptr<QWidget> view(hud->expandedView(nullptr));
        EXPECT_TRUE(texts(*view).contains(SystemHUDModule::message(each.reason)));
        EXPECT_EQ(shown<QPushButton>(*view).size(), each.buttons);
        render(*view, QSize(300, 110),
               each.buttons > 0 ? QStringLiteral("notice-permission")
                                : QStringLiteral("notice-failed"));

        // Lets the first read learn 0.5 silently, so that the change to 0.1 counts as a change and
        // raises the band even though the keys cannot be followed.
        settle();
        setOutput(output(QStringLiteral("speakers"), 0.1));
        EXPECT_EQ(eventID(), QStringLiteral("systemhud.volume"));

        // Trying again once the keys can be followed.
        keys->setFailure(std::nullopt);
        hud->retryMediaKeyObservation();
        EXPECT_EQ(hud->state(), State::observing());
        EXPECT_EQ(hud->expandedPlacement(), NotchPlacement::none);
        // `shown` skips hidden widgets, so the view may keep its labels as long as it no longer
        // displays them.
        EXPECT_TRUE(shown<NotchText>(*view).isEmpty()) << "follows the module";
        hud->deactivate();
        // Puts the volume back to 0.5 with the module inactive. Left at 0.1, the next case's
        // setOutput would change nothing.
        setOutput(output(QStringLiteral("speakers"), 0.5));
    }
}

TEST_F(SystemHUD, DeactivationClearsEverythingAtOnce) {
    activate();
    // Leaves timers running, and the sound change below leaves a read held, so deactivation has
    // both kinds of unfinished work to drop.
    keys->press(MediaKey::brightnessDown);
    ASSERT_TRUE(hud->pendingEvent());
    audio.setDevice(AudioScope::output, output(QStringLiteral("speakers"), 0.8));
    ASSERT_EQ(reads.pending(), 1u) << "a read under way";
    hud->deactivate();
    EXPECT_EQ(hud->state(), State::idle());
    EXPECT_EQ(hud->reading(), std::nullopt);
    EXPECT_FALSE(hud->pendingEvent());
    EXPECT_FALSE(keys->isListening());
    // Neither the band's end nor the delayed backlight read may remain scheduled.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // The held job itself cannot be withdrawn and still runs here; only its answer has to be
    // ignored.
    settle();
    EXPECT_EQ(hud->reading(), std::nullopt) << "the read's answer is dropped";

    setOutput(output(QStringLiteral("speakers"), 0.9));
    EXPECT_FALSE(hud->pendingEvent()) << "no listener left";
    EXPECT_EQ(hud->reading(), std::nullopt);
}

TEST_F(SystemHUD, TheBandRowsAsShown) {
    activate();
    // Created before any event, so each row below appears only because the view follows the
    // module.
    std::unique_ptr<QWidget> view(hud->eventView(nullptr));

    setOutput(output(QStringLiteral("speakers"), 0.62));
    EXPECT_EQ(symbols(*view), QStringList{QStringLiteral("speaker.wave.2.fill")});
    const QImage volume = render(*view, QSize(220, 24), QStringLiteral("band-volume"));
    // The bar's fill ends at 62 % of its 90 points: white inside, the track's grey beyond.
    const int barLeft = 30;
    // The fill reaches 30 + 0.62 × 90 = 85.8 points. The samples at 70 and 110 lie on either side
    // of that, and both are within the bar, which ends at 120. Row 12 is the middle of the
    // 24-point band, and the factor 2 turns points into pixels.
    EXPECT_GT(qGray(volume.pixel((barLeft + 40) * 2, 12 * 2)), 200);
    EXPECT_LT(qGray(volume.pixel((barLeft + 80) * 2, 12 * 2)), 120);

    keys->press(MediaKey::brightnessDown);
    // No backlight level was set, so the row shows the name and an arrow for the direction.
    // "Parlaklık" is brightness, and "Klavye ışığı" below is keyboard light.
    EXPECT_EQ(symbols(*view),
              (QStringList{QStringLiteral("sun.min.fill"), QStringLiteral("arrow.down")}));
    EXPECT_EQ(texts(*view), QStringList{QStringLiteral("Parlaklık")});
    render(*view, QSize(220, 24), QStringLiteral("band-brightness"));

    keys->press(MediaKey::keyboardBacklightToggle);
    EXPECT_EQ(symbols(*view),
              (QStringList{QStringLiteral("keyboard.badge.ellipsis"), QStringLiteral("power")}));
    EXPECT_EQ(texts(*view), QStringList{QStringLiteral("Klavye ışığı")});
    render(*view, QSize(220, 24), QStringLiteral("band-keyboard"));
}

TEST_F(SystemHUD, AModuleThatIsGoneStopsItsKeysAndHearsNoMore) {
    activate();
    ASSERT_TRUE(keys->isListening());
    audio.setDevice(AudioScope::output, output(QStringLiteral("speakers"), 0.7));
    // The module is destroyed with this read still held, so its answer later arrives with nobody
    // to receive it.
    ASSERT_EQ(reads.pending(), 1u);
    hud.reset();
    EXPECT_FALSE(keys->isListening());
    settle(); // the read under way finishes unobserved
    audio.setDevice(AudioScope::output, output(QStringLiteral("speakers"), 0.9)); // no crash
    EXPECT_EQ(reads.pending(), 0u);
    // With the listener gone, the key press is no longer taken.
    EXPECT_FALSE(keys->press(MediaKey::brightnessUp));
}

TEST_F(SystemHUD, NoticesCostOneReadAtATimeAndOneFollowUp) {
    struct Case {
        const char* what;
        int notices;           // before the first read runs
        int noticesDuringRead; // after it has read, before its answer is applied
        int reads;
    };
    const Case cases[] = {
        {"one notice", 1, 0, 1},
        {"a burst of notices", 50, 0, 2},
        {"a notice while the read is under way", 1, 1, 2},
        {"a burst while the read is under way", 1, 30, 2},
    };
    activate();
    double volume = 0.5;
    for (const Case& each : cases) {
        // Ends the previous case's band, so the event checked at the end of the loop was raised by
        // this case.
        scheduler.advance(SystemHUDModule::eventDuration);
        const int before = audio.listenerReadCount();
        const auto notice = [&] {
            // Each step makes a real change, and the wrap to 0.1 keeps the level under 1.0, where
            // clamping would hide a missed value. The cases add up to 84 steps, enough to pass 0.9
            // from 0.5 in the last one.
            volume = volume > 0.9 ? 0.1 : volume + 0.005;
            audio.setDevice(AudioScope::output, output(QStringLiteral("speakers"), volume));
        };
        for (int index = 0; index < each.notices; ++index) {
            notice();
        }
        // However many notices came in, one read is queued. The rest are remembered as a single
        // follow-up, which is why 50 notices cost two reads and not 50.
        EXPECT_EQ(reads.pending(), 1u) << each.what;
        if (each.noticesDuringRead > 0) {
            // Runs the read but leaves its answer unapplied, so the notices that follow report
            // changes this read cannot have seen.
            reads.runOldest();
            for (int index = 0; index < each.noticesDuringRead; ++index) {
                notice();
            }
            EXPECT_EQ(reads.pending(), 0u) << each.what << ": the follow-up waits for the answer";
        }
        // Applies the first answer, which queues the follow-up if one is owed, and then runs that
        // as well.
        settle();
        EXPECT_EQ(audio.listenerReadCount() - before, each.reads) << each.what;
        ASSERT_TRUE(hud->reading()) << each.what;
        // The reading matches the last volume set, so merging the notices did not lose the latest
        // value.
        EXPECT_DOUBLE_EQ(*hud->reading()->level, volume) << each.what << ": nothing missed";
        EXPECT_EQ(eventID(), QStringLiteral("systemhud.volume")) << each.what;
    }
}

TEST_F(SystemHUD, NothingIsReadOnTheInterfaceThread) {
    backlight->setLevel(BacklightKind::screen, 0.3);
    activate();
    setOutput(output(QStringLiteral("speakers"), 0.2));
    // A change of output takes a different path from a change of volume, so both are tried,
    // followed by a key press for the backlight.
    setOutput(output(QStringLiteral("headset"), 0.4));
    keys->press(MediaKey::brightnessUp);
    scheduler.advance(SystemHUDModule::levelSettleDelay);
    settle();
    // Without these minimum counts, the loops below could pass by going over empty lists.
    ASSERT_GE(audio.listenerReadCount(), 3);
    ASSERT_GE(backlight->readCount(), 3);
    for (const std::thread::id thread : audio.listenerReadThreads()) {
        EXPECT_NE(thread, std::this_thread::get_id()) << "a volume read";
    }
    for (const std::thread::id thread : backlight->readThreads()) {
        EXPECT_NE(thread, std::this_thread::get_id()) << "a backlight read";
    }
}
