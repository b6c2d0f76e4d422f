#pragma once

#include "MeetingLinks/LinkDetection.h"
#include "OrvelDesign/Symbols.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;

namespace orvel {

// The width of the status item's popup, which its parts (the card among them) lay out within.
inline constexpr int menuPanelWidth = 392;

// A calendar's trouble in words: a caption in amber, wrapped on as many lines as it needs, plain
// and selectable so it can be copied.
QLabel* calendarTroubleLabel(const QString& text, QWidget* parent);

// One line of text in a font and colour, cut at the tail with "…" when narrower than the text.
// Assistive technologies read the whole text.
class TextLine final : public QWidget {
    Q_OBJECT
public:
    TextLine(const QString& text, const QFont& font, const QColor& color,
             QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] const QColor& color() const { return m_color; }
    // The text as drawn at the current width.
    [[nodiscard]] QString shownText() const;
    void setAlignment(Qt::Alignment alignment);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// A system symbol at a point size and weight, in a colour; hidden from assistive technologies.
class SymbolGlyph final : public QWidget {
    Q_OBJECT
public:
    SymbolGlyph(const QString& name, double pointSize, const QColor& color,
                QWidget* parent = nullptr, OvSymbolWeight weight = OvSymbolWeight::regular);
    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] OvSymbolWeight weight() const { return m_weight; }
    [[nodiscard]] const QColor& color() const { return m_color; }
    // Another symbol or colour at the same size, for a view that keeps its glyph.
    void setSymbol(const QString& name, const QColor& color);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    double m_side;
    QColor m_color;
    OvSymbolWeight m_weight;
};

// A filled rounded rectangle of a fixed size (the calendar bar of a row, the calendar dot).
class ColorMark final : public QWidget {
    Q_OBJECT
public:
    ColorMark(QSize size, double radius, const QColor& color, double opacity,
              QWidget* parent = nullptr);
    [[nodiscard]] const QColor& color() const { return m_color; }
    [[nodiscard]] double opacity() const { return m_opacity; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
    QColor m_color;
    double m_opacity;
};

// "Katıl" with a menu of the meeting's links, one entry per link titled with its service name,
// in the order given; choosing one calls `onJoin` with that link. A chevron after the title
// says that it opens a menu; `symbol` (e.g. "video.fill") goes before the title in the accent
// colour.
class JoinMenuButton final : public QToolButton {
    Q_OBJECT
public:
    JoinMenuButton(const QString& title, const QList<DetectedLink>& links, const QFont& font,
                   std::function<void(const DetectedLink&)> onJoin, QWidget* parent = nullptr,
                   std::optional<QString> symbol = std::nullopt);
    [[nodiscard]] QMenu* linkMenu() const { return m_menu; }
    [[nodiscard]] const QList<DetectedLink>& links() const { return m_links; }
    [[nodiscard]] const std::optional<QString>& symbol() const { return m_symbol; }
    // Always true: the chevron is part of the button.
    [[nodiscard]] bool showsMenuCue() const { return true; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* m_menu;
    QList<DetectedLink> m_links;
    std::optional<QString> m_symbol;
};

// A flat text button of the panel's footer.
[[nodiscard]] QToolButton* makeFooterButton(const QString& title, std::function<void()> action,
                                            QWidget* parent);

} // namespace orvel
