#pragma once

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QPointF>
#include <QRectF>

#include <cstddef>
#include <optional>

namespace orvel {

// How a change moves: an easing curve over a duration, optionally repeated forever (reversing
// on each repetition) and optionally postponed. The delay postpones only the first start;
// repetitions follow each other without a pause.
struct OvAnimation {
    QEasingCurve easing;
    double duration = 0; // seconds, one leg
    double delay = 0;    // seconds before the first leg
    bool repeatsForever = false;
    bool autoreverses = false;

    // The platform's standard ease-in-out timing curve.
    [[nodiscard]] static OvAnimation easeInOut(double duration);
    [[nodiscard]] OvAnimation repeatedForever(bool autoreverses) const;
    [[nodiscard]] OvAnimation delayed(double seconds) const;

    // Eased progress from 0 (start value) to 1 (target value) at `elapsed` seconds after the
    // animation was started.
    [[nodiscard]] double progressAt(double elapsed) const;
    // Whole run in milliseconds; -1 for an animation that never ends.
    [[nodiscard]] int totalMilliseconds() const;

    friend bool operator==(const OvAnimation&, const OvAnimation&) = default;
};

// A view transition for insertion (removal plays it backwards): a fade, an offset the view
// starts from, and an edge of its container it slides in from.
struct OvTransition {
    bool fades = false;
    QPointF offset;
    std::optional<Qt::Edge> edge;

    [[nodiscard]] OvTransition combined(const OvTransition& other) const;

    struct Frame {
        double opacity = 1;
        QPointF translation;
    };
    // The look of a view at `progress` (0 = not yet inserted, 1 = in place) whose resting
    // geometry is `view` inside `container`.
    [[nodiscard]] Frame frameAt(double progress, const QRectF& view, const QRectF& container) const;

    friend bool operator==(const OvTransition&, const OvTransition&) = default;
};

namespace OvMotion {

// The two inner control points of a cubic Bézier easing curve from (0, 0) to (1, 1).
struct Curve {
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;

    [[nodiscard]] QEasingCurve easingCurve() const;
    [[nodiscard]] OvAnimation animation(double duration) const;

    friend constexpr bool operator==(const Curve&, const Curve&) = default;
};

[[nodiscard]] std::size_t qHash(const Curve& curve, std::size_t seed = 0);

inline constexpr Curve surfaceCurve{0.2, 0.7, 0.2, 1.0};
inline constexpr Curve entranceCurve{0.16, 0.84, 0.34, 1.0};

inline constexpr double surfaceDuration = 0.22;
inline constexpr double controlDuration = 0.14;
inline constexpr double instantDuration = 0.08;
inline constexpr double entranceDuration = 0.22;
inline constexpr double glyphDuration = 0.16;

[[nodiscard]] const OvAnimation& surface();
[[nodiscard]] const OvAnimation& control();
[[nodiscard]] const OvAnimation& instant();
[[nodiscard]] const OvAnimation& entrance();
[[nodiscard]] const OvAnimation& glyph();
// Ease-in-out over 1.2 s, forever, reversing.
[[nodiscard]] const OvAnimation& pulse();

// Fade while rising 4 points into place.
[[nodiscard]] const OvTransition& entranceTransition();
// Slide in from the container's top edge while fading.
[[nodiscard]] const OvTransition& glyphTransition();
[[nodiscard]] const OvTransition& eventTransition();

inline constexpr double speechCycle = 0.9;
inline constexpr double speechStagger = 0.15;
inline constexpr int speechBarCount = 3;

// Ease-in-out over half a speech cycle, forever, reversing, first start postponed by `delay`.
[[nodiscard]] OvAnimation speechBar(double delay);

} // namespace OvMotion

// One real value that moves towards its target along an OvAnimation. Driven by Qt's animation
// clock; tests drive it deterministically with setCurrentTime().
class OvAnimatedValue final : public QAbstractAnimation {
    Q_OBJECT
public:
    explicit OvAnimatedValue(double initial, QObject* parent = nullptr);

    [[nodiscard]] double value() const { return m_value; }
    [[nodiscard]] double target() const { return m_to; }
    [[nodiscard]] const OvAnimation& animation() const { return m_animation; }

    // Moves from the current value to `target`. A finite animation towards the target it is
    // already at or heading to changes nothing.
    void animateTo(double target, const OvAnimation& animation);
    // Jumps to `value` and stops.
    void jumpTo(double value);

    [[nodiscard]] int duration() const override;

signals:
    void valueChanged(double value);

protected:
    void updateCurrentTime(int currentTime) override;

private:
    void setValue(double value);

    double m_from;
    double m_to;
    double m_value;
    OvAnimation m_animation;
};

} // namespace orvel
