#pragma once

// The file shelf notch modules as the application wires them.
