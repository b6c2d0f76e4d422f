#pragma once

// The screenshot notch modules as the application wires them.
