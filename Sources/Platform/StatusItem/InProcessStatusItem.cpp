/*
 * Holds the item's state in plain fields and emits capabilitiesChanged() only when an answer about
 * the label really changes.
 */
#include "Platform/StatusItem/InProcessStatusItem.h"

namespace orvel {

InProcessStatusItem::InProcessStatusItem(bool showsLabel, QObject* parent)
    : StatusItem(parent)
    , m_showsLabel(showsLabel) {}

void InProcessStatusItem::setAppearance(const StatusItemAppearance& appearance) {
    if (appearance == m_appearance) {
        return;
    }
    m_appearance = appearance;
    ++m_appearanceChanges;
}

StatusItemPlacement InProcessStatusItem::placement() const {
    if (!m_installed) {
        return {false, QStringLiteral("not installed")};
    }
    return m_placement;
}

void InProcessStatusItem::setShowsLabel(bool showsLabel) {
    if (showsLabel == m_showsLabel) {
        return;
    }
    m_showsLabel = showsLabel;
    emit capabilitiesChanged();
}

void InProcessStatusItem::setDrawsLabel(std::optional<bool> drawsLabel) {
    // The effective answers are compared, not the optionals: with m_showsLabel true, going from
    // unset to true emits nothing, while going from unset to false does.
    const bool drew = this->drawsLabel();
    m_drawsLabel = drawsLabel;
    if (drew != this->drawsLabel()) {
        emit capabilitiesChanged();
    }
}

} // namespace orvel
