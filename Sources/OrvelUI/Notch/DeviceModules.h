#pragma once

// The Focus, Bluetooth and downloads notch modules as the application wires them.
