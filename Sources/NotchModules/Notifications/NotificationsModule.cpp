#include "NotchModules/Notifications/NotificationsModule.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Notifications/NotificationsFocusedView.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Surface.h"
#include "OrvelDesign/Typography.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace orvel {

namespace {

const char* const module = "NotchModules";

} // namespace

NotificationsModule::NotificationsModule(Scheduler& scheduler, QObject* parent)
    : NotchModule(true, parent)
    , m_scheduler(scheduler)
    , m_displayName(localized(module, QStringLiteral("Bildirimler"))) {}

NotificationsModule::~NotificationsModule() = default;

QString NotificationsModule::id() const {
    return QStringLiteral("notifications");
}

NotchEvent NotificationsModule::event(const NotchNotification& notification) {
    return NotchEvent{
        QStringLiteral("notification.") + notification.id, NotchPriority::userInitiated,
        notification.actions.isEmpty() ? durationWithoutActions : durationWithActions};
}

void NotificationsModule::present(const NotchNotification& notification) {
    // Cancelled first, so a dismissal started for an earlier notice never clears this one.
    m_dismissTask.cancel();
    m_current = notification;
    addToHistory(notification);
    const NotchEvent band = event(notification);
    // The band is shown anew for every notice, also when it asks for the same band again.
    if (pendingEvent() == band) {
        setPendingEvent(std::nullopt);
    }
    setPendingEvent(band);
    QPointer<NotificationsModule> self(this);
    m_dismissTask = m_scheduler.after(*band.duration, [self] {
        if (self) {
            self->dismiss();
        }
    });
    notifyChanged();
}

void NotificationsModule::record(const NotchNotification& notification) {
    addToHistory(notification);
    notifyChanged();
}

void NotificationsModule::addToHistory(const NotchNotification& notification) {
    m_history.removeIf([&](const NotchNotification& entry) { return entry.id == notification.id; });
    m_history.prepend(notification);
    while (m_history.size() > historyLimit) {
        m_history.removeLast();
    }
}

void NotificationsModule::dismiss() {
    m_dismissTask.cancel();
    const bool hadNotice = m_current.has_value();
    m_current.reset();
    setPendingEvent(std::nullopt);
    if (hadNotice) {
        notifyChanged();
    }
}

void NotificationsModule::clearHistory() {
    m_history.clear();
    notifyChanged();
}

void NotificationsModule::choose(const QString& actionID) {
    if (!m_current) {
        return;
    }
    const QString noticeID = m_current->id;
    if (m_onAction) {
        m_onAction(noticeID, actionID);
    }
    dismiss();
}

QWidget* NotificationsModule::eventView(QWidget* parent) {
    return new NotificationBandView(*this, parent);
}

QWidget* NotificationsModule::focusedView(QWidget* parent) {
    QPointer<NotificationsModule> self(this);
    auto* view = new NotificationsFocusedView(
        m_history,
        [self] {
            if (self) {
                self->clearHistory();
            }
        },
        parent);
    return following(view, [this] { return m_history; });
}

std::optional<NotchToolDescriptor> NotificationsModule::toolDescriptor() const {
    NotchToolDescriptor descriptor;
    descriptor.title = m_displayName;
    descriptor.systemImage = QStringLiteral("bell.badge");
    descriptor.tint = NotchToolTint::amber;
    descriptor.order = 100;
    return descriptor;
}

QString NotificationsModule::toolMeta() const {
    return localized(module, QStringLiteral("Orvel'un uyarıları · hızlı eylemler"));
}

void NotificationsModule::activateTool(NotchController& controller) {
    controller.focus(id(), QSizeF(paneWidth, paneHeight));
}

// MARK: band

NotificationBandView::NotificationBandView(NotificationsModule& module, QWidget* parent)
    : QWidget(parent)
    , m_module(module)
    , m_row(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("notifications.band"));
    // The band is drawn on the notch's black.
    setOvSurface(this, OvSurfaceKind::dark);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(12);
    connect(&module, &NotchModule::changed, this, &NotificationBandView::refresh);
    refresh();
}

void NotificationBandView::refresh() {
    clearPaneLayout(m_row);
    const std::optional<NotchNotification>& notice = m_module.current();
    if (!notice) {
        return;
    }
    auto* bell = new NotchSymbol(QStringLiteral("bell.fill"), 12, ovAccent(this).soft(),
                                 OvSymbolWeight::regular, this);
    m_row->addWidget(bell, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    auto* title =
        new NotchText(notice->title, Ov::UI::controlStrong(), Ov::Paper::c100(), 1, 1.0, this);
    title->setObjectName(QStringLiteral("notifications.band.title"));
    texts->addWidget(title);
    if (notice->detail) {
        auto* detail =
            new NotchText(*notice->detail, Ov::UI::caption(), Ov::Ink::c400(), 1, 1.0, this);
        detail->setObjectName(QStringLiteral("notifications.band.detail"));
        texts->addWidget(detail);
    }
    m_row->addLayout(texts, 1);
    m_row->addSpacing(8);

    for (const NotchNotificationAction& action : notice->actions) {
        const QString actionID = action.id;
        QPointer<NotificationsModule> target(&m_module);
        auto* pill = new OvPill(
            action.title, std::nullopt,
            action.isPrimary ? OvPill::Tone::accent : OvPill::Tone::neutral,
            [target, actionID] {
                if (target) {
                    target->choose(actionID);
                }
            },
            this);
        pill->setObjectName(QStringLiteral("notifications.band.action.") + action.id);
        m_row->addWidget(pill, 0, Qt::AlignVCenter);
    }
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            child->show();
        }
    }
}

} // namespace orvel
