// A calendar refresh through the system source and the calendar store, over a folder of 5,000
// events (200 of them weekly series) in the store's 7-day window, against a bare libical parse
// of the same files. The cold refresh finds every file changed, so it reads and parses them
// all; it runs off the main thread and should cost at most 1.5 times the bare parse. The warm
// refresh finds nothing changed.
//
// The desktop refresh reads the same 5,000 events from the desktop's calendar service
// (evolution-data-server, started on a private bus in a temporary home), one desktop calendar
// per calendar of the folder; it should cost at most 2 times the cold refresh of the folder.
//
// The moved-every-day read takes a year of a daily series that began in 2010, written with a
// COUNT (so its rule is iterated from 2010), with each of the year's 365 occurrences moved: the
// file new to the store each time, its year read in under 100 ms.
//
// The hostile refreshes read a folder holding one of the small files that would expand into
// tens of thousands to a million meetings (the amplify-*.ics seeds of the iCalendar fuzz target)
// or whose rule matches rarely or never (never-*.ics, rare-*.ics), next to a link that leads back
// into the folder; each refresh should stay under 0.5 s and add under 100 MB to the process at
// its peak.

#include "CalendarKit/CalendarStore.h"
#include "CalendarKit/EventKitCalendarProvider.h"
#include "OrvelBase/QtScheduler.h"
#include "Platform/EventStore/EvolutionEventStore.h"
#include "Platform/EventStore/ICalendarEventStore.h"
#ifdef ORVEL_BENCH_DESKTOP_SERVICE
#include "DesktopCalendarService.h"
#endif

#include <benchmark/benchmark.h>
#include <libical/ical.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvel;

namespace {

constexpr int kEvents = 5000;
constexpr int kSeries = 200;
constexpr int kFileCalendars = 4;
constexpr int kItemsInFolder = 1000; // the rest go into the four files

const QDateTime kNow(QDate(2026, 12, 14), QTime(8, 0), QTimeZone::utc());

const char* const kZone = "BEGIN:VTIMEZONE\r\nTZID:Europe/Istanbul\r\nBEGIN:STANDARD\r\n"
                          "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\n"
                          "TZNAME:+03\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

QByteArray localStamp(const QDateTime& utc) {
    return utc.toOffsetFromUtc(3 * 3600).toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
}

QByteArray vevent(int index, bool weekly, std::mt19937& random) {
    std::uniform_int_distribution<int> dayOffset(weekly ? -180 : -180, weekly ? 0 : 185);
    std::uniform_int_distribution<int> hour(8, 17);
    const QDateTime start =
        kNow.addDays(dayOffset(random)).addSecs(static_cast<qint64>(hour(random) - 8) * 3600);
    const QDateTime end = start.addSecs(weekly ? 1800 : 3600);
    QByteArray text =
        "BEGIN:VEVENT\r\nUID:event-" + QByteArray::number(index) +
        "@bench.example\r\nDTSTAMP:20260101T000000Z\r\n"
        "DTSTART;TZID=Europe/Istanbul:" +
        localStamp(start) + "\r\nDTEND;TZID=Europe/Istanbul:" + localStamp(end) +
        "\r\nSUMMARY:Toplantı " + QByteArray::number(index) + "\r\nLOCATION:Oda " +
        QByteArray::number(index % 40) +
        "\r\nDESCRIPTION:Gündem\\nhttps://meet.google.com/abc-defg-hij\r\n"
        "ORGANIZER;CN=Ayşe Demir:mailto:ayse@example.com\r\n"
        "ATTENDEE;CN=Ayşe Demir;PARTSTAT=ACCEPTED;ROLE=CHAIR:mailto:ayse@example.com\r\n"
        "ATTENDEE;CN=Ben;PARTSTAT=NEEDS-ACTION:mailto:me@example.com\r\n"
        "ATTENDEE;CN=Can;PARTSTAT=TENTATIVE:mailto:can@example.com\r\n";
    if (weekly) {
        switch (index % 3) {
        case 0:
            text += "RRULE:FREQ=WEEKLY\r\n";
            break;
        case 1:
            text += "RRULE:FREQ=WEEKLY;COUNT=60\r\n";
            break;
        default:
            text += "RRULE:FREQ=WEEKLY;UNTIL=20270601T000000Z\r\n";
            break;
        }
        text += "EXDATE;TZID=Europe/Istanbul:" + localStamp(start.addDays(14)) + "\r\n";
    }
    return text + "END:VEVENT\r\n";
}

QByteArray wrap(const QByteArray& components, const QByteArray& name = {}) {
    QByteArray calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n";
    if (!name.isEmpty()) {
        calendar += "X-WR-CALNAME:" + name + "\r\n";
    }
    return calendar + kZone + components + "END:VCALENDAR\r\n";
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        std::cerr << "cannot write " << path.toStdString() << '\n';
        std::exit(1);
    }
}

