#pragma once

#include "OrvelCore/AwakeSession.h"
#include "OrvelCore/Enumeration.h"

#include <QString>

#include <array>
#include <string_view>

namespace orvel {

// The preset session lengths the keep-awake views offer.
enum class AwakeQuickDuration { m30, h1, h2, indefinite };

template <> struct EnumCases<AwakeQuickDuration> {
    static constexpr std::array all{AwakeQuickDuration::m30, AwakeQuickDuration::h1,
                                    AwakeQuickDuration::h2, AwakeQuickDuration::indefinite};
    static constexpr std::string_view raw(AwakeQuickDuration value) {
        switch (value) {
        case AwakeQuickDuration::m30:
            return "m30";
        case AwakeQuickDuration::h1:
            return "h1";
        case AwakeQuickDuration::h2:
            return "h2";
        case AwakeQuickDuration::indefinite:
            return "indefinite";
        }
        return "m30";
    }
};

[[nodiscard]] AwakeSessionKind sessionKind(AwakeQuickDuration duration);
// The preset's chip text, in the interface language.
[[nodiscard]] QString shortLabel(AwakeQuickDuration duration);
// The session reason the preset starts with, in the interface language.
[[nodiscard]] QString reason(AwakeQuickDuration duration);

} // namespace orvel
