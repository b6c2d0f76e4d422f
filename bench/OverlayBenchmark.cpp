// What the takeover costs on the interface thread: building the content when it falls due,
// building and laying out one view per screen when it is shown (the title's fitting search is
// the expensive part), and the countdown's once-a-second redraw.
#include "OrvelBase/ManualScheduler.h"
#include "OrvelDesign/Typography.h"
#include "OverlayKit/OverlayContent.h"
#include "OverlayKit/OverlayView.h"
#include "OverlayKit/OverlayViewParts.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>

#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

// Fixed instant, so each run works on the same times. The meeting lasts from here to start + 3600,
// and both the content and the view are given start - 60 as their present.
constexpr Date start{737382600.0};

MeetingEvent busyMeeting() {
    QList<MeetingAttendee> attendees;
    for (int index = 0; index < 12; ++index) {
        // The index is padded to two digits (3 gives p03), and the status cycles through the
        // enum's values 0 to 4, so index 7 gets value 2. The two flags are each true for one
        // attendee, 0 and 3.
        attendees.append(MeetingAttendee{QStringLiteral("p%1").arg(index, 2, 10, QLatin1Char('0')),
                                         QStringLiteral("Katılımcı %1 Soyadı").arg(index),
                                         static_cast<ParticipantStatus>(index % 5), index == 0,
                                         index == 3});
    }
    return MeetingEvent(
        QStringLiteral("event"),
        QStringLiteral("Çeyrek sonu planlama ve bütçe gözden geçirme: ürün, pazarlama, satış ve "
                       "mühendislik ekiplerinin 2025 yol haritası üzerine ortak değerlendirme"),
        start, start + 3600, false, QStringLiteral("work"), std::nullopt,
        QStringLiteral(
            "Gündem:\r\n- Sonuçlar\r\nhttps://meet.google.com/abc\r\n- Bütçe\r\n- Oylama"),
        std::nullopt, ParticipantStatus::accepted, std::nullopt, attendees);
}

// Written out by hand and passed in beside the event, whose notes hold only the Meet address.
QList<DetectedLink> threeLinks() {
    return {DetectedLink{QUrl(QStringLiteral("https://acme.zoom.us/j/1")), MeetingProvider::zoom,
                         LinkSource::notes},
            DetectedLink{QUrl(QStringLiteral("https://meet.google.com/abc")),
                         MeetingProvider::googleMeet, LinkSource::notes},
            DetectedLink{QUrl(QStringLiteral("https://teams.microsoft.com/l/x")),
                         MeetingProvider::microsoftTeams, LinkSource::notes}};
}

void buildContent(benchmark::State& state) {
    const MeetingEvent event = busyMeeting();
    const QList<DetectedLink> links = threeLinks();
    for (auto _ : state) {
        // The event is also the last argument, where buildAndLayOutView passes nullopt, so the two
        // cases build different content.
        benchmark::DoNotOptimize(OverlayContent(event, links, start - 60, event));
    }
}
BENCHMARK(buildContent)->Unit(benchmark::kMicrosecond);

void buildAndLayOutView(benchmark::State& state) {
    const OverlayContent content(busyMeeting(), threeLinks(), start - 60, std::nullopt);
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ManualScheduler scheduler;
    for (auto _ : state) {
        // Made anew each pass, so construction and destruction are both in the timing; the content
        // and scheduler outlive it.
        OverlayView view(content, OverlayReadiness::unknown(), 0.92, 1.2, {}, scheduler,
                         [] { return start - 60; });
        view.resize(size);
        // Qt holds back the resize event of a widget that has not been shown, so resize() alone
        // would leave layout out of the timing. Sending the event runs the handler at once.
        QResizeEvent resize(size, QSize());
        QApplication::sendEvent(&view, &resize);
        benchmark::DoNotOptimize(view.titleBlock()->scale());
    }
}
BENCHMARK(buildAndLayOutView)->Args({1440, 900})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The text is set and the label sized before the loop, so only painting an unchanged label is
// timed.
void paintCountdownTick(benchmark::State& state) {
    OverlayCountdownLabel label(Ov::Display::xxl(), Qt::white);
    label.setText(QStringLiteral("2:05"));
    label.resize(label.sizeHint());
    QImage target(label.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // DrawChildren alone leaves out the window background; each pass paints over the last
        // one's pixels.
        label.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(paintCountdownTick)->Unit(benchmark::kMicrosecond);

} // namespace
