/*
 * Keeps the force-delete list and moves each item from diagnosis to its outcome. Adding a URL
 * appends a row at once, then a worker delivers its blocker and related files separately, in
 * whichever order they finish. A run flattens the rows into one list of paths for the engine,
 * whose events come back through apply and are matched to rows by URL. Rows may be removed at any
 * moment, so each result looks its row up again and copes with finding none. Views learn of all
 * this through the single changed signal and then read the state anew.
 */
#include "ForceDeleteUI/ForceDeleteModel.h"

#include "DirarIvezuzIri/PrivilegedHelperClient.h"
#include "ForceDeleteUI/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelCore/Usage.h"

namespace orvel {

namespace {

QString lastComponent(const QUrl& url) {
    return url.fileName();
}

} // namespace

// Walks related rather than selectedRelated because a QSet has no order: with related a, b, c and
// c, a selected, the result is a, c, then the item.
QList<QUrl> ForceDeleteItem::deletionTargets() const {
    QList<QUrl> targets;
    for (const RelatedFile& file : related) {
        if (selectedRelated.contains(file.url)) {
            targets.append(file.url);
        }
    }
    targets.append(url);
    return targets;
}

// The total stays empty until a known size turns up, so "unknown" differs from 0. Selected sizes
// of 4096, unknown and 8192 give 12288.
std::optional<std::int64_t> ForceDeleteItem::selectedRelatedSize() const {
    std::optional<std::int64_t> total;
    for (const RelatedFile& file : related) {
        if (selectedRelated.contains(file.url) && file.byteSize) {
            total = total.value_or(0) + *file.byteSize;
        }
    }
    return total;
}

// The counts overlap and need not add up to total: a failed item that still has its blocker counts
// as both failed and blocked. Refused items are kept out of blocked. With 5 items, 1 refused and 2
// others done, leftToDelete gives 2.
ForceDeleteSummary forceDeleteSummary(const QList<ForceDeleteItem>& items) {
    ForceDeleteSummary summary;
    for (const ForceDeleteItem& item : items) {
        ++summary.total;
        const bool refused = item.isRefused();
        const bool done = item.outcome.is<ForceDeleteOutcome::Done>();
        if (refused) {
            ++summary.refused;
        } else if (item.blocker && item.blocker->isBlocking()) {
            ++summary.blocked;
        }
        if (done) {
            ++summary.done;
        }
        if (item.outcome.is<ForceDeleteOutcome::Failed>()) {
            ++summary.failed;
        }
        // Failed items still count here, since the next run takes them up again.
        if (!refused && !done) {
            summary.related += item.selectedRelated.size();
        }
    }
    return summary;
}

ForceDeleteModel::ForceDeleteModel(Scheduler& scheduler,
                                   std::shared_ptr<const FileEnvironment> environment,
                                   std::shared_ptr<const RelatedFileEnvironment> relatedEnvironment,
                                   std::shared_ptr<DeletionOperations> operations,
                                   PrivilegedHelperClient& helper, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_environment(std::move(environment))
    , m_relatedEnvironment(std::move(relatedEnvironment))
    , m_operations(std::move(operations))
    , m_helper(helper)
    , m_background(scheduler) {
    // helperWarning reads the helper's status live, so views must be told when that status moves
    // even though no item changed.
    connect(&m_helper, &PrivilegedHelperClient::statusChanged, this, &ForceDeleteModel::changed);
}

ForceDeleteModel::~ForceDeleteModel() {
    // A privileged removal under way may take the helper minutes: the engine is not kept
    // waiting for its reply (the helper finishes the work regardless). Nothing waits here for
    // diagnoses or the deletion under way: they end on their own, unreported.
    m_helper.abandonRemovals();
    m_run.reset();
}

void ForceDeleteModel::setMode(DeletionMode mode) {
    if (mode != m_mode) {
        m_mode = mode;
        emit changed();
    }
}

void ForceDeleteModel::setPolicy(TerminationPolicy policy) {
    if (policy != m_policy) {
        m_policy = policy;
        emit changed();
    }
}

// Answers from the current blockers, so the need ends once the engine clears them or the rows are
// removed.
bool ForceDeleteModel::needsPrivilegedHelper() const {
    return std::any_of(m_items.begin(), m_items.end(), [](const ForceDeleteItem& item) {
        return item.blocker && item.blocker->is<DeletionBlocker::NeedsPrivilege>();
    });
}

// An unavailable helper without a recorded failure gives no warning, as there is no text to show.
std::optional<QString> ForceDeleteModel::helperWarning() const {
    const PrivilegedHelperStatus status = m_helper.status();
    if (status.state == PrivilegedHelperStatus::State::unavailable && status.failure) {
        return status.failure->message();
    }
    return std::nullopt;
}

bool ForceDeleteModel::isDiagnosing() const {
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const ForceDeleteItem& item) { return item.isDiagnosing; });
}

