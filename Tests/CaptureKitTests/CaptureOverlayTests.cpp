/*
 * Drives the overlay on which a user drags out an area of the screen, and checks the rectangle
 * handed back, when the callback runs and what the view paints. Mouse and key events are sent
 * straight to a view, and the controller answers by hiding its windows and calling the completion.
 * Views count y downwards from their own top edge, while results count it upwards from the bottom
 * of the main screen, so most expected rectangles are converted. A selection has to be running
 * before a test asks for a view. The last tests use the view without the controller and read
 * pixels from rendered images.
 */
#include "CaptureKit/CaptureOverlay.h"
#include "CaptureKit/CaptureSelectionView.h"

#include "Platform/Screens/InProcessScreenList.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Two screens side by side, the left one main: in the screen space the right one's frame starts
// at (1440, 0) and is 1080 points high.
class CaptureOverlayTest : public ::testing::Test {
public:
    CaptureOverlayTest()
        : screens(
              {InProcessScreenList::plainScreen(QStringLiteral("eDP-1"), QRect(0, 0, 1440, 900), 0),
               InProcessScreenList::plainScreen(QStringLiteral("HDMI-1"),
                                                QRect(1440, 0, 1920, 1080), 0)},
              0) {}

    // Counts the calls besides keeping the value: result is empty both before a callback and after
    // a cancelled selection, so only calls tells the two apart.
    void begin() {
        overlay.beginSelection([this](std::optional<QRectF> rect) {
            ++calls;
            result = rect;
        });
    }

    // The windows stand in the order of the screens, 0 for the left and 1 for the right. at throws
    // when no such window exists, as after a finished selection.
    CaptureSelectionView& view(std::size_t index) { return *overlay.windows().at(index)->view(); }

    // A press, moves and a release as the window system sends them; the release lands on
    // `release` (the view ends the selection at the last point moved to).
    static void drag(CaptureSelectionView& view, QPointF from, const QList<QPointF>& moves,
                     QPointF release) {
        // Qt defines the buttons argument as the state after the event, which is why the release
        // passes no button while the press and the moves pass the left one.
        auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            // sendEvent delivers before it returns, so the callback has already run when drag ends
            // and no event loop is needed.
            QCoreApplication::sendEvent(&view, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (const QPointF& point : moves) {
            send(QEvent::MouseMove, point, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, release, Qt::NoButton);
    }

    // Goes directly to the given view, so the result does not depend on which window has the
    // keyboard focus.
    static void press(CaptureSelectionView& view, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }

    // Must be declared before overlay, which is constructed from it.
    InProcessScreenList screens;
    CaptureOverlayController overlay{screens};
    int calls = 0;
    std::optional<QRectF> result;
};

} // namespace

TEST_F(CaptureOverlayTest, CoversEveryScreenAndTheLastOneReadsTheKeys) {
    begin();
    ASSERT_EQ(overlay.windows().size(), 2u);
    for (const auto& window : overlay.windows()) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    }
    EXPECT_EQ(view(0).screenFrame(), QRectF(0, 0, 1440, 900));
    // Both screens share their top edge, at 900 in the screen space. The right one is 1080 high,
    // so its bottom edge lies at 900 − 1080 = −180.
    EXPECT_EQ(view(1).screenFrame(), QRectF(1440, -180, 1920, 1080));
    EXPECT_EQ(view(1).cursor().shape(), Qt::CrossCursor);
}

TEST_F(CaptureOverlayTest, ADragCallsBackOnceInTheScreenSpaceAndHidesEveryWindow) {
    begin();
    // From (10, 20) to (110, 70) in the view of the right screen, whose top edge lies at 900 in
    // the screen space: the area's bottom edge is 900 − 70 = 830.
    drag(view(1), {10, 20}, {{60, 40}, {110, 70}}, {500, 500});
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(result);
    // The left edge is 1440 + 10 = 1450. The release at (500, 500) has no influence; measured to
    // that point the area would be 490 × 480.
    EXPECT_EQ(*result, QRectF(1450, 830, 100, 50));
    EXPECT_TRUE(overlay.windows().empty());
    // A finished selection also drops its completion, so it cannot be called a second time.
    EXPECT_FALSE(overlay.hasCompletion());
}

