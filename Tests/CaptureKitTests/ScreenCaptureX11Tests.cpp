// The system's screen capture on an X server of the test's own, at scale 1 and 2: a program
// draws a known pattern and captures an area, the window and the screen; the test reads the
// PNGs it wrote at known points. The same program also shows the selection overlay, which the
// test drives with the pointer and the keyboard through XTEST, as a user would.
#include "TestSupport/VirtualDisplay.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

using namespace orvel;

namespace {

QJsonObject runProbe(const QByteArray& display, const QString& folder,
                     std::optional<QString> scaleFactor) {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    environment.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
    if (scaleFactor) {
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), *scaleFactor);
    }
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(ORVEL_CAPTURE_X11_PROBE), {folder});
    if (!probe.waitForFinished(60'000)) {
        probe.kill();
        probe.waitForFinished();
        ADD_FAILURE() << "the probe did not finish";
        return {};
    }
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

// The four quarters of the pattern, sampled at the middle of each quarter of `image`.
void expectPattern(const QImage& image, const char* what) {
    ASSERT_FALSE(image.isNull()) << what;
    const int w = image.width();
    const int h = image.height();
    EXPECT_EQ(image.pixelColor(w / 4, h / 4), QColor(Qt::red)) << what;
    EXPECT_EQ(image.pixelColor(3 * w / 4, h / 4), QColor(Qt::green)) << what;
    EXPECT_EQ(image.pixelColor(w / 4, 3 * h / 4), QColor(Qt::blue)) << what;
    EXPECT_EQ(image.pixelColor(3 * w / 4, 3 * h / 4), QColor(Qt::yellow)) << what;
}

class ScreenCaptureOnX11 : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(ScreenCaptureOnX11, AreaWindowAndScreenHoldThePatternAtTheirPixels) {
    const int scale = GetParam();
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QJsonObject report =
        runProbe(display.name(), folder.path(),
                 scale == 1 ? std::nullopt : std::optional<QString>(QString::number(scale)));
    ASSERT_TRUE(report.value(QStringLiteral("drawn")).toBool());
    EXPECT_EQ(report.value(QStringLiteral("failures")).toString(), QString());
    ASSERT_EQ(report.value(QStringLiteral("scale")).toDouble(), scale);
    const int screenHeight = report.value(QStringLiteral("height")).toInt();
    const int screenWidth = report.value(QStringLiteral("width")).toInt();

    // 100 × 60 points around the pattern's centre, at the screen's pixels.
    const QImage area(QDir(folder.path()).filePath(QStringLiteral("area.png")));
    EXPECT_EQ(area.size(), QSize(100 * scale, 60 * scale));
    expectPattern(area, "area");

    const QImage window(QDir(folder.path()).filePath(QStringLiteral("window.png")));
    EXPECT_EQ(window.size(), QSize(200 * scale, 120 * scale));
    expectPattern(window, "window");

    const QImage screen(QDir(folder.path()).filePath(QStringLiteral("screen.png")));
    ASSERT_EQ(screen.size(), QSize(screenWidth * scale, screenHeight * scale));
    // The window's quarters where they stand on the screen, and the bare screen beside them.
    EXPECT_EQ(screen.pixelColor(150 * scale, 110 * scale), QColor(Qt::red));
    EXPECT_EQ(screen.pixelColor(250 * scale, 170 * scale), QColor(Qt::yellow));
    EXPECT_NE(screen.pixelColor(50 * scale, 50 * scale), QColor(Qt::red));

    // A copy for a person to look at.
    area.save(QDir(QStringLiteral(ORVEL_TEST_OUTPUT_DIR))
                  .filePath(QStringLiteral("capture-x11-area-%1x.png").arg(scale)));
}

INSTANTIATE_TEST_SUITE_P(Scales, ScreenCaptureOnX11, ::testing::Values(1, 2));

namespace {

// The user at the virtual display: pointer and keys through XTEST, on a connection of its own.
class XTestUser final {
public:
    explicit XTestUser(const QByteArray& display)
        : m_connection(xcb_connect(display.constData(), nullptr)) {
        if (xcb_connection_has_error(m_connection) == 0) {
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        }
    }
    ~XTestUser() { xcb_disconnect(m_connection); }
    XTestUser(const XTestUser&) = delete;
    XTestUser& operator=(const XTestUser&) = delete;

    void moveTo(int x, int y) {
        fake(XCB_MOTION_NOTIFY, 0, static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
    void button(bool down) { fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, 0, 0); }
    // Escape, on the keymap Xvfb starts with.
    void escape() {
        fake(XCB_KEY_PRESS, 9, 0, 0);
        fake(XCB_KEY_RELEASE, 9, 0, 0);
    }

private:
    void fake(uint8_t type, uint8_t detail, int16_t x, int16_t y) {
        xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, m_root, x, y, 0);
        // A round trip, so each event reaches the server before the next.
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
};

// The overlay program, up until it shows its overlay.
class SelectionProbe final {
public:
    SelectionProbe(const QByteArray& display, const QString& folder, int scale) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
        if (scale != 1) {
            environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        }
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(ORVEL_CAPTURE_X11_PROBE),
                        {folder, QStringLiteral("--select")});
    }
    ~SelectionProbe() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    SelectionProbe(const SelectionProbe&) = delete;
    SelectionProbe& operator=(const SelectionProbe&) = delete;

    // The next line the program prints, or empty when none comes.
    QByteArray readLine() {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30'000)) {
                return {};
            }
        }
        return m_process.readLine().trimmed();
    }
    QJsonObject finish() {
        const QJsonObject report = QJsonDocument::fromJson(readLine()).object();
        m_process.waitForFinished(30'000);
        EXPECT_EQ(m_process.exitCode(), 0) << m_process.readAllStandardError().toStdString();
        return report;
    }

private:
    QProcess m_process;
};

