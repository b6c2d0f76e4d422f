#pragma once

#include "Platform/FileSystem/ProcessControl.h"

namespace orvel {

// Processes reached through process descriptors: the process is opened once (pidfd_open),
// signalled through the descriptor (pidfd_send_signal) and waited for by polling it, which
// reports its end even when it is not our child. Where the kernel offers no descriptors the
// process id is used directly.
class PidfdProcessControl final : public ProcessControl {
public:
    [[nodiscard]] std::unique_ptr<ProcessHandle> open(qint64 processID) override;
    [[nodiscard]] double monotonicNow() const override;
};

} // namespace orvel
