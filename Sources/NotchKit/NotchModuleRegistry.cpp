/*
 * Holds guarded pointers to the registered modules and works out every answer from them at the
 * moment it is asked. Registration links a module's signals to the registry's own before switching
 * the module on, so listeners hear of changes from its first activation. The queries then walk the
 * list, drop destroyed and disabled modules and pick by priority or order. For glyphs the picking
 * is left to visibleGlyphs, which gets plain candidates carrying their slot number and returns
 * those to show.
 */
#include "NotchKit/NotchModuleRegistry.h"

#include "NotchKit/NotchModule.h"
#include "OrvelBase/InterfaceThread.h"

#include <algorithm>

namespace orvel {

NotchModuleRegistry::NotchModuleRegistry(QObject* parent)
    : QObject(parent) {
    assertInterfaceThread();
}

NotchModuleRegistry::~NotchModuleRegistry() = default;

// A destroyed module leaves an empty slot in m_modules, which is skipped here but not removed.
// Positions in this list can therefore differ from slots in m_modules.
QList<NotchModule*> NotchModuleRegistry::modules() const {
    QList<NotchModule*> live;
    for (const QPointer<NotchModule>& module : m_modules) {
        if (module) {
            live.append(module.data());
        }
    }
    return live;
}

// Derived answers are not stored, so the signal is what tells readers to ask again. A maximum
// below 1 is accepted and makes glyphs() answer an empty list.
void NotchModuleRegistry::setMaximumGlyphsPerSide(int maximum) {
    assertInterfaceThread();
    if (maximum != m_maximumGlyphsPerSide) {
        m_maximumGlyphsPerSide = maximum;
        emit maximumGlyphsPerSideChanged();
    }
}

void NotchModuleRegistry::registerModule(NotchModule& module) {
    assertInterfaceThread();
    // The lookup sees live modules only, so the id of a destroyed module is free to be registered
    // again.
    if (this->module(module.id()) != nullptr) {
        return;
    }
    m_modules.append(&module);
    NotchModule* registered = &module;
    connect(registered, &NotchModule::changed, this,
            [this, registered] { emit moduleChanged(registered); });
    // Qt clears every QPointer before it emits destroyed, so a listener that reads modules() on
    // this signal no longer finds the dying module.
    connect(registered, &QObject::destroyed, this, &NotchModuleRegistry::modulesChanged);
    emit modulesChanged();
    if (module.isEnabled()) {
        module.activate();
    }
}

void NotchModuleRegistry::setEnabled(bool enabled, const QString& id) {
    assertInterfaceThread();
    NotchModule* found = module(id);
    if (found == nullptr) {
        return;
    }
    // The flag is set before the call below, so a module already reads as on while it activates
    // and as off while it deactivates.
    found->setEnabled(enabled);
    if (enabled) {
        found->activate();
    } else {
        found->deactivate();
    }
}

void NotchModuleRegistry::activateAll() {
    assertInterfaceThread();
    for (NotchModule* module : modules()) {
        if (module->isEnabled()) {
            module->activate();
        }
    }
}

void NotchModuleRegistry::deactivateAll() {
    assertInterfaceThread();
    for (NotchModule* module : modules()) {
        module->deactivate();
    }
}

std::optional<NotchModuleValue<NotchEvent>> NotchModuleRegistry::winningEvent() const {
    std::optional<NotchModuleValue<NotchEvent>> winner;
    for (NotchModule* module : modules()) {
        if (!module->isEnabled() || !module->pendingEvent()) {
            continue;
        }
        const NotchEvent& event = *module->pendingEvent();
        // Strictly greater keeps the earlier module on a tie: after a system event (600), a second
        // system event changes nothing, while a userInitiated one (800) takes over.
        if (!winner || comparePriority(event.priority, winner->value.priority) > 0) {
            winner = NotchModuleValue<NotchEvent>{module, event};
        }
    }
    return winner;
}

QList<NotchModuleValue<NotchGlyph>> NotchModuleRegistry::glyphs(NotchGlyph::Side side) const {
    // Each candidate goes back to its module by its position in the registry, not by the
    // glyph's id: two modules may well offer glyphs with one id, and each must keep its own.
    QList<GlyphCandidate> candidates;
    // The walk goes over m_modules and not modules(), because the index must still name the right
    // slot below. With slots A, destroyed, C, module C gets order 2, though it is second in
    // modules().
    for (int index = 0; index < m_modules.size(); ++index) {
        NotchModule* module = m_modules.at(index).data();
        if (module == nullptr || !module->isEnabled() || !module->glyph()) {
            continue;
        }
        const NotchGlyph& glyph = *module->glyph();
        candidates.append(
            GlyphCandidate{glyph.id, glyph.priority, glyph.side, module->wantsAttention(), index});
    }
    QList<NotchModuleValue<NotchGlyph>> chosen;
    for (const GlyphCandidate& candidate :
         visibleGlyphs(candidates, side, m_maximumGlyphsPerSide)) {
        // visibleGlyphs only filters, sorts and cuts, so order is still the slot written above,
        // and that slot held a live module with a glyph.
        NotchModule* module = m_modules.at(candidate.order).data();
        chosen.append(NotchModuleValue<NotchGlyph>{module, *module->glyph()});
    }
    return chosen;
}

QList<NotchModule*> NotchModuleRegistry::placed(NotchPlacement placement) const {
    QList<NotchModule*> result;
    for (NotchModule* module : modules()) {
        if (module->isEnabled() && module->expandedPlacement() == placement) {
            result.append(module);
        }
    }
    // Orders 20, 10, 20 come out as 10, 20, 20, with the two 20s still in registration order.
    std::stable_sort(result.begin(), result.end(), [](NotchModule* a, NotchModule* b) {
        return a->expandedOrder() < b->expandedOrder();
    });
    return result;
}

QList<NotchModule*> NotchModuleRegistry::bandModules() const {
    return placed(NotchPlacement::band);
}

QList<NotchModule*> NotchModuleRegistry::chromeModules() const {
    return placed(NotchPlacement::chrome);
}

QList<NotchModule*> NotchModuleRegistry::toolModules() const {
    // Pairs a module with the order read from its descriptor, so the descriptor is asked for once
    // per module and not on every comparison of the sort.
    struct Tool {
        NotchModule* module;
        int order;
    };
    QList<Tool> tools;
    for (NotchModule* module : modules()) {
        if (!module->isEnabled()) {
            continue;
        }
        if (const std::optional<NotchToolDescriptor> descriptor = module->toolDescriptor()) {
            tools.append(Tool{module, descriptor->order});
        }
    }
    std::stable_sort(tools.begin(), tools.end(),
                     [](const Tool& a, const Tool& b) { return a.order < b.order; });
    QList<NotchModule*> result;
    for (const Tool& tool : tools) {
        result.append(tool.module);
    }
    return result;
}

// Null means no live module has the id; registerModule and setEnabled both rest on that answer.
NotchModule* NotchModuleRegistry::module(const QString& id) const {
    for (NotchModule* module : modules()) {
        if (module->id() == id) {
            return module;
        }
    }
    return nullptr;
}

} // namespace orvel
