#include "Platform/EventStore/ICalendarReadLimits.h"

#include <algorithm>

#include <time.h>

namespace orvel::ical {

namespace {

qint64 threadNanoseconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Files read between two looks at the read's clock when none of them looked at its own.
constexpr int kFilesBetweenReadClockLooks = 16;

} // namespace

ThreadClock::ThreadClock()
    : m_start(threadNanoseconds()) {}

qint64 ThreadClock::elapsedMilliseconds() {
    const qint64 now = threadNanoseconds();
    if (!m_start) {
        m_start = now;
    }
    return (now - *m_start) / 1'000'000;
}

ReadLimits::ReadLimits(const std::atomic<bool>* stop)
    : m_stop(stop) {}

void ReadLimits::beginCalendar() {
    m_calendarGranted = std::min(maximumOccurrencesPerCalendar, m_readLeft);
    m_calendarLeft = m_calendarGranted;
    m_calendarLeftAtFile = m_calendarLeft;
    m_calendarFull = false;
}

bool ReadLimits::endCalendar() {
    m_readLeft -= m_calendarGranted - m_calendarLeft;
    m_calendarGranted = m_calendarLeft = 0;
    return m_calendarFull;
}

void ReadLimits::beginFile() {
    // The file before looked at its clock, so it took long enough for a look at the read's.
    const bool previousTookLong = m_fileClock.started();
    if (!m_late && (previousTookLong || ++m_filesSinceReadClock >= kFilesBetweenReadClockLooks)) {
        m_filesSinceReadClock = 0;
        m_late = m_readClock.elapsedMilliseconds() >= maximumReadMilliseconds;
    }
    m_fileIsLate = m_late;
    m_fileMilliseconds = m_late ? lateFileMilliseconds : maximumFileMilliseconds;
    m_fileClock = ThreadClock(ThreadClock::Lazy{});
    m_timeChecks = 0;
    m_fileCut = ReadCut::none;
    m_calendarLeftAtFile = m_calendarLeft;
}

void ReadLimits::returnFileOccurrences() {
    m_calendarLeft = m_calendarLeftAtFile;
}

bool ReadLimits::takeOccurrence() {
    if (m_calendarLeft <= 0) {
        m_calendarFull = true;
        if (m_fileCut == ReadCut::none) {
            m_fileCut = ReadCut::occurrences;
        }
        return false;
    }
    --m_calendarLeft;
    return true;
}

bool ReadLimits::stopRequested() const {
    return m_stop != nullptr && m_stop->load(std::memory_order_relaxed);
}

bool ReadLimits::outOfTime() {
    if (m_fileCut == ReadCut::time || m_fileCut == ReadCut::stopped) {
        return true;
    }
    if (stopRequested()) {
        m_fileCut = ReadCut::stopped;
        return true;
    }
    // Reading the thread's clock is a system call (about 2 µs on a virtual machine, as much as
    // a small file's whole expansion): once in a while is enough, since a step costs
    // microseconds, and a file that asks fewer times than that never reads it.
    constexpr unsigned checkEvery = 32;
    if (++m_timeChecks % checkEvery == 0 &&
        m_fileClock.elapsedMilliseconds() > m_fileMilliseconds) {
        m_fileCut = ReadCut::time;
        return true;
    }
    return false;
}

} // namespace orvel::ical
