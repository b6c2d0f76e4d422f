/*
 * Stands in for the file system and for the deleting operations, so the engine can be driven
 * through chosen blockers and failures without touching a file. Two environments answer the
 * diagnosis: one from fields a test fills in, the other from a script that moves on by one entry
 * at each isSIPProtected call. The fake operations log their calls and return preset results.
 * runEngine joins an environment and operations for one URL and returns the events, which
 * describe() turns into text to compare. The preset answers are plain fields, so set them before
 * the engine starts.
 */
#pragma once

#include "DirarIvezuzIri/DeletionEngine.h"
#include "DirarIvezuzIri/DeletionOperations.h"
#include "DirarIvezuzIri/FileEnvironment.h"

#include <QStringList>

#include <deque>
#include <mutex>

namespace orvel::testsupport {

// An environment whose answers a test sets; every question is recorded by name. A queue of
// blockers can be scripted instead: each diagnosis then takes the next one (the last stays).
class ScriptedEnvironment final : public FileEnvironment {
public:
    // Left as they are, these answers give no blocker: nobody holds the item, it has no flags or
    // mount, the user may write, and it has no children.
    std::vector<HoldingProcess> holders;
    FileFlags ownFlags;
    std::optional<LockedEntry> descendant;
    std::optional<MountInfo> mount;
    Ownership owner{1000, true};
    bool isProtected = false;
    std::int64_t children = 0;

    [[nodiscard]] QStringList questions() const {
        // The log is copied under the lock, so the caller's list stays as it was while further
        // questions arrive.
        std::lock_guard lock(m_mutex);
        return m_questions;
    }

    std::vector<HoldingProcess> holdingProcesses(const QUrl&) const override {
        ask("holdingProcesses");
        return holders;
    }
    FileFlags flags(const QUrl&) const override {
        ask("flags");
        return ownFlags;
    }
    std::optional<LockedEntry> lockedDescendant(const QUrl&) const override {
        ask("lockedDescendant");
        return descendant;
    }
    std::optional<MountInfo> mountPoint(const QUrl&) const override {
        ask("mountPoint");
        return mount;
    }
    Ownership ownership(const QUrl&) const override {
        ask("ownership");
        return owner;
    }
    bool isSIPProtected(const QUrl&) const override {
        ask("isSIPProtected");
        return isProtected;
    }
    std::int64_t childCount(const QUrl&) const override {
        ask("childCount");
        return children;
    }

private:
    void ask(const char* question) const {
        std::lock_guard lock(m_mutex);
        m_questions.append(QString::fromLatin1(question));
    }
    mutable std::mutex m_mutex;
    mutable QStringList m_questions;
};

// An environment that reports the blockers of a script, one per diagnosis (none once the script
// is used up), by answering only the question each blocker comes from.
class SequenceEnvironment final : public FileEnvironment {
public:
    // Copied into a deque, since entries are taken off the front one at a time. A nullopt entry
    // stands for a diagnosis that finds nothing.
    explicit SequenceEnvironment(std::vector<std::optional<DeletionBlocker>> script)
        : m_script(script.begin(), script.end()) {}

    [[nodiscard]] int diagnoses() const { return m_diagnoses; }

    bool isSIPProtected(const QUrl&) const override {
        // Diagnosis asks this first: take the next scripted blocker.
        ++m_diagnoses;
        // Cleared first, so a script that has run out answers as no blocker instead of repeating
        // its last entry. With a script of one lock, the first diagnosis finds the lock and the
        // second finds nothing.
        m_current.reset();
        if (!m_script.empty()) {
            m_current = m_script.front();
            m_script.pop_front();
        }
        // Only a fatal blocker is answered here; any other waits in m_current for the question it
        // belongs to.
        return m_current && m_current->isFatal();
    }
    FileFlags flags(const QUrl&) const override {
        const auto* locked = current<DeletionBlocker::Locked>();
        // A lock that names an entry is left to lockedDescendant(). Answering it here as well
        // would end the diagnosis before that question, and the entry would be lost.
        return locked && !locked->entry ? locked->flags : FileFlags::none;
    }
    std::optional<LockedEntry> lockedDescendant(const QUrl&) const override {
        const auto* locked = current<DeletionBlocker::Locked>();
        if (locked && locked->entry) {
            return LockedEntry{*locked->entry, locked->flags};
        }
        return std::nullopt;
    }
    std::vector<HoldingProcess> holdingProcesses(const QUrl&) const override {
        const auto* inUse = current<DeletionBlocker::InUse>();
        return inUse ? inUse->processes : std::vector<HoldingProcess>{};
    }
    std::optional<MountInfo> mountPoint(const QUrl&) const override {
        // Both blockers come from the same question; diagnose() tells them apart by the mount's
        // own fields, so a scripted mount has to fit its blocker.
        if (const auto* image = current<DeletionBlocker::MountedImage>()) {
            return image->mount;
        }
        if (const auto* volume = current<DeletionBlocker::UnreachableNetworkVolume>()) {
            return volume->mount;
        }
        return std::nullopt;
    }
    Ownership ownership(const QUrl&) const override {
        const auto* privilege = current<DeletionBlocker::NeedsPrivilege>();
        return privilege ? privilege->ownership : Ownership{1000, true};
    }
    std::int64_t childCount(const QUrl&) const override {
        const auto* many = current<DeletionBlocker::ManyChildren>();
        // diagnose() reports children from 50000 up, so a scripted ManyChildren with a smaller
        // count comes out as no blocker.
        return many ? many->count : 0;
    }

private:
    template <typename Case> const Case* current() const {
        // The pointer leads into m_current and is good only until the next isSIPProtected call
        // replaces it.
        return m_current ? m_current->as<Case>() : nullptr;
    }
    mutable std::deque<std::optional<DeletionBlocker>> m_script;
    mutable std::optional<DeletionBlocker> m_current;
    mutable int m_diagnoses = 0;
};

// Operations whose results a test sets; every call is recorded as "name" or "name:detail".
class RecordingOperations final : public DeletionOperations {
public:
    bool unlockSucceeds = true;
    bool privilegedSucceeds = true;
    std::optional<PrivilegedRefusal> privilegedRefusal;
    bool detachSucceeds = true;
    bool remountSucceeds = true;
    // Process ids whose termination fails.
    std::vector<std::int32_t> unkillable;
    // When set, each remove() fails with it; otherwise remove() succeeds and hands back
    // removalNotes.
    std::optional<FileError> removalError;
    RemovalNotes removalNotes;
    bool existsAfterFailure = true;

