/*
 * Builds the large now-playing pane once and from then on only fills, shows and hides its widgets.
 * Every snapshot goes through apply(), which picks one of three faces (refusal, track or idle) and
 * has updateProgress() set the bar and the times. Snapshots come in by setSnapshot(), which puts
 * the bar in place at once, or through tick(), which lets it glide. The timer behind tick() is
 * started by a show event and stopped by a hide event, and both also report to the actions whether
 * the pane is on screen. An action that is not set is skipped.
 */
#include "NotchModules/NowPlaying/NowPlayingFocusedView.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/NowPlaying/NowPlayingViews.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Surface.h"
#include "OrvelDesign/Typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace orvel {

namespace {

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* shown = new QLabel(text, parent);
    shown->setFont(font);
    // The HexArgb format keeps the colour's alpha, which the default format of name() would drop.
    shown->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return shown;
}

// The layout comes back without an owner: the caller has to set it on a widget or add it to
// another layout. The margins are zeroed because Qt otherwise takes them from the style.
QHBoxLayout* nowPlayingRow(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A layout that stands for a nested one: its widget takes the bounds the nested layout had.
template <typename Layout> Layout* bounded(Layout* layout) {
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    return layout;
}

QVBoxLayout* column(int spacing) {
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

QString NowPlayingFocusedView::timeText(double seconds) {
    // Rounding comes before the split, so the seconds never read 60: 119.6 becomes 120 and shows
    // as "2:00", 65.2 shows as "1:05".
    const long long whole = std::llround(seconds);
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

NowPlayingFocusedView::NowPlayingFocusedView(const NowPlayingSnapshot& snapshot,
                                             NowPlayingActions actions, QWidget* parent)
    : QWidget(parent)
    , m_snapshot(snapshot)
    , m_actions(std::move(actions)) {
    setOvSurface(this, OvSurfaceKind::dark);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(buildHeader());
    // The three faces stay in the column for the life of the view. Each has stretch 1 and hidden
    // ones take no room, so the one apply() shows gets all the space below the header.
    m_refused = buildNotice(
        QStringLiteral("lock"), localized(module, QStringLiteral("Oynatıcıya erişilemiyor")),
        localized(module, QStringLiteral("Oturum veri yolu Orvel'un oynatıcıyla (MPRIS) "
                                         "konuşmasına izin vermedi; bir korumalı alan ya da veri "
                                         "yolu kuralı engelliyor olabilir.")));
    layout->addWidget(m_refused, 1);
    m_idle = buildNotice(QStringLiteral("music.note"), QString(),
                         localized(module, QStringLiteral("Şu an bir şey çalmıyor")));
    layout->addWidget(m_idle, 1);
    m_track = buildTrack();
    layout->addWidget(m_track, 1);
    m_tick.setInterval(1000);
    // The interval matches the one-second glide of the bar. A coarse timer may be off by 5
    // percent, which would leave the bar waiting or cut its glide short.
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &NowPlayingFocusedView::tick);
    // Has to come after all the builders, since apply() uses the widgets they store. There is no
    // earlier place to glide from, so the bar jumps.
    apply(false);
}

void NowPlayingFocusedView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The snapshot may be old after a time off screen, and the first timeout is a full second
    // away.
    tick();
    m_tick.start();
    // With the module's actions this takes the hold that keeps it polling, and hideEvent() gives
    // it back.
    if (m_actions.setOnScreen) {
        m_actions.setOnScreen(true);
    }
}

void NowPlayingFocusedView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_tick.stop();
    if (m_actions.setOnScreen) {
        m_actions.setOnScreen(false);
    }
}

bool NowPlayingFocusedView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_title && event->type() == QEvent::Resize) {
        const int height = m_title->heightForWidth(m_title->width());
        // A height of zero or less is no usable answer. The comparison also ends the cycle: a new
        // minimum height can bring another resize event, which then finds nothing to change.
        if (height > 0 && m_title->minimumHeight() != height) {
            m_title->setMinimumHeight(height);
        }
    }
    // The event is only watched, not consumed, so the title still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void NowPlayingFocusedView::tick() {
    // Without a read action the last snapshot stays up and the timer changes nothing.
    if (m_actions.read) {
        m_snapshot = m_actions.read();
        apply(true);
    }
}

void NowPlayingFocusedView::setSnapshot(const NowPlayingSnapshot& snapshot) {
    m_snapshot = snapshot;
    apply(false);
}

QString NowPlayingFocusedView::elapsedText() const {
    // isHidden() tells whether the progress part itself is hidden. isVisible() would also be false
    // whenever the pane is off screen, and the text would then be lost.
    return m_progress->isHidden() ? QString() : m_elapsed->text();
}

