/*
 * Takes pictures of an area, a display or a window and encodes them as PNG. On the direct path
 * grab() reads the list of displays and windows, turns the target into a filter and a pixel size,
 * and asks the service for the image, which encode() then turns into bytes. On the desktop path
 * captureThroughDesktop() delivers a file's address later and readPicture() decodes that file.
 * Both paths report trouble as a CaptureFailure, so callers handle one error type. The static
 * steps touch no members, which is what lets them run off the interface thread.
 */
#include "CaptureKit/ScreenCapturer.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace orvel {

namespace {

constexpr double unknownDisplayScale = 2.0;
const char* const capturerModule = "CaptureKit";

// Keeps a cancelled dialog apart from real errors, so that callers can tell the user's own choice
// from a failure.
CaptureFailure failureOfDesktop(const DesktopScreenshots::Failure& failure) {
    switch (failure.kind) {
    case DesktopScreenshots::Failure::Kind::cancelled:
        return CaptureFailure::cancelled();
    case DesktopScreenshots::Failure::Kind::failed:
        return CaptureFailure::system(localized(
            capturerModule, QStringLiteral("masaüstünün ekran görüntüsü servisi hata verdi")));
    case DesktopScreenshots::Failure::Kind::unavailable:
        // Leaves the switch for the shared return below, which also catches a value outside the
        // enumeration.
        break;
    }
    return CaptureFailure::system(
        localized(capturerModule, QStringLiteral("masaüstünde ekran görüntüsü servisi "
                                                 "(xdg-desktop-portal) yok ya da yanıt vermedi")));
}

int pixels(double points, double scale) {
    return static_cast<int>(points * scale);
}

// The pointer leads into the caller's list, so it is valid only while that list lives unchanged;
// null means no display has this id.
const CaptureDisplay* displayWithID(const QList<CaptureDisplay>& displays, DisplayID id) {
    const auto found = std::find_if(displays.begin(), displays.end(),
                                    [&](const CaptureDisplay& d) { return d.displayID == id; });
    return found != displays.end() ? &*found : nullptr;
}

// The first display the rectangle meets; the first display when it meets none.
const CaptureDisplay* displayMeeting(const QList<CaptureDisplay>& displays, const QRectF& rect) {
    if (displays.isEmpty()) {
        return nullptr;
    }
    const auto found = std::find_if(displays.begin(), displays.end(), [&](const CaptureDisplay& d) {
        // Rectangles that merely share an edge do not intersect, so an area ending exactly where a
        // display begins does not select it. List order decides when an area spans several
        // displays.
        return d.frame.intersects(rect);
    });
    return found != displays.end() ? &*found : &displays.first();
}

} // namespace

ScreenCapturer::ScreenCapturer(std::shared_ptr<ScreenCaptureService> service,
                               std::shared_ptr<DesktopScreenshots> desktop)
    : m_service(std::move(service))
    , m_desktop(std::move(desktop)) {
    Q_ASSERT(m_service);
}

void ScreenCapturer::captureThroughDesktop(
    bool interactive, const QString& parentWindow,
    std::function<void(std::expected<QUrl, CaptureFailure>)> completion) {
    assertInterfaceThread();
    Q_ASSERT(m_desktop);
    m_desktop->takeScreenshot(interactive, parentWindow,
                              [completion = std::move(completion)](
                                  std::expected<QUrl, DesktopScreenshots::Failure> file) {
                                  if (!file) {
                                      completion(std::unexpected(failureOfDesktop(file.error())));
                                      return;
                                  }
                                  completion(*file);
                              });
}

// The path goes into both the log and the user's message, while the technical reason is only
// logged. A file that is not local is refused before any reading, and ends in the same failure as
// an undecodable one.
std::expected<QImage, CaptureFailure> ScreenCapturer::readPicture(const QUrl& file) {
    const QString shown =
        file.isLocalFile() ? QDir::toNativeSeparators(file.toLocalFile()) : file.toString();
    QImage image;
    QString why;
    if (!file.isLocalFile()) {
        why = QStringLiteral("not a local file");
    } else {
        QImageReader reader(file.toLocalFile());
        // Applies the orientation stored in the file, which the reader would otherwise leave
        // unapplied.
        reader.setAutoTransform(true);
        image = reader.read();
        why = reader.errorString();
    }
    if (image.isNull()) {
        qCInfo(lcCapture).noquote()
            << QStringLiteral("masaüstünün görüntü dosyası okunamadı: %1 (%2)").arg(shown, why);
        return std::unexpected(CaptureFailure::system(localizedFormat(
            capturerModule, QStringLiteral("masaüstünün verdiği görüntü dosyası okunamadı (%@)"),
            {shown})));
    }
    return image;
}

double ScreenCapturer::scale(DisplayID display) const {
    assertInterfaceThread();
    return m_service->backingScale(display).value_or(unknownDisplayScale);
}

