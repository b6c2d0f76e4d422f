#include "SettingsUI/EditorWidgets.h"

#include "SettingsUI/SettingsComponents.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace orvel {

QToolButton* removeLineButton(const QString& accessibleName) {
    auto* button = new QToolButton;
    // Drawn rather than taken from the icon theme, which has no filled minus circle everywhere.
    constexpr int side = 32;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(secondaryTextColor(button->palette()));
        painter.drawEllipse(QRectF(2, 2, side - 4, side - 4));
        painter.setBrush(button->palette().color(QPalette::Base));
        painter.drawRoundedRect(QRectF(side * 0.25, side * 0.44, side * 0.5, side * 0.12), 2, 2);
    }
    button->setIcon(QIcon(pixmap));
    button->setIconSize(QSize(14, 14));
    button->setAutoRaise(true);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    return button;
}

} // namespace orvel
