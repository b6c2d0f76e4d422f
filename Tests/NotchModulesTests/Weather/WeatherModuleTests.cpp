/*
 * Drives the weather module through its passes without a network, a real clock or a real location.
 * A pass asks for the location, then for the weather, and then schedules the next one; the tests
 * answer each request by hand and advance a virtual scheduler to reach the next pass. The wall
 * clock is a separate value that a test moves itself, which matters wherever the age of a reading
 * counts. From the same state come the glyph, the band for a marked change and the expanded row,
 * which are checked by text, colour and pixels.
 */
#include "NotchModules/Weather/WeatherModule.h"

#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/Usage.h"
#include "Platform/Weather/InProcessWeatherService.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;
using Kind = WeatherModule::Unavailability::Kind;
using State = WeatherModule::State;

namespace {

// The defaults let a test that is only about temperature leave out the symbol and the words.
CurrentWeather weather(double celsius, const char* symbol = "cloud.sun.fill",
                       const char* words = "Parçalı bulutlu") {
    return {
        {celsius, Temperature::Unit::celsius}, QString::fromUtf8(symbol), QString::fromUtf8(words)};
}

// The module over a location and a weather service answered by hand, on virtual time.
class Weather : public ::testing::Test {
protected:
    // The module gets a clock that returns the member now, so changing that member changes the
    // time at once. Advancing the scheduler does not touch it.
    Weather()
        : module(location, service, scheduler, [this] { return now; }) {}

    // Answers the location and then the weather of the pass that waits.
    void answer(std::expected<CurrentWeather, WeatherError> result) {
        // The order matters: the weather is requested only once the location is known, so the
        // service has nothing to answer before that. A failed ASSERT here ends this helper and not
        // the test.
        ASSERT_TRUE(location->answer(GeoLocation{41.0, 29.0}));
        ASSERT_TRUE(service->answer(std::move(result)));
    }

    // Only the kind is compared, so a test does not depend on the detail text; no failure gives an
    // empty value.
    [[nodiscard]] std::optional<Kind> unavailability() const {
        const auto& state = module.state();
        return state.unavailability ? std::optional<Kind>(state.unavailability->kind)
                                    : std::nullopt;
    }

