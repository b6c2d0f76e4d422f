#pragma once

#include "OrvelBase/InterfaceThread.h"

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

namespace orvel {

// A row of widgets that follows a list of values by key: the one way a view's list of widgets
// follows its values, in the notch and outside it. A value whose key was shown before
// keeps its widget, brought up to the new value in place (a hover, a running animation, a
// pressed button survive); a new key gets a new widget; a key that went loses its widget, which
// is hidden and taken out of its layout at once and deleted later (it may be the control whose
// click removed its value). The widgets stand in the values' order; where they go is the
// caller's (`placeInOrder` for a box layout, a grid of its own otherwise).
//
// A key given twice keeps the first value. Interface thread only.
template <typename Item, typename Widget = QWidget> class NotchKeyedWidgets {
public:
    struct Parts {
        std::function<QString(const Item&)> key;
        // A new widget showing the value, parented where the caller keeps it.
        std::function<Widget*(const Item&)> make;
        // Brings a kept widget to its key's new value.
        std::function<void(Widget&, const Item&)> update;
    };

    explicit NotchKeyedWidgets(Parts parts)
        : m_parts(std::move(parts)) {}
    NotchKeyedWidgets(const NotchKeyedWidgets&) = delete;
    NotchKeyedWidgets& operator=(const NotchKeyedWidgets&) = delete;

    // Follows `items`. Returns whether a widget came, went or moved (its place needs setting).
    bool apply(const QList<Item>& items) {
        assertInterfaceThread();
        QHash<QString, Widget*> kept;
        QList<Widget*> widgets;
        QStringList keys;
        widgets.reserve(items.size());
        keys.reserve(items.size());
        bool placesChanged = false;
        for (const Item& item : items) {
            QString key = m_parts.key(item);
            if (kept.contains(key)) {
                continue;
            }
            Widget* widget = m_byKey.take(key);
            if (widget != nullptr) {
                if (m_parts.update) {
                    m_parts.update(*widget, item);
                }
            } else {
                widget = m_parts.make(item);
                placesChanged = true;
            }
            kept.insert(key, widget);
            widgets.append(widget);
            keys.append(std::move(key));
        }
        // What is left was not asked for again.
        for (Widget* gone : std::as_const(m_byKey)) {
            dismiss(gone);
            placesChanged = true;
        }
        placesChanged = placesChanged || keys != m_keys;
        m_byKey = std::move(kept);
        m_widgets = std::move(widgets);
        m_keys = std::move(keys);
        return placesChanged;
    }

    // Lets every widget go.
    void clear() { apply({}); }

    // In the order of the last values.
    [[nodiscard]] const QList<Widget*>& widgets() const { return m_widgets; }
    [[nodiscard]] const QStringList& keys() const { return m_keys; }
    [[nodiscard]] Widget* widget(const QString& key) const { return m_byKey.value(key); }

private:
    static void dismiss(Widget* widget) {
        widget->hide();
        if (QWidget* parent = widget->parentWidget(); parent != nullptr && parent->layout()) {
            parent->layout()->removeWidget(widget);
        }
        widget->deleteLater();
    }

    Parts m_parts;
    QHash<QString, Widget*> m_byKey;
    QList<Widget*> m_widgets;
    QStringList m_keys;
};

// Puts `widgets` into `layout` at `first` and after, in their order, moving only those that
// stand elsewhere, each with `alignment`; a widget new to the layout is shown.
template <typename Widget>
void placeInOrder(QBoxLayout& layout, const QList<Widget*>& widgets, int first = 0,
                  Qt::Alignment alignment = {}) {
    assertInterfaceThread();
    int index = first;
    for (Widget* widget : widgets) {
        const int at = layout.indexOf(widget);
        if (at != index) {
            layout.removeWidget(widget);
            layout.insertWidget(index, widget, 0, alignment);
        }
        if (at < 0) {
            widget->show();
        }
        ++index;
    }
}

} // namespace orvel
