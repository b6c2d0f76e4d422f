#pragma once

#include "NotchModules/NowPlaying/NowPlayingModule.h"
#include "OrvelBase/Date.h"
#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/MonoLabel.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace orvel {

class NowPlayingArtworkView;
class NowPlayingModule;

// The now-playing module's large pane: the sound output at the top right, then the refusal
// notice, the playing track (cover, title, artist, player, progress, buttons) or the idle line.
// It keeps nothing but its clock: the state follows the module at once, and the progress runs on
// every second between the module's readings. The players are polled while it is on screen.
class NowPlayingFocusedView final : public QWidget {
    Q_OBJECT

public:
    enum class Content { refused, track, idle };

    NowPlayingFocusedView(NowPlayingModule& module, QWidget* parent = nullptr);

    // Seconds as "m:ss", rounded to the nearest second, minutes without an upper limit.
    [[nodiscard]] static QString timeText(double seconds);

    [[nodiscard]] Content content() const { return m_content; }
    [[nodiscard]] Date now() const { return m_now; }
    // Takes the clock's time as a tick does.
    void tick();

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
    void refresh();
    void buildHeader();
    void buildTrack();
    void buildNotice(const QString& symbol, const QString& heading, const QString& detail);
    void updateProgress();

    NowPlayingModule& m_module;
    QVBoxLayout* m_layout;
    QHBoxLayout* m_header;
    QVBoxLayout* m_state;
    QTimer m_tick;
    Date m_now;
    Content m_content = Content::idle;
    QPointer<QWidget> m_title;
    QPointer<QWidget> m_progress;
    QPointer<OvProgressBar> m_progressBar;
    QPointer<OvMonoLabel> m_elapsed;
    QPointer<OvMonoLabel> m_length;
    QString m_playPauseSymbol;
    bool m_progressIsNew = false;
    std::unique_ptr<NowPlayingModule::PollingHold> m_pollingHold;
};

} // namespace orvel
