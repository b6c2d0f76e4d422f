/*
 * Checks the plain functions behind a capture: the file's name, the rectangle between two points,
 * the smallest usable size, the conversion to a display's pixels and the texts of failures. They
 * work on values alone, so no screen or window is needed, and most tests walk a table of cases.
 */
#include "CaptureKit/CaptureTypes.h"

#include "OrvelCore/Calendar.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The zone only serves to find the instant; the resulting Date does not keep it.
Date at(int year, int month, int day, int hour, int minute, int second, const QTimeZone& zone) {
    return Date::fromQDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute, second), zone));
}

} // namespace

TEST(CaptureFileName, NamesTheLocalDateAndTimeWithFixedWidths) {
    const QTimeZone istanbul("Europe/Istanbul");
    const QTimeZone utc = QTimeZone::utc();
    struct Case {
        Date date;
        // The zone the name is written in, which may differ from the one the date was built in.
        QTimeZone zone;
        const char* expected;
    };
    // Each field is padded with zeros, the year to four digits, so within one zone the names sort
    // in order of time.
    const Case cases[] = {
        {at(2025, 3, 7, 9, 5, 3, utc), utc, "Ekran 2025-03-07 09.05.03.png"},
        {at(2025, 12, 31, 23, 59, 59, utc), utc, "Ekran 2025-12-31 23.59.59.png"},
        {at(999, 1, 2, 3, 4, 5, utc), utc, "Ekran 0999-01-02 03.04.05.png"},
        // The calendar's zone decides the day and hour: 22:30 UTC is 01:30 the next day in
        // Istanbul (UTC+3).
        {at(2025, 3, 7, 22, 30, 0, utc), istanbul, "Ekran 2025-03-08 01.30.00.png"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(captureFileName(each.date, Calendar(each.zone)),
                  QString::fromUtf8(each.expected));
    }
}

TEST(CaptureRect, SpansTheTwoPointsWhicheverCornersTheyAre) {
    const QRectF expected(10, 20, 100, 50);
    EXPECT_EQ(captureRect({10, 20}, {110, 70}), expected);
    EXPECT_EQ(captureRect({110, 70}, {10, 20}), expected);
    EXPECT_EQ(captureRect({10, 70}, {110, 20}), expected);
    // The same point twice gives an empty rectangle, not an error; rejecting it is left to
    // isCaptureRectUsable.
    EXPECT_EQ(captureRect({5, 5}, {5, 5}), QRectF(5, 5, 0, 0));
}

TEST(CaptureRect, IsUsableWhenBothSidesReachTheMinimum) {
    struct Case {
        QSizeF size;
        bool usable;
    };
    // The limit is inclusive and applies to each side without rounding: 4 passes, 3.9 fails
    // however long the other side is.
    for (const Case& each : {Case{{4, 4}, true}, Case{{3.9, 200}, false}, Case{{200, 3.9}, false},
                             Case{{0, 0}, false}, Case{{640, 480}, true}}) {
        EXPECT_EQ(isCaptureRectUsable(QRectF(QPointF(1, 1), each.size), 4), each.usable)
            << each.size.width() << "x" << each.size.height();
    }
}

TEST(DeviceSourceRect, CountsFromTheDisplaysTopLeftInItsPixels) {
    struct Case {
        const char* name;
        QRectF area;
        QRectF display;
        double scale;
        QRect expected;
    };
    // Distances are taken from the display's left and top edges, then scaled. For the display on
    // the left the top is −180 + 1080 = 900 and the area's top is −100 + 100 = 0, so y is 900. In
    // the last case (900 − 50.25) × 2 = 1699.5 is cut to 1699, and the height 100.5 to 100.
    const Case cases[] = {
        // The screen space grows upwards: an area 100 points above the bottom of a 900 point
        // high display starts 900 − 100 − 50 = 750 points from its top.
        {"main display", {10, 100, 200, 50}, {0, 0, 1440, 900}, 1, {10, 750, 200, 50}},
        {"main display at 2x", {10, 100, 200, 50}, {0, 0, 1440, 900}, 2, {20, 1500, 400, 100}},
        {"display to the right",
         {1450, 20, 100, 50},
         {1440, 0, 1920, 1080},
         1,
         {10, 1010, 100, 50}},
        {"display above the main one",
         {100, 1000, 40, 40},
         {0, 900, 1440, 900},
         1,
         {100, 760, 40, 40}},
        {"display to the left, lower",
         {-1900, -100, 100, 100},
         {-1920, -180, 1920, 1080},
         1,
         {20, 900, 100, 100}},
        {"sizes truncated", {0, 0, 100.5, 50.25}, {0, 0, 1440, 900}, 2, {0, 1699, 201, 100}},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(deviceSourceRect(each.area, each.display, each.scale), each.expected)
            << each.name;
    }
}

TEST(CaptureFailure, MessagesAreTheUsersTexts) {
    EXPECT_EQ(CaptureFailure::cancelled().message(), QStringLiteral("Yakalama iptal edildi."));
    EXPECT_EQ(CaptureFailure::noDisplay().message(),
              QStringLiteral("Yakalanacak ekran bulunamadı."));
    // Only the beginning is compared, so the rest of the message may change freely.
    EXPECT_TRUE(CaptureFailure::notAuthorized().message().startsWith(
        QStringLiteral("Ekran görüntüsü için X11 oturumu gerekiyor.")));
    EXPECT_EQ(CaptureFailure::system(QStringLiteral("disk dolu")).message(),
              QStringLiteral("Ekran görüntüsü alınamadı: disk dolu"));
    // The detail takes part in the comparison: two system failures with different texts are not
    // equal.
    EXPECT_NE(CaptureFailure::system(QStringLiteral("a")),
              CaptureFailure::system(QStringLiteral("b")));
}
