/*
 * Drives ScreenCapturer against an in-process capture service and checks the request that reaches
 * the service and the result that comes back. The fixture shares one service with the capturer, so
 * a test changes the content or sets a failure there and then calls capture. A successful capture
 * is judged by the last recorded request, a failed one by its error. Areas are given in points
 * with y growing upwards, while source rectangles are in the display's own pixels with y growing
 * downwards. The isBlankScreenImage test works on plain images and needs no fixture.
 */
#include "CaptureKit/ScreenCapturer.h"

#include "Platform/ScreenCapture/InProcessScreenCaptureService.h"
#include "Platform/ScreenCapture/ScreenPixels.h"
#include "TestSupport/LogCapture.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

constexpr DisplayID mainDisplay = 11;
constexpr DisplayID sideDisplay = 22;

// A 1440 × 900 main display at 2× and a 1920 × 1080 display to its right at 1×.
class ScreenCapturerTest : public ::testing::Test {
protected:
    // The default member initializers run before this body, so the service and the capturer both
    // exist here. Content set now, or later by a test, therefore has to be read at capture time to
    // have an effect.
    ScreenCapturerTest() {
        ShareableContent content;
        content.displays = {{mainDisplay, QRectF(0, 0, 1440, 900)},
                            {sideDisplay, QRectF(1440, 0, 1920, 1080)}};
        // Window 501 lies wholly on the main display. Window 502 spans x 1500 to 1900 and so lies
        // wholly on the side display, which starts at 1440. The window test needs one on each to
        // see both scales.
        content.windows = {{501, QRectF(100, 100, 300, 200)}, {502, QRectF(1500, 100, 400, 300)}};
        service->setContent(content);
        service->setBackingScale(mainDisplay, 2);
        service->setBackingScale(sideDisplay, 1);
    }

    // Needs a capture that has reached the service, because last() must not be called on an empty
    // list. The tests assert that the capture succeeded before they call this.
    [[nodiscard]] const InProcessScreenCaptureService::Request& lastRequest() const {
        return service->requests().last();
    }

    // Must stay declared above capturer, whose initializer takes this pointer: members are built
    // in the order of declaration.
    std::shared_ptr<InProcessScreenCaptureService> service =
        std::make_shared<InProcessScreenCaptureService>();
    ScreenCapturer capturer{service};
};

} // namespace

TEST_F(ScreenCapturerTest, UnreadableContentIsTakenAsMissingPermissionBeforeAnythingElse) {
    service->setContentFailure(QStringLiteral("no screens"));
    // Has to exist before the capture so that it sees the message logged during it.
    testsupport::LogCapture log;
    // Even an area too small to capture fails for the permission, since the content is read
    // first.
    const auto result = capturer.capture(CaptureTarget::area(QRectF(0, 0, 2, 2)));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), CaptureFailure::notAuthorized());
    EXPECT_EQ(log.count(QStringLiteral("ekran içeriği okunamadı; izin yok sayılıyor")), 1);
    EXPECT_TRUE(service->requests().isEmpty());
}

