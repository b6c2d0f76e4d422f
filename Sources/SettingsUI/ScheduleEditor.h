#pragma once

#include <QList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <set>

class QTimeEdit;
class QToolButton;

namespace orvel {

// A weekly window: a button per weekday (in the locale's week order) and two hour-and-minute
// pickers. It keeps no value of its own: it shows what it was given and reports each edit as the
// whole new triple (weekdays 1 Sunday … 7 Saturday, start and end in minutes after midnight);
// the caller stores it and shows the editor again. Nothing is validated. Times are shown in the
// default locale's format; a typed time is reported once it is complete (Return or leaving the
// field), so the editor being shown again never cuts the typing short. Over the whole field
// selected a whole time is typed as text ("6:45 AM", "18:45") and replaces the time.
class ScheduleEditor final : public QWidget {
    Q_OBJECT
public:
    using Change =
        std::function<void(std::set<std::int64_t> weekdays, std::int64_t start, std::int64_t end)>;

    ScheduleEditor(std::set<std::int64_t> weekdays, std::int64_t start, std::int64_t end,
                   Change onChange, QWidget* parent = nullptr);

    // Shows new values without reporting them.
    void show(std::set<std::int64_t> weekdays, std::int64_t start, std::int64_t end);

    // The weekday buttons in display order, with their numbers.
    [[nodiscard]] const QList<std::pair<int, QToolButton*>>& weekdayButtons() const {
        return m_buttons;
    }
    [[nodiscard]] QTimeEdit* startPicker() const { return m_startPicker; }
    [[nodiscard]] QTimeEdit* endPicker() const { return m_endPicker; }

private:
    std::set<std::int64_t> m_weekdays;
    std::int64_t m_start;
    std::int64_t m_end;
    Change m_onChange;
    QList<std::pair<int, QToolButton*>> m_buttons;
    QTimeEdit* m_startPicker = nullptr;
    QTimeEdit* m_endPicker = nullptr;
};

} // namespace orvel
