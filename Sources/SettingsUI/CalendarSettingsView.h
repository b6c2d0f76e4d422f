#pragma once

#include "CalendarKit/CalendarProvider.h"
#include "OrvelDesign/NotchKeyedWidgets.h"
#include "SettingsUI/SettingsComponents.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPalette>
#include <QPointer>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace orvel {

class CalendarStore;
class SettingsStore;

// The colour that marks a calendar in the list: its first three components as sRGB red, green and
// blue with the fourth as opacity (opaque with exactly three); the accent colour of `palette`
// with none or fewer than three. Components outside 0…1 are clamped.
[[nodiscard]] QColor calendarColor(const std::optional<QList<double>>& components,
                                   const QPalette& palette);

// The second tab: whether the calendars may be read (with a way to ask), which calendars are
// read, which meetings are left out, and how many meetings and days ahead are listed.
//
// The calendars are an explicit set of ids, or none for every calendar. A switch turned on or off
// while every calendar is read starts from the set of all calendars shown; the last calendar
// that is on cannot be turned off (the set would be empty and mean every calendar again).
class CalendarSettingsView final : public SettingsPage {
    Q_OBJECT
public:
    // Asks for calendar access and answers whether it is granted.
    using AccessRequest = std::function<void(std::function<void(bool granted)>)>;

    // `store` and `calendarStore` outlive the view.
    CalendarSettingsView(SettingsStore& store, CalendarStore& calendarStore,
                         AccessRequest onRequestAccess, QWidget* parent = nullptr);

    [[nodiscard]] CalendarAuthorization authorization() const { return m_authorization; }
    // Reads the authorization state again (as each showing of the page does).
    void readAuthorization();

    // The permission card; hidden with full access.
    [[nodiscard]] QWidget* permissionCard() const { return m_card; }
    [[nodiscard]] QPushButton* permissionButton() const { return m_cardButton; }
    [[nodiscard]] QLabel* permissionExplanation() const { return m_cardExplanation; }
    // The switch of one calendar; null when the list does not show it.
    [[nodiscard]] QCheckBox* calendarToggle(const QString& calendarID) const;
    // Why one calendar cannot be read, under its title; null for a calendar that reads.
    [[nodiscard]] QLabel* calendarFailureLabel(const QString& calendarID) const;
    // What the last read said of one calendar it read all the same, one line each; null when
    // it said nothing.
    [[nodiscard]] QLabel* calendarProblemsLabel(const QString& calendarID) const;
    // The "no calendars" line; visible only when the snapshot has none.
    [[nodiscard]] QLabel* emptyCalendarsLabel() const { return m_noCalendars; }
    // Where calendars come from, shown with the empty label.
    [[nodiscard]] QLabel* calendarSourcesLabel() const { return m_calendarSources; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addPermissionCard();
    void addCalendarSection();
    void addIgnoreSection();
    void addListSection();
    void showAuthorization();
    void permissionButtonPressed();
    void rebuildCalendarRows();
    void showSelection();
    void calendarSwitched(const QString& calendarID, bool on);

    SettingsStore& m_store;
    CalendarStore& m_calendarStore;
    AccessRequest m_onRequestAccess;
    CalendarAuthorization m_authorization = CalendarAuthorization::notDetermined;

    QWidget* m_card = nullptr;
    QLabel* m_cardExplanation = nullptr;
    QPushButton* m_cardButton = nullptr;
    SettingsSection* m_calendarSection = nullptr;
    QLabel* m_noCalendars = nullptr;
    QLabel* m_calendarSources = nullptr;
    std::optional<QList<CalendarInfo>> m_shownCalendars;
    NotchKeyedWidgets<CalendarInfo> m_calendarRows;
    QHash<QString, QCheckBox*> m_calendarToggles;
    QHash<QString, QLabel*> m_calendarFailures;
    QHash<QString, QLabel*> m_calendarProblems;
};

} // namespace orvel