// The calendars folder, written once per run: four calendar files and a folder of 1,000 items.
struct Fixture {
    QTemporaryDir home;
    QString folder;
    QStringList files;

    Fixture() {
        folder = home.path() + QStringLiteral("/Calendars");
        QDir().mkpath(folder + QStringLiteral("/team"));
        std::mt19937 random(42);
        QList<QByteArray> fileComponents(kFileCalendars);
        for (int index = 0; index < kEvents; ++index) {
            const bool weekly = index % (kEvents / kSeries) == 0;
            const QByteArray event = vevent(index, weekly, random);
            if (index % 5 == 4) {
                const QString item = folder + QStringLiteral("/team/event-%1.ics").arg(index);
                writeFile(item, wrap(event));
            } else {
                fileComponents[index % kFileCalendars] += event;
            }
        }
        writeFile(folder + QStringLiteral("/team/displayname"), "Ekip");
        for (int calendar = 0; calendar < kFileCalendars; ++calendar) {
            writeFile(folder + QStringLiteral("/calendar-%1.ics").arg(calendar),
                      wrap(fileComponents[calendar], "Takvim " + QByteArray::number(calendar)));
        }
        QDirIterator it(folder, {QStringLiteral("*.ics")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(it.next());
        }
    }
};

Scheduler& scheduler() {
    return QtScheduler::shared();
}

Fixture& fixture() {
    static Fixture value;
    return value;
}

std::size_t parseAll(const QStringList& files) {
    std::size_t components = 0;
    for (const QString& path : files) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray content = file.readAll();
        icalcomponent* root = icalparser_parse_string(content.constData());
        components += icalcomponent_count_components(root, ICAL_ANY_COMPONENT);
        icalcomponent_free(root);
    }
    return components;
}

