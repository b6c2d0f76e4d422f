/*
 * Checks the progress bar, pulse dot, speech indicator and hairline through the values they
 * report, without comparing pixels. Animations are moved by hand with setCurrentTime, so the tests
 * can look at exact moments without waiting. Widgets are given a parent that carries the surface
 * or accent, and showing that parent is what starts the pulse and the bouncing bars.
 */
#include "ComponentSupport.h"

#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/Palette.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

using namespace orvel;

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Swaps the default locale for the length of a scope. Guards nest: the inner one is destroyed
// first and brings back the outer one's locale, so the original returns last and later tests are
// not affected.
class LocaleGuard {
public:
    // The previous default is stored in the initialiser list, before the body replaces it.
    explicit LocaleGuard(const QLocale& locale)
        : m_previous(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~LocaleGuard() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};
} // namespace

TEST(ProgressBar, ClampsTheFraction) {
    struct Case {
        double value;
        double fraction;
    };
    // Values outside 0 to 1 go to the nearer end and NaN counts as 0, so 1.7 fills the full 90
    // pixels and not 153.
    const Case cases[] = {{-0.5, 0}, {notANumber, 0}, {0.25, 0.25}, {1.0, 1}, {1.7, 1}};
    for (const Case& item : cases) {
        OvProgressBar bar(item.value, 90, 4, Ov::Cobalt::c600());
        EXPECT_EQ(bar.fraction(), item.fraction) << item.value;
        EXPECT_DOUBLE_EQ(bar.fillWidth(), 90 * item.fraction) << item.value;
    }
}

TEST(ProgressBar, AnnouncesAPercentageInTheUsersLocale) {
    LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
    // NaN must reach assistive tools as a readable 0% as well.
    OvProgressBar bar(notANumber, std::nullopt, 4, Ov::Cobalt::c600());
    EXPECT_EQ(accessible(&bar)->role(), QAccessible::ProgressBar);
    EXPECT_EQ(accessible(&bar)->text(QAccessible::Value), QStringLiteral("0%"));
    EXPECT_EQ(accessible(&bar)->childCount(), 0);
    EXPECT_EQ(OvProgressBar::percentText(0.504), QStringLiteral("50%"));
    // Turkish puts the percent sign in front, so the text can't be made by appending a fixed sign.
    LocaleGuard turkish(QLocale(QLocale::Turkish, QLocale::Turkey));
    EXPECT_EQ(OvProgressBar::percentText(0.5), QStringLiteral("%50"));
}