class CaptureSelectionOnX11 : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(CaptureSelectionOnX11, ADragIsCapturedWithoutTheOverlayAndEscapeCancels) {
    const int scale = GetParam();
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        SelectionProbe probe(display.name(), folder.path(), scale);
        const QJsonObject started = QJsonDocument::fromJson(probe.readLine()).object();
        ASSERT_TRUE(started.value(QStringLiteral("drawn")).toBool());
        ASSERT_EQ(probe.readLine(), QByteArray("shown"));
        const int screenHeight = started.value(QStringLiteral("height")).toInt();
        // The desktop shows through the dimming although no compositing manager runs: the red
        // quarter of the pattern, darkened.
        const QImage overlay(QDir(folder.path()).filePath(QStringLiteral("overlay.png")));
        ASSERT_FALSE(overlay.isNull());
        overlay.save(QDir(QStringLiteral(ORVEL_TEST_OUTPUT_DIR))
                         .filePath(QStringLiteral("capture-x11-overlay-%1x.png").arg(scale)));
        const QColor dimmedRed = overlay.pixelColor(120 * scale, 100 * scale);
        EXPECT_GT(dimmedRed.red(), 140);
        EXPECT_LT(dimmedRed.red(), 210);
        EXPECT_LT(dimmedRed.green(), 20);
        EXPECT_LT(dimmedRed.blue(), 20);

        // Over the pattern's centre, in the server's pixels: from (150, 110) to (250, 170)
        // points; the button comes up where the last move ended.
        XTestUser user(display.name());
        user.moveTo(150 * scale, 110 * scale);
        user.button(true);
        user.moveTo(200 * scale, 140 * scale);
        user.moveTo(250 * scale, 170 * scale);
        user.button(false);
        const QJsonObject report = probe.finish();
        ASSERT_TRUE(report.value(QStringLiteral("selected")).toBool());
        EXPECT_EQ(QRectF(report.value(QStringLiteral("x")).toDouble(),
                         report.value(QStringLiteral("y")).toDouble(),
                         report.value(QStringLiteral("w")).toDouble(),
                         report.value(QStringLiteral("h")).toDouble()),
                  QRectF(150, screenHeight - 170, 100, 60));
        EXPECT_EQ(report.value(QStringLiteral("failures")).toString(), QString());
        // Undimmed: the overlay is gone from the screen when it is read.
        const QImage area(QDir(folder.path()).filePath(QStringLiteral("area.png")));
        EXPECT_EQ(area.size(), QSize(100 * scale, 60 * scale));
        expectPattern(area, "selected area");
    }
    {
        SelectionProbe probe(display.name(), folder.path(), scale);
        ASSERT_TRUE(QJsonDocument::fromJson(probe.readLine())
                        .object()
                        .value(QStringLiteral("drawn"))
                        .toBool());
        ASSERT_EQ(probe.readLine(), QByteArray("shown"));
        XTestUser user(display.name());
        user.escape();
        const QJsonObject report = probe.finish();
        EXPECT_FALSE(report.value(QStringLiteral("selected")).toBool(true));
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, CaptureSelectionOnX11, ::testing::Values(1, 2));
