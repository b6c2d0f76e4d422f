#pragma once

#include "NotchKit/NotchToolDescriptor.h"
#include "OrvelDesign/Components/Component.h"
#include "OrvelDesign/Shape.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;

namespace orvel {

class NotchController;
class NotchModuleRegistry;

// The grid's columns: `count` equal columns, each at least `minimumWidth` wide, `spacing` apart.
struct NotchGridColumns {
    int count = 6;
    double minimumWidth = 10;
    double spacing = 9;

    friend bool operator==(const NotchGridColumns&, const NotchGridColumns&) = default;
};

// One tool's tile: the tinted icon, the title and the module's one-line status. Only an
// actionable tile (one whose module focuses a pane or opens its own window) takes clicks and
// shows the hover look.
class NotchToolTile final : public OvComponent {
    Q_OBJECT
public:
    static constexpr double padding = 12;
    static constexpr double minimumContentHeight = 104;
    static constexpr double iconSide = 26;
    static constexpr double spacing = 8;
    static constexpr double cornerRadius = 10;

    NotchToolTile(const NotchToolDescriptor& descriptor, const QString& meta, bool isActionable,
                  std::function<void()> action, QWidget* parent = nullptr);

    [[nodiscard]] const NotchToolDescriptor& descriptor() const { return m_descriptor; }
    [[nodiscard]] const QString& meta() const { return m_meta; }
    [[nodiscard]] bool isActionable() const { return m_isActionable; }
    // The pointer is over the tile (also over one that is not actionable).
    [[nodiscard]] bool isPointerOver() const { return m_isPointerOver; }
    // The meta lines as drawn in the current width (at most two, the last cut with an ellipsis).
    [[nodiscard]] QStringList metaLines() const;
    // The hover look's colours at its current animated share.
    [[nodiscard]] QColor fillColor() const;
    [[nodiscard]] QColor borderColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    void paint(QPainter& painter) const override;

    // Shows what the module says now, in place: the tile keeps its hover and a click on it
    // lands whatever changed meanwhile.
    void setContent(const NotchToolDescriptor& descriptor, const QString& meta, bool isActionable);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    [[nodiscard]] QStringList metaLinesFor(double width) const;

    NotchToolDescriptor m_descriptor;
    QString m_meta;
    bool m_isActionable;
    // What a click does while the tile is actionable.
    std::function<void()> m_toolAction;
    bool m_isPointerOver = false;
    const QPainterPath* m_symbol;
    OvContinuousShape m_iconShape{6};
    OvContinuousShape m_tileShape{cornerRadius};
    OvContinuousShape m_borderShape{cornerRadius - 0.5};
};

// The "Araçlar" tab of the expanded notch: a grid with one tile per tool module of the registry,
// in the descriptors' order; a click hands control to the module. No placeholder when empty.
// Modules change their one-line status all the time (the system monitor every few seconds): the
// tiles follow in place, and the grid is laid out again only when the set of tiles changes,
// keeping the tiles of the modules that stay.
class ToolsTabView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int topPadding = 8;

    ToolsTabView(NotchController& controller, NotchModuleRegistry& registry,
                 NotchGridColumns columns = {}, QWidget* parent = nullptr);
    ~ToolsTabView() override;

    [[nodiscard]] QList<NotchToolTile*> tiles() const { return m_tiles; }
    [[nodiscard]] QGridLayout* grid() const { return m_grid; }
    // Follows the registry: tiles updated in place, made or dropped only as the set changes.
    void refresh();
    // How many times the set of tiles changed (the grid was laid out anew).
    [[nodiscard]] int layoutCount() const { return m_layoutCount; }

private:
    // What the tiles show; the grid is built again only when it differs.
    struct Shown {
        QString id;
        NotchToolDescriptor descriptor;
        QString meta;
        bool isActionable = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    NotchController& m_controller;
    NotchModuleRegistry& m_registry;
    NotchGridColumns m_columns;
    QGridLayout* m_grid;
    QList<NotchToolTile*> m_tiles;
    std::optional<QList<Shown>> m_shown;
    int m_layoutCount = 0;
};

} // namespace orvel
