/*
 * Checks the notch's activity band: which parts it shows, how it cuts a long title, how it keeps
 * the gap, and how it takes a new activity or accent. A test builds an activity with download(),
 * makes the view for a measured controller and places it in a backdrop of a chosen size, then
 * reads the view's widgets. Some tests also save a picture of the backdrop. Later changes go in
 * through setActivity() on the view and setOvAccent() on the backdrop.
 */
#include "OrvelUI/Notch/NotchActivityView.h"

#include "NotchKit/NotchMeasurement.h"
#include "NotchKit/NotchPaneComponents.h"
#include "NotchViewHarness.h"
#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "TestSupport/WidgetCensus.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::notchviewtest;
using orvel::testsupport::shownWidgets;
using orvel::testsupport::WidgetCensus;

namespace {

// The activity band on the controller's screen.
QSize bandSize(const NotchController& controller) {
    NotchPresentation presentation;
    presentation.state = NotchState::activity;
    return notchSize(presentation, *controller.geometry(), std::nullopt).toSize();
}

// An empty progress asks for the indeterminate bar, while 0.0 is a real value and asks for the
// progress bar. The identifier stays the same whatever the title, so successive activities made
// here differ in content but not in identity.
NotchActivity download(std::optional<QString> detail, std::optional<double> progress,
                       QString title = QStringLiteral("rapor-2026.pdf")) {
    return {QStringLiteral("download.rapor-2026.pdf"),
            QStringLiteral("arrow.down.circle"),
            std::move(title),
            progress,
            std::move(detail),
            Date(800'000'000)};
}

// One combination of optional parts. The name also ends up in the test's name and in the picture's
// file name, so it must be unique and made of letters and digits.
struct PartsCase {
    const char* name;
    std::optional<QString> detail;
    std::optional<double> progress;
};

class ActivityParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(ActivityParts, ShowWhatTheActivityHas) {
    const PartsCase& test = GetParam();
    MeasuredController measured(true);
    auto* view = new NotchActivityView(measured.controller, download(test.detail, test.progress));
    Backdrop backdrop(view, bandSize(measured.controller));

