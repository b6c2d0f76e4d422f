#include "Platform/ScreenCapture/ScreenPixels.h"

#include "Platform/Screens/X11WindowHints.h"

#include <QByteArray>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>

namespace orvel {

namespace {

// The screen's area in the X server's pixels.
QRect nativeGeometry(const QScreen* screen) {
    const QRect geometry = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    return {QPoint(qRound(geometry.x() * ratio), qRound(geometry.y() * ratio)),
            QSize(qRound(geometry.width() * ratio), qRound(geometry.height() * ratio))};
}

} // namespace

QImage grabScreenPixels(QScreen* screen) {
    if (screen == nullptr) {
        return {};
    }
    const QPixmap pixmap = screen->grabWindow(0);
    if (pixmap.isNull()) {
        return {};
    }
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(1);
    // Some platforms hand back the whole desktop rather than the one screen: take the screen's
    // part of it, so that pixels count from the screen's own top-left corner.
    const QRect native = nativeGeometry(screen);
    if (image.size() != native.size() && image.width() >= native.right() + 1 &&
        image.height() >= native.bottom() + 1) {
        image = image.copy(native);
    }
    return image;
}

std::optional<bool> x11CompositingManagerRuns() {
    xcb_connection_t* connection = applicationX11Connection();
    if (connection == nullptr) {
        return std::nullopt;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(setup);
    // The default screen of Qt's connection is the first one it lists.
    if (roots.rem == 0) {
        return std::nullopt;
    }
    const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S0");
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()),
        nullptr);
    if (atom == nullptr) {
        return std::nullopt;
    }
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    std::free(atom);
    const bool runs = owner != nullptr && owner->owner != XCB_NONE;
    std::free(owner);
    return runs;
}

bool isBlankScreenImage(const QImage& image) {
    if (image.isNull()) {
        return true;
    }
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if ((line[x] & 0x00ffffffU) != 0) {
                return false;
            }
        }
    }
    return true;
}

} // namespace orvel
