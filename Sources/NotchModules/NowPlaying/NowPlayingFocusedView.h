#pragma once

#include "NotchModules/NowPlaying/NowPlayingViews.h"
#include "OrvelBase/Date.h"
#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/MonoLabel.h"

#include <QTimer>
#include <QWidget>

class QLabel;

namespace orvel {

class NotchText;
class OvIconButton;

// The now-playing module's large pane: the sound output at the top right, then the refusal
// notice, the playing track (cover, title, artist, player, progress, buttons) or the idle line.
// It keeps nothing but its clock: it shows the module's snapshot in the widgets it keeps, reads a
// new one every second so the progress runs between the module's readings, and has the players
// polled while it is on screen.
class NowPlayingFocusedView final : public QWidget {
    Q_OBJECT

public:
    enum class Content { refused, track, idle };

    NowPlayingFocusedView(const NowPlayingSnapshot& snapshot, NowPlayingActions actions,
                          QWidget* parent = nullptr);

    // Seconds as "m:ss", rounded to the nearest second, minutes without an upper limit.
    [[nodiscard]] static QString timeText(double seconds);

    [[nodiscard]] Content content() const { return m_content; }
    [[nodiscard]] Date now() const { return m_snapshot.now; }
    // Reads the module anew, as each second does.
    void tick();
    // A reading of the module: the progress bar starts where the track is.
    void setSnapshot(const NowPlayingSnapshot& snapshot);

    // MARK: for tests
    [[nodiscard]] OvProgressBar* progressBar() const { return m_progressBar; }
    [[nodiscard]] QString elapsedText() const;
    [[nodiscard]] QString lengthText() const;
    [[nodiscard]] QString playPauseSymbol() const { return m_playPauseSymbol; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(bool glides);
    [[nodiscard]] QWidget* buildHeader();
    [[nodiscard]] QWidget* buildTrack();
    [[nodiscard]] QWidget* buildNotice(const QString& symbol, const QString& heading,
                                       const QString& detail);
    void updateProgress(bool glides);

    NowPlayingSnapshot m_snapshot;
    NowPlayingActions m_actions;
    QTimer m_tick;
    Content m_content = Content::idle;
    QWidget* m_header = nullptr;
    QWidget* m_device = nullptr;
    QLabel* m_deviceName = nullptr;
    QWidget* m_refused = nullptr;
    QWidget* m_idle = nullptr;
    QWidget* m_track = nullptr;
    NowPlayingArtworkView* m_cover = nullptr;
    NotchText* m_title = nullptr;
    NotchText* m_artist = nullptr;
    OvMonoLabel* m_player = nullptr;
    QWidget* m_progress = nullptr;
    OvProgressBar* m_progressBar = nullptr;
    OvMonoLabel* m_elapsed = nullptr;
    OvMonoLabel* m_length = nullptr;
    OvIconButton* m_pause = nullptr;
    OvIconButton* m_play = nullptr;
    QString m_playPauseSymbol;
};

} // namespace orvel
