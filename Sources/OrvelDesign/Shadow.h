#pragma once

#include <QColor>

#include <cstddef>

class QWidget;

namespace orvel {

namespace Ov::Shadow {

struct Token {
    QColor color;
    double radius = 0; // blur radius in points
    double y = 0;      // vertical offset in points, positive downwards

    friend bool operator==(const Token&, const Token&) = default;
};

[[nodiscard]] const Token& panel();
[[nodiscard]] const Token& window();
[[nodiscard]] const Token& none();

[[nodiscard]] std::size_t qHash(const Token& token, std::size_t seed = 0);

} // namespace Ov::Shadow

// Gives the widget a drop shadow with the token's colour, blur radius and vertical offset (no
// horizontal offset). A token that draws nothing (clear, radius 0, offset 0) removes the effect.
void ovShadow(QWidget* widget, const Ov::Shadow::Token& token);

} // namespace orvel
