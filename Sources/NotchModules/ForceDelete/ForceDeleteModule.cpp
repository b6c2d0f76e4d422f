/*
 * Offers a tool tile whose press collapses the notch and then runs a callback that arrives later
 * through setOnOpen().
 */
#include "NotchModules/ForceDelete/ForceDeleteModule.h"

#include "NotchKit/NotchController.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"

namespace orvel {

namespace {
const QString forceDeleteModuleID = QStringLiteral("forcedelete");
} // namespace

ForceDeleteModule::ForceDeleteModule(QObject* parent)
    : NotchModule(true, parent)
    , m_displayName(localized(module, QStringLiteral("Zorla Sil"))) {}

ForceDeleteModule::~ForceDeleteModule() = default;

QString ForceDeleteModule::id() const {
    return forceDeleteModuleID;
}

std::optional<NotchToolDescriptor> ForceDeleteModule::toolDescriptor() const {
    NotchToolDescriptor descriptor;
    descriptor.title = m_displayName;
    descriptor.systemImage = QStringLiteral("trash.slash");
    descriptor.tint = NotchToolTint::accent;
    descriptor.order = 120;
    return descriptor;
}

QString ForceDeleteModule::toolMeta() const {
    return localized(module, QStringLiteral("Silinmeyen dosyaları siler"));
}

void ForceDeleteModule::activateTool(NotchController& controller) {
    // Checked before the state changes, so a press without a callback leaves the notch as it is.
    if (!m_onOpen) {
        return;
    }
    controller.setState(NotchState::calm);
    m_onOpen();
}

void ForceDeleteModule::setOnOpen(std::function<void()> onOpen) {
    // Only a step between empty and set is told. Swapping one callback for another, or clearing an
    // empty one, sends nothing, since the tile stays as pressable as it was.
    const bool wasSet = static_cast<bool>(m_onOpen);
    m_onOpen = std::move(onOpen);
    if (wasSet != static_cast<bool>(m_onOpen)) {
        // The tile's actionability follows the callback.
        notifyChanged();
    }
}

} // namespace orvel
