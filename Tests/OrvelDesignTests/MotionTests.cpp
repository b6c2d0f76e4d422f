/*
 * Pins down the spacing scale, the shadows, and the curves, timings and transitions used for
 * motion. Animations are first checked as plain values that map a time in seconds to progress.
 * OvAnimatedValue then runs them on a clock in milliseconds, which the tests move by hand.
 * Changing a named duration or curve therefore also affects tests that look at fixed moments.
 */
#include "OrvelDesign/Metrics.h"
#include "OrvelDesign/Motion.h"
#include "OrvelDesign/Shadow.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvel;

TEST(Space, FullScaleHoldsTwentyValuesAndEveryNamedStep) {
    EXPECT_EQ(Ov::Space::all.size(), 20U);
    EXPECT_EQ(Ov::Space::all.front(), 2);
    EXPECT_EQ(Ov::Space::all[1], 3);
    EXPECT_EQ(Ov::Space::all[2], 4);
    EXPECT_EQ(Ov::Space::all[17], 30);
    EXPECT_EQ(Ov::Space::all[18], 34);
    EXPECT_EQ(Ov::Space::all.back(), 80);
    EXPECT_TRUE(std::is_sorted(Ov::Space::all.begin(), Ov::Space::all.end()));
    using namespace Ov::Space;
    // The named steps must come from the full scale, so a new name with a value outside it fails
    // here.
    for (double named : {xxxs, xxs, xs, s, m, l, xl, xxl, xxxl, section}) {
        EXPECT_NE(std::find(all.begin(), all.end(), named), all.end()) << named;
    }
}

TEST(Shadow, TokensAndTheWidgetEffect) {
    // Alpha is stored with limited precision, hence the tolerance.
    EXPECT_NEAR(Ov::Shadow::panel().color.alphaF(), 0.44, 1e-3);
    EXPECT_EQ(Ov::Shadow::panel().radius, 24);
    EXPECT_EQ(Ov::Shadow::window().y, 34);
    EXPECT_EQ(Ov::Shadow::none().color.alpha(), 0);
    EXPECT_NE(Ov::Shadow::panel(), Ov::Shadow::window());

    QWidget widget;
    ovShadow(&widget, Ov::Shadow::panel());
    auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(widget.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->blurRadius(), 24);
    EXPECT_EQ(effect->offset(), QPointF(0, 18));
    EXPECT_EQ(effect->color(), Ov::Shadow::panel().color);
    // A shadow that is fully transparent removes the effect altogether. The effect pointer above
    // must not be used after this call.
    ovShadow(&widget, Ov::Shadow::none());
    EXPECT_EQ(widget.graphicsEffect(), nullptr);
}

TEST(MotionCurves, AreBezierSplinesThroughTheControlPoints) {
    const QEasingCurve curve = OvMotion::surfaceCurve.easingCurve();
    EXPECT_EQ(curve.type(), QEasingCurve::BezierSpline);
    // The list leaves out the starting point (0, 0): it holds the two control points and then the
    // end point.
    const QList<QPointF> points = curve.toCubicSpline();
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points[0], QPointF(0.2, 0.7));
    EXPECT_EQ(points[1], QPointF(0.2, 1.0));
    EXPECT_EQ(points[2], QPointF(1.0, 1.0));
    // A fast start: well past half way at a quarter of the time.
    EXPECT_GT(curve.valueForProgress(0.25), 0.6);
}

TEST(MotionAnimations, NamedAnimationsUseTheirCurvesAndDurations) {
    struct Case {
        const OvAnimation& animation;
        OvMotion::Curve curve;
        double duration;
    };
    const Case cases[] = {
        {OvMotion::surface(), OvMotion::surfaceCurve, 0.22},
        {OvMotion::control(), OvMotion::surfaceCurve, 0.14},
        {OvMotion::instant(), OvMotion::surfaceCurve, 0.08},
        {OvMotion::entrance(), OvMotion::entranceCurve, 0.22},
        {OvMotion::glyph(), OvMotion::surfaceCurve, 0.16},
    };
    for (const Case& item : cases) {
        // Compares whole animations, so a named one must equal the one its curve builds for the
        // same duration in seconds.
        EXPECT_EQ(item.animation, item.curve.animation(item.duration));
        EXPECT_FALSE(item.animation.repeatsForever);
    }
    EXPECT_EQ(OvMotion::surfaceCurve.animation(0.22), OvMotion::surface());
    EXPECT_NE(OvMotion::surface(), OvMotion::control());
}

TEST(MotionAnimations, PulseRepeatsForeverReversing) {
    const OvAnimation& pulse = OvMotion::pulse();
    EXPECT_TRUE(pulse.repeatsForever);
    EXPECT_TRUE(pulse.autoreverses);
    EXPECT_EQ(pulse.duration, 1.2);
    // An endless animation has no total length and reports -1, so callers must not treat the
    // result as a time span.
    EXPECT_EQ(pulse.totalMilliseconds(), -1);
    EXPECT_DOUBLE_EQ(pulse.progressAt(1.2), 1.0);
    // One full cycle takes two durations: up until 1.2 s and back down until 2.4 s. The halfway
    // points at 0.6 s and 1.8 s mirror each other.
    EXPECT_NEAR(pulse.progressAt(2.4), 0.0, 1e-9);
    EXPECT_NEAR(pulse.progressAt(0.6), 0.5, 1e-6);
    EXPECT_NEAR(pulse.progressAt(1.8), 0.5, 1e-6);
}