    ManualScheduler scheduler;
    Date now{800'000'000};
    std::shared_ptr<InProcessLocationService> location =
        std::make_shared<InProcessLocationService>();
    std::shared_ptr<InProcessWeatherService> service = std::make_shared<InProcessWeatherService>();
    // Declared last because it is built from the members above. It is also destroyed first, while
    // the scheduler and both services still exist.
    WeatherModule module;
};

QImage render(QWidget& view, QSize size, const QString& name) {
    view.resize(size);
    view.show();
    // Layout requests run as the event loop would run them before the next paint.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Drawn at double density, so a point of the view covers 2 by 2 pixels; the pixel checks below
    // rely on this factor.
    QImage image(size * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    QPainter painter(&image);
    // Only the children are drawn, so the black fill stays as the background against which
    // brightness is measured.
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/weather-renders");
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
    return image;
}

// The texts a person would see: views keep the widgets of what they do not show, hidden.
QStringList texts(QWidget& view) {
    QStringList found;
    for (const NotchText* text : view.findChildren<NotchText*>()) {
        if (text->isVisibleTo(&view)) {
            found << text->text();
        }
    }
    return found;
}

} // namespace

TEST(WeatherValues, TemperatureTextRoundsHalvesAwayInCelsius) {
    struct Case {
        Temperature temperature;
        const char* text;
    };
    // Halves round away from zero, so 21.5 gives 22 and -2.5 gives -3, and -0.4 becomes 0 without
    // a minus sign. Other units are converted first: 70 °F is 21.1 °C and 273.15 K is 0 °C. A
    // value that is no number or absurdly large gives dashes.
    const Case cases[] = {
        {{21.5, Temperature::Unit::celsius}, "22°"},
        {{-0.4, Temperature::Unit::celsius}, "0°"},
        {{-2.5, Temperature::Unit::celsius}, "-3°"},
        {{70, Temperature::Unit::fahrenheit}, "21°"},
        {{273.15, Temperature::Unit::kelvin}, "0°"},
        {{std::nan(""), Temperature::Unit::celsius}, "--°"},
        {{1e300, Temperature::Unit::celsius}, "--°"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(WeatherModule::temperatureText(each.temperature), QString::fromUtf8(each.text))
            << each.text;
    }
}

TEST(WeatherValues, SignificantChangeStalenessAndClassification) {
    const Temperature twenty{20, Temperature::Unit::celsius};
    // Without an earlier temperature there is nothing to compare with, so the first reading is no
    // change.
    EXPECT_FALSE(WeatherModule::isSignificantChange(std::nullopt, twenty, 5));
    EXPECT_TRUE(
        WeatherModule::isSignificantChange(Temperature{25, Temperature::Unit::celsius}, twenty, 5))
        << "exactly 5 counts";
    EXPECT_FALSE(WeatherModule::isSignificantChange(Temperature{24.9, Temperature::Unit::celsius},
                                                    twenty, 5));
    // The units differ on purpose: 59 °F is (59 - 32) / 1.8 = 15 °C, exactly 5 away. Comparing the
    // bare numbers would give 39.
    EXPECT_TRUE(WeatherModule::isSignificantChange(Temperature{59, Temperature::Unit::fahrenheit},
                                                   twenty, 5))
        << "15 °C against 20 °C";

    const WeatherModule::Reading reading{twenty, {}, {}, Date(1000)};
    // The limit itself is already stale: 5399 seconds of age are fresh, 5400 are not.
    EXPECT_FALSE(WeatherModule::isStale(reading, Date(1000 + 5399), 5400));
    EXPECT_TRUE(WeatherModule::isStale(reading, Date(1000 + 5400), 5400));

    struct Case {
        WeatherError error;
        std::optional<WeatherModule::Unavailability> expected;
    };
    // A cancelled request is no failure to show, so it maps to nothing. The detail text is kept
    // only for the unknown kind and dropped for the network.
    const Case cases[] = {
        {{WeatherError::Kind::network, QStringLiteral("refused")}, {{Kind::network, {}}}},
        {{WeatherError::Kind::locationDenied, {}}, {{Kind::locationDenied, {}}}},
        {{WeatherError::Kind::locationUnavailable, {}}, {{Kind::locationUnavailable, {}}}},
        {{WeatherError::Kind::cancelled, {}}, std::nullopt},
        {{WeatherError::Kind::other, QStringLiteral("x")}, {{Kind::unknown, QStringLiteral("x")}}},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(WeatherModule::classify(each.error), each.expected)
            << static_cast<int>(each.error.kind);
    }
    EXPECT_EQ(
        (WeatherModule::Unavailability{Kind::unknown, QStringLiteral("zaman aşımı")}).message(),
        QStringLiteral("Hava durumu alınamadı: zaman aşımı"));
}

TEST_F(Weather, TheLoopRefreshesAtOnceThenFifteenMinutesAfterEachPass) {
    module.activate();
    // A second activation must not start a second loop, which would double the requests.
    module.activate();
    EXPECT_EQ(location->requestCount(), 1) << "one loop, its first pass at once";
    EXPECT_EQ(module.state().kind, State::Kind::loading);
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "the next pass waits for this one";

    // Moves the clock between the request and the answer, so the check on measuredAt shows that a
    // reading is stamped when it arrives.
    now = now + 2;
    answer(weather(21.5));
    EXPECT_EQ(module.state(), State::ready(*module.lastReading()));
    EXPECT_EQ(module.lastReading()->measuredAt, now);
    EXPECT_EQ(module.glyph(), (NotchGlyph{QStringLiteral("weather"), NotchPriority::ambient,
                                          NotchGlyph::Side::leading}));
    EXPECT_FALSE(module.pendingEvent()) << "the first reading is the baseline";
    // The next pass, and the moment the glyph dims.
    ASSERT_EQ(scheduler.pendingTasks().size(), 2u);
    // Virtual time is still zero, so the deadline equals the interval itself.
    EXPECT_EQ(scheduler.pendingTasks().front().deadline, WeatherModule::refreshInterval);
    EXPECT_EQ(scheduler.pendingTasks().front().tolerance, WeatherModule::refreshTolerance);
    EXPECT_EQ(scheduler.pendingTasks().back().deadline, module.stalenessThreshold());

    // Reaches the deadline exactly, which starts the second pass and leaves it waiting for its
    // location.
    scheduler.advance(WeatherModule::refreshInterval);
    EXPECT_EQ(location->requestCount(), 2);
    EXPECT_EQ(module.state().kind, State::Kind::ready) << "no loading once a reading exists";
}

TEST_F(Weather, TheBandFollowsTheLastAnnouncedTemperature) {
    module.activate();
    // Answers the waiting pass and notes whether it raised the band, then advances by a whole
    // interval. That ends the band and starts the next pass, so the following call finds a request
    // to answer.
    const auto pass = [&](double celsius) {
        answer(weather(celsius));
        const bool announced = module.pendingEvent().has_value();
        scheduler.advance(WeatherModule::refreshInterval); // the band's 3 s pass on the way
        EXPECT_FALSE(module.pendingEvent());
        return announced;
    };
    // Traced against the last announced value: 20 sets the baseline, and 23 is 3 away and silent.
    // 25 is only 2 from the previous reading but 5 from 20, so it is announced and becomes the
    // baseline. 21 is then 4 away and silent, and 20 is 5 away and announced.
    EXPECT_FALSE(pass(20));
    EXPECT_FALSE(pass(23));
    EXPECT_TRUE(pass(25)) << "a drift of 5 °C over two passes";
    EXPECT_FALSE(pass(21));
    EXPECT_TRUE(pass(20));

    answer(weather(30));
    EXPECT_EQ(module.pendingEvent(),
              (NotchEvent{QStringLiteral("weather.change"), NotchPriority::ambient, 3.0}));
    // The band lasts 3 seconds: it is still up at 2.9 and gone once the remaining 0.1 has passed.
    scheduler.advance(2.9);
    EXPECT_TRUE(module.pendingEvent());
    scheduler.advance(0.1);
    EXPECT_FALSE(module.pendingEvent());
}

TEST_F(Weather, FailuresShowTheirReasonWhileTheOldReadingStays) {
    module.activate();
    answer(weather(18));
    // Starts the second pass, whose location request the first case below answers.
    scheduler.advance(WeatherModule::refreshInterval);

    struct Case {
        WeatherError error;
        // Tells which of the two requests fails. A failure at the location ends the pass before
        // the weather is asked for, so the service must not be answered then.
        bool atLocation;
        Kind shown;
    };
    const Case cases[] = {
        {{WeatherError::Kind::locationUnavailable, {}}, true, Kind::locationUnavailable},
        {{WeatherError::Kind::locationDenied, {}}, true, Kind::locationDenied},
        {{WeatherError::Kind::network, {}}, false, Kind::network},
        {{WeatherError::Kind::other, QStringLiteral("bozuk")}, false, Kind::unknown},
    };
    for (const Case& each : cases) {
        if (each.atLocation) {
            ASSERT_TRUE(location->answer(std::unexpected(each.error)));
        } else {
            answer(std::unexpected(each.error));
        }
        EXPECT_EQ(unavailability(), each.shown);
        // The reading of 18 from the first pass outlives each failure in turn, and the glyph stays
        // with it.
        EXPECT_EQ(module.lastReading()->temperature.value, 18) << "kept";
        EXPECT_TRUE(module.glyph());
        // A failed pass schedules the next one just as a successful one does; without that the
        // next case would have no request to answer.
        scheduler.advance(WeatherModule::refreshInterval);
    }
}

TEST_F(Weather, PermissionStatesAskOrExplainWithoutALocationRequest) {
    // Set before activation, because the first pass runs at once and reads the permission.
    location->setAuthorization(LocationAuthorization::notDetermined);
    module.activate();
    EXPECT_EQ(unavailability(), Kind::locationNotDetermined);
    // The pass asks for permission instead of asking for a location, and ends there.
    EXPECT_EQ(location->authorizationRequests(), 1);
    EXPECT_EQ(location->requestCount(), 0);

    location->setAuthorization(LocationAuthorization::denied);
    // The loop keeps running without permission, which is how a later change gets noticed.
    scheduler.advance(WeatherModule::refreshInterval);
    EXPECT_EQ(unavailability(), Kind::locationDenied);
    EXPECT_EQ(location->requestCount(), 0);

    location->setAuthorization(LocationAuthorization::authorized);
    scheduler.advance(WeatherModule::refreshInterval);
    EXPECT_EQ(location->requestCount(), 1) << "the user's answer is seen at the next pass";
}

TEST_F(Weather, SwitchingOffEndsTheWaitAndDropsLateAnswers) {
    module.activate();
    answer(weather(10));
    scheduler.advance(WeatherModule::refreshInterval);
    ASSERT_TRUE(location->answer(GeoLocation{41, 29})); // the weather request is under way

    module.deactivate();
    // Back to the default state, although the last reading is kept for the next activation.
    EXPECT_EQ(module.state(), State{});
    EXPECT_FALSE(module.pendingEvent());
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // The service answers after the switch-off: nothing of it shows.
    ASSERT_TRUE(service->answer(weather(30)));
    EXPECT_EQ(module.lastReading()->temperature.value, 10);
    EXPECT_EQ(module.state(), State{});
    EXPECT_FALSE(module.pendingEvent());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no loop started by the late answer";

    // A location wait is cancelled without a message.
    module.activate();
    EXPECT_TRUE(location->isWaiting());
    module.deactivate();
    // Switching off during the first half of a pass withdraws the location request itself, and no
    // failure is left in the state.
    EXPECT_FALSE(location->isWaiting());
    EXPECT_EQ(module.state(), State{});

    // Switched on again, the old reading is back at once and the next pass measures anew.
    module.activate();
    // The glyph is there before this pass gets an answer, so it can only come from the reading of
    // 10 that was kept.
    EXPECT_TRUE(module.glyph());
    answer(weather(16));
    EXPECT_TRUE(module.pendingEvent()) << "the baseline survived: 10 → 16";
}

namespace {

// Records the events in order instead of sending them, so a test can count one kind.
class CountingUsage final : public UsageReporting {
public:
    void send(UsageEvent event) override { events.append(event); }
    QList<UsageEvent> events;
};

} // namespace

// The reading row counts as viewed once each time the expanded view is shown, however often the
// module's changes bring it up to date meanwhile.
TEST_F(Weather, TheReadingCountsAsViewedOncePerShowing) {
    // Shared with the reporter slot, so the test can still read the list after handing the object
    // over.
    auto usage = std::make_shared<CountingUsage>();
    Usage::setReporter(usage);
    // Counts afresh at each call, so the checks below see the total so far.
    const auto viewed = [&] {
        return static_cast<int>(usage->events.count(UsageEvent::weatherViewed));
    };
    module.activate();
    {
        // The block limits the life of the first view, so it is gone before the second one is
        // made.
        std::unique_ptr<QWidget> shown(module.expandedView(nullptr));
        EXPECT_EQ(viewed(), 0) << "nothing measured yet";
        answer(weather(12));
        // The view existed before the reading did, so it is counted when the first reading fills
        // the row and not when the view is made.
        EXPECT_EQ(viewed(), 1);
        // A fresh reading, a failure and the glyph's dimming each change the row.
        scheduler.advance(WeatherModule::refreshInterval);
        answer(weather(13));
        scheduler.advance(WeatherModule::refreshInterval);
        answer(std::unexpected(WeatherError{WeatherError::Kind::other, QStringLiteral("x")}));
        scheduler.advance(WeatherModule::refreshInterval);
        answer(weather(14));
        EXPECT_EQ(viewed(), 1) << "one showing";
    }
    std::unique_ptr<QWidget> again(module.expandedView(nullptr));
    // A reading already exists here, so the new view counts at once.
    EXPECT_EQ(viewed(), 2) << "shown again";
    // The reporter is static and would outlast this test, so it is taken out again.
    Usage::setReporter(nullptr);
}

TEST_F(Weather, ThePanesAsShown) {
    // All three views are made before activation, so what they show later must come from following
    // the module.
    std::unique_ptr<QWidget> expanded(module.expandedView(nullptr));
    std::unique_ptr<QWidget> glyph(module.glyphView(nullptr));
    std::unique_ptr<QWidget> band(module.eventView(nullptr));
    const auto expandedContent = [&] { return expanded.get(); };

    module.activate();
    EXPECT_TRUE(texts(*expandedContent()).contains(QStringLiteral("Ölçüm bekleniyor")));
    render(*expanded, QSize(220, 50), QStringLiteral("expanded-waiting"));

    answer(weather(21.5, "cloud.rain.fill", "Yağmurlu"));
    EXPECT_EQ(texts(*expandedContent()),
              (QStringList{QStringLiteral("22°"), QStringLiteral("Yağmurlu")}));
    render(*expanded, QSize(220, 60), QStringLiteral("expanded-reading"));
    render(*band, QSize(220, 24), QStringLiteral("band"));
    const QImage fresh = render(*glyph, QSize(40, 14), QStringLiteral("glyph"));

    // Old readings are dimmed, not dropped.
    now = now + 5400;
    scheduler.advance(WeatherModule::refreshInterval);
    answer(std::unexpected(WeatherError{WeatherError::Kind::network, {}}));
    EXPECT_TRUE(
        texts(*expandedContent()).contains(QStringLiteral("Hava durumu sunucusuna ulaşılamadı.")));
    render(*expanded, QSize(220, 60), QStringLiteral("expanded-failure"));
    const QImage stale = render(*glyph, QSize(40, 14), QStringLiteral("glyph-stale"));
    // The highest grey level in the picture. Over black, white text that is partly transparent
    // cannot reach full brightness, so the peak tells a fresh glyph from a dimmed one whatever its
    // shape.
    const auto brightest = [](const QImage& image) {
        int best = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                best = std::max(best, qGray(image.pixel(x, y)));
            }
        }
        return best;
    };
    // The two limits lie well apart, which leaves room for the smoothing of small glyphs.
    EXPECT_GT(brightest(fresh), 230);
    EXPECT_LT(brightest(stale), 180);
}

