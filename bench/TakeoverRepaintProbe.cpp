// What the full-screen takeover costs the interface thread on an X server when it appears and
// when it repaints a whole screen, with the repaints going through shared memory or over the
// connection (QT_XCB_NO_MITSHM). Not a test: run it through bench/takeover-repaint, which starts
// X servers of one and two screens and runs this probe with and without the variable.
//
//   OrvelTakeoverRepaintProbe [--frames <n>]
//
// Prints, for the screens the server has: how long `show` took, the longest event-loop turn in
// the second after it (the first paint of every screen lands there), and the median and worst
// time of a synchronous full repaint of every screen (paint and flush to the server).

#include "OrvelBase/ManualScheduler.h"
#include "OverlayKit/OverlayController.h"
#include "OverlayKit/OverlayPanel.h"
#include "OverlayKit/OverlayView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvel;

namespace {

constexpr Date start{737382600.0};

MeetingEvent busyMeeting() {
    QList<MeetingAttendee> attendees;
    for (int index = 0; index < 8; ++index) {
        attendees.append(MeetingAttendee{
            QStringLiteral("p%1").arg(index), QStringLiteral("Katılımcı %1 Soyadı").arg(index),
            static_cast<ParticipantStatus>(index % 5), index == 0, index == 3});
    }
    return MeetingEvent(QStringLiteral("event"),
                        QStringLiteral("Çeyrek sonu planlama ve bütçe gözden geçirme"), start,
                        start + 3600, false, QStringLiteral("work"), std::nullopt,
                        QStringLiteral("Gündem:\n- Sonuçlar\n- Bütçe"), std::nullopt,
                        ParticipantStatus::accepted, std::nullopt, attendees);
}

double milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    int frames = 40;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype index = 1; index + 1 < arguments.size(); ++index) {
        if (arguments[index] == QStringLiteral("--frames")) {
            frames = arguments[index + 1].toInt();
        }
    }

    ManualScheduler scheduler;
    OverlayController controller(scheduler, [] { return start - 60; });
    const QList<DetectedLink> links{DetectedLink{QUrl(QStringLiteral("https://acme.zoom.us/j/1")),
                                                 MeetingProvider::zoom, LinkSource::notes}};
    const OverlayContent content(busyMeeting(), links, start - 60, std::nullopt);

    // The application's first windows cost what any first window costs; the takeover is never
    // the first, so one small window goes up and down before it.
    {
        QWidget warm;
        warm.resize(200, 100);
        warm.show();
        QDeadlineTimer settle(300);
        while (!settle.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    QElapsedTimer timer;
    timer.start();
    controller.show(content, OverlayReadiness::unknown(), {});
    const double showMs = milliseconds(timer);

    // The second after: the panels are mapped, exposed and painted for the first time.
    double longestTurn = 0;
    double firstSecond = 0;
    QElapsedTimer second;
    second.start();
    while (second.elapsed() < 1000) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const double spent = milliseconds(turn);
        firstSecond += spent;
        longestTurn = std::max(longestTurn, spent);
    }

    std::vector<double> repaints;
    for (int frame = 0; frame < frames; ++frame) {
        QElapsedTimer repaint;
        repaint.start();
        for (const OverlayPanel* panel : controller.panels()) {
            controller.viewOf(panel)->repaint();
        }
        repaints.push_back(milliseconds(repaint));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::sort(repaints.begin(), repaints.end());
    const QSize size = QGuiApplication::primaryScreen()->size();
    std::printf("screens %lld (%dx%d), QT_XCB_NO_MITSHM %s: show %.1f ms, longest turn in the "
                "second after %.1f ms (busy %.1f ms), full repaint of every screen median %.1f ms, "
                "worst %.1f ms\n",
                static_cast<long long>(controller.panels().size()), size.width(), size.height(),
                qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") ? "set" : "unset", showMs,
                longestTurn, firstSecond, repaints.empty() ? 0.0 : repaints[repaints.size() / 2],
                repaints.empty() ? 0.0 : repaints.back());
    controller.hide();
    return 0;
}