TEST(MotionAnimations, SpeechBarDelayPostponesOnlyTheFirstStart) {
    const OvAnimation first = OvMotion::speechBar(0);
    const OvAnimation third = OvMotion::speechBar(0.3);
    EXPECT_EQ(first.duration, 0.45);
    EXPECT_GT(first.progressAt(0.1), 0.0);
    EXPECT_EQ(third.progressAt(0.29), 0.0);
    // Without a further delay the repetitions keep a constant phase offset of 0.3 s.
    for (double time : {0.4, 0.75, 1.3, 2.05, 7.77}) {
        EXPECT_NEAR(third.progressAt(time + 0.3), first.progressAt(time), 1e-9) << time;
    }
}

TEST(MotionTransitions, EntranceRisesFourPointsAndFades) {
    const QRectF view(0, 10, 40, 20);
    const QRectF container(0, 0, 100, 100);
    const auto start = OvMotion::entranceTransition().frameAt(0, view, container);
    EXPECT_EQ(start.opacity, 0);
    // The view starts 4 lower, as y grows downwards, and moves up into place.
    EXPECT_EQ(start.translation, QPointF(0, 4));
    const auto end = OvMotion::entranceTransition().frameAt(1, view, container);
    EXPECT_EQ(end.opacity, 1);
    EXPECT_EQ(end.translation, QPointF(0, 0));
    const auto event = OvMotion::eventTransition().frameAt(0.5, view, container);
    EXPECT_EQ(event.opacity, 0.5);
    EXPECT_EQ(event.translation, QPointF(0, 0));
    // The glyph starts just above the container's top edge.
    const auto glyph = OvMotion::glyphTransition().frameAt(0, view, container);
    // The view's bottom edge is at 10 + 20 = 30, so moving it by -30 puts that edge on the
    // container's top at 0.
    EXPECT_EQ(glyph.translation, QPointF(0, -30));
    EXPECT_EQ(glyph.opacity, 0);
}

TEST(AnimatedValue, FollowsTheCurveAndEndsExactlyOnTarget) {
    OvAnimatedValue value(0);
    value.animateTo(1, OvMotion::control());
    // The control animation's 0.14 s become 140 ms on this clock, so 70 ms is a progress of 0.5.
    EXPECT_EQ(value.duration(), 140);
    value.setCurrentTime(70);
    EXPECT_NEAR(value.value(), OvMotion::surfaceCurve.easingCurve().valueForProgress(0.5), 1e-9);
    value.setCurrentTime(140);
    // The end is compared exactly, with no tolerance: the value must land on its target and not on
    // a rounded result of the curve.
    EXPECT_EQ(value.value(), 1.0);
    EXPECT_EQ(value.state(), QAbstractAnimation::Stopped);
}

TEST(AnimatedValue, RetargetingStartsFromWhereItIs) {
    OvAnimatedValue value(0);
    value.animateTo(10, OvMotion::control());
    value.setCurrentTime(140);
    value.animateTo(0, OvMotion::control());
    // At time zero the second animation must still give 10, so a new target causes no jump.
    value.setCurrentTime(0);
    EXPECT_EQ(value.value(), 10);
    value.setCurrentTime(140);
    EXPECT_EQ(value.value(), 0);
    int changes = 0;
    // Connected only now, so the counter sees just the next call. A target that is already reached
    // must neither start the animation nor send a signal.
    QObject::connect(&value, &OvAnimatedValue::valueChanged, [&changes] { ++changes; });
    value.animateTo(0, OvMotion::control()); // already there
    EXPECT_EQ(value.state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(changes, 0);
}

TEST(AnimatedValue, RepeatingWithDelayHoldsThenOscillates) {
    OvAnimatedValue height(3);
    height.animateTo(14, OvMotion::speechBar(0.15));
    // Endless animations report -1 as their duration, which is Qt's value for an undefined length.
    EXPECT_EQ(height.duration(), -1);
    height.setCurrentTime(100);
    EXPECT_EQ(height.value(), 3);
    // The delay of 150 ms plus a rise of 450 ms gives 600.
    height.setCurrentTime(600); // end of the first rise
    EXPECT_NEAR(height.value(), 14, 1e-6);
    height.setCurrentTime(1050); // end of the first fall
    EXPECT_NEAR(height.value(), 3, 1e-6);
    // The second peak comes 900 ms after the first, one fall and one rise. With the delay repeated
    // it would come at 1650.
    height.setCurrentTime(1500); // peak again, no further delay
    EXPECT_NEAR(height.value(), 14, 1e-6);
}
