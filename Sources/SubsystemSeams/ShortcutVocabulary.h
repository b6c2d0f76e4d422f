#pragma once

// The vocabulary the global shortcuts speak: their actions (module Shortcuts) and the window
// zones six of them place the window in front into (the shared model's `WindowZone`).

#include "OrvelCore/WindowZone.h"
#include "Shortcuts/ShortcutAction.h"
