/*
 * Shows the keep-awake session as a compact row with two faces, idle and active, both built once
 * in the constructor. While the view is shown, a one-second timer calls refresh(), which reads a
 * snapshot through the actions; setSnapshot() drops it if nothing changed, and apply() otherwise
 * writes it into the widgets. Presses go out through the action callbacks, and their effect shows
 * at the next read. The two free functions turn a controller into the figure and the sorted kinds
 * that such a snapshot carries.
 */
#include "NotchModules/Awake/AwakeExpandedView.h"

#include "AwakeKit/AwakeController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Awake/AwakePresetChips.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/MenuBarText.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace orvel {

namespace {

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

QHBoxLayout* awakeRow(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* awakeFace(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    return layout;
}

} // namespace

// An end wins over a start: a session with 20 minutes left shows those, however long it has run.
// Without an end, the start is tested before it is dereferenced, and the time since it goes
// through the same formatting as time left.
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
    // Both iterators must point into one container, so activeKinds() has to give the same one on
    // both calls.
    std::vector<PowerAssertionKind> kinds(controller.activeKinds().begin(),
                                          controller.activeKinds().end());
    std::sort(kinds.begin(), kinds.end(), [](PowerAssertionKind a, PowerAssertionKind b) {
        // A fixed order matters beyond looks: AwakeSnapshot compares `held` as a vector, so the
        // same kinds in another order would count as a change.
        return EnumCases<PowerAssertionKind>::raw(a) < EnumCases<PowerAssertionKind>::raw(b);
    });
    return kinds;
}

AwakeExpandedView::AwakeExpandedView(const AwakeSnapshot& snapshot, AwakeActions actions,
                                     QWidget* parent)
    : QWidget(parent)
    , m_snapshot(snapshot)
    , m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("awake.expanded"));
    auto* faces = new QVBoxLayout(this);
    faces->setContentsMargins(0, 0, 0, 0);

    m_idle = new QWidget(this);
    QVBoxLayout* idle = awakeFace(m_idle);
    idle->addWidget(NotchType::secondary(localized(module, QStringLiteral("Uyanık tut")), m_idle));
    // The callback comes from m_actions because the parameter `actions` has been moved from by
    // now.
    idle->addLayout(makeAwakePresetChips(m_actions.start, m_idle));
    // Under the chips, so that a chip pressed where nothing can hold the session says why it
    // stayed off.
    m_unavailable = new NotchText(
        localized(module, QStringLiteral("Burada ekranı uyanık tutabilecek bir şey yok")),
        Ov::UI::caption(), OvOn::amber(), 2, 1.0, m_idle);
    m_unavailable->setObjectName(QStringLiteral("awake.unavailable"));
    idle->addWidget(m_unavailable);
    faces->addWidget(m_idle);

    m_active = new QWidget(this);
    QVBoxLayout* active = awakeFace(m_active);
    m_figure = NotchType::headline(QString(), m_active);
    m_figure->setObjectName(QStringLiteral("awake.figure"));
    active->addWidget(m_figure);
    QHBoxLayout* details = awakeRow(6);
    m_reason = NotchType::secondary(QString(), m_active);
    m_reason->setObjectName(QStringLiteral("awake.reason"));
    details->addWidget(m_reason);
    QHBoxLayout* kinds = awakeRow(4);
    // Every kind gets a symbol up front, so apply() only has to show or hide them.
    for (const PowerAssertionKind kind : EnumCases<PowerAssertionKind>::all) {
        auto* symbol = new NotchSymbol(heldKindSymbol(kind), 9, QColor(255, 255, 255, 115),
                                       OvSymbolWeight::regular, m_active);
        symbol->setObjectName(QStringLiteral("awake.kind.") +
                              QString::fromLatin1(EnumCases<PowerAssertionKind>::raw(kind)));
        kinds->addWidget(symbol);
        m_kinds.emplace_back(kind, symbol);
    }
    // Shown in raw-value order, as the held kinds come.
    std::sort(m_kinds.begin(), m_kinds.end(), [](const auto& a, const auto& b) {
        return EnumCases<PowerAssertionKind>::raw(a.first) <
               EnumCases<PowerAssertionKind>::raw(b.first);
    });
    for (const auto& [kind, symbol] : m_kinds) {
        // removeWidget() takes the symbol out of the layout but keeps it alive under m_active;
        // adding it again puts it at the end, so after the loop the layout follows m_kinds.
        kinds->removeWidget(symbol);
        kinds->addWidget(symbol);
    }
    details->addLayout(kinds);
    details->addStretch(1);
    active->addLayout(details);
    QHBoxLayout* chips = awakeRow(5);
    m_extend = new NotchChip(
        localized(module, QStringLiteral("+30dk")), false,
        [this] {
            // An empty std::function throws when called, hence the test; 1800 seconds are the 30
            // minutes of the label.
            if (m_actions.extend) {
                m_actions.extend(1800);
            }
        },
        m_active);
    m_extend->setObjectName(QStringLiteral("awake.extend"));
    chips->addWidget(m_extend);
    auto* end = new NotchChip(
        localized(module, QStringLiteral("Bitir")), true,
        [this] {
            if (m_actions.stop) {
                m_actions.stop();
            }
        },
        m_active);
    end->setObjectName(QStringLiteral("awake.stop"));
    chips->addWidget(end);
    chips->addStretch(1);
    active->addLayout(chips);
    faces->addWidget(m_active);

    // Only the interval is set here; showEvent() starts the timer and hideEvent() stops it, so the
    // clock reads nothing for a hidden view.
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &AwakeExpandedView::refresh);
    // setSnapshot() would skip the snapshot already stored, so the first fill calls apply()
    // directly.
    apply();
}

void AwakeExpandedView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first timeout comes a second after the start, so what went stale while hidden is read
    // now.
    refresh();
    m_tick.start();
}

void AwakeExpandedView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_tick.stop();
}

void AwakeExpandedView::refresh() {
    if (m_actions.read) {
        setSnapshot(m_actions.read());
    }
}

void AwakeExpandedView::setSnapshot(const AwakeSnapshot& snapshot) {
    if (snapshot != m_snapshot) {
        m_snapshot = snapshot;
        apply();
    }
}

void AwakeExpandedView::apply() {
    m_figure->setText(m_snapshot.figure);
    m_reason->setText(m_snapshot.reason.value_or(QString()));
    m_reason->setVisible(m_snapshot.reason.has_value());
    for (const auto& [kind, symbol] : m_kinds) {
        symbol->setVisible(std::find(m_snapshot.held.begin(), m_snapshot.held.end(), kind) !=
                           m_snapshot.held.end());
    }
    m_extend->setVisible(m_snapshot.extends);
    // The note sits in the idle face, so it is seen only while no session runs.
    m_unavailable->setVisible(m_snapshot.nothingCanHold);
    setShown({{m_idle, !m_snapshot.isActive}, {m_active, m_snapshot.isActive}});
}

} // namespace orvel