    EXPECT_EQ(view->symbol()->name(), QStringLiteral("arrow.down.circle"));
    EXPECT_EQ(view->symbol()->color(), OvAccent::defaultAccent().soft());
    EXPECT_EQ(view->title()->text(), QStringLiteral("rapor-2026.pdf"));
    EXPECT_EQ(view->title()->color(), Ov::Paper::c100());
    // ASSERT rather than EXPECT, because the lines below dereference the label: a mismatch has to
    // end the test instead of reaching a null pointer.
    ASSERT_EQ(view->detailLabel() != nullptr, test.detail.has_value());
    if (test.detail) {
        // The label shows the detail in capitals, so "%64 · 12 mb" is expected as "%64 · 12 MB".
        EXPECT_EQ(view->detailLabel()->shownText(), test.detail->toUpper());
        EXPECT_EQ(view->detailLabel()->color(), Ov::Ink::c400());
    }
    // Exactly one of the two bars is present: the first when the activity has progress, the second
    // when it has none.
    ASSERT_EQ(view->progressBar() != nullptr, test.progress.has_value());
    ASSERT_EQ(view->indeterminateBar() != nullptr, !test.progress.has_value());
    if (test.progress) {
        // An exact comparison, so the bar must hold the given fraction unrounded: 0.64 stays 0.64.
        EXPECT_EQ(view->progressBar()->value(), *test.progress);
        EXPECT_EQ(view->progressBar()->width(), 90);
    } else {
        EXPECT_TRUE(view->indeterminateBar()->isSweeping()) << "the bar moves";
        // Halfway through a sweep, for the picture.
        OvAnimatedValue& sweep = view->indeterminateBar()->sweepAnimation();
        // Half of a negative duration is no usable position, so 550 stands in for it.
        sweep.setCurrentTime(sweep.duration() < 0 ? 550 : sweep.duration() / 2);
        // A right edge above 0 puts at least part of the moving segment past the bar's left end,
        // so it can be seen in the picture.
        EXPECT_GT(view->indeterminateBar()->segmentRect().right(), 0);
        EXPECT_EQ(view->indeterminateBar()->width(), 90);
        EXPECT_EQ(view->indeterminateBar()->tint(), OvAccent::defaultAccent().color());
    }
    savePicture(backdrop, QStringLiteral("NotchActivityView-%1.png").arg(test.name));
}

// The four cases pair detail or none with progress or none. ZeroProgress guards against treating
// 0.0 as missing: it must still give a progress bar, only an empty one.
INSTANTIATE_TEST_SUITE_P(
    NotchActivityView, ActivityParts,
    ::testing::Values(PartsCase{"Bare", std::nullopt, std::nullopt},
                      PartsCase{"ZeroProgress", std::nullopt, 0.0},
                      PartsCase{"DetailAndProgress", QStringLiteral("%64 · 12 mb"), 0.64},
                      PartsCase{"DetailOnly", QStringLiteral("şarj oluyor"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotchActivityView, ALongTitleIsCutInTheMiddleAndTheLeadingPartStaysWithin180) {
    MeasuredController measured(true);
    const QString title =
        QStringLiteral("toplanti-kaydi-2026-12-12-haftalik-planlama-ve-yol-haritasi-son-surum.mp4");
    auto* view = new NotchActivityView(measured.controller, download({}, 0.3, title));
    // The band is wide on purpose: with the 193 gap of a notched screen, 507 remain for the two
    // parts, so the cut comes from the leading part's own limit and not from a lack of room.
    Backdrop backdrop(view, QSize(700, 46));
    EXPECT_LE(view->leadingPart()->width(), 180);
    const QStringList lines = view->title()->drawnLines();
    // One line is required before first() is called. The start of the name, the extension and the
    // ellipsis (U+2026) must all survive in it, which shows that the cut falls in the middle.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("toplanti")));
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(".mp4")));
    EXPECT_TRUE(lines.first().contains(QChar(0x2026)));
    savePicture(backdrop, QStringLiteral("NotchActivityView-LongTitle.png"));
}

TEST(NotchActivityView, TheGapKeepsBothPartsClearOfTheNotch) {
    struct Case {
        bool notched;
        double gap;
    };
    // The minimum gap depends on the screen: 193 with a notch, 40 without. At a width of 360 the
    // notched case leaves just 167 for both parts, so they have to give way rather than the gap.
    for (const Case test : {Case{true, 193}, Case{false, 40}}) {
        SCOPED_TRACE(test.notched);
        MeasuredController measured(test.notched);
        auto* view =
            new NotchActivityView(measured.controller, download(QStringLiteral("%10"), 0.1));
        // A band too narrow for everything still keeps the gap.
        Backdrop backdrop(view, QSize(360, 46));
        EXPECT_DOUBLE_EQ(view->minimumGap(), test.gap);
        EXPECT_GE(gapBetween(*view->leadingPart(), *view->trailingPart(), *view), test.gap);
        // The leading part keeps its inset of 14 in both cases, so it may not slide left out of
        // the band to make room.
        EXPECT_EQ(view->leadingPart()->mapTo(view, QPoint(0, 0)).x(), 14);
    }
}

TEST(NotchActivityView, FollowsTheActivityAndTheAccent) {
    MeasuredController measured(false);
    auto* view = new NotchActivityView(measured.controller, download({}, std::nullopt));
    Backdrop backdrop(view, bandSize(measured.controller));
    // The view started without progress, so this update has to swap the indeterminate bar for the
    // progress bar.
    view->setActivity(download(QStringLiteral("%50"), 0.5));
    ASSERT_NE(view->progressBar(), nullptr);
    EXPECT_EQ(view->indeterminateBar(), nullptr);
    const OvAccent cobalt(OvRGB{0.25, 0.45, 0.9});
    // The accent is set on the backdrop, not on the view, so this also checks that it travels down
    // to the widgets inside.
    setOvAccent(&backdrop, cobalt);
    EXPECT_EQ(view->symbol()->color(), cobalt.soft());
    const QImage picture = savePicture(backdrop, QStringLiteral("NotchActivityView-Cobalt.png"));
    const QRect bar(view->progressBar()->mapTo(&backdrop, QPoint(0, 0)),
                    view->progressBar()->size());
    // At 0.5 a bar 90 wide is filled for 45, so a point 10 from its left end lies well inside the
    // fill. Cobalt has far more blue than red (0.9 against 0.25), which makes the comparison
    // enough to recognize it.
    const QColor filled = picture.pixelColor(bar.left() + 10, bar.center().y());
    EXPECT_GT(filled.blue(), filled.red()) << "the fill takes the accent";
}

// An activity that changes (a download's progress, its detail, another title) and a new accent
// reach the band's widgets in place, and the band then shows what one built for the activity
// shows.
TEST(NotchActivityView, AnUpdateKeepsTheWidgets) {
    // One update and the accent that comes with it. An empty accent leaves the one from the
    // earlier steps in force.
    struct Step {
        const char* name;
        NotchActivity activity;
        std::optional<OvAccent> accent;
    };
    NotchActivity charging =
        download(QStringLiteral("şarj oluyor"), std::nullopt, QStringLiteral("Kulaklık"));
    // With its own symbol as well as its own title, this step also shows that the symbol is
    // updated.
    charging.systemImage = QStringLiteral("battery.100.bolt");
    const OvAccent cobalt(OvRGB{0.25, 0.45, 0.9});
    // Applied one after the other to the band built for a bare download.
    const Step steps[] = {
        {"progress and detail", download(QStringLiteral("%10 · 2 mb"), 0.1), std::nullopt},
        {"more progress", download(QStringLiteral("%64 · 12 mb"), 0.64), std::nullopt},
        {"another accent", download(QStringLiteral("%64 · 12 mb"), 0.64), cobalt},
        {"another activity without progress", charging, std::nullopt},
        {"bare again", download(std::nullopt, std::nullopt), std::nullopt},
    };
    MeasuredController measured(true);
    auto* view = new NotchActivityView(measured.controller, download({}, std::nullopt));
    Backdrop backdrop(view, bandSize(measured.controller));
    // Taken once, before the first update, so every step is compared with the widgets the band was
    // built with. Parts that come and go between steps must do so without widgets being made or
    // deleted.
    const WidgetCensus census(*view);
    // Carries the current accent from step to step: the last two steps set none, yet their fresh
    // bands must be built with cobalt to match.
    OvAccent accent = OvAccent::defaultAccent();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        view->setActivity(step.activity);
        if (step.accent) {
            accent = *step.accent;
            setOvAccent(&backdrop, accent);
        }
        // Lets queued events run first, so that the census and the comparison see the band after
        // its pending work.
        QCoreApplication::processEvents();
        EXPECT_TRUE(census.unchanged()) << "no widget made or deleted";

        // The reference is a new view built directly for this step's activity, under the same band
        // size and accent. Anything left over from an earlier step shows up as a difference.
        auto* built = new NotchActivityView(measured.controller, step.activity);
        Backdrop fresh(built, bandSize(measured.controller));
        setOvAccent(&fresh, accent);
        QCoreApplication::processEvents();
        EXPECT_EQ(shownWidgets(*view), shownWidgets(*built))
            << "the updated band differs from one built for it";
        EXPECT_EQ(view->symbol()->name(), built->symbol()->name());
        EXPECT_EQ(view->symbol()->color(), built->symbol()->color());
        EXPECT_EQ(view->title()->text(), built->title()->text());
        // Checked against the activity itself and not against the fresh band, so a mistake common
        // to both is still caught. The checks also protect the dereferences below.
        ASSERT_EQ(view->detailLabel() != nullptr, step.activity.detail.has_value());
        ASSERT_EQ(view->progressBar() != nullptr, step.activity.progress.has_value());
        ASSERT_EQ(view->indeterminateBar() != nullptr, !step.activity.progress.has_value());
        if (view->detailLabel() != nullptr) {
            EXPECT_EQ(view->detailLabel()->shownText(), built->detailLabel()->shownText());
        }
        if (view->progressBar() != nullptr) {
            EXPECT_EQ(view->progressBar()->value(), built->progressBar()->value());
            EXPECT_EQ(view->progressBar()->tint(), built->progressBar()->tint());
        } else {
            // The first three steps have progress, so on the fourth the indeterminate bar comes
            // back into use and must be sweeping again.
            EXPECT_TRUE(view->indeterminateBar()->isSweeping());
            EXPECT_EQ(view->indeterminateBar()->tint(), built->indeterminateBar()->tint());
        }
    }
}

} // namespace
