/*
 * Maps elapsed time to eased progress, and progress to a moving number or to a view's opacity and
 * translation. OvAnimatedValue ties this to Qt's clock: animateTo stores start, target and
 * animation, then each tick reaches updateCurrentTime, which asks progressAt for the progress and
 * hands the blended value to setValue. OvTransition has no clock of its own; the caller of frameAt
 * supplies the progress.
 */
#include "OrvelDesign/Motion.h"

#include "OrvelCore/Hashing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel {

OvAnimation OvAnimation::easeInOut(double duration) {
    // The platform's ease-in-out is the cubic Bézier (0.42, 0) (0.58, 1).
    return OvMotion::Curve{0.42, 0.0, 0.58, 1.0}.animation(duration);
}

OvAnimation OvAnimation::repeatedForever(bool reverses) const {
    OvAnimation result = *this;
    result.repeatsForever = true;
    result.autoreverses = reverses;
    return result;
}

OvAnimation OvAnimation::delayed(double seconds) const {
    OvAnimation result = *this;
    result.delay = seconds;
    return result;
}

double OvAnimation::progressAt(double elapsed) const {
    const double running = elapsed - delay;
    // NaN and any time up to the end of the delay count as not started. This comes before the
    // duration test, so a zero-length animation still waits out its delay.
    if (std::isnan(running) || running <= 0) {
        return 0;
    }
    if (duration <= 0) {
        return 1;
    }
    const double legs = running / duration;
    if (!repeatsForever) {
        return legs >= 1 ? 1.0 : easing.valueForProgress(legs);
    }
    // For the pulse at 1.5 s, legs is 1.25: one leg is complete and 0.25 of the next has run. That
    // second leg runs backwards, so the curve is read at 0.75.
    const double completed = std::floor(legs);
    const double withinLeg = legs - completed;
    const bool backwards = autoreverses && std::fmod(completed, 2.0) == 1.0;
    // A reversed leg replays the forward leg from its end.
    return backwards ? easing.valueForProgress(1.0 - withinLeg)
                     : easing.valueForProgress(withinLeg);
}

int OvAnimation::totalMilliseconds() const {
    // Qt takes -1 as an undefined duration and keeps such an animation running until it is
    // stopped.
    if (repeatsForever) {
        return -1;
    }
    return static_cast<int>(std::lround((delay + duration) * 1000));
}

OvTransition OvTransition::combined(const OvTransition& other) const {
    OvTransition result = *this;
    result.fades = fades || other.fades;
    result.offset += other.offset;
    // Offsets add up, but there is room for one edge only, so this transition's own edge wins over
    // the other's.
    if (!result.edge) {
        result.edge = other.edge;
    }
    return result;
}

OvTransition::Frame OvTransition::frameAt(double progress, const QRectF& view,
                                          const QRectF& container) const {
    // NaN is replaced first because clamp would let it through.
    const double shown = std::clamp(std::isnan(progress) ? 0.0 : progress, 0.0, 1.0);
    const double hidden = 1.0 - shown;
    Frame frame;
    frame.opacity = fades ? shown : 1.0;
    QPointF start = offset;
    if (edge) {
        // Far enough that the view starts just outside the container's edge.
        switch (*edge) {
        // A view bottom at 50 and a container top at 10 start the view 40 higher; at progress 0.25
        // three quarters of that remain, a translation of -30.
        case Qt::TopEdge:
            start.ry() -= view.bottom() - container.top();
            break;
        case Qt::BottomEdge:
            start.ry() += container.bottom() - view.top();
            break;
        case Qt::LeftEdge:
            start.rx() -= view.right() - container.left();
            break;
        case Qt::RightEdge:
            start.rx() += container.right() - view.left();
            break;
        }
    }
    frame.translation = start * hidden;
    return frame;
}

namespace OvMotion {

QEasingCurve Curve::easingCurve() const {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
    return curve;
}

OvAnimation Curve::animation(double duration) const {
    OvAnimation result;
    result.easing = easingCurve();
    result.duration = duration;
    return result;
}

std::size_t qHash(const Curve& curve, std::size_t seed) {
    seed = hashing::real(seed, curve.x1);
    seed = hashing::real(seed, curve.y1);
    seed = hashing::real(seed, curve.x2);
    return hashing::real(seed, curve.y2);
}

const OvAnimation& surface() {
    static const OvAnimation value = surfaceCurve.animation(surfaceDuration);
    return value;
}
const OvAnimation& control() {
    static const OvAnimation value = surfaceCurve.animation(controlDuration);
    return value;
}
const OvAnimation& instant() {
    static const OvAnimation value = surfaceCurve.animation(instantDuration);
    return value;
}
const OvAnimation& entrance() {
    static const OvAnimation value = entranceCurve.animation(entranceDuration);
    return value;
}
const OvAnimation& glyph() {
    static const OvAnimation value = surfaceCurve.animation(glyphDuration);
    return value;
}
const OvAnimation& pulse() {
    static const OvAnimation value = OvAnimation::easeInOut(1.2).repeatedForever(true);
    return value;
}

const OvTransition& entranceTransition() {
    static const OvTransition value =
        OvTransition{true, {}, std::nullopt}.combined(OvTransition{false, QPointF(0, 4), {}});
    return value;
}
const OvTransition& glyphTransition() {
    static const OvTransition value =
        OvTransition{false, {}, Qt::TopEdge}.combined(OvTransition{true, {}, std::nullopt});
    return value;
}
const OvTransition& eventTransition() {
    static const OvTransition value{true, {}, std::nullopt};
    return value;
}

OvAnimation speechBar(double delay) {
    // One leg is 0.45 s, so out and back fill the 0.9 s cycle.
    return OvAnimation::easeInOut(speechCycle / 2).repeatedForever(true).delayed(delay);
}

} // namespace OvMotion

OvAnimatedValue::OvAnimatedValue(double initial, QObject* parent)
    : QAbstractAnimation(parent)
    , m_from(initial)
    , m_to(initial)
    , m_value(initial) {}

void OvAnimatedValue::animateTo(double target, const OvAnimation& animation) {
    const bool running = state() == QAbstractAnimation::Running;
    // A finite run that was stopped short of this same target is started again, since it is
    // neither running nor there yet.
    if (!animation.repeatsForever && target == m_to && (running || m_value == target)) {
        return;
    }
    // Qt ignores start() on a running animation, so the old run must end first. The new one sets
    // out from the value reached so far, which avoids a jump.
    stop();
    m_from = m_value;
    m_to = target;
    m_animation = animation;
    if (animation.totalMilliseconds() == 0) {
        setValue(target);
        return;
    }
    start();
}

void OvAnimatedValue::jumpTo(double value) {
    stop();
    m_from = value;
    m_to = value;
    setValue(value);
}

int OvAnimatedValue::duration() const {
    return m_animation.totalMilliseconds();
}

void OvAnimatedValue::updateCurrentTime(int currentTime) {
    const double progress = m_animation.progressAt(currentTime / 1000.0);
    // The end value is assigned rather than computed: rounding in the sum could miss it, and
    // animateTo compares the value with the target exactly.
    setValue(progress == 1.0 ? m_to : m_from + (m_to - m_from) * progress);
}

void OvAnimatedValue::setValue(double value) {
    if (value == m_value) {
        return;
    }
    m_value = value;
    emit valueChanged(value);
}

} // namespace orvel
