#pragma once

class QThreadPool;

namespace orvel {

// The threads behind `backgroundPool`, for code that must wait until its jobs have run (tests,
// and the end of the process). Everything else starts jobs through the executor.
[[nodiscard]] QThreadPool& backgroundThreads();

} // namespace orvel
