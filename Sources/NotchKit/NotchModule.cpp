/*
 * Keeps a module's observed state and supplies the defaults for what a module need not offer. Each
 * setter stores a differing value before it emits changed(), so a slot that reads the module back
 * sees the new value. The default views all come from emptyView, which makes a new zero-size
 * widget on each call.
 */
#include "NotchKit/NotchModule.h"

#include "NotchKit/NotchController.h"
#include "OrvelBase/InterfaceThread.h"

#include <QWidget>

namespace orvel {

NotchModule::NotchModule(bool isEnabled, QObject* parent)
    : QObject(parent)
    , m_isEnabled(isEnabled) {}

NotchModule::~NotchModule() = default;

void NotchModule::setEnabled(bool enabled) {
    assertInterfaceThread();
    if (enabled != m_isEnabled) {
        m_isEnabled = enabled;
        emit changed();
    }
}

void NotchModule::setGlyph(const std::optional<NotchGlyph>& glyph) {
    assertInterfaceThread();
    if (glyph != m_glyph) {
        m_glyph = glyph;
        emit changed();
    }
}

void NotchModule::setPendingEvent(const std::optional<NotchEvent>& event) {
    assertInterfaceThread();
    if (event != m_pendingEvent) {
        m_pendingEvent = event;
        emit changed();
    }
}

void NotchModule::setWantsAttention(bool wantsAttention) {
    assertInterfaceThread();
    if (wantsAttention != m_wantsAttention) {
        m_wantsAttention = wantsAttention;
        emit changed();
    }
}

QWidget* NotchModule::emptyView(QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setFixedSize(0, 0);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

QWidget* NotchModule::glyphView(QWidget* parent) {
    return emptyView(parent);
}

QWidget* NotchModule::eventView(QWidget* parent) {
    return emptyView(parent);
}

QWidget* NotchModule::expandedView(QWidget* parent) {
    return emptyView(parent);
}

QWidget* NotchModule::focusedView(QWidget* parent) {
    return emptyView(parent);
}

// The size is the switch: without one a click does nothing, and with one the controller expands
// onto the pane under this module's id, the key it is focused by.
void NotchModule::activateTool(NotchController& controller) {
    if (const std::optional<QSizeF> size = focusedSize()) {
        controller.focus(id(), size);
    }
}

} // namespace orvel
