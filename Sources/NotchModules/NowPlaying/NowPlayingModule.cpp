/*
 * Keeps what the players report as the module's state and offers it to the notch as a glyph, a
 * short event band and views. A pass asks the players in the background and returns to apply(),
 * which stores the values, decides whether the track is shown or announced, and starts the search
 * for its cover. Passes begin on activation, on a change reported by the players, on the first
 * polling hold, and from a timer that is set only while a hold exists. Answers may come late, so
 * counters for activation, pass and cover mark the stale ones to be dropped.
 */
#include "NotchModules/NowPlaying/NowPlayingModule.h"

#include "NotchKit/NotchController.h"
#include "NotchModules/NowPlaying/NowPlayingArtworkDownloader.h"
#include "NotchModules/NowPlaying/NowPlayingFocusedView.h"
#include "NotchModules/NowPlaying/NowPlayingViews.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Usage.h"
#include "SystemAudio/SystemAudio.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageReader>
#include <QPointer>

#include <variant>

namespace orvel {

namespace {
const QString nowPlayingModuleID = QStringLiteral("nowplaying");
const QString trackEventID = QStringLiteral("nowplaying.track");

} // namespace

NowPlayingServices NowPlayingServices::system(MediaPlayers& players, AudioDevices& sound) {
    // The functions share ownership of the bridge, so a job still running after the module is gone
    // keeps it alive. The players and the sound devices are held by reference only and must
    // outlive every copy of these functions.
    auto bridge = std::make_shared<NowPlayingBridge>(players);
    NowPlayingServices services;
    services.runningPlayers = [bridge] { return bridge->runningPlayers(); };
    services.probe = [bridge](const QList<NowPlayingPlayer>& asked) { return bridge->read(asked); };
    services.artworkProbe = [bridge](const NowPlayingTrack& track) {
        return bridge->artwork(track);
    };
    services.command = [bridge](const NowPlayingPlayer& player, MediaPlayerCommand command) {
        bridge->send(player, command);
    };
    services.outputDevice = [&sound] { return SystemVolume::outputDeviceName(sound); };
    services.playerChanges = [&players](std::function<void()> onChange) {
        return players.listenForChanges(std::move(onChange));
    };
    return services;
}

bool shouldFetchArtwork(const std::optional<NowPlayingTrack>& previous,
                        const std::optional<NowPlayingTrack>& current) {
    if (!current) {
        return false;
    }
    // The player is part of the comparison, so the same song taken up by another player counts as
    // new and its cover is fetched again.
    return !previous || *previous != *current;
}

QImage decodeNowPlayingArtwork(const QByteArray& bytes, int maximumSide) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the image, so a rotated cover comes out upright.
    reader.setAutoTransform(true);
    // Read without decoding the picture. It is invalid for a format that cannot tell its size
    // beforehand; such an image is decoded whole and scaled afterwards.
    const QSize size = reader.size();
    // Decoded straight at the kept size when the format can, so a huge cover never lands whole.
    if (size.isValid() && (size.width() > maximumSide || size.height() > maximumSide)) {
        // The longer side is brought to the limit and the other follows: with a limit of 500, 2000
        // by 1000 becomes 500 by 250.
        reader.setScaledSize(size.scaled(maximumSide, maximumSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        // Bytes that are no readable image give a null image, which setArtwork() takes as no
        // cover.
        return {};
    }
    if (image.width() > maximumSide || image.height() > maximumSide) {
        image =
            image.scaled(maximumSide, maximumSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

// m_background takes its runner from m_services, and members are initialised in the order of their
// declaration, so the class must declare m_services first. Without a clock the system's UTC time
// is used.
NowPlayingModule::NowPlayingModule(NowPlayingServices services, Scheduler& scheduler,
                                   std::function<Date()> clock, QObject* parent)
    : NotchModule(false, parent)
    , m_services(std::move(services))
    , m_scheduler(scheduler)
    , m_clock(clock ? std::move(clock) : std::function<Date()>([] {
        return Date::fromQDateTime(QDateTime::currentDateTimeUtc());
    }))
    , m_displayName(localized(module, QStringLiteral("Şu an çalan")))
    , m_passes([this] { startPass(); })
    , m_background(scheduler, m_services.runDetached) {}

NowPlayingModule::~NowPlayingModule() {
    // Answers still on their way find the module gone (they hold it weakly).
    m_download.reset();
    m_changeObserver.reset();
}

QString NowPlayingModule::id() const {
    return nowPlayingModuleID;
}

// MARK: lifecycle

void NowPlayingModule::activate() {
    m_isActive = true;
    // Raised on activation and deactivation alike. A pass remembers the number it began with, so
    // its late answer is recognised even when the module was switched off and on again in the
    // meantime.
    ++m_activation;
    observePlayerChanges();
    m_pollTask.cancel();
    // A pass of an earlier activation is dropped when it answers; this one starts afresh.
    m_passes.reset();
    refresh();
}

void NowPlayingModule::deactivate() {
    m_isActive = false;
    ++m_activation;
    stopObservingPlayerChanges();
    m_pollTask.cancel();
    m_passes.reset();
    // This also raises the cover's generation, so a cover still being read or decoded is dropped
    // when it arrives.
    cancelArtwork();
    m_eventClear.cancel();
    // Forgotten, so that the track still playing at the next activation is announced and its
    // cover loaded again.
    m_lastTrack.reset();
    // Noted before the image is cleared, because writeTrack() reports only a change of track or of
    // the playing state; a cover that went away needs its own report.
    const bool hadArtwork = !m_artwork.isNull();
    m_artwork = QImage();
    writeTrack(std::nullopt, false);
    setPendingEvent(std::nullopt);
    if (hadArtwork) {
        notifyChanged();
    }
}

void NowPlayingModule::observePlayerChanges() {
    // An activation without a deactivation before it keeps the observer it already has.
    if (m_changeObserver || !m_services.playerChanges) {
        return;
    }
    QPointer<NowPlayingModule> self(this);
    m_changeObserver = m_services.playerChanges([self] {
        // A change already on its way may arrive when the module is inactive or gone.
        if (self && self->m_isActive) {
            self->refresh();
        }
    });
}

void NowPlayingModule::stopObservingPlayerChanges() {
    m_changeObserver.reset();
}

// The next poll is set only when a pass has answered, so the delay counts from that answer and
// polls do not pile up behind a slow player.
void NowPlayingModule::schedulePoll(TimeInterval delay) {
    QPointer<NowPlayingModule> self(this);
    m_pollTask = m_scheduler.schedule(delay, delay / 5, [self] {
        if (self && self->m_isActive) {
            self->refresh();
        }
    });
}

// A hold counts for exactly as long as the object lives: one up here, one down in the destructor.
NowPlayingModule::PollingHold::PollingHold(NowPlayingModule& module)
    : m_module(&module) {
    module.holdsChanged(+1);
}

NowPlayingModule::PollingHold::~PollingHold() {
    if (m_module) {
        m_module->holdsChanged(-1);
    }
}

std::unique_ptr<NowPlayingModule::PollingHold> NowPlayingModule::holdPolling() {
    return std::make_unique<PollingHold>(*this);
}

void NowPlayingModule::holdsChanged(int delta) {
    // Only the steps between no hold and one hold matter: 0 to 1 starts a pass, 1 to 0 stops the
    // polling, and 1 to 2 changes nothing but the count.
    const bool wasHeld = m_pollingHolds > 0;
    m_pollingHolds += delta;
    const bool held = m_pollingHolds > 0;
    if (held == wasHeld) {
        return;
    }
    if (!held) {
        // A pass under way is left to answer; it then finds no hold and sets no further poll.
        m_pollTask.cancel();
    } else if (m_isActive) {
        // What the view shows may have run on since the last pass: read it now; polling goes on
        // from that pass.
        refresh();
    }
}

// MARK: reading

void NowPlayingModule::refresh() {
    m_passes.request();
}

void NowPlayingModule::startPass() {
    // Both numbers are compared when the answer arrives: the first shows whether the module was
    // switched on or off since, the second whether a later pass has already been applied.
    const std::uint64_t activation = m_activation;
    const std::uint64_t pass = ++m_passesStarted;
    // Copied so that the background job touches no member of the module, which may have changed or
    // gone by the time it runs.
    auto running = m_services.runningPlayers;
    auto probe = m_services.probe;
    auto outputDevice = m_services.outputDevice;
    m_background.run(
        [running, probe, outputDevice] {
            PassResult result;
            const QList<NowPlayingPlayer> players = running ? running() : QList<NowPlayingPlayer>();
            // No player, no question to any player.
            if (!players.isEmpty() && probe) {
                result.reading = probe(players);
            }
            // Asked even when there is no player, since the pane shows the output above the idle
            // line too.
            result.outputDevice = outputDevice ? outputDevice() : std::nullopt;
            return result;
        },
        [this, activation, pass](const PassResult& result) {
            // A pass of an earlier activation: its successor has already been started afresh.
            if (activation != m_activation || !m_isActive) {
                // Returning without finished() leaves m_passes right: activate() and deactivate()
                // both reset it, so it no longer waits for this pass.
                return;
            }
            // With pass 5 applied, a late answer of pass 4 is not applied, but it still sets the
            // next poll and is reported as finished.
            if (pass > m_passApplied) {
                m_passApplied = pass;
                apply(result);
            }
            // Polling counts from the latest pass, whatever started it.
            if (m_pollingHolds > 0) {
                schedulePoll(m_pollInterval);
            }
            m_passes.finished();
        });
}

void NowPlayingModule::apply(const PassResult& result) {
    const NowPlayingReading& reading = result.reading;
    bool changed = false;
    // Sent only on the step from not refused to refused, so a lasting refusal counts once. The
    // test has to come before the stored flag is replaced below.
    if (reading.isBlockedByPermission && !m_isBlockedByPermission) {
        Usage::send(UsageEvent::automationPermissionDenied);
    }
    // The values are stored first and reported together, so listeners are told once and find all
    // of them new.
    const auto assign = [&changed](auto& stored, const auto& value) {
        if (!(stored == value)) {
            stored = value;
            changed = true;
        }
    };
    assign(m_isBlockedByPermission, reading.isBlockedByPermission);
    assign(m_position, reading.position);
    assign(m_duration, reading.duration);
    // The moment the position was taken in, from which interpolatedPosition() counts on. As the
    // clock moves between passes, a pass with a position normally counts as a change.
    assign(m_positionReadAt, reading.position ? std::optional<Date>(m_clock()) : std::nullopt);
    assign(m_outputDevice, result.outputDevice);
    if (changed) {
        notifyChanged();
    }

    // A paused track stays only when it is the shown player's: the user paused it (perhaps from
    // our own pane) and must be able to resume it here. A player that was never seen playing
    // is not shown for holding a paused track.
    const bool keepsPaused =
        reading.track && reading.isPaused && m_track && m_track->app == reading.track->app;
    // After an activation m_track is empty, so a track that is already paused falls to the else
    // branch until it plays.
    if (reading.track && (!reading.isPaused || keepsPaused)) {
        if (shouldFetchArtwork(m_lastTrack, reading.track)) {
            // The old cover goes before the new one is asked for, so the new track is not shown
            // with it while its own is on the way.
            cancelArtwork();
            if (!m_artwork.isNull()) {
                m_artwork = QImage();
                notifyChanged();
            }
            fetchArtwork(*reading.track);
        }
        if (m_lastTrack != reading.track) {
            // Stored for a skip while paused as well, so resuming that track later is not
            // announced.
            m_lastTrack = reading.track;
            // Only what starts playing is announced, not a skip while paused.
            if (!reading.isPaused) {
                emitTrackChange();
            }
        }
        writeTrack(reading.track, !reading.isPaused);
    } else {
        cancelArtwork();
        writeTrack(std::nullopt, false);
        if (!m_artwork.isNull()) {
            m_artwork = QImage();
            notifyChanged();
        }
        // Forgotten, so the same track counts as new when it plays again: it is announced and its
        // cover is fetched.
        m_lastTrack.reset();
    }
}

void NowPlayingModule::writeTrack(const std::optional<Track>& track, bool isPlaying) {
    // Compared before the members are replaced. The glyph is set on each call; only the report
    // depends on a change.
    const bool changed = track != m_track || isPlaying != m_isPlaying;
    m_track = track;
    m_isPlaying = isPlaying;
    // A paused track stays in m_track for the views but has no glyph.
    setGlyph(isPlaying ? std::optional<NotchGlyph>(NotchGlyph{
                             nowPlayingModuleID, NotchPriority::ambient, NotchGlyph::Side::leading})
                       : std::nullopt);
    if (changed) {
        notifyChanged();
    }
}

void NowPlayingModule::emitTrackChange() {
    // Withdrawn first when one is up, so that the host shows the band anew for this track and
    // runs its whole time again.
    if (pendingEvent()) {
        setPendingEvent(std::nullopt);
    }
    setPendingEvent(NotchEvent{trackEventID, NotchPriority::ambient, eventDuration});
    // Stored: the next change cancels it, so its band is not cut short by this one's timer.
    QPointer<NowPlayingModule> self(this);
    m_eventClear = m_scheduler.after(eventDuration, [self] {
        if (self) {
            self->setPendingEvent(std::nullopt);
        }
    });
}

// MARK: artwork

void NowPlayingModule::cancelArtwork() {
    // Dropping the download alone would not stop a probe or a decoding that is already running.
    // With the generation raised, their answers no longer match and are ignored.
    ++m_artworkGeneration;
    m_download.reset();
}

void NowPlayingModule::fetchArtwork(const Track& track) {
    // A cover can take three steps: asking the player, downloading, decoding. Their answers carry
    // this number and are dropped once a newer one exists.
    const std::uint64_t generation = ++m_artworkGeneration;
    auto artworkProbe = m_services.artworkProbe;
    // The cover decoded here, or where to download it from (none: there is no cover).
    using Found = std::variant<QImage, std::optional<QUrl>>;
    m_background.run(
        [artworkProbe, track]() -> Found {
            const std::optional<NowPlayingArtworkSource> source =
                artworkProbe ? artworkProbe(track) : std::nullopt;
            // Bytes from a file are decoded here, still in the background. An address is only
            // handed on, and its download starts from the answer below.
            if (source && std::holds_alternative<NowPlayingArtworkData>(*source)) {
                return decodeNowPlayingArtwork(std::get<NowPlayingArtworkData>(*source).bytes,
                                               artworkMaximumSide);
            }
            return source ? std::optional<QUrl>(std::get<NowPlayingArtworkURL>(*source).url)
                          : std::nullopt;
        },
        [this, generation](const Found& found) {
            // A failed decoding arrives here too, as a null image. setArtwork() checks the
            // generation itself.
            if (const auto* image = std::get_if<QImage>(&found)) {
                setArtwork(*image, generation);
                return;
            }
            // Checked before anything is downloaded, so a cover that is no longer wanted costs no
            // request.
            if (generation != m_artworkGeneration) {
                return;
            }
            const std::optional<QUrl>& url = std::get<std::optional<QUrl>>(found);
            if (!url) {
                setArtwork(QImage(), generation);
                return;
            }
            // Made for the first cover that has to be downloaded, unless setArtworkDownloader()
            // has supplied one.
            if (m_downloader == nullptr) {
                m_downloader = LazyNowPlayingArtworkDownloader::fromModule(m_scheduler);
            }
            QPointer<NowPlayingModule> weak(this);
            // Kept in a member so that cancelArtwork() can drop it when the track changes.
            m_download =
                m_downloader->download(*url, [weak, generation](std::optional<QByteArray> body) {
                    // Without a body nothing needs setting: apply() had cleared the old cover
                    // before this search began.
                    if (!weak || generation != weak->m_artworkGeneration || !body) {
                        return;
                    }
                    // Decoding is slow for a large cover; it is done off the interface thread.
                    weak->m_background.run(
                        [bytes = std::move(*body)] {
                            return decodeNowPlayingArtwork(bytes, artworkMaximumSide);
                        },
                        [weak, generation](const QImage& image) {
                            weak->setArtwork(image, generation);
                        });
                });
        });
}

void NowPlayingModule::setArtwork(const QImage& image, std::uint64_t generation) {
    if (generation != m_artworkGeneration) {
        return;
    }
    // From no cover to no cover nothing changes, so listeners are not told.
    if (image.isNull() && m_artwork.isNull()) {
        return;
    }
    m_artwork = image;
    notifyChanged();
}

void NowPlayingModule::setArtworkDownloader(
    std::unique_ptr<NowPlayingArtworkDownloader> downloader) {
    // The running download is dropped before the assignment destroys the downloader it came from.
    m_download.reset();
    m_downloader = std::move(downloader);
}

// MARK: position and commands

std::optional<double> NowPlayingModule::interpolatedPosition(Date at) const {
    if (!m_position) {
        return std::nullopt;
    }
    if (!m_positionReadAt) {
        return m_position;
    }
    // A paused track stands where it was read.
    if (!m_isPlaying) {
        return m_position;
    }
    const double elapsed = at.since(*m_positionReadAt);
    // A clock that was set back gives a negative time; the position then stays as read and does
    // not run backwards.
    if (!(elapsed > 0)) {
        return m_position;
    }
    double position = *m_position + elapsed;
    // Read at 30 of 200 seconds and asked 1.5 seconds later, the position is 31.5; read at 199.5
    // and asked 2 seconds later, it stops at 200.
    if (m_duration && *m_duration > 0) {
        position = std::min(position, *m_duration);
    }
    return position;
}

void NowPlayingModule::previousTrack() {
    control(MediaPlayerCommand::previous);
}

void NowPlayingModule::togglePlayback() {
    control(MediaPlayerCommand::playPause);
}

void NowPlayingModule::nextTrack() {
    control(MediaPlayerCommand::next);
}

void NowPlayingModule::control(MediaPlayerCommand command) {
    if (!m_track) {
        return;
    }
    Usage::send(UsageEvent::nowPlayingControlUsed);
    // The function and the player are copied because m_track may change before the job runs; the
    // command is meant for the player shown at the click.
    auto send = m_services.command;
    const NowPlayingPlayer player = m_track->app;
    if (send) {
        // The playing state is not changed here on the assumption that the command works; a later
        // pass reads it from the player.
        m_background.run([send, player, command] { send(player, command); });
    }
}

// MARK: the notch

NowPlayingSnapshot NowPlayingModule::snapshot() const {
    NowPlayingSnapshot snapshot;
    snapshot.displayName = m_displayName;
    snapshot.isBlockedByPermission = m_isBlockedByPermission;
    snapshot.track = m_track;
    snapshot.artwork = m_artwork;
    snapshot.isPlaying = m_isPlaying;
    // Taken once, so that the position belongs to exactly the moment the snapshot carries.
    snapshot.now = now();
    snapshot.position = interpolatedPosition(snapshot.now);
    snapshot.duration = m_duration;
    snapshot.outputDevice = m_outputDevice;
    return snapshot;
}

NowPlayingActions NowPlayingModule::actions() {
    // The views may outlive the module for a moment while the notch lets them go.
    const QPointer<NowPlayingModule> self(this);
    const auto call = [self](void (NowPlayingModule::*command)()) {
        return [self, command] {
            if (self) {
                (self.data()->*command)();
            }
        };
    };
    NowPlayingActions actions;
    // Once the module is gone, a view still on its way out gets a default snapshot.
    actions.read = [self] { return self ? self->snapshot() : NowPlayingSnapshot{}; };
    actions.previousTrack = call(&NowPlayingModule::previousTrack);
    actions.togglePlayback = call(&NowPlayingModule::togglePlayback);
    actions.nextTrack = call(&NowPlayingModule::nextTrack);
    // Each view holds the polling while it is on screen; its hold goes with it.
    auto hold = std::make_shared<std::unique_ptr<PollingHold>>();
    // std::function needs captures it can copy, hence a shared pointer around the unique one; all
    // copies share one hold. Repeated calls with true take no second hold, and when the last copy
    // goes the hold is given back even without a call with false.
    actions.setOnScreen = [self, hold](bool onScreen) {
        if (!onScreen) {
            hold->reset();
        } else if (self && !*hold) {
            *hold = self->holdPolling();
        }
    };
    return actions;
}

QWidget* NowPlayingModule::glyphView(QWidget* parent) {
    // The view starts from a snapshot taken now, and following() receives a function for taking
    // later ones.
    return following(new NowPlayingGlyphView(snapshot(), parent), [this] { return snapshot(); });
}

QWidget* NowPlayingModule::eventView(QWidget* parent) {
    return following(new NowPlayingEventView(snapshot(), parent), [this] { return snapshot(); });
}

QWidget* NowPlayingModule::expandedView(QWidget* parent) {
    auto* view = new NowPlayingExpandedView(snapshot(), actions(), parent);
    view->setMaximumWidth(qRound(expandedMaxWidth()));
    return following(view, [this] { return snapshot(); });
}

QWidget* NowPlayingModule::focusedView(QWidget* parent) {
    return following(new NowPlayingFocusedView(snapshot(), actions(), parent),
                     [this] { return snapshot(); });
}

std::optional<NotchToolDescriptor> NowPlayingModule::toolDescriptor() const {
    NotchToolDescriptor descriptor;
    descriptor.title = m_displayName;
    descriptor.systemImage = QStringLiteral("waveform");
    descriptor.tint = NotchToolTint::neutral;
    descriptor.order = 60;
    return descriptor;
}

QString NowPlayingModule::toolMeta() const {
    if (m_track) {
        return m_track->title + QStringLiteral(" — ") + m_track->artist;
    }
    // Without a track the line names what the pane offers: cover, controls and output device.
    return localized(module, QStringLiteral("Kapak · kontroller · çıkış aygıtı"));
}

void NowPlayingModule::activateTool(NotchController& controller) {
    controller.focus(id(), QSizeF(paneWidth, paneHeight));
}

} // namespace orvel
