#pragma once

#include "Platform/Focus/FocusStatusCenter.h"

#include <QDBusConnection>
#include <QObject>
#include <optional>

namespace orvel {

// A Focus state set by the test.
class InProcessFocusStatusCenter final : public FocusStatusCenter {
public:
    [[nodiscard]] std::optional<bool> isFocused() const override { return m_focused; }
    void setFocused(std::optional<bool> focused) { m_focused = focused; }

private:
    std::optional<bool> m_focused;
};

} // namespace orvel
