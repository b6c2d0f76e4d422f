#pragma once

#include "NotchKit/NotchTypes.h"
#include "OrvelDesign/NotchKeyedWidgets.h"

#include <QList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QSpacerItem;

namespace orvel {

class NotchController;
class NotchModule;
class NotchModuleRegistry;
class OvIconButton;
class OvMonoLabel;
class OvSegmentBase;

class NotchBackButton;

// The row across the top of the expanded notch. Left of the notch: Settings and the controls
// that modules place in the chrome. Right of it: the tab selector, or while a module's pane is
// focused a back button with the module's tool title; at the far right Close. Every part follows
// the controller and the registry in place: the row makes its parts once (a module's chrome view
// when the module joins) and shows or hides them.
class NotchChromeRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 38;

    // `openSettings` opens the settings window (and brings it, with the application, forward).
    NotchChromeRow(NotchController& controller, NotchModuleRegistry& registry,
                   std::function<void()> openSettings, QWidget* parent = nullptr);
    ~NotchChromeRow() override;

    // The gap kept clear over the notch: the housing plus 16, or 40 without one.
    [[nodiscard]] double middleGap() const;

    [[nodiscard]] OvIconButton* settingsButton() const { return m_settings; }
    [[nodiscard]] OvIconButton* closeButton() const { return m_close; }
    // The chrome views of the modules, in order, each named "chrome.<module id>".
    [[nodiscard]] QList<QWidget*> chromeViews() const;
    [[nodiscard]] QWidget* leftGroup() const { return m_left; }
    [[nodiscard]] QWidget* rightGroup() const { return m_right; }
    // The tab selector, or null while a pane is focused.
    [[nodiscard]] OvSegmentBase* tabSelector() const;
    // The back button and the title beside it, or null while no pane is focused (the title also
    // while the focused module has no tool descriptor).
    [[nodiscard]] QWidget* backButton() const;
    [[nodiscard]] OvMonoLabel* focusedTitle() const;

private:
    void updateChromeModules();
    // The selector, or the back button with the focused module's tool title.
    void updateRightContent();
    void updateGap();

    NotchController& m_controller;
    NotchModuleRegistry& m_registry;
    std::function<void()> m_openSettings;

    QHBoxLayout* m_row;
    QWidget* m_left;
    QHBoxLayout* m_leftLayout;
    QSpacerItem* m_gap;
    QWidget* m_right;
    QHBoxLayout* m_rightLayout;
    OvIconButton* m_settings;
    OvIconButton* m_close;
    NotchKeyedWidgets<NotchModule*> m_chromeViews;

    // What the right group shows: the selector, or the back group of one module.
    bool m_showsBack = false;
    bool m_hasFocusedTitle = false;
    OvSegmentBase* m_tabs = nullptr;
    NotchBackButton* m_back = nullptr;
    OvMonoLabel* m_focusedTitle = nullptr;
};

} // namespace orvel
