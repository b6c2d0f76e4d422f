#pragma once

// Running a piece of a test as an ordinary user would, so that file permissions bind even when
// the suite runs as the superuser (containers, CI).

#include <functional>

#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvel::testing {

// Runs `work` on the calling thread with the capabilities that override file permissions put
// out of effect, and put back afterwards: the calling thread may be the interface thread, which
// the rest of the test goes on using (a process's capabilities are kept per thread; threads that
// `work` starts inherit the loss). The thread's securebits keep the superuser's permitted
// capabilities out of access(2) meanwhile, so that asking whether a file may be written answers
// as writing it does. Answers false, running nothing, when the thread could not give them up
// while it would have them.
inline bool runBoundByFilePermissions(const std::function<void()>& work) {
    if (::geteuid() != 0) {
        work();
        return true;
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    const int savedBits = ::prctl(PR_GET_SECUREBITS);
    if (savedBits < 0 || ::syscall(SYS_capget, &header, saved) != 0) {
        return false;
    }
    if (::prctl(PR_SET_SECUREBITS, savedBits | SECBIT_NO_SETUID_FIXUP) != 0) {
        return false;
    }
    __user_cap_data_struct bound[2] = {saved[0], saved[1]};
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        bound[capability / 32].effective &= ~(1U << (capability % 32));
    }
    if (::syscall(SYS_capset, &header, bound) != 0) {
        ::prctl(PR_SET_SECUREBITS, savedBits);
        return false;
    }
    work();
    ::syscall(SYS_capset, &header, saved);
    ::prctl(PR_SET_SECUREBITS, savedBits);
    return true;
}

} // namespace orvel::testing
