#pragma once

#include "DirarIvezuzIri/DeletionOperations.h"
#include "DirarIvezuzIri/FileEnvironment.h"
#include "DirarIvezuzIri/PrivilegedHelperClient.h"
#include "DirarIvezuzIri/RelatedFiles.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelBase/QtScheduler.h"
#include "OrvelCore/Usage.h"
#include "Platform/PrivilegedIPC/HelperRegistration.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class QWidget;

namespace orvel::testing {

[[nodiscard]] QUrl fileAt(const QString& path);

// A file system of plain state that the deletion engine and diagnosis see; the fake operations
// change it as the real remedies would. Safe from the engine's worker.
class FakeFileEnvironment final : public FileEnvironment {
public:
    [[nodiscard]] std::vector<HoldingProcess> holdingProcesses(const QUrl& url) const override;
    [[nodiscard]] FileFlags flags(const QUrl& url) const override;
    [[nodiscard]] std::optional<LockedEntry> lockedDescendant(const QUrl&) const override {
        return std::nullopt;
    }
    [[nodiscard]] std::optional<MountInfo> mountPoint(const QUrl&) const override {
        return std::nullopt;
    }
    [[nodiscard]] Ownership ownership(const QUrl& url) const override;
    [[nodiscard]] bool isSIPProtected(const QUrl& url) const override;
    [[nodiscard]] std::int64_t childCount(const QUrl& url) const override;

    void setProtected(const QUrl& url);
    void setLocked(const QUrl& url, bool locked);
    void setHolders(const QUrl& url, std::vector<HoldingProcess> processes);
    void setNeedsPrivilege(const QUrl& url);
    void setChildCount(const QUrl& url, std::int64_t count);
    // The process lets go of everything it held.
    void endProcess(std::int32_t pid);
    [[nodiscard]] int diagnoseCalls() const;

private:
    mutable std::mutex m_lock;
    QSet<QString> m_protected;
    QSet<QString> m_locked;
    QHash<QString, std::vector<HoldingProcess>> m_holders;
    QSet<QString> m_privileged;
    QHash<QString, std::int64_t> m_children;
    mutable int m_diagnoseCalls = 0;
};

// Remedies and removal over the fake environment; records what it removed. Removal of a path
// may be held until the test releases it.
class FakeOperations final : public DeletionOperations {
public:
    explicit FakeOperations(std::shared_ptr<FakeFileEnvironment> environment)
        : m_environment(std::move(environment)) {}

    bool unlock(const QUrl& url) override;
    bool terminate(const HoldingProcess& process, const TerminationStep& step) override;
    bool detach(const MountInfo&) override { return false; }
    bool remount(const MountInfo&) override { return false; }
    PrivilegedRemoval removePrivileged(const QUrl&) override { return false; }
    [[nodiscard]] bool exists(const QUrl& url) override;
    std::expected<RemovalNotes, FileError> remove(const QUrl& url, DeletionMode mode) override;

    void failRemoval(const QUrl& url, const QString& text);
    // The notes the removal of `url` reports.
    void noteRemoval(const QUrl& url, RemovalNotes notes);
    void succeedRemoval(const QUrl& url);
    // Removals wait until released.
    void hold();
    void release();
    // Removals begun so far (also those still held).
    [[nodiscard]] int removalsBegun() const;
    [[nodiscard]] QList<QUrl> removed() const;
    [[nodiscard]] QList<DeletionMode> modes() const;
    [[nodiscard]] QList<TerminationStep> steps() const;

private:
    std::shared_ptr<FakeFileEnvironment> m_environment;
    mutable std::mutex m_lock;
    std::condition_variable m_released;
    bool m_held = false;
    int m_begun = 0;
    QHash<QUrl, QString> m_failures;
    QHash<QUrl, RemovalNotes> m_notes;
    QList<QUrl> m_removed;
    QList<DeletionMode> m_modes;
    QList<TerminationStep> m_steps;
};

// An application and its leftovers, and documents with their siblings, as plain state.
class FakeRelatedEnvironment final : public RelatedFileEnvironment {
public:
    FakeRelatedEnvironment();
    [[nodiscard]] std::optional<ApplicationIdentity> application(const QUrl& item) const override;
    [[nodiscard]] QList<QUrl> children(const QUrl& folder) const override;
    [[nodiscard]] std::optional<std::int64_t> byteSize(const QUrl& url) const override;
    [[nodiscard]] LeftoverFolders leftoverFolders() const override { return m_folders; }

    void addApplication(const QUrl& item, ApplicationIdentity identity);
    void addEntry(const QString& folder, const QString& name, std::optional<std::int64_t> size);

private:
    mutable std::mutex m_lock;
    LeftoverFolders m_folders;
    QHash<QUrl, ApplicationIdentity> m_applications;
    QHash<QString, QList<QUrl>> m_children;
    QHash<QUrl, std::int64_t> m_sizes;
};

// Collects the usage events sent while it is installed.
class RecordedUsage final {
public:
    RecordedUsage();
    ~RecordedUsage();
    [[nodiscard]] QList<UsageEvent> events() const;
    [[nodiscard]] int count(UsageEvent event) const;
    void clear();

private:
    class Reporter;
    std::shared_ptr<Reporter> m_reporter;
};

// A helper client whose status the test sets through an in-process service manager.
struct TestHelper {
    std::shared_ptr<ipc::InProcessHelperRegistration> registration =
        std::make_shared<ipc::InProcessHelperRegistration>();
    // The status arrives through the event loop, as in the application.
    QtScheduler scheduler;
    PrivilegedHelperClient client{
        scheduler, registration,
        PrivilegedHelperClient::Options{QStringLiteral("/nonexistent/helper.sock"), 1000}};

    // Registers against the unit state and waits for the status to land.
    void settle(ipc::HelperUnitState state);
    void deny();
};

// Runs posted work and the Qt event loop until `predicate` holds (bounded).
bool settleUntil(ManualScheduler& scheduler, const std::function<bool()>& predicate,
                 int boundMilliseconds = 5000);

// Saves the widget's picture as <name>.png in the test output folder.
void render(QWidget& widget, const QString& name);

} // namespace orvel::testing
