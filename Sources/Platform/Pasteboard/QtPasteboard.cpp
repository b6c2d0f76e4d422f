/*
 * Joins the Pasteboard interface to Qt's clipboard. One counter per application object listens to
 * QClipboard and passes each change on to the pasteboards, which all read their count from it.
 * Contents are not cached: types() and data() fetch the current container at each call. The
 * answers about what the desktop announces come from the Qt platform, the X11 connection and the
 * session.
 */
#include "Platform/Pasteboard/QtPasteboard.h"

#include "Platform/DesktopSession/DesktopSession.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace orvel {

namespace {

// The container belongs to QClipboard and may be gone after the next change, so callers use it at
// once and do not keep it.
const QMimeData* currentCopy() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

// The process's count of the clipboard's changes, made with the first need of it and gone with
// the application object (its child).
class ChangeCounter final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    static ChangeCounter* shared() {
        static QPointer<ChangeCounter> counter;
        // The QPointer turns null when the application object deletes the counter, so a later
        // application object gets a new one that starts at 0. With no application there is no
        // counter, and callers must handle null.
        if (counter == nullptr && QGuiApplication::instance() != nullptr) {
            auto* made = new ChangeCounter(QGuiApplication::instance());
            if (QClipboard* clipboard = QGuiApplication::clipboard()) {
                connect(clipboard, &QClipboard::dataChanged, made, [made] {
                    // Counted before the signal goes out, so a listener that asks changeCount()
                    // finds the new number.
                    ++made->count;
                    emit made->changed();
                });
            }
            counter = made;
        }
        return counter.data();
    }

    std::int64_t count = 0;

signals:
    void changed();
};

} // namespace

void QtPasteboard::countChangesFromNow() {
    static_cast<void>(ChangeCounter::shared());
}

QtPasteboard::QtPasteboard(QObject* parent)
    : Pasteboard(parent) {
    if (ChangeCounter* counter = ChangeCounter::shared()) {
        // Relays signal to signal; Qt drops the connection when either object is destroyed.
        connect(counter, &ChangeCounter::changed, this, &Pasteboard::changed);
    }
}

std::int64_t QtPasteboard::changeCount() const {
    const ChangeCounter* counter = ChangeCounter::shared();
    return counter != nullptr ? counter->count : 0;
}

QStringList QtPasteboard::types() const {
    const QMimeData* copy = currentCopy();
    return copy != nullptr ? copy->formats() : QStringList{};
}

std::optional<QByteArray> QtPasteboard::data(const QString& mimeType) const {
    const QMimeData* copy = currentCopy();
    if (copy == nullptr || !copy->hasFormat(mimeType)) {
        return std::nullopt;
    }
    return copy->data(mimeType);
}

bool QtPasteboard::seesOtherApplicationsCopies() const {
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

bool QtPasteboard::announcesEveryCopy() const {
    // The XFixes question below only has meaning on an X11 connection, so other platforms answer
    // here.
    if (!seesOtherApplicationsCopies()) {
        return false;
    }
    const auto* x11 = qGuiApp != nullptr
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return false;
    }
    // Qt asked for the extension as it connected: the answer is cached.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    // The reply belongs to xcb's cache for the connection and must not be freed.
    return xfixes != nullptr && xfixes->present != 0;
}

bool xwaylandHearsWaylandCopiesLate(const DesktopSession& session) {
    return session.isWayland() && session.desktop == DesktopSession::Desktop::kde;
}

bool QtPasteboard::hearsWaylandCopiesLate() const {
    // Both parts are needed: the session may be Wayland while this process uses Qt's own Wayland
    // platform, and then no copy comes by way of XWayland.
    return seesOtherApplicationsCopies() &&
           xwaylandHearsWaylandCopiesLate(DesktopSession::current());
}

void QtPasteboard::write(const PasteboardContents& contents) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return;
    }
    // The count is not raised here: this copy is counted like others, when QClipboard reports
    // dataChanged. The container is filled before it is handed over, so all formats appear as one
    // change.
    auto* mimeData = new QMimeData;
    for (const PasteboardContents::Format& format : contents.formats) {
        mimeData->setData(format.mimeType, format.data);
    }
    // The clipboard takes ownership of the container.
    clipboard->setMimeData(mimeData, QClipboard::Clipboard);
}

} // namespace orvel

#include "QtPasteboard.moc"
