#pragma once

#include <cstdint>
#include <expected>
#include <functional>

namespace orvel {

// Names one registration: a four-character signature and a number chosen by the caller.
struct HotKeyID {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;

    friend bool operator==(const HotKeyID&, const HotKeyID&) = default;
};

// Why a hot key could not be registered.
struct HotKeyFailure {
    enum class Reason {
        // Another client (or another registration of ours) holds the combination.
        alreadyTaken,
        // Any other refusal; `status` says which.
        refused,
    };
    Reason reason = Reason::refused;
    // The X error code, or one of the negative codes below.
    int status = 0;

    friend bool operator==(const HotKeyFailure&, const HotKeyFailure&) = default;
};

namespace hotkeystatus {
// The key code is not in the key table, or no key of the keyboard produces it.
inline constexpr int keyNotOnKeyboard = -1;
// There is no connection to the display server.
inline constexpr int noDisplay = -2;
// The desktop's shortcut service did not answer, or is not there.
inline constexpr int serviceUnavailable = -3;
} // namespace hotkeystatus

// A registered hot key; 0 is never handed out.
using HotKeyReference = std::uint64_t;

// System-wide key combinations that call this process when pressed, whatever window has the
// keyboard. Keys and modifiers are the stored numbers (Platform/HotKeys/KeyCodes.h). Interface
// thread only; presses are delivered there.
class HotKeyCenter {
public:
    using Handler = std::function<void(HotKeyID)>;
    using FailureHandler = std::function<void(HotKeyReference, HotKeyFailure)>;

    virtual ~HotKeyCenter() = default;

    // Installs the press handler (replacing an earlier one); an empty handler removes it, and
    // presses are then ignored.
    virtual void setHandler(Handler handler) = 0;
    [[nodiscard]] virtual bool hasHandler() const = 0;

    [[nodiscard]] virtual std::expected<HotKeyReference, HotKeyFailure>
    registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) = 0;
    // An unknown reference is ignored.
    virtual void unregisterHotKey(HotKeyReference reference) = 0;

    // Where a desktop service answers a registration (a round trip the interface thread does
    // not wait for), registerHotKey hands out the reference at once and a refusal comes later,
    // through this handler, for a reference still registered; the reference is then released.
    // Centres that answer at once never call it.
    virtual void setFailureHandler(FailureHandler handler) { (void)handler; }
    // Where a desktop service binds the registrations later, told after each of its answers
    // whether it bound any of them: whether the service works at all. Centres that answer at
    // once never call it.
    virtual void setBindingHandler(std::function<void(bool bound)> handler) { (void)handler; }

    // Where the keyboard's keys can change while the process runs (the user switches to another
    // layout), the centre moves its registrations to the keys that type them now and calls this
    // handler, so that its owner may try again what was refused before; then it refuses, through
    // the failure handler, the registrations no key types any more. Centres whose keys never
    // change never call it.
    virtual void setKeyboardChangeHandler(std::function<void()> handler) { (void)handler; }
};

} // namespace orvel
