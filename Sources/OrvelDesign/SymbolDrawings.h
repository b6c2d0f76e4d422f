#pragma once

#include <QHash>
#include <QPainterPath>
#include <QString>

namespace orvel {

// Builds every drawing of the symbol table (slow-ish path arithmetic: call once).
[[nodiscard]] QHash<QString, QPainterPath> ovBuildSymbolDrawings();

} // namespace orvel
