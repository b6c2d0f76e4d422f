#pragma once

#include "NotchModules/NowPlaying/NowPlayingModule.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace orvel {

class NowPlayingModule;
class NotchSymbol;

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
    NowPlayingGlyphView(NowPlayingModule& module, QWidget* parent = nullptr);
    [[nodiscard]] QString symbolName() const;

private:
    void refresh();
    NowPlayingModule& m_module;
    NotchSymbol* m_symbol = nullptr;
    QHBoxLayout* m_layout;
};

// The hint band: the player's symbol in pink, then the title and the artist; nothing without a
// track. It follows the module, so a track that changes while the band shows is shown at once.
class NowPlayingEventView final : public QWidget {
    Q_OBJECT
public:
    NowPlayingEventView(NowPlayingModule& module, QWidget* parent = nullptr);

private:
    void refresh();
    NowPlayingModule& m_module;
    QHBoxLayout* m_layout;
};

// The row in the expanded notch: the refusal line, the track with its cover and three buttons,
// or the idle line under the module's name. The players are polled while it is on screen.
class NowPlayingExpandedView final : public QWidget {
    Q_OBJECT
public:
    enum class Content { refused, track, idle };

    NowPlayingExpandedView(NowPlayingModule& module, QWidget* parent = nullptr);
    [[nodiscard]] Content content() const { return m_content; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    NowPlayingModule& m_module;
    QVBoxLayout* m_layout;
    Content m_content = Content::idle;
    std::unique_ptr<NowPlayingModule::PollingHold> m_pollingHold;
};

} // namespace orvel
