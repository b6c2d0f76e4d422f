#pragma once

#include "NotchModules/NowPlaying/NowPlayingModule.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/Usage.h"
#include "Platform/AudioDevices/InProcessAudioDevices.h"
#include "Platform/MediaPlayers/InProcessMediaPlayers.h"
#include "TestSupport/HeldJobs.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace orvel::nowplayingtest {

inline const QString spotify = QStringLiteral("org.mpris.MediaPlayer2.spotify");
inline const QString music = QStringLiteral("org.mpris.MediaPlayer2.GnomeMusic");
inline const QString vlc = QStringLiteral("org.mpris.MediaPlayer2.vlc");

inline MediaPlayerState playingState(const QString& title, const QString& artist = {},
                                     std::optional<QString> artUrl = std::nullopt) {
    MediaPlayerState state;
    state.status = MediaPlaybackStatus::playing;
    state.title = title;
    if (!artist.isEmpty()) {
        state.artists = QStringList{artist};
    }
    state.artUrl = std::move(artUrl);
    state.positionMicroseconds = 10'000'000;
    state.lengthMicroseconds = 200'000'000;
    return state;
}

inline QByteArray pngBytes(const QColor& color, int side = 64) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Records the usage events sent while it lives.
class UsageEvents final : public UsageReporting {
public:
    void send(UsageEvent event) override {
        const std::lock_guard lock(m_mutex);
        m_events.append(event);
    }
    [[nodiscard]] int count(UsageEvent event) const {
        const std::lock_guard lock(m_mutex);
        return int(m_events.count(event));
    }

private:
    mutable std::mutex m_mutex;
    QList<UsageEvent> m_events;
};

class UsageGuard final {
public:
    UsageGuard()
        : events(std::make_shared<UsageEvents>()) {
        Usage::setReporter(events);
    }
    ~UsageGuard() { Usage::setReporter(nullptr); }
    std::shared_ptr<UsageEvents> events;
};

// A module over in-process players, held work and a manual clock starting at `origin`.
struct ModuleRig {
    static constexpr double origin = 800'000'000;

    ModuleRig() {
        NowPlayingServices services = NowPlayingServices::system(players, sound);
        services.outputDevice = [this]() -> std::optional<QString> {
            ++passes; // asked once by every reading pass
            const std::lock_guard lock(deviceMutex);
            return device;
        };
        services.runDetached = work.executor();
        auto probe = services.artworkProbe;
        services.artworkProbe = [this, probe](const NowPlayingTrack& track) {
            ++artworkRequests;
            return probe(track);
        };
        module = std::make_unique<NowPlayingModule>(std::move(services), scheduler,
                                                    [this] { return now(); });
        shown = module->holdPolling();
    }

    [[nodiscard]] Date now() const { return Date(origin + scheduler.monotonicNow()); }
    void settle() { work.settle(scheduler); }
    // Writes a cover file and returns its address.
    QString cover(const QColor& color) {
        const QString path = folder.filePath(QStringLiteral("cover-%1.png").arg(++covers));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(pngBytes(color));
        return QUrl::fromLocalFile(path).toString();
    }

    ManualScheduler scheduler;
    InProcessMediaPlayers players;
    InProcessAudioDevices sound;
    // Blocking work held back until the test runs it, so that a test decides when (and in which
    // order) the players answer.
    testsupport::HeldJobs work;
    std::mutex deviceMutex;
    std::optional<QString> device = QStringLiteral("Kulaklık");
    std::atomic<int> artworkRequests = 0;
    std::atomic<int> passes = 0;
    QTemporaryDir folder;
    int covers = 0;
    std::unique_ptr<NowPlayingModule> module;
    // As if the module's row or pane were on screen, so that it polls; a test that wants the
    // notch collapsed lets it go.
    std::unique_ptr<NowPlayingModule::PollingHold> shown;
};

} // namespace orvel::nowplayingtest
