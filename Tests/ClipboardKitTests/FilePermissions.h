#pragma once

// Running a piece of a test as an ordinary user would, so that file permissions bind even when
// the suite runs as the superuser (containers, CI).

#include <functional>
#include <thread>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvel::testing {

// Runs `work` on a thread of its own that has given up the capabilities that override file
// permissions (a process's capabilities are kept per thread, so the rest of the test keeps
// them; threads that `work` starts inherit the loss). Answers false, running nothing, when the
// thread could not give them up while it would have them.
inline bool runBoundByFilePermissions(const std::function<void()>& work) {
    bool ran = false;
    std::thread thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) == 0) {
            for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
                data[capability / 32].effective &= ~(1U << (capability % 32));
                data[capability / 32].permitted &= ~(1U << (capability % 32));
            }
            if (::syscall(SYS_capset, &header, data) != 0 && ::geteuid() == 0) {
                return;
            }
        } else if (::geteuid() == 0) {
            return;
        }
        work();
        ran = true;
    });
    thread.join();
    return ran;
}

} // namespace orvel::testing
