/*
 * Measures how late a 10 ms timer runs on the interface thread and captures that thread's stack
 * while it is blocked. beat() records the lateness and publishes its time in m_lastBeat; watch(),
 * on its own thread, compares that time with the clock and, once a beat is overdue, signals the
 * interface thread, whose handler fills sampleFrames. Samples carry the time of the beat they
 * followed, so beat() attaches them only to the stall they belong to. finish() stops both sides
 * before the results are written.
 */
#include "App/StallRecorder.h"

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvel {

namespace {

using namespace std::chrono_literals;

// The interface thread's stack, taken by a signal handler on that thread while the watchdog
// waits for it. One recorder per process, so one set of these.
constexpr int maxFrames = 48;
// The watchdog moves this from 0 to 1, the handler from 1 to 2, and the watchdog back to 0 after
// reading. The release store of 2 publishes sampleFrames and sampleDepth, so these need no
// stronger ordering of their own.
std::atomic<int> sampleState{0}; // 0 idle, 1 asked, 2 taken
void* sampleFrames[maxFrames];
std::atomic<int> sampleDepth{0};

// A function because SIGRTMAX is a run-time value in glibc, not a constant.
int sampleSignal() {
    return SIGRTMAX - 3;
}

void takeSample(int) {
    // The handler can interrupt code that is about to read errno, so the value must survive the
    // calls made here.
    const int saved = errno;
    if (sampleState.load(std::memory_order_acquire) == 1) {
        sampleDepth.store(::backtrace(sampleFrames, maxFrames), std::memory_order_relaxed);
        sampleState.store(2, std::memory_order_release);
    }
    errno = saved;
}

std::int64_t nanoseconds(std::chrono::steady_clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

// Keeps fractions: 1500 microseconds give 1.5.
StallRecorder::Milliseconds milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Nearest rank: the smallest sample with at least `fraction` of all samples at or below it.
StallRecorder::Milliseconds percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) {
        return 0;
    }
    // Ten sorted samples at 0.50 give rank 5, index 4; at 0.99 the product 9.9 rounds up to rank
    // 10, index 9. The small subtraction keeps a product that floating point left just above a
    // whole number from moving to the next rank. The clamp covers a fraction of 0, whose rank
    // would be 0.
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * double(sorted.size()) - 1e-9));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

} // namespace

// Must run on the thread to be measured, whose kernel thread id is stored here as the target of
// the signals. m_started is declared before m_due, so the first deadline can be computed from it.
StallRecorder::StallRecorder(QString reportPath, QObject* parent)
    : QObject(parent)
    , m_reportPath(std::move(reportPath))
    , m_timer(new QTimer(this))
    , m_started(Clock::now())
    , m_due(m_started + beatInterval)
    , m_interfaceThread(static_cast<long>(::syscall(SYS_gettid))) {
    // The first backtrace loads the unwinder; inside the signal handler it must not.
    void* warm[2];
    ::backtrace(warm, 2);
    struct sigaction action {};
    action.sa_handler = takeSample;
    // Lets system calls that support it resume after the signal instead of failing with EINTR in
    // code that knows nothing of the sampling.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(sampleSignal(), &action, nullptr);

    // Set before the watchdog starts: with the initial 0 the first beat would look overdue by the
    // clock's whole running time.
    m_lastBeat.store(nanoseconds(m_started));
    m_timer->setTimerType(Qt::PreciseTimer);
    // beat() starts the timer again itself, after it has set the next deadline.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &StallRecorder::beat);
    m_timer->start(beatInterval);
    m_watchdog = std::jthread([this](const std::stop_token& stop) { watch(stop); });
}

StallRecorder::~StallRecorder() {
    finish();
}

std::unique_ptr<StallRecorder> StallRecorder::fromEnvironment() {
    const QString path = qEnvironmentVariable("ORVEL_STALL_PROBE");
    // Unset and empty are treated alike: no recorder, hence no timer, thread or signal handler.
    if (path.isEmpty()) {
        return nullptr;
    }
    return std::make_unique<StallRecorder>(path);
}

