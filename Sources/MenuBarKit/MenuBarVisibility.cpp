/*
 * Holds the stateless rules of the separator: its labels, its length for a visibility and screen
 * width, and two geometry tests on frames the caller has measured. Everything depends on the
 * arguments alone, apart from the language of the title.
 */
#include "MenuBarKit/MenuBarVisibility.h"

#include "MenuBarKit/Texts.h"
#include "OrvelBase/Localization.h"

#include <algorithm>
#include <cmath>

namespace orvel {

QString title(MenuBarVisibility visibility) {
    return visibility == MenuBarVisibility::collapsed ? localized(module, QStringLiteral("Göster"))
                                                      : localized(module, QStringLiteral("Gizle"));
}

QString systemImage(MenuBarVisibility visibility) {
    return visibility == MenuBarVisibility::collapsed ? QStringLiteral("chevron.left.2")
                                                      : QStringLiteral("chevron.right.2");
}

namespace menubar {

double MenuBarSeparator::collapsedWidth(double screenWidth) {
    // Needed because std::max(NaN, 12) returns its first argument when the comparison fails, which
    // would be NaN.
    if (std::isnan(screenWidth)) {
        return expandedWidth;
    }
    return std::max(screenWidth, expandedWidth);
}

double MenuBarSeparator::width(MenuBarVisibility visibility, double screenWidth) {
    // A NaN width fails this comparison too and falls through to 12.
    if (visibility == MenuBarVisibility::collapsed && screenWidth >= expandedWidth) {
        return screenWidth;
    }
    return expandedWidth;
}

} // namespace menubar

bool isSeparatorPlaced(const QRectF& windowFrame, const QRectF& screenFrame) {
    return windowFrame.height() > 0 && windowFrame.right() > screenFrame.left() &&
           windowFrame.left() < screenFrame.right();
}

int hiddenItemCount(const QList<QRectF>& itemFrames, const QRectF& screenFrame,
                    double separatorShift) {
    // Written as a negation so that a NaN shift also gives 0.
    if (!(separatorShift > 0) || itemFrames.isEmpty()) {
        return 0;
    }
    const double edge = screenFrame.left();
    return int(std::count_if(itemFrames.begin(), itemFrames.end(), [&](const QRectF& frame) {
        // With the edge at 0 and a shift of 1500, an item from -300 to -270 counts. One starting
        // at -1600 was already out of sight, and one ending at 5 still shows.
        return frame.width() > 0 && frame.right() <= edge && frame.left() >= edge - separatorShift;
    }));
}

} // namespace orvel
