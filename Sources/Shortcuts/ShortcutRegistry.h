#pragma once

#include "Shortcuts/GlobalShortcut.h"
#include "Shortcuts/ShortcutAction.h"

#include <QObject>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <set>

namespace orvel {

class HotKeyCenter;
struct HotKeyFailure;

// The global hot keys of the twelve shortcut actions: registers combinations with the desktop
// and calls back with the action when one is pressed. Each registration carries the signature
// "ORVL" and the action's position as its id. Interface thread only.
class ShortcutRegistry final : public QObject {
    Q_OBJECT

public:
    struct RegistrationError {
        enum class Kind { systemError, alreadyTaken, missingModifier };
        Kind kind = Kind::systemError;
        // The desktop's status, for systemError.
        std::int32_t status = 0;

        static RegistrationError systemError(std::int32_t status) {
            return {Kind::systemError, status};
        }
        static RegistrationError alreadyTaken() { return {Kind::alreadyTaken, 0}; }
        static RegistrationError missingModifier() { return {Kind::missingModifier, 0}; }

        friend bool operator==(const RegistrationError&, const RegistrationError&) = default;
    };

    static constexpr std::uint32_t signature = 0x4F52564C; // "ORVL"

    // `center` must outlive the registry.
    explicit ShortcutRegistry(HotKeyCenter& center, QObject* parent = nullptr);
    // Releases every hot key and removes the press handler.
    ~ShortcutRegistry() override;

    // Keeps `onTrigger` (replacing an earlier one) and installs the press handler.
    void start(std::function<void(ShortcutAction)> onTrigger);
    // Called when the desktop refuses, after registerShortcut succeeded, an action's hot key
    // (HotKeyCenter::setFailureHandler); the action then has none.
    void setOnLateFailure(std::function<void(ShortcutAction, RegistrationError)> onFailure) {
        m_onLateFailure = std::move(onFailure);
    }
    // Called after the keyboard's keys changed (HotKeyCenter::setKeyboardChangeHandler): the hot
    // keys held follow their keys by themselves, and a combination refused before may now be
    // typed.
    void setOnKeyboardChange(std::function<void()> onChange) {
        m_onKeyboardChange = std::move(onChange);
    }
    // Registers `shortcut` for `action`, releasing the action's earlier hot key first, also when
    // the new one then fails.
    std::expected<void, RegistrationError> registerShortcut(const GlobalShortcut& shortcut,
                                                            ShortcutAction action);
    void unregister(ShortcutAction action);
    void unregisterAll();
    // Releases every hot key, removes the press handler and drops the callback.
    void stop();

    [[nodiscard]] std::set<ShortcutAction> registeredActions() const;

private:
    void installHandler();
    void handlePress(std::uint32_t signature, std::uint32_t id);
    void handleLateFailure(std::uint64_t reference, const HotKeyFailure& failure);

    HotKeyCenter& m_center;
    std::map<ShortcutAction, std::uint64_t> m_registrations;
    std::function<void(ShortcutAction)> m_callback;
    std::function<void(ShortcutAction, RegistrationError)> m_onLateFailure;
    std::function<void()> m_onKeyboardChange;
};

} // namespace orvel
