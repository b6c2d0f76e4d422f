/*
 * Lists displays and X11 windows and captures their pixels through Qt and xcb. Displays are known
 * by a hash of their output name, and the lookups find a screen again by hashing the names in the
 * current screen list, so no table of identifiers is kept. Windows keep their X11 id, which a
 * later capture passes straight to Qt. Captures end in a common step that brings the image to the
 * configured size. The public calls assert the interface thread.
 */
#include "Platform/ScreenCapture/QtScreenCaptureService.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "Platform/DesktopSession/DesktopSession.h"
#include "Platform/ScreenCapture/ScreenPixels.h"
#include "Platform/Screens/ScreenList.h"
#include "Platform/Screens/X11WindowHints.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace orvel {

namespace {

const char* const module = "ScreenCapture";

// xcb allocates replies with malloc and leaves them to the caller, so they must be released with
// free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

// The 1 asks for the atom only if it already exists: a name no client has used gives XCB_ATOM_NONE
// instead of creating it. A failed request gives the same.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    const ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The managed windows (_NET_CLIENT_LIST), or the root's children when no window manager keeps
// the list.
QList<xcb_window_t> topLevelWindows(xcb_connection_t* connection, xcb_window_t root) {
    QList<xcb_window_t> windows;
    const xcb_atom_t clientList = atomNamed(connection, "_NET_CLIENT_LIST");
    if (clientList != XCB_ATOM_NONE) {
        // The length is counted in 32-bit units, so at most 4096 windows are read.
        const ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096),
            nullptr));
        // A missing property comes back as a reply with format 0, so the format must be checked
        // before the value is read as window ids.
        if (reply && reply->format == 32) {
            const auto* values =
                static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
            // The length is in bytes and an id takes four: 12 bytes are 3 windows.
            const int count = xcb_get_property_value_length(reply.get()) / 4;
            for (int index = 0; index < count; ++index) {
                windows.append(values[index]);
            }
        }
    }
    // An empty list is treated like a missing one and falls through to the root's children.
    if (!windows.isEmpty()) {
        return windows;
    }
    const ReplyPointer<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int index = 0; index < count; ++index) {
            windows.append(children[index]);
        }
    }
    return windows;
}

// The screen's area in the X server's pixels.
QRect nativeGeometry(const QScreen* screen) {
    const QRect geometry = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    return {QPoint(qRound(geometry.x() * ratio), qRound(geometry.y() * ratio)),
            QSize(qRound(geometry.width() * ratio), qRound(geometry.height() * ratio))};
}

// A width or height of 0 or less keeps the image's own size. Otherwise it is stretched to exactly
// the size asked for, even if that changes its proportions. The ratio is reset to 1 so that the
// size means pixels.
QImage fitted(QImage image, int width, int height) {
    image.setDevicePixelRatio(1);
    if (width > 0 && height > 0 && image.size() != QSize(width, height)) {
        return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

} // namespace

QtScreenCaptureService::QtScreenCaptureService(const ScreenList& screens)
    : m_screens(screens) {}

// The same name gives the same identifier on each call, which is what lets the other methods find
// the display again. Zero is replaced by 1, so it never names a display. The multiplication is
// meant to wrap at 32 bits.
DisplayID QtScreenCaptureService::displayIdentifier(const QString& outputName) {
    // FNV-1a over the name's UTF-8 bytes.
    std::uint32_t hash = 2166136261u;
    for (const char byte : outputName.toUtf8()) {
        // Without the cast, a byte above 127 could be sign-extended where char is signed: 0xC3
        // would enter as 0xFFFFFFC3 and change the upper bits too.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return hash == 0 ? 1 : hash;
}

std::expected<ShareableContent, QString> QtScreenCaptureService::shareableContent() {
    assertInterfaceThread();
    // Screens need a QGuiApplication; with a plain QCoreApplication, or none at all, the cast
    // gives null.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return std::unexpected(localized(module, QStringLiteral("Ekranlara erişilemiyor")));
    }
    ShareableContent content;
    for (const ScreenDescription& screen : m_screens.screens()) {
        content.displays.append({displayIdentifier(screen.name), screen.frame});
    }
    // Without an X11 connection this list is empty, and the displays are still reported.
    content.windows = viewableWindows();
    return content;
}

QList<CaptureWindow> QtScreenCaptureService::viewableWindows() const {
    QList<CaptureWindow> found;
    xcb_connection_t* connection = applicationX11Connection();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (connection == nullptr || primary == nullptr) {
        return found;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t roots = xcb_setup_roots_iterator(setup);
    if (roots.rem == 0) {
        return found;
    }
    const xcb_window_t root = roots.data->root;
    const ScreenSpace space = m_screens.space();
    for (const xcb_window_t window : topLevelWindows(connection, root)) {
        const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, window), nullptr));
        // Unmapped windows show nothing, and input-only windows have no pixels to capture. A
        // missing reply usually means that the window closed after it was listed.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
            continue;
        }
        const ReplyPointer<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
        // The geometry's own position is relative to the parent, which may be a window manager's
        // frame, so the window's corner (0, 0) is translated to the root's coordinates instead.
        const ReplyPointer<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(
                connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
        if (!geometry || !origin) {
            continue;
        }
        const QRect native(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        // Points of the screen that shows the window's centre (the primary one when none does).
        QScreen* holder = primary;
        for (QScreen* screen : QGuiApplication::screens()) {
            if (nativeGeometry(screen).contains(native.center())) {
                holder = screen;
                break;
            }
        }
        const QRect screenNative = nativeGeometry(holder);
        const double ratio = holder->devicePixelRatio();
        // The offset within the screen and the size are divided by the ratio, then the screen's
        // own origin in points is added. On a screen at (0, 0) with ratio 2, a window at (200,
        // 100) of 800 by 600 pixels becomes (100, 50) with 400 by 300 points.
        const QRectF points(QPointF(holder->geometry().topLeft()) +
                                QPointF(native.topLeft() - screenNative.topLeft()) / ratio,
                            QSizeF(native.size()) / ratio);
        found.append({static_cast<CaptureWindowID>(window), space.flipped(points)});
    }
    return found;
}

