#pragma once

#include <QList>
#include <QtGlobal>

#include <cstdint>
#include <functional>

namespace orvel {

// The window a synthetic keystroke is meant for. A window id names that window itself (the one
// the user was in when a paste or a dictation began), whatever program owns it. Without one, the
// window is chosen among the windows of the processes: the active one when it is theirs, else
// their topmost in the window manager's stacking order.
struct KeystrokeTarget {
    quint64 window = 0;
    QList<qint64> processIDs;

    [[nodiscard]] static KeystrokeTarget ofWindow(quint64 window) { return {window, {}}; }
    [[nodiscard]] static KeystrokeTarget ofProcesses(QList<qint64> processIDs) {
        return {0, std::move(processIDs)};
    }
};

// What the desktop allows this process to do to other applications' windows, and doing it. On
// X11 any client may send synthetic input once the server offers the XTEST extension; there is
// no per-process grant to ask for. Interface thread only.
class Accessibility {
public:
    // The modifier keys held for a synthetic keystroke (X11 masks: Shift 0x01, Control 0x04,
    // Alt 0x08, Super 0x40; Platform/HotKeys/KeyCodes.h names them).
    using ModifierMask = std::uint16_t;
    // Told once whether the keys were typed into the target window (false when it never came
    // forward: then nothing was typed anywhere).
    using KeystrokeDone = std::function<void(bool typed)>;

    virtual ~Accessibility() = default;

    // Whether synthetic keystrokes can be sent. Asked afresh on every call.
    [[nodiscard]] virtual bool isTrusted() = 0;

    // Brings the target's window to the front and types the key `keySym` (an X11 key sym) with
    // `modifiers` held into it, only once that window is the active one. False, at once and
    // without calling `done`, when there is no such window or no key of the keyboard gives
    // `keySym`; otherwise true, and `done` (when given) hears the outcome, possibly later.
    virtual bool sendKeystroke(const KeystrokeTarget& target, std::uint32_t keySym,
                               ModifierMask modifiers, KeystrokeDone done) = 0;

    // The same for the windows of one process, without waiting for the outcome.
    bool sendKeystroke(qint64 processID, std::uint32_t keySym, ModifierMask modifiers) {
        return sendKeystroke(KeystrokeTarget::ofProcesses({processID}), keySym, modifiers, {});
    }

    // The desktop's (X11 on $DISPLAY).
    static Accessibility& shared();
};

} // namespace orvel
