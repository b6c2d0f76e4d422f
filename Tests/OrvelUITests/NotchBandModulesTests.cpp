// The band modules as the app builds them, on fakes of their services, in the expanded notch's
// band row: what a user sees once every one of them is switched on (pictures go to the build
// folder), and a module that can show nothing saying why in full.

#include "NotchCoordinatorEnvironment.h"
#include "NotchViewHarness.h"

#include "AwakeKit/AwakeController.h"
#include "AwakeKit/PowerAssertion.h"
#include "NotchKit/NotchMeasurement.h"
#include "NotchKit/NotchPaneComponents.h"
#include "NotchKit/NotchPanel.h"
#include "NotchKit/NotchRootView.h"
#include "NotchModules/Awake/AwakeNotchModule.h"
#include "NotchModules/Bluetooth/BluetoothModule.h"
#include "NotchModules/NowPlaying/NowPlayingModule.h"
#include "NotchModules/Shelf/LocalShelfDesktop.h"
#include "NotchModules/Shelf/ShelfModule.h"
#include "NotchModules/SystemHUD/SystemHUDModule.h"
#include "NotchModules/Timer/TimerModule.h"
#include "NotchModules/Weather/WeatherModule.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelUI/Notch/NotchBandRow.h"
#include "OrvelUI/Notch/NotchCoordinator.h"
#include "OrvelUI/Notch/NotchSurfaceView.h"
#include "Platform/AudioDevices/InProcessAudioDevices.h"
#include "Platform/Backlight/InProcessBacklight.h"
#include "Platform/Bluetooth/InProcessBluetoothCenter.h"
#include "Platform/HotKeys/MediaKeys.h"
#include "Platform/MediaPlayers/InProcessMediaPlayers.h"
#include "Platform/PowerAssertions/InProcessPowerAssertionCenter.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"
#include "Platform/Weather/InProcessWeatherService.h"
#include "Platform/Workspace/InProcessFileRevealer.h"
#include "Platform/Workspace/InProcessRunningApplications.h"
#include "Platform/Workspace/InProcessWorkspace.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvel;

namespace {

// Seconds the fake clock starts from. The clock below adds the scheduler's time to it, so after
// one settle(), which advances 1.5 s, it reads 800'000'001.5.
constexpr double origin = 800'000'000;

// Every band module on fakes, registered with a notch coordinator in the app's order, on a
// notched laptop screen.
class BandModules {
public:
    // Builds one factory per module, then creates and starts the coordinator. The makers reach the
    // fakes through this object, so a test changes what a module sees by changing the matching
    // member.
    BandModules() {
        NowPlayingServices playing = NowPlayingServices::system(players, sound);
        playing.outputDevice = [] { return std::optional<QString>(QStringLiteral("Hoparlör")); };
        // Runs the work on the calling thread, so its result is there when the call returns and no
        // test has to wait for a real thread.
        playing.runDetached = [](std::function<void()> work) { work(); };
        // Answers that no track has an artwork source, which leaves the row with its texts and
        // buttons.
        playing.artworkProbe = [](const NowPlayingTrack&) {
            return std::optional<NowPlayingArtworkSource>();
        };
        SystemHUDModule::Environment display;
        // The system display gets its own audio fake, apart from the one now-playing uses, so a
        // device set for one does not show up in the other.
        display.audio = &audio;
        display.mediaKeys = keys;
        display.backlight = std::make_shared<InProcessBacklight>();
        display.runDetached = [](std::function<void()> work) { work(); };

        std::vector<NotchModuleFactory> factories;
        // Wraps a maker as a factory that ignores the context it is handed. The maker is copied
        // into the factory, so it outlives the temporary passed here.
        const auto add = [&](std::function<std::unique_ptr<NotchModule>()> make) {
            factories.push_back(
                [make](NotchModuleContext&) -> std::optional<NotchModuleRegistration> {
                    return registration(make());
                });
        };
        add([&] {
            return std::make_unique<AwakeNotchModule>(keepAwake, scheduler, clock, running);
        });
        add([&] { return std::make_unique<BluetoothModule>(bluetooth, scheduler); });
        // The services are a local of this constructor and are copied into the maker. A reference
        // would dangle in a factory that is kept after the constructor returns. The same goes for
        // the display environment below.
        add([&, playing] { return std::make_unique<NowPlayingModule>(playing, scheduler, clock); });
        add([&] {
            return std::make_unique<ShelfModule>(
                scheduler, clock,
                ShelfModule::Services{.workspace = std::make_shared<InProcessWorkspace>(),
                                      .revealer = std::make_shared<InProcessFileRevealer>(),
                                      .desktop = std::make_shared<LocalShelfDesktop>(),
                                      // Where the test runs: a drop on the pool could land
                                      // after the notch was looked at.
                                      .lane = [](std::function<void()> job) { job(); }});
        });
        add([&, display] { return std::make_unique<SystemHUDModule>(display, scheduler); });
        add([&] {
            return std::make_unique<TimerModule>(scheduler, clock,
                                                 Calendar(QTimeZone("Europe/Istanbul")));
        });
        add([&] { return std::make_unique<WeatherModule>(location, weather, scheduler, clock); });

        coordinator = std::make_unique<NotchCoordinator>(
            testsupport::notchEnvironment(scheduler, clock, screens), factories);
        coordinator->start();
    }

