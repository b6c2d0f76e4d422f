/*
 * Defines the shared shortcuts as pairs of key code and modifier mask, plus a hash that mixes both
 * fields.
 */
#include "AXKit/Keystroke.h"

#include <QHashFunctions>

namespace orvel {

// Key code 0 is a real key, A, not a marker for no key.
const Keystroke Keystroke::zoomToggleMute{0, commandFlag | shiftFlag};
const Keystroke Keystroke::zoomToggleVideo{9, commandFlag | shiftFlag};
const Keystroke Keystroke::closeWindow{13, commandFlag};
const Keystroke Keystroke::paste{9, commandFlag};
const Keystroke Keystroke::meetToggleVideo{14, commandFlag};
const Keystroke Keystroke::teamsToggleVideo{31, commandFlag | shiftFlag};

std::size_t qHash(const Keystroke& keystroke, std::size_t seed) {
    return qHashMulti(seed, keystroke.keyCode, keystroke.modifierFlags);
}

} // namespace orvel
