#pragma once

#include "NotchModules/Timer/TimerViews.h"
#include "OrvelBase/Date.h"
#include "OrvelCore/Calendar.h"
#include "OrvelCore/TimerPlan.h"
#include "OrvelDesign/NotchKeyedWidgets.h"

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;

namespace orvel {

class NotchText;
class OvChip;
class OvComponent;
class OvMonoLabel;
class OvPill;
class OvSegmentBase;

// Left-aligned lines of children at their ideal sizes: a child stays on its line while its
// right edge, one spacing after its neighbour, is within the width; a child wider than the width
// stands alone on its line. The children of a line share its top edge.
class FlowRow final : public QLayout {
public:
    struct Arrangement {
        // Top-left corner of each child, relative to the row's origin.
        QList<QPointF> origins;
        // The whole available width (unbounded without one) and the height of the lines.
        QSizeF size;
    };

    explicit FlowRow(double spacing, QWidget* parent = nullptr);
    ~FlowRow() override;

    // Where children of `sizes` go within `width` (none: one line).
    [[nodiscard]] static Arrangement arrange(const QList<QSizeF>& sizes,
                                             std::optional<double> width, double spacing);

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override { return static_cast<int>(m_items.size()); }
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    [[nodiscard]] QLayoutItem* takeAt(int index) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    [[nodiscard]] QList<QSizeF> itemSizes() const;

    double m_spacing;
    QList<QLayoutItem*> m_items;
};

// The timer's large pane. Left: the remaining or chosen time, the end time, start or stop with
// the minute steps, and the keep-awake switch. Right: the mode, the chips of the mode (minutes,
// clock times of today, pomodoro plans), today's rounds with the day streak and a line on the
// mode. It holds no timer state: it shows a snapshot of the timer, keeps its widgets when the
// next one comes (on every change, and once a second from its own clock) and tells its actions
// what the user chose.
class TimerFocusedView final : public QWidget {
    Q_OBJECT

public:
    // A clock time offered in the until mode.
    struct UntilChoice {
        QString title;
        Date date;
        friend bool operator==(const UntilChoice&, const UntilChoice&) = default;
    };

    using Actions = TimerActions;

    // `calendar` tells the clock times of the day offered in the until mode.
    TimerFocusedView(const TimerSnapshot& snapshot, Calendar calendar, Actions actions,
                     QWidget* parent = nullptr);
    ~TimerFocusedView() override;

    // The whole hours 14 to 19 and 23:59 ("Gün sonu") of the day of `now` that are still ahead.
    [[nodiscard]] static QList<UntilChoice> untilChoices(Date now, const Calendar& calendar);
    // "%lld dk" within an hour either way, else "%lld saat %lld dk" or "%lld saat".
    [[nodiscard]] static QString humanDuration(std::int64_t minutes);
    // A chip's minutes: "%lld dk" below an hour, "%lld sa" or "%lld,5 sa" from an hour on.
    [[nodiscard]] static QString shortDuration(std::int64_t minutes);

    // The big time, the end-time line and the streak line as now shown.
    [[nodiscard]] QString durationText() const;
    [[nodiscard]] QString endsAtText() const;
    [[nodiscard]] QString streakText() const;
    [[nodiscard]] Date shownNow() const { return m_snapshot.now; }

    // A tick: reads the timer anew.
    void tick();
    void setSnapshot(const TimerSnapshot& snapshot);

protected:
    // The clock runs only while the pane shows: a pane kept out of sight reads nothing.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // One chip of the mode's row.
    struct Chip {
        QString key;
        QString name;
        QString title;
        bool isSelected = false;
        std::function<void()> action;
    };
    void buildLeadingColumn(QWidget* column);
    void buildTrailingColumn(QWidget* column);
    [[nodiscard]] QList<Chip> chips() const;
    void apply();

    TimerSnapshot m_snapshot;
    Calendar m_calendar;
    Actions m_actions;
    QTimer m_tick;
    NotchText* m_figure = nullptr;
    NotchText* m_endsAt = nullptr;
    OvPill* m_start = nullptr;
    OvPill* m_stop = nullptr;
    QWidget* m_minus = nullptr;
    QWidget* m_plus = nullptr;
    OvComponent* m_keepsAwake = nullptr;
    OvSegmentBase* m_mode = nullptr;
    QWidget* m_chipRow = nullptr;
    FlowRow* m_chipFlow = nullptr;
    NotchKeyedWidgets<Chip, OvChip> m_chips;
    OvMonoLabel* m_streak = nullptr;
    QLabel* m_explanation = nullptr;
};

} // namespace orvel