void StallRecorder::beat() {
    const Clock::time_point now = Clock::now();
    // A beat due at 100 ms that runs at 130 ms is 30 ms late; one that runs early counts as 0.
    const Milliseconds lateness = std::max(0.0, milliseconds(now - m_due));
    m_lateness.push_back(lateness);
    if (lateness >= milliseconds(sampledLateness)) {
        Stall stall{lateness, milliseconds(m_due - m_started), {}};
        {
            const std::lock_guard lock(m_samplesLock);
            // m_lastBeat still holds the previous beat's time, the tag watch() gave to samples of
            // this stall. Storing the new time first would make the tags differ and lose the
            // stacks.
            if (m_samplesBeat == m_lastBeat.load()) {
                stall.stacks = std::move(m_samples);
            }
            m_samples.clear();
        }
        keepLongest(m_longest, std::move(stall), keptStalls);
    }
    m_lastBeat.store(nanoseconds(now));
    // The deadline counts from this beat, not from the missed one, so one long stall gives one
    // large lateness instead of a series of late beats.
    m_due = now + beatInterval;
    m_timer->start(beatInterval);
}

void StallRecorder::watch(const std::stop_token& stop) {
    // Sampling begins well before a stall is long enough to be kept, so that its samples show
    // the whole of it rather than its last few milliseconds.
    constexpr auto sampledFrom = 5ms;
    constexpr auto samplePeriod = 5ms;
    constexpr std::size_t samplesPerStall = 8;
    Clock::time_point lastSample;
    while (!stop.stop_requested()) {
        // Also bounds how soon a stop request is seen; a sample in progress can add its wait of up
        // to 250 ms.
        std::this_thread::sleep_for(2ms);
        const std::int64_t beat = m_lastBeat.load();
        const Clock::time_point now = Clock::now();
        // Time since the next beat was due: with the last beat 27 ms ago and an interval of 10 ms,
        // this is 17 ms.
        const auto overdue = std::chrono::nanoseconds(nanoseconds(now) - beat) - beatInterval;
        if (overdue < sampledFrom || now - lastSample < samplePeriod) {
            continue;
        }
        {
            const std::lock_guard lock(m_samplesLock);
            // After eight samples the rest of this stall goes unsampled, which bounds the memory
            // and the interruptions of one very long block.
            if (m_samplesBeat == beat && m_samples.size() >= samplesPerStall) {
                continue;
            }
        }
        lastSample = now;
        // Must precede the signal: a handler that finds 0 takes nothing.
        sampleState.store(1, std::memory_order_release);
        ::syscall(SYS_tgkill, ::getpid(), m_interfaceThread, sampleSignal());
        const Clock::time_point asked = Clock::now();
        // The blocked thread runs the handler when the scheduler next gives it a turn, which on a
        // loaded machine can be well after the signal.
        while (sampleState.load(std::memory_order_acquire) != 2 && Clock::now() - asked < 250ms) {
            std::this_thread::sleep_for(200us);
        }
        if (sampleState.load(std::memory_order_acquire) == 2) {
            const int depth = sampleDepth.load(std::memory_order_relaxed);
            std::vector<std::uintptr_t> stack;
            // The first frames are the handler's own and the signal trampoline.
            for (int frame = 2; frame < depth; ++frame) {
                stack.push_back(reinterpret_cast<std::uintptr_t>(sampleFrames[frame]));
            }
            const std::lock_guard lock(m_samplesLock);
            // A beat that ran meanwhile ended the stall: the sample belongs to none.
            if (m_lastBeat.load() == beat) {
                // Drops leftovers of an earlier overdue beat. They exist because beat() clears the
                // list only for lateness of 25 ms or more, while sampling begins at 5 ms.
                if (m_samplesBeat != beat) {
                    m_samples.clear();
                    m_samplesBeat = beat;
                }
                m_samples.push_back(std::move(stack));
            }
        }
        // Reset after a timeout too, so that a handler starting late finds 0 and leaves the
        // buffers alone.
        sampleState.store(0, std::memory_order_release);
    }
}

// The join comes before the report, so no sampling runs while it is written. m_finished makes the
// destructor's call do nothing after an explicit one. If the file cannot be opened, no report is
// written.
void StallRecorder::finish() {
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_timer->stop();
    m_watchdog.request_stop();
    if (m_watchdog.joinable()) {
        m_watchdog.join();
    }
    QFile file(m_reportPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(report(summary(), m_longest, describeFrame).toUtf8());
    }
}

