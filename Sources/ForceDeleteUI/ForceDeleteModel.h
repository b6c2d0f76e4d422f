#pragma once

#include "DirarIvezuzIri/DeletionEngine.h"
#include "DirarIvezuzIri/DeletionRun.h"
#include "DirarIvezuzIri/PrivilegedHelper.h"
#include "DirarIvezuzIri/RelatedFiles.h"
#include "OrvelBase/BackgroundRunner.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace orvel {

class PrivilegedHelperClient;
class Scheduler;

// Where one listed item stands in deletion.
struct ForceDeleteOutcome {
    struct Pending {
        friend bool operator==(const Pending&, const Pending&) = default;
    };
    // The engine works on the item; its progress fraction, unclamped.
    struct Working {
        double fraction = 0;
        friend bool operator==(const Working&, const Working&) = default;
    };
    struct Done {
        friend bool operator==(const Done&, const Done&) = default;
    };
    struct Failed {
        DeletionFailure failure;
        friend bool operator==(const Failed&, const Failed&) = default;
    };

    std::variant<Pending, Working, Done, Failed> value;

    static ForceDeleteOutcome pending() { return {Pending{}}; }
    static ForceDeleteOutcome working(double fraction) { return {Working{fraction}}; }
    static ForceDeleteOutcome done() { return {Done{}}; }
    static ForceDeleteOutcome failed(DeletionFailure failure) {
        return {Failed{std::move(failure)}};
    }

    template <typename Case> [[nodiscard]] bool is() const {
        return std::holds_alternative<Case>(value);
    }
    template <typename Case> [[nodiscard]] const Case* as() const {
        return std::get_if<Case>(&value);
    }
    friend bool operator==(const ForceDeleteOutcome&, const ForceDeleteOutcome&) = default;
};

// A blocker the engine cleared on the way to removing an item, and how.
struct ClearedBlocker {
    DeletionBlocker blocker;
    Remedy remedy = Remedy::endedProcesses;

    friend bool operator==(const ClearedBlocker&, const ClearedBlocker&) = default;
};

// One entry of the force-delete list.
struct ForceDeleteItem {
    // The item exactly as it was added (never standardized or resolved).
    QUrl url;
    // What keeps it from being deleted, as last diagnosed or reported by the engine.
    std::optional<DeletionBlocker> blocker;
    ForceDeleteOutcome outcome = ForceDeleteOutcome::pending();
    // In the order the related-file rules found them; empty until the scan delivers.
    QList<RelatedFile> related;
    QSet<QUrl> selectedRelated;
    bool isScanningRelated = false;
    // Related files a run removed, and those whose removal failed.
    QSet<QUrl> relatedDone;
    QHash<QUrl, DeletionFailure> relatedFailures;
    // True until the item's first diagnosis, which runs off the interface thread, delivers.
    bool isDiagnosing = false;
    // What the latest run did to the item: the blockers it cleared, in order, and what its
    // removal left out on purpose.
    QList<ClearedBlocker> cleared;
    RemovalNotes removalNotes;

    ForceDeleteItem() = default;
    ForceDeleteItem(QUrl url, std::optional<DeletionBlocker> blocker, ForceDeleteOutcome outcome)
        : url(std::move(url))
        , blocker(std::move(blocker))
        , outcome(std::move(outcome)) {}

    // The path: two URLs of one path (with and without a trailing slash) share it.
    [[nodiscard]] QString id() const { return url.adjusted(QUrl::StripTrailingSlash).path(); }
    // Protected by the system: never handed to the engine.
    [[nodiscard]] bool isRefused() const {
        return blocker && blocker->is<DeletionBlocker::SipProtected>();
    }
    // The selected related files in scan order, then the item itself.
    [[nodiscard]] QList<QUrl> deletionTargets() const;
    // The allocated bytes of the selected related files whose size is known; none when none is.
    [[nodiscard]] std::optional<std::int64_t> selectedRelatedSize() const;

    friend bool operator==(const ForceDeleteItem&, const ForceDeleteItem&) = default;
};

// The counts the window's summary line shows.
struct ForceDeleteSummary {
    std::int64_t total = 0;
    std::int64_t refused = 0;
    // A blocker that needs a remedy (not protection, not a large folder).
    std::int64_t blocked = 0;
    std::int64_t done = 0;
    std::int64_t failed = 0;
    // Selected related files of the items that are neither refused nor done.
    std::int64_t related = 0;

    [[nodiscard]] std::int64_t leftToDelete() const { return total - refused - done; }
    [[nodiscard]] bool hasDeletableItems() const { return leftToDelete() > 0; }
    friend bool operator==(const ForceDeleteSummary&, const ForceDeleteSummary&) = default;
};

