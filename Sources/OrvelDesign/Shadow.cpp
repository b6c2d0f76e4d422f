/*
 * Supplies shared drop-shadow tokens and makes a widget's graphics effect match a given one.
 * Applying a token again, or a different one, adjusts the drop shadow already installed.
 */
#include "OrvelDesign/Shadow.h"

#include "OrvelCore/Hashing.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace orvel {

namespace Ov::Shadow {

namespace {
QColor blackAt(double opacity) {
    QColor color(Qt::black);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}
} // namespace

const Token& panel() {
    static const Token token{blackAt(0.44), 24, 18};
    return token;
}

const Token& window() {
    static const Token token{blackAt(0.56), 45, 34};
    return token;
}

const Token& none() {
    static const Token token{QColor(Qt::transparent), 0, 0};
    return token;
}

std::size_t qHash(const Token& token, std::size_t seed) {
    seed = hashing::plain(seed, static_cast<quint64>(token.color.rgba64()));
    seed = hashing::real(seed, token.radius);
    return hashing::real(seed, token.y);
}

} // namespace Ov::Shadow

void ovShadow(QWidget* widget, const Ov::Shadow::Token& token) {
    if (widget == nullptr) {
        return;
    }
    // Without blur or offset the shadow would lie hidden behind the widget. Radius 0 with an
    // offset of 18 still shows, so it keeps its effect.
    if (token.color.alpha() == 0 || (token.radius <= 0 && token.y == 0)) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(widget->graphicsEffect());
    // An effect of another kind also ends up here, as the cast gives null; setGraphicsEffect then
    // deletes it and installs the shadow in its place.
    if (effect == nullptr) {
        effect = new QGraphicsDropShadowEffect; // the widget takes ownership
        widget->setGraphicsEffect(effect);
    }
    effect->setColor(token.color);
    effect->setBlurRadius(token.radius);
    effect->setOffset(0, token.y);
}

} // namespace orvel
