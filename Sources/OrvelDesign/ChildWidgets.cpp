/*
 * Collects the descendants first, then shows each one that is no window and lacks Qt's explicit
 * show-or-hide mark.
 */
#include "OrvelDesign/ChildWidgets.h"

#include <QWidget>

namespace orvel {

void showNewChildren(QWidget* parent) {
    if (parent == nullptr) {
        return;
    }
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        if (!child->isWindow() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            child->show();
        }
    }
}

} // namespace orvel
