#include "NotchModules/NowPlaying/NowPlayingFocusedView.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/NowPlaying/NowPlayingModule.h"
#include "NotchModules/NowPlaying/NowPlayingViews.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/ChildWidgets.h"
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

const char* const module = "NotchModules";

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* shown = new QLabel(text, parent);
    shown->setFont(font);
    shown->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return shown;
}

QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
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
    const long long whole = std::llround(seconds);
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

NowPlayingFocusedView::NowPlayingFocusedView(NowPlayingModule& module, QWidget* parent)
    : QWidget(parent)
    , m_module(module)
    , m_layout(new QVBoxLayout(this))
    , m_header(row(12))
    , m_state(column(0))
    , m_now(module.now()) {
    setOvSurface(this, OvSurfaceKind::dark);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    m_layout->addLayout(m_header);
    m_layout->addLayout(m_state, 1);
    m_tick.setInterval(1000);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &NowPlayingFocusedView::tick);
    connect(&module, &NotchModule::changed, this, &NowPlayingFocusedView::refresh);
    refresh();
}

void NowPlayingFocusedView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    tick();
    m_tick.start();
    if (!m_pollingHold) {
        m_pollingHold = m_module.holdPolling();
    }
}

void NowPlayingFocusedView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_tick.stop();
    m_pollingHold.reset();
}

