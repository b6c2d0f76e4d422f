#pragma once

#include "OrvelCore/WindowZone.h"

#include <QList>
#include <QWidget>

#include <functional>

class QGridLayout;

namespace orvel {

class OvComponent;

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
    // The pane's width in the notch, which its tiles are first laid out for.
    static constexpr double paneWidth = 1060;

    // What the pane is made for: whether synthetic input is trusted, and whether the desktop
    // keeps Wayland windows where they are.
    struct Access {
        bool isTrusted = false;
        bool waylandWindowsStay = false;
    };
    struct Actions {
        // Places the window and closes the pane.
        std::function<void(WindowZone)> place;
        std::function<void()> openSettings;
    };

    WindowFocusedView(Access access, Actions actions, QWidget* parent = nullptr);

    // The banner, when it shows.
    [[nodiscard]] QWidget* banner() const { return m_banner; }
    // The tiles in zone order.
    [[nodiscard]] const QList<OvComponent*>& tiles() const { return m_tiles; }
    [[nodiscard]] int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layTiles(int width);

    Actions m_actions;
    QWidget* m_banner = nullptr;
    QGridLayout* m_grid = nullptr;
    QList<OvComponent*> m_tiles;
    int m_columns = 0;
};

} // namespace orvel
