/*
 * Deletes an item by diagnosing what stands in its way, clearing that, and diagnosing again until
 * it can be removed or a blocker stays. Progress goes out as events: a run opens with a started
 * event and ends with either a finished or a failed one. Work can run directly on the calling
 * thread or be queued on a serial lane, where a pending count shared with the queued jobs tells a
 * waiter when the lane is idle. File system work goes through the shared environment and
 * operations objects, which queued jobs keep alive.
 */
#include "DirarIvezuzIri/DeletionEngine.h"

#include "DirarIvezuzIri/Texts.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Hashing.h"
#include "Platform/FileSystem/PathStandardization.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvel {

namespace {

// Tells the mount point of an image from an item that lies inside it. Both paths are standardised
// first, so that different spellings of one path compare equal.
bool isMountPointItself(const QUrl& url, const MountInfo& mount) {
    return standardizedPath(url.toLocalFile()) == standardizedPath(mount.mountPoint.toLocalFile());
}

} // namespace

QString title(DeletionMode mode) {
    switch (mode) {
    case DeletionMode::trash:
        return localized(textModule, QStringLiteral("Çöp kutusuna at"));
    case DeletionMode::force:
        return localized(textModule, QStringLiteral("Zorla sil"));
    case DeletionMode::secure:
        return localized(textModule, QStringLiteral("Güvenli sil"));
    }
    return {};
}

QString DeletionFailure::message() const {
    if (std::holds_alternative<RefusedSIPProtected>(value)) {
        return localized(
            textModule,
            QStringLiteral("Sistem Bütünlüğü Koruması altında; araç bunu silmeyi reddediyor."));
    }
    if (const auto* notCleared = std::get_if<BlockerNotCleared>(&value)) {
        return localizedFormat(textModule, QStringLiteral("Engel kaldırılamadı: %@"),
                               {notCleared->blocker.shortDescription()});
    }
    if (const auto* fileSystem = std::get_if<FileSystem>(&value)) {
        return fileSystem->text;
    }
    if (const auto* refused = std::get_if<RefusedByHelper>(&value)) {
        return orvel::message(refused->refusal);
    }
    return localized(textModule, QStringLiteral("İptal edildi."));
}

// The event is first built as a started one and its value then replaced in place by the failure.
DeletionEvent DeletionEvent::failed(QUrl url, DeletionFailure failure) {
    DeletionEvent event{std::move(url), Started{}};
    event.value.emplace<Failed>(Failed{std::move(failure)});
    return event;
}

// The index of the alternative goes in first, so failures of different kinds with the same payload
// are still told apart. Kinds without a payload are covered by the index alone.
std::size_t qHash(const DeletionFailure& failure, std::size_t seed) {
    seed = hashing::combine(seed, failure.value.index());
    if (const auto* notCleared = std::get_if<DeletionFailure::BlockerNotCleared>(&failure.value)) {
        seed = hashing::combine(seed, qHash(notCleared->blocker));
    } else if (const auto* fileSystem = std::get_if<DeletionFailure::FileSystem>(&failure.value)) {
        seed = hashing::plain(seed, fileSystem->text);
    } else if (const auto* refused =
                   std::get_if<DeletionFailure::RefusedByHelper>(&failure.value)) {
        seed = hashing::plain(seed, static_cast<int>(refused->refusal));
    }
    return seed;
}

std::size_t qHash(const DeletionEvent& event, std::size_t seed) {
    seed = hashing::plain(seed, event.url);
    seed = hashing::combine(seed, event.value.index());
    if (const auto* blocked = std::get_if<DeletionEvent::Blocked>(&event.value)) {
        seed = hashing::combine(seed, qHash(blocked->blocker));
    } else if (const auto* cleared = std::get_if<DeletionEvent::Cleared>(&event.value)) {
        seed = hashing::combine(seed, qHash(cleared->blocker));
        seed = hashing::plain(seed, static_cast<int>(cleared->remedy));
    } else if (const auto* finished = std::get_if<DeletionEvent::Finished>(&event.value)) {
        seed = hashing::plain(seed, finished->notes.notOverwritten);
    } else if (const auto* progress = std::get_if<DeletionEvent::Progress>(&event.value)) {
        seed = hashing::real(seed, progress->fraction);
    } else if (const auto* failed = std::get_if<DeletionEvent::Failed>(&event.value)) {
        seed = hashing::combine(seed, qHash(failed->failure));
    }
    return seed;
}

