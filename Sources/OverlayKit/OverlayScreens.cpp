/*
 * Passes on the application's screens as Qt reports them at each call.
 */
#include "OverlayKit/OverlayScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace orvel {

namespace {

class SystemOverlayScreens final : public OverlayScreens {
public:
    QList<QScreen*> screens() const override { return QGuiApplication::screens(); }
    QScreen* primaryScreen() const override { return QGuiApplication::primaryScreen(); }
};

} // namespace

const OverlayScreens& OverlayScreens::system() {
    // Built at first use and kept until exit, so callers may store the reference.
    static const SystemOverlayScreens screens;
    return screens;
}

} // namespace orvel
