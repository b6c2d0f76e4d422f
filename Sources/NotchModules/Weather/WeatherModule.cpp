#include "NotchModules/Weather/WeatherModule.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/ModuleLiveView.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Usage.h"
#include "OrvelDesign/Typography.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

namespace orvel {

namespace {

const char* const module = "NotchModules";

QColor secondaryWhite() {
    return QColor(255, 255, 255, 140);
}

} // namespace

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
    return {};
}

WeatherModule::WeatherModule(std::shared_ptr<LocationService> location,
                             std::shared_ptr<WeatherService> weather, Scheduler& scheduler,
                             std::function<Date()> now, QObject* parent)
    : NotchModule(false, parent)
    , m_location(std::move(location))
    , m_weather(std::move(weather))
    , m_scheduler(scheduler)
    , m_now(std::move(now))
    , m_displayName(localized(module, QStringLiteral("Hava durumu"))) {}

WeatherModule::~WeatherModule() {
    ++m_generation;
    if (m_active) {
        m_location->cancel();
    }
}

// MARK: lifecycle

void WeatherModule::activate() {
    if (m_active) {
        return;
    }
    m_active = true;
    ++m_generation;
    scheduleStaleCheck();
    runLoopPass();
}

void WeatherModule::deactivate() {
    const bool wasActive = std::exchange(m_active, false);
    ++m_generation;
    m_loop.cancel();
    m_eventClear.cancel();
    m_staleCheck.cancel();
    if (wasActive) {
        m_location->cancel();
    }
    setState(State{});
    setPendingEvent(std::nullopt);
}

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

void WeatherModule::refreshNow() {
    if (m_active) {
        refresh([] {});
    }
}

void WeatherModule::requestLocationPermission() {
    m_location->requestAuthorization();
}

void WeatherModule::refresh(std::function<void()> done) {
    switch (m_location->authorization()) {
    case LocationAuthorization::notDetermined:
        setState(State::unavailable({Unavailability::Kind::locationNotDetermined, {}}));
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
    if (!m_lastReading) {
        setState(State{State::Kind::loading, std::nullopt, std::nullopt});
    }
    const quint64 generation = m_generation;
    QPointer<WeatherModule> self(this);
    const auto current = [self, generation] {
        return self && self->m_active && self->m_generation == generation;
    };
    const auto fail = [self](const WeatherError& error) {
        if (const auto why = classify(error)) {
            self->setState(State::unavailable(*why));
        }
    };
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
                self->setLastReading(reading);
                self->setState(State::ready(reading));
                self->announceIfSignificant(reading);
                done();
            });
    });
}

// MARK: announcements

void WeatherModule::announceIfSignificant(const Reading& reading) {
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

bool WeatherModule::isSignificantChange(const std::optional<Temperature>& from,
                                        const Temperature& to, double threshold) {
    if (!from) {
        return false;
    }
    return std::abs(to.celsius() - from->celsius()) >= threshold;
}

QString WeatherModule::temperatureText(const Temperature& temperature) {
    const double celsius = temperature.celsius();
    if (!std::isfinite(celsius) || std::abs(celsius) > std::numeric_limits<int>::max()) {
        return QStringLiteral("--°");
    }
    return QString::number(std::lround(celsius)) + QStringLiteral("°");
}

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
    if (age < m_staleness) {
        m_staleCheck = m_scheduler.after(m_staleness - age, [this] { notifyChanged(); });
    }
}

// MARK: views

QWidget* WeatherModule::glyphView(QWidget* parent) {
    return new ModuleLiveView(
        *this,
        [this](QWidget& content) {
            if (!m_lastReading) {
                return;
            }
            const QColor color =
                isStale(*m_lastReading, m_now(), m_staleness) ? secondaryWhite() : Qt::white;
            auto* row = new QHBoxLayout(&content);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(3);
            row->addWidget(new NotchSymbol(m_lastReading->symbolName, 10, color,
                                           OvSymbolWeight::medium, &content));
            row->addWidget(new NotchText(temperatureText(m_lastReading->temperature),
                                         ovSystemFont(10, QFont::Medium), color, 1, 1.0, &content));
        },
        parent);
}

QWidget* WeatherModule::eventView(QWidget* parent) {
    return new ModuleLiveView(
        *this,
        [this](QWidget& content) {
            if (!m_lastReading) {
                return;
            }
            auto* row = new QHBoxLayout(&content);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            row->addWidget(new NotchSymbol(m_lastReading->symbolName, 13, QColor(0, 200, 255),
                                           OvSymbolWeight::regular, &content));
            row->addWidget(new NotchText(temperatureText(m_lastReading->temperature),
                                         ovSystemFont(13, QFont::Medium), Qt::white, 1, 1.0,
                                         &content));
            row->addWidget(new NotchText(m_lastReading->conditionDescription, ovSystemFont(12),
                                         secondaryWhite(), 1, 1.0, &content));
            row->addStretch(1);
            row->addSpacing(8);
        },
        parent);
}

QWidget* WeatherModule::expandedView(QWidget* parent) {
    // The host builds this view once per showing, while the row is rebuilt on every change of
    // the module: the reading counts as viewed once per view.
    auto viewed = std::make_shared<bool>(false);
    return new ModuleLiveView(
        *this,
        [this, viewed](QWidget& content) {
            if (m_state.kind == State::Kind::unavailable && m_state.unavailability) {
                auto* column = new QVBoxLayout(&content);
                column->setContentsMargins(0, 0, 0, 0);
                column->setSpacing(4);
                column->addWidget(NotchType::secondary(m_displayName, &content));
                // The whole reason, however many lines it takes: it is all the row has to say.
                column->addWidget(
                    new NotchEmptyLine(m_state.unavailability->message(), reasonLines, &content));
                if (m_state.unavailability->kind == Unavailability::Kind::locationDenied &&
                    m_openLocationSettings) {
                    auto* chips = new QHBoxLayout;
                    chips->addWidget(new NotchChip(localized(module, QStringLiteral("Ayarları aç")),
                                                   false, m_openLocationSettings, &content));
                    chips->addStretch(1);
                    column->addLayout(chips);
                }
                return;
            }
            if (m_lastReading) {
                auto* row = new QHBoxLayout(&content);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(10);
                row->addWidget(new NotchSymbol(m_lastReading->symbolName, 26, Qt::white,
                                               OvSymbolWeight::regular, &content));
                auto* column = new QVBoxLayout;
                column->setSpacing(1);
                column->addWidget(
                    NotchType::headline(temperatureText(m_lastReading->temperature), &content));
                column->addWidget(
                    NotchType::secondary(m_lastReading->conditionDescription, &content));
                row->addLayout(column);
                row->addStretch(1);
                if (!*viewed) {
                    *viewed = true;
                    Usage::send(UsageEvent::weatherViewed);
                }
                return;
            }
            auto* column = new QVBoxLayout(&content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(3);
            column->addWidget(NotchType::secondary(m_displayName, &content));
            column->addWidget(new NotchEmptyLine(
                localized(module, QStringLiteral("Ölçüm bekleniyor")), &content));
        },
        parent);
}

} // namespace orvel
