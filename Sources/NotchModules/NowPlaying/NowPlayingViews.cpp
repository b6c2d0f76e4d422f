/*
 * Draws the now-playing state as three Qt widgets, a small glyph, a hint band and an expanded row,
 * plus the cover tile that the row uses. The widgets hold no link to the module: state comes in as
 * a NowPlayingSnapshot, and button presses and visibility go out through the functions in
 * NowPlayingActions. Child widgets are built once in the constructors, and later snapshots only
 * change their text, symbols, cover and visibility. The hint band and the row build their parts
 * empty and fill them by calling their own setSnapshot last, so first display and update take the
 * same path.
 */
#include "NotchModules/NowPlaying/NowPlayingViews.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Shape.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Installs the layout on the widget, which then owns it. The widget must not have a layout yet,
// since Qt does not replace an existing one.
QVBoxLayout* nowPlayingFace(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A part that can hide stands where a nested layout stood and takes that layout's bounds.
void boundLikeALayout(QWidget* part) {
    // The part must already have its layout, because the pointer is used unchecked; both callers
    // install it first.
    part->layout()->setSizeConstraint(QLayout::SetMinAndMaxSize);
}

} // namespace

// Without a track there is no player to ask, so a plain music note stands in.
QString NowPlayingSnapshot::symbolName() const {
    return track ? track->app.symbolName() : QStringLiteral("music.note");
}

// MARK: cover

NowPlayingArtworkView::Style NowPlayingArtworkView::rowStyle(double side) {
    // Corner and symbol scale with the side: a side of 52 gives a corner radius of 10.4 and a
    // symbol size of 19.76.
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
    // sizeHint() reads m_style, which the initializer list has already set. The widget gets whole
    // pixels, while painting uses the unrounded side.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize NowPlayingArtworkView::sizeHint() const {
    const int side = qRound(m_style.side);
    return {side, side};
}

// A null image is valid and brings the symbol back at the next paint.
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
    // The tile is painted under the cover as well, so it shows through where a cover is
    // transparent.
    painter.fillPath(tile, m_style.tile);
    if (!m_artwork.isNull()) {
        // Fill the square, keep the proportions, crop what overflows.
        const QSizeF image = m_artwork.size();
        // The larger ratio makes the shorter side of the cover fill the square. For a 512 by 288
        // cover on a side of 52 the ratios are about 0.102 and 0.181; taking 0.181 shows a 288 by
        // 288 part of the image, starting at x 112 and y 0, so 112 pixels are cropped left and
        // right.
        const double scale =
            std::max(square.width() / image.width(), square.height() / image.height());
        const QSizeF shown(square.width() / scale, square.height() / scale);
        const QRectF source((image.width() - shown.width()) / 2,
                            (image.height() - shown.height()) / 2, shown.width(), shown.height());
        // The source part is square, so the clip is what gives the cover its rounded corners.
        painter.setClipPath(tile);
        painter.drawImage(square, m_artwork, source);
        return;
    }
    // Reached only without a cover: the symbol is centred on the tile.
    const double side = ovSymbolSide(m_style.symbolSize);
    const QRectF box(square.center().x() - side / 2, square.center().y() - side / 2, side, side);
    ovDrawSymbol(painter, m_symbolName, box, m_style.symbolColor,
                 m_style.lightSymbol ? OvSymbolWeight::light : OvSymbolWeight::regular);
}

// MARK: glyph

NowPlayingGlyphView::NowPlayingGlyphView(const NowPlayingSnapshot& snapshot, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setAccessibleName(snapshot.displayName);
    m_symbol = new NotchSymbol(snapshot.symbolName(), 10, Qt::white, OvSymbolWeight::regular, this);
    layout->addWidget(m_symbol);
}

QString NowPlayingGlyphView::symbolName() const {
    return m_symbol->name();
}

// Only the symbol follows later snapshots; the accessible name stays as the constructor set it.
void NowPlayingGlyphView::setSnapshot(const NowPlayingSnapshot& snapshot) {
    m_symbol->setName(snapshot.symbolName());
}

// MARK: hint band

NowPlayingEventView::NowPlayingEventView(const NowPlayingSnapshot& snapshot, QWidget* parent)
    : QWidget(parent) {
    // The content sits in a row of its own so that it can be hidden without hiding the view
    // itself.
    nowPlayingFace(this, 0)->addWidget(m_row = new QWidget(this));
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The pink of the system's own palette, as the hint band of a playing track has it.
    m_symbol = new NotchSymbol(QString(), 13, QColor(255, 45, 85), OvSymbolWeight::regular, m_row);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = new NotchText(QString(), ovSystemFont(12, QFont::Medium), Qt::white, 1, 1.0, m_row);
    m_artist =
        new NotchText(QString(), ovSystemFont(10), QColor(255, 255, 255, 140), 1, 1.0, m_row);
    column->addWidget(m_title);
    column->addWidget(m_artist);
    row->addLayout(column, 1);
    row->addSpacing(8);
    // Must come after all parts exist, since it uses the row, the symbol and both texts.
    setSnapshot(snapshot);
}

