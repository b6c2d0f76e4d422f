#pragma once

#include "Platform/Pasteboard/PasteboardContents.h"
#include "Platform/Pasteboard/PasteboardFormats.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvel {

// The general pasteboard (the desktop's clipboard) as the clipboard history reads it. Lives on
// the interface thread. Formats are named by MIME type; reading asks only for the formats a
// caller needs, because each one may be a round trip to the application that owns the copy (and
// waits on the interface thread: the clipboard history reads through a PasteboardReader instead).
class Pasteboard : public QObject, public PasteboardFormats {
    Q_OBJECT

public:
    using QObject::QObject;
    ~Pasteboard() override = default;

    // Grows by one with every new copy seen by this process; a poller compares it with the
    // count it last saw.
    [[nodiscard]] virtual std::int64_t changeCount() const = 0;
    // The MIME types of the current copy, in the order offered; empty when nothing is there.
    [[nodiscard]] QStringList types() const override = 0;
    // The bytes of one format of the current copy; nullopt when the copy does not offer it.
    [[nodiscard]] std::optional<QByteArray> data(const QString& mimeType) const override = 0;
    // Replaces the copy with `contents` (every format at once), as a copy made by this process;
    // counts as a change like any other copy.
    virtual void write(const PasteboardContents& contents) = 0;
    // Whether copies made by other applications reach this process at all (announced or seen at
    // a poll). Where they do not (a Wayland compositor gives the clipboard only to the window
    // that has the keyboard), a history would record nothing while it looks as if it recorded.
    [[nodiscard]] virtual bool seesOtherApplicationsCopies() const { return true; }
    // Whether every copy, this process's and other applications', is announced with changed()
    // as it is made (the desktop notifies of each new owner of the clipboard). Where it is not,
    // a history has to look again from time to time.
    [[nodiscard]] virtual bool announcesEveryCopy() const { return false; }
    // Whether copies made in Wayland windows reach this process only later: through XWayland's
    // bridge, when an X11 window next gets the keyboard.
    [[nodiscard]] virtual bool hearsWaylandCopiesLate() const { return false; }
    // Whether the compositor's clipboard, through which copies were read, stopped serving (the
    // compositor ended it, or went away and came back): copies then come through XWayland's
    // clipboard until it serves again.
    [[nodiscard]] virtual bool lostCompositorClipboard() const { return false; }

    // Where the current copy was made, as far as the pasteboard tells: in an X11 window (XWayland
    // handed it to the compositor), in a Wayland window, or unknown.
    enum class CopyOrigin { unknown, x11, wayland };
    [[nodiscard]] virtual CopyOrigin copyOrigin() const { return CopyOrigin::unknown; }
    // When the current copy was offered, as this process heard of it (milliseconds since the
    // epoch, on the system clock, which the desktop's own telling of its windows reads too): the
    // window active then is the one it was made in. None where the pasteboard does not tell.
    [[nodiscard]] virtual std::optional<std::int64_t> copyOfferedAt() const { return std::nullopt; }

signals:
    // A new copy is on the pasteboard (changeCount has grown).
    void changed();
    // What seesOtherApplicationsCopies(), hearsWaylandCopiesLate() or lostCompositorClipboard()
    // answer may have changed.
    void routeChanged();
};

} // namespace orvel