    // No lock guards these two lists; read them after the engine has stopped calling.
    QStringList calls;
    std::vector<TerminationStep> steps;

    bool unlock(const QUrl&) override { return record("unlock", unlockSucceeds); }
    bool terminate(const HoldingProcess& process, const TerminationStep& step) override {
        // Kept in step with the "terminate:" entries of calls: the n-th step belongs to the n-th
        // of them, failed attempts included.
        steps.push_back(step);
        const bool fails =
            std::find(unkillable.begin(), unkillable.end(), process.pid) != unkillable.end();
        calls.append(QStringLiteral("terminate:%1").arg(process.pid));
        return !fails;
    }
    bool detach(const MountInfo&) override { return record("detach", detachSucceeds); }
    bool remount(const MountInfo&) override { return record("remount", remountSucceeds); }
    PrivilegedRemoval removePrivileged(const QUrl&) override {
        return {record("removePrivileged", privilegedSucceeds), privilegedRefusal};
    }
    bool exists(const QUrl&) override { return record("exists", existsAfterFailure); }
    std::expected<RemovalNotes, FileError> remove(const QUrl&, DeletionMode mode) override {
        // The mode is written as its enumerator's number, so reordering DeletionMode changes the
        // expected text.
        calls.append(QStringLiteral("remove:%1").arg(static_cast<int>(mode)));
        if (removalError) {
            return std::unexpected(*removalError);
        }
        return removalNotes;
    }

private:
    bool record(const char* name, bool result) {
        calls.append(QString::fromLatin1(name));
        return result;
    }
};

// Runs the engine on one URL and collects its events.
inline std::vector<DeletionEvent>
runEngine(std::shared_ptr<const FileEnvironment> environment,
          std::shared_ptr<DeletionOperations> operations, const QUrl& url,
          DeletionMode mode = DeletionMode::force,
          TerminationPolicy policy = TerminationPolicy::askThenForce) {
    std::vector<DeletionEvent> events;
    DeletionEngine engine(std::move(environment), std::move(operations));
    // The callback writes to a local list, so this relies on deleteItem() making its last call
    // before it returns.
    engine.deleteItem(url, mode, policy,
                      [&](const DeletionEvent& event) { events.push_back(event); });
    return events;
}

// A readable line per event, for comparisons that print well.
inline QString describe(const DeletionEvent& event) {
    // The last branch takes what is left, a failure; an added alternative without
    // failure.message() would not compile. The URL is not part of the line, and a fraction of 1.0
    // prints as "1".
    return std::visit(
        [](const auto& value) -> QString {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, DeletionEvent::Started>) {
                return QStringLiteral("started");
            } else if constexpr (std::is_same_v<Case, DeletionEvent::Blocked>) {
                return QStringLiteral("blocked(") + value.blocker.shortDescription() + u')';
            } else if constexpr (std::is_same_v<Case, DeletionEvent::Cleared>) {
                return QStringLiteral("cleared(") + value.blocker.shortDescription() + u')';
            } else if constexpr (std::is_same_v<Case, DeletionEvent::Progress>) {
                return QStringLiteral("progress(%1)").arg(value.fraction);
            } else if constexpr (std::is_same_v<Case, DeletionEvent::Finished>) {
                return QStringLiteral("finished");
            } else {
                return QStringLiteral("failed(") + value.failure.message() + u')';
            }
        },
        event.value);
}

inline QStringList describe(const std::vector<DeletionEvent>& events) {
    QStringList lines;
    for (const DeletionEvent& event : events) {
        lines.append(describe(event));
    }
    return lines;
}

} // namespace orvel::testsupport
