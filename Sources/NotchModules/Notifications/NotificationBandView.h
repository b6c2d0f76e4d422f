#pragma once

#include "NotchKit/NotchNotification.h"
#include "OrvelDesign/NotchKeyedWidgets.h"

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QSpacerItem;

namespace orvel {

class NotchSymbol;
class NotchText;

// The band of the current notice: the bell, its title and detail, then one pill per action.
// It shows the notice handed over; nothing while there is none.
class NotificationBandView final : public QWidget {
    Q_OBJECT

public:
    // `choose` answers the notice with the action of that id.
    NotificationBandView(const std::optional<NotchNotification>& notice,
                         std::function<void(const QString& actionID)> choose,
                         QWidget* parent = nullptr);

    void setSnapshot(const std::optional<NotchNotification>& notice);

private:
    void apply();

    std::optional<NotchNotification> m_notice;
    std::function<void(const QString&)> m_choose;
    QHBoxLayout* m_row;
    NotchSymbol* m_bell;
    NotchText* m_title;
    NotchText* m_detail;
    QSpacerItem* m_gap;
    NotchKeyedWidgets<NotchNotificationAction> m_pills;
};

} // namespace orvel