// Without a track the row is hidden and its parts keep their last contents unseen; the next track
// overwrites them.
void NowPlayingEventView::setSnapshot(const NowPlayingSnapshot& snapshot) {
    m_row->setVisible(snapshot.track.has_value());
    if (const auto& track = snapshot.track) {
        m_symbol->setName(track->app.symbolName());
        m_title->setText(track->title);
        m_artist->setText(track->artist);
    }
}

// MARK: expanded row

NowPlayingExpandedView::NowPlayingExpandedView(const NowPlayingSnapshot& snapshot,
                                               NowPlayingActions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions)) {
    // The three faces, refused, track and idle, are stacked in one column, and setSnapshot picks
    // the one to show.
    QVBoxLayout* faces = nowPlayingFace(this, 6);

    m_refused = new NotchEmptyLine(
        localized(module,
                  QStringLiteral("Oynatıcıya erişilemiyor — oturum veri yolu izin vermedi")),
        this);
    faces->addWidget(m_refused);

    m_track = new QWidget(this);
    auto* row = new QHBoxLayout(m_track);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_cover = new NowPlayingArtworkView(QImage(), QString(), NowPlayingArtworkView::rowStyle(52),
                                        m_track);
    row->addWidget(m_cover, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_title = NotchType::primary(QString(), m_track);
    m_artist = NotchType::secondary(QString(), m_track);
    column->addWidget(m_title);
    column->addWidget(m_artist);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 1, 0, 0);
    buttons->setSpacing(2);
    // Turns a member of NowPlayingActions into a click handler. The handler copies the member
    // pointer and looks the function up in m_actions at the click, so it does not depend on this
    // local lambda, and an action left empty makes the button do nothing instead of throwing.
    const auto call = [this](std::function<void()> NowPlayingActions::*action) {
        return [this, action] {
            if (m_actions.*action) {
                (m_actions.*action)();
            }
        };
    };
    buttons->addWidget(new NotchIconButton(QStringLiteral("backward.fill"), 12,
                                           call(&NowPlayingActions::previousTrack), m_track));
    buttons->addWidget(new NotchIconButton(QStringLiteral("playpause.fill"), 14,
                                           call(&NowPlayingActions::togglePlayback), m_track));
    buttons->addWidget(new NotchIconButton(QStringLiteral("forward.fill"), 12,
                                           call(&NowPlayingActions::nextTrack), m_track));
    buttons->addStretch(1);
    column->addLayout(buttons);
    row->addLayout(column, 1);
    // Only after the row layout is installed on m_track, as the helper needs it.
    boundLikeALayout(m_track);
    faces->addWidget(m_track);

    m_idle = new QWidget(this);
    QVBoxLayout* idle = nowPlayingFace(m_idle, 3);
    m_idleName = NotchType::secondary(QString(), m_idle);
    idle->addWidget(m_idleName);
    idle->addWidget(
        new NotchEmptyLine(localized(module, QStringLiteral("Şu an bir şey çalmıyor")), m_idle));
    boundLikeALayout(m_idle);
    faces->addWidget(m_idle);

    setSnapshot(snapshot);
}

// The order of the tests decides: a refusal wins even when the snapshot carries a track, and idle
// is what remains. Only the chosen face is filled; the others keep old contents until their turn
// comes.
void NowPlayingExpandedView::setSnapshot(const NowPlayingSnapshot& snapshot) {
    if (snapshot.isBlockedByPermission) {
        m_content = Content::refused;
    } else if (snapshot.track) {
        m_content = Content::track;
        m_cover->setArtwork(snapshot.artwork);
        m_cover->setSymbolName(snapshot.track->app.symbolName());
        m_title->setText(snapshot.track->title);
        m_artist->setText(snapshot.track->artist);
    } else {
        m_content = Content::idle;
        m_idleName->setText(snapshot.displayName);
    }
    // m_content holds one value, so exactly one of the three conditions is true.
    setShown({{m_refused, m_content == Content::refused},
              {m_track, m_content == Content::track},
              {m_idle, m_content == Content::idle}});
}

// Reports visibility from Qt's own show and hide events, so a parent being shown or hidden counts
// too, not only calls on this view. An empty setOnScreen is skipped.
void NowPlayingExpandedView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_actions.setOnScreen) {
        m_actions.setOnScreen(true);
    }
}

// The counterpart of showEvent, which takes back the visibility reported there.
void NowPlayingExpandedView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_actions.setOnScreen) {
        m_actions.setOnScreen(false);
    }
}

} // namespace orvel
