#pragma once

// The system display, weather and charger notch modules as the application wires them.