    // The cast is unchecked and the result is dereferenced at once: the id must be registered, and
    // Module must be the type its factory made, as with TimerModule and "timer".
    template <typename Module> Module& module(const char* id) {
        return *static_cast<Module*>(coordinator->registry().module(QString::fromLatin1(id)));
    }

    // Settles once after the last switch rather than after each, so the modules start together.
    // The tests give their location and weather answers only after this call.
    void switchOnEveryModule() {
        for (NotchModule* each : coordinator->registry().modules()) {
            coordinator->registry().setEnabled(true, each->id());
        }
        settle();
    }

    // Brings posted work, timers and Qt events to rest without real waiting. One round can queue
    // work for the next, hence three of them, which move the fake time on by 3 × 0.5 = 1.5 s.
    void settle() {
        for (int round = 0; round < 3; ++round) {
            scheduler.runPosted();
            scheduler.advance(0.5);
            // Deferred deletions have to be asked for by type: processEvents() does not deliver
            // them when no event loop is running, and widgets already given up would stay in the
            // tree.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Opens the notch on the tab and lets it come to rest. The row is read from the surface only
    // after settling, and it can be null, so callers check it first.
    NotchBandRow* expand(NotchTab tab) {
        coordinator->controller().setTab(tab);
        coordinator->controller().setState(NotchState::expanded);
        coordinator->controller().panel()->show();
        settle();
        return coordinator->surface()->bandRow();
    }

    // Writes the panel, cut to the notch's outline, into the build folder.
    QImage picture(const QString& name) {
        NotchPanel& panel = *coordinator->controller().panel();
        const QSizeF notch = coordinator->controller().currentSize();
        const QImage whole = notchviewtest::savePicture(panel, name + QStringLiteral("-panel.png"));
        // The notch is centred in the panel and hangs from its top edge. With a panel 1100 wide
        // and a notch 1060 wide, the cut starts at x = (1100 - 1060) / 2 = 20.
        const QRect cut(static_cast<int>((panel.width() - notch.width()) / 2), 0,
                        static_cast<int>(notch.width()), static_cast<int>(notch.height()));
        // The cut is in logical pixels while QImage::copy() counts device pixels. At a ratio of 2,
        // a cut from x = 20 that is 1060 wide becomes one from x = 40 that is 2120 wide.
        const QImage notchOnly = whole.copy(
            QRect(cut.topLeft() * whole.devicePixelRatio(), cut.size() * whole.devicePixelRatio()));
        const QString path =
            QDir(QStringLiteral(ORVEL_TEST_OUTPUT_DIR)).filePath(name + QStringLiteral(".png"));
        // Written under a name of this process first and renamed when complete, so test processes
        // running side by side do not write into the same partial file.
        const QString partial =
            path + QStringLiteral(".%1.png").arg(QCoreApplication::applicationPid());
        EXPECT_TRUE(notchOnly.save(partial, "PNG"));
        // QFile::rename() does not replace an existing file, so the picture of an earlier run has
        // to go first.
        QFile::remove(path);
        QFile::rename(partial, path);
        return notchOnly;
    }

    // The order of these members matters: they are initialised from top to bottom, and keepAwake
    // uses the scheduler, the clock, the assertions and the running applications declared above
    // it.
    ManualScheduler scheduler;
    // Follows the scheduler, so advancing it moves timers and dates together. It captures this
    // object, which therefore has to stay where it was built.
    std::function<Date()> clock = [this] { return Date(origin + scheduler.monotonicNow()); };
    InProcessScreenList screens{{notchviewtest::screenFor(true)}, 0};
    InProcessPowerAssertionCenter assertions;
    InProcessRunningApplications running;
    std::shared_ptr<AwakeController> keepAwake = std::make_shared<AwakeController>(
        scheduler, clock, powerAssertionFactory(assertions), running);
    std::shared_ptr<InProcessBluetoothCenter> bluetooth =
        std::make_shared<InProcessBluetoothCenter>();
    InProcessMediaPlayers players;
    InProcessAudioDevices sound;
    InProcessAudioDevices audio;
    std::shared_ptr<InProcessMediaKeySource> keys = std::make_shared<InProcessMediaKeySource>();
    std::shared_ptr<InProcessLocationService> location =
        std::make_shared<InProcessLocationService>();
    std::shared_ptr<InProcessWeatherService> weather = std::make_shared<InProcessWeatherService>();
    // Removed with its files when the rig goes, which is after the coordinator and its modules.
    QTemporaryDir folder;
    // Last, so it is destroyed first, while the fakes that its modules refer to are still alive.
    std::unique_ptr<NotchCoordinator> coordinator;
};

// A track in the middle of playing: 62 s of 241 s, or 1:02 of 4:01.
MediaPlayerState playing(const QString& title, const QString& artist) {
    MediaPlayerState state;
    state.status = MediaPlaybackStatus::playing;
    state.title = title;
    state.artists = QStringList{artist};
    state.positionMicroseconds = 62'000'000;
    state.lengthMicroseconds = 241'000'000;
    return state;
}

// The texts a view draws, each as it is drawn in its width (the last line of a cut text ends
// in an ellipsis).
QStringList drawnTexts(const QWidget& view) {
    // Collects only NotchText descendants that are not hidden inside the view, whether or not the
    // view itself is on screen. Wrapped lines are joined with a space, so a text on two lines
    // comes back as one string.
    QStringList texts;
    for (const NotchText* text : view.findChildren<NotchText*>()) {
        if (text->isVisibleTo(&view)) {
            texts.append(text->drawnLines().join(QLatin1Char(' ')));
        }
    }
    return texts;
}

} // namespace

// Every band module switched on, each with something to show: the now-playing row with its
// three buttons, the timer's stop button and chips, the shelf strip, the system display's notice,
// the weather row and the keep-awake row, on each tab.
TEST(NotchBandModulesTest, EveryBandModuleOnShowsInTheRow) {
    // The player, the audio device, the key failure and the adapter are in place before the
    // modules are switched on, so the modules meet them at their start.
    BandModules rig;
    rig.players.setPlayer(QStringLiteral("org.mpris.MediaPlayer2.spotify"),
                          playing(QStringLiteral("Gece Yürüyüşü"), QStringLiteral("Kerem Görsev")));
    rig.audio.setDevice(AudioScope::output, AudioDeviceState{});
    rig.keys->setFailure(MediaKeyFailure::notPermitted);
    // With a controller present, Bluetooth has no reason to give, and the row is expected to leave
    // it out below.
    rig.bluetooth->setAdapters(
        {BluetoothAdapter{QStringLiteral("/org/bluez/hci0"), QStringLiteral("00:1A:7D:DA:71:13"),
                          QStringLiteral("hci0"), true}});
    rig.switchOnEveryModule();
    // The location is answered before the weather. Either assertion stops the test here if the
    // fake does not accept the answer, rather than failing later on a missing view.
    ASSERT_TRUE(rig.location->answer(GeoLocation{41.0, 29.0}));
    ASSERT_TRUE(rig.weather->answer(CurrentWeather{{18.4, Temperature::Unit::celsius},
                                                   QStringLiteral("cloud.sun.fill"),
                                                   QStringLiteral("Parçalı bulutlu")}));
    // Far from running out during the test: the settles that follow advance 1.5 s once and 3 s for
    // each of the three tabs, 10.5 s of 1500.
    rig.module<TimerModule>("timer").startMinutes(25);
    QStringList files;
    for (const char* name : {"rapor.pdf", "sunum.key"}) {
        QFile file(rig.folder.filePath(QString::fromLatin1(name)));
        // Opening for writing creates an empty file, so the shelf is given URLs of files that
        // exist. Each is closed when the loop body ends.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        files.append(file.fileName());
    }
    rig.module<ShelfModule>("shelf").add(
        {QUrl::fromLocalFile(files.at(0)), QUrl::fromLocalFile(files.at(1))});
    rig.settle();

    for (const NotchTab tab : {NotchTab::tools, NotchTab::meeting, NotchTab::today}) {
        const QString tabName = QString::fromLatin1(EnumCases<NotchTab>::raw(tab).data());
        SCOPED_TRACE(tabName.toStdString());
        NotchBandRow* row = rig.expand(tab);
        ASSERT_NE(row, nullptr);
        const QStringList shown = row->shownModuleIDs();
        for (const char* id : {"nowplaying", "awake", "timer", "shelf", "weather", "systemhud"}) {
            EXPECT_TRUE(shown.contains(QString::fromLatin1(id)))
                << id << " in " << shown.join(u',').toStdString();
        }
        EXPECT_FALSE(shown.contains(QStringLiteral("bluetooth"))) << "it has a controller";
        // The now-playing row's three buttons, the timer's stop button.
        QWidget* nowPlaying = row->view(QStringLiteral("nowplaying"));
        ASSERT_NE(nowPlaying, nullptr);
        EXPECT_EQ(nowPlaying->findChildren<NotchIconButton*>().size(), 3);
        EXPECT_TRUE(drawnTexts(*nowPlaying).contains(QStringLiteral("Gece Yürüyüşü")));
        // Every view lies inside the notch it grew.
        const QRect notch(QPoint(0, 0), rig.coordinator->controller().currentSize().toSize());
        for (QWidget* view : row->views()) {
            // A view that shows nothing has no width and no place to check.
            if (view->width() > 0) {
                // Views are placed relative to the row, so their position is mapped to the content
                // view before it is compared with the notch, whose rectangle starts at (0, 0).
                const QRect inSurface(
                    view->mapTo(rig.coordinator->surface()->root()->contentView(), QPoint(0, 0)),
                    view->size());
                EXPECT_TRUE(notch.contains(inSurface)) << view->objectName().toStdString();
            }
        }
        // The height is the tab's own on a screen 1512 wide plus the whole row: a tab of 266 with
        // a row of 60 gives 326. This holds only while the screen has room for the full row, since
        // the notch grows by no more than that room.
        EXPECT_EQ(rig.coordinator->controller().currentSize().height(),
                  expandedNotchSize(tab, 1512).height() + row->reportedHeight());
        rig.picture(QStringLiteral("notch-expanded-band-row-") + tabName);
        // Back to calm, so the next tab is opened from a closed notch and not switched to inside
        // an open one.
        rig.coordinator->controller().setState(NotchState::calm);
        rig.settle();
    }
}

// A module switched on that can show nothing says why, in full, where the user looks: the
// weather without a location or a network, Bluetooth without a controller.
TEST(NotchBandModulesTest, AModuleThatCanShowNothingSaysWhyInFull) {
    using Kind = WeatherModule::Unavailability::Kind;
    struct Case {
        const char* name;
        // Runs once the modules are on. An ASSERT inside it leaves only the lambda, so the case
        // goes on to its later checks even after a failed one.
        std::function<void(BandModules&)> arrange;
        const char* module;
        QString reason;
    };
    const Case cases[] = {
        {"weather without a location",
         [](BandModules& rig) {
             ASSERT_TRUE(rig.location->answer(
                 std::unexpected(WeatherError{WeatherError::Kind::locationUnavailable, {}})));
         },
         "weather", WeatherModule::Unavailability{Kind::locationUnavailable, {}}.message()},
        {"weather refused a location",
         [](BandModules& rig) {
             ASSERT_TRUE(rig.location->answer(
                 std::unexpected(WeatherError{WeatherError::Kind::locationDenied, {}})));
         },
         "weather", WeatherModule::Unavailability{Kind::locationDenied, {}}.message()},
        {"weather without a network",
         [](BandModules& rig) {
             // The network failure belongs to the weather request, so this case needs a location
             // that succeeds first.
             ASSERT_TRUE(rig.location->answer(GeoLocation{41.0, 29.0}));
             ASSERT_TRUE(rig.weather->answer(
                 std::unexpected(WeatherError{WeatherError::Kind::network, {}})));
         },
         "weather", WeatherModule::Unavailability{Kind::network, {}}.message()},
        {"weather from a desktop that does not know Orvel",
         [](BandModules& rig) {
             // An error of kind other is expected to appear as unknown with its detail text kept,
             // so the expected message is built from the same text.
             ASSERT_TRUE(rig.location->answer(std::unexpected(WeatherError{
                 WeatherError::Kind::other,
                 QStringLiteral("GeoClue: uygulama kimliği tanınmıyor (org.freedesktop.GeoClue2 "
                                "AccessDenied)")})));
         },
         "weather",
         WeatherModule::Unavailability{
             Kind::unknown,
             QStringLiteral("GeoClue: uygulama kimliği tanınmıyor (org.freedesktop.GeoClue2 "
                            "AccessDenied)")}
             .message()},
        {"Bluetooth without a controller", [](BandModules&) {}, "bluetooth",
         BluetoothModule::message(BluetoothModule::Unavailability::noController)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // A new rig for each case, so an answer given in one does not reach the next. The
        // Bluetooth case arranges nothing, because a new rig has no adapter set.
        BandModules rig;
        rig.switchOnEveryModule();
        each.arrange(rig);
        rig.settle();
        NotchBandRow* row = rig.expand(NotchTab::meeting);
        ASSERT_NE(row, nullptr);
        const QString id = QString::fromLatin1(each.module);
        // Being among the shown modules is the first thing asked, since a module whose view shows
        // nothing is left out of this list.
        ASSERT_TRUE(row->shownModuleIDs().contains(id))
            << row->shownModuleIDs().join(u',').toStdString();
        QWidget* view = row->view(id);
        ASSERT_NE(view, nullptr);
        // The whole reason is drawn, on as many lines as it takes, none of it cut.
        const QStringList drawn = drawnTexts(*view);
        // Runs of white space are collapsed on both sides, so a reason compares equal however its
        // lines were broken and joined.
        QString simplified = each.reason;
        simplified = simplified.simplified();
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const QString& text) {
            return text.simplified() == simplified;
        })) << drawn.join(u'|').toStdString();
        // Looks for the ellipsis in all the view's texts, not only in the reason. A message that
        // contained one itself would fail here too.
        for (const QString& text : drawn) {
            EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
        }
        EXPECT_GT(view->height(), 0);
    }
    // One picture of the reasons, for a person to read.
    BandModules rig;
    // Media keys that are unavailable, no Bluetooth adapter and no location: three modules have a
    // reason to give in the same row.
    rig.keys->setFailure(MediaKeyFailure::unavailable);
    rig.switchOnEveryModule();
    ASSERT_TRUE(rig.location->answer(
        std::unexpected(WeatherError{WeatherError::Kind::locationUnavailable, {}})));
    rig.settle();
    ASSERT_NE(rig.expand(NotchTab::meeting), nullptr);
    rig.picture(QStringLiteral("notch-expanded-band-row-reasons"));
}
