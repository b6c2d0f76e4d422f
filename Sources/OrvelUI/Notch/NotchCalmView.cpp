#include "OrvelUI/Notch/NotchCalmView.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchModule.h"
#include "NotchKit/NotchModuleRegistry.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"
#include "OrvelUI/Notch/NotchMeetingWidgets.h"
#include "OrvelUI/PanelWidgets.h"

#include <QHBoxLayout>
#include <QSpacerItem>

#include <cmath>

namespace orvel {

namespace {

void clear(QWidget* row) {
    while (QLayoutItem* item = row->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QWidget* makeRow(QWidget* parent, int spacing) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return row;
}

} // namespace

NotchCalmView::NotchCalmView(NotchController& controller, NotchModuleRegistry& registry,
                             std::optional<QString> countdown, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_registry(registry)
    , m_countdown(std::move(countdown)) {
    assertInterfaceThread();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(0);
    m_leading = makeRow(this, 7);
    layout->addWidget(m_leading, 1, Qt::AlignLeft | Qt::AlignVCenter);
    m_gap = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout->addSpacerItem(m_gap);
    m_trailing = makeRow(this, 7);
    // The right-hand glyphs draw in 11-point system type and muted ink unless they choose
    // otherwise.
    m_trailing->setFont(ovSystemFont(11));
    QPalette muted = m_trailing->palette();
    muted.setColor(QPalette::WindowText, Ov::Ink::c400());
    muted.setColor(QPalette::Text, Ov::Ink::c400());
    m_trailing->setPalette(muted);
    layout->addWidget(m_trailing, 1, Qt::AlignRight | Qt::AlignVCenter);

    connect(&m_registry, &NotchModuleRegistry::modulesChanged, this, [this] {
        rebuildLeading();
        rebuildTrailing();
    });
    connect(&m_registry, &NotchModuleRegistry::moduleChanged, this, [this] {
        rebuildLeading();
        rebuildTrailing();
    });
    connect(&m_registry, &NotchModuleRegistry::maximumGlyphsPerSideChanged, this, [this] {
        rebuildLeading();
        rebuildTrailing();
    });
    connect(&m_controller, &NotchController::geometryChanged, this, &NotchCalmView::updateGap);
    rebuildLeading();
    rebuildTrailing();
    updateGap();
}

NotchCalmView::~NotchCalmView() = default;

void NotchCalmView::setCountdown(const std::optional<QString>& countdown) {
    assertInterfaceThread();
    if (countdown && m_countdown && m_countdownLabel) {
        m_countdown = countdown;
        m_countdownLabel->setText(*countdown);
        return;
    }
    if (countdown == m_countdown) {
        return;
    }
    m_countdown = countdown;
    rebuildLeading();
}

std::optional<QString> NotchCalmView::countdownText() const {
    if (!m_countdownLabel) {
        return std::nullopt;
    }
    return m_countdownLabel->text();
}

bool NotchCalmView::event(QEvent* event) {
    // The dot and the countdown are drawn in the accent.
    if (event->type() == OvEnvironmentChangeEvent::eventType() &&
        static_cast<OvEnvironmentChangeEvent*>(event)->changed() ==
            OvEnvironmentChangeEvent::Value::accent &&
        m_countdown) {
        rebuildLeading();
    }
    return QWidget::event(event);
}

int NotchCalmView::gapWidth() const {
    return m_gap->sizeHint().width();
}

void NotchCalmView::rebuildLeading() {
    clear(m_leading);
    m_countdownLabel = nullptr;
    m_leadingIDs.clear();
    auto* layout = static_cast<QHBoxLayout*>(m_leading->layout());
    if (m_countdown) {
        const OvAccent accent = ovAccent(this);
        layout->setSpacing(4);
        layout->addWidget(new ColorMark(QSize(6, 6), 3, accent.color(), 1, m_leading));
        m_countdownLabel =
            new NotchLabel(*m_countdown, Ov::Mono::xxs(), accent.soft(), true, m_leading);
        layout->addWidget(m_countdownLabel);
        return;
    }
    layout->setSpacing(7);
    for (const auto& glyph : m_registry.glyphs(NotchGlyph::Side::leading)) {
        if (QWidget* view = glyph.module->glyphView(m_leading)) {
            layout->addWidget(view);
        }
        m_leadingIDs.append(glyph.value.id);
    }
}

void NotchCalmView::rebuildTrailing() {
    clear(m_trailing);
    m_trailingIDs.clear();
    for (const auto& glyph : m_registry.glyphs(NotchGlyph::Side::trailing)) {
        if (QWidget* view = glyph.module->glyphView(m_trailing)) {
            m_trailing->layout()->addWidget(view);
        }
        m_trailingIDs.append(glyph.value.id);
    }
}

void NotchCalmView::updateGap() {
    m_gap->changeSize(int(std::ceil(notchGapWidth(m_controller.geometry()))), 0, QSizePolicy::Fixed,
                      QSizePolicy::Minimum);
    layout()->invalidate();
}

} // namespace orvel