QString NowPlayingFocusedView::lengthText() const {
    return m_progress->isHidden() ? QString() : m_length->text();
}

void NowPlayingFocusedView::apply(bool glides) {
    m_deviceName->setText(m_snapshot.outputDevice.value_or(QString()));
    // Without an output the header takes no room at all.
    m_header->setVisible(m_snapshot.outputDevice.has_value());
    // Tested before the track because the module reports a refusal before it clears the old track,
    // so a snapshot taken in between can carry both.
    if (m_snapshot.isBlockedByPermission) {
        m_content = Content::refused;
    } else if (m_snapshot.track) {
        // Only this case fills the cover, names and buttons. On the other faces they keep their
        // last values unseen.
        m_content = Content::track;
        const NowPlayingTrack& track = *m_snapshot.track;
        m_cover->setArtwork(m_snapshot.artwork);
        m_cover->setSymbolName(track.app.symbolName());
        m_title->setText(track.title);
        m_artist->setText(track.artist);
        m_player->setText(track.app.displayName());
        m_playPauseSymbol =
            m_snapshot.isPlaying ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
        setShown({{m_pause, m_snapshot.isPlaying}, {m_play, !m_snapshot.isPlaying}});
    } else {
        m_content = Content::idle;
    }
    setShown({{m_refused, m_content == Content::refused},
              {m_idle, m_content == Content::idle},
              {m_track, m_content == Content::track}});
    updateProgress(glides && m_content == Content::track);
}

QWidget* NowPlayingFocusedView::buildHeader() {
    auto* header = new QWidget(this);
    m_header = header;
    auto* line = bounded(nowPlayingRow(12));
    header->setLayout(line);
    // The stretch takes up the free width and so holds the device at the right edge.
    line->addStretch(1);
    m_device = new QWidget(header);
    auto* device = bounded(nowPlayingRow(6));
    m_device->setLayout(device);
    device->addWidget(new NotchSymbol(QStringLiteral("hifispeaker"), 11, Ov::Ink::c500(),
                                      OvSymbolWeight::regular, m_device));
    m_deviceName = label(QString(), Ov::UI::caption(), Ov::Ink::c400(), m_device);
    device->addWidget(m_deviceName);
    line->addWidget(m_device);
    return header;
}

QWidget* NowPlayingFocusedView::buildNotice(const QString& symbol, const QString& heading,
                                            const QString& detail) {
    auto* face = new QWidget(this);
    auto* notice = bounded(column(8));
    face->setLayout(notice);
    // This stretch and the one at the end share the spare height equally, which centres the
    // notice.
    notice->addStretch(1);
    notice->addWidget(new NotchSymbol(symbol, 22, Ov::Ink::c500(), OvSymbolWeight::light, face), 0,
                      Qt::AlignHCenter);
    // With a heading the detail is a wrapped paragraph below it; without one it is a single line
    // as wide as its text.
    if (!heading.isEmpty()) {
        notice->addWidget(label(heading, Ov::UI::heading(), Ov::Paper::c100(), face), 0,
                          Qt::AlignHCenter);
        QLabel* text = label(detail, Ov::UI::control(), Ov::Ink::c400(), face);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter);
        // Its lines at most 460 wide, as many as the text needs.
        text->setFixedWidth(std::min(460, text->sizeHint().width()));
        // The width has to be fixed first, because the number of wrapped lines, and with it the
        // height, follows from it.
        text->setFixedHeight(text->heightForWidth(text->width()));
        notice->addWidget(text, 0, Qt::AlignHCenter);
    } else {
        notice->addWidget(label(detail, Ov::UI::control(), Ov::Ink::c400(), face), 0,
                          Qt::AlignHCenter);
    }
    notice->addStretch(1);
    return face;
}

