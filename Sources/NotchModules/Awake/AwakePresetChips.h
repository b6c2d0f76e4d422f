#pragma once

#include "AwakeKit/AwakeQuickDuration.h"

#include <functional>

class QHBoxLayout;
class QWidget;

namespace orvel {

// The row of quick-duration chips that starts a session, one "awake.preset.<raw>" chip per
// duration in order, followed by a stretch. `start` runs with the chip's duration; the chips are
// made children of `parent`, the returned layout is the caller's to add. Interface thread only.
[[nodiscard]] QHBoxLayout* makeAwakePresetChips(std::function<void(AwakeQuickDuration)> start,
                                                QWidget* parent);

} // namespace orvel
