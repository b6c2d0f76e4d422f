#pragma once

// The window placement, force-delete and menu-bar notch modules as the application wires them.
