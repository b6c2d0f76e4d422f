/*
 * Changes the process's environment for a scope and polls conditions while Qt events are handled.
 * The temporary home is a chain of environment guards over one folder, undone in reverse order
 * before that folder is deleted.
 */
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>

#include <cstdlib>

namespace orvel::testsupport {

EnvironmentGuard::EnvironmentGuard(const char* name, std::optional<QByteArray> value)
    : m_name(name) {
    // qgetenv gives an empty array for an unset variable as well as an empty one; this check lets
    // the destructor tell them apart.
    if (qEnvironmentVariableIsSet(name)) {
        m_previous = qgetenv(name);
    }
    if (value) {
        qputenv(name, *value);
    } else {
        qunsetenv(name);
    }
}

EnvironmentGuard::~EnvironmentGuard() {
    if (m_previous) {
        qputenv(m_name.constData(), *m_previous);
    } else {
        qunsetenv(m_name.constData());
    }
}

namespace {
QByteArray makeDirectory(const QString& path) {
    QDir().mkpath(path);
    return QFile::encodeName(path);
}
} // namespace

TemporaryHome::TemporaryHome()
    : m_home("HOME", QFile::encodeName(m_dir.path()))
    , m_config("XDG_CONFIG_HOME", makeDirectory(m_dir.path() + QStringLiteral("/.config")))
    , m_data("XDG_DATA_HOME", makeDirectory(m_dir.path() + QStringLiteral("/.local/share")))
    , m_cache("XDG_CACHE_HOME", makeDirectory(m_dir.path() + QStringLiteral("/.cache")))
    , m_runtime("XDG_RUNTIME_DIR", makeDirectory(m_dir.path() + QStringLiteral("/runtime"))) {
    // The XDG specification wants the runtime folder open to its owner alone, whatever the umask
    // gave.
    QFile::setPermissions(m_dir.path() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool waitUntil(const std::function<bool()>& predicate, int boundMilliseconds) {
    QDeadlineTimer deadline(boundMilliseconds);
    while (!predicate()) {
        if (deadline.hasExpired()) {
            // The condition may have come true since the loop's check.
            return predicate();
        }
        // Returns early when no events are pending; the 20 ms cap keeps a steady stream of them
        // from holding up the deadline check.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace orvel::testsupport
