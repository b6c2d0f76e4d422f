/*
 * Holds the value logic shared by the selection and the capture: hashes, failure texts, the file
 * name and the rectangle arithmetic. A drag's two points become a rectangle with non-negative
 * sides, which is checked against a minimum side and later mapped to a display's pixels. The
 * functions keep no state, so they can be called in any order.
 */
#include "CaptureKit/CaptureTypes.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/Calendar.h"

#include <QDateTime>

#include <cmath>

namespace orvel {

namespace {
const char* const module = "CaptureKit";

// Pads with zeros on the left and never cuts: 7 at width 2 gives "07", 12345 at width 4 stays
// whole.
QString padded(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}
} // namespace

size_t qHash(const CaptureTarget& target, size_t seed) {
    // Covers the same fields as the defaulted equality, so equal targets hash alike; a new field
    // belongs in both.
    return qHashMulti(seed, static_cast<int>(target.kind), target.rect.x(), target.rect.y(),
                      target.rect.width(), target.rect.height(), target.id);
}

size_t qHash(const CaptureFailure& failure, size_t seed) {
    return qHashMulti(seed, static_cast<int>(failure.kind), failure.detail);
}

QString CaptureFailure::message() const {
    switch (kind) {
    case Kind::notAuthorized:
        return localized(module, QStringLiteral("Ekran görüntüsü için X11 oturumu gerekiyor. "
                                                "Wayland oturumunda Orvel ekranı okuyamaz."));
    case Kind::cancelled:
        return localized(module, QStringLiteral("Yakalama iptal edildi."));
    case Kind::noDisplay:
        return localized(module, QStringLiteral("Yakalanacak ekran bulunamadı."));
    case Kind::system:
        return localizedFormat(module, QStringLiteral("Ekran görüntüsü alınamadı: %@"), {detail});
    }
    return {};
}

QString captureFileName(Date at, const Calendar& calendar) {
    const QDateTime local = at.toQDateTime().toTimeZone(calendar.timeZone());
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // An invalid time leaves the zeros in place, so the name still forms, with 0000-00-00 00.00.00
    // after the word.
    if (local.isValid()) {
        year = local.date().year();
        month = local.date().month();
        day = local.date().day();
        hour = local.time().hour();
        minute = local.time().minute();
        second = local.time().second();
    }
    return QStringLiteral("%1 %2-%3-%4 %5.%6.%7.png")
        .arg(localized(module, QStringLiteral("Ekran")), padded(year, 4), padded(month, 2),
             padded(day, 2), padded(hour, 2), padded(minute, 2), padded(second, 2));
}

QRectF captureRect(QPointF from, QPointF to) {
    return {QPointF(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
            QSizeF(std::abs(from.x() - to.x()), std::abs(from.y() - to.y()))};
}

bool isCaptureRectUsable(const QRectF& rect, double minimumSide) {
    return rect.width() >= minimumSide && rect.height() >= minimumSide;
}

// With a display of 1440 × 900 at (0, 0) and scale 2, an area at (100.25, 700) sized 200 × 100
// gives left 200.5, rounded down to 200, top (900 - 800) * 2 = 200, and a size of 400 × 200.
QRect deviceSourceRect(const QRectF& area, const QRectF& displayFrame, double scale) {
    // The screen space grows upwards from the display's bottom edge; the display's pixels count
    // downwards from its top edge, which is the frame's maximum y.
    const double left = (area.x() - displayFrame.x()) * scale;
    const double top =
        (displayFrame.y() + displayFrame.height() - (area.y() + area.height())) * scale;
    // An area may start left of or above the display; floor turns -0.5 into -1, where a bare cast
    // would give 0.
    return {static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
            static_cast<int>(area.width() * scale), static_cast<int>(area.height() * scale)};
}

} // namespace orvel
