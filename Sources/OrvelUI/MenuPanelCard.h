#pragma once

#include "OrvelUI/MenuPanelView.h"

namespace orvel {

// The panel's own next-meeting card, used while no menu hero builder is installed: a calendar
// dot with "Şu an" or "Sıradaki" and the freshness line, the title, the compact countdown with
// the meeting's time range, and the join control.
[[nodiscard]] QWidget* makeBasicMenuCard(const MenuHeroContent& content, QWidget* parent);

// "Şu an" while the meeting runs, "Sıradaki" otherwise.
[[nodiscard]] QString menuCardStateWord(const CountdownState& state);

} // namespace orvel
