#pragma once

#include "Platform/Pasteboard/Pasteboard.h"

namespace orvel {

struct DesktopSession;

// Whether XWayland's clipboard hears of a Wayland window's copy only later, in `session`: KWin
// hands it over only when an X11 window next gets the keyboard, while GNOME Shell and the
// wlroots compositors hand every copy over as it is made. Never in an X11 session.
[[nodiscard]] bool xwaylandHearsWaylandCopiesLate(const DesktopSession& session);

// The desktop's clipboard through QClipboard (X11 selections on xcb, the data-control protocol
// under Wayland). Needs a QGuiApplication; lives on its thread.
//
// Every QtPasteboard of the process shares one change count, kept from the moment counting
// began: countChangesFromNow(), or else the first QtPasteboard made. Qt announces a copy only
// once, when its event loop sees it; a pasteboard made after that would take the copy for what
// was there before it and never count it.
class QtPasteboard final : public Pasteboard {
    Q_OBJECT

public:
    explicit QtPasteboard(QObject* parent = nullptr);

    // Starts counting the clipboard's changes now, for every QtPasteboard made later. The
    // application calls it as soon as its application object is made, before its event loop
    // first runs, so that a copy made while it is still starting counts as a new copy. Calling
    // it again changes nothing.
    static void countChangesFromNow();

    [[nodiscard]] std::int64_t changeCount() const override;
    [[nodiscard]] QStringList types() const override;
    [[nodiscard]] std::optional<QByteArray> data(const QString& mimeType) const override;
    // Hands QClipboard a new MIME container; this process then owns the selection and serves it.
    void write(const PasteboardContents& contents) override;
    // Only on X11 (Qt's xcb platform), where the selection's owner changes are announced to every
    // client; on Wayland a client sees the clipboard only while it has the keyboard, and the
    // offscreen platform's clipboard is the process's own.
    [[nodiscard]] bool seesOtherApplicationsCopies() const override;
    // On X11 with the XFixes extension, through which Qt hears of every new owner of the
    // clipboard; without it Qt notices other applications' copies only when asked.
    [[nodiscard]] bool announcesEveryCopy() const override;
    // On X11 in a Wayland session (XWayland) whose compositor hands the X11 clipboard a Wayland
    // window's copy only when an X11 window gets the keyboard (xwaylandHearsWaylandCopiesLate).
    [[nodiscard]] bool hearsWaylandCopiesLate() const override;
};

} // namespace orvel
