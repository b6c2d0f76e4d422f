#pragma once

#include "OrvelUI/Actions/NamedAction.h"

#include <QStringList>

namespace orvel {

// The texts the application's shown windows draw, as assistive technologies read them (a
// widget's accessible name, else its text), one entry a shown widget that has a text or an
// object name: "<name>\t<x>\t<y>\t<width>\t<height>\t<text>", the geometry on the screen in
// device pixels, the name that of the nearest widget with an object name (the widget itself or
// an ancestor; empty when none), the text empty for a named widget without one. Widgets cut
// away whole by their parents are left out.
[[nodiscard]] QStringList visibleTexts();

// `visibleTexts`: the shown texts as its state, and as "[metin] " debug lines when run.
[[nodiscard]] ActionSource visibleTextActions(ActionContext& context);

} // namespace orvel