TEST(WeatherSymbols, EveryConditionSymbolIsDrawn) {
    QWidget sheet;
    auto* row = new QHBoxLayout(&sheet);
    for (const char* name : {"sun.max.fill", "moon.fill", "cloud.sun.fill", "cloud.moon.fill",
                             "cloud.fill", "cloud.fog.fill", "cloud.drizzle.fill",
                             "cloud.rain.fill", "cloud.snow.fill", "cloud.bolt.rain.fill"}) {
        // The sheet is the parent and deletes the symbols, so the plain new needs no delete.
        row->addWidget(new NotchSymbol(QString::fromLatin1(name), 22, Qt::white,
                                       OvSymbolWeight::regular, &sheet));
    }
    // Rendering also shows the sheet and runs its layout, and the geometry read below is only
    // valid after that.
    const QImage image = render(sheet, QSize(420, 40), QStringLiteral("symbols"));
    // Each symbol in its own column has white in it.
    for (const NotchSymbol* symbol : sheet.findChildren<NotchSymbol*>()) {
        const QRect area = symbol->geometry();
        bool drawn = false;
        // The geometry is in the view's points and the image has two pixels for each, hence the
        // factor of 2. Both loops stop at the first bright pixel.
        for (int y = area.top() * 2; y < area.bottom() * 2 && !drawn; ++y) {
            for (int x = area.left() * 2; x < area.right() * 2 && !drawn; ++x) {
                drawn = qGray(image.pixel(x, y)) > 200;
            }
        }
        EXPECT_TRUE(drawn) << symbol->name().toStdString();
    }
}

TEST_F(Weather, TheGlyphDimsWithAgeAlsoWhenNothingElseChanges) {
    module.activate();
    answer(weather(12));
    std::unique_ptr<QWidget> glyph(module.glyphView(nullptr));
    // Reads the colour from the widget on each call, so the later check sees the present one and
    // not a copy from the start.
    const auto color = [&] { return glyph->findChildren<NotchText*>().value(0)->color(); };
    EXPECT_EQ(color(), QColor(Qt::white));
    // Both clocks have to move: the wall clock makes the reading old, and the scheduler fires the
    // task that dims the glyph. The passes falling due meanwhile get no answer, so no new reading
    // or failure can cause the change.
    now = now + module.stalenessThreshold();
    scheduler.advance(module.stalenessThreshold());
    // Dimming shows as transparency, so a lower alpha is enough to prove it.
    EXPECT_LT(color().alpha(), 255) << "stale";
}
