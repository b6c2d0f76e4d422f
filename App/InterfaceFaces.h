#pragma once

#include <QByteArray>

namespace orvel {

// The faces this process's font system offers. The interface draws in the regular, medium,
// semibold and bold weights at normal width; the faces of every other weight and width (thin to
// light, extra bold and black, the condensed and expanded widths) cost without ever being drawn:
// the font database takes them all in before the first text, on the launch's path, and keeps them
// for the whole process. A font collection with every weight of every script (fonts-noto-extra:
// some 1,500 faces) more than doubles that cost.
//
// Narrowing hides those faces from this process only (not from the programs it starts). Every
// family keeps its regular and bold faces, so no script loses its fallback; a family that comes
// only in the hidden weights is hidden with them.
namespace InterfaceFaces {

// The font configuration rules that reject the faces the interface never draws.
[[nodiscard]] QByteArray rejectionRules();

// Makes the system's font configuration plus `rejectionRules()` this process's own. Runs before
// the font database is first built (later it changes nothing Qt has taken in); safe on any
// thread. False, with the configuration left as it was, when it cannot be loaded.
bool narrowToInterfaceWeights();

} // namespace InterfaceFaces

} // namespace orvel
