/*
 * Fixes the answers of an updater that cannot check: each question gets false and each request
 * returns at once.
 */
#include "App/SoftwareUpdateFramework.h"

namespace orvel {

class PackageManagedUpdaterController::PackageManagedUpdater final : public Updater {
public:
    [[nodiscard]] bool canCheckForUpdates() const override { return false; }
};

PackageManagedUpdaterController::PackageManagedUpdaterController(UpdaterDelegate* delegate)
    : m_updater(std::make_unique<PackageManagedUpdater>())
    , m_delegate(delegate) {}

// Defined here because destroying m_updater needs the complete PackageManagedUpdater, which the
// header only declares.
PackageManagedUpdaterController::~PackageManagedUpdaterController() = default;

Updater& PackageManagedUpdaterController::updater() {
    return *m_updater;
}

void PackageManagedUpdaterController::checkForUpdates() {}

} // namespace orvel
