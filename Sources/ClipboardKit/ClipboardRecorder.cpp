#include "ClipboardKit/ClipboardRecorder.h"

#include "ClipboardKit/CaptureDecision.h"
#include "ClipboardKit/PastePayload.h"
#include "ClipboardKit/PasteboardReading.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "Platform/Pasteboard/Pasteboard.h"
#include "Platform/Pasteboard/PasteboardReader.h"

#include <QDir>
#include <QUuid>

namespace orvel {

// What the read lane learnt of one copy: everything up to the capture decision, so that the
// interface thread is left only handing the clip to the store's thread.
struct ClipboardRecorder::CapturedCopy {
    // The copy was already there when the pasteboard began counting, and nothing shows it was
    // made after the launch: it is not a copy of this session.
    bool predatesLaunch = false;
    // The read was of the copy found when the pasteboard began counting.
    bool foundAtStart = false;
    QStringList types;
    std::optional<PasteboardReadFailure> failure;
    PasteboardReading reading;
    std::optional<ClipboardCaptureDecision> decision;
    std::optional<QString> inlineText;
};

ClipboardRecorder::ClipboardRecorder(ClipboardStoreOpening openStore, Pasteboard& pasteboard,
                                     std::shared_ptr<PasteboardReader> reader, Scheduler& scheduler,
                                     std::function<Date()> now, ClipSourceQuery copySource,
                                     BackgroundExecutor readLane, BackgroundExecutor storeThread,
                                     QObject* parent)
    : QObject(parent)
    , m_pasteboard(pasteboard)
    , m_reader(std::move(reader))
    , m_scheduler(scheduler)
    , m_now(std::move(now))
    , m_copySource(std::move(copySource))
    , m_lane(std::make_unique<ClipboardStoreLane>(
          std::move(openStore),
          [this](
              const std::expected<std::shared_ptr<ClipboardStore>, ClipboardStoreError>& opened) {
              followOpening(opened);
          },
          scheduler, std::move(storeThread)))
    // One read at a time: a read that stops for a newer copy lets the newer one through.
    , m_reads(scheduler, readLane ? std::move(readLane) : serialBackgroundExecutor()) {
    assertInterfaceThread();
    // A copy the history could not keep is not read whole: it is passed over at the limit.
    m_reader->setByteLimit(ClipboardBudget::defaultBudget().maximumClipBytes());
    // The clipboard's owner is taken as the copy is announced: by the next poll another
    // application may hold it, possibly one whose copies are not excluded.
    // Each announced copy is read at once, so copies closer together than the poll period are
    // all recorded; the poll remains for desktops that announce nothing, and the change count
    // keeps a copy seen by both from being recorded twice.
    connect(&m_pasteboard, &Pasteboard::changed, this, [this] {
        if (!isWatching()) {
            return;
        }
        askSource(m_pasteboard.changeCount());
        capture();
    });
}

void ClipboardRecorder::askSource(qint64 count) {
    m_sourceAtChangeCount = count;
    m_sourceAtChange.reset();
    if (!m_copySource) {
        m_isSourcePending = false;
        return;
    }
    m_isSourcePending = true;
    QPointer<ClipboardRecorder> self(this);
    m_copySource([self, count](std::optional<ClipSource> source) {
        if (!self || self->m_sourceAtChangeCount != count || !self->m_isSourcePending) {
            return;
        }
        self->m_sourceAtChange = std::move(source);
        self->m_isSourcePending = false;
        if (self->m_waitingForSource == count) {
            self->m_waitingForSource = -1;
            if (self->m_isWatching) {
                self->capture();
            }
        }
    });
}

ClipboardRecorder::~ClipboardRecorder() = default;

void ClipboardRecorder::followOpening(
    const std::expected<std::shared_ptr<ClipboardStore>, ClipboardStoreError>& opened) {
    if (opened) {
        m_payloadDirectory = (*opened)->payloadDirectory();
        return;
    }
    m_unavailable = opened.error().message;
    emit storeUnavailable();
}

std::optional<QString> ClipboardRecorder::payloadPath(const ClipItem& clip) const {
    if (!m_payloadDirectory || !clip.payloadFile || !isStorePayloadName(*clip.payloadFile)) {
        return std::nullopt;
    }
    return QDir(*m_payloadDirectory).filePath(*clip.payloadFile);
}

void ClipboardRecorder::setBudget(const ClipboardBudget& budget) {
    assertInterfaceThread();
    m_reader->setByteLimit(budget.maximumClipBytes());
    m_lane->run([budget](ClipboardStore& store) { store.setBudget(budget); });
}

void ClipboardRecorder::start() {
    assertInterfaceThread();
    // Every change the pasteboard counted was made after the launch: the application begins
    // counting before it can see any copy, and starts recording later. So the first start
    // records the copy there now, unless it is the one found when counting began that nothing
    // shows to be newer than the launch. Started again later, what was copied meanwhile is
    // dropped.
    const bool first = !m_hasStarted;
    if (!first) {
        m_lastChangeCount = m_pasteboard.changeCount();
    }
    m_hasStarted = true;
    m_isWatching = true;
    m_pollTask.cancel();
    m_pollTask = TaskHandle();
    // A pasteboard that announces every copy needs no look between copies: the process then
    // sleeps until one is made.
    if (!m_pasteboard.announcesEveryCopy()) {
        schedulePoll();
    }
    if (first) {
        capture();
    }
}

void ClipboardRecorder::stop() {
    assertInterfaceThread();
    m_isWatching = false;
    m_pollTask.cancel();
    m_pollTask = TaskHandle();
    // A read under way stops, and what it read is not recorded.
    m_reads.supersede();
    m_wantedChangeCount->store(-1);
    m_readingChangeCount = -1;
    m_waitingForSource = -1;
}

void ClipboardRecorder::schedulePoll() {
    m_pollTask = m_scheduler.schedule(pollInterval, pollTolerance, [this] {
        capture();
        schedulePoll();
    });
}

void ClipboardRecorder::scheduleSecondRead() {
    if (m_pollTask.isPending()) {
        return; // the next poll reads it
    }
    m_pollTask = m_scheduler.schedule(pollInterval, pollTolerance, [this] {
        m_pollTask = TaskHandle();
        capture();
    });
}

void ClipboardRecorder::capture() {
    assertInterfaceThread();
    const qint64 count = m_pasteboard.changeCount();
    if (count == m_lastChangeCount || count == m_readingChangeCount) {
        return;
    }
    if (isStoreUnavailable()) {
        // Nothing read could be kept.
        m_lastChangeCount = count;
        return;
    }
    // The source as the desktop tells it when the copy is seen: the copy waits for the answer
    // (an excluded application's copy is never recorded), and a copy whose source stays unknown
    // is held to the privacy markers alone.
    if (m_sourceAtChangeCount != count) {
        askSource(count);
    }
    if (m_isSourcePending) {
        m_waitingForSource = count;
        return;
    }
    m_readingChangeCount = count;
    m_wantedChangeCount->store(count);
    std::optional<ClipSource> source = m_sourceAtChange;
    // No change counted yet: the copy is the one found when the pasteboard began counting.
    const bool found = count == 0;
    m_reads.run(
        [reader = m_reader, wanted = m_wantedChangeCount, count, source = std::move(source),
         excluded = m_excludedBundleIDs, paused = m_isPaused, found] {
            return readCopy(
                *reader, [wanted, count] { return wanted->load() == count; }, source, excluded,
                paused, found);
        },
        [this, count](CapturedCopy copy) { finishCapture(count, std::move(copy)); });
}

ClipboardRecorder::CapturedCopy ClipboardRecorder::readCopy(PasteboardReader& reader,
                                                            std::function<bool()> isWanted,
                                                            const std::optional<ClipSource>& source,
                                                            const QSet<QString>& excludedBundleIDs,
                                                            bool isPaused, bool foundAtStart) {
    CapturedCopy copy;
    copy.foundAtStart = foundAtStart;
    const std::unique_ptr<PasteboardCopyRead> read = reader.read(std::move(isWanted));
    copy.types = read->types();
    if (foundAtStart && !copy.types.isEmpty() && !read->wasCopiedSinceLaunch()) {
        copy.predatesLaunch = true;
        copy.failure = read->finish();
        return copy;
    }
    // Our own paste is in the history already: its list of types is all that is read.
    const bool readsFurther =
        !copy.types.isEmpty() && !copy.types.contains(ClipboardOwnCopy::mimeType);
    if (readsFurther) {
        // One read gives both the snapshot and the image bytes, so a copy made between two
        // reads can never attach another image to this clip.
        copy.reading = readPasteboard(*read, source ? source->bundleID : std::nullopt,
                                      source ? source->name : std::nullopt);
    }
    copy.failure = read->finish();
    if (readsFurther && !copy.failure) {
        copy.decision = captureDecision(copy.reading.snapshot, excludedBundleIDs, isPaused);
        if (copy.decision->isCapture) {
            copy.inlineText = clipboardInlineText(copy.decision->kind, copy.reading.snapshot);
        }
    }
    return copy;
}

void ClipboardRecorder::finishCapture(qint64 count, CapturedCopy copy) {
    if (m_readingChangeCount == count) {
        m_readingChangeCount = -1;
    }
    // Not a copy of this session, or nothing at all there when counting began.
    if ((copy.predatesLaunch || (copy.foundAtStart && copy.types.isEmpty())) && !copy.failure) {
        m_lastChangeCount = count;
        return;
    }
    if (copy.failure == PasteboardReadFailure::superseded) {
        // A newer copy took the pasteboard; its own read records it.
        return;
    }
    if (copy.failure == PasteboardReadFailure::tooLarge) {
        // More than one copy may bring: its read stopped there, and it is not read again.
        m_lastChangeCount = count;
        qCInfo(lcClipboard).noquote()
            << QStringLiteral("kopya bir klibin sınırından büyük, kaydedilmedi");
        emit passedOverTooLarge();
        return;
    }
    if (copy.failure == PasteboardReadFailure::alreadyRead) {
        // An earlier change's read found this copy already there and recorded it.
        m_lastChangeCount = count;
        return;
    }
    // A busy owner may not answer the first request for the copy's formats in time; the copy is
    // then read once more at the next poll instead of being lost.
    if ((copy.failure || copy.types.isEmpty()) && m_unreadChangeCount != count) {
        m_unreadChangeCount = count;
        if (m_isWatching) {
            scheduleSecondRead();
        }
        return;
    }
    m_lastChangeCount = count;
    if (!copy.decision) {
        return;
    }
    const ClipboardCaptureDecision& decision = *copy.decision;
    if (!decision.isCapture) {
        if (decision.reason.kind == ClipboardSkipReason::Kind::concealed) {
            qCInfo(lcClipboard).noquote() << QStringLiteral("gizli içerik atlandı");
        }
        return;
    }
    ClipItem clip;
    clip.id = QUuid::createUuid();
    clip.kind = decision.kind;
    clip.preview = decision.preview;
    clip.inlineText = std::move(copy.inlineText);
    clip.sourceBundleID = copy.reading.snapshot.frontmostBundleID;
    clip.sourceAppName = copy.reading.snapshot.frontmostAppName;
    clip.copiedAt = m_now();
    std::optional<QByteArray> payload;
    if (decision.kind == ClipKind::image) {
        payload = std::move(copy.reading.imageData);
    }
    // Saved on the store's thread; the history follows when it is.
    m_lane->run([clip, payload](ClipboardStore& store) { return store.record(clip, payload); },
                [this](const ClipboardInsertion& insertion) { emit recorded(insertion); });
}

} // namespace orvel
