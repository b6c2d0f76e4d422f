#pragma once

#include "NotchKit/NotchTypes.h"

#include <QString>

#include <expected>

namespace orvel {

// What the notch's debug hook is asked for, read from its value: a sample meeting in the hint
// band ("hint") or the live band ("live"), the open notch on a tab by the tab's raw value
// ("meeting", "today", "tools"), or one module focused ("focus:<module id>"). Whether the module
// exists is the notch's to say.
struct NotchDebugValue {
    enum class Kind { hintBand, liveBand, tab, focus };
    Kind kind = Kind::hintBand;
    // The tab, for `tab`.
    NotchTab tab = NotchTab::meeting;
    // The module's id, for `focus`.
    QString module;

    // The value, or a message naming the values the hook takes.
    [[nodiscard]] static std::expected<NotchDebugValue, QString> parse(const QString& text);

    friend bool operator==(const NotchDebugValue&, const NotchDebugValue&) = default;
};

} // namespace orvel