// Compares whole URLs, unlike remove, which compares ids: one path with and without a trailing
// slash makes two rows. The index holds only until m_items next changes.
int ForceDeleteModel::indexOf(const QUrl& url) const {
    for (int index = 0; index < m_items.size(); ++index) {
        if (m_items.at(index).url == url) {
            return index;
        }
    }
    return -1;
}

// When several items list the same related file, the first in list order is the owner.
int ForceDeleteModel::ownerIndex(const QUrl& relatedURL) const {
    for (int index = 0; index < m_items.size(); ++index) {
        for (const RelatedFile& file : m_items.at(index).related) {
            if (file.url == relatedURL) {
                return index;
            }
        }
    }
    return -1;
}

void ForceDeleteModel::add(const QList<QUrl>& urls) {
    QList<QUrl> added;
    for (const QUrl& url : urls) {
        // Rows are appended inside this loop, so a repeat within the same call is caught too: a,
        // b, a adds a and b.
        if (indexOf(url) >= 0) {
            continue;
        }
        ForceDeleteItem item(url, std::nullopt, ForceDeleteOutcome::pending());
        // Both flags are set before changed goes out, so a view never takes a new row for one
        // already found free of blockers.
        item.isScanningRelated = true;
        item.isDiagnosing = true;
        m_items.append(std::move(item));
        added.append(url);
    }
    if (m_helper.status().state == PrivilegedHelperStatus::State::unavailable) {
        Usage::send(UsageEvent::privilegedHelperUnavailable);
    }
    if (added.isEmpty()) {
        return;
    }
    emit changed();
    diagnoseOnWorker(added, true);
    // Scans are queued one per item, so each row fills in as soon as its own scan is done.
    for (const QUrl& url : added) {
        scanRelated(url);
    }
}

void ForceDeleteModel::diagnoseOnWorker(const QList<QUrl>& urls, bool isNewItems) {
    // Diagnosis reads the process table and may walk a large folder: never on this thread. The
    // whole batch comes back at once so the helper step sees every new blocker.
    m_background.run(
        [urls, environment = m_environment] {
            QList<Diagnosed> diagnoses;
            diagnoses.reserve(urls.size());
            for (const QUrl& url : urls) {
                diagnoses.append({url, diagnose(url, *environment)});
            }
            return diagnoses;
        },
        [this, isNewItems](const QList<Diagnosed>& diagnoses) {
            applyDiagnoses(diagnoses, isNewItems);
        });
}

void ForceDeleteModel::applyDiagnoses(const QList<Diagnosed>& diagnoses, bool isNewItems) {
    bool touched = false;
    for (const Diagnosed& diagnosis : diagnoses) {
        const int index = indexOf(diagnosis.url);
        if (index < 0) {
            continue;
        }
        ForceDeleteItem& item = m_items[index];
        if (isNewItems) {
            // An item removed and added again can have two first diagnoses on the way. The earlier
            // arrival clears the flag and the later one is ignored.
            if (!item.isDiagnosing) {
                continue;
            }
            item.isDiagnosing = false;
            if (diagnosis.blocker) {
                Usage::send(diagnosis.blocker->isFatal() ? UsageEvent::forceDeleteRefusedSIP
                                                         : UsageEvent::forceDeleteBlockerFound);
            }
        } else if (!item.outcome.is<ForceDeleteOutcome::Pending>()) {
            // A run reached the item meanwhile; its events know better.
            continue;
        }
        // An empty diagnosis is stored as well, which is how rediagnose removes a blocker that has
        // since gone away.
        item.blocker = diagnosis.blocker;
        touched = true;
    }
    // Only first diagnoses may set off registration of the helper; a rediagnosis just refreshes
    // the blockers.
    if (isNewItems) {
        prepareHelperIfNeeded();
    }
    if (touched) {
        emit changed();
    }
}

