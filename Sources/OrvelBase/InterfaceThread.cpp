/*
 * Two opposite guards compare the current thread with the one the application object lives in and
 * end the process through qFatal when the rule is broken; without ORVEL_CHECK_THREADS both bodies
 * are empty.
 */
#include "OrvelBase/InterfaceThread.h"

#include <QCoreApplication>
#include <QThread>

namespace orvel {

void assertInterfaceThread([[maybe_unused]] const std::source_location& caller) {
#ifdef ORVEL_CHECK_THREADS
    const QCoreApplication* application = QCoreApplication::instance();
    QThread* current = QThread::currentThread();
    if (application == nullptr || current == application->thread()) {
        return;
    }
    const QString thread = current->objectName();
    // The temporary behind qUtf8Printable lives until the end of this statement, long enough for
    // qFatal to format it; the line number is cast to match %u.
    qFatal("%s (%s:%u) was called off the interface thread, on thread %s", caller.function_name(),
           caller.file_name(), static_cast<unsigned>(caller.line()),
           thread.isEmpty() ? "(unnamed)" : qUtf8Printable(thread));
#endif
}

void assertOffInterfaceThread([[maybe_unused]] const std::source_location& caller) {
#ifdef ORVEL_CHECK_THREADS
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        return;
    }
    qFatal("%s (%s:%u) was called on the interface thread, and blocks on another program",
           caller.function_name(), caller.file_name(), static_cast<unsigned>(caller.line()));
#endif
}

} // namespace orvel
