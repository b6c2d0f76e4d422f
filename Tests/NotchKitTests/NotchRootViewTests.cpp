#include "NotchKit/NotchRootView.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchMeasurement.h"
#include "NotchTestSupport.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "TestSupport/EventWatch.h"
#include "TestSupport/NotchTestHost.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace orvel;
using namespace orvel::notchtest;
using orvel::testsupport::EventWatch;

namespace {

const char* const stateNames[] = {"calm", "hint", "live", "activity", "expanded"};

// What a band or pane would show, so the pictures tell the presentations apart.
QWidget* labelContent(const NotchPresentation& presentation) {
    auto* label = new QLabel(QString::fromLatin1(stateNames[static_cast<int>(presentation.state)]));
    label->setAlignment(presentation.state == NotchState::expanded ? Qt::AlignHCenter | Qt::AlignTop
                                                                   : Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #e4ded2; background: transparent;"));
    return label;
}

// The pointer moving over the view without a button, as the window system reports it.
void moveTo(QWidget& view, QPoint point) {
    QMouseEvent move(QEvent::MouseMove, point, view.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
}

class NotchRootViewTest : public ::testing::Test {
protected:
    NotchRootViewTest() {
        host.measure();
        view.resize(controller.canvas().toSize());
    }

    // Lets every animation run to its end.
    void settle() { scheduler.advance(1); }

    UsageCapture usage;
    testsupport::NotchTestHost host{{notchedReport(QRect(0, 0, 1512, 982), 32, 655, 840, 37, 2)}};
    ManualScheduler& scheduler = host.scheduler;
    InProcessScreenList& screens = host.screens;
    NotchController& controller = host.controller;
    NotchRootView view{controller, scheduler, labelContent};
};

TEST_F(NotchRootViewTest, DrawsTheNotchAtTheControllersSizeHangingFromTheTop) {
    settle();
    EXPECT_EQ(view.drawnSize(), QSizeF(185, 37));
    EXPECT_EQ(view.notchRect(), QRectF((1140 - 185) / 2.0, 0, 185, 37));
    EXPECT_EQ(view.drawnShape(), (NotchShape{11, 8}));
    EXPECT_EQ(ovSurface(view.contentView()), OvSurfaceKind::dark);
    const QImage image = view.grab().toImage();
    EXPECT_EQ(image.pixelColor(490, 30), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(570, 60).alpha(), 0) << "the canvas below the notch stays clear";
}

TEST_F(NotchRootViewTest, APartialRepaintPaintsWhatTheWholeNotchDoes) {
    settle();
    // The notch spans x 477.5 to 662.5 and y 0 to 37, its lower corners rounded by 11.
    ASSERT_EQ(view.notchRect(), QRectF(477.5, 0, 185, 37));
    const QSize size = view.size();
    const auto rendered = [&](const QRegion& region) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The region's corner lands on the offset given: the same place as in the view.
        view.render(&image, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
        return image;
    };
    const QImage whole = rendered(QRegion(view.rect()));
    const struct {
        const char* name;
        QRect repainted;
    } cases[] = {
        {"the middle, where a label ticks", QRect(520, 8, 80, 18)},
        {"along the bottom between the corners", QRect(495, 28, 150, 9)},
        {"over a lower corner", QRect(475, 20, 20, 17)},
        {"over the flare at the top", QRect(466, 0, 20, 10)},
        {"over the left edge's half-covered column", QRect(477, 5, 30, 10)},
        {"below the notch", QRect(500, 36, 40, 10)},
    };
    for (const auto& each : cases) {
        const QImage partial = rendered(QRegion(each.repainted));
        int differing = 0;
        for (int y = each.repainted.top(); y <= each.repainted.bottom(); ++y) {
            for (int x = each.repainted.left(); x <= each.repainted.right(); ++x) {
                differing += partial.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << each.name;
    }
}

TEST_F(NotchRootViewTest, ExpandingAnimatesSizeAndRadiusOverTheSurfaceDuration) {
    settle();
    controller.setState(NotchState::expanded);
    EXPECT_EQ(view.drawnSize(), QSizeF(185, 37));
    scheduler.advance(0.11);
    EXPECT_GT(view.drawnSize().width(), 185);
    EXPECT_LT(view.drawnSize().width(), 1060);
    EXPECT_GT(view.drawnShape().bottomRadius, 11);
    EXPECT_LT(view.drawnShape().bottomRadius, 22);
    EXPECT_TRUE(view.isAnimating());
    scheduler.advance(0.11);
    EXPECT_EQ(view.drawnSize(), QSizeF(1060, 266));
    EXPECT_EQ(view.drawnShape().bottomRadius, 22);
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(scheduler.pendingCount(), 0U) << "no ticking once at rest";
}

TEST_F(NotchRootViewTest, ATapOnTheNotchTogglesAndAClickBesideItDoesNothing) {
    settle();
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(570, 20));
    EXPECT_EQ(controller.state(), NotchState::expanded);
    settle();
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(20, 300));
    EXPECT_EQ(controller.state(), NotchState::expanded) << "outside the outline";
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(570, 200));
    EXPECT_EQ(controller.state(), NotchState::calm);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(570, 200));
    EXPECT_EQ(controller.state(), NotchState::calm) << "below the calm notch is outside it";
    controller.setAmbientState(NotchState::hint);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(570, 40));
    EXPECT_EQ(controller.state(), NotchState::expanded);
}

