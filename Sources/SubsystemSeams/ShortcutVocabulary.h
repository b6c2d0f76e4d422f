#pragma once

// The vocabulary the global shortcuts speak: their actions (module Shortcuts) and the window
// zones six of them place the window in front into (module WindowKit).

#include "Shortcuts/ShortcutAction.h"
#include "WindowKit/WindowZone.h"
