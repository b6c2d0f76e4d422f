// detectLinks over a 64 KiB HTML notes body, measured against one QRegularExpression scan of
// the same body for "https?://" in the same run. The goal: at most three times the scan.
#include "MeetingLinks/LinkDetection.h"
#include "OrvelCore/MeetingEvent.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>

#include <cstdio>
#include <map>
#include <string>

namespace {

// An invitation as calendar services write it: a Teams block, a Google Calendar footer with
// search redirects, prose with plain links, a forwarded plain-text Teams block with its addresses
// in angle brackets, then agenda paragraphs, repeated to 64 KiB.
QString notesBody() {
    const QString invitation = QStringLiteral(
        "<div style=\"font-family:Segoe UI\"><p>Merhaba ekip,</p><p>Haftalık planlama "
        "toplantımızın "
        "gündemi aşağıda. Lütfen <a "
        "href=\"https://docs.google.com/document/d/1AbCdEf/edit?usp=sharing\">"
        "notlar belgesine</a> önceden göz atın.</p>"
        "<div>________________________________________________________________________________</"
        "div>"
        "<div><b>Microsoft Teams meeting</b></div><div>Join on your computer, mobile app or room "
        "device</div>"
        "<a "
        "href=\"https://teams.microsoft.com/l/meetup-join/19%3ameeting_NjQ1%40thread.v2/"
        "0?context=%7b%22Tid%22%3a%22a1%22%7d\" "
        "target=\"_blank\" rel=\"noreferrer noopener\">Click here to join the meeting</a>"
        "<div>Meeting ID: 123 456 789 012 <br>Passcode: a1B2c3</div>"
        "<div><a href=\"https://www.microsoft.com/en-us/microsoft-teams/download-app\">Download "
        "Teams</a> | "
        "<a href=\"https://www.microsoft.com/microsoft-teams/join-a-meeting\">Join on the "
        "web</a></div>"
        "<div><a href=\"https://aka.ms/JoinTeamsMeeting\">Learn More</a> | "
        "<a "
        "href=\"https://teams.microsoft.com/meetingOptions/"
        "?organizerId=1&amp;tenantId=2&amp;threadId=3\">Meeting options</a></div>"
        "<p>Join with Google Meet: <a "
        "href=\"https://www.google.com/url?q=https://meet.google.com/"
        "abc-defg-hij?hs%3D122&amp;sa=D&amp;source=calendar\">"
        "meet.google.com/abc-defg-hij</a><br>Join by phone: (US) +1 402-555-0164 PIN: "
        "123456789#</p>"
        "<p>Bütçe tablosu için www.example.com/butce adresine, eski kayıtlar için "
        "https://intranet.example.com/wiki/Planlama_(2026) sayfasına bakabilirsiniz.</p>"
        "<pre>Click here to join the meeting&lt;https://teams.microsoft.com/l/meetup-join/"
        "19%3ameeting_MzA2%40thread.v2/0?context=%7b%22Tid%22%3a%22b2%22%7d&gt;\n"
        "Learn More<https://aka.ms/JoinTeamsMeeting> | Meeting "
        "options<https://teams.microsoft.com/meetingOptions/?organizerId=4&tenantId=5></pre>"
        "<ul><li>Geçen sprintin değerlendirmesi &amp; açık konular</li><li>Yol haritası: "
        "&quot;Q3&quot; hedefleri"
        "</li><li>Riskler &lt;özet&gt; ve kararlar</li></ul>"
        "<p style=\"color:#5f6368\">Invitation from Google Calendar. You are receiving this email "
        "because you "
        "are an attendee. <a "
        "href=\"https://calendar.google.com/calendar/event?action=VIEW&amp;eid=XYZ\">"
        "View event</a> · <a "
        "href=\"https://support.google.com/calendar/answer/37135#forwarding\">Learn "
        "more</a></p></div>\n");
    QString body;
    // Whole invitations are appended while the size is under 65,536, so the overshoot stays below
    // one invitation and this reserve covers it without a reallocation.
    body.reserve(64 * 1024 + invitation.size());
    while (body.size() < 64 * 1024) {
        body += invitation;
    }
    // Cuts the body to exactly 65,536 QChars. The last copy can end anywhere, even inside a tag or
    // an address, so the text need not be well-formed HTML at its end.
    body.truncate(64 * 1024);
    return body;
}

// Built on the first call and kept for the rest of the process, so both benchmarks read the very
// same text and the ratio compares equal input.
const QString& body() {
    static const QString text = notesBody();
    return text;
}

void BM_DetectLinks(benchmark::State& state) {
    orvel::MeetingEvent event;
    event.id = QStringLiteral("bench");
    // QString shares its buffer on assignment, so the event holds the same characters that
    // BM_RegexScan searches. Filling the event before the loop keeps its setup out of the timing.
    event.notes = body();
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<orvel::DetectedLink> links = orvel::detectLinks(event);
        found = links.size();
        benchmark::DoNotOptimize(links.constData());
    }
    // A plain counter, not a rate: it shows the number of links from the last iteration. A changed
    // figure tells that the detection now finds something else in the same body, which makes times
    // before and after hard to compare.
    state.counters["links"] = static_cast<double>(found);
    // size() counts UTF-16 units of two bytes each, so one iteration stands for 65,536 * 2 =
    // 131,072 bytes.
    state.SetBytesProcessed(state.iterations() * body().size() * 2);
}
BENCHMARK(BM_DetectLinks)->Unit(benchmark::kMicrosecond)->Repetitions(7);