TEST_F(NotchRootViewTest, HoveringShowsTheHandleBelowTheCalmNotch) {
    settle();
    moveTo(view, QPoint(20, 300));
    EXPECT_FALSE(controller.isHovering()) << "the transparent canvas does not count";
    moveTo(view, QPoint(570, 20));
    EXPECT_TRUE(controller.isHovering());
    scheduler.advance(0.08);
    EXPECT_GT(view.handleOpacity(), 0);
    EXPECT_LT(view.handleOpacity(), 1);
    scheduler.advance(0.08);
    EXPECT_EQ(view.handleOpacity(), 1);
    EXPECT_FALSE(view.handle()->isHidden());
    EXPECT_EQ(view.handle()->geometry().bottom() + 1, 37 + 30);
    EXPECT_EQ(view.handle()->label().text(), QStringLiteral("Aç: tıkla"));
    EXPECT_TRUE(view.handle()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A band hides it with the handle's animation.
    controller.setAmbientState(NotchState::hint);
    scheduler.advance(0.16);
    EXPECT_EQ(view.handleOpacity(), 0);
    EXPECT_TRUE(view.handle()->isHidden());
}

// In the application the calm notch holds content whose widgets do not track the pointer, and
// the pointer reaches the window through the window system, not as an event sent to the view.
TEST(NotchRootViewHover, HoveringTheCalmNotchOverItsContentShowsTheHandle) {
    ManualScheduler scheduler;
    InProcessScreenList screens{{notchedReport(QRect(0, 0, 1512, 982), 32, 655, 840, 37, 2)}, 0};
    NotchController controller{scheduler, screens};
    controller.install(nullptr);
    controller.remove();
    // A host around the view, as the panel's content is.
    QWidget window;
    window.resize(controller.canvas().toSize());
    auto* view = new NotchRootView(
        controller, scheduler,
        [](const NotchPresentation&) {
            auto* content = new QWidget;
            auto* layout = new QVBoxLayout(content);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new QLabel(QStringLiteral("09:41")));
            return content;
        },
        &window);
    view->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    scheduler.advance(1);
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);

    QTest::mouseMove(handle, QPoint(20, 300));
    EXPECT_FALSE(controller.isHovering()) << "the transparent canvas does not count";
    // Over the middle of the notch, where its content's label lies.
    const QPoint middle(view->width() / 2, 18);
    ASSERT_NE(window.childAt(middle), view) << "the point lies over the content";
    QTest::mouseMove(handle, middle);
    EXPECT_TRUE(controller.isHovering());
    EXPECT_TRUE(controller.showsHoverHandle()) << "shown by default";
    scheduler.advance(0.16);
    EXPECT_EQ(view->handleOpacity(), 1);
    EXPECT_TRUE(view->handle()->isVisible());

    QTest::mouseMove(handle, QPoint(20, 300));
    EXPECT_FALSE(controller.isHovering());
    scheduler.advance(0.16);
    EXPECT_EQ(view->handleOpacity(), 0);
    EXPECT_FALSE(view->handle()->isVisible());
}

