#pragma once

#include "MenuBarKit/MenuBarController.h"
#include "NotchKit/NotchModule.h"

#include <memory>

namespace orvel {

// Menu-bar item hiding in the notch: the module's switch installs the separator (on) or removes
// it (off), and its tile collapses the notch and switches between hiding and showing. The
// switch is written by the registry and by the application's settings alike; every write, also
// of the value held, is carried through to the separator.
class MenuBarModule : public NotchModule {
    Q_OBJECT

public:
    // Over `controller` (the application's over the desktop's status area).
    explicit MenuBarModule(std::unique_ptr<MenuBarController> controller,
                           QObject* parent = nullptr);
    ~MenuBarModule() override;

    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    void activate() override;
    void deactivate() override;
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override;
    [[nodiscard]] QString toolMeta() const override;
    void activateTool(NotchController& controller) override;
    [[nodiscard]] bool opensOwnWindow() const override { return true; }

    // Writes the switch and installs or removes the separator to match. The registry writes the
    // switch through NotchModule::setEnabled and then calls activate() or deactivate(), which
    // comes to the same.
    void setSwitch(bool enabled);

    [[nodiscard]] MenuBarController& controller() const { return *m_controller; }

private:
    QString m_displayName;
    std::unique_ptr<MenuBarController> m_controller;
};

} // namespace orvel
