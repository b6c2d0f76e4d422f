// The system calendar source over the desktop's calendar service, as the panel uses it: a
// service that stops answering costs a refresh its time-out, on the source's worker, and the
// interface thread keeps running meanwhile.

#include "DesktopCalendarService.h"

#include "CalendarKit/CalendarStore.h"
#include "CalendarKit/EventKitCalendarProvider.h"
#include "OrvelBase/QtScheduler.h"
#include "Platform/EventStore/EvolutionEventStore.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace orvel::testing {

namespace {

using namespace std::chrono_literals;

Date utc(const char* text) {
    QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    dateTime.setTimeZone(QTimeZone::utc());
    return Date::fromQDateTime(dateTime);
}

void signalAll(const QList<qint64>& processes, int signal) {
    for (const qint64 process : processes) {
        ::kill(static_cast<pid_t>(process), signal);
    }
}

} // namespace

TEST(DesktopCalendarSource, AStoppedServiceFailsTheRefreshAfterItsTimeOutAndNeverTheInterface) {
    DesktopCalendarService service;
    if (!service.isRunning()) {
        GTEST_SKIP() << "evolution-data-server is not installed or did not start";
    }
    const QString uid = service.addCalendar(QStringLiteral("İş"));
    ASSERT_EQ(service.addComponents(uid, {QStringLiteral("BEGIN:VEVENT\nUID:a\n"
                                                         "DTSTAMP:20260101T000000Z\n"
                                                         "DTSTART:20260320T120000Z\n"
                                                         "DTEND:20260320T130000Z\n"
                                                         "SUMMARY:Toplantı\nEND:VEVENT\n")}),
              QString());
    // Long enough that a loaded machine's pauses of the loop stay well under half of it.
    constexpr auto timeout = 3000ms;
    auto desktop = std::make_shared<EvolutionEventStore>(EvolutionEventStore::Options{
        .callTimeout = timeout, .connectTimeout = 5000ms, .addressesFolder = {}});
    Scheduler& scheduler = QtScheduler::shared();
    CalendarStore store(
        std::make_shared<EventKitCalendarProvider>(desktop, scheduler),
        [] { return utc("2026-03-20T10:00:00"); }, scheduler, 2, 604'800, 7'200);
    bool refreshed = false;
    store.refresh([&] { refreshed = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return refreshed; }, 10'000));
    ASSERT_EQ(store.snapshot().events.size(), 1);
    const auto lastGood = store.snapshot().lastSuccessfulRefresh;

    const auto processes = service.calendarProcessIDs();
    ASSERT_FALSE(processes.isEmpty());
    signalAll(processes, SIGSTOP);
    // The interface thread's loop ticks throughout; the longest pause between two ticks tells
    // whether anything on it waited for the service.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestPause = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestPause = std::max(longestPause, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    ticker.start(10);
    refreshed = false;
    store.refresh([&] { refreshed = true; });
    const bool finished = testsupport::waitUntil([&] { return refreshed; }, 10'000);
    ticker.stop();
    signalAll(processes, SIGCONT);

    ASSERT_TRUE(finished);
    EXPECT_LT(longestPause, timeout.count() / 2);
    // The meetings stay; the failure is reported.
    EXPECT_EQ(store.snapshot().events.size(), 1);
    EXPECT_EQ(store.snapshot().lastSuccessfulRefresh, lastGood);
    ASSERT_TRUE(store.snapshot().lastError.has_value());
    EXPECT_EQ(store.snapshot().lastError->kind, CalendarProviderError::Kind::unavailable);

    // Answering again, a later refresh succeeds (a busy machine may need more than one short
    // time-out to open the calendar again).
    for (int attempt = 0; attempt < 10 && store.snapshot().lastError; ++attempt) {
        refreshed = false;
        store.refresh([&] { refreshed = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return refreshed; }, 10'000));
    }
    EXPECT_FALSE(store.snapshot().lastError.has_value());
    EXPECT_EQ(store.snapshot().events.size(), 1);
}

} // namespace orvel::testing
