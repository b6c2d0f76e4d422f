#pragma once

#include "NotchModules/NowPlaying/NowPlayingBridge.h"
#include "OrvelBase/Date.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvel {

class NotchSymbol;
class NotchText;

// What the now-playing views show, read from the module at one moment.
struct NowPlayingSnapshot {
    QString displayName;
    // The session bus refused talking to the players.
    bool isBlockedByPermission = false;
    std::optional<NowPlayingTrack> track;
    QImage artwork;
    bool isPlaying = false;
    // Where the track is at `now` (the last reading run on since), and its length.
    std::optional<double> position;
    std::optional<double> duration;
    // The sound output's name.
    std::optional<QString> outputDevice;
    Date now;

    // The player's symbol, or a note without a track.
    [[nodiscard]] QString symbolName() const;

    friend bool operator==(const NowPlayingSnapshot&, const NowPlayingSnapshot&) = default;
};

// What the now-playing views do to the players.
struct NowPlayingActions {
    // The module as it is now; the pane's one-second clock reads it.
    std::function<NowPlayingSnapshot()> read;
    std::function<void()> previousTrack;
    std::function<void()> togglePlayback;
    std::function<void()> nextTrack;
    // The players are polled while a view that says so is on screen.
    std::function<void(bool onScreen)> setOnScreen;
};

// A square cover: the artwork filling the square (cropped to keep its proportions) on a rounded
// tile, or, without artwork, the player's symbol centred on the tile.
class NowPlayingArtworkView final : public QWidget {
    Q_OBJECT
public:
    struct Style {
        double side = 52;
        double cornerRadius = 52.0 / 5;
        QColor tile = QColor(255, 255, 255, 26);
        double symbolSize = 52 * 0.38;
        QColor symbolColor = QColor(255, 255, 255, 217);
        bool lightSymbol = false;
    };

    // The expanded row's cover of `side`: white tiles, corners of a fifth of the side.
    [[nodiscard]] static Style rowStyle(double side);

    NowPlayingArtworkView(const QImage& artwork, const QString& symbolName, const Style& style,
                          QWidget* parent = nullptr);

    [[nodiscard]] const QImage& artwork() const { return m_artwork; }
    [[nodiscard]] const QString& symbolName() const { return m_symbolName; }
    [[nodiscard]] const Style& style() const { return m_style; }
    void setArtwork(const QImage& artwork);
    void setSymbolName(const QString& symbolName);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_artwork;
    QString m_symbolName;
    Style m_style;
};

// The player's symbol beside the calm notch, 10 points, white.
class NowPlayingGlyphView final : public QWidget {
    Q_OBJECT
public:
    explicit NowPlayingGlyphView(const NowPlayingSnapshot& snapshot, QWidget* parent = nullptr);
    [[nodiscard]] QString symbolName() const;
    void setSnapshot(const NowPlayingSnapshot& snapshot);

private:
    NotchSymbol* m_symbol;
};

// The hint band: the player's symbol in pink, then the title and the artist; nothing without a
// track. It follows the module, so a track that changes while the band shows is shown at once.
class NowPlayingEventView final : public QWidget {
    Q_OBJECT
public:
    explicit NowPlayingEventView(const NowPlayingSnapshot& snapshot, QWidget* parent = nullptr);
    void setSnapshot(const NowPlayingSnapshot& snapshot);

private:
    QWidget* m_row;
    NotchSymbol* m_symbol;
    NotchText* m_title;
    NotchText* m_artist;
};

// The row in the expanded notch: the refusal line, the track with its cover and three buttons,
// or the idle line under the module's name. The players are polled while it is on screen.
class NowPlayingExpandedView final : public QWidget {
    Q_OBJECT
public:
    enum class Content { refused, track, idle };

    NowPlayingExpandedView(const NowPlayingSnapshot& snapshot, NowPlayingActions actions,
                           QWidget* parent = nullptr);
    [[nodiscard]] Content content() const { return m_content; }
    void setSnapshot(const NowPlayingSnapshot& snapshot);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    NowPlayingActions m_actions;
    Content m_content = Content::idle;
    QWidget* m_refused;
    QWidget* m_track;
    NowPlayingArtworkView* m_cover;
    NotchText* m_title;
    NotchText* m_artist;
    QWidget* m_idle;
    NotchText* m_idleName;
};

} // namespace orvel
