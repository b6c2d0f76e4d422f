#include "OrvelUI/ShortcutCoordinator.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Usage.h"
#include "Platform/HotKeys/HotKeyCenter.h"
#include "Shortcuts/ShortcutRegistry.h"

namespace orvel {

namespace {

QString reasonText(const ShortcutRegistry::RegistrationError& error) {
    using Kind = ShortcutRegistry::RegistrationError::Kind;
    switch (error.kind) {
    case Kind::missingModifier:
        return localized(
            "OrvelUI",
            QStringLiteral("En az bir değiştirici tuş (Ctrl, Alt, Shift, Super) gerekiyor."));
    case Kind::alreadyTaken:
        return localized("OrvelUI",
                         QStringLiteral("Bu kısayol başka bir uygulama tarafından kullanılıyor."));
    case Kind::systemError:
        break;
    }
    return localizedFormat("OrvelUI", QStringLiteral("Kaydedilemedi (kod %d)."),
                           {std::int64_t(error.status)});
}

} // namespace

ShortcutCoordinator::ShortcutCoordinator(std::unique_ptr<HotKeyCenter> center, QObject* parent)
    : QObject(parent)
    , m_center(std::move(center))
    , m_registry(std::make_unique<ShortcutRegistry>(*m_center)) {
    assertInterfaceThread();
}

// The registry goes first: it gives its hot keys back to the centre.
ShortcutCoordinator::~ShortcutCoordinator() {
    assertInterfaceThread();
    m_registry.reset();
}

void ShortcutCoordinator::start(std::function<void(ShortcutAction)> handler) {
    assertInterfaceThread();
    m_handler = handler;
    m_registry->start(std::move(handler));
}

void ShortcutCoordinator::apply(const QMap<QString, ShortcutBinding>& bindings) {
    assertInterfaceThread();
    m_bindings = bindings;
    if (m_suspended) {
        return;
    }
    m_registry->unregisterAll();
    resetFailures();
    for (const ShortcutAction action : allCases<ShortcutAction>()) {
        const auto binding = bindings.constFind(rawText(action));
        if (binding == bindings.constEnd()) {
            continue;
        }
        const auto registered = m_registry->registerShortcut(GlobalShortcut(*binding), action);
        if (!registered) {
            Usage::send(UsageEvent::shortcutRegistrationFailed);
            m_failures.insert(action, reasonText(registered.error()));
            emit failuresChanged();
        }
    }
    if (!m_failures.isEmpty()) {
        qCCritical(lcShortcuts).noquote()
            << QStringLiteral("%1 kısayol kaydedilemedi").arg(m_failures.size());
    }
}

void ShortcutCoordinator::followFailures(QObject* context, std::function<void()> onChange) {
    assertInterfaceThread();
    if (context != nullptr && onChange) {
        connect(this, &ShortcutCoordinator::failuresChanged, context, std::move(onChange));
    }
}

void ShortcutCoordinator::setSuspended(bool suspended) {
    assertInterfaceThread();
    if (suspended == m_suspended) {
        return;
    }
    m_suspended = suspended;
    if (suspended) {
        // The failures stay as they are: they still say what will happen on resuming.
        m_registry->unregisterAll();
    } else {
        apply(m_bindings);
    }
}

void ShortcutCoordinator::stop() {
    assertInterfaceThread();
    m_suspended = false;
    m_bindings.clear();
    m_registry->stop();
    resetFailures();
}

void ShortcutCoordinator::resetFailures() {
    m_failures.clear();
    emit failuresChanged();
}

} // namespace orvel
