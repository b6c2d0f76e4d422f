/*
 * Paints the takeover view off screen at four screen sizes and checks that the layout holds with
 * crowded and with nearly empty content. Each test builds a virtual clock, an action log and then
 * the view, resizes it and paints it through renderTranslucent without showing a window.
 * expectNothingClipped afterwards walks the child widgets and compares the texts and rectangles
 * they report, so the painting has to come first. composite lays the image over an imitated
 * desktop, and the result is saved as a PNG for a person to look at.
 */
#include "OverlayKit/OverlayView.h"

#include "OrvelDesign/Components/AvatarStack.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/MonoLabel.h"
#include "OverlayKit/OverlayViewParts.h"
#include "OverlayTestSupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;
using namespace orvel::overlaytest;

namespace {

const QChar ellipsis(0x2026);
// Sub-pixel rounding of text advances.
constexpr double slack = 0.75;

// Names a failing widget by class and accessible name, since a check inside a loop over all
// children would not tell which one broke.
std::string describe(const QWidget* widget) {
    return std::string(widget->metaObject()->className()) + " '" +
           widget->accessibleName().toStdString() + "'";
}

// Every text of the view fits the width it was given, or is cut with "…" where the view cuts
// it; and every part lies on the screen.
void expectNothingClipped(const OverlayView& view) {
    const QRect screen = view.rect();
    // The search is recursive, so parts nested inside other parts are checked too.
    for (const QWidget* child : view.findChildren<QWidget*>()) {
        // The view is never shown in these tests, so isVisible() would be false for every child;
        // isVisibleTo() asks whether the child would show if the view did.
        if (!child->isVisibleTo(&view)) {
            continue;
        }
        const QRect onScreen(child->mapTo(&view, QPoint(0, 0)), child->size());
        EXPECT_TRUE(screen.contains(onScreen)) << describe(child) << " leaves the screen";
        EXPECT_FALSE(onScreen.isEmpty()) << describe(child) << " has no room";

        // The first matching type wins, so the general OvComponent check at the end of the chain
        // sees just the children that no earlier branch took.
        if (const auto* block = qobject_cast<const OverlayTextBlock*>(child)) {
            const QFontMetricsF metrics(block->shownFont());
            // A failed ASSERT leaves only this function: the remaining children go unchecked, but
            // the calling test runs on. It also keeps last() below from running on an empty list.
            ASSERT_FALSE(block->shownLines().isEmpty()) << describe(child);
            for (const QString& line : block->shownLines()) {
                EXPECT_LE(metrics.horizontalAdvance(line), block->width() + slack)
                    << describe(child) << " line '" << line.toStdString() << "'";
            }
            EXPECT_GE(block->height() + slack,
                      metrics.height() * static_cast<double>(block->shownLines().size()))
                << describe(child);
            if (block->lineLimit() > 0) {
                EXPECT_LE(block->shownLines().size(), block->lineLimit()) << describe(child);
            }
            // Joining the lines puts a space at each break, even one inside a word such as a long
            // link. Both sides therefore drop their spaces before comparing, so only lost
            // characters count.
            QString shown = block->shownLines().join(QLatin1Char(' ')).simplified();
            const QString whole =
                QString(block->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
            if (block->isElided()) {
                EXPECT_TRUE(block->shownLines().last().endsWith(ellipsis)) << describe(child);
            } else {
                EXPECT_EQ(shown.remove(QLatin1Char(' ')), QString(whole).remove(QLatin1Char(' ')))
                    << describe(child) << " lost text without an ellipsis";
            }
        } else if (const auto* row = qobject_cast<const OverlayAttendeeRow*>(child)) {
            const QFontMetricsF metrics(row->nameFont());
            const QString name = row->shownName();
            EXPECT_LE(metrics.horizontalAdvance(name), row->nameRect().width() + slack)
                << describe(child);
            if (name != row->attendee().name) {
                EXPECT_TRUE(name.endsWith(ellipsis)) << describe(child);
            }
            if (row->organizerLabel() != nullptr) {
                EXPECT_TRUE(row->rect().contains(row->organizerLabel()->geometry()))
                    << describe(child);
                EXPECT_GE(row->organizerLabel()->x(), row->nameRect().right());
            }
        } else if (const auto* label = qobject_cast<const OvMonoLabel*>(child)) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << describe(child);
            EXPECT_GE(label->height(), label->sizeHint().height()) << describe(child);
        } else if (const auto* button = qobject_cast<const OverlayButton*>(child)) {
            EXPECT_TRUE(QRectF(button->rect()).contains(button->titleRect())) << describe(child);
            EXPECT_GE(button->width(), button->sizeHint().width()) << describe(child);
        } else if (const auto* readiness = qobject_cast<const OverlayReadinessRow*>(child)) {
            EXPECT_TRUE(QRectF(readiness->rect()).contains(readiness->titleRect()))
                << describe(child);
            EXPECT_GE(readiness->width(), readiness->sizeHint().width()) << describe(child);
        } else if (const auto* countdown = qobject_cast<const OverlayCountdownLabel*>(child)) {
            EXPECT_GE(countdown->width() + slack, countdown->textWidth(countdown->text()));
        } else if (qobject_cast<const OvComponent*>(child) != nullptr) {
            EXPECT_GE(child->width(), child->sizeHint().width()) << describe(child);
            EXPECT_GE(child->height(), child->sizeHint().height()) << describe(child);
        }
    }
    // The two columns stand apart, the action bar below them and the footnote below that.
    EXPECT_LT(view.leadingColumnRect().right(), view.trailingColumnRect().left());
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so a column ending
    // at row 599 passes with a bar that starts at 600.
    EXPECT_LT(view.leadingColumnRect().bottom(), view.actionBarRect().top());
    EXPECT_LT(view.trailingColumnRect().bottom(), view.actionBarRect().top());
    // The footnote stays hidden until the view is told that it keeps the keyboard focus, so its
    // place is checked only when it is there.
    if (view.footnoteBlock()->isVisibleTo(&view)) {
        EXPECT_LT(view.actionBarRect().bottom(), view.footnoteBlock()->y());
    }
}

QPalette desktopPalette(bool dark) {
    QPalette palette;
    const QColor window = dark ? QColor(0x20, 0x22, 0x26) : QColor(0xf4, 0xf4, 0xf2);
    const QColor text = dark ? QColor(0xee, 0xee, 0xee) : QColor(0x11, 0x11, 0x11);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    return palette;
}

// The overlay over a stand-in for the desktop, as the user sees it through the backdrop.
QImage composite(const QImage& overlay, bool dark) {
    QImage picture(overlay.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    QLinearGradient desktop(0, 0, picture.width(), picture.height());
    desktop.setColorAt(0, dark ? QColor(0x1d, 0x2b, 0x3a) : QColor(0xf2, 0xee, 0xe4));
    desktop.setColorAt(1, dark ? QColor(0x3b, 0x24, 0x30) : QColor(0xc9, 0xdc, 0xf0));
    painter.fillRect(picture.rect(), desktop);
    painter.setPen(dark ? Qt::white : Qt::black);
    for (int y = 40; y < picture.height(); y += 60) {
        painter.drawText(40, y, QStringLiteral("Masaüstündeki bir pencerenin metni"));
    }
    painter.drawImage(0, 0, overlay);
    return picture;
}

// Swaps the application-wide palette for one scope. The old palette is read in the initializer
// list, before the body replaces it, and put back by the destructor, so a failed ASSERT that
// leaves the test early restores it as well.
struct PaletteGuard {
    explicit PaletteGuard(const QPalette& palette)
        : previous(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~PaletteGuard() { QApplication::setPalette(previous); }
    QPalette previous;
};

// Strains the layout with a title too long for full size, twelve attendees, three links, notes
// with CRLF line ends and a long next meeting. The current time it is built with, 125 seconds
// before the start, equals the default offset of VirtualClock, so content and clock agree.
OverlayContent busyContent() {
    const QString title = QStringLiteral(
        "Çeyrek sonu planlama ve bütçe gözden geçirme: ürün, pazarlama, satış ve mühendislik "
        "ekiplerinin 2025 yol haritası üzerine ortak değerlendirme ve karar toplantısı");
    const QString notes = QStringLiteral(
        "Gündem:\r\n- Geçen çeyreğin sonuçları ve hedeflerden sapmaların nedenleri, bölge bölge "
        "ayrıntılı değerlendirme\r\nKatıl: https://meet.google.com/abc-defg-hij\r\n- Bütçe "
        "dağılımı\r\n---\r\n- Yol haritası oylaması\r\n- Kapanış");
    const MeetingEvent next =
        meeting(QStringLiteral("Müşteri görüşmesi: Anadolu Lojistik ile sözleşme yenileme ve fiyat "
                               "müzakeresi"),
                {}, std::nullopt, meetingStart + 3600);
    return OverlayContent(meeting(title, twelveAttendees(), notes),
                          {zoomLink(), meetLink(), teamsLink()}, meetingStart - 125, next);
}

} // namespace

TEST(OverlayRender, BusyMeetingFitsCommonScreensInLightAndDarkDesktops) {
    const QList<QSize> sizes{QSize(1440, 900), QSize(1920, 1080)};
    for (const QSize& size : sizes) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 %3")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(dark ? "dark" : "light")
                             .toStdString());
            // Set before the view is built and, by reverse destruction, restored after it is gone,
            // so the view lives entirely under this palette.
            PaletteGuard palette(desktopPalette(dark));
            const TurkishLocale locale;
            // The view gets functions that capture the addresses of clock and log, so both are
            // declared before it and outlive it.
            VirtualClock clock;
            ActionLog log;
            OverlayView view(busyContent(), OverlayReadiness{true, false, false}, 0.92, 1.2,
                             log.handler(), clock.scheduler, clock.now());
            // As on an X server, where the takeover leaves the focus alone.
            view.setKeepsKeyboardFocus(true);
            view.resize(size);
            // Mid-arming, so the progress band shows.
            clock.scheduler.advance(0.6);
            // Qt holds back the resize event of a hidden widget until it is shown or rendered, so
            // the geometry is worth checking only after this call.
            const QImage overlay = renderTranslucent(view);
            ASSERT_EQ(overlay.size(), size);

            expectNothingClipped(view);
            EXPECT_EQ(view.shownAttendeeRowCount(), 10);
            EXPECT_EQ(view.primaryButtons().size(), 3);
            EXPECT_TRUE(view.titleBlock()->scale() < 1);

            // Whatever the desktop's theme, the overlay draws its own dark colours.
            const QColor backdrop = overlay.pixelColor(5, size.height() - 5);
            EXPECT_TRUE(closeColours(backdrop, OverlayView::ground()));
            // Alpha is stored in 8 bits: 0.92 * 255 = 234.6 lands on 234 or 235, which reads back
            // as 0.918 or 0.922, both within 0.01.
            EXPECT_NEAR(backdrop.alphaF(), 0.92, 0.01);

            const QString path = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/overlay-%1x%2-%3.png")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(dark ? "dark" : "light");
            // save() creates no directories and returns false on failure, so a missing output
            // directory fails the test.
            EXPECT_TRUE(composite(overlay, dark).save(path)) << path.toStdString();
        }
    }
}