void ForceDeleteModel::prepareHelperIfNeeded() {
    if (!needsPrivilegedHelper()) {
        return;
    }
    // Registers from notRegistered alone, so adding more items does not repeat a request in
    // another state. openApprovalSettings is the way to ask again regardless of state.
    if (m_helper.status().state == PrivilegedHelperStatus::State::notRegistered) {
        m_helper.registerHelper();
    }
}

void ForceDeleteModel::scanRelated(const QUrl& url) {
    m_background.run(
        [url, environment = m_relatedEnvironment] { return relatedFiles(url, *environment); },
        [this, url](const QList<RelatedFile>& related) { applyRelated(url, related); });
}

void ForceDeleteModel::applyRelated(const QUrl& url, const QList<RelatedFile>& related) {
    if (!related.isEmpty()) {
        Usage::send(UsageEvent::forceDeleteRelatedFound);
    }
    // The item may have been removed while the scan ran; its result is then dropped.
    const int index = indexOf(url);
    if (index < 0) {
        return;
    }
    ForceDeleteItem& item = m_items[index];
    item.related = related;
    // Only leftovers that carry the application's exact identifier start selected: a name-only
    // match or a same-named sibling may well belong to something else.
    item.selectedRelated.clear();
    for (const RelatedFile& file : related) {
        if (file.selectedByDefault) {
            item.selectedRelated.insert(file.url);
        }
    }
    // Cleared for an empty result too, so "none found" can be told from "still looking".
    item.isScanningRelated = false;
    emit changed();
}

// Only the item's URL is used. The selection changes on the listed row, so a caller may pass an
// outdated copy.
void ForceDeleteModel::toggleRelated(const RelatedFile& file, const ForceDeleteItem& item) {
    const int index = indexOf(item.url);
    if (index < 0) {
        return;
    }
    ForceDeleteItem& listed = m_items[index];
    if (listed.selectedRelated.contains(file.url)) {
        Usage::send(UsageEvent::forceDeleteRelatedDeselected);
        listed.selectedRelated.remove(file.url);
    } else {
        listed.selectedRelated.insert(file.url);
    }
    emit changed();
}

void ForceDeleteModel::setAllRelated(bool selected, const ForceDeleteItem& item) {
    const int index = indexOf(item.url);
    if (index < 0) {
        return;
    }
    ForceDeleteItem& listed = m_items[index];
    // Clearing first makes the selection exactly all or none, whatever it held before.
    listed.selectedRelated.clear();
    if (selected) {
        for (const RelatedFile& file : listed.related) {
            listed.selectedRelated.insert(file.url);
        }
    }
    emit changed();
}

void ForceDeleteModel::remove(const ForceDeleteItem& item) {
    // Taken before the removal because item may refer into m_items, which items() exposes by
    // reference and removeIf rearranges.
    const QString id = item.id();
    if (m_items.removeIf([&](const ForceDeleteItem& listed) { return listed.id() == id; }) > 0) {
        emit changed();
    }
}

// Does not stop a run: the engine has its own list of targets, and its later events simply find no
// row.
void ForceDeleteModel::removeAll() {
    if (!m_items.isEmpty()) {
        m_items.clear();
        emit changed();
    }
}

void ForceDeleteModel::rediagnose() {
    QList<QUrl> pending;
    for (const ForceDeleteItem& item : m_items) {
        // Items a run has reached are left out, so a failed item keeps the blocker the engine
        // reported.
        if (item.outcome.is<ForceDeleteOutcome::Pending>()) {
            pending.append(item.url);
        }
    }
    if (!pending.isEmpty()) {
        diagnoseOnWorker(pending, false);
    }
}

void ForceDeleteModel::openApprovalSettings() {
    m_helper.registerHelper();
}

void ForceDeleteModel::run() {
    // A cancelled run's engine may still be ending its item: a second engine beside it could
    // delete the same path at once, so nothing starts until that one is done.
    if (m_isRunning || m_run) {
        return;
    }
    Usage::send(UsageEvent::forceDeleteRun);
    m_isRunning = true;
    QList<QUrl> targets;
    for (const ForceDeleteItem& item : m_items) {
        // Failed items are included, so running again retries them.
        if (!item.isRefused() && !item.outcome.is<ForceDeleteOutcome::Done>()) {
            // Targets form one flat list: item A with selected files a1 and a2, followed by item
            // B, gives a1, a2, A, B.
            targets.append(item.deletionTargets());
        }
    }
    m_run = std::make_unique<DeletionRun>(
        m_scheduler, m_environment, m_operations, std::move(targets), m_mode, m_policy,
        [this](const DeletionEvent& event) { apply(event); }, [this] { endRun(); });
    // Sent before the start, so views show the run before its first event alters an item.
    emit changed();
    m_run->start();
}

