/*
 * Lists what the shown windows display by walking the widget tree, window by window. Each window
 * comes first, then its descendants, and every entry is one tab-separated line. The action offers
 * the same walk in two ways, as a state read on demand and as debug lines when run; nothing is
 * cached, so each use reflects the widgets at that moment.
 */
#include "OrvelUI/Actions/VisibleTextActions.h"

#include <QApplication>
#include <QTabBar>
#include <QWidget>

namespace orvel {

QStringList visibleTexts() {
    QStringList entries;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) {
            continue;
        }
        // `findChildren` returns descendants only, so the window is put in front by hand.
        QList<QWidget*> widgets{window};
        widgets += window->findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            // A widget can count as visible and still have no area left after clipping, for
            // example when scrolled out of its parent; the empty region catches that.
            if (!widget->isVisible() || widget->visibleRegion().isEmpty()) {
                continue;
            }
            // Qt gives geometry in logical pixels. At a ratio of 1.5 a widget at x 100 with width
            // 80 is written as 150 and 120.
            const double scale = widget->devicePixelRatioF();
            if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
                // A tab bar draws its tabs itself: each tab is a text of its own, where it is.
                for (int index = 0; index < tabs->count(); ++index) {
                    // The rectangle is relative to the bar, so its corner is mapped to the screen
                    // before scaling.
                    const QRect tab = tabs->tabRect(index);
                    const QPoint origin = tabs->mapToGlobal(tab.topLeft());
                    entries.append(QStringList{
                        QStringLiteral("tab"), QString::number(qRound(origin.x() * scale)),
                        QString::number(qRound(origin.y() * scale)),
                        QString::number(qRound(tab.width() * scale)),
                        QString::number(qRound(tab.height() * scale)), tabs->tabText(index)}
                                       .join(QLatin1Char('\t')));
                }
                // The bar gets no entry of its own besides its tabs.
                continue;
            }
            QString text = widget->accessibleName();
            if (text.isEmpty()) {
                const QVariant property = widget->property("text");
                // A widget without this property yields an invalid variant, and a property of
                // another type is not converted; in both cases the text stays empty.
                if (property.metaType() == QMetaType::fromType<QString>()) {
                    text = property.toString();
                }
            }
            // Tested on the widget's own name before the search upwards, so an unnamed, textless
            // widget is dropped even when an ancestor has a name.
            if (text.isEmpty() && widget->objectName().isEmpty()) {
                continue;
            }
            QString name;
            // Starts at the widget itself and stops at the first name found or past the topmost
            // parent.
            for (QWidget* each = widget; each != nullptr && name.isEmpty();
                 each = each->parentWidget()) {
                name = each->objectName();
            }
            const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
            entries.append(QStringList{name, QString::number(qRound(origin.x() * scale)),
                                       QString::number(qRound(origin.y() * scale)),
                                       QString::number(qRound(widget->width() * scale)),
                                       QString::number(qRound(widget->height() * scale)), text}
                               .join(QLatin1Char('\t')));
        }
    }
    return entries;
}

ActionSource visibleTextActions(ActionContext& context) {
    return [&context] {
        return ActionList{{.name = QStringLiteral("visibleTexts"),
                           .state = [] { return QVariant(visibleTexts()); },
                           .activate = [&context](const QVariant&) -> ActionResult {
                               const auto write = context.debugLineWriter();
                               for (const QString& entry : visibleTexts()) {
                                   write(QStringLiteral("[metin] ") + entry);
                               }
                               return {};
                           }}};
    };
}

} // namespace orvel
