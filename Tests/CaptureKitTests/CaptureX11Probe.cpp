// Draws a known pattern in a window on the X server named by DISPLAY (Qt's xcb platform, at the
// scale QT_SCALE_FACTOR asks for) and captures it through the system's screen capture: an area
// of the screen space straddling the pattern's centre, the window itself and the main screen.
// Writes area.png, window.png and screen.png into the folder given as the first argument and
// prints one JSON object: the main screen's size in points, its scale and any failure.
//
// With --select it shows the selection overlay instead, prints "shown" once it is on the screen
// and waits for the user (the test, through XTEST): a selection is captured as area.png once the
// overlay is gone, and one JSON object tells the area chosen (screen space) or that there was
// none.
//
// The window stands at (100, 80) points from the screen's top-left corner and is 200 × 120
// points: red in its top-left quarter, green top-right, blue bottom-left, yellow bottom-right.
#include "CaptureKit/CaptureOverlay.h"
#include "CaptureKit/ScreenCapturer.h"
#include "Platform/ScreenCapture/QtScreenCaptureService.h"
#include "Platform/ScreenCapture/ScreenPixels.h"
#include "Platform/Screens/ScreenList.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

using namespace orvel;

namespace {

class PatternWindow final : public QWidget {
public:
    PatternWindow()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int w = width() / 2;
        const int h = height() / 2;
        painter.fillRect(0, 0, w, h, Qt::red);
        painter.fillRect(w, 0, width() - w, h, Qt::green);
        painter.fillRect(0, h, w, height() - h, Qt::blue);
        painter.fillRect(w, h, width() - w, height() - h, Qt::yellow);
    }
};

bool save(const QByteArray& png, const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
}

void print(const QJsonObject& report) {
    std::fputs(QJsonDocument(report).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

int select(ScreenCapturer& capturer, const QDir& folder, QJsonObject report) {
    print(report);
    CaptureOverlayController overlay(ScreenList::system());
    overlay.beginSelection([&](std::optional<QRectF> rect) {
        report[QStringLiteral("selected")] = rect.has_value();
        if (!rect) {
            print(report);
            QCoreApplication::exit(0);
            return;
        }
        report[QStringLiteral("x")] = rect->x();
        report[QStringLiteral("y")] = rect->y();
        report[QStringLiteral("w")] = rect->width();
        report[QStringLiteral("h")] = rect->height();
        // The windows beneath draw themselves again before the screen is read.
        QTimer::singleShot(150, [&, area = *rect] {
            const auto png = capturer.capture(CaptureTarget::area(area));
            report[QStringLiteral("failures")] =
                png ? (save(*png, folder.filePath(QStringLiteral("area.png")))
                           ? QString()
                           : QStringLiteral("not written"))
                    : png.error().message();
            print(report);
            QCoreApplication::exit(0);
        });
    });
    // "shown" once every overlay window is exposed and the last one has the keyboard.
    const QDeadlineTimer deadline(10'000);
    auto shown = [&] {
        for (const auto& window : overlay.windows()) {
            if (window->windowHandle() == nullptr || !window->windowHandle()->isExposed()) {
                return false;
            }
        }
        return !overlay.windows().empty() && QGuiApplication::focusWindow() != nullptr;
    };
    while (!shown() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // What the user sees now: the overlay over the pattern, saved as overlay.png once drawn.
    const QDeadlineTimer painted(5'000);
    QImage seen;
    while (shown() && !painted.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        seen = grabScreenPixels(QGuiApplication::primaryScreen());
        const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        const QPoint insidePattern(qRound(120 * ratio), qRound(100 * ratio));
        if (!seen.isNull() && seen.pixelColor(insidePattern) != QColor(Qt::red)) {
            break;
        }
    }
    seen.save(folder.filePath(QStringLiteral("overlay.png")));
    std::fputs(shown() ? "shown\n" : "not shown\n", stdout);
    std::fflush(stdout);
    QTimer::singleShot(20'000, [] { QCoreApplication::exit(3); });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fputs("usage: CaptureX11Probe <folder>\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenGeometry = screen->geometry();

    PatternWindow window;
    window.setGeometry(100, 80, 200, 120);
    window.show();

    ScreenCapturer capturer(std::make_shared<QtScreenCaptureService>(ScreenList::system()));
    QJsonObject report;
    report[QStringLiteral("width")] = screenGeometry.width();
    report[QStringLiteral("height")] = screenGeometry.height();
    report[QStringLiteral("scale")] = screen->devicePixelRatio();

    // The pattern is on the screen once the window's own capture shows its colours.
    const QDeadlineTimer deadline(10'000);
    bool drawn = false;
    while (!drawn && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!window.isVisible()) {
            continue;
        }
        const auto png =
            capturer.capture(CaptureTarget::window(static_cast<CaptureWindowID>(window.winId())));
        if (png) {
            const QImage image = QImage::fromData(*png, "PNG");
            drawn = !image.isNull() && image.pixelColor(5, 5) == QColor(Qt::red) &&
                    image.pixelColor(image.width() - 5, image.height() - 5) == QColor(Qt::yellow);
        }
    }
    report[QStringLiteral("drawn")] = drawn;

    if (argc > 2 && QByteArray(argv[2]) == "--select") {
        return select(capturer, folder, report);
    }

    // In the screen space (origin at the bottom left, y upwards): 50 points in from the window's
    // left edge and 30 down from its top, 100 × 60 points, so the pattern's centre is the area's.
    const QRectF area(150, screenGeometry.height() - (80 + 30) - 60, 100, 60);
    QStringList failures;
    const struct {
        const char* file;
        CaptureTarget target;
    } captures[] = {
        {"area.png", CaptureTarget::area(area)},
        {"window.png", CaptureTarget::window(static_cast<CaptureWindowID>(window.winId()))},
        {"screen.png", CaptureTarget::screen(capturer.service().mainDisplayID().value_or(0))},
    };
    for (const auto& each : captures) {
        const auto png = capturer.capture(each.target);
        if (!png) {
            failures.append(QString::fromLatin1(each.file) + QStringLiteral(": ") +
                            png.error().message());
            continue;
        }
        if (!save(*png, folder.filePath(QString::fromLatin1(each.file)))) {
            failures.append(QString::fromLatin1(each.file) + QStringLiteral(": not written"));
        }
    }
    report[QStringLiteral("failures")] = failures.join(QStringLiteral("; "));
    std::fputs(QJsonDocument(report).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}
