#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace orvel {

class Updater;

// Why an update check ended without an update.
struct UpdateAbortError {
    QString domain;
    // 1001 stands for an outcome that is not to be reported.
    qint64 code = 0;
    QString message;
};

// Told when a check ends without an update. May be called on any thread.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    virtual void updaterDidAbort(Updater& updater, const UpdateAbortError& error) = 0;
};

// The updater of the update framework: whether it would accept a check now. Its change signal
// may come from any thread.
class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    using QObject::QObject;
    [[nodiscard]] virtual bool canCheckForUpdates() const = 0;

signals:
    void canCheckForUpdatesChanged();
};

// The framework's standard controller: it owns the updater (started at creation) and starts
// user-initiated checks.
class UpdaterController {
public:
    virtual ~UpdaterController() = default;
    [[nodiscard]] virtual Updater& updater() = 0;
    virtual void checkForUpdates() = 0;
};

// On Linux the package manager updates the application, so no check can ever start here: the
// updater says so from its creation on, a check request does nothing and nothing aborts.
class PackageManagedUpdaterController final : public UpdaterController {
public:
    // The delegate is kept for the framework's contract; this controller never calls it.
    explicit PackageManagedUpdaterController(UpdaterDelegate* delegate);
    ~PackageManagedUpdaterController() override;

    [[nodiscard]] Updater& updater() override;
    void checkForUpdates() override;

private:
    class PackageManagedUpdater;
    std::unique_ptr<PackageManagedUpdater> m_updater;
    UpdaterDelegate* m_delegate;
};

} // namespace orvel
