#pragma once

#include "Platform/Screens/ScreenList.h"

namespace orvel {

// The application's screens as Qt sees them (QGuiApplication::screens, in its order, the
// primary screen as the main one, QCursor for the pointer). Linux screens have no camera
// housing: no safe-area inset and no strips beside a notch, so the notch is drawn.
class QtScreenList final : public ScreenList {
public:
    [[nodiscard]] QList<ScreenReport> reports() const override;
    [[nodiscard]] std::optional<qsizetype> mainScreenIndex() const override;
    [[nodiscard]] QPoint pointerPosition() const override;

    // What Qt reports of one screen.
    [[nodiscard]] static ScreenReport report(QScreen* screen);
};

} // namespace orvel