void ForceDeleteModel::endRun() {
    // The engine has returned from its last item: destroying the run leaves no work behind.
    m_run.reset();
    // Already false after a cancel. Releasing m_run is then what ends isFinishing and lets run
    // start again, and changed tells the views so.
    m_isRunning = false;
    m_activity.reset();
    emit changed();
}

// Leaves m_run in place on purpose. A cleared m_isRunning with m_run still set is the finishing
// state, which keeps run from starting a second engine; endRun releases it.
void ForceDeleteModel::cancel() {
    if (m_isRunning && m_run) {
        m_run->cancel();
    }
    // Read before the two are cleared, so a cancel with nothing showing emits no signal.
    const bool wasShowing = m_isRunning || m_activity;
    m_isRunning = false;
    m_activity.reset();
    if (wasShowing) {
        emit changed();
    }
}

void ForceDeleteModel::setActivity(std::optional<QString> activity) {
    // A cancelled run's last events still land on the items, but the working layer is gone and
    // its text stays cleared.
    if (m_isRunning) {
        m_activity = std::move(activity);
    }
}

// The item pointer is null when the event concerns a related file or a row removed since. A URL
// that is both listed and some item's related file is credited to its own row, because ownerIndex
// is consulted only without one.
void ForceDeleteModel::apply(const DeletionEvent& event) {
    const int index = indexOf(event.url);
    ForceDeleteItem* item = index >= 0 ? &m_items[index] : nullptr;
    if (std::holds_alternative<DeletionEvent::Started>(event.value)) {
        if (item) {
            // Replaces an earlier failure, and the next two lines drop what an earlier run
            // reported, so the row describes the latest run alone.
            item->outcome = ForceDeleteOutcome::working(0);
            item->cleared.clear();
            item->removalNotes = {};
        }
        setActivity(localizedFormat(textModule, QStringLiteral("%@ inceleniyor…"),
                                    {lastComponent(event.url)}));
    } else if (const auto* blocked = std::get_if<DeletionEvent::Blocked>(&event.value)) {
        if (item) {
            item->blocker = blocked->blocker;
        }
        setActivity(localizedFormat(textModule, QStringLiteral("%@ — kaldırılıyor…"),
                                    {blocked->blocker.shortDescription()}));
    } else if (const auto* cleared = std::get_if<DeletionEvent::Cleared>(&event.value)) {
        Usage::send(UsageEvent::forceDeleteBlockerCleared);
        if (item) {
            // An item can pass through several blockers: Blocked and Cleared for one, then for
            // another, leave both in cleared, in order, and blocker empty.
            item->blocker.reset();
            item->cleared.append({cleared->blocker, cleared->remedy});
        }
        setActivity(localizedFormat(textModule, QStringLiteral("%@ siliniyor…"),
                                    {lastComponent(event.url)}));
    } else if (const auto* progress = std::get_if<DeletionEvent::Progress>(&event.value)) {
        // Progress of a related file has no row to show it and is passed over.
        if (item) {
            item->outcome = ForceDeleteOutcome::working(progress->fraction);
        }
    } else if (const auto* finished = std::get_if<DeletionEvent::Finished>(&event.value)) {
        if (item) {
            item->outcome = ForceDeleteOutcome::done();
            item->blocker.reset();
            item->removalNotes = finished->notes;
        } else if (const int owner = ownerIndex(event.url); owner >= 0) {
            m_items[owner].relatedDone.insert(event.url);
            // A retry that succeeds must take back the failure noted by an earlier run.
            m_items[owner].relatedFailures.remove(event.url);
        }
    } else if (const auto* failed = std::get_if<DeletionEvent::Failed>(&event.value)) {
        Usage::send(UsageEvent::forceDeleteFailed);
        if (item) {
            item->outcome = ForceDeleteOutcome::failed(failed->failure);
        } else if (const int owner = ownerIndex(event.url); owner >= 0) {
            // The file's failure is kept beside its owner's outcome and does not change it, so the
            // owner can still end as done.
            m_items[owner].relatedFailures.insert(event.url, failed->failure);
        }
        qCInfo(lcForceDeleteUI, "silinemedi: %s", qPrintable(failed->failure.message()));
    }
    // Sent even when no row matched, since the activity text may have changed.
    emit changed();
}

} // namespace orvel