TEST_F(CaptureOverlayTest, DraggingBackwardsGivesTheSameArea) {
    begin();
    drag(view(0), {110, 70}, {{10, 20}}, {10, 20});
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, QRectF(10, 830, 100, 50));
}

TEST_F(CaptureOverlayTest, SelectionsTooSmallOrCancelledCallBackWithNothing) {
    struct Case {
        const char* name;
        // Takes the fixture by reference, which is why its members are public: a test class
        // derived from it could not reach protected ones through a reference to the base.
        std::function<void(CaptureOverlayTest&)> act;
    };
    // One side under 4 points is enough to reject an area: the first case is 13 − 10 = 3 wide,
    // though 200 high. A click gives 0 × 0.
    const Case cases[] = {
        {"3 x 200",
         [](CaptureOverlayTest& t) {
             drag(t.view(0), {10, 10}, {{13, 210}}, {13, 210});
         }},
        {"a click",
         [](CaptureOverlayTest& t) {
             drag(t.view(0), {10, 10}, {}, {10, 10});
         }},
        {"Escape during a drag",
         [](CaptureOverlayTest& t) {
             // The button is never released here, so it is the key alone that ends the selection.
             QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(&t.view(1), &down);
             press(t.view(1), Qt::Key_Escape);
         }},
    };
    for (const Case& each : cases) {
        calls = 0;
        // Starts from a rectangle, so the empty value found afterwards must have come from the
        // callback.
        result = QRectF(1, 1, 1, 1);
        begin();
        each.act(*this);
        EXPECT_EQ(calls, 1) << each.name;
        EXPECT_EQ(result, std::nullopt) << each.name;
        EXPECT_TRUE(overlay.windows().empty()) << each.name;
    }
}

TEST_F(CaptureOverlayTest, FourByFourIsEnoughAndOtherKeysDoNothing) {
    begin();
    press(view(0), Qt::Key_A);
    EXPECT_EQ(calls, 0);
    // Works in the same selection, which shows that the other key left it running. Both sides are
    // 14 − 10 = 4, and the minimum itself is accepted.
    drag(view(0), {10, 10}, {{14, 14}}, {14, 14});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), QSizeF(4, 4));
}

