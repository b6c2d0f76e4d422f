/*
 * Swaps Qt's process-wide message handler for one that appends to the live guard's list, and puts
 * the earlier handler back at the end. The handler is a static function, so it finds the guard
 * through a static pointer; one mutex covers that pointer, the list and both swaps.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace orvel::testsupport {

// Collects every log message (from any thread) for the guard's lifetime.
class LogCapture final {
public:
    LogCapture() {
        std::lock_guard lock(mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        std::lock_guard lock(mutex());
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] QStringList messages() const {
        std::lock_guard lock(mutex());
        return m_messages;
    }
    [[nodiscard]] qsizetype count(const QString& fragment) const {
        qsizetype found = 0;
        // The copy is taken before the loop, so the mutex is free again while searching; it is not
        // recursive.
        for (const QString& message : messages()) {
            found += message.contains(fragment) ? 1 : 0;
        }
        return found;
    }

private:
    static std::mutex& mutex() {
        static std::mutex instance;
        return instance;
    }
    static LogCapture*& current() {
        static LogCapture* instance = nullptr;
        return instance;
    }
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        std::lock_guard lock(mutex());
        // A call on another thread may have waited for the lock while the destructor cleared the
        // pointer.
        if (current() != nullptr) {
            current()->m_messages.append(
                QString::fromLatin1(context.category ? context.category : "") +
                QLatin1String(": ") + message);
        }
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
};

} // namespace orvel::testsupport
