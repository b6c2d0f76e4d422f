#pragma once

#include "NotchKit/NotchNotification.h"
#include "OrvelDesign/NotchKeyedWidgets.h"

#include <QList>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace orvel {

class OvMonoLabel;
class OvPill;

// The notifications module's pane: the notices of this run, newest first, each with its time,
// and a pill that clears the list. It offers no actions (those belong to the band while a notice
// is current) and keeps no state of its own: it shows the module's history as handed over.
//
// Notices arrive while the user reads the list, so the list is kept, not rebuilt: a row stays
// the same widget for as long as its notice is in the history (updated in place when the notice
// changes), new rows are added where they belong, and the rows the user is looking at stay where
// they are on screen.
class NotificationsFocusedView final : public QWidget {
    Q_OBJECT

public:
    // `history` newest first; `clearHistory` is what the clear pill does.
    NotificationsFocusedView(const QList<NotchNotification>& history,
                             std::function<void()> clearHistory, QWidget* parent = nullptr);

    // "%lld uyarı · bu oturumda" with the number of notices.
    [[nodiscard]] QString summary() const;
    // Brings the header and the list (or the empty state) up to `history`.
    void setSnapshot(const QList<NotchNotification>& history);

    // The row that shows the notice with this id, or null.
    [[nodiscard]] QWidget* rowFor(const QString& id) const { return m_rowList.widget(id); }
    // The list's scroll area (hidden while the history is empty).
    [[nodiscard]] QScrollArea* list() const { return m_scroll; }

    // The time of a row: the time of day alone, in the current locale's short style.
    [[nodiscard]] static QString timeText(Date createdAt);

private:
    void refresh();
    void buildHeader(std::function<void()> clearHistory);
    void buildList();
    void buildEmptyState();
    void syncRows();
    // Lays the list out at once, so the rows' places are known before the next paint.
    void settleList();

    QList<NotchNotification> m_history;
    QVBoxLayout* m_stack;
    OvMonoLabel* m_summary = nullptr;
    OvPill* m_clear = nullptr;
    QWidget* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_rows = nullptr;
    NotchKeyedWidgets<NotchNotification> m_rowList;
};

} // namespace orvel