[[nodiscard]] ForceDeleteSummary forceDeleteSummary(const QList<ForceDeleteItem>& items);

// The force-delete list behind the window: diagnoses each added item and looks for its related
// files on a worker, registers the privileged helper when an item needs it, runs the deletion
// engine over the items and their selected related files one path at a time, and turns the
// engine's events into per-item outcomes and a one-line activity text.
//
// Lives on the interface thread. Diagnosis and related-file scans run on a worker of the model;
// the engine works on its own worker; every result comes back through the scheduler's post.
class ForceDeleteModel final : public QObject {
    Q_OBJECT

public:
    // `operations` is required; privileged removals are abandoned through `helper` when the model
    // goes.
    ForceDeleteModel(Scheduler& scheduler, std::shared_ptr<const FileEnvironment> environment,
                     std::shared_ptr<const RelatedFileEnvironment> relatedEnvironment,
                     std::shared_ptr<DeletionOperations> operations, PrivilegedHelperClient& helper,
                     QObject* parent = nullptr);
    // Waits for the worker's diagnoses and scans, and for the item the engine is on.
    ~ForceDeleteModel() override;

    [[nodiscard]] const QList<ForceDeleteItem>& items() const { return m_items; }
    [[nodiscard]] DeletionMode mode() const { return m_mode; }
    void setMode(DeletionMode mode);
    [[nodiscard]] TerminationPolicy policy() const { return m_policy; }
    void setPolicy(TerminationPolicy policy);
    [[nodiscard]] bool isRunning() const { return m_isRunning; }
    // The engine still ends the item it was on when its run was cancelled: no run starts until
    // it has.
    [[nodiscard]] bool isFinishing() const { return !m_isRunning && m_run != nullptr; }
    [[nodiscard]] const std::optional<QString>& activity() const { return m_activity; }
    [[nodiscard]] PrivilegedHelperClient& helper() const { return m_helper; }

    [[nodiscard]] ForceDeleteSummary summary() const { return forceDeleteSummary(m_items); }
    [[nodiscard]] bool needsPrivilegedHelper() const;
    // The helper's failure text while it is unavailable.
    [[nodiscard]] std::optional<QString> helperWarning() const;
    // Some item still waits for its first diagnosis.
    [[nodiscard]] bool isDiagnosing() const;

    // Adds the URLs not yet listed, in order (one given twice is added once), diagnoses them and
    // looks for their related files.
    void add(const QList<QUrl>& urls);
    void toggleRelated(const RelatedFile& file, const ForceDeleteItem& item);
    void setAllRelated(bool selected, const ForceDeleteItem& item);
    // Removes every item with the given item's id.
    void remove(const ForceDeleteItem& item);
    void removeAll();
    // Deletes every item that is neither refused nor done, each after its selected related
    // files, in list order. Nothing happens while a run is under way or still finishing.
    void run();
    // Stops the run before its next path; the path under way is carried to its end.
    void cancel();
    // Diagnoses the pending items again.
    void rediagnose();
    // Asks for the administrator's approval of the helper again.
    void openApprovalSettings();

signals:
    // Anything the window shows changed.
    void changed();

private:
    struct Diagnosed {
        QUrl url;
        std::optional<DeletionBlocker> blocker;
    };

    void diagnoseOnWorker(const QList<QUrl>& urls, bool isNewItems);
    void applyDiagnoses(const QList<Diagnosed>& diagnoses, bool isNewItems);
    void prepareHelperIfNeeded();
    void scanRelated(const QUrl& url);
    void applyRelated(const QUrl& url, const QList<RelatedFile>& related);
    void endRun();
    void apply(const DeletionEvent& event);
    [[nodiscard]] int indexOf(const QUrl& url) const;
    [[nodiscard]] int ownerIndex(const QUrl& relatedURL) const;
    void setActivity(std::optional<QString> activity);

    Scheduler& m_scheduler;
    std::shared_ptr<const FileEnvironment> m_environment;
    std::shared_ptr<const RelatedFileEnvironment> m_relatedEnvironment;
    std::shared_ptr<DeletionOperations> m_operations;
    PrivilegedHelperClient& m_helper;
    QList<ForceDeleteItem> m_items;
    DeletionMode m_mode = defaultDeletionMode;
    TerminationPolicy m_policy = defaultTerminationPolicy;
    bool m_isRunning = false;
    std::optional<QString> m_activity;

    // The current run, until it has ended; it reports on the scheduler, to this model alone.
    std::unique_ptr<DeletionRun> m_run;
    // Diagnoses and related-file scans; what they have not delivered when the model goes is
    // dropped.
    BackgroundRunner m_background;
};

} // namespace orvel
