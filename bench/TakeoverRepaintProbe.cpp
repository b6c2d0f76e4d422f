// What the full-screen takeover costs the interface thread on an X server when it appears and
// when it repaints a whole screen, with the repaints going through shared memory or over the
// connection (QT_XCB_NO_MITSHM). Not a test: run it through bench/takeover-repaint, which starts
// X servers of one and two screens and runs this probe with and without the variable.
//
//   OrvelTakeoverRepaintProbe [--frames <n>]
//
// Prints, for the screens the server has, over three shows after a first one: how long `show`
// took, the longest event-loop turn in the second after it (the first paint of every screen
// lands there), and the time of a synchronous full repaint of every screen (paint and flush to
// the server).

#include "OrvelBase/ManualScheduler.h"
#include "OverlayKit/OverlayController.h"
#include "OverlayKit/OverlayPanel.h"
#include "OverlayKit/OverlayView.h"
#include "Platform/Screens/ScreenList.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>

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
    OverlayController controller(
        scheduler, [] { return start - 60; }, ScreenList::system());
    const QList<DetectedLink> links{DetectedLink{QUrl(QStringLiteral("https://acme.zoom.us/j/1")),
                                                 MeetingProvider::zoom, LinkSource::notes}};
    const OverlayContent content(busyMeeting(), links, start - 60, std::nullopt);

    // The application has drawn its fonts and windows long before a takeover falls due: one
    // show and hide first, so that the measured shows pay only for the takeover.
    const auto turnFor = [](int milliseconds) {
        QElapsedTimer spent;
        spent.start();
        while (spent.elapsed() < milliseconds) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
    };
    controller.show(content, OverlayReadiness::unknown(), {});
    turnFor(500);
    controller.hide();
    turnFor(300);

    std::vector<double> shows;
    std::vector<double> longestTurns;
    std::vector<double> repaints;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        controller.show(content, OverlayReadiness::unknown(), {});
        shows.push_back(milliseconds(timer));
        // The second after: the panels are mapped, exposed and painted for the first time. Each
        // pass handles what is pending, without waiting; the longest is the stall.
        double longestTurn = 0;
        QElapsedTimer second;
        second.start();
        while (second.elapsed() < 1000) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents();
            longestTurn = std::max(longestTurn, milliseconds(turn));
            QThread::msleep(1);
        }
        longestTurns.push_back(longestTurn);
        for (int frame = 0; frame < frames; ++frame) {
            QElapsedTimer repaint;
            repaint.start();
            for (const OverlayPanel* panel : controller.panels()) {
                controller.viewOf(panel)->repaint();
            }
            repaints.push_back(milliseconds(repaint));
            turnFor(5);
        }
        controller.hide();
        turnFor(300);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    const auto worst = [](const std::vector<double>& values) {
        return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
    };
    controller.show(content, OverlayReadiness::unknown(), {});
    const qsizetype panels = controller.panels().size();
    controller.hide();
    const QSize size = QGuiApplication::primaryScreen()->size();
    std::printf("screens %lld (%dx%d), QT_XCB_NO_MITSHM %s: show median %.1f ms (worst %.1f), "
                "longest event-loop turn in the second after median %.1f ms (worst %.1f), full "
                "repaint of every screen median %.1f ms (worst %.1f)\n",
                static_cast<long long>(panels), size.width(), size.height(),
                qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") ? "set" : "unset", median(shows),
                worst(shows), median(longestTurns), worst(longestTurns), median(repaints),
                worst(repaints));
    return 0;
}
