#include "NotchModules/SystemHUD/SystemHUDModule.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/ModuleLiveView.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/AudioDevices/InProcessAudioDevices.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace orvel;
using Quantity = SystemHUDModule::Quantity;
using Reading = SystemHUDModule::Reading;
using Trend = SystemHUDModule::Trend;
using State = SystemHUDModule::State;

namespace {

AudioDeviceState output(const QString& name, double volume, bool muted = false) {
    AudioDeviceState device;
    device.name = name;
    device.isMuted = muted;
    device.channelVolumes = {volume * 0.8, volume};
    return device;
}

// The module over fakes: a sound server in memory, keys pressed by hand, backlight levels set
// by the test.
class SystemHUD : public ::testing::Test {
protected:
    SystemHUD() {
        audio.setDevice(AudioScope::output, output(QStringLiteral("speakers"), 0.5));
        SystemHUDModule::Environment environment;
        environment.audio = &audio;
        environment.mediaKeys = keys;
        environment.backlightLevel = [this](BacklightKind kind) -> std::optional<double> {
            const auto found = levels.find(kind);
            return found == levels.end() ? std::nullopt : std::optional<double>(found->second);
        };
        hud = std::make_unique<SystemHUDModule>(std::move(environment), scheduler);
    }

    [[nodiscard]] QString eventID() const {
        return hud->pendingEvent() ? hud->pendingEvent()->id : QString();
    }

