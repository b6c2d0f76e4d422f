#pragma once

#include "WindowKit/WindowZone.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QGridLayout;

namespace orvel {

class OvComponent;
class WindowModule;

// The window module's pane: while the process lacks trust for synthetic input, a banner that
// says so with a button to the settings; then one tile per zone, as many in a row as the width
// allows (all six at the pane's full width). A tile places the window and then closes the pane,
// whatever came of it; without trust the tiles are off and dimmed.
class WindowFocusedView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double minimumTileWidth = 150;
    static constexpr double tileHeight = 84;
    static constexpr double spacing = 12;
    static constexpr double disabledOpacity = 0.45;

    WindowFocusedView(WindowModule& module, std::function<void()> onClose,
                      QWidget* parent = nullptr);

    // The banner, when it shows.
    [[nodiscard]] QWidget* banner() const { return m_banner; }
    // The tiles in zone order.
    [[nodiscard]] const QList<OvComponent*>& tiles() const { return m_tiles; }
    [[nodiscard]] int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layTiles(int width);

    QPointer<WindowModule> m_module;
    std::function<void()> m_onClose;
    QWidget* m_banner = nullptr;
    QGridLayout* m_grid = nullptr;
    QList<OvComponent*> m_tiles;
    int m_columns = 0;
};

} // namespace orvel
