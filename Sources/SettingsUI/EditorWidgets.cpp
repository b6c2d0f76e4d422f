/*
 * Builds the pieces the editor sheets share: a painted remove button, and a row with delete,
 * cancel and save. What is returned has no parent yet, so the caller places it in a layout of its
 * own.
 */
#include "SettingsUI/EditorWidgets.h"

#include "SettingsUI/SettingsComponents.h"
#include "SettingsUI/Texts.h"

#include "OrvelBase/Localization.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace orvel {

QToolButton* removeLineButton(const QString& accessibleName) {
    auto* button = new QToolButton;
    // Drawn rather than taken from the icon theme, which has no filled minus circle everywhere.
    constexpr int side = 32;
    QPixmap pixmap(side, side);
    // A new pixmap has undefined pixels, so it is cleared before the circle is drawn.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(secondaryTextColor(button->palette()));
        painter.drawEllipse(QRectF(2, 2, side - 4, side - 4));
        painter.setBrush(button->palette().color(QPalette::Base));
        // In the 32-pixel square the bar runs from 8 to 24 across and from about 14 to 18 down, so
        // it is centred.
        painter.drawRoundedRect(QRectF(side * 0.25, side * 0.44, side * 0.5, side * 0.12), 2, 2);
    }
    button->setIcon(QIcon(pixmap));
    button->setIconSize(QSize(14, 14));
    button->setAutoRaise(true);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    return button;
}

EditorSheetButtons editorSheetButtons(std::function<void()> onDelete,
                                      std::function<void()> onCancel,
                                      std::function<void()> onSave) {
    EditorSheetButtons buttons;
    buttons.row = new QHBoxLayout;
    buttons.remove = new QPushButton(localized(kModule, QStringLiteral("Sil")));
    // In a dialog, an auto-default button takes over Enter while it has the focus; switching this
    // off for delete and cancel leaves Enter to save.
    buttons.remove->setAutoDefault(false);
    buttons.cancel = new QPushButton(localized(kModule, QStringLiteral("Vazgeç")));
    buttons.cancel->setAutoDefault(false);
    buttons.save = new QPushButton(localized(kModule, QStringLiteral("Kaydet")));
    buttons.save->setDefault(true);
    // The button is also the connection's context, so each action is dropped together with its
    // button.
    QObject::connect(buttons.remove, &QPushButton::clicked, buttons.remove, std::move(onDelete));
    QObject::connect(buttons.cancel, &QPushButton::clicked, buttons.cancel, std::move(onCancel));
    QObject::connect(buttons.save, &QPushButton::clicked, buttons.save, std::move(onSave));
    buttons.row->addWidget(buttons.remove);
    buttons.row->addStretch();
    buttons.row->addWidget(buttons.cancel);
    buttons.row->addWidget(buttons.save);
    return buttons;
}

} // namespace orvel
