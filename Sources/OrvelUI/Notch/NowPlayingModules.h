#pragma once

// The now-playing notch modules as the application wires them.