QWidget* NowPlayingFocusedView::buildTrack() {
    const OvAccent accent = ovAccent(this);
    auto* face = new QWidget(this);
    auto* content = bounded(nowPlayingRow(20));
    face->setLayout(content);
    NowPlayingArtworkView::Style cover;
    cover.side = 148;
    cover.cornerRadius = 10;
    QColor tile = accent.color();
    tile.setAlphaF(0.18);
    cover.tile = tile;
    cover.symbolSize = 44;
    cover.symbolColor = accent.soft();
    cover.lightSymbol = true;
    m_cover = new NowPlayingArtworkView(QImage(), QString(), cover, face);
    content->addWidget(m_cover, 0, Qt::AlignVCenter);

    auto* details = column(12);
    details->addStretch(1);
    auto* names = column(4);
    m_title = new NotchText(QString(), Ov::Display::xxs(), Ov::Paper::c100(), 2, 1.0, face);
    // As tall as its lines, no taller: the column sits centred beside the cover.
    QSizePolicy titlePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titlePolicy.setHeightForWidth(true);
    m_title->setSizePolicy(titlePolicy);
    // Nested rows do not ask for the height of a wrapped text at their width; the title says it
    // itself whenever its width changes, so a second line pushes the artist down.
    m_title->installEventFilter(this);
    names->addWidget(m_title);
    m_artist = new NotchText(QString(), Ov::UI::body(), Ov::Ink::c300(), 1, 1.0, face);
    names->addWidget(m_artist);
    m_player = new OvMonoLabel(QString(), 9, 0.14, Ov::Ink::c500(), face);
    names->addWidget(m_player);
    details->addLayout(names);

    // The bar and both times share one widget, so updateProgress() hides or shows them in one step
    // and the column closes the gap.
    m_progress = new QWidget(face);
    m_progress->setMaximumWidth(420);
    auto* progress = column(5);
    m_progress->setLayout(progress);
    m_progressBar = new OvProgressBar(0, std::nullopt, 4, accent.color(), m_progress);
    progress->addWidget(m_progressBar);
    auto* times = nowPlayingRow(0);
    m_elapsed = new OvMonoLabel(QString(), 9, 0.14, Ov::Ink::c500(), m_progress);
    m_length = new OvMonoLabel(QString(), 9, 0.14, Ov::Ink::c500(), m_progress);
    times->addWidget(m_elapsed);
    times->addStretch(1);
    times->addWidget(m_length);
    progress->addLayout(times);
    details->addWidget(m_progress);

    // Takes a pointer to the member, not the function in it, so m_actions is looked up at each
    // click and a button whose action is not set does nothing.
    const auto call = [this](std::function<void()> NowPlayingActions::*action) {
        return [this, action] {
            if (m_actions.*action) {
                (m_actions.*action)();
            }
        };
    };
    auto* buttons = nowPlayingRow(8);
    buttons->addWidget(new OvIconButton(QStringLiteral("backward.fill"), 15, 36,
                                        localized(module, QStringLiteral("Önceki")),
                                        call(&NowPlayingActions::previousTrack), face));
    // Pause while it plays, play while it does not: one of the two shows.
    for (OvIconButton** button : {&m_pause, &m_play}) {
        *button = new OvIconButton(button == &m_pause ? QStringLiteral("pause.fill")
                                                      : QStringLiteral("play.fill"),
                                   17, 44, localized(module, QStringLiteral("Oynat/Duraklat")),
                                   call(&NowPlayingActions::togglePlayback), face);
        // Both buttons sit side by side in the row, but the hidden one takes no room, so they
        // appear to share one place. apply() chooses which shows.
        buttons->addWidget(*button);
    }
    buttons->addWidget(new OvIconButton(QStringLiteral("forward.fill"), 15, 36,
                                        localized(module, QStringLiteral("Sonraki")),
                                        call(&NowPlayingActions::nextTrack), face));
    buttons->addStretch(1);
    details->addLayout(buttons);
    details->addStretch(1);
    content->addLayout(details, 1);
    return face;
}

// A reading puts the bar where the track is; between readings it glides through each second.
void NowPlayingFocusedView::updateProgress(bool glides) {
    const auto& position = m_snapshot.position;
    const auto& duration = m_snapshot.duration;
    // The length divides below, so it must be above zero. Written as a negated comparison, the
    // test also turns away NaN.
    if (!m_snapshot.track || !position || !duration || !(*duration > 0)) {
        m_progress->hide();
        return;
    }
    // A position past the length fills the bar and no more: 50 of 200 seconds gives 0.25, 250 of
    // 200 gives 1.0. The elapsed text still shows the position as it is.
    const double fraction = std::min(*position / *duration, 1.0);
    // Taken before setValue() replaces it, for the comparison below.
    const double previous = m_progressBar->value();
    m_progressBar->setValue(fraction);
    if (!glides) {
        m_progressBar->fillAnimation().jumpTo(OvProgressBar::clampedFraction(fraction));
    } else if (previous != fraction) {
        // Linear and one second long like the timer's interval, so one glide ends about where the
        // next begins and the bar moves evenly. An unchanged fraction, as with a paused track,
        // starts no animation.
        m_progressBar->fillAnimation().animateTo(
            OvProgressBar::clampedFraction(fraction),
            OvAnimation{QEasingCurve(QEasingCurve::Linear), 1.0});
    }
    m_elapsed->setText(timeText(*position));
    m_length->setText(timeText(*duration));
    if (m_progress->isHidden()) {
        m_progress->show();
    }
}

} // namespace orvel
