#pragma once

class QWidget;

namespace orvel {

// Shows the widgets under `parent`, at any depth, that nobody has shown or hidden on purpose.
// A view that rebuilds its content while on screen calls it after adding the new children:
// children added to a shown widget would otherwise appear only once the event loop runs, and
// those not placed in a layout never. Widgets hidden on purpose stay hidden, and windows among
// the children (menus, tool tips) are left to open themselves. Under a parent not yet shown it
// changes nothing visible: the children appear with their parent.
void showNewChildren(QWidget* parent);

} // namespace orvel