// Gives null for an unknown identifier and passes over descriptions that have no QScreen.
QScreen* QtScreenCaptureService::screenFor(DisplayID display) const {
    for (const ScreenDescription& screen : m_screens.screens()) {
        if (screen.screen != nullptr && displayIdentifier(screen.name) == display) {
            return screen.screen;
        }
    }
    return nullptr;
}

std::optional<double> QtScreenCaptureService::backingScale(DisplayID display) const {
    assertInterfaceThread();
    for (const ScreenDescription& screen : m_screens.screens()) {
        if (displayIdentifier(screen.name) == display) {
            return screen.scale;
        }
    }
    return std::nullopt;
}

std::optional<DisplayID> QtScreenCaptureService::mainDisplayID() const {
    assertInterfaceThread();
    const std::optional<ScreenDescription> main = m_screens.mainScreen();
    if (!main) {
        return std::nullopt;
    }
    return displayIdentifier(main->name);
}

std::expected<QImage, QString>
QtScreenCaptureService::captureImage(const CaptureFilter& filter,
                                     const CaptureConfiguration& configuration) {
    assertInterfaceThread();
    // For a window the filter's id is the X11 window id, not a hashed name. This branch returns
    // before the blank check and the crop, which apply to displays.
    if (filter.kind == CaptureFilter::Kind::window) {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QPixmap pixmap =
            screen != nullptr ? screen->grabWindow(static_cast<WId>(filter.id)) : QPixmap();
        if (pixmap.isNull()) {
            return std::unexpected(localized(module, QStringLiteral("Pencere okunamadı")));
        }
        return fitted(pixmap.toImage(), configuration.width, configuration.height);
    }

    QImage image = grabScreenPixels(screenFor(filter.id));
    if (image.isNull()) {
        return std::unexpected(localized(module, QStringLiteral("Ekran okunamadı")));
    }
    // XWayland's root shows none of the Wayland windows: all black, whatever the screen shows.
    if (DesktopSession::current().isWayland() && isBlankScreenImage(image)) {
        return std::unexpected(localized(
            module, QStringLiteral("Wayland oturumunda ekranın pikselleri X11'den okunamıyor")));
    }
    // Cropping comes before scaling, so the rectangle counts pixels of the grabbed image: a 400 by
    // 300 rectangle with a configured size of 800 by 600 comes out enlarged twice.
    if (configuration.sourceRect) {
        // Pixels outside the display come out transparent.
        image = image.copy(*configuration.sourceRect);
    }
    return fitted(std::move(image), configuration.width, configuration.height);
}

} // namespace orvel
