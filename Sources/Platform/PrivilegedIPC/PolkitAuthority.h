#pragma once

#include <QDBusConnection>
#include <QMap>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <sys/types.h>

namespace orvel::ipc {

// A process as polkit identifies it: "unix-process" with its id, its start time (so that a
// process id used again by another process is not mistaken for it) and its user.
struct ProcessSubject {
    pid_t pid = 0;
    std::uint64_t startTime = 0;
    std::uint32_t uid = 0;
};

// The start time of process `pid` in clock ticks after boot (the 22nd field of /proc/PID/stat);
// none when the process is gone or cannot be read.
[[nodiscard]] std::optional<std::uint64_t> processStartTime(pid_t pid);

// What polkit's authority answered to one question.
struct AuthorityAnswer {
    enum class Kind {
        authorized,    // yes
        challenge,     // only after authentication that could not take place: a no
        notAuthorized, // no
        failed,        // no answer (no authority, an error, or the bound passed): a no
    };
    Kind kind = Kind::failed;
    QString detail; // the error, when it failed

    [[nodiscard]] bool isYes() const { return kind == Kind::authorized; }
};

// Whether the authority may ask the user to authenticate (AllowUserInteraction), or answers from
// its rules and the action's defaults alone: then an action that needs authentication is answered
// `challenge`, and one that a rule refuses `notAuthorized`.
enum class Interaction { allowed, none };

// Asks the authority on `bus` (org.freedesktop.PolicyKit1 on the system bus) whether `subject`
// may perform `action`, letting it ask the user to authenticate unless told otherwise. The
// `details` go with the question: the authentication dialog lists them, the action's message
// may name them as "$(key)", and rules may read them. Blocks the calling thread, and only it,
// until the answer arrives or `bound` passes.
[[nodiscard]] AuthorityAnswer checkAuthorization(const QDBusConnection& bus, const QString& action,
                                                 const ProcessSubject& subject,
                                                 std::chrono::milliseconds bound,
                                                 const QMap<QString, QString>& details = {},
                                                 Interaction interaction = Interaction::allowed);

} // namespace orvel::ipc
