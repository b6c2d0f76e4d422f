#pragma once

#include <QHash>
#include <QPainterPath>
#include <QString>

namespace orvel {

// Draws one symbol (slow-ish path arithmetic: its result is worth keeping).
using OvSymbolBuilder = QPainterPath (*)();

// How to draw each symbol of the table, by name; nothing is drawn until a builder is called.
[[nodiscard]] QHash<QString, OvSymbolBuilder> ovSymbolBuilders();

} // namespace orvel
