/*
 * Ties a notch tile and an on/off switch to the separator held by a MenuBarController. Switching
 * installs or removes the separator, and a press on the tile toggles it between hiding and
 * showing. The tile's text is read from the controller each time, and the controller's change
 * signal is passed on as the module's own so that the text is asked for again.
 */
#include "NotchModules/MenuBar/MenuBarModule.h"

#include "NotchKit/NotchController.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"

namespace orvel {

namespace {
const QString menuBarModuleID = QStringLiteral("menubar");
} // namespace

MenuBarModule::MenuBarModule(std::unique_ptr<MenuBarController> controller, QObject* parent)
    : NotchModule(false, parent)
    , m_displayName(localized(module, QStringLiteral("Tepsi ayırıcısı")))
    , m_controller(std::move(controller)) {
    // The tile's meta follows the separator.
    connect(m_controller.get(), &MenuBarController::changed, this, &MenuBarModule::notifyChanged);
}

MenuBarModule::~MenuBarModule() = default;

QString MenuBarModule::id() const {
    return menuBarModuleID;
}

void MenuBarModule::activate() {
    // Activation alone does not install anything: a module that is switched off stays without a
    // separator.
    if (isEnabled()) {
        m_controller->install();
    }
}

void MenuBarModule::deactivate() {
    m_controller->remove();
}

void MenuBarModule::setSwitch(bool enabled) {
    setEnabled(enabled);
    if (enabled) {
        m_controller->install();
    } else {
        m_controller->remove();
    }
}

std::optional<NotchToolDescriptor> MenuBarModule::toolDescriptor() const {
    NotchToolDescriptor descriptor;
    descriptor.title = m_displayName;
    descriptor.systemImage = QStringLiteral("menubar.rectangle");
    descriptor.tint = NotchToolTint::neutral;
    descriptor.order = 90;
    return descriptor;
}

QString MenuBarModule::toolMeta() const {
    // The order matters: the count of hidden items is given only for a separator that is
    // installed, placed and collapsed.
    if (!m_controller->isInstalled()) {
        return localized(module, QStringLiteral("Açmak için ayarlardan etkinleştir"));
    }
    if (!m_controller->isPlaced()) {
        return localized(module, QStringLiteral("Tepside yer yok"));
    }
    if (m_controller->visibility() == MenuBarVisibility::collapsed) {
        return localizedFormat(module, QStringLiteral("%lld öğe gizli"),
                               {std::int64_t(m_controller->hiddenCount())});
    }
    return localized(module, QStringLiteral("Ayırıcıyla gizle · göster"));
}

void MenuBarModule::activateTool(NotchController& controller) {
    // Without a separator there is nothing to toggle, and the notch stays open with the hint from
    // toolMeta().
    if (!m_controller->isInstalled()) {
        return;
    }
    controller.setState(NotchState::calm);
    m_controller->toggle();
}

} // namespace orvel