StallRecorder::Summary StallRecorder::summary() const {
    return summarize(m_lateness, milliseconds(Clock::now() - m_started));
}

StallRecorder::Summary StallRecorder::summarize(std::vector<Milliseconds> lateness,
                                                Milliseconds recorded) {
    // percentile() and back() need ascending order. The list is a copy, so the recorder's own
    // stays in beat order.
    std::ranges::sort(lateness);
    Summary summary;
    summary.count = qsizetype(lateness.size());
    summary.p50 = percentile(lateness, 0.50);
    summary.p99 = percentile(lateness, 0.99);
    summary.max = lateness.empty() ? 0 : lateness.back();
    // Strictly over: a beat exactly 16 ms late is not counted.
    summary.over16 = std::ranges::count_if(lateness, [](double each) { return each > 16; });
    summary.over50 = std::ranges::count_if(lateness, [](double each) { return each > 50; });
    summary.recorded = recorded;
    return summary;
}

void StallRecorder::keepLongest(QList<Stall>& stalls, Stall stall, qsizetype limit) {
    // Inserting before the first shorter stall keeps the list descending, with equal ones in order
    // of arrival. With a limit of 3 and 90, 60, 40 kept, a stall of 50 goes before 40, and 40
    // drops off the end. A stall shorter than all of a full list is added last and removed at
    // once.
    const auto place = std::ranges::find_if(
        stalls, [&](const Stall& kept) { return kept.lateness < stall.lateness; });
    stalls.insert(place - stalls.begin(), std::move(stall));
    while (stalls.size() > limit) {
        stalls.removeLast();
    }
}

QString StallRecorder::report(const Summary& summary, const QList<Stall>& longest,
                              const std::function<QString(std::uintptr_t)>& describe) {
    QString text;
    const auto line = [&](const QString& name, double value) {
        text += name + QStringLiteral(": ") + QString::number(value, 'f', 2) + u'\n';
    };
    text += QStringLiteral("beat: %1 ms\n").arg(beatInterval.count());
    line(QStringLiteral("recorded ms"), summary.recorded);
    text += QStringLiteral("count: %1\n").arg(summary.count);
    line(QStringLiteral("p50 ms"), summary.p50);
    line(QStringLiteral("p99 ms"), summary.p99);
    line(QStringLiteral("max ms"), summary.max);
    text += QStringLiteral("over 16 ms: %1\n").arg(summary.over16);
    text += QStringLiteral("over 50 ms: %1\n").arg(summary.over50);
    for (const Stall& stall : longest) {
        text += QStringLiteral("stall: %1 ms at %2 s\n")
                    .arg(stall.lateness, 0, 'f', 1)
                    .arg(stall.at / 1000.0, 0, 'f', 2);
        int index = 0;
        for (const std::vector<std::uintptr_t>& stack : stall.stacks) {
            text += QStringLiteral("  sample %1\n").arg(++index);
            for (const std::uintptr_t frame : stack) {
                text += QStringLiteral("    ") + describe(frame) + u'\n';
            }
        }
    }
    return text;
}

QString StallRecorder::describeFrame(std::uintptr_t address) {
    // A return address points after its call: one byte back lies inside the calling line.
    const std::uintptr_t inside = address - 1;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(inside), &info) == 0 || info.dli_fname == nullptr) {
        return QStringLiteral("?+0x%1").arg(inside, 0, 16);
    }
    // Subtracting the load address gives an offset that stays the same wherever the file was
    // mapped in this run.
    QString text = QStringLiteral("%1+0x%2")
                       .arg(QString::fromLocal8Bit(info.dli_fname))
                       .arg(inside - reinterpret_cast<std::uintptr_t>(info.dli_fbase), 0, 16);
    if (info.dli_sname != nullptr) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        // Names that are not mangled C++, such as plain C functions, fail to demangle and are
        // shown as they are.
        text +=
            u' ' + QString::fromLocal8Bit(status == 0 && demangled ? demangled : info.dli_sname);
        // The demangler allocates its result with malloc; after a failure this frees null, which
        // does nothing.
        std::free(demangled);
    }
    return text;
}

} // namespace orvel
