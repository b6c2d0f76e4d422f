/*
 * Gives deletion tests a file system, removal operations, application leftovers and usage events
 * that live in memory, so no real file or process is touched. A test fills the state through
 * setters, and code under test reads it back through the overridden queries. FakeOperations passes
 * unlocking and terminating on to the shared FakeFileEnvironment, so a later query sees the
 * obstacle gone. Each fake guards its state with its own mutex, because the test and a worker may
 * use it at once. The helpers at the end drive the event loop until a status or predicate arrives,
 * and save widget pictures.
 */
#include "ForceDeleteTestSupport.h"

#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QWidget>

namespace orvel::testing {

QUrl fileAt(const QString& path) {
    return QUrl::fromLocalFile(path);
}

std::vector<HoldingProcess> FakeFileEnvironment::holdingProcesses(const QUrl& url) const {
    const std::lock_guard guard(m_lock);
    // Returns a copy made under the lock; a path with no entry gives an empty vector.
    return m_holders.value(url.path());
}

FileFlags FakeFileEnvironment::flags(const QUrl& url) const {
    const std::lock_guard guard(m_lock);
    return m_locked.contains(url.path()) ? FileFlags{true, false} : FileFlags::none;
}

Ownership FakeFileEnvironment::ownership(const QUrl& url) const {
    const std::lock_guard guard(m_lock);
    return {0, !m_privileged.contains(url.path())};
}

bool FakeFileEnvironment::isSIPProtected(const QUrl& url) const {
    const std::lock_guard guard(m_lock);
    // Only this query counts, so diagnoseCalls() reports how often protection was asked about, not
    // how often the other queries ran. The counter is mutable because the query is const.
    ++m_diagnoseCalls;
    return m_protected.contains(url.path());
}

std::int64_t FakeFileEnvironment::childCount(const QUrl& url) const {
    const std::lock_guard guard(m_lock);
    return m_children.value(url.path());
}

void FakeFileEnvironment::setProtected(const QUrl& url) {
    const std::lock_guard guard(m_lock);
    m_protected.insert(url.path());
}

void FakeFileEnvironment::setLocked(const QUrl& url, bool locked) {
    const std::lock_guard guard(m_lock);
    if (locked) {
        m_locked.insert(url.path());
    } else {
        m_locked.remove(url.path());
    }
}

void FakeFileEnvironment::setHolders(const QUrl& url, std::vector<HoldingProcess> processes) {
    const std::lock_guard guard(m_lock);
    // Replaces any earlier list for the path rather than adding to it.
    m_holders.insert(url.path(), std::move(processes));
}

void FakeFileEnvironment::setNeedsPrivilege(const QUrl& url) {
    const std::lock_guard guard(m_lock);
    m_privileged.insert(url.path());
}

void FakeFileEnvironment::setChildCount(const QUrl& url, std::int64_t count) {
    const std::lock_guard guard(m_lock);
    m_children.insert(url.path(), count);
}

// Drops the pid from every path. If 7 holds /a and 7 and 9 hold /b, ending 7 leaves /a with an
// empty list and /b with 9.
void FakeFileEnvironment::endProcess(std::int32_t pid) {
    const std::lock_guard guard(m_lock);
    for (auto& processes : m_holders) {
        std::erase_if(processes, [&](const HoldingProcess& process) { return process.pid == pid; });
    }
}

int FakeFileEnvironment::diagnoseCalls() const {
    const std::lock_guard guard(m_lock);
    return m_diagnoseCalls;
}

bool FakeOperations::unlock(const QUrl& url) {
    m_environment->setLocked(url, false);
    return true;
}

bool FakeOperations::terminate(const HoldingProcess& process, const TerminationStep& step) {
    m_environment->endProcess(process.pid);
    {
        // Taken only after endProcess() has returned, so this mutex and the environment's are
        // never held together and cannot deadlock.
        const std::lock_guard guard(m_lock);
        m_steps.append(step);
    }
    return true;
}

bool FakeOperations::exists(const QUrl& url) {
    const std::lock_guard guard(m_lock);
    // Anything not yet removed counts as existing, including URLs the test never mentioned.
    return !m_removed.contains(url);
}

std::expected<RemovalNotes, FileError> FakeOperations::remove(const QUrl& url, DeletionMode mode) {
    std::unique_lock guard(m_lock);
    // Counted before the wait, so a test can call hold(), watch removalsBegun() rise to 1, and
    // know the removal is parked while modes() and removed() are still empty.
    ++m_begun;
    // Waiting gives up the mutex, so setters and getters keep working during a hold. The predicate
    // lets an unheld removal pass straight through and sends a spurious wakeup back to waiting.
    m_released.wait(guard, [this] { return !m_held; });
    m_modes.append(mode);
    // Looked up after the wait, so a failure set or cleared during a hold still counts. A failed
    // removal has its mode recorded but never enters m_removed, so exists() stays true for it.
    if (const auto failure = m_failures.constFind(url); failure != m_failures.cend()) {
        return std::unexpected(FileError{5, *failure});
    }
    m_removed.append(url);
    return m_notes.value(url);
}

void FakeOperations::noteRemoval(const QUrl& url, RemovalNotes notes) {
    const std::lock_guard guard(m_lock);
    m_notes.insert(url, std::move(notes));
}

void FakeOperations::failRemoval(const QUrl& url, const QString& text) {
    const std::lock_guard guard(m_lock);
    m_failures.insert(url, text);
}

void FakeOperations::succeedRemoval(const QUrl& url) {
    const std::lock_guard guard(m_lock);
    m_failures.remove(url);
}

void FakeOperations::hold() {
    const std::lock_guard guard(m_lock);
    m_held = true;
}

void FakeOperations::release() {
    {
        const std::lock_guard guard(m_lock);
        m_held = false;
    }
    // Wakes all waiters, since several removals may be parked. The flag must already be false
    // here, or they would check it and sleep again.
    m_released.notify_all();
}

int FakeOperations::removalsBegun() const {
    const std::lock_guard guard(m_lock);
    return m_begun;
}

QList<QUrl> FakeOperations::removed() const {
    const std::lock_guard guard(m_lock);
    return m_removed;
}

QList<DeletionMode> FakeOperations::modes() const {
    const std::lock_guard guard(m_lock);
    return m_modes;
}

QList<TerminationStep> FakeOperations::steps() const {
    const std::lock_guard guard(m_lock);
    return m_steps;
}

// These paths serve only as lookup values; a test places leftovers by passing the same folders to
// addEntry().
FakeRelatedEnvironment::FakeRelatedEnvironment() {
    m_folders.configHome = QStringLiteral("/tmp/fake-home/.config");
    m_folders.dataHome = QStringLiteral("/tmp/fake-home/.local/share");
    m_folders.cacheHome = QStringLiteral("/tmp/fake-home/.cache");
    m_folders.stateHome = QStringLiteral("/tmp/fake-home/.local/state");
    m_folders.sandboxes = QStringLiteral("/tmp/fake-home/.var/app");
}

std::optional<ApplicationIdentity> FakeRelatedEnvironment::application(const QUrl& item) const {
    const std::lock_guard guard(m_lock);
    if (const auto found = m_applications.constFind(item); found != m_applications.cend()) {
        return *found;
    }
    return std::nullopt;
}

QList<QUrl> FakeRelatedEnvironment::children(const QUrl& folder) const {
    const std::lock_guard guard(m_lock);
    // Cleaned the same way as in addEntry(), so "/a/b/" and "/a/b" reach the same list. An unknown
    // folder gives an empty list.
    return m_children.value(QDir::cleanPath(folder.toLocalFile()));
}

std::optional<std::int64_t> FakeRelatedEnvironment::byteSize(const QUrl& url) const {
    const std::lock_guard guard(m_lock);
    if (const auto found = m_sizes.constFind(url); found != m_sizes.cend()) {
        return *found;
    }
    return std::nullopt;
}

void FakeRelatedEnvironment::addApplication(const QUrl& item, ApplicationIdentity identity) {
    const std::lock_guard guard(m_lock);
    m_applications.insert(item, std::move(identity));
}

void FakeRelatedEnvironment::addEntry(const QString& folder, const QString& name,
                                      std::optional<std::int64_t> size) {
    const std::lock_guard guard(m_lock);
    const QUrl url = QUrl::fromLocalFile(folder + QLatin1Char('/') + name);
    m_children[QDir::cleanPath(folder)].append(url);
    // Without a size, nothing is stored and byteSize() answers nullopt, which stays distinct from
    // a known size of 0.
    if (size) {
        m_sizes.insert(url, *size);
    }
}

// Its members are public because RecordedUsage locks and reads them directly.
class RecordedUsage::Reporter final : public UsageReporting {
public:
    void send(UsageEvent event) override {
        const std::lock_guard guard(lock);
        events.append(event);
    }
    mutable std::mutex lock;
    QList<UsageEvent> events;
};

RecordedUsage::RecordedUsage()
    : m_reporter(std::make_shared<Reporter>()) {
    Usage::setReporter(m_reporter);
}

RecordedUsage::~RecordedUsage() {
    // Sets null instead of restoring an earlier reporter, so the lifetimes of two recorders should
    // not overlap.
    Usage::setReporter(nullptr);
}

QList<UsageEvent> RecordedUsage::events() const {
    const std::lock_guard guard(m_reporter->lock);
    return m_reporter->events;
}

int RecordedUsage::count(UsageEvent event) const {
    // Counts on the copy from events(), which takes the lock itself; locking here as well would
    // deadlock on the non-recursive mutex.
    return static_cast<int>(events().count(event));
}

void RecordedUsage::clear() {
    const std::lock_guard guard(m_reporter->lock);
    m_reporter->events.clear();
}

void TestHelper::settle(ipc::HelperUnitState state) {
    registration->setState(state);
    // A disabled unit stays disabled even after enabling; any other starting state ends up
    // enabled. Both values must be set before registerHelper() uses them.
    registration->setStateAfterEnabling(state == ipc::HelperUnitState::disabled
                                            ? ipc::HelperUnitState::disabled
                                            : ipc::HelperUnitState::enabled);
    // Captured before registering so that even an immediate change is noticed. If the new status
    // equals the old one, the wait runs to its bound, and its result is not reported to the
    // caller.
    const PrivilegedHelperStatus before = client.status();
    client.registerHelper();
    testsupport::waitUntil([&] { return client.status() != before; }, 5000);
}

void TestHelper::deny() {
    registration->setState(ipc::HelperUnitState::disabled);
    registration->setEnableError(
        ipc::RegistrationError{ipc::RegistrationError::Kind::denied, QStringLiteral("no")});
    client.registerHelper();
    // Waits for a particular state rather than a change, so it also finishes when the client was
    // unavailable beforehand.
    testsupport::waitUntil(
        [&] { return client.status().state == PrivilegedHelperStatus::State::unavailable; }, 5000);
}

bool settleUntil(ManualScheduler& scheduler, const std::function<bool()>& predicate,
                 int boundMilliseconds) {
    return testsupport::waitUntil(
        [&] {
            // Runs before each check, so work posted by another thread between polls is picked up
            // on the next round and its effects are visible to the predicate.
            scheduler.runPosted();
            return predicate();
        },
        boundMilliseconds);
}

void render(QWidget& widget, const QString& name) {
    // A widget that was never shown has no final style or geometry yet, so polishing, layout and
    // pending events must come before the grab.
    widget.ensurePolished();
    if (widget.layout()) {
        widget.layout()->activate();
    }
    QCoreApplication::processEvents();
    // The macro must expand to a string literal, since it is joined to the folder name at compile
    // time.
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/force-delete-renders");
    QDir().mkpath(folder);
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace orvel::testing
