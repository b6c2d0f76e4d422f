#pragma once

// The notifications and timer notch modules as the application wires them.