DeletionEngine::DeletionEngine(std::shared_ptr<const FileEnvironment> environment,
                               std::shared_ptr<DeletionOperations> operations)
    : m_environment(std::move(environment))
    , m_operations(std::move(operations))
    , m_queue(std::make_shared<Queue>()) {}

DeletionEngine::~DeletionEngine() = default;

void DeletionEngine::deleteItem(const QUrl& url, DeletionMode mode, TerminationPolicy policy,
                                const Emit& report) const {
    report(DeletionEvent::started(url));
    // Clearing one blocker can uncover another, for example a lock behind a process that held the
    // file, so each round diagnoses afresh. The limit keeps a blocker that returns after every
    // remedy from looping forever.
    for (int round = 0; round < maximumRounds; ++round) {
        const auto blocker = diagnose(url, *m_environment);
        if (!blocker) {
            finish(url, mode, report);
            return;
        }
        if (blocker->isFatal()) {
            qCInfo(lcForceDelete, "SIP korumalı yol reddedildi");
            report(DeletionEvent::failed(url, DeletionFailure::refusedSIPProtected()));
            return;
        }
        report(DeletionEvent::blocked(url, *blocker));
        // A blocker that does not prevent removal is reported, but nothing is done to clear it.
        if (!blocker->isBlocking()) {
            finish(url, mode, report);
            return;
        }
        // For an item inside a mounted image the image is not detached, only the removal is tried,
        // and if that fails the mounted image is given as the reason. Only when the item is the
        // mount point itself does the code go on to detach.
        if (const auto* image = blocker->as<DeletionBlocker::MountedImage>();
            image && !isMountPointItself(url, image->mount)) {
            finish(url, mode, report, &*blocker);
            return;
        }
        std::optional<PrivilegedRefusal> refusal;
        const auto remedy = clear(url, *blocker, mode, policy, refusal);
        // The refusal is filled only when the helper was asked and the item is still there.
        // Otherwise the blocker itself is named as the cause.
        if (!remedy) {
            report(DeletionEvent::failed(url, refusal
                                                  ? DeletionFailure::refusedByHelper(*refusal)
                                                  : DeletionFailure::blockerNotCleared(*blocker)));
            return;
        }
        report(DeletionEvent::cleared(url, *blocker, *remedy));
    }
    // The last round ends with a remedy whose effect has not been looked at yet, so one more
    // diagnosis decides. With a limit of n rounds, the diagnosis runs at most n + 1 times.
    const auto remaining = diagnose(url, *m_environment);
    if (!remaining || !remaining->isBlocking()) {
        finish(url, mode, report);
        return;
    }
    report(DeletionEvent::failed(url, DeletionFailure::blockerNotCleared(*remaining)));
}

std::optional<Remedy> DeletionEngine::clear(const QUrl& url, const DeletionBlocker& blocker,
                                            DeletionMode mode, TerminationPolicy policy,
                                            std::optional<PrivilegedRefusal>& refusal) const {
    // The helper removes outright: in the trash and secure modes that would silently turn the
    // run into an irreversible plain delete, so there a blocker that needs it stays standing.
    const bool mayRemovePrivileged = mode == DeletionMode::force;
    const auto outcome = [](bool succeeded, Remedy remedy) {
        return succeeded ? std::optional(remedy) : std::nullopt;
    };
    // The helper may have removed the item although its answer says otherwise (its reply was
    // lost, or it failed after the work was done): an item that is gone is not a failure.
    const auto removedPrivileged = [&] {
        if (!mayRemovePrivileged) {
            return false;
        }
        const PrivilegedRemoval removal = m_operations->removePrivileged(url);
        if (removal.removed || !m_operations->exists(url)) {
            return true;
        }
        refusal = removal.refusal;
        return false;
    };
    if (const auto* inUse = blocker.as<DeletionBlocker::InUse>()) {
        // Stops at the first process that does not end. Those before it stay ended, although the
        // blocker is then reported as not cleared.
        for (const HoldingProcess& process : inUse->processes) {
            if (!m_operations->terminate(process,
                                         terminationStep(process, policy, terminationGrace))) {
                return std::nullopt;
            }
        }
        return Remedy::endedProcesses;
    }
    if (blocker.is<DeletionBlocker::Locked>()) {
        // Unlocking is tried first in every mode, and the helper is asked only when it fails. In
        // trash and secure mode the second attempt gives up at once, so a lock that cannot be
        // lifted ends the run.
        if (m_operations->unlock(url)) {
            return Remedy::clearedFlags;
        }
        return outcome(removedPrivileged(), Remedy::removedWithPrivilege);
    }
    if (const auto* image = blocker.as<DeletionBlocker::MountedImage>()) {
        return outcome(m_operations->detach(image->mount), Remedy::detachedImage);
    }
    if (const auto* volume = blocker.as<DeletionBlocker::UnreachableNetworkVolume>()) {
        return outcome(m_operations->remount(volume->mount), Remedy::reconnectedVolume);
    }
    if (blocker.is<DeletionBlocker::NeedsPrivilege>()) {
        return outcome(removedPrivileged(), Remedy::removedWithPrivilege);
    }
    return std::nullopt;
}

