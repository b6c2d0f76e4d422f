#pragma once

class QString;
class QToolButton;

namespace orvel {

// The remove button of an editor line: a filled circle with a minus in the secondary colour,
// flat, named for assistive technologies with `accessibleName`.
[[nodiscard]] QToolButton* removeLineButton(const QString& accessibleName);

} // namespace orvel
