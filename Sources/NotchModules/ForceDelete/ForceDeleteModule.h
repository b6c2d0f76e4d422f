#pragma once

#include "NotchKit/NotchModule.h"

#include <functional>

namespace orvel {

// The way into force delete from the notch: a tile in the Tools tab that collapses the notch and
// opens the force-delete window. What opening means is handed in by the application; until then
// the tile does nothing and is not offered as actionable.
class ForceDeleteModule : public NotchModule {
    Q_OBJECT

public:
    explicit ForceDeleteModule(QObject* parent = nullptr);
    ~ForceDeleteModule() override;

    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    void activate() override {}
    void deactivate() override {}
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override;
    [[nodiscard]] QString toolMeta() const override;
    void activateTool(NotchController& controller) override;
    [[nodiscard]] bool opensOwnWindow() const override { return static_cast<bool>(m_onOpen); }

    // Opens the force-delete window; empty makes the tile inert.
    void setOnOpen(std::function<void()> onOpen);

private:
    QString m_displayName;
    std::function<void()> m_onOpen;
};

} // namespace orvel