// Virtual time that moves on by a microsecond at every reading, as a real clock does between the
// two readings that start an animation and take its first step.
class CreepingClock final : public Scheduler {
public:
    explicit CreepingClock(ManualScheduler& scheduler)
        : m_scheduler(scheduler) {}
    [[nodiscard]] TimeInterval monotonicNow() const override {
        return m_scheduler.monotonicNow() + 1e-6 * double(++m_readings);
    }
    [[nodiscard]] TaskHandle schedule(TimeInterval delay, TimeInterval tolerance,
                                      std::function<void()> work) override {
        return m_scheduler.schedule(delay, tolerance, std::move(work));
    }
    void post(std::function<void()> work) override { m_scheduler.post(std::move(work)); }

private:
    ManualScheduler& m_scheduler;
    mutable int m_readings = 0;
};

// Content that counts how often it is painted.
class PaintCounter final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// A second notch view, shown, whose content is a new paint counter for every presentation it is
// given content for.
class NotchContentFadeTest : public NotchRootViewTest {
protected:
    void showFading(bool expandedOnly) {
        settle();
        fading = std::make_unique<NotchRootView>(
            controller, clock, [this, expandedOnly](const NotchPresentation& presentation) {
                if (expandedOnly && presentation.state != NotchState::expanded) {
                    return static_cast<QWidget*>(nullptr);
                }
                content = new PaintCounter;
                return static_cast<QWidget*>(content);
            });
        fading->resize(controller.canvas().toSize());
        // Shown, so that a change inside the content marks it dirty as it does on screen.
        fading->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fading.get()));
    }
    // The paints one frame of the whole view gives the content.
    int paintsInAFrame() {
        const int before = content->paints;
        QImage image(fading->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        fading->render(&image);
        return content->paints - before;
    }

    CreepingClock clock{scheduler};
    QPointer<PaintCounter> content;
    std::unique_ptr<NotchRootView> fading;
};

TEST_F(NotchContentFadeTest, FadingContentIsRenderedOnlyWhenItChanges) {
    showFading(true);
    controller.setState(NotchState::expanded);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(paintsInAFrame(), 0) << "the frame of the change shows none of the new content";
    scheduler.advance(0.05);
    EXPECT_EQ(paintsInAFrame(), 1) << "rendered once the fade shows it";
    scheduler.advance(0.05);
    ASSERT_TRUE(fading->isAnimating());
    EXPECT_EQ(paintsInAFrame(), 0) << "a later frame of the fade blends the same rendering";
    content->update();
    EXPECT_EQ(paintsInAFrame(), 1) << "a change inside the content is rendered";
    EXPECT_EQ(paintsInAFrame(), 0);
    settle();
    EXPECT_EQ(paintsInAFrame(), 1) << "drawn directly once shown whole";
    EXPECT_EQ(paintsInAFrame(), 1);
}

// The change's own step is not the only one before the fade's first frame: whatever else the
// change moves steps the view again, a fraction of a millisecond later (here the hover handle
// going, two milliseconds on). None of them draws the new content.
TEST_F(NotchContentFadeTest, NoStepBeforeTheFadesFirstFrameRendersTheNewContent) {
    showFading(false);
    controller.hoverChanged(true);
    settle();
    ASSERT_TRUE(controller.showsHoverHandle());

    controller.setCalmContent(!controller.presentation().hasCalmContent);
    const QPointer<PaintCounter> fresh = content;
    scheduler.advance(0.002);
    controller.hoverChanged(false);
    ASSERT_TRUE(fading->isAnimating());
    EXPECT_EQ(paintsInAFrame(), 0) << "two milliseconds in, before the fade's first frame";
    scheduler.advance(0.05);
    ASSERT_EQ(content, fresh);
    EXPECT_EQ(paintsInAFrame(), 1) << "rendered once a frame of the fade shows it";
}

