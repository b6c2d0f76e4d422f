#pragma once

#include <QString>

namespace orvel::testsupport {

// Makes what this test process leaves in the temporary folder go once it has ended, however it
// ends: a test killed at its time limit, a crash or an abort never runs the destructors that
// remove its temporary folders. A small process of its own, detached from this one (a time limit
// that ends the test's processes does not reach it), waits for this process's end and then
// removes the entries of the temporary folder named after it. Qt names a temporary folder or
// file after the application; this gives the application a name of this process's own, which the
// caller sets once the application object exists (`QCoreApplication::setApplicationName`).
//
// Call it first thing in main, while this process has a single thread: it forks.
[[nodiscard]] QString removeTemporaryFoldersAfterThisProcess(const char* programPath);

} // namespace orvel::testsupport
