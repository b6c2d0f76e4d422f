#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace orvel::testsupport {

// The widgets under a view at one moment, for the check that an update hands the view's widgets
// new values instead of making or deleting any:
//     const WidgetCensus census(view);
//     view.setModel(next);
//     EXPECT_TRUE(census.unchanged()) << "no widget made or deleted";
// Guarded: a widget made anew may take a deleted one's address. A widget let go with deleteLater
// counts as deleted as soon as it is no longer under the view.
class WidgetCensus {
public:
    explicit WidgetCensus(const QWidget& root)
        : m_root(&root)
        , m_widgets(root.findChildren<QWidget*>()) {
        for (QWidget* widget : m_widgets) {
            m_guarded.append(widget);
        }
    }

    [[nodiscard]] ::testing::AssertionResult unchanged() const {
        int deleted = 0;
        for (const QPointer<QWidget>& widget : m_guarded) {
            deleted += widget.isNull() ? 1 : 0;
        }
        const QList<QWidget*> now = m_root->findChildren<QWidget*>();
        int made = 0;
        for (QWidget* widget : now) {
            made += m_widgets.contains(widget) ? 0 : 1;
        }
        int gone = 0;
        for (QWidget* widget : m_widgets) {
            gone += now.contains(widget) ? 0 : 1;
        }
        if (deleted == 0 && made == 0 && gone == 0) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << made << " widget(s) made, " << deleted
                                             << " deleted, " << gone << " no longer under the view";
    }

private:
    QPointer<const QWidget> m_root;
    QList<QWidget*> m_widgets;
    QList<QPointer<QWidget>> m_guarded;
};

// What a view shows: each widget drawn now with its class, its place in the view and its
// accessible name (a label's or a button's text), sorted, since a view updated in place may hold
// its children in another order than one built for the same values, which shows the same.
inline QStringList shownWidgets(const QWidget& root) {
    QStringList shown;
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&root)) {
            continue;
        }
        const QRect place(widget->mapTo(&root, QPoint()), widget->size());
        shown.append(QStringLiteral("%1 %2,%3 %4x%5 %6")
                         .arg(QLatin1String(widget->metaObject()->className()))
                         .arg(place.x())
                         .arg(place.y())
                         .arg(place.width())
                         .arg(place.height())
                         .arg(widget->accessibleName()));
    }
    shown.sort();
    return shown;
}

} // namespace orvel::testsupport
