#pragma once

// The dictation notch modules as the application wires them.
