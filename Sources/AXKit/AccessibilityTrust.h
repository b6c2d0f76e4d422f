#pragma once

namespace orvel {

class Accessibility;

// Whether this process may send synthetic input to other applications. On X11 that holds
// whenever the server offers XTEST: there is no per-process grant, so there is no prompt to
// show and no settings pane to open.
namespace AccessibilityTrust {

// Asked of `accessibility` afresh on every call; nothing is cached.
[[nodiscard]] bool isTrusted(Accessibility& accessibility);

} // namespace AccessibilityTrust

} // namespace orvel
