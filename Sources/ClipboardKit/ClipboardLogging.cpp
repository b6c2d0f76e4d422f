/*
 * Defines the two logging categories for clipboard messages, general and store.
 */
#include "ClipboardKit/ClipboardLogging.h"

ORVEL_LOGGING_CATEGORY(lcClipboard, "clipboard")
ORVEL_LOGGING_CATEGORY(lcClipboardStore, "clipboard.store")
