#pragma once

// How the keep-awake and automation tabs change their stored lists. Elements are matched by
// `id`: a save replaces the first element with that id or appends; a switch changes the first
// match; a delete removes every match. The tabs read the list from the store, apply one of these
// and write the whole list back.

#include <QList>
#include <QString>

#include <optional>

namespace orvel {

template <typename Element>
[[nodiscard]] QList<Element> savingElement(QList<Element> list, const Element& element) {
    for (Element& stored : list) {
        if (stored.id == element.id) {
            stored = element;
            return list;
        }
    }
    list.append(element);
    return list;
}

// None when no element has `id` any more (nothing to write).
template <typename Element, typename Id>
[[nodiscard]] std::optional<QList<Element>> switchingElement(QList<Element> list, const Id& id,
                                                             bool isEnabled) {
    for (Element& stored : list) {
        if (stored.id == id) {
            stored.isEnabled = isEnabled;
            return list;
        }
    }
    return std::nullopt;
}

template <typename Element, typename Id>
[[nodiscard]] QList<Element> deletingElements(QList<Element> list, const Id& id) {
    list.removeIf([&id](const Element& stored) { return stored.id == id; });
    return list;
}

// True when `name` holds nothing but spaces and tabs (line breaks count as content).
[[nodiscard]] bool isBlankName(const QString& name);

} // namespace orvel
