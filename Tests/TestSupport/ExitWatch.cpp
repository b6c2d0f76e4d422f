#include "TestSupport/ExitWatch.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvel::testsupport {

namespace {

// The stacks through gdb where it is installed; a program that cannot be asked is still ended.
void writeStacks() {
    const std::string pid = std::to_string(::getpid());
    // Yama lets a process be traced by its own child only when it says so.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const char* arguments[] = {"gdb", "-p",  pid.c_str(),           "-batch",
                               "-nx", "-ex", "thread apply all bt", nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t child = 0;
    if (::posix_spawnp(&child, "gdb", &actions, nullptr, const_cast<char**>(arguments), environ) ==
        0) {
        int status = 0;
        ::waitpid(child, &status, 0);
    } else {
        std::fputs("(gdb is not installed: no stacks)\n", stderr);
    }
    ::posix_spawn_file_actions_destroy(&actions);
}

} // namespace

void watchTheEnd(std::chrono::seconds bound) {
    std::thread([bound] {
        std::this_thread::sleep_for(bound);
        std::fprintf(stderr,
                     "the test program is still running %lld s after its last test; "
                     "its threads:\n",
                     static_cast<long long>(bound.count()));
        std::fflush(stderr);
        writeStacks();
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }).detach();
}

} // namespace orvel::testsupport
