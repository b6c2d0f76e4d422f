#pragma once

#include "Platform/Focus/DesktopFocus.h"

#include <optional>

namespace orvel {

// One reading of the desktop's Focus (do-not-disturb) state.
struct FocusReading {
    // The desktop tells its state at all.
    bool isAuthorized = false;
    // Do-not-disturb is on.
    bool isFocused = false;
    // The switch that told it, when one did.
    std::optional<DoNotDisturbSource> source;
    // Every switch read tells of its changes: none is seen sooner by reading again.
    bool changesAreTold = false;

    // The reading of a desktop state.
    [[nodiscard]] static FocusReading of(const DoNotDisturbState& state) {
        return {state.source.has_value(), state.isOn, state.source};
    }

    friend bool operator==(const FocusReading&, const FocusReading&) = default;
};

} // namespace orvel
