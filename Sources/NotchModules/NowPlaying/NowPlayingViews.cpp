#include "NotchModules/NowPlaying/NowPlayingViews.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/NowPlaying/NowPlayingModule.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/ChildWidgets.h"
#include "OrvelDesign/Shape.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace orvel {

namespace {

const char* const module = "NotchModules";

QString symbolOf(const NowPlayingModule& module) {
    return module.track() ? module.track()->app.symbolName() : QStringLiteral("music.note");
}

} // namespace

// MARK: cover

NowPlayingArtworkView::Style NowPlayingArtworkView::rowStyle(double side) {
    Style style;
    style.side = side;
    style.cornerRadius = side / 5;
    style.symbolSize = side * 0.38;
    return style;
}

NowPlayingArtworkView::NowPlayingArtworkView(const QImage& artwork, const QString& symbolName,
                                             const Style& style, QWidget* parent)
    : QWidget(parent)
    , m_artwork(artwork)
    , m_symbolName(symbolName)
    , m_style(style) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize NowPlayingArtworkView::sizeHint() const {
    const int side = qRound(m_style.side);
    return {side, side};
}

void NowPlayingArtworkView::setArtwork(const QImage& artwork) {
    m_artwork = artwork;
    update();
}

void NowPlayingArtworkView::setSymbolName(const QString& symbolName) {
    m_symbolName = symbolName;
    update();
}

void NowPlayingArtworkView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, m_style.side, m_style.side);
    const QPainterPath tile = ovContinuousRoundedRect(square, m_style.cornerRadius);
    painter.fillPath(tile, m_style.tile);
    if (!m_artwork.isNull()) {
        // Fill the square, keep the proportions, crop what overflows.
        const QSizeF image = m_artwork.size();
        const double scale =
            std::max(square.width() / image.width(), square.height() / image.height());
        const QSizeF shown(square.width() / scale, square.height() / scale);
        const QRectF source((image.width() - shown.width()) / 2,
                            (image.height() - shown.height()) / 2, shown.width(), shown.height());
        painter.setClipPath(tile);
        painter.drawImage(square, m_artwork, source);
        return;
    }
    const double side = ovSymbolSide(m_style.symbolSize);
    const QRectF box(square.center().x() - side / 2, square.center().y() - side / 2, side, side);
    ovDrawSymbol(painter, m_symbolName, box, m_style.symbolColor,
                 m_style.lightSymbol ? OvSymbolWeight::light : OvSymbolWeight::regular);
}

// MARK: glyph

NowPlayingGlyphView::NowPlayingGlyphView(NowPlayingModule& module, QWidget* parent)
    : QWidget(parent)
    , m_module(module)
    , m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    setAccessibleName(module.displayName());
    connect(&module, &NotchModule::changed, this, &NowPlayingGlyphView::refresh);
    refresh();
}

QString NowPlayingGlyphView::symbolName() const {
    return m_symbol ? m_symbol->name() : QString();
}

void NowPlayingGlyphView::refresh() {
    const QString symbol = symbolOf(m_module);
    if (m_symbol && m_symbol->name() == symbol) {
        return;
    }
    clearPaneLayout(m_layout);
    m_symbol = new NotchSymbol(symbol, 10, Qt::white, OvSymbolWeight::regular, this);
    m_layout->addWidget(m_symbol);
    showNewChildren(this);
}

// MARK: hint band

NowPlayingEventView::NowPlayingEventView(NowPlayingModule& module, QWidget* parent)
    : QWidget(parent)
    , m_module(module)
    , m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    connect(&module, &NotchModule::changed, this, &NowPlayingEventView::refresh);
    refresh();
}

void NowPlayingEventView::refresh() {
    clearPaneLayout(m_layout);
    const auto& track = m_module.track();
    if (!track) {
        return;
    }
    // The pink of the system's own palette, as the hint band of a playing track has it.
    m_layout->addWidget(new NotchSymbol(track->app.symbolName(), 13, QColor(255, 45, 85),
                                        OvSymbolWeight::regular, this),
                        0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new NotchText(track->title, ovSystemFont(12, QFont::Medium), Qt::white, 1, 1.0, this));
    column->addWidget(
        new NotchText(track->artist, ovSystemFont(10), QColor(255, 255, 255, 140), 1, 1.0, this));
    m_layout->addLayout(column, 1);
    m_layout->addSpacing(8);
    showNewChildren(this);
}

// MARK: expanded row

NowPlayingExpandedView::NowPlayingExpandedView(NowPlayingModule& module, QWidget* parent)
    : QWidget(parent)
    , m_module(module)
    , m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    setMaximumWidth(qRound(module.expandedMaxWidth()));
    connect(&module, &NotchModule::changed, this, &NowPlayingExpandedView::refresh);
    refresh();
}

void NowPlayingExpandedView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_pollingHold) {
        m_pollingHold = m_module.holdPolling();
    }
}

void NowPlayingExpandedView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_pollingHold.reset();
}

void NowPlayingExpandedView::refresh() {
    clearPaneLayout(m_layout);
    NowPlayingModule* model = &m_module;
    if (m_module.isBlockedByPermission()) {
        m_content = Content::refused;
        m_layout->addWidget(new NotchEmptyLine(
            localized(module, QStringLiteral("Oynatıcıya erişilemiyor — oturum veri yolu izin "
                                             "vermedi")),
            this));
    } else if (const auto& track = m_module.track()) {
        m_content = Content::track;
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(new NowPlayingArtworkView(m_module.artwork(), track->app.symbolName(),
                                                 NowPlayingArtworkView::rowStyle(52), this),
                       0, Qt::AlignVCenter);
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(NotchType::primary(track->title, this));
        column->addWidget(NotchType::secondary(track->artist, this));
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 1, 0, 0);
        buttons->setSpacing(2);
        buttons->addWidget(new NotchIconButton(
            QStringLiteral("backward.fill"), 12, [model] { model->previousTrack(); }, this));
        buttons->addWidget(new NotchIconButton(
            QStringLiteral("playpause.fill"), 14, [model] { model->togglePlayback(); }, this));
        buttons->addWidget(new NotchIconButton(
            QStringLiteral("forward.fill"), 12, [model] { model->nextTrack(); }, this));
        buttons->addStretch(1);
        column->addLayout(buttons);
        row->addLayout(column, 1);
        m_layout->addLayout(row);
    } else {
        m_content = Content::idle;
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(3);
        column->addWidget(NotchType::secondary(m_module.displayName(), this));
        column->addWidget(
            new NotchEmptyLine(localized(module, QStringLiteral("Şu an bir şey çalmıyor")), this));
        m_layout->addLayout(column);
    }
    showNewChildren(this);
}

} // namespace orvel
