#pragma once

#include "NotchKit/NotchActivity.h"
#include "OrvelDesign/Components/Component.h"
#include "OrvelDesign/Metrics.h"
#include "OrvelDesign/Shape.h"

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QSpacerItem;

namespace orvel {

class NotchController;
class NotchSymbol;
class NotchText;
class OvMonoLabel;
class OvProgressBar;

// A thin capsule track with a segment that sweeps across it without end: progress that cannot
// be measured.
class NotchIndeterminateBar final : public OvComponent {
    Q_OBJECT
public:
    static constexpr double segmentShare = 0.3;
    static constexpr double sweepDuration = 1.1;

    NotchIndeterminateBar(double width, double height, const QColor& tint,
                          QWidget* parent = nullptr);

    [[nodiscard]] bool isSweeping() const;
    [[nodiscard]] OvAnimatedValue& sweepAnimation() { return *m_sweep; }
    // The moving segment at the sweep's current phase, in the bar's coordinates.
    [[nodiscard]] QRectF segmentRect() const;
    [[nodiscard]] const QColor& tint() const { return m_tint; }
    void setTint(const QColor& tint);

    [[nodiscard]] QSize sizeHint() const override;
    void paint(QPainter& painter) const override;
    [[nodiscard]] QAccessible::Role accessibleRole() const override {
        return QAccessible::ProgressBar;
    }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_width;
    double m_height;
    QColor m_tint;
    OvAnimatedValue* m_sweep;
    OvContinuousShape m_track{Ov::Radius::pill};
    OvContinuousShape m_segment{Ov::Radius::pill};
};

// The activity band: the activity's symbol and title left of the notch, its detail and progress
// right of it, with a gap that keeps both clear of the housing. It follows the controller's
// geometry and the accent; it performs no actions.
class NotchActivityView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double horizontalPadding = 14;
    static constexpr double leadingMaximumWidth = 180;
    static constexpr double progressWidth = 90;

    NotchActivityView(NotchController& controller, const NotchActivity& activity,
                      QWidget* parent = nullptr);
    ~NotchActivityView() override;

    [[nodiscard]] const NotchActivity& activity() const { return m_activity; }
    void setActivity(const NotchActivity& activity);

    // The least width between the two parts: the housing plus 8, or 40 without one.
    [[nodiscard]] double minimumGap() const;

    // The parts shown for the current activity (null where the activity has none). The band
    // makes every part once and hides those an activity has none of.
    [[nodiscard]] QWidget* leadingPart() const { return m_leading; }
    [[nodiscard]] QWidget* trailingPart() const { return m_trailing; }
    [[nodiscard]] NotchSymbol* symbol() const { return m_symbol; }
    [[nodiscard]] NotchText* title() const { return m_title; }
    [[nodiscard]] OvMonoLabel* detailLabel() const;
    [[nodiscard]] OvProgressBar* progressBar() const;
    [[nodiscard]] NotchIndeterminateBar* indeterminateBar() const;

protected:
    bool event(QEvent* event) override;

private:
    // Brings the parts to the activity, the accent's tints to its colours, the gap to the
    // controller's geometry.
    void apply();
    void applyAccent();
    void updateGap();

    NotchController& m_controller;
    NotchActivity m_activity;
    QHBoxLayout* m_row = nullptr;
    QSpacerItem* m_gap = nullptr;
    QWidget* m_leading = nullptr;
    QWidget* m_trailing = nullptr;
    NotchSymbol* m_symbol = nullptr;
    NotchText* m_title = nullptr;
    OvMonoLabel* m_detail = nullptr;
    OvProgressBar* m_progress = nullptr;
    NotchIndeterminateBar* m_indeterminate = nullptr;
};

} // namespace orvel
