#pragma once

#include "MenuBarKit/MenuBarVisibility.h"

#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class MenuBarStatusArea;
class MenuBarStatusItem;
class ScreenList;

// Owns the separator: a narrow status item of this application that, collapsed, grows as wide
// as the screen and pushes every menu-bar item to its left out of sight. Installing and removing
// it, switching between the two states (also by a click on it) and reporting where it stands.
// Interface thread only; `changed()` follows the visibility and the installation.
class MenuBarController final : public QObject {
    Q_OBJECT

public:
    // The main screen's frame from `screens`, which outlive the controller.
    MenuBarController(MenuBarStatusArea& area, const ScreenList& screens,
                      QObject* parent = nullptr);
    // `mainScreenFrame` answers none without screens; empty, there are none.
    MenuBarController(MenuBarStatusArea& area,
                      std::function<std::optional<QRectF>()> mainScreenFrame,
                      QObject* parent = nullptr);
    ~MenuBarController() override;

    static constexpr double fallbackScreenWidth = 1512;
    static constexpr const char* autosaveName = "orvel.menubar.separator";

    void install();
    void remove();
    void toggle();
    void setVisibility(MenuBarVisibility visibility);

    [[nodiscard]] MenuBarVisibility visibility() const { return m_visibility; }
    [[nodiscard]] bool isInstalled() const { return m_separator != nullptr; }
    // Computed afresh on every read.
    [[nodiscard]] bool isPlaced() const;
    [[nodiscard]] int hiddenCount() const;
    // The separator's current length; none while it is not installed.
    [[nodiscard]] std::optional<double> length() const;
    // The frame of the screen that holds the separator, known while it is installed.
    [[nodiscard]] const std::optional<QRectF>& separatorScreen() const { return m_separatorScreen; }

    // The state report, one line each ended by a line feed, and writing it to standard error.
    [[nodiscard]] QString diagnostics() const;
    void dumpDiagnostics() const;

signals:
    void changed();

private:
    void apply();

    MenuBarStatusArea* m_area;
    std::function<std::optional<QRectF>()> m_mainScreenFrame;
    MenuBarVisibility m_visibility = MenuBarVisibility::expanded;
    std::optional<QRectF> m_separatorScreen;
    std::unique_ptr<MenuBarStatusItem> m_separator;
};

} // namespace orvel
