/*
 * Shows content built from a module and replaces it whole whenever the module reports a change.
 */
#include "NotchModules/ModuleLiveView.h"

#include "NotchKit/NotchModule.h"

#include <QHBoxLayout>

namespace orvel {

ModuleLiveView::ModuleLiveView(NotchModule& module, std::function<void(QWidget&)> build,
                               QWidget* parent)
    : QWidget(parent)
    , m_module(&module)
    , m_build(std::move(build)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&module, &NotchModule::changed, this, &ModuleLiveView::rebuild);
    rebuild();
}

void ModuleLiveView::rebuild() {
    if (m_content != nullptr) {
        layout()->removeWidget(m_content);
        m_content->hide();
        // Deletion waits for the event loop, because the change may have been started by a control
        // inside this very content.
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    // Once the module is gone the content stays empty, as the builder may read from it.
    if (m_module) {
        m_build(*m_content);
    }
    layout()->addWidget(m_content);
    // A child added to a widget on screen stays hidden until it is shown itself.
    m_content->show();
    updateGeometry();
}

} // namespace orvel
