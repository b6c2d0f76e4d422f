// Link detection over an event's url, location and notes (detectLinks). The input is the three
// texts separated by NUL bytes ("url\0location\0notes"); an input without a NUL is taken as the
// notes and the location both, with its first line as the url, so that plain text seeds reach
// every source.

#include "Fuzz/FuzzSupport.h"
#include "MeetingLinks/LinkDetection.h"
#include "OrvelCore/MeetingEvent.h"

#include <QUrl>

#include <cstdlib>

using namespace orvel;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView input = fuzz::bytes(data, size);
    MeetingEvent event;
    event.id = QStringLiteral("E1");
    event.title = QStringLiteral("Meeting");
    const qsizetype firstBreak = input.indexOf('\0');
    if (firstBreak < 0) {
        const QString text = QString::fromUtf8(input);
        event.url = QUrl(text.section(QLatin1Char('\n'), 0, 0));
        event.location = text;
        event.notes = text;
    } else {
        const QByteArrayView rest = input.sliced(firstBreak + 1);
        const qsizetype secondBreak = rest.indexOf('\0');
        event.url = QUrl(QString::fromUtf8(input.first(firstBreak)));
        event.location = QString::fromUtf8(secondBreak < 0 ? rest : rest.first(secondBreak));
        if (secondBreak >= 0) {
            event.notes = QString::fromUtf8(rest.sliced(secondBreak + 1));
        }
    }
    const QList<DetectedLink> links = detectLinks(event);
    if (links.size() > maximumLinkCandidatesPerEvent) {
        std::abort(); // more links than the bound on one event's work allows
    }
    for (const DetectedLink& link : links) {
        if (!link.url.isValid() || link.url.isRelative()) {
            std::abort(); // every link found can be opened
        }
        (void)unwrapRedirects(link.url);
    }
    return 0;
}
