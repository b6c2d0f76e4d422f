#include "OrvelUI/Notch/NotchBandRow.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchModule.h"
#include "NotchKit/NotchModuleRegistry.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// Hidden on purpose (by itself or by a container on its way out), not merely not shown yet.
bool isWithdrawn(const QWidget* widget) {
    for (const QWidget* each = widget; each != nullptr; each = each->parentWidget()) {
        if (each->isHidden() && each->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            return true;
        }
        if (each->isWindow()) {
            break;
        }
    }
    return false;
}

} // namespace

NotchBandRow::NotchBandRow(NotchController& controller, NotchModuleRegistry& registry,
                           int horizontalInset, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_registry(registry)
    , m_horizontalInset(horizontalInset) {
    setObjectName(QStringLiteral("notchBandRow"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&registry, &NotchModuleRegistry::modulesChanged, this, &NotchBandRow::sync);
    connect(&registry, &NotchModuleRegistry::moduleChanged, this, &NotchBandRow::sync);
    connect(&controller, &NotchController::geometryChanged, this, &NotchBandRow::report);
    sync();
}

NotchBandRow::~NotchBandRow() = default;

QList<QWidget*> NotchBandRow::views() const {
    QList<QWidget*> views;
    for (const Entry& entry : m_entries) {
        if (entry.view != nullptr) {
            views.append(entry.view.data());
        }
    }
    return views;
}

QWidget* NotchBandRow::view(const QString& moduleID) const {
    for (const Entry& entry : m_entries) {
        if (entry.id == moduleID) {
            return entry.view.data();
        }
    }
    return nullptr;
}

QStringList NotchBandRow::shownModuleIDs() const {
    int height = 0;
    const QList<Placed> placed = place(targetWidth(), &height);
    QStringList ids;
    for (const Entry& entry : m_entries) {
        for (const Placed& each : placed) {
            if (each.view == entry.view && !each.frame.isEmpty()) {
                ids.append(entry.id);
            }
        }
    }
    return ids;
}

void NotchBandRow::sync() {
    const QList<NotchModule*> modules = m_registry.bandModules();
    QStringList ids;
    for (const NotchModule* module : modules) {
        ids.append(module->id());
    }
    const bool intact = std::all_of(m_entries.begin(), m_entries.end(), [](const Entry& entry) {
        return entry.view != nullptr && entry.module != nullptr;
    });
    // Modules change their state all the time; the row changes only with the set of modules.
    if (ids == m_ids && intact) {
        // A new row with no band modules still tells the notch it takes no room, or the notch
        // keeps the height an earlier row asked for.
        if (m_reported < 0) {
            report();
        }
        return;
    }
    QList<Entry> next;
    for (NotchModule* module : modules) {
        const auto kept = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
            return entry.module == module && entry.view != nullptr;
        });
        if (kept != m_entries.end()) {
            next.append(*kept);
            m_entries.erase(kept);
            continue;
        }
        QWidget* view = module->expandedView(this);
        view->setObjectName(QStringLiteral("band.") + module->id());
        view->show();
        next.append(Entry{module->id(), module, view});
    }
    // Later, not now: the change may come from a click inside one of these views.
    for (const Entry& gone : std::as_const(m_entries)) {
        if (QWidget* view = gone.view.data()) {
            view->hide();
            view->deleteLater();
        }
    }
    m_entries = next;
    m_ids = ids;
    updateGeometry();
    layoutViews();
    report();
}

QList<NotchBandRow::Placed> NotchBandRow::place(int width, int* height) const {
    QList<Placed> placed;
    const int available = std::max(width, 1);
    int x = 0;
    int y = topMargin;
    int lineHeight = 0;
    bool lineHasViews = false;
    bool anyShown = false;
    for (const Entry& entry : m_entries) {
        QWidget* view = entry.view.data();
        if (view == nullptr) {
            continue;
        }
        if (view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            placed.append({view, QRect()});
            continue;
        }
        QSize hint = view->sizeHint();
        if (!hint.isValid()) {
            hint = hint.expandedTo(QSize(0, 0));
        }
        const double moduleLimit = entry.module != nullptr ? entry.module->expandedMaxWidth()
                                                           : NotchModule::defaultExpandedMaxWidth;
        const int limit =
            std::min({available, static_cast<int>(std::floor(moduleLimit)), view->maximumWidth()});
        const int viewWidth =
            std::clamp(hint.width(), std::min(view->minimumWidth(), limit), limit);
        int viewHeight = view->hasHeightForWidth() ? view->heightForWidth(viewWidth) : -1;
        if (viewHeight < 0) {
            viewHeight = hint.height();
        }
        viewHeight = std::clamp(viewHeight, view->minimumHeight(),
                                std::max(view->minimumHeight(), view->maximumHeight()));
        // A view that shows nothing takes no room, and no spacing either.
        if (viewWidth <= 0 || viewHeight <= 0) {
            placed.append({view, QRect()});
            continue;
        }
        if (lineHasViews && x + viewWidth > available) {
            y += lineHeight + lineSpacing;
            x = 0;
            lineHeight = 0;
        }
        placed.append({view, QRect(x, y, viewWidth, viewHeight)});
        x += viewWidth + spacing;
        lineHeight = std::max(lineHeight, viewHeight);
        lineHasViews = true;
        anyShown = true;
    }
    *height = anyShown ? y + lineHeight + bottomMargin : 0;
    return placed;
}

int NotchBandRow::rowHeight(int width) const {
    int height = 0;
    static_cast<void>(place(width, &height));
    return height;
}

QSize NotchBandRow::sizeHint() const {
    const int width = targetWidth();
    return {width, rowHeight(width)};
}

QSize NotchBandRow::minimumSizeHint() const {
    return {0, 0};
}

void NotchBandRow::layoutViews() {
    if (m_laying) {
        return;
    }
    m_laying = true;
    int height = 0;
    for (const Placed& each : place(width() > 0 ? width() : targetWidth(), &height)) {
        if (each.frame.isEmpty()) {
            each.view->setGeometry(QRect(0, 0, 0, 0));
        } else {
            each.view->setGeometry(each.frame);
        }
    }
    m_laying = false;
}

int NotchBandRow::targetWidth() const {
    // The expanded notch's width on this screen: the row is laid out for the notch it ends in,
    // not for the narrower outline the notch animates through on its way there.
    if (const double width = m_controller.expandedNotchSize().width(); width > m_horizontalInset) {
        return static_cast<int>(std::floor(width)) - m_horizontalInset;
    }
    return std::max(width(), 0);
}

void NotchBandRow::report() {
    // A row on its way out (its expanded notch was replaced) no longer speaks for the notch.
    if (isWithdrawn(this)) {
        return;
    }
    const int height = rowHeight(targetWidth());
    if (height == m_reported) {
        return;
    }
    m_reported = height;
    m_controller.setBandRowHeight(height);
}

bool NotchBandRow::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        // A view changed what it shows (a track began, a reason appeared): lay out again and
        // let the notch follow the new height.
        updateGeometry();
        layoutViews();
        report();
        return true;
    }
    return QWidget::event(event);
}

void NotchBandRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    report();
}

void NotchBandRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

} // namespace orvel
