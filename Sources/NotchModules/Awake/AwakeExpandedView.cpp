#include "NotchModules/Awake/AwakeExpandedView.h"

#include "AwakeKit/AwakeController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Awake/AwakeNotchModule.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/MenuBarText.h"
#include "OrvelDesign/ChildWidgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace orvel {

namespace {

const char* const module = "NotchModules";

QString heldKindSymbol(PowerAssertionKind kind) {
    switch (kind) {
    case PowerAssertionKind::systemSleep:
        return QStringLiteral("macbook");
    case PowerAssertionKind::displaySleep:
        return QStringLiteral("sun.max");
    case PowerAssertionKind::lidClosed:
        return QStringLiteral("macbook.and.iphone");
    case PowerAssertionKind::diskIdle:
        return QStringLiteral("internaldrive");
    }
    return QStringLiteral("macbook");
}

QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

QString awakeFigure(const AwakeController& controller, Date now) {
    if (const auto remaining = controller.remaining(now)) {
        return formatRemaining(*remaining, 60, Locale::orvelInterface());
    }
    if (!controller.startedAt()) {
        return localized(module, QStringLiteral("Açık"));
    }
    return formatRemaining(now - *controller.startedAt(), 60, Locale::orvelInterface());
}

std::vector<PowerAssertionKind> awakeHeldKinds(const AwakeController& controller) {
    std::vector<PowerAssertionKind> kinds(controller.activeKinds().begin(),
                                          controller.activeKinds().end());
    std::sort(kinds.begin(), kinds.end(), [](PowerAssertionKind a, PowerAssertionKind b) {
        return EnumCases<PowerAssertionKind>::raw(a) < EnumCases<PowerAssertionKind>::raw(b);
    });
    return kinds;
}

AwakeExpandedView::AwakeExpandedView(AwakeNotchModule& module, QWidget* parent)
    : QWidget(parent)
    , m_module(module)
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("awake.expanded"));
    setMaximumWidth(int(module.expandedMaxWidth()));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(5);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &AwakeExpandedView::refresh);
    connect(&module.controller(), &AwakeController::changed, this, &AwakeExpandedView::refresh);
    refresh();
}

void AwakeExpandedView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
    m_tick.start();
}

void AwakeExpandedView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_tick.stop();
}

void AwakeExpandedView::refresh() {
    clearPaneLayout(m_layout);
    build();
    showNewChildren(this);
}

void AwakeExpandedView::build() {
    AwakeController& controller = m_module.controller();
    const Date now = m_module.now();
    if (!controller.isActive()) {
        m_layout->addWidget(
            NotchType::secondary(localized(module, QStringLiteral("Uyanık tut")), this));
        QHBoxLayout* presets = row(5);
        for (const AwakeQuickDuration preset : EnumCases<AwakeQuickDuration>::all) {
            auto* chip = new NotchChip(
                shortLabel(preset), false, [this, preset] { m_module.start(preset); }, this);
            chip->setObjectName(QStringLiteral("awake.preset.") +
                                QString::fromLatin1(EnumCases<AwakeQuickDuration>::raw(preset)));
            presets->addWidget(chip);
        }
        presets->addStretch(1);
        m_layout->addLayout(presets);
        return;
    }
    auto* figure = NotchType::headline(awakeFigure(controller, now), this);
    figure->setObjectName(QStringLiteral("awake.figure"));
    m_layout->addWidget(figure);

    QHBoxLayout* details = row(6);
    if (const auto& reason = controller.reason()) {
        auto* text = NotchType::secondary(*reason, this);
        text->setObjectName(QStringLiteral("awake.reason"));
        details->addWidget(text);
    }
    QHBoxLayout* kinds = row(4);
    for (const PowerAssertionKind kind : awakeHeldKinds(controller)) {
        auto* symbol = new NotchSymbol(heldKindSymbol(kind), 9, QColor(255, 255, 255, 115),
                                       OvSymbolWeight::regular, this);
        symbol->setObjectName(QStringLiteral("awake.kind.") +
                              QString::fromLatin1(EnumCases<PowerAssertionKind>::raw(kind)));
        kinds->addWidget(symbol);
    }
    details->addLayout(kinds);
    details->addStretch(1);
    m_layout->addLayout(details);

    QHBoxLayout* actions = row(5);
    if (controller.remaining(now)) {
        auto* extend = new NotchChip(
            localized(module, QStringLiteral("+30dk")), false,
            [this] { m_module.controller().extend(1800); }, this);
        extend->setObjectName(QStringLiteral("awake.extend"));
        actions->addWidget(extend);
    }
    auto* end = new NotchChip(
        localized(module, QStringLiteral("Bitir")), true, [this] { m_module.controller().stop(); },
        this);
    end->setObjectName(QStringLiteral("awake.stop"));
    actions->addWidget(end);
    actions->addStretch(1);
    m_layout->addLayout(actions);
}

} // namespace orvel
