#pragma once

#include "ClipboardKit/ClipModel.h"
#include "ClipboardKit/ClipboardPruning.h"
#include "ClipboardKit/ClipboardStore.h"
#include "ClipboardKit/ClipboardStoreLane.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class Pasteboard;
class PasteboardReader;

// The application a copy came from, as known when the copy was announced.
struct ClipSource {
    std::optional<QString> bundleID;
    std::optional<QString> name;
};
// Told who made the copy; none when nothing tells which application.
using ClipSourceAnswer = std::function<void(std::optional<ClipSource>)>;
// Asks who made the copy now on the pasteboard; the answer comes once, on the interface thread,
// at once or when the desktop has answered.
using ClipSourceQuery = std::function<void(ClipSourceAnswer)>;

// Records the clipboard history: while it watches, it reads each copy the pasteboard announces
// and, where the pasteboard may leave copies unannounced, polls it every 2 s for them, and records
// each new copy the capture decision accepts into the store. Interface thread only; the reads and
// the store's work run off it, so recording never holds the interface up.
//
// A copy is read through the `reader` on the read lane, up to the capture decision, and the clip
// recorded on the store's thread; what was recorded comes back as recorded(). A newer copy
// arriving while an older one is read wins: the older read stops and nothing of it is recorded.
// A copy whose first read gives nothing is read once more at the next poll (2 s later where
// nothing polls); the change count
// keeps a copy seen by both an announcement and a poll from being recorded twice. Every change
// the pasteboard counted was made after the launch; the copy found when it began counting is
// recorded only when the reader shows it was made after the launch too.
//
// The store lives on one thread of its own (lane()), opened there by its first job and used there
// only, over one connection; the history's reads and the user's changes go through lane() too,
// in order with the recording.
class ClipboardRecorder final : public QObject {
    Q_OBJECT

public:
    static constexpr TimeInterval pollInterval = 2.0;
    static constexpr TimeInterval pollTolerance = 0.5;

    // `reader` reads each copy on `readLane` (a serial lane of the pool when empty); the store
    // `openStore` opens lives on `storeThread` (a thread of its own when empty; tests pass one that
    // runs each job at once, on their thread). `copySource` is asked who copied as each copy is
    // announced, and at a poll for one that was not; the copy is read once it has answered.
    ClipboardRecorder(ClipboardStoreOpening openStore, Pasteboard& pasteboard,
                      std::shared_ptr<PasteboardReader> reader, Scheduler& scheduler,
                      std::function<Date()> now, ClipSourceQuery copySource,
                      BackgroundExecutor readLane = {}, BackgroundExecutor storeThread = {},
                      QObject* parent = nullptr);
    ~ClipboardRecorder() override;
    ClipboardRecorder(const ClipboardRecorder&) = delete;
    ClipboardRecorder& operator=(const ClipboardRecorder&) = delete;

    // Starts watching. The first start records the copy there now when it is new (see above);
    // a later one drops what was copied while the recorder did not watch.
    void start();
    // Stops watching; a read under way stops, and what it read is not recorded.
    void stop();
    [[nodiscard]] bool isWatching() const { return m_isWatching; }
    // Whether a look at the pasteboard is due (the poll, or the second read of a copy whose first
    // read gave nothing): a pasteboard that announces every copy is otherwise never looked at.
    [[nodiscard]] bool hasLookScheduled() const { return m_pollTask.isPending(); }
    // Whether a copy is being read (its result not yet back).
    [[nodiscard]] bool isReading() const { return m_readingChangeCount >= 0; }

    // One capture step (what each poll runs): starts reading a copy not yet read.
    void capture();