// Removes the item and reports the outcome. A given reason replaces the file system's own error
// text in the failure event; the pointer is used only during the call.
void DeletionEngine::finish(const QUrl& url, DeletionMode mode, const Emit& report,
                            const DeletionBlocker* reasonOnFailure) const {
    const auto removed = m_operations->remove(url, mode);
    // A failed removal counts as success when the item no longer exists. That is what happens
    // after the helper has removed it: the next round finds no blocker, the removal here has
    // nothing left to remove, and the run still finishes, with empty notes.
    if (!removed && m_operations->exists(url)) {
        report(DeletionEvent::failed(
            url, reasonOnFailure ? DeletionFailure::blockerNotCleared(*reasonOnFailure)
                                 : DeletionFailure::fileSystem(removed.error().description)));
        return;
    }
    report(DeletionEvent::progress(url, 1.0));
    report(DeletionEvent::finished(url, removed ? *removed : RemovalNotes{}));
}

// Held by shared pointer from the engine and from each queued job, so the mutex and the count
// outlive an engine that goes first.
struct DeletionEngine::Queue {
    BackgroundExecutor lane = serialBackgroundExecutor();
    std::mutex mutex;
    std::condition_variable idle;
    int pending = 0; // guarded by mutex
};

void DeletionEngine::enqueue(QUrl url, DeletionMode mode, TerminationPolicy policy, Emit report,
                             std::function<void()> done) {
    {
        // Counted before the job is posted, so a wait that starts right after this call already
        // sees it and cannot return too early. The lock is released before posting.
        const std::lock_guard lock(m_queue->mutex);
        ++m_queue->pending;
    }
    // The deletion works on a copy of the engine's seams, never on the engine itself, so the
    // engine may go while it runs.
    m_queue->lane([queue = m_queue, environment = m_environment, operations = m_operations,
                   url = std::move(url), mode, policy, report = std::move(report),
                   done = std::move(done)] {
        const DeletionEngine worker(environment, operations);
        worker.deleteItem(url, mode, policy, report);
        if (done) {
            done();
        }
        // Taken only after the callbacks have run, so one that queues another deletion does not
        // deadlock: the count goes from 1 to 2, back to 1 here, and idle is signalled after the
        // second job. It also means that a wait for idle covers the done callbacks, and that a
        // callback waiting without limit would wait for its own job.
        const std::lock_guard lock(queue->mutex);
        if (--queue->pending == 0) {
            queue->idle.notify_all();
        }
    });
}

bool DeletionEngine::waitForIdle(int milliseconds) {
    std::unique_lock lock(m_queue->mutex);
    const auto isIdle = [this] { return m_queue->pending == 0; };
    // A negative time waits without limit. Zero only checks the count now, and a positive time
    // returns false if jobs are still pending when it runs out.
    if (milliseconds < 0) {
        m_queue->idle.wait(lock, isIdle);
        return true;
    }
    return m_queue->idle.wait_for(lock, std::chrono::milliseconds(milliseconds), isIdle);
}

} // namespace orvel