void BM_BareLibicalParse(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseAll(fixture().files));
    }
    state.counters["files"] = static_cast<double>(fixture().files.size());
}
BENCHMARK(BM_BareLibicalParse)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The same parse on a long-lived worker thread, where the refresh reads: a thread of its own
// allocates from its own heap arena, which costs a little more than the main thread's.
void BM_BareLibicalParseOnWorker(benchmark::State& state) {
    QThreadPool worker;
    worker.setMaxThreadCount(1);
    for (auto _ : state) {
        QEventLoop loop;
        worker.start([&loop] {
            benchmark::DoNotOptimize(parseAll(fixture().files));
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
    }
}
BENCHMARK(BM_BareLibicalParseOnWorker)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One refresh of a calendar store: events in the window, then calendars, read on the source's
// worker and delivered back on this (the interface) thread's event loop.
void refreshOnce(CalendarStore& store) {
    QEventLoop loop;
    store.refresh([&] { loop.quit(); });
    loop.exec();
}

// Gives every file a new modification time, so the store reads and parses all of them again.
void touchAll() {
    static long stamp = 0;
    for (const QString& path : fixture().files) {
        const timespec times[2] = {{0, UTIME_OMIT}, {1'800'000'000 + ++stamp, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    }
}

// Every file new to the store: read, parsed, grouped and expanded, on the store's long-lived
// worker, as after a synchroniser rewrote the whole folder.
void BM_ColdRefresh(benchmark::State& state) {
    const Date now = Date::fromQDateTime(kNow);
    CalendarStore store(
        std::make_shared<EventKitCalendarProvider>(
            std::make_shared<ICalendarEventStore>(fixture().folder, scheduler()), scheduler()),
        [now] { return now; }, scheduler(), 2, 604'800, 7'200);
    refreshOnce(store);
    for (auto _ : state) {
        state.PauseTiming();
        touchAll();
        state.ResumeTiming();
        refreshOnce(store);
        if (store.snapshot().lastError) {
            state.SkipWithError(store.snapshot().lastError->message.toStdString().c_str());
        }
    }
    state.counters["events"] = static_cast<double>(store.snapshot().events.size());
}
BENCHMARK(BM_ColdRefresh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_WarmRefresh(benchmark::State& state) {
    const Date now = Date::fromQDateTime(kNow);
    CalendarStore store(
        std::make_shared<EventKitCalendarProvider>(
            std::make_shared<ICalendarEventStore>(fixture().folder, scheduler()), scheduler()),
        [now] { return now; }, scheduler(), 2, 604'800, 7'200);
    refreshOnce(store);
    for (auto _ : state) {
        refreshOnce(store);
    }
    state.counters["events"] = static_cast<double>(store.snapshot().events.size());
}
BENCHMARK(BM_WarmRefresh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

#ifdef ORVEL_BENCH_DESKTOP_SERVICE
// The folder's calendars copied into the desktop's calendar service, each in one batch (the
// service's local calendars rewrite their whole file on every single change).
struct DesktopFixture {
    orvel::testing::DesktopCalendarService service;
    bool ready = false;

    DesktopFixture() {
        if (!service.isRunning()) {
            return;
        }
        std::map<QString, QStringList> calendars; // title -> components
        for (const QString& path : fixture().files) {
            const QString title = path.contains(QStringLiteral("/team/"))
                                      ? QStringLiteral("Ekip")
                                      : QFileInfo(path).completeBaseName();
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            icalcomponent* root = icalparser_parse_string(file.readAll().constData());
            QStringList& components = calendars[title];
            if (components.isEmpty()) {
                components.append(QString::fromLatin1(kZone));
            }
            for (icalcomponent* event =
                     icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
                 event != nullptr;
                 event = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
                char* text = icalcomponent_as_ical_string_r(event);
                components.append(QString::fromUtf8(text));
                free(text);
            }
            icalcomponent_free(root);
        }
        for (const auto& [title, components] : calendars) {
            const QString uid = service.addCalendar(title);
            const QString problem = uid.isEmpty() ? QStringLiteral("no calendar")
                                                  : service.addComponents(uid, components);
            if (!problem.isEmpty()) {
                std::cerr << "desktop calendar " << title.toStdString() << ": "
                          << problem.toStdString() << '\n';
                return;
            }
        }
        ready = true;
    }
};

DesktopFixture& desktop() {
    static DesktopFixture value;
    return value;
}

// The same events from the desktop's calendar service: every refresh asks the service for the
// window's events of each calendar and expands them as the folder's are.
void BM_DesktopServiceRefresh(benchmark::State& state) {
    if (!desktop().ready) {
        state.SkipWithError("evolution-data-server is not installed or did not start");
        return;
    }
    const Date now = Date::fromQDateTime(kNow);
    CalendarStore store(
        std::make_shared<EventKitCalendarProvider>(
            std::make_shared<EvolutionEventStore>(
                EvolutionEventStore::Options{.callTimeout = std::chrono::milliseconds(30'000),
                                             .connectTimeout = std::chrono::milliseconds(5'000),
                                             .addressesFolder = fixture().folder}),
            scheduler()),
        [now] { return now; }, scheduler(), 2, 604'800, 7'200);
    refreshOnce(store);
    for (auto _ : state) {
        refreshOnce(store);
        if (store.snapshot().lastError) {
            state.SkipWithError(store.snapshot().lastError->message.toStdString().c_str());
        }
    }
    state.counters["events"] = static_cast<double>(store.snapshot().events.size());
}
BENCHMARK(BM_DesktopServiceRefresh)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
#endif

// A daily meeting since 2010, each of its occurrences in 2026 moved to the afternoon.
QByteArray movedEveryDay() {
    QByteArray components = "BEGIN:VEVENT\r\nUID:daily@bench.example\r\n"
                            "DTSTAMP:20100101T000000Z\r\n"
                            "DTSTART;TZID=Europe/Istanbul:20100104T090000\r\n"
                            "DTEND;TZID=Europe/Istanbul:20100104T093000\r\n"
                            "RRULE:FREQ=DAILY;COUNT=7000\r\nSUMMARY:Günlük\r\nEND:VEVENT\r\n";
    for (QDate day(2026, 1, 1); day.year() == 2026; day = day.addDays(1)) {
        const QByteArray date = day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        components += "BEGIN:VEVENT\r\nUID:daily@bench.example\r\nDTSTAMP:20100101T000000Z\r\n"
                      "RECURRENCE-ID;TZID=Europe/Istanbul:" +
                      date + "T090000\r\nDTSTART;TZID=Europe/Istanbul:" + date +
                      "T140000\r\nDTEND;TZID=Europe/Istanbul:" + date +
                      "T143000\r\nSUMMARY:Günlük (öğleden sonra)\r\nEND:VEVENT\r\n";
    }
    return wrap(components);
}

// The year's events of that series from the folder store, the file new to the store each time.
void BM_MovedEveryDayRead(benchmark::State& state) {
    QTemporaryDir home;
    const QString folder = home.path() + QStringLiteral("/Calendars");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/daily.ics");
    writeFile(file, movedEveryDay());
    ICalendarEventStore store(folder, scheduler());
    const QSet<QString> calendars{QStringLiteral("daily.ics")};
    const auto year = [](int value) {
        return Date::fromQDateTime(QDateTime(QDate(value, 1, 1), QTime(0, 0), QTimeZone::utc()));
    };
    long stamp = 0;
    qsizetype events = 0;
    qsizetype problems = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const timespec times[2] = {{0, UTIME_OMIT}, {1'800'000'000 + ++stamp, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
        state.ResumeTiming();
        const auto result = store.events(year(2026), year(2027), calendars);
        events = result.events.size();
        problems = result.problems.size();
    }
    // Every move shown, and nothing said to be cut off.
    state.counters["events"] = static_cast<double>(events);
    state.counters["problems"] = static_cast<double>(problems);
}
BENCHMARK(BM_MovedEveryDayRead)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The hostile inputs, as the fuzz target's seeds hold them.
const char* const kHostileInputs[] = {
    "amplify-secondly-for-centuries.ics",
    "amplify-twenty-secondly-for-centuries.ics",
    "amplify-weekly-from-1013.ics",
    // A rule naming every second of the year: libical makes every one of them before the window
    // inside the call that starts the rule there.
    "amplify-every-second-of-the-year.ics",
    // Rules that match rarely or never: libical alone would walk second by second (or month by
    // month) to its next match, for minutes to hours inside one call.
    "never-secondly-on-february-30th.ics",
    "never-hourly-on-the-31st-of-short-months.ics",
    "never-monthly-40th-monday.ics",
    "never-monthly-sixth-monday.ics",
    "rare-secondly-on-february-29th.ics",
    "rare-secondly-on-february-29th-counted.ics",
    "rare-minutely-on-day-366.ics",
    "rare-secondly-at-one-minute-a-day.ics",
};

// The process's resident memory now and at its peak since the last reset, in bytes.
qint64 statusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(static_cast<qsizetype>(std::strlen(field)))
                       .trimmed()
                       .split(' ')
                       .front()
                       .toLongLong() *
                   1024;
        }
    }
    return 0;
}

// Makes the peak resident memory start again from the present one.
void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

// One refresh of a folder with one hostile file and a link back to the folder itself, the file
// new to the store each time.
void BM_HostileRefresh(benchmark::State& state) {
    const char* input = kHostileInputs[state.range(0)];
    state.SetLabel(input);
    QTemporaryDir home;
    const QString folder = home.path() + QStringLiteral("/Calendars");
    QDir().mkpath(folder);
    const QString corpus = QStringLiteral(ORVEL_SOURCE_DIR "/Tests/Fuzz/corpus/icalendar/");
    const QString file = folder + QStringLiteral("/hostile.ics");
    if (!QFile::copy(corpus + QString::fromLatin1(input), file) ||
        !QFile::link(QStringLiteral("."), folder + QStringLiteral("/loop"))) {
        state.SkipWithError("cannot set up the hostile folder");
        return;
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const Date now = Date::fromQDateTime(kNow);
    CalendarStore store(
        std::make_shared<EventKitCalendarProvider>(
            std::make_shared<ICalendarEventStore>(folder, scheduler()), scheduler()),
        [now] { return now; }, scheduler(), 2, 604'800, 7'200);
    qint64 peak = 0;
    long stamp = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const timespec times[2] = {{0, UTIME_OMIT}, {1'800'000'000 + ++stamp, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
        const qint64 before = statusBytes("VmRSS:");
        resetPeakMemory();
        state.ResumeTiming();
        refreshOnce(store);
        state.PauseTiming();
        peak = std::max(peak, statusBytes("VmHWM:") - before);
        state.ResumeTiming();
    }
    state.counters["events"] = static_cast<double>(store.snapshot().events.size());
    state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}
BENCHMARK(BM_HostileRefresh)
    ->DenseRange(0, std::size(kHostileInputs) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Prints the runs as usual, then the refreshes against the bare parse, by elapsed time and by
// the CPU time of the whole process (the reads run on the source's worker thread; on a busy
// machine the CPU time is the steadier measure).
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The median of the repetitions when there are several, the one run otherwise.
        for (const auto& run : runs) {
            const std::string name = run.run_name.function_name;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !m_medians.contains(name))) {
                m_times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
                if (median) {
                    m_medians.insert(name);
                }
            }
            if (name == "BM_MovedEveryDayRead" && run.run_type == Run::RT_Iteration) {
                const auto counter = [&run](const char* key) {
                    const auto found = run.counters.find(key);
                    return found == run.counters.end() ? 0.0 : found->second.value;
                };
                m_movedEvents = counter("events");
                m_movedProblems = counter("problems");
            }
            if (name == "BM_HostileRefresh" && run.run_type == Run::RT_Iteration) {
                // The worst of the repetitions: the bar holds for every refresh.
                auto& worst = m_hostile[run.report_label];
                const auto peak = run.counters.find("peak_MB");
                worst = {
                    std::max(worst.seconds,
                             run.real_accumulated_time / static_cast<double>(run.iterations)),
                    std::max(worst.peakMB, peak == run.counters.end() ? 0.0 : peak->second.value),
                    run.counters.contains("events") ? run.counters.at("events").value : 0};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* reference : {"BM_BareLibicalParse", "BM_BareLibicalParseOnWorker"}) {
            const auto parse = m_times.find(reference);
            if (parse == m_times.end()) {
                continue;
            }
            for (const char* name : {"BM_ColdRefresh", "BM_WarmRefresh"}) {
                const auto refresh = m_times.find(name);
                if (refresh != m_times.end()) {
                    GetOutputStream() << name << " / " << reference << ": elapsed "
                                      << refresh->second.first / parse->second.first << ", CPU "
                                      << refresh->second.second / parse->second.second << '\n';
                }
            }
        }
        GetOutputStream() << "(bar: the cold refresh at most 1.5 times the bare parse)\n";
        const auto folder = m_times.find("BM_ColdRefresh");
        const auto desktop = m_times.find("BM_DesktopServiceRefresh");
        if (folder != m_times.end() && desktop != m_times.end()) {
            GetOutputStream() << "BM_DesktopServiceRefresh / BM_ColdRefresh: elapsed "
                              << desktop->second.first / folder->second.first << ", CPU "
                              << desktop->second.second / folder->second.second
                              << "\n(bar: the desktop refresh at most 2 times the folder's)\n";
        }
        if (const auto moved = m_times.find("BM_MovedEveryDayRead"); moved != m_times.end()) {
            // In the benchmark's unit, milliseconds.
            const bool met =
                moved->second.first < 100 && m_movedEvents == 365 && m_movedProblems == 0;
            GetOutputStream() << "BM_MovedEveryDayRead: elapsed " << moved->second.first
                              << " ms, CPU " << moved->second.second << " ms, " << m_movedEvents
                              << " events, " << m_movedProblems << " problems"
                              << (met ? "" : "  OVER THE BAR")
                              << "\n(bar: a year of 365 moves on a series from 2010, all shown, "
                                 "under 100 ms)\n";
        }
        for (const auto& [input, worst] : m_hostile) {
            GetOutputStream() << "hostile " << input << ": " << worst.events
                              << " events, slowest refresh " << worst.seconds * 1000 << " ms, peak "
                              << worst.peakMB << " MB"
                              << (worst.seconds < 0.5 && worst.peakMB < 100 ? "" : "  OVER THE BAR")
                              << '\n';
        }
        if (!m_hostile.empty()) {
            GetOutputStream() << "(bar: each hostile refresh under 0.5 s and 100 MB)\n";
        }
    }

private:
    struct Worst {
        double seconds = 0;
        double peakMB = 0;
        double events = 0;
    };
    std::map<std::string, std::pair<double, double>> m_times;
    std::set<std::string> m_medians;
    double m_movedEvents = 0;
    double m_movedProblems = 0;
    std::map<std::string, Worst> m_hostile;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv); // the folder watch needs an event dispatcher
    // The hostile refreshes report their files on every refresh.
    qputenv("QT_LOGGING_RULES",
            "com.qelvoran.Orvel.*.debug=false;com.qelvoran.Orvel.calendarstore.warning=false");
    qputenv("EMAIL", "me@example.com");
    // Repeated and interleaved by default, so that a burst of load on a shared machine does not
    // fall on one benchmark only; the ratios use the medians.
    std::vector<char*> arguments(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    const auto given = [&](const char* prefix) {
        return std::any_of(arguments.begin() + 1, arguments.end(), [prefix](const char* argument) {
            return std::string_view(argument).starts_with(prefix);
        });
    };
    if (!given("--benchmark_repetitions")) {
        arguments.push_back(repetitions.data());
    }
    if (!given("--benchmark_enable_random_interleaving")) {
        arguments.push_back(interleaving.data());
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    (void)fixture();
#ifdef ORVEL_BENCH_DESKTOP_SERVICE
    (void)desktop();
#endif
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
