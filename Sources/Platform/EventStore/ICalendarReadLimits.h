#pragma once

// What one read of calendars may spend, for both stores that expand iCalendar events (the
// calendars folder and the desktop's calendar service): occurrences per calendar and per read,
// processor time per file and per read, the stop of a quitting process, and why a file or a
// calendar was cut short. Internal to the event stores.

#include <QtGlobal>

#include <atomic>
#include <optional>

namespace orvel::ical {

// The time this thread has spent on the processor since the clock was made. Wall time would cut
// real calendars short whenever the machine is busy with something else; the bounds on reading
// are about the work a file causes, not about how long the machine took to get round to it.
class ThreadClock final {
public:
    ThreadClock();
    // Starts once asked for the first time, which saves a file without rules the system call.
    struct Lazy {};
    explicit ThreadClock(Lazy) {}
    [[nodiscard]] qint64 elapsedMilliseconds();
    // Whether the clock was read at all (a lazy clock starts at its first reading).
    [[nodiscard]] bool started() const { return m_start.has_value(); }

private:
    std::optional<qint64> m_start;
};

// Why an expansion stopped before it had everything.
enum class ReadCut {
    none,
    // The calendar's (or the read's) share of occurrences ran out.
    occurrences,
    // The file's processor time ran out.
    time,
    // The process is quitting.
    stopped,
};

// A read goes calendar by calendar (beginCalendar), each calendar file by file (beginFile; a
// calendar of the desktop's service is one file); the expansion of a file asks for each
// occurrence it adds (takeOccurrence) and, between steps, whether its time is up (outOfTime).
class ReadLimits final {
public:
    // Occurrences one calendar, and one read of all calendars, may give. A real calendar holds a
    // few hundred meetings in the store's window.
    static constexpr int maximumOccurrencesPerCalendar = 5'000;
    static constexpr int maximumOccurrencesPerRead = 10'000;
    // Processor time the expansion of one file may take. It is checked between series and within
    // a rule's steps, and no single libical call is let run long (see tooCostly in
    // ICalendarRules.h), so this is the bound, give or take a step.
    static constexpr qint64 maximumFileMilliseconds = 500;
    // Processor time a read may spend expanding before the files left get only
    // lateFileMilliseconds each: two files at their own bound. Expanding a folder of 5,000
    // meetings (bench/CalendarBenchmark) takes a few tens of milliseconds.
    static constexpr qint64 maximumReadMilliseconds = 2 * maximumFileMilliseconds;
    // What a file gets once the read's time is spent: plenty for a file of meetings, so that one
    // is still read, however much the files before it cost.
    static constexpr qint64 lateFileMilliseconds = 100;

    // `stop`, when given, ends the read as soon as it can once it is set.
    explicit ReadLimits(const std::atomic<bool>* stop = nullptr);

    // A calendar begins: it may take maximumOccurrencesPerCalendar of what the read has left.
    void beginCalendar();
    // Whether the calendar ran out of occurrences; what it took is the read's no more.
    bool endCalendar();

    // A file of the current calendar begins: its own slice of processor time, the full one until
    // the read has spent its own, the late one after.
    void beginFile();
    // Whether the file got only the late slice.
    [[nodiscard]] bool fileIsLate() const { return m_fileIsLate; }
    // Why the file's expansion stopped short (none when it was read whole).
    [[nodiscard]] ReadCut fileCut() const { return m_fileCut; }
    // The occurrences the file took go back to the calendar (its events are not used).
    void returnFileOccurrences();
    // The occurrences the calendar may still take.
    [[nodiscard]] int occurrencesLeft() const { return m_calendarLeft; }

    // One more occurrence; false (and the cut noted) once the calendar's share ran out.
    bool takeOccurrence();
    // Whether the file's time is up or the read was told to stop; notes the cut. Looks at the
    // clock only on every few calls, as often as it is asked in a loop.
    bool outOfTime();
    // Whether the read was told to stop.
    [[nodiscard]] bool stopRequested() const;
    // Whether the file's expansion took long enough for its clock to be read: a file of a few
    // plain events never reads it.
    [[nodiscard]] bool fileLookedAtTheClock() const { return m_fileClock.started(); }

private:
    const std::atomic<bool>* m_stop;
    int m_readLeft = maximumOccurrencesPerRead;
    int m_calendarLeft = maximumOccurrencesPerCalendar;
    int m_calendarGranted = maximumOccurrencesPerCalendar;
    int m_calendarLeftAtFile = maximumOccurrencesPerCalendar;
    bool m_calendarFull = false;
    // The read's clock is looked at after a file whose expansion took long enough to read its
    // own, and every few files besides: a folder of a thousand one-event items would otherwise
    // spend more on the system call than on its events.
    ThreadClock m_readClock;
    int m_filesSinceReadClock = 0;
    bool m_late = false;
    bool m_fileIsLate = false;
    ThreadClock m_fileClock{ThreadClock::Lazy{}};
    qint64 m_fileMilliseconds = maximumFileMilliseconds;
    unsigned m_timeChecks = 0;
    ReadCut m_fileCut = ReadCut::none;
};

} // namespace orvel::ical