// Each frame of a moving outline repaints where the outline was and where it is, not the whole
// canvas around it, which stays clear.
TEST_F(NotchContentFadeTest, AFrameRepaintsWhereTheOutlineWasOrIsNotTheWholeCanvas) {
    showFading(true);
    QList<QRect> repainted;
    const EventWatch paints(fading.get(), QEvent::Paint, [&](QEvent* event) {
        repainted.append(static_cast<QPaintEvent*>(event)->region().boundingRect());
    });
    const double calmWidth = fading->drawnSize().width();
    controller.setCalmContent(!controller.presentation().hasCalmContent);
    for (int frame = 0; frame < 6; ++frame) {
        scheduler.advance(0.02);
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(repainted.isEmpty());
    const double widest = std::max(calmWidth, fading->drawnSize().width());
    for (const QRect& each : repainted) {
        EXPECT_LT(each.width(), widest + 2 * 40) << "the outline with its flare, not the canvas";
        EXPECT_LT(each.height(), fading->height() / 2);
    }
}

TEST_F(NotchRootViewTest, WithoutAHousingTheCornersDoNotFlare) {
    screens.setScreens({screenReport(QStringLiteral("HDMI-1"), QRect(0, 0, 1440, 900), 30)}, 0);
    controller.install(nullptr);
    controller.remove();
    settle();
    EXPECT_EQ(view.drawnShape().topRadius, 0);
}

TEST(NotchRootViewUnmeasured, FlaresBySixBeforeTheFirstMeasurement) {
    ManualScheduler scheduler;
    const InProcessScreenList none;
    NotchController controller(scheduler, none);
    NotchRootView view(controller, scheduler, nullptr);
    EXPECT_EQ(view.drawnShape().topRadius, 6);
    EXPECT_EQ(view.drawnSize(), QSizeF(0, 0));
}

TEST(NotchShapeOutline, RadiiAreCutToHalfTheRectangle) {
    const QPainterPath path = NotchShape{22, 8}.path(QRectF(0, 0, 100, 10));
    // The flare is cut to 5 as well: the outline reaches 5 beyond each side on its top edge.
    EXPECT_EQ(path.boundingRect(), QRectF(-5, 0, 110, 10));
    // A lower corner of radius 5 leaves its very corner out, but not a point 5 in.
    EXPECT_FALSE(path.contains(QPointF(0.3, 9.7)));
    EXPECT_TRUE(path.contains(QPointF(5, 9)));
    EXPECT_TRUE(NotchShape{}.path(QRectF()).isEmpty());
}

// Pictures of the root view in each presentation, on a notched screen and on a plain one, for a
// person to look at.
TEST(NotchRootViewRender, EachStateToPng) {
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/notch-renders");
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* name;
        ScreenReport screen;
    } screens[] = {
        {"notched", notchedReport(QRect(0, 0, 1512, 982), 32, 655, 840, 37, 2)},
        {"plain", screenReport(QStringLiteral("HDMI-1"), QRect(0, 0, 1440, 900), 30)},
    };
    for (const auto& screen : screens) {
        ManualScheduler scheduler;
        UsageCapture usage;
        const InProcessScreenList list({screen.screen}, 0);
        NotchController controller(scheduler, list);
        controller.install(nullptr);
        controller.remove();
        NotchRootView view(controller, scheduler, labelContent);
        view.resize(controller.canvas().toSize());
        setOvAccent(&view, OvAccent::defaultAccent());
        for (const NotchState state : allCases<NotchState>()) {
            controller.setState(state);
            controller.hoverChanged(state == NotchState::calm);
            scheduler.advance(1);
            // A backdrop so the black notch shows against something.
            QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(0x8f, 0xa8, 0xe0));
            view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            const QString path = QStringLiteral("%1/%2-%3.png")
                                     .arg(folder, QString::fromLatin1(screen.name),
                                          QString::fromLatin1(stateNames[static_cast<int>(state)]));
            EXPECT_TRUE(image.save(path)) << path.toStdString();
            const QSizeF size = controller.currentSize();
            // The notch is black near its lower left corner (clear of the content's text);
            // beside its widest part the backdrop shows.
            const int left = image.width() / 2 - static_cast<int>(size.width() / 2);
            EXPECT_EQ(image.pixelColor(left + 24, static_cast<int>(size.height()) - 6),
                      QColor(Qt::black));
            EXPECT_NE(image.pixelColor(image.width() / 2 - static_cast<int>(size.width() / 2) - 12,
                                       static_cast<int>(size.height() / 2)),
                      QColor(Qt::black));
        }
    }
}

} // namespace
