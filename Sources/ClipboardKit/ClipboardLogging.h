/*
 * Declares the clipboard logging categories for sources that include this.
 */
#pragma once

#include "OrvelBase/Logging.h"

ORVEL_DECLARE_LOGGING_CATEGORY(lcClipboard)
ORVEL_DECLARE_LOGGING_CATEGORY(lcClipboardStore)
