#pragma once

#include "OrvelCore/Enumeration.h"

#include <QRectF>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace orvel {

// The five presentations of the notch surface: the calm notch, three bands under the menu bar
// (a hint, a live meeting, a running activity) and the expanded notch.
enum class NotchState { calm, hint, live, activity, expanded };

template <> struct EnumCases<NotchState> {
    static constexpr std::array all{NotchState::calm, NotchState::hint, NotchState::live,
                                    NotchState::activity, NotchState::expanded};
};

// The hint, live and activity bands.
[[nodiscard]] constexpr bool isBand(NotchState state) {
    return state == NotchState::hint || state == NotchState::live || state == NotchState::activity;
}

// The tabs of the expanded notch.
enum class NotchTab { meeting, today, tools };

template <> struct EnumCases<NotchTab> {
    static constexpr std::array all{NotchTab::meeting, NotchTab::today, NotchTab::tools};
    static constexpr std::string_view raw(NotchTab tab) {
        switch (tab) {
        case NotchTab::meeting:
            return "meeting";
        case NotchTab::today:
            return "today";
        case NotchTab::tools:
            return "tools";
        }
        return "";
    }
};

// The tab's label in the interface language.
[[nodiscard]] QString title(NotchTab tab);

// What the notch shows: its state, the tab the expanded notch opens on (kept while calm or in a
// band), the module whose own pane fills the expanded notch, and whether the calm notch carries
// content beside the housing (and is drawn wider).
struct NotchPresentation {
    NotchState state = NotchState::calm;
    NotchTab tab = NotchTab::meeting;
    std::optional<QString> focusedModuleID;
    bool hasCalmContent = false;

    // The initial presentation: calm, on the meeting tab, no module, no calm content.
    [[nodiscard]] static NotchPresentation calm() { return {}; }
    // Expanded onto a module's own pane.
    [[nodiscard]] bool isFocused() const {
        return state == NotchState::expanded && focusedModuleID.has_value();
    }

    friend bool operator==(const NotchPresentation&, const NotchPresentation&) = default;
};

[[nodiscard]] std::size_t qHash(const NotchPresentation& presentation, std::size_t seed = 0);

// The measurement of the screen that hosts the notch, in points of the screen space (origin at
// the bottom left, y up).
struct NotchGeometry {
    // The housing's height (the screen's top safe-area inset) and width; 0 without one.
    double notchHeight = 0;
    double notchWidth = 0;
    double menuBarHeight = 0;
    // Where the panel is centred: the housing's centre, or the screen's mid x.
    double notchCenterX = 0;
    bool hasNotch = false;
    QRectF screenFrame;

    // The calm notch's height: the larger of the housing and the menu bar.
    [[nodiscard]] double barHeight() const;
    // How far the upper corners flare outwards.
    [[nodiscard]] double cornerRadius() const;

    friend bool operator==(const NotchGeometry&, const NotchGeometry&) = default;
};

[[nodiscard]] std::size_t qHash(const NotchGeometry& geometry, std::size_t seed = 0);

} // namespace orvel
