#pragma once

#include "DirarIvezuzIri/DeletionMode.h"
#include "DirarIvezuzIri/DeletionOperations.h"
#include "DirarIvezuzIri/Diagnosis.h"
#include "DirarIvezuzIri/FileEnvironment.h"
#include "DirarIvezuzIri/TerminationPolicy.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace orvel {

// Why the engine gave up on an item.
struct DeletionFailure {
    struct RefusedSIPProtected {
        friend bool operator==(const RefusedSIPProtected&, const RefusedSIPProtected&) = default;
    };
    struct BlockerNotCleared {
        DeletionBlocker blocker;
        friend bool operator==(const BlockerNotCleared&, const BlockerNotCleared&) = default;
    };
    // The system's error text, shown as it is.
    struct FileSystem {
        QString text;
        friend bool operator==(const FileSystem&, const FileSystem&) = default;
    };
    struct Cancelled {
        friend bool operator==(const Cancelled&, const Cancelled&) = default;
    };
    // The privileged helper would not remove the item, and said why.
    struct RefusedByHelper {
        PrivilegedRefusal refusal = PrivilegedRefusal::notAllowed;
        friend bool operator==(const RefusedByHelper&, const RefusedByHelper&) = default;
    };

    std::variant<RefusedSIPProtected, BlockerNotCleared, FileSystem, Cancelled, RefusedByHelper>
        value;

    static DeletionFailure refusedSIPProtected() { return {RefusedSIPProtected{}}; }
    static DeletionFailure blockerNotCleared(DeletionBlocker blocker) {
        return {BlockerNotCleared{std::move(blocker)}};
    }
    static DeletionFailure fileSystem(QString text) { return {FileSystem{std::move(text)}}; }
    static DeletionFailure cancelled() { return {Cancelled{}}; }
    static DeletionFailure refusedByHelper(PrivilegedRefusal refusal) {
        return {RefusedByHelper{refusal}};
    }

    [[nodiscard]] QString message() const;
    friend bool operator==(const DeletionFailure&, const DeletionFailure&) = default;
};

// How a blocker was cleared.
enum class Remedy {
    endedProcesses,
    clearedFlags,
    detachedImage,
    reconnectedVolume,
    // The helper removed the item with administrator rights.
    removedWithPrivilege,
};

// One step of deleting an item, reported to the engine's caller.
struct DeletionEvent {
    struct Started {
        friend bool operator==(const Started&, const Started&) = default;
    };
    struct Blocked {
        DeletionBlocker blocker;
        friend bool operator==(const Blocked&, const Blocked&) = default;
    };
    struct Cleared {
        DeletionBlocker blocker;
        Remedy remedy = Remedy::endedProcesses;
        friend bool operator==(const Cleared&, const Cleared&) = default;
    };
    // Fraction done; the engine reports only 1.0, just before `Finished`.
    struct Progress {
        double fraction = 0;
        friend bool operator==(const Progress&, const Progress&) = default;
    };
    // The item is gone from the disk; what its removal left out on purpose.
    struct Finished {
        RemovalNotes notes;
        friend bool operator==(const Finished&, const Finished&) = default;
    };
    struct Failed {
        DeletionFailure failure;
        friend bool operator==(const Failed&, const Failed&) = default;
    };

    QUrl url;
    std::variant<Started, Blocked, Cleared, Progress, Finished, Failed> value;

    static DeletionEvent started(QUrl url) { return {std::move(url), Started{}}; }
    static DeletionEvent blocked(QUrl url, DeletionBlocker blocker) {
        return {std::move(url), Blocked{std::move(blocker)}};
    }
    static DeletionEvent cleared(QUrl url, DeletionBlocker blocker, Remedy remedy) {
        return {std::move(url), Cleared{std::move(blocker), remedy}};
    }
    static DeletionEvent progress(QUrl url, double fraction) {
        return {std::move(url), Progress{fraction}};
    }
    static DeletionEvent finished(QUrl url, RemovalNotes notes = {}) {
        return {std::move(url), Finished{std::move(notes)}};
    }
    static DeletionEvent failed(QUrl url, DeletionFailure failure);

    friend bool operator==(const DeletionEvent&, const DeletionEvent&) = default;
};

std::size_t qHash(const DeletionFailure& failure, std::size_t seed = 0);
std::size_t qHash(const DeletionEvent& event, std::size_t seed = 0);

// Removes one file or folder that resists ordinary deletion: diagnoses what blocks it, applies
// the matching remedy, diagnoses again (at most six remedies), then removes it in the chosen
// mode. Every step is reported as an event; an item ends with exactly one `Finished` or `Failed`.
//
// An item inside a mounted disk image is never detached away: detaching would only hide it, so
// only an image's mount point itself is cleared by detaching. For an item inside, the image is
// reported as the blocker and the item is removed for real, or the run fails with that blocker.
class DeletionEngine final {
public:
    using Emit = std::function<void(const DeletionEvent&)>;

    static constexpr int maximumRounds = 6;
    // Seconds a holding process has to quit when asked, before it is killed.
    static constexpr double terminationGrace = 5;

    DeletionEngine(std::shared_ptr<const FileEnvironment> environment,
                   std::shared_ptr<DeletionOperations> operations);
    // Never waits: deletions queued or under way go on without the engine, holding the
    // environment and operations they use.
    ~DeletionEngine();
    DeletionEngine(const DeletionEngine&) = delete;
    DeletionEngine& operator=(const DeletionEngine&) = delete;

    // Deletes `url` on the calling thread, calling `report` for each event in order, and returns
    // after the last. Blocks for as long as the remedies take (a holding process may be given
    // seconds to quit): never call it on the interface thread.
    void deleteItem(const QUrl& url, DeletionMode mode, TerminationPolicy policy,
                    const Emit& report) const;

    // Queues a deletion on the engine's own serial lane off the calling thread; queued deletions
    // run one after another. `report` and then `done` are called on that thread: a caller that
    // updates an interface hands them to its own thread (`DeletionRun` does).
    void enqueue(QUrl url, DeletionMode mode, TerminationPolicy policy, Emit report,
                 std::function<void()> done = {});
    // Waits until every queued deletion has ended; false when `milliseconds` passed first. Never
    // on the interface thread.
    bool waitForIdle(int milliseconds = -1);

private:
    // How the blocker was cleared; none when it could not be (with the helper's reason in
    // `refusal` when the helper refused).
    [[nodiscard]] std::optional<Remedy> clear(const QUrl& url, const DeletionBlocker& blocker,
                                              DeletionMode mode, TerminationPolicy policy,
                                              std::optional<PrivilegedRefusal>& refusal) const;
    // Removes the item; when that fails and the item is still there, the run fails with the
    // system's error, or with `reasonOnFailure` as the blocker left standing.
    void finish(const QUrl& url, DeletionMode mode, const Emit& report,
                const DeletionBlocker* reasonOnFailure = nullptr) const;

    std::shared_ptr<const FileEnvironment> m_environment;
    std::shared_ptr<DeletionOperations> m_operations;
    // The deletions queued and under way; shared with them, so that they outlive the engine.
    struct Queue;
    std::shared_ptr<Queue> m_queue;
};

} // namespace orvel