    ManualScheduler scheduler;
    InProcessAudioDevices audio;
    std::shared_ptr<InProcessMediaKeySource> keys = std::make_shared<InProcessMediaKeySource>();
    std::map<BacklightKind, double> levels;
    std::unique_ptr<SystemHUDModule> hud;
};

QImage render(QWidget& view, QSize size, const QString& name) {
    view.resize(size);
    view.show();
    QImage image(size * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    QPainter painter(&image);
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/display-renders");
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
    return image;
}

QStringList symbols(QWidget& view) {
    QStringList names;
    for (const NotchSymbol* symbol : view.findChildren<NotchSymbol*>()) {
        names << symbol->name();
    }
    return names;
}

QStringList texts(QWidget& view) {
    QStringList found;
    for (const NotchText* text : view.findChildren<NotchText*>()) {
        found << text->text();
    }
    return found;
}

} // namespace

TEST(SystemHUDValues, KeysReadingsAndSymbols) {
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
    EXPECT_EQ(SystemHUDModule::clampedLevel(std::nan("")), 0.0);
}

TEST_F(SystemHUD, ActivationKnowsTheVolumeSilentlyAndAChangeShowsTheBand) {
    hud->activate();
    EXPECT_EQ(hud->state(), State::observing());
    EXPECT_TRUE(keys->isListening());
    EXPECT_EQ(hud->reading(), (Reading{Quantity::volume, 0.5, false, {}}));
    EXPECT_FALSE(hud->pendingEvent()) << "no band until a change";

    audio.setDevice(AudioScope::output, output(QStringLiteral("speakers"), 0.7));
    EXPECT_EQ(eventID(), QStringLiteral("systemhud.volume"));
    EXPECT_EQ(hud->pendingEvent()->priority, NotchPriority::system);
    EXPECT_EQ(hud->reading()->level, 0.7);

    // Another device's change (the microphone) shows nothing new.
    scheduler.advance(1.0);
    AudioDeviceState microphone = output(QStringLiteral("mic"), 0.3);
    audio.setDevice(AudioScope::input, microphone);
    scheduler.advance(0.6);
    EXPECT_FALSE(hud->pendingEvent()) << "the band ends 1.5 s after the last change";

    // Several changes keep the band up; it ends 1.5 s after the last one.
    audio.setDevice(AudioScope::output, output(QStringLiteral("speakers"), 0.6));
    scheduler.advance(1.0);
    audio.setDevice(AudioScope::output, output(QStringLiteral("speakers"), 0.6, true));
    EXPECT_EQ(SystemHUDModule::symbolName(*hud->reading()), QStringLiteral("speaker.slash.fill"));
    scheduler.advance(1.0);
    EXPECT_TRUE(hud->pendingEvent());
    scheduler.advance(0.6);
    EXPECT_FALSE(hud->pendingEvent());
}

TEST_F(SystemHUD, ANewDefaultOutputUpdatesTheReadingWithoutABand) {
    hud->activate();
    audio.setDevice(AudioScope::output, output(QStringLiteral("headset"), 0.2));
    EXPECT_EQ(hud->reading(), (Reading{Quantity::volume, 0.2, false, {}}));
    EXPECT_FALSE(hud->pendingEvent());
    audio.setDevice(AudioScope::output, output(QStringLiteral("headset"), 1.3));
    EXPECT_EQ(hud->reading()->level, 1.0) << "amplification shows as full";
    EXPECT_TRUE(hud->pendingEvent());
}

TEST_F(SystemHUD, BrightnessKeysShowTheDirectionAndTheLevelOnceSettled) {
    hud->activate();
    EXPECT_FALSE(keys->press(MediaKey::volumeUp) && hud->pendingEvent())
        << "volume keys show only through the sound server";

    levels[BacklightKind::screen] = 0.4;
    keys->press(MediaKey::brightnessUp);
    EXPECT_EQ(eventID(), QStringLiteral("systemhud.brightness"));
    EXPECT_EQ(hud->reading(), (Reading{Quantity::brightness, 0.4, false, Trend::up}));
    levels[BacklightKind::screen] = 0.5; // the desktop applies the press
    scheduler.advance(SystemHUDModule::levelSettleDelay);
    EXPECT_EQ(hud->reading()->level, 0.5);

    // Without a backlight the direction alone.
    keys->press(MediaKey::keyboardBacklightToggle);
    scheduler.advance(SystemHUDModule::levelSettleDelay);
    EXPECT_EQ(eventID(), QStringLiteral("systemhud.keyboardBacklight"));
    EXPECT_EQ(hud->reading(),
              (Reading{Quantity::keyboardBacklight, std::nullopt, false, Trend::toggled}));

    // A repeated key raises the band anew each time, so the host restarts its time.
    QSignalSpy changes(hud.get(), &NotchModule::changed);
    keys->press(MediaKey::keyboardBacklightToggle);
    EXPECT_GE(changes.count(), 2) << "withdrawn and raised again";
    EXPECT_EQ(eventID(), QStringLiteral("systemhud.keyboardBacklight"));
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
    for (const Case& each : cases) {
        keys->setFailure(each.failure);
        hud->activate();
        EXPECT_EQ(hud->state(), State::unavailable(each.reason));
        EXPECT_EQ(hud->expandedPlacement(), NotchPlacement::band);

        std::unique_ptr<QWidget> view(hud->expandedView(nullptr));
        auto* live = static_cast<ModuleLiveView*>(view.get());
        EXPECT_TRUE(texts(*live->content()).contains(SystemHUDModule::message(each.reason)));
        EXPECT_EQ(live->content()->findChildren<QPushButton*>().size(), each.buttons);
        render(*view, QSize(300, 110),
               each.buttons > 0 ? QStringLiteral("notice-permission")
                                : QStringLiteral("notice-failed"));

        audio.setDevice(AudioScope::output, output(QStringLiteral("speakers"), 0.1));
        EXPECT_EQ(eventID(), QStringLiteral("systemhud.volume"));

        // Trying again once the keys can be followed.
        keys->setFailure(std::nullopt);
        hud->retryMediaKeyObservation();
        EXPECT_EQ(hud->state(), State::observing());
        EXPECT_EQ(hud->expandedPlacement(), NotchPlacement::none);
        EXPECT_TRUE(live->content()->findChildren<NotchText*>().isEmpty()) << "follows the module";
        hud->deactivate();
        audio.setDevice(AudioScope::output, output(QStringLiteral("speakers"), 0.5));
    }
}

TEST_F(SystemHUD, DeactivationClearsEverythingAtOnce) {
    hud->activate();
    keys->press(MediaKey::brightnessDown);
    ASSERT_TRUE(hud->pendingEvent());
    hud->deactivate();
    EXPECT_EQ(hud->state(), State::idle());
    EXPECT_EQ(hud->reading(), std::nullopt);
    EXPECT_FALSE(hud->pendingEvent());
    EXPECT_FALSE(keys->isListening());
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    audio.setDevice(AudioScope::output, output(QStringLiteral("speakers"), 0.9));
    EXPECT_FALSE(hud->pendingEvent()) << "no listener left";
    EXPECT_EQ(hud->reading(), std::nullopt);
}

TEST_F(SystemHUD, TheBandRowsAsShown) {
    hud->activate();
    std::unique_ptr<QWidget> view(hud->eventView(nullptr));
    auto* live = static_cast<ModuleLiveView*>(view.get());

    audio.setDevice(AudioScope::output, output(QStringLiteral("speakers"), 0.62));
    EXPECT_EQ(symbols(*live->content()), QStringList{QStringLiteral("speaker.wave.2.fill")});
    const QImage volume = render(*view, QSize(220, 24), QStringLiteral("band-volume"));
    // The bar's fill ends at 62 % of its 90 points: white inside, the track's grey beyond.
    const int barLeft = 30;
    EXPECT_GT(qGray(volume.pixel((barLeft + 40) * 2, 12 * 2)), 200);
    EXPECT_LT(qGray(volume.pixel((barLeft + 80) * 2, 12 * 2)), 120);

    keys->press(MediaKey::brightnessDown);
    EXPECT_EQ(symbols(*live->content()),
              (QStringList{QStringLiteral("sun.min.fill"), QStringLiteral("arrow.down")}));
    EXPECT_EQ(texts(*live->content()), QStringList{QStringLiteral("Parlaklık")});
    render(*view, QSize(220, 24), QStringLiteral("band-brightness"));

    keys->press(MediaKey::keyboardBacklightToggle);
    EXPECT_EQ(symbols(*live->content()),
              (QStringList{QStringLiteral("keyboard.badge.ellipsis"), QStringLiteral("power")}));
    EXPECT_EQ(texts(*live->content()), QStringList{QStringLiteral("Klavye ışığı")});
    render(*view, QSize(220, 24), QStringLiteral("band-keyboard"));
}

TEST_F(SystemHUD, AModuleThatIsGoneStopsItsKeysAndHearsNoMore) {
    hud->activate();
    ASSERT_TRUE(keys->isListening());
    hud.reset();
    EXPECT_FALSE(keys->isListening());
    audio.setDevice(AudioScope::output, output(QStringLiteral("speakers"), 0.9)); // no crash
    EXPECT_FALSE(keys->press(MediaKey::brightnessUp));
}
