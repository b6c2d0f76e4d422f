#pragma once

#include "DirarIvezuzIri/ProcessApplications.h"
#include "ForceDeleteUI/ForceDeleteWindow.h"
#include "OrvelBase/Scheduler.h"

#include <memory>

namespace orvel {

// Force delete on the running system: the file environment with the desktop's applications, the
// system's operations with privileged removal through a new helper client, the related files of
// the user's folders. `quitRequest` asks a holding application to quit (called on the engine's
// worker thread).
[[nodiscard]] std::unique_ptr<ForceDeleteWindowController>
makeSystemForceDelete(Scheduler& scheduler, QuitRequest quitRequest);

} // namespace orvel
