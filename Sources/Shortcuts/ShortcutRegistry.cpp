/*
 * Ties shortcut actions to hot keys held by the HotKeyCenter. Registering stores the center's
 * reference under the action; a press comes back as signature and id, which are checked and turned
 * into the action for the callback. A refusal can arrive at once as the return value or later
 * through the failure handler, which finds the action by its reference. `m_registrations` is the
 * shared state: at most one reference per action, and an entry leaves it on release or late
 * refusal.
 */
#include "Shortcuts/ShortcutRegistry.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "Platform/HotKeys/HotKeyCenter.h"
#include "Platform/HotKeys/KeyCodes.h"

#include <QPointer>

#include <algorithm>
#include <iterator>

namespace orvel {

namespace {

ShortcutRegistry::RegistrationError registrationError(const HotKeyFailure& failure) {
    if (failure.reason == HotKeyFailure::Reason::alreadyTaken) {
        return ShortcutRegistry::RegistrationError::alreadyTaken();
    }
    // The desktop's status is carried on only here; the other kinds of error hold 0.
    return ShortcutRegistry::RegistrationError::systemError(failure.status);
}

} // namespace

ShortcutRegistry::ShortcutRegistry(HotKeyCenter& center, QObject* parent)
    : QObject(parent)
    , m_center(center) {
    assertInterfaceThread();
    // The handlers given to the center hold a guarded pointer instead of `this`, so a call that
    // comes after the registry is gone does nothing.
    QPointer<ShortcutRegistry> self(this);
    m_center.setFailureHandler([self](HotKeyReference reference, HotKeyFailure failure) {
        if (self) {
            self->handleLateFailure(reference, failure);
        }
    });
    m_center.setKeyboardChangeHandler([self] {
        if (self && self->m_onKeyboardChange) {
            // Runs a copy, because the callback may call `setOnKeyboardChange` and replace the
            // stored function while it is still executing.
            const auto onChange = self->m_onKeyboardChange;
            onChange();
        }
    });
}

ShortcutRegistry::~ShortcutRegistry() {
    assertInterfaceThread();
    stop();
    m_center.setFailureHandler({});
    m_center.setKeyboardChangeHandler({});
}

void ShortcutRegistry::start(std::function<void(ShortcutAction)> onTrigger) {
    assertInterfaceThread();
    m_callback = std::move(onTrigger);
    installHandler();
}

void ShortcutRegistry::installHandler() {
    // An installed handler can stay when `start` brings a new callback, since `handlePress` reads
    // `m_callback` at the time of the press.
    if (m_center.hasHandler()) {
        return;
    }
    QPointer<ShortcutRegistry> self(this);
    m_center.setHandler([self](HotKeyID id) {
        if (self) {
            self->handlePress(id.signature, id.id);
        }
    });
}

std::expected<void, ShortcutRegistry::RegistrationError>
ShortcutRegistry::registerShortcut(const GlobalShortcut& shortcut, ShortcutAction action) {
    assertInterfaceThread();
    // Checked before anything is released, so a combination without a modifier leaves the action's
    // current hot key registered.
    if ((shortcut.modifiers & keycodes::shortcutModifiers) == 0) {
        return std::unexpected(RegistrationError::missingModifier());
    }
    unregister(action);
    installHandler();
    const auto& cases = allCases<ShortcutAction>();
    // The id is the action's index in the list: `toggleNotch` gets 2, and a press with id 2 is
    // read back as `cases[2]`.
    const auto position =
        std::uint32_t(std::distance(cases.begin(), std::find(cases.begin(), cases.end(), action)));
    const auto registered =
        m_center.registerHotKey(shortcut.keyCode, shortcut.modifiers, {signature, position});
    if (registered) {
        m_registrations[action] = *registered;
        qCInfo(lcShortcuts).noquote()
            << QStringLiteral("kısayol kaydedildi: %1").arg(rawText(action));
        return {};
    }
    const HotKeyFailure& failure = registered.error();
    qCCritical(lcShortcuts).noquote()
        << QStringLiteral("kısayol kaydedilemedi: %1").arg(failure.status);
    return std::unexpected(registrationError(failure));
}

void ShortcutRegistry::handleLateFailure(std::uint64_t reference, const HotKeyFailure& failure) {
    // The map is keyed by action while the center reports a reference, hence the search by value.
    // A reference no longer held, for instance one already unregistered, is ignored.
    const auto found = std::find_if(
        m_registrations.begin(), m_registrations.end(),
        [reference](const auto& registration) { return registration.second == reference; });
    if (found == m_registrations.end()) {
        return;
    }
    const ShortcutAction action = found->first;
    // Erased before the callback runs, so the callback sees the action as unregistered and may
    // register it again.
    m_registrations.erase(found);
    qCCritical(lcShortcuts).noquote()
        << QStringLiteral("kısayol kaydedilemedi: %1").arg(failure.status);
    if (m_onLateFailure) {
        const auto onFailure = m_onLateFailure;
        onFailure(action, registrationError(failure));
    }
}

void ShortcutRegistry::unregister(ShortcutAction action) {
    assertInterfaceThread();
    const auto found = m_registrations.find(action);
    if (found == m_registrations.end()) {
        return;
    }
    // Copied out first because erasing invalidates `found`.
    const std::uint64_t reference = found->second;
    m_registrations.erase(found);
    m_center.unregisterHotKey(reference);
}

void ShortcutRegistry::unregisterAll() {
    assertInterfaceThread();
    // Each pass removes the first entry, so the loop ends; a range-based loop would break as
    // `unregister` erases from the map.
    while (!m_registrations.empty()) {
        unregister(m_registrations.begin()->first);
    }
}

void ShortcutRegistry::stop() {
    assertInterfaceThread();
    unregisterAll();
    m_center.setHandler({});
    m_callback = nullptr;
}

std::set<ShortcutAction> ShortcutRegistry::registeredActions() const {
    std::set<ShortcutAction> actions;
    for (const auto& [action, reference] : m_registrations) {
        actions.insert(action);
    }
    return actions;
}

void ShortcutRegistry::handlePress(std::uint32_t pressedSignature, std::uint32_t id) {
    const auto& cases = allCases<ShortcutAction>();
    // Drops presses with a foreign signature, ids past the last action (12 and up), and presses
    // while no callback is set, as after `stop`.
    if (pressedSignature != signature || id >= cases.size() || !m_callback) {
        return;
    }
    const auto callback = m_callback;
    callback(cases[id]);
}

} // namespace orvel