bool NowPlayingFocusedView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_title && event->type() == QEvent::Resize) {
        const int height = m_title->heightForWidth(m_title->width());
        if (height > 0 && m_title->minimumHeight() != height) {
            m_title->setMinimumHeight(height);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NowPlayingFocusedView::tick() {
    m_now = m_module.now();
    updateProgress();
}

QString NowPlayingFocusedView::elapsedText() const {
    return m_elapsed ? m_elapsed->text() : QString();
}

QString NowPlayingFocusedView::lengthText() const {
    return m_length ? m_length->text() : QString();
}

void NowPlayingFocusedView::refresh() {
    clearPaneLayout(m_header);
    clearPaneLayout(m_state);
    m_title = nullptr;
    m_progress = nullptr;
    m_progressBar = nullptr;
    m_elapsed = nullptr;
    m_length = nullptr;
    buildHeader();
    if (m_module.isBlockedByPermission()) {
        m_content = Content::refused;
        buildNotice(QStringLiteral("lock"),
                    localized(module, QStringLiteral("Oynatıcıya erişilemiyor")),
                    localized(module, QStringLiteral("Oturum veri yolu Orvel'un oynatıcıyla "
                                                     "(MPRIS) konuşmasına izin vermedi; bir "
                                                     "korumalı alan ya da veri yolu kuralı "
                                                     "engelliyor olabilir.")));
    } else if (m_module.track()) {
        m_content = Content::track;
        buildTrack();
    } else {
        m_content = Content::idle;
        buildNotice(QStringLiteral("music.note"), QString(),
                    localized(module, QStringLiteral("Şu an bir şey çalmıyor")));
    }
    updateProgress();
    showNewChildren(this);
}

void NowPlayingFocusedView::buildHeader() {
    m_header->addStretch(1);
    if (const auto& device = m_module.outputDevice()) {
        auto* line = row(6);
        line->addWidget(new NotchSymbol(QStringLiteral("hifispeaker"), 11, Ov::Ink::c500(),
                                        OvSymbolWeight::regular, this));
        line->addWidget(label(*device, Ov::UI::caption(), Ov::Ink::c400(), this));
        m_header->addLayout(line);
    }
}

void NowPlayingFocusedView::buildNotice(const QString& symbol, const QString& heading,
                                        const QString& detail) {
    auto* notice = column(8);
    notice->addStretch(1);
    notice->addWidget(new NotchSymbol(symbol, 22, Ov::Ink::c500(), OvSymbolWeight::light, this), 0,
                      Qt::AlignHCenter);
    if (!heading.isEmpty()) {
        notice->addWidget(label(heading, Ov::UI::heading(), Ov::Paper::c100(), this), 0,
                          Qt::AlignHCenter);
        QLabel* text = label(detail, Ov::UI::control(), Ov::Ink::c400(), this);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter);
        // Its lines at most 460 wide, as many as the text needs.
        text->setFixedWidth(std::min(460, text->sizeHint().width()));
        text->setFixedHeight(text->heightForWidth(text->width()));
        notice->addWidget(text, 0, Qt::AlignHCenter);
    } else {
        notice->addWidget(label(detail, Ov::UI::control(), Ov::Ink::c400(), this), 0,
                          Qt::AlignHCenter);
    }
    notice->addStretch(1);
    m_state->addLayout(notice, 1);
}

void NowPlayingFocusedView::buildTrack() {
    const NowPlayingTrack track = *m_module.track();
    const OvAccent accent = ovAccent(this);
    NowPlayingModule* model = &m_module;

    auto* content = row(20);
    NowPlayingArtworkView::Style cover;
    cover.side = 148;
    cover.cornerRadius = 10;
    QColor tile = accent.color();
    tile.setAlphaF(0.18);
    cover.tile = tile;
    cover.symbolSize = 44;
    cover.symbolColor = accent.soft();
    cover.lightSymbol = true;
    content->addWidget(
        new NowPlayingArtworkView(m_module.artwork(), track.app.symbolName(), cover, this), 0,
        Qt::AlignVCenter);

    auto* details = column(12);
    details->addStretch(1);
    auto* names = column(4);
    auto* title = new NotchText(track.title, Ov::Display::xxs(), Ov::Paper::c100(), 2, 1.0, this);
    // As tall as its lines, no taller: the column sits centred beside the cover.
    QSizePolicy titlePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titlePolicy.setHeightForWidth(true);
    title->setSizePolicy(titlePolicy);
    // Nested rows do not ask for the height of a wrapped text at their width; the title says it
    // itself whenever its width changes, so a second line pushes the artist down.
    title->installEventFilter(this);
    m_title = title;
    names->addWidget(title);
    names->addWidget(new NotchText(track.artist, Ov::UI::body(), Ov::Ink::c300(), 1, 1.0, this));
    names->addWidget(new OvMonoLabel(track.app.displayName(), 9, 0.14, Ov::Ink::c500(), this));
    details->addLayout(names);

    m_progress = new QWidget(this);
    m_progress->setMaximumWidth(420);
    auto* progress = column(5);
    m_progress->setLayout(progress);
    m_progressBar = new OvProgressBar(0, std::nullopt, 4, accent.color(), m_progress);
    m_progressIsNew = true;
    progress->addWidget(m_progressBar);
    auto* times = row(0);
    m_elapsed = new OvMonoLabel(QString(), 9, 0.14, Ov::Ink::c500(), m_progress);
    m_length = new OvMonoLabel(QString(), 9, 0.14, Ov::Ink::c500(), m_progress);
    times->addWidget(m_elapsed);
    times->addStretch(1);
    times->addWidget(m_length);
    progress->addLayout(times);
    details->addWidget(m_progress);

    auto* buttons = row(8);
    m_playPauseSymbol =
        m_module.isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    buttons->addWidget(new OvIconButton(
        QStringLiteral("backward.fill"), 15, 36, localized(module, QStringLiteral("Önceki")),
        [model] { model->previousTrack(); }, this));
    buttons->addWidget(new OvIconButton(
        m_playPauseSymbol, 17, 44, localized(module, QStringLiteral("Oynat/Duraklat")),
        [model] { model->togglePlayback(); }, this));
    buttons->addWidget(new OvIconButton(
        QStringLiteral("forward.fill"), 15, 36, localized(module, QStringLiteral("Sonraki")),
        [model] { model->nextTrack(); }, this));
    buttons->addStretch(1);
    details->addLayout(buttons);
    details->addStretch(1);
    content->addLayout(details, 1);
    m_state->addLayout(content, 1);
}

void NowPlayingFocusedView::updateProgress() {
    if (!m_progress) {
        return;
    }
    const auto position = m_module.interpolatedPosition(m_now);
    const auto duration = m_module.duration();
    if (!position || !duration || !(*duration > 0)) {
        m_progress->hide();
        return;
    }
    const double fraction = std::min(*position / *duration, 1.0);
    const double previous = m_progressBar->value();
    m_progressBar->setValue(fraction);
    if (m_progressIsNew) {
        // A bar just built starts where the track is.
        m_progressIsNew = false;
        m_progressBar->fillAnimation().jumpTo(OvProgressBar::clampedFraction(fraction));
    } else if (previous != fraction) {
        // The bar glides through the second to the next tick.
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
