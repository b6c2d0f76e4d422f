/*
 * Assembles the force delete window's controller from the running system's services. The helper
 * client is made first, because both the deletion operations and the model are built from it. The
 * finished model and the helper then go to the controller, which takes ownership of both.
 */
#include "App/SystemForceDelete.h"

#include "DirarIvezuzIri/NetworkVolumes.h"
#include "DirarIvezuzIri/PrivilegedHelperClient.h"
#include "DirarIvezuzIri/SystemDeletionOperations.h"
#include "DirarIvezuzIri/SystemFileEnvironment.h"
#include "DirarIvezuzIri/SystemRelatedFileEnvironment.h"
#include "ForceDeleteUI/DesktopApplications.h"
#include "ForceDeleteUI/ForceDeleteModel.h"
#include "Platform/FileSystem/DiskImages.h"
#include "Platform/FileSystem/ProcessControl.h"
#include "Platform/PrivilegedIPC/SystemdHelperRegistration.h"

#include <QDBusConnection>

namespace orvel {

std::unique_ptr<ForceDeleteWindowController> makeSystemForceDelete(Scheduler& scheduler,
                                                                   QuitRequest quitRequest) {
    // The helper's units through systemd on the system bus.
    auto helper = std::make_unique<PrivilegedHelperClient>(
        scheduler,
        std::make_shared<ipc::SystemdHelperRegistration>(
            QDBusConnection::systemBus(), QString::fromLatin1(privilegedhelper::socketUnit)),
        PrivilegedHelperClient::Options{});
    SystemFileEnvironment::Options options;
    options.runningApplication = desktopApplicationLookup();
    SystemDeletionServices services;
    services.processes = &ProcessControl::system();
    services.diskImages = &DiskImages::system();
    services.quitRequest = std::move(quitRequest);
    services.reconnect = networkVolumeReconnect();
    // Must come before the helper is moved: its remover and the client itself are used here, and
    // the local pointer is null afterwards.
    auto model = std::make_unique<ForceDeleteModel>(
        scheduler, std::make_shared<SystemFileEnvironment>(std::move(options)),
        std::make_shared<SystemRelatedFileEnvironment>(),
        std::make_shared<SystemDeletionOperations>(helper->remover(), std::move(services)),
        *helper);
    // Moving the pointer does not move the client, so its address stays the same for whatever was
    // built from it.
    return std::make_unique<ForceDeleteWindowController>(std::move(helper), std::move(model));
}

} // namespace orvel
