#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace orvel::testsupport {

// Sets (or unsets) an environment variable for the guard's lifetime and restores the old value.
class EnvironmentGuard final {
public:
    EnvironmentGuard(const char* name, std::optional<QByteArray> value);
    ~EnvironmentGuard();
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    QByteArray m_name;
    std::optional<QByteArray> m_previous;
};

// Points HOME and the XDG folders at a fresh temporary folder for the guard's lifetime.
class TemporaryHome final {
public:
    TemporaryHome();
    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString configHome() const { return m_dir.path() + QStringLiteral("/.config"); }
    [[nodiscard]] QString dataHome() const {
        return m_dir.path() + QStringLiteral("/.local/share");
    }

private:
    QTemporaryDir m_dir;
    EnvironmentGuard m_home;
    EnvironmentGuard m_config;
    EnvironmentGuard m_data;
    EnvironmentGuard m_cache;
    EnvironmentGuard m_runtime;
};

// Runs the Qt event loop until `predicate` holds or `boundMilliseconds` pass; returns the
// predicate's final value. For tests that must wait on real I/O (processes, buses, files).
// The default bound is generous: it costs nothing when the condition comes, and four copies of
// the suite on a small machine can hold a process off the cores for seconds.
bool waitUntil(const std::function<bool()>& predicate, int boundMilliseconds = 15000);

} // namespace orvel::testsupport
