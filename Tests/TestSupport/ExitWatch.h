#pragma once

#include <chrono>

namespace orvel::testsupport {

// Called once the tests have run, before the program winds down: should the program still be
// there `bound` later (a thread that never ends, a destructor waiting on a pool), it writes the
// stack of every thread to standard error and ends with a failure, instead of idling until the
// test runner's timeout kills it without a word.
void watchTheEnd(std::chrono::seconds bound = std::chrono::seconds(120));

} // namespace orvel::testsupport
