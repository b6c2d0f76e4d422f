/*
 * Turns a location fix and a weather request into the reading that the notch's views show. A loop
 * pass goes through refresh: permission, location, weather, then the stored reading, the state and
 * perhaps a band. The next pass is scheduled only once this one reports that it is done. Answers
 * come back through callbacks, so m_generation ties them to the active period that asked, and late
 * ones are dropped. The last reading is kept apart from the state, which lets the glyph go on
 * showing it while the state names a failure.
 */
#include "NotchModules/Weather/WeatherModule.h"

#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"

#include <QPointer>

#include <cmath>
#include <limits>

namespace orvel {

// Only `unknown` puts `detail` into its text; the other kinds have fixed sentences, which is why
// equality ignores their detail.
QString WeatherModule::Unavailability::message() const {
    switch (kind) {
    case Kind::missingEntitlement:
        return localized(module,
                         QStringLiteral("Hava durumu için bir hava durumu servisi gerekiyor; bu "
                                        "kurulumda yapılandırılmış bir servis yok."));
    case Kind::missingUsageDescription:
        return localized(
            module, QStringLiteral("Konum istenemiyor: konum servisi (GeoClue) Orvel'u tanımıyor, "
                                   "masaüstü dosyası kurulu değil. Bu bir kurulum eksiği; izin "
                                   "vererek düzeltilemez."));
    case Kind::locationNotDetermined:
        return localized(
            module,
            QStringLiteral("Konum izni bekleniyor. Sorulduğunda izin verirsen hava durumu gelir."));
    case Kind::locationDenied:
        return localized(module, QStringLiteral("Konum izni verilmedi. Masaüstünün gizlilik "
                                                "ayarlarından konum servislerini açıp Orvel'a izin "
                                                "verebilirsin."));
    case Kind::locationUnavailable:
        return localized(module, QStringLiteral("Konum saptanamadı. Konum servisi (GeoClue) kurulu "
                                                "ya da açık olmayabilir."));
    case Kind::network:
        return localized(module, QStringLiteral("Hava durumu sunucusuna ulaşılamadı."));
    case Kind::unknown:
        return localizedFormat(module, QStringLiteral("Hava durumu alınamadı: %@"), {detail});
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind lacks its text.
    return {};
}

// The scheduler is held by reference and must outlive the module. The display name is localized
// once, here.
WeatherModule::WeatherModule(std::shared_ptr<LocationService> location,
                             std::shared_ptr<WeatherService> weather, Scheduler& scheduler,
                             std::function<Date()> now, QObject* parent)
    : NotchModule(false, parent)
    , m_location(std::move(location))
    , m_weather(std::move(weather))
    , m_scheduler(scheduler)
    , m_now(std::move(now))
    , m_displayName(localized(module, QStringLiteral("Hava durumu"))) {}

// QPointer turns null only in QObject's destructor, so an answer delivered from within cancel()
// would still find the module. The raised generation makes refresh drop it.
WeatherModule::~WeatherModule() {
    ++m_generation;
    if (m_active) {
        m_location->cancel();
    }
}

// MARK: lifecycle

void WeatherModule::activate() {
    // A second activation would raise the generation, drop the answer under way and begin another
    // pass.
    if (m_active) {
        return;
    }
    m_active = true;
    ++m_generation;
    // A reading from an earlier active period survives deactivate and may still have to age. The
    // check needs m_active, so it comes after that is set.
    scheduleStaleCheck();
    runLoopPass();
}

void WeatherModule::deactivate() {
    // Cleared before cancel() below, so that an answer arriving during the call counts as out of
    // date.
    const bool wasActive = std::exchange(m_active, false);
    ++m_generation;
    m_loop.cancel();
    m_eventClear.cancel();
    m_staleCheck.cancel();
    if (wasActive) {
        m_location->cancel();
    }
    // Back to idle with no band. m_lastReading and m_lastAnnounced stay, so the next activation
    // starts from the old reading and compares with the old temperature.
    setState(State{});
    setPendingEvent(std::nullopt);
}

// A dropped answer never calls the callback, so the loop of an ended period stops by itself. With
// a refresh that takes 4 s, the next one is set for 904 s after this one began, before tolerance.
void WeatherModule::runLoopPass() {
    const quint64 generation = m_generation;
    refresh([this, generation] {
        if (m_active && generation == m_generation) {
            // The next pass counts from the end of this one.
            m_loop =
                m_scheduler.schedule(refreshInterval, refreshTolerance, [this] { runLoopPass(); });
        }
    });
}

// The empty callback leaves the loop's own schedule as it was.
void WeatherModule::refreshNow() {
    if (m_active) {
        refresh([] {});
    }
}

void WeatherModule::requestLocationPermission() {
    m_location->requestAuthorization();
}

// `done` runs before the return when permission is missing, otherwise after the answers; it does
// not run for a dropped answer.
void WeatherModule::refresh(std::function<void()> done) {
    switch (m_location->authorization()) {
    case LocationAuthorization::notDetermined:
        setState(State::unavailable({Unavailability::Kind::locationNotDetermined, {}}));
        // The request is not waited for: the pass ends here, and a permission given later is seen
        // by the next refresh.
        m_location->requestAuthorization();
        done();
        return;
    case LocationAuthorization::denied:
        setState(State::unavailable({Unavailability::Kind::locationDenied, {}}));
        done();
        return;
    case LocationAuthorization::authorized:
        break;
    }
    // Only a module without a reading shows loading. Later refreshes keep the present state until
    // their answer comes, so the row does not flicker.
    if (!m_lastReading) {
        setState(State{State::Kind::loading, std::nullopt, std::nullopt});
    }
    const quint64 generation = m_generation;
    QPointer<WeatherModule> self(this);
    // `self` is tested first, as the members cannot be read once the module is gone.
    const auto current = [self, generation] {
        return self && self->m_active && self->m_generation == generation;
    };
    // A cancellation has no reason to show and leaves the state alone. Callers check current()
    // first, so `self` is set.
    const auto fail = [self](const WeatherError& error) {
        if (const auto why = classify(error)) {
            self->setState(State::unavailable(*why));
        }
    };
    // The callbacks copy `self`, `current`, `fail` and `done`, because they may run after refresh
    // has returned.
    m_location->currentLocation([=](std::expected<GeoLocation, WeatherError> location) {
        if (!current()) {
            return; // switched off meanwhile: the answer is dropped
        }
        if (!location) {
            fail(location.error());
            done();
            return;
        }
        self->m_weather->currentWeather(
            *location, [=](std::expected<CurrentWeather, WeatherError> weather) {
                // Checked again, since the module may have been switched off between the two
                // answers.
                if (!current()) {
                    return;
                }
                if (!weather) {
                    fail(weather.error());
                    done();
                    return;
                }
                const Reading reading{weather->temperature, weather->symbolName,
                                      weather->conditionDescription, self->m_now()};
                // The reading is stored first, so that whoever is notified by the state or the
                // band already gets the new values from snapshot().
                self->setLastReading(reading);
                self->setState(State::ready(reading));
                self->announceIfSignificant(reading);
                done();
            });
    });
}

// MARK: announcements

void WeatherModule::announceIfSignificant(const Reading& reading) {
    // Compared with the last announced temperature, not the last reading, so slow drift adds up:
    // after 20°, readings of 22° and 24° stay quiet, and 25° shows the band and becomes the new
    // base.
    if (isSignificantChange(m_lastAnnounced, reading.temperature, m_significantChange)) {
        m_lastAnnounced = reading.temperature;
        const NotchEvent event{QStringLiteral("weather.change"), NotchPriority::ambient,
                               eventDuration};
        if (pendingEvent() == event) {
            setPendingEvent(std::nullopt); // shown anew, so the host restarts its time
        }
        setPendingEvent(event);
        m_eventClear = m_scheduler.after(eventDuration, [this] { setPendingEvent(std::nullopt); });
    } else if (!m_lastAnnounced) {
        // The first reading only sets the base; there is nothing yet to have changed from.
        m_lastAnnounced = reading.temperature;
    }
}

// MARK: values

std::optional<WeatherModule::Unavailability> WeatherModule::classify(const WeatherError& error) {
    switch (error.kind) {
    case WeatherError::Kind::network:
        return Unavailability{Unavailability::Kind::network, {}};
    case WeatherError::Kind::locationDenied:
        return Unavailability{Unavailability::Kind::locationDenied, {}};
    case WeatherError::Kind::locationUnavailable:
        return Unavailability{Unavailability::Kind::locationUnavailable, {}};
    case WeatherError::Kind::cancelled:
        return std::nullopt;
    case WeatherError::Kind::other:
        return Unavailability{Unavailability::Kind::unknown, error.description};
    }
    return Unavailability{Unavailability::Kind::unknown, error.description};
}

// Counts in both directions and includes the threshold: with 5, a move from 20 to 15 is
// significant, one from 20 to 24.9 is not.
bool WeatherModule::isSignificantChange(const std::optional<Temperature>& from,
                                        const Temperature& to, double threshold) {
    if (!from) {
        return false;
    }
    return std::abs(to.celsius() - from->celsius()) >= threshold;
}

QString WeatherModule::temperatureText(const Temperature& temperature) {
    const double celsius = temperature.celsius();
    // Tested before rounding, because lround has no defined result for a value it cannot
    // represent. Rounding to an integer also loses a negative zero: -0.4 gives "0°".
    if (!std::isfinite(celsius) || std::abs(celsius) > std::numeric_limits<int>::max()) {
        return QStringLiteral("--°");
    }
    return QString::number(std::lround(celsius)) + QStringLiteral("°");
}

// The threshold itself counts as stale, so the check that scheduleStaleCheck sets for that very
// moment finds the reading old.
bool WeatherModule::isStale(const Reading& reading, Date at, TimeInterval threshold) {
    return at - reading.measuredAt >= threshold;
}

void WeatherModule::setSignificantChangeThreshold(double celsius) {
    if (celsius != m_significantChange) {
        m_significantChange = celsius;
        notifyChanged();
    }
}

void WeatherModule::setStalenessThreshold(TimeInterval seconds) {
    if (seconds != m_staleness) {
        m_staleness = seconds;
        notifyChanged();
    }
}

void WeatherModule::setState(const State& state) {
    if (state != m_state) {
        m_state = state;
        notifyChanged();
    }
}

void WeatherModule::setLastReading(const Reading& reading) {
    setGlyph(
        NotchGlyph{QStringLiteral("weather"), NotchPriority::ambient, NotchGlyph::Side::leading});
    // measuredAt takes part in the comparison, so the same temperature measured later is still a
    // change.
    if (reading != m_lastReading) {
        m_lastReading = reading;
        notifyChanged();
    }
    scheduleStaleCheck();
}

void WeatherModule::scheduleStaleCheck() {
    m_staleCheck.cancel();
    if (!m_active || !m_lastReading) {
        return;
    }
    // The glyph dims once the reading has aged, also when nothing else changes by then.
    const TimeInterval age = m_now() - m_lastReading->measuredAt;
    // With the threshold at 5400 s, a reading 600 s old is checked in 4800 s. One already stale
    // needs no timer, as snapshot() works out its age at each call.
    if (age < m_staleness) {
        m_staleCheck = m_scheduler.after(m_staleness - age, [this] { notifyChanged(); });
    }
}

// MARK: views

WeatherSnapshot WeatherModule::snapshot() const {
    WeatherSnapshot snapshot;
    snapshot.displayName = m_displayName;
    if (m_lastReading) {
        snapshot.reading = WeatherSnapshot::Reading{
            m_lastReading->symbolName, temperatureText(m_lastReading->temperature),
            m_lastReading->conditionDescription, isStale(*m_lastReading, m_now(), m_staleness)};
    }
    // The last reading stays in the snapshot beside the reason; each view chooses which to show.
    if (m_state.kind == State::Kind::unavailable && m_state.unavailability) {
        snapshot.unavailable = m_state.unavailability->message();
        snapshot.offersLocationSettings =
            m_state.unavailability->kind == Unavailability::Kind::locationDenied &&
            static_cast<bool>(m_openLocationSettings);
    }
    return snapshot;
}

QWidget* WeatherModule::glyphView(QWidget* parent) {
    return following(new WeatherGlyphView(snapshot(), parent), [this] { return snapshot(); });
}

QWidget* WeatherModule::eventView(QWidget* parent) {
    return following(new WeatherEventView(snapshot(), parent), [this] { return snapshot(); });
}

QWidget* WeatherModule::expandedView(QWidget* parent) {
    // The view may outlive the module, hence the QPointer. The function is looked up at the click,
    // so one set after the view was made is used too.
    QPointer<WeatherModule> self(this);
    auto* view = new WeatherExpandedView(
        snapshot(),
        [self] {
            if (self && self->m_openLocationSettings) {
                self->m_openLocationSettings();
            }
        },
        parent);
    return following(view, [this] { return snapshot(); });
}

} // namespace orvel
