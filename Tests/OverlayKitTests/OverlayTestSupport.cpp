/*
 * Shared fixtures of the overlay tests: an off-screen renderer that keeps transparency, a colour
 * comparison for pixels read back from it, and a fixed roster of twelve. Expected counts and sort
 * order in the tests depend on the roster's statuses and ids, so changing an entry changes them.
 */
#include "OverlayTestSupport.h"

#include <QWidget>

#include <cstdlib>

namespace orvel::overlaytest {

QImage renderTranslucent(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, hence the fill. DrawChildren without
    // DrawWindowBackground keeps Qt from filling in the palette's window colour, so what the
    // widgets leave unpainted stays see-through.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Alpha is not compared; callers check it on its own.
bool closeColours(const QColor& lhs, const QColor& rhs, int tolerance) {
    return std::abs(lhs.red() - rhs.red()) <= tolerance &&
           std::abs(lhs.green() - rhs.green()) <= tolerance &&
           std::abs(lhs.blue() - rhs.blue()) <= tolerance;
}

QList<MeetingAttendee> twelveAttendees() {
    using S = ParticipantStatus;
    return {
        attendee(QStringLiteral("a01"), QStringLiteral("Ayşe Yılmaz"), S::accepted, true),
        attendee(QStringLiteral("a02"), QStringLiteral("Mehmet Demir"), S::accepted),
        attendee(QStringLiteral("a03"), QStringLiteral("Zeynep Kaya"), S::tentative),
        attendee(QStringLiteral("a04"), QStringLiteral("Ali Çelik"), S::pending),
        attendee(QStringLiteral("a05"), QStringLiteral("Elif Şahin"), S::declined),
        attendee(QStringLiteral("a06"), QStringLiteral("Can Öztürk"), S::unknown),
        attendee(QStringLiteral("a07"), QStringLiteral("Deniz Arslan"), S::accepted, false, true),
        attendee(QStringLiteral("a08"), QStringLiteral("Burak Doğan"), S::pending),
        attendee(QStringLiteral("a09"),
                 QStringLiteral("Prof. Dr. Gülşen Karamanlıoğlu-Hacıhasanoğulları (Dış Danışman, "
                                "Strateji ve Operasyonlar)"),
                 S::accepted),
        attendee(QStringLiteral("a10"), QStringLiteral("Emre Koç"), S::tentative),
        attendee(QStringLiteral("a11"), QStringLiteral("Seda Aydın"), S::declined),
        attendee(QStringLiteral("a12"), QStringLiteral("İlker Işık"), S::pending),
    };
}

} // namespace orvel::overlaytest
