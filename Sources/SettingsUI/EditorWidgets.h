#pragma once

#include <functional>

class QHBoxLayout;
class QPushButton;
class QString;
class QToolButton;

namespace orvel {

// The remove button of an editor line: a filled circle with a minus in the secondary colour,
// flat, named for assistive technologies with `accessibleName`.
[[nodiscard]] QToolButton* removeLineButton(const QString& accessibleName);

// The buttons under an editor sheet: "Sil" at the leading edge, "Vazgeç" and the default
// "Kaydet" at the trailing one, each calling its action when clicked.
struct EditorSheetButtons {
    QHBoxLayout* row = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* save = nullptr;
};
[[nodiscard]] EditorSheetButtons editorSheetButtons(std::function<void()> onDelete,
                                                    std::function<void()> onCancel,
                                                    std::function<void()> onSave);

} // namespace orvel