TEST_F(ScreenCapturerTest, AnAreaIsTakenFromTheDisplayItMeetsInThatDisplaysPixels) {
    struct Case {
        const char* name;
        QRectF area;
        DisplayID display;
        QRect source;
        QSize size;
    };
    // The first row, traced: the area spans y 700 to 800 on a display 900 high, so its top lies
    // 900 - 800 = 100 points below the display's top, and at 2× the source is x 200, y 200, 400 ×
    // 200. On the side display x becomes 1450 - 1440 = 10 and y becomes 1080 - 70 = 1010.
    // Fractions of a pixel are cut off: 50.25 × 2 = 100.5 gives a height of 100, and (900 - 50.25)
    // × 2 = 1699.5 gives a y of 1699.
    const Case cases[] = {
        {"main display at 2x", {100, 700, 200, 100}, mainDisplay, {200, 200, 400, 200}, {400, 200}},
        {"side display at 1x", {1450, 20, 100, 50}, sideDisplay, {10, 1010, 100, 50}, {100, 50}},
        // Meets no display: the first display's pixels, outside its bounds.
        {"nowhere", {-500, -500, 10, 10}, mainDisplay, {-1000, 2780, 20, 20}, {20, 20}},
        {"exactly 4 x 4", {0, 0, 4, 4}, mainDisplay, {0, 1792, 8, 8}, {8, 8}},
        {"truncated size", {0, 0, 100.5, 50.25}, mainDisplay, {0, 1699, 201, 100}, {201, 100}},
    };
    for (const Case& each : cases) {
        const auto result = capturer.capture(CaptureTarget::area(each.area));
        ASSERT_TRUE(result) << each.name;
        const auto& request = lastRequest();
        EXPECT_EQ(request.filter, CaptureFilter::display(each.display)) << each.name;
        EXPECT_EQ(request.configuration.sourceRect, std::optional<QRect>(each.source)) << each.name;
        EXPECT_EQ(QSize(request.configuration.width, request.configuration.height), each.size)
            << each.name;
        EXPECT_FALSE(request.configuration.showsCursor);
        EXPECT_TRUE(request.configuration.capturesBestResolution);
        // The bytes are a PNG of the image the service made.
        const QImage decoded = QImage::fromData(*result, "PNG");
        // Bytes that are not a PNG decode to a null image of size 0 × 0, so they fail here too.
        EXPECT_EQ(decoded.size(), each.size) << each.name;
    }
}

TEST_F(ScreenCapturerTest, AnAreaWithASideUnderFourPointsIsCancelled) {
    // The limit counts points, not pixels: 3.9 points are 7.8 pixels on this 2× display and still
    // too few. One short side is enough, although the other has 100 points. The 4 × 4 case above
    // shows that exactly four passes.
    const auto result = capturer.capture(CaptureTarget::area(QRectF(0, 0, 3.9, 100)));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), CaptureFailure::cancelled());
    EXPECT_TRUE(service->requests().isEmpty());
}

TEST_F(ScreenCapturerTest, AScreenIsTakenWholeAndAVanishedOneFallsBackToTheFirst) {
    ASSERT_TRUE(capturer.capture(CaptureTarget::screen(sideDisplay)));
    EXPECT_EQ(lastRequest().filter, CaptureFilter::display(sideDisplay));
    // An unset source rectangle stands for the whole display, in contrast to an area, which sets
    // one.
    EXPECT_EQ(lastRequest().configuration.sourceRect, std::nullopt);
    EXPECT_EQ(lastRequest().configuration.width, 1920);
    EXPECT_EQ(lastRequest().configuration.height, 1080);

    // No display has the id 999, so the first one in the content is taken, at 1440 × 2 = 2880 by
    // 900 × 2 = 1800 pixels.
    ASSERT_TRUE(capturer.capture(CaptureTarget::screen(999)));
    EXPECT_EQ(lastRequest().filter, CaptureFilter::display(mainDisplay));
    EXPECT_EQ(lastRequest().configuration.width, 2880);
    EXPECT_EQ(lastRequest().configuration.height, 1800);
}

TEST_F(ScreenCapturerTest, AWindowIsTakenAtThePixelsOfTheDisplayItStandsOn) {
    // 300 × 200 points at the main display's 2× give 600 × 400 pixels. Window 502 stands at 1×, so
    // its 400 × 300 points stay as they are.
    ASSERT_TRUE(capturer.capture(CaptureTarget::window(501)));
    EXPECT_EQ(lastRequest().filter, CaptureFilter::window(501));
    EXPECT_EQ(QSize(lastRequest().configuration.width, lastRequest().configuration.height),
              QSize(600, 400));
    ASSERT_TRUE(capturer.capture(CaptureTarget::window(502)));
    EXPECT_EQ(QSize(lastRequest().configuration.width, lastRequest().configuration.height),
              QSize(400, 300));
}