TEST_F(CaptureOverlayTest, ANewSelectionReplacesTheRunningOneWithoutCallingIt) {
    int firstCalls = 0;
    overlay.beginSelection([&](std::optional<QRectF>) { ++firstCalls; });
    begin();
    // Two windows and not four: those of the first selection are gone.
    EXPECT_EQ(overlay.windows().size(), 2u);
    drag(view(0), {10, 10}, {{100, 100}}, {100, 100});
    // The replaced completion is dropped, not called with an empty value, so a caller cannot count
    // on one callback for each beginSelection.
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(CaptureOverlayTest, DismissHidesWithoutCallingBack) {
    begin();
    overlay.dismiss();
    EXPECT_TRUE(overlay.windows().empty());
    EXPECT_EQ(calls, 0);
    // Unlike a finished selection, dismiss leaves the completion in place.
    EXPECT_TRUE(overlay.hasCompletion());
}

TEST(CaptureSelectionViewLabel, ShowsWholePointsAndStaysAboveTheBottomEdge) {
    // Fractions are cut off, not rounded: 640.9 shows as 640.
    EXPECT_EQ(CaptureSelectionView::measurementText({640.9, 480.2}), QStringLiteral("640 × 480"));
    // The box adds 6 points at each side and 3 above and below, giving 72 × 20. Centred on x = 200
    // it starts at 200 − 36 = 164. In the second case 10 points below the selection would be 910,
    // past the edge at 900, so the top becomes 900 − 4 − 20 = 876.
    const QSizeF text(60, 14);
    // Centred 10 points under the selection.
    EXPECT_EQ(CaptureSelectionView::measurementBox({100, 100, 200, 100}, text, 900),
              QRectF(164, 210, 72, 20));
    // A selection touching the bottom edge: the box rests 4 points above it, over the selection.
    EXPECT_EQ(CaptureSelectionView::measurementBox({100, 800, 200, 100}, text, 900),
              QRectF(164, 876, 72, 20));
}

TEST(CaptureSelectionViewRender, DimsTheScreenAndLeavesTheSelectionClear) {
    QWidget backdrop;
    backdrop.resize(480, 300);
    CaptureSelectionView view(QRectF(0, 0, 480, 300), &backdrop);
    view.resize(480, 300);
    // A press and a move without a release keep the selection open, so it is still painted: x from
    // 100 to 340 and y from 60 to 200.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(100, 60), QPointF(100, 60), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &down);
    QMouseEvent move(QEvent::MouseMove, QPointF(340, 200), QPointF(340, 200), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);

    // Drawn over a light desktop, as the window system composes it.
    QImage image(480, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(240, 236, 228));
    QImage overlayLayer(480, 300, QImage::Format_ARGB32_Premultiplied);
    overlayLayer.fill(Qt::transparent);
    // Without DrawWindowBackground the layer stays transparent wherever the view paints nothing,
    // so the composition below shows the view's own alpha.
    view.render(&overlayLayer, QPoint(), QRegion(), QWidget::DrawChildren);
    {
        // The block ends the painter before the image is saved and read.
        QPainter painter(&image);
        painter.drawImage(0, 0, overlayLayer);
    }
    image.save(QDir(QStringLiteral(ORVEL_TEST_OUTPUT_DIR))
                   .filePath(QStringLiteral("capture-selection.png")));

    const QColor outside = image.pixelColor(20, 20);
    const QColor inside = image.pixelColor(200, 120);
    EXPECT_LT(outside.lightness(), 200);
    // Exact equality: the selection has no tint at all. The desktop colour has a lightness of 234,
    // so the limits of 200 and 240 around it tell dimmed pixels and the border from it.
    EXPECT_EQ(inside, QColor(240, 236, 228));
    // The border is near white, the label's box under the selection dark.
    EXPECT_GT(image.pixelColor(100, 120).lightness(), 240);
    // The box starts at 200 + 10 = 210 and is centred on x = 220, so this pixel lies in the
    // padding above the text.
    EXPECT_LT(image.pixelColor(220, 212).lightness(), 100);
}

TEST(CaptureSelectionViewRender, WithABackdropDimsItAndShowsTheSelectionAsItWas) {
    // What the screen showed, at twice the view's pixels.
    QImage backdrop(960, 600, QImage::Format_RGB32);
    backdrop.fill(QColor(40, 120, 200));
    CaptureSelectionView view(QRectF(0, 0, 480, 300));
    view.resize(480, 300);
    view.setBackdrop(backdrop);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(100, 60), QPointF(100, 60), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &down);
    QMouseEvent move(QEvent::MouseMove, QPointF(340, 200), QPointF(340, 200), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);

    QImage image(480, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view.render(&image);
    image.save(QDir(QStringLiteral(ORVEL_TEST_OUTPUT_DIR))
                   .filePath(QStringLiteral("capture-selection-backdrop.png")));
    // Inside the selection the backdrop appears in its own colour, scaled down from twice the
    // size.
    EXPECT_EQ(image.pixelColor(200, 120), QColor(40, 120, 200));
    const QColor outside = image.pixelColor(20, 20);
    EXPECT_EQ(outside.alpha(), 255);
    // Dimming leaves 68% of each channel: 200 × 0.68 = 136, with 3 either way for rounding.
    EXPECT_NEAR(outside.blue(), 200 * 0.68, 3);
}
