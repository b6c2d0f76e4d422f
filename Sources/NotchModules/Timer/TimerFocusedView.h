#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/Calendar.h"

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace orvel {

class TimerModule;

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
// mode. It holds no timer state: it reads the module, writes its selection and calls its
// operations, and redraws on every change and once a second.
class TimerFocusedView final : public QWidget {
    Q_OBJECT

public:
    // A clock time offered in the until mode.
    struct UntilChoice {
        QString title;
        Date date;
        friend bool operator==(const UntilChoice&, const UntilChoice&) = default;
    };

    explicit TimerFocusedView(TimerModule& module, QWidget* parent = nullptr);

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
    [[nodiscard]] Date shownNow() const { return m_now; }

    // A tick: takes the module's clock as the pane's time and redraws.
    void tick();
    void refresh();

private:
    void buildLeadingColumn();
    void buildTrailingColumn();
    // What a tick can change: the two times and the clock times offered.
    [[nodiscard]] QString tickedContent() const;

    TimerModule& m_module;
    Date m_now;
    QString m_tickedContent;
    QTimer m_tick;
    QVBoxLayout* m_leading;
    QVBoxLayout* m_trailing;
};

} // namespace orvel