TEST(ProgressBar, TakesTheOfferedWidthAndAnimatesTheFill) {
    QWidget panel;
    auto* bar = new OvProgressBar(0.5, std::nullopt, 4, Ov::Cobalt::c600(), &panel);
    bar->resize(300, 4);
    EXPECT_EQ(bar->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(bar->height(), 4);
    EXPECT_DOUBLE_EQ(bar->fillWidth(), 150);
    // Only the target changes here. The fill stays at half of 300 until the animation moves, and
    // reaches the full width after 140 ms, the length of the control animation.
    bar->setValue(1.0);
    EXPECT_EQ(bar->fillAnimation().animation(), OvMotion::control());
    EXPECT_DOUBLE_EQ(bar->fillWidth(), 150); // not moved before the animation runs
    bar->fillAnimation().setCurrentTime(140);
    EXPECT_DOUBLE_EQ(bar->fillWidth(), 300);
    EXPECT_EQ(bar->trackColor(), Ov::Ink::c100());

    OvProgressBar fixed(0.5, 80, 4, Ov::Cobalt::c600());
    EXPECT_EQ(fixed.sizeHint(), QSize(80, 4));
}

TEST(PulseDot, UsesTheAccentInForceAndBreathesOnceShown) {
    QWidget overlay;
    setOvAccent(&overlay, OvAccent(Ov::Cobalt::raw600()));
    // Without a colour of its own the dot takes the accent of its parent; the second dot keeps the
    // colour it was given.
    auto* dot = new OvPulseDot(10, std::nullopt, &overlay);
    auto* given = new OvPulseDot(6, OvOn::crimson(), &overlay);
    EXPECT_EQ(dot->dotColor(), Ov::Cobalt::c600());
    EXPECT_EQ(given->dotColor(), OvOn::crimson());
    EXPECT_EQ(dot->sizeHint(), QSize(10, 10));
    EXPECT_FALSE(dot->isDim());
    EXPECT_EQ(dot->opacity(), 1.0);
    EXPECT_TRUE(accessible(dot)->state().invisible);

    overlay.show();
    // The dim state flips as soon as the dot is shown, while the opacity follows over time: lowest
    // after 1200 ms and back to full at 2400 ms.
    EXPECT_TRUE(dot->isDim());
    EXPECT_EQ(dot->opacityAnimation().animation(), OvMotion::pulse());
    dot->opacityAnimation().setCurrentTime(1200);
    EXPECT_NEAR(dot->opacity(), OvPulseDot::dimOpacity, 1e-9);
    dot->opacityAnimation().setCurrentTime(2400);
    EXPECT_NEAR(dot->opacity(), 1.0, 1e-9);
}

TEST(SpeechIndicator, HeightsFollowActivityAndAppearance) {
    EXPECT_EQ(OvSpeechIndicator::heightAt(0, true, true), 9);
    EXPECT_EQ(OvSpeechIndicator::heightAt(1, true, true), 14);
    EXPECT_EQ(OvSpeechIndicator::heightAt(2, true, true), 11);
    EXPECT_EQ(OvSpeechIndicator::heightAt(4, true, true), 14); // index modulo 3
    // A bar rests at 3 unless the indicator is both active and has appeared, so either flag alone
    // is not enough.
    EXPECT_EQ(OvSpeechIndicator::heightAt(1, true, false), 3);
    EXPECT_EQ(OvSpeechIndicator::heightAt(1, false, true), 3);
}

TEST(SpeechIndicator, ActiveOnAppearanceBouncesWithStaggeredBars) {
    QWidget band;
    auto* speech = new OvSpeechIndicator(true, std::nullopt, &band);
    // Being active is not enough to start; the bars wait until the widget is shown.
    EXPECT_FALSE(speech->isAnimating());
    band.show();
    EXPECT_TRUE(speech->isAnimating());
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(speech->barAnimation(index).animation(),
                  OvMotion::speechBar(index * OvMotion::speechStagger));
    }
    // Bar 1 starts 150 ms late and needs 450 ms to rise, so it peaks at 600 ms.
    speech->barAnimation(1).setCurrentTime(150 + 450);
    EXPECT_NEAR(speech->barHeight(1), 14, 1e-6);
    EXPECT_EQ(speech->opacity(), 1.0);
    EXPECT_EQ(speech->barColor(), Ov::Moss::c600());

    // The endless bounce is replaced by a single control animation, which brings the bar down to
    // its resting height in 140 ms.
    speech->setActive(false);
    EXPECT_FALSE(speech->isAnimating());
    EXPECT_EQ(speech->barAnimation(1).animation(), OvMotion::control());
    speech->barAnimation(1).setCurrentTime(140);
    EXPECT_EQ(speech->barHeight(1), 3);
    EXPECT_EQ(speech->opacity(), OvSpeechIndicator::inactiveOpacity);
}

TEST(SpeechIndicator, InactiveShowsRestingBarsUntilSpeechStarts) {
    QWidget band;
    setOvSurface(&band, OvSurfaceKind::dark);
    auto* speech = new OvSpeechIndicator(false, std::nullopt, &band);
    band.show();
    EXPECT_FALSE(speech->isAnimating());
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(speech->barHeight(index), 3);
    }
    EXPECT_EQ(speech->opacity(), 0.32);
    EXPECT_EQ(speech->barColor(), OvOn::green());
    // The height hint is that of the tallest bar even at rest, so the layout needn't change when
    // speech starts.
    EXPECT_EQ(speech->sizeHint().height(), 14);
    speech->setActive(true);
    EXPECT_TRUE(speech->isAnimating());
}

TEST(Hairline, OneDevicePixelThick) {
    // The thickness is one divided by the pixel ratio, but at most 1: a ratio of 0.5 gives 1 and
    // not 2.
    EXPECT_EQ(OvHairline::thicknessFor(2), 0.5);
    EXPECT_EQ(OvHairline::thicknessFor(1), 1);
    EXPECT_EQ(OvHairline::thicknessFor(0.5), 1);
    QWidget panel;
    auto* line = new OvHairline(Qt::Horizontal, &panel);
    EXPECT_EQ(line->lineColor(), Ov::Ink::c100());
    EXPECT_EQ(line->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_TRUE(accessible(line)->state().invisible);
    setOvSurface(&panel, OvSurfaceKind::dark);
    // The expected colour gets its alpha through setAlphaF, so it is rounded to QColor's stored
    // precision before the two are compared.
    QColor dark(Qt::white);
    dark.setAlphaF(0.09f);
    EXPECT_EQ(line->lineColor(), dark);
}