void BM_RegexScan(benchmark::State& state) {
    // Static, so that the seven repetitions share one compiled pattern. optimize() compiles it at
    // once; without it that work would fall into the first timed match.
    static const QRegularExpression pattern = [] {
        QRegularExpression compiled(QStringLiteral("https?://"));
        compiled.optimize();
        return compiled;
    }();
    qsizetype matches = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the counter reports the matches of one scan and not a sum
        // over all iterations.
        matches = 0;
        // The iterator finds matches as it advances, so the loop has to run to its end for the
        // scan to cover the whole body.
        QRegularExpressionMatchIterator iterator = pattern.globalMatch(body());
        while (iterator.hasNext()) {
            benchmark::DoNotOptimize(iterator.next().capturedStart());
            ++matches;
        }
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetBytesProcessed(state.iterations() * body().size() * 2);
}
BENCHMARK(BM_RegexScan)->Unit(benchmark::kMicrosecond)->Repetitions(7);

// Prints the ratio of the two after the usual report, from the fastest repetition of each: on a
// busy machine the minimum is the time least disturbed by others.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Repetitions also produce aggregate rows such as mean and standard deviation. Those
            // are skipped here, since a small deviation would otherwise pass for the fastest time.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                // The bare function name, without the repetition suffix of the full run name,
                // which is why main can look the times up by "BM_DetectLinks" and "BM_RegexScan".
                const std::string name = run.run_name.function_name;
                // Time per iteration in the benchmark's own unit. Both benchmarks are registered
                // in microseconds; giving only one of them another unit would skew the ratio by
                // that factor.
                const double time = run.GetAdjustedRealTime();
                const auto known = times.find(name);
                // Keeps the minimum: repetitions of 310, 298 and 305 leave 298.
                if (known == times.end() || time < known->second) {
                    times[name] = time;
                }
            }
        }
        // The base class prints the table; without this call only the ratio would appear.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto detect = reporter.times.find("BM_DetectLinks");
    const auto scan = reporter.times.find("BM_RegexScan");
    // A benchmark filter on the command line can leave one of the two out, and then there is no
    // ratio to print. The last test keeps the division from a zero time.
    if (detect != reporter.times.end() && scan != reporter.times.end() && scan->second > 0) {
        const double ratio = detect->second / scan->second;
        std::printf("detectLinks / regex scan: %.2f (goal: at most 3)\n", ratio);
    }
    benchmark::Shutdown();
    // The ratio is only printed. A result above the goal does not change the exit code.
    return 0;
}