TEST(OverlayRender, QuietMeetingOnASmallScreen) {
    const TurkishLocale locale;
    // The offset equals the time the content is built with below, 20 seconds before the start.
    VirtualClock clock(-20);
    ActionLog log;
    OverlayView view(
        OverlayContent(meeting(QStringLiteral("1:1")), {}, meetingStart - 20, std::nullopt),
        OverlayReadiness::unknown(), 0.92, 1.2, log.handler(), clock.scheduler, clock.now());
    view.setKeepsKeyboardFocus(true);
    view.resize(1280, 720);
    // Two seconds run past the 1.2-second arming delay, so the bar is drawn armed, 18 seconds
    // before the start.
    clock.scheduler.advance(2);
    const QImage overlay = renderTranslucent(view);
    expectNothingClipped(view);
    EXPECT_EQ(view.titleBlock()->scale(), 1);
    EXPECT_TRUE(composite(overlay, false)
                    .save(QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/overlay-1280x720-quiet.png")));
}

TEST(OverlayRender, OnShorterScreensTheRosterGivesUpRowsToTheOverflowLine) {
    const TurkishLocale locale;
    for (const QSize& size : {QSize(1366, 768), QSize(1280, 720)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        VirtualClock clock;
        ActionLog log;
        OverlayView view(busyContent(), OverlayReadiness::unknown(), 0.92, 1.2, log.handler(),
                         clock.scheduler, clock.now());
        view.setKeepsKeyboardFocus(true);
        view.resize(size);
        const QImage overlay = renderTranslucent(view);
        expectNothingClipped(view);
        // The view decides how many rows fit; the test demands fewer than ten and derives the rest
        // from that number. With 8 shown, the overflow line must read +4, as 12 - 8 = 4.
        const int shown = view.shownAttendeeRowCount();
        EXPECT_LT(shown, 10);
        EXPECT_EQ(view.rosterOverflowBlock()->text(),
                  QStringLiteral("+%1 kişi daha").arg(12 - shown));
        // All row widgets stay in the list; the ones shown must be the first ones, without gaps.
        for (int index = 0; index < view.attendeeRows().size(); ++index) {
            EXPECT_EQ(view.attendeeRows().at(index)->isVisibleTo(&view), index < shown);
        }
        EXPECT_TRUE(composite(overlay, true)
                        .save(QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/overlay-%1x%2-dark.png")
                                  .arg(size.width())
                                  .arg(size.height())));
    }
}