TEST_F(ScreenCapturerTest, AWindowNotOnScreenFailsSpeakingOfAScreen) {
    // Unlike an unknown display, an unknown window has no fallback.
    const auto result = capturer.capture(CaptureTarget::window(777));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), CaptureFailure::noDisplay());
    EXPECT_EQ(result.error().message(), QStringLiteral("Yakalanacak ekran bulunamadı."));
}

TEST_F(ScreenCapturerTest, WithoutDisplaysNothingIsCaptured) {
    // With an empty display list, the fallback to the first display has nothing to take, so an
    // area and a screen fail alike.
    service->setContent({});
    for (const CaptureTarget& target :
         {CaptureTarget::area(QRectF(0, 0, 50, 50)), CaptureTarget::screen(mainDisplay)}) {
        const auto result = capturer.capture(target);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), CaptureFailure::noDisplay());
    }
}

TEST_F(ScreenCapturerTest, ADisplayNoScreenShowsIsTakenAtScaleTwo) {
    // The fixture sets scales for displays 11 and 22 but not for 77, so the scale of 2 applies:
    // 800 × 600 points become 1600 × 1200 pixels.
    ShareableContent content;
    content.displays = {{77, QRectF(0, 0, 800, 600)}};
    service->setContent(content);
    ASSERT_TRUE(capturer.capture(CaptureTarget::screen(77)));
    EXPECT_EQ(lastRequest().configuration.width, 1600);
    EXPECT_EQ(lastRequest().configuration.height, 1200);
}

TEST_F(ScreenCapturerTest, ServiceFailuresAndEmptyImagesBecomeSystemFailures) {
    service->setCaptureFailure(QStringLiteral("X sunucusu yanıt vermedi"));
    auto result = capturer.capture(CaptureTarget::screen(mainDisplay));
    ASSERT_FALSE(result);
    // The service's own text is kept and follows a fixed sentence, so the message names the cause.
    EXPECT_EQ(result.error().message(),
              QStringLiteral("Ekran görüntüsü alınamadı: X sunucusu yanıt vermedi"));

    // The earlier failure has to be cleared, or the capture would end with it and not get as far
    // as encoding the null image.
    service->setCaptureFailure(std::nullopt);
    service->setImage(QImage());
    ShareableContent content;
    content.displays = {{mainDisplay, QRectF(0, 0, 0, 0)}};
    service->setContent(content);
    result = capturer.capture(CaptureTarget::screen(mainDisplay));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), CaptureFailure::system(QStringLiteral("PNG kodlanamadı")));
}

TEST(BlankScreenImage, OnlyAPictureWithoutAnyPixelCountsAsUnread) {
    QImage black(64, 32, QImage::Format_RGB32);
    black.fill(Qt::black);
    // QImage copies share their pixels until one is written to, so changing this copy leaves black
    // untouched.
    QImage oneLitPixel = black;
    // The last pixel, with the smallest possible amount of blue: a check that samples pixels,
    // stops early or applies a brightness threshold would miss it.
    oneLitPixel.setPixel(63, 31, qRgb(0, 0, 1));
    QImage darkGrey = black;
    darkGrey.fill(QColor(0x10, 0x10, 0x10));
    // Colour and alpha are both zero here. It counts as blank just like the opaque black, so alpha
    // does not decide the matter.
    QImage transparentBlack(8, 8, QImage::Format_ARGB32);
    transparentBlack.fill(Qt::transparent);
    struct Case {
        const char* name;
        QImage image;
        bool blank;
    };
    const std::vector<Case> cases{
        {"all black, as XWayland's root in a Wayland session", black, true},
        {"no image at all", QImage(), true},
        {"black but for its last pixel", oneLitPixel, false},
        {"a dark screen", darkGrey, false},
        {"transparent black", transparentBlack, true},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(isBlankScreenImage(each.image), each.blank) << each.name;
    }
}
