// One iCalendar file in the calendars folder, read through the store the app uses
// (ICalendarEventStore): its calendars, the events of a quarter with every repeating
// event expanded, and each event looked up again by its identifier.

#include "Fuzz/FuzzSupport.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/EventStore/ICalendarEventStore.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <libical/ical.h>

#include <cstdlib>

using namespace orvel;

namespace {

QTemporaryDir* folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setUp(argc, argv);
    folder = new QTemporaryDir();
    if (!folder->isValid()) {
        std::abort();
    }
    // No addresses of the user's own from the environment: the same input reads the same way.
    qunsetenv("EMAIL");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = folder->filePath(QStringLiteral("calendar.ics"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
                static_cast<qint64>(size)) {
            std::abort();
        }
    }
    {
        // A store of its own for every input: nothing read before is kept.
        ManualScheduler scheduler;
        ICalendarEventStore store(folder->path(), scheduler);
        QSet<QString> identifiers;
        for (const EventStoreCalendar& calendar : store.calendars()) {
            identifiers.insert(calendar.identifier);
        }
        // A quarter: wider than the look-ahead of the app, narrow enough to keep the runs quick.
        const Date from = Date::fromUnix(1767225600); // 2026-01-01 UTC
        const Date to = Date::fromUnix(1775001600);   // 2026-04-01 UTC
        const EventStoreQueryResult result = store.events(from, to, identifiers);
        int lookups = 0;
        for (const EventStoreEvent& event : result.events) {
            if (event.identifier && ++lookups <= 8) {
                (void)store.event(*event.identifier);
            }
        }
    }
    // libical keeps its temporary strings in a ring it frees only as it wraps around; emptied
    // here, every run frees what it allocates and libFuzzer's leak check stays quiet (it scans
    // the whole heap after every run that does not).
    icalmemory_free_ring();
    return 0;
}
