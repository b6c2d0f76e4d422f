#pragma once

#include "NotchModules/NotchNotification.h"

#include <QWidget>

class QVBoxLayout;

namespace orvel {

class NotificationsModule;

// The notifications module's pane: the notices of this run, newest first, each with its time,
// and a pill that clears the list. It offers no actions (those belong to the band while a notice
// is current) and keeps no state of its own: it follows the module's history.
class NotificationsFocusedView final : public QWidget {
    Q_OBJECT

public:
    explicit NotificationsFocusedView(NotificationsModule& module, QWidget* parent = nullptr);

    // "%lld uyarı · bu oturumda" with the number of notices.
    [[nodiscard]] QString summary() const;
    // Rebuilds the header and the list (or the empty state) from the module.
    void refresh();

    // The time of a row: the time of day alone, in the current locale's short style.
    [[nodiscard]] static QString timeText(Date createdAt);

private:
    void buildHeader();
    void buildList();
    void buildEmptyState();
    [[nodiscard]] QWidget* row(const NotchNotification& notification, QWidget* parent) const;

    NotificationsModule& m_module;
    QVBoxLayout* m_stack;
};

} // namespace orvel
