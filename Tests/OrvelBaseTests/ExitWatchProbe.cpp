// A test program's end that never comes: its last step waits for a thread that never finishes,
// as a destructor waiting on a stuck pool would. Only the exit watch ends it.

#include "TestSupport/ExitWatch.h"

#include <thread>

#include <unistd.h>

namespace {

[[gnu::noinline]] void waitForAThreadThatNeverEnds() {
    std::thread never([] {
        for (;;) {
            ::pause();
        }
    });
    never.join();
}

} // namespace

int main() {
    orvel::testsupport::watchTheEnd(std::chrono::seconds(1));
    waitForAThreadThatNeverEnds();
}
