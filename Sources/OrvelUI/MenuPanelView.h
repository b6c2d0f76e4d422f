#pragma once

#include "CalendarKit/CalendarSnapshot.h"
#include "MeetingLinks/LinkDetection.h"
#include "OrvelCore/Calendar.h"
#include "OrvelCore/Countdown.h"
#include "OrvelCore/DayAgenda.h"
#include "OrvelCore/MeetingEvent.h"
#include "OrvelDesign/Components/DayStrip.h"
#include "OrvelUI/MenuHeroView.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orvel {

class MeetingModel;
class MeetingRowView;
class MenuHeroView;
class OvDayStrip;
class OvMonoLabel;

// The content of the status item's popup: a warning band when several meetings start at once,
// the next meeting's card (or an empty state), today's day strip, the later meetings by day,
// and a footer with the Settings, Force Delete and Quit buttons. It keeps no state of its own,
// writes nothing to the model, and decides everything against the `now` it was opened with;
// it follows the model and the store's snapshot while it lives, updating only the parts whose
// data changed: the card follows each countdown tick in place, and a refresh that changes
// nothing leaves every part (its scroll position, hover and open menus) as it was.
class MenuPanelView final : public QWidget {
    Q_OBJECT

public:
    // `onForceDelete` empty leaves the Force Delete button out.
    MenuPanelView(MeetingModel& model, Date now, Calendar calendar, std::function<void()> onDismiss,
                  std::function<void()> onForceDelete, std::function<void()> onQuit,
                  QWidget* parent = nullptr);
    ~MenuPanelView() override;

    // The application's action that opens its settings window (none: the button only closes
    // the panel). Set once at start-up.
    static void setOpenSettingsAction(std::function<void()> action);

    [[nodiscard]] Date now() const { return m_now; }
    // The meetings of the later list: the model's upcoming ones without the next meeting.
    [[nodiscard]] QList<MeetingEvent> laterEvents() const;
    [[nodiscard]] DayAgenda agenda() const;
    [[nodiscard]] MenuFreshness freshness() const;
    // The colour of an event's calendar (by calendar id); the accent colour when unknown.
    [[nodiscard]] QColor color(const QString& calendarID) const;

    // The parts as currently built (null when absent), for tests and accessibility.
    [[nodiscard]] QWidget* conflictBanner() const { return m_banner; }
    [[nodiscard]] QString conflictTitle() const;
    [[nodiscard]] QString conflictDetail() const;
    [[nodiscard]] MenuHeroView* card() const { return m_card; }
    [[nodiscard]] QWidget* emptyState() const { return m_empty; }
    // The full text of a calendar that cannot be read, wrapped under the card or in the empty
    // state; null while every calendar reads.
    [[nodiscard]] QLabel* calendarProblem() const { return m_calendarProblem; }
    [[nodiscard]] OvDayStrip* dayStrip() const { return m_dayStrip; }
    [[nodiscard]] QStringList axisLabels() const;
    [[nodiscard]] QScrollArea* list() const { return m_list; }
    [[nodiscard]] QStringList sectionLabels() const;
    [[nodiscard]] QList<MeetingRowView*> rows() const { return m_rows; }
    [[nodiscard]] QList<QAbstractButton*> footerButtons() const { return m_footerButtons; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The data each part is built from; a part is built again only when its data changes.
    struct CardData {
        std::optional<MeetingEvent> event;
        QList<DetectedLink> links;
        QColor color;
        TimeInterval showsSecondsBelow = 0;
        // What the last read said failed ("Bir takvim okunamadı: …"), or, when nothing failed,
        // what it read in spite of a problem ("Bir takvimde sorun var: …"); empty while all
        // read cleanly.
        QString calendarProblem;
        // Read successfully, yet not one calendar exists (no accounts, an empty folder).
        bool hasNoCalendars = false;
        // Every calendar failed to read: one "title: why" line each; empty otherwise.
        QString unreadableCalendars;
        friend bool operator==(const CardData&, const CardData&) = default;
    };
    struct RowData {
        MeetingEvent event;
        QList<DetectedLink> links;
        QColor color;
        friend bool operator==(const RowData&, const RowData&) = default;
    };
    struct ListData {
        QStringList sections;
        QList<RowData> rows;
        friend bool operator==(const ListData&, const ListData&) = default;
    };
    struct StripData {
        QList<OvDayStripBlock> blocks;
        std::optional<double> nowFraction;
        int laneCount = 0;
        QStringList axis;
        friend bool operator==(const StripData&, const StripData&) = default;
    };

    void scheduleUpdate();
    void updateParts();
    void followState();
    [[nodiscard]] CardData cardData() const;
    [[nodiscard]] StripData stripData() const;
    [[nodiscard]] ListData listData() const;
    void replaceIn(QWidget* slot, QWidget* content);
    QWidget* buildConflictBanner();
    MenuHeroView* buildCard(const CardData& data);
    QWidget* buildEmptyState(const CardData& data);
    QLabel* buildCalendarProblem(const QString& problem, QWidget* parent);
    QWidget* buildDayStrip(const StripData& data);
    QWidget* buildList(const ListData& data);
    QWidget* buildFooter();
    QWidget* buildSectionHeader(const QString& label, QWidget* parent);
    void join(const DetectedLink& link);
    void updatePinnedHeader();

    MeetingModel& m_model;
    Date m_now;
    Calendar m_calendar;
    std::function<void()> m_onDismiss;
    std::function<void()> m_onForceDelete;
    std::function<void()> m_onQuit;

    QVBoxLayout* m_layout = nullptr;
    bool m_updatePending = false;
    // One slot per part, in the panel's order; a slot without content is hidden.
    QWidget* m_bannerSlot = nullptr;
    QWidget* m_cardSlot = nullptr;
    QWidget* m_stripSlot = nullptr;
    QWidget* m_listSlot = nullptr;
    std::optional<QList<MeetingEvent>> m_shownConflicts;
    std::optional<CardData> m_shownCard;
    std::optional<StripData> m_shownStrip;
    std::optional<ListData> m_shownList;

    QWidget* m_banner = nullptr;
    MenuHeroView* m_card = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_calendarProblem = nullptr;
    OvDayStrip* m_dayStrip = nullptr;
    QList<OvMonoLabel*> m_axisLabels;
    QScrollArea* m_list = nullptr;
    QList<QPair<QWidget*, QString>> m_sectionHeaders;
    QWidget* m_pinnedHeader = nullptr;
    QList<MeetingRowView*> m_rows;
    QWidget* m_footer = nullptr;
    QList<QAbstractButton*> m_footerButtons;
    QString m_conflictTitle;
    QString m_conflictDetail;
};

} // namespace orvel