std::expected<QByteArray, CaptureFailure> ScreenCapturer::capture(const CaptureTarget& target) {
    assertInterfaceThread();
    const std::expected<QImage, CaptureFailure> image = grab(target);
    if (!image) {
        return std::unexpected(image.error());
    }
    return encode(*image);
}

std::expected<QImage, CaptureFailure> ScreenCapturer::grab(const CaptureTarget& target) {
    assertInterfaceThread();
    // Read anew for each capture, so displays and windows that came or went since the last one are
    // taken into account. Display pointers used below lead into this object and must not outlive
    // it.
    const std::expected<ShareableContent, QString> content = m_service->shareableContent();
    if (!content) {
        qCInfo(lcCapture).noquote()
            << QStringLiteral("ekran içeriği okunamadı; izin yok sayılıyor");
        // Every failure to read the content is reported as missing permission; the service's own
        // error text is not passed on.
        return std::unexpected(CaptureFailure::notAuthorized());
    }

    CaptureFilter filter;
    CaptureConfiguration configuration;
    switch (target.kind) {
    case CaptureTarget::Kind::area: {
        // Reported as a cancellation rather than an error, like a drag too short to count. A side
        // of exactly 4 points is accepted.
        if (!isCaptureRectUsable(target.rect, minimumCaptureSide)) {
            return std::unexpected(CaptureFailure::cancelled());
        }
        const CaptureDisplay* display = displayMeeting(content->displays, target.rect);
        if (display == nullptr) {
            return std::unexpected(CaptureFailure::noDisplay());
        }
        const double factor = scale(display->displayID);
        filter = CaptureFilter::display(display->displayID);
        // The area comes in the screen space; the display counts its pixels from its own
        // top-left corner, so the area is carried there before anything is taken.
        configuration.sourceRect = deviceSourceRect(target.rect, display->frame, factor);
        // Truncated the same way as the size in deviceSourceRect(), so output and source have
        // equal pixel counts: 100.3 points at scale 2 give 200 in both.
        configuration.width = pixels(target.rect.width(), factor);
        configuration.height = pixels(target.rect.height(), factor);
        break;
    }
    case CaptureTarget::Kind::screen: {
        const CaptureDisplay* display = displayWithID(content->displays, target.id);
        // An id that is no longer listed falls back to the first display; only an empty list makes
        // the capture fail.
        if (display == nullptr && !content->displays.isEmpty()) {
            display = &content->displays.first();
        }
        if (display == nullptr) {
            return std::unexpected(CaptureFailure::noDisplay());
        }
        const double factor = scale(display->displayID);
        filter = CaptureFilter::display(display->displayID);
        configuration.width = pixels(display->frame.width(), factor);
        configuration.height = pixels(display->frame.height(), factor);
        break;
    }
    case CaptureTarget::Kind::window: {
        const auto found =
            std::find_if(content->windows.begin(), content->windows.end(),
                         [&](const CaptureWindow& w) { return w.windowID == target.id; });
        // Unlike a lost display, a lost window has no substitute, since another window would show
        // the wrong content.
        if (found == content->windows.end()) {
            return std::unexpected(CaptureFailure::noDisplay());
        }
        // At the pixel density of the display the window stands on, so that a window is taken
        // at its own pixels rather than blown up or shrunk.
        const CaptureDisplay* display = nullptr;
        for (const CaptureDisplay& each : content->displays) {
            // The centre decides for a window lying across two displays: 800 × 600 points centred
            // on a display of scale 1 give 800 × 600 pixels, even if a corner reaches one of scale
            // 2.
            if (each.frame.contains(found->frame.center())) {
                display = &each;
                break;
            }
        }
        if (display == nullptr) {
            display = displayMeeting(content->displays, found->frame);
        }
        // The display is null here only when the list is empty; the window is then still taken, at
        // 2 pixels per point.
        const double factor = display != nullptr ? scale(display->displayID) : unknownDisplayScale;
        filter = CaptureFilter::window(found->windowID);
        configuration.width = pixels(found->frame.width(), factor);
        configuration.height = pixels(found->frame.height(), factor);
        break;
    }
    }
    configuration.showsCursor = false;
    configuration.capturesBestResolution = true;

    const std::expected<QImage, QString> image = m_service->captureImage(filter, configuration);
    if (!image) {
        return std::unexpected(CaptureFailure::system(image.error()));
    }
    return *image;
}

std::expected<QByteArray, CaptureFailure> ScreenCapturer::encode(const QImage& image) {
    QByteArray data;
    if (!image.isNull()) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            // A failed save may have written some bytes already; dropping them sends this case to
            // the same error as a null image.
            data.clear();
        }
    }
    if (data.isEmpty()) {
        return std::unexpected(CaptureFailure::system(QStringLiteral("PNG kodlanamadı")));
    }
    return data;
}

} // namespace orvel