    // Desktop entry ids whose copies are not recorded; takes effect at the next capture step.
    void setExcludedBundleIDs(const QSet<QString>& ids) { m_excludedBundleIDs = ids; }
    [[nodiscard]] const QSet<QString>& excludedBundleIDs() const { return m_excludedBundleIDs; }
    // While paused, copies are read but not recorded.
    void setPaused(bool paused) { m_isPaused = paused; }
    [[nodiscard]] bool isPaused() const { return m_isPaused; }
    // The history's size limit, applied from the next recorded copy. A copy of more bytes than
    // one clip may bring (ClipboardBudget::maximumClipBytes) is read no further than that and
    // not recorded.
    void setBudget(const ClipboardBudget& budget);

    // The store's thread, for the history's reads and the user's changes.
    [[nodiscard]] ClipboardStoreLane& lane() { return *m_lane; }
    // Why the store could not be opened (copies are then passed over unread); none while it
    // could be, or before the lane has tried.
    [[nodiscard]] const std::optional<QString>& unavailableReason() const { return m_unavailable; }
    [[nodiscard]] bool isStoreUnavailable() const { return m_unavailable.has_value(); }
    // Where the clip's payload file is, once the store is open (the path only: no database is
    // read); none without a payload or a store.
    [[nodiscard]] std::optional<QString> payloadPath(const ClipItem& clip) const;

signals:
    // A copy was recorded (or could not be saved), with what the budget then removed.
    void recorded(const ClipboardInsertion& insertion);
    // The store could not be opened: said once.
    void storeUnavailable();
    // A copy was passed over unrecorded, being more than one clip may bring: said once per copy.
    void passedOverTooLarge();

private:
    struct CapturedCopy;

    [[nodiscard]] static CapturedCopy readCopy(PasteboardReader& reader,
                                               std::function<bool()> isWanted,
                                               const std::optional<ClipSource>& source,
                                               const QSet<QString>& excludedBundleIDs,
                                               bool isPaused, bool foundAtStart);
    // Asks who made the copy of change `count`; a capture waiting for the answer goes on then.
    void askSource(qint64 count);
    void schedulePoll();
    // Where nothing polls: one look after a poll period, for a copy whose first read gave nothing.
    void scheduleSecondRead();
    void finishCapture(qint64 count, CapturedCopy copy);
    void followOpening(
        const std::expected<std::shared_ptr<ClipboardStore>, ClipboardStoreError>& opened);

    Pasteboard& m_pasteboard;
    std::shared_ptr<PasteboardReader> m_reader;
    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    ClipSourceQuery m_copySource;
    QSet<QString> m_excludedBundleIDs;
    bool m_isPaused = false;
    std::optional<QString> m_unavailable;
    // The store's payload folder once the lane has opened it. The store itself stays with its
    // thread, and goes there.
    std::optional<QString> m_payloadDirectory;
    // The change count of the last copy handled (recorded or passed over); none yet at first,
    // so that the copy found when the pasteboard began counting (count 0) is judged too.
    qint64 m_lastChangeCount = -1;
    // The change count of the copy being read; -1 while none is.
    qint64 m_readingChangeCount = -1;
    // The copy the reads are for, shared with the read lane: a read for another one stops.
    std::shared_ptr<std::atomic<qint64>> m_wantedChangeCount =
        std::make_shared<std::atomic<qint64>>(-1);
    bool m_hasStarted = false;
    bool m_isWatching = false;
    // Who made the copy the source was last asked for, with that copy's count; pending until
    // the answer is in.
    std::optional<ClipSource> m_sourceAtChange;
    qint64 m_sourceAtChangeCount = -1;
    bool m_isSourcePending = false;
    // The change whose capture waits for its source; -1 while none does.
    qint64 m_waitingForSource = -1;
    // The change whose first reading gave nothing; the next poll reads it once more.
    qint64 m_unreadChangeCount = -1;
    TaskHandle m_pollTask;
    std::unique_ptr<ClipboardStoreLane> m_lane;
    // Last, so that it goes first: no read comes back to a recorder being destroyed.
    BackgroundRunner m_reads;
};

} // namespace orvel
